/*
 * Keeps the geometry of a pie cut from an ellipse: its centre, both arc ends and the bounding
 * rectangle, with angles in degrees that grow clockwise where y points down. These values are
 * derived from the ellipse and must change with it, either by a full recalculation after a resize
 * or by moving them all together. Angles are those of the ray from the centre, not the ellipse's
 * parameter, and hit testing measures them the same way.
 */
#include "CPie.h"

#include "COrvanGeometry.h"
#include "InkStrokeSupport.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPiePi = 3.1415927f;

// Angles in [0, 360): exact for every float, where adding or subtracting
// turns one at a time would never reach the range for huge angles.
double PieNormalisedAngle(double angle)
{
    if (!std::isfinite(angle))
        return 0;
    double a = std::fmod(angle, 360.0);
    if (a < 0)
        a += 360.0;
    // Adding 360 to a tiny negative angle such as -1e-20 rounds to exactly 360, which would lie
    // outside the range.
    return a >= 360.0 ? 0.0 : a;
}

// The ellipse's axis point at a multiple of 90 degrees.
PointF PieAxisPoint(const RectF& r, double multipleOf90)
{
    // Adding 0.5 rounds to the nearest quarter, and % 4 takes a result of 4 back to 0.
    switch (int(PieNormalisedAngle(multipleOf90) / 90.0 + 0.5) % 4) {
    case 0:
        return PointF(r.X + r.Width, r.Y + r.Height * 0.5f);
    case 1:
        return PointF(r.X + r.Width * 0.5f, r.Y + r.Height);
    case 2:
        return PointF(r.X, r.Y + r.Height * 0.5f);
    default:
        return PointF(r.X + r.Width * 0.5f, r.Y);
    }
}

// Starts from a real point rather than from extreme values, so the box is never empty.
struct PieBox {
    float minX, minY, maxX, maxY;
    explicit PieBox(PointF p)
        : minX(p.X)
        , minY(p.Y)
        , maxX(p.X)
        , maxY(p.Y)
    {
    }
    void Add(PointF p)
    {
        minX = std::min(minX, p.X);
        minY = std::min(minY, p.Y);
        maxX = std::max(maxX, p.X);
        maxY = std::max(maxY, p.Y);
    }
};

} // namespace

CPie::CPie(RectF rect, float start, float sweep)
    : m_EllipseRect(rect)
    , m_fStartAngle(start)
    , m_fSweepAngle(sweep)
    , m_fAspectRatio(rect.Width > 0 && rect.Height > 0 ? rect.Height / rect.Width : 1.0f)
{
    generatePieBoundingRectangle();
}

PointF CPie::getEllipseCenter() const
{
    return PointF(
        m_EllipseRect.X + m_EllipseRect.Width * 0.5f, m_EllipseRect.Y + m_EllipseRect.Height * 0.5f);
}

// Intersects the ray at this angle with the ellipse. The vertical directions are handled apart
// because tan has no value there. For half axes 20 and 10 at 45 degrees, d is about 22.4 and both
// offsets from the centre are about 8.94.
PointF CPie::getPointOnEllipse(float angle) const
{
    const float a0 = float(PieNormalisedAngle(angle));
    if (a0 == 90.0f)
        return PointF(m_ptCenter.X, m_EllipseRect.Y + m_EllipseRect.Height);
    if (a0 == 270.0f)
        return PointF(m_ptCenter.X, m_EllipseRect.Y);
    const float a = m_EllipseRect.Width * 0.5f;
    const float b = m_EllipseRect.Height * 0.5f;
    const float r = a0 / 180.0f * kPiePi;
    const float t = std::tan(r);
    const float d = std::sqrt(b * b + (a * t) * (a * t));
    // An ellipse without width and height has every point at its centre.
    float px = d > 0 ? a * b / d : 0.0f;
    // The root yields only the right half, so angles between 90 and 270 degrees need the sign
    // changed.
    if (r > 1.5707964f && r < 4.712389f)
        px = -px;
    return PointF(m_ptCenter.X + px, m_ptCenter.Y + t * px);
}

void CPie::generatePieBoundingRectangle()
{
    // Must come first, as getPointOnEllipse reads the centre.
    m_ptCenter = getEllipseCenter();
    m_ptStart = getPointOnEllipse(m_fStartAngle);
    m_ptEnd = getPointOnEllipse(m_fStartAngle + m_fSweepAngle);
    PieBox box(m_ptCenter);
    box.Add(m_ptStart);
    box.Add(m_ptEnd);

    // At most the four axis points: a loop over every multiple of 90 in the
    // range would never end for huge sweeps.
    const double start = m_fStartAngle;
    const double end = start + double(m_fSweepAngle);
    if (std::fabs(double(m_fSweepAngle)) >= 360.0) {
        for (int k = 0; k < 4; ++k)
            box.Add(PieAxisPoint(m_EllipseRect, k * 90.0));
    } else if (m_fSweepAngle >= 0) {
        // Adds the extreme points that the arc passes: start 30 with sweep 100 ends at 130, so
        // only 90 is added. The end itself is already in the box.
        const double first = std::max(0.0, std::ceil(start / 90.0)) * 90.0;
        for (int k = 0; k < 4 && first + k * 90.0 < end; ++k)
            box.Add(PieAxisPoint(m_EllipseRect, first + k * 90.0));
    } else {
        // For a negative sweep the range is walked upwards from its end: start 100 with sweep -100
        // adds 0 and 90.
        const double first = std::ceil(end / 90.0) * 90.0;
        for (int k = 0; k < 4 && first + k * 90.0 <= start; ++k)
            box.Add(PieAxisPoint(m_EllipseRect, first + k * 90.0));
    }
    m_BoundingRect = RectF(box.minX, box.minY, box.maxX - box.minX, box.maxY - box.minY);
}

// Tests the two radii first if asked, then the ellipse widened by the tolerance, then the angle.
// Points inside count as interior only when reportInterior is set.
HITTEST CPie::hitTestBody(PointF point, bool reportInterior, float tolerance, bool testRadii) const
{
    if (testRadii) {
        const int band = InkStrokeSupport::WholeInt32(double(tolerance));
        if (COrvanGeometry::PointOnLine(point, m_ptCenter, m_ptStart, band)
            || COrvanGeometry::PointOnLine(point, m_ptCenter, m_ptEnd, band))
            return HITTEST_BODY;
    }
    const PointF d(point.X - m_ptCenter.X, point.Y - m_ptCenter.Y);
    const float w = m_EllipseRect.Width;
    const float h = m_EllipseRect.Height;
    if (!COrvanGeometry::PointInEllipse(d, w + 2 * tolerance, h + 2 * tolerance))
        return HITTEST_NONE;
    const float t = tolerance > 15 ? tolerance : 15.0f;
    float l = std::atan2(d.Y, d.X) / kPiePi * 180.0f;
    if (l < 0)
        l += 360.0f;
    // Lifts the angle past the start so that a pie across 0 works: with start 300 and sweep 120, a
    // point at 20 becomes 380, below the end at 420.
    if (l < m_fStartAngle)
        l += 360.0f;
    if (m_fStartAngle + m_fSweepAngle < l)
        return HITTEST_NONE;
    // The border zone takes at least 15 off the full width and height; an ellipse too small for
    // that is all body.
    if (!reportInterior || w - t < 0.1f || h - t < 0.1f)
        return HITTEST_BODY;
    return COrvanGeometry::PointInEllipse(d, w - t, h - t) ? HITTEST_INTERIOR : HITTEST_BODY;
}

// Moves every stored position by the same amount, which spares a recalculation. A new position
// field has to be moved here too.
void CPie::offsetPie(float dx, float dy)
{
    m_EllipseRect.X += dx;
    m_EllipseRect.Y += dy;
    m_ptCenter.X += dx;
    m_ptCenter.Y += dy;
    m_ptStart.X += dx;
    m_ptStart.Y += dy;
    m_ptEnd.X += dx;
    m_ptEnd.Y += dy;
    m_BoundingRect.X += dx;
    m_BoundingRect.Y += dy;
}

// Scales by width alone and takes the height from the stored ratio; rect.Height is not used. With
// a bounding width of 50, an ellipse width of 100 and a rect width of 75, the ellipse becomes 150
// wide. A box without width is only moved, as it cannot be divided by.
void CPie::updatePieWithConstrain(RectF rect)
{
    if (m_BoundingRect.Width >= 0.0001f) {
        const float width = rect.Width / m_BoundingRect.Width * m_EllipseRect.Width;
        m_EllipseRect.Width = width;
        m_EllipseRect.Height = width * m_fAspectRatio;
        generatePieBoundingRectangle();
    }
    // Uses the rectangle just recalculated, so the pie's box, not its ellipse, lands on the corner
    // of rect.
    offsetPie(rect.X - m_BoundingRect.X, rect.Y - m_BoundingRect.Y);
}
