/*
 * Keeps the state of an on-page ruler that can be moved, turned, stretched, flipped between metric
 * and imperial, and used as a straight edge for strokes. Page points are unturned around the zero
 * mark, then scaled into a frame of m_fLogicalWidth + 20 by 80 units, where the zones are tested.
 * OnLButtonDown picks a mode from the zone, OnMouseMove carries it out and OnLButtonUp clears it.
 * Strokes go through StartConstrainPoint, ConstrainPoint and ConstrainPointEnd in that order, and
 * drive the drag handlers when no edge was taken.
 */
#include "CoAnnotationRuler.h"

#include "CEventNotifier.h"
#include "CLongProp.h"
#include "CSnap.h"
#include "CXMLElementReader.h"
#include "GXFont.h"
#include "GXMatrix.h"
#include "GXStringFormat.h"
#include "IAnnotationResource.h"
#include "IORVANXMLWriter.h"
#include "IRedrawAdvise.h"
#include "InkStrokeSupport.h"
#include "MeasuringToolSupport.h"

#include <tinyxml.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr float kRulerDegrees = 57.29578f;

const CAtlString XMLDescriptionRulerX = L"Ruler's pointx attribute, the left of its rectangle.";
const CAtlString XMLDescriptionRulerY = L"Ruler's pointy attribute, the top of its rectangle.";
const CAtlString XMLDescriptionRulerWidth = L"Ruler's width attribute, its length on the page.";
const CAtlString XMLDescriptionRulerHeight = L"Ruler's height attribute, its breadth on the page.";
const CAtlString XMLDescriptionRulerMetric = L"Ruler's metric attribute, 1 when the main scale is metric.";
const CAtlString XMLDescriptionRulerDual = L"Ruler's dualmeasurement attribute, 1 to show both scales.";
const CAtlString XMLDescriptionRulerLogicalWidth
    = L"Ruler's logical-width attribute, the scale length in ruler units; whole number.";

// A whole number, blanks around it allowed; false for anything else or a
// value outside the ruler's range.
bool RulerParseLogicalWidth(const char* text, long& value)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    // If the text is all blanks, text already stands on the terminator, so end equals text and
    // from_chars reports an error for the empty range.
    const char* end = text + std::strlen(text);
    while (end > text && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r'))
        --end;
    // from_chars accepts a minus sign but no plus sign, so a leading plus has to be stepped over
    // here.
    if (*text == '+')
        ++text;
    long long parsed = 0;
    const std::from_chars_result r = std::from_chars(text, end, parsed);
    // The pointer test refuses trailing characters: "12.5" parses as 12 and stops at the point,
    // short of end. A number too large for long long arrives here as an error code.
    if (r.ec != std::errc() || r.ptr != end)
        return false;
    // The range is tested on the long long, before the cast, because long may have just 32 bits
    // and could wrap a huge value into the range.
    if (parsed < CoAnnotationRuler::MinLogicalWidth || parsed > CoAnnotationRuler::MaxLogicalWidth)
        return false;
    value = long(parsed);
    return true;
}

} // namespace

float get_angle_between_in_radians(float ax, float ay, float bx, float by)
{
    const float dot = ax * bx + ay * by;
    float angle = std::acos(dot / (std::sqrt(ax * ax + ay * ay) * std::sqrt(bx * bx + by * by)));
    if (dot < 0) {
        if (angle > 0)
            angle += 3.1415927f;
        else
            angle -= 3.1415927f;
    }
    return angle;
}

// The base lies on y = 0 and the tip 10 units towards positive y, so the arrow points down as it
// stands and up after a half turn.
const PointF CoAnnotationRuler::m_ptsTriangle[3] = { PointF(-10, 0), PointF(0, 10), PointF(10, 0) };

CoAnnotationRuler::CoAnnotationRuler(ITempFileManager* workingSet, bool metric)
    : CMeasuringTool(workingSet)
    , m_bMetric(metric)
    , m_font(new GXFont(CAtlString(L"Arial"), 10, GXFontStyleRegular, GXUnitWorld))
    , m_stringFormat(new GXStringFormat)
    , m_matrix(new GXMatrix)
{
    // The numbers are left, top, right and bottom edges, not a size: the ruler starts 465 wide and
    // 60 high.
    CAnnotationBase::put_RawPosition(0, 0, 465, 60, true);
    m_bFlag15 = true;
    m_bFlag153 = false;
    m_bFlag154 = false;
    m_stringFormat->SetAlignment(GXStringAlignmentCenter);
    m_stringFormat->SetTrimming(GXStringTrimmingNone);
    // Texts hang from their point.
    m_stringFormat->SetLineAlignment(GXStringAlignmentNear);
}

CoAnnotationRuler::~CoAnnotationRuler()
{
    m_pRedrawAdvise = nullptr;
}

CComPtr<IAnnotation4Base> CoAnnotationRuler::CreateInstance(ITempFileManager* workingSet, bool metric)
{
    return MeasuringToolSupport::Make<CoAnnotationRuler>(workingSet, metric);
}

CComPtr<IAnnotation4Base> CoAnnotationRuler::CreateDefaultInstance(ITempFileManager* workingSet)
{
    return CreateInstance(workingSet, true);
}

// Properties

HRESULT CoAnnotationRuler::PutProperty(const CAnnProp& property)
{
    HRESULT host = S_OK;
    // The host's own values are tried first; when the helper reports that it took the property,
    // its result goes back unchanged and the switch is not reached.
    if (MeasuringToolSupport::PutHostValue(property, m_nHostValue1, m_nHostValue2, host))
        return host;
    using namespace InkStrokeSupport;
    switch (int(property.m_ID)) {
    case 117: {
        const CLongProp* record = RecordAs<CLongProp>(property);
        if (!record)
            return E_INVALIDARG;
        // Any nonzero value means metric, and setting the scale that is already shown costs no
        // redraw.
        const bool metric = record->m_Value != 0;
        if (metric != m_bMetric) {
            m_bMetric = metric;
            RequestRedraw();
        }
        return S_OK;
    }
    case 141: {
        const CLongProp* record = RecordAs<CLongProp>(property);
        if (!record)
            return E_INVALIDARG;
        // The tick loops run up to L: keep it within the ruler's range.
        if (record->m_Value < MinLogicalWidth || record->m_Value > MaxLogicalWidth)
            return E_INVALIDARG;
        const float width = float(record->m_Value);
        // The stored width can hold a fraction after a stretch, so writing back the whole number
        // that GetProperty returned may still change the ruler: 300.4 reads as 300, and putting
        // 300 shortens it by 0.4 units.
        if (width != m_fLogicalWidth) {
            // The ruler's extent changes in between, so a redraw is asked for both before and
            // after the change.
            RequestRedraw();
            SetLogicalWidthKeepingScale(width);
            RequestRedraw();
        }
        return S_OK;
    }
    default:
        return CAnnotationBase::PutProperty(property);
    }
}

HRESULT CoAnnotationRuler::GetProperty(CAnnProp* property)
{
    using namespace InkStrokeSupport;
    if (!property)
        return E_POINTER;
    HRESULT host = S_OK;
    if (MeasuringToolSupport::GetHostValue(property, m_nHostValue1, m_nHostValue2, host))
        return host;
    switch (int(property->m_ID)) {
    case 117:
        return GetRecord<CLongProp>(property, int64_t(m_bMetric ? 1 : 0));
    case 141:
        return GetRecord<CLongProp>(property, int64_t(m_fLogicalWidth));
    default:
        return CAnnotationBase::GetProperty(property);
    }
}

// The scale keeps its size on the page: the ruler grows or shrinks.
void CoAnnotationRuler::SetLogicalWidthKeepingScale(float width)
{
    // The ratio is ruler units per page unit and must be taken before m_fLogicalWidth changes.
    // With L = 445 on a width of 930 it is 465 / 930 = 0.5; a new L of 200 then gives 220 / 0.5 =
    // 440 on the page. The left edge stays, and so does the zero mark.
    const float ratio = (m_fLogicalWidth + 20.0f) / m_rcBounds.Width;
    m_fLogicalWidth = width;
    const float newWidth = (m_fLogicalWidth + 20.0f) / ratio;
    CAnnotationBase::put_RawPosition(
        m_rcBounds.X, m_rcBounds.Y, m_rcBounds.X + newWidth, m_rcBounds.Y + m_rcBounds.Height, true);
}

// XML

HRESULT CoAnnotationRuler::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    // The link's end needs its start, or a web page gets a lone "</a>".
    WriteStartLinkTagIfNeeded(flavour, writer, index);
    writer->startElement("ruler");
    MeasuringToolSupport::WriteGeometry(writer, m_rcBounds);
    writer->WriteBOOLAttribute("metric", m_bMetric);
    writer->WriteBOOLAttribute("dualmeasurement", m_bDualMeasurement);
    // The fraction left by a stretch is cut off here, because RulerParseLogicalWidth refuses
    // anything but a whole number on loading.
    writer->WriteLongAttribute("logical-width", long(m_fLogicalWidth));
    // A failure is held back until the element and the link have been closed, so that the tags
    // stay balanced; success codes other than S_OK are flattened to S_OK.
    const HRESULT result = AddAttributes(flavour, writer);
    writer->endElement("ruler");
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    return FAILED(result) ? result : S_OK;
}

HRESULT CoAnnotationRuler::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    CAnnotationBase::LoadFromXML(element);
    // The values are gathered in locals and reach the members after the last check, so a refused
    // element leaves the scale, its length and the second scale as they were. What the base class
    // has read by then is not undone.
    bool metric = true;
    bool dual = false;
    CXMLElementReader::GetBOOLAttributeFromNode(element, "metric", &metric, XMLDescriptionRulerMetric);
    CXMLElementReader::GetBOOLAttributeFromNode(element, "dualmeasurement", &dual, XMLDescriptionRulerDual);

    float values[4] = { 0, 0, 0, 0 };
    const char* const names[4] = { "pointx", "pointy", "width", "height" };
    const CAtlString* const descriptions[4] = { &XMLDescriptionRulerX, &XMLDescriptionRulerY,
        &XMLDescriptionRulerWidth, &XMLDescriptionRulerHeight };
    HRESULT result = MeasuringToolSupport::ReadFloatAttributes(element, names, descriptions, values, 4, true);
    if (FAILED(result))
        return result;
    CAtlStringA text;
    result = CXMLElementReader::GetTextAttributeFromNode(
        element, "logical-width", text, XMLDescriptionRulerLogicalWidth);
    if (FAILED(result))
        return result;
    long logicalWidth = 0;
    if (!RulerParseLogicalWidth(text.GetString(), logicalWidth))
        return E_INVALIDARG;
    float right = 0;
    float bottom = 0;
    // Turns the position and size into right and bottom edges, which is what put_RawPosition
    // takes, and refuses values it cannot use.
    if (!MeasuringToolSupport::GeometryEdges(values, right, bottom))
        return E_INVALIDARG;
    m_bMetric = metric;
    m_bDualMeasurement = dual;
    m_fLogicalWidth = float(logicalWidth);
    return put_RawPosition(values[0], values[1], right, bottom, true);
}

// Geometry

PointF CoAnnotationRuler::GetCenterPoint()
{
    return PointF(m_rcBounds.X + 10.0f * m_rcBounds.Width / (m_fLogicalWidth + 20.0f), m_rcBounds.Y);
}

// Converts in place and expects a point that has already been unturned. The frame runs from 0 to L
// + 20 across and 0 to 80 down: on a ruler 60 high at Y = 0, a page y of 30 becomes 40. The two
// axes have separate scales.
void CoAnnotationRuler::SwitchToInternalUnits(PointF& point)
{
    const float u = (point.X - m_rcBounds.X) * (m_fLogicalWidth + 20.0f) / m_rcBounds.Width;
    const float v = (point.Y - m_rcBounds.Y) * 80.0f / m_rcBounds.Height;
    point = PointF(u, v);
}

PointF CoAnnotationRuler::ToRulerUnits(PointF page)
{
    // Unturning has to come first: the axes may be scaled differently, and a turn cannot be undone
    // by a plain rotation once they have been.
    UntransformAroundPoint(page, GetCenterPoint());
    SwitchToInternalUnits(page);
    return page;
}

// A disc of radius 8 around (60, 40), in ruler units; it covers the middle of the 16 by 16 square
// in which DrawRulerFlipButton puts the image.
bool CoAnnotationRuler::InFlipButton(const PointF& q) const
{
    const float du = q.X - 60.0f;
    const float dv = q.Y - 40.0f;
    return du * du + dv * dv <= 64.0f;
}

// Tells whether a point in ruler units lies on a turning grip of the current layout. Most layouts
// leave one or both directions unbounded, so callers have to rule out the left margin, the stretch
// zone and points off the ruler themselves. The areas must agree with those drawn by
// DrawRulerBackground and DrawRulerInteractives.
bool CoAnnotationRuler::InRotationGrip(const PointF& q) const
{
    const float L = m_fLogicalWidth;
    switch (m_nGripLayout) {
    case 1:
        return q.Y >= 0 && q.Y <= 40;
    case 2: {
        // The disc is centred halfway between x = 60 and x = L + 10: for L = 450 that is 400 / 2 +
        // 60 = 260.
        const float du = q.X - ((L - 50.0f) / 2.0f + 60.0f);
        const float dv = q.Y - 40.0f;
        return du * du + dv * dv <= 64.0f;
    }
    case 3:
        return q.Y < 20 || q.Y > 60;
    default:
        return (q.X > 10 && q.X < 50) || q.X > L - 40;
    }
}

// Takes an unturned page point, not ruler units. Layout 3 accepts from 10 units outside an edge to
// 7 inside, which leaves the rest of its 20 unit strips for turning; the others accept an eighth
// of the height either way, 7.5 on a ruler 60 high.
bool CoAnnotationRuler::InConstraintBand(const PointF& unturned)
{
    if (m_nGripLayout == 3) {
        PointF q = unturned;
        SwitchToInternalUnits(q);
        return (q.Y > -10 && q.Y < 7) || (q.Y > 73 && q.Y < 90);
    }
    const float eighth = m_rcBounds.Height / 8.0f;
    return std::fabs(unturned.Y - m_rcBounds.Y) < eighth
        || std::fabs(unturned.Y - (m_rcBounds.Y + m_rcBounds.Height)) < eighth;
}

void CoAnnotationRuler::AdjustResizeRectToConnectionRect(RectF& rect, float scale)
{
    if (!m_bDragging)
        return;
    // m_fUnitsPerPixel is set on button down before m_bDragging, and dividing ruler units by it
    // gives page lengths.
    const float k = m_fUnitsPerPixel;
    if (m_bRotating) {
        // X and Width change by the same amount, so the right edge stays and the room is gained on
        // the left; above and below, 30 units are added on either side. With k = 2 this is 10 to
        // the left and 15 above and below.
        rect.X -= 20.0f / k;
        rect.Y -= 30.0f / k;
        rect.Width += 20.0f / k;
        rect.Height += 60.0f / k;
    } else {
        rect.Width += 30.0f / k;
    }
}

unsigned int CoAnnotationRuler::GesturesWanted(PointF point, float scale)
{
    const PointF q = ToRulerUnits(point);
    // Gestures are asked for in the middle half of the height, 20 to 60 of 80 units, and not in
    // the stretch zone beyond L.
    return q.X <= m_fLogicalWidth && q.Y >= 20 && q.Y <= 60 ? 3u : 0u;
}

HRESULT CoAnnotationRuler::PositionHandle(
    HITTEST handle, float scale, int x, int y, bool proportional, float* distance, PointF* corner)
{
    if (handle != HITTEST_RESIZE)
        return S_OK;
    PointF p { float(x), float(y) };
    // The bounds are kept unturned, so the handle's position is brought into the same frame before
    // the two are compared.
    UntransformAroundPoint(p, GetCenterPoint());
    p.X -= 3.5f / scale;
    p.Y -= 3.5f / scale;
    RectF r = m_rcBounds;
    // The caller's proportional flag is not consulted; the choice depends on whether the ruler has
    // collapsed to a width or height of 1 or less. The distance is reported even when the
    // resulting size is refused below.
    const float moved = CalculateProportionalResize(r, p, m_rcBounds.Width <= 1 || m_rcBounds.Height <= 1);
    if (distance)
        *distance = moved;
    if (r.Width >= 7 && r.Height >= 7) {
        put_RawPosition(r.X, r.Y, r.X + r.Width, r.Y + r.Height, true);
        // A resize leaves m_fLogicalWidth alone and so changes the scale, unlike a stretch, which
        // changes L at the same scale. The cached ratio has to follow: with L = 445, shrinking
        // from 930 to 465 takes it from 0.5 to 1.
        m_fUnitsPerPixel = (m_fLogicalWidth + 20.0f) / m_rcBounds.Width;
        if (corner)
            *corner = PointF(r.X + r.Width, r.Y + r.Height);
    }
    return S_OK;
}

// Hit tests

HITTEST CoAnnotationRuler::HitTestBody(PointF point, float scale, unsigned long long mask)
{
    switch (m_nGripLayout) {
    case 1:
        return HitTestBody1(point, mask);
    case 2:
        return HitTestBody2(point, mask);
    case 3:
        return HitTestBody3(point, mask);
    default:
        return HitTestBody4(point, mask);
    }
}

HITTEST CoAnnotationRuler::HitTestBody1(const PointF& point, unsigned long long mask)
{
    return HitTestBodyZones(point, mask);
}

HITTEST CoAnnotationRuler::HitTestBody2(const PointF& point, unsigned long long mask)
{
    return HitTestBodyZones(point, mask);
}

HITTEST CoAnnotationRuler::HitTestBody3(const PointF& point, unsigned long long mask)
{
    return HitTestBodyZones(point, mask);
}

HITTEST CoAnnotationRuler::HitTestBody4(const PointF& point, unsigned long long mask)
{
    return HitTestBodyZones(point, mask);
}

// Works on an unturned point and tries the zones in the order of OnLButtonDown. A stretch, flip or
// turning zone yields 0x200 when the mask asks for it and the matching lock bit is clear, and
// plain body otherwise.
HITTEST CoAnnotationRuler::HitTestBodyZones(const PointF& point, unsigned long long mask)
{
    const RectF& r = m_rcBounds;
    if (!(point.X >= r.X && point.X <= r.X + r.Width && point.Y >= r.Y && point.Y <= r.Y + r.Height))
        return HITTEST_NONE;
    if (!(mask & 0x200))
        return HITTEST_BODY;
    PointF q = point;
    SwitchToInternalUnits(q);
    if (q.X > m_fLogicalWidth || InFlipButton(q))
        return (m_nLockFlags & 0x10) ? HITTEST_BODY : HITTEST(0x200);
    // The left margin has to be settled before the grips, since layouts 1 and 3 test no x and
    // would claim it.
    if (q.X <= 10)
        return HITTEST_BODY;
    if (InRotationGrip(q))
        return (m_nLockFlags & 0x8) ? HITTEST_BODY : HITTEST(0x200);
    return HITTEST_BODY;
}

HITTEST CoAnnotationRuler::HitTestContrainableArea(PointF point, float scale, unsigned long long mask)
{
    HITTEST found;
    switch (m_nGripLayout) {
    case 1:
        found = HitTestContrainableArea1(point, scale, mask);
        break;
    case 2:
        found = HitTestContrainableArea2(point, scale, mask);
        break;
    case 3:
        found = HitTestContrainableArea3(point, scale, mask);
        break;
    default:
        found = HitTestContrainableArea4(point, scale, mask);
        break;
    }
    // The helpers answer without regard to the mask, so a result the caller did not ask for is
    // dropped here.
    return (found != HITTEST_NONE && (found & mask)) ? found : HITTEST_NONE;
}

HITTEST CoAnnotationRuler::HitTestContrainableArea1(const PointF& point, float scale, unsigned long long mask)
{
    return HitTestContrainableAreaSides(point, scale, mask);
}

HITTEST CoAnnotationRuler::HitTestContrainableArea2(const PointF& point, float scale, unsigned long long mask)
{
    return HitTestContrainableAreaSides(point, scale, mask);
}

HITTEST CoAnnotationRuler::HitTestContrainableArea4(const PointF& point, float scale, unsigned long long mask)
{
    return HitTestContrainableAreaSides(point, scale, mask);
}

HITTEST CoAnnotationRuler::HitTestContrainableAreaSides(
    const PointF& point, float scale, unsigned long long mask)
{
    if (HitTestResizeHandles(point, scale, HITTEST_RESIZE) == HITTEST_RESIZE)
        return HITTEST_CONSTRAINABLE_AREA;
    const RectF& r = m_rcBounds;
    if (point.X < r.X || point.X > r.X + r.Width)
        return HITTEST_NONE;
    // The band reaches beyond the ruler's edges, so it must be tried before the checks that turn
    // away points above or below.
    if (InConstraintBand(point))
        return HITTEST_CONSTRAINABLE_AREA;
    if (m_nGripLayout == 4) {
        if (point.Y < r.Y - r.Height / 8.0f || point.Y > r.Y + 9.0f * r.Height / 8.0f)
            return HITTEST_NONE;
    } else if (point.Y < r.Y || point.Y > r.Y + r.Height) {
        return HITTEST_NONE;
    }
    PointF q = point;
    SwitchToInternalUnits(q);
    // In layout 1 the bounds are strict, so a point exactly on the middle line counts as body
    // here, while InRotationGrip still includes y = 40.
    const bool grip
        = m_nGripLayout == 1 ? (point.Y > r.Y && point.Y < r.Y + r.Height / 2.0f) : InRotationGrip(q);
    if (q.X <= m_fLogicalWidth && !InFlipButton(q) && !grip)
        return HITTEST_CONSTRAINABLE_BODY;
    return HITTEST_CONSTRAINABLE_AREA;
}

HITTEST CoAnnotationRuler::HitTestContrainableArea3(const PointF& point, float scale, unsigned long long mask)
{
    // The handle test unturns the point itself.
    PointF page = point;
    TransformAroundPoint(page, GetCenterPoint());
    if (HitTestResizeHandles(page, scale, HITTEST_RESIZE) == HITTEST_RESIZE)
        return HITTEST_CONSTRAINABLE_AREA;
    PointF q = point;
    SwitchToInternalUnits(q);
    // Ten units above and below the ruler are let through, matching the outer reach of the layout
    // 3 constraint band.
    if (q.X < 0 || q.X > m_fLogicalWidth + 20.0f || q.Y < -10 || q.Y > 90)
        return HITTEST_NONE;
    if (InConstraintBand(point))
        return HITTEST_CONSTRAINABLE_AREA;
    if (q.X <= m_fLogicalWidth && !InFlipButton(q) && q.Y >= 20 && q.Y <= 60)
        return HITTEST_CONSTRAINABLE_BODY;
    return HITTEST_CONSTRAINABLE_AREA;
}

// Host callbacks

void CoAnnotationRuler::RequestRedraw(const tagRECT& before, float scale)
{
    if (m_pRedrawAdvise)
        m_pRedrawAdvise->RequestRedraw(MeasuringToolSupport::RectUnion(before, get_RedrawRect(false, scale)));
}

// Pointer and keys

bool CoAnnotationRuler::OnLButtonDown(const boost::shared_ptr<GXGraphicsContext>& context, PointF point,
    unsigned int flags, float scale, CURSORACTION& cursorAction, tagINTERACTION_TYPE& interaction)
{
    m_bConstraining = false;
    m_ptGrab = point;
    const PointF q = ToRulerUnits(point);
    m_fUnitsPerPixel = (m_fLogicalWidth + 20.0f) / m_rcBounds.Width;
    const bool stretchLocked = (m_nLockFlags & 0x10) != 0;
    if (q.X > m_fLogicalWidth && !stretchLocked) {
        // Stores how far the pointer is from the right end, so that the first move causes no jump.
        // With L = 445 and q.X = 455 this is 10, and OnMouseMove gets back 455 + 10 - 20 = 445.
        m_ptGrab = PointF(m_fLogicalWidth + 20.0f - q.X, q.Y);
        cursorAction = CURSORACTION_CAPTURE;
        interaction = INTERACTION_STRETCH;
        m_bInteracting = m_bDragging = true;
        m_bRotating = m_bMoving = false;
        RequestRedraw();
        return false;
    }
    // Nothing starts on the left margin. This also keeps q.X - 10 above zero for the division in
    // the turning branch.
    if (q.X <= 10)
        return false;
    if (InFlipButton(q) && !stretchLocked) {
        m_bMetric = !m_bMetric;
        RequestRedraw();
        interaction = INTERACTION_FLIP;
        // A flip sets m_bInteracting without m_bDragging; SetCursor recognises it by that pair.
        m_bInteracting = true;
        return false;
    }
    if (InRotationGrip(q) && !(m_nLockFlags & 0x8)) {
        m_bRotating = m_bDragging = m_bInteracting = true;
        m_bMoving = false;
        // The direction from the zero mark to the grabbed point, in radians: q = (50, 40) gives
        // atan(40 / 40), or 45 degrees. AngleFromZeroMark subtracts it, so the held spot follows
        // the pointer rather than the ruler's top edge.
        m_fGrabAngle = std::atan(q.Y / (q.X - 10.0f));
        m_ptGrab = q;
        interaction = INTERACTION_ROTATE;
        cursorAction = CURSORACTION_CAPTURE;
        RequestRedraw();
        return false;
    }
    if (m_nLockFlags & 0x2)
        return true;
    m_bRotating = false;
    m_bInteracting = m_bDragging = m_bMoving = true;
    cursorAction = CURSORACTION_CAPTURE;
    // No unturning is needed for a move: the bounds and the turned picture shift by the same page
    // vector.
    m_ptGrab = PointF(point.X - m_rcBounds.X, point.Y - m_rcBounds.Y);
    interaction = INTERACTION_MOVE;
    return false;
}

// Gives the rotation in degrees that brings the grabbed direction under the pointer. atan covers a
// half turn, so points left of the mark get 180 taken off: with a grab angle of 0, a pointer at
// (-1, 1) from the mark gives -45 - 180 = -225, the same direction as 135. Straight above or
// below, the division gives an infinity and the result is still finite.
float CoAnnotationRuler::AngleFromZeroMark(PointF page) const
{
    const PointF c = const_cast<CoAnnotationRuler*>(this)->GetCenterPoint();
    const float angle = (std::atan((page.Y - c.Y) / (page.X - c.X)) - m_fGrabAngle) * kRulerDegrees;
    return page.X - c.X < 0 ? angle - 180.0f : angle;
}

HRESULT CoAnnotationRuler::OnMouseMove(unsigned int flags, PointF point, float scale)
{
    if (!m_bDragging)
        return S_OK;
    if (m_bRotating) {
        const float raw = AngleFromZeroMark(point);
        // On the zero mark itself the direction is undefined.
        if (!std::isfinite(raw))
            return S_OK;
        const float angle = SnapAngle(raw);
        // Has to be fetched before put_Rotation, since it describes the area that the old angle
        // covered.
        const tagRECT before = get_RedrawRect(false, scale);
        put_Rotation(angle, nullptr);
        RequestRedraw(before, scale);
        boost::shared_ptr<CEventNotifier> notifier = CEventNotifier::Instance();
        notifier->m_OnToolRotate(static_cast<IAnnotation4Base*>(this), angle);
    } else if (m_bMoving) {
        const tagRECT before = get_RedrawRect(false, scale);
        const float left = point.X - m_ptGrab.X;
        const float top = point.Y - m_ptGrab.Y;
        CAnnotationBase::put_RawPosition(left, top, left + m_rcBounds.Width, top + m_rcBounds.Height, false);
        // If either coordinate of the animation origin is set, both follow the move; an unset
        // origin stays unset.
        if (m_fAnimationOriginX != UnsetCoordinate || m_fAnimationOriginY != UnsetCoordinate) {
            m_fAnimationOriginX = left;
            m_fAnimationOriginY = top;
        }
        RequestRedraw(before, scale);
    } else {
        const PointF q = ToRulerUnits(point);
        // Undoes the offset stored on button down. Should wanted not be a number, std::max returns
        // its first argument and the ruler falls to the minimum length.
        const float wanted = q.X + m_ptGrab.X - 20.0f;
        // Never shorter than the stretch minimum, nor longer than the
        // longest ruler a page may hold.
        float L = std::max(MinStretchWidth, wanted);
        if (!(L <= float(MaxLogicalWidth)))
            L = float(MaxLogicalWidth);
        const tagRECT before = get_RedrawRect(false, scale);
        m_fLogicalWidth = L;
        // Uses the ratio saved on button down, so the spacing of the ticks does not drift during
        // the stretch: at 0.5 units per page unit, L = 480 makes the ruler 500 / 0.5 = 1000 wide.
        const float width = (L + 20.0f) / m_fUnitsPerPixel;
        CAnnotationBase::put_RawPosition(
            m_rcBounds.X, m_rcBounds.Y, m_rcBounds.X + width, m_rcBounds.Y + m_rcBounds.Height, true);
        RequestRedraw(before, scale);
        boost::shared_ptr<CEventNotifier> notifier = CEventNotifier::Instance();
        notifier->m_OnToolResize(static_cast<IAnnotation4Base*>(this), m_rcBounds.Width, m_rcBounds.Height);
    }
    return S_OK;
}

HRESULT CoAnnotationRuler::OnLButtonUp(unsigned int flags, PointF point, float scale)
{
    // Asked for while the flags are still set, because AdjustResizeRectToConnectionRect enlarges
    // its rectangle just as long as m_bDragging holds. m_bConstraining is not touched here;
    // ConstrainPointEnd clears it.
    RequestRedraw();
    m_bRotating = m_bInteracting = m_bDragging = m_bMoving = m_bDrawingTool = false;
    return S_OK;
}

// False means that a cursor was set; true leaves the choice to the caller, when there is no
// provider or the point is off the ruler.
bool CoAnnotationRuler::SetCursor(tagPOINT point, float scale)
{
    const boost::shared_ptr<IAnnotationResource> provider = pAnnotationResource_G;
    if (!provider)
        return true;
    const PointF q = ToRulerUnits(PointF(float(point.x), float(point.y)));
    if (!(q.X >= 0 && q.X <= m_fLogicalWidth + 20.0f && q.Y >= 0 && q.Y <= 80))
        return true;
    if (m_bInteracting && m_bRotating) {
        provider->SetToolCursor(16);
        return false;
    }
    if (m_bInteracting && !m_bDragging) {
        provider->SetToolCursor(0);
        return false;
    }
    int cursor = 0;
    if (q.X > m_fLogicalWidth) {
        // Sectors of 22.5 degrees, a full turn choosing like none.
        int sector = InkStrokeSupport::WholeInt32(double(m_fRotation) / 22.5) % 16;
        // The remainder of a negative number is negative in C++: -45 degrees gives -2, which
        // becomes sector 14.
        if (sector < 0)
            sector += 16;
        // Entries eight apart are equal, since a half turn leaves the stretch axis as it was: 135
        // degrees is sector 6 and -45 is sector 14, and both give 23.
        static const int kRulerResizeCursors[16]
            = { 18, 15, 15, 19, 19, 23, 23, 18, 18, 15, 15, 19, 19, 23, 23, 18 };
        cursor = kRulerResizeCursors[sector];
    } else if (q.X <= 10 || InFlipButton(q)) {
        cursor = 0;
    } else if (InRotationGrip(q)) {
        cursor = 16;
    }
    provider->SetToolCursor(cursor);
    return false;
}

bool CoAnnotationRuler::OnKeyUp(unsigned int key, unsigned int flags)
{
    if (MeasuringToolSupport::TakeGripLayoutKey(key, m_nGripLayout))
        RequestRedraw();
    return true;
}

// Guiding

BOOL CoAnnotationRuler::StartConstrainPoint(PointF& point)
{
    m_bStrokeBegun = false;
    const PointF centre = GetCenterPoint();
    PointF unturned = point;
    UntransformAroundPoint(unturned, centre);
    m_ptStrokeStart = unturned;
    const RectF& r = m_rcBounds;
    if (!(unturned.X >= r.X && unturned.X <= r.X + r.Width))
        return 0;
    PointF q = unturned;
    SwitchToInternalUnits(q);
    bool top;
    if (m_nGripLayout == 3) {
        if (q.Y > -10 && q.Y < 7)
            top = true;
        else if (q.Y > 73 && q.Y < 90)
            top = false;
        else
            return 0;
    } else {
        if (unturned.Y >= r.Y - r.Height / 8.0f && unturned.Y <= r.Y + r.Height / 8.0f)
            top = true;
        else if (unturned.Y >= r.Y + 70.0f * r.Height / 80.0f && unturned.Y <= r.Y + 90.0f * r.Height / 80.0f)
            top = false;
        else
            return 0;
    }
    unturned.Y = top ? r.Y : r.Y + r.Height;
    TransformAroundPoint(unturned, centre);
    point = unturned;
    m_bConstraining = true;
    m_bTopEdge = top;
    return 1;
}

// Independent of a running stroke: the point goes to the top edge whichever edge is in m_bTopEdge,
// and is turned into whole coordinates. Points beyond either end are refused unchanged.
BOOL CoAnnotationRuler::ConstrainPoint(tagPOINT& point)
{
    const PointF centre = GetCenterPoint();
    PointF unturned(float(point.x), float(point.y));
    UntransformAroundPoint(unturned, centre);
    if (!(unturned.X >= m_rcBounds.X && unturned.X <= m_rcBounds.X + m_rcBounds.Width))
        return 0;
    unturned.Y = m_rcBounds.Y;
    TransformAroundPoint(unturned, centre);
    point.x = InkStrokeSupport::WholeInt32(double(unturned.X));
    point.y = InkStrokeSupport::WholeInt32(double(unturned.Y));
    return 1;
}

BOOL CoAnnotationRuler::ConstrainPoint(PointF& point)
{
    if (!m_bConstraining) {
        // A stroke that started a drag drives it.
        OnMouseMove(1, point, 1.0f);
        return 1;
    }
    PointF unturned = point;
    UntransformAroundPoint(unturned, GetCenterPoint());
    if (!m_bStrokeBegun) {
        // The first point of a stroke drops a turn left over from before, so a set m_bRotating at
        // later points means that turning began during the stroke.
        m_bRotating = false;
        m_bStrokeBegun = true;
    } else if (m_bRotating) {
        // Another pointer turns the ruler meanwhile: follow it unsnapped,
        // and keep the pen where the stroke began along the ruler.
        float angle = AngleFromZeroMark(point);
        if (std::isfinite(angle)) {
            // Unsnapped, but within 0..360 as a snapped angle is.
            angle = std::fmod(angle, 360.0f);
            // fmod keeps the sign of its first argument: -225 stays -225 and becomes 135 here.
            if (angle < 0)
                angle += 360.0f;
            const tagRECT before = get_RedrawRect(false, 1.0f);
            put_Rotation(angle, nullptr);
            RequestRedraw(before, 1.0f);
        }
        // The x comes from the start of the stroke and the y from the pen, unturned with the angle
        // before this step; the transform below already uses the new one.
        PointF held(m_ptStrokeStart.X, unturned.Y);
        TransformAroundPoint(held, GetCenterPoint());
        point = held;
        return 1;
    }
    // Only y is forced onto the edge. x is not limited, so a stroke that began on the ruler may
    // run on past its end.
    unturned.Y = m_bTopEdge ? m_rcBounds.Y : m_rcBounds.Y + m_rcBounds.Height;
    TransformAroundPoint(unturned, GetCenterPoint());
    point = unturned;
    return 1;
}

BOOL CoAnnotationRuler::ConstrainPointEnd(PointF& point)
{
    if (m_bConstraining) {
        // The last point has to be constrained while m_bConstraining is still set, or
        // ConstrainPoint would treat it as a drag.
        ConstrainPoint(point);
        m_bConstraining = false;
    } else {
        OnLButtonUp(1, point, 1.0f);
    }
    return 1;
}

CComPtr<IAnnotation4Base> CoAnnotationRuler::CreateAnnotation(PointF& point, IAnnotation4Base* drawingTool,
    tagINTERACTION_TYPE& interaction, CURSORACTION& cursorAction)
{
    m_bDrawingTool = drawingTool != nullptr;
    // Works on a copy, so the caller's point stays as it was.
    PointF unturned = point;
    UntransformAroundPoint(unturned, GetCenterPoint());
    if (InConstraintBand(unturned))
        m_bConstraining = m_bDrawingTool;
    // Without a drawing tool, or when the stroke is to follow an edge, no new annotation is
    // offered and the result is null.
    if (!m_bDrawingTool || m_bConstraining)
        return CComPtr<IAnnotation4Base>();

    return MeasuringToolSupport::HalfTurnArc(0, 0, 0, 0, m_pTempFileManager);
}
