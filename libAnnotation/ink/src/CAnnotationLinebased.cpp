/*
 * Holds what line-drawn annotations share (width, caps, dash style, fade and recognition flags)
 * and moves it between numbered property records, XML attributes and ISF stroke values.
 * PutProperty and GetProperty switch on the same ids, AddAttributes and LoadFromXML use the same
 * attribute names, and all four hand the rest to CAnnotationBase. Both ways of changing a cap end
 * in SetStartCap or SetEndCap, which keep the cap kind and its custom cap object in step. Web
 * export also needs WriteMarkersIfNeeded, which writes the marker elements under the ids that
 * AddAttributes hands to the marker attributes.
 */
#include "CAnnotationLinebased.h"

#include "CBoolProp.h"
#include "CDashStyleProp.h"
#include "CInkNumberText.h"
#include "CLineCapProp.h"
#include "CLongProp.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "GXCustomLineCap.h"
#include "IORVANXMLWriter.h"
#include "InkStrokeSupport.h"
#include "InkXMLDescriptions.h"

#include <cstring>
#include <strings.h>

namespace {

void WriteWholeAttribute(IORVANXMLWriter* writer, const char* name, int64_t value)
{
    CAtlStringA text;
    // The cast matches %lld on platforms where int64_t is a plain long. A value above 2147483647
    // keeps all its digits.
    CInkNumberText::Format(text, "%lld", static_cast<long long>(value));
    writer->WriteTextAttribute(name, text.GetString());
}

// A whole-number attribute read in 64 bits; absent or empty leaves it.
HRESULT ReadWholeAttribute(
    TiXmlElement* element, const char* name, int64_t& value, const CAtlString& description)
{
    return CXMLAnnotationHelper::GetInt64AttributeFromNode(element, name, &value, description);
}

// Any non-zero number sets the flag, so 2 reads as true. A failed read leaves the flag as it was.
HRESULT ReadFlagAttribute(TiXmlElement* element, const char* name, bool& flag, const CAtlString& description)
{
    int64_t value = 0;
    const HRESULT result
        = CXMLAnnotationHelper::GetInt64AttributeFromNode(element, name, &value, description);
    if (SUCCEEDED(result))
        flag = value != 0;
    return result;
}

// The shared pointer takes ownership of the cap that CreateLineCap returns; a null result becomes
// an empty pointer.
boost::shared_ptr<GXCustomLineCap> MakeCustomCap(eGXLineCap cap)
{
    return boost::shared_ptr<GXCustomLineCap>(CreateLineCap(cap));
}

} // namespace

CAnnotationLinebased::CAnnotationLinebased(ITempFileManager* workingSet)
    : CAnnotationBase(workingSet)
{
}

CAnnotationLinebased::~CAnnotationLinebased() = default;

// Depends on the enum order: the anchor kinds must stay contiguous from square to arrow. A value
// inserted between them would count as an anchor and then also needs a case in WriteMarkerElement.
bool CAnnotationLinebased::IsAnchorCap(eGXLineCap cap)
{
    return cap >= GXLineCapSquareAnchor && cap <= GXLineCapArrowAnchor;
}

// Kind and custom cap must change together, so code that assigns m_StartCap directly would leave
// the old cap object behind. Replacing the pointer gives up only this object's reference to the
// old cap.
void CAnnotationLinebased::SetStartCap(eGXLineCap cap)
{
    m_StartCap = cap;
    m_pStartCustomCap = MakeCustomCap(cap);
}

void CAnnotationLinebased::SetEndCap(eGXLineCap cap)
{
    m_EndCap = cap;
    m_pEndCustomCap = MakeCustomCap(cap);
}

// An id handled here needs its twin in GetProperty, otherwise the value can be set but reading it
// goes to the base class.
HRESULT CAnnotationLinebased::PutProperty(const CAnnProp& property)
{
    using namespace InkStrokeSupport;
    switch (int(property.m_ID)) {
    case 3:
        return PutRecord<CLongProp>(property, m_nLineWidth);
    case 19:
    case 20: {
        // Caps can't be stored as plain fields like the other ids, because the custom cap has to
        // be rebuilt through the setter. A record that does not convert is refused before anything
        // changes.
        const CLineCapProp* record = RecordAs<CLineCapProp>(property);
        if (!record)
            return E_INVALIDARG;
        if (property.m_ID == 19)
            SetStartCap(record->m_Value);
        else
            SetEndCap(record->m_Value);
        return S_OK;
    }
    case 21:
        return PutRecord<CDashStyleProp>(property, m_DashStyle);
    case 91:
        return PutRecord<CBoolProp>(property, m_bMagicPen);
    case 92:
        return PutRecord<CBoolProp>(property, m_bShapeRecognition);
    case 163:
        return PutRecord<CLongProp>(property, m_nFadeTime);
    case 168:
        return PutRecord<CBoolProp>(property, m_bFadeEnable);
    default:
        return CAnnotationBase::PutProperty(property);
    }
}

// The id in the caller's record selects the field, and the same record receives the value, so the
// id must be set before the call.
HRESULT CAnnotationLinebased::GetProperty(CAnnProp* property)
{
    using namespace InkStrokeSupport;
    if (!property)
        return E_POINTER;
    switch (int(property->m_ID)) {
    case 3:
        return GetRecord<CLongProp>(property, m_nLineWidth);
    case 19:
        return GetRecord<CLineCapProp>(property, m_StartCap);
    case 20:
        return GetRecord<CLineCapProp>(property, m_EndCap);
    case 21:
        return GetRecord<CDashStyleProp>(property, m_DashStyle);
    case 91:
        return GetRecord<CBoolProp>(property, m_bMagicPen);
    case 92:
        return GetRecord<CBoolProp>(property, m_bShapeRecognition);
    case 163:
        return GetRecord<CLongProp>(property, m_nFadeTime);
    case 168:
        return GetRecord<CBoolProp>(property, m_bFadeEnable);
    default:
        return CAnnotationBase::GetProperty(property);
    }
}

HRESULT CAnnotationLinebased::AddAttributes(XSAVE flavour, IORVANXMLWriter* writer)
{
    return AddAttributes(flavour, writer, m_nLineWidth);
}

// strokeWidth replaces only the stroke-width attribute; the dash pattern below is still computed
// from m_nLineWidth.
HRESULT CAnnotationLinebased::AddAttributes(XSAVE flavour, IORVANXMLWriter* writer, int64_t strokeWidth)
{
    if (!writer)
        return E_INVALIDARG;
    writer->WriteColorAttribute("stroke", m_Color);
    WriteWholeAttribute(writer, "stroke-width", strokeWidth);
    WriteWholeAttribute(writer, "fade-time", m_nFadeTime);
    writer->WriteBOOLAttribute("fade-enable", m_bFadeEnable);
    // Here and for the two recognition flags, an unset flag is left out instead of being written
    // as 0.
    if (m_bFixedRatio)
        writer->WriteLongAttribute("fixedratio", 1);
    if (m_DashStyle != GXDashStyleSolid) {
        // The pattern is in line widths; the codec takes a 32-bit width.
        const int width = InkStrokeSupport::WholeInt32(double(m_nLineWidth));
        CXMLAnnotationHelper::WriteDashStyleAttribute(writer, "stroke-dasharray", m_DashStyle, width);
    }
    // Only anchor kinds have a marker to refer to; other caps leave no marker attribute.
    if (IsAnchorCap(m_StartCap))
        CXMLAnnotationHelper::WriteMarkerAttribute(writer, "marker-start", m_StartCap, m_strStartMarkerId);
    if (IsAnchorCap(m_EndCap))
        CXMLAnnotationHelper::WriteMarkerAttribute(writer, "marker-end", m_EndCap, m_strEndMarkerId);
    if (m_bMagicPen)
        writer->WriteLongAttribute("magicpen", 1);
    if (m_bShapeRecognition)
        writer->WriteLongAttribute("shaperecognition", 1);
    return CAnnotationBase::AddAttributes(flavour, writer);
}

HRESULT CAnnotationLinebased::WriteMarkersIfNeeded(XSAVE flavour, IORVANXMLWriter* writer)
{
    // The flavour is tested first, so other flavours succeed without output and without needing a
    // writer.
    if (flavour != XSAVE_WEBEXPORT)
        return S_OK;
    if (!writer)
        return E_INVALIDARG;
    // Both conditions are needed: a marker without an id can't be referred to, and a cap that is
    // no anchor has no marker drawing.
    if (!m_strStartMarkerId.IsEmpty() && IsAnchorCap(m_StartCap)) {
        const HRESULT result
            = WriteMarkerElement(writer, m_strStartMarkerId.GetString(), m_StartCap, m_Color);
        if (FAILED(result))
            return result;
    }
    if (!m_strEndMarkerId.IsEmpty() && IsAnchorCap(m_EndCap)) {
        const HRESULT result = WriteMarkerElement(writer, m_strEndMarkerId.GetString(), m_EndCap, m_Color);
        if (FAILED(result))
            return result;
    }
    return S_OK;
}

// Only a missing element, a failed width or a failure in the base class makes loading fail. The
// results of the other reads are dropped, so a bad optional attribute does not stop the load.
HRESULT CAnnotationLinebased::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    // The width comes first, so its failure returns before colour, flags or caps are touched.
    const HRESULT width
        = ReadWholeAttribute(element, "stroke-width", m_nLineWidth, XMLDescriptionStrokeWidth);
    if (FAILED(width))
        return width;
    // Read into a local and copied on success only, so a failed read keeps the present colour.
    unsigned int colour = 0;
    if (SUCCEEDED(
            CXMLElementReader::GetColorAttributeFromNode(element, "stroke", &colour, XMLDescriptionStroke)))
        m_Color = colour;
    ReadWholeAttribute(element, "fade-time", m_nFadeTime, XMLDescriptionFadeTime);
    ReadFlagAttribute(element, "fade-enable", m_bFadeEnable, XMLDescriptionFadeEnable);
    ReadFlagAttribute(element, "fixedratio", m_bFixedRatio, XMLDescriptionFixedRatio);
    CXMLAnnotationHelper::GetDashStyleAttributeFromElement(
        element, "stroke-dasharray", &m_DashStyle, XMLDescriptionStrokeDashArray);
    eGXLineCap cap = GXLineCapNoAnchor;
    // Going through the setter also rebuilds the custom cap object.
    if (SUCCEEDED(CXMLAnnotationHelper::GetLineCapFromNode(
            element, "marker-start", &cap, XMLDescriptionMarkerStart)))
        SetStartCap(cap);
    if (SUCCEEDED(
            CXMLAnnotationHelper::GetLineCapFromNode(element, "marker-end", &cap, XMLDescriptionMarkerEnd)))
        SetEndCap(cap);
    ReadFlagAttribute(element, "magicpen", m_bMagicPen, XMLDescriptionMagicPen);
    ReadFlagAttribute(element, "shaperecognition", m_bShapeRecognition, XMLDescriptionShapeRecognition);
    // The base class loads last; if it fails, the fields above already hold their new values.
    return CAnnotationBase::LoadFromXML(element);
}

HRESULT CAnnotationLinebased::LoadFromISF(
    long* points, int count, long colour, float width, long transparency)
{
    m_Color = uint32_t(colour);
    // A width of 90 becomes a line width of 3.
    m_nLineWidth = InkStrokeSupport::WholeInt64(double(width) / 30);
    // The same rule as the opacity property: out of range is opaque.
    const int64_t opacity = 255 - int64_t(transparency);
    // Transparency is the reverse of opacity: 0 gives 255 and 55 gives 200. The unsigned cast lets
    // one comparison catch both sides: a transparency of 300 gives -45, which turns into a huge
    // number and so becomes 255, and -10 gives 265, which also becomes 255.
    m_nOpacity = uint64_t(opacity) > 255 ? 255 : LONG(opacity);
    return S_OK;
}

// Writes one marker element with a single filled child that draws the cap. Attributes have to be
// written while their element is still open, which fixes the order of the calls.
HRESULT WriteMarkerElement(IORVANXMLWriter* writer, const char* id, eGXLineCap cap, unsigned colour)
{
    if (!writer || !id)
        return E_INVALIDARG;
    writer->startElement("marker");
    writer->WriteTextAttribute("id", id);
    const bool diamond = cap == GXLineCapDiamondAnchor;
    // The reference point is half the marker size, 2.5 of 5 or 2 of 4, which puts the middle of
    // the marker on the end of the line.
    writer->WriteFloatAttribute("refX", diamond ? 2.5f : 2.0f);
    writer->WriteFloatAttribute("refY", diamond ? 2.5f : 2.0f);
    writer->WriteLongAttribute("markerWidth", diamond ? 5 : 4);
    writer->WriteLongAttribute("markerHeight", diamond ? 5 : 4);
    writer->WriteTextAttribute("markerUnits", "strokeWidth");
    writer->WriteTextAttribute("orient", "auto");
    // Remembers which element was opened so that the shared code after the switch closes the same
    // one; the round cap changes it to an ellipse.
    const char* child = "path";
    switch (cap) {
    case GXLineCapSquareAnchor:
        writer->startElement(child);
        writer->WriteTextAttribute("d", "M 0 0 L 4 0 L 4 4 L 0 4 z");
        break;
    case GXLineCapRoundAnchor:
        child = "ellipse";
        writer->startElement(child);
        writer->WriteLongAttribute("cx", 2);
        writer->WriteLongAttribute("cy", 2);
        writer->WriteLongAttribute("rx", 2);
        writer->WriteLongAttribute("ry", 2);
        break;
    case GXLineCapDiamondAnchor:
        writer->startElement(child);
        writer->WriteTextAttribute("d", "M 2.5 0 L 5.0 2.5 L 2.5 5.0 L 0 2.5 z");
        break;
    case GXLineCapArrowAnchor: {
        // "ArrowEnd<n>" points along the line, "ArrowStart<n>" back.
        const bool forward = std::strlen(id) >= 8 && strncasecmp(id + 5, "End", 3) == 0;
        writer->startElement(child);
        writer->WriteTextAttribute("d", forward ? "M 0 0 L 4 2 L 0 4 z" : "M 4 0 L 0 2 L 4 4 z");
        break;
    }
    default:
        // Only the anchor kinds have a marker; callers check first.
        writer->endElement("marker");
        return S_OK;
    }
    // The fill belongs to the child, so it must come before the child is closed.
    writer->WriteColorAttribute("fill", colour);
    writer->endElement(child);
    writer->endElement("marker");
    return S_OK;
}
