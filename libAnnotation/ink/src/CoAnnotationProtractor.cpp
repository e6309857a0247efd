/*
 * Handles a protractor that can be a full circle or a semicircle with a base strip: its
 * properties, XML, hit tests and pointer input. Most tests convert a page point by undoing the
 * rotation about the centre and then scaling to units in which the circle has radius 200 and y
 * points up. The distance from the centre then selects the part: window, resize ring, turning
 * ring, or the ray handles and eject arrow outside. OnLButtonDown turns that choice into flags,
 * OnMouseMove acts on them, and OnLButtonUp finishes and clears them. Lock bits 0x4, 0x8 and 0x10
 * switch off resizing, turning and the shape button.
 */
#include "CoAnnotationProtractor.h"

#include "CBoolProp.h"
#include "CEventNotifier.h"
#include "CLongProp.h"
#include "COrvanGeometry.h"
#include "CSnap.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "GXMatrix.h"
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

// Degrees in one radian.
constexpr float kProtractorDegrees = 57.29578f;
// Squared radii: the window, the inner ring's outer edge, the circle, and
// the end of the rim band a drawing tool may start on.
constexpr float kProtractorWindow = 16384.0f;
// The radius 160, squared so that tests can compare u * u + v * v without taking a root. The
// others are 128 for the window, 200 for the circle and 210 for the rim band.
constexpr float kProtractorInnerRing = 25600.0f;
constexpr float kProtractorCircle = 40000.0f;
constexpr float kProtractorRimBand = 44100.0f;

const CAtlString XMLDescriptionProtractorX = L"Protractor's pointx attribute, the left of its rectangle.";
const CAtlString XMLDescriptionProtractorY = L"Protractor's pointy attribute, the top of its rectangle.";
const CAtlString XMLDescriptionProtractorWidth = L"Protractor's width attribute, the diameter of its circle.";
const CAtlString XMLDescriptionProtractorHeight
    = L"Protractor's height attribute, 216/400 of the width for a semicircle, the width for a full circle.";
const CAtlString XMLDescriptionProtractorSemiCircle
    = L"Protractor's semi-circle attribute, 1 for a semicircle with a base strip, 0 for a full circle.";

// The angle of p seen from c in degrees, a half turn less left of c.
float ProtractorAngleFrom(PointF c, PointF p)
{
    // The result runs from -270 to 90, with y down. From (0, 0), the point (-10, -10) gives 45 -
    // 180 = -135. The jump of a full turn lies straight below the centre, not at the left as with
    // atan2. Straight above or below, the division gives an infinity and atan a clean quarter
    // turn; on the centre itself it is 0 / 0 and the result is NaN, which callers have to catch.
    const float a = std::atan((p.Y - c.Y) / (p.X - c.X)) * kProtractorDegrees;
    return p.X - c.X < 0 ? a - 180.0f : a;
}

} // namespace

const uint32_t CoAnnotationProtractor::m_RadialGradientColors[4]
    = { 0x40C0C0FFu, 0x504040FFu, 0x500000FFu, 0x200000FFu };
// The middle stops are 0.001 apart, which makes the colour change there a sharp edge.
const float CoAnnotationProtractor::m_RadialGradientStops[4] = { 0.0f, 0.36f, 0.361f, 1.0f };
const PointF CoAnnotationProtractor::m_ptsUglyArrow[7] = { PointF(0, 0), PointF(3, -11), PointF(15, -12),
    PointF(17, -20), PointF(30, -2.5f), PointF(10.5f, 10.5f), PointF(12, 4) };
const PointF CoAnnotationProtractor::m_ptsUglyArrow2[4]
    = { PointF(30, -2.5f), PointF(10.5f, 10.5f), PointF(13, 13), PointF(32.5f, 1) };

CoAnnotationProtractor::CoAnnotationProtractor(ITempFileManager* workingSet, bool semiCircle)
    : CMeasuringTool(workingSet)
    , m_bSemiCircle(semiCircle)
{
    // A semicircle is 200 units of radius plus a base strip of 16, hence 216 high for a width of
    // 400.
    CAnnotationBase::put_RawPosition(0, 0, 400, semiCircle ? 216.0f : 400.0f, true);
    m_bFlag15 = true;
    m_bFlag153 = false;
    m_bFlag154 = false;
}

CoAnnotationProtractor::~CoAnnotationProtractor() = default;

CComPtr<IAnnotation4Base> CoAnnotationProtractor::CreateInstance(
    ITempFileManager* workingSet, bool semiCircle)
{
    return MeasuringToolSupport::Make<CoAnnotationProtractor>(workingSet, semiCircle);
}

CComPtr<IAnnotation4Base> CoAnnotationProtractor::CreateDefaultInstance(ITempFileManager* workingSet)
{
    return CreateInstance(workingSet, true);
}

// Properties

HRESULT CoAnnotationProtractor::PutProperty(const CAnnProp& property)
{
    HRESULT host = S_OK;
    // The host's own values are looked at first; when one of them is meant, host already holds the
    // answer.
    if (MeasuringToolSupport::PutHostValue(property, m_nHostValue1, m_nHostValue2, host))
        return host;
    using namespace InkStrokeSupport;
    switch (int(property.m_ID)) {
    case 116: {
        bool semi;
        if (const CBoolProp* b = RecordAs<CBoolProp>(property))
            semi = b->m_Value;
        else if (const CLongProp* l = RecordAs<CLongProp>(property))
            semi = l->m_Value != 0;
        else
            return E_INVALIDARG;
        // Toggling only on a real change keeps a repeated put from altering the shape.
        if (semi != m_bSemiCircle)
            Toggle();
        return S_OK;
    }
    default:
        return CAnnotationBase::PutProperty(property);
    }
}

HRESULT CoAnnotationProtractor::GetProperty(CAnnProp* property)
{
    using namespace InkStrokeSupport;
    if (!property)
        return E_POINTER;
    HRESULT host = S_OK;
    if (MeasuringToolSupport::GetHostValue(property, m_nHostValue1, m_nHostValue2, host))
        return host;
    switch (int(property->m_ID)) {
    case 116:
        // The caller's record type decides the form of the answer: a long gets 1 or 0, and other
        // records go the way of the bool.
        if (RecordAs<CLongProp>(property))
            return GetRecord<CLongProp>(property, int64_t(m_bSemiCircle ? 1 : 0));
        return GetRecord<CBoolProp>(property, m_bSemiCircle);
    default:
        return CAnnotationBase::GetProperty(property);
    }
}

// XML

HRESULT CoAnnotationProtractor::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    // The link's end needs its start, or a web page gets a lone "</a>".
    WriteStartLinkTagIfNeeded(flavour, writer, index);
    writer->startElement("protractor");
    MeasuringToolSupport::WriteGeometry(writer, m_rcBounds);
    writer->WriteBOOLAttribute("semi-circle", m_bSemiCircle);
    // The result is held until the element and the link are closed, so a failure still leaves the
    // tags balanced.
    const HRESULT result = AddAttributes(flavour, writer);
    writer->endElement("protractor");
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    return FAILED(result) ? result : S_OK;
}

HRESULT CoAnnotationProtractor::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    CAnnotationBase::LoadFromXML(element);
    // A file without the attribute loads as a semicircle.
    bool semi = true;
    CXMLElementReader::GetBOOLAttributeFromNode(
        element, "semi-circle", &semi, XMLDescriptionProtractorSemiCircle);
    const CAtlString* const descriptions[4] = { &XMLDescriptionProtractorX, &XMLDescriptionProtractorY,
        &XMLDescriptionProtractorWidth, &XMLDescriptionProtractorHeight };
    float edges[4] = { 0, 0, 0, 0 };
    const HRESULT result = MeasuringToolSupport::ReadGeometry(element, descriptions, edges);
    if (FAILED(result))
        return result;
    // Set after the geometry has been read, so that a failed read leaves the old shape in place.
    m_bSemiCircle = semi;
    return put_RawPosition(edges[0], edges[1], edges[2], edges[3], true);
}

// Geometry

PointF CoAnnotationProtractor::GetCenterPoint()
{
    // The centre of the circle, not of the rectangle: the base strip lies below it. Bounds of 400
    // by 216 at (0, 0) give (200, 200). This is also the pivot of the rotation, so hit tests and
    // drags depend on it.
    if (m_bSemiCircle)
        return PointF(
            m_rcBounds.X + m_rcBounds.Width / 2, m_rcBounds.Y + 200.0f * m_rcBounds.Height / 216.0f);
    return PointF(m_rcBounds.X + m_rcBounds.Width / 2, m_rcBounds.Y + m_rcBounds.Height / 2);
}

PointF CoAnnotationProtractor::GetContextButtonLocation(float scale)
{
    return PointF(
        m_rcBounds.X + m_rcBounds.Width / 2, m_rcBounds.Y + 74.0f * m_rcBounds.Height / UnitsHigh());
}

void CoAnnotationProtractor::SwitchToInternalUnits(PointF& point)
{
    // Takes a point whose rotation has already been undone, and needs bounds with a width and
    // height other than zero. With bounds of 800 by 432 at (100, 50), the point (500, 450) becomes
    // (0, 0). UnitsHigh() has to match the shape, 216 or 400, for the centre to come out there.
    const float u = (point.X - m_rcBounds.X) * 400.0f / m_rcBounds.Width - 200.0f;
    const float v = 200.0f - (point.Y - m_rcBounds.Y) * UnitsHigh() / m_rcBounds.Height;
    point = PointF(u, v);
}

PointF CoAnnotationProtractor::ToProtractorUnits(PointF page)
{
    // Has to come first, because the pivot is in page coordinates.
    UntransformAroundPoint(page, GetCenterPoint());
    SwitchToInternalUnits(page);
    return page;
}

bool CoAnnotationProtractor::InShapeButton(const PointF& q) const
{
    // A disc of radius 10 about (-100, 0). It straddles the base line, so its lower half lies in
    // the semicircle's base strip and callers test it before they look at the sign of y.
    const float du = q.X + 100.0f;
    return du * du + q.Y * q.Y <= 100.0f;
}

int CoAnnotationProtractor::RayHandleAt(const PointF& q) const
{
    // The handles sit 208 out along each ray; rays are drawn with y down.
    for (const int which : { 2, 1 }) {
        const float a = float(which == 2 ? m_nRayB : m_nRayA) / kProtractorDegrees;
        // Ray angles count with y down while q has y up, hence the plus sign in the next line: a
        // ray at -90 has its handle at (0, 208). A handle is hit within 8 units.
        const float du = q.X - 208.0f * std::cos(a);
        const float dv = q.Y + 208.0f * std::sin(a);
        if (du * du + dv * dv <= 64.0f)
            return which;
    }
    return 0;
}

bool CoAnnotationProtractor::HitTestEjectorArrow(PointF point)
{
    if (!RaysOffered())
        return false;
    COrvanGeometry::PointArray polygon;
    for (const PointF& p : m_ptsUglyArrow)
        polygon.Add(p);
    // The arrow's own origin sits at (205, -22), just right of the circle and below the base line.
    // Its outline has y down, so y is flipped on the way.
    return COrvanGeometry::IsPointInPolygon(&polygon, PointF(point.X - 205.0f, -point.Y - 22.0f), true);
}

bool CoAnnotationProtractor::PointerOnShapeButton(PointF page)
{
    UntransformAroundPoint(page, GetCenterPoint());
    // Written as a negated test, so that NaN coordinates are turned away as well.
    if (!(page.X >= m_rcBounds.X && page.X <= m_rcBounds.X + m_rcBounds.Width && page.Y >= m_rcBounds.Y
            && page.Y <= m_rcBounds.Y + m_rcBounds.Height))
        return false;
    SwitchToInternalUnits(page);
    return InShapeButton(page);
}

void CoAnnotationProtractor::Toggle()
{
    RequestRedraw();
    const float left = m_rcBounds.X;
    const float top = m_rcBounds.Y;
    const float width = m_rcBounds.Width;
    if (m_bSemiCircle) {
        m_bSemiCircle = false;
        // Left, top and width stay, and so does the centre: at a width of 800 the height goes from
        // 432 to 800, and both shapes have their centre 400 below the top. The tool does not jump,
        // even when rotated.
        CAnnotationBase::put_RawPosition(left, top, left + width, top + width, true);
    } else {
        m_bSemiCircle = true;
        CAnnotationBase::put_RawPosition(left, top, left + width, top + width * 216.0f / 400.0f, true);
        // A semicircle has nothing below its base line.
        if (m_nRayA > 0)
            m_nRayA = 0;
        if (m_nRayB > 0)
            m_nRayB = 0;
    }
    // Asked for before and after the change, because the two shapes cover different areas.
    RequestRedraw();
}

void CoAnnotationProtractor::AdjustBoundingRectToSelectionRect(RectF& rect, float scale)
{
    // Room for the full circle's preview, and for the handles and the eject
    // arrow.
    if (m_bTogglePressed && m_bSemiCircle)
        rect.Height *= 2;
    if (m_bRaysShown) {
        // Handles reach 208 + 8 = 216 units, 16 beyond the circle. The right side gets five times
        // that, 80 units, since the eject arrow extends to 237.5.
        const float a = 16.0f * m_rcBounds.Width / 400.0f;
        rect.X -= a;
        rect.Y -= a;
        rect.Height += 2 * a;
        rect.Width += 6 * a;
    }
}

unsigned int CoAnnotationProtractor::GesturesWanted(PointF point, float scale)
{
    const PointF q = ToProtractorUnits(point);
    if (!(q.X * q.X + q.Y * q.Y <= kProtractorWindow))
        return 0;
    // With lock bit 0x10 set the button is dead and its area answers like the rest of the window.
    if (InShapeButton(q))
        return (m_nLockFlags & 0x10) ? 2u : 0u;
    return 2;
}

// Hit tests

HITTEST CoAnnotationProtractor::HitTestBody(PointF point, float scale, unsigned long long mask)
{
    // Expects the point with the rotation already undone; this method only scales it.
    SwitchToInternalUnits(point);
    const float u = point.X;
    const float v = point.Y;
    const float r2 = u * u + v * v;
    if (r2 <= kProtractorWindow) {
        if (InShapeButton(point) && !(m_nLockFlags & 0x10))
            return HITTEST(0x200);
        if (!m_bSemiCircle || v > 0) {
            // A side effect that OnLButtonUp relies on: a release with this state counts as a
            // click on the body and toggles the rays, even when no press came through
            // OnLButtonDown.
            if (m_nClickState == ClickIdle)
                m_nClickState = HITTEST_BODY;
            return HITTEST_BODY;
        }
    } else if (!(r2 <= kProtractorCircle)) {
        if (!RaysOffered())
            return HITTEST_NONE;
        return (RayHandleAt(point) != 0 || HitTestEjectorArrow(point)) ? HITTEST(0x200) : HITTEST_NONE;
    } else if (!m_bSemiCircle || v > 0) {
        // A caller that did not ask for 0x200 gets the rings as plain body.
        if (!(mask & 0x200))
            return HITTEST_BODY;
        // Beyond 160 units is the turning ring with lock 0x8, inside it the resize ring with lock
        // 0x4. A locked ring falls back to plain body.
        if (r2 > kProtractorInnerRing)
            return (m_nLockFlags & 0x8) ? HITTEST_BODY : HITTEST(0x200);
        return (m_nLockFlags & 0x4) ? HITTEST_BODY : HITTEST(0x200);
    }
    // Reached below the base line of a semicircle, where just the strip of 16 units belongs to the
    // tool.
    if (m_bSemiCircle && v > -16 && v <= 0 && u >= -200 && u <= 200)
        return HITTEST_BODY;
    return HITTEST_NONE;
}

HITTEST CoAnnotationProtractor::HitTestContrainableArea(PointF point, float scale, unsigned long long mask)
{
    SwitchToInternalUnits(point);
    const float u = point.X;
    const float v = point.Y;
    const float r2 = u * u + v * v;
    HITTEST found = HITTEST_NONE;
    // Comes before the base line test, since half of the button lies below that line.
    if (InShapeButton(point)) {
        found = HITTEST_CONSTRAINABLE_AREA;
    } else if (m_bSemiCircle && v <= 0) {
        if (v > -16 && u >= -200 && u <= 200)
            found = HITTEST_CONSTRAINABLE_BODY;
    } else if (r2 <= kProtractorWindow) {
        // The area beyond the window runs 10 units past the circle's edge: (148, 148) has a
        // squared distance of 43808 and still counts, (150, 150) with 45000 does not.
        found = HITTEST_CONSTRAINABLE_BODY;
    } else if (r2 <= kProtractorRimBand) {
        found = HITTEST_CONSTRAINABLE_AREA;
    }
    return (found & mask) ? found : HITTEST_NONE;
}

// Host callbacks

void CoAnnotationProtractor::RequestRedraw(const tagRECT& before)
{
    // Both areas in one request, so the place the tool has left is repainted too. Callers must
    // take the old rectangle before they change anything.
    if (m_pRedrawAdvise)
        m_pRedrawAdvise->RequestRedraw(MeasuringToolSupport::RectUnion(before, get_RedrawRect(false, 1.0f)));
}

void CoAnnotationProtractor::ToggleRays()
{
    // The flag changes how far the selection rectangle reaches. The request before the change
    // covers handles that vanish, the one after it handles that appear.
    RequestRedraw();
    m_bRaysShown = !m_bRaysShown;
    RequestRedraw();
}

// Pointer and keys

bool CoAnnotationProtractor::OnLButtonDown(const boost::shared_ptr<GXGraphicsContext>& context, PointF point,
    unsigned int flags, float scale, CURSORACTION& cursorAction, tagINTERACTION_TYPE& interaction)
{
    using InkStrokeSupport::WholeInt32;
    // Returns false when the press is taken and true when it is left to others. Replacing the idle
    // state also keeps a hit test during the press from marking it as a body click.
    m_nClickState = ClickPressed;
    m_ptPress = { WholeInt32(point.X), WholeInt32(point.Y) };
    m_ptGrab = point;
    const PointF centre = GetCenterPoint();
    PointF unturned = point;
    UntransformAroundPoint(unturned, centre);
    m_ptPressUnrotated = unturned;
    PointF q = unturned;
    SwitchToInternalUnits(q);
    const float r2 = q.X * q.X + q.Y * q.Y;

    bool move = false;
    if (r2 <= kProtractorWindow) {
        if (InShapeButton(q) && !(m_nLockFlags & 0x10)) {
            m_bToggleHot = m_bTogglePressed = m_bInteracting = true;
            m_bDragging = m_bRotating = m_bMoving = false;
            cursorAction = CURSORACTION_CAPTURE;
            interaction = INTERACTION_SHAPEBUTTON;
            RequestRedraw();
            return false;
        }
        move = true;
    } else if (!(r2 <= kProtractorCircle)) {
        if (!RaysOffered())
            return true;
        // The handle found decides which of the two ray flags is set, and OnMouseMove turns that
        // ray alone.
        if (const int ray = RayHandleAt(q)) {
            m_bDragging = m_bRotating = m_bMoving = false;
            m_bInteracting = true;
            m_bDraggingRayB = ray == 2;
            m_bDraggingRayA = ray == 1;
            cursorAction = CURSORACTION_CAPTURE;
            interaction = INTERACTION_RAYDRAG;
            return false;
        }
        // No flag is set for an eject; the host learns of it through the interaction value, and
        // the release just resets the click state.
        if (HitTestEjectorArrow(q)) {
            cursorAction = CURSORACTION_NONE;
            interaction = INTERACTION_EJECT;
            return false;
        }
        return true;
    } else if (!m_bSemiCircle || q.Y > 0) {
        m_bToggleHot = m_bTogglePressed = m_bDirectionDecided = false;
        // Measured with the rotation undone, so that a later pointer angle minus this one is the
        // new rotation itself, not a step. With the tool at 30 and a press at page angle -60 this
        // is -90; moving to -50 gives 40.
        m_fGrabAngle = ProtractorAngleFrom(centre, unturned);
        if (r2 > kProtractorInnerRing) {
            if (m_nLockFlags & 0x8)
                return true;
            m_bInteracting = m_bDragging = m_bRotating = true;
            m_bMoving = false;
            interaction = INTERACTION_ROTATE;
        } else {
            if (m_nLockFlags & 0x4)
                return true;
            m_bInteracting = m_bDragging = true;
            m_bRotating = m_bMoving = false;
            interaction = INTERACTION_RESIZE;
        }
        cursorAction = CURSORACTION_CAPTURE;
        m_ptCentreAtPress = centre;
        // At least 128 here, because nearer presses went to the window case, so OnMouseMove can
        // divide by it.
        m_fGrabRadius = std::sqrt(r2);
        RequestRedraw();
        return false;
    } else {
        // The rest of the semicircle's inside is its base strip.
        move = q.Y > -16.0f;
    }
    if (!move)
        return true;
    // Unlike the ruler, the protractor moves under lock bit 2.
    m_bInteracting = m_bDragging = m_bMoving = true;
    m_bRotating = m_bToggleHot = m_bTogglePressed = m_bDraggingRayA = m_bDraggingRayB = false;
    // From here on the grab point is an offset from the top left corner. Page coordinates do for
    // this, since a move leaves the rotation alone.
    m_ptGrab = PointF(point.X - m_rcBounds.X, point.Y - m_rcBounds.Y);
    cursorAction = CURSORACTION_CAPTURE;
    interaction = INTERACTION_MOVE;
    return false;
}

HRESULT CoAnnotationProtractor::OnMouseMove(unsigned int flags, PointF point, float scale)
{
    const PointF centre = GetCenterPoint();
    PointF unturned = point;
    UntransformAroundPoint(unturned, centre);

    if (m_bDragging && !m_bMoving && m_nGripLayout == 2 && !m_bDirectionDecided) {
        // Seen along the radius through the press point, a move across it
        // turns and a move along it resizes.
        PointF pts[2] = { unturned, m_ptPressUnrotated };
        m_pWorkMatrix->Reset();
        // Lays the radius through the press point on the x axis, so dx runs along it and dy
        // across. With a press straight above the centre, moving 5 further up gives dx = 5 and dy
        // = 0, a resize. A tie counts as turning.
        m_pWorkMatrix->RotateAt(-ProtractorAngleFrom(centre, m_ptPressUnrotated), centre);
        m_pWorkMatrix->TransformPoints(pts, 2);
        m_pWorkMatrix->Reset();
        const float dx = pts[0].X - pts[1].X;
        const float dy = pts[0].Y - pts[1].Y;
        bool rotate = std::fabs(dx) <= std::fabs(dy);
        // The locks hold whichever ring was pressed.
        if (rotate && (m_nLockFlags & 0x8))
            rotate = false;
        else if (!rotate && (m_nLockFlags & 0x4))
            rotate = true;
        m_bRotating = rotate;
        m_bDirectionDecided = true;
    }

    if (m_bDragging && m_bRotating) {
        const float raw = ProtractorAngleFrom(centre, point) - m_fGrabAngle;
        // On the centre itself the direction is undefined.
        if (!std::isfinite(raw))
            return S_OK;
        const float angle = SnapAngle(raw);
        // Must be read before put_Rotation, which changes the area covered.
        const tagRECT before = get_RedrawRect(false, 1.0f);
        put_Rotation(angle, nullptr);
        RequestRedraw(before);
        boost::shared_ptr<CEventNotifier> notifier = CEventNotifier::Instance();
        notifier->m_OnToolRotate(static_cast<IAnnotation4Base*>(this), angle);
    } else if (m_bDragging && m_bMoving) {
        const tagRECT before = get_RedrawRect(false, 1.0f);
        const float left = point.X - m_ptGrab.X;
        const float top = point.Y - m_ptGrab.Y;
        CAnnotationBase::put_RawPosition(left, top, left + m_rcBounds.Width, top + m_rcBounds.Height, false);
        // The animation origin follows the tool if it has been set; an unset one stays unset.
        if (m_fAnimationOriginX != UnsetCoordinate || m_fAnimationOriginY != UnsetCoordinate) {
            m_fAnimationOriginX = left;
            m_fAnimationOriginY = top;
        }
        RequestRedraw(before);
    } else if (m_bDragging) {
        PointF q = unturned;
        SwitchToInternalUnits(q);
        const float r = std::sqrt(q.X * q.X + q.Y * q.Y);
        // The radius is in units of the current width, so the width cancels out and small moves do
        // not build up an error. Grabbed at 140 with a width of 400, a pointer 210 page units out
        // gives 600; at that width it measures 140, and the width stays 600.
        float width = m_rcBounds.Width * r / m_fGrabRadius;
        // Negated so that NaN ends up at the minimum too.
        if (!(width >= MinWidth))
            width = MinWidth;
        // Held to what a page may hold: the circle stays about its centre.
        if (!(width <= CXMLAnnotationHelper::MaxCoordinate))
            width = CXMLAnnotationHelper::MaxCoordinate;
        const float height = m_bSemiCircle ? width * 216.0f / 400.0f : width;
        const float left = m_ptCentreAtPress.X - width / 2;
        // Half the width serves both shapes, because the centre lies one radius below the top in
        // each.
        const float top = m_ptCentreAtPress.Y - width / 2;
        const tagRECT before = get_RedrawRect(false, 1.0f);
        CAnnotationBase::put_RawPosition(left, top, left + width, top + height, false);
        if (m_fAnimationOriginX != UnsetCoordinate || m_fAnimationOriginY != UnsetCoordinate) {
            m_fAnimationOriginX = left;
            m_fAnimationOriginY = top;
        }
        RequestRedraw(before);
        boost::shared_ptr<CEventNotifier> notifier = CEventNotifier::Instance();
        notifier->m_OnToolResize(static_cast<IAnnotation4Base*>(this), width, height);
    } else if (m_bTogglePressed) {
        const bool inside = PointerOnShapeButton(point);
        // Repaints when the pointer crosses the button's edge, not on every move.
        if (inside != m_bToggleHot) {
            m_bToggleHot = inside;
            if (m_pRedrawAdvise)
                m_pRedrawAdvise->RequestRedraw(get_RedrawRect(false, 1.0f));
        }
    } else if (m_bDraggingRayA || m_bDraggingRayB) {
        const float a = std::atan2(unturned.Y - centre.Y, unturned.X - centre.X) * kProtractorDegrees;
        if (!std::isfinite(a))
            return S_OK;
        int32_t& ray = m_bDraggingRayA ? m_nRayA : m_nRayB;
        // A semicircle's ray cannot go below the base line, so it stops at the end it is nearer
        // to: a ray at -170 goes to -180, one at -30 to 0. Elsewhere the angle is cut to whole
        // degrees towards zero, -45.7 to -45.
        if (m_bSemiCircle && a > 0)
            ray = ray < -90 ? -180 : 0;
        else
            ray = int32_t(a);
        if (m_pRedrawAdvise)
            m_pRedrawAdvise->RequestRedraw(get_RedrawRect(false, 1.0f));
    }
    return S_OK;
}

HRESULT CoAnnotationProtractor::OnLButtonUp(unsigned int flags, PointF point, float scale)
{
    if (!m_bInteracting && m_nClickState != HITTEST_BODY) {
        m_nClickState = ClickIdle;
        return S_OK;
    }
    const bool dragged = m_bDragging && !m_bMoving;
    if (m_bTogglePressed) {
        // Sliding off the button before letting go cancels the change, and the redraw removes the
        // preview.
        if (PointerOnShapeButton(point))
            Toggle();
        else
            RequestRedraw();
    } else if (!m_bDraggingRayA && !m_bDraggingRayB) {
        // Up to 2 units on each axis still count as a click, measured from the rounded press
        // point. Such a click toggles the rays on the rings as well as on the body.
        const bool click = std::fabs(double(point.X) - m_ptPress.x) <= 2.0
            && std::fabs(double(point.Y) - m_ptPress.y) <= 2.0;
        if (m_nClickState == HITTEST_BODY || click)
            ToggleRays();
        else if (dragged)
            RequestRedraw(); // the drag's arrows and band go
    }
    m_bDrawingTool = false;
    // Cleared after the requests above, because the rectangle they ask for is larger while
    // m_bTogglePressed is set.
    m_bToggleHot = m_bTogglePressed = false;
    m_bDragging = m_bRotating = m_bMoving = false;
    m_bInteracting = false;
    m_bDraggingRayA = m_bDraggingRayB = false;
    m_nClickState = ClickIdle;
    return S_OK;
}

bool CoAnnotationProtractor::SetCursor(tagPOINT point, float scale)
{
    const boost::shared_ptr<IAnnotationResource> provider = pAnnotationResource_G;
    if (!provider)
        return true;
    // A turn in progress keeps its cursor even where the pointer strays off the ring.
    if (m_bDragging && m_bRotating) {
        provider->SetToolCursor(16);
        return false;
    }
    if (m_bTogglePressed) {
        provider->SetToolCursor(0);
        return false;
    }
    const PointF page(float(point.x), float(point.y));
    const PointF q = ToProtractorUnits(page);
    const float r2 = q.X * q.X + q.Y * q.Y;
    if (!(r2 <= kProtractorCircle) && RaysOffered() && (RayHandleAt(q) != 0 || HitTestEjectorArrow(q))) {
        provider->SetToolCursor(4);
        return false;
    }
    if (!m_bSemiCircle || q.Y > 0 || m_bDragging) {
        if (r2 > kProtractorInnerRing) {
            provider->SetToolCursor(16);
        } else if (r2 > kProtractorWindow) {
            // Uses page positions, not the unrotated ones, so the cursor points along the radius
            // as it appears on the page.
            provider->SetToolCursor(MeasuringToolSupport::ResizeCursorToward(page, GetCenterPoint()));
        } else {
            provider->SetToolCursor(InShapeButton(q) ? 0 : 14);
        }
        return false;
    }
    if (q.Y > -16.0f && std::fabs(q.X) <= 200.0f)
        provider->SetToolCursor(0);
    return false;
}

bool CoAnnotationProtractor::OnKeyUp(unsigned int key, unsigned int flags)
{
    // The key may change the grip layout, and layout 2 makes OnMouseMove choose between turning
    // and resizing by the direction of the drag.
    if (MeasuringToolSupport::TakeGripLayoutKey(key, m_nGripLayout))
        RequestRedraw();
    return true;
}
