/*
 * Builds one QPainterPath out of calls that take float coordinates and return HRESULT. AddLine and
 * AddLines open a new subpath with moveTo, while the Append calls carry on from the current point,
 * so their result depends on what was added before. The shape and its fill rule are read through
 * GetRawPath.
 */
#include "GXGraphicsPath.h"

#include "GXQtConversions.h"
#include "GXWarning.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QtGlobal>

GXGraphicsPath::GXGraphicsPath()
    : m_path(new QPainterPath)
{
}

// Copies the given path, so later changes to the caller's object do not show here; null gives an
// empty path.
GXGraphicsPath::GXGraphicsPath(const QPainterPath* path)
    : m_path(path ? new QPainterPath(*path) : new QPainterPath)
{
}

GXGraphicsPath::~GXGraphicsPath() = default;

// Lends the pointer: m_path keeps ownership, so callers must neither delete it nor use it after
// this object is gone.
QPainterPath* GXGraphicsPath::GetRawPath() const
{
    return m_path.get();
}

HRESULT GXGraphicsPath::AddPolygon(const PointF* points, int count)
{
    if (!points || count < 0)
        return E_INVALIDARG;
    QPolygonF polygon(count);
    ConvertPointFtoQPointF(points, count, polygon.data());
    m_path->addPolygon(polygon);
    return S_OK;
}

HRESULT GXGraphicsPath::AddRectangle(const RectF& rect)
{
    m_path->addRect(ConvertRectFtoQRectF(rect));
    return S_OK;
}

HRESULT GXGraphicsPath::AddEllipse(float x, float y, float width, float height)
{
    m_path->addEllipse(QRectF(x, y, width, height));
    return S_OK;
}

HRESULT GXGraphicsPath::AddArc(
    float x, float y, float width, float height, float startAngle, float sweepAngle)
{
    const QRectF rect(x, y, width, height);
    // On an empty path the current point is (0, 0), and arcTo would first draw a line from there
    // to the start of the arc.
    if (m_path->isEmpty())
        m_path->arcMoveTo(rect, -startAngle);
    // Qt counts angles counter-clockwise, hence the minus signs: start 0 and sweep 90 run
    // clockwise from the right-hand edge to the bottom.
    m_path->arcTo(rect, -startAngle, -sweepAngle);
    return S_OK;
}

HRESULT GXGraphicsPath::AddLine(float x1, float y1, float x2, float y2)
{
    m_path->moveTo(x1, y1);
    m_path->lineTo(x2, y2);
    return S_OK;
}

HRESULT GXGraphicsPath::AddLine(int x1, int y1, int x2, int y2)
{
    return AddLine(
        static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2));
}

HRESULT GXGraphicsPath::AddLines(const PointF* points, int count)
{
    if (!points || count < 0)
        return E_INVALIDARG;
    if (count == 0)
        return S_OK;
    // A single point only moves the current position and adds no segment.
    m_path->moveTo(points[0].X, points[0].Y);
    for (int i = 1; i < count; ++i)
        m_path->lineTo(points[i].X, points[i].Y);
    return S_OK;
}

HRESULT GXGraphicsPath::SetFillMode(eGXFillMode mode)
{
    switch (mode) {
    case GXFillModeAlternate:
        m_path->setFillRule(Qt::OddEvenFill);
        break;
    case GXFillModeWinding:
        m_path->setFillRule(Qt::WindingFill);
        break;
    default:
        qWarning("[%s:%d] GXGraphicsPath::SetFillMode: invalid fillMode=%d, will choose %d instead",
            GX_SOURCE_FILE, __LINE__, static_cast<int>(mode), static_cast<int>(GXFillModeAlternate));
        m_path->setFillRule(Qt::OddEvenFill);
        break;
    }
    return S_OK;
}

RectF GXGraphicsPath::GetBounds() const
{
    const QRectF bounds = m_path->boundingRect();
    return RectF(static_cast<float>(bounds.x()), static_cast<float>(bounds.y()),
        static_cast<float>(bounds.width()), static_cast<float>(bounds.height()));
}

// Joins the current point to (x1, y1) as well: after AddLine(0, 0, 10, 0), AppendLine(10, 5, 0, 5)
// also adds the side from (10, 0) to (10, 5).
HRESULT GXGraphicsPath::AppendLine(float x1, float y1, float x2, float y2)
{
    m_path->lineTo(x1, y1);
    m_path->lineTo(x2, y2);
    return S_OK;
}

HRESULT GXGraphicsPath::AppendArc(
    float x, float y, float width, float height, float startAngle, float sweepAngle)
{
    m_path->arcTo(QRectF(x, y, width, height), -startAngle, -sweepAngle);
    return S_OK;
}

// Assigning into the existing object keeps pointers from GetRawPath valid. It also restores Qt's
// odd-even rule, so a winding mode must be set again.
HRESULT GXGraphicsPath::Reset()
{
    *m_path = QPainterPath();
    return S_OK;
}
