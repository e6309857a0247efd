/*
 * Accepts a stroke as a square when no point has both coordinates in the middle range, from 0.175
 * up to but excluding 0.825.
 */
#include "CGestureSquare.h"

CGestureSquare::CGestureSquare(CShapeRecognizer* owner)
    : m_pOwner(owner)
{
}

bool CGestureSquare::Recognize(const CAtlArray<PointF>& points)
{
    return ShrinkTest(points);
}

bool CGestureSquare::ShrinkTest(const CAtlArray<PointF>& points)
{
    for (size_t i = 0; i < points.GetCount(); ++i) {
        const PointF& p = points[i];
        if (0.175f <= p.X && p.X < 0.825f && 0.175f <= p.Y && p.Y < 0.825f)
            return false;
    }
    return true;
}
