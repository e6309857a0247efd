// Erasing parts of an ink stroke with a circle, a quadrilateral or a
// region, and turning what is left into pieces when the gesture ends.

#include "CAnnotationInkbased.h"

#include "CRect.h"
#include "COrvanGeometry.h"
#include "GXRegion.h"
#include "InkStrokeSupport.h"

#include <algorithm>
#include <cmath>

namespace {

// Boxes as left, top, right, bottom.
struct InkbasedEraseBox {
    float left;
    float top;
    float right;
    float bottom;
};

// Boxes that overlap by no more than this in either direction miss.
constexpr float kInkbasedEraseOverlap = 1.1920929e-07f;

bool InkbasedEraseBoxesMiss(const InkbasedEraseBox& a, const InkbasedEraseBox& b)
{
    const float across = std::min(a.right, b.right) - std::max(a.left, b.left);
    const float down = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Not a number misses as well.
    return !(across > kInkbasedEraseOverlap) || !(down > kInkbasedEraseOverlap);
}

InkbasedEraseBox InkbasedEraseSegmentBox(PointF a, PointF b, float grow)
{
    return { std::min(a.X, b.X) - grow, std::min(a.Y, b.Y) - grow, std::max(a.X, b.X) + grow,
        std::max(a.Y, b.Y) + grow };
}

InkbasedEraseBox InkbasedEraseBoxOf(const RectF& r)
{
    return { r.X, r.Y, r.X + r.Width, r.Y + r.Height };
}

float InkbasedEraseSquaredDistance(PointF a, PointF b)
{
    const float dx = a.X - b.X;
    const float dy = a.Y - b.Y;
    return dx * dx + dy * dy;
}

// The integer rectangle around p grown by pad on every side, held within
// the integer range (a page can give any width).
CRect InkbasedErasePointRect(PointF p, double pad)
{
    using InkStrokeSupport::WholeInt32;
    const int x = WholeInt32(p.X);
    const int y = WholeInt32(p.Y);
    return CRect(WholeInt32(double(x) - pad), WholeInt32(double(y) - pad), WholeInt32(double(x) + pad),
        WholeInt32(double(y) + pad));
}

// The rectangle grown by 1 on every side, without overflow.
void InkbasedEraseGrowByOne(CRect* rect)
{
    using InkStrokeSupport::WholeInt32;
    rect->SetRect(WholeInt32(double(rect->left) - 1), WholeInt32(double(rect->top) - 1),
        WholeInt32(double(rect->right) + 1), WholeInt32(double(rect->bottom) + 1));
}

// Half the drawn width, truncated, plus extra.
double InkbasedErasePad(float width, int extra)
{
    return double(InkStrokeSupport::WholeInt32(width) / 2) + extra;
}

void InkbasedEraseUnion(CRect* rect, const CRect& more)
{
    CRect joined;
    UnionRect(&joined, rect, &more);
    *rect = joined;
}

} // namespace

PointF CAnnotationInkbased::PagePointToPointSpace(PointF p)
{
    UntransformAroundPoint(p, GetCenterPoint());
    MirrorPointIfNeeded(p);
    MoveToVirtualRect(p);
    return p;
}

void CAnnotationInkbased::SaveOriginalStateBeforeErase()
{
    if (m_SavedPoints.IsEmpty())
        m_SavedPoints.Copy(m_Points);
}

void CAnnotationInkbased::AddEraserRedrawRect(int index, CRect* rect)
{
    if (!rect || index < 0 || index >= GetNumberOfPoints())
        return;
    const PointF p = GetPoint(index, true);
    double pad = InkbasedErasePad(GetAdjustedPenWidth(), 6);
    const bool atEnd = index == GetNumberOfPoints() - 1 || GetNumberOfPoints() == 1;
    if (atEnd && m_pEndCustomCap)
        pad *= 7;
    InkbasedEraseUnion(rect, InkbasedErasePointRect(p, pad));
}

void CAnnotationInkbased::RemoveEntireSegment(int index)
{
    const int count = GetNumberOfPoints();
    if (index < 0 || index >= count)
        return;
    if (index == 0)
        m_bStartErased = true;
    if (index == count - 1)
        m_bEndErased = true;
    m_Points.RemoveAt(size_t(index));
}

void CAnnotationInkbased::ReplaceSegmentStart(int index, PointF p)
{
    if (index < 0 || index >= GetNumberOfPoints())
        return;
    tagPenPointF& point = m_Points[size_t(index)];
    point.x = p.X;
    point.y = p.Y;
    point.connected = 1;
    point.extra = -1;
    if (index > 0)
        m_Points[size_t(index - 1)].connected = 0;
    else
        m_bStartErased = true;
}

void CAnnotationInkbased::ReplaceSegmentEnd(int index, PointF p)
{
    if (index < 0 || index > GetNumberOfPoints())
        return;
    tagPenPointF point;
    point.x = p.X;
    point.y = p.Y;
    point.connected = 0;
    point.extra = -1;
    m_Points.InsertAt(size_t(index), point);
}

void CAnnotationInkbased::SplitSegment(int index, PointF p1, PointF p2)
{
    if (index < 0 || index >= GetNumberOfPoints())
        return;
    tagPenPointF end;
    end.x = p1.X;
    end.y = p1.Y;
    end.connected = 0;
    end.extra = -1;
    tagPenPointF start;
    start.x = p2.X;
    start.y = p2.Y;
    start.connected = 1;
    start.extra = -1;
    m_Points.InsertAt(size_t(index) + 1, end);
    m_Points.InsertAt(size_t(index) + 2, start);
}

void CAnnotationInkbased::PurgeEraserStrokes()
{
    while (!m_Points.IsEmpty() && !m_Points[0].connected)
        m_Points.RemoveAt(0);
    size_t i = 1;
    while (i < m_Points.GetCount()) {
        if (!m_Points[i].connected && !m_Points[i - 1].connected)
            m_Points.RemoveAt(i);
        else
            ++i;
    }
    if (m_Points.GetCount() == 1)
        m_Points.RemoveAll();
}

HRESULT CAnnotationInkbased::EraseRegion(GXRegion& region, CRect* changed)
{
    CRect local;
    CRect* rect = changed ? changed : &local;
    rect->SetRectEmpty();
    if (GetNumberOfPoints() == 1) {
        const PointF p = GetPoint(0, true);
        if (region.IsVisible(p)) {
            SaveOriginalStateBeforeErase();
            double pad = InkbasedErasePad(GetAdjustedPenWidth(), 2);
            if (m_bStartErased)
                pad *= 7;
            *rect = InkbasedErasePointRect(p, pad);
            RemoveEntireSegment(0);
        }
        return S_OK;
    }
    int i = 1;
    while (i < GetNumberOfPoints()) {
        const PointF p = GetPoint(i, true);
        if (m_Points[size_t(i - 1)].connected && region.IsVisible(PointF(p.X + 0.5f, p.Y + 0.5f))) {
            SaveOriginalStateBeforeErase();
            AddEraserRedrawRect(i, rect);
            RemoveEntireSegment(i - 1);
            continue;
        }
        ++i;
    }
    if (!rect->IsRectEmpty())
        PurgeEraserStrokes();
    return S_OK;
}

HRESULT CAnnotationInkbased::EraseCircle(tagPOINT centre, int radius, CRect* changed)
{
    CRect local;
    CRect* rect = changed ? changed : &local;
    if (m_Points.IsEmpty())
        return S_OK;
    rect->SetRect(centre.x, centre.y, centre.x, centre.y);

    const PointF c = PagePointToPointSpace(PointF(float(centre.x), float(centre.y)));
    const float r = m_rcBounds.Width != 0 ? float(radius) * m_rcPointSpace.Width / m_rcBounds.Width
                                          : float(radius);
    const InkbasedEraseBox square { c.X - r, c.Y - r, c.X + r, c.Y + r };
    if (InkbasedEraseBoxesMiss(square, InkbasedEraseBoxOf(m_rcPointSpace)))
        return S_OK;

    if (GetNumberOfPoints() == 1) {
        const tagPenPointF& only = m_Points[0];
        if (c.X - r <= only.x && only.x < c.X + r && c.Y - r <= only.y && only.y < c.Y + r) {
            SaveOriginalStateBeforeErase();
            m_Points.RemoveAll();
            RectF box = m_rcBounds;
            AdjustBoundingRectToSelectionRect(box, 1.0f);
            using InkStrokeSupport::WholeInt32;
            rect->SetRect(WholeInt32(box.X), WholeInt32(box.Y), WholeInt32(double(box.X) + box.Width),
                WholeInt32(double(box.Y) + box.Height));
            InkbasedEraseGrowByOne(rect);
        }
        return S_OK;
    }

    const float r2 = r * r;
    const double pad = InkbasedErasePad(GetAdjustedPenWidth(), 2);
    int i = 1;
    while (i < GetNumberOfPoints()) {
        const PointF a(m_Points[size_t(i - 1)].x, m_Points[size_t(i - 1)].y);
        const PointF b(m_Points[size_t(i)].x, m_Points[size_t(i)].y);
        if (!m_Points[size_t(i - 1)].connected || InkbasedEraseBoxesMiss(InkbasedEraseSegmentBox(a, b, 0.5f), square)) {
            ++i;
            continue;
        }
        const float dA2 = InkbasedEraseSquaredDistance(a, c);
        const float dB2 = InkbasedEraseSquaredDistance(b, c);
        if (r2 > dA2 && r2 > dB2) {
            SaveOriginalStateBeforeErase();
            const double grow = double(radius) + (m_bStartErased ? pad * 7 : pad);
            InkbasedEraseUnion(rect, InkbasedErasePointRect(GetPoint(i, true), grow));
            RemoveEntireSegment(i - 1);
            continue;
        }

        // Where the line through a and b meets the circle.
        const double dxA = double(a.X) - c.X;
        const double dyA = double(a.Y) - c.Y;
        const double dxB = double(b.X) - c.X;
        const double dyB = double(b.Y) - c.Y;
        const double rr = double(r) * r;
        PointF p1;
        PointF p2;
        if (dxA == dxB) {
            // A vertical line meets the circle only within its radius on
            // either side of the centre.
            if (!(std::fabs(dxA) < r)) {
                ++i;
                continue;
            }
            const double under = rr - dxA * dxA;
            const double h = under < 0.01 ? 0.1 : std::sqrt(under);
            p1 = PointF(a.X, float(c.Y + h));
            p2 = PointF(a.X, float(c.Y - h));
        } else {
            const double m = (dyB - dyA) / (dxB - dxA);
            const double q = dyB - dxB * m;
            const double d = 4 * m * m * q * q - 4 * (q * q - rr) * (1 + m * m);
            if (!(d >= 0)) {
                ++i;
                continue;
            }
            const double root = std::sqrt(d);
            const double x1 = (-2 * m * q + root) / (2 * (1 + m * m));
            const double x2 = (-2 * m * q - root) / (2 * (1 + m * m));
            p1 = PointF(float(c.X + x2), float(c.Y + m * x2 + q));
            p2 = PointF(float(c.X + x1), float(c.Y + m * x1 + q));
        }

        SaveOriginalStateBeforeErase();
        AddEraserRedrawRect(i, rect);

        const bool in1 = COrvanGeometry::IsBetween(p1, b, a);
        bool hit = in1;
        bool in2 = false;
        if (!(p1 == p2)) {
            in2 = COrvanGeometry::IsBetween(p2, b, a);
            if (in1 && in2) {
                // Through the circle: cut out the part inside.
                const bool p1First = InkbasedEraseSquaredDistance(p2, b) <= InkbasedEraseSquaredDistance(p1, b);
                SplitSegment(i - 1, p1First ? p1 : p2, p1First ? p2 : p1);
                i += 3;
                continue;
            }
            hit = in1 || in2;
        }
        if (!hit) {
            ++i;
            continue;
        }
        const PointF p = in1 ? p1 : p2;
        if (r2 <= dA2) {
            if (dB2 < r2) {
                ReplaceSegmentEnd(i, p);
                i += 2;
            } else {
                ++i;
            }
        } else {
            ReplaceSegmentStart(i - 1, p);
            ++i;
        }
    }
    if (!rect->IsRectEmpty())
        PurgeEraserStrokes();
    return S_OK;
}

HRESULT CAnnotationInkbased::ErasePolygon(const PointF* corners, CRect* changed)
{
    if (!corners)
        return E_INVALIDARG;
    CRect local;
    CRect* rect = changed ? changed : &local;
    using InkStrokeSupport::WholeInt32;
    const int x0 = WholeInt32(corners[0].X);
    const int y0 = WholeInt32(corners[0].Y);
    rect->SetRect(x0, y0, x0, y0);
    if (m_Points.IsEmpty())
        return S_OK;

    PointF q[4];
    for (int k = 0; k < 4; ++k)
        q[k] = PagePointToPointSpace(corners[k]);
    InkbasedEraseBox box { q[0].X, q[0].Y, q[0].X, q[0].Y };
    for (int k = 1; k < 4; ++k) {
        box.left = std::min(box.left, q[k].X);
        box.top = std::min(box.top, q[k].Y);
        box.right = std::max(box.right, q[k].X);
        box.bottom = std::max(box.bottom, q[k].Y);
    }
    if (InkbasedEraseBoxesMiss(box, InkbasedEraseBoxOf(m_rcPointSpace)))
        return S_OK;

    if (GetNumberOfPoints() == 1) {
        const PointF only(m_Points[0].x, m_Points[0].y);
        if (COrvanGeometry::IsInPolygon(q[0], q[1], q[2], q[3], only, false)) {
            SaveOriginalStateBeforeErase();
            m_Points.RemoveAll();
            RectF bounds = m_rcBounds;
            AdjustBoundingRectToSelectionRect(bounds, 1.0f);
            rect->SetRect(WholeInt32(bounds.X), WholeInt32(bounds.Y), WholeInt32(double(bounds.X) + bounds.Width),
                WholeInt32(double(bounds.Y) + bounds.Height));
            InkbasedEraseGrowByOne(rect);
        }
        return S_OK;
    }

    int i = 1;
    while (i < GetNumberOfPoints()) {
        const PointF a(m_Points[size_t(i - 1)].x, m_Points[size_t(i - 1)].y);
        const PointF b(m_Points[size_t(i)].x, m_Points[size_t(i)].y);
        if (!m_Points[size_t(i - 1)].connected || InkbasedEraseBoxesMiss(InkbasedEraseSegmentBox(a, b, 0.5f), box)) {
            ++i;
            continue;
        }
        PointF o1;
        PointF o2;
        const int k = COrvanGeometry::IntersectPolygon(q[0], q[1], q[2], q[3], a, b, o1, o2);
        if (k == 0) {
            ++i;
            continue;
        }
        AddEraserRedrawRect(i, rect);
        switch (k) {
        case 1:
            SaveOriginalStateBeforeErase();
            ReplaceSegmentStart(i - 1, o1);
            i += 1;
            break;
        case 2:
            SaveOriginalStateBeforeErase();
            ReplaceSegmentEnd(i, o1);
            i += 2;
            break;
        case 3:
            SaveOriginalStateBeforeErase();
            RemoveEntireSegment(i - 1);
            break;
        case 4:
            SaveOriginalStateBeforeErase();
            SplitSegment(i - 1, o1, o2);
            i += 3;
            break;
        default:
            i += 1;
            break;
        }
    }
    if (!rect->IsRectEmpty())
        PurgeEraserStrokes();
    return S_OK;
}

HRESULT CAnnotationInkbased::RestoreFromErasing(bool* restored, CAnnotationArray& pieces)
{
    if (restored)
        *restored = false;
    if (m_SavedPoints.IsEmpty()) {
        m_bStartErased = false;
        m_bEndErased = false;
        return E_FAIL;
    }
    CAtlArray<tagPenPointF> left;
    GetAnnotationAsVectorList(true, left, false);
    bool made = false;
    size_t first = 0;
    for (size_t i = 0; i < left.GetCount(); ++i) {
        const bool lastPoint = i + 1 == left.GetCount();
        if (left[i].connected && !lastPoint)
            continue;
        // A lone point at the very end is what a cut leaves behind.
        if (!(lastPoint && i == first)) {
            CAtlArray<PointF> run;
            for (size_t k = first; k <= i; ++k)
                run.Add(PointF(left[k].x, left[k].y));
            CComPtr<IAnnotation4Base> piece = CreateMatchingSegment(run, !made, lastPoint);
            made = true;
            if (piece)
                pieces.Add(piece);
        }
        first = i + 1;
    }
    m_Points.Copy(m_SavedPoints);
    m_SavedPoints.RemoveAll();
    if (restored)
        *restored = true;
    m_bStartErased = false;
    m_bEndErased = false;
    return S_OK;
}
