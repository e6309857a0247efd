/*
 * Checks the outlines GXRoundRect builds and what it paints with them. The rectangle is inset by 1
 * on each side, so (0, 0, 100, 50) becomes (1, 1, 98, 48) with its right edge at 99 and its bottom
 * at 49. Geometry is read from the raw path's elements; painting is checked on the pixels of an
 * image or on the draws a recording device collects. The object holds one current path, and
 * CreateFramePath and FillIt each replace it, so the order of calls decides which outline is seen.
 */
#include "GXRoundRect.h"

#include "GXGraphicsContext.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "PixelHelpers.h"
#include "RecordingPaintDevice.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>
#include <vector>

using mosaiq::test::makeCanvas;
using mosaiq::test::pixelAt;
using mosaiq::test::pixelMap;

namespace {

QPointF elementPoint(const QPainterPath& path, int i)
{
    const QPainterPath::Element e = path.elementAt(i);
    return QPointF(e.x, e.y);
}

// Looks at all elements, including the control points of curves, in no particular order.
bool hasElement(const QPainterPath& path, const QPointF& point)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        // qFuzzyCompare is relative and never finds zero close to a tiny nonzero value; adding 1
        // to both sides avoids that near zero.
        if (qFuzzyCompare(elementPoint(path, i).x() + 1, point.x() + 1)
            && qFuzzyCompare(elementPoint(path, i).y() + 1, point.y() + 1))
            return true;
    }
    return false;
}

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

} // namespace

TEST(GXRoundRectTest, RectangleIsInsetAndRadiiClampedToTheSmallerSide)
{
    // The first tangent is also where the path must start, at the lower end of the left side: for
    // radius 10 that is y = 49 - 10 = 39. Clamping takes half the smaller side, 48 / 2 = 24, which
    // puts the start of the second case at 49 - 24 = 25.
    const struct {
        int radius;
        int bottomRadius;
        std::vector<QPointF> tangents; // where the sides meet the arcs
    } cases[] = {
        { 10, 10, { { 1, 39 }, { 11, 1 }, { 89, 1 }, { 99, 11 }, { 99, 39 }, { 89, 49 }, { 11, 49 } } },
        // 30 does not fit the 98 x 48 box: both radii become 24.
        { 30, 30, { { 1, 25 }, { 25, 1 }, { 75, 1 }, { 99, 25 }, { 75, 49 }, { 25, 49 } } },
        { 10, 0, { { 1, 49 }, { 11, 1 }, { 89, 1 }, { 99, 11 }, { 99, 49 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << "/" << c.bottomRadius);
        GXRoundRect round(RectF(0, 0, 100, 50), c.radius, c.bottomRadius);
        EXPECT_EQ(round.GetRect(), RectF(1, 1, 98, 48));
        // The reference points into the round rectangle's own path, so it is used only while that
        // object lives.
        const QPainterPath& path = *round.GetRawPath();
        EXPECT_EQ(elementPoint(path, 0), c.tangents.front());
        for (const QPointF& point : c.tangents)
            EXPECT_TRUE(hasElement(path, point)) << point.x() << ", " << point.y();
        EXPECT_EQ(path.boundingRect(), QRectF(1, 1, 98, 48));
    }
}

TEST(GXRoundRectTest, SquareBottomEndsWhereItStarted)
{
    // False squares off the bottom corners: the path runs up from (1, 49), around the top, down to
    // (99, 49) and back to its start.
    GXRoundRect round(RectF(0, 0, 100, 50), 10, false);
    const QPainterPath& path = *round.GetRawPath();
    EXPECT_EQ(elementPoint(path, 0), QPointF(1, 49));
    EXPECT_EQ(elementPoint(path, path.elementCount() - 1), QPointF(1, 49));
    EXPECT_EQ(elementPoint(path, path.elementCount() - 2), QPointF(99, 49));
}

TEST(GXRoundRectTest, FramePathIsNotClamped)
{
    GXRoundRect round(RectF(0, 0, 100, 50), 30, 30);
    round.CreateFramePath();
    const QPainterPath& path = *round.GetRawPath();
    // The radius stays 30 here: the left side starts at 49 - 30 = 19 and ends at 1 + 30 = 31, so
    // on this 48 high box the two points have passed each other.
    EXPECT_EQ(elementPoint(path, 0), QPointF(1, 19));
    EXPECT_EQ(elementPoint(path, 1), QPointF(1, 31));
    // FillIt rebuilds the rounded path first.
    QImage image = makeCanvas(100, 50);
    const boost::shared_ptr<QPainter> painter(new QPainter(&image));
    const boost::shared_ptr<GXGraphicsContext> context(new GXGraphicsContext(painter));
    EXPECT_EQ(
        round.FillIt(context, boost::shared_ptr<GXBrush>(new GXSolidBrush(Color(255, 255, 0, 0)))), S_OK);
    // (25, 1) belongs to the outline clamped to 24, and (1, 31) only to the frame outline, so the
    // pair shows that the path was replaced. The path is fetched anew for that reason.
    EXPECT_TRUE(hasElement(*round.GetRawPath(), QPointF(25, 1)));
    EXPECT_FALSE(hasElement(*round.GetRawPath(), QPointF(1, 31)));
}

TEST(GXRoundRectTest, FillAndFrameLeavesABandOfTheFrameBrush)
{
    const boost::shared_ptr<GXBrush> frame(new GXSolidBrush(Color(255, 255, 0, 0)));
    const boost::shared_ptr<GXBrush> fill(new GXSolidBrush(Color(255, 0, 0, 255)));
    const struct {
        int radius;
        bool roundBottom;
    } cases[] = { { 0, false }, { 24, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        // Declared before the painter so that it outlives it; a QPainter must not outlast the
        // image it draws on.
        QImage image = makeCanvas(100, 50);
        const boost::shared_ptr<QPainter> painter(new QPainter(&image));
        const boost::shared_ptr<GXGraphicsContext> context(new GXGraphicsContext(painter));
        GXRoundRect round(RectF(0, 0, 100, 50), c.radius, c.roundBottom);
        EXPECT_EQ(round.FillAndFrameIt(context, frame, fill), S_OK);
        // Finishes painting before the pixels are read.
        painter->end();
        const QString map = pixelMap(image, kWhite);
        // The frame fills (2, 2, 96, 46), the fill (4, 4, 92, 42).
        EXPECT_EQ(pixelAt(image, 50, 1), kWhite) << qPrintable(map);
        // The band is 2 pixels wide: the frame covers x 2 to 97 and y 2 to 47, the fill x 4 to 95
        // and y 4 to 45. The samples lie at the middle of the sides, where square and rounded
        // corners give the same colours.
        EXPECT_EQ(pixelAt(image, 50, 2), kRed) << qPrintable(map);
        EXPECT_EQ(pixelAt(image, 50, 3), kRed);
        EXPECT_EQ(pixelAt(image, 50, 4), kBlue);
        EXPECT_EQ(pixelAt(image, 95, 25), kBlue);
        EXPECT_EQ(pixelAt(image, 96, 25), kRed);
        EXPECT_EQ(pixelAt(image, 97, 25), kRed);
        EXPECT_EQ(pixelAt(image, 98, 25), kWhite);
        EXPECT_EQ(pixelAt(image, 50, 47), kRed);
        EXPECT_EQ(pixelAt(image, 50, 48), kWhite);
        // Rounded corners leave the box's corner empty.
        EXPECT_EQ(pixelAt(image, 3, 3), c.radius ? kWhite : kRed);
        EXPECT_EQ(pixelAt(image, 96, 46), c.radius ? kWhite : kRed);
    }
}

TEST(GXRoundRectTest, FrameGoesThroughTheContextsPathStroke)
{
    mosaiq::test::RecordingPaintDevice device(QSize(120, 60));
    const boost::shared_ptr<QPainter> painter(new QPainter(&device));
    const boost::shared_ptr<GXGraphicsContext> context(new GXGraphicsContext(painter));
    const boost::shared_ptr<GXPen> pen(new GXPen(Color(255, 0, 0, 0), 1, false));
    GXRoundRect round(RectF(0, 0, 100, 50), 10, 0);
    round.CreateFramePath();
    EXPECT_EQ(round.FrameIt(context, pen, false), S_OK);
    const auto draws = device.engine().draws();
    // Has to be an ASSERT: the lines below index the first draw.
    ASSERT_EQ(draws.size(), 1);
    // One closed polyline around the frame outline.
    EXPECT_EQ(draws[0].points.first(), QPointF(1, 49));
    EXPECT_EQ(draws[0].points.last(), QPointF(1, 49));
    // A missing context or pen is reported as an error rather than dereferenced.
    EXPECT_EQ(round.FrameIt(boost::shared_ptr<GXGraphicsContext>(), pen, false), E_INVALIDARG);
    EXPECT_EQ(round.FrameIt(context, boost::shared_ptr<GXPen>(), false), E_INVALIDARG);
}
