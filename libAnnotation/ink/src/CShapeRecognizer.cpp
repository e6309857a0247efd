#include "CShapeRecognizer.h"

#include "CGestureArcConcave.h"
#include "CGestureArcConvex.h"
#include "CGestureArcLeft.h"
#include "CGestureArcRight.h"
#include "CGestureCircle.h"
#include "CGestureLine.h"
#include "CGestureSquare.h"
#include "CGestureTriangle.h"
#include "Color.h"
#include "GXGraphicsContext.h"
#include "GXPen.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Of the larger side: how far back from the end Close looks for the point
// nearest to the start.
const float kCloseReach = 0.175f;
const float kEnclosed = 0.8f;
const float kMinusculeArea = 20;
const float kThinStroke = 20;

bool LessByXThenY(const PointF* a, const PointF* b)
{
    return a->X < b->X || (a->X == b->X && a->Y < b->Y);
}

} // namespace

CShapeRecognizer::CShapeRecognizer(const CAtlArray<tagPenPointF>& stroke)
{
    bool finite = true;
    for (size_t i = 0; i < stroke.GetCount() && finite; ++i)
        finite = std::isfinite(stroke[i].x) && std::isfinite(stroke[i].y);
    if (finite) {
        for (size_t i = 0; i < stroke.GetCount(); ++i)
            m_Shape.Add(PointF(stroke[i].x, stroke[i].y));
    }
    Close();
    m_RawBounds = CalculateSize();
    // Coordinates far apart can make a side too long for a float; such a
    // stroke is no drawing of anything either.
    if (!std::isfinite(m_RawBounds.Width) || !std::isfinite(m_RawBounds.Height)) {
        m_Shape.RemoveAll();
        m_RawBounds = RectF();
    }
    Unitize();
}

CShapeRecognizer::~CShapeRecognizer() = default;

RectF CShapeRecognizer::CalculateSize() const
{
    if (m_Shape.IsEmpty())
        return RectF();
    float minX = m_Shape[0].X;
    float maxX = minX;
    float minY = m_Shape[0].Y;
    float maxY = minY;
    for (size_t i = 1; i < m_Shape.GetCount(); ++i) {
        minX = std::min(minX, m_Shape[i].X);
        maxX = std::max(maxX, m_Shape[i].X);
        minY = std::min(minY, m_Shape[i].Y);
        maxY = std::max(maxY, m_Shape[i].Y);
    }
    return RectF(minX, minY, maxX - minX, maxY - minY);
}

void CShapeRecognizer::Close()
{
    const size_t n = m_Shape.GetCount();
    if (n <= 2)
        return;
    const RectF bounds = CalculateSize();
    const float limit = kCloseReach * std::max(bounds.Width, bounds.Height);
    const PointF first = m_Shape[0];
    const PointF last = m_Shape[n - 1];

    size_t best = n - 1;
    float bestDistance = Distance(first, last);
    for (size_t j = n - 2;; --j) {
        const float d = Distance(first, m_Shape[j]);
        if (d <= bestDistance) {
            best = j;
            bestDistance = d;
        }
        if (j == 1 || Distance(last, m_Shape[j - 1]) > limit)
            break;
    }
    if (best < n - 1)
        m_Shape.SetCount(best + 1);
}

void CShapeRecognizer::Unitize()
{
    const float width = m_RawBounds.Width == 0 ? 1 : m_RawBounds.Width;
    const float height = m_RawBounds.Height == 0 ? 1 : m_RawBounds.Height;
    for (size_t i = 0; i < m_Shape.GetCount(); ++i) {
        PointF& p = m_Shape[i];
        p = PointF((p.X - m_RawBounds.X) / width, (p.Y - m_RawBounds.Y) / height);
    }
}

bool CShapeRecognizer::IsEnclosed() const
{
    if (m_Shape.IsEmpty())
        return false;
    return Distance(m_Shape[0], m_Shape[m_Shape.GetCount() - 1]) <= kEnclosed;
}

bool CShapeRecognizer::IsMinuscule() const
{
    return m_RawBounds.Width * m_RawBounds.Height <= kMinusculeArea;
}

float CShapeRecognizer::Distance(const PointF& a, const PointF& b)
{
    const float dx = a.X - b.X;
    const float dy = a.Y - b.Y;
    return std::sqrt(dx * dx + dy * dy);
}

float CShapeRecognizer::IsLeft(const PointF* p0, const PointF* p1, const PointF* p2)
{
    return (p1->X - p0->X) * (p2->Y - p0->Y) - (p2->X - p0->X) * (p1->Y - p0->Y);
}

int CShapeRecognizer::Recognize()
{
    if (m_Shape.IsEmpty())
        return SHAPE_NONE;

    if (IsEnclosed()) {
        if (IsMinuscule())
            return SHAPE_NONE;
        if (CGestureCircle(this).Recognize(m_Shape))
            return SHAPE_CIRCLE;
        if (CGestureSquare(this).Recognize(m_Shape))
            return SHAPE_SQUARE;
        if (CGestureTriangle(this).Recognize(m_Shape))
            return SHAPE_TRIANGLE;
        return SHAPE_POLYGON;
    }

    if (CGestureLine(this).Recognize(m_Shape) || m_RawBounds.Height < kThinStroke
        || m_RawBounds.Width < kThinStroke)
        return SHAPE_LINE;
    if (CGestureArcConvex(this).Recognize(m_Shape))
        return SHAPE_ARC_CONVEX;
    if (CGestureArcConcave(this).Recognize(m_Shape))
        return SHAPE_ARC_CONCAVE;
    if (CGestureArcLeft(this).Recognize(m_Shape))
        return SHAPE_ARC_LEFT;
    if (CGestureArcRight(this).Recognize(m_Shape))
        return SHAPE_ARC_RIGHT;
    return SHAPE_NONE;
}

void CShapeRecognizer::Sort()
{
    m_Sorted.RemoveAll();
    if (m_Shape.IsEmpty())
        return;
    // Each point goes before the first listed point not less than it, so of
    // equal points the later comes first: a stable sort of the points taken
    // from last to first.
    std::vector<PointF*> order;
    order.reserve(m_Shape.GetCount());
    for (size_t i = m_Shape.GetCount(); i-- > 0;)
        order.push_back(&m_Shape[i]);
    std::stable_sort(order.begin(), order.end(), LessByXThenY);
    for (PointF* p : order)
        m_Sorted.Add(p);
}

bool CShapeRecognizer::ValidateSort() const
{
    for (size_t i = 1; i < m_Sorted.GetCount(); ++i) {
        if (LessByXThenY(m_Sorted[i], m_Sorted[i - 1]))
            return false;
    }
    return true;
}

size_t CShapeRecognizer::ConvexHull()
{
    // Andrew's monotone chain over the sorted points, as a stack: the lower
    // chain from the leftmost points to the rightmost, then the upper chain
    // back, ending on the first vertex again.
    m_Hull.RemoveAll();
    const size_t n = m_Sorted.GetCount();
    if (n == 0)
        return 0;
    const CAtlArray<PointF*>& p = m_Sorted;
    std::vector<PointF*> stack;
    stack.reserve(n + 2);

    // The first and last of the points on the smallest x.
    const size_t minMin = 0;
    size_t i = 1;
    while (i < n && p[i]->X == p[0]->X)
        ++i;
    const size_t minMax = i - 1;
    if (minMax == n - 1) {
        // All on one vertical: a segment, or a point.
        stack.push_back(p[minMin]);
        if (p[minMax]->Y != p[minMin]->Y)
            stack.push_back(p[minMax]);
        stack.push_back(p[minMin]);
    } else {
        // The first and last of the points on the largest x.
        const size_t maxMax = n - 1;
        size_t j = n - 1;
        while (j > 0 && p[j - 1]->X == p[n - 1]->X)
            --j;
        const size_t maxMin = j;

        // Lower chain, above the line from minMin to maxMin.
        stack.push_back(p[minMin]);
        for (size_t k = minMax + 1; k <= maxMin; ++k) {
            if (k < maxMin && IsLeft(p[minMin], p[maxMin], p[k]) >= 0)
                continue;
            while (stack.size() >= 2 && !(IsLeft(stack[stack.size() - 2], stack.back(), p[k]) > 0))
                stack.pop_back();
            stack.push_back(p[k]);
        }

        // Upper chain, from maxMax back to minMax.
        if (maxMax != maxMin)
            stack.push_back(p[maxMax]);
        const size_t bottom = stack.size() - 1;
        for (size_t k = maxMin; k-- > minMax;) {
            if (k > minMax && IsLeft(p[maxMax], p[minMax], p[k]) >= 0)
                continue;
            while (stack.size() - 1 > bottom && !(IsLeft(stack[stack.size() - 2], stack.back(), p[k]) > 0))
                stack.pop_back();
            stack.push_back(p[k]);
        }
        if (minMax != minMin)
            stack.push_back(p[minMin]);
    }
    for (PointF* vertex : stack)
        m_Hull.Add(vertex);
    return m_Hull.GetCount();
}

void CShapeRecognizer::DrawHull(GXGraphicsContext& context) const
{
    const size_t n = m_Hull.GetCount();
    if (n == 0)
        return;
    GXPen pen(Color(0xFFFFFF00u), 3, false);
    for (size_t i = 0; i + 1 < n; ++i)
        context.DrawLine(&pen, *m_Hull[i], *m_Hull[i + 1]);
    context.DrawLine(&pen, *m_Hull[n - 1], *m_Hull[0]);
}
