/*
 * Checks the drawing of annotation selection frames, handles, buttons and the pulse animation,
 * along with the object that restores a context's transform. Two kinds of target serve the tests:
 * Recorded keeps the paint calls with their pen, brush and transform, for exact geometry, while
 * Canvas renders to an image whose pixels are read after finish(). Parameterised tests take their
 * expected values from case tables of scales, button states and elapsed times. Icon tests go
 * through the global pAnnotationResource_G, which ProviderScope fills and clears so that one
 * test's provider does not reach the next.
 */
#include "CAnnotationDrawingHelper.h"
#include "AnnotationHelpers.h"
#include "CMatrixRestore.h"
#include "GXGraphicsContext.h"
#include "GXMatrix.h"
#include "GXTestCanvas.h"
#include "PixelHelpers.h"
#include "RecordingPaintDevice.h"
#include "RecordingResource.h"
#include "Win32Time.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using mosaiq::test::countPixels;
using mosaiq::test::inkBounds;
using mosaiq::test::makeCanvas;
using mosaiq::test::PaintRecord;
using mosaiq::test::pixelAt;
using mosaiq::test::pixelMap;
using mosaiq::test::RecordingPaintDevice;

namespace {

// White is the canvas background, so inkBounds measures whatever differs from it; black marks the
// arrow in the button tests.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// Drawn without antialiasing.
using Canvas = mosaiq::test::GXTestCanvas;

// A context on the recording device.
struct Recorded {
    Recorded()
        : painter(new QPainter(&device))
        , gc(new GXGraphicsContext(painter))
    {
    }
    QVector<PaintRecord> draws() const { return device.engine().draws(); }
    QVector<PaintRecord> ofKind(PaintRecord::Kind kind) const
    {
        QVector<PaintRecord> found;
        for (const PaintRecord& r : draws())
            if (r.kind == kind)
                found.append(r);
        return found;
    }
    // Declaration order matters: the device must exist before the painter opens on it, and the
    // painter before the context that wraps it. Destruction runs in reverse, because a QPainter
    // must not outlive its paint device.
    RecordingPaintDevice device { QSize(400, 400) };
    boost::shared_ptr<QPainter> painter;
    boost::shared_ptr<GXGraphicsContext> gc;
};

// Places a provider for one test and removes it after.
struct ProviderScope {
    explicit ProviderScope(const boost::shared_ptr<RecordingResource>& provider)
    {
        pAnnotationResource_G = provider;
    }
    // Clears the global instead of putting an earlier provider back, so scopes must not be nested.
    ~ProviderScope() { pAnnotationResource_G.reset(); }
};

// Compares red, green and blue separately and ignores alpha. A difference equal to the tolerance
// still passes: with 12, a red of 188 to 212 matches 200.
bool near(QRgb actual, QRgb expected, int tolerance)
{
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance
        && std::abs(qGreen(actual) - qGreen(expected)) <= tolerance
        && std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

} // namespace

TEST(DrawContextButtonTest, FaceAndBevelByPixels)
{
    // Base colour 200/150/100: dark tone 120/90/60, half 100/75/50, third
    // 66/50/33.
    Canvas canvas(100, 100);
    // Size 16 at (10, 10) covers pixels 10 to 26 inclusive: outer edges at 10 and 26, inner edges
    // at 11 and 25, the face from 12 to 24. Row or column 18 is the middle, clear of the corners
    // where edges meet.
    DrawContextButton(canvas.gc, Color(200, 150, 100), PointF(10, 10), 16, false);
    const QImage image = canvas.finish();

    EXPECT_EQ(qRgb(120, 90, 60), pixelAt(image, 10, 18)) << "outer left";
    EXPECT_EQ(qRgb(120, 90, 60), pixelAt(image, 18, 10)) << "outer top";
    EXPECT_EQ(kWhite, pixelAt(image, 11, 18)) << "inner left";
    EXPECT_EQ(kWhite, pixelAt(image, 18, 11)) << "inner top";
    EXPECT_EQ(qRgb(100, 75, 50), pixelAt(image, 25, 18)) << "inner right";
    EXPECT_EQ(qRgb(100, 75, 50), pixelAt(image, 18, 25)) << "inner bottom";
    EXPECT_EQ(qRgb(66, 50, 33), pixelAt(image, 26, 18)) << "outer right";
    EXPECT_EQ(qRgb(66, 50, 33), pixelAt(image, 18, 26)) << "outer bottom";

    // The face runs from the colour at its top to the dark tone at its
    // bottom.
    EXPECT_TRUE(near(pixelAt(image, 18, 12), qRgb(200, 150, 100), 12)) << std::hex << pixelAt(image, 18, 12);
    EXPECT_TRUE(near(pixelAt(image, 18, 24), qRgb(120, 90, 60), 12)) << std::hex << pixelAt(image, 18, 24);
    // The two checks above allow 12 per channel, as a sampled gradient row need not hit an end
    // colour exactly. This one pins the direction of the shading between them.
    EXPECT_GT(qRed(pixelAt(image, 18, 15)), qRed(pixelAt(image, 18, 21)));

    EXPECT_EQ(0, countPixels(image, kBlack)) << pixelMap(image, kWhite).toStdString();
    // The white inner edges count as background here, but the outer edges enclose them, so the
    // bounds still span 10 to 26, which is 17 pixels.
    EXPECT_EQ(QRect(10, 10, 17, 17), inkBounds(image, kWhite));
}

TEST(DrawContextButtonTest, ArrowApexBelowTheCentreAndBaseEightWide)
{
    Recorded recorded;
    DrawContextButton(recorded.gc, Color(200, 150, 100), PointF(10, 10), 16, true);
    // The bevel's lines reach Qt as polygons too; the arrow is the only
    // black fill.
    QVector<PaintRecord> polygons;
    for (const PaintRecord& r : recorded.ofKind(PaintRecord::Polygon))
        if (r.brush.style() == Qt::SolidPattern && r.brush.color() == QColor(Qt::black))
            polygons.append(r);
    // Stops the test on a wrong count, since polygons[0] is read next. The points must also come
    // in this order: apex, right end of the base, left end.
    ASSERT_EQ(1, polygons.size());
    // Centre (18, 18): apex (18, 21), base from 14 to 22 at y 16.
    EXPECT_EQ(QPolygonF({ QPointF(18, 21), QPointF(22, 16), QPointF(14, 16) }), polygons[0].points);

    Canvas canvas(100, 100);
    DrawContextButton(canvas.gc, Color(200, 150, 100), PointF(10, 10), 16, true);
    const QImage image = canvas.finish();
    // A lower limit instead of an exact count, because which edge pixels a polygon fill covers is
    // up to the rasteriser. The pixel at (18, 22) lies one row below the apex and must stay clear.
    EXPECT_GT(countPixels(image, kBlack), 10);
    EXPECT_EQ(kBlack, pixelAt(image, 18, 17));
    EXPECT_NE(kBlack, pixelAt(image, 18, 22));
}

TEST(AnnotationDrawingHelperTest, RectangleAdjustmentsAndHandles)
{
    RectF rect(10, 20, 100, 50);
    // The outset is 3.5 / scale on each side: at scale 2 that is 1.75, so x goes from 10 to 8.25
    // and the width from 100 to 100 + 2 * 1.75 = 103.5. The second call must undo it exactly.
    CAnnotationDrawingHelper::AdjustSelectionRectToResizeHandleRect(rect, 2);
    EXPECT_EQ(RectF(8.25f, 18.25f, 103.5f, 53.5f), rect);
    CAnnotationDrawingHelper::AdjustResizeHandleRectToSelectionRect(rect, 2);
    EXPECT_EQ(RectF(10, 20, 100, 50), rect);
    EXPECT_EQ(PointF(60, 45), CAnnotationDrawingHelper::GetRectFCenter(rect));

    PointF resize, rotate;
    RectF frame;
    // At scale 1 the resize point is 3.5 beyond the corner (110, 70). The rotation point is on the
    // vertical centre line, 16 above the outset top: 20 - 3.5 - 16 = 0.5. The frame comes back
    // without the outset.
    CAnnotationDrawingHelper::MakeResizeHandles(rect, 1, resize, frame, rotate);
    EXPECT_EQ(PointF(113.5f, 73.5f), resize);
    EXPECT_EQ(rect, frame);
    EXPECT_EQ(PointF(60, 0.5f), rotate);
}

namespace {

// One row of expectations for the selection handles. The circles are bounding rectangles in the
// context's own units, so they shrink as the scale grows; rotateFill depends on the active flag.
struct SelectionCase {
    float scale;
    bool active;
    RectF resizeCircle;
    RectF rotateCircle;
    QRgb rotateFill;
};

class SelectionTest : public ::testing::TestWithParam<SelectionCase> { };

// Fills and outlines of ellipses, by their bounding rectangles.
QVector<PaintRecord> ellipses(const Recorded& recorded)
{
    // An ellipse may be recorded as an Ellipse or as a Path, so both kinds are accepted. Paint
    // order is kept, and the test relies on it when it indexes the result.
    QVector<PaintRecord> found;
    for (const PaintRecord& r : recorded.draws())
        if (r.kind == PaintRecord::Ellipse || r.kind == PaintRecord::Path)
            found.append(r);
    return found;
}

QRectF boundsOf(const PaintRecord& r)
{
    // value(0) yields an empty rectangle when the record holds none, so a malformed record fails
    // the comparison instead of reading out of range.
    return r.kind == PaintRecord::Ellipse ? r.rects.value(0) : r.path.boundingRect();
}

} // namespace

TEST_P(SelectionTest, HandlesAtTheirScaledSizes)
{
    const SelectionCase& c = GetParam();
    Recorded recorded;
    CAnnotationDrawingHelper::DrawAnnotationSelectionStuff(RectF(50, 50, 100, 60), 0, recorded.gc, c.scale,
        HITTEST_RESIZE | HITTEST_ROTATE, c.active, true, true, false, false, nullptr, nullptr);

    const QVector<PaintRecord> circles = ellipses(recorded);
    // The resize circle comes first, then the rotation circle: indexes 0 and 1 are the fill and
    // outline of the former, 2 and 3 those of the latter.
    ASSERT_EQ(4, circles.size());
    // Fill then outline of each circle.
    EXPECT_EQ(QRectF(c.resizeCircle.X, c.resizeCircle.Y, c.resizeCircle.Width, c.resizeCircle.Height),
        boundsOf(circles[0]));
    EXPECT_EQ(QColor(Qt::white), circles[0].brush.color());
    EXPECT_EQ(Qt::NoBrush, circles[1].brush.style());
    // A width of 1 / scale makes the outline one pixel wide once the page is drawn at that scale;
    // at scale 2 the pen is 0.5.
    EXPECT_FLOAT_EQ(1.0f / c.scale, float(circles[1].pen.widthF()));
    EXPECT_EQ(QRectF(c.rotateCircle.X, c.rotateCircle.Y, c.rotateCircle.Width, c.rotateCircle.Height),
        boundsOf(circles[2]));
    EXPECT_EQ(c.rotateFill, circles[2].brush.color().rgba());

    // The dashed frame, blue when active, 1 / scale wide.
    bool sawFrame = false;
    for (const PaintRecord& r : recorded.draws()) {
        // Dashed records of kind Lines are passed over, so the frame has to arrive as another
        // kind. Without sawFrame the test would pass when no record matched, as the checks inside
        // would not run.
        if (r.pen.style() == Qt::DashLine && r.kind != PaintRecord::Lines) {
            sawFrame = true;
            EXPECT_EQ(c.active ? QColor(Qt::blue) : QColor(Qt::black), r.pen.color());
            EXPECT_FLOAT_EQ(1.0f / c.scale, float(r.pen.widthF()));
        }
    }
    EXPECT_TRUE(sawFrame);
}

// The sizes follow from the scale: the resize circle is 14 / scale wide, the rotation circle 16 /
// scale, and the rotation centre is 16 / scale above the handle rectangle. At scale 2 that gives
// 48.25 - 8 = 40.25 for the centre and 40.25 - 4 = 36.25 for the circle's top.
INSTANTIATE_TEST_SUITE_P(Scales, SelectionTest,
    ::testing::Values(
        // Handle rectangle (46.5, 46.5, 107, 67): resize centre (153.5,
        // 113.5), rotation centre (100, 30.5).
        SelectionCase { 1, false, RectF(146.5f, 106.5f, 14, 14), RectF(92, 22.5f, 16, 16), 0xFFD3D3D3 },
        // Handle rectangle (48.25, 48.25, 103.5, 63.5): resize centre
        // (151.75, 111.75), rotation centre (100, 40.25).
        SelectionCase { 2, true, RectF(148.25f, 108.25f, 7, 7), RectF(96, 36.25f, 8, 8), 0xFF008000 }));

TEST(AnnotationDrawingHelperTest, NoHandlesDrawOnlyTheDashedFrame)
{
    Recorded recorded;
    PointF menu(10, 10);
    // The mask is 0, so even the menu position passed here must not produce a button.
    CAnnotationDrawingHelper::DrawAnnotationSelectionStuff(
        RectF(50, 50, 100, 60), 30, recorded.gc, 1, 0, true, true, true, true, true, &menu, nullptr);
    const QVector<PaintRecord> draws = recorded.draws();
    ASSERT_EQ(1, draws.size());
    EXPECT_EQ(Qt::DashLine, draws[0].pen.style());
}

TEST(AnnotationDrawingHelperTest, RotatesAboutTheCentreAndRestoresTheTransform)
{
    Recorded recorded;
    // A page translation that is not the identity shows that the earlier transform is put back,
    // not merely reset.
    recorded.gc->TranslateTransform(5, 7);
    const QTransform before = recorded.painter->worldTransform();
    CAnnotationDrawingHelper::DrawAnnotationSelectionStuff(
        RectF(50, 50, 100, 60), 90, recorded.gc, 1, 0, false, true, true, false, false, nullptr, nullptr);
    EXPECT_EQ(before, recorded.painter->worldTransform());

    const QVector<PaintRecord> draws = recorded.draws();
    ASSERT_EQ(1, draws.size());
    // The centre (100, 80) stays put; the frame's top-left corner (50, 50)
    // turns to (130, 30) before the page translation.
    const QPointF centre = draws[0].transform.map(QPointF(100, 80));
    EXPECT_NEAR(105, centre.x(), 1e-3);
    EXPECT_NEAR(87, centre.y(), 1e-3);
    // Relative to the centre the corner is (-50, -30); a quarter turn clockwise with y pointing
    // down makes it (30, -50), hence (130, 30). The page offset (5, 7) is added last, giving (135,
    // 37).
    const QPointF corner = draws[0].transform.map(QPointF(50, 50));
    EXPECT_NEAR(135, corner.x(), 1e-3);
    EXPECT_NEAR(37, corner.y(), 1e-3);
}

TEST(AnnotationDrawingHelperTest, SecondButtonWhateverTheMaskMenuButtonOnlyWithIt)
{
    PointF menu(30, 30);
    PointF second(60, 30);
    {
        Recorded recorded;
        CAnnotationDrawingHelper::DrawAnnotationSelectionStuff(
            RectF(50, 50, 100, 60), 0, recorded.gc, 1, 0, false, true, true, false, false, &menu, nullptr);
        // One record is the dashed frame alone, so a count above 1 in the blocks below means that
        // a button was drawn.
        EXPECT_EQ(1, recorded.draws().size()) << "menu button without the mask";
    }
    {
        Recorded recorded;
        CAnnotationDrawingHelper::DrawAnnotationSelectionStuff(
            RectF(50, 50, 100, 60), 0, recorded.gc, 1, 0, false, true, true, false, false, nullptr, &second);
        EXPECT_GT(recorded.draws().size(), 1) << "second button without the mask";
    }
    {
        Recorded recorded;
        CAnnotationDrawingHelper::DrawAnnotationSelectionStuff(RectF(50, 50, 100, 60), 0, recorded.gc, 1,
            HITTEST_CONTEXTMENU, false, true, true, false, false, &menu, nullptr);
        EXPECT_GT(recorded.draws().size(), 1) << "menu button with the mask";
    }
}

TEST(AnnotationDrawingHelperTest, ButtonsInScreenPixelsAtTheirPositions)
{
    // At scale 2 a menu button at (20, 20) is centred on screen pixel
    // (40, 40); a second button has its left edge there.
    {
        Canvas canvas(100, 100);
        // The context is scaled and the same factor is passed in, as a caller drawing a zoomed
        // page would do. The ink stays 17 pixels wide instead of doubling, and 20 * 2 - 8 = 32
        // gives its left edge.
        canvas.gc->ScaleTransform(2, 2);
        CAnnotationDrawingHelper::DrawButton(canvas.gc, 2, PointF(20, 20), false, false, false);
        EXPECT_EQ(QRect(32, 32, 17, 17), inkBounds(canvas.finish(), kWhite));
    }
    {
        Canvas canvas(100, 100);
        canvas.gc->ScaleTransform(2, 2);
        CAnnotationDrawingHelper::DrawButton(canvas.gc, 2, PointF(20, 20), true, false, false);
        const QImage image = canvas.finish();
        // Only the horizontal placement differs from the menu button: x starts at 40 instead of
        // 32, while y remains centred at 32.
        EXPECT_EQ(QRect(40, 32, 17, 17), inkBounds(image, kWhite));
        EXPECT_EQ(0, countPixels(image, kBlack)) << "the second button has no arrow";
    }
}

TEST(AnnotationDrawingHelperTest, NoButtonOnlyWhenBothCoordinatesSayIt)
{
    // Recorded calls are used because a button at x = -9999.9 falls outside an image, where
    // drawing it and skipping it would look the same.
    Recorded none;
    CAnnotationDrawingHelper::DrawButton(none.gc, 1, PointF(-9999.9f, -9999.9f), false, false, false);
    EXPECT_TRUE(none.draws().isEmpty());

    Recorded half;
    CAnnotationDrawingHelper::DrawButton(half.gc, 1, PointF(-9999.9f, 0), false, false, false);
    EXPECT_FALSE(half.draws().isEmpty());
}

namespace {

// The flags describe the annotation and whether a provider is installed. A null icon means that
// the provider must not be called, which does not imply an arrow.
struct IconCase {
    const char* name;
    bool provider;
    bool cloner;
    bool locked;
    const char* icon; // expected call, or null
    bool arrow;
};

class ButtonIconTest : public ::testing::TestWithParam<IconCase> { };

} // namespace

TEST_P(ButtonIconTest, IconFromTheProviderArrowOnlyForPlainObjects)
{
    const IconCase& c = GetParam();
    // Created even for the cases without a provider, so that the checks below can confirm that it
    // received no calls.
    auto provider = boost::make_shared<RecordingResource>();
    ProviderScope scope(c.provider ? provider : boost::shared_ptr<RecordingResource>());

    Canvas canvas(100, 100);
    CAnnotationDrawingHelper::DrawButton(canvas.gc, 1, PointF(30, 30), false, c.cloner, c.locked);
    const QImage image = canvas.finish();

    if (c.icon) {
        // The icon gets the 16 by 16 square centred on the button position: 30 - 8 = 22.
        ASSERT_EQ(1u, provider->calls().size());
        EXPECT_EQ(c.icon, provider->calls()[0].name);
        EXPECT_EQ(RectF(22, 22, 16, 16), provider->calls()[0].rect);
        EXPECT_EQ(RecordingResource::IconColour, pixelAt(image, 30, 30));
    } else {
        EXPECT_TRUE(provider->calls().empty());
        EXPECT_EQ(0, countPixels(image, RecordingResource::IconColour));
    }
    EXPECT_EQ(c.arrow, countPixels(image, kBlack) > 0);
}

// When both flags are set the cloner icon wins over the lock. Without a provider a cloner or
// locked object shows neither icon nor arrow, so a missing icon does not fall back to the arrow.
// The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Objects, ButtonIconTest,
    ::testing::Values(IconCase { "plain", true, false, false, nullptr, true },
        IconCase { "cloner", true, true, false, "DrawClonerIcon", false },
        IconCase { "locked", true, false, true, "DrawLockIcon", false },
        IconCase { "lockedCloner", true, true, true, "DrawClonerIcon", false },
        IconCase { "clonerWithoutProvider", false, true, false, nullptr, false },
        IconCase { "lockedWithoutProvider", false, false, true, nullptr, false }),
    [](const ::testing::TestParamInfo<IconCase>& info) { return std::string(info.param.name); });

TEST(AnnotationDrawingHelperTest, SecondButtonGetsNoIcon)
{
    auto provider = boost::make_shared<RecordingResource>();
    ProviderScope scope(provider);
    Canvas canvas(100, 100);
    // Both flags are set with a provider in place, so a call could be held back only by this being
    // the second button.
    CAnnotationDrawingHelper::DrawButton(canvas.gc, 1, PointF(30, 30), true, true, true);
    EXPECT_TRUE(provider->calls().empty());
}

namespace {

// Elapsed time is in milliseconds, and grow is the number of pixels added on each side of the
// rectangle.
struct PulseCase {
    unsigned elapsed;
    int grow;
};

class PulseTest : public ::testing::TestWithParam<PulseCase> { };

// The ink of the pulse around (40, 40, 20, 20): the fill plus the outline
// one pixel out on the near sides.
QRect pulseExtent(int grow)
{
    // With grow 0 the ink is 39 to 60, 22 pixels; with grow 12 it starts at 40 - 12 - 1 = 27 and
    // is 20 + 24 + 2 = 46 wide.
    return QRect(40 - grow - 1, 40 - grow - 1, 20 + 2 * grow + 2, 20 + 2 * grow + 2);
}

} // namespace

TEST_P(PulseTest, GrowsAndShrinksTwice)
{
    const PulseCase& c = GetParam();
    Canvas canvas(100, 100);
    EXPECT_EQ(0,
        CAnnotationDrawingHelper::DrawAnimationFrame(
            canvas.gc, Color(0xFFFF0000), 1, c.elapsed, RectF(40, 40, 20, 20)));
    const QImage image = canvas.finish();
    EXPECT_EQ(pulseExtent(c.grow), inkBounds(image, kWhite)) << c.elapsed;
    // A faint fill inside a full outline.
    const QRgb inside = pixelAt(image, 50, 50);
    EXPECT_NE(kWhite, inside);
    // Pure red has no green and white has 255, so a green above 200 means that the red covers less
    // than about 22 percent.
    EXPECT_GT(qGreen(inside), 200);
    EXPECT_EQ(0xFFFF0000, pixelAt(image, 40 - c.grow - 1, 50));
}

// A pulse lasts 1250 ms with its peak at 625, and two of them end at 2500. The rows sit on both
// sides of these turning points; the largest unsigned value checks that a time far past the end
// adds no growth.
INSTANTIATE_TEST_SUITE_P(Phases, PulseTest,
    ::testing::Values(PulseCase { 0, 0 }, PulseCase { 624, 12 }, PulseCase { 625, 12 }, PulseCase { 1250, 0 },
        PulseCase { 1874, 12 }, PulseCase { 1875, 12 }, PulseCase { 2499, 0 }, PulseCase { 2500, 0 },
        PulseCase { 0xFFFFFFFFu, 0 }));

TEST(AnnotationDrawingHelperTest, PulseFromTheTickCounter)
{
    // Long over, and started in the future: both the plain rectangle.
    for (unsigned start : { unsigned(GetTickCount()) - 10000u, unsigned(GetTickCount()) + 100000u }) {
        Canvas canvas(100, 100);
        EXPECT_EQ(0,
            CAnnotationDrawingHelper::DrawAnimation(
                canvas.gc, Color(0xFFFF0000), 1, start, RectF(40, 40, 20, 20)));
        EXPECT_EQ(pulseExtent(0), inkBounds(canvas.finish(), kWhite)) << start;
    }
}

TEST(CMatrixRestoreTest, PutsTheTakenTransformBackOnEveryWayOut)
{
    Recorded recorded;
    recorded.gc->TranslateTransform(5, 7);
    const QTransform page = recorded.painter->worldTransform();
    {
        // The transform is taken at construction and put back when the block ends, undoing both
        // the rotation and the scaling.
        CMatrixRestore restore(recorded.gc);
        recorded.gc->RotateTransform(30);
        recorded.gc->ScaleTransform(2, 3);
    }
    EXPECT_EQ(page, recorded.painter->worldTransform());

    // A matrix taken by the caller is the one put back.
    boost::shared_ptr<GXMatrix> taken(new GXMatrix);
    recorded.gc->GetTransform(taken);
    recorded.gc->TranslateTransform(100, 100);
    {
        // The context is at (105, 107) by now, so a guard that took the current transform itself
        // would leave it there. Getting (5, 7) back shows that the passed matrix is used.
        CMatrixRestore restore(recorded.gc, taken);
    }
    EXPECT_EQ(page, recorded.painter->worldTransform());

    // DrawButton scales the surface for its pixels and restores it.
    CAnnotationDrawingHelper::DrawButton(recorded.gc, 4, PointF(10, 10), false, false, false);
    EXPECT_EQ(page, recorded.painter->worldTransform());
}
