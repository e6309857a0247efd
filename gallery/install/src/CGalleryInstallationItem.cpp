/*
 * Builds one installable item of a gallery from an XML element, merges in what is already
 * installed, and answers which files, languages and packs still need fetching. Load does the
 * merging: it reads the ids, sizes, titles, files and language packs, and asks a caller-supplied
 * lookup about each file. The query methods then work only on the stored result, so they have
 * nothing to report until Load has run. An item comes from CreateInstance, which sets up the title
 * collection that Load writes to, and goes back through DeleteInstance. One list of target
 * languages is shared by all items and narrows some of the language queries.
 */
#include "CGalleryInstallationItem.h"

#include "CGallery.h"
#include "CGalleryInstallation.h"
#include "CGalleryLanguageStringCollection.h"

#include <cstdlib>
#include <cwchar>
#include <new>
#include <tinyxml.h>

namespace {

// Shared by all items, so a change through SetTargetLanguageList affects the next language query
// of each of them.
CAtlArray<CAtlString> g_targetLanguages;

CAtlString Utf8(const char* text)
{
    return text ? CGallery::ConvertUTF8(text) : CAtlString();
}

// The element's text when its first child is a text node.
CAtlString ElementText(const TiXmlElement* element)
{
    // Only the first child counts: an element that starts with an XML comment or a nested element
    // gives an empty string, even if text follows.
    const TiXmlNode* first = element->FirstChild();
    const TiXmlText* text = first ? first->ToText() : nullptr;
    return text ? Utf8(text->Value()) : CAtlString();
}

// A required attribute: E_INVALIDARG when missing, E_FAIL when empty.
HRESULT RequiredAttribute(const TiXmlElement* element, const char* name, CAtlString& value)
{
    const char* text = element->Attribute(name);
    if (!text)
        return E_INVALIDARG;
    value = Utf8(text);
    return value.IsEmpty() ? E_FAIL : S_OK;
}

// True for forms such as "de_DE" or "pt-BR", false for a plain "de".
bool HasRegion(const CAtlString& language)
{
    return language.Find(L'_') >= 0 || language.Find(L'-') >= 0;
}

} // namespace

// The caller must pass a pointer that is already null; a non-null one is refused, so an existing
// item is not overwritten and leaked. The pointer is set only on success.
HRESULT CGalleryInstallationItem::CreateInstance(CGalleryInstallationItem** out)
{
    if (!out || *out)
        return E_INVALIDARG;
    CGalleryInstallationItem* item = new (std::nothrow) CGalleryInstallationItem();
    if (!item)
        return E_OUTOFMEMORY;
    const HRESULT hr = item->Initialize();
    if (FAILED(hr)) {
        // Initialize may have failed partway, so the item is finalized before it is deleted.
        item->Finalize();
        delete item;
        return hr;
    }
    *out = item;
    return S_OK;
}

// Finalize runs in either case, but the memory is deleted only when it is not managed by CGallery.
// The caller's pointer is nulled, so a second call does nothing.
void CGalleryInstallationItem::DeleteInstance(CGalleryInstallationItem** p)
{
    if (!p || !*p)
        return;
    (*p)->Finalize();
    if (!CGallery::IsManagedMemory(*p))
        delete *p;
    *p = nullptr;
}

HRESULT CGalleryInstallationItem::Initialize()
{
    m_status = 1;
    m_action = eGalleryInstallationActionNone;
    m_itemCount = m_downloadSize = m_installedSize = 0;
    return CGalleryLanguageStringCollection::CreateInstance(&m_titles);
}

void CGalleryInstallationItem::Finalize()
{
    CGalleryLanguageStringCollection::DeleteInstance(&m_titles);
}

// Reads leading decimal digits after optional blanks and one plus sign, and stops at the first
// other character: "12 KB" gives 12, "-5" gives 0. A number too large for 64 bits gives
// UINT64_MAX.
uint64_t CGalleryInstallationItem::ParseSize(const char* text)
{
    // Sizes beyond 2 GiB are real: read 64 bits, not a 32-bit "%d".
    uint64_t value = 0;
    if (!text)
        return 0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    if (*text == '+')
        ++text;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const unsigned digit = unsigned(*text - '0');
        // Tested before multiplying, because unsigned arithmetic would wrap silently. The division
        // rounds down, so any value that passes can take the digit without overflow.
        if (value > (UINT64_MAX - digit) / 10)
            return UINT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

void CGalleryInstallationItem::ParseStringVersions(
    const CAtlString& text, CGalleryInstallationItemFile::StringVersions& out)
{
    CAtlArray<CAtlString> parts;
    CAtlString part;
    // Runs one step past the end, where a made-up separator flushes the last part.
    for (int i = 0; i <= text.GetLength(); ++i) {
        const wchar_t c = i < text.GetLength() ? text[i] : L':';
        if (c == L':' || c == L';') {
            if (!part.IsEmpty())
                parts.Add(part);
            part.Empty();
        } else {
            part += c;
        }
    }
    for (size_t i = 0; i + 1 < parts.GetCount(); i += 2)
        out.SetAt(parts[i], parts[i + 1]);
}

// Needs a title collection from Initialize. Fields are filled as parsing goes on, so after a
// failure the item holds whatever was read up to that point. The title and files elements are
// required, the sizes and language packs optional.
HRESULT CGalleryInstallationItem::Load(const TiXmlElement* element, const InstalledLookup& installed)
{
    if (!element)
        return E_INVALIDARG;
    HRESULT hr = RequiredAttribute(element, "id", m_identifier);
    if (FAILED(hr))
        return hr;
    hr = RequiredAttribute(element, "version", m_updateVersion);
    if (FAILED(hr))
        return hr;
    if (const char* size = element->Attribute("size"))
        m_downloadSize = ParseSize(size);
    if (const char* count = element->Attribute("count"))
        m_itemCount = ParseSize(count);
    if (const char* diskSize = element->Attribute("disksize"))
        m_installedSize = ParseSize(diskSize);

    const TiXmlElement* titles = element->FirstChildElement("title");
    if (!titles)
        return E_FAIL;
    // The first title element is a container: each child carries a language attribute and the text
    // for it.
    for (const TiXmlElement* title = titles->FirstChildElement(); title;
         title = title->NextSiblingElement()) {
        CAtlString language;
        hr = RequiredAttribute(title, "language", language);
        if (FAILED(hr))
            return hr;
        hr = m_titles->Add(language, ElementText(title));
        if (FAILED(hr))
            return hr;
    }

    const TiXmlElement* files = element->FirstChildElement("files");
    if (!files)
        return E_FAIL;
    for (const TiXmlElement* node = files->FirstChildElement(); node; node = node->NextSiblingElement()) {
        CGalleryInstallationItemFile file;
        file.SetFileName(ElementText(node));
        CAtlString text;
        if (FAILED(hr = RequiredAttribute(node, "id", text)))
            return hr;
        file.SetIdentifier(text);
        if (FAILED(hr = RequiredAttribute(node, "version", text)))
            return hr;
        file.SetUpdateVersion(text);
        // Assume the file has to be fetched; only a lookup that finds a complete, current copy
        // clears this below.
        file.SetIsUpdateAvailable(true);
        if (const char* strings = node->Attribute("strings"))
            ParseStringVersions(Utf8(strings), file.GetUpdateStringVersions());

        Installed summary;
        if (installed && installed(file.GetIdentifier(), summary)) {
            file.SetIsInstalled(true);
            file.SetFilePath(summary.filePath);
            file.SetInstalledStringVersions(summary.stringVersions);
            file.SetInstalledVersion(summary.version);
            // An incomplete copy needs an update whatever its version. A whole one needs it only
            // if older, as with 1.2 installed and 1.3 offered.
            const bool update = !summary.whole
                || CGalleryInstallation::CompareVersions(summary.version, file.GetUpdateVersion()) < 0;
            file.SetIsUpdateAvailable(update);
            // Across the files, the item's installed version ends up as the highest one found.
            if (CGalleryInstallation::CompareVersions(summary.version, m_installedVersion) >= 0)
                m_installedVersion = summary.version;
            if (!update) {
                // Texts newer in the source although the file is current.
                const auto& updates = file.GetUpdateStringVersions();
                for (POSITION pos = updates.GetStartPosition(); pos;) {
                    const auto* pair = updates.GetNext(pos);
                    // Language codes are compared without regard to case: a record may say "DE"
                    // where the source says "de".
                    const auto& have = file.GetInstalledStringVersions();
                    for (POSITION ip = have.GetStartPosition(); ip;) {
                        const auto* old = have.GetNext(ip);
                        if (CGallery::MatchLanguages(old->m_key, pair->m_key) == eGalleryLanguageMatchExact) {
                            if (CGalleryInstallation::CompareVersions(old->m_value, pair->m_value) < 0)
                                m_updatedStringLanguages.Add(pair->m_key);
                            // Only the first installed entry with an exactly matching language is
                            // compared. A language can be added once per file, so the list may
                            // hold duplicates.
                            break;
                        }
                    }
                }
            }
        }
        // One installed file marks the item installed, and one file to fetch marks it updatable. A
        // file that is not installed counts as the latter, so a wholly new item has the update
        // flag set too.
        m_installed = m_installed || file.GetIsInstalled();
        m_updateAvailable = m_updateAvailable || file.GetIsUpdateAvailable();
        m_files.Add(file);
    }

    if (const TiXmlElement* packs = element->FirstChildElement("strings")) {
        for (const TiXmlElement* pack = packs->FirstChildElement(); pack; pack = pack->NextSiblingElement()) {
            CAtlString language;
            if (FAILED(hr = RequiredAttribute(pack, "language", language)))
                return hr;
            // The language is the key, so a later pack for the same language replaces the earlier
            // file name.
            m_languagePacks.SetAt(language, ElementText(pack));
            if (const char* size = pack->Attribute("size"))
                m_languagePackSizes.SetAt(language, ParseSize(size));
        }
    }
    return S_OK;
}

CAtlString CGalleryInstallationItem::GetTitle(const wchar_t* language) const
{
    if (!m_titles)
        return CAtlString();
    const wchar_t* text = m_titles->GetString(language ? language : L"");
    return text ? CAtlString(text) : CAtlString();
}

// The pointer refers into the item's own array; it is null when the index is out of range and goes
// stale if the array grows.
CGalleryInstallationItemFile* CGalleryInstallationItem::GetFile(size_t index)
{
    return index < m_files.GetCount() ? &m_files[index] : nullptr;
}

const CAtlArray<CAtlString>& CGalleryInstallationItem::GetTargetLanguageList()
{
    return g_targetLanguages;
}

void CGalleryInstallationItem::SetTargetLanguageList(const CAtlArray<CAtlString>& languages)
{
    // GetTargetLanguageList hands out a reference to this very array, so a caller may pass it
    // straight back; copying an array onto itself must be avoided.
    if (&languages != &g_targetLanguages)
        g_targetLanguages.Copy(languages);
}

// Keeps the entries that match at least one target at level 2 or higher. An empty target list
// therefore empties the list.
void CGalleryInstallationItem::StripToTarget(const CAtlArray<CAtlString>& target, CAtlArray<CAtlString>& list)
{
    // Walks backwards so that RemoveAt shifts only entries already checked.
    for (size_t i = list.GetCount(); i-- > 0;) {
        bool keep = false;
        for (size_t t = 0; t < target.GetCount() && !keep; ++t)
            keep = CGallery::MatchLanguages(list[i], target[t]) > 1;
        if (!keep)
            list.RemoveAt(i);
    }
}

// Appends to the output without clearing it. With updatesOnly false it gives each pack language;
// otherwise it gathers languages from the files, merges duplicates and maps the rest to pack
// languages.
void CGalleryInstallationItem::GetLanguageList(CAtlArray<CAtlString>& out, bool updatesOnly) const
{
    if (!updatesOnly) {
        for (POSITION pos = m_languagePacks.GetStartPosition(); pos;)
            out.Add(m_languagePacks.GetNextKey(pos));
        return;
    }
    CAtlArray<CAtlString> list;
    for (size_t f = 0; f < m_files.GetCount(); ++f) {
        const CGalleryInstallationItemFile& file = m_files[f];
        const auto& updates = file.GetUpdateStringVersions();
        const auto& installed = file.GetInstalledStringVersions();
        for (POSITION pos = updates.GetStartPosition(); pos;) {
            const auto* update = updates.GetNext(pos);
            bool newerInstalled = false;
            for (POSITION ip = installed.GetStartPosition(); ip && !newerInstalled;) {
                const auto* have = installed.GetNext(ip);
                // The offered text is passed over when a matching installed one has a higher
                // version, such as 1.2 offered against 1.3 installed.
                newerInstalled = CGallery::MatchLanguages(update->m_key, have->m_key) > 1
                    && CGalleryInstallation::CompareVersions(update->m_value, have->m_value) < 0;
            }
            if (!newerInstalled)
                list.Add(update->m_key);
        }
    }
    // Duplicates: a regional and a plain form of one language keep the plain.
    for (size_t j = 0; j < list.GetCount(); ++j) {
        // Visits only later entries, from the end down to j + 1, so removing one leaves the
        // indexes still to come valid.
        for (size_t k = list.GetCount(); k-- > j + 1;) {
            const int match = CGallery::MatchLanguages(list[j], list[k]);
            if (match == 2) {
                // With "de_DE" at j and "de" at k matching at level 2, j takes over "de" before k
                // is removed. If j is already plain it stays as it is.
                if (HasRegion(list[j]))
                    list[j] = list[k];
                list.RemoveAt(k);
            } else if (match == 3) {
                list.RemoveAt(k);
            }
        }
    }
    // Each language becomes the first pack language that serves it.
    for (size_t i = list.GetCount(); i-- > 0;) {
        bool found = false;
        for (POSITION pos = m_languagePacks.GetStartPosition(); pos && !found;) {
            const CAtlString& pack = m_languagePacks.GetNextKey(pos);
            if (CGallery::MatchLanguages(list[i], pack) >= 2) {
                // Storing the pack's own key lets callers look the language up in m_languagePacks
                // directly; a language without a pack is removed.
                list[i] = pack;
                found = true;
            }
        }
        if (!found)
            list.RemoveAt(i);
    }
    out.Append(list);
}

// Replaces the output's contents, unlike GetLanguageList, which appends.
void CGalleryInstallationItem::GetUpdatedLanguageList(CAtlArray<CAtlString>& out, bool stripToTarget) const
{
    out.Copy(m_updatedStringLanguages);
    if (stripToTarget)
        StripToTarget(g_targetLanguages, out);
}

void CGalleryInstallationItem::GetLanguagePacks(CAtlArray<const wchar_t*>& out, bool updatesOnly)
{
    CAtlArray<CAtlString> languages;
    GetLanguageList(languages, updatesOnly);
    StripToTarget(g_targetLanguages, languages);
    // GetLanguageList returns only keys of m_languagePacks, so the index operator finds an entry
    // here and does not insert an empty one. The pointers refer to strings held by the map and
    // last only while those entries are unchanged.
    for (size_t i = 0; i < languages.GetCount(); ++i)
        out.Add(m_languagePacks[languages[i]].GetString());
}

// Works with the caller's target list, not the shared one. Files and sizes grow in step, so
// entries added together describe the same pack; a pack without a recorded size gets 0.
void CGalleryInstallationItem::GetLanguagePackFiles(
    const CAtlArray<CAtlString>& target, CAtlArray<CAtlString>& files, CAtlArray<uint64_t>& sizes) const
{
    CAtlArray<CAtlString> languages;
    GetLanguageList(languages, false);
    StripToTarget(target, languages);
    for (size_t i = 0; i < languages.GetCount(); ++i) {
        const auto* file = m_languagePacks.Lookup(languages[i]);
        const auto* size = m_languagePackSizes.Lookup(languages[i]);
        files.Add(file ? file->m_value : CAtlString());
        sizes.Add(size ? size->m_value : 0);
    }
}

void CGalleryInstallationItem::GetFileNames(CAtlArray<const wchar_t*>& out, bool updatesOnly) const
{
    for (size_t i = 0; i < m_files.GetCount(); ++i) {
        const CGalleryInstallationItemFile& file = m_files[i];
        // Leaves out only files that are installed and current; files not yet installed still
        // count as updates.
        if (updatesOnly && file.GetIsInstalled() && !file.GetIsUpdateAvailable())
            continue;
        out.Add(file.GetFileName().GetString());
    }
}

void CGalleryInstallationItem::GetFilePaths(CAtlArray<COrvanFilePath>& out) const
{
    for (size_t i = 0; i < m_files.GetCount(); ++i)
        if (m_files[i].GetIsInstalled())
            out.Add(m_files[i].GetFilePath());
}

namespace {

// Puts installed items with an update first, then orders by title. Both flags are tested because
// an item that is not installed can have the update flag as well.
int CompareCategories(const void* a, const void* b)
{
    // qsort passes the address of each array element, and the elements are themselves pointers,
    // hence the extra dereference.
    const auto* x = *static_cast<CGalleryInstallationItem* const*>(a);
    const auto* y = *static_cast<CGalleryInstallationItem* const*>(b);
    const bool xFirst = x->GetIsInstalled() && x->GetIsUpdateAvailable();
    const bool yFirst = y->GetIsInstalled() && y->GetIsUpdateAvailable();
    if (xFirst != yFirst)
        return xFirst ? -1 : 1;
    // Collates by the current C locale, so the order of titles can change with it.
    return wcscoll(x->GetTitle(nullptr).GetString(), y->GetTitle(nullptr).GetString());
}

} // namespace

// Reorders only the pointers, not the items. Entries must not be null, since the comparison
// dereferences them, and items that compare equal may come out in either order.
void CGalleryInstallationItem::Sort(CAtlArray<CGalleryInstallationItem*>& categories)
{
    if (categories.GetCount() > 1)
        qsort(categories.GetData(), categories.GetCount(), sizeof(CGalleryInstallationItem*),
            CompareCategories);
}
