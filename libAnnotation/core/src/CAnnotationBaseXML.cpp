// The attributes every page object shares in its element of the page's SVG,
// the web export's link wrappers, the picture fallback for old file versions
// and files carried as Base64 text.

#include "AnnotationXMLDescriptions.h"
#include "Base64.h"
#include "CAnnotationBase.h"
#include "CAnnotationManipulator.h"
#include "CCustomPropertyFilesScope.h"
#include "CDisguiseFactory.h"
#include "CFileManipulator.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "IAnnotationResource.h"
#include "IDisguise.h"
#include "IORVANXMLWriter.h"
#include "OrvanDrawImageHelper.h"
#include "PathNameFunctions.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <string_view>
#include <tinyxml.h>

namespace {

// The length beside this is kept by hand: 5 characters for "data:", 1 for ";", 6 for "base64" and
// 1 for the comma make 13. CreateTempFileFromBase64Bytes skips that many to reach the body, so
// both must change together.
const char kBase64Prefix[] = "data:;base64,";
const long kBase64PrefixLength = 13;

// An exact float comparison is right here: the mark is assigned as it stands, not worked out.
bool IsSetCoordinate(float coordinate)
{
    return coordinate != CAnnotationBase::UnsetCoordinate;
}

// Page files always use a decimal point, whatever the user's locale.
float CLocaleFloat(const char* text)
{
    // Made on the first call and kept for the life of the process. strtod_l stops at the first
    // character that is not part of a number, so "12.5,7" gives 12.5 and empty text gives 0.
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return float(strtod_l(text, nullptr, c));
}

// Fixed-point text with a decimal point, never the process locale's mark;
// a value that rounds to zero is "0", never "-0".
CAtlStringA Fixed(double value, int precision)
{
    // The largest double has 309 digits before the point, so 400 bytes hold it with sign, point
    // and the few decimals asked for. to_chars writes no terminator, hence the one byte held back
    // for it.
    char text[400];
    const std::to_chars_result r
        = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, precision);
    *r.ptr = 0;
    // True when nothing but zeros and the point follows the minus sign. With two decimals -0.004
    // becomes "-0.00" and is returned as "0.00", while "-0.01" keeps its sign.
    if (text[0] == '-' && std::strspn(text + 1, "0.") == size_t(r.ptr - text - 1))
        return CAtlStringA(text + 1);
    return CAtlStringA(text);
}

double Hundredths(float value)
{
    // The product is formed in double, so the float's own precision does not limit the rounding.
    // Halves go away from zero: 99.999 gives 9999.9, then 10000, then 100.
    return std::round(double(value) * 100) / 100;
}

// Whole units of a centre for the mirroring translation, in 64 bits: a
// centre far out must not overflow when doubled. Taken from the centre as
// written beside it (to hundredths): float noise left by a read must not
// move it to the next unit.
long long WholeUnits(float value)
{
    // Converting a NaN or an infinity to an integer is undefined, so such a centre counts as 0.
    if (!std::isfinite(value))
        return 0;
    // The clamp comes before the cast, which is undefined for a value out of range. The cast then
    // drops the fraction: 99.999 is first rounded to 100 and stays 100, while 99.99 gives 99.
    return (long long)std::clamp(Hundredths(value), -1e15, 1e15);
}

// One character UTF-8 cannot carry must not empty a whole attribute.
CAtlStringA Utf8(const CAtlString& text)
{
    return MakeUTF8StringWithReplacement(text);
}

using H = CXMLAnnotationHelper;

// Numbers in a page are read whole, so that none wraps into another value;
// each must then lie in its attribute's own range or is not taken.
constexpr long kInt32Min = INT32_MIN;
// The type long can be wider than 32 bits, so these limits are spelled out instead of being taken
// from the type.
constexpr long kInt32Max = INT32_MAX;

// Any number but 0 is true, however large.
HRESULT ReadFlag(TiXmlElement* element, const char* name, bool* flag, const CAtlString& description)
{
    // The caller's flag is touched only on success, so a value that cannot be read leaves whatever
    // default or earlier state the caller had.
    int64_t value = 0;
    const HRESULT result = H::GetInt64AttributeFromNode(element, name, &value, description);
    if (SUCCEEDED(result))
        *flag = value != 0;
    return result;
}

// The common attributes, and which of them an element carries, found in
// one pass over its attributes: an element carries few of them, and asking
// for each by name walks its whole attribute list every time.
enum Common : unsigned {
    // Each enumerator is both a bit number in CommonAttributes and an index into the name list in
    // Table's constructor. The two lists must keep the same order, and the mask has room for 64
    // entries.
    kSnapToHint,
    kComment,
    kMetadataToken,
    kShortcut,
    kShortcutArea,
    kExternalData,
    kOpacity,
    kStrokeOpacity,
    kLocked,
    kCloner,
    kTransform,
    kRotationPoint,
    kSoundToken,
    kSoundLaunch,
    kOnClick,
    kOnMouseUp,
    kOnMouseMove,
    kOnMouseDown,
    kAnimationType,
    kAnimationPath,
    kAnimationSpeed,
    kAnimationOptions,
    kAnimationOccurs,
    kAnimationRepeats,
    kOriginX,
    kOriginY,
    kXmlId,
    kDownloadTag,
    kVisible,
    kDisguiseType,
    kDisguiseColour,
    kDisguised,
    kCommonCount
};

// Records which names are present, not their values. It is a snapshot taken in the constructor, so
// attributes added to the element later are not seen.
class CommonAttributes {
public:
    explicit CommonAttributes(const TiXmlElement* element)
    {
        // One table serves all elements. It is filled the first time an element is examined and
        // only read afterwards.
        static const Table table;
        for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
            const int found = table.Find(a->NameTStr());
            // A name outside the common set gives -1 and is passed over; shifting by it would be
            // undefined.
            if (found >= 0)
                m_present |= uint64_t(1) << found;
        }
    }
    bool operator[](Common attribute) const { return (m_present >> attribute) & 1; }

private:
    // The names by a hash of their length and end letters, open addressing:
    // one comparison for a common attribute, mostly none for another.
    class Table {
    public:
        // Places each name in the first free slot at or after its hash. Find walks the same way,
        // so both must use the same step and the same wrap at the end.
        Table()
        {
            // A name missing from the end of this list would leave a null pointer, which
            // string_view cannot be built from. A new attribute therefore goes into the enum and
            // this list at the same position.
            static const char* const names[kCommonCount] = { "snaptohint", "comment", "metadatatoken",
                "shortcut", "shortcutArea", "ExternalData", "opacity", "stroke-opacity", "locked", "cloner",
                "transform", "RotationPoint", "soundtoken", "soundlaunch", "onclick", "onmouseup",
                "onmousemove", "onmousedown", "animationType", "animationPath", "animationSpeed",
                "animationOptions", "animationOccurs", "animationRepeats", "animationOriginalPositionX",
                "animationOriginalPositionY", "xml:id", "downloadtag", "visible", "disguisetype",
                "disguisecol", "disguised" };
            for (int i = 0; i < int(kCommonCount); ++i) {
                const std::string_view name(names[i]);
                size_t slot = Slot(name);
                while (m_slots[slot].index >= 0)
                    slot = (slot + 1) % kSlots;
                m_slots[slot] = Entry { name, i };
            }
        }
        int Find(const std::string& name) const
        {
            const std::string_view wanted(name);
            // The loop has no end condition because the table has empty slots: a search that fails
            // reaches one and returns its -1. The comparison is exact, so "Comment" does not match
            // "comment".
            for (size_t slot = Slot(wanted);; slot = (slot + 1) % kSlots) {
                const Entry& entry = m_slots[slot];
                if (entry.index < 0 || entry.name == wanted)
                    return entry.index;
            }
        }

    private:
        // 32 names in 128 slots fill a quarter of the table, which keeps probe chains short. It
        // must stay larger than the number of names or a failed search would not end.
        static constexpr size_t kSlots = 128;
        static size_t Slot(std::string_view name)
        {
            // front() and back() must not be called on an empty view.
            if (name.empty())
                return 0;
            // The middle letter counts as well. "locked" gives 6 * 31 + 108 * 7 + 107 * 3 + 100 =
            // 1363, which is slot 83. The casts keep bytes above 127 from turning negative where
            // char is signed.
            return (name.size() * 31 + size_t((unsigned char)name.front()) * 7
                       + size_t((unsigned char)name[name.size() / 2]) * 3 + (unsigned char)name.back())
                % kSlots;
        }
        // The view points at a string literal, so nothing is copied and the text outlives the
        // table. An index of -1 marks a free slot.
        struct Entry {
            std::string_view name;
            int index = -1;
        };
        Entry m_slots[kSlots];
    };

    uint64_t m_present = 0;
};

// ASCII letters only, as element names are compared.
bool EqualsNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        const char x = (*a >= 'A' && *a <= 'Z') ? char(*a + 32) : *a;
        const char y = (*b >= 'A' && *b <= 'Z') ? char(*b + 32) : *b;
        if (x != y)
            return false;
    }
    // Equal only if both ended together: "text" against "textarea" leaves the loop with one
    // terminator and one letter, and fails.
    return *a == *b;
}

// A whole page coordinate, held within the page range.
HRESULT ReadCoordinate(
    TiXmlElement* element, const char* name, float* coordinate, const CAtlString& description)
{
    // The number is read as 64 bits and clamped afterwards, so a huge one lands on the edge of the
    // page range. On failure the caller's coordinate is left as it was.
    int64_t value = 0;
    const HRESULT result = H::GetInt64AttributeFromNode(element, name, &value, description);
    if (SUCCEEDED(result))
        H::ClampCoordinate(double(value), *coordinate);
    return result;
}

} // namespace

// Only mirroring in one of the two legacy flavours asks for the picture form that
// SaveLegacyAnnotation writes; rotation alone does not.
bool CAnnotationBase::NeedsLegacySave(XSAVE flavour) const
{
    if (flavour != XSAVE_LEGACY1 && flavour != XSAVE_LEGACY2)
        return false;
    return m_bFlippedHorizontally || m_bFlippedVertically;
}

// SVG applies the list from right to left, so mirroring comes before the turn. A centre of (100,
// 50), a rotation of 90 and a horizontal flip give
// "rotate(90.00,100.00,50.00)scale(-1,1)translate(-200,0)": x becomes x - 200, then 200 - x, which
// leaves the line x = 100 in place.
CAtlStringA CAnnotationBase::FormatTransform()
{
    const PointF c = GetCenterPoint();
    CAtlStringA text("rotate(");
    text += Fixed(m_fRotation, 2);
    text += ",";
    text += Fixed(c.X, 2);
    text += ",";
    text += Fixed(c.Y, 2);
    text += ")";
    if (m_bFlippedHorizontally || m_bFlippedVertically) {
        CAtlStringA mirror;
        // The zeros are 0LL so that both branches match the 64-bit %lld; a plain variadic call
        // does not convert its arguments to suit the format.
        mirror.Format("scale(%i,%i)translate(%lld,%lld)", m_bFlippedHorizontally ? -1 : 1,
            m_bFlippedVertically ? -1 : 1, m_bFlippedHorizontally ? -2 * WholeUnits(c.X) : 0LL,
            m_bFlippedVertically ? -2 * WholeUnits(c.Y) : 0LL);
        text += mirror;
    }
    return text;
}

// Writes onto an element the caller has already started. Many fields are left out at their default
// or unset value, so a change to what is skipped here must agree with what LoadFromXML does for an
// absent attribute.
HRESULT CAnnotationBase::AddAttributes(XSAVE flavour, IORVANXMLWriter* writer)
{
    if (!writer)
        return S_OK;
    // This hint is narrow text already and is read back as such, so it is not passed through Utf8
    // as the wide strings are.
    if (!m_strSnapHint.IsEmpty())
        writer->WriteTextAttribute("snaptohint", m_strSnapHint.GetString());
    if (!m_strComment.IsEmpty())
        writer->WriteTextAttribute("comment", Utf8(m_strComment).GetString());
    if (!m_strMetadataToken.IsEmpty() && flavour != XSAVE_GALLERYITEM)
        writer->WriteTextAttribute("metadatatoken", Utf8(m_strMetadataToken).GetString());
    // In a web export the shortcut is carried by the link tags from WriteStartLinkTagIfNeeded and
    // WriteEndLinkTagIfNeeded instead.
    if (!m_strShortcut.IsEmpty() && flavour != XSAVE_WEBEXPORT) {
        writer->WriteTextAttribute("shortcut", Utf8(m_strShortcut).GetString());
        writer->WriteLongAttribute("shortcutArea", m_nLinkLaunchMode);
    }

    // To hundredths, as positions are written: the point is carried through
    // every turn of the groups around the object, and its float noise must
    // not change the text on every save and read.
    CAtlStringA rotationPoint("(");
    // The value is rounded to two places but printed with six, so 12.3449 is written as
    // "12.340000".
    rotationPoint += Fixed(Hundredths(m_ptRotation.X), 6);
    rotationPoint += ",";
    rotationPoint += Fixed(Hundredths(m_ptRotation.Y), 6);
    rotationPoint += ")";
    writer->WriteTextAttribute("RotationPoint", rotationPoint.GetString());

    // A metafile's transform goes under a name SVG does not define, so viewers ignore it, except
    // in a web export. Text objects write none here.
    const ANNOTATION_TYPE type = GetAnnotationType();
    if (type != ANNOTATION_TEXT) {
        const char* name
            = (type == ANNOTATION_METAFILE && flavour != XSAVE_WEBEXPORT) ? "zwk_transform" : "transform";
        writer->WriteTextAttribute(name, FormatTransform().GetString());
    }

    // A fading object's opacity follows from its animation type, not from m_nOpacity: Fade In is
    // written as 5/255 and Fade Out gets no attribute. LoadFromXML sets the matching 5 and 255
    // from the type.
    if (m_strAnimationType.CompareNoCase(L"Fade In") == 0)
        writer->WriteFloatAttribute("opacity", 5.0f / 255.0f);
    else if (m_strAnimationType.CompareNoCase(L"Fade Out") != 0 && m_nOpacity != 255)
        writer->WriteFloatAttribute("opacity", float(m_nOpacity) / 255.0f);

    // Zero can be left out because LoadFromXML takes an absent lock as 0; the same holds for a
    // false cloner below.
    if (m_nLockFlags != 0)
        writer->WriteLongAttribute("locked", m_nLockFlags);
    if (m_bCloner)
        writer->WriteBOOLAttribute("cloner", true);
    if (!m_strExternalData.IsEmpty())
        writer->WriteTextAttribute("ExternalData", Utf8(m_strExternalData).GetString());
    if (!m_strSoundToken.IsEmpty() && flavour != XSAVE_LEGACY1 && flavour != XSAVE_LEGACY2) {
        writer->WriteTextAttribute("soundtoken", Utf8(m_strSoundToken).GetString());
        writer->WriteLongAttribute("soundlaunch", m_nSoundLaunchMode);
    }

    const struct {
        const char* name;
        const CAtlString& text;
    } texts[] = {
        { "onclick", m_strOnClick },
        { "onmouseup", m_strOnMouseUp },
        { "onmousemove", m_strOnMouseMove },
        { "onmousedown", m_strOnMouseDown },
        { "animationType", m_strAnimationType },
        { "animationPath", m_strAnimationPath },
    };
    for (const auto& t : texts) {
        if (!t.text.IsEmpty())
            writer->WriteTextAttribute(t.name, Utf8(t.text).GetString());
    }
    // For these three fields 0 is a real value and a negative one means not set, so the test is
    // for the sign. Repeats differs: there 0 is what goes unwritten.
    if (m_nAnimationSpeed >= 0)
        writer->WriteLongAttribute("animationSpeed", m_nAnimationSpeed);
    if (m_nAnimationOptions >= 0)
        writer->WriteLongAttribute("animationOptions", m_nAnimationOptions);
    if (m_nAnimationOccurs >= 0)
        writer->WriteLongAttribute("animationOccurs", m_nAnimationOccurs);
    if (m_nAnimationRepeats != 0)
        writer->WriteLongAttribute("animationRepeats", m_nAnimationRepeats);
    // The fraction is dropped, as LoadFromXML reads whole numbers here. Each axis is written on
    // its own; if just one is present, loading takes 0 for the other.
    if (IsSetCoordinate(m_fAnimationOriginX))
        writer->WriteLongAttribute("animationOriginalPositionX", long(m_fAnimationOriginX));
    if (IsSetCoordinate(m_fAnimationOriginY))
        writer->WriteLongAttribute("animationOriginalPositionY", long(m_fAnimationOriginY));

    if (!m_strId.IsEmpty())
        writer->WriteTextAttribute("xml:id", Utf8(m_strId).GetString());
    if (m_nDownloadTag != -1)
        writer->WriteLongAttribute("downloadtag", m_nDownloadTag);
    writer->WriteBOOLAttribute("visible", m_bVisible);

    if (CanDisguise()) {
        writer->WriteBOOLAttribute("disguised", m_bDisguised);
        // The type is written even without a disguise, as -1, which LoadFromXML reads as none. The
        // colour has no such value and is left out.
        writer->WriteLongAttribute("disguisetype", m_pDisguise ? long(m_pDisguise->GetType()) : -1);
        if (m_pDisguise) {
            const Color c = m_pDisguise->GetColor();
            // The writer takes the Win32 order 0x00BBGGRR.
            writer->WriteColorAttribute(
                "disguisecol", unsigned(c.GetR()) | (unsigned(c.GetG()) << 8) | (unsigned(c.GetB()) << 16));
        }
    }
    return S_OK;
}

// Most fields keep their present value when the attribute is absent or unreadable. The exceptions
// are the shortcut, lock, cloner flag, transform and animation origin, which are reset. Order
// matters further down: the animation type is read before it overrides the opacity, and the id
// before the custom properties are looked up by it.
HRESULT CAnnotationBase::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    using R = CXMLElementReader;
    // Absent attributes are not asked for; each read below behaves as it
    // would for an absent one.
    const CommonAttributes has(element);

    CAtlStringA snapHint;
    if (has[kSnapToHint]
        && SUCCEEDED(R::GetTextAttributeFromNode(element, "snaptohint", snapHint, XMLDescriptionSnapToHint)))
        m_strSnapHint = snapHint;
    // Shared by the reads below; its content is used only right after a successful read, so
    // nothing carries over from one field to another.
    CAtlString text;
    if (has[kComment]
        && SUCCEEDED(R::GetTextAttributeFromNodeW(element, "comment", text, XMLDescriptionComment)))
        m_strComment = text;
    if (has[kMetadataToken]
        && SUCCEEDED(
            R::GetTextAttributeFromNodeW(element, "metadatatoken", text, XMLDescriptionMetadataToken)))
        m_strMetadataToken = text;

    CAtlString shortcut;
    if (has[kShortcut])
        R::GetTextAttributeFromNodeW(element, "shortcut", shortcut, XMLDescriptionShortcut);
    // Called even without the attribute, with empty text, so that an earlier shortcut does not
    // survive the load.
    SetShortcutValue(shortcut);
    int64_t area = 0;
    // Any number other than 1 becomes 0, so the launch mode set from a file has one of two values.
    if (has[kShortcutArea]
        && SUCCEEDED(
            H::GetInt64AttributeFromNode(element, "shortcutArea", &area, XMLDescriptionShortcutArea)))
        SetLinkLaunchTypeValue(area == 1 ? 1 : 0);

    if (has[kExternalData]
        && SUCCEEDED(
            R::GetTextAttributeFromNodeW(element, "ExternalData", text, XMLDescriptionPrometheanData)))
        m_strExternalData = text;

    // Opacity is stored 0..1; values beyond that, "nan" or "inf" must not
    // become a wrapped alpha.
    float opacity = 0;
    bool haveOpacity = has[kOpacity]
        && SUCCEEDED(R::GetFloatAttributeFromNode(element, "opacity", &opacity, XMLDescriptionOpacity))
        && std::isfinite(opacity);
    // The stroke's opacity stands in when the main one is absent, unreadable or not finite; a good
    // "opacity" takes precedence.
    if (!haveOpacity)
        haveOpacity = has[kStrokeOpacity]
            && SUCCEEDED(R::GetFloatAttributeFromNode(
                element, "stroke-opacity", &opacity, XMLDescriptionStrokeOpacity))
            && std::isfinite(opacity);
    if (haveOpacity) {
        // The limits are tested while the value is still a float, since casting one too large for
        // LONG is undefined. 0.5 gives 127.5 and so 127; -0.2 gives 0 and 3 gives 255.
        const float scaled = std::trunc(255.0f * opacity);
        m_nOpacity = scaled <= 0 ? 0 : scaled >= 255 ? 255 : LONG(scaled);
    }

    long locked = 0;
    // The reset after a failure discards anything the call may have left in the variable, so a
    // lock out of range counts as no lock.
    if (!has[kLocked]
        || FAILED(H::GetLongAttributeInRange(
            element, "locked", &locked, kInt32Min, kInt32Max, XMLDescriptionLocked)))
        locked = 0;
    // Older files wrote the lock as a boolean.
    m_nLockFlags = locked == 1 ? 30 : locked;

    bool cloner = false;
    if (!has[kCloner] || FAILED(ReadFlag(element, "cloner", &cloner, XMLDescriptionCloner)))
        cloner = false;
    m_bCloner = cloner;

    // Text objects carry their rotation in attributes of their own.
    if (!EqualsNoCase(element->Value(), "text")) {
        float angle = 0;
        bool flipH = false, flipV = false;
        // A transform whose angle is not a finite number counts as absent.
        bool finite = true;
        if (const char* transform = has[kTransform] ? element->Attribute("transform") : nullptr) {
            // Looks at the first number after "rotate(", 7 characters long, because strtod also
            // accepts words such as "nan" and "inf". Without that text the check passes and the
            // helper decides.
            if (const char* at = std::strstr(transform, "rotate("))
                finite = std::isfinite(CLocaleFloat(at + 7));
        }
        if (!has[kTransform] || !finite
            || FAILED(CXMLAnnotationHelper::GetTransformAttributeFromNode(
                element, "transform", &angle, &flipH, &flipV))) {
            // All three are reset together, so a transform that fails halfway does not leave an
            // angle or a flip behind.
            angle = 0;
            flipH = flipV = false;
        }
        put_Rotation(angle, nullptr);
        m_bFlippedHorizontally = flipH;
        m_bFlippedVertically = flipV;
    }

    CAtlStringA rotationPoint;
    if (has[kRotationPoint]
        && SUCCEEDED(R::GetTextAttributeFromNode(
            element, "RotationPoint", rotationPoint, XMLDescriptionRotationPoint))) {
        // Undoes the "(x,y)" form from AddAttributes. "(12.340000,5.000000)" is cut after the
        // bracket, then at the closing one, then split at the comma into 12.34 and 5. A missing
        // closing bracket is tolerated, a missing comma gives y = 0, and text without an opening
        // bracket is ignored.
        const int open = rotationPoint.Find('(');
        if (open >= 0) {
            CAtlStringA inner = rotationPoint.Mid(open + 1);
            const int close = inner.Find(')');
            if (close >= 0)
                inner = inner.Left(close);
            const int comma = inner.Find(',');
            const CAtlStringA xs = comma >= 0 ? inner.Left(comma) : inner;
            const CAtlStringA ys = comma >= 0 ? inner.Mid(comma + 1) : CAtlStringA();
            const PointF p(CLocaleFloat(xs.GetString()), CLocaleFloat(ys.GetString()));
            // A point with either part not finite is dropped whole and the object keeps the one it
            // had.
            if (std::isfinite(p.X) && std::isfinite(p.Y))
                PutAnnotationRotationPoint(p);
        }
    }

    if (has[kSoundToken]
        && SUCCEEDED(R::GetTextAttributeFromNodeW(element, "soundtoken", text, XMLDescriptionSoundToken)))
        m_strSoundToken = text;
    long value = 0;
    if (has[kSoundLaunch]
        && SUCCEEDED(H::GetLongAttributeInRange(
            element, "soundlaunch", &value, kInt32Min, kInt32Max, XMLDescriptionSoundLaunch)))
        m_nSoundLaunchMode = value;

    const struct {
        Common attribute;
        const char* name;
        CAtlString& field;
        const CAtlString& description;
    } texts[] = {
        { kOnClick, "onclick", m_strOnClick, XMLDescriptionOnclick },
        { kOnMouseUp, "onmouseup", m_strOnMouseUp, XMLDescriptionOnmouseup },
        { kOnMouseMove, "onmousemove", m_strOnMouseMove, XMLDescriptionOnmousemove },
        { kOnMouseDown, "onmousedown", m_strOnMouseDown, XMLDescriptionOnmousedown },
        { kAnimationType, "animationType", m_strAnimationType, XMLDescriptionAnimationType },
        { kAnimationPath, "animationPath", m_strAnimationPath, XMLDescriptionAnimationPath },
    };
    // The rows are const, but each field is a reference, so the assignment reaches the object's
    // own member.
    for (const auto& t : texts) {
        if (has[t.attribute] && SUCCEEDED(R::GetTextAttributeFromNodeW(element, t.name, text, t.description)))
            t.field = text;
    }
    // Speed, options and occurs are -1 when not set.
    const struct {
        Common attribute;
        const char* name;
        LONG& field;
        // The smallest value accepted. An animationSpeed of -5 is below -1, so it is refused and
        // the field stays as it was, while repeats may be any 32-bit number.
        long lowest;
        const CAtlString& description;
    } longs[] = {
        { kAnimationSpeed, "animationSpeed", m_nAnimationSpeed, -1, XMLDescriptionAnimationSpeed },
        { kAnimationOptions, "animationOptions", m_nAnimationOptions, -1, XMLDescriptionAnimationOptions },
        { kAnimationOccurs, "animationOccurs", m_nAnimationOccurs, -1, XMLDescriptionAnimationOccurs },
        { kAnimationRepeats, "animationRepeats", m_nAnimationRepeats, kInt32Min,
            XMLDescriptionAnimationRepeats },
    };
    for (const auto& l : longs) {
        if (has[l.attribute]
            && SUCCEEDED(
                H::GetLongAttributeInRange(element, l.name, &value, l.lowest, kInt32Max, l.description)))
            l.field = value;
    }

    // Must follow the loop that reads animationType. It replaces whatever opacity was read above,
    // so a Fade In object has 5 even if its file says 1.0.
    if (m_strAnimationType.CompareNoCase(L"Fade In") == 0)
        m_nOpacity = 5;
    else if (m_strAnimationType.CompareNoCase(L"Fade Out") == 0)
        m_nOpacity = 255;

    float originX = 0, originY = 0;
    const bool haveX = has[kOriginX]
        && SUCCEEDED(ReadCoordinate(
            element, "animationOriginalPositionX", &originX, XMLDescriptionAnimationOriginalPositionX));
    const bool haveY = has[kOriginY]
        && SUCCEEDED(ReadCoordinate(
            element, "animationOriginalPositionY", &originY, XMLDescriptionAnimationOriginalPositionY));
    const ANNOTATION_TYPE type = GetAnnotationType();
    // One axis is enough to count as an origin. Tables and graph tables drop theirs even when the
    // file has one, and are not moved.
    if ((!haveX && !haveY) || type == ANNOTATION_TABLE || type == ANNOTATION_GRAPHTABLE) {
        m_fAnimationOriginX = UnsetCoordinate;
        m_fAnimationOriginY = UnsetCoordinate;
    } else {
        const float x = haveX ? originX : 0.0f;
        const float y = haveY ? originY : 0.0f;
        m_fAnimationOriginX = x;
        m_fAnimationOriginY = y;
        // Puts the object back at its animation origin with its size unchanged: an origin of (100,
        // 50) and bounds 40 wide and 20 high give the corners (100, 50) and (140, 70).
        put_RawPosition(x, y, x + m_rcBounds.Width, y + m_rcBounds.Height, true);
    }

    if (has[kXmlId]
        && SUCCEEDED(R::GetTextAttributeFromNodeW(element, "xml:id", text, XMLDescriptionOldGuid))) {
        // The id from the file is remembered even when the object is to have a new one; only
        // m_strId, its working identity, then stays different. An empty id does not replace it
        // either.
        m_strLoadedId = text;
        if (!m_bNewGuidNeeded && !text.IsEmpty())
            m_strId = text;
    }
    // -1 for no tag.
    if (has[kDownloadTag]
        && SUCCEEDED(H::GetLongAttributeInRange(
            element, "downloadtag", &value, -1, kInt32Max, XMLDescriptionDownloadTag)))
        m_nDownloadTag = value;
    bool flag = false;
    if (has[kVisible] && SUCCEEDED(ReadFlag(element, "visible", &flag, XMLDescriptionIsVisible)))
        m_bVisible = flag;

    if (CanDisguise()) {
        // -1 for none.
        long kind = -1;
        if (!has[kDisguiseType]
            || FAILED(H::GetLongAttributeInRange(
                element, "disguisetype", &kind, -1, kInt32Max, XMLDescriptionDisguiseTypeTag)))
            kind = -1;
        if (kind >= 0) {
            // Without the attribute the colour stays 0, which is black.
            unsigned int colour = 0;
            if (has[kDisguiseColour])
                R::GetColorAttributeFromNode(element, "disguisecol", &colour, XMLDescriptionDisguiseColorTag);
            CDisguiseFactory* factory = CDisguiseFactory::GetDisguiseFactory();
            // With no factory, or none made for this kind, the present disguise is left in place.
            IDisguise* disguise = factory ? factory->GetDisguise(IDisguise::eDisguise(kind)) : nullptr;
            if (disguise) {
                // Reverses the byte order used by AddAttributes: 0x00332211 gives red 0x11, green
                // 0x22 and blue 0x33. Alpha is not stored, so it is set to fully opaque.
                disguise->SetColor(Color(255, uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)));
                // The object takes ownership here, and a disguise it held before is released.
                m_pDisguise.reset(disguise);
            }
        }
        if (has[kDisguised] && SUCCEEDED(ReadFlag(element, "disguised", &flag, XMLDescriptionDisguiseTag)))
            m_bDisguised = flag;
    }

    // The id becomes part of a file name, so it is tested for separators before it is used to look
    // for one. The check that a file may exist spares the load for objects without custom
    // properties. This has to come after xml:id is read.
    if (m_pTempFileManager && IsPlainFileName(m_strId)
        && CCustomPropertyFilesScope::MayExist(m_pTempFileManager, m_strId))
        LoadCustomPropertiesFromFile(GetCustomPropertiesFilePath(CAtlString()));
    return S_OK;
}

// Writes the opening half of the link around the object. It returns S_OK without output when no
// link is needed, so it can be called for each object. The closing call needs the same flavour and
// index, and bounds and shortcut unchanged in between.
HRESULT CAnnotationBase::WriteStartLinkTagIfNeeded(long flavour, IORVANXMLWriter* writer, long index)
{
    if (flavour != XSAVE_WEBEXPORT || m_strShortcut.IsEmpty() || !writer)
        return S_OK;
    RectF r = m_rcBounds;
    AdjustBoundingRectToSelectionRect(r, 1.0f);
    // A 14.5 unit square at the lower left corner of the selection rectangle. With its top at 50
    // and a height of 80 the square starts at 115 and ends at 129.5, half a unit above the lower
    // edge.
    return CXMLAnnotationHelper::CreateAnnotationLinkTagStart(writer, m_strShortcut.GetString(), r.X,
        r.Y + r.Height - 15.0f, 14.5f, 14.5f, m_nLinkLaunchMode != 1, pAnnotationResource_G, index);
}

HRESULT CAnnotationBase::WriteEndLinkTagIfNeeded(long flavour, IORVANXMLWriter* writer, long index)
{
    // Must stay the same test as in WriteStartLinkTagIfNeeded, or a link would be opened without
    // being closed, or the reverse.
    if (flavour != XSAVE_WEBEXPORT || m_strShortcut.IsEmpty() || !writer)
        return S_OK;
    RectF r = m_rcBounds;
    AdjustBoundingRectToSelectionRect(r, 1.0f);
    return CXMLAnnotationHelper::CreateAnnotationLinkTagEnd(writer, m_strShortcut.GetString(), r.X,
        r.Y + r.Height - 15.0f, 14.5f, 14.5f, m_nLinkLaunchMode != 1, pAnnotationResource_G, index);
}

// Draws the object, saves the drawing as a temporary PNG, reads that back and embeds it as an
// image element. Every failure it detects returns before startElement, so the writer is not left
// with a half-written element.
HRESULT CAnnotationBase::SaveLegacyAnnotation(IORVANXMLWriter* writer)
{
    if (!writer)
        return E_INVALIDARG;
    const boost::shared_ptr<GXImage> image
        = CAnnotationManipulator::CreateImageForAnnotation(this, 0, 0, true);
    if (!image)
        return E_FAIL;
    const COrvanFilePath png = COrvanFilePath::CreateTempFileName(CAtlString(L".png"), CAtlString(L"legacy"));
    unsigned char* bytes = nullptr;
    uint32_t size = 0;
    // If saving fails nothing is read and size stays 0, which the check below turns into E_FAIL.
    if (SUCCEEDED(OrvanDrawImageHelper::OrvanDrawImageSave(image, png.GetFilePathString(), L"image/png")))
        size = CFileManipulator::ReadFileIntoBuffer(png, &bytes);
    // The bytes are in memory by now, so the temporary file is removed on success and failure
    // alike.
    CFileManipulator::DeleteFile(png);
    // A picture that was not made must not stand in the file as an empty
    // one while the save reports success: the object would be lost.
    if (size == 0) {
        delete[] bytes;
        return E_FAIL;
    }

    // The image takes the place and size of the redraw rectangle, given as left, top, width and
    // height.
    const tagRECT frame = get_RedrawRect(false, 1.0f);
    writer->startElement("image");
    // The prefix is declared on the element itself, so xlink:href is valid whether or not the
    // surrounding document declares it.
    writer->WriteTextAttribute("xmlns:xlink", "http://www.w3.org/1999/xlink");
    writer->WriteFloatAttribute("x", float(frame.left));
    writer->WriteFloatAttribute("y", float(frame.top));
    writer->WriteFloatAttribute("width", float(frame.right - frame.left));
    writer->WriteFloatAttribute("height", float(frame.bottom - frame.top));
    writer->WriteBase64Attribute("xlink:href", bytes, long(size));
    writer->endElement("image");
    delete[] bytes;
    return S_OK;
}

bool CAnnotationBase::HasBase64Prefix(const char* text)
{
    return text && std::strncmp(text, kBase64Prefix, kBase64PrefixLength) == 0;
}

// Decodes embedded data into a new temporary file. With no extension given, the kind is judged
// from the first bytes.
HRESULT CAnnotationBase::CreateTempFileFromBase64Bytes(
    const char* text, long length, COrvanFilePath* out, const CAtlString& extension)
{
    // The length is tested as well as the prefix: one below 13 would make bodyLength negative, and
    // the cast to unsigned at the end would turn that into a huge count.
    if (!HasBase64Prefix(text) || length < kBase64PrefixLength)
        return E_INVALIDARG;
    const char* body = text + kBase64PrefixLength;
    const long bodyLength = length - kBase64PrefixLength;

    CAtlString chosen = extension;
    if (chosen.IsEmpty()) {
        // The kind comes from the first bytes; only what is there is decoded.
        const unsigned int available
            = unsigned(std::min<long>(8, long(strnlen(body, size_t(std::min<long>(bodyLength, 8))))));
        // At most 8 characters are decoded, and each 4 give 3 bytes, so 6 bytes are enough.
        unsigned char head[6] = {};
        unsigned int decoded = 0;
        if (!decode64(body, available, head, &decoded))
            decoded = 0;
        // A PNG starts with one byte before its letters, so it needs 4 decoded bytes where the
        // others need 3. Anything unknown, too short or undecodable is named ".jpeg".
        if (decoded >= 4 && std::memcmp(head + 1, "PNG", 3) == 0)
            chosen = L".png";
        else if (decoded >= 3 && std::memcmp(head, "FWS", 3) == 0)
            chosen = L".swf";
        else if (decoded >= 3 && std::memcmp(head, "FLV", 3) == 0)
            chosen = L".flv";
        else if (decoded >= 3 && std::memcmp(head, "GIF", 3) == 0)
            chosen = L".gif";
        else
            chosen = L".jpeg";
    }
    const COrvanFilePath path = COrvanFilePath::CreateTempFileName(chosen, CAtlString(L"embedded"));
    if (path.GetFilePathString().IsEmpty())
        return E_FAIL;
    // Set before decoding, so the caller knows the path even if that fails; the result, not the
    // path, tells whether the file is good. The file is left for the caller to remove.
    if (out)
        *out = path;
    return decode64ToFile(path, body, unsigned(bodyLength));
}

HRESULT CAnnotationBase::AddBase64hrefToElement(
    const CAtlString& path, const char* attribute, IORVANXMLWriter* writer)
{
    if (!writer)
        return E_INVALIDARG;
    // Starts as null so that delete[] has no effect if the read allocates nothing. The buffer
    // belongs to this method and is freed once the attribute is written.
    unsigned char* buffer = nullptr;
    const uint32_t size = CFileManipulator::ReadFileIntoBuffer(COrvanFilePath(path), &buffer);
    writer->WriteBase64Attribute(attribute, buffer, long(size));
    delete[] buffer;
    return S_OK;
}

bool CAnnotationBase::IsPlainFileName(const CAtlString& id)
{
    // "." and ".." contain no separator but name directories; a longer name with dots in it, such
    // as "a..b", is accepted.
    if (id.IsEmpty() || id == L"." || id == L"..")
        return false;
    // Goes by the stored length, not the terminator, so a null inside the id is found; as a C
    // string the name would end there.
    for (int i = 0; i < id.GetLength(); ++i) {
        const wchar_t c = id[i];
        if (c == L'/' || c == L'\\' || c == L'\0')
            return false;
    }
    return true;
}
