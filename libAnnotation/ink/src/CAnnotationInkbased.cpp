/*
 * Keeps a pen stroke as points in the coordinates they were captured in, plus the box around them
 * (the point space), and places it on the page by mapping that box onto the bounding rectangle.
 * Stretching the rectangle thus leaves the stored points alone, while drawn width, margins and hit
 * tests follow from the ratio of the two boxes. During capture, button down, move and up feed the
 * filter chain and empty its output buffer into AddPoint, which extends the point space and sets
 * the bounds equal to it. Button down must come first, as it clears the old points and starts the
 * chain.
 */
#include "CAnnotationInkbased.h"

#include "CCollinearFilter.h"
#include "CFloatProp.h"
#include "CLineCapProp.h"
#include "CMovingExpAverageFilter.h"
#include "COrvanGeometry.h"
#include "CPointFilterChain.h"
#include "GXGraphicsContext.h"
#include "InkStrokeSupport.h"
#include "Preferences.h"

#include <algorithm>
#include <cmath>

// Shared by all strokes: non-zero sends pen events through the filter chain, 0 stores them as they
// arrive.
int CAnnotationInkbased::m_iAvgPoint = 1;

CAnnotationInkbased::CAnnotationInkbased(ITempFileManager* workingSet)
    : CAnnotationLinebased(workingSet)
    , m_pFilterChain(new CPointFilterChain)
{
    // Each filter is owned by a shared_ptr before it is appended, because linking hands out a
    // reference to the filter itself. Events enter the averaging filter first, so the collinear
    // filter works on its output.
    m_pFilterChain->AppendFilter(boost::shared_ptr<IPointFilter>(new CMovingExpAverageFilter));
    m_pFilterChain->AppendFilter(boost::shared_ptr<IPointFilter>(new CCollinearFilter));
    // Called for its side effect: it loads m_iAvgPoint before any capture on this object reads it.
    IsAvgPointTurnedOn();
}

CAnnotationInkbased::~CAnnotationInkbased() = default;

// The first call reads the preference and later calls answer from m_iAvgPoint, so a changed
// setting is not picked up while the process runs.
bool CAnnotationInkbased::IsAvgPointTurnedOn()
{
    static bool bHaveCheckedRegForAvgPoint = false;
    if (!bHaveCheckedRegForAvgPoint) {
        bHaveCheckedRegForAvgPoint = true;
        m_iAvgPoint = GetPreferenceInt(1,
            CAtlString(L"Software\\Orvan Technologies\\Orvan Board Drivers\\Orvan Scrivlet"),
            CAtlString(L"PointAvg"), 1, nullptr, CAtlString(L"orvan.example"));
    }
    return m_iAvgPoint != 0;
}

void CAnnotationInkbased::IntermediateDraw(const Context&, float) { }

// Points and mapping

PointF CAnnotationInkbased::GetPoint(int index, bool transform, bool raw)
{
    // The index is not checked here; callers keep it from 0 to below the point count.
    const tagPenPointF& stored = m_Points[size_t(index)];
    PointF p(stored.x, stored.y);
    if (raw)
        return p;
    // With point space (10, 20, 100, 50) and bounds (0, 0, 200, 100), the stored point (60, 45)
    // maps to (50 * 200 / 100, 25 * 100 / 50) = (100, 50). The divisions rely on the point space
    // having non-zero sides, which adding points ensures with a minimum of 1.
    const RectF& s = m_rcPointSpace;
    const RectF& b = m_rcBounds;
    p.X = (p.X - s.X) * b.Width / s.Width + b.X;
    p.Y = (p.Y - s.Y) * b.Height / s.Height + b.Y;
    // Mirroring comes before turning; the other order would give a different place for a stroke
    // that is both flipped and rotated.
    if (transform) {
        MirrorPointIfNeeded(p);
        TransformAroundPoint(p, GetCenterPoint());
    }
    return p;
}

// The inverse of GetPoint's scaling only: in the example there (100, 50) goes back to (60, 45).
// Flips and rotation are not undone, so the point must already be free of them.
void CAnnotationInkbased::MoveToVirtualRect(PointF& point) const
{
    const RectF& s = m_rcPointSpace;
    const RectF& b = m_rcBounds;
    // A rectangle without width or height has nothing to map back from.
    point.X = b.Width != 0 ? (point.X - b.X) * s.Width / b.Width + s.X : s.X;
    point.Y = b.Height != 0 ? (point.Y - b.Y) * s.Height / b.Height + s.Y : s.Y;
}

// The flag belongs to the segment from this point to the next one. An index out of range counts as
// not connected.
bool CAnnotationInkbased::IsConnected(int index) const
{
    if (index < 0 || size_t(index) >= m_Points.GetCount())
        return false;
    return m_Points[size_t(index)].connected != 0;
}

// The smaller of the two stretches, so a stroke pulled in one direction only does not get thicker:
// 100 x 50 shown at 200 x 50 gives min(2, 1) = 1. A point space too thin to divide by counts as
// unstretched.
float CAnnotationInkbased::GetMinRatio() const
{
    if (m_rcPointSpace.Width < 0.001f || m_rcPointSpace.Height < 0.001f)
        return 1.0f;
    return std::min(m_rcBounds.Width / m_rcPointSpace.Width, m_rcBounds.Height / m_rcPointSpace.Height);
}

// Line width 3, ratio 2 and factor 1.5 give 9, then limited to the drawable range. A width of 0 or
// less is returned as it is, without being raised to the minimum.
float CAnnotationInkbased::GetAdjustedPenWidth() const
{
    if (m_nLineWidth <= 0)
        return float(m_nLineWidth);
    // A factor and a size from a page can multiply past the float range.
    const double width = double(m_nLineWidth) * double(GetMinRatio()) * double(m_fThicknessFactor);
    // Clamping would let a NaN through, since its comparisons are all false, so the unscaled width
    // is used instead.
    if (std::isnan(width))
        return float(std::min<double>(double(m_nLineWidth), MaxDrawnWidth));
    return float(std::clamp<double>(width, MinDrawnWidth, MaxDrawnWidth));
}

// How far the ink reaches beyond its points: 5 for a width of 10, or 20 with a custom cap. A
// single point has no ends, so caps do not count for it.
float CAnnotationInkbased::GetPenInflation() const
{
    const float half = GetAdjustedPenWidth() / 2;
    if ((m_pStartCustomCap || m_pEndCustomCap) && m_Points.GetCount() > 1)
        return half * 4;
    return half;
}

// Compares whole numbers, so wobble that vanishes in the conversion is ignored. A single point is
// both vertical and horizontal; an empty stroke is neither.
bool CAnnotationInkbased::IsVertical() const
{
    if (m_Points.IsEmpty())
        return false;
    const int32_t first = InkStrokeSupport::WholeInt32(m_Points[0].x);
    for (size_t i = 1; i < m_Points.GetCount(); ++i) {
        if (InkStrokeSupport::WholeInt32(m_Points[i].x) != first)
            return false;
    }
    return true;
}

bool CAnnotationInkbased::IsHorizontal() const
{
    if (m_Points.IsEmpty())
        return false;
    const int32_t first = InkStrokeSupport::WholeInt32(m_Points[0].y);
    for (size_t i = 1; i < m_Points.GetCount(); ++i) {
        if (InkStrokeSupport::WholeInt32(m_Points[i].y) != first)
            return false;
    }
    return true;
}

// Afterwards both boxes are equal and GetPoint's scaling changes nothing, so any earlier stretch
// of the bounds is dropped.
void CAnnotationInkbased::SyncBoundsToPointSpace()
{
    const RectF s = m_rcPointSpace;
    put_RawPosition(s.X, s.Y, s.X + s.Width, s.Y + s.Height, true);
    // Exactly the point space: right minus left can round.
    m_rcBounds = s;
}

// Returns true only if the point was stored; otherwise both boxes stay as they were.
bool CAnnotationInkbased::InternalReallyAddPoint(PointF p)
{
    const size_t count = m_Points.GetCount();
    if (count > 0) {
        // Only a repeat of the last point is dropped; a stroke may return to an earlier position.
        const tagPenPointF& last = m_Points[count - 1];
        if (last.x == p.X && last.y == p.Y)
            return false;
    }
    tagPenPointF point;
    point.x = p.X;
    point.y = p.Y;
    point.connected = 1;
    point.extra = -1;
    m_Points.Add(point);
    if (m_Points.GetCount() == count)
        return false;
    // The first point starts a new box. Clearing a stroke leaves the old X and Y in the point
    // space, and extending from those would stretch the box to a place the new stroke never
    // touched.
    if (count == 0) {
        m_rcPointSpace = RectF(p.X, p.Y, 1, 1);
        m_rcBounds.Width = 1;
        m_rcBounds.Height = 1;
    }
    const RectF old = m_rcPointSpace;
    const float left = std::min(old.X, p.X);
    const float top = std::min(old.Y, p.Y);
    m_rcPointSpace.X = left;
    m_rcPointSpace.Y = top;
    // Extends the old box, including its initial side of 1: from (10, 10, 1, 1) the point (14, 8)
    // gives left 10, top 8, width 14 - 10 = 4 and height 11 - 8 = 3.
    m_rcPointSpace.Width = std::max(1.0f, std::max(old.X + old.Width, p.X) - left);
    m_rcPointSpace.Height = std::max(1.0f, std::max(old.Y + old.Height, p.Y) - top);
    SyncBoundsToPointSpace();
    return true;
}

// Answers true even when the point was a repeat and was not stored. An empty context stores
// without drawing.
bool CAnnotationInkbased::AddPoint(const Context& context, PointF point, bool, bool, float scale)
{
    if (InternalReallyAddPoint(point) && context)
        IntermediateDraw(context, scale);
    return true;
}

// Unlike AddPoint this keeps repeated points and takes the exact extent: (10, 10) and (14, 8) give
// a height of 2. All points are marked connected, so the neighbours of a skipped point become
// joined.
void CAnnotationInkbased::RebuildFromPoints(const CAtlArray<PointF>& points)
{
    m_Points.RemoveAll();
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (size_t i = 0; i < points.GetCount(); ++i) {
        const PointF& p = points[i];
        // One point that is not a number would make the whole space so.
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            continue;
        tagPenPointF point;
        point.x = p.X;
        point.y = p.Y;
        point.connected = 1;
        point.extra = -1;
        const size_t before = m_Points.GetCount();
        m_Points.Add(point);
        if (m_Points.GetCount() == before)
            continue;
        if (before == 0) {
            minX = maxX = p.X;
            minY = maxY = p.Y;
        } else {
            minX = std::min(minX, p.X);
            maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y);
            maxY = std::max(maxY, p.Y);
        }
    }
    if (m_Points.IsEmpty())
        m_rcPointSpace = RectF(0, 0, 0, 0);
    else
        m_rcPointSpace = RectF(minX, minY, std::max(1.0f, maxX - minX), std::max(1.0f, maxY - minY));
    SyncBoundsToPointSpace();
}

// The bounds and the point space's X and Y keep their values until the next first point replaces
// them.
void CAnnotationInkbased::Reset()
{
    m_nLineWidth = 3;
    m_fThicknessFactor = 1.0f;
    m_Points.RemoveAll();
    m_rcPointSpace.Width = 0;
    m_rcPointSpace.Height = 0;
    m_DashStyle = GXDashStyleSolid;
    SetStartCap(GXLineCapNoAnchor);
    SetEndCap(GXLineCapNoAnchor);
}

// Properties

HRESULT CAnnotationInkbased::PutProperty(const CAnnProp& property)
{
    switch (int(property.m_ID)) {
    case 18:
        return E_NOTIMPL;
    case 22:
        // Stores the bare factor, whereas GetProperty multiplies it by the current stretch: 1
        // written to a stroke shown at twice its size reads back as 2.
        return InkStrokeSupport::PutRecord<CFloatProp>(property, m_fThicknessFactor);
    default:
        return CAnnotationLinebased::PutProperty(property);
    }
}

HRESULT CAnnotationInkbased::GetProperty(CAnnProp* property)
{
    using namespace InkStrokeSupport;
    if (!property)
        return E_POINTER;
    switch (int(property->m_ID)) {
    case 18:
        return GetRecord<CFloatProp>(property, GetPenInflation());
    // An erased end reports no anchor, while the cap chosen for it stays stored.
    case 19:
        return GetRecord<CLineCapProp>(property, m_bStartErased ? GXLineCapNoAnchor : m_StartCap);
    case 20:
        return GetRecord<CLineCapProp>(property, m_bEndErased ? GXLineCapNoAnchor : m_EndCap);
    case 22:
        return GetRecord<CFloatProp>(property, GetMinRatio() * m_fThicknessFactor);
    default:
        return CAnnotationLinebased::GetProperty(property);
    }
}

// Live capture

HRESULT CAnnotationInkbased::OnCreateButtonDown(
    const Context& context, float x, float y, unsigned int, float scale)
{
    m_fThicknessFactor = 1.0f;
    m_Points.RemoveAll();
    m_rcPointSpace.Width = 0;
    m_rcPointSpace.Height = 0;
    m_bBeingCreated = true;
    if (m_iAvgPoint != 0 && m_pFilterChain) {
        // Starting gives the chain its first position. What it outputs is thrown away because the
        // raw pen-down point is added below.
        m_pFilterChain->StartFilter(x, y);
        m_pFilterChain->ClearOutputBuffer();
    }
    // Resetting this local copy makes AddPoint skip drawing for a GPU context; the caller's
    // pointer is untouched.
    Context drawOn = context;
    if (drawOn && drawOn->GetGPURenderContext())
        drawOn.reset();
    // The pen-down point is always the first, unfiltered, and shown at once.
    AddPoint(drawOn, PointF(x, y), false, false, scale);
    return S_OK;
}

HRESULT CAnnotationInkbased::OnCreateMouseMove(
    const Context&, float x, float y, unsigned int, float scale, tagRECT* invalid)
{
    // Refused before the point is taken, so a failed call leaves the stroke and the chain
    // unchanged.
    if (!invalid)
        return E_INVALIDARG;
    // Nothing is drawn while the pen moves: the caller repaints the area.
    const Context none;
    if (m_iAvgPoint != 0 && m_pFilterChain) {
        m_pFilterChain->MoveFilter(x, y);
        const std::vector<PointF>& smoothed = m_pFilterChain->GetOutputBuffer();
        // The number of points the chain has ready need not match the number of events. The buffer
        // is emptied afterwards, or the next event would add the same points again.
        for (const PointF& p : smoothed)
            AddPoint(none, p, false, false, scale);
        m_pFilterChain->ClearOutputBuffer();
    } else {
        AddPoint(none, PointF(x, y), false, false, scale);
    }

    double left = 10000, top = 10000, right = -10000, bottom = -10000;
    const size_t count = m_Points.GetCount();
    // Only the last four points are covered, as the earlier part of the stroke was reported by
    // previous moves.
    for (size_t i = count > 4 ? count - 4 : 0; i < count; ++i) {
        const double px = InkStrokeSupport::WholeInt32(m_Points[i].x);
        const double py = InkStrokeSupport::WholeInt32(m_Points[i].y);
        left = std::min(left, px);
        top = std::min(top, py);
        right = std::max(right, px);
        bottom = std::max(bottom, py);
    }
    // Width 3 grows the area by 5 on each side without a start cap and by 18 with one. The sums
    // are done in double, so they cannot overflow an integer before being converted.
    const double grow = m_StartCap == GXLineCapNoAnchor ? double(m_nLineWidth) + 2 : double(m_nLineWidth) * 6;
    invalid->left = InkStrokeSupport::WholeInt32(left - grow);
    invalid->top = InkStrokeSupport::WholeInt32(top - grow);
    invalid->right = InkStrokeSupport::WholeInt32(right + grow);
    invalid->bottom = InkStrokeSupport::WholeInt32(bottom + grow);
    return S_OK;
}

HRESULT CAnnotationInkbased::OnCreateButtonUp(const Context& context, float x, float y, float scale)
{
    Context drawOn = context;
    if (drawOn && drawOn->GetGPURenderContext())
        drawOn.reset();
    if (m_iAvgPoint != 0 && m_pFilterChain) {
        // Ends the run and collects the chain's final points, which must be added before the count
        // is tested for a dot below.
        m_pFilterChain->EndFilter(x, y);
        const std::vector<PointF>& smoothed = m_pFilterChain->GetOutputBuffer();
        for (const PointF& p : smoothed)
            AddPoint(drawOn, p, false, false, scale);
        m_pFilterChain->ClearOutputBuffer();
    } else {
        AddPoint(drawOn, PointF(x, y), false, false, scale);
    }
    m_bBeingCreated = false;
    if (m_Points.GetCount() == 1) {
        // A dot has no line ends.
        m_DashStyle = GXDashStyleSolid;
        SetStartCap(GXLineCapNoAnchor);
        SetEndCap(GXLineCapNoAnchor);
    }
    return S_OK;
}

// Goes through AddPoint, so consecutive repeats are dropped and the bounds follow the points. An
// empty list clears the points but leaves both boxes as they were.
HRESULT CAnnotationInkbased::InitializeAnnotationFromVectorList(CAtlArray<PointF>& points)
{
    m_Points.RemoveAll();
    const Context none;
    for (size_t i = 0; i < points.GetCount(); ++i)
        AddPoint(none, points[i], false, false, 1.0f);
    return S_OK;
}

// Appends to the list without clearing it. The last point is always marked unconnected, so strokes
// gathered in one list do not run into each other.
HRESULT CAnnotationInkbased::GetAnnotationAsVectorList(
    bool transform, CAtlArray<tagPenPointF>& points, bool raw)
{
    const int count = GetNumberOfPoints();
    for (int i = 0; i < count; ++i) {
        const PointF p = GetPoint(i, transform, raw);
        tagPenPointF point;
        point.x = p.X;
        point.y = p.Y;
        point.connected = (i + 1 < count && m_Points[size_t(i)].connected) ? 1 : 0;
        point.extra = -1;
        points.Add(point);
    }
    return S_OK;
}

// Rectangles

SizeF CAnnotationInkbased::GetMinimumSize() const
{
    if (m_Points.GetCount() == 1)
        return CAnnotationLinebased::GetMinimumSize();
    return SizeF(5, 5);
}

// Adds the pen's reach and, except for a dot, the selection margin: 5 and 4 widen the rectangle by
// 18 in total.
void CAnnotationInkbased::AdjustBoundingRectToSelectionRect(RectF& rect, float)
{
    float margin = GetPenInflation();
    if (m_Points.GetCount() > 1)
        margin += m_fSelectionMargin;
    rect.X -= margin;
    rect.Y -= margin;
    rect.Width += 2 * margin;
    rect.Height += 2 * margin;
}

void CAnnotationInkbased::AdjustSelectionRectToBoundingRect(RectF& rect, float)
{
    const float k = (m_pStartCustomCap || m_pEndCustomCap) ? 4.0f : 1.0f;
    const float w = float(m_nLineWidth);
    const float f = m_fThicknessFactor;
    const float sw = m_rcPointSpace.Width;
    const float sh = m_rcPointSpace.Height;
    float margin = 0;
    // A stroke without points has no point space to divide by.
    if (sw != 0 && sh != 0) {
        // The pen width scales with the bounds being sought, so the margin is solved from the
        // outer size. Leaving the selection margin aside, outer width 220, point space 100 and pen
        // 10 give bounds of 220 * 100 / 110 = 200 and a margin of 200 * 10 / 100 * 0.5 = 10. The
        // smaller axis wins, as in GetMinRatio.
        const float mx = rect.Width * sw / (sw + w * k * f) * w / sw * f * k * 0.5f;
        const float my = rect.Height * sh / (sh + w * k * f) * w / sh * f * k * 0.5f;
        margin = std::min(mx, my);
        // A negative width from a page can make a denominator 0 as well.
        if (!std::isfinite(margin))
            margin = 0;
    }
    if (m_Points.GetCount() > 1)
        margin += m_fSelectionMargin;
    rect.Width -= 2 * margin;
    rect.Height -= 2 * margin;
    // Only the size comes from the given rectangle; the position is that of the current bounds.
    rect.X = m_rcBounds.X;
    rect.Y = m_rcBounds.Y;
}

// Keeps a dot round by cutting the longer side: 40 x 25 becomes 25 x 25 with the same top left
// corner.
void CAnnotationInkbased::ValidateBoundingRect(RectF& rect)
{
    if (m_Points.GetCount() != 1)
        return;
    const float side = std::min(rect.Width, rect.Height);
    rect.Width = side;
    rect.Height = side;
}

tagRECT CAnnotationInkbased::get_RedrawRect(bool extendAbove, float scale)
{
    if (m_Points.IsEmpty())
        return tagRECT { 0, 0, 0, 0 };
    return CAnnotationLinebased::get_RedrawRect(extendAbove, scale);
}

// Boxes the points after flips and rotation, so the result can differ from m_rcBounds for a turned
// stroke.
RectF CAnnotationInkbased::get_RedrawRectF(bool)
{
    const int count = GetNumberOfPoints();
    if (count == 0)
        return RectF(0, 0, 0, 0);
    PointF p = GetPoint(0, true);
    float left = p.X, right = p.X, top = p.Y, bottom = p.Y;
    for (int i = 1; i < count; ++i) {
        p = GetPoint(i, true);
        left = std::min(left, p.X);
        right = std::max(right, p.X);
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    const float half = float(m_nLineWidth) / 2;
    return RectF(left - half, top - half, right - left + 2 * half, bottom - top + 2 * half);
}

// Hit test

HITTEST CAnnotationInkbased::HitTestBody(PointF point, float scale, unsigned long long mask)
{
    const int count = GetNumberOfPoints();
    if (count == 0)
        return CAnnotationLinebased::HitTestBody(point, scale, mask);
    // The box is the unturned bounds with the selection margins; points outside it are left to the
    // base.
    RectF r = m_rcBounds;
    AdjustBoundingRectToSelectionRect(r, scale);
    const bool inside
        = point.X >= r.X && point.Y >= r.Y && point.X < r.X + r.Width && point.Y < r.Y + r.Height;
    if (!inside)
        return CAnnotationLinebased::HitTestBody(point, scale, mask);
    // Inside the box only the stroke itself counts, not the empty space
    // between its lines.
    if (!IsVisible() || !(mask & HITTEST_BODY))
        return HITTEST_NONE;
    // A dot has no segments to test, so the ellipse filling its enlarged box is used, with the
    // point taken relative to the centre.
    if (count == 1) {
        const PointF centre = GetCenter();
        return COrvanGeometry::PointInEllipse(
                   PointF(point.X - centre.X, point.Y - centre.Y), r.Width, r.Height)
            ? HITTEST_BODY
            : HITTEST_NONE;
    }
    const int32_t width = InkStrokeSupport::WholeInt32(GetAdjustedPenWidth());
    // Thin strokes stay easy to hit: widths up to 29 get 15, while a width of 40 gets 20.
    const int tolerance = width > 29 ? width / 2 : 15;
    PointF a = GetPoint(0);
    for (int i = 1; i < count; ++i) {
        const PointF b = GetPoint(i);
        // The flag of the segment's first point decides, so a gap between unconnected points is
        // not hit.
        if (m_Points[size_t(i - 1)].connected && COrvanGeometry::PointOnLine(point, a, b, tolerance))
            return HITTEST_BODY;
        a = b;
    }
    return HITTEST_NONE;
}
