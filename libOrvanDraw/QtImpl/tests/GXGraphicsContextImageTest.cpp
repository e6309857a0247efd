/*
 * Checks how images reach Qt through the DrawImage overloads and the helpers that draw with
 * transparency or a colour mask. A table holds one call for each tested overload, and the same
 * rows are run with empty images, with a good image and with a context that has no painter. Other
 * tests read the recorded source and target rectangles, or compare painted pixels with the source
 * picture or with an unclipped drawing. The last tests cover the inputs for which nothing is drawn
 * and the image attributes, whose setters report failure.
 */
#include "GXBitmap.h"
#include "GXColorMatrix.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "GXImageAttributes.h"
#include "GXImageDrawing.h"
#include "PixelHelpers.h"
#include "RecordingPaintDevice.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <functional>
#include <gtest/gtest.h>

using mosaiq::test::countInk;
using mosaiq::test::differingPixels;
using mosaiq::test::makeCanvas;
using mosaiq::test::PaintRecord;
using mosaiq::test::pixelAt;
using mosaiq::test::RecordingPaintDevice;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);

// Every pixel its own opaque colour, so that any shift or scaling shows.
QImage numberedImage(int width, int height)
{
    // Red holds x and green holds y, so colours stay distinct up to 256 pixels a side. Blue mixes
    // both and keeps the low eight bits: at (20, 30) it is (140 + 390) & 255 = 18.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x, y, (x * 7 + y * 13) & 0xFF));
    }
    return image;
}

// QPixmap needs a running QGuiApplication, so images are made inside tests and fixtures and not in
// the static table below.
boost::shared_ptr<GXImage> imageOf(const QImage& image)
{
    return boost::shared_ptr<GXImage>(new GXImage(QPixmap::fromImage(image)));
}

class RecordedImages : public ::testing::Test {
protected:
    RecordedImages()
        : m_painter(new QPainter(&m_device))
        , m_context(m_painter)
        , m_image(imageOf(numberedImage(100, 100)))
    {
    }

    QVector<PaintRecord> draws() const { return m_device.engine().draws(); }

    RecordingPaintDevice m_device { QSize(400, 400) };
    boost::shared_ptr<QPainter> m_painter;
    GXGraphicsContext m_context;
    boost::shared_ptr<GXImage> m_image;
};

class PixelImages : public ::testing::Test {
protected:
    PixelImages()
        : m_canvas(makeCanvas(100, 100))
        , m_painter(new QPainter(&m_canvas))
        , m_context(m_painter)
    {
    }

    // Ends the painter first, so that the returned picture is complete. The context cannot draw
    // after this.
    QImage finished()
    {
        m_painter->end();
        return m_canvas;
    }

    QImage m_canvas;
    boost::shared_ptr<QPainter> m_painter;
    GXGraphicsContext m_context;
};

// What an overload does with the painter's smooth scaling hint. Untouched draws with whatever is
// set. OnThenOff switches it on for the draw and off afterwards, even if it was on before, so it
// does not restore the caller's setting.
enum Smoothing { Untouched, OnThenOff };

// One row of the table. Context and image are parameters and not captured, so the same call can be
// tried with good, empty and painterless arguments.
struct Overload {
    const char* what;
    std::function<HRESULT(GXGraphicsContext&, const boost::shared_ptr<GXImage>&)> call;
    HRESULT emptyResult;
    Smoothing smoothing;
};

// The type of the literals picks the overload: 0, 0, 50, 50 and 0.0f, 0.0f, 50.0f, 50.0f reach
// different ones, and those two differ in their smoothing rule. Changing a literal's type would
// quietly test another overload.
const Overload kOverloads[] = {
    { "float source",
        [](GXGraphicsContext& c, const boost::shared_ptr<GXImage>& i) {
            return c.DrawImage(i, RectF(0, 0, 50, 50), 0.0f, 0.0f, 100.0f, 100.0f, GXUnitPixel, nullptr);
        },
        E_INVALIDARG, Untouched },
    { "int source",
        [](GXGraphicsContext& c, const boost::shared_ptr<GXImage>& i) {
            return c.DrawImage(i, RectF(0, 0, 50, 50), 0, 0, 100, 100, GXUnitPixel, nullptr);
        },
        E_FAIL, OnThenOff },
    { "RectF",
        [](GXGraphicsContext& c, const boost::shared_ptr<GXImage>& i) {
            return c.DrawImage(i, RectF(0, 0, 50, 50));
        },
        E_FAIL, OnThenOff },
    { "int rectangle",
        [](GXGraphicsContext& c, const boost::shared_ptr<GXImage>& i) {
            return c.DrawImage(i, 0, 0, 50, 50);
        },
        E_FAIL, Untouched },
    { "float rectangle",
        [](GXGraphicsContext& c, const boost::shared_ptr<GXImage>& i) {
            return c.DrawImage(i, 0.0f, 0.0f, 50.0f, 50.0f);
        },
        E_FAIL, OnThenOff },
    { "PointF",
        [](GXGraphicsContext& c, const boost::shared_ptr<GXImage>& i) {
            return c.DrawImage(i, PointF(3, 4));
        },
        E_INVALIDARG, Untouched },
    { "int point",
        [](GXGraphicsContext& c, const boost::shared_ptr<GXImage>& i) { return c.DrawImage(i, 3, 4); },
        E_INVALIDARG, Untouched },
    { "int point and source",
        [](GXGraphicsContext& c, const boost::shared_ptr<GXImage>& i) {
            return c.DrawImage(i, 3, 4, 0, 0, 20, 20, GXUnitPixel);
        },
        E_FAIL, OnThenOff },
};

} // namespace

TEST_F(RecordedImages, EachOverloadHasItsEmptyImageCodeAndSmoothingRule)
{
    // An image can be empty in three ways: a null pointer, an object without a pixmap, and an
    // object around a null pixmap. Each overload has to answer the three with the same code and
    // draw nothing.
    const boost::shared_ptr<GXImage> noPixmap(new GXImage());
    const boost::shared_ptr<GXImage> nullPixmap(new GXImage(QPixmap()));
    for (const Overload& overload : kOverloads) {
        SCOPED_TRACE(overload.what);
        m_device.engine().clear();
        EXPECT_EQ(overload.call(m_context, boost::shared_ptr<GXImage>()), overload.emptyResult);
        EXPECT_EQ(overload.call(m_context, noPixmap), overload.emptyResult);
        EXPECT_EQ(overload.call(m_context, nullPixmap), overload.emptyResult);
        EXPECT_TRUE(draws().isEmpty());

        // Both starting states are needed. Starting from off shows that the hint is switched on
        // for the draw, and starting from on shows that it ends up off and is not put back.
        for (const bool before : { false, true }) {
            m_painter->setRenderHint(QPainter::SmoothPixmapTransform, before);
            m_device.engine().clear();
            ASSERT_EQ(overload.call(m_context, m_image), S_OK);
            ASSERT_EQ(draws().size(), 1);
            EXPECT_EQ(draws()[0].kind, PaintRecord::Pixmap);
            // Taken from the record, which holds the hints as they were during the draw; by the
            // time the call returns, the painter may already have changed.
            const bool during = draws()[0].hints.testFlag(QPainter::SmoothPixmapTransform);
            const bool after = m_painter->testRenderHint(QPainter::SmoothPixmapTransform);
            if (overload.smoothing == OnThenOff) {
                EXPECT_TRUE(during);
                EXPECT_FALSE(after) << "was " << before;
            } else {
                EXPECT_EQ(during, before);
                EXPECT_EQ(after, before);
            }
        }
    }
}

TEST_F(RecordedImages, ContextWithoutPainterFails)
{
    // Braces are needed: with round brackets the line would declare a function. A missing painter
    // gives E_FAIL for each overload, including those that answer an empty image with
    // E_INVALIDARG.
    GXGraphicsContext noPainter { boost::shared_ptr<QPainter>() };
    for (const Overload& overload : kOverloads)
        EXPECT_EQ(overload.call(noPainter, m_image), E_FAIL) << overload.what;
}

TEST_F(RecordedImages, GeometryHandedToQt)
{
    // Target and source as Qt should receive them. Without a source rectangle the whole image, 100
    // by 100, is used. The row with GXUnitInch shows that the unit has no effect: 5, 5, 30, 40
    // arrive unchanged as the source, and the target takes the same size of 30 by 40.
    const struct {
        const char* what;
        std::function<HRESULT()> call;
        QRectF target;
        QRectF source;
    } cases[] = {
        { "whole image into a rectangle", [&] { return m_context.DrawImage(m_image, RectF(1, 2, 30, 40)); },
            QRectF(1, 2, 30, 40), QRectF(0, 0, 100, 100) },
        { "int rectangle", [&] { return m_context.DrawImage(m_image, 0, 0, 50, 50); }, QRectF(0, 0, 50, 50),
            QRectF(0, 0, 100, 100) },
        { "float source",
            [&] {
                return m_context.DrawImage(
                    m_image, RectF(5, 5, 10, 10), 2.5f, 3.5f, 20.0f, 30.0f, GXUnitPixel, nullptr);
            },
            QRectF(5, 5, 10, 10), QRectF(2.5, 3.5, 20, 30) },
        { "source at natural size",
            [&] { return m_context.DrawImage(m_image, 10, 20, 5, 5, 30, 40, GXUnitInch); },
            QRectF(10, 20, 30, 40), QRectF(5, 5, 30, 40) },
        { "at a point", [&] { return m_context.DrawImage(m_image, PointF(7.5f, 8)); },
            QRectF(7.5, 8, 100, 100), QRectF(0, 0, 100, 100) },
    };
    for (const auto& c : cases) {
        m_device.engine().clear();
        ASSERT_EQ(c.call(), S_OK) << c.what;
        ASSERT_EQ(draws().size(), 1) << c.what;
        EXPECT_EQ(draws()[0].target, c.target) << c.what;
        EXPECT_EQ(draws()[0].source, c.source) << c.what;
    }
}

// Drawing at a point under a clip cuts the pixmap before Qt gets it, so a large image costs no
// more than its visible part.
TEST_F(RecordedImages, PointDrawUnderAClipHandsOverOnlyTheVisiblePart)
{
    m_painter->setClipRect(QRect(20, 30, 10, 10));
    m_device.engine().clear();
    ASSERT_EQ(m_context.DrawImage(m_image, PointF(0, 0)), S_OK);
    ASSERT_EQ(draws().size(), 1);
    // The clip grown by 3 on every side.
    EXPECT_EQ(draws()[0].pictureSize, QSize(16, 16));
    // The clip begins at (20, 30), so the piece begins at 20 - 3 = 17 and 30 - 3 = 27, and each
    // side is 10 + 2 * 3 = 16 long.
    EXPECT_EQ(draws()[0].target, QRectF(17, 27, 16, 16));

    // An empty clip draws nothing.
    m_painter->setClipRect(QRect());
    m_device.engine().clear();
    EXPECT_EQ(m_context.DrawImage(m_image, PointF(0, 0)), S_OK);
    EXPECT_TRUE(draws().isEmpty());

    // A clip the image does not reach.
    m_painter->setClipRect(QRect(300, 300, 10, 10));
    // The image ends at 100 and the clip starts at 300. Having nothing to show still counts as
    // success.
    m_device.engine().clear();
    EXPECT_EQ(m_context.DrawImage(m_image, PointF(0, 0)), S_OK);
    EXPECT_TRUE(draws().isEmpty());
}

TEST_F(PixelImages, SourcePartIsCopiedUnscaled)
{
    const QImage source = numberedImage(60, 60);
    // This overload switches smoothing on, but at one to one and whole positions that must not
    // alter a pixel: canvas (10, 20) has to equal source (5, 5), and so on across the part.
    ASSERT_EQ(m_context.DrawImage(imageOf(source), 10, 20, 5, 5, 30, 40, GXUnitPixel), S_OK);
    const QImage canvas = finished();
    EXPECT_EQ(differingPixels(canvas.copy(10, 20, 30, 40), source.copy(5, 5, 30, 40)), 0);
    // The exact count of 1200 shows that nothing was painted beyond the part. It works because no
    // source pixel is white: red stays below 60.
    EXPECT_EQ(countInk(canvas, kWhite), 30 * 40);
}

TEST_F(PixelImages, IntRectangleScalesWithoutSmoothing)
{
    // A one-pixel checkerboard halved: smoothing would blend it to grey.
    QImage board(100, 100, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x)
            board.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    // This overload leaves the hint as it finds it, and a new painter has it off, so each target
    // pixel must be a plain copy of one source pixel.
    ASSERT_EQ(m_context.DrawImage(imageOf(board), 0, 0, 50, 50), S_OK);
    const QImage canvas = finished();
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 50; ++x) {
            const QRgb pixel = pixelAt(canvas, x, y);
            ASSERT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255)) << x << "," << y;
        }
    }
    EXPECT_EQ(pixelAt(canvas, 50, 50), kWhite);
}

// Compares the cut drawing with the full drawing seen through the same clip, so that cutting
// cannot move the image or lose a row at its edges.
TEST(GXGraphicsContextImageTest, PointDrawUnderAClipLooksLikeTheWholeDrawClipped)
{
    const boost::shared_ptr<GXImage> image = imageOf(numberedImage(80, 60));
    const QRect clip(20, 10, 30, 25);
    // The first position covers the whole clip. The second ends exactly at its right edge, -30 +
    // 80 = 50. The third starts inside it, so a strip at the left and top stays white. The last
    // has fractions, which must survive the cut.
    for (const PointF at : { PointF(13, -8), PointF(-30, 5), PointF(25, 15), PointF(13.25f, 4.75f) }) {
        QImage clipped = makeCanvas(100, 100);
        {
            // The inner block ends painter and context before the picture is read.
            boost::shared_ptr<QPainter> painter(new QPainter(&clipped));
            painter->setClipRect(clip);
            GXGraphicsContext context(painter);
            ASSERT_EQ(context.DrawImage(image, at), S_OK);
        }
        QImage whole = makeCanvas(100, 100);
        {
            boost::shared_ptr<QPainter> painter(new QPainter(&whole));
            GXGraphicsContext context(painter);
            ASSERT_EQ(context.DrawImage(image, at), S_OK);
        }
        // The expected picture is a white canvas with the clip's area of the full drawing pasted
        // in, so anything painted outside the clip would show as a difference.
        QImage expected = makeCanvas(100, 100);
        {
            QPainter painter(&expected);
            painter.drawImage(clip.topLeft(), whole.copy(clip));
        }
        EXPECT_EQ(differingPixels(clipped, expected), 0) << at.X << "," << at.Y;
    }
}

TEST(GXGraphicsContextImageTest, TransparentImageLowersOpacityByTheLevel)
{
    QImage red(10, 10, QImage::Format_ARGB32_Premultiplied);
    red.fill(qRgb(255, 0, 0));
    const boost::shared_ptr<GXImage> image = imageOf(red);
    // The level counts transparency, so the resulting alpha is 255 minus the level: 128 gives 127.
    // Levels out of range are held first: -40 becomes 0 and gives 255, 1000 becomes 255 and gives
    // 0.
    const struct {
        long level;
        int alpha;
    } cases[] = {
        { 0, 255 },
        { 128, 127 },
        { 255, 0 },
        { -40, 255 }, // held to 0 to 255
        { 1000, 0 },
    };
    for (const auto& c : cases) {
        QImage canvas(20, 20, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        {
            boost::shared_ptr<GXGraphicsContext> context(new GXGraphicsContext(&canvas));
            DrawTransparentImage(context, image, c.level, RectF(5, 5, 10, 10));
            // A draw leaves the context in antialiasing mode; the test with nothing to draw shows
            // that the mode otherwise stays as it was.
            EXPECT_EQ(context->GetSmoothingMode(), GXSmoothingModeAntiAlias);
        }
        const QRgb pixel = canvas.pixel(9, 9);
        EXPECT_EQ(qAlpha(pixel), c.alpha) << c.level;
        // The source is opaque red, so its stored red is scaled along with the alpha: at level 128
        // both are 127.
        if (c.alpha > 0) {
            EXPECT_EQ(qRed(pixel), c.alpha) << c.level; // premultiplied red
            EXPECT_EQ(qGreen(pixel), 0);
        }
        EXPECT_EQ(qAlpha(canvas.pixel(2, 2)), 0);
    }

    // Keeps the image's own transparency.
    QImage half(4, 4, QImage::Format_ARGB32);
    // With level 0 the image's own alpha of 100 has to come through. One step either way is
    // allowed for rounding in the blend.
    half.fill(qRgba(0, 0, 255, 100));
    QImage canvas(4, 4, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        boost::shared_ptr<GXGraphicsContext> context(new GXGraphicsContext(&canvas));
        DrawTransparentImage(context, imageOf(half), 0, RectF(0, 0, 4, 4));
    }
    EXPECT_NEAR(qAlpha(canvas.pixel(1, 1)), 100, 1);
}

// A null context, a null image and an image without a pixmap are passed over in silence. The
// colour mask helper draws nothing here either, even though its context and bitmap are good.
TEST(GXGraphicsContextImageTest, TransparentImageWithNothingToDrawIsHarmless)
{
    RecordingPaintDevice device;
    boost::shared_ptr<GXGraphicsContext> context(new GXGraphicsContext(&device));
    QImage red(4, 4, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    DrawTransparentImage(boost::shared_ptr<GXGraphicsContext>(), imageOf(red), 10, RectF(0, 0, 4, 4));
    DrawTransparentImage(context, boost::shared_ptr<GXImage>(), 10, RectF(0, 0, 4, 4));
    DrawTransparentImage(context, boost::shared_ptr<GXImage>(new GXImage()), 10, RectF(0, 0, 4, 4));
    const boost::shared_ptr<GXBitmap> bitmap(new GXBitmap(4, 4));
    DrawImageWithColorMask(context, bitmap, 0xFF0000, RectF(0, 0, 4, 4));
    EXPECT_TRUE(device.engine().draws().isEmpty());
    // The mode is still the initial one, so these calls returned without touching the context's
    // state.
    EXPECT_EQ(context->GetSmoothingMode(), GXSmoothingModeNone);
}

// Good arguments get E_FAIL, so callers must not count on any of these settings taking effect. A
// null matrix gets E_INVALIDARG instead, which means the argument is checked before the call is
// refused.
TEST(GXGraphicsContextImageTest, ImageAttributesSupportNothing)
{
    GXImageAttributes attributes;
    GXColorMatrix matrix;
    EXPECT_EQ(attributes.SetColorMatrix(nullptr), E_INVALIDARG);
    EXPECT_EQ(attributes.SetColorMatrix(&matrix), E_FAIL);
    EXPECT_EQ(
        attributes.SetColorKey(Color(0xFF000000u), Color(0xFFFFFFFFu), GXColorAdjustTypeBitmap), E_FAIL);
    EXPECT_EQ(attributes.SetWrapMode(GXWrapModeTile), E_FAIL);
}
