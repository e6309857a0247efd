/*
 * Provides a triangular set square that can be moved, resized and turned, and that guides strokes
 * along its three edges. Page points are first turned back around the middle of the hypotenuse and
 * then scaled to a fixed space 440 wide and 220 high, with that middle as origin and v pointing
 * up, so the zones fit any size. A press chooses the kind of drag and records where it began,
 * moves work from that record, and release clears it. A guided stroke keeps the edge picked at its
 * start; strokes that are not being guided are passed to the drag methods.
 */
#include "CoAnnotationGeodreieck.h"

#include "CBoolProp.h"
#include "CEventNotifier.h"
#include "CLongProp.h"
#include "CSnap.h"
#include "CXMLElementReader.h"
#include "IAnnotationResource.h"
#include "IORVANXMLWriter.h"
#include "IRedrawAdvise.h"
#include "InkStrokeSupport.h"
#include "MeasuringToolSupport.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Degrees in one radian, 180 divided by pi, as atan answers in radians.
constexpr float kGeodreieckDegrees = 57.295776f;
// Squared set-square radii of the inner disc and of the ring's outer edge.
constexpr float kGeodreieckDisc = 12544.0f;
// The radii are 112 and 131 units. Comparing squares spares the hit tests a square root.
constexpr float kGeodreieckRing = 17161.0f;

const CAtlString XMLDescriptionGeodreieckX = L"Set square's pointx attribute, the left of its rectangle.";
const CAtlString XMLDescriptionGeodreieckY = L"Set square's pointy attribute, the top of its rectangle.";
const CAtlString XMLDescriptionGeodreieckWidth
    = L"Set square's width attribute, the length of its hypotenuse.";
const CAtlString XMLDescriptionGeodreieckHeight = L"Set square's height attribute, half its width.";

// Under the two legs (the line v = 220 - |u|), whatever v's sign.
bool GeodreieckUnderLegs(const PointF& q)
{
    return q.Y <= 220.0f - std::fabs(q.X);
}

// The angle of p seen from c in degrees, a half turn less left of c.
float GeodreieckAngleFrom(PointF c, PointF p)
{
    // The arctangent covers only half a turn, so points to the left are moved on by another half:
    // from (0, 0) the point (-1, 1) gives -45 and then -225, the same direction as 135. A point
    // straight above or below divides by zero, which yields an infinity and so 90 degrees either
    // way.
    const float a = std::atan((p.Y - c.Y) / (p.X - c.X)) * kGeodreieckDegrees;
    return p.X - c.X < 0 ? a - 180.0f : a;
}

} // namespace

// Here y runs down, so the apex is at -220, whereas SwitchToInternalUnits puts it at v = 220. The
// six clip points follow the two legs outward and return along a triangle 12 units smaller, which
// encloses a band along the legs.
const PointF CoAnnotationGeodreieck::m_ptsOutline[3] = { PointF(-220, 0), PointF(0, -220), PointF(220, 0) };
const PointF CoAnnotationGeodreieck::m_ptsClip[6]
    = { PointF(-220, 0), PointF(0, -220), PointF(220, 0), PointF(208, 0), PointF(0, -208), PointF(-208, 0) };

CoAnnotationGeodreieck::CoAnnotationGeodreieck(ITempFileManager* workingSet, bool semiCircle)
    : CMeasuringTool(workingSet)
    , m_bSemiCircle(semiCircle)
{
    // The arguments are left, top, right and bottom. The height is half the width, a shape that
    // resizing keeps.
    CAnnotationBase::put_RawPosition(0, 0, 440, 220, true);
    m_bFlag15 = true;
    m_bFlag153 = false;
    m_bFlag154 = false;
}

CoAnnotationGeodreieck::~CoAnnotationGeodreieck() = default;

CComPtr<IAnnotation4Base> CoAnnotationGeodreieck::CreateInstance(
    ITempFileManager* workingSet, bool semiCircle)
{
    return MeasuringToolSupport::Make<CoAnnotationGeodreieck>(workingSet, semiCircle);
}

CComPtr<IAnnotation4Base> CoAnnotationGeodreieck::CreateDefaultInstance(ITempFileManager* workingSet)
{
    return CreateInstance(workingSet, true);
}

HRESULT CoAnnotationGeodreieck::PutProperty(const CAnnProp& property)
{
    HRESULT host = S_OK;
    // The helper tells whether the property was a host value. Only then is its result returned;
    // anything else goes to the base class.
    if (MeasuringToolSupport::PutHostValue(property, m_nHostValue1, m_nHostValue2, host))
        return host;
    return CAnnotationBase::PutProperty(property);
}

HRESULT CoAnnotationGeodreieck::GetProperty(CAnnProp* property)
{
    using namespace InkStrokeSupport;
    if (!property)
        return E_POINTER;
    HRESULT host = S_OK;
    if (MeasuringToolSupport::GetHostValue(property, m_nHostValue1, m_nHostValue2, host))
        return host;
    switch (int(property->m_ID)) {
    // Answered from the member; PutProperty has no case for it and passes it to the base class.
    case 116:
        return GetRecord<CBoolProp>(property, m_bSemiCircle);
    default:
        return CAnnotationBase::GetProperty(property);
    }
}

// XML

HRESULT CoAnnotationGeodreieck::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    // The link's end needs its start, or a web page gets a lone "</a>".
    WriteStartLinkTagIfNeeded(flavour, writer, index);
    writer->startElement("geodreieck");
    MeasuringToolSupport::WriteGeometry(writer, m_rcBounds);
    // The result is held back until the element and the link are closed, so a failure still leaves
    // balanced tags.
    const HRESULT result = AddAttributes(flavour, writer);
    writer->endElement("geodreieck");
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    return FAILED(result) ? result : S_OK;
}

HRESULT CoAnnotationGeodreieck::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    CAnnotationBase::LoadFromXML(element);
    const CAtlString* const descriptions[4] = { &XMLDescriptionGeodreieckX, &XMLDescriptionGeodreieckY,
        &XMLDescriptionGeodreieckWidth, &XMLDescriptionGeodreieckHeight };
    float edges[4] = { 0, 0, 0, 0 };
    // The edges come back as left, top, right and bottom, in the order put_RawPosition takes them.
    // If reading fails, that call is not made.
    const HRESULT result = MeasuringToolSupport::ReadGeometry(element, descriptions, edges);
    if (FAILED(result))
        return result;
    return put_RawPosition(edges[0], edges[1], edges[2], edges[3], true);
}

// Geometry

PointF CoAnnotationGeodreieck::GetCenterPoint()
{
    // This is the middle of the lower side, the hypotenuse, and not the middle of the rectangle.
    // Turning, guiding and hit testing all pivot on it.
    return PointF(m_rcBounds.X + m_rcBounds.Width / 2, m_rcBounds.Y + m_rcBounds.Height);
}

void CoAnnotationGeodreieck::SwitchToInternalUnits(PointF& point)
{
    // Expects a point already turned back and a rectangle whose sides are not 0. With a rectangle
    // of 880 by 440 at the origin, page point (440, 440) becomes (0, 0) and (440, 0) becomes (0,
    // 220).
    const float u = (point.X - m_rcBounds.X) * 440.0f / m_rcBounds.Width - 220.0f;
    const float v = 220.0f - (point.Y - m_rcBounds.Y) * 220.0f / m_rcBounds.Height;
    point = PointF(u, v);
}

PointF CoAnnotationGeodreieck::ToSetSquareUnits(PointF page)
{
    // The turn must be undone first, because the scaling measures from the unturned rectangle.
    UntransformAroundPoint(page, GetCenterPoint());
    SwitchToInternalUnits(page);
    return page;
}

PointF CoAnnotationGeodreieck::GetContextButtonLocation(float scale)
{
    // 94 units below the apex is v = 126, which lies in the ring between radius 112 and 131. The
    // place is given without the tool's rotation.
    return PointF(m_rcBounds.X + m_rcBounds.Width / 2, m_rcBounds.Y + 94.0f * m_rcBounds.Height / 220.0f);
}

void CoAnnotationGeodreieck::AdjustResizeRectToConnectionRect(RectF& rect, float scale)
{
    // Adds a strip of 30 units below the hypotenuse while the tool is being turned; at a width of
    // 880 that is 60 on the page.
    if (m_bDragging && m_bRotating)
        rect.Height += 30.0f * m_rcBounds.Width / 440.0f;
}

unsigned int CoAnnotationGeodreieck::GesturesWanted(PointF point, float scale)
{
    const PointF q = ToSetSquareUnits(point);
    return q.X * q.X + q.Y * q.Y <= kGeodreieckDisc ? 8u : 0u;
}

// Hit tests

HITTEST CoAnnotationGeodreieck::HitTestBody(PointF point, float scale, unsigned long long mask)
{
    // The point is scaled but not turned back, so callers must pass one that already has the
    // rotation removed.
    SwitchToInternalUnits(point);
    if (point.Y <= 0)
        return HITTEST_NONE;
    const float r2 = point.X * point.X + point.Y * point.Y;
    if (r2 <= kGeodreieckDisc)
        return HITTEST_BODY;
    // The legs come no closer to the origin than about 155 units, so the whole ring lies inside
    // the triangle and needs no test against them. A set lock bit makes the zone count as body;
    // the same bits stop resizing and turning in OnLButtonDown.
    if (r2 <= kGeodreieckRing)
        return (m_nLockFlags & 0x4) ? HITTEST_BODY : HITTEST(0x200);
    if (!GeodreieckUnderLegs(point))
        return HITTEST_NONE;
    return (m_nLockFlags & 0x8) ? HITTEST_BODY : HITTEST(0x200);
}

HITTEST CoAnnotationGeodreieck::HitTestContrainableArea(PointF point, float scale, unsigned long long mask)
{
    SwitchToInternalUnits(point);
    const float u = point.X;
    const float v = point.Y;
    HITTEST found = HITTEST_NONE;
    // The strip of 10 units along the hypotenuse is tested first and so wins over the disc: (0, 5)
    // is an edge, (0, 50) is body. Beyond the disc the area reaches 7 units past the legs, since
    // 227 is 220 plus 7.
    if (v > 0) {
        if (v < 10 && std::fabs(u) <= 220)
            found = HITTEST_CONSTRAINABLE_AREA;
        else if (u * u + v * v <= kGeodreieckDisc)
            found = HITTEST_CONSTRAINABLE_BODY;
        else if (v <= 227.0f - std::fabs(u))
            found = HITTEST_CONSTRAINABLE_AREA;
    } else if (v > -10 && std::fabs(u) <= 220) {
        found = HITTEST_CONSTRAINABLE_AREA;
    }
    // A zone the caller did not ask for in the mask is reported as no hit.
    return (found & mask) ? found : HITTEST_NONE;
}

// Host callbacks

void CoAnnotationGeodreieck::RequestRedraw(const tagRECT& before)
{
    // The old and the new rectangle are joined, so the place the tool has left is repainted as
    // well.
    if (m_pRedrawAdvise)
        m_pRedrawAdvise->RequestRedraw(MeasuringToolSupport::RectUnion(before, get_RedrawRect(false, 1.0f)));
}

// Pointer and keys

bool CoAnnotationGeodreieck::OnLButtonDown(const boost::shared_ptr<GXGraphicsContext>& context, PointF point,
    unsigned int flags, float scale, CURSORACTION& cursorAction, tagINTERACTION_TYPE& interaction)
{
    m_bConstraining = false;
    m_ptGrab = point;
    PointF unturned = point;
    // True is returned when the press is not taken, false once a drag has begun. The zones run
    // outward from the centre: disc for moving, ring for resizing, and the rest under the legs for
    // turning.
    const PointF centre = GetCenterPoint();
    UntransformAroundPoint(unturned, centre);
    PointF q = unturned;
    SwitchToInternalUnits(q);
    const float r2 = q.X * q.X + q.Y * q.Y;
    if (r2 <= kGeodreieckDisc) {
        m_bDragging = m_bMoving = m_bInteracting = true;
        m_bRotating = false;
        // For a move the grab point is kept as an offset from the rectangle's corner, so the tool
        // does not jump to the pointer.
        m_ptGrab = PointF(point.X - m_rcBounds.X, point.Y - m_rcBounds.Y);
        cursorAction = CURSORACTION_CAPTURE;
        interaction = INTERACTION_MOVE;
        return false;
    }
    // Measured on the point with the rotation removed, which lets OnMouseMove compute the full
    // rotation and not a change to it.
    m_fGrabAngle = GeodreieckAngleFrom(centre, unturned);
    if (r2 <= kGeodreieckRing) {
        if (m_nLockFlags & 0x4)
            return true;
        m_bDragging = m_bInteracting = true;
        m_bRotating = m_bMoving = false;
        interaction = INTERACTION_RESIZE;
    } else {
        if (!GeodreieckUnderLegs(q) || (m_nLockFlags & 0x8))
            return true;
        m_bDragging = m_bRotating = m_bInteracting = true;
        m_bMoving = false;
        interaction = INTERACTION_ROTATE;
    }
    cursorAction = CURSORACTION_CAPTURE;
    // Resizing needs the centre and the distance in tool units as they were at the press, since
    // both the rectangle and its scale change during the drag.
    m_ptCentreAtPress = centre;
    m_fGrabRadius = std::sqrt(r2);
    RequestRedraw();
    return false;
}

HRESULT CoAnnotationGeodreieck::OnMouseMove(unsigned int flags, PointF point, float scale)
{
    if (!m_bDragging)
        return S_OK;
    // Taken before the tool changes, as the redraw needs the old place too.
    const tagRECT before = get_RedrawRect(false, 1.0f);
    if (m_bRotating) {
        // Subtracting the unturned grab angle gives the new rotation itself: a tool turned by 30
        // and grabbed at 20 has the pointer at 50, and 50 less 20 is 30, so it does not jump.
        const float angle = SnapAngle(GeodreieckAngleFrom(GetCenterPoint(), point) - m_fGrabAngle);
        put_Rotation(angle, nullptr);
        RequestRedraw(before);
        boost::shared_ptr<CEventNotifier> notifier = CEventNotifier::Instance();
        notifier->m_OnToolRotate(static_cast<IAnnotation4Base*>(this), angle);
    } else if (m_bMoving) {
        const float left = point.X - m_ptGrab.X;
        const float top = point.Y - m_ptGrab.Y;
        CAnnotationBase::put_RawPosition(left, top, left + m_rcBounds.Width, top + m_rcBounds.Height, true);
        RequestRedraw(before);
    } else {
        const PointF q = ToSetSquareUnits(point);
        const float r = std::sqrt(q.X * q.X + q.Y * q.Y);
        // The product of width and r depends only on the pointer's distance on the page. Grabbed
        // at r = 120 with width 440, a pointer twice as far out gives 880; a further event at that
        // place measures r = 120 at width 880 and gives 880 again.
        float width = m_rcBounds.Width * r / m_fGrabRadius;
        float height = width * 220.0f / 440.0f;
        // Written as a negation so that a width that is not a number also falls back to the
        // smallest size, 60 by 30.
        if (!(width >= 60)) {
            width = 60;
            height = 30;
        }
        // The midpoint of the hypotenuse stays where it was pressed.
        const float left = m_ptCentreAtPress.X - width / 2;
        // Half the width equals the height, so the lower side stays on the pressed centre.
        const float top = m_ptCentreAtPress.Y - width / 2;
        CAnnotationBase::put_RawPosition(left, top, left + width, top + height, true);
        RequestRedraw(before);
        boost::shared_ptr<CEventNotifier> notifier = CEventNotifier::Instance();
        notifier->m_OnToolResize(static_cast<IAnnotation4Base*>(this), width, height);
    }
    return S_OK;
}

HRESULT CoAnnotationGeodreieck::OnLButtonUp(unsigned int flags, PointF point, float scale)
{
    if (!m_bInteracting)
        return S_OK;
    // Comes before the flags are cleared, because AdjustResizeRectToConnectionRect adds its strip
    // only while they are set.
    RequestRedraw();
    m_bDrawingTool = m_bConstraining = m_bDragging = m_bRotating = m_bMoving = m_bInteracting = false;
    return S_OK;
}

bool CoAnnotationGeodreieck::SetCursor(tagPOINT point, float scale)
{
    const boost::shared_ptr<IAnnotationResource> provider = pAnnotationResource_G;
    if (!provider)
        return true;
    // During a turn the cursor stays the same wherever the pointer goes, even over another zone.
    if (m_bDragging && m_bRotating) {
        provider->SetToolCursor(16);
        return false;
    }
    const PointF page(float(point.x), float(point.y));
    const PointF q = ToSetSquareUnits(page);
    const float r2 = q.X * q.X + q.Y * q.Y;
    // Over the disc no tool cursor is set.
    if (r2 <= kGeodreieckDisc)
        return false;
    if (r2 > kGeodreieckRing) {
        provider->SetToolCursor(16);
        return false;
    }
    provider->SetToolCursor(MeasuringToolSupport::ResizeCursorToward(page, GetCenterPoint()));
    return false;
}

bool CoAnnotationGeodreieck::OnKeyUp(unsigned int key, unsigned int flags)
{
    if (MeasuringToolSupport::TakeGripLayoutKey(key, m_nGripLayout))
        RequestRedraw();
    return true;
}

// Guiding

PointF CoAnnotationGeodreieck::GuideOntoEdge(PointF page, int edge)
{
    // Keeps u and moves the point straight up or down in tool space onto edge 0 (hypotenuse), 1
    // (left leg) or 2 (right leg). On the left leg u = -110 lands at half the height. As u is not
    // limited, a stroke that passes a corner continues along the extended line.
    const PointF centre = GetCenterPoint();
    PointF unturned = page;
    UntransformAroundPoint(unturned, centre);
    const float u = (unturned.X - m_rcBounds.X) * 440.0f / m_rcBounds.Width - 220.0f;
    if (edge == 0)
        unturned.Y = m_rcBounds.Y + m_rcBounds.Height;
    else if (edge == 1)
        unturned.Y = m_rcBounds.Y + m_rcBounds.Height * -u / 220.0f;
    else
        unturned.Y = m_rcBounds.Y + m_rcBounds.Height * u / 220.0f;
    TransformAroundPoint(unturned, centre);
    return unturned;
}

BOOL CoAnnotationGeodreieck::StartConstrainPoint(PointF& point)
{
    const PointF q = ToSetSquareUnits(point);
    const float u = q.X;
    const float v = q.Y;
    // The negated form also turns away a u that is not a number.
    if (!(u >= -220 && u <= 220))
        return 0;
    int edge;
    // The hypotenuse reaches 10 units to either side and each leg 7: at u = -100 the left leg
    // takes v above 113 up to 127. Near the sharp corners the bands overlap and the hypotenuse
    // wins.
    if (v > -10 && v < 10)
        edge = 0;
    else if (u < 0 && u + 213 < v && v <= u + 227)
        edge = 1;
    else if (u >= 0 && 213 - u < v && v <= 227 - u)
        edge = 2;
    else
        return 0;
    point = GuideOntoEdge(point, edge);
    m_bConstraining = true;
    // The edge is kept for the whole stroke, so it does not switch to another one at a corner.
    m_nEdge = edge;
    return 1;
}

BOOL CoAnnotationGeodreieck::ConstrainPoint(PointF& point)
{
    if (!m_bConstraining) {
        // A stroke that started a drag drives it.
        OnMouseMove(1, point, 1.0f);
        return 1;
    }
    // Uses the edge chosen at the start, however far the pointer has since moved from it.
    point = GuideOntoEdge(point, m_nEdge);
    return 1;
}

BOOL CoAnnotationGeodreieck::ConstrainPointEnd(PointF& point)
{
    if (m_bConstraining) {
        point = GuideOntoEdge(point, m_nEdge);
        m_bConstraining = false;
    } else {
        // Without guiding, the end of the stroke counts as the release of the drag.
        OnLButtonUp(1, point, 1.0f);
    }
    return 1;
}

CComPtr<IAnnotation4Base> CoAnnotationGeodreieck::CreateAnnotation(PointF& point,
    IAnnotation4Base* drawingTool, tagINTERACTION_TYPE& interaction, CURSORACTION& cursorAction)
{
    m_bDrawingTool = drawingTool != nullptr;
    interaction = INTERACTION_NONE;
    const PointF q = ToSetSquareUnits(point);
    const float u = q.X;
    const float v = q.Y;
    // The same bands as in StartConstrainPoint. A drawing tool that starts in one of them is to be
    // guided along the edge, so null is returned and no arc is made.
    const bool hypotenuse = v > -10 && v < 10;
    const bool leftLeg = u < 0 && u + 213 < v && v <= u + 227;
    const bool rightLeg = u >= 0 && 213 - u < v && v <= 227 - u;
    if (hypotenuse || leftLeg || rightLeg)
        m_bConstraining = m_bDrawingTool;
    if (!m_bDrawingTool || m_bConstraining)
        return CComPtr<IAnnotation4Base>();

    // Away from the edges a drawing tool gets a half-turn arc that takes its line from that tool.
    // A null arc is passed on to the caller.
    CComPtr<IAnnotation4Base> arc = MeasuringToolSupport::HalfTurnArc(
        double(m_rcBounds.X), double(m_rcBounds.Y), 0, 0, m_pTempFileManager);
    if (arc)
        MeasuringToolSupport::TakeDrawingToolLine(arc, drawingTool, m_bSemiCircle);
    return arc;
}
