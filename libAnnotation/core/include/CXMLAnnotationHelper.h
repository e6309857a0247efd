#pragma once

// The attribute forms page objects share in their elements (dash pattern,
// line-cap marker, point list, bounding box, rotate-and-mirror transform)
// and the link wrapper of the web-page export. Readers leave their outputs
// unchanged when they fail, and pass the element reader's error for an
// absent attribute unchanged.

#include "AnnotationTypes.h"
#include "CAtlArray.h"
#include "CAtlString.h"
#include "CAtlStringA.h"
#include "GXEnums.h"
#include "PointF.h"
#include "WinTypes.h"

#include <cstdint>

#include <boost/shared_ptr.hpp>

class CAnnotationArray;
class IAnnotation4Base;
class IAnnotationResource;
class ITempFileManager;
class IORVANXMLWriter;
class TiXmlElement;

extern const wchar_t* const XMLDescriptionAnnotationPoints;
extern const wchar_t* const XMLDescriptionX;
extern const wchar_t* const XMLDescriptionY;
extern const wchar_t* const XMLDescriptionWidth;
extern const wchar_t* const XMLDescriptionHeight;
extern const wchar_t* const XMLDescriptionAnnotationTransform;
extern const wchar_t* const XMLDescriptionClassAnnotation;
extern const wchar_t* const XMLDescriptionMathImage;
extern const wchar_t* const XMLDescriptionGClass;
extern const wchar_t* const XMLDescriptionLineType;
extern const wchar_t* const XMLDescriptionHilighter;
extern const wchar_t* const XMLDescriptionObjectType;
extern const wchar_t* const XMLDescriptionTableType;

class CXMLAnnotationHelper {
public:
    // Page objects nest no deeper than this when read: a page file could
    // otherwise run the recursive loading out of stack.
    static constexpr int MaxLoadDepth = 256;
    // What saving or cloning answers for an object nested deeper than
    // MaxLoadDepth, rather than writing a page that would read back cut
    // (the HRESULT of the Win32 ERROR_NESTING_NOT_ALLOWED).
    static constexpr HRESULT NestedTooDeep = static_cast<HRESULT>(0x800700D7u);
    // What saving answers for an object that lacks what its element needs
    // to be read again (a question without its parts, an address object
    // without its address): nothing is written for it (the HRESULT of the
    // Win32 ERROR_INVALID_DATA).
    static constexpr HRESULT IncompleteObject = static_cast<HRESULT>(0x8007000Du);
    // Coordinates and extents read from a page are held within
    // -MaxCoordinate to MaxCoordinate page units: far beyond any page, yet
    // small enough that sums, doubled centres and integer rectangles made
    // from them stay exact and in range.
    static constexpr float MaxCoordinate = 1.0e7f;

    // The object kind of an element by its name and class: S_OK with the
    // kind, S_FALSE for "defs" (brush definitions, not an object),
    // E_INVALIDARG for a name without kind or a "group" without children,
    // the reader's error for a "g" without "class".
    static HRESULT GetAnnotationTypeFromNode(TiXmlElement* element, ANNOTATION_TYPE* type);
    // The object the element describes, holding one reference for the
    // caller; infoOnly reads only its descriptive information. An object
    // that refuses its element is released, never handed out. A "defs"
    // element loads its brushes and every "defs" sibling's, and gives the
    // first sibling that reads as an object.
    static HRESULT CreateAnnotationFromXMLNode(TiXmlElement* element, ITempFileManager* workingSet,
        IAnnotation4Base** object, bool flag, bool infoOnly);
    // Parses the text (depth-limited) and reads its first element.
    static HRESULT CreateAnnotationFromXMLText(
        const char* xml, ITempFileManager* workingSet, IAnnotation4Base** object, bool flag);
    // The object's element as text; xml is left alone on failure.
    static HRESULT GenerateXMLStringFromAnnotation(IAnnotation4Base* object, CAtlStringA& xml, XSAVE mode);
    // Appends an object for every child element that reads as one: "defs"
    // go to the brush registry, an "a" puts its address on the object
    // before it as its link, other children that do not read (an "a"
    // without an address among them) are skipped.
    static HRESULT LoadSubAnnotationsFromNode(
        CAnnotationArray& objects, TiXmlElement* element, ITempFileManager* workingSet);

    // The web export's link around an object (iconLink false) or as a
    // clickable icon after it at (x, y, width, height). Start is called just
    // before the object writes itself, End just after, with the same
    // arguments. An unrecognised link writes nothing.
    static HRESULT CreateAnnotationLinkTagStart(IORVANXMLWriter* writer, const wchar_t* link, float x,
        float y, float width, float height, bool iconLink, boost::shared_ptr<IAnnotationResource> provider,
        long index);
    static HRESULT CreateAnnotationLinkTagEnd(IORVANXMLWriter* writer, const wchar_t* link, float x, float y,
        float width, float height, bool iconLink, boost::shared_ptr<IAnnotationResource> provider,
        long index);

    // Solid and custom styles write an empty text.
    static void WriteDashStyleAttribute(
        IORVANXMLWriter* writer, const char* name, eGXDashStyle style, int width);
    static HRESULT GetDashStyleAttributeFromElement(
        TiXmlElement* element, const char* name, eGXDashStyle* style, const CAtlString& description);

    // Sets markerId to a new identifier, unique within the process run, and
    // writes "url(#id)"; nothing for a cap without a marker.
    static void WriteMarkerAttribute(
        IORVANXMLWriter* writer, const char* name, eGXLineCap cap, CAtlStringA& markerId);
    // The next number of the cap's counter, advancing it; 0 for a cap
    // without one.
    static int MarkerCounter(const char* name, eGXLineCap cap);
    static HRESULT GetLineCapFromNode(
        TiXmlElement* element, const char* name, eGXLineCap* cap, const CAtlString& description);

    // A decimal whole number read in 64 bits as the C library reads one
    // (leading blanks and a sign, text after the digits ignored, no digits
    // read as 0, beyond 64 bits held at the 64-bit limits), so that no
    // value wraps. E_INVALIDARG when absent and E_FAIL when empty, the
    // output left alone. The description documents the attribute only.
    static HRESULT GetInt64AttributeFromNode(
        TiXmlElement* element, const char* name, int64_t* value, const CAtlString& description);
    // The same for an attribute with a range of its own: a number outside
    // lowest to highest is refused (E_FAIL), the output left alone.
    static HRESULT GetLongAttributeInRange(TiXmlElement* element, const char* name, long* value, long lowest,
        long highest, const CAtlString& description);
    // A coordinate or extent from a page within -MaxCoordinate to
    // MaxCoordinate (infinities held at the limits); false for a value that
    // is not a number.
    static bool ClampCoordinate(double value, float& coordinate);
    // An angle from a page in degrees: one that is not finite is 0, one of
    // more than a turn is brought within one (keeping its sign).
    static float AngleWithinOneTurn(double angle);

    // "x,y" pairs separated by spaces; pieces without a comma are skipped.
    static HRESULT GetPointsAttributeFromNode(TiXmlElement* element, CAtlArray<PointF>& points);
    // From "x", "y", "width" and "height", held within the coordinate range;
    // false when one is absent, empty or not a number.
    static bool LoadBoundingBoxFromXML(
        TiXmlElement* element, float& left, float& top, float& right, float& bottom);
    // "x", "y", "width" and "height" into values, held within the coordinate
    // range: the reader's answer for the first that is absent or unreadable,
    // E_FAIL for one that is not a number.
    static HRESULT GetPositionFromNode(TiXmlElement* element, float (&values)[4]);
    // "rotate(" angle and "scale(" factors of -1 as flips; the translation
    // is not read. An angle beyond one turn is brought within one (keeping
    // its sign); one that is not finite reads as 0.
    static HRESULT GetTransformAttributeFromNode(
        TiXmlElement* element, const char* name, float* rotation, bool* flipHorizontal, bool* flipVertical);
    // The centre a "rotate(angle, x, y)" of the "transform" attribute
    // names, each coordinate held as ClampCoordinate holds it; false when
    // there is none or it is not two numbers.
    static bool GetRotationCentreFromNode(TiXmlElement* element, PointF& centre);
};
