/*
 * Describes and draws the shapes at line ends. GXCustomLineCap only stores outlines, caps, inset
 * and width scale, whereas DetermineCapRect and DrawCapType compute an anchor directly from the
 * pen width. Those two share sizeFactor and the same shapes, but the rectangle uses the fractional
 * size and the drawing cuts it to whole pixels.
 */
#include "GXCustomLineCap.h"

#include "GXGraphicsPath.h"
#include "GXPen.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <climits>
#include <cmath>
#include <initializer_list>

namespace {

// The vector scaled to length 1, the length taken in float. A vector of no
// length has no direction: it is taken as +x, so that a cap on a
// zero-length segment still has a finite outline.
QPointF unitVector(const QPointF& v)
{
    const float length = std::sqrt(static_cast<float>(v.x() * v.x() + v.y() * v.y()));
    const QPointF unit(v.x() / length, v.y() / length);
    // Written as a negation so that a NaN length, which fails every comparison, also takes the
    // fallback.
    if (!(length > 0) || !std::isfinite(unit.x()) || !std::isfinite(unit.y()))
        return QPointF(1, 0);
    return unit;
}

// Not chosen by orientation: the side follows from the formula.
QPointF perpendicularVector(const QPointF& v)
{
    // Avoids dividing by a y near 0. Otherwise (1, -x / y) is at right angles to v: (3, 4) gives
    // (1, -0.75), scaled to (0.8, -0.6). A vector and its opposite get the same result.
    if (std::fabs(v.y()) < 1e-5)
        return QPointF(0, 1);
    return unitVector(QPointF(1, -v.x() / v.y()));
}

// Needs at least one corner; the first is repeated at the end to close the outline.
QPainterPath polygonPath(std::initializer_list<QPointF> corners)
{
    QPainterPath path;
    path.moveTo(*corners.begin());
    for (auto it = corners.begin() + 1; it != corners.end(); ++it)
        path.lineTo(*it);
    path.lineTo(*corners.begin());
    return path;
}

// The size of each anchor in pen widths.
double sizeFactor(eGXLineCap kind)
{
    // What the size measures depends on the shape: centre to corner for square and diamond, the
    // diameter for round, the length for the arrow. A pen 4 wide gives an arrow of 10.
    switch (kind) {
    case GXLineCapSquareAnchor:
        return 1.75;
    case GXLineCapRoundAnchor:
        return 2.2;
    case GXLineCapDiamondAnchor:
        return 1.5;
    case GXLineCapArrowAnchor:
        return 2.5;
    default:
        return 0;
    }
}

bool isAnchor(eGXLineCap kind)
{
    // Holds only while the four anchor values stand together in the enum, square first and arrow
    // last.
    return kind >= GXLineCapSquareAnchor && kind <= GXLineCapArrowAnchor;
}

// The outline of an anchor of size s (for the round anchor its diameter).
QPainterPath anchorOutline(eGXLineCap kind, const QPointF& from, const QPointF& at, double s)
{
    const QPointF u = unitVector(at - from);
    const QPointF p = perpendicularVector(u);
    switch (kind) {
    case GXLineCapSquareAnchor: {
        // The corners lie on the diagonals between u and p, so two sides run along the line. With
        // s as half the diagonal, a side is about 1.41 x s.
        const QPointF d = unitVector(u + p);
        const QPointF q = perpendicularVector(d);
        return polygonPath({ at + s * d, at + s * q, at - s * d, at - s * q });
    }
    case GXLineCapRoundAnchor: {
        QPainterPath path;
        path.addEllipse(QRectF(at.x() - s / 2, at.y() - s / 2, s, s));
        return path;
    }
    case GXLineCapDiamondAnchor:
        return polygonPath({ at + s * u, at + s * p, at - s * u, at - s * p });
    case GXLineCapArrowAnchor: {
        // The tip goes past the line's end and the base sits behind it: for s = 10 about 6.5 ahead
        // and 3.5 back, with a base 10 wide.
        const QPointF tip = at + double(0.65f) * s * u;
        const QPointF base = at - double(0.35f) * s * u;
        return polygonPath({ tip, base + 0.5 * s * p, base - 0.5 * s * p });
    }
    default:
        return QPainterPath();
    }
}

bool isFinite(const QPointF& point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

} // namespace

GXCustomLineCap::GXCustomLineCap(const GXGraphicsPath* fillPath, const GXGraphicsPath* strokePath,
    eGXLineCap baseCap, eGXLineCap strokeCap, float baseInset)
    : m_data(new GXLineCapData)
{
    // Both paths are borrowed and must outlive the cap, unless the cap owns them through
    // m_ownedOutline.
    m_data->fillPath = fillPath;
    m_data->strokePath = strokePath;
    m_data->strokeCap = strokeCap;
    m_data->baseCap = baseCap;
    m_data->baseInset = baseInset;
}

GXCustomLineCap::~GXCustomLineCap() = default;

HRESULT GXCustomLineCap::SetWidthScale(float scale)
{
    m_data->widthScale = scale;
    return S_OK;
}

float GXCustomLineCap::GetWidthScale() const
{
    return m_data->widthScale;
}

const GXLineCapData* GXCustomLineCap::GetRawCap() const
{
    return m_data.get();
}

// The caller owns the returned cap; a kind that is no anchor gives null. The outlines are one unit
// across and centred on the origin, and the arrow's tip points to +y.
GXCustomLineCap* CreateLineCap(eGXLineCap kind)
{
    if (!isAnchor(kind))
        return nullptr;
    std::unique_ptr<GXGraphicsPath> outline(new GXGraphicsPath);
    switch (kind) {
    case GXLineCapSquareAnchor:
        outline->AddRectangle(RectF(-0.5f, -0.5f, 1, 1));
        break;
    case GXLineCapRoundAnchor:
        outline->AddEllipse(-0.5f, -0.5f, 1, 1);
        break;
    case GXLineCapDiamondAnchor: {
        const PointF corners[] = { { 0, -0.5f }, { -0.5f, 0 }, { 0, 0.5f }, { 0.5f, 0 } };
        outline->AddPolygon(corners, 4);
        break;
    }
    default: {
        const PointF corners[] = { { -0.5f, -0.5f }, { 0, 0.5f }, { 0.5f, -0.5f } };
        outline->AddPolygon(corners, 3);
        break;
    }
    }
    GXCustomLineCap* cap = new GXCustomLineCap(nullptr, outline.get(), kind, GXLineCapFlat, 0);
    // Moving the pointer hands over ownership without moving the path, so the address stored by
    // the constructor stays valid.
    cap->m_ownedOutline = std::move(outline);
    cap->SetWidthScale(kind == GXLineCapArrowAnchor ? 1.0f : 1.25f);
    return cap;
}

QRectF DetermineCapRect(eGXLineCap kind, const GXPen* pen, const PointF& from, const PointF& at)
{
    if (!isAnchor(kind) || !pen)
        return QRectF(0, 0, 0, 0);
    // Keeps the fraction: an arrow on a pen 1.5 wide is measured as 3.75 here but drawn as 3.
    const float size = static_cast<float>(pen->GetRawPen()->widthF() * sizeFactor(kind));
    const QPointF where(at.X, at.Y);
    if (!std::isfinite(size) || !isFinite(where))
        return QRectF(0, 0, 0, 0);
    return anchorOutline(kind, QPointF(from.X, from.Y), where, size).boundingRect();
}

void DrawCapType(eGXLineCap kind, const boost::shared_ptr<QPainter>& painter, const GXPen* pen,
    const QPointF& from, const QPointF& at)
{
    if (!isAnchor(kind) || !painter || !pen)
        return;
    const double exact = pen->GetRawPen()->widthF() * sizeFactor(kind);
    // Converting a double beyond the int range is undefined; the negated test turns away NaN as
    // well.
    if (!(exact < INT_MAX) || !isFinite(at))
        return;
    // Whole pixels: a pen too thin for a one-pixel anchor draws none.
    const int size = static_cast<int>(exact);
    const QBrush fill(pen->GetRawPen()->color());
    if (kind == GXLineCapRoundAnchor) {
        if (size == 0)
            return;
        painter->save();
        // Translating before scaling keeps the centre at "at" and makes the unit circle size
        // pixels across.
        painter->translate(at);
        painter->scale(size, size);
        QPainterPath circle;
        circle.addEllipse(QRectF(-0.5, -0.5, 1, 1));
        painter->fillPath(circle, fill);
        painter->restore();
        return;
    }
    // This pen setting outlasts the call even when nothing is drawn, whereas the round anchor
    // restores the painter's state.
    painter->setPen(Qt::NoPen);
    if (size > 0)
        painter->fillPath(anchorOutline(kind, from, at, size), fill);
}
