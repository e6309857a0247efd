/*
 * Chooses the code page for decoding zip entry names stored as raw bytes: each name is decoded
 * with a series of candidates until one agrees with the file names listed in the archive's own
 * manifest. Constructing the helper unpacks the manifest, builds an index of its hrefs and
 * registers a static callback with ZipPlatform, with the helper as its context. The callback
 * decodes the bytes it is given and asks the index. The two default code pages are static, shared
 * by all helpers, and stay 0 until SetApplicationDefaultOEMCP runs.
 */
#include "CScrivletZipArchiveOEMCPHelper.h"

#include "CGalleryItemFileHelper.h"
#include "CZipHelper.h"
#include "NormalizeUnicodeString.h"
#include "ZipPlatform.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

const char* const kOEMCPHelperImsNamespace = "http://www.imsglobal.org/xsd/imscp_v1p1";

// The guesser takes no notice of separators.
std::wstring OEMCPHelperStripSeparators(const wchar_t* text)
{
    std::wstring out;
    for (; text && *text; ++text) {
        if (*text != L'/' && *text != L'\\')
            out.push_back(*text);
    }
    return out;
}

// The hrefs of every file of every resource, in document order. The
// reader streams, so nesting depth costs no stack; no DTD is expanded.
std::vector<CAtlString> OEMCPHelperManifestHrefs(const QByteArray& bytes)
{
    std::vector<CAtlString> hrefs;
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(true);
    const QString ims = QString::fromLatin1(kOEMCPHelperImsNamespace);
    // Path from the root: manifest, resources, resource, file.
    int depth = 0;
    int matched = 0;
    static const char* const path[] = { "manifest", "resources", "resource", "file" };
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // A tag counts only when all its ancestors matched, which is what matched == depth
            // says. In manifest, x, resources the last opens at depth 2 with matched still 1, so
            // it and everything below it are passed over.
            if (matched == depth && matched < 4 && reader.namespaceUri() == ims
                && reader.name() == QLatin1String(path[matched])) {
                ++matched;
                if (matched == 4) {
                    const QString href = reader.attributes().value(QLatin1String("href")).toString();
                    hrefs.push_back(CAtlString(href.toStdWString().c_str()));
                }
            }
            ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            // Leaving a matched element steps the match back: after a file closes, depth and
            // matched are both 3 and the next sibling file can match.
            if (matched > depth)
                matched = depth;
        }
    }
    // An error anywhere drops the hrefs gathered so far, so a broken manifest gives an empty
    // index.
    if (reader.hasError())
        hrefs.clear();
    return hrefs;
}

} // namespace

// The expected names with separators taken out: whole names for "a stored
// name starts with an expected one", and all of them sorted for "an
// expected name starts with the stored one", the two ways the kit's
// guesser counts a match.
class CScrivletZipArchiveOEMCPIndex {
public:
    explicit CScrivletZipArchiveOEMCPIndex(std::vector<CAtlString> names)
        : m_names(std::move(names))
    {
        for (const CAtlString& name : m_names) {
            std::wstring stripped = OEMCPHelperStripSeparators(name.GetString());
            m_whole.insert(stripped);
            m_sorted.push_back(std::move(stripped));
        }
        std::sort(m_sorted.begin(), m_sorted.end());
        m_sorted.erase(std::unique(m_sorted.begin(), m_sorted.end()), m_sorted.end());
    }

    bool Matches(const std::wstring& decoded) const
    {
        if (m_sorted.empty())
            return false;
        // Sorting puts the names that start with decoded in one run beginning at the lower bound,
        // so one comparison settles it: "page" lands on "page1.svg".
        const auto after = std::lower_bound(m_sorted.begin(), m_sorted.end(), decoded);
        if (after != m_sorted.end() && after->compare(0, decoded.size(), decoded) == 0)
            return true;
        // The other direction: each prefix of decoded is looked up whole, so "page1.svg.bak" hits
        // "page1.svg" at length 9.
        for (size_t length = 0; length <= decoded.size(); ++length) {
            if (m_whole.count(decoded.substr(0, length)))
                return true;
        }
        return false;
    }

    int Count() const { return int(m_names.size()); }

private:
    std::vector<CAtlString> m_names;
    std::unordered_set<std::wstring> m_whole;
    std::vector<std::wstring> m_sorted;
};

int CScrivletZipArchiveOEMCPHelper::_sysdefaultoemcp = 0;
int CScrivletZipArchiveOEMCPHelper::_appdefaultoemcp = 0;

CScrivletZipArchiveOEMCPHelper::CScrivletZipArchiveOEMCPHelper(const COrvanFilePath& archive)
{
    std::vector<CAtlString> names;
    void* block = nullptr;
    unsigned long size = 0;
    if (CZipHelper::UnzipToMemory(
            archive, CAtlString(L"imsmanifest.xml"), &block, &size, CGalleryItemFileHelper::MaxXmlEntrySize)
        && block && size > 0) {
        const QByteArray bytes(static_cast<const char*>(block), int(size));
        for (const CAtlString& href : OEMCPHelperManifestHrefs(bytes))
            names.push_back(NormalizeUnicodeString(href));
    }
    // block starts out null, and freeing null does nothing, so the failure path can share this
    // line.
    std::free(block);
    // The index must be in place before the callback is registered, since LookupProc uses m_index
    // without a check.
    m_index.reset(new CScrivletZipArchiveOEMCPIndex(std::move(names)));
    m_lookup = &CScrivletZipArchiveOEMCPHelper::LookupProc;
    m_context = this;
    ZipPlatform::SetOEMCPLookupProc(m_lookup, m_context);
}

CScrivletZipArchiveOEMCPHelper::~CScrivletZipArchiveOEMCPHelper()
{
    ZipPlatform::SetOEMCPLookupProc(m_lookup, m_context);
}

int CScrivletZipArchiveOEMCPHelper::GetExpectedNameCount() const
{
    return m_index->Count();
}

void CScrivletZipArchiveOEMCPHelper::LookupProc(void* context, const char* bytes, int count, int* codePage)
{
    if (!codePage)
        return;
    const auto* helper = static_cast<const CScrivletZipArchiveOEMCPHelper*>(context);
    // The kit's order: the system default, the application default, then
    // its table; each candidate decoded once and looked up in the index.
    std::vector<int> candidates;
    candidates.push_back(_sysdefaultoemcp);
    if (_appdefaultoemcp != _sysdefaultoemcp)
        candidates.push_back(_appdefaultoemcp);
    static const int table[] = { 850, 932, 936, 950, 720, 737, 852, 866, 949, 857, 775, 862, 874 };
    for (const int page : table) {
        if (page != _sysdefaultoemcp && page != _appdefaultoemcp)
            candidates.push_back(page);
    }
    *codePage = 850;
    // 850 is already stored, so this return and a search without a match both leave the caller
    // that answer.
    if (!helper || !bytes || count <= 0)
        return;
    for (const int page : candidates) {
        if (page <= 0)
            continue;
        const int measured = ZipPlatform::OEMCPToWide(bytes, count, page, nullptr, 0);
        if (measured < 1)
            continue;
        // One zero element more than measured ends the text even when the call writes no
        // terminator.
        std::vector<wchar_t> decoded(size_t(measured) + 1, 0);
        ZipPlatform::OEMCPToWide(bytes, count, page, decoded.data(), measured);
        if (helper->m_index->Matches(OEMCPHelperStripSeparators(decoded.data()))) {
            *codePage = page;
            return;
        }
    }
}

// Also the point where the system default is read from the platform. Helpers that already exist
// pick up both values at their next lookup.
void CScrivletZipArchiveOEMCPHelper::SetApplicationDefaultOEMCP(int codePage)
{
    _appdefaultoemcp = codePage;
    _sysdefaultoemcp = ZipPlatform::GetPlatformOEMCP();
}
