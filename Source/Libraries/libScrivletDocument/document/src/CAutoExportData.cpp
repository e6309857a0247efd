/*
 * Auto-export settings are kept here and moved to and from an AutoExport XML element, either
 * inside a larger document or as a file of their own. The time drives the rest: 0 is off, -1 means
 * on page change, and other values are written as numbers. Loading checks the type and path
 * together and falls back to time 0 when they do not fit, so a stored path is used only with a
 * matching extension. A separate step finds a file name that can be written at export time.
 */
#include "CAutoExportData.h"

#include "CTiXmlParseGuard.h"
#include "CXMLElementReader.h"
#include "IFileLock.h"
#include "IORVANXMLWriter.h"

#include <QFile>
#include <cstdlib>
#include <sys/stat.h>
#include <tinyxml.h>

namespace {

const CAtlString kAutoExportTimeDescription(
    L"AutoExport time attribute, decides the time of auto export. Valid values are Off,OnPageChange.");

// A settings file is a line of XML; anything this large is not one.
constexpr long long kAutoExportMaxFileSize = 64LL * 1024 * 1024;

// These texts are the stored format: saving writes them and loading compares against them, so
// changing one makes existing settings unreadable.
const char* AutoExportTypeText(AEXP_TYPE type)
{
    switch (type) {
    case AEXP_HTML:
        return "HTML";
    case AEXP_BMP:
        return "BMP";
    case AEXP_JPEG:
        return "JPEG";
    case AEXP_PDF:
        return "PDF";
    case AEXP_PNG:
        return "PNG";
    case AEXP_GIF:
        return "GIF";
    case AEXP_PPT:
        return "PPT";
    case AEXP_ZWK:
        return "ZWK";
    default:
        return "None";
    }
}

// Each candidate is compared through AutoExportTypeText, so reading and writing share one
// spelling, though reading ignores case. "None" is not a candidate, so it fails and leaves type
// untouched. A new type needs an entry both here and in that switch.
bool AutoExportTypeFromText(const CAtlString& text, AEXP_TYPE& type)
{
    static const AEXP_TYPE known[]
        = { AEXP_HTML, AEXP_BMP, AEXP_JPEG, AEXP_PDF, AEXP_PNG, AEXP_GIF, AEXP_PPT, AEXP_ZWK };
    for (AEXP_TYPE candidate : known) {
        if (text.CompareNoCase(CAtlString(AutoExportTypeText(candidate))) == 0) {
            type = candidate;
            return true;
        }
    }
    return false;
}

} // namespace

CAutoExportData::CAutoExportData() = default;

CAutoExportData::~CAutoExportData() = default;

// The answer is true only when the value really changed, which lets a caller skip work for a
// repeated setting.
bool CAutoExportData::SetAutoExportType(AEXP_TYPE type)
{
    if (m_type == type)
        return false;
    m_type = type;
    return true;
}

bool CAutoExportData::SetAutoExportTime(int minutes)
{
    if (m_time == minutes)
        return false;
    m_time = minutes;
    return true;
}

void CAutoExportData::SetAutoExportPath(COrvanFilePath path)
{
    m_path = path;
}

HRESULT CAutoExportData::SaveToXML(IORVANXMLWriter* writer)
{
    if (!writer)
        return E_POINTER;
    writer->startElement("AutoExport");
    // The two special values are stored as words: -1 becomes "OnPageChange", 0 becomes "Off", and
    // 15 is written as the number 15. LoadFromXML turns the words back.
    if (m_time == -1)
        writer->WriteTextAttribute("time", "OnPageChange");
    else if (m_time == 0)
        writer->WriteTextAttribute("time", "Off");
    else
        writer->WriteLongAttribute("time", m_time);
    writer->WriteTextAttribute("type", AutoExportTypeText(m_type));
    if (!m_path.GetFilePathString().IsEmpty())
        writer->WriteTextAttributeW("path", m_path.GetFilePathString().GetString());
    if (IsImageType(m_type))
        writer->WriteLongAttribute("imagewidth", m_imageWidth);
    writer->endElement("AutoExport");
    return S_OK;
}

HRESULT CAutoExportData::LoadFromXML(TiXmlElement* element)
{
    if (!element || !element->Value() || CAtlString(element->Value()).CompareNoCase(L"AutoExport") != 0)
        return E_INVALIDARG;
    const char* time = element->Attribute("time");
    // Off ends the load at once, so the type is cleared while the path and image width keep the
    // values they had before.
    if (time && strcmp(time, "Off") == 0) {
        m_time = 0;
        m_type = AEXP_NONE;
        return S_OK;
    }
    if (!time || !*time) {
        m_time = 0;
        return E_FAIL;
    }
    // Text that is neither word is read as a number: "12abc" gives 12, and "abc" gives 0, the same
    // value as off.
    if (strcmp(time, "OnPageChange") == 0) {
        m_time = -1;
    } else {
        // Leading digits only; an out-of-range number saturates.
        const long value = strtol(time, nullptr, 10);
        m_time = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int(value);
    }
    const char* typeText = element->Attribute("type");
    AEXP_TYPE type = AEXP_NONE;
    if (!typeText || !AutoExportTypeFromText(CAtlString(typeText), type)) {
        m_time = 0;
        return E_FAIL;
    }
    // The type must be stored before the path is examined, because the path check below is made
    // against m_type.
    m_type = type;
    const char* path = element->Attribute("path");
    // An unacceptable or missing path turns export off but still ends in S_OK, and m_path keeps
    // its earlier value. Callers should look at the time, not just the result.
    if (path && IsAcceptableExportPath(CAtlString(path), m_type))
        m_path = COrvanFilePath(CAtlString(path));
    else
        m_time = 0;
    // The width is reset first, so a missing or unreadable attribute gives 800 and not the width
    // of a previous load.
    m_imageWidth = 800;
    long width = 0;
    if (element->Attribute("imagewidth")
        && SUCCEEDED(
            CXMLElementReader::GetLongAttributeFromNode(element, "imagewidth", &width, CAtlString())))
        m_imageWidth = width;
    return S_OK;
}

HRESULT CAutoExportData::SaveToFile(COrvanFilePath file)
{
    CComPtr<IORVANXMLWriter> writer;
    const HRESULT created = IORVANXMLWriter::CreateORVANXMLWriter(&writer, file);
    if (FAILED(created))
        return created;
    if (!writer)
        return E_FAIL;
    HRESULT result = writer->OutputXMLHeader();
    if (SUCCEEDED(result))
        result = SaveToXML(writer);
    // The file is committed only after the header and the element were both written; a failure at
    // any step, the commit included, leads to Discard.
    if (SUCCEEDED(result))
        result = writer->Commit();
    if (FAILED(result))
        writer->Discard();
    return FAILED(result) ? result : S_OK;
}

HRESULT CAutoExportData::LoadFromFile(COrvanFilePath file)
{
    struct stat status;
    const CAtlStringA name = file.GetFilePathStringA_UTF8();
    // Checking for a regular file and its size before parsing keeps folders, pipes and huge files
    // away from the parser, which would otherwise read them into memory.
    if (stat(name.GetString(), &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_size > kAutoExportMaxFileSize)
        return E_INVALIDARG;
    TiXmlDocument document;
    CTiXmlParseGuard guard(false);
    if (!guard.LoadFile(document, file))
        return E_INVALIDARG;
    // A document without any element passes null here, which LoadFromXML answers with
    // E_INVALIDARG.
    return LoadFromXML(document.FirstChildElement());
}

// Tries the stored name and then numbered ones, from report.pdf through report(1).pdf up to
// report(49).pdf. A name is taken when no such file exists or when the existing file can be locked
// for writing. If all fifty are taken, the stored path is returned unchanged.
CAtlString CAutoExportData::GetWritableAutoExportPath()
{
    const COrvanDirectoryPath folder = m_path.GetDirectoryPath();
    const CAtlString base = m_path.GetBaseFileName();
    const CAtlString extension = m_path.GetFileExtension();
    for (int i = 0; i < 50; ++i) {
        CAtlString name;
        if (i == 0)
            name = base + extension;
        else
            name.Format(L"%s(%i)%s", base.GetString(), i, extension.GetString());
        const COrvanFilePath candidate = folder.CreateFilePath(name);
        if (!candidate.FileExists())
            return candidate.GetFilePathString();
        const boost::shared_ptr<IFileLock> probe = CreateFileLock();
        // Success means nobody else holds the existing file, so it may be overwritten. The probe
        // is closed before the path is returned, so that it does not stand in the way of the
        // export itself.
        const bool free = probe->Open(candidate, 33);
        probe->Close();
        if (free)
            return candidate.GetFilePathString();
    }
    return m_path.GetFilePathString();
}

AEXP_TYPE CAutoExportData::GetAutoExportType() const
{
    return m_type;
}

int CAutoExportData::GetAutoExportTime() const
{
    return m_time;
}

long CAutoExportData::GetAutoExportImageWidth() const
{
    return m_imageWidth;
}

void CAutoExportData::SetAutoExportImageWidth(long width)
{
    m_imageWidth = width;
}

// A path must be absolute, must not climb through "..", and must carry an extension of the given
// type in any letter case. A type without an extension here, such as AEXP_NONE, accepts no path.
bool CAutoExportData::IsAcceptableExportPath(const CAtlString& path, AEXP_TYPE type)
{
    if (path.IsEmpty() || path[0] != L'/')
        return false;
    // ".." as a whole component, wherever it stands.
    const CAtlString padded = path + L"/";
    // The added slash catches a trailing component: "/a/.." becomes "/a/../" and is refused, while
    // "/a/..b" passes.
    if (padded.Find(L"/../") >= 0)
        return false;
    const CAtlString extension = COrvanFilePath(path).GetFileExtension();
    auto is = [&extension](const wchar_t* wanted) { return extension.CompareNoCase(wanted) == 0; };
    switch (type) {
    case AEXP_HTML:
        return is(L".html") || is(L".htm");
    case AEXP_BMP:
        return is(L".bmp");
    case AEXP_JPEG:
        return is(L".jpg") || is(L".jpeg");
    case AEXP_PDF:
        return is(L".pdf");
    case AEXP_PNG:
        return is(L".png");
    case AEXP_GIF:
        return is(L".gif");
    case AEXP_PPT:
        return is(L".ppt");
    case AEXP_ZWK:
        return is(L".zwk");
    default:
        return false;
    }
}
