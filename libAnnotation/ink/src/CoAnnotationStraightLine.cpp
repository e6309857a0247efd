/*
 * Keeps a line annotation as two end points, with a bounding rectangle and an end code derived
 * from them. The code tells which corners of the rectangle the start and the end occupy, which the
 * rectangle alone cannot say. Dragging, turning and loading set the points and then derive the
 * other two; a rectangle change goes the opposite way, through property 34, and puts the points
 * back on the corners. A change to one of the three has to bring the others along, since drawing,
 * body hits and saving work from the points.
 */
#include "CoAnnotationStraightLine.h"

#include "CBoolProp.h"
#include "CFloatProp.h"
#include "CLongProp.h"
#include "COrvanGeometry.h"
#include "CSnap.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "GXCustomLineCap.h"
#include "GXGraphicsContext.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "IORVANXMLWriter.h"
#include "InkStrokeSupport.h"
#include "InkXMLDescriptions.h"

#include <algorithm>
#include <cmath>

namespace {

// The base's "no angle given" marker of put_Rotation.
const float kStraightLineNoAngle = 100000000.0f;

// Half open: the left and top edges belong to the probe, the right and bottom ones do not. A probe
// at X 10 with width 14 holds 10 but not 24, and one without width or height holds nothing.
bool StraightLineProbeHolds(const RectF& probe, PointF p)
{
    return p.X >= probe.X && p.X < probe.X + probe.Width && p.Y >= probe.Y && p.Y < probe.Y + probe.Height;
}

// One coordinate of the line's element: the reader's code when absent or
// empty, E_FAIL when not a finite number; held within the page range.
HRESULT StraightLineReadCoordinate(
    TiXmlElement* element, const char* name, float& value, const CAtlString& description)
{
    float read = 0;
    const HRESULT result = CXMLElementReader::GetFloatAttributeFromNode(element, name, &read, description);
    if (FAILED(result))
        return result;
    // The finite test comes first, so NaN and infinity do not reach ClampCoordinate; its own
    // refusal ends in E_FAIL as well.
    if (!std::isfinite(read) || !CXMLAnnotationHelper::ClampCoordinate(read, value))
        return E_FAIL;
    return S_OK;
}

// A pen for the segment with the line's drawable ends, round elsewhere.
void StraightLineSetCaps(GXPen& pen, const GXCustomLineCap* start, const GXCustomLineCap* end)
{
    // Round goes on both ends first, so an end whose custom cap is null stays round.
    pen.SetStartCap(GXLineCapRound);
    pen.SetEndCap(GXLineCapRound);
    if (start)
        pen.SetCustomStartCap(start);
    if (end)
        pen.SetCustomEndCap(end);
}

} // namespace

CoAnnotationStraightLine::CoAnnotationStraightLine(ITempFileManager* workingSet)
    : CAnnotationLinebased(workingSet)
{
    SetStartCap(GXLineCapNoAnchor);
    SetEndCap(GXLineCapNoAnchor);
}

CoAnnotationStraightLine::~CoAnnotationStraightLine() = default;

CComPtr<IAnnotation4Base> CoAnnotationStraightLine::CreateInstance(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> made;
    // Attach takes over the reference the new object starts with. Assigning the pointer would add
    // a second one that nobody releases.
    made.Attach(new CoAnnotationStraightLine(workingSet));
    return made;
}

// Geometry

PointF CoAnnotationStraightLine::FindNearestAngleAndReturnPoint(bool snap45, PointF anchor, float x, float y)
{
    // Turns the offset from the anchor into a compass angle, chooses the direction to snap to, and
    // then moves the point onto that direction. Y grows downwards, so a negative dy points up.
    const float dx = x - anchor.X;
    const float dy = y - anchor.Y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // A point on the anchor has no direction, and the division by d below would fail.
    if (d == 0)
        return anchor;
    // 0 points up, 90 right, 180 down, 270 left.
    float a = std::asin(dx / d) * 180.0f / 3.1415927f;
    // asin covers just -90 to 90 and cannot tell up from down, so the lower half is mirrored here.
    // An offset of (10, 10) gives 45 and becomes 135; (-10, 10) gives -45 and becomes 225.
    if (dy > 0)
        a = 180 - a;
    // What is still negative points up and to the left: (-10, -10) gives -45 and becomes 315.
    if (a < 0)
        a += 360;

    int snapped;
    if (snap45) {
        const int k = int(a);
        // Nearest multiple of 45 in whole degrees. 67 leaves a remainder of 22 and goes down to
        // 45, 68 leaves 23 and goes up to 90, and 340 goes up to 360.
        snapped = (k / 45 + (k % 45 > 22 ? 1 : 0)) * 45;
    } else {
        // Without the 45 degree lock SnapAngle decides. An angle it hands back unchanged means no
        // snapping, and the point stays exactly where it was given.
        const float s = SnapAngle(a);
        if (s == a)
            return PointF(x, y);
        snapped = int(s);
    }
    // Up can arrive as 0 or, through the rounding above, as 360. A vertical line keeps y and takes
    // the anchor's x; the horizontal case below does the reverse.
    if (snapped == 0 || snapped == 180 || snapped == 360)
        return PointF(anchor.X, y);
    if (snapped == 90 || snapped == 270)
        return PointF(x, anchor.Y);

    // The projection on the diagonal.
    const float ady = std::fabs(y - anchor.Y);
    // Adds the two distances with the sign of dx, so that g is negative for a point left of the
    // anchor.
    const float s = dx >= 0 ? dx + ady : dx - ady;
    // The factors multiply to one half, so g is the mean of the two distances. An offset of (10,
    // -6) snaps to 45, s is 16 and g is 8, which puts the point at (8, -8) from the anchor.
    const float g = s * 0.5f * 1.4142135f * 0.5f * 1.4142135f;
    // On this diagonal x and y change in the same direction; on the one through 45 and 225 they
    // change in opposite directions, hence the minus below.
    if (snapped == 135 || snapped == 315)
        return PointF(anchor.X + g, anchor.Y + g);
    return PointF(anchor.X + g, anchor.Y - g);
}

// The start is the fixed end while a line is being created. The lock comes from m_bSnap45, so the
// caller has to set that before calling.
void CoAnnotationStraightLine::CreateEndPointBasedOnContraint(float x, float y)
{
    m_ptEnd = FindNearestAngleAndReturnPoint(m_bSnap45, m_ptStart, x, y);
}

// Derives the end code from the direction of the points. Equal coordinates count as right and
// down, so a line straight up is coded as bottom left to top right. Needed after each change of
// the points that may alter their direction, because a later resize relies on the code.
int64_t CoAnnotationStraightLine::CalculateStraightLineEndProperty()
{
    const bool right = m_ptEnd.X >= m_ptStart.X;
    const bool down = m_ptEnd.Y >= m_ptStart.Y;
    if (right)
        m_nEndCode = down ? EndsTopLeftToBottomRight : EndsBottomLeftToTopRight;
    else
        m_nEndCode = down ? EndsTopRightToBottomLeft : EndsBottomRightToTopLeft;
    return m_nEndCode;
}

// Width and height come out zero or positive whichever way the line runs. The direction is lost in
// this step, which is why the end code is kept beside the rectangle.
void CoAnnotationStraightLine::RegenerateBoundingRect()
{
    m_rcBounds = RectF(std::min(m_ptStart.X, m_ptEnd.X), std::min(m_ptStart.Y, m_ptEnd.Y),
        std::fabs(m_ptStart.X - m_ptEnd.X), std::fabs(m_ptStart.Y - m_ptEnd.Y));
}

PointF CoAnnotationStraightLine::GetPoint(bool start, bool transformed)
{
    PointF p = start ? m_ptStart : m_ptEnd;
    if (transformed) {
        // Works on a copy, so the stored ends stay as they are. Mirroring comes before the turn;
        // the two steps do not give the same point in the other order.
        MirrorPointIfNeeded(p);
        TransformAroundPoint(p, GetCenterPoint());
    }
    return p;
}

// Half the line width, or twice the width once either end has a custom cap: a width of 6 gives 3
// without caps and 12 with one.
float CoAnnotationStraightLine::EndMargin() const
{
    float m = float(m_nLineWidth) * 0.5f;
    if (m_pStartCustomCap || m_pEndCustomCap)
        m *= 4;
    return m;
}

// A link launch mode of 1 means no button even when a shortcut is set. Button placement and hit
// testing both ask here, so that they agree.
bool CoAnnotationStraightLine::HasLinkButton() const
{
    return !m_strShortcut.IsEmpty() && m_nLinkLaunchMode != 1;
}

bool CoAnnotationStraightLine::HasSoundButton() const
{
    return !m_strSoundToken.IsEmpty() && m_nSoundLaunchMode != 1;
}

// Properties

HRESULT CoAnnotationStraightLine::PutProperty(const CAnnProp& property)
{
    using InkStrokeSupport::RecordAs;
    switch (int(property.m_ID)) {
    // Cannot be stored: GetProperty works this value out from the line width and the caps.
    case 18:
        return E_NOTIMPL;
    // The reverse of deriving rectangle and code from the points: the ends are put on corners of
    // the current rectangle. With a rectangle at (10, 20), 30 wide and 40 high, bottom left to top
    // right gives a start of (10, 60) and an end of (40, 20).
    case 34: {
        const CLongProp* code = RecordAs<CLongProp>(property);
        if (!code)
            return E_INVALIDARG;
        m_nEndCode = code->m_Value;
        const float left = m_rcBounds.X;
        const float top = m_rcBounds.Y;
        const float right = left + m_rcBounds.Width;
        const float bottom = top + m_rcBounds.Height;
        switch (m_nEndCode) {
        case EndsTopLeftToBottomRight:
            m_ptStart = PointF(left, top);
            m_ptEnd = PointF(right, bottom);
            return S_OK;
        case EndsTopRightToBottomLeft:
            m_ptStart = PointF(right, top);
            m_ptEnd = PointF(left, bottom);
            return S_OK;
        case EndsBottomLeftToTopRight:
            m_ptStart = PointF(left, bottom);
            m_ptEnd = PointF(right, top);
            return S_OK;
        case EndsBottomRightToTopLeft:
            m_ptStart = PointF(right, bottom);
            m_ptEnd = PointF(left, top);
            return S_OK;
        default:
            return E_NOTIMPL;
        }
    }
    // Both flips swap one coordinate between the ends, 50 the X and 51 the Y. The two points still
    // span the same rectangle, so it needs no update here, but the end code does.
    case 50:
    case 51: {
        const CBoolProp* flip = RecordAs<CBoolProp>(property);
        if (!flip)
            return E_INVALIDARG;
        const bool horizontal = property.m_ID == 50;
        if (horizontal)
            std::swap(m_ptStart.X, m_ptEnd.X);
        else
            std::swap(m_ptStart.Y, m_ptEnd.Y);
        const HRESULT result = CAnnotationLinebased::PutProperty(property);
        if (flip->m_Value) {
            // Indexed by the old end code: 3 becomes 4 when flipped across and 1 when flipped up
            // and down. Slot 0 is not read, as the guard lets through 1 to 4. The tables also
            // change the code of a vertical line flipped across, whose equal X values would show
            // no difference if the code were derived from the points.
            static const int64_t kAcross[] = { 0, 2, 1, 4, 3 };
            static const int64_t kUpDown[] = { 0, 3, 4, 1, 2 };
            if (m_nEndCode >= 1 && m_nEndCode <= 4)
                m_nEndCode = horizontal ? kAcross[m_nEndCode] : kUpDown[m_nEndCode];
            else
                CalculateStraightLineEndProperty();
        } else {
            // The points moved all the same; later resizes must follow them.
            CalculateStraightLineEndProperty();
        }
        return result;
    }
    case 146:
        return InkStrokeSupport::PutRecord<CBoolProp>(property, m_bStartMarker);
    default:
        return CAnnotationLinebased::PutProperty(property);
    }
}

HRESULT CoAnnotationStraightLine::GetProperty(CAnnProp* property)
{
    using namespace InkStrokeSupport;
    if (!property)
        return E_POINTER;
    switch (int(property->m_ID)) {
    case 18:
        return GetRecord<CFloatProp>(property, EndMargin());
    case 34:
        return GetRecord<CLongProp>(property, m_nEndCode);
    case 146:
        return GetRecord<CBoolProp>(property, m_bStartMarker);
    default:
        return CAnnotationLinebased::GetProperty(property);
    }
}

// Saved form

HRESULT CoAnnotationStraightLine::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    HRESULT result = StraightLineReadCoordinate(element, "x1", x1, XMLDescriptionPtStartX);
    if (SUCCEEDED(result))
        result = StraightLineReadCoordinate(element, "y1", y1, XMLDescriptionPtStartY);
    if (SUCCEEDED(result))
        result = StraightLineReadCoordinate(element, "x2", x2, XMLDescriptionPtEndX);
    if (SUCCEEDED(result))
        result = StraightLineReadCoordinate(element, "y2", y2, XMLDescriptionPtEndY);
    // All four numbers are read into locals before a member changes, so a missing or bad
    // coordinate leaves the line as it was.
    if (FAILED(result))
        return result;
    m_ptStart = PointF(x1, y1);
    m_ptEnd = PointF(x2, y2);
    // The element holds just the ends; rectangle and code have to be rebuilt from them.
    RegenerateBoundingRect();
    CalculateStraightLineEndProperty();
    // "stroke-linecap" follows from the dash style; a line without stroke
    // attributes keeps the defaults.
    CAnnotationLinebased::LoadFromXML(element);
    return S_OK;
}

HRESULT CoAnnotationStraightLine::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    if (NeedsLegacySave(flavour))
        return SaveLegacyAnnotation(writer);
    // The link tag encloses the line and its markers, so its end is written after both.
    WriteStartLinkTagIfNeeded(flavour, writer, index);
    writer->startElement("line");
    writer->WriteFloatAttribute("x1", m_ptStart.X);
    writer->WriteFloatAttribute("y1", m_ptStart.Y);
    writer->WriteFloatAttribute("x2", m_ptEnd.X);
    writer->WriteFloatAttribute("y2", m_ptEnd.Y);
    // SVG puts the cap on every dash, and round ones would reach into the gaps. For that reason a
    // dashed line is saved with butt caps.
    writer->WriteTextAttribute("stroke-linecap", m_DashStyle != GXDashStyleSolid ? "butt" : "round");
    CAnnotationLinebased::AddAttributes(flavour, writer);
    writer->endElement("line");
    const HRESULT markers = WriteMarkersIfNeeded(flavour, writer);
    if (FAILED(markers))
        return markers;
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    return S_OK;
}

// Vector lists

HRESULT CoAnnotationStraightLine::GetAnnotationAsVectorList(
    bool transformed, CAtlArray<tagPenPointF>& points, bool)
{
    // Start first, then end, the order in which InitializeAnnotationFromVectorList takes its two
    // points. The start is marked as connected and the end is not.
    for (int i = 0; i < 2; ++i) {
        const PointF p = GetPoint(i == 0, transformed);
        tagPenPointF pen;
        pen.x = p.X;
        pen.y = p.Y;
        pen.connected = i == 0 ? 1 : 0;
        pen.extra = -1;
        // A point the array has no room for is left out.
        points.Add(pen);
    }
    return S_OK;
}

HRESULT CoAnnotationStraightLine::InitializeAnnotationFromVectorList(CAtlArray<PointF>& points)
{
    // Refused before anything changes. Points after the second are ignored.
    if (points.GetCount() < 2)
        return E_FAIL;
    m_ptStart = points[0];
    m_ptEnd = points[1];
    RegenerateBoundingRect();
    CalculateStraightLineEndProperty();
    return S_OK;
}

// Creation

HRESULT CoAnnotationStraightLine::OnCreateButtonDown(const Context&, float x, float y, unsigned int, float)
{
    m_ptStart = PointF(x, y);
    // One unit away from the start, so the rectangle is 1 by 1 and not empty before the first
    // move.
    m_ptEnd = PointF(x + 1, y + 1);
    // Cleared here because a click without a move reaches OnCreateButtonUp with whatever lock the
    // previous line left.
    m_bSnap45 = false;
    RecordCreationTick();
    RegenerateBoundingRect();
    return S_OK;
}

HRESULT CoAnnotationStraightLine::OnCreateMouseMove(
    const Context&, float x, float y, unsigned int flags, float, tagRECT* redraw)
{
    using InkStrokeSupport::WholeInt32;
    if (!redraw)
        return E_INVALIDARG;
    // The area the old and the new segment cover.
    const LONG grow = WholeInt32(6.0 * double(m_nLineWidth));
    // Has to run before the end moves below: m_ptEnd is still the old end here, and x and y are
    // the new pointer position. The margin is six line widths, so a width of 3 adds 18 on each
    // side.
    redraw->left = WholeInt32(std::min({ m_ptStart.X, m_ptEnd.X, x }));
    redraw->top = WholeInt32(std::min({ m_ptStart.Y, m_ptEnd.Y, y }));
    redraw->right = WholeInt32(std::max({ m_ptStart.X, m_ptEnd.X, x }));
    redraw->bottom = WholeInt32(std::max({ m_ptStart.Y, m_ptEnd.Y, y }));
    // The sum is made in double and then held in range, so an edge already at the 32-bit limit
    // stays there and does not wrap round.
    redraw->left = WholeInt32(double(redraw->left) - grow);
    redraw->top = WholeInt32(double(redraw->top) - grow);
    redraw->right = WholeInt32(double(redraw->right) + grow);
    redraw->bottom = WholeInt32(double(redraw->bottom) + grow);
    // Kept in a member because OnCreateButtonUp gets no flags and must snap the same way as the
    // last move.
    m_bSnap45 = (flags & 4) != 0;
    CreateEndPointBasedOnContraint(x, y);
    RegenerateBoundingRect();
    CalculateStraightLineEndProperty();
    return S_OK;
}

HRESULT CoAnnotationStraightLine::OnCreateButtonUp(const Context&, float x, float y, float)
{
    CreateEndPointBasedOnContraint(x, y);
    // The code must be current before the call below, as the ends are placed from it.
    CalculateStraightLineEndProperty();
    // A click stamps a default line; the rectangle change puts the ends on
    // its corners through the end code.
    return StampAnnotationOrUpdateBoundingRect(m_ptStart, m_ptEnd, 15);
}

HRESULT CoAnnotationStraightLine::PositionHandle(
    HITTEST handle, float, int x, int y, bool snap, float* angle, PointF* point)
{
    if (handle == HITTEST_ROTATE)
        return S_OK;
    // Which end moves was settled by the last HitTestResizeHandles that hit. The other end serves
    // as the anchor, so the line snaps around the end that stays put.
    PointF& moved = m_bDragStart ? m_ptStart : m_ptEnd;
    const PointF& other = m_bDragStart ? m_ptEnd : m_ptStart;
    moved = FindNearestAngleAndReturnPoint(snap, other, float(x), float(y));
    RegenerateBoundingRect();
    CalculateStraightLineEndProperty();
    // The reported angle is zero because the direction of a line lies in its points.
    if (angle)
        *angle = 0;
    if (point)
        *point = moved;
    return S_OK;
}

// Moving, resizing, turning

HRESULT CoAnnotationStraightLine::put_RawPosition(
    float left, float top, float right, float bottom, bool moveOrigin)
{
    // The base sees to the rectangle and knows nothing of the two ends. Reading the end code and
    // writing it back makes PutProperty place them on the corners of m_rcBounds; without that the
    // drawn line would not follow a move or resize.
    const HRESULT result = CAnnotationBase::put_RawPosition(left, top, right, bottom, moveOrigin);
    CLongProp code(PROPERTYID(34), 0);
    if (SUCCEEDED(GetProperty(&code)))
        PutProperty(code);
    return result;
}

// Both ends shift by the same amount, so their direction and the end code stay valid; the base
// call deals with its own part of the move.
HRESULT CoAnnotationStraightLine::OffsetBoundingRect(float dx, float dy)
{
    m_ptStart.X += dx;
    m_ptStart.Y += dy;
    m_ptEnd.X += dx;
    m_ptEnd.Y += dy;
    return CAnnotationBase::OffsetBoundingRect(dx, dy);
}

HRESULT CoAnnotationStraightLine::put_Rotation(float angle, PointF* centre)
{
    // No turn, or none given: nothing to move. An angle that is not a
    // number would leave the points without one.
    if (angle == 0 || angle == kStraightLineNoAngle || !std::isfinite(angle))
        return S_OK;
    // The angle is stored first because TransformAroundPoint takes none and works from the stored
    // one. Once both ends have been turned it goes back to zero, or GetPoint and the selection
    // handles would turn them a second time.
    CAnnotationBase::put_Rotation(angle, nullptr);
    // Fixed before either end moves, so both turn around the same point.
    const PointF about = centre ? *centre : GetCenter();
    TransformAroundPoint(m_ptEnd, about);
    TransformAroundPoint(m_ptStart, about);
    PutAngle(0);
    RegenerateBoundingRect();
    CalculateStraightLineEndProperty();
    return S_OK;
}

// Rectangles

void CoAnnotationStraightLine::AdjustBoundingRectToSelectionRect(RectF& rect, float)
{
    // The margin is added on all four sides, so width and height grow by twice as much.
    // AdjustSelectionRectToBoundingRect undoes this exactly as long as line width, caps and
    // selection margin stay the same.
    const float m = EndMargin() + m_fSelectionMargin;
    rect = RectF(rect.X - m, rect.Y - m, rect.Width + 2 * m, rect.Height + 2 * m);
}

void CoAnnotationStraightLine::AdjustSelectionRectToBoundingRect(RectF& rect, float)
{
    const float m = EndMargin() + m_fSelectionMargin;
    rect = RectF(rect.X + m, rect.Y + m, rect.Width - 2 * m, rect.Height - 2 * m);
}

tagRECT CoAnnotationStraightLine::get_RedrawRect(bool extendAbove, float scale)
{
    const auto roomy = [](eGXLineCap cap) {
        return cap == GXLineCapSquareAnchor || cap == GXLineCapDiamondAnchor || cap == GXLineCapArrowAnchor;
    };
    const bool capsNeedRoom = roomy(m_StartCap) || roomy(m_EndCap);
    if (!capsNeedRoom && !HasLinkButton() && !HasSoundButton())
        return CAnnotationLinebased::get_RedrawRect(extendAbove, scale);
    float m = 0;
    if (!m_strShortcut.IsEmpty())
        m += 18;
    if (!m_strSoundToken.IsEmpty())
        m += 18;
    m = std::max(float(m_nLineWidth), m);
    const RectF kept = m_rcBounds;
    // The base works from m_rcBounds, so the member is widened for the length of this one call and
    // must be put back before returning.
    m_rcBounds = RectF(kept.X - m, kept.Y - m, kept.Width + 2 * m, kept.Height + 2 * m);
    const tagRECT grown = CAnnotationLinebased::get_RedrawRect(extendAbove, scale);
    m_rcBounds = kept;
    return grown;
}

// Drawing

HRESULT CoAnnotationStraightLine::DrawAnnotation(const Context& context, RectF rect, bool thick, float)
{
    using InkStrokeSupport::ColorFromColorRef;
    if (!context)
        return S_OK;
    float width = float(m_nLineWidth);
    if (!thick) {
        if (IsOutsideRedrawRect(rect))
            return S_OK;
    } else {
        width = std::max(width, 15.0f);
    }
    GXPen pen(ColorFromColorRef(m_Color, int(m_nOpacity)), width, false);
    StraightLineSetCaps(pen, m_pStartCustomCap.get(), m_pEndCustomCap.get());
    pen.SetDashStyle(m_DashStyle);
    // The ends are used as stored, since put_Rotation has already moved them.
    context->DrawLine(&pen, m_ptStart, m_ptEnd);
    if (m_bStartMarker) {
        GXSolidBrush red(Color(0xFF, 0xFF, 0, 0));
        context->FillEllipse(&red, m_ptStart.X - 4, m_ptStart.Y - 4, 8.0f, 8.0f);
    }
    return S_OK;
}

HRESULT CoAnnotationStraightLine::DrawAnnotationHighlight(const Context& context, float)
{
    if (!context)
        return S_OK;
    const float width = float(m_nLineWidth);
    // Wide and faint to narrow and stronger.
    const struct {
        uint8_t alpha;
        float extra;
    } passes[] = { { 0x1E, 7 }, { 0x32, 3 }, { 0x46, 1 } };
    for (const auto& pass : passes) {
        GXPen pen(Color(pass.alpha, 0, 0, 0xFF), width + pass.extra, false);
        StraightLineSetCaps(pen, m_pStartCustomCap.get(), m_pEndCustomCap.get());
        context->DrawLine(&pen, m_ptStart, m_ptEnd);
    }
    return S_OK;
}

HRESULT CoAnnotationStraightLine::DrawAnnotationSelectionStuff(
    const Context& context, float scale, unsigned long long mask, bool, Color)
{
    // Written as a negated comparison so that NaN is turned away too; scale is a divisor below.
    if (!context || !(scale > 0))
        return S_OK;
    if (mask & HITTEST_RESIZE) {
        // Dividing by the scale keeps the handle the same size on screen: 14 units at scale 1, 7
        // at scale 2.
        const float d = 14 / scale;
        GXSolidBrush white(Color(0xFF, 0xFF, 0xFF, 0xFF));
        GXPen black(Color(0xFF, 0, 0, 0), 1 / scale, false);
        for (int i = 0; i < 2; ++i) {
            PointF p = i == 0 ? m_ptStart : m_ptEnd;
            TransformAroundPoint(p, GetCenterPoint());
            context->FillEllipse(&white, p.X - d / 2, p.Y - d / 2, d, d);
            context->DrawEllipse(&black, p.X - d / 2, p.Y - d / 2, d, d);
        }
    }
    if (IsBigEnoughForRecognition(scale) && (mask & HITTEST_CONTEXTMENU))
        DrawButton(context, scale, GetContextButtonLocation(scale), false);
    return S_OK;
}

// Hit testing and buttons

HITTEST CoAnnotationStraightLine::HitTestBody(PointF point, float, unsigned long long)
{
    using InkStrokeSupport::WholeInt32;
    // Thin lines are tested as if 15 wide, since a line of width 1 would be hard to hit.
    const int width = WholeInt32(double(std::max<int64_t>(m_nLineWidth, 15)));
    return COrvanGeometry::PointOnLine(point, m_ptStart, m_ptEnd, width) ? HITTEST_BODY : HITTEST_NONE;
}

// Looks for the ends inside a square around the pointer, and notes in m_bDragStart which one was
// caught. PositionHandle depends on that note, so this test has to come before a drag.
HITTEST CoAnnotationStraightLine::HitTestResizeHandles(PointF point, float scale, unsigned long long mask)
{
    if (!(scale > 0))
        return HITTEST_NONE;
    float side = 14 / scale;
    // The larger square doubles the reach: at scale 1 an end is caught within about 14 units
    // instead of 7.
    if (IsBigEnoughForClickFunnel(scale))
        side = 28 / scale;
    const RectF probe(point.X - side / 2, point.Y - side / 2, side, side);

    // With one of these three values in property 5 the ends cannot be caught. If the property
    // cannot be read, the test carries on.
    CLongProp locks(PROPERTYID(5), 0);
    if (SUCCEEDED(GetProperty(&locks)) && (locks.m_Value == 20 || locks.m_Value == 28 || locks.m_Value == 30))
        return HITTEST_NONE;
    if (!(mask & HITTEST_RESIZE))
        return HITTEST_NONE;
    // With both ends under the probe the end point is dragged.
    if (StraightLineProbeHolds(probe, m_ptStart)) {
        m_bDragStart = !StraightLineProbeHolds(probe, m_ptEnd);
        return HITTEST_RESIZE;
    }
    if (StraightLineProbeHolds(probe, m_ptEnd)) {
        m_bDragStart = false;
        return HITTEST_RESIZE;
    }
    return HITTEST_NONE;
}

// A square of 18 screen units around the centre. The scale must be above zero, as it divides here.
RectF CoAnnotationStraightLine::GetSoundLocation(float scale)
{
    const PointF c = GetCenter();
    return RectF(c.X - 9 / scale, c.Y - 9 / scale, 18 / scale, 18 / scale);
}

// The link button has the centre to itself unless there is a sound button, which then keeps the
// centre while the link moves one button width to the left.
RectF CoAnnotationStraightLine::GetLinkLocation(float scale)
{
    RectF r = GetSoundLocation(scale);
    if (HasSoundButton())
        r.X -= 18 / scale;
    return r;
}

// Takes the centre when it is free, otherwise a place to the right of the other buttons.
PointF CoAnnotationStraightLine::GetContextButtonLocation(float scale)
{
    const PointF c = GetCenter();
    if (!HasLinkButton() && !HasSoundButton())
        return c;
    return PointF(c.X + 16 / scale, c.Y);
}

HITTEST CoAnnotationStraightLine::HitTestShortcutButton(
    unsigned long long, PointF point, float scale, CAtlString& target)
{
    if (!HasLinkButton())
        return HITTEST_NONE;
    if (!StraightLineProbeHolds(GetLinkLocation(scale), point))
        return HITTEST_NONE;
    // The target is written on a hit alone; on a miss the caller's string is left as it was.
    target = m_strShortcut;
    return HITTEST_LINK;
}

HITTEST CoAnnotationStraightLine::HitTestSoundButton(
    unsigned long long, PointF point, float scale, CAtlString& path)
{
    if (!HasSoundButton())
        return HITTEST_NONE;
    if (!StraightLineProbeHolds(GetSoundLocation(scale), point))
        return HITTEST_NONE;
    path = GetPathToSoundFile().GetFilePathString();
    return HITTEST_SOUND;
}

HITTEST CoAnnotationStraightLine::HitTestMagicHatButton(PointF point, float scale)
{
    if (!IsVisible() || m_nLinkLaunchMode == 1 || !CanDisguise())
        return HITTEST_NONE;
    const PointF c = GetCenter();
    RectF square(c.X - 9 / scale, c.Y - 9 / scale, 18 / scale, 18 / scale);
    // Moves one button width left for each string that is set. With both, at scale 1, the square
    // begins 45 left of the centre.
    if (!m_strShortcut.IsEmpty())
        square.X -= 18 / scale;
    if (!m_strSoundToken.IsEmpty())
        square.X -= 18 / scale;
    return StraightLineProbeHolds(square, point) ? HITTEST_DISGUISE : HITTEST_NONE;
}
