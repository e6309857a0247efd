/*
 * Draws lines, shapes, images and text through a shared QPainter and reports the outcome as
 * HRESULT codes. A drawing call checks its arguments, asks activePainter() for a painter that is
 * open, and converts the coordinates to Qt's types. With a clip in force, polylines, filled
 * polygons and paths, rectangles and pictures placed at a point are first cut to the clip's bounds
 * plus a margin, so that huge shapes stay cheap. Pen, font, transform, clip and hints live in the
 * painter and carry over from call to call; fills and text leave it without a brush.
 */
#include "GXGraphicsContext.h"

#include "CAtlString.h"
#include "GXBrush.h"
#include "GXClipping.h"
#include "GXCustomLineCap.h"
#include "GXFont.h"
#include "GXGraphicsPath.h"
#include "GXImage.h"
#include "GXMatrix.h"
#include "GXPen.h"
#include "GXQtConversions.h"
#include "GXStringFormat.h"
#include "GXTextLayout.h"
#include "GXTextTrimming.h"
#include "GXTruncate.h"

#include <QBrush>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QRegion>
#include <QTextOption>
#include <QTransform>
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// Reads the mode back from the painter's hint, so that a context on a painter already in use
// starts with a matching value. No painter counts as not antialiased.
eGXSmoothingMode smoothingOf(const QPainter* painter)
{
    return painter && painter->testRenderHint(QPainter::Antialiasing) ? GXSmoothingModeAntiAlias
                                                                      : GXSmoothingModeNone;
}

// Without a painter this gives the system default, the same answer as for antialiased text,
// whereas smoothingOf() answers none in that case.
eGXTextRenderingHint textHintOf(const QPainter* painter)
{
    return !painter || painter->testRenderHint(QPainter::TextAntialiasing)
        ? GXTextRenderingHintSystemDefault
        : GXTextRenderingHintSingleBitPerPixel;
}

RectF boundsOf(const QRegion& region)
{
    return region.isEmpty() ? RectF() : ConvertQRectToRectF(region.boundingRect());
}

// The polygon gets its full size first because the conversion writes straight into its storage.
// The count must not be negative; the callers check that.
QPolygonF toQPolygon(const PointF* points, int count)
{
    QPolygonF polygon(count);
    ConvertPointFtoQPointF(points, count, polygon.data());
    return polygon;
}

// GDI+ angles turn clockwise on the screen, Qt's the other way, in
// sixteenths of a degree.
int qtStartAngle(float degrees)
{
    // A start of 90, straight down on the screen, gives (360 - 90) * 16 = 4320, which is Qt's 270
    // degrees and the same point. A start of 0 gives 5760, a whole turn.
    return GXTruncateToInt((360.0f - degrees) * 16.0f);
}

int qtSpan(float degrees)
{
    // A span is a length and not a position, so only the sign turns: 90 becomes -1440, which Qt
    // draws clockwise.
    return GXTruncateToInt(-degrees * 16.0f);
}

// The length of one dash pattern of the pen; 0 for a pen that is not dashed.
double dashPatternLength(const QPen& pen)
{
    // Square and round caps lengthen the pattern by e, half the pen's width, at each dash end. For
    // a dashed line of width 2 the result is 5 * 2 = 10 with flat caps and 10 + 2 * 1 = 12 with
    // square ones.
    const double w = pen.widthF();
    const double e = pen.capStyle() == Qt::SquareCap || pen.capStyle() == Qt::RoundCap ? w / 2 : 0;
    switch (pen.style()) {
    case Qt::DashLine:
        return 5 * w + 2 * e;
    case Qt::DotLine:
        return 2 * w + 2 * e;
    case Qt::DashDotLine:
        return 7 * w + 4 * e;
    case Qt::DashDotDotLine:
        return 9 * w + 6 * e;
    default:
        return 0;
    }
}

RectF toRectF(const QRectF& rect)
{
    return RectF(static_cast<float>(rect.x()), static_cast<float>(rect.y()), static_cast<float>(rect.width()),
        static_cast<float>(rect.height()));
}

// The clip's bounds in floating point: a clip stretched by a transform may
// span every int, and its width and height then fit no int. Only what lies
// well outside is left undrawn, so the bounding rectangle the painter keeps
// will do: clipRegion() builds the clip's region afresh through the inverse
// transform, under a turn one rectangle per scan line, for every call (a
// protractor's scale draws some 200 lines).
QRectF clipBounds(const QPainter& painter)
{
    const QRectF bounds = painter.clipBoundingRect();
    if (!bounds.isEmpty())
        return bounds;
    // Empty also for a clip rectangle reaching the last int, whose width
    // overflows the rectangle the painter keeps: the region knows.
    const QRect region = painter.clipRegion().boundingRect();
    if (region.isEmpty())
        return QRectF();
    // QRect's right and bottom name the last pixel inside, hence the 1. It is added in double
    // because the last int has no successor: a right of 2147483647 becomes 2147483648.
    return QRectF(QPointF(region.left(), region.top()),
        QPointF(double(region.right()) + 1, double(region.bottom()) + 1));
}

// The clip's bounds grown by 3 on every side, the window fills are clipped
// to; false when the clip shows nothing.
bool fillWindow(const QPainter& painter, RectF* window)
{
    // A clip from 10 to 110 gives a window from 7 to 113, so edges made by cutting a shape at the
    // window fall outside the clip. When the result is false the window is left unwritten, and
    // callers must not use it.
    const QRectF bounds = clipBounds(painter);
    if (bounds.isEmpty())
        return false;
    *window = toRectF(bounds.adjusted(-3, -3, 3, 3));
    return true;
}

// The whole paint device, for measuring without a layout box.
QRectF deviceRect(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    return device ? QRectF(0, 0, device->width(), device->height()) : QRectF();
}

// Glyphs are painted with the pen, so the pen carries the brush.
void setTextPen(QPainter& painter, const GXFont& font, const GXBrush& brush)
{
    painter.setFont(*font.GetRawFont());
    // This is a copy of the painter's current pen, which is NoPen after an earlier text call. Text
    // does not show with such a pen, so the style is set to solid each time.
    QPen pen = painter.pen();
    pen.setStyle(Qt::SolidLine);
    pen.setBrush(*brush.GetRawBrush());
    painter.setPen(pen);
}

void clearPenAndBrush(QPainter& painter)
{
    // Each text call that draws ends in this state. A later shape must therefore set its own pen,
    // and outlines stay unfilled because no brush is left.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::NoPen);
}

// An ellipse stroked with the pen or filled with the brush (the other one
// null), on whole or fractional coordinates as the caller gave them.
template <class Rect>
HRESULT GraphicsContextEllipse(QPainter* painter, const GXPen* pen, const GXBrush* brush, const Rect& rect)
{
    if (!pen && !brush)
        return E_INVALIDARG;
    if (!painter)
        return E_FAIL;
    // If both were given the pen would win. The pen stays set in the painter afterwards, as after
    // the other outlines.
    if (pen) {
        painter->setPen(*pen->GetRawPen());
        painter->drawEllipse(rect);
        return S_OK;
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(*brush->GetRawBrush());
    painter->drawEllipse(rect);
    // Outlines such as DrawPolygon() set only the pen, so a brush left in the painter here would
    // fill the next one.
    painter->setBrush(Qt::NoBrush);
    return S_OK;
}

} // namespace

// The painter is shared with the caller, and the two hints are read from it just once. Hints
// changed directly on the painter later do not reach GetSmoothingMode() or GetTextRenderingHint().
GXGraphicsContext::GXGraphicsContext(const boost::shared_ptr<QPainter>& painter)
    : m_smoothingMode(smoothingOf(painter.get()))
    , m_textRenderingHint(textHintOf(painter.get()))
    , m_painter(painter)
{
}

// Qt's painter cannot be opened on no device: that gives a painter that
// is not painting.
GXGraphicsContext::GXGraphicsContext(QPaintDevice* device)
    : GXGraphicsContext(boost::shared_ptr<QPainter>(device ? new QPainter(device) : new QPainter))
{
}

// A null image takes the same way as a null device: the object exists, but its painter is not
// active and drawing calls return E_FAIL.
GXGraphicsContext::GXGraphicsContext(const boost::shared_ptr<GXImage>& image)
    : GXGraphicsContext(image ? image->GetRawDevice() : nullptr)
{
}

// Contexts for a metafile or a window hold no painter at all, so activePainter() gives null and
// GetHDC() has no device to return.
GXGraphicsContext::GXGraphicsContext(GXMetaFile*)
    : GXGraphicsContext(boost::shared_ptr<QPainter>())
{
}

GXGraphicsContext::GXGraphicsContext(HWND)
    : GXGraphicsContext(boost::shared_ptr<QPainter>())
{
}

GXGraphicsContext::~GXGraphicsContext() = default;

boost::shared_ptr<GXGraphicsContext> GXGraphicsContext::FromImage(const boost::shared_ptr<GXImage>& image)
{
    // Here a null image gives a null pointer, while the constructor would make a context that
    // cannot draw. Callers have to test the result.
    if (!image)
        return boost::shared_ptr<GXGraphicsContext>();
    return boost::shared_ptr<GXGraphicsContext>(new GXGraphicsContext(image));
}

boost::shared_ptr<GXGraphicsContext> GXGraphicsContext::FromHDC(QPaintDevice* device)
{
    // The result is not null even for a null device; the failure shows only in the E_FAIL of the
    // drawing calls.
    return boost::shared_ptr<GXGraphicsContext>(new GXGraphicsContext(device));
}

bool GXGraphicsContext::IsPDF() const
{
    return false;
}

bool GXGraphicsContext::IsPrint() const
{
    return false;
}

bool GXGraphicsContext::IsTransparent() const
{
    return false;
}

bool GXGraphicsContext::IsInit() const
{
    return true;
}

void GXGraphicsContext::SetUseNonROP2Highlighter(bool use)
{
    m_useNonROP2Highlighter = use;
}

bool GXGraphicsContext::GetUseNonROP2Highlighter() const
{
    return m_useNonROP2Highlighter;
}

// Lines, shapes and paths.

HRESULT GXGraphicsContext::DrawPolygon(const GXPen* pen, const PointF* points, int count)
{
    if (!points || count < 1 || !pen)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    // Only the pen is set. The polygon stays a mere outline because fills and text put the brush
    // back to NoBrush when they finish.
    painter->setPen(*pen->GetRawPen());
    painter->drawPolygon(toQPolygon(points, count), Qt::OddEvenFill);
    return S_OK;
}

HRESULT GXGraphicsContext::DrawEllipse(const GXPen* pen, int x, int y, int width, int height)
{
    return GraphicsContextEllipse(activePainter(), pen, nullptr, QRect(x, y, width, height));
}

HRESULT GXGraphicsContext::DrawEllipse(const GXPen* pen, float x, float y, float width, float height)
{
    return GraphicsContextEllipse(activePainter(), pen, nullptr, QRectF(x, y, width, height));
}

HRESULT GXGraphicsContext::DrawEllipse(const GXPen* pen, const RectF& rect)
{
    return DrawEllipse(pen, rect.X, rect.Y, rect.Width, rect.Height);
}

HRESULT GXGraphicsContext::DrawLine(const GXPen* pen, float x1, float y1, float x2, float y2)
{
    // Single lines go through DrawLines() too, and so get the same caps and the same cutting at
    // the clip.
    const PointF points[] = { PointF(x1, y1), PointF(x2, y2) };
    return DrawLines(pen, points, 2);
}

HRESULT GXGraphicsContext::DrawLine(const GXPen* pen, int x1, int y1, int x2, int y2)
{
    // Floats hold whole numbers exactly only up to 16777216, so a coordinate of 16777217 arrives
    // as 16777216.
    return DrawLine(
        pen, static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2));
}

HRESULT GXGraphicsContext::DrawLine(const GXPen* pen, const PointF& p1, const PointF& p2)
{
    const PointF points[] = { p1, p2 };
    return DrawLines(pen, points, 2);
}

HRESULT GXGraphicsContext::DrawLines(const GXPen* pen, const PointF* points, int count)
{
    if (!pen || count < 0)
        return E_INVALIDARG;
    // Tested before the points are: a count of 1 with null points gives E_FAIL, not E_INVALIDARG.
    if (count < 2)
        return E_FAIL;
    if (!points)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->setPen(*pen->GetRawPen());
    const eGXLineCap startCap = pen->GetStartCap();
    const eGXLineCap endCap = pen->GetEndCap();
    // Each cap needs the line's end and its neighbour, from which it takes its direction. The
    // start cap looks from the second point to the first, the end cap from the last but one to the
    // last. With two points the same pair serves both ways round.
    const QPointF first(points[0].X, points[0].Y);
    const QPointF second(points[1].X, points[1].Y);
    const QPointF beforeLast(points[count - 2].X, points[count - 2].Y);
    const QPointF last(points[count - 1].X, points[count - 1].Y);

    // With no clip there is nothing to cut against, so the whole polyline goes to Qt in one call
    // and both caps are drawn without a test.
    if (!painter->hasClipping()) {
        painter->drawPolyline(toQPolygon(points, count));
        DrawCapType(startCap, m_painter, pen, second, first);
        DrawCapType(endCap, m_painter, pen, beforeLast, last);
        return S_OK;
    }

    const QPen qpen = *pen->GetRawPen();
    const double width = qpen.widthF();
    // A sharp mitred corner may stick out much further than half the width. With width 4 and a
    // miter limit of 2 the margin is max(2, 8) = 8, so the window lies 8 + 3 = 11 beyond the clip
    // on each side.
    const double margin = std::max(width / 2, qpen.miterLimit() * width);
    const double pattern = dashPatternLength(qpen);
    // A dash style on a pen of width 0 has a pattern length of 0 and is treated as solid, which
    // also keeps the division by the pattern below from dividing by zero.
    const bool dashed = pattern > 0;

    const QRectF bounds = clipBounds(*painter);
    // A clip that shows nothing counts as success, and the caps are left out as well.
    if (bounds.isEmpty())
        return S_OK;
    // Joins, caps and dash ends made at the window's edges stay outside
    // what the clip shows.
    const float xmin = static_cast<float>(bounds.left() - margin - 3);
    const float ymin = static_cast<float>(bounds.top() - margin - 3);
    const float xmax = static_cast<float>(bounds.right() + margin + 3);
    const float ymax = static_cast<float>(bounds.bottom() + margin + 3);

    // The run grows as needed: a polyline that leaves and re-enters the
    // window holds more points than it was given.
    QPolygonF run;
    run.reserve(count);
    bool startVisible = false;
    bool endVisible = false;
    // These three follow the dashes along the whole polyline, hidden parts included: the length so
    // far, the whole patterns in it, and the first point at which the latest of them was complete.
    // With a pattern of 10 and lengths of 7, 14, 20 and 25 at points 1 to 4, restart becomes 2,
    // then 3, and stays 3.
    double length = 0;
    double patternsPassed = 0;
    int restart = 0;
    for (int i = 1; i < count; ++i) {
        PointF c0, c1;
        // Gives the part c0 to c1 of the segment that lies in the window. Comparing these with the
        // segment's own ends tells below whether it was cut, and at which end.
        if (GXClipLine(xmin, ymin, xmax, ymax, &points[i - 1], &points[i], &c0, &c1)) {
            // An end of the polyline that comes back unchanged counts as visible, so its cap is
            // drawn without asking for the cap's rectangle.
            if (i == 1 && c0 == points[0])
                startVisible = true;
            if (i == count - 1 && c1 == points[count - 1])
                endVisible = true;
            if (run.isEmpty()) {
                // A dashed run starts where a whole pattern began, so the
                // dashes stay where an unclipped line would have them.
                if (dashed) {
                    // With restart 3 and i 6, points 3, 4 and 5 go in ahead of the entry point,
                    // though they may lie outside the window.
                    for (int k = restart; k < i; ++k)
                        run.append(QPointF(points[k].X, points[k].Y));
                } else {
                    run.append(QPointF(c0.X, c0.Y));
                }
            }
            const QPointF entry(c0.X, c0.Y);
            // Inside a run the entry point repeats the last one and is skipped: for (0,0), (10,0),
            // (10,10), all visible, the second segment adds only (10,10). After the dashed start
            // above it is new if the segment was cut at its beginning.
            if (run.last() != entry)
                run.append(entry);
            run.append(QPointF(c1.X, c1.Y));
            // A segment cut at its end leaves the window there. The next
            // visible segment starts a run of its own: a straight piece from
            // this exit to the next entry could cut across a corner of the
            // window and through the clip.
            if (c1 != points[i]) {
                painter->drawPolyline(run);
                run.clear();
            }
        } else if (!run.isEmpty()) {
            // Reached when the previous segment kept its own end and this one shows nothing, so
            // the run was still open.
            painter->drawPolyline(run);
            run.clear();
        }
        // Done after the segment is drawn, and for hidden segments too. Restart is thus at most i
        // here and below i in the next turn, so the dashed loop above adds at least one point,
        // which run.last() needs. Moving this ahead of the drawing would break that.
        if (dashed) {
            length
                += std::hypot(double(points[i].X) - points[i - 1].X, double(points[i].Y) - points[i - 1].Y);
            const double passed = std::floor(length / pattern);
            if (passed > patternsPassed) {
                patternsPassed = passed;
                restart = i;
            }
        }
    }
    // The last run is still open if the polyline ends inside the window.
    if (!run.isEmpty())
        painter->drawPolyline(run);

    // From here on this name is the clip's rectangle, without the margin, and hides the function
    // of the same name.
    const QRectF clipBounds(bounds);
    // A cap may be larger than the line is wide and reach into the clip from an end that lies
    // outside the window, so its own rectangle decides.
    if (!startVisible)
        startVisible = DetermineCapRect(startCap, pen, points[1], points[0]).intersects(clipBounds);
    if (!endVisible)
        endVisible
            = DetermineCapRect(endCap, pen, points[count - 2], points[count - 1]).intersects(clipBounds);
    if (startVisible)
        DrawCapType(startCap, m_painter, pen, second, first);
    if (endVisible)
        DrawCapType(endCap, m_painter, pen, beforeLast, last);
    return S_OK;
}

HRESULT GXGraphicsContext::DrawRectangle(const GXPen* pen, const RectF& rect)
{
    if (!pen)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    if (painter->hasClipping()) {
        // Through the clipped polyline, so a huge rectangle costs no more
        // than the part that shows.
        const float right = rect.X + rect.Width;
        const float bottom = rect.Y + rect.Height;
        // A polyline does not close itself, so the first corner comes again as the fifth point to
        // give the left side.
        const PointF outline[] = { PointF(rect.X, rect.Y), PointF(right, rect.Y), PointF(right, bottom),
            PointF(rect.X, bottom), PointF(rect.X, rect.Y) };
        return DrawLines(pen, outline, 5);
    }
    painter->setPen(*pen->GetRawPen());
    const QRectF target = ConvertRectFtoQRectF(rect);
    painter->drawRects(&target, 1);
    return S_OK;
}

HRESULT GXGraphicsContext::DrawRectangle(const GXPen* pen, float x, float y, float width, float height)
{
    return DrawRectangle(pen, RectF(x, y, width, height));
}

HRESULT GXGraphicsContext::DrawRectangle(const GXPen* pen, int x, int y, int width, int height)
{
    return DrawRectangle(pen, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
        static_cast<float>(height));
}

HRESULT GXGraphicsContext::DrawPath(const GXPen* pen, const GXGraphicsPath* path)
{
    if (!pen || !path)
        return E_INVALIDARG;
    if (!activePainter())
        return E_FAIL;
    QPainterPath* const raw = path->GetRawPath();
    // An open last figure gets its closing edge here, and that edge is stroked like the others.
    raw->closeSubpath();
    // Curves become short straight pieces, with one polygon for each subpath, so separate figures
    // are not joined by a line.
    const QList<QPolygonF> polygons = raw->toSubpathPolygons(QTransform());
    std::vector<PointF> points;
    for (const QPolygonF& polygon : polygons) {
        points.resize(static_cast<size_t>(polygon.size()));
        ConvertQPointFtoPointF(polygon.constData(), polygon.size(), points.data());
        // The result is dropped: an error for one subpath neither stops the others nor reaches the
        // caller.
        DrawLines(pen, points.data(), polygon.size());
    }
    return S_OK;
}

HRESULT GXGraphicsContext::DrawArc(
    const GXPen* pen, float x, float y, float width, float height, float startAngle, float sweepAngle)
{
    if (!pen)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->setPen(*pen->GetRawPen());
    painter->drawArc(QRectF(x, y, width, height), qtStartAngle(startAngle), qtSpan(sweepAngle));

    // The caps sit on the ends of the horizontal diameter, as for the half
    // ellipses the callers draw.
    const double middle = y + height / 2.0;
    const QPointF left(x, middle);
    const QPointF right(double(x) + width, middle);
    // Each From point lies straight above or below its end of the diameter. The outline runs
    // vertically there, so the caps point along it.
    QPointF startAt, startFrom, endAt, endFrom;
    // For a box at (0,0) of 100 by 50, start 0 and sweep 180, the arc runs from the right through
    // the bottom to the left. The start cap sits at (100,25) coming from (100,50), the end cap at
    // (0,25) coming from (0,50).
    if (startAngle == 0) {
        const double from = sweepAngle > 0 ? double(y) + height : double(y);
        startAt = right;
        startFrom = QPointF(right.x(), from);
        endAt = left;
        endFrom = QPointF(left.x(), from);
    } else {
        // A start other than 0 is taken as the left end. The same box with a positive sweep now
        // passes over the top, so the directions come from y = 0 instead of 50.
        const double from = sweepAngle > 0 ? double(y) : double(y) + height;
        startAt = left;
        startFrom = QPointF(left.x(), from);
        endAt = right;
        endFrom = QPointF(right.x(), from);
    }
    DrawCapType(pen->GetStartCap(), m_painter, pen, startFrom, startAt);
    DrawCapType(pen->GetEndCap(), m_painter, pen, endFrom, endAt);
    return S_OK;
}

HRESULT GXGraphicsContext::DrawPie(const GXPen*, const RectF&, float, float)
{
    return E_FAIL;
}

HRESULT GXGraphicsContext::GXDrawStartCap(const GXPen*, PointF, PointF)
{
    // Draws nothing and reports success; the caps come from DrawLines() and DrawArc(), together
    // with their lines.
    return S_OK;
}

HRESULT GXGraphicsContext::GXDrawEndCap(const GXPen*, PointF, PointF)
{
    return S_OK;
}

// Fills.

HRESULT GXGraphicsContext::FillEllipse(const GXBrush* brush, int x, int y, int width, int height)
{
    return GraphicsContextEllipse(activePainter(), nullptr, brush, QRect(x, y, width, height));
}

HRESULT GXGraphicsContext::FillEllipse(const GXBrush* brush, float x, float y, float width, float height)
{
    return GraphicsContextEllipse(activePainter(), nullptr, brush, QRectF(x, y, width, height));
}

HRESULT GXGraphicsContext::FillEllipse(const GXBrush* brush, const RectF& rect)
{
    // Negative sizes are turned round: (10, 10) with a size of -4 by 6 becomes (6, 10) with 4 by
    // 6. The overloads taking single numbers pass the size on as it is.
    const QRectF normal = ConvertRectFtoQRectF(rect).normalized();
    return FillEllipse(brush, static_cast<float>(normal.x()), static_cast<float>(normal.y()),
        static_cast<float>(normal.width()), static_cast<float>(normal.height()));
}

HRESULT GXGraphicsContext::FillRectangle(const GXBrush* brush, const RectF& rect)
{
    if (!brush)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    QRectF target = ConvertRectFtoQRectF(rect);
    if (painter->hasClipping()) {
        // A rectangle from 0 to 1000000 under a clip from 10 to 110 is filled only from 7 to 113.
        // One that misses the window has no size left and ends as success.
        const QRectF bounds = clipBounds(*painter);
        if (bounds.isEmpty())
            return S_OK;
        target &= bounds.adjusted(-3, -3, 3, 3);
        if (target.width() <= 0 || target.height() <= 0)
            return S_OK;
    }
    // Tiles start at the visible part's corner, not at the brush origin.
    if (brush->GetBrushType() == GXBrushTypeTextureFill)
        painter->drawTiledPixmap(target, brush->GetRawBrush()->texture(), QPointF(0, 0));
    else
        painter->fillRect(target, *brush->GetRawBrush());
    // The painter's own pen and brush were not set here, so unlike in the other fills there is
    // nothing to put back.
    return S_OK;
}

HRESULT GXGraphicsContext::FillRectangle(const GXBrush* brush, float x, float y, float width, float height)
{
    return FillRectangle(brush, RectF(x, y, width, height));
}

HRESULT GXGraphicsContext::FillRectangle(const GXBrush* brush, int x, int y, int width, int height)
{
    return FillRectangle(brush, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
        static_cast<float>(height));
}

HRESULT GXGraphicsContext::FillPolygon(
    const GXBrush* brush, const PointF* points, int count, eGXFillMode mode)
{
    if (!brush || count < 1 || !points)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->setPen(Qt::NoPen);
    painter->setBrush(*brush->GetRawBrush());
    // A mode other than winding falls back to odd-even, where areas covered twice stay open.
    const Qt::FillRule rule = mode == GXFillModeWinding ? Qt::WindingFill : Qt::OddEvenFill;
    const QPolygonF polygon = toQPolygon(points, count);
    if (!painter->hasClipping()) {
        painter->drawPolygon(polygon, rule);
    } else {
        RectF window;
        // An empty window must not return early from here, because the brush set above still has
        // to be cleared below.
        if (fillWindow(*painter, &window)) {
            QPolygonF clipped;
            GXPolygonClip(polygon.constData(), clipped, polygon.size(), window);
            // Fewer than three points enclose no area, which is what remains when the polygon
            // misses the window.
            if (clipped.size() > 2)
                painter->drawPolygon(clipped, rule);
        }
    }
    painter->setBrush(Qt::NoBrush);
    return S_OK;
}

HRESULT GXGraphicsContext::FillPath(const GXBrush* brush, const GXGraphicsPath* path)
{
    if (!brush || !path)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    QPainterPath* const raw = path->GetRawPath();
    raw->closeSubpath();
    painter->setPen(Qt::NoPen);
    if (!painter->hasClipping()) {
        painter->fillPath(*raw, *brush->GetRawBrush());
        return S_OK;
    }
    RectF window;
    // The brush is not set yet at this point, so returning early leaves nothing to clear.
    if (!fillWindow(*painter, &window))
        return S_OK;
    // Unlike toSubpathPolygons(), this joins overlapping subpaths into one polygon, so a hole is
    // filled together with its surround and the path's own fill rule can leave it open.
    const QList<QPolygonF> polygons = raw->toFillPolygons(QTransform());
    painter->setBrush(*brush->GetRawBrush());
    QPolygonF clipped;
    for (const QPolygonF& polygon : polygons) {
        // One polygon serves every turn of the loop, which relies on GXPolygonClip() replacing its
        // content and not adding to it.
        GXPolygonClip(polygon.constData(), clipped, polygon.size(), window);
        if (clipped.size() > 2)
            painter->drawPolygon(clipped, raw->fillRule());
    }
    painter->setBrush(Qt::NoBrush);
    return S_OK;
}

HRESULT GXGraphicsContext::FillPie(
    const GXBrush* brush, const RectF& rect, float startAngle, float sweepAngle)
{
    if (!brush)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->setBrush(*brush->GetRawBrush());
    painter->setPen(Qt::NoPen);
    // The span is negated like the start: start 90 and sweep 45 become 4320 and -720, the wedge
    // clockwise from straight down.
    painter->drawPie(ConvertRectFtoQRectF(rect), qtStartAngle(startAngle), qtSpan(sweepAngle));
    painter->setBrush(Qt::NoBrush);
    return S_OK;
}

// Images.

namespace {

// The image's pixmap; null for an empty image. A bitmap makes a new pixmap
// on every call, so each drawing asks once.
const QPixmap* pixmapOf(const boost::shared_ptr<GXImage>& image)
{
    const QPixmap* pixmap = image ? image->GetRawImage() : nullptr;
    return pixmap && !pixmap->isNull() ? pixmap : nullptr;
}

// The error a drawing of an image returns before it starts: noImage for a
// missing or empty image (the overloads differ there), E_FAIL without an
// active painter; S_OK to draw.
HRESULT imageDrawingError(const QPixmap* pixmap, const QPainter* painter, HRESULT noImage)
{
    // The image is tested first, so if both image and painter are missing the caller gets the
    // noImage code.
    if (!pixmap)
        return noImage;
    return painter ? S_OK : E_FAIL;
}

// Draws with smooth pixmap transformation, which is off afterwards whatever
// it was before.
void drawSmoothly(QPainter& painter, const QRectF& target, const QPixmap& pixmap, const QRectF& source)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(target, pixmap, source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

} // namespace

HRESULT GXGraphicsContext::DrawImage(const boost::shared_ptr<GXImage>& image, const RectF& dest, float srcX,
    float srcY, float srcWidth, float srcHeight, eGXUnit, GXImageAttributes*)
{
    const QPixmap* pixmap = pixmapOf(image);
    QPainter* const painter = activePainter();
    if (const HRESULT error = imageDrawingError(pixmap, painter, E_INVALIDARG); FAILED(error))
        return error;
    // The source rectangle counts in the pixmap's pixels, whatever unit was passed. This overload
    // leaves the smoothing hint alone, unlike the one with whole source numbers.
    painter->drawPixmap(ConvertRectFtoQRectF(dest), *pixmap, QRectF(srcX, srcY, srcWidth, srcHeight));
    return S_OK;
}

HRESULT GXGraphicsContext::DrawImage(const boost::shared_ptr<GXImage>& image, RectF dest, int srcX, int srcY,
    int srcWidth, int srcHeight, eGXUnit, GXImageAttributes*)
{
    const QPixmap* pixmap = pixmapOf(image);
    QPainter* const painter = activePainter();
    if (const HRESULT error = imageDrawingError(pixmap, painter, E_FAIL); FAILED(error))
        return error;
    drawSmoothly(*painter, ConvertRectFtoQRectF(dest), *pixmap, QRectF(srcX, srcY, srcWidth, srcHeight));
    return S_OK;
}

HRESULT GXGraphicsContext::DrawImage(const boost::shared_ptr<GXImage>& image, const RectF& dest)
{
    const QPixmap* pixmap = pixmapOf(image);
    QPainter* const painter = activePainter();
    if (const HRESULT error = imageDrawingError(pixmap, painter, E_FAIL); FAILED(error))
        return error;
    drawSmoothly(
        *painter, ConvertRectFtoQRectF(dest), *pixmap, QRectF(0, 0, image->GetWidth(), image->GetHeight()));
    return S_OK;
}

HRESULT GXGraphicsContext::DrawImage(
    const boost::shared_ptr<GXImage>& image, int x, int y, int width, int height)
{
    const QPixmap* pixmap = pixmapOf(image);
    QPainter* const painter = activePainter();
    if (const HRESULT error = imageDrawingError(pixmap, painter, E_FAIL); FAILED(error))
        return error;
    // A null source rectangle stands for the whole pixmap.
    painter->drawPixmap(QRectF(x, y, width, height), *pixmap, QRectF());
    return S_OK;
}

HRESULT GXGraphicsContext::DrawImage(
    const boost::shared_ptr<GXImage>& image, float x, float y, float width, float height)
{
    // Ends in the smooth drawing of the rectangle overload, while the variant with whole numbers
    // above draws with whatever hint the painter has.
    return DrawImage(image, RectF(x, y, width, height));
}

HRESULT GXGraphicsContext::DrawImage(const boost::shared_ptr<GXImage>& image, PointF point)
{
    const QPixmap* pixmap = pixmapOf(image);
    QPainter* const painter = activePainter();
    if (const HRESULT error = imageDrawingError(pixmap, painter, E_INVALIDARG); FAILED(error))
        return error;
    const QPointF at(point.X, point.Y);
    if (!painter->hasClipping()) {
        painter->drawPixmap(at, *pixmap);
        return S_OK;
    }
    // Large pictures under a small clip: hand Qt only the part that can
    // show, a few pixels beyond the clip so that filtering at the edges
    // sees the same neighbours.
    RectF window;
    if (!fillWindow(*painter, &window))
        return S_OK;
    // The window is moved into the picture's own coordinates. For a picture 1000 wide at x = -200
    // and a window from -3 to 53, the visible columns run from 197 to 253.
    const QRectF visible = QRectF(window.X - point.X, window.Y - point.Y, window.Width, window.Height)
                               .intersected(QRectF(pixmap->rect()));
    if (visible.isEmpty())
        return S_OK;
    // The edges are rounded and the size taken from them. Columns 10.4 to 20.6 become 10 to 21, a
    // width of 11; rounding the width of 10.2 itself would lose the last column.
    const int left = qRound(visible.left());
    const int top = qRound(visible.top());
    const QRect part(left, top, qRound(visible.right()) - left, qRound(visible.bottom()) - top);
    // Rounding may leave nothing of a thin strip: 0 to 0.4 becomes 0 to 0.
    if (part.isEmpty())
        return S_OK;
    // The part goes back to where it sits in the whole picture, here -200 + 197 = -3. A fraction
    // in the point is kept, so the result lines up with an uncut drawing.
    painter->drawPixmap(QPointF(point.X + part.left(), point.Y + part.top()), pixmap->copy(part));
    return S_OK;
}

HRESULT GXGraphicsContext::DrawImage(const boost::shared_ptr<GXImage>& image, int x, int y)
{
    return DrawImage(image, PointF(static_cast<float>(x), static_cast<float>(y)));
}

HRESULT GXGraphicsContext::DrawImage(const boost::shared_ptr<GXImage>& image, int x, int y, int srcX,
    int srcY, int srcWidth, int srcHeight, eGXUnit)
{
    const QPixmap* pixmap = pixmapOf(image);
    QPainter* const painter = activePainter();
    if (const HRESULT error = imageDrawingError(pixmap, painter, E_FAIL); FAILED(error))
        return error;
    // A negative target size means the source's size: drawn unscaled.
    drawSmoothly(*painter, QRectF(x, y, -1, -1), *pixmap, QRectF(srcX, srcY, srcWidth, srcHeight));
    return S_OK;
}

// Transforms.

HRESULT GXGraphicsContext::GetTransform(const boost::shared_ptr<GXMatrix>& matrix) const
{
    if (!matrix)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    // The outcome of storing the matrix is passed on, so a call with good arguments and an active
    // painter may still return an error.
    return matrix->setMatrix(painter->worldTransform());
}

HRESULT GXGraphicsContext::MultiplyTransform(const boost::shared_ptr<const GXMatrix>& matrix)
{
    if (!matrix)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    // True combines with the present transform, and the new matrix acts on points first. With a
    // scale of 2 in force, a matrix that moves by 10 sends x = 1 to (1 + 10) * 2 = 22.
    painter->setWorldTransform(matrix->GetRawMatrix(), true);
    return S_OK;
}

HRESULT GXGraphicsContext::SetTransform(const boost::shared_ptr<const GXMatrix>& matrix)
{
    if (!matrix)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    // False replaces the world transform, so nothing set earlier remains in it.
    painter->setWorldTransform(matrix->GetRawMatrix(), false);
    return S_OK;
}

HRESULT GXGraphicsContext::TranslateTransform(float dx, float dy)
{
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    // Moving, scaling and turning stack in the same way as MultiplyTransform(): after a scale of
    // 2, a move by 5 shifts the drawing by 10 on the device.
    painter->translate(QPointF(dx, dy));
    return S_OK;
}

HRESULT GXGraphicsContext::ScaleTransform(float sx, float sy)
{
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->scale(sx, sy);
    return S_OK;
}

HRESULT GXGraphicsContext::RotateTransform(float degrees)
{
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    // Qt's painter turns clockwise on the screen for positive degrees, so the sign stays, unlike
    // in the arc angles.
    painter->rotate(degrees);
    return S_OK;
}

HRESULT GXGraphicsContext::ResetTransform()
{
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    // This also drops a window or viewport mapping set on the painter, not just the world
    // transform.
    painter->resetTransform();
    return S_OK;
}

// Render hints.

HRESULT GXGraphicsContext::SetSmoothingMode(eGXSmoothingMode mode)
{
    // Kept before any check, so GetSmoothingMode() returns the mode last asked for even when this
    // call fails, as it does without an active painter.
    m_smoothingMode = mode;
    bool antialias;
    // The painter has a single switch for antialiasing, so the modes come down to on or off; the
    // getter still tells them apart.
    switch (mode) {
    case GXSmoothingModeDefault:
    case GXSmoothingModeHighQuality:
    case GXSmoothingModeAntiAlias:
        antialias = true;
        break;
    case GXSmoothingModeInvalid:
    case GXSmoothingModeHighSpeed:
    case GXSmoothingModeNone:
        antialias = false;
        break;
    default:
        return E_INVALIDARG;
    }
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->setRenderHint(QPainter::Antialiasing, antialias);
    return S_OK;
}

eGXSmoothingMode GXGraphicsContext::GetSmoothingMode() const
{
    return m_smoothingMode;
}

HRESULT GXGraphicsContext::SetInterpolationMode(eGXInterpolationMode)
{
    // The mode is accepted and not used. Whether a picture is scaled smoothly depends on the
    // DrawImage() overload.
    return S_OK;
}

eGXTextRenderingHint GXGraphicsContext::GetTextRenderingHint() const
{
    return m_textRenderingHint;
}

HRESULT GXGraphicsContext::SetTextRenderingHint(eGXTextRenderingHint hint)
{
    m_textRenderingHint = hint;
    bool antialias;
    // Grid fitting and the kind of antialiasing make no difference to the painter; they survive
    // only in the value the getter returns.
    switch (hint) {
    case GXTextRenderingHintSystemDefault:
    case GXTextRenderingHintAntiAliasGridFit:
    case GXTextRenderingHintAntiAlias:
    case GXTextRenderingHintClearTypeGridFit:
        antialias = true;
        break;
    case GXTextRenderingHintSingleBitPerPixelGridFit:
    case GXTextRenderingHintSingleBitPerPixel:
        antialias = false;
        break;
    default:
        return E_INVALIDARG;
    }
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->setRenderHint(QPainter::TextAntialiasing, antialias);
    return S_OK;
}

// Text.

HRESULT GXGraphicsContext::MeasureCharacterRanges(
    const CAtlString&, int, const GXFont* font, const RectF&, const GXStringFormat*, int, GXRegion*) const
{
    return font ? S_OK : E_INVALIDARG;
}

HRESULT GXGraphicsContext::MeasureString(const CAtlString& text, int, const GXFont* font, const RectF& layout,
    const GXStringFormat* format, RectF* bounds) const
{
    if (!font || !format || !bounds)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    // Measuring is const for the context but not for the painter, which keeps this font
    // afterwards.
    painter->setFont(*font->GetRawFont());
    *bounds
        = toRectF(painter->boundingRect(ConvertRectFtoQRectF(layout), QString(text), *format->GetRawSF()));
    return S_OK;
}

HRESULT GXGraphicsContext::MeasureString(const CAtlString& text, int, const GXFont* font,
    const PointF& origin, const GXStringFormat* format, RectF* bounds) const
{
    if (!font || !format || !bounds)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->setFont(*font->GetRawFont());
    // Only the size is used. Where the text would sit in the device depends on the format's
    // alignment, and the caller's origin takes that place.
    const QRectF r = painter->boundingRect(deviceRect(*painter), QString(text), *format->GetRawSF());
    *bounds = RectF(origin.X, origin.Y, static_cast<float>(r.width()), static_cast<float>(r.height()));
    return S_OK;
}

HRESULT GXGraphicsContext::MeasureString(
    const CAtlString& text, int, const GXFont* font, const PointF& origin, RectF* bounds) const
{
    if (!font || !bounds)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->setFont(*font->GetRawFont());
    // QPainter lays out nothing while its pen is NoPen, which every
    // DrawString leaves behind: the text would measure 0 by 0.
    const QPen pen = painter->pen();
    if (pen.style() == Qt::NoPen)
        painter->setPen(Qt::SolidLine);
    // Flags of 0 ask for no word wrap, so a long line may come out wider than the device.
    const QRectF r = painter->boundingRect(deviceRect(*painter), 0, QString(text));
    // Restores the caller's pen, so measuring does not leave a solid one where NoPen was set.
    painter->setPen(pen);
    *bounds = RectF(origin.X, origin.Y, static_cast<float>(r.width()), static_cast<float>(r.height()));
    return S_OK;
}

HRESULT GXGraphicsContext::DrawString(const CAtlString& text, int, const GXFont* font, const PointF& origin,
    const GXStringFormat* format, const GXBrush* brush)
{
    if (!font || !format || !brush)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    const QString string(text);
    setTextPen(*painter, *font, *brush);
    const QFontMetrics metrics(*font->GetRawFont());
    const int width = metrics.horizontalAdvance(string);
    const int height = metrics.height();
    // A box twice the text's size centred on the origin: aligning the text
    // to one side of it puts the opposite edge on the origin.
    const QRectF box(double(origin.X) - width, double(origin.Y) - height, 2.0 * width, 2.0 * height);
    Qt::Alignment alignment;
    // With origin (100, 50) and a text of 40 by 10 the box spans x from 60 to 140. Near aligns
    // right, so the text fills 100 to 140 and begins at the origin; far fills 60 to 100 and ends
    // there.
    switch (format->GetAlignment()) {
    case GXStringAlignmentNear:
        alignment |= Qt::AlignRight;
        break;
    case GXStringAlignmentCenter:
        alignment |= Qt::AlignHCenter;
        break;
    case GXStringAlignmentFar:
        alignment |= Qt::AlignLeft;
        break;
    default:
        break;
    }
    // The same vertically, with the box from 40 to 60: near puts the text at the bottom, from 50
    // to 60, with its top edge on the origin.
    switch (format->GetLineAlignment()) {
    case GXStringAlignmentNear:
        alignment |= Qt::AlignBottom;
        break;
    case GXStringAlignmentCenter:
        alignment |= Qt::AlignVCenter;
        break;
    case GXStringAlignmentFar:
        alignment |= Qt::AlignTop;
        break;
    default:
        break;
    }
    // A copy, so the turned-round alignment stays out of the caller's format, which keeps its
    // other settings in force here.
    QTextOption option(*format->GetRawSF());
    option.setAlignment(alignment);
    painter->drawText(box, string, option);
    clearPenAndBrush(*painter);
    return S_OK;
}

HRESULT GXGraphicsContext::DrawString(
    const CAtlString& text, int, const GXFont* font, const PointF& origin, const GXBrush* brush)
{
    if (!font || !brush)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    setTextPen(*painter, *font, *brush);
    // The origin is the line box's top-left corner, not the baseline.
    const double ascent = QFontMetricsF(*font->GetRawFont()).ascent();
    // Qt places the text by its baseline: an origin y of 20 and an ascent of 12 give a baseline at
    // 32.
    painter->drawText(QPointF(origin.X, origin.Y + ascent), QString(text));
    clearPenAndBrush(*painter);
    return S_OK;
}

HRESULT GXGraphicsContext::DrawString(const CAtlString& text, int, const GXFont* font, const RectF& layout,
    const GXStringFormat* format, const GXBrush* brush)
{
    if (!font || !format || !brush)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    // The text is shortened to the box before drawing, as the format's trimming asks; Qt then
    // wraps and aligns what is left.
    const QString shown = TrimmedText(QString(text), *font->GetRawFont(), layout, *format);
    setTextPen(*painter, *font, *brush);
    painter->drawText(ConvertRectFtoQRectF(layout), shown, *format->GetRawSF());
    clearPenAndBrush(*painter);
    return S_OK;
}

HRESULT GXGraphicsContext::DrawTextLayout(const CAtlString& text, const GXFont* font, const RectF& layout,
    const GXStringFormat* format, const GXBrush* brush, GXTextLayout& kept)
{
    if (!font || !format || !brush)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    const QString string(text);
    const QFont& qfont = *font->GetRawFont();
    const QRectF box = ConvertRectFtoQRectF(layout);
    const QTextOption& option = *format->GetRawSF();
    const int trimming = format->GetTrimming();
    QPaintDevice* const device = painter->device();
    // The resolution is part of what the kept layout is compared by, since a size in points takes
    // other pixels on another device. Without a device both values are 0.
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    // The layout is made again only if one of these inputs differs; trimming runs only then too.
    // The brush is not among them, so drawing in another colour reuses the runs. An input that
    // newly affects the layout has to be added to both calls.
    if (!kept.IsFor(string, qfont, box, option, trimming, dpiX, dpiY, painter->layoutDirection())) {
        kept.Make(string, TrimmedText(string, qfont, layout, *format), qfont, box, option, trimming, dpiX,
            dpiY, painter->layoutDirection());
    }
    // Set before the save() below, so that restore() brings this pen back and the clearing at the
    // end still has the last word.
    setTextPen(*painter, *font, *brush);
    if (kept.m_clipped) {
        painter->save();
        // Intersecting keeps the caller's clip in force, and the save() around it lets the box
        // disappear from the clip afterwards.
        painter->setClipRect(box, Qt::IntersectClip);
    }
    // Each run is drawn on its own, in its own direction, so mirrored
    // characters stay mirrored.
    const Qt::LayoutDirection direction = painter->layoutDirection();
    for (const GXTextLayout::Run& run : kept.m_runs) {
        painter->setLayoutDirection(run.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        painter->drawText(run.position, run.text);
    }
    // Put back by hand, because an unclipped layout has no save() and restore() around the loop.
    painter->setLayoutDirection(direction);
    if (kept.m_clipped)
        painter->restore();
    clearPenAndBrush(*painter);
    return S_OK;
}

HRESULT GXGraphicsContext::GetStringBoundingBox(const CAtlString&, const GXFont*, float, float, RectF*)
{
    return E_FAIL;
}

HRESULT GXGraphicsContext::DrawString(
    const CAtlString&, int, const GXFont*, const RectF&, const GXBrush*, int)
{
    return E_FAIL;
}

HRESULT GXGraphicsContext::DrawString(
    const CAtlString&, int, const GXFont*, const RectF&, const GXStringFormat*, const GXBrush*, int)
{
    return E_FAIL;
}

HRESULT GXGraphicsContext::DrawGlyphs(
    const unsigned int*, int, const PointF*, const GXFont&, const GXBrush&, const GXMatrix*, bool)
{
    return E_FAIL;
}

// Device and clip.

QPaintDevice* GXGraphicsContext::GetHDC()
{
    // Hands out the painter's device as a plain pointer, which the context does not own.
    return m_painter ? m_painter->device() : nullptr;
}

HRESULT GXGraphicsContext::ReleaseHDC(QPaintDevice*)
{
    // GetHDC() acquires nothing, so there is nothing to give back.
    return S_OK;
}

HRESULT GXGraphicsContext::GetVisibleClipBounds(RectF* bounds) const
{
    if (!bounds)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    // Only a clip in force counts: the painter keeps reporting a clip it
    // no longer applies, and a clip that shuts everything out is empty, not
    // the whole surface.
    if (painter->hasClipping()) {
        *bounds = boundsOf(painter->clipRegion());
        return S_OK;
    }
    // The viewport is in device coordinates: clip to it untransformed.
    const QTransform world = painter->worldTransform();
    painter->setWorldTransform(QTransform(), false);
    const QRect viewport = painter->viewport();
    // This clip stays on after the call, so later drawing takes the clipped branches until
    // ResetClip() turns it off.
    painter->setClipping(true);
    painter->setClipRect(viewport, Qt::ReplaceClip);
    // The transform has to be back before the region is read, since clipRegion() answers in the
    // painter's coordinates: a viewport of 800 by 600 under a scale of 2 gives bounds of 400 by
    // 300.
    painter->setWorldTransform(world, false);
    *bounds = boundsOf(painter->clipRegion());
    return S_OK;
}

HRESULT GXGraphicsContext::SetClip(const RectF& rect)
{
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->setClipping(true);
    // The rectangle is placed by the transform in force now; changing the transform later does not
    // move the clip. An earlier clip is replaced, not narrowed.
    painter->setClipRect(ConvertRectFtoQRectF(rect), Qt::ReplaceClip);
    return S_OK;
}

HRESULT GXGraphicsContext::SetClip(const RectF& rect, GXCombineMode)
{
    return SetClip(rect);
}

HRESULT GXGraphicsContext::SetClip(const boost::shared_ptr<GXGraphicsPath>& path)
{
    if (!path)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    // Qt cuts to the path's exact shape, while the cutting done in the drawing methods here uses
    // only its bounding rectangle.
    painter->setClipPath(*path->GetRawPath(), Qt::ReplaceClip);
    return S_OK;
}

HRESULT GXGraphicsContext::SetClip(const GXGraphicsPath&, GXCombineMode)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::ResetClip()
{
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    // This switches clipping off without erasing the painter's clip, which is why the drawing
    // methods ask hasClipping() before they look at any bounds.
    painter->setClipping(false);
    return S_OK;
}

// State.

HRESULT GXGraphicsContext::DrawHighlighterForSinglePoint(const GXPen*, RectF)
{
    return S_OK;
}

HRESULT GXGraphicsContext::SaveContext()
{
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    // Pen, brush, font, transform, clip and hints go on the painter's stack. Each call needs a
    // matching RestoreContext() on the same painter.
    painter->save();
    return S_OK;
}

HRESULT GXGraphicsContext::RestoreContext()
{
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    // The two modes kept in this object are not on that stack, so their getters still return what
    // was set since the save.
    painter->restore();
    return S_OK;
}

bool GXGraphicsContext::NeedHandleFlip() const
{
    return false;
}

HRESULT GXGraphicsContext::ConfigureForBestQualityDrawing(int)
{
    // This result can be dropped: the mode is a valid one, so only a missing painter can fail it,
    // and that fails the next call as well.
    SetSmoothingMode(GXSmoothingModeAntiAlias);
    return SetTextRenderingHint(GXTextRenderingHintAntiAlias);
}

HRESULT GXGraphicsContext::ConfigureForDefaultQualityDrawing()
{
    // Both defaults switch antialiasing on, so the painter ends up with the same hints as for best
    // quality; only the values the getters return differ.
    SetSmoothingMode(GXSmoothingModeDefault);
    return SetTextRenderingHint(GXTextRenderingHintSystemDefault);
}

QPainter* GXGraphicsContext::activePainter() const
{
    // The one test on which the drawing methods rely. It covers a context without a painter, a
    // painter that could not be opened on its device, and one its other owner has ended since. It
    // is asked anew in every call, as that may change between calls.
    return m_painter && m_painter->isActive() ? m_painter.get() : nullptr;
}

bool GXGraphicsContext::IsMirrorDC() const
{
    return false;
}

void* GXGraphicsContext::GetGPURenderContext()
{
    return nullptr;
}
