/*
 * Works a compass lying on a page: it answers hit tests, follows the pointer and guides an arc
 * drawn with the pencil. Geometry is computed in an own frame, upright and unmirrored, around the
 * needle point; page points enter it by undoing the rotation, then the mirroring. A press sorts
 * the point into a region and sets drag flags, mouse moves read those flags to turn, move or open
 * the compass, and the release clears them. For drawing, CreateAnnotation makes the arc and starts
 * the drag, ConstrainPoint moves the pencil and ConstrainPointEnd finishes.
 */
#include "CoAnnotationCompass.h"

#include "CBoolProp.h"
#include "CColorProp.h"
#include "CDashStyleProp.h"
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

namespace {

constexpr double kCompassRadians = 3.14159265358979 / 180.0;

const CAtlString XMLDescriptionCompassX = L"Compass's pointx attribute, the left of its rectangle.";
const CAtlString XMLDescriptionCompassY = L"Compass's pointy attribute, the top of its rectangle.";
const CAtlString XMLDescriptionCompassWidth = L"Compass's width attribute.";
const CAtlString XMLDescriptionCompassHeight
    = L"Compass's height attribute; the needle point is its bottom middle.";
const CAtlString XMLDescriptionCompassAngle
    = L"Compass's separation-angle attribute, the opening of each leg in degrees.";
const CAtlString XMLDescriptionCompassFlipped = L"Compass's flipped attribute, 1 when mirrored.";

// (x, y) turned by degrees (clockwise on the page).
PointF CompassTurned(PointF p, double degrees)
{
    // With Y growing downwards this turns clockwise: (1, 0) by 90 degrees becomes (0, 1), which
    // lies below the origin.
    const double c = std::cos(degrees * kCompassRadians);
    const double s = std::sin(degrees * kCompassRadians);
    return PointF(float(p.X * c - p.Y * s), float(p.X * s + p.Y * c));
}

// The angle of v in degrees, within 0 to 360.
float CompassAngleOf(PointF v)
{
    float a = float(std::atan2(double(v.Y), double(v.X)) / kCompassRadians);
    if (a < 0)
        a += 360.0f;
    // Adding 360 to a tiny negative angle can round to exactly 360 in a float, so that result is
    // folded back to 0.
    return a >= 360.0f ? 0.0f : a;
}

// The resize cursor matching a rotation, by sectors of 22.5 degrees.
int CompassResizeCursor(float rotation)
{
    int sector = InkStrokeSupport::WholeInt32(double(rotation) / 22.5) % 16;
    // The remainder of a negative rotation is negative and would index before the table; sector -1
    // becomes 15.
    if (sector < 0)
        sector += 16;
    // The second eight entries repeat the first eight, because a resize cursor looks the same
    // after half a turn. A rotation of 90 gives sector 4 and cursor 19.
    static const int cursors[16] = { 18, 15, 15, 19, 19, 23, 23, 18, 18, 15, 15, 19, 19, 23, 23, 18 };
    return cursors[sector];
}

} // namespace

// The straight edges at X 0 and X 20 match the X range that RegionAt tests for the opening grip,
// so change the two together.
const PointF CoAnnotationCompass::m_ptsRightLeg[15] = { PointF(0, 0), PointF(0, 80), PointF(8, 105),
    PointF(12, 103), PointF(16, 102), PointF(20, 103), PointF(23, 105), PointF(25, 107), PointF(28, 112),
    PointF(38, 95), PointF(33, 95), PointF(27, 93), PointF(23, 91), PointF(20, 86), PointF(20, 0) };
const PointF CoAnnotationCompass::m_ptsCap[8]
    = { PointF(27.5f, 113.5f), PointF(27.9f, 114.7f), PointF(35.47f, 116.0f), PointF(37.0f, 115.12f),
          PointF(45.2f, 99.9f), PointF(45.0f, 98.5f), PointF(40.0f, 92.9f), PointF(38.0f, 92.9f) };

CoAnnotationCompass::CoAnnotationCompass(ITempFileManager* workingSet)
    : CMeasuringTool(workingSet)
{
    // The box is sized from the legs: the needle point sits at (280, 240), a compass opened to 90
    // degrees puts its pencil tip at X 560, and a closed one has its hinge 140 above the bottom,
    // leaving 100 for the head and the rotation handle.
    CAnnotationBase::put_RawPosition(0, 0, 560, 240, true);
    m_Color = 0xFF0000u;
    m_bFlag15 = true;
    m_bFlag153 = false;
    m_bFlag154 = false;
}

CoAnnotationCompass::~CoAnnotationCompass()
{
    m_pRedrawAdvise = nullptr;
}

CComPtr<IAnnotation4Base> CoAnnotationCompass::CreateInstance(ITempFileManager* workingSet)
{
    return MeasuringToolSupport::Make<CoAnnotationCompass>(workingSet);
}

// Properties

void CoAnnotationCompass::SetSeparationAngle(int degrees)
{
    // Change the angle through this method, since m_fRadius is derived from it and
    // CreateAnnotation uses the stored radius. At 30 degrees the radius is 280 * 0.5 = 140.
    m_nSeparationAngle = degrees;
    m_fRadius = float(280.0 * std::sin(double(degrees) * kCompassRadians));
}

HRESULT CoAnnotationCompass::PutProperty(const CAnnProp& property)
{
    using namespace InkStrokeSupport;
    switch (int(property.m_ID)) {
    case 1: {
        const CColorProp* record = RecordAs<CColorProp>(property);
        if (!record)
            return E_INVALIDARG;
        m_Color = record->m_Value;
        RequestRedraw();
        return S_OK;
    }
    case 3:
        // Width and dash style serve as defaults for a new arc, see CreateAnnotation.
        return PutRecord<CLongProp>(property, m_nArcWidth);
    case 21: {
        const CDashStyleProp* record = RecordAs<CDashStyleProp>(property);
        if (!record)
            return E_INVALIDARG;
        m_nArcDashStyle = int32_t(record->m_Value);
        return S_OK;
    }
    case 142: {
        const CLongProp* record = RecordAs<CLongProp>(property);
        if (!record)
            return E_INVALIDARG;
        SetSeparationAngle(WholeInt32(double(record->m_Value)));
        RequestRedraw();
        return S_OK;
    }
    case 143: {
        const CLongProp* record = RecordAs<CLongProp>(property);
        if (!record)
            return E_INVALIDARG;
        // Any non-zero value means mirrored; GetProperty gives it back as 1 or 0.
        m_bFlippedHorizontally = record->m_Value != 0;
        RequestRedraw();
        return S_OK;
    }
    default:
        return CAnnotationBase::PutProperty(property);
    }
}

HRESULT CoAnnotationCompass::GetProperty(CAnnProp* property)
{
    using namespace InkStrokeSupport;
    if (!property)
        return E_POINTER;
    switch (int(property->m_ID)) {
    case 3:
        return GetRecord<CLongProp>(property, m_nArcWidth);
    case 21:
        return GetRecord<CDashStyleProp>(property, eGXDashStyle(m_nArcDashStyle));
    case 24:
        // Reading this property answers false whatever the base class holds, while writing it
        // still goes to the base class.
        return GetRecord<CBoolProp>(property, false);
    case 142:
        return GetRecord<CLongProp>(property, int64_t(m_nSeparationAngle));
    case 143:
        return GetRecord<CLongProp>(property, int64_t(m_bFlippedHorizontally ? 1 : 0));
    default:
        return CAnnotationBase::GetProperty(property);
    }
}

// XML

HRESULT CoAnnotationCompass::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    // The link's end needs its start, or a web page gets a lone "</a>".
    WriteStartLinkTagIfNeeded(flavour, writer, index);
    writer->startElement("compass");
    MeasuringToolSupport::WriteGeometry(writer, m_rcBounds);
    writer->WriteFloatAttribute("separation-angle", float(m_nSeparationAngle));
    writer->WriteBOOLAttribute("flipped", m_bFlippedHorizontally);
    // A failure is kept until the element and the link are closed, so the written XML stays
    // balanced.
    const HRESULT result = AddAttributes(flavour, writer);
    writer->endElement("compass");
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    return FAILED(result) ? result : S_OK;
}

HRESULT CoAnnotationCompass::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    CAnnotationBase::LoadFromXML(element);
    float values[5] = { 0, 0, 0, 0, 0 };
    // names, descriptions and values are matched by index; the code below relies on values[4]
    // being the separation angle.
    const char* const names[5] = { "pointx", "pointy", "width", "height", "separation-angle" };
    const CAtlString* const descriptions[5] = { &XMLDescriptionCompassX, &XMLDescriptionCompassY,
        &XMLDescriptionCompassWidth, &XMLDescriptionCompassHeight, &XMLDescriptionCompassAngle };
    const HRESULT result
        = MeasuringToolSupport::ReadFloatAttributes(element, names, descriptions, values, 5, false);
    // Leaving here keeps the angle, flip state and position read below unapplied, although the
    // base class has already loaded its part.
    if (FAILED(result))
        return result;
    bool flipped = false;
    CXMLElementReader::GetBOOLAttributeFromNode(element, "flipped", &flipped, XMLDescriptionCompassFlipped);
    SetSeparationAngle(InkStrokeSupport::WholeInt32(double(values[4])));
    m_bFlippedHorizontally = flipped;
    // The file holds a size but the position wants edges: pointx 10 with width 560 gives a right
    // edge of 570.
    return put_RawPosition(values[0], values[1], values[0] + values[2], values[1] + values[3], true);
}

// Geometry

PointF CoAnnotationCompass::GetCenterPoint()
{
    // This is the needle point, the pivot for turning. It depends on the bounds alone, so opening
    // or turning the compass leaves it in place.
    return PointF(m_rcBounds.X + m_rcBounds.Width / 2, m_rcBounds.Y + m_rcBounds.Height);
}

PointF CoAnnotationCompass::GetHinge()
{
    const PointF n = GetCenterPoint();
    const double t = double(m_nSeparationAngle) * kCompassRadians;
    // Each leg is 140 long and leans by the separation angle from the vertical. At 30 degrees the
    // hinge is 70 to the right of the needle point and about 121 above it.
    return PointF(float(n.X + 140.0 * std::sin(t)), float(n.Y - 140.0 * std::cos(t)));
}

PointF CoAnnotationCompass::GetPencilTip()
{
    const PointF n = GetCenterPoint();
    // The two legs form an isosceles triangle, so the tip is level with the needle point at twice
    // the hinge's sideways offset. The result is in the own frame, without mirroring or rotation.
    return PointF(float(n.X + 280.0 * std::sin(double(m_nSeparationAngle) * kCompassRadians)), n.Y);
}

PointF CoAnnotationCompass::GetPencilTipOnPage()
{
    PointF tip = GetPencilTip();
    // Mirror first, then turn. ToOwnFrame undoes the steps in the opposite order, and the two must
    // stay inverse or the hit regions would leave the picture.
    MirrorPointIfNeeded(tip);
    TransformAroundPoint(tip, GetCenterPoint());
    return tip;
}

// Takes a page point to the own frame in which RegionAt works. The optional unturned output
// receives the point with the rotation undone but the mirroring still in it, which is what the
// grab angle needs.
PointF CoAnnotationCompass::ToOwnFrame(PointF page, PointF* unturned)
{
    UntransformAroundPoint(page, GetCenterPoint());
    if (unturned)
        *unturned = page;
    MirrorPointIfNeeded(page);
    return page;
}

CoAnnotationCompass::Region CoAnnotationCompass::RegionAt(const PointF& own) const
{
    // GetHinge and GetPencilTip are not const members but change nothing, so the cast keeps this
    // method free of side effects.
    CoAnnotationCompass* self = const_cast<CoAnnotationCompass*>(this);
    const PointF h = self->GetHinge();
    const PointF d(own.X - h.X, own.Y - h.Y);
    const double theta = double(m_nSeparationAngle);
    // Head, stem and rotation handle stand upright above the hinge whatever the opening, so they
    // are tested on the plain offset. The tests run in order and the first match wins; a point
    // exactly 40 above the hinge belongs to the stem.
    if (d.Y < 0 && d.Y > -40 && d.X > -25 && d.X < 25)
        return RegionHead;
    if (d.Y > -70 && d.Y <= -40 && d.X > -10 && d.X < 10)
        return RegionStem;
    if (d.Y > -100.5f && d.Y < -79.5f && d.X > -10.5f && d.X < 10.5f)
        return RegionRotationHandle;
    // Turning by -theta swings the needle leg straight down from the hinge, so a leaning leg can
    // be tested as an upright box 140 long. The pen leg below is turned by +theta for the same
    // reason.
    const PointF needle = CompassTurned(d, -theta);
    if (needle.Y > 0 && needle.Y < 140 && needle.X > -20 && needle.X < 0)
        return RegionNeedleLeg;
    const PointF pen = CompassTurned(d, theta);
    if (pen.Y > 0 && pen.Y < 85 && pen.X > 0 && pen.X < 20)
        return RegionOpeningGrip;
    if (pen.Y > 0 && pen.Y < 85) {
        // The button is a circle of radius 6 around (50, 45) in the pen leg's upright frame, so it
        // travels with the leg as the compass opens.
        const float bu = pen.X - 50;
        const float bv = pen.Y - 45;
        if (bu * bu + bv * bv <= 36)
            return RegionFlipButton;
    }
    if (!(pen.Y > 0 && pen.Y < 140))
        return RegionNone;
    const PointF t = self->GetPencilTip();
    // The pencil leans 28 degrees away from its leg, so its boxes are measured from the tip in a
    // frame turned by that much less. At an opening of 30 degrees the turn is 2 degrees.
    const PointF pencil = CompassTurned(PointF(own.X - t.X, own.Y - t.Y), theta - 28.0);
    // The band overlaps the pencil and must be tested first; otherwise its middle would start
    // drawing instead of opening the compass.
    if (pencil.Y > -57 && pencil.Y < -40 && pencil.X > -22 && pencil.X < 20)
        return RegionPencilBand;
    if (pencil.Y > -75 && pencil.Y < 0 && pencil.X > -10 && pencil.X < 10)
        return RegionPencil;
    return RegionNone;
}

PointF CoAnnotationCompass::GetContextButtonLocation(float scale)
{
    PointF above = GetHinge();
    // 50 above the hinge lies on the stem. The result is mirrored when needed but not turned.
    above.Y -= 50;
    MirrorPointIfNeeded(above);
    return above;
}

unsigned int CoAnnotationCompass::GesturesWanted(PointF point, float scale)
{
    // Asking with 0x200 makes unlocked handles answer with their own code, so they yield 0 here.
    // The plain body and locked handles yield 2.
    return HitTestBody(point, scale, 0x200) == HITTEST_BODY ? 2u : 0u;
}

// Hit tests

HITTEST CoAnnotationCompass::HitTestBody(PointF point, float scale, unsigned long long mask)
{
    // Undoes the mirroring but not the rotation, so the point must arrive with the rotation
    // already removed.
    const RectF& r = m_rcBounds;
    if (!(point.X >= r.X && point.X <= r.X + r.Width && point.Y >= r.Y && point.Y <= r.Y + r.Height))
        return HITTEST_NONE;
    // Without bit 0x200 in the mask the caller can't tell handles from the body. Lock bit 0x8
    // makes the rotation handle and the pencil answer as body, and 0x10 does so for the opening
    // grip, the band and the flip button.
    const HITTEST handle = (mask & 0x200) ? HITTEST(0x200) : HITTEST_BODY;
    // The regions are those of the picture: a mirrored compass has its pen
    // leg on the other side.
    MirrorPointIfNeeded(point);
    const PointF h = GetHinge();
    const PointF d(point.X - h.X, point.Y - h.Y);
    // The rotation handle answers in a slightly larger box.
    if (d.Y > -102 && d.Y < -78 && d.X > -12 && d.X < 12)
        return (m_nLockFlags & 0x8) ? HITTEST_BODY : handle;
    Region region = RegionAt(point);
    switch (region) {
    case RegionHead:
    case RegionStem:
    case RegionNeedleLeg:
        return HITTEST_BODY;
    case RegionRotationHandle:
        return (m_nLockFlags & 0x8) ? HITTEST_BODY : handle;
    case RegionOpeningGrip:
    case RegionPencilBand:
        return (m_nLockFlags & 0x10) ? HITTEST_BODY : handle;
    case RegionFlipButton: {
        if (!(m_nLockFlags & 0x10))
            return handle;
        // Locked: the pencil may still lie under the button.
        const PointF t = GetPencilTip();
        const PointF pencil
            = CompassTurned(PointF(point.X - t.X, point.Y - t.Y), double(m_nSeparationAngle) - 28.0);
        if (pencil.Y > -75 && pencil.Y < 0 && pencil.X > -10 && pencil.X < 10)
            return (m_nLockFlags & 0x8) ? HITTEST_BODY : handle;
        return HITTEST_BODY;
    }
    case RegionPencil:
        return (m_nLockFlags & 0x8) ? HITTEST_BODY : handle;
    default:
        return HITTEST_NONE;
    }
}

HITTEST CoAnnotationCompass::HitTestContrainableArea(PointF point, float scale, unsigned long long mask)
{
    // The body test undoes the mirroring itself.
    const HITTEST hit = HitTestBody(point, scale, 0x200);
    // Unlocked handles, the pencil among them, count as the constrainable area and the rest of the
    // compass as the constrainable body. Each is reported if the caller's mask asks for it.
    if (hit == HITTEST(0x200))
        return (mask & HITTEST_CONSTRAINABLE_AREA) ? HITTEST_CONSTRAINABLE_AREA : HITTEST_NONE;
    if (hit == HITTEST_BODY)
        return (mask & HITTEST_CONSTRAINABLE_BODY) ? HITTEST_CONSTRAINABLE_BODY : HITTEST_NONE;
    return HITTEST_NONE;
}

// Host callbacks

void CoAnnotationCompass::RequestRedraw(const tagRECT& rect)
{
    // Without a host to advise, redraw requests are dropped.
    if (m_pRedrawAdvise)
        m_pRedrawAdvise->RequestRedraw(rect);
}

// Pointer

void CoAnnotationCompass::StartOpening(const PointF& own)
{
    const PointF h = GetHinge();
    const double theta = double(m_nSeparationAngle);
    const PointF pen = CompassTurned(PointF(own.X - h.X, own.Y - h.Y), theta);
    // Stores how the leg was gripped: X is the grip's offset across the leg as seen horizontally,
    // Y its distance from the hinge along the leg. OnMouseMove subtracts X and adds Y to the 140
    // of the needle leg to solve for the angle, so the opening doesn't jump at the first move.
    m_ptGrab = PointF(float(pen.X * std::cos(theta * kCompassRadians)), pen.Y);
    m_bDragging = true;
    m_bRotating = false;
}

bool CoAnnotationCompass::OnLButtonDown(const boost::shared_ptr<GXGraphicsContext>& context, PointF point,
    unsigned int flags, float scale, CURSORACTION& cursorAction, tagINTERACTION_TYPE& interaction)
{
    m_ptPress = point;
    PointF unturned;
    const PointF q = ToOwnFrame(point, &unturned);
    m_ptGrab = unturned;
    m_fDrawnDegrees = 0;
    const PointF h = GetHinge();
    const float dy = q.Y - h.Y;
    const Region region = RegionAt(q);
    const PointF n = GetCenterPoint();
    if (dy <= -70 && region == RegionRotationHandle) {
        m_bDragging = m_bRotating = true;
        cursorAction = CURSORACTION_CAPTURE;
        // The grab angle is taken around the needle point with the rotation removed, so the
        // pointer's page angle minus it is the new rotation. Gripped at 260 and dragged to 300,
        // the compass stands at 40 before snapping.
        m_fGrabAngle = CompassAngleOf(PointF(m_ptGrab.X - n.X, m_ptGrab.Y - n.Y));
        interaction = INTERACTION_ROTATE;
        RequestRedraw();
        return false;
    }
    // With lock bit 0x2 set these regions fall through to the switch, where the default returns
    // true and no drag starts.
    if ((region == RegionHead || region == RegionStem || region == RegionNeedleLeg)
        && !(m_nLockFlags & 0x2)) {
        m_bMoving = m_bDragging = true;
        m_bRotating = false;
        cursorAction = CURSORACTION_CAPTURE;
        // While moving, m_ptPress holds the offset from the box's corner instead of the page
        // point. Pressed at X 130 in a box starting at 100 it is 30, so a pointer at 180 puts the
        // left edge at 150.
        m_ptPress = PointF(point.X - m_rcBounds.X, point.Y - m_rcBounds.Y);
        interaction = INTERACTION_MOVE;
        return false;
    }
    switch (region) {
    case RegionOpeningGrip:
    case RegionPencilBand:
        StartOpening(q);
        cursorAction = CURSORACTION_CAPTURE;
        interaction = INTERACTION_OPEN;
        RequestRedraw();
        return false;
    case RegionFlipButton:
        // Flipping is finished at the press: no capture is asked for and no drag flag is set.
        m_bFlippedHorizontally = !m_bFlippedHorizontally;
        RequestRedraw();
        interaction = INTERACTION_MIRROR;
        return false;
    case RegionPencil:
        // Drawing is a rotation with an arc recorded along the way, so m_bRotating sends the moves
        // down the turning path. The arc's start and sweep are counted in whole degrees of compass
        // rotation.
        m_bDrawing = m_bDragging = m_bRotating = true;
        m_nArcStart = m_nArcLast = InkStrokeSupport::WholeInt32(double(m_fRotation));
        m_nArcSweep = 0;
        m_fDrawnDegrees = 0;
        cursorAction = CURSORACTION_CAPTURE;
        m_fGrabAngle = CompassAngleOf(PointF(m_ptGrab.X - n.X, m_ptGrab.Y - n.Y));
        interaction = INTERACTION_ROTATE;
        return false;
    default:
        return true;
    }
}

// The sweep of the arc being drawn, in whole degrees: forwards it grows at
// its end, backwards past its start it grows at its start, never beyond a
// full turn.
void CoAnnotationCompass::TrackArcSweep(float& angle)
{
    // Compares the new rotation with the last one to tell forward from backward across the 0/360
    // seam. Going back over a part already drawn leaves the sweep as it is.
    const int h = InkStrokeSupport::WholeInt32(double(angle));
    int o = h;
    int m = h;
    if (m_nArcLast > h) {
        o = h + 360;
        // m is the new angle lifted by full turns until it is not below the last one, so d is the
        // forward distance. From 350 to 5, m is 365 and d is 15.
        m = m_nArcLast <= h + 360 ? h + 360 : h + 720;
    }
    const int d = m - m_nArcLast;
    // A forward distance above 179 is read as a backward step, so successive moves must stay less
    // than half a turn apart.
    if (d > 179) {
        int j = h;
        if (m_nArcLast < h)
            j = h - 360;
        else if (m_nArcLast > h + 360)
            j = h + 360;
        // j is the new angle on the turn nearest the last one. Going back from 5 to 355 with the
        // start at 5 gives j = -5, so the sweep grows by 10 and the start becomes 355.
        if (j < m_nArcStart) {
            m_nArcSweep = std::min(360, m_nArcStart + m_nArcSweep - j);
            m_nArcStart = j < 0 ? j + 360 : j;
        }
    } else if (d != 0) {
        if (o > m_nArcStart + m_nArcSweep)
            m_nArcSweep = std::min(360, o - m_nArcStart);
    }
    m_fDrawnDegrees = float(m_nArcSweep);
    // The last angle is kept on the same turn as the start: with the start at 350, an angle of 5
    // is remembered as 365. The caller still gets it back below 360.
    if (float(m_nArcStart) > angle)
        angle += 360.0f;
    m_nArcLast = InkStrokeSupport::WholeInt32(double(angle));
    if (angle >= 360.0f)
        angle -= 360.0f;
}

HRESULT CoAnnotationCompass::OnMouseMove(unsigned int flags, PointF point, float scale)
{
    // The order of these tests matters: m_bDragging is also set while turning and moving, so it
    // means opening only once the other two are ruled out.
    if (m_bRotating) {
        const PointF n = GetCenterPoint();
        float angle = SnapAngle(CompassAngleOf(PointF(point.X - n.X, point.Y - n.Y)) - m_fGrabAngle);
        // An unchanged angle, common with snapping, or one that isn't a number ends here without a
        // redraw or a notification.
        if (!std::isfinite(angle) || angle == m_fRotation)
            return S_OK;
        if (m_pArcInProgress)
            TrackArcSweep(angle);
        // The area before the change is joined with the one after it, so the old picture is erased
        // as well.
        const tagRECT before = get_RedrawRect(false, scale);
        put_Rotation(angle, nullptr);
        RequestRedraw(MeasuringToolSupport::RectUnion(before, get_RedrawRect(false, scale)));
        boost::shared_ptr<CEventNotifier> notifier = CEventNotifier::Instance();
        notifier->m_OnToolRotate(static_cast<IAnnotation4Base*>(this), angle);
    } else if (m_bMoving) {
        const tagRECT before = get_RedrawRect(false, scale);
        const float left = point.X - m_ptPress.X;
        const float top = point.Y - m_ptPress.Y;
        CAnnotationBase::put_RawPosition(left, top, left + m_rcBounds.Width, top + m_rcBounds.Height, true);
        RequestRedraw(MeasuringToolSupport::RectUnion(before, get_RedrawRect(false, scale)));
    } else if (m_bDragging) {
        // Flags of 0xFFFFFFFF open the compass silently. Otherwise listeners are told twice, first
        // with the negated grab values and then, after the change, with the page point.
        const bool notify = flags != 0xFFFFFFFFu;
        const float a = m_ptGrab.X;
        const float b = m_ptGrab.Y;
        if (notify) {
            boost::shared_ptr<CEventNotifier> notifier = CEventNotifier::Instance();
            notifier->m_OnToolResize(static_cast<IAnnotation4Base*>(this), -a, -b);
        }
        const PointF p = ToOwnFrame(point);
        const float g = p.X - GetCenterPoint().X;
        // The grip's horizontal distance from the needle point is k * sin(angle) plus the grip
        // offset a. Gripped 60 down the leg with a = 0, k is 200, and a pointer 100 to the side
        // gives 0.5, an opening of 30 degrees.
        const float t = g - a;
        const float k = 140.0f + b;
        // The leg can't reach further than k, so a pointer beyond that holds the compass at 90
        // degrees.
        if (t >= k) {
            SetSeparationAngle(90);
        } else {
            const float s = t / k;
            // Written as a negation so that a value that isn't a number also closes the compass.
            // With a = 5, a pointer at g = 2 just closes it, while g = -8 passes -5 and flips it
            // too.
            if (!(s >= 0)) {
                SetSeparationAngle(0);
                // Dragged across the needle point: the compass flips over.
                if (g < -a)
                    m_bFlippedHorizontally = !m_bFlippedHorizontally;
            } else {
                // A grab value set by a host may make s exceed 1.
                SetSeparationAngle(
                    InkStrokeSupport::WholeInt32(std::asin(std::min(1.0, double(s))) / kCompassRadians));
            }
        }
        RequestRedraw(get_RedrawRect(false, scale));
        if (notify) {
            boost::shared_ptr<CEventNotifier> notifier = CEventNotifier::Instance();
            notifier->m_OnToolResize(static_cast<IAnnotation4Base*>(this), point.X, point.Y);
        }
    }
    return S_OK;
}

HRESULT CoAnnotationCompass::OnLButtonUp(unsigned int flags, PointF point, float scale)
{
    // Ends whichever drag was running. The finished arc stays reachable through m_pLastArc, and
    // dropping m_pArcInProgress stops later rotations from changing its sweep.
    m_bDragging = m_bRotating = m_bMoving = m_bDrawing = false;
    m_pArcInProgress.Release();
    RequestRedraw();
    return S_OK;
}

bool CoAnnotationCompass::SetCursor(tagPOINT point, float scale)
{
    const boost::shared_ptr<IAnnotationResource> provider = pAnnotationResource_G;
    if (!provider)
        return true;
    // During a rotation the cursor stays the same even when the pointer strays off the handle.
    if (m_bRotating) {
        provider->SetToolCursor(16);
        return false;
    }
    switch (RegionAt(ToOwnFrame(PointF(float(point.x), float(point.y))))) {
    case RegionRotationHandle:
        provider->SetToolCursor(16);
        break;
    case RegionOpeningGrip:
    case RegionPencilBand:
        provider->SetToolCursor(CompassResizeCursor(m_fRotation));
        break;
    case RegionPencil:
        provider->SetToolCursor(11);
        break;
    default:
        break;
    }
    return false;
}

// Guiding

BOOL CoAnnotationCompass::ConstrainPoint(PointF& point)
{
    // The compass follows the pointer first, then the point is replaced by the pencil tip, so the
    // drawn line stays on the circle however far the pointer strays.
    OnMouseMove(1, point, 1.0f);
    point = GetPencilTipOnPage();
    return 1;
}

BOOL CoAnnotationCompass::ConstrainPointEnd(PointF& point)
{
    OnLButtonUp(1, point, 1.0f);
    m_bDrawing = m_bDragging = m_bRotating = false;
    m_pArcInProgress.Release();
    RequestRedraw();
    return 1;
}

CComPtr<IAnnotation4Base> CoAnnotationCompass::CreateAnnotation(PointF& point, IAnnotation4Base* drawingTool,
    tagINTERACTION_TYPE& interaction, CURSORACTION& cursorAction)
{
    // A press that misses the pencil gives radius 0: an arc of no size is still created and
    // returned, but no drag starts.
    const float radius = RegionAt(ToOwnFrame(point)) == RegionPencil ? m_fRadius : 0.0f;
    const PointF n = GetCenterPoint();
    // The box is the full circle around the needle point. With the needle at (280, 240) and radius
    // 140 it starts at (140, 100) and is 280 wide and high.
    CComPtr<IAnnotation4Base> arc = MeasuringToolSupport::HalfTurnArc(
        double(n.X) - radius, double(n.Y) - radius, 2.0 * radius, 2.0 * radius, m_pTempFileManager);
    if (!arc)
        return arc;
    CColorProp colour(PROPERTYID(1), m_Color);
    CLongProp width(PROPERTYID(3), m_nArcWidth);
    CDashStyleProp dash(PROPERTYID(21), eGXDashStyle(m_nArcDashStyle));
    CLongProp opacity(PROPERTYID(4), m_nOpacity);
    // The records start with the compass's own values, which stand when no drawing tool is given.
    if (drawingTool) {
        drawingTool->GetProperty(&colour);
        drawingTool->GetProperty(&width);
        drawingTool->GetProperty(&dash);
        drawingTool->GetProperty(&opacity);
    }
    arc->PutProperty(colour);
    arc->PutProperty(width);
    arc->PutProperty(dash);
    arc->PutProperty(opacity);
    arc->GenerateGUID();
    // The arc must be set before moves arrive, because OnMouseMove tracks the sweep only while it
    // is. OnLButtonDown then records the start angle and grab angle, and the point is pulled onto
    // the pencil tip.
    if (radius != 0) {
        m_pArcInProgress = arc;
        OnLButtonDown(Context(), point, 1, 1.0f, cursorAction, interaction);
        point = GetPencilTipOnPage();
    }
    m_pLastArc = arc;
    return arc;
}
