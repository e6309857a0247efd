/*
 * Translates between annotation settings and SVG-style XML: link elements, dash patterns, line-end
 * markers, points, boxes and transforms. Writers and readers come in pairs that share a text form,
 * so a change to a dash pattern or marker word must be made on both sides. The two link methods
 * are called around an object's own output with the same arguments. Coordinates read here pass
 * through ClampCoordinate and angles through AngleWithinOneTurn, so that odd numbers in a document
 * do not reach the objects.
 */
#include "CXMLAnnotationHelper.h"

#include "CXMLElementReader.h"
#include "IAnnotationResource.h"
#include "IORVANXMLWriter.h"
#include "LinkIcons.h"
#include "LinkType.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tinyxml.h>

const wchar_t* const XMLDescriptionAnnotationPoints
    = L"Annotaion's points parameter, specifies the points used in the annotation.";
const wchar_t* const XMLDescriptionX = L"x parameter, gives the x coordinate of topleft bounding rect.";
const wchar_t* const XMLDescriptionY = L"y parameter, gives the y coordinate of topleft bounding rect.";
const wchar_t* const XMLDescriptionWidth = L"width parameter, specifies the width of the bounding rect.";
const wchar_t* const XMLDescriptionHeight = L"height parameter, specifies the height of the bounding rect.";
const wchar_t* const XMLDescriptionAnnotationTransform
    = L"Annotation transform parameter, it specifies rotate,scale and translate values of an annotation.";

namespace {

// Handed out once each per process run, so marker identifiers never repeat
// across the documents written.
int s_squareMarkers = 0;
int s_circleMarkers = 0;
int s_diamondMarkers = 0;
int s_arrowStartMarkers = 0;
int s_arrowEndMarkers = 0;

// Spelled out instead of using isspace, whose answer depends on the process locale.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A decimal number in the C locale whatever the process locale, as atof
// reads it: leading blanks and a "+" allowed, no digits read as 0.
double parseDouble(const char* text, const char* end)
{
    while (text < end && isSpace(*text))
        ++text;
    // std::from_chars does not accept a leading "+", so it is skipped here.
    if (text < end && *text == '+')
        ++text;
    double value = 0;
    // Text after the number is ignored, so "12px" reads as 12, and a number out of range gives 0.
    // "inf" and "nan" are accepted, which is why the callers check the result before using it.
    if (std::from_chars(text, end, value).ec != std::errc())
        return 0;
    return value;
}

// An integer as strtol reads it with the given base, held at the int range.
int parseInt(const char* text, char** end, int base)
{
    const long value = std::strtol(text, end, base);
    // long can be wider than int; a plain cast would wrap a large value into an unrelated one.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

bool startsWithNoCase(const CAtlString& text, const wchar_t* prefix)
{
    const int length = int(std::wcslen(prefix));
    return text.GetLength() >= length && text.Left(length).CompareNoCase(prefix) == 0;
}

bool isPageNumberKind(tagLINK_TYPE kind)
{
    return kind == LINK_TYPE_FIRSTPAGE || kind == LINK_TYPE_LASTPAGE || kind == LINK_TYPE_PAGE;
}

// The attributes of the link's "a" element; page is written for the page
// kinds only when given.
void writeLinkAttributes(IORVANXMLWriter* writer, const CAtlString& link, tagLINK_TYPE kind, const long* page)
{
    switch (kind) {
    case LINK_TYPE_WEB:
        writer->WriteTextAttributeW("xlink:href", link);
        break;
    case LINK_TYPE_FILE: {
        CAtlString target = link;
        if (startsWithNoCase(target, L"file://attachments/"))
            target = target.Mid(int(std::wcslen(L"file://attachments/")));
        else if (startsWithNoCase(target, L"file://"))
            target = target.Mid(int(std::wcslen(L"file://")));
        writer->WriteTextAttributeW("xlink:href", target);
        break;
    }
    case LINK_TYPE_FIRSTPAGE:
    case LINK_TYPE_LASTPAGE:
    case LINK_TYPE_PAGE:
        // Without a page number the caller still gets its "a" element, just with no onclick.
        if (page) {
            CAtlStringA onclick;
            onclick.Format("displayPageWithUpdate(evt,%ld)", *page);
            writer->WriteTextAttribute("onclick", onclick);
        }
        break;
    case LINK_TYPE_PREVIOUSPAGE:
        writer->WriteTextAttribute("onclick", "onPagePrev(evt)");
        break;
    case LINK_TYPE_NEXTPAGE:
        writer->WriteTextAttribute("onclick", "onPageNext(evt)");
        break;
    }
}

// Whether the whole-object form has an "a" element for this link: page
// kinds only with a page number from the provider, asked once per call.
bool wholeObjectLink(const CAtlString& link, tagLINK_TYPE kind,
    const boost::shared_ptr<IAnnotationResource>& provider, long index, long& page)
{
    page = 1;
    if (!isPageNumberKind(kind))
        return true;
    // Only S_OK counts as an answer; another success code such as S_FALSE leaves the object
    // without a link element.
    return provider && provider->GetPageNumberForLink(link, index, &page) == S_OK;
}

} // namespace

// Opens the "a" element around an object that is a link as a whole. Nothing is written for an
// unrecognised link, a page link without a number, or an icon link, which
// CreateAnnotationLinkTagEnd writes complete; these cases still return S_OK.
HRESULT CXMLAnnotationHelper::CreateAnnotationLinkTagStart(IORVANXMLWriter* writer, const wchar_t* link,
    float, float, float, float, bool iconLink, boost::shared_ptr<IAnnotationResource> provider, long index)
{
    if (!writer || !link)
        return E_POINTER;
    const CAtlString text(link);
    tagLINK_TYPE kind = LINK_TYPE_WEB;
    if (FindSVLinkType(text, kind) != S_OK || iconLink)
        return S_OK;
    long page = 1;
    if (!wholeObjectLink(text, kind, provider, index, page))
        return S_OK;
    writer->startElement("a");
    writeLinkAttributes(writer, text, kind, &page);
    return S_OK;
}

// Either closes the element opened by CreateAnnotationLinkTagStart or, for an icon link, writes a
// complete "a" element with a picture at the given box. Start and end each ask the provider for
// the page, so it must answer both calls alike or the tags will not balance.
HRESULT CXMLAnnotationHelper::CreateAnnotationLinkTagEnd(IORVANXMLWriter* writer, const wchar_t* link,
    float x, float y, float width, float height, bool iconLink,
    boost::shared_ptr<IAnnotationResource> provider, long index)
{
    if (!writer || !link)
        return E_POINTER;
    const CAtlString text(link);
    tagLINK_TYPE kind = LINK_TYPE_WEB;
    if (FindSVLinkType(text, kind) != S_OK)
        return S_OK;
    if (!iconLink) {
        long page = 1;
        if (wholeObjectLink(text, kind, provider, index, page))
            writer->endElement("a");
        return S_OK;
    }

    // The icon's number is the provider's whatever it answers.
    long page = 1;
    // The return code is ignored on purpose: if the provider stores no number, the icon leads to
    // page 1.
    if (provider && isPageNumberKind(kind))
        provider->GetPageNumberForLink(text, index, &page);
    writer->startElement("a");
    // Without a provider the page kinds get no onclick, though the icon itself is still drawn.
    writeLinkAttributes(writer, text, kind, provider ? &page : nullptr);
    writer->startElement("image");
    writer->WriteFloatAttribute("x", x);
    writer->WriteFloatAttribute("y", y);
    writer->WriteFloatAttribute("width", width);
    writer->WriteFloatAttribute("height", height);
    // Web and file links have their own pictures; the remaining kinds share the page picture.
    const char* picture = kind == LINK_TYPE_WEB ? LinkIcons::Web
        : kind == LINK_TYPE_FILE                ? LinkIcons::File
                                                : LinkIcons::Page;
    writer->WriteLongTextAttribute("xlink:href", "data:;base64,", picture, nullptr);
    writer->endElement("image");
    writer->endElement("a");
    return S_OK;
}

// Writes the dash and gap lengths as multiples of the line width. With width 2, a dash is "6,2", a
// dot "2,2" and a dash-dot "6,2,2,2". Other styles pass an empty text to the writer.
void CXMLAnnotationHelper::WriteDashStyleAttribute(
    IORVANXMLWriter* writer, const char* name, eGXDashStyle style, int width)
{
    if (!writer || !name)
        return;
    CAtlStringA text;
    switch (style) {
    case GXDashStyleDash:
        text.Format("%i,%i", 3 * width, width);
        break;
    case GXDashStyleDot:
        text.Format("%i,%i", width, width);
        break;
    case GXDashStyleDashDot:
        text.Format("%i,%i,%i,%i", 3 * width, width, width, width);
        break;
    case GXDashStyleDashDotDot:
        text.Format("%i,%i,%i,%i,%i,%i", 3 * width, width, width, width, width, width);
        break;
    default:
        break;
    }
    writer->WriteTextAttribute(name, text);
}

// Recovers the style from how many lengths are given, not from their sizes; only two lengths are
// compared with each other. "6,2" is a dash, "2,2" a dot, and any four lengths a dash-dot. On
// failure style is left untouched.
HRESULT CXMLAnnotationHelper::GetDashStyleAttributeFromElement(
    TiXmlElement* element, const char* name, eGXDashStyle* style, const CAtlString& description)
{
    CAtlStringA text;
    const HRESULT hr = CXMLElementReader::GetTextAttributeFromNode(element, name, text, description);
    if (FAILED(hr))
        return hr;
    if (text.GetLength() == 0)
        return E_FAIL;

    // Comma-separated integers, each with its own base ("010" is octal,
    // "0x" hexadecimal), up to six.
    int values[6] = {};
    int count = 0;
    const char* p = text;
    while (count < 6) {
        char* end = nullptr;
        const int value = parseInt(p, &end, 0);
        // No number was found here, so reading stops. "6," therefore counts as one length and is
        // refused below.
        if (end == p)
            break;
        values[count++] = value;
        p = end;
        if (*p != ',')
            break;
        ++p;
    }

    eGXDashStyle read;
    switch (count) {
    case 2:
        read = values[0] == values[1] ? GXDashStyleDot : GXDashStyleDash;
        break;
    case 4:
        read = GXDashStyleDashDot;
        break;
    case 6:
        read = GXDashStyleDashDotDot;
        break;
    default:
        return E_FAIL;
    }
    if (style)
        *style = read;
    return S_OK;
}

// Writes a reference such as "url(#Circle0)" and hands the identifier back in markerId, so that
// the caller can define a marker under the same name. A cap without a marker leaves markerId
// unchanged.
void CXMLAnnotationHelper::WriteMarkerAttribute(
    IORVANXMLWriter* writer, const char* name, eGXLineCap cap, CAtlStringA& markerId)
{
    if (!name)
        return;
    const char* word = nullptr;
    switch (cap) {
    case GXLineCapSquareAnchor:
        word = "Square";
        break;
    case GXLineCapRoundAnchor:
        word = "Circle";
        break;
    case GXLineCapDiamondAnchor:
        word = "Diamond";
        break;
    case GXLineCapArrowAnchor:
        // Arrows need separate markers for the two line ends, so the attribute name decides; with
        // another name no marker is written.
        if (std::strcmp(name, "marker-start") == 0)
            word = "ArrowStart";
        else if (std::strcmp(name, "marker-end") == 0)
            word = "ArrowEnd";
        break;
    default:
        break;
    }
    // Returning before MarkerCounter is called keeps a number from being used up for nothing.
    if (!word)
        return;
    // markerId is filled even when writer is null.
    markerId.Format("%s%d", word, MarkerCounter(name, cap));
    if (writer)
        writer->WriteLongTextAttribute(name, "url(#", markerId, ")");
}

// Returns the next number for this kind of marker and uses it up, so it must be called once per
// marker. The arrow counters are separate for start and end, and the first number of each kind is
// 0.
int CXMLAnnotationHelper::MarkerCounter(const char* name, eGXLineCap cap)
{
    switch (cap) {
    case GXLineCapSquareAnchor:
        return s_squareMarkers++;
    case GXLineCapRoundAnchor:
        return s_circleMarkers++;
    case GXLineCapDiamondAnchor:
        return s_diamondMarkers++;
    case GXLineCapArrowAnchor:
        if (name && std::strcmp(name, "marker-start") == 0)
            return s_arrowStartMarkers++;
        if (name && std::strcmp(name, "marker-end") == 0)
            return s_arrowEndMarkers++;
        return 0;
    default:
        return 0;
    }
}

HRESULT CXMLAnnotationHelper::GetLineCapFromNode(
    TiXmlElement* element, const char* name, eGXLineCap* cap, const CAtlString& description)
{
    CAtlStringA text;
    const HRESULT hr = CXMLElementReader::GetTextAttributeFromNode(element, name, text, description);
    if (FAILED(hr))
        return hr;
    // The kind word follows "url(#"; its number and ")" are not examined.
    if (text.GetLength() < 5)
        return E_FAIL;
    // "url(#Circle12)" leaves "Circle12)", and comparing just the length of the word ignores the
    // rest. A text of exactly five characters leaves an empty word, which matches nothing and
    // fails.
    const char* word = static_cast<const char*>(text) + 5;
    eGXLineCap read;
    if (std::strncmp(word, "Square", 6) == 0)
        read = GXLineCapSquareAnchor;
    else if (std::strncmp(word, "Circle", 6) == 0)
        read = GXLineCapRoundAnchor;
    else if (std::strncmp(word, "ArrowStart", 10) == 0 || std::strncmp(word, "ArrowEnd", 8) == 0
        || std::strncmp(word, "Arrow", 5) == 0)
        read = GXLineCapArrowAnchor;
    else if (std::strncmp(word, "Diamond", 7) == 0)
        read = GXLineCapDiamondAnchor;
    else
        return E_FAIL;
    if (cap)
        *cap = read;
    return S_OK;
}

// Reads pairs such as "1,2 3,4". Pairs are parted by a space, and a piece without a comma is
// skipped: "1,2 3 4,5" gives (1,2) and (4,5).
HRESULT CXMLAnnotationHelper::GetPointsAttributeFromNode(TiXmlElement* element, CAtlArray<PointF>& points)
{
    CAtlStringA text;
    const HRESULT hr = CXMLElementReader::GetTextAttributeFromNode(
        element, "points", text, XMLDescriptionAnnotationPoints);
    if (FAILED(hr))
        return hr;
    // Cleared only after the attribute was read, so a failed read leaves the caller's points
    // alone.
    points.RemoveAll();
    const char* p = text;
    const char* const end = p + text.GetLength();
    while (p < end) {
        // The searches are bounded by the current piece; otherwise a comma from the next pair
        // could be taken for this one.
        const char* space = static_cast<const char*>(std::memchr(p, ' ', size_t(end - p)));
        const char* pieceEnd = space ? space : end;
        const char* comma = static_cast<const char*>(std::memchr(p, ',', size_t(pieceEnd - p)));
        if (comma) {
            // A second comma ends the y number like any other text after it.
            const char* yEnd
                = static_cast<const char*>(std::memchr(comma + 1, ',', size_t(pieceEnd - comma - 1)));
            float x = 0, y = 0;
            if (ClampCoordinate(parseDouble(p, comma), x)
                && ClampCoordinate(parseDouble(comma + 1, yEnd ? yEnd : pieceEnd), y))
                points.Add(PointF(x, y));
        }
        // Steps over the space. Repeated spaces give empty pieces, which have no comma and add no
        // point; after the last piece p passes end and the loop stops.
        p = pieceEnd + 1;
    }
    return S_OK;
}

bool CXMLAnnotationHelper::LoadBoundingBoxFromXML(
    TiXmlElement* element, float& left, float& top, float& right, float& bottom)
{
    if (!element)
        return false;
    // Read whole before anything is stored: a box missing its height must
    // not move the caller's left and top.
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    if (FAILED(CXMLElementReader::GetFloatAttributeFromNode(element, "x", &x, XMLDescriptionX))
        || FAILED(CXMLElementReader::GetFloatAttributeFromNode(element, "y", &y, XMLDescriptionY))
        || FAILED(CXMLElementReader::GetFloatAttributeFromNode(element, "width", &width, XMLDescriptionWidth))
        || FAILED(
            CXMLElementReader::GetFloatAttributeFromNode(element, "height", &height, XMLDescriptionHeight)))
        return false;
    // Each value is limited in place, before the sums below, and a NaN rejects the whole box.
    if (!ClampCoordinate(x, x) || !ClampCoordinate(y, y) || !ClampCoordinate(width, width)
        || !ClampCoordinate(height, height))
        return false;
    left = x;
    top = y;
    // The file stores a size, the caller wants edges: x 10 and width 30 give right 40.
    right = x + width;
    bottom = y + height;
    return true;
}

// Fills x, y, width and height in that order and stops at the first one that fails. Values before
// it are already stored, unlike in LoadBoundingBoxFromXML, so callers may use the array only on
// S_OK.
HRESULT CXMLAnnotationHelper::GetPositionFromNode(TiXmlElement* element, float (&values)[4])
{
    static const char* const names[4] = { "x", "y", "width", "height" };
    for (int i = 0; i < 4; ++i) {
        float read = 0;
        const HRESULT hr
            = CXMLElementReader::GetFloatAttributeFromNode(element, names[i], &read, CAtlString());
        if (hr != S_OK)
            return hr;
        // The value goes straight into the caller's array; a NaN stores nothing and fails the
        // read.
        if (!ClampCoordinate(double(read), values[i]))
            return E_FAIL;
    }
    return S_OK;
}

float CXMLAnnotationHelper::AngleWithinOneTurn(double angle)
{
    // No angle that is not finite may reach an object, and none of many
    // turns: it would be written back with dozens of digits.
    if (!std::isfinite(float(angle)))
        return 0;
    // The sign is kept and a full turn is left alone: 450 becomes 90, -450 becomes -90, and 360
    // stays 360.
    if (std::fabs(angle) > 360)
        angle = std::fmod(angle, 360.0);
    return float(angle);
}

// Holds a value within MaxCoordinate on either side of zero, so infinities end at the limit.
bool CXMLAnnotationHelper::ClampCoordinate(double value, float& coordinate)
{
    // std::clamp would let a NaN through, because its comparisons with the limits are all false.
    // coordinate is not written in that case.
    if (std::isnan(value))
        return false;
    coordinate = float(std::clamp(value, -double(MaxCoordinate), double(MaxCoordinate)));
    return true;
}

// A missing attribute gives E_INVALIDARG and an empty one E_FAIL, so callers can tell them apart.
// Text that does not start with a number reads as 0 and still succeeds.
HRESULT CXMLAnnotationHelper::GetInt64AttributeFromNode(
    TiXmlElement* element, const char* name, int64_t* value, const CAtlString&)
{
    const char* raw = element && name ? element->Attribute(name) : nullptr;
    if (!raw)
        return E_INVALIDARG;
    if (!*raw)
        return E_FAIL;
    // strtoll holds values beyond 64 bits at its limits; digits and signs
    // read alike in every locale.
    const long long read = std::strtoll(raw, nullptr, 10);
    if (value)
        *value = int64_t(read);
    return S_OK;
}

// Both limits are allowed values: with 0 to 100, 100 is accepted and 101 fails without touching
// value.
HRESULT CXMLAnnotationHelper::GetLongAttributeInRange(TiXmlElement* element, const char* name, long* value,
    long lowest, long highest, const CAtlString& description)
{
    // Read as 64 bits and checked before narrowing; where long has 32 bits, an early cast could
    // wrap a huge number into the range.
    int64_t read = 0;
    const HRESULT result = GetInt64AttributeFromNode(element, name, &read, description);
    if (FAILED(result))
        return result;
    if (read < lowest || read > highest)
        return E_FAIL;
    if (value)
        *value = long(read);
    return S_OK;
}

// Takes the centre from a transform such as "rotate(45,100,50)", which gives (100,50); the angle
// is not examined. "rotate(45)" names no centre and returns false. centre is written only on
// success.
bool CXMLAnnotationHelper::GetRotationCentreFromNode(TiXmlElement* element, PointF& centre)
{
    const char* const text = element ? element->Attribute("transform") : nullptr;
    const char* const at = text ? std::strstr(text, "rotate(") : nullptr;
    if (!at)
        return false;
    // The commas must come before this bracket, or the numbers of a following "scale(-1,1)" could
    // be taken for the centre.
    const char* const close = std::strchr(at, ')');
    const char* const first
        = close ? static_cast<const char*>(std::memchr(at, ',', size_t(close - at))) : nullptr;
    const char* const second
        = first ? static_cast<const char*>(std::memchr(first + 1, ',', size_t(close - first - 1))) : nullptr;
    // Each search depends on the one before it, so this single test also covers a missing bracket
    // or first comma.
    if (!second)
        return false;
    // Stricter than parseDouble: a piece that is not wholly a number fails instead of reading as 0
    // or being cut short, since a wrong centre would move the object.
    const auto read = [](const char* from, const char* end, float& value) {
        while (from < end && isSpace(*from))
            ++from;
        if (from < end && *from == '+')
            ++from;
        double number = 0;
        const auto parsed = std::from_chars(from, end, number);
        if (parsed.ec != std::errc())
            return false;
        // Only blanks may follow the number, so "50px" or a third comma is refused.
        for (const char* rest = parsed.ptr; rest < end; ++rest) {
            if (!isSpace(*rest))
                return false;
        }
        return ClampCoordinate(number, value);
    };
    float x = 0, y = 0;
    if (!read(first + 1, second, x) || !read(second + 1, close, y))
        return false;
    centre = PointF(x, y);
    return true;
}

// Reads rotation and flips from one attribute: "rotate(90,50,60) scale(-1,1)" gives 90 degrees and
// a horizontal flip. The outputs are set to no rotation and no flip first, so they are usable even
// when the attribute is missing or empty. Each output pointer may be null.
HRESULT CXMLAnnotationHelper::GetTransformAttributeFromNode(
    TiXmlElement* element, const char* name, float* rotation, bool* flipHorizontal, bool* flipVertical)
{
    if (rotation)
        *rotation = 0;
    if (flipHorizontal)
        *flipHorizontal = false;
    if (flipVertical)
        *flipVertical = false;

    // Read in place: every object element has one, and a copy for each
    // costs as much as the rest of reading it.
    const char* const begin = element && name ? element->Attribute(name) : nullptr;
    if (!begin)
        return E_INVALIDARG;
    if (!*begin)
        return E_FAIL;

    const char* const end = begin + std::strlen(begin);
    if (const char* at = std::strstr(begin, "rotate(")) {
        const char* number = at + 7;
        // The comma may belong to a later part, as in "rotate(45) scale(-1,1)"; that does no harm,
        // because parseDouble stops at the bracket and still reads 45.
        const char* comma = static_cast<const char*>(std::memchr(number, ',', size_t(end - number)));
        const float angle = AngleWithinOneTurn(parseDouble(number, comma ? comma : end));
        if (rotation)
            *rotation = angle;
    }
    if (const char* at = std::strstr(begin, "scale(")) {
        // Factors are read as integers, so "-1.0" counts as -1.
        char* after = nullptr;
        const int sx = parseInt(at + 6, &after, 10);
        int sy = 0;
        // The search starts where the first number ended, so in "scale(-1.0,1)" the rest ".0" is
        // passed over. Without a comma sy stays 0, which means no vertical flip.
        const char* comma = static_cast<const char*>(std::memchr(after, ',', size_t(end - after)));
        if (comma)
            sy = parseInt(comma + 1, &after, 10);
        // Only a factor of exactly -1 counts as a flip; other factors, such as 2 or -2, are
        // ignored.
        if (flipHorizontal)
            *flipHorizontal = sx == -1;
        if (flipVertical)
            *flipVertical = sy == -1;
    }
    return S_OK;
}
