#include "GXClipping.h"

#include <cmath>

#include <QPointF>
#include <QPolygonF>
#include <algorithm>
#include <climits>

namespace {

// The float family: every step in float.
struct FloatFamily {
    typedef PointF Point;

    static float& x(PointF& p) { return p.X; }
    static float& y(PointF& p) { return p.Y; }
    static float x(const PointF& p) { return p.X; }
    static float y(const PointF& p) { return p.Y; }
    static float difference(float a, float b) { return a - b; }
    static float side(float dx, float dy, const PointF& p, const PointF& e0)
    {
        return dx * (p.Y - e0.Y) - dy * (p.X - e0.X);
    }
    static PointF intersection(const PointF& s, const PointF& p, const PointF& e0, float dx, float dy)
    {
        const float t = ((s.Y - e0.Y) * dx - (s.X - e0.X) * dy) / (dy * (p.X - s.X) - dx * (p.Y - s.Y));
        return PointF(s.X + t * (p.X - s.X), s.Y + t * (p.Y - s.Y));
    }
};

// The double family: the edge direction, the offsets whose signs are tested
// and the intersection parameter rounded to float, the rest in double.
struct DoubleFamily {
    typedef QPointF Point;

    static qreal& x(QPointF& p) { return p.rx(); }
    static qreal& y(QPointF& p) { return p.ry(); }
    static qreal x(const QPointF& p) { return p.x(); }
    static qreal y(const QPointF& p) { return p.y(); }
    static float difference(qreal a, qreal b) { return static_cast<float>(a - b); }
    static double side(float dx, float dy, const QPointF& p, const QPointF& e0)
    {
        return dx * (p.y() - e0.y()) - dy * (p.x() - e0.x());
    }
    static QPointF intersection(const QPointF& s, const QPointF& p, const QPointF& e0, float dx, float dy)
    {
        const double numerator = (s.y() - e0.y()) * dx - (s.x() - e0.x()) * dy;
        const double denominator = dy * (p.x() - s.x()) - dx * (p.y() - s.y());
        const float t = static_cast<float>(numerator / denominator);
        return QPointF(s.x() + t * (p.x() - s.x()), s.y() + t * (p.y() - s.y()));
    }
};

template <typename T> T clampBetween(T value, T a, T b)
{
    const T lo = std::min(a, b);
    const T hi = std::max(a, b);
    if (!(value >= lo))
        value = lo;
    if (!(value <= hi))
        value = hi;
    return value;
}

// A directed clip edge with its inside decided once, so that a pass tests
// each point with one subtraction (axis-parallel edges) or one cross product.
template <class F> class ClipEdge {
public:
    typedef typename F::Point Point;

    ClipEdge(const Point& e0, const Point& e1, bool rightSide)
        : m_e0(e0)
        , m_dx(F::difference(F::x(e1), F::x(e0)))
        , m_dy(F::difference(F::y(e1), F::y(e0)))
    {
        // With rightSide the inside is the right-hand side on the y-down
        // surface: below an edge running to the right, left of one running
        // down.
        if (m_dx == 0 && m_dy == 0) {
            m_kind = Degenerate;
        } else if (m_dx == 0) {
            m_kind = Vertical;
            m_nonNegative = rightSide ? m_dy < 0 : m_dy >= 0;
        } else if (m_dy == 0) {
            m_kind = Horizontal;
            m_nonNegative = rightSide ? m_dx >= 0 : m_dx < 0;
        } else {
            m_kind = Sloped;
            m_nonNegative = rightSide;
        }
    }

    // Points on the line are inside; a degenerate edge has no inside.
    bool inside(const Point& p) const
    {
        switch (m_kind) {
        case Vertical:
            return holds(F::difference(F::x(p), F::x(m_e0)));
        case Horizontal:
            return holds(F::difference(F::y(p), F::y(m_e0)));
        case Sloped:
            return holds(F::side(m_dx, m_dy, p, m_e0));
        default:
            return false;
        }
    }

    // The crossing of s-p with the edge line. Rounding can put the computed
    // point a hair off the segment or the line; it is put back, so that a
    // point leaving one pass never lies outside an edge handled before.
    Point crossing(const Point& s, const Point& p) const
    {
        Point q = F::intersection(s, p, m_e0, m_dx, m_dy);
        F::x(q) = clampBetween(F::x(q), F::x(s), F::x(p));
        F::y(q) = clampBetween(F::y(q), F::y(s), F::y(p));
        if (m_kind == Vertical)
            F::x(q) = F::x(m_e0);
        else if (m_kind == Horizontal)
            F::y(q) = F::y(m_e0);
        return q;
    }

private:
    enum Kind { Degenerate, Vertical, Horizontal, Sloped };

    template <typename T> bool holds(T value) const { return m_nonNegative ? value >= 0 : value <= 0; }

    Point m_e0;
    float m_dx;
    float m_dy;
    Kind m_kind;
    bool m_nonNegative = false;
};

// One Sutherland-Hodgman pass, handing each output point to emit; at most
// 2 x count points.
template <class F, class Emit>
void clipPass(const typename F::Point* in, size_t count, const ClipEdge<F>& edge, Emit&& emit)
{
    if (count == 0)
        return;
    typename F::Point s = in[count - 1];
    bool sInside = edge.inside(s);
    for (size_t i = 0; i < count; ++i) {
        const typename F::Point& p = in[i];
        const bool pInside = edge.inside(p);
        if (pInside != sInside)
            emit(edge.crossing(s, p));
        if (pInside)
            emit(p);
        s = p;
        sInside = pInside;
    }
}

template <class F>
HRESULT clipPassChecked(const typename F::Point* in, typename F::Point* out, int count, int* outCount,
    const typename F::Point& e0, const typename F::Point& e1, bool rightSide)
{
    if (!outCount)
        return E_INVALIDARG;
    *outCount = 0;
    // The count written must fit outCount.
    if (!in || !out || count < 0 || count > INT_MAX / 2)
        return E_INVALIDARG;
    int n = 0;
    clipPass<F>(in, static_cast<size_t>(count), ClipEdge<F>(e0, e1, rightSide),
        [out, &n](const typename F::Point& p) { out[n++] = p; });
    *outCount = n;
    return S_OK;
}

// Four passes, inside on the right of each edge: top, right, bottom, left.
// Each pass may double its input; the buffers grow as needed.
template <class F, class Output>
HRESULT clipToRect(const typename F::Point* in, Output& out, int count, const RectF& rect)
{
    typedef typename F::Point Point;
    out.clear();
    if (!in || count < 0)
        return E_INVALIDARG;

    const float left = rect.X;
    const float top = rect.Y;
    const float right = rect.X + rect.Width;
    const float bottom = rect.Y + rect.Height;
    const Point corners[5] = { Point(left, top), Point(right, top), Point(right, bottom), Point(left, bottom),
        Point(left, top) };

    std::vector<Point> work[2];
    const Point* source = in;
    size_t n = static_cast<size_t>(count);
    for (int pass = 0; pass < 3 && n > 0; ++pass) {
        std::vector<Point>& target = work[pass % 2];
        target.clear();
        target.reserve(n + n / 8 + 8);
        clipPass<F>(source, n, ClipEdge<F>(corners[pass], corners[pass + 1], true),
            [&target](const Point& p) { target.push_back(p); });
        source = target.data();
        n = target.size();
    }
    out.reserve(static_cast<typename Output::size_type>(std::min<size_t>(n + n / 8 + 8, INT_MAX)));
    clipPass<F>(
        source, n, ClipEdge<F>(corners[3], corners[4], true), [&out](const Point& p) { out.push_back(p); });
    return S_OK;
}

} // namespace

int GXComputeOutcode(float xmin, float ymin, float xmax, float ymax, float x, float y)
{
    int code = 0;
    if (y > ymax)
        code = GXOutcodeBelow;
    else if (y < ymin)
        code = GXOutcodeAbove;
    if (x > xmax)
        code |= GXOutcodeRight;
    else if (x < xmin)
        code |= GXOutcodeLeft;
    return code;
}

bool GXClipLine(float xmin, float ymin, float xmax, float ymax, const PointF* p1, const PointF* p2,
    PointF* out1, PointF* out2)
{
    if (!p1 || !p2 || !out1 || !out2)
        return false;
    *out1 = *p1;
    *out2 = *p2;
    // An inverted (or NaN) rectangle has no inside; a NaN end would count as
    // inside it and keep the other end bouncing between the borders.
    if (!(xmin <= xmax && ymin <= ymax))
        return false;
    float x1 = p1->X, y1 = p1->Y, x2 = p2->X, y2 = p2->Y;
    int c1 = GXComputeOutcode(xmin, ymin, xmax, ymax, x1, y1);
    int c2 = GXComputeOutcode(xmin, ymin, xmax, ymax, x2, y2);
    // Exactly, each end needs at most one move per axis. In float, ends far
    // beyond a huge window can lose so much precision that they bounce
    // between two borders; such a segment counts as not visible.
    int moves = 0;
    while (c1 | c2) {
        if ((c1 & c2) || ++moves > 16)
            return false;
        const bool first = c1 != 0;
        const int c = first ? c1 : c2;
        float x, y;
        if (c & GXOutcodeAbove) {
            x = x1 + (x2 - x1) * (ymin - y1) / (y2 - y1);
            y = ymin;
        } else if (c & GXOutcodeBelow) {
            x = x1 + (x2 - x1) * (ymax - y1) / (y2 - y1);
            y = ymax;
        } else if (c & GXOutcodeRight) {
            x = xmax;
            y = y1 + (y2 - y1) * (xmax - x1) / (x2 - x1);
        } else {
            x = xmin;
            y = y1 + (y2 - y1) * (xmin - x1) / (x2 - x1);
        }
        // Ends near the float limit make the differences overflow, and the
        // crossing comes out NaN, which every outcode test passes: such a
        // segment cannot be placed and counts as not visible.
        if (std::isnan(x) || std::isnan(y))
            return false;
        const bool inside = x >= xmin && x <= xmax && y >= ymin && y <= ymax;
        if (first) {
            x1 = x;
            y1 = y;
            c1 = GXComputeOutcode(xmin, ymin, xmax, ymax, x1, y1);
            if (inside)
                *out1 = PointF(x, y);
        } else {
            x2 = x;
            y2 = y;
            c2 = GXComputeOutcode(xmin, ymin, xmax, ymax, x2, y2);
            if (inside)
                *out2 = PointF(x, y);
        }
    }
    return true;
}

bool InsideEdge(const PointF& p, const PointF& e0, const PointF& e1, bool rightSide)
{
    return ClipEdge<FloatFamily>(e0, e1, rightSide).inside(p);
}

HRESULT GXPolygonClip(const PointF* in, PointF* out, int count, int* outCount, const PointF& e0,
    const PointF& e1, bool rightSide)
{
    return clipPassChecked<FloatFamily>(in, out, count, outCount, e0, e1, rightSide);
}

HRESULT GXPolygonClip(const PointF* in, std::vector<PointF>& out, int count, const RectF& rect)
{
    return clipToRect<FloatFamily>(in, out, count, rect);
}

QPointF FindIntersection_Qt(const QPointF& s, const QPointF& p, const QPointF& e0, const QPointF& e1)
{
    return DoubleFamily::intersection(
        s, p, e0, DoubleFamily::difference(e1.x(), e0.x()), DoubleFamily::difference(e1.y(), e0.y()));
}

bool InsideEdge_Qt(const QPointF& p, const QPointF& e0, const QPointF& e1, bool rightSide)
{
    return ClipEdge<DoubleFamily>(e0, e1, rightSide).inside(p);
}

HRESULT GXPolygonClip(const QPointF* in, QPointF* out, int count, int* outCount, const QPointF& e0,
    const QPointF& e1, bool rightSide)
{
    return clipPassChecked<DoubleFamily>(in, out, count, outCount, e0, e1, rightSide);
}

HRESULT GXPolygonClip(const QPointF* in, QPolygonF& out, int count, const RectF& rect)
{
    return clipToRect<DoubleFamily>(in, out, count, rect);
}
