/*
 * Checks what the brush classes hand to Qt in two ways: by reading the style, colour or gradient
 * out of GetRawBrush(), and by painting with that QBrush and examining the pixels. filled() does
 * the painting, and textureRows() builds on it to turn a painted texture into a short string.
 * radial() gives typed access to the gradient of a path brush. The picture from quadrants() is
 * asymmetric, so a flip in either direction shows. The tests share constants and helpers but no
 * changing state.
 */
#include "GXGraphicsPath.h"
#include "GXHatchBrush.h"
#include "GXImage.h"
#include "GXLinearGradientBrush.h"
#include "GXPathGradientBrush.h"
#include "GXSolidBrush.h"
#include "GXTextureBrush.h"
#include "MessageCatcher.h"
#include "PixelHelpers.h"

#include <QBrush>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace mosaiq::test;

namespace {

// The hatch tests take white for a pixel the brush did not touch, so they depend on makeCanvas()
// starting white.
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);

// Two brushes that are set up differently still compare equal here if they draw the same pixels.
// Painting from (0, 0) each time keeps repeating patterns in phase.
QImage filled(const QBrush& brush, int width = 32, int height = 32)
{
    QImage canvas = makeCanvas(width, height);
    QPainter painter(&canvas);
    painter.fillRect(QRect(0, 0, width, height), brush);
    return canvas;
}

// 2 x 2 pixels: red, green / blue, white.
boost::shared_ptr<GXImage> quadrants()
{
    QImage image(2, 2, QImage::Format_ARGB32_Premultiplied);
    image.setPixel(0, 0, 0xFFFF0000);
    image.setPixel(1, 0, 0xFF00FF00);
    image.setPixel(0, 1, 0xFF0000FF);
    image.setPixel(1, 1, 0xFFFFFFFF);
    return boost::shared_ptr<GXImage>(new GXImage(QPixmap::fromImage(image)));
}

// 4 x 2 pixels filled with a texture, as colour letters row by row.
std::string textureRows(const GXTextureBrush& brush)
{
    // The area is two pictures wide and one high, so the string shows how the picture repeats
    // sideways: an unflipped one gives "rgrg|bwbw".
    const QImage canvas = filled(*brush.GetRawBrush(), 4, 2);
    std::string rows;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            switch (pixelAt(canvas, x, y)) {
            case 0xFFFF0000:
                rows += 'r';
                break;
            case 0xFF00FF00:
                rows += 'g';
                break;
            case 0xFF0000FF:
                rows += 'b';
                break;
            default:
                rows += 'w';
            }
        }
        rows += y == 0 ? "|" : "";
    }
    return rows;
}

// The cast is unchecked, so the brush must hold a radial gradient. The reference points into the
// brush's own QBrush, so callers fetch it again after each change.
const QRadialGradient& radial(const GXBrush& brush)
{
    return *static_cast<const QRadialGradient*>(brush.GetRawBrush()->gradient());
}

} // namespace

// Runs the same calls through the base class on five kinds of brush. The two tables are matched by
// index, so a new brush needs its row at the same place and a higher loop bound.
TEST(GXBrushTest, KindsAndCommonAnswers)
{
    GXGraphicsPath circle;
    circle.AddEllipse(0, 0, 10, 10);
    std::unique_ptr<GXBrush> brushes[] = {
        std::make_unique<GXSolidBrush>(Color(0xFF112233)),
        std::make_unique<GXTextureBrush>(quadrants(), GXWrapModeTile),
        std::make_unique<GXLinearGradientBrush>(PointF(0, 0), PointF(1, 1), Color(), Color()),
        std::make_unique<GXHatchBrush>(GXHatchStyleCross, Color(), Color()),
        std::make_unique<GXPathGradientBrush>(&circle),
    };
    const struct {
        eGXBrushType kind;
        HRESULT setColor;
        HRESULT translate;
    } expected[] = {
        { GXBrushTypeSolidColor, S_OK, S_FALSE },
        { GXBrushTypeTextureFill, E_FAIL, S_OK },
        { GXBrushTypeLinearGradient, E_FAIL, S_FALSE },
        { GXBrushTypeHatchFill, E_FAIL, S_FALSE },
        { GXBrushTypePathGradient, E_FAIL, S_FALSE },
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        GXBrush& brush = *brushes[i];
        EXPECT_EQ(brush.GetBrushType(), expected[i].kind);
        const QBrush before = *brush.GetRawBrush();
        EXPECT_EQ(brush.TranslateTransform(5, 5), expected[i].translate);
        // Even the texture brush, which answers S_OK, shows no change in its raw brush after the
        // move.
        EXPECT_EQ(*brush.GetRawBrush(), before);
        EXPECT_EQ(brush.SetColor(Color(0xFF00FF00)), expected[i].setColor);
        if (expected[i].setColor == S_OK) {
            EXPECT_EQ(brush.GetRawBrush()->color(), QColor(0, 255, 0));
        } else {
            EXPECT_EQ(*brush.GetRawBrush(), before);
        }
    }
    brushes[0]->SetRawBrush(QBrush(Qt::blue, Qt::Dense3Pattern));
    EXPECT_EQ(brushes[0]->GetRawBrush()->style(), Qt::Dense3Pattern);
}

// Pairs style numbers with the Qt pattern they must look like. Several may share one pattern: 5,
// 18 and 52 all paint as DiagCrossPattern. Numbers such as -1 or 54 paint nothing.
TEST(GXHatchBrushTest, PatternsPaintLikeQtsOwn)
{
    const struct {
        int style;
        Qt::BrushStyle pattern;
    } cases[] = {
        { 0, Qt::HorPattern },
        { 1, Qt::VerPattern },
        { 2, Qt::FDiagPattern },
        { 3, Qt::BDiagPattern },
        { 4, Qt::CrossPattern },
        { 5, Qt::DiagCrossPattern },
        { 7, Qt::Dense7Pattern },
        { 8, Qt::Dense6Pattern },
        { 11, Qt::Dense5Pattern },
        { 12, Qt::Dense4Pattern },
        { 15, Qt::Dense3Pattern },
        { 16, Qt::Dense2Pattern },
        { 17, Qt::Dense1Pattern },
        { 18, Qt::DiagCrossPattern },
        { 52, Qt::DiagCrossPattern },
        { 53, Qt::SolidPattern },
        { 54, Qt::NoBrush },
        { 60, Qt::NoBrush },
        { -1, Qt::NoBrush },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        // The back colour never shows: the gaps stay as they were.
        const GXHatchBrush brush(eGXHatchStyle(c.style), Color(0xFFFF0000), Color(0xFF0000FF));
        const QImage ours = filled(*brush.GetRawBrush());
        EXPECT_EQ(differingPixels(ours, filled(QBrush(Qt::red, c.pattern))), 0);
        EXPECT_EQ(countPixels(ours, qRgb(0, 0, 255)), 0);
    }
    // Absolute checks follow, since two equally blank canvases would also agree in the loop above.
    // Solid must cover all 32 * 32 = 1024 pixels.
    EXPECT_EQ(
        countPixels(filled(*GXHatchBrush(GXHatchStyleSolid, Color(0xFFFF0000), Color()).GetRawBrush()), kRed),
        32 * 32);
    EXPECT_EQ(
        countInk(filled(*GXHatchBrush(eGXHatchStyle(60), Color(0xFFFF0000), Color()).GetRawBrush()), kWhite),
        0);
    const QImage horizontal
        = filled(*GXHatchBrush(GXHatchStyleHorizontal, Color(0xFFFF0000), Color()).GetRawBrush());
    EXPECT_GT(countPixels(horizontal, kRed), 0);
    EXPECT_GT(countPixels(horizontal, kWhite), 0);
}

TEST(GXHatchBrushTest, Catalogue)
{
    EXPECT_EQ(GXHatchBrush::GetSupportPatterns(), 14);
    for (int style = 0; style <= 53; ++style) {
        SCOPED_TRACE(style);
        const eGXHatchStyle s = eGXHatchStyle(style);
        // The two lookups have to agree. For GXHatchStyleDiagonalCross the index is 12,
        // GetStyle(12) is 18, and GetCompatibleStyle() gives 18 directly.
        EXPECT_EQ(GXHatchBrush::GetStyle(GXHatchBrush::GetCompatibleStyleIndex(s)),
            GXHatchBrush::GetCompatibleStyle(s));
    }
    const int listed[] = { 0, 1, 2, 3, 4, 6, 8, 10, 12, 14, 16, 17, 18, 53 };
    for (int index = 0; index < 14; ++index)
        EXPECT_EQ(GXHatchBrush::GetStyle(index), listed[index]) << index;
    EXPECT_EQ(GXHatchBrush::GetStyle(-1), GXHatchStyleSolid);
    EXPECT_EQ(GXHatchBrush::GetStyle(14), GXHatchStyleSolid);

    EXPECT_EQ(GXHatchBrush::GetCompatibleStyle(GXHatchStyleDiagonalCross), 18);
    EXPECT_EQ(GXHatchBrush::GetCompatibleStyleIndex(GXHatchStyleDiagonalCross), 12);
    EXPECT_EQ(GXHatchBrush::GetCompatibleStyle(GXHatchStyle25Percent), 8);
    EXPECT_EQ(GXHatchBrush::GetCompatibleStyleIndex(GXHatchStyleSolidDiamond), 12);
    EXPECT_EQ(GXHatchBrush::GetCompatibleStyle(GXHatchStyleSolid), 53);
    EXPECT_EQ(GXHatchBrush::GetCompatibleStyleIndex(GXHatchStyleSolid), 13);
    // For an unknown style the lookups answer differently: the style falls back to 53, but the
    // index is -1. That index needs a check before it serves as an array position, though
    // GetStyle() itself accepts it.
    EXPECT_EQ(GXHatchBrush::GetCompatibleStyle(eGXHatchStyle(200)), 53);
    EXPECT_EQ(GXHatchBrush::GetCompatibleStyleIndex(eGXHatchStyle(200)), -1);
    EXPECT_EQ(GXHatchBrush::GetCompatibleStyleIndex(eGXHatchStyle(-3)), -1);
}

// The line runs between corners of the rectangle, here with right = 10 + 100 = 110 and bottom = 20
// + 50 = 70. Mode 3 goes from the top right corner (110, 20) to the bottom left (10, 70). The
// unknown modes 7 and -1 behave like mode 2.
TEST(GXLinearGradientBrushTest, LinesByMode)
{
    const RectF rect(10, 20, 100, 50);
    const struct {
        int mode;
        QPointF start;
        QPointF end;
    } cases[] = {
        { 0, { 10, 20 }, { 110, 20 } },
        { 1, { 10, 20 }, { 10, 70 } },
        { 2, { 10, 20 }, { 110, 70 } },
        { 3, { 110, 20 }, { 10, 70 } },
        { 7, { 10, 20 }, { 110, 70 } },
        { -1, { 10, 20 }, { 110, 70 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const GXLinearGradientBrush brush(
            rect, Color(0xFF000000), Color(0xFFFFFFFF), eGXLinearGradientMode(c.mode));
        const QLinearGradient* gradient
            = static_cast<const QLinearGradient*>(brush.GetRawBrush()->gradient());
        ASSERT_TRUE(gradient);
        EXPECT_EQ(gradient->start(), c.start);
        EXPECT_EQ(gradient->finalStop(), c.end);
        EXPECT_EQ(
            gradient->stops(), QGradientStops({ { 0.0, QColor(Qt::black) }, { 1.0, QColor(Qt::white) } }));
        EXPECT_EQ(gradient->spread(), QGradient::PadSpread);
    }

    // Mode 7 by pixels: dark to light along the forward diagonal, equal
    // across it.
    const GXLinearGradientBrush diagonal(
        RectF(0, 0, 64, 64), Color(0xFF000000), Color(0xFFFFFFFF), eGXLinearGradientMode(7));
    const QImage canvas = filled(*diagonal.GetRawBrush(), 64, 64);
    EXPECT_LT(qGray(pixelAt(canvas, 0, 0)), 16);
    EXPECT_GT(qGray(pixelAt(canvas, 63, 63)), 239);
    // Both corners have x + y = 63, so they project to the same point halfway along the line:
    // (63.5 + 0.5) / 128 = 0.5, a grey near 128.
    EXPECT_EQ(pixelAt(canvas, 63, 0), pixelAt(canvas, 0, 63));
    EXPECT_NEAR(qGray(pixelAt(canvas, 63, 0)), 128, 8);

    const GXLinearGradientBrush points(PointF(1, 2), PointF(3, 4), Color(), Color());
    const QLinearGradient* line = static_cast<const QLinearGradient*>(points.GetRawBrush()->gradient());
    EXPECT_EQ(line->start(), QPointF(1, 2));
    EXPECT_EQ(line->finalStop(), QPointF(3, 4));
}

TEST(GXPathGradientBrushTest, CircleFromThePathBounds)
{
    MessageCatcher catcher;
    GXGraphicsPath circle;
    circle.AddEllipse(10, 20, 40, 40);
    const GXPathGradientBrush fromCircle(&circle);
    EXPECT_TRUE(catcher.warnings().isEmpty());
    EXPECT_EQ(radial(fromCircle).center(), QPointF(30, 40));
    EXPECT_EQ(radial(fromCircle).focalPoint(), QPointF(30, 40));
    EXPECT_EQ(radial(fromCircle).radius(), 20);

    GXGraphicsPath rectangle;
    rectangle.AddRectangle(RectF(0, 0, 60, 20));
    const GXPathGradientBrush fromRectangle(&rectangle);
    ASSERT_EQ(catcher.warnings().size(), 1);
    EXPECT_TRUE(catcher.warnings()[0].startsWith("[GXPathGradientBrush.cpp:"));
    EXPECT_TRUE(
        catcher.warnings()[0].contains("GXPathGradientBrush::GXPathGradientBrush: invalid path parameter; "
                                       "will construct with default circular gradient"));
    // The fallback circle is centred in the bounds and takes half the shorter side as its radius:
    // min(60, 20) / 2 = 10.
    EXPECT_EQ(radial(fromRectangle).center(), QPointF(30, 10));
    EXPECT_EQ(radial(fromRectangle).radius(), 10);

    // An ellipse is not a circle; no path at all is not one either.
    GXGraphicsPath ellipse;
    ellipse.AddEllipse(0, 0, 40, 20);
    GXPathGradientBrush fromEllipse(&ellipse);
    GXPathGradientBrush fromNothing(nullptr);
    EXPECT_EQ(catcher.warnings().size(), 3);
    EXPECT_EQ(radial(fromNothing).radius(), 0);
}

TEST(GXPathGradientBrushTest, ColoursAndCentre)
{
    GXGraphicsPath circle;
    circle.AddEllipse(0, 0, 40, 40);
    GXPathGradientBrush brush(&circle);

    const Color colours[] = { Color(0xFFFF0000), Color(0xFF0000FF), Color(), Color(), Color() };
    const float positions[] = { 0, 1, 0.25f, 0.5f, 0.75f };
    // Each position is turned round into 1 - position, because Qt counts its stops from the centre
    // outward: red at 0 becomes the stop at 1.0, and blue at 1 the stop at 0.0.
    brush.SetInterpolationColors(colours, positions, 2);
    const QGradientStops twoStops = { { 0.0, QColor(Qt::blue) }, { 1.0, QColor(Qt::red) } };
    EXPECT_EQ(radial(brush).stops(), twoStops);

    // Five colours are too many; a position that is not a number is skipped.
    brush.SetInterpolationColors(colours, positions, 5);
    EXPECT_EQ(radial(brush).stops(), twoStops);
    // Red has the NaN position and drops out, while blue at 1 still becomes the stop at 0.0. The
    // call as a whole is not refused, so this single stop replaces the earlier two.
    const float withNaN[] = { std::numeric_limits<float>::quiet_NaN(), 1 };
    brush.SetInterpolationColors(colours, withNaN, 2);
    EXPECT_EQ(radial(brush).stops(), QGradientStops({ { 0.0, QColor(Qt::blue) } }));
    brush.SetInterpolationColors(nullptr, nullptr, 2);
    EXPECT_EQ(radial(brush).stops(), QGradientStops({ { 0.0, QColor(Qt::blue) } }));

    // Restores two stops, so the last check can show that moving the centre keeps them.
    brush.SetInterpolationColors(colours, positions, 2);
    brush.SetCenterPoint(PointF(5, 6));
    EXPECT_EQ(radial(brush).center(), QPointF(5, 6));
    EXPECT_EQ(radial(brush).focalPoint(), QPointF(5, 6));
    EXPECT_EQ(radial(brush).radius(), 20);
    EXPECT_EQ(radial(brush).stops(), twoStops);
}

// The picture is flipped once and then repeated as it stands. Mode 1 turns "rg|bw" into "gr|wb"
// and paints "grgr|wbwb"; mirroring every other tile would give "rggr|bwwb" instead. Mode 2 swaps
// the rows, mode 3 does both, and mode 4 leaves the picture alone.
TEST(GXTextureBrushTest, WrapModesTurnThePictureOnce)
{
    const struct {
        int mode;
        const char* rows;
    } cases[] = {
        { 0, "rgrg|bwbw" },
        { 1, "grgr|wbwb" },
        { 2, "bwbw|rgrg" },
        { 3, "wbwb|grgr" },
        { 4, "rgrg|bwbw" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const GXTextureBrush brush(quadrants(), eGXWrapMode(c.mode));
        EXPECT_EQ(textureRows(brush), c.rows);
    }
    // A null image pointer and a default-made image both end as NoBrush, so painting with them
    // draws nothing.
    const GXTextureBrush none(boost::shared_ptr<GXImage>(), GXWrapModeTile);
    EXPECT_EQ(none.GetRawBrush()->style(), Qt::NoBrush);
    const GXTextureBrush empty(boost::shared_ptr<GXImage>(new GXImage), GXWrapModeTileFlipXY);
    EXPECT_EQ(empty.GetRawBrush()->style(), Qt::NoBrush);
    GXTextureBrush copy(QBrush(Qt::red));
    EXPECT_EQ(copy.ResetTransform(), E_NOTIMPL);
}
