/*
 * Exercises the line, shape and fill calls of a GXGraphicsContext in two ways. One fixture records
 * the calls that reach Qt and compares their points, rectangles, pens and brushes; the other
 * paints a small white picture and looks at its pixels. In both, the test and the context share
 * one QPainter, so a clip or brush set on the painter directly takes effect in the next context
 * call. The closing test draws each shape with and without a clip, under several transforms, and
 * requires both pictures to agree inside the clip.
 */
#include "GXCustomLineCap.h"
#include "GXGraphicsContext.h"
#include "GXGraphicsPath.h"
#include "GXImage.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "GXTextureBrush.h"
#include "PixelHelpers.h"
#include "RecordingPaintDevice.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

using mosaiq::test::countInk;
using mosaiq::test::differingPixels;
using mosaiq::test::makeCanvas;
using mosaiq::test::PaintRecord;
using mosaiq::test::pixelAt;
using mosaiq::test::pixelMap;
using mosaiq::test::RecordingPaintDevice;

namespace {

// A context on a recording device: what reaches Qt can be read back.
class RecordedDrawing : public ::testing::Test {
protected:
    // The painter opens on the recording device and is then shared with the context, so tests can
    // change painter state behind the context's back and read it afterwards.
    RecordedDrawing()
        : m_painter(new QPainter(&m_device))
        , m_context(m_painter)
        , m_pen(Color(255, 0, 0, 255), 1, false)
    {
    }

    // The log is emptied after the clip is set, so that a test reads back just what its own calls
    // draw from then on. The clip stays on the painter for the rest of the test.
    void clipTo(const QRect& rect)
    {
        m_painter->setClipRect(rect);
        m_device.engine().clear();
    }

    // Returned by value, so a test can hold one list while it clears the log and records the next,
    // as the long line test does with far and near.
    QVector<PaintRecord> draws() const { return m_device.engine().draws(); }

    // Declaration order matters here: the painter needs a finished device and the context needs
    // the painter. Destruction runs the other way round, so the painter is gone before the device
    // it paints on.
    RecordingPaintDevice m_device { QSize(400, 400) };
    boost::shared_ptr<QPainter> m_painter;
    GXGraphicsContext m_context;
    GXPen m_pen;
};

// A context on a white picture drawn without antialiasing.
class PixelDrawing : public ::testing::Test {
protected:
    // Nothing turns antialiasing on, so a shape's pixels are either fully painted or untouched and
    // can be compared with exact colours.
    PixelDrawing()
        : m_image(makeCanvas(100, 100))
        , m_painter(new QPainter(&m_image))
        , m_context(m_painter)
    {
    }

    // Ends the painter before handing out the picture, so the context can draw no more after this
    // call. Call it last, or read m_image directly while drawing still goes on.
    QImage finished()
    {
        m_painter->end();
        return m_image;
    }

    QImage m_image;
    boost::shared_ptr<QPainter> m_painter;
    GXGraphicsContext m_context;
};

// Builds an expected point list. Polygons compare point by point and in order, so an expectation
// made here also fixes the direction of the line and its number of points.
QPolygonF polyline(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);

} // namespace

// Runs each bad call on its own and requires both the exact error code and an empty log. Null
// pens, brushes, paths and point arrays give E_INVALIDARG, and so do negative counts. Too few
// points differ by call: DrawLines with 0 or 1 point gives E_FAIL, while DrawPolygon and
// FillPolygon with 0 points give E_INVALIDARG. DrawPie gives E_FAIL even with a good pen and
// rectangle.
TEST_F(RecordedDrawing, BadArgumentsDrawNothing)
{
    const PointF points[] = { { 1, 1 }, { 20, 20 }, { 40, 5 } };
    GXSolidBrush brush(Color(255, 0, 0, 255));
    GXGraphicsPath path;
    path.AddRectangle(RectF(0, 0, 10, 10));
    // The calls are stored as lambdas and run later in the loop, so what they capture by reference
    // has to live until the loop ends.
    const struct {
        const char* what;
        std::function<HRESULT()> call;
        HRESULT result;
    } cases[] = {
        { "lines, null pen", [&] { return m_context.DrawLines(nullptr, points, 3); }, E_INVALIDARG },
        { "lines, negative count", [&] { return m_context.DrawLines(&m_pen, points, -1); }, E_INVALIDARG },
        { "lines, no points", [&] { return m_context.DrawLines(&m_pen, points, 0); }, E_FAIL },
        { "lines, one point", [&] { return m_context.DrawLines(&m_pen, points, 1); }, E_FAIL },
        { "lines, null points", [&] { return m_context.DrawLines(&m_pen, nullptr, 2); }, E_INVALIDARG },
        { "line, null pen", [&] { return m_context.DrawLine(nullptr, 0, 0, 5, 5); }, E_INVALIDARG },
        { "rectangle, null pen", [&] { return m_context.DrawRectangle(nullptr, 0, 0, 5, 5); }, E_INVALIDARG },
        { "polygon, null pen", [&] { return m_context.DrawPolygon(nullptr, points, 3); }, E_INVALIDARG },
        { "polygon, no points", [&] { return m_context.DrawPolygon(&m_pen, points, 0); }, E_INVALIDARG },
        { "polygon, null points", [&] { return m_context.DrawPolygon(&m_pen, nullptr, 3); }, E_INVALIDARG },
        { "ellipse, null pen", [&] { return m_context.DrawEllipse(nullptr, 0, 0, 5, 5); }, E_INVALIDARG },
        { "arc, null pen", [&] { return m_context.DrawArc(nullptr, 0, 0, 5, 5, 0, 90); }, E_INVALIDARG },
        { "path, null pen", [&] { return m_context.DrawPath(nullptr, &path); }, E_INVALIDARG },
        { "path, null path", [&] { return m_context.DrawPath(&m_pen, nullptr); }, E_INVALIDARG },
        { "pie", [&] { return m_context.DrawPie(&m_pen, RectF(0, 0, 9, 9), 0, 90); }, E_FAIL },
        { "fill ellipse, null brush", [&] { return m_context.FillEllipse(nullptr, 0, 0, 5, 5); },
            E_INVALIDARG },
        { "fill rectangle, null brush", [&] { return m_context.FillRectangle(nullptr, 0, 0, 5, 5); },
            E_INVALIDARG },
        { "fill polygon, null brush",
            [&] { return m_context.FillPolygon(nullptr, points, 3, GXFillModeAlternate); }, E_INVALIDARG },
        { "fill polygon, no points",
            [&] { return m_context.FillPolygon(&brush, points, 0, GXFillModeAlternate); }, E_INVALIDARG },
        { "fill polygon, negative count",
            [&] { return m_context.FillPolygon(&brush, points, -3, GXFillModeAlternate); }, E_INVALIDARG },
        { "fill path, null brush", [&] { return m_context.FillPath(nullptr, &path); }, E_INVALIDARG },
        { "fill path, null path", [&] { return m_context.FillPath(&brush, nullptr); }, E_INVALIDARG },
        { "fill pie, null brush", [&] { return m_context.FillPie(nullptr, RectF(0, 0, 9, 9), 0, 90); },
            E_INVALIDARG },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each row, so that a stray draw is blamed on the call that made it.
        m_device.engine().clear();
        EXPECT_EQ(c.call(), c.result);
        EXPECT_TRUE(draws().isEmpty());
    }
    // Present for the interface, drawing nothing.
    EXPECT_EQ(m_context.GXDrawStartCap(&m_pen, PointF(0, 0), PointF(5, 5)), S_OK);
    EXPECT_EQ(m_context.GXDrawEndCap(&m_pen, PointF(0, 0), PointF(5, 5)), S_OK);
    EXPECT_EQ(m_context.DrawHighlighterForSinglePoint(&m_pen, RectF(0, 0, 5, 5)), S_OK);
    EXPECT_TRUE(draws().isEmpty());

    // The cast picks the constructor that takes a window; a bare nullptr could also stand for
    // other pointer arguments. With a null window there is no painter to draw with, so even good
    // arguments end in E_FAIL.
    GXGraphicsContext noPainter(static_cast<HWND>(nullptr));
    EXPECT_EQ(noPainter.DrawLines(&m_pen, points, 3), E_FAIL);
    EXPECT_EQ(noPainter.FillRectangle(&brush, 0, 0, 5, 5), E_FAIL);
}

// A line far longer than the clip must be cut before Qt gets it, and an end that was cut off must
// lose its cap. A line that ends inside the clip goes through unchanged and keeps both caps.
TEST_F(RecordedDrawing, LongLineUnderAClipReachesQtCutToTheWindowWithoutFarCaps)
{
    const std::unique_ptr<GXCustomLineCap> anchor(CreateLineCap(GXLineCapSquareAnchor));
    m_pen.SetCustomStartCap(anchor.get());
    m_pen.SetCustomEndCap(anchor.get());
    clipTo(QRect(0, 0, 100, 100));

    // Width 1, miter limit 2: the window lies 2 + 3 beyond the clip.
    EXPECT_EQ(m_context.DrawLine(&m_pen, -10000.0f, 50.0f, 10000.0f, 50.0f), S_OK);
    // The window runs from 0 - 5 = -5 to 100 + 5 = 105, so the line of 20000 units arrives as one
    // of 110. A single record also shows that no cap was drawn, neither at the far ends nor at the
    // cuts.
    const QVector<PaintRecord> far = draws();
    ASSERT_EQ(far.size(), 1);
    EXPECT_EQ(far[0].kind, PaintRecord::Polygon);
    EXPECT_EQ(far[0].polygonMode, QPaintEngine::PolylineMode);
    EXPECT_EQ(far[0].points, polyline({ QPointF(-5, 50), QPointF(105, 50) }));

    // Ends inside the clip keep their anchors.
    m_device.engine().clear();
    EXPECT_EQ(m_context.DrawLine(&m_pen, 10.0f, 50.0f, 90.0f, 50.0f), S_OK);
    // Three records in drawing order: the line itself, then one path for each anchor.
    const QVector<PaintRecord> near = draws();
    ASSERT_EQ(near.size(), 3);
    EXPECT_EQ(near[0].points, polyline({ QPointF(10, 50), QPointF(90, 50) }));
    EXPECT_EQ(near[1].kind, PaintRecord::Path);
    EXPECT_EQ(near[2].kind, PaintRecord::Path);
    // Drawing the anchors leaves the painter without a pen. A line without caps leaves the given
    // pen in place instead, as PainterStateLeftBehind checks.
    EXPECT_EQ(m_painter->pen().style(), Qt::NoPen);
}

// A polyline that leaves the window and returns is drawn as two separate runs. For a dashed pen
// the second run has to start at a vertex of the shape and not at the window's edge, because the
// dashes would otherwise shift along the line whenever the clip moved.
TEST_F(RecordedDrawing, ClippedPolylineRestartsDashesAtThePatternVertex)
{
    // Leaves the clip downward and comes back up further right.
    const PointF points[] = { { 10, 50 }, { 50, 50 }, { 50, 300 }, { 60, 300 }, { 60, 50 }, { 70, 50 } };
    // The window again ends at 105. The segment from (50, 50) to (50, 300) is cut at y = 105, the
    // one along y = 300 lies wholly outside, and the one from (60, 300) up to (60, 50) comes back
    // in at (60, 105).
    const struct {
        eGXDashStyle style;
        QPointF secondRunStart;
    } cases[] = {
        // The pattern last began in the segment ending at (60, 300).
        { GXDashStyleDash, QPointF(60, 300) },
        // Solid lines start again where they re-enter the window.
        { GXDashStyleSolid, QPointF(60, 105) },
    };
    clipTo(QRect(0, 0, 100, 100));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        m_pen.SetDashStyle(c.style);
        m_device.engine().clear();
        EXPECT_EQ(m_context.DrawLines(&m_pen, points, 6), S_OK);
        const QVector<PaintRecord> runs = draws();
        ASSERT_EQ(runs.size(), 2);
        EXPECT_EQ(runs[0].points, polyline({ QPointF(10, 50), QPointF(50, 50), QPointF(50, 105) }));
        // The first run is compared in full, since it is the same for both styles. The second
        // differs in where it starts, so its two ends are checked.
        EXPECT_EQ(runs[1].points.first(), c.secondRunStart);
        EXPECT_EQ(runs[1].points.last(), QPointF(70, 50));
    }
}

// The form handed to Qt depends on whether a clip is set, not on whether anything has to be cut:
// this rectangle lies wholly inside the clip and still changes from a rectangle record to a
// polyline.
TEST_F(RecordedDrawing, RectangleUnderAClipIsAClosedPolyline)
{
    EXPECT_EQ(m_context.DrawRectangle(&m_pen, 10, 10, 50, 30), S_OK);
    QVector<PaintRecord> recorded = draws();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0].kind, PaintRecord::Rects);
    // value(0) gives an empty rectangle when the list is empty, so a missing entry fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(recorded[0].rects.value(0), QRectF(10, 10, 50, 30));

    clipTo(QRect(0, 0, 100, 100));
    EXPECT_EQ(m_context.DrawRectangle(&m_pen, 10, 10, 50, 30), S_OK);
    recorded = draws();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0].polygonMode, QPaintEngine::PolylineMode);
    // Five points for four corners: the first is repeated to close the outline. The far corner is
    // 10 + 50 = 60 across and 10 + 30 = 40 down.
    EXPECT_EQ(recorded[0].points,
        polyline({ QPointF(10, 10), QPointF(60, 10), QPointF(60, 40), QPointF(10, 40), QPointF(10, 10) }));
}

// The box is 100 by 50, so its horizontal diameter lies at y = 25 and ends at (0, 25) and (100,
// 25). The caps are placed as on vertical lines running between y = 50 and those two points, with
// the start cap on the right and the end cap on the left.
TEST_F(RecordedDrawing, ArcCapsSitOnTheHorizontalDiameter)
{
    GXPen pen(Color(255, 0, 0, 255), 4, false);
    const std::unique_ptr<GXCustomLineCap> arrow(CreateLineCap(GXLineCapArrowAnchor));
    pen.SetCustomStartCap(arrow.get());
    pen.SetCustomEndCap(arrow.get());

    EXPECT_EQ(m_context.DrawArc(&pen, 0, 0, 100, 50, 0, 180), S_OK);
    const QVector<PaintRecord> recorded = draws();
    // One path for the arc, then one for each cap.
    ASSERT_EQ(recorded.size(), 3);
    // Qt gets start 360 * 16 and span -180 * 16: the lower half.
    const QRectF arc = recorded[0].path.boundingRect();
    // Qt counts angles counterclockwise in sixteenths of a degree, which is why the clockwise
    // sweep of 180 turns negative. The arc runs from (100, 25) through (50, 50) to (0, 25), so its
    // bounds are 100 wide and reach from 25 down to 50.
    EXPECT_NEAR(arc.top(), 25, 0.01);
    EXPECT_NEAR(arc.bottom(), 50, 0.01);
    EXPECT_NEAR(arc.width(), 100, 0.01);
    EXPECT_EQ(recorded[1].path.boundingRect(),
        DetermineCapRect(GXLineCapArrowAnchor, &pen, PointF(100, 50), PointF(100, 25)));
    EXPECT_EQ(recorded[2].path.boundingRect(),
        DetermineCapRect(GXLineCapArrowAnchor, &pen, PointF(0, 50), PointF(0, 25)));
}

// The bounding box of each quarter pie tells which quarter was filled. The ellipse's centre is
// (50, 25), so each quarter is 50 by 25 and the four differ in position alone. For example, 180
// with a sweep of 90 goes from (0, 25) up to (50, 0), the upper left, while 0 with -90 goes from
// (100, 25) up to (50, 0), the upper right.
TEST_F(RecordedDrawing, PieAnglesTurnClockwise)
{
    GXSolidBrush brush(Color(255, 0, 0, 255));
    const struct {
        float start, sweep;
        QRectF bounds;
    } cases[] = {
        // From three o'clock a quarter turn clockwise on the screen: the
        // lower right quarter.
        { 0, 90, QRectF(50, 25, 50, 25) },
        { 180, 90, QRectF(0, 0, 50, 25) },
        { 0, -90, QRectF(50, 0, 50, 25) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.sweep);
        m_device.engine().clear();
        EXPECT_EQ(m_context.FillPie(&brush, RectF(0, 0, 100, 50), c.start, c.sweep), S_OK);
        const QVector<PaintRecord> recorded = draws();
        ASSERT_EQ(recorded.size(), 1);
        const QRectF bounds = recorded[0].path.boundingRect();
        // Qt builds arcs from Bezier curves, so the edges are compared with a small tolerance and
        // not exactly.
        EXPECT_NEAR(bounds.left(), c.bounds.left(), 0.01);
        EXPECT_NEAR(bounds.top(), c.bounds.top(), 0.01);
        EXPECT_NEAR(bounds.right(), c.bounds.right(), 0.01);
        EXPECT_NEAR(bounds.bottom(), c.bounds.bottom(), 0.01);
    }
}

// DrawPolygon sets the pen but leaves the painter's brush alone, so a brush set earlier fills the
// inside of what looks like a plain outline call. A caller who wants the outline alone needs
// Qt::NoBrush on the painter first.
TEST_F(RecordedDrawing, PolygonOutlineFillsWithThePaintersBrushOddEven)
{
    const PointF triangle[] = { { 0, 0 }, { 30, 0 }, { 0, 30 } };
    m_painter->setBrush(Qt::green);
    EXPECT_EQ(m_context.DrawPolygon(&m_pen, triangle, 3), S_OK);
    const QVector<PaintRecord> recorded = draws();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0].polygonMode, QPaintEngine::OddEvenMode);
    EXPECT_EQ(recorded[0].brush, QBrush(Qt::green));
    EXPECT_EQ(recorded[0].pen, *m_pen.GetRawPen());
}

// Drawing a path changes the caller's path. The open figure of three points is drawn with a fourth
// that returns to (10, 10), and the path object itself is closed afterwards, so later uses of it
// see the closed figure.
TEST_F(RecordedDrawing, PathFiguresAreDrawnClosedAndStayClosed)
{
    GXGraphicsPath path;
    const PointF open[] = { { 10, 10 }, { 50, 10 }, { 50, 40 } };
    path.AddLines(open, 3);
    EXPECT_EQ(m_context.DrawPath(&m_pen, &path), S_OK);
    const QVector<PaintRecord> recorded = draws();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(
        recorded[0].points, polyline({ QPointF(10, 10), QPointF(50, 10), QPointF(50, 40), QPointF(10, 10) }));
    const QPolygonF after = path.GetRawPath()->toSubpathPolygons().value(0);
    EXPECT_EQ(after.first(), after.last());
}

// Pins down which pen and brush each call leaves on the shared painter, since whatever is drawn
// next with that painter inherits them. Outline calls leave their own pen and keep the brush. The
// fills in the table leave Qt::NoPen and, apart from the path fill, no brush.
TEST_F(RecordedDrawing, PainterStateLeftBehind)
{
    GXSolidBrush brush(Color(255, 0, 255, 0));
    GXGraphicsPath path;
    path.AddRectangle(RectF(5, 5, 20, 20));
    const PointF triangle[] = { { 0, 0 }, { 30, 0 }, { 0, 30 } };
    const QBrush before(Qt::blue);
    const struct {
        const char* what;
        std::function<HRESULT()> call;
        bool penIsGiven; // else Qt::NoPen
        bool brushKept; // else Qt::NoBrush
    } cases[] = {
        { "line", [&] { return m_context.DrawLine(&m_pen, 0, 0, 9, 9); }, true, true },
        { "ellipse", [&] { return m_context.DrawEllipse(&m_pen, 0, 0, 9, 9); }, true, true },
        { "arc", [&] { return m_context.DrawArc(&m_pen, 0, 0, 9, 9, 0, 90); }, true, true },
        { "path", [&] { return m_context.DrawPath(&m_pen, &path); }, true, true },
        { "fill ellipse", [&] { return m_context.FillEllipse(&brush, 0, 0, 9, 9); }, false, false },
        { "fill pie", [&] { return m_context.FillPie(&brush, RectF(0, 0, 9, 9), 0, 90); }, false, false },
        { "fill polygon", [&] { return m_context.FillPolygon(&brush, triangle, 3, GXFillModeWinding); },
            false, false },
        { "fill path", [&] { return m_context.FillPath(&brush, &path); }, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A yellow pen and a blue brush are set afresh for each row. Neither is used by the calls
        // themselves, so a leftover from the row before cannot pass for the expected state.
        m_painter->setPen(QPen(Qt::yellow));
        m_painter->setBrush(before);
        EXPECT_EQ(c.call(), S_OK);
        if (c.penIsGiven)
            EXPECT_EQ(m_painter->pen(), *m_pen.GetRawPen());
        else
            EXPECT_EQ(m_painter->pen().style(), Qt::NoPen);
        EXPECT_EQ(m_painter->brush(), c.brushKept ? before : QBrush(Qt::NoBrush));
    }
    // Filling a rectangle touches neither.
    m_painter->setPen(QPen(Qt::yellow));
    m_painter->setBrush(before);
    EXPECT_EQ(m_context.FillRectangle(&brush, 0, 0, 9, 9), S_OK);
    EXPECT_EQ(m_painter->pen(), QPen(Qt::yellow));
    EXPECT_EQ(m_painter->brush(), before);
    // Under a clip, a path fill ends without a brush.
    clipTo(QRect(0, 0, 100, 100));
    // The same path fill kept this brush in the table above, where no clip was set. Code that goes
    // on using the painter therefore has to set its brush again after a path fill.
    m_painter->setBrush(before);
    EXPECT_EQ(m_context.FillPath(&brush, &path), S_OK);
    EXPECT_EQ(m_painter->brush(), QBrush(Qt::NoBrush));
}

// The outline winds round the centre twice. The winding rule fills whatever is enclosed a nonzero
// number of times, so the centre is black; the alternate rule fills odd counts, so 2 leaves it
// white. A mode that is neither, here 7, acts like alternate. Clipped rows repeat this because a
// clip may change how the polygon reaches Qt.
TEST_F(PixelDrawing, StarFillRules)
{
    // A five-pointed star drawn in one stroke: its centre is covered twice.
    const PointF star[] = { { 50, 5 }, { 77, 90 }, { 5, 35 }, { 95, 35 }, { 23, 90 } };
    GXSolidBrush black(Color(255, 0, 0, 0));
    const struct {
        int mode;
        bool clipped;
        bool centreFilled;
    } cases[] = {
        { GXFillModeWinding, false, true },
        { GXFillModeAlternate, false, false },
        { 7, false, false },
        { GXFillModeWinding, true, true },
        { GXFillModeAlternate, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << (c.clipped ? " clipped" : ""));
        m_image.fill(Qt::white);
        // The painter is reused for each row, so a clip from an earlier row has to be switched off
        // here; setClipRect switches clipping on again.
        m_painter->setClipping(false);
        if (c.clipped)
            m_painter->setClipRect(QRect(0, 0, 100, 60));
        EXPECT_EQ(m_context.FillPolygon(&black, star, 5, eGXFillMode(c.mode)), S_OK);
        // The centre is compared as a yes or no against the row. On failure the whole picture is
        // printed as a map, which shows which parts were filled.
        EXPECT_EQ(pixelAt(m_image, 50, 50) == kBlack, c.centreFilled)
            << qPrintable(pixelMap(m_image, kWhite));
        // The points are filled either way.
        EXPECT_EQ(pixelAt(m_image, 50, 12), kBlack);
        // This pixel is white in each row, even without a clip: the two lower edges cross at about
        // (50, 69), so (50, 85) lies in the gap between the lower points.
        EXPECT_EQ(pixelAt(m_image, 50, 85) == kBlack, false);
    }
}

// Under a clip the tiles are counted from the corner of the visible part and not from the
// rectangle's own corner. The pattern is 4 pixels wide and the visible part starts at 7, which is
// no multiple of 4, so the two origins give different colours.
TEST_F(PixelDrawing, TexturedRectangleTilesFromTheVisibleCorner)
{
    // Four 2 x 2 quadrants: red, green / blue, yellow.
    QImage picture(4, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            picture.setPixel(x, y,
                y < 2 ? (x < 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                      : (x < 2 ? qRgb(0, 0, 255) : qRgb(255, 255, 0)));
    }
    GXTextureBrush brush { QBrush(QPixmap::fromImage(picture)) };
    m_painter->setClipRect(QRect(10, 10, 50, 50));
    EXPECT_EQ(m_context.FillRectangle(&brush, 0, 0, 100, 100), S_OK);
    const QImage drawn = finished();
    // The visible part starts at (7, 7), 3 beyond the clip: (11, 11) is a
    // tile's first pixel, not (8, 8) as from the surface's corner.
    EXPECT_EQ(pixelAt(drawn, 11, 11), qRgb(255, 0, 0));
    // Counted from 7, x = 13 is 6 pixels in, and 6 modulo 4 is 2, the first green column. In the
    // same way (10, 10) is 3 pixels in both ways, the last pixel of the yellow quadrant.
    EXPECT_EQ(pixelAt(drawn, 13, 11), qRgb(0, 255, 0));
    EXPECT_EQ(pixelAt(drawn, 11, 13), qRgb(0, 0, 255));
    EXPECT_EQ(pixelAt(drawn, 10, 10), qRgb(255, 255, 0));
    // Just outside the clip on both sides: it covers 10 to 59, since 10 + 50 = 60 is the first
    // pixel past it.
    EXPECT_EQ(pixelAt(drawn, 9, 9), kWhite);
    EXPECT_EQ(pixelAt(drawn, 60, 60), kWhite);
}

// A clip without area differs from no clip at all: nothing may show, yet each call still reports
// S_OK. The polygon fill also clears the painter's brush as it would after drawing, so the state
// left behind does not depend on whether anything was visible.
TEST_F(PixelDrawing, EmptyClipDrawsNothingAndLeavesNoBrush)
{
    const PointF square[] = { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } };
    GXSolidBrush black(Color(255, 0, 0, 0));
    GXPen pen(Color(255, 0, 0, 0), 3, false);
    GXGraphicsPath path;
    path.AddRectangle(RectF(0, 0, 100, 100));
    m_painter->setClipRect(QRect());
    // Makes sure that Qt treats the empty rectangle as an active clip. If it switched clipping
    // off, the checks below would be testing something else.
    ASSERT_TRUE(m_painter->hasClipping());
    m_painter->setBrush(Qt::red);
    EXPECT_EQ(m_context.FillPolygon(&black, square, 4, GXFillModeWinding), S_OK);
    EXPECT_EQ(m_painter->brush(), QBrush(Qt::NoBrush));
    EXPECT_EQ(m_context.FillPath(&black, &path), S_OK);
    EXPECT_EQ(m_context.FillRectangle(&black, 0, 0, 100, 100), S_OK);
    EXPECT_EQ(m_context.DrawLines(&pen, square, 4), S_OK);
    EXPECT_EQ(m_context.DrawRectangle(&pen, 10, 10, 50, 50), S_OK);
    EXPECT_EQ(countInk(finished(), kWhite), 0);
}

// A clip reaching the last integer (a transform can stretch a page's numbers
// that far) still shows what lies under it, though its width and height do
// not fit an int.
TEST_F(PixelDrawing, ClipToTheLastIntegerStillDraws)
{
    // Built from two corner points, both of which belong to the rectangle. Its width would be
    // 2147483647 - 0 + 1, one more than an int can hold, so code that clips must work from the
    // edges and not from width().
    const QRect widest(
        QPoint(0, 0), QPoint(std::numeric_limits<int>::max(), std::numeric_limits<int>::max()));
    GXSolidBrush black(Color(255, 0, 0, 0));
    GXPen pen(Color(255, 0, 0, 0), 3, false);
    const PointF line[] = { { 10, 50 }, { 90, 50 } };
    QPixmap square(20, 20);
    square.fill(Qt::black);
    const boost::shared_ptr<GXImage> picture(new GXImage(square));
    const std::function<HRESULT()> draws[] = {
        [&] { return m_context.FillRectangle(&black, RectF(10, 10, 20, 20)); },
        [&] { return m_context.DrawLines(&pen, line, 2); },
        [&] { return m_context.DrawImage(picture, PointF(40, 40)); },
    };
    for (size_t i = 0; i < sizeof draws / sizeof draws[0]; ++i) {
        m_image.fill(Qt::white);
        m_painter->setClipRect(widest);
        ASSERT_TRUE(m_painter->hasClipping());
        EXPECT_EQ(draws[i](), S_OK) << i;
        // Each call should leave well over 100 pixels: the filled square and the picture are 20 *
        // 20 = 400 each, and the line is 80 long and 3 wide, about 240.
        EXPECT_GT(countInk(m_image, kWhite), 100) << i;
    }
    finished();
}

// A width of -60 from x = 80 spans 20 to 80, the same box as the positive rectangle below, so both
// pictures must match pixel for pixel.
TEST_F(PixelDrawing, NegativeWidthEllipseIsFilledNormalised)
{
    GXSolidBrush black(Color(255, 0, 0, 0));
    EXPECT_EQ(m_context.FillEllipse(&black, RectF(80, 10, -60, 40)), S_OK);
    // A deep copy, because the same canvas is wiped and drawn on again below.
    const QImage mirrored = m_image.copy();
    m_image.fill(Qt::white);
    EXPECT_EQ(m_context.FillEllipse(&black, RectF(20, 10, 60, 40)), S_OK);
    const QImage plain = finished();
    // Rules out two blank pictures that agree. The ellipse has radii 30 and 20 and covers about
    // 3.14 * 30 * 20 = 1885 pixels.
    EXPECT_GT(countInk(plain, kWhite), 1500);
    EXPECT_EQ(differingPixels(mirrored, plain), 0);
}

// Feeds NaN, infinities and numbers far beyond int into the code that cuts shapes to the clip.
// Converting such a float to an int is undefined in C++, so the values have to be dealt with
// before any rounding. What appears in the picture is left open; the calls just have to return
// S_OK.
TEST_F(PixelDrawing, HostileNumbersUnderAClipNeitherCrashNorFail)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const PointF points[]
        = { { nan, 10 }, { 50, 50 }, { inf, -inf }, { 1e30f, 50 }, { -1e30f, 50 }, { 60, 60 } };
    // The dotted style and the two arrow caps take the polyline through the dash and cap handling
    // as well as the cutting.
    GXPen pen(Color(255, 0, 0, 0), 1, false);
    pen.SetDashStyle(GXDashStyleDot);
    const std::unique_ptr<GXCustomLineCap> anchor(CreateLineCap(GXLineCapArrowAnchor));
    pen.SetCustomStartCap(anchor.get());
    pen.SetCustomEndCap(anchor.get());
    GXSolidBrush black(Color(255, 0, 0, 0));
    m_painter->setClipRect(QRect(0, 0, 100, 100));
    EXPECT_EQ(m_context.DrawLines(&pen, points, 6), S_OK);
    EXPECT_EQ(m_context.FillPolygon(&black, points, 6, GXFillModeWinding), S_OK);
    EXPECT_EQ(m_context.FillRectangle(&black, RectF(nan, 0, inf, 10)), S_OK);
    EXPECT_EQ(m_context.DrawArc(&pen, 0, 0, 50, 50, nan, inf), S_OK);
    EXPECT_EQ(m_context.FillPie(&black, RectF(0, 0, 50, 50), 1e30f, -1e30f), S_OK);
    EXPECT_EQ(m_context.DrawRectangle(&pen, RectF(-inf, -inf, inf, inf)), S_OK);
    finished();
}

namespace {

// The largest difference of any channel between two pictures of one size
// inside rect, and how many pixels differ by more than tolerance there.
struct PictureDifference {
    int largest = 0;
    int beyondTolerance = 0;
};

// Walks the rectangle with its last row and column included, so (50, 50, 100, 100) covers pixels
// 50 to 149. The rectangle must lie inside both pictures.
PictureDifference compareInside(const QImage& a, const QImage& b, const QRect& rect, int tolerance)
{
    PictureDifference d;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int diff = std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q)) });
            d.largest = std::max(d.largest, diff);
            // One channel is enough to count a pixel. With a tolerance of 64, a pixel that differs
            // by 10, 70 and 0 has a difference of 70 and counts, while a difference of exactly 64
            // does not.
            if (diff > tolerance)
                ++d.beyondTolerance;
        }
    }
    return d;
}

} // namespace

// Under a clip the library cuts lines to a window before Qt sees them; what
// shows must be what the whole figure shows through the clip.
TEST(ClippedStrokes, DrawTheSameAsTheWholeFigureCutToTheClip)
{
    enum Kind { Lines, Rectangle, Path };
    // Shapes in device pixels of a 200 x 200 picture clipped to its middle
    // (50, 50, 100, 100); they are mapped back through the transform.
    const std::vector<QPointF> vApexBelow = { { 60, 70 }, { 100, 190 }, { 140, 70 } };
    const std::vector<QPointF> vApexBeyondCorner = { { 60, 130 }, { 195, 198 }, { 130, 60 } };
    std::vector<QPointF> zigzag;
    // Points alternate between y = 180 and y = 20 while x goes from 55 to 145, so each of the nine
    // segments crosses the clip from top to bottom and both its ends lie outside.
    for (int k = 0; k < 10; ++k)
        zigzag.push_back(QPointF(55 + k * 10, k % 2 ? 20 : 180));
    const std::vector<QPointF> spiralOut = { { 100, 100 }, { 120, 100 }, { 120, 10 }, { 10, 10 }, { 10, 190 },
        { 190, 190 }, { 190, 60 }, { 80, 60 } };
    const std::vector<QPointF> boxAcrossTheEdge = { { 30, 80 }, { 180, 130 } };
    const struct {
        const char* name;
        Kind kind;
        std::vector<QPointF> points;
    } shapes[] = {
        { "V with its apex below", Lines, vApexBelow },
        { "V with its apex beyond a corner", Lines, vApexBeyondCorner },
        { "zigzag of ten points", Lines, zigzag },
        { "spiral leaving on every side", Lines, spiralOut },
        { "rectangle across the edges", Rectangle, boxAcrossTheEdge },
        { "path of a zigzag and an ellipse", Path, zigzag },
    };
    const struct {
        qreal scale;
        qreal rotation;
    } transforms[] = { { 0.25, 0 }, { 1, 0 }, { 3, 0 }, { 1, 30 }, { 3, -15 } };
    const QRect clip(50, 50, 100, 100);

    for (const auto& shape : shapes) {
        for (const auto& t : transforms) {
            SCOPED_TRACE(
                testing::Message() << shape.name << ", scale " << t.scale << ", rotated " << t.rotation);
            // Qt applies these to a point in reverse order: scale, then rotate, then move to (100,
            // 100), the centre of picture and clip. At scale 3 without rotation, the device point
            // (60, 70) becomes about (-13.3, -10) in logical units, and drawing brings it back to
            // (60, 70).
            QTransform toDevice;
            toDevice.translate(100, 100);
            toDevice.rotate(t.rotation);
            toDevice.scale(t.scale, t.scale);
            const QTransform toLogical = toDevice.inverted();
            std::vector<PointF> points;
            for (const QPointF& p : shape.points) {
                const QPointF q = toLogical.map(p);
                points.push_back(PointF(float(q.x()), float(q.y())));
            }
            // Keeps the stroke 3 device pixels wide at each scale: at 0.25 the logical width is
            // 12, and 12 * 0.25 = 3.
            GXPen pen(Color(255, 0, 0, 0), float(3 / t.scale), false);

            auto draw = [&](bool clipped) {
                QImage image = makeCanvas(200, 200);
                auto painter = boost::make_shared<QPainter>(&image);
                painter->setRenderHint(QPainter::Antialiasing);
                // The clip is set before the transform, so it is taken in device pixels. Set
                // afterwards, it would be scaled and turned along with the shape.
                if (clipped)
                    painter->setClipRect(clip);
                painter->setTransform(toDevice);
                GXGraphicsContext context(painter);
                switch (shape.kind) {
                case Lines:
                    EXPECT_EQ(context.DrawLines(&pen, points.data(), int(points.size())), S_OK);
                    break;
                case Rectangle:
                    // The two points are opposite corners. Mapped back through a rotation they
                    // need not stay in order: at 30 degrees and scale 1 the height comes out at
                    // about -31.7, so a rectangle with a negative height is covered too.
                    EXPECT_EQ(context.DrawRectangle(&pen,
                                  RectF(points[0].X, points[0].Y, points[1].X - points[0].X,
                                      points[1].Y - points[0].Y)),
                        S_OK);
                    break;
                case Path: {
                    GXGraphicsPath path;
                    path.AddLines(points.data(), int(points.size()));
                    // The ellipse is 160 by 80 device pixels from (20, 60). Without rotation it
                    // reaches from x = 20 to 180 and so crosses the left and right edges of the
                    // clip.
                    const QPointF corner = toLogical.map(QPointF(20, 60));
                    path.AddEllipse(
                        float(corner.x()), float(corner.y()), float(160 / t.scale), float(80 / t.scale));
                    EXPECT_EQ(context.DrawPath(&pen, &path), S_OK);
                    break;
                }
                }
                painter->end();
                return image;
            };
            const QImage clipped = draw(true);
            const QImage whole = draw(false);
            // Nothing lands outside the clip, and inside it only the
            // antialiased edges may differ a little.
            EXPECT_EQ(countInk(clipped.copy(0, 0, 200, 50), kWhite), 0);
            EXPECT_EQ(countInk(clipped.copy(0, 150, 200, 50), kWhite), 0);
            // A pixel may differ by up to 64 of 255 in a channel, which leaves room for edge
            // pixels blended slightly differently after cutting. A missing or displaced stroke
            // would differ by far more.
            const PictureDifference d = compareInside(clipped, whole, clip, 64);
            EXPECT_EQ(d.beyondTolerance, 0) << "largest difference " << d.largest;
            // Without this, a clipped and a whole picture that were both blank inside the clip
            // would pass as equal.
            EXPECT_GT(countInk(clipped, kWhite), 100);
        }
    }
}
