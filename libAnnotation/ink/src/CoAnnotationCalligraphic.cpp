/*
 * Draws ink whose width follows the direction of the stroke, like a slanted nib. While the pen
 * moves, single segments are drawn directly; on release the points are thinned and smoothed. For
 * the full drawing the points become short pieces with widths, and the pieces become closed
 * outlines that are filled. The outlines are cached with the bounds and scale they were built for,
 * so moved ink reuses them, and methods that change the stroke mark them invalid. The nib width is
 * carried from one segment to the next, so segments must be handled in order.
 */
#include "CoAnnotationCalligraphic.h"

#include "AnnotationFactory.h"
#include "CColorProp.h"
#include "CFloatProp.h"
#include "CLongProp.h"
#include "CMatrixRestore.h"
#include "CMovingExpAverageFilter.h"
#include "CPointFilterChain.h"
#include "CRect.h"
#include "GXGraphicsContext.h"
#include "GXGraphicsPath.h"
#include "GXMatrix.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "IORVANXMLWriter.h"
#include "InkPolylineSave.h"
#include "InkStrokeSupport.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr float kCalligraphicPi = 3.1415927f;

float CalligraphicDegrees(float dy, float dx)
{
    return float(std::atan2(double(dy), double(dx))) * 180.0f / kCalligraphicPi;
}

// A NaN size fails the comparison and counts as no area.
bool CalligraphicHasArea(const RectF& r)
{
    return r.Width > FLT_EPSILON && r.Height > FLT_EPSILON;
}

// acc := acc joined with r (replaced while acc has no area).
void CalligraphicJoin(RectF* acc, const RectF& r)
{
    // Negated so that a NaN size in the accumulator is replaced too.
    if (!(acc->Width > FLT_EPSILON) || !(acc->Height > FLT_EPSILON)) {
        *acc = r;
        return;
    }
    // Joining (0, 0, 10, 10) with (5, 5, 10, 10) gives (0, 0, 15, 15).
    const float left = std::min(acc->X, r.X);
    const float top = std::min(acc->Y, r.Y);
    const float right = std::max(acc->X + acc->Width, r.X + r.Width);
    const float bottom = std::max(acc->Y + acc->Height, r.Y + r.Height);
    *acc = RectF(left, top, right - left, bottom - top);
}

} // namespace

CoAnnotationCalligraphic::CoAnnotationCalligraphic(ITempFileManager* workingSet)
    : CAnnotationInkbased(workingSet)
{
    // SmoothPoints indexes this table without checking it, so it has to be filled before a stroke
    // can end.
    CalcPascals();
    // Only the averaging filter: the nib needs every turn of the stroke.
    m_pFilterChain.reset(new CPointFilterChain);
    m_pFilterChain->AppendFilter(boost::shared_ptr<IPointFilter>(new CMovingExpAverageFilter));
}

CoAnnotationCalligraphic::~CoAnnotationCalligraphic() = default;

CComPtr<IAnnotation4Base> CoAnnotationCalligraphic::CreateInstance(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> made;
    made.Attach(static_cast<IAnnotation4Base*>(new CoAnnotationCalligraphic(workingSet)));
    return made;
}

// Answers for the calligraphic interface itself and leaves other ids to the base class. A
// successful call adds a reference that the caller has to release.
HRESULT CoAnnotationCalligraphic::QueryInterface(const _GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == UUID_IAnnotation4Calligraphic) {
        *object = static_cast<IAnnotation4Calligraphic*>(this);
        AddRef();
        return S_OK;
    }
    return CAnnotationInkbased::QueryInterface(iid, object);
}

// Forwards to the base class, so references taken through either interface share one count.
ULONG CoAnnotationCalligraphic::AddRef()
{
    return CAnnotationInkbased::AddRef();
}

ULONG CoAnnotationCalligraphic::Release()
{
    return CAnnotationInkbased::Release();
}

// Properties

HRESULT CoAnnotationCalligraphic::PutProperty(const CAnnProp& property)
{
    // Dropped before the id is looked at, since a property such as the line width changes the
    // outline.
    m_bPathValid = false;
    switch (int(property.m_ID)) {
    case 19:
    case 20:
    case 21:
        return E_NOTIMPL;
    default:
        return CAnnotationInkbased::PutProperty(property);
    }
}

HRESULT CoAnnotationCalligraphic::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_POINTER;
    // The same three ids that PutProperty refuses.
    switch (int(property->m_ID)) {
    case 19:
    case 20:
    case 21:
        return E_NOTIMPL;
    default:
        return CAnnotationInkbased::GetProperty(property);
    }
}

// The nib

void CoAnnotationCalligraphic::AdjustPenSize(float& width, const PointF& from, const PointF& to, bool limit)
{
    m_fLastWidthIn = width;
    // The factor depends on the angle to a 60 degree line, taken modulo 180 so that both
    // directions along a line give the same width. A level stroke has angle 0, so f goes -60, 300,
    // 120 and the factor is 30 / 90 = 0.33.
    float f = CalligraphicDegrees(to.Y - from.Y, to.X - from.X) - 60.0f;
    if (f < 0)
        f += 360.0f;
    if (f > 180.0f)
        f -= 180.0f;
    // Also the floor: the nib never gets thinner than 0.3 of its full width across the 60 degree
    // line.
    float g = 0.3f;
    if (f >= 0 && f <= 90.0f)
        g = std::max(0.3f, 1.0f - f / 90.0f);
    else if (f > 90.0f && f <= 180.0f)
        g = std::max(0.3f, (f - 90.0f) / 90.0f);
    // Full width is width / 0.65, the same figure get_RedrawRectF uses for its margin. A width of
    // 6.5 gives 10 along the 60 degree line and about 3.3 for a level stroke.
    float n = g * width / 0.65f;
    if (limit) {
        const float dx = to.X - from.X;
        const float dy = to.Y - from.Y;
        // The width may change by at most 0.15 of the segment's length, so a segment 10 units long
        // allows 1.5. This keeps sharp turns from making steps in the ink.
        const float d = 0.15f * std::sqrt(dx * dx + dy * dy);
        if (n - m_fLastNibWidth > d)
            n = m_fLastNibWidth + d;
        if (n - m_fLastNibWidth < -d)
            n = m_fLastNibWidth - d;
    }
    // Stored after limiting, because the next segment is limited against the width really used.
    m_fLastNibWidth = n;
    width = n;
}

float CoAnnotationCalligraphic::GetAdjustedCalligraphicPenWidth() const
{
    return std::max(0.5f, GetAdjustedPenWidth());
}

// Multiplies n(n - 1)... over k factors and divides by k factorial, so (4, 2) gives 12 / 2 = 6.
// Both products have to fit an int: 12 factorial does, 13 factorial does not.
int CoAnnotationCalligraphic::CalcCoefficient(int n, int k)
{
    int product = 1;
    int factorial = 1;
    for (int i = 0; i < k; ++i) {
        product *= n - i;
        factorial *= i + 1;
    }
    return product / factorial;
}

// Appends rows 0 to 12 of Pascal's triangle, so it must run only once per object. Row r has r + 1
// entries.
void CoAnnotationCalligraphic::CalcPascals()
{
    for (int r = 0; r <= 12; ++r) {
        std::vector<int> row;
        for (int k = 0; k <= r; ++k)
            row.push_back(CalcCoefficient(r, k));
        m_Binomials.push_back(row);
    }
}

// Finishing a stroke

HRESULT CoAnnotationCalligraphic::OnCreateMouseMove(
    const Context& context, float x, float y, unsigned int flags, float scale, tagRECT* invalid)
{
    m_bPathValid = false;
    return CAnnotationInkbased::OnCreateMouseMove(context, x, y, flags, scale, invalid);
}

// Ends the stroke: flushes the averaging filter, drops points that nearly coincide, smooths the
// rest and leaves creation mode. The cached outline is dropped first, because all of this moves
// points.
HRESULT CoAnnotationCalligraphic::OnCreateButtonUp(const Context& context, float x, float y, float scale)
{
    m_bPathValid = false;
    Context drawOn = context;
    // With a GPU context the last points are added without a context to draw on. Only the local
    // copy is reset, not the caller's pointer.
    if (drawOn && drawOn->GetGPURenderContext())
        drawOn.reset();
    if (m_iAvgPoint != 0 && m_pFilterChain) {
        m_pFilterChain->EndFilter(x, y);
        const std::vector<PointF> smoothed = m_pFilterChain->GetOutputBuffer();
        // Flushing can yield several points, and only the final one is marked as the last.
        for (size_t i = 0; i < smoothed.size(); ++i)
            AddPoint(drawOn, smoothed[i], i + 1 == smoothed.size(), true, scale);
        m_pFilterChain->ClearOutputBuffer();
    } else {
        AddPoint(drawOn, PointF(x, y), true, true, scale);
    }

    // Points closer than half a unit to the last one kept add nothing but
    // kinks to the outline; they go in one compaction pass rather than a
    // removal (and a shift of the rest) each.
    if (m_Points.GetCount() > 2) {
        // Index of the last point kept; the first point stays in any case.
        size_t kept = 0;
        for (size_t i = 1; i < m_Points.GetCount(); ++i) {
            const float dx = m_Points[i].x - m_Points[kept].x;
            const float dy = m_Points[i].y - m_Points[kept].y;
            // With x at 0, 0.3 and 0.6, the second goes (0.09 < 0.25) and the third stays (0.36),
            // as it is measured from 0 and not from the dropped point. The negated test keeps NaN
            // points.
            if (!(dx * dx + dy * dy < 0.25f))
                m_Points[++kept] = m_Points[i];
        }
        m_Points.SetCount(kept + 1);
    }
    SmoothPoints(m_Points);
    m_bBeingCreated = false;
    return S_OK;
}

// Slides a window of four or five points along the stroke and moves the points in it onto the
// Bezier curve they control. It works in place, so each window starts from the results of the one
// before. The first and last points of the stroke keep their positions, and only x and y change.
void CoAnnotationCalligraphic::SmoothPoints(CAtlArray<tagPenPointF>& points)
{
    const size_t count = points.GetCount();
    if (count <= 3)
        return;
    const int n = m_nLineWidth == 1 ? 4 : 5;
    // Four points pass the first test but are too few for a window of five.
    if (count < size_t(n))
        return;
    float weights[5][5];
    const float step = 1.0f / float(n - 1);
    // Row 3 is 1 3 3 1 and row 4 is 1 4 6 4 1.
    const std::vector<int>& row = m_Binomials[size_t(n - 1)];
    for (int i = 0; i < n; ++i) {
        const float t = float(i) * step;
        // Each row of weights sums to 1. For five points, the middle one (t = 0.5) gets 1/16,
        // 4/16, 6/16, 4/16 and 1/16.
        for (int j = 0; j < n; ++j)
            weights[i][j] = float(
                double(row[size_t(j)]) * std::pow(double(t), j) * std::pow(1.0 - double(t), n - 1 - j));
    }
    // A copy, because the loop below overwrites the same points it still has to read.
    PointF window[5];
    for (size_t s = 0; s + size_t(n) <= count; ++s) {
        for (int j = 0; j < n; ++j)
            window[j] = PointF(points[s + size_t(j)].x, points[s + size_t(j)].y);
        for (int i = 0; i < n; ++i) {
            float x = 0;
            float y = 0;
            for (int j = 0; j < n; ++j) {
                x += weights[i][j] * window[j].X;
                y += weights[i][j] * window[j].Y;
            }
            points[s + size_t(i)].x = x;
            points[s + size_t(i)].y = y;
        }
    }
}

// Outline paths

int CoAnnotationCalligraphic::PiecesWanted(PointF from, PointF to)
{
    // Counts the pieces a segment asks for: its straight length over PieceLength, rounded up and
    // capped at MaxPiecesPerSegment. Squared lengths are compared first, which spares short
    // segments the root.
    const float ex = to.X - from.X;
    const float ey = to.Y - from.Y;
    const float h = ex * ex + ey * ey;
    if (!(h > PieceLength * PieceLength))
        return 1;
    const double wanted = std::ceil(std::sqrt(double(h)) / PieceLength);
    // The cap is applied while the value is still a double, since a huge distance would not fit an
    // int.
    return wanted < double(MaxPiecesPerSegment) ? int(wanted) : MaxPiecesPerSegment;
}

// Cuts the segment between the two middle points into pieces along a smooth curve. The outer two
// points only shape the tangents, and maxPieces is this segment's share of the stroke's budget.
void CoAnnotationCalligraphic::GenerateSegment(const PointF* four, std::vector<InkSegment>& segments,
    float startWidth, float endWidth, bool connected, int maxPieces)
{
    const PointF p0 = four[0];
    const PointF p1 = four[1];
    const PointF p2 = four[2];
    const PointF p3 = four[3];
    auto add = [&segments](PointF from, PointF to, float width, bool joined) {
        InkSegment s;
        s.start = from;
        s.end = to;
        s.width = std::max(0.3f, width);
        s.connected = joined;
        s.dx = to.X - from.X;
        s.dy = to.Y - from.Y;
        s.length = std::sqrt(s.dx * s.dx + s.dy * s.dy);
        segments.push_back(s);
    };
    const float ex = p2.X - p1.X;
    const float ey = p2.Y - p1.Y;
    const float h = ex * ex + ey * ey;
    // Not a number stays one piece as well.
    if (!(h > PieceLength * PieceLength)) {
        // A segment this short takes the start width alone; the end width becomes the start of the
        // next segment.
        add(p1, p2, startWidth, connected);
        return;
    }
    // The count comes from page data: points far apart must not ask for
    // millions of pieces.
    const int pieces = std::max(1, std::min(PiecesWanted(p1, p2), maxPieces));

    // Tangents are half the chord between a point's neighbours, so adjoining segments leave a
    // shared point in the same direction.
    const float m1x = (p2.X - p0.X) * 0.5f;
    const float m1y = (p2.Y - p0.Y) * 0.5f;
    const float m2x = (p3.X - p1.X) * 0.5f;
    const float m2y = (p3.Y - p1.Y) * 0.5f;
    // Coefficients of a cubic that gives p1 at t = 0 and p2 at t = 1, where the terms in the
    // tangents cancel out.
    const float c3x = 2 * p1.X + m1x - 2 * p2.X + m2x;
    const float c3y = 2 * p1.Y + m1y - 2 * p2.Y + m2y;
    const float c2x = -3 * p1.X - 2 * m1x + 3 * p2.X - m2x;
    const float c2y = -3 * p1.Y - 2 * m1y + 3 * p2.Y - m2y;
    const float step = 1.0f / float(pieces);
    // Starts one step in, because t marks the end of a piece; the first piece begins at p1.
    float t = step;
    float width = startWidth;
    // A piece takes the width at its start: from 2 to 4 in four pieces gives 2, 2.5, 3 and 3.5,
    // and the next segment carries on with 4.
    const float widthStep = (endWidth - startWidth) * step;
    PointF previous = p1;
    for (int k = 0; k < pieces; ++k) {
        const PointF q(
            c3x * t * t * t + c2x * t * t + m1x * t + p1.X, c3y * t * t * t + c2y * t * t + m1y * t + p1.Y);
        add(previous, q, width, true);
        previous = q;
        t += step;
        width += widthStep;
    }
    // Inner pieces are always joined, so only the last one carries the caller's answer on whether
    // the stroke continues.
    segments.back().connected = connected;
}

// Rebuilds the cached outlines in three stages: share out the piece budget, cut the stroke into
// pieces with widths, then trace a closed path around each connected run. It returns at once if
// the cache is valid for the same size and scale. Position is left out of that test because the
// users of the cache shift it themselves.
void CoAnnotationCalligraphic::GenerateOptimizedPath(float scale)
{
    const RectF bounds = m_rcBounds;
    if (m_bPathValid && bounds.Width == m_rcPathSource.Width && bounds.Height == m_rcPathSource.Height
        && scale == m_fPathScale)
        return;
    ++m_nPathBuilds;
    m_rcPathBounds = RectF(0, 0, 0, 0);
    const float w0 = GetAdjustedCalligraphicPenWidth();
    const int count = GetNumberOfPoints();
    std::vector<PointF> p(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        p[size_t(i)] = GetPoint(i, false, false);
    m_fPathScale = scale;
    m_rcPathSource = bounds;

    // The stroke's budget shared out by what each segment asks for; every
    // segment keeps at least one piece.
    std::vector<int> allowed(size_t(std::max(count, 0)), MaxPiecesPerSegment);
    {
        double total = 0;
        for (int i = 0; i + 1 < count; ++i) {
            if (IsConnected(i))
                total += PiecesWanted(p[size_t(i)], p[size_t(i) + 1]);
        }
        if (total > MaxPiecesPerStroke) {
            // If the segments want twice the budget, the share is 0.5: one asking for 9 pieces
            // gets 4, and one asking for 1 still gets 1. The total can therefore end slightly
            // above the budget.
            const double share = double(MaxPiecesPerStroke) / total;
            for (int i = 0; i + 1 < count; ++i)
                allowed[size_t(i)] = std::max(1, int(PiecesWanted(p[size_t(i)], p[size_t(i) + 1]) * share));
        }
    }

    std::vector<InkSegment> segments;
    // Width at the start of the current segment, which is the end width of the one before it.
    float a = 0;
    for (int i = 0; i + 1 < count; ++i) {
        float w = w0;
        const bool joined = i > 0 && IsConnected(i - 1);
        if (joined) {
            AdjustPenSize(w, p[size_t(i)], p[size_t(i) + 1], true);
        } else {
            // A run's first segment has no earlier width to be limited against, so it starts and
            // ends with the same one.
            AdjustPenSize(w, p[size_t(i)], p[size_t(i) + 1], false);
            a = w;
        }
        if (IsConnected(i)) {
            PointF four[4];
            // At either end of a run the missing neighbour is replaced by the end point itself, so
            // the curve is not bent towards a separate part of the stroke.
            four[0] = joined ? p[size_t(i) - 1] : p[size_t(i)];
            four[1] = p[size_t(i)];
            four[2] = p[size_t(i) + 1];
            four[3] = (i == count - 2 || !IsConnected(i + 1)) ? p[size_t(i) + 1] : p[size_t(i) + 2];
            GenerateSegment(four, segments, a, w, IsConnected(i + 1), allowed[size_t(i)]);
        }
        a = w;
    }

    m_Paths.clear();
    m_nPieces = segments.size();
    const size_t n = segments.size();
    size_t s = 0;
    while (s < n) {
        // A piece without length has no direction, so it cannot start an outline.
        if (segments[s].length == 0) {
            ++s;
            continue;
        }
        std::unique_ptr<GXGraphicsPath> path(new GXGraphicsPath);
        // Caps, joins and loops of the stroke overlap within one path; winding fill keeps overlaps
        // that turn the same way solid, where alternate fill would punch holes.
        path->SetFillMode(GXFillModeWinding);
        {
            const InkSegment& first = segments[s];
            const float r = first.width / 2;
            path->AddArc(first.start.X - r, first.start.Y - r, 2 * r, 2 * r,
                CalligraphicDegrees(first.dy, first.dx), 359);
        }
        size_t j = s;
        // Goes forward along one side of the run and stops at the last connected piece, which j
        // then marks.
        for (;;) {
            const InkSegment& g = segments[j];
            const bool last = j + 1 == n;
            const float h0 = g.width / 2;
            // Ends each side line at half the width of the next piece, so the edges meet where the
            // width changes.
            const float h1 = g.connected && !last ? segments[j + 1].width / 2 : h0;
            if (g.length > 0) {
                // Unit normal of the piece: (10, 0) gives (0, -1), the side of smaller y.
                const float nx = g.dy / g.length;
                const float ny = -g.dx / g.length;
                path->AppendLine(
                    g.start.X + h0 * nx, g.start.Y + h0 * ny, g.end.X + h1 * nx, g.end.Y + h1 * ny);
            }
            if (!g.connected || last)
                break;
            const InkSegment& next = segments[j + 1];
            if (g.length > 0) {
                bool round = next.length == 0;
                if (!round) {
                    // A cosine below 0.8 is a turn of more than about 37 degrees. A disc is added
                    // there to fill the gap that opens on the outside of the bend.
                    const float cosine = (g.dx * next.dx + g.dy * next.dy) / (g.length * next.length);
                    round = cosine < 0.8f;
                }
                if (round)
                    path->AppendArc(
                        g.end.X - h1, g.end.Y - h1, 2 * h1, 2 * h1, CalligraphicDegrees(g.dy, g.dx), 359);
            }
            ++j;
        }
        const size_t e = j;
        {
            const InkSegment& last = segments[e];
            const float r = last.width / 2;
            path->AppendArc(
                last.end.X - r, last.end.Y - r, 2 * r, 2 * r, CalligraphicDegrees(-last.dy, -last.dx), 359);
        }
        // Comes back along the other side. The decrement inside the test lets the unsigned index
        // reach s, even when s is 0, without wrapping inside the loop.
        for (size_t k = e + 1; k-- > s;) {
            const InkSegment& g = segments[k];
            if (!(g.length > 0))
                continue;
            const float h0 = g.width / 2;
            const float hk = k > 0 && segments[k - 1].connected ? segments[k - 1].width / 2 : h0;
            const float mx = -g.dy / g.length;
            const float my = g.dx / g.length;
            path->AppendLine(g.start.X + h0 * mx, g.start.Y + h0 * my, g.end.X + hk * mx, g.end.Y + hk * my);
        }
        CalligraphicJoin(&m_rcPathBounds, path->GetBounds());
        m_Paths.push_back(std::move(path));
        // The next run starts after the last piece used here.
        s = e + 1;
    }
    m_bPathValid = true;
}

// Rectangles

void CoAnnotationCalligraphic::AdjustBoundingRectToSelectionRect(RectF& rect, float)
{
    // Uses the bounds of the real outline when there is one, because the nib makes the ink wider
    // than its points. A single point, or an outline not built yet, goes to the base class.
    if (m_rcPathBounds.Width != 0 && m_rcPathBounds.Height != 0 && GetNumberOfPoints() > 1) {
        // A size change of up to 10 units is tolerated here; only beyond that is the outline
        // rebuilt.
        if (std::fabs(m_rcBounds.Width - m_rcPathSource.Width) > 10
            || std::fabs(m_rcBounds.Height - m_rcPathSource.Height) > 10)
            GenerateOptimizedPath(m_fPathScale);
        const float margin = m_fSelectionMargin;
        // The outline is moved by as much as the ink has moved since it was built. With the
        // outline at x = 98, built at 100, now at 130 and a margin of 2, x becomes 98 + 130 - 100
        // - 2 = 126.
        rect = RectF(m_rcPathBounds.X + m_rcBounds.X - m_rcPathSource.X - margin,
            m_rcPathBounds.Y + m_rcBounds.Y - m_rcPathSource.Y - margin, m_rcPathBounds.Width + 2 * margin,
            m_rcPathBounds.Height + 2 * margin);
        return;
    }
    CAnnotationInkbased::AdjustBoundingRectToSelectionRect(rect, 0);
}

// Bounds of the points, grown on each side by half the widest nib. It works from the current
// points and not from the cached outline, so the erasing methods can call it before and after a
// change.
RectF CoAnnotationCalligraphic::get_RedrawRectF()
{
    const int count = GetNumberOfPoints();
    if (count == 0)
        return RectF(0, 0, 0, 0);
    // A pen width of 6.5 gives 10, so each side grows by 5.
    const float m = GetAdjustedPenWidth() / 0.65f;
    PointF p = GetPoint(0, true, false);
    float left = p.X, right = p.X, top = p.Y, bottom = p.Y;
    for (int i = 1; i < count; ++i) {
        p = GetPoint(i, true, false);
        left = std::min(left, p.X);
        right = std::max(right, p.X);
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    return RectF(left - m / 2, top - m / 2, right - left + m, bottom - top + m);
}

// Grows the accumulated rectangle by both arguments in turn, leaving out any without an area.
void CoAnnotationCalligraphic::CombineRedrawRects(RectF a, RectF b, RectF* acc)
{
    if (!acc)
        return;
    if (CalligraphicHasArea(a))
        CalligraphicJoin(acc, a);
    if (CalligraphicHasArea(b))
        CalligraphicJoin(acc, b);
}

void CoAnnotationCalligraphic::ResetCalligRedrawRect()
{
    // The erasing methods only ever add to this rectangle, so it grows until it is reset here.
    m_rcCalligRedraw = RectF(0, 0, 0, 0);
}

RectF CoAnnotationCalligraphic::QueryCalligRedrawRect()
{
    return m_rcCalligRedraw;
}

// Erasing

HRESULT CoAnnotationCalligraphic::EraseCircle(tagPOINT centre, int radius, CRect* changed)
{
    // The base class needs a rectangle to report into, and the test below reads it, so a local one
    // stands in when the caller passes null.
    CRect local;
    CRect* rect = changed ? changed : &local;
    // Taken before the base class runs, since afterwards the erased points no longer count towards
    // the bounds.
    const RectF before = get_RedrawRectF();
    const HRESULT hr = CAnnotationInkbased::EraseCircle(centre, radius, rect);
    // Dropped whatever the result, as the points may have changed.
    m_bPathValid = false;
    if (!rect->IsRectEmpty())
        CombineRedrawRects(before, get_RedrawRectF(), &m_rcCalligRedraw);
    return hr;
}

HRESULT CoAnnotationCalligraphic::EraseRegion(GXRegion& region, CRect* changed)
{
    // Same steps as EraseCircle, with a region as the eraser.
    CRect local;
    CRect* rect = changed ? changed : &local;
    const RectF before = get_RedrawRectF();
    const HRESULT hr = CAnnotationInkbased::EraseRegion(region, rect);
    m_bPathValid = false;
    if (!rect->IsRectEmpty())
        CombineRedrawRects(before, get_RedrawRectF(), &m_rcCalligRedraw);
    return hr;
}

HRESULT CoAnnotationCalligraphic::ErasePolygon(const PointF* corners, CRect* changed)
{
    CRect local;
    CRect* rect = changed ? changed : &local;
    const RectF before = get_RedrawRectF();
    const HRESULT hr = CAnnotationInkbased::ErasePolygon(corners, rect);
    m_bPathValid = false;
    // Here the redraw area also depends on the call having succeeded.
    if (SUCCEEDED(hr) && !rect->IsRectEmpty())
        CombineRedrawRects(before, get_RedrawRectF(), &m_rcCalligRedraw);
    return hr;
}

HRESULT CoAnnotationCalligraphic::RestoreFromErasing(bool* restored, CAnnotationArray& pieces)
{
    // Restoring can change the points again, so the outline has to be rebuilt.
    m_bPathValid = false;
    return CAnnotationInkbased::RestoreFromErasing(restored, pieces);
}

// Makes a new annotation of the same type from the given points and copies colour, opacity, line
// width and thickness to it. Both flags are ignored, and null is returned if no object can be
// created.
CComPtr<IAnnotation4Base> CoAnnotationCalligraphic::CreateMatchingSegment(
    CAtlArray<PointF>& points, bool, bool)
{
    CComPtr<IAnnotation4Base> made = CreateAnnotationObject(GetAnnotationType(), GetTempFileManager());
    if (!made)
        return made;
    made->InitializeAnnotationFromVectorList(points);
    made->PutProperty(CColorProp(PROPERTYID(1), m_Color));
    made->PutProperty(CLongProp(PROPERTYID(4), m_nOpacity));
    made->PutProperty(CLongProp(PROPERTYID(3), m_nLineWidth));
    made->PutProperty(CFloatProp(PROPERTYID(22), GetMinRatio() * m_fThicknessFactor));
    return made;
}

// Drawing

HRESULT CoAnnotationCalligraphic::DrawAnnotation(const Context& context, RectF rect, bool simple, float scale)
{
    if (!context)
        return S_OK;
    // A thumbnail is drawn whole, without the test against the redraw rectangle.
    if (!simple && IsOutsideRedrawRect(rect))
        return S_OK;
    CMatrixRestore keep(context);
    ApplyInteriorDrawingMatrix(context, &rect);
    // One point makes no segment and so no outline; it is drawn as a dot.
    if (GetNumberOfPoints() == 1) {
        GXSolidBrush brush(InkStrokeSupport::ColorFromColorRef(m_Color, int(m_nOpacity)));
        RectF r = m_rcBounds;
        AdjustBoundingRectToSelectionRect(r, scale);
        // The smaller side is used for both axes, so the dot stays round.
        const float side = std::min(r.Width, r.Height);
        context->FillEllipse(&brush, RectF(r.X, r.Y, side, side));
    } else if (simple) {
        RenderThumbnail(context);
    } else {
        RenderFancy(context, scale);
    }
    return S_OK;
}

// Fills the cached outlines, building them first if needed. Each path covers one connected run of
// the stroke.
void CoAnnotationCalligraphic::RenderFancy(const Context& context, float scale)
{
    GenerateOptimizedPath(scale);
    if (m_Paths.empty())
        return;
    // Read before the context is saved and set back after it is restored, so the caller's mode
    // returns in either case.
    const eGXSmoothingMode smoothing = context->GetSmoothingMode();
    context->SaveContext();
    // Moved ink reuses the paths built where it was.
    boost::shared_ptr<GXMatrix> move(new GXMatrix);
    // Zero for ink that has not moved; otherwise the distance since the outlines were built.
    move->Translate(m_rcBounds.X - m_rcPathSource.X, m_rcBounds.Y - m_rcPathSource.Y);
    context->MultiplyTransform(move);
    context->SetSmoothingMode(GXSmoothingModeHighQuality);
    GXSolidBrush brush(InkStrokeSupport::ColorFromColorRef(m_Color, int(m_nOpacity)));
    for (const std::unique_ptr<GXGraphicsPath>& path : m_Paths)
        context->FillPath(&brush, path.get());
    context->RestoreContext();
    context->SetSmoothingMode(smoothing);
}

// Draws plain round-ended lines of one width, without the nib effect. It neither builds nor reads
// the cached outlines, which keeps small previews cheap.
void CoAnnotationCalligraphic::RenderThumbnail(const Context& context)
{
    GXPen pen(InkStrokeSupport::ColorFromColorRef(m_Color, int(m_nOpacity)),
        GetAdjustedCalligraphicPenWidth(), false);
    pen.SetStartCap(GXLineCapRound);
    pen.SetEndCap(GXLineCapRound);
    pen.SetLineJoin(GXLineJoinRound);
    const int count = GetNumberOfPoints();
    std::vector<PointF> run;
    for (int i = 0; i < count; ++i) {
        run.push_back(GetPoint(i, false, false));
        // The run goes on while the next point is connected; otherwise it is drawn and a new one
        // begins.
        if (i + 1 < count && IsConnected(i))
            continue;
        // A run of a single point has no line to draw.
        if (run.size() > 1)
            context->DrawLines(&pen, run.data(), int(run.size()));
        run.clear();
    }
}

// Draws only the newest segment while the stroke is still growing. Its width is limited against
// the nib width left by the previous call, so it has to run once for each new point, in order.
void CoAnnotationCalligraphic::IntermediateDraw(const Context& context, float)
{
    const int count = GetNumberOfPoints();
    if (!context || count < 2)
        return;
    float w = std::max(0.5f, GetAdjustedPenWidth());
    const PointF from = GetPoint(count - 2);
    const PointF to = GetPoint(count - 1);
    // With just two points there is no earlier segment, so the width is not limited.
    AdjustPenSize(w, from, to, count != 2);
    GXPen pen(InkStrokeSupport::ColorFromColorRef(m_Color, int(m_nOpacity)), std::max(0.3f, w), false);
    pen.SetStartCap(GXLineCapRound);
    pen.SetEndCap(GXLineCapRound);
    context->DrawLine(&pen, from, to);
}

// Saving

HRESULT CoAnnotationCalligraphic::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    // SaveStroke does the writing and gets the attributes special to this ink as a callback. The
    // lambda captures by reference, so it must not be kept beyond this call.
    return InkPolylineSave::SaveStroke(*this, m_rcBounds, m_Color, flavour, writer, index, [&] {
        writer->WriteTextAttribute("stroke-linecap", "round");
        writer->WriteTextAttribute("stroke-linejoin", "round");
        CAnnotationInkbased::AddAttributes(flavour, writer);
        writer->WriteTextAttribute("class", "calligraphicink");
    });
}
