/*
 * Checks what an annotation draws around itself: selection frame and handles, icons, highlight,
 * link pulses and the progress spinner. Tests that care about pixels draw on a Canvas at a given
 * scale and measure the picture; the others draw into a Recorded and inspect the pens, brushes,
 * shapes and transforms of the paint calls. Icons come from a global provider that ProviderScope
 * replaces for the length of a scope. Time-dependent drawing is pinned by giving CAnnotationClock
 * a source, which has to be taken away again before the variables it refers to disappear.
 */
#include "CAnnotationBase.h"
#include "CAnnotationClock.h"
#include "GXGraphicsContext.h"
#include "GXMatrix.h"
#include "GXTestCanvas.h"
#include "IAnnotation4Graph2D.h"
#include "PixelHelpers.h"
#include "ProbeBoxes.h"
#include "RecordingPaintDevice.h"
#include "RecordingResource.h"
#include "Win32Time.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using mosaiq::test::countPixels;
using mosaiq::test::inkBounds;
using mosaiq::test::makeCanvas;
using mosaiq::test::PaintRecord;
using mosaiq::test::pixelMap;
using mosaiq::test::RecordingPaintDevice;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
// The colour of the handle outlines. Keeping just this colour lets a test measure a circle without
// the frame or the fill.
constexpr QRgb kOutline = 0xFF646464;

// Drawn without antialiasing; page units times the scale are pixels.
using Canvas = mosaiq::test::GXTestCanvas;

// Paints into a device that keeps a record of the calls instead of a picture. The records can be
// read while the painter is still open, so a test may look at them between drawing steps.
struct Recorded {
    Recorded()
        : painter(new QPainter(&device))
        , gc(new GXGraphicsContext(painter))
    {
    }
    QVector<PaintRecord> draws() const { return device.engine().draws(); }
    // The dashed pens used, in order.
    QVector<QColor> dashedColours() const
    {
        QVector<QColor> found;
        for (const PaintRecord& r : draws())
            if (r.pen.style() == Qt::DashLine)
                found.append(r.pen.color());
        return found;
    }
    // The order of these three members matters: the painter is built on the device and the context
    // on the painter. Members are destroyed in reverse, so the device outlives the painter that
    // paints on it.
    RecordingPaintDevice device { QSize(400, 400) };
    boost::shared_ptr<QPainter> painter;
    boost::shared_ptr<GXGraphicsContext> gc;
};

struct ProviderScope {
    ProviderScope()
        : provider(new RecordingResource)
    {
        pAnnotationResource_G = provider;
    }
    // Empties the global instead of restoring an earlier provider. When a second scope opens
    // inside a first, later icon calls go to the second, and the first gets none of them back.
    ~ProviderScope() { pAnnotationResource_G.reset(); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& call : provider->calls())
            found.push_back(call.name);
        return found;
    }
    boost::shared_ptr<RecordingResource> provider;
};

// A parent that is a 2-D graph.
class GraphBox : public TestBox {
public:
    // Hands out the plain base pointer, which is enough for code that asks whether the parent is a
    // graph but not for calling graph methods through it. The added reference belongs to the
    // caller, as COM requires.
    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        if (object && iid == UUID_IAnnotation4Graph2D) {
            *object = static_cast<IAnnotation4Base*>(this);
            AddRef();
            return S_OK;
        }
        return TestBox::QueryInterface(iid, object);
    }
};

// QRect::center() rounds to whole pixels, so the middle is worked out from the width. A circle
// with left 10 and width 15 has its centre at 17.5, where center() would give 17.
QPointF Centre(const QRect& r)
{
    return QPointF(r.left() + r.width() / 2.0, r.top() + r.height() / 2.0);
}

// The picture with every pixel of another colour made white.
QImage Only(QImage image, QRgb colour)
{
    // The image came in by value and setPixel detaches it from the caller's copy, so the same
    // picture can still be counted in full afterwards.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != colour)
                image.setPixel(x, y, kWhite);
    return image;
}

class HandleSizeTest : public testing::TestWithParam<float> { };

TEST_P(HandleSizeTest, HandlesKeepTheirScreenSize)
{
    // The rectangle is left, top, width and height, so its bottom-right corner is at (80, 70) in
    // page units and its top edge is centred on x = 50. Multiplying by s gives pixels, while the
    // handle sizes and offsets are added unscaled.
    const float s = GetParam();
    auto box = MakeBox();
    SetRect(*box, 20, 40, 60, 30);

    // The resize circle: 14 pixels across at every zoom, on the handle
    // point 3.5 pixels beyond the corner.
    {
        Canvas canvas(200, 200, s);
        // The scale is given to the canvas and again as the zoom. The drawing code has to divide
        // its pixel sizes by the zoom to cancel the canvas scale.
        box->DrawAnnotationSelectionStuff(canvas.gc, s, HITTEST_RESIZE, false);
        const QImage only = Only(canvas.finish(), kOutline);
        const QRect circle = inkBounds(only, kWhite);
        // A 14 pixel circle with a one pixel outline covers about 15 pixels. At scale 2 its centre
        // is expected near (163.5, 143.5).
        EXPECT_NEAR(circle.width(), 15, 1) << pixelMap(only, kWhite).toStdString();
        EXPECT_NEAR(circle.height(), 15, 1);
        EXPECT_NEAR(Centre(circle).x(), 80 * s + 3.5, 1);
        EXPECT_NEAR(Centre(circle).y(), 70 * s + 3.5, 1);
    }
    // The rotation circle: 16 pixels across, 16 pixels above the handle
    // rectangle.
    {
        Canvas canvas(200, 200, s);
        box->DrawAnnotationSelectionStuff(canvas.gc, s, HITTEST_ROTATE, false);
        const QImage only = Only(canvas.finish(), kOutline);
        const QRect circle = inkBounds(only, kWhite);
        EXPECT_NEAR(circle.width(), 17, 1) << pixelMap(only, kWhite).toStdString();
        EXPECT_NEAR(Centre(circle).x(), 50 * s, 1);
        // At scale 1 this is 40 - 3.5 - 16 = 20.5, at scale 2 it is 80 - 3.5 - 16 = 60.5.
        EXPECT_NEAR(Centre(circle).y(), 40 * s - 3.5 - 16, 1);
    }
}

// At scale 1 page units and pixels are the same, so a size left unscaled goes unnoticed there.
// Scale 2 tells them apart.
INSTANTIATE_TEST_SUITE_P(Scales, HandleSizeTest, testing::Values(1.0f, 2.0f));

// The colours follow two separate rules. A lock or the cloner property lowers the alpha from FF to
// 40. The hue is black while inactive, blue when active, and red when active with information, so
// "locked with information, active" gives 40FF0000.
TEST(SelectionDrawingTest, FrameColours)
{
    struct Case {
        const char* name;
        int locks;
        bool cloner;
        bool information;
        bool active;
        QRgb frame;
    } cases[] = {
        { "plain", 0, false, false, false, 0xFF000000 },
        { "plain, active", 0, false, false, true, 0xFF0000FF },
        { "locked", 1, false, false, false, 0x40000000 },
        { "locked, active", 1, false, false, true, 0x400000FF },
        { "cloner, active", 0, true, false, true, 0x400000FF },
        { "information", 0, false, true, false, 0xFF000000 },
        { "information, active", 0, false, true, true, 0xFFFF0000 },
        { "locked with information, active", 1, false, true, true, 0x40FF0000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = MakeBox();
        SetRect(*box, 20, 40, 60, 30);
        SetLong(*box, 5, c.locks);
        SetBool(*box, 6, c.cloner);
        SetBool(*box, 90, c.information);
        Recorded recorded;
        // A handle mask of 0 asks for no handles, leaving the frame to be judged.
        EXPECT_EQ(box->DrawAnnotationSelectionStuff(recorded.gc, 1, 0, c.active), S_OK);
        const QVector<QColor> dashed = recorded.dashedColours();
        ASSERT_FALSE(dashed.isEmpty());
        // The frame is the first dashed line drawn, so later dashed lines do not count. rgba() is
        // used because rgb() would drop the alpha that marks a lock.
        EXPECT_EQ(dashed[0].rgba(), c.frame) << std::hex << dashed[0].rgba();
    }
}

TEST(SelectionDrawingTest, NoHandlesForDisguisedObjectsAndChildrenOfGraphs)
{
    auto box = MakeBox<DisguisableBox>();
    SetRect(*box, 20, 40, 60, 30);
    // Every call draws into a fresh Recorded, so the counts do not add up. A circle may be
    // recorded as an ellipse or as a path, and both are counted.
    auto count = [&](IAnnotation4Base& object) {
        Recorded recorded;
        object.DrawAnnotationSelectionStuff(recorded.gc, 1, HITTEST_RESIZE | HITTEST_ROTATE, true);
        int ellipses = 0;
        for (const PaintRecord& r : recorded.draws())
            if (r.kind == PaintRecord::Ellipse || r.kind == PaintRecord::Path)
                ++ellipses;
        return ellipses;
    };
    EXPECT_EQ(count(*box), 4) << "fill and outline of both handles";
    box->SetDisguised(true);
    EXPECT_EQ(count(*box), 0);
    // The disguise is taken off first, so the drop from 4 to 2 below can come from the parent
    // alone.
    box->SetDisguised(false);

    CComPtr<IAnnotation4Base> graph;
    // Assigning to p takes over the reference the new object starts with. Going through the
    // CComPtr constructor would add another one and leak the box.
    graph.p = new GraphBox;
    box->SetAnnotationParent(graph);
    EXPECT_EQ(count(*box), 2) << "the resize handle only";
    // graph is declared after box and is therefore released first, so the link to it is cut before
    // that happens.
    box->SetAnnotationParent(CComPtr<IAnnotation4Base>());
}

TEST(SelectionDrawingTest, DrawingLeavesTheTransformAsItWas)
{
    auto box = MakeBox();
    SetRect(*box, 20, 40, 60, 30);
    box->put_Rotation(30, nullptr);
    SetText(*box, 9, L"http://orvan.example/");
    ProviderScope provider;
    Recorded recorded;
    // Starts from a shifted transform, so code that ended by resetting to identity instead of
    // restoring the old one would fail the comparison.
    recorded.gc->TranslateTransform(5, 7);
    const QTransform before = recorded.painter->transform();
    // A mask with every bit set asks for all handles at once, which takes the drawing through as
    // many branches as one call can reach.
    box->DrawAnnotationSelectionStuff(recorded.gc, 1, ~0ULL, true);
    box->DrawLink(recorded.gc, 1);
    box->DrawAnnotationHighlight(recorded.gc, 1);
    box->DoDrawAnnotationConnectionStuff(recorded.gc, 1, 0, true, true, false);
    box->DrawAnnotationLinkAnimation(recorded.gc, 1, 0);
    EXPECT_EQ(recorded.painter->transform(), before);
    // Everything was drawn turned.
    for (const PaintRecord& r : recorded.draws())
        EXPECT_NEAR(std::atan2(r.transform.m12(), r.transform.m11()) * 180 / M_PI, 30, 0.01);
}

TEST(SelectionDrawingTest, InteriorMatrixTurnsAndMirrorsIntoTheObjectsFrame)
{
    auto box = MakeBox();
    SetRect(*box, 0, 0, 100, 50);
    box->put_Rotation(90, nullptr);
    SetBool(*box, 50, true);
    Recorded recorded;
    // Goes in as an area of the canvas and comes back as the area of the object's own frame that
    // it covers. Width and height change places under the quarter turn, from 20 by 10 to 10 by 20.
    RectF rect(0, 0, 20, 10);
    box->ApplyInteriorDrawingMatrix(recorded.gc, &rect);
    // Turned back a quarter about (50, 25) the rectangle covers
    // (25, 55)..(35, 75); mirrored about x = 50 it is (65, 55)..(75, 75).
    EXPECT_NEAR(rect.X, 65, 1e-3);
    EXPECT_NEAR(rect.Y, 55, 1e-3);
    EXPECT_NEAR(rect.Width, 10, 1e-3);
    EXPECT_NEAR(rect.Height, 20, 1e-3);
    // The object's own left edge lands on its right edge, then turns down.
    const QPointF p = recorded.painter->transform().map(QPointF(0, 25));
    // The mirror takes (0, 25) to (100, 25), and the quarter turn about (50, 25) then takes that
    // to (50, 75). Turning before mirroring would end at (50, -25) taken across x = 50, which is a
    // different point.
    EXPECT_NEAR(p.x(), 50, 1e-3);
    EXPECT_NEAR(p.y(), 75, 1e-3);

    // A turned 3-D object draws its selection unturned.
    auto model = MakeBox(ANNOTATION_3D);
    SetRect(*model, 0, 0, 100, 50);
    model->put_Rotation(30, nullptr);
    Recorded plain;
    model->ApplySelectionDrawingMatrix(plain.gc);
    EXPECT_TRUE(plain.painter->transform().isIdentity());
    // The same context is used again. It was still at identity after the 3-D object, so the change
    // found below comes from this box.
    box->put_Rotation(30, nullptr);
    box->ApplySelectionDrawingMatrix(plain.gc);
    EXPECT_FALSE(plain.painter->transform().isIdentity());
}

TEST(SelectionDrawingTest, ButtonsCarryTheLockOrClonerMark)
{
    for (float s : { 1.0f, 2.0f }) {
        SCOPED_TRACE(s);
        ProviderScope provider;
        auto box = MakeBox();
        SetRect(*box, 20, 40, 60, 30);
        SetLong(*box, 5, 1);
        Canvas canvas(200, 200, s);
        box->DrawAnnotationSelectionStuff(canvas.gc, s, HITTEST_CONTEXTMENU, false);
        const QImage image = canvas.finish();
        // ASSERT is used because the pixel checks mean nothing if another icon was drawn.
        ASSERT_EQ(provider.names(), std::vector<std::string> { "DrawLockIcon" });
        // 16 pixels square at every zoom, centred on the top-right corner.
        EXPECT_EQ(countPixels(image, RecordingResource::IconColour), 256);
        EXPECT_EQ(inkBounds(Only(image, RecordingResource::IconColour), kWhite),
            QRect(int(80 * s) - 8, int(40 * s) - 8, 16, 16));
    }

    ProviderScope provider;
    auto cloner = MakeBox();
    SetRect(*cloner, 20, 40, 60, 30);
    SetBool(*cloner, 6, true);
    // Both marks apply to this object, and the cloner icon alone is drawn, so the cloner property
    // takes precedence over the lock.
    SetLong(*cloner, 5, 1);
    Recorded recorded;
    cloner->DrawAnnotationSelectionStuff(recorded.gc, 1, HITTEST_CONTEXTMENU, false);
    EXPECT_EQ(provider.names(), std::vector<std::string> { "DrawClonerIcon" });

    // Too small for the context button, and no mark on a plain object.
    ProviderScope second;
    auto plain = MakeBox();
    SetRect(*plain, 20, 40, 60, 30);
    plain->DrawAnnotationSelectionStuff(recorded.gc, 1, HITTEST_CONTEXTMENU, false);
    SetRect(*plain, 20, 40, 0, 0);
    plain->DrawAnnotationSelectionStuff(recorded.gc, 1, HITTEST_CONTEXTMENU, false);
    EXPECT_TRUE(second.names().empty());
}

TEST(SelectionDrawingTest, LinkAndSoundIconsSideBySide)
{
    for (float s : { 1.0f, 2.0f }) {
        SCOPED_TRACE(s);
        ProviderScope provider;
        auto box = MakeBox();
        SetRect(*box, 20, 40, 60, 30);
        SetText(*box, 9, L"page://3");
        SetText(*box, 12, L"sounds/bell.mp3");
        Canvas canvas(200, 200, s);
        box->DrawLink(canvas.gc, s);
        box->DrawSound(canvas.gc, s);
        const QImage image = canvas.finish();
        EXPECT_EQ(provider.names(), (std::vector<std::string> { "DrawPageLinkIcon", "DrawSoundIcon" }));
        // Two 18-pixel squares at the bottom-left corner.
        EXPECT_EQ(inkBounds(image, kWhite), QRect(int(20 * s), int(70 * s) - 18, 36, 18));
        EXPECT_EQ(countPixels(image, RecordingResource::IconColour), 36 * 18);
    }

    // A whole-object link draws no icon; its sound keeps the corner square.
    ProviderScope provider;
    auto box = MakeBox();
    SetRect(*box, 20, 40, 60, 30);
    SetText(*box, 9, L"http://orvan.example/");
    // Property 11 set to 1 makes the whole object the link. With no link icon to make room for,
    // the sound moves into the first square, at 70 - 18 = 52.
    SetLong(*box, 11, 1);
    SetText(*box, 12, L"sounds/bell.mp3");
    SetBool(*box, 90, true);
    Recorded recorded;
    box->DrawLink(recorded.gc, 1);
    box->DrawSound(recorded.gc, 1);
    box->DrawInformation(recorded.gc, 1);
    ASSERT_EQ(provider.names(), (std::vector<std::string> { "DrawSoundIcon", "DrawInformationIcon" }));
    EXPECT_EQ(provider.provider->calls()[0].rect, RectF(20, 52, 18, 18));
    // The information icon is given the same corner square, even though this object also has a
    // sound there.
    EXPECT_EQ(provider.provider->calls()[1].rect, RectF(20, 52, 18, 18));
}

// Relies on the global provider being empty, which holds because every ProviderScope clears it on
// the way out. The calls must still return S_OK and leave all 40000 pixels white.
TEST(SelectionDrawingTest, WithoutAProviderNoIconIsDrawn)
{
    auto box = MakeBox();
    SetRect(*box, 20, 40, 60, 30);
    SetText(*box, 9, L"http://orvan.example/");
    SetText(*box, 12, L"sounds/bell.mp3");
    SetLong(*box, 5, 1);
    Canvas canvas(200, 200);
    EXPECT_EQ(box->DrawLink(canvas.gc, 1), S_OK);
    EXPECT_EQ(box->DrawSound(canvas.gc, 1), S_OK);
    EXPECT_EQ(box->DrawObjectTag(canvas.gc, 1), S_OK);
    const QImage image = canvas.finish();
    EXPECT_EQ(countPixels(image, kWhite), 200 * 200);
}

TEST(SelectionDrawingTest, HighlightAndConnectionMarks)
{
    auto box = MakeBox();
    SetRect(*box, 100, 100, 60, 30);
    Recorded highlight;
    box->DrawAnnotationHighlight(highlight.gc, 2);
    QVector<QPair<qreal, QRgb>> pens;
    for (const PaintRecord& r : highlight.draws())
        pens.append({ r.pen.widthF(), r.pen.color().rgba() });
    // Three strokes of the same blue, from wide and faint to narrow and stronger: the alphas are
    // 30, 50 and 70. The order matters, since the narrow line has to end up on top.
    ASSERT_EQ(pens.size(), 3);
    EXPECT_EQ(pens[0], qMakePair(qreal(7), QRgb(0x1E0000FF)));
    EXPECT_EQ(pens[1], qMakePair(qreal(3), QRgb(0x320000FF)));
    EXPECT_EQ(pens[2], qMakePair(qreal(1), QRgb(0x460000FF)));

    Recorded connection;
    box->DoDrawAnnotationConnectionStuff(connection.gc, 2, 0, false, true, false);
    QVector<PaintRecord> fills;
    qreal width = 0;
    for (const PaintRecord& r : connection.draws()) {
        // Solid polygons are the triangles. Anything else with a pen counts as an outline, and
        // width keeps the value of the last one.
        if (r.kind == PaintRecord::Polygon && r.brush.style() == Qt::SolidPattern)
            fills.append(r);
        else if (r.pen.style() != Qt::NoPen)
            width = r.pen.widthF();
    }
    EXPECT_EQ(width, 4);
    ASSERT_EQ(fills.size(), 2);
    EXPECT_EQ(fills[0].brush.color().rgba(), QRgb(0x4D0080FF));
    // The unconnected handle is (56, 106 + 18 * 0.8 - 14, 28, 28): the
    // triangles start 3 to its right.
    const QPointF first = fills[0].points.value(0);
    // The right edge of the handle is 56 + 28 = 84, and 3 more gives 87. The top is 106 + 14.4 -
    // 14 = 106.4, and the first point lies 10 below it at 116.4.
    EXPECT_FLOAT_EQ(float(first.x()), 87);
    EXPECT_FLOAT_EQ(float(first.y()), 106 + 18 * 0.8f - 14 + 10);
}

TEST(SelectionDrawingTest, LinkAnimationPulsesOverTheIconThatLaunches)
{
    // A mode of 0 puts the launch on the corner icon, 1 on the whole object. The pulse goes to the
    // corner while either of the two is still there, and covers the object when both are 1. The
    // link icon is drawn in all three cases, unlike in DrawLink, which skips it for a whole-object
    // link.
    struct Case {
        const char* name;
        long linkMode;
        long soundMode;
        std::vector<std::string> calls;
        QRectF pulse;
    } cases[] = {
        { "corner link", 0, 0, { "DrawWebLinkIcon", "DrawSoundIcon" }, QRectF(20, 52, 18, 18) },
        { "whole-object link, corner sound", 1, 0, { "DrawWebLinkIcon", "DrawSoundIcon" },
            QRectF(20, 52, 18, 18) },
        { "both whole-object", 1, 1, { "DrawWebLinkIcon", "DrawSoundIcon" }, QRectF(20, 40, 60, 30) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProviderScope provider;
        auto box = MakeBox();
        SetRect(*box, 20, 40, 60, 30);
        SetText(*box, 9, L"http://orvan.example/");
        SetLong(*box, 11, c.linkMode);
        SetText(*box, 12, L"sounds/bell.mp3");
        SetLong(*box, 13, c.soundMode);
        Recorded recorded;
        // Long over: the pulse stands still on its rectangle.
        box->DrawAnnotationLinkAnimation(recorded.gc, 1, unsigned(GetTickCount()) - 10000);
        EXPECT_EQ(provider.names(), c.calls);
        QRectF green;
        for (const PaintRecord& r : recorded.draws())
            if (r.brush.style() == Qt::SolidPattern && r.brush.color().rgba() == 0x19008000u
                && !r.rects.isEmpty())
                green = r.rects[0];
        EXPECT_EQ(green, c.pulse);
    }
    // With neither link nor sound there is nothing to launch, so the call succeeds without
    // drawing.
    ProviderScope provider;
    auto silent = MakeBox();
    Recorded recorded;
    EXPECT_EQ(silent->DrawAnnotationLinkAnimation(recorded.gc, 1, 0), S_OK);
    EXPECT_TRUE(recorded.draws().isEmpty());
}

TEST(SelectionDrawingTest, FirstPulseClosesInThenFades)
{
    // At 0 the frame is 20 wider on each side, at 375 it is 10 wider, and by 1250 it sits on the
    // rectangle and the fill has appeared. At 2250 a third of the strength is left: 255 / 3 = 85
    // for the line, and 0x19 / 3, cut to 8, for the fill.
    struct Case {
        DWORD elapsed;
        QRectF frame;
        int fillAlpha; // -1: no fill
        int lineAlpha; // -1: nothing drawn
    } cases[] = {
        { 0, QRectF(30, 30, 60, 50), -1, 255 },
        { 375, QRectF(40, 40, 40, 30), -1, 255 },
        { 1250, QRectF(50, 50, 20, 10), 0x19, 255 },
        { 2250, QRectF(50, 50, 20, 10), 8, 85 },
        { 2501, QRectF(), -1, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        DWORD now = 10000 + c.elapsed;
        // The source reads now by reference, so it is removed right after drawing, before now goes
        // out of scope at the end of the pass.
        CAnnotationClock::SetTickSource([&now] { return now; });
        auto box = MakeBox();
        Recorded recorded;
        box->DrawAnimation1(recorded.gc, Color(0xFF008000u), 1, 10000, RectF(50, 50, 20, 10));
        CAnnotationClock::SetTickSource({});
        int fillAlpha = -1, lineAlpha = -1;
        QRectF frame;
        for (const PaintRecord& r : recorded.draws()) {
            if (r.brush.style() == Qt::SolidPattern)
                fillAlpha = r.brush.color().alpha();
            if (r.pen.style() != Qt::NoPen) {
                lineAlpha = r.pen.color().alpha();
                // The frame may be recorded as a rectangle or as a path, so its bounds are taken
                // from whichever was used.
                frame = r.kind == PaintRecord::Rects ? r.rects.value(0) : r.path.boundingRect();
            }
        }
        EXPECT_EQ(fillAlpha, c.fillAlpha);
        EXPECT_NEAR(lineAlpha, c.lineAlpha, 1);
        EXPECT_EQ(frame, c.frame);
    }
}

TEST(SelectionDrawingTest, TagIsDrawnOnTheSelectionRectangle)
{
    ProviderScope provider;
    auto box = MakeBox();
    SetRect(*box, 20, 40, 60, 30);
    box->put_Rotation(30, nullptr);
    Recorded recorded;
    box->DrawObjectTag(recorded.gc, 2);
    ASSERT_EQ(provider.names(), std::vector<std::string> { "DrawTag" });
    // The zoom of 2 and the turn of 30 degrees leave the rectangle given to the provider
    // unchanged: it stays in page units, and the turn is not part of it.
    EXPECT_EQ(provider.provider->calls()[0].rect, RectF(20, 40, 60, 30));
}

TEST(SelectionDrawingTest, SecondPulseDrawsItsRectangleUnwidenedBetweenPhases)
{
    // The figures fit a growth of 12 in 625 ms, rounded: 300 * 12 / 625 = 5.76 gives 6. The second
    // growth counts from 1250, so 1300 gives 50 * 12 / 625 = 0.96, rounded to 1. In between and
    // after 1875 the rectangle has its plain size.
    struct Case {
        DWORD elapsed;
        qreal grow;
    } cases[] = { { 0, 0 }, { 300, 6 }, { 624, 12 }, { 800, 0 }, { 1300, 1 }, { 1874, 12 }, { 1875, 0 },
        { 5000, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        DWORD now = 10000 + c.elapsed;
        CAnnotationClock::SetTickSource([&now] { return now; });
        auto box = MakeBox();
        Recorded recorded;
        box->DrawAnimation2(recorded.gc, Color(0xFF008000u), 1, 10000, RectF(50, 50, 20, 10));
        CAnnotationClock::SetTickSource({});
        QRectF fill;
        for (const PaintRecord& r : recorded.draws())
            if (r.brush.style() == Qt::SolidPattern && !r.rects.isEmpty())
                fill = r.rects[0];
        EXPECT_EQ(fill, QRectF(50 - c.grow, 50 - c.grow, 20 + 2 * c.grow, 10 + 2 * c.grow));
    }
}

// The spinner fits the square it is given, however small: nothing of it
// lands outside, and a square of the usual size shows it whole.
TEST(SelectionDrawingTest, SpinnerStaysInsideItsSquare)
{
    const struct {
        RectF square;
        int leastInk;
    } cases[] = {
        { RectF(20, 20, 3, 5), 0 },
        { RectF(20, 20, 10, 12), 10 },
        { RectF(20, 20, 28, 30), 60 },
        { RectF(20, 20, 40, 40), 60 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.square.Width);
        auto box = MakeBox();
        Canvas canvas(100, 100);
        box->DrawProgressIndicator(canvas.gc, c.square, 1, Color(0xFFFFFFFFu));
        const QImage picture = canvas.finish();
        const QRect square(int(c.square.X), int(c.square.Y), int(c.square.Width), int(c.square.Height));
        // Joining the ink with the square gives the square back just when no ink lies outside. A
        // blank picture passes too, which is why the amount of ink is checked separately.
        EXPECT_EQ(inkBounds(picture, kWhite).united(square), square);
        EXPECT_GE(mosaiq::test::countInk(picture, kWhite), c.leastInk);
    }
}

TEST(SelectionDrawingTest, SpinnerDarkestSpoke)
{
    // One turn takes a second, with the spoke rounded to the nearest: 512 * 12 / 1000 = 6.14 gives
    // 6, and 999 gives 11.99, which rounds to 12 and wraps to spoke 0.
    struct Case {
        unsigned int ms;
        int darkest;
    } cases[] = { { 0, 0 }, { 512, 6 }, { 999, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        CAnnotationClock::SetMillisecondSource([&c] { return c.ms; });
        auto box = MakeBox();
        Recorded recorded;
        box->DrawProgressIndicator(recorded.gc, RectF(0, 0, 40, 40), 1, Color(0xFFFFFFFFu));
        // Cleared before the ASSERT below, which returns from the test on failure and would
        // otherwise leave a source that refers to a dead case.
        CAnnotationClock::SetMillisecondSource({});

        QVector<PaintRecord> spokes;
        for (const PaintRecord& r : recorded.draws())
            if (r.pen.style() != Qt::NoPen && r.pen.widthF() == 2)
                spokes.append(r);
        ASSERT_EQ(spokes.size(), 12);
        int darkest = -1, lightest = -1;
        for (int i = 0; i < 12; ++i) {
            if (spokes[i].pen.color() == QColor(50, 50, 50))
                darkest = i;
            if (spokes[i].pen.color() == QColor(205, 205, 205))
                lightest = i;
        }
        EXPECT_EQ(darkest, c.darkest);
        // The lightest spoke is the one just before the darkest, with wrapping: 6 gives 5, and 0
        // gives 11.
        EXPECT_EQ(lightest, (c.darkest + 11) % 12);
        // Spoke i points at i * 30 + 120 degrees, about the middle of r.
        const PaintRecord& spoke = spokes[darkest];
        QPointF inner;
        if (spoke.kind == PaintRecord::Lines || spoke.kind == PaintRecord::Polygon)
            inner = spoke.transform.map(spoke.points.value(0));
        else
            inner = spoke.transform.map(spoke.path.pointAtPercent(0));
        const double angle = std::atan2(inner.y() - 20, inner.x() - 20) * 180 / M_PI;
        // atan2 answers between -180 and 180, so spoke 6 at 300 degrees is read as -60. remainder
        // folds the full turn away and leaves a difference of 0.
        EXPECT_NEAR(std::remainder(angle - (c.darkest * 30 + 120), 360), 0, 1);
    }
}

} // namespace
