/*
 * Describes an area by two parts, a QRegion of whole pixels and a QPainterPath, where a rectangle
 * fills the first and a path the second. A hit test goes to the path whenever that has content and
 * to the pixels otherwise. The region counts as empty only when both parts are.
 */
#include "GXRegion.h"

#include "GXGraphicsPath.h"
#include "GXQtConversions.h"

#include <QPainterPath>
#include <QRegion>
#include <climits>
#include <cmath>

namespace {

// Nearest integer with halves toward +infinity, held to the int range.
int roundHalfUp(float value)
{
    // Halves go up for both signs: 2.5 gives 3 and -2.5 gives -2. Adding in double keeps a float
    // just below 0.5 from being rounded up to 1 by the addition itself.
    const double rounded = std::floor(double(value) + 0.5);
    // The limits are tested before the cast, which is undefined for values outside int. NaN would
    // pass both tests, so callers must sort it out first.
    if (rounded <= INT_MIN)
        return INT_MIN;
    if (rounded >= INT_MAX)
        return INT_MAX;
    return static_cast<int>(rounded);
}

} // namespace

GXRegion::GXRegion()
    : m_region(new QRegion)
    , m_path(new QPainterPath)
{
}

GXRegion::GXRegion(const RectF& rect)
    : m_region(new QRegion(ConvertRectFtoQRect(rect)))
    , m_path(new QPainterPath)
{
}

GXRegion::GXRegion(const GXGraphicsPath& path)
    : m_region(new QRegion)
    , m_path(new QPainterPath(*path.GetRawPath()))
{
}

GXRegion::GXRegion(const GXRegion& other)
    : m_region(new QRegion(*other.m_region))
    , m_path(new QPainterPath(*other.m_path))
{
}

GXRegion& GXRegion::operator=(const GXRegion& other)
{
    *m_region = *other.m_region;
    *m_path = *other.m_path;
    return *this;
}

GXRegion::~GXRegion() = default;

HRESULT GXRegion::MakeEmpty()
{
    *m_region = QRegion();
    *m_path = QPainterPath();
    return S_OK;
}

HRESULT GXRegion::MakeRegionFromPath(const GXGraphicsPath* path)
{
    if (!path)
        return E_INVALIDARG;
    *m_path = *path->GetRawPath();
    return S_OK;
}

bool GXRegion::IsEmpty(const boost::shared_ptr<GXGraphicsContext>&) const
{
    return m_region->isEmpty() && m_path->isEmpty();
}

bool GXRegion::IsVisible(const PointF& point) const
{
    // A path is tested at the exact point, but the QRegion at the nearest pixel: x = 9.5 becomes
    // 10 and misses a region of pixels 0 to 9.
    if (!m_path->isEmpty())
        return m_path->contains(QPointF(point.X, point.Y));
    // Must precede roundHalfUp, which cannot take NaN.
    if (std::isnan(point.X) || std::isnan(point.Y))
        return false;
    return m_region->contains(QPoint(roundHalfUp(point.X), roundHalfUp(point.Y)));
}

HRESULT GXRegion::GetBounds(RectF* bounds, const boost::shared_ptr<const GXGraphicsContext>&) const
{
    if (!bounds)
        return E_INVALIDARG;
    *bounds = ConvertQRectToRectF(m_region->boundingRect());
    return S_OK;
}
