/*
 * Implements a curve that is always half of an ellipse, cut along its horizontal or vertical axis.
 * Its shape is held as the full ellipse rectangle plus a start angle and a sweep of plus or minus
 * 180 degrees, while the base classes work with the bounding box of the visible half. Creation and
 * loading set the ellipse and derive the box from it; moving, resizing and vertex drags set the
 * box and derive the ellipse from that. Both directions need the angles to be right first, because
 * the angles say which half is meant. Drawing, hit testing and the saved SVG path all read the
 * ellipse.
 */
#include "CoAnnotationCurveline.h"

#include "CAnnotationClock.h"
#include "CInkNumberText.h"
#include "CMatrixRestore.h"
#include "COrvanGeometry.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "GXGraphicsContext.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "IORVANXMLWriter.h"
#include "InkStrokeSupport.h"
#include "InkXMLDescriptions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Names the visible half of the ellipse. Top and bottom halves have a horizontal chord between
// their ends, left and right halves a vertical one.
enum CurvelineHalf { CurvelineTop, CurvelineBottom, CurvelineLeft, CurvelineRight };

// The half an (S, D) pair draws.
CurvelineHalf CurvelineHalfOf(float start, float sweep)
{
    // Angles start at the right-hand end of the ellipse and grow clockwise, as y points down.
    // Start 0 with a positive sweep thus goes right, bottom, left, which is the bottom half.
    const bool clockwise = sweep > 0;
    switch (int(start)) {
    case 0:
        return clockwise ? CurvelineBottom : CurvelineTop;
    case 90:
        return clockwise ? CurvelineLeft : CurvelineRight;
    case 270:
        return clockwise ? CurvelineRight : CurvelineLeft;
    // Meant for 180, but any other value lands here too, so callers must keep the angle to 0, 90,
    // 180 or 270.
    default:
        return clockwise ? CurvelineTop : CurvelineBottom;
    }
}

// The text between from and the next blank (or the end); next is set past
// the blank.
std::string CurvelineToken(const std::string& d, size_t from, size_t& next)
{
    // Reading past the end gives an empty token and leaves next at the end, so a short string can
    // be read token by token without further checks.
    if (from >= d.size()) {
        next = d.size();
        return std::string();
    }
    // Only one blank is consumed, so a second blank in a row yields an empty token.
    const size_t blank = d.find(' ', from);
    if (blank == std::string::npos) {
        next = d.size();
        return d.substr(from);
    }
    next = blank + 1;
    return d.substr(from, blank - from);
}

// One number of "d": false when it is not finite.
bool CurvelineNumber(const std::string& text, double& value)
{
    value = CInkNumberText::ToDouble(text.c_str());
    return std::isfinite(value);
}

// "a,b" split at the first comma; without one the pair reads as (0, 0).
bool CurvelinePair(const std::string& text, double& a, double& b)
{
    const size_t comma = text.find(',');
    if (comma == std::string::npos) {
        a = b = 0;
        return true;
    }
    return CurvelineNumber(text.substr(0, comma), a) && CurvelineNumber(text.substr(comma + 1), b);
}

bool CurvelineCoordinate(double value, float& out)
{
    return CXMLAnnotationHelper::ClampCoordinate(value, out);
}

} // namespace

CoAnnotationCurveline::CoAnnotationCurveline(ITempFileManager* workingSet)
    : CAnnotationLinebased(workingSet)
{
    SetStartCap(GXLineCapNoAnchor);
    SetEndCap(GXLineCapNoAnchor);
}

CoAnnotationCurveline::~CoAnnotationCurveline() = default;

CComPtr<IAnnotation4Base> CoAnnotationCurveline::CreateInstance(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> made;
    // Attach takes the pointer without adding a reference, so this relies on the new object
    // already counting one.
    made.Attach(new CoAnnotationCurveline(workingSet));
    return made;
}

void CoAnnotationCurveline::SwapPoints(PointF& a, PointF& b)
{
    std::swap(a, b);
}

// The room the stroke needs outside the arc's box: half the line width, or four times that as soon
// as either end has a custom cap. A width of 6 gives 3, or 12 with a cap.
float CoAnnotationCurveline::EndMargin() const
{
    float m = float(m_nLineWidth) * 0.5f;
    if (m_pStartCustomCap || m_pEndCustomCap)
        m *= 4;
    return m;
}

// Geometry

void CoAnnotationCurveline::SetupVertices()
{
    // The points are listed clockwise whatever the sign of the sweep: 0 and 2 are the ends of the
    // chord and 1 is the apex. With a negative sweep the arc is therefore drawn from vertex 2 to
    // vertex 0. MoveVertex and the SVG conversions depend on this order.
    m_Vertices.RemoveAll();
    const RectF& e = m_rcEllipse;
    const PointF left(e.X, e.Y + e.Height / 2);
    const PointF top(e.X + e.Width / 2, e.Y);
    const PointF right(e.X + e.Width, e.Y + e.Height / 2);
    const PointF bottom(e.X + e.Width / 2, e.Y + e.Height);
    switch (CurvelineHalfOf(m_fStartAngle, m_fSweepAngle)) {
    case CurvelineTop:
        m_Vertices.Add(left);
        m_Vertices.Add(top);
        m_Vertices.Add(right);
        break;
    case CurvelineBottom:
        m_Vertices.Add(right);
        m_Vertices.Add(bottom);
        m_Vertices.Add(left);
        break;
    case CurvelineLeft:
        m_Vertices.Add(bottom);
        m_Vertices.Add(left);
        m_Vertices.Add(top);
        break;
    case CurvelineRight:
        m_Vertices.Add(top);
        m_Vertices.Add(right);
        m_Vertices.Add(bottom);
        break;
    }
}

// Takes the box of the three vertices, which is exactly the box of the half. An ellipse of (0, 0,
// 100, 60) showing its top half gives (0, 0, 100, 30).
void CoAnnotationCurveline::RegenerateBoundingRect()
{
    SetupVertices();
    if (m_Vertices.GetCount() < 3)
        return;
    float minX = m_Vertices[0].X, maxX = minX, minY = m_Vertices[0].Y, maxY = minY;
    for (size_t i = 1; i < m_Vertices.GetCount(); ++i) {
        minX = std::min(minX, m_Vertices[i].X);
        maxX = std::max(maxX, m_Vertices[i].X);
        minY = std::min(minY, m_Vertices[i].Y);
        maxY = std::max(maxY, m_Vertices[i].Y);
    }
    m_rcBounds = RectF(minX, minY, maxX - minX, maxY - minY);
    // The animation origin follows the box only if it has been set; the unset marker must survive.
    if (m_fAnimationOriginX != UnsetCoordinate)
        m_fAnimationOriginX = minX;
    if (m_fAnimationOriginY != UnsetCoordinate)
        m_fAnimationOriginY = minY;
}

// The inverse of RegenerateBoundingRect: doubles the box across the chord, on the side where the
// hidden half lies. A bottom half with the box (0, 30, 100, 30) gives the ellipse (0, 0, 100, 60),
// so its Y moves up by the box height.
void CoAnnotationCurveline::UpdateEllipseRectFromBoundingRect()
{
    const RectF& b = m_rcBounds;
    switch (CurvelineHalfOf(m_fStartAngle, m_fSweepAngle)) {
    case CurvelineTop:
        m_rcEllipse = RectF(b.X, b.Y, b.Width, 2 * b.Height);
        break;
    case CurvelineBottom:
        m_rcEllipse = RectF(b.X, b.Y - b.Height, b.Width, 2 * b.Height);
        break;
    case CurvelineLeft:
        m_rcEllipse = RectF(b.X, b.Y, 2 * b.Width, b.Height);
        break;
    case CurvelineRight:
        m_rcEllipse = RectF(b.X - b.Width, b.Y, 2 * b.Width, b.Height);
        break;
    }
}

// Builds the arc from the anchor to the pointer. With the anchor at (100, 100) and the pointer at
// (60, 70), g is 40 and h is 30, giving the ellipse (60, 70, 40, 60), start 0 and sweep -180: a
// top half drawn from the anchor leftwards, with the box (60, 70, 40, 30).
void CoAnnotationCurveline::CreateArcBasedOnContraint(float x, float y)
{
    m_ptCreateCurrent = PointF(x, y);
    const float x0 = m_ptCreateAnchor.X;
    const float y0 = m_ptCreateAnchor.Y;
    float g = std::fabs(x0 - x);
    float h = std::fabs(y0 - y);
    // The constraint makes a half circle: the larger distance becomes the width and half of it the
    // height. A drag of 80 by 30 gives g = 80 and h = 40, so the full ellipse is 80 by 80.
    if (m_bConstrain) {
        g = std::max(g, h);
        h = g / 2;
    }
    float H;
    // Keeps the ellipse at least 10 by 10, so that a tiny drag still leaves an arc with a usable
    // box.
    if (h < 5) {
        h = 5;
        H = 10;
    } else {
        H = 2 * h;
    }
    const float W = std::max(g, 10.0f);
    const float Y = y0 - h;
    // The chord lies on the anchor's y; the pointer picks the half and the
    // end the anchor is.
    const bool up = y <= y0;
    const bool rightwards = x >= x0;
    const float X = rightwards ? x0 : x0 - W;
    // The start is the anchor's end of the chord: 180 when the anchor is the left end, 0 when it
    // is the right. The sweep's sign then picks the half on the pointer's side.
    m_fStartAngle = rightwards ? 180 : 0;
    m_fSweepAngle = (up == rightwards) ? 180 : -180;
    m_rcEllipse = RectF(X, Y, W, H);
    RegenerateBoundingRect();
}

// Describes the arc as the start, radii, flags and end of an SVG "A" command. The ellipse (0, 0,
// 100, 60) with start 180 and sweep 180 becomes start (0, 30), radii 50 and 30, flags 1 and 1, end
// (100, 30).
void CoAnnotationCurveline::ConvertArcToSvgEllipticalArc(
    PointF& start, float& rx, float& ry, float& rotation, int& largeArc, int& sweep, PointF& end)
{
    SetupVertices();
    start = m_Vertices[0];
    end = m_Vertices[2];
    rx = m_rcEllipse.Width / 2;
    ry = m_rcEllipse.Height / 2;
    rotation = 0;
    // Both arcs between the ends of a half ellipse are equally long, so this flag does not change
    // the shape. It records whether the start angle is 180 or more, which
    // ConvertArcFromSvgEllipticalArc needs to get the same angle back.
    largeArc = m_fStartAngle >= 180 ? 1 : 0;
    sweep = 1;
    if (m_fSweepAngle < 0) {
        sweep = 0;
        // The vertices run clockwise, so an anticlockwise arc begins at the last of them.
        SwapPoints(start, end);
    }
}

void CoAnnotationCurveline::ConvertArcFromSvgEllipticalArc(
    PointF start, float rx, float ry, float, int largeArc, int sweep, PointF end)
{
    // The direction of the chord and the large-arc flag together give back the start angle. The
    // exact comparison suits saved arcs, whose two ends share one coordinate. If the ends share
    // neither, the angle stays as it was.
    if (largeArc == 0 && start.Y == end.Y)
        m_fStartAngle = 0;
    else if (largeArc == 1 && start.Y == end.Y)
        m_fStartAngle = 180;
    else if (start.X == end.X && largeArc == 0)
        m_fStartAngle = 90;
    else if (start.X == end.X && largeArc == 1)
        m_fStartAngle = 270;
    if (sweep != 0) {
        m_fSweepAngle = 180;
    } else {
        m_fSweepAngle = -180;
        // Puts the ends back in clockwise order, so that start is vertex 0 of the half in the
        // cases below.
        SwapPoints(start, end);
    }
    float X = start.X;
    float Y = start.Y;
    switch (CurvelineHalfOf(m_fStartAngle, m_fSweepAngle)) {
    case CurvelineTop: // the start is L
        X = start.X;
        Y = start.Y - ry;
        break;
    case CurvelineBottom: // R
        X = start.X - 2 * rx;
        Y = start.Y - ry;
        break;
    case CurvelineLeft: // B
        X = start.X - rx;
        Y = start.Y - 2 * ry;
        break;
    case CurvelineRight: // T
        X = start.X - rx;
        Y = start.Y;
        break;
    }
    // Only the start and the radii place the ellipse. From start (0, 30) with radii 50 and 30, a
    // top half gives (0, 0, 100, 60).
    m_rcEllipse = RectF(X, Y, 2 * rx, 2 * ry);
}

// Creation

HRESULT CoAnnotationCurveline::OnCreateButtonDown(const Context&, float x, float y, unsigned int, float)
{
    m_ptCreateAnchor = PointF(x, y);
    m_ptCreateCurrent = PointF(x + 1, y + 1);
    RecordCreationTick();
    // One unit of drag falls under the minimum size, so the curve begins as the lower half of a 10
    // by 10 ellipse to the right of the anchor.
    CreateArcBasedOnContraint(x + 1, y + 1);
    return S_OK;
}

HRESULT CoAnnotationCurveline::OnCreateMouseMove(
    const Context&, float x, float y, unsigned int flags, float, tagRECT* redraw)
{
    using InkStrokeSupport::WholeInt32;
    if (!redraw)
        return E_INVALIDARG;
    // The redraw area is taken before the arc is rebuilt, so it covers the arc as it stood before
    // this move, widened by six line widths on each side.
    const double grow = 6.0 * double(m_nLineWidth);
    const RectF& b = m_rcBounds;
    redraw->left = WholeInt32(double(WholeInt32(b.X)) - grow);
    redraw->top = WholeInt32(double(WholeInt32(b.Y)) - grow);
    redraw->right = WholeInt32(double(WholeInt32(double(b.X) + b.Width)) + grow);
    redraw->bottom = WholeInt32(double(WholeInt32(double(b.Y) + b.Height)) + grow);
    // Must be set before the arc is rebuilt. OnCreateButtonUp receives no flags and uses the value
    // of the last move.
    m_bConstrain = (flags & 4) != 0;
    CreateArcBasedOnContraint(x, y);
    return S_OK;
}

HRESULT CoAnnotationCurveline::OnCreateButtonUp(const Context&, float x, float y, float)
{
    CreateArcBasedOnContraint(x, y);
    const RectF arc = m_rcEllipse;
    // A click is a release within 200 ticks and no more than 3 units from the anchor on either
    // axis. It keeps the box that the stamping call leaves.
    const bool click = CAnnotationClock::GetTickCount() - m_dwCreationTick <= 200
        && std::fabs(x - m_ptCreateAnchor.X) <= 3 && std::fabs(y - m_ptCreateAnchor.Y) <= 3;
    PointF end = m_ptCreateCurrent;
    const HRESULT result = StampAnnotationOrUpdateBoundingRect(m_ptCreateAnchor, end, 20);
    if (!click) {
        // A drag keeps the arc as drawn: the box spanned by the anchor and
        // the pointer is smaller than a constrained or minimum-size arc, and
        // taking it would flatten the arc at the next resize.
        m_rcEllipse = arc;
        RegenerateBoundingRect();
        // The box has just been rebuilt, so the rotation point is set again from its centre.
        PutAnnotationRotationPoint(GetCenterPoint());
    }
    return result;
}

// Moving and resizing

HRESULT CoAnnotationCurveline::put_RawPosition(
    float left, float top, float right, float bottom, bool moveOrigin)
{
    const HRESULT result = CAnnotationBase::put_RawPosition(left, top, right, bottom, moveOrigin);
    // The base class changes only the box, so the ellipse has to follow or the arc would be drawn
    // at its old place and size.
    UpdateEllipseRectFromBoundingRect();
    return result;
}

HRESULT CoAnnotationCurveline::OffsetBoundingRect(float dx, float dy)
{
    const HRESULT result = CAnnotationBase::OffsetBoundingRect(dx, dy);
    UpdateEllipseRectFromBoundingRect();
    return result;
}

// Widens the box by the same margin that AdjustSelectionRectToBoundingRect takes off; the two must
// stay exact inverses, or the curve would change size on each round trip.
void CoAnnotationCurveline::AdjustBoundingRectToSelectionRect(RectF& rect, float)
{
    const float m = EndMargin() + m_fSelectionMargin;
    rect = RectF(rect.X - m, rect.Y - m, rect.Width + 2 * m, rect.Height + 2 * m);
}

void CoAnnotationCurveline::AdjustSelectionRectToBoundingRect(RectF& rect, float)
{
    const float m = EndMargin() + m_fSelectionMargin;
    rect = RectF(rect.X + m, rect.Y + m, rect.Width - 2 * m, rect.Height - 2 * m);
}

// Vertices

HITTEST CoAnnotationCurveline::HitTestAnnotationAgainstVertex(PointF point)
{
    SetupVertices();
    const PointF centre = GetCenterPoint();
    // Takes the point back into the unrotated, unmirrored frame in which the vertices are
    // computed.
    UntransformAroundPoint(point, centre);
    MirrorPointIfNeeded(point);
    for (size_t i = 0; i < m_Vertices.GetCount(); ++i) {
        const PointF v = m_Vertices[i];
        // The target is 16 units across, the size DisplayVertices draws at scale 1. Where targets
        // overlap the lowest index wins, and MoveVertex later acts on the index stored here.
        if (COrvanGeometry::PointInEllipse(PointF(point.X - v.X, point.Y - v.Y), 16, 16)) {
            m_nHitVertex = int(i);
            return HITTEST_VERTEX;
        }
    }
    return HITTEST_NONE;
}

// Moves the vertex found by HitTestAnnotationAgainstVertex. An end slides along the chord and the
// apex moves across it, so the curve stays an upright half ellipse.
void CoAnnotationCurveline::MoveVertex(PointF point, bool)
{
    if (!m_bShowVertices)
        return;
    SetupVertices();
    if (m_Vertices.GetCount() < 3 || m_nHitVertex < 0 || m_nHitVertex > 2)
        return;
    UntransformAroundPoint(point, GetCenterPoint());
    MirrorPointIfNeeded(point);
    PointF v[3] = { m_Vertices[0], m_Vertices[1], m_Vertices[2] };
    const bool horizontalChord = int(m_fStartAngle) == 0 || int(m_fStartAngle) == 180;
    // Along the chord for the ends, across it for the apex.
    const auto along = [horizontalChord](PointF& p) -> float& { return horizontalChord ? p.X : p.Y; };
    const auto across = [horizontalChord](PointF& p) -> float& { return horizontalChord ? p.Y : p.X; };
    const auto strictlyBetween
        = [](float value, float a, float b) { return (value > a && value < b) || (value < a && value > b); };

    if (m_nHitVertex == 0 || m_nHitVertex == 2) {
        PointF& moved = v[m_nHitVertex];
        PointF& other = v[2 - m_nHitVertex];
        const float target = along(point);
        // The other end lies between the old and the new position, so the two have changed places.
        // With ends at x = 0 and 100, dragging vertex 2 of a top half to -40 turns 180/180 into
        // 0/-180, still a top half. The hit index becomes 0, because the vertices are listed
        // clockwise again on the next move, and the apex goes to x = -20.
        if (strictlyBetween(along(other), along(moved), target)) {
            // Dragged across the other end: the same half, run the other way.
            m_fStartAngle += 180;
            m_fSweepAngle = -m_fSweepAngle;
            m_nHitVertex = 2 - m_nHitVertex;
        }
        along(moved) = target;
        along(v[1]) = (along(other) + target) / 2;
    } else {
        const float target = across(point);
        // Pulling the apex through the chord changes to the opposite half: the start stays and the
        // direction is reversed.
        if (strictlyBetween(across(v[0]), across(v[1]), target))
            m_fSweepAngle = -m_fSweepAngle;
        across(v[1]) = target;
    }
    // An angle of 360 would reach the default case in CurvelineHalfOf and name the opposite half
    // from 0, so it has to be wrapped before the box is stored.
    if (m_fStartAngle >= 360)
        m_fStartAngle -= 360;

    float minX = v[0].X, maxX = minX, minY = v[0].Y, maxY = minY;
    for (const PointF& p : v) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    const RectF placed = SyncRectTransformWithBoundingRec(RectF(minX, minY, maxX - minX, maxY - minY));
    // put_RawPosition takes edges rather than a size, and rebuilds m_rcEllipse for the half that
    // the angles now name.
    put_RawPosition(placed.X, placed.Y, placed.X + placed.Width, placed.Y + placed.Height, true);
}

// Hit testing

HITTEST CoAnnotationCurveline::HitTestBody(PointF point, float scale, unsigned long long mask)
{
    const RectF& e = m_rcEllipse;
    const PointF d(point.X - (e.X + e.Width / 2), point.Y - (e.Y + e.Height / 2));
    const float lw = float(m_nLineWidth);
    // Accepts a ring around the ellipse's outline. For a line width of 4 and an ellipse of 100 by
    // 60, the point must be inside 108 by 68 and outside 85 by 45.
    if (COrvanGeometry::PointInEllipse(d, e.Width + 2 * lw, e.Height + 2 * lw)) {
        const float m = std::max(lw, 15.0f);
        // An ellipse too small to leave an inner hole counts as a solid target.
        if (e.Width - m < 0.1f || e.Height - m < 0.1f
            || !COrvanGeometry::PointInEllipse(d, e.Width - m, e.Height - m))
            return HITTEST_BODY;
    }
    return CAnnotationLinebased::HitTestBody(point, scale, mask);
}

// Drawing

HRESULT CoAnnotationCurveline::DrawAnnotation(const Context& context, RectF area, bool thick, float scale)
{
    using InkStrokeSupport::ColorFromColorRef;
    if (!context)
        return S_OK;
    float width = float(m_nLineWidth);
    if (!thick) {
        if (IsOutsideRedrawRect(area))
            return S_OK;
    } else {
        // The thick form skips the redraw check and is at least 15 wide, the same minimum as in
        // HitTestBody.
        width = std::max(width, 15.0f);
    }
    GXPen pen(ColorFromColorRef(m_Color, int(m_nOpacity)), width, false);
    pen.SetStartCap(GXLineCapRound);
    pen.SetEndCap(GXLineCapRound);
    // Set after the round caps, so that a custom cap replaces the round one at its end.
    if (m_pStartCustomCap)
        pen.SetCustomStartCap(m_pStartCustomCap.get());
    if (m_pEndCustomCap)
        pen.SetCustomEndCap(m_pEndCustomCap.get());
    pen.SetDashStyle(m_DashStyle);

    CMatrixRestore restore(context);
    ApplyInteriorDrawingMatrix(context, nullptr);
    const RectF& e = m_rcEllipse;
    context->DrawArc(&pen, e.X, e.Y, e.Width, e.Height, m_fStartAngle, m_fSweepAngle);
    if (m_bShowVertices)
        DisplayVertices(context, scale);
    return S_OK;
}

void CoAnnotationCurveline::DisplayVertices(const Context& context, float scale)
{
    // Written as a negation so that a NaN scale is turned away as well as zero and negative ones.
    if (!context || !(scale > 0))
        return;
    SetupVertices();
    // Dividing by the scale keeps the handles the same size on screen: at scale 2 the radius is 4
    // units.
    const float r = 8 / scale;
    GXSolidBrush white(Color(0xFF, 0xFF, 0xFF, 0xFF));
    GXPen red(Color(0xFF, 0xFF, 0, 0), 2, false);
    for (size_t i = 0; i < m_Vertices.GetCount(); ++i) {
        const PointF v = m_Vertices[i];
        context->FillEllipse(&white, v.X - r, v.Y - r, 2 * r, 2 * r);
        context->DrawEllipse(&red, v.X - r, v.Y - r, 2 * r, 2 * r);
    }
}

// Saved form

HRESULT CoAnnotationCurveline::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    if (NeedsLegacySave(flavour))
        return SaveLegacyAnnotation(writer);
    PointF start, end;
    float rx = 0, ry = 0, rotation = 0;
    int largeArc = 0, sweep = 0;
    ConvertArcToSvgEllipticalArc(start, rx, ry, rotation, largeArc, sweep, end);
    // Always a decimal point: "100,00" would read back as two numbers.
    CAtlStringA d;
    CInkNumberText::Format(d, "M%.2f,%.2f A%.2f,%.2f %.2f %d,%d %.2f,%.2f", double(start.X), double(start.Y),
        double(rx), double(ry), double(rotation), largeArc, sweep, double(end.X), double(end.Y));

    WriteStartLinkTagIfNeeded(flavour, writer, index);
    writer->startElement("path");
    writer->WriteTextAttribute("d", d.GetString());
    writer->WriteTextAttribute("lineType", "curve");
    writer->WriteTextAttribute("fill", "none");
    // SVG puts the line cap on every dash, and round caps would eat into the gaps of a dashed
    // line.
    writer->WriteTextAttribute("stroke-linecap", m_DashStyle != GXDashStyleSolid ? "butt" : "round");
    // Written only when true; LoadFromXML takes a missing attribute as false.
    if (m_bShowVertices)
        writer->WriteBOOLAttribute("showVertex", true);
    CAnnotationLinebased::AddAttributes(flavour, writer);
    writer->endElement("path");
    const HRESULT markers = WriteMarkersIfNeeded(flavour, writer);
    if (FAILED(markers))
        return markers;
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    return S_OK;
}

HRESULT CoAnnotationCurveline::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    CAtlStringA text;
    const HRESULT read = CXMLElementReader::GetTextAttributeFromNode(element, "d", text, XMLDescriptionD);
    if (FAILED(read))
        return read;

    // "M x,y A rx,ry rotation large,sweep x,y", split at single blanks.
    const std::string d(text.GetString(), size_t(text.GetLength()));
    const size_t move = d.find('M');
    if (move == std::string::npos)
        return E_FAIL;
    size_t next = 0;
    const std::string from = CurvelineToken(d, move + 1, next);
    // The search starts after the start point's token, so the radii are read from the first "A"
    // that follows it.
    const size_t arc = d.find('A', next);
    if (arc == std::string::npos)
        return E_FAIL;
    const std::string radii = CurvelineToken(d, arc + 1, next);
    const std::string turn = CurvelineToken(d, next, next);
    const std::string flags = CurvelineToken(d, next, next);
    const std::string to = next < d.size() ? d.substr(next) : std::string();

    // The numbers are all parsed and range-checked before any member is set, so a path that fails
    // leaves the geometry as it was.
    double sx, sy, rx, ry, rotation = 0, large, sweep, ex, ey;
    if (!CurvelinePair(from, sx, sy) || !CurvelinePair(radii, rx, ry) || !CurvelineNumber(turn, rotation)
        || !CurvelinePair(flags, large, sweep) || !CurvelinePair(to, ex, ey))
        return E_FAIL;
    PointF start, end;
    float radiusX, radiusY, angle;
    if (!CurvelineCoordinate(sx, start.X) || !CurvelineCoordinate(sy, start.Y)
        || !CurvelineCoordinate(ex, end.X) || !CurvelineCoordinate(ey, end.Y)
        || !CurvelineCoordinate(rx, radiusX) || !CurvelineCoordinate(ry, radiusY)
        || !CurvelineCoordinate(rotation, angle))
        return E_FAIL;

    bool shown = false;
    if (FAILED(CXMLElementReader::GetBOOLAttributeFromNode(element, "showVertex", &shown, CAtlString())))
        shown = false;
    m_bShowVertices = shown;

    // The conversion sets the angles and the ellipse; the box can be derived only after that.
    ConvertArcFromSvgEllipticalArc(start, radiusX, radiusY, angle, InkStrokeSupport::WholeInt32(large),
        InkStrokeSupport::WholeInt32(sweep), end);
    RegenerateBoundingRect();
    CAnnotationLinebased::LoadFromXML(element);
    return S_OK;
}
