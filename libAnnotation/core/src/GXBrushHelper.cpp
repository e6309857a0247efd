/*
 * Reads brush definitions from a page's XML into a table, hands out brush identifiers, and
 * converts gradient colours to and from SVG style text. LoadFromXML sends each recognised child
 * through ParseDefinition, which settles identifier and key, lets a Read function fill the
 * settings and stores the result for QueryBrush. The table, the list of saved brushes, the save
 * flag and the temp file manager belong to the calling thread, so one page's attaching, loading,
 * querying and saving must stay on one thread. Identifiers are shared by the process under one
 * mutex and are cleared only while no document is open.
 */
#include "GXBrushHelper.h"

#include "CFileManipulator.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "CXMLElementReader.h"
#include "GXBrushConfigure.h"
#include "GXBrushConfigureCacheCleanup.h"
#include "GXHSL.h"
#include "ITempFileManager.h"
#include "OrvanDrawCacheCleanup.h"
#include "PathNameFunctions.h"

#include <tinyxml.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Temporary identifiers start this far up, so they stay apart from permanent ones until the
// permanent counter climbs this high; the used set covers the overlap.
constexpr int kTempOffset = 4000000;
// Above this a file's identifier would overflow the counter: read as text.
constexpr long long kLargestFileID = INT_MAX - 1;

constexpr const char* XMLDescriptionClass
    = "class attribute, used to check the value of class attribute is st_brush or not.";
constexpr const char* XMLDescriptionBrushPattern
    = "class attribute, specifies the Pattern brush for annotation. "
      "Valid values are 'st_pattern','st_texture' etc.";
constexpr const char* XMLDescriptionBrushID
    = "id parameter of BrushConfigure, used to select the brush from the map of GXBrushConfigure.";
constexpr const char* XMLDescriptionLGMode
    = "st_lgmode parameter of BrushConfigure, specifies the mode of linear "
      "gradient fill in terms of enum eGXLinearGradientMode";
constexpr const char* XMLDescriptionLGColors
    = "st_lgcolors parameter of BrushConfigure, specifies the colors for linear gradient fill.";
constexpr const char* XMLDescriptionStyle
    = "Style parameter of BrushConfigure, specifies the stop-color in terms of rgb and stop-opacity.";
constexpr const char* BrushHelperXMLDescriptionWidth
    = "width parameter of BrushConfigure, specifies the width of HatchBrush used for the pattern fill.";
constexpr const char* BrushHelperXMLDescriptionHeight
    = "height parameter of BrushConfigure, specifies the height of HatchBrush used for the pattern fill.";
constexpr const char* XMLDescriptionFGColor
    = "st_hbfgcolor parameter of BrushConfigure, specifies the foreground "
      "color used in HatchBrush for the pattern fill.";
constexpr const char* XMLDescriptionBKColor
    = "st_hbbkcolor parameter of BrushConfigure, specifies the background "
      "color used in HatchBrush for the pattern fill.";
constexpr const char* XMLDescriptionHBStyle
    = "st_hbstyle parameter of BrushConfigure, specifies the HatchBrush style used for the pattern fill.";
constexpr const char* XMLDescriptionBrushWrap
    = "st_tbmode parameter , used to set the wrap mode of the texture brush.";
constexpr const char* XMLDescriptionBrushHREF
    = "xlink:href parameter, provides the path of image used to set for texture brush.";

// Runs during static initialisation, through g_cleanupRegistered, so no one has to call it. The
// result is there just to give that variable an initialiser.
bool RegisterCleanup()
{
    InstallOrvanDrawCacheCleanupFunction(&GXBrushConfigureCacheCleanup::StaticCacheCleanupFunction);
    return true;
}
const bool g_cleanupRegistered = RegisterCleanup();

// Guards the identifiers every open document shares: the counters, the used
// set and the count of open documents.
std::mutex g_brushHelperIdentifiers;

// Leading decimal digits as a number; -1 without any.
long long LeadingNumber(const char* text)
{
    if (!text || *text < '0' || *text > '9')
        return -1;
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Tested after each digit, so the next multiplication by ten plus a digit still fits in a
        // long long.
        if (value > LLONG_MAX / 10 - 10)
            return LLONG_MAX / 10;
    }
    return value;
}

// The input has red in the low byte: 0x00FF8000 becomes red 0, green 128, blue 255, with alpha
// 255.
Color OpaqueFromColorRef(unsigned int colour)
{
    return Color(255, uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16));
}

bool StartsWithNoCase(const CAtlString& text, const wchar_t* prefix)
{
    const int n = int(std::wcslen(prefix));
    return text.GetLength() >= n && text.Left(n).CompareNoCase(prefix) == 0;
}

// An attribute a definition may leave out: 0 when absent or unreadable.
long OptionalLong(TiXmlElement* element, const char* name, const char* description)
{
    long value = 0;
    if (FAILED(CXMLElementReader::GetLongAttributeFromNode(element, name, &value, description)))
        value = 0;
    return value;
}

// What each kind of definition reads besides its identifier; E_FAIL drops
// the definition.
HRESULT ReadLinearGradient(TiXmlElement* element, GXBrushConfigure& style)
{
    long mode = 0;
    long colours = 0;
    if (FAILED(CXMLElementReader::GetLongAttributeFromNode(element, "st_lgmode", &mode, XMLDescriptionLGMode))
        || FAILED(CXMLElementReader::GetLongAttributeFromNode(
            element, "st_lgcolors", &colours, XMLDescriptionLGColors)))
        return E_FAIL;
    style.m_LinearGradientBrush.m_Mode = int(mode);
    style.m_LinearGradientBrush.m_ColorCount = int(colours);
    TiXmlElement* first = element->FirstChildElement("stop");
    if (first) {
        CAtlStringA text;
        if (CXMLElementReader::GetTextAttributeFromNode(first, "style", text, XMLDescriptionStyle) != S_OK)
            return E_FAIL;
        style.m_LinearGradientBrush.m_Color1 = GXBrushHelper::GetColorFromSVGLinearGradient(text);
        TiXmlElement* second = first->NextSiblingElement("stop");
        if (second
            && CXMLElementReader::GetTextAttributeFromNode(second, "style", text, XMLDescriptionStyle)
                == S_OK)
            style.m_LinearGradientBrush.m_Color2 = GXBrushHelper::GetColorFromSVGLinearGradient(text);
    }
    return S_OK;
}

// Width and height may be missing and then become 0; both colours and the style number are
// required. The colours are made opaque because the attribute holds no alpha.
HRESULT ReadHatch(TiXmlElement* element, GXBrushConfigure& style)
{
    style.m_HatchBrush.m_Width = float(OptionalLong(element, "width", BrushHelperXMLDescriptionWidth));
    style.m_HatchBrush.m_Height = float(OptionalLong(element, "height", BrushHelperXMLDescriptionHeight));
    unsigned int fore = 0;
    unsigned int back = 0;
    long hatch = 0;
    if (FAILED(CXMLElementReader::GetColorAttributeFromNode(
            element, "st_hbfgcolor", &fore, XMLDescriptionFGColor))
        || FAILED(CXMLElementReader::GetColorAttributeFromNode(
            element, "st_hbbkcolor", &back, XMLDescriptionBKColor))
        || FAILED(CXMLElementReader::GetLongAttributeFromNode(
            element, "st_hbstyle", &hatch, XMLDescriptionHBStyle)))
        return E_FAIL;
    style.m_HatchBrush.m_ForeColor = OpaqueFromColorRef(fore);
    style.m_HatchBrush.m_BackColor = OpaqueFromColorRef(back);
    style.m_HatchBrush.m_Style = int(hatch);
    return S_OK;
}

// Returns S_OK whatever becomes of the image reference, so a texture whose picture is not accepted
// stays in the table with its wrap mode and the reference text.
HRESULT ReadTexture(TiXmlElement* element, GXBrushConfigure& style)
{
    ITempFileManager* const manager = GXBrushHelper::m_pTempFileManager;
    GXTextureBrushConfigure& picture = style.m_TextureBrush;
    picture.m_WrapMode = int(OptionalLong(element, "st_tbmode", XMLDescriptionBrushWrap));
    picture.m_pTempFileManager = manager;

    TiXmlElement* image = element->FirstChildElement("image");
    CAtlString href;
    if (image
        && CXMLElementReader::GetTextAttributeFromNodeW(image, "xlink:href", href, XMLDescriptionBrushHREF)
            == S_OK) {
        // A page may name only files of its own working folder or of this
        // program's private temporary folder; any other reference is kept as
        // text, so it is written back unchanged, and never read or copied.
        picture.m_TempFileName = href;
        const COrvanDirectoryPath privateFolder = COrvanDirectoryPath::GetTempFileDirectoryPath();
        const COrvanFilePath file(href);
        const bool inPrivateFolder = !privateFolder.IsEmptyPath() && privateFolder.ContainsRealPath(file);
        if (manager) {
            // A reference starting with "images" is a token for the manager to resolve. The
            // resulting path is checked against the parent of the images directory, and the token
            // itself stays in m_TempFileName either way.
            if (StartsWithNoCase(href, L"images")) {
                COrvanDirectoryPath workingFolder = manager->GetImagesDirectoryPath();
                workingFolder.RemoveLastSubdirectoryFromPath();
                const COrvanFilePath path = manager->GetPathNameForToken(href);
                if (!path.IsEmptyPath() && !workingFolder.IsEmptyPath()
                    && workingFolder.ContainsRealPath(path))
                    picture.m_ImagePath = path.GetFilePathString();
            } else if (inPrivateFolder && file.FileExists()) {
                CAtlString token;
                // A file from the private folder is copied into the working set, and the token of
                // the copy replaces the original reference. If the copy fails, the reference
                // remains as text and no image path is set.
                if (SUCCEEDED(manager->CopyFileToWorkingSet(file, file.GetBaseFileName(), token))
                    && !token.IsEmpty()) {
                    picture.m_TempFileName = token;
                    picture.m_ImagePath = manager->GetPathNameForToken(token).GetFilePathString();
                }
            }
        } else if (inPrivateFolder) {
            picture.m_TempFileName.Empty();
            picture.m_ImagePath = href;
        }
        // Only an accepted reference may lead the loader anywhere.
        if (!picture.m_ImagePath.IsEmpty())
            picture.Flush();
    }
    return S_OK;
}

} // namespace

namespace {

// What one page read or save keeps, the calling thread's own. On the heap
// behind a plain pointer: a lesson kept in a static goes after the main
// thread's storage at exit, and must then find nothing to clear rather
// than a destroyed map.
struct GXBrushThreadState {
    std::map<CAtlString, GXBrushConfigure> lut;
    std::map<int, int> brushIDs;
};

thread_local GXBrushThreadState* t_brushState = nullptr;

// Its destructor runs when the thread ends. Setting the pointer to null after the delete lets a
// later clear on that thread see that nothing is left.
struct GXBrushThreadStateOwner {
    ~GXBrushThreadStateOwner()
    {
        delete t_brushState;
        t_brushState = nullptr;
    }
};

thread_local GXBrushThreadStateOwner t_brushStateOwner;

// Creates the state on first use. The references handed out from it belong to this thread and die
// with it, so they must not be passed to another.
GXBrushThreadState& brushThreadState()
{
    if (!t_brushState) {
        // Taking the owner's address makes it, and its end, this thread's.
        static_cast<void>(&t_brushStateOwner);
        t_brushState = new GXBrushThreadState;
    }
    return *t_brushState;
}

// Tests the pointer instead of calling brushThreadState, so clearing on a thread that read no
// brushes allocates nothing.
void clearBrushLut()
{
    if (t_brushState)
        t_brushState->lut.clear();
}

void clearBrushIDList()
{
    if (t_brushState)
        t_brushState->brushIDs.clear();
}

} // namespace

std::map<CAtlString, GXBrushConfigure>& GXBrushHelper::Lut()
{
    return brushThreadState().lut;
}

std::map<int, int>& GXBrushHelper::BrushIDList()
{
    return brushThreadState().brushIDs;
}
// These two are per thread: a manager attached or a save begun on one thread is not seen on
// another. The counters and the used set below them are shared by the process.
thread_local bool GXBrushHelper::m_bSaveSVG = false;
thread_local ITempFileManager* GXBrushHelper::m_pTempFileManager = nullptr;
// Counters hold the last number tried and are raised before use, so the first permanent identifier
// is 2 and the first temporary one 4000002.
int GXBrushHelper::m_IDCounter = 1;
int GXBrushHelper::m_nTempCounter = 1 + kTempOffset;
bool GXBrushHelper::m_bNonSVDraw = false;
CUsedIdentifiers GXBrushHelper::m_UsedIDs;
int GXBrushHelper::m_OpenDocuments = 0;

// Clears the tables of the thread it runs on; those of other threads are left alone.
void GXBrushConfigureCacheCleanup::StaticCacheCleanupFunction()
{
    clearBrushLut();
    clearBrushIDList();
}

// Takes the mutex itself, so it must not be called by code that already holds it: std::mutex is
// not recursive. Such code uses NextAvailableIDLocked.
int GXBrushHelper::GetNextAvailableID(bool temporary)
{
    const std::lock_guard<std::mutex> lock(g_brushHelperIdentifiers);
    return NextAvailableIDLocked(temporary);
}

// The caller must hold g_brushHelperIdentifiers, as for each method here ending in Locked. With
// the counter at 5 and 6 already used, it returns 7, leaves the counter at 7 and marks 7 as used.
int GXBrushHelper::NextAvailableIDLocked(bool temporary)
{
    int& counter = temporary ? m_nTempCounter : m_IDCounter;
    do {
        // At the top of the range the search goes on from the bottom rather
        // than overflow.
        counter = counter >= INT_MAX - 1 ? 2 : counter + 1;
    } while (m_UsedIDs.Contains(counter));
    m_UsedIDs.Insert(counter);
    return counter;
}

// An identifier in range is kept even when already in the used set, since definitions elsewhere
// may refer to it. One below 1 or above kLargestFileID is replaced by a fresh permanent one.
int GXBrushHelper::TakeIDFromFile(long long id)
{
    const std::lock_guard<std::mutex> lock(g_brushHelperIdentifiers);
    if (id < 1 || id > kLargestFileID)
        return NextAvailableIDLocked(false);
    NoteIDLocked(int(id));
    return int(id);
}

// Expects an identifier from 1 to kLargestFileID. Lifting the counter makes new identifiers follow
// the file's: after 40 is noted with the counter at 5, the next is 41. A lower one still goes into
// the set, for when the counter wraps round to the bottom.
void GXBrushHelper::NoteIDLocked(int id)
{
    if (unsigned(id) > unsigned(m_IDCounter))
        m_IDCounter = id;
    m_UsedIDs.Insert(id);
}

// The replacement is stored in fill itself, so saving the same object again gives the same
// identifier.
int GXBrushHelper::IDForSaving(GXBrushConfigure& fill)
{
    if (fill.m_ID < 1 || fill.m_ID > kLargestFileID)
        fill.m_ID = GetNextAvailableID(false);
    return fill.m_ID;
}

// Starts numbering afresh if no document is open, but does not count this one as open;
// OpenDocument does that and must be paired with CloseDocument.
void GXBrushHelper::BeginDocument()
{
    {
        const std::lock_guard<std::mutex> lock(g_brushHelperIdentifiers);
        StartAfreshUnlessOpenLocked();
    }
    // Outside the lock because the table is this thread's own and needs no guarding.
    clearBrushLut();
}

void GXBrushHelper::StartAfreshUnlessOpenLocked()
{
    if (m_OpenDocuments == 0) {
        m_IDCounter = 1;
        m_nTempCounter = 1 + kTempOffset;
        m_UsedIDs.Clear();
    }
}

// Leaves the identifiers alone; they are reset by the next BeginDocument or OpenDocument that
// finds no document open.
void GXBrushHelper::EndDocument()
{
    clearBrushLut();
}

void GXBrushHelper::OpenDocument()
{
    {
        // Starting afresh and counting the document in one step: a second
        // document opening meanwhile must not clear what this one holds.
        const std::lock_guard<std::mutex> lock(g_brushHelperIdentifiers);
        StartAfreshUnlessOpenLocked();
        ++m_OpenDocuments;
    }
    clearBrushLut();
}

void GXBrushHelper::CloseDocument()
{
    {
        const std::lock_guard<std::mutex> lock(g_brushHelperIdentifiers);
        // A close without a matching open leaves the count at 0; a negative count would keep
        // StartAfreshUnlessOpenLocked from ever matching 0 at the right time.
        if (m_OpenDocuments > 0)
            --m_OpenDocuments;
    }
    EndDocument();
}

// Definitions are looked up per page, so a key such as "7" must not find the brush that the page
// before stored under it. Identifiers carry on.
void GXBrushHelper::BeginPage()
{
    clearBrushLut();
}

// Must come before LoadFromXML on the same thread, since reading a texture uses this manager to
// resolve or copy its picture. The pointer is kept as given and is not deleted here.
void GXBrushHelper::AttachTempFileManager(ITempFileManager* manager)
{
    m_pTempFileManager = manager;
}

// Emptied at both ends of a save, so brushes noted in one save do not count as written in the
// next.
void GXBrushHelper::BeginSaveSVG()
{
    m_bSaveSVG = true;
    clearBrushIDList();
}

void GXBrushHelper::EndSaveSVG()
{
    m_bSaveSVG = false;
    clearBrushIDList();
}

// False outside a save, or when this thread has noted nothing yet; it asks the pointer directly so
// that a mere question creates no state.
bool GXBrushHelper::IsBrushSaved(int id)
{
    return m_bSaveSVG && t_brushState && t_brushState->brushIDs.count(id) != 0;
}

void GXBrushHelper::AddSavedBrush(int id)
{
    if (m_bSaveSVG)
        BrushIDList()[id] = id;
}

// A missing class is accepted, but one other than st_brush fails the whole element. Results for
// the children are ignored, so a definition that does not read does not stop those after it.
HRESULT GXBrushHelper::LoadFromXML(TiXmlElement* defs)
{
    if (!defs)
        return E_FAIL;
    CAtlStringA cls;
    if (CXMLElementReader::GetTextAttributeFromNode(defs, "class", cls, XMLDescriptionClass) == S_OK
        && cls != "st_brush")
        return E_FAIL;
    for (TiXmlElement* child = defs->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* name = child->Value();
        if (!name)
            continue;
        if (std::strcmp(name, "linearGradient") == 0) {
            ParseLinearGradient(child);
        } else if (std::strcmp(name, "pattern") == 0) {
            CAtlStringA kind;
            const bool hasClass = SUCCEEDED(CXMLElementReader::GetTextAttributeFromNode(
                child, "class", kind, XMLDescriptionBrushPattern));
            // A pattern without a class is taken as a hatch; one with any class besides the two
            // known ones is skipped.
            if (!hasClass || kind == "st_pattern")
                ParseHatchBrush(child);
            else if (kind == "st_texture")
                ParseTextureBrush(child);
        }
    }
    return S_OK;
}

// Shared path for the three kinds; readKind fills in what differs between them. S_OK means the
// brush is in this thread's table, and E_FAIL means it was not added.
HRESULT GXBrushHelper::ParseDefinition(
    TiXmlElement* element, int brushType, HRESULT (*readKind)(TiXmlElement*, GXBrushConfigure&))
{
    if (!element)
        return E_FAIL;
    GXBrushConfigure style;
    style.m_BrushType = brushType;
    CAtlStringA id;
    if (CXMLElementReader::GetTextAttributeFromNode(element, "id", id, XMLDescriptionBrushID) != S_OK
        || id.IsEmpty())
        return E_FAIL;
    // A numbered definition replaces the one before it even when the rest
    // of it does not read.
    const long long number = LeadingNumber(id);
    const bool numeric = number > 0 && number <= kLargestFileID;
    CAtlString key;
    if (numeric) {
        style.m_ID = int(number);
        {
            // The lock ends with this block, before readKind and GetNextAvailableID, the latter of
            // which takes the same mutex.
            const std::lock_guard<std::mutex> lock(g_brushHelperIdentifiers);
            NoteIDLocked(style.m_ID);
        }
        // The key is rebuilt from the number, so an id written "007" is stored, and must be looked
        // up, as "7".
        key.Format(L"%u", unsigned(style.m_ID));
        Lut().erase(key);
    } else {
        key = MakeWideStringFromUTF8String(id);
    }
    if (FAILED(readKind(element, style)))
        return E_FAIL;
    // A named definition gets a temporary number, and just after it has read well; until then an
    // earlier one under the same name stays in the table.
    if (!numeric) {
        style.m_ID = GetNextAvailableID(true);
        Lut().erase(key);
    }
    if (m_pTempFileManager)
        style.AttachTempFileManager(m_pTempFileManager);
    // emplace leaves an existing entry as it is, which is why the old key was erased beforehand on
    // both paths.
    Lut().emplace(key, style);
    return S_OK;
}

HRESULT GXBrushHelper::ParseLinearGradient(TiXmlElement* element)
{
    return ParseDefinition(element, GXBrushConfigure::LinearGradient, &ReadLinearGradient);
}

HRESULT GXBrushHelper::ParseHatchBrush(TiXmlElement* element)
{
    return ParseDefinition(element, GXBrushConfigure::Hatch, &ReadHatch);
}

HRESULT GXBrushHelper::ParseTextureBrush(TiXmlElement* element)
{
    return ParseDefinition(element, GXBrushConfigure::Texture, &ReadTexture);
}

// Gives the key that QueryBrush expects, or an empty string when the style has no fill:url or no
// "(#".
CAtlString GXBrushHelper::GetSVGFillStyleID(const CAtlString& style)
{
    if (style.Find(L"fill:url") < 0)
        return CAtlString();
    CAtlString rest = style;
    // TrimLeft takes a set of characters, not a prefix: "fill:url(#12)" loses each leading letter
    // and colon down to "(#12)", then "(#", and the cut at ")" leaves "12". Without a closing
    // bracket the rest is returned whole.
    rest.TrimLeft(L"fil:ur");
    if (rest.Find(L"(#") < 0)
        return CAtlString();
    rest.TrimLeft(L"(#");
    const int end = rest.Find(L')');
    return end < 0 ? rest : rest.Left(end);
}

// Copies the stored brush into out, which stays untouched when the key is not found.
bool GXBrushHelper::QueryBrush(const CAtlString& key, GXBrushConfigure& out)
{
    if (!t_brushState)
        return false;
    const auto found = t_brushState->lut.find(key);
    if (found == t_brushState->lut.end())
        return false;
    out = found->second;
    // The thread's manager may have changed since the definition was read, so the copy gets the
    // current one.
    if (m_pTempFileManager)
        out.AttachTempFileManager(m_pTempFileManager);
    return true;
}

// Alpha is written as a fraction of one: 128 becomes 0.501961. GetColorFromSVGLinearGradient reads
// this form back.
CAtlStringA GXBrushHelper::GetSVGLinearGradientStyle(const Color& color)
{
    // Six decimals in the C locale, whatever the user's decimal mark.
    char opacity[32];
    const auto r = std::to_chars(
        opacity, opacity + sizeof opacity - 1, color.GetA() / 255.0, std::chars_format::fixed, 6);
    *r.ptr = 0;
    char text[96];
    std::snprintf(text, sizeof text, "stop-color:rgb(%i,%i,%i);stop-opacity:%s", color.GetR(), color.GetG(),
        color.GetB(), opacity);
    return CAtlStringA(text);
}

// Unreadable parts fall back to 0 instead of failing: "rgb(10,20)" gives blue 0, and a style
// without stop-opacity gives alpha 0, fully transparent.
Color GXBrushHelper::GetColorFromSVGLinearGradient(const CAtlStringA& style)
{
    const char* text = style.GetString();
    int red = 0;
    int green = 0;
    int blue = 0;
    const char* open = std::strchr(text, '(');
    const char* close = std::strchr(text, ')');
    if (open && close && close > open + 1) {
        // Numbers as "%i" reads them (decimal, 0x hexadecimal, 0 octal), up
        // to the first that does not read; a huge one is clamped, not undefined.
        const std::string inner(open + 1, close);
        int* channels[] = { &red, &green, &blue };
        const char* at = inner.c_str();
        for (int* channel : channels) {
            char* end = nullptr;
            const long value = std::strtol(at, &end, 0);
            if (end == at)
                break;
            *channel = int(value & 0xFF);
            at = end;
            if (*at != ',')
                break;
            ++at;
        }
    }
    unsigned alpha = 0;
    const char* opacity = std::strstr(text, "stop-opacity:");
    if (opacity && opacity[std::strlen("stop-opacity:")]) {
        const char* number = opacity + std::strlen("stop-opacity:");
        // from_chars accepts neither leading blanks nor a plus sign, so both are skipped here. It
        // ignores the locale, matching the writer.
        while (*number == ' ')
            ++number;
        if (*number == '+')
            ++number;
        double v = 0;
        const auto parsed = std::from_chars(number, number + std::strlen(number), v);
        // A NaN would pass through clamp unchanged, and converting it to unsigned is undefined.
        // Text that is no number, or too large for a double, also counts as 0.
        if (parsed.ec != std::errc() || std::isnan(v))
            v = 0;
        // Rounded, so every alpha byte survives being written and read.
        alpha = unsigned(std::clamp(v * 255.0 + 0.5, 0.0, 255.0));
    }
    return Color(uint8_t(alpha), uint8_t(red), uint8_t(green), uint8_t(blue));
}

Color GXBrushHelper::GetSecondGradientColorFromFirstGradientColor(const Color& color)
{
    GXHSL hsl(color);
    // Luminance runs up to 1, so 0.2 becomes 0.7, while anything from 0.5 upwards ends at full
    // luminance.
    hsl.Luminance = std::min(hsl.Luminance + 0.5, 1.0);
    Color result(0xFF000000u);
    GXHSL::HSLtoColor(hsl, result);
    return result;
}

// Same step for a colour with red in the low byte; alpha is set to 255 on the way in and dropped
// from the result.
unsigned int GXBrushHelper::GetSecondGradientColorFromFirstGradientColor(const unsigned int& colour)
{
    const Color lighter = GetSecondGradientColorFromFirstGradientColor(
        Color(255, uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)));
    return unsigned(lighter.GetR()) | unsigned(lighter.GetG()) << 8 | unsigned(lighter.GetB()) << 16;
}

// Moves a texture that still refers to a file by its own path into the given working set. One with
// a token or a manager is left alone, so a second call does nothing.
void GXBrushHelper::RelocateBrushImageResource(ITempFileManager* set, GXBrushConfigure& style)
{
    GXTextureBrushConfigure& picture = style.m_TextureBrush;
    if (!set || style.m_BrushType != GXBrushConfigure::Texture || !picture.m_TempFileName.IsEmpty()
        || picture.m_pTempFileManager)
        return;
    // The path is taken before the manager and token are set, while the picture still refers to
    // its original file, which is the source of the copy.
    const COrvanFilePath file = picture.GetPathToTempFile();
    const CAtlString name = file.GetFileName();
    picture.m_pTempFileManager = set;
    picture.m_TempFileName.Format(L"images/%ls", name.GetString());
    CFileManipulator::CopyFileTo(file, set->GetImagesDirectoryPath().CreateFilePath(name), false);
}
