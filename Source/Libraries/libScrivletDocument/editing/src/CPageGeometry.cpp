/*
 * Answers yes or no on whether numbers can serve as page geometry: each value must be finite, and
 * sums such as a rectangle's far edge must still fit a float. The tests build on one another, from
 * loose floats through points and rectangles to moves, turns and property lists. A caller is
 * expected to ask before it applies a change, as nothing is corrected or clamped here.
 */
#include "CPageGeometry.h"

#include "CAnnProp.h"
#include "CFloatProp.h"
#include "CMetaProp.h"
#include "CPointFProp.h"
#include "IAnnotation4Base.h"
#include "PointF.h"
#include "RectF.h"

#include <cmath>
#include <limits>

namespace {

// Sums are taken in double, so that an edge beyond the float range is seen
// as such instead of ending as an infinity somewhere later.
bool PageGeometryFitsFloat(double value)
{
    return std::isfinite(value) && std::fabs(value) <= double(std::numeric_limits<float>::max());
}

} // namespace

bool CPageGeometry::Accepts(std::initializer_list<float> values)
{
    for (float value : values) {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

bool CPageGeometry::Accepts(const PointF& point)
{
    return Accepts({ point.X, point.Y });
}

bool CPageGeometry::Accepts(const RectF& bounds)
{
    return Accepts({ bounds.X, bounds.Y, bounds.Width, bounds.Height })
        && PageGeometryFitsFloat(double(bounds.X) + bounds.Width)
        && PageGeometryFitsFloat(double(bounds.Y) + bounds.Height);
}

bool CPageGeometry::AcceptsScale(float scale)
{
    return Accepts({ scale }) && scale > 0;
}

bool CPageGeometry::AcceptsOffset(const RectF& bounds, float dx, float dy)
{
    // A start and a step can each be finite and still fail together: X of 3e38 moved by 1e38 gives
    // 4e38, above the float limit of about 3.4e38.
    return Accepts(bounds) && Accepts({ dx, dy }) && PageGeometryFitsFloat(double(bounds.X) + dx)
        && PageGeometryFitsFloat(double(bounds.Y) + dy)
        && PageGeometryFitsFloat(double(bounds.X) + dx + bounds.Width)
        && PageGeometryFitsFloat(double(bounds.Y) + dy + bounds.Height);
}

bool CPageGeometry::AcceptsTurn(const RectF& bounds, const PointF& pivot, float angle)
{
    if (!Accepts(bounds) || !Accepts(pivot) || !Accepts({ angle }))
        return false;
    // A turn keeps the centre's distance from the pivot; the bounds reach
    // no farther than that distance and their diagonal.
    const double centreX = double(bounds.X) + 0.5 * bounds.Width;
    const double centreY = double(bounds.Y) + 0.5 * bounds.Height;
    // Bounds (0, 0, 30, 40) turned about (15, 120): the centre (15, 20) lies 100 from the pivot
    // and the diagonal is 50, so the reach is 150 and the sums tested are 165 and 270.
    const double reach = std::hypot(centreX - pivot.X, centreY - pivot.Y)
        + std::hypot(double(bounds.Width), double(bounds.Height));
    return PageGeometryFitsFloat(std::fabs(double(pivot.X)) + reach)
        && PageGeometryFitsFloat(std::fabs(double(pivot.Y)) + reach);
}

bool CPageGeometry::Accepts(const CAnnProp& property)
{
    if (auto* number = dynamic_cast<const CFloatProp*>(&property))
        return Accepts({ number->m_Value });
    if (auto* point = dynamic_cast<const CPointFProp*>(&property))
        return Accepts(point->m_Value);
    // A named property is judged by the value it wraps, through this same function; one without a
    // value passes.
    if (auto* named = dynamic_cast<const CMetaProp*>(&property))
        return !named->m_pValue || Accepts(*named->m_pValue);
    return true;
}

bool CPageGeometry::Accepts(const CAtlArray<CAnnProp*>& properties)
{
    for (size_t i = 0; i < properties.GetCount(); ++i) {
        if (properties[i] && !Accepts(*properties[i]))
            return false;
    }
    return true;
}

bool CPageGeometry::HasFiniteBounds(IAnnotation4Base* object)
{
    if (!object)
        return false;
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    object->get_RawPosition(&left, &top, &right, &bottom);
    return Accepts({ left, top, right, bottom }) && PageGeometryFitsFloat(double(right) - left)
        && PageGeometryFitsFloat(double(bottom) - top);
}
