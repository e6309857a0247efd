/*
 * Draws a connector between two boxes and checks the result in two ways: as paint calls kept by a
 * recording device and as pixels on a small canvas. The expected numbers rest on one layout, where
 * the attachment points (100, 25) and (200, 25) have their midpoint at (150, 25). The disconnect
 * button comes from the provider in the global pAnnotationResource_G, which a test fills for its
 * scope or leaves empty. A recording is closed before it is read. The last test checks where, and
 * for which mask bits, the button is hit.
 */
#include "GXTestCanvas.h"
#include "GraphTestObjects.h"
#include "PixelHelpers.h"
#include "RecordingPaintDevice.h"
#include "RecordingResource.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

using mosaiq::test::PaintRecord;

// A connector between two boxes side by side, wedges around (150, 25).
struct DrawnPair {
    DrawnPair()
        : source(new TestEndPoint(ANNOTATION_EQUATION))
        , sink(new TestEndPoint)
        , connector(new CoAnnotationConnection(nullptr))
    {
        source->SetBox(0, 0, 100, 50);
        sink->SetBox(200, 0, 100, 50);
        connector->Connect(source, sink);
    }
    // Runs before the members release their references. Connected ends and connector hold each
    // other, so releasing alone would leave them alive.
    ~DrawnPair() { connector->Disconnect(); }
    Owned<TestEndPoint> source;
    Owned<TestEndPoint> sink;
    Owned<CoAnnotationConnection> connector;
};

// Paints into a recording device for the scope.
struct RecordedPaint {
    RecordedPaint()
        : painter(new QPainter(&device))
        , gc(new GXGraphicsContext(painter))
    {
    }
    QVector<PaintRecord> draws()
    {
        // Painting ends when the painter's last owner lets go, so the context built on it goes
        // first. Afterwards gc is null, so all drawing has to be done before this call.
        gc.reset();
        painter.reset();
        return device.engine().draws();
    }
    // Declared first so that it exists when the painter is opened on it and outlives that painter
    // on destruction.
    mosaiq::test::RecordingPaintDevice device { QSize(400, 200) };
    boost::shared_ptr<QPainter> painter;
    boost::shared_ptr<GXGraphicsContext> gc;
};

struct ResourceScope {
    ResourceScope()
        : provider(new RecordingResource)
    {
        pAnnotationResource_G = provider;
    }
    // Leaves the global empty instead of restoring an earlier provider, so these scopes must not
    // be nested.
    ~ResourceScope() { pAnnotationResource_G.reset(); }
    boost::shared_ptr<RecordingResource> provider;
};

// Keeps the paint order, by which the first test tells the source's wedge from the sink's.
QVector<PaintRecord> Filled(const QVector<PaintRecord>& draws)
{
    QVector<PaintRecord> fills;
    for (const PaintRecord& r : draws)
        if (r.kind == PaintRecord::Polygon && r.brush.style() == Qt::SolidPattern)
            fills.append(r);
    return fills;
}

} // namespace

TEST(ConnectorDrawingTest, AnEnabledConnectorFillsTwoWedgesAndAsksForItsButton)
{
    ResourceScope resources;
    DrawnPair pair;
    pair.connector->Enable();
    RecordedPaint paint;
    EXPECT_EQ(S_OK, pair.connector->DrawAnnotationConnectionStuff(paint.gc, 1, 0, false, false, false));
    const QVector<PaintRecord> fills = Filled(paint.draws());
    ASSERT_EQ(2, fills.size());
    for (int i = 0; i < 2; ++i) {
        // Read as ARGB, the alpha 0x4D is 77 of 255, so a wedge is about 30 percent opaque.
        EXPECT_EQ(QRgb(0x4D0080FF), fills[i].brush.color().rgba());
        ASSERT_EQ(3, fills[i].points.size());
        EXPECT_EQ(QPointF(150, 25), fills[i].points[2]);
    }
    // Each wedge starts at its own box's attachment point, x = 100 or x = 200, and has its tip,
    // the third point, at the midpoint.
    EXPECT_NEAR(100, fills[0].points[0].x(), 1e-3);
    EXPECT_NEAR(200, fills[1].points[0].x(), 1e-3);
    ASSERT_EQ(1u, resources.provider->calls().size());
    EXPECT_EQ("DrawDisconnectButton", resources.provider->calls()[0].name);
    // A 24 by 24 square centred on the midpoint: 150 - 12 = 138 and 25 - 12 = 13.
    EXPECT_EQ(RectF(138, 13, 24, 24), resources.provider->calls()[0].rect);

    // In pixels: the button's colour at the meeting point, wedge ink beside
    // it, nothing beyond the ticks.
    mosaiq::test::GXTestCanvas canvas(320, 60);
    pair.connector->DrawAnnotationConnectionStuff(canvas.gc, 1, 0, false, false, false);
    const QImage image = canvas.finish();
    EXPECT_EQ(RecordingResource::IconColour, mosaiq::test::pixelAt(image, 150, 25));
    // Ten pixels from the box the wedge is still about 13 high, while the button begins at x =
    // 138, so the ink here is the wedge's.
    EXPECT_NE(QRgb(0xFFFFFFFF), mosaiq::test::pixelAt(image, 110, 25));
    EXPECT_NE(QRgb(0xFFFFFFFF), mosaiq::test::pixelAt(image, 190, 25));
    // The width comes from the wedges, 100 to 200. The height comes from the button, 13 to 37, as
    // the 16 long ticks reach from y = 17 to 33.
    EXPECT_EQ(QRect(100, 13, 100, 24), mosaiq::test::inkBounds(image, 0xFFFFFFFF));
}

TEST(ConnectorDrawingTest, WhatIsDrawnDependsOnEnabledAndCreating)
{
    struct Case {
        const char* name;
        bool enabled;
        bool creating;
        bool viaDrawAnnotation;
        int wedges;
        int squares;
        size_t buttons;
    };
    // DrawAnnotation paints the connector during creation and paints nothing for one that is
    // merely enabled. The button needs the enabled state even while creating, hence the last two
    // rows differ in it alone.
    const Case cases[] = {
        { "disabled", false, false, false, 0, 0, 0 },
        { "disabled object", false, false, true, 0, 0, 0 },
        { "enabled object", true, false, true, 0, 0, 0 },
        { "creating", false, true, true, 2, 1, 0 },
        { "creating, enabled", true, true, true, 2, 1, 1 },
    };
    for (const Case& c : cases) {
        // Made anew for each case, so the number of provider calls belongs to that case.
        ResourceScope resources;
        DrawnPair pair;
        if (c.enabled)
            pair.connector->Enable();
        if (c.creating)
            pair.connector->OnCreateButtonDown(IAnnotation4Base::Context(), 250, 25, 0, 1);
        RecordedPaint paint;
        if (c.viaDrawAnnotation)
            EXPECT_EQ(S_OK, pair.connector->DrawAnnotation(paint.gc, RectF(0, 0, 400, 200), false, 1));
        else
            EXPECT_EQ(
                S_OK, pair.connector->DrawAnnotationConnectionStuff(paint.gc, 1, 0, false, false, false));
        int wedges = 0;
        int squares = 0;
        for (const PaintRecord& r : paint.draws()) {
            // A wedge is a solid polygon in the connector colour, a square an outline in the same
            // colour with a pen 4 wide. A record that fits both counts as a wedge.
            if (r.kind == PaintRecord::Polygon && r.brush.style() == Qt::SolidPattern
                && r.brush.color().rgba() == 0x4D0080FF)
                ++wedges;
            else if (r.pen.style() != Qt::NoPen && r.pen.color().rgba() == 0x4D0080FF && r.pen.widthF() == 4)
                ++squares;
        }
        EXPECT_EQ(c.wedges, wedges) << c.name;
        EXPECT_EQ(c.squares, squares) << c.name;
        EXPECT_EQ(c.buttons, resources.provider->calls().size()) << c.name;
    }
}

TEST(ConnectorDrawingTest, NothingIsDrawnWithoutASourceOrAProvider)
{
    auto lone = NewConnector();
    lone->Enable();
    mosaiq::test::GXTestCanvas canvas(100, 100);
    EXPECT_EQ(S_OK, lone->DrawAnnotationConnectionStuff(canvas.gc, 1, 0, true, true, true));
    // A null context has to be accepted too and still give S_OK.
    EXPECT_EQ(S_OK, lone->DrawAnnotationConnectionStuff(IAnnotation4Base::Context(), 1, 0, true, true, true));
    EXPECT_EQ(S_OK, lone->DrawAnnotationSelectionStuff(canvas.gc, 1, ~0ULL, true));
    EXPECT_EQ(S_OK, lone->DrawAnnotationSelectionStuff(canvas.gc, 1, ~0ULL, true, Color(0xFF000000)));
    EXPECT_EQ(0, mosaiq::test::countInk(canvas.finish(), 0xFFFFFFFF));

    // Without a provider the wedges are drawn and no button.
    DrawnPair pair;
    // No ResourceScope is alive in this test, so the global provider is empty here.
    pair.connector->Enable();
    mosaiq::test::GXTestCanvas withoutProvider(320, 60);
    pair.connector->DrawAnnotationConnectionStuff(withoutProvider.gc, 1, 0, false, false, false);
    const QImage image = withoutProvider.finish();
    EXPECT_EQ(0, mosaiq::test::countPixels(image, RecordingResource::IconColour));
    // Each wedge covers about 16 * 50 / 2 = 400 pixels, so 100 leaves ample room for differences
    // in edge smoothing.
    EXPECT_GT(mosaiq::test::countInk(image, 0xFFFFFFFF), 100);
}

TEST(ConnectorDrawingTest, OnlyTheDisconnectButtonIsHitAndOnlyWhenAsked)
{
    DrawnPair pair;
    pair.connector->Enable();
    struct Case {
        PointF point;
        unsigned long long mask;
        HITTEST expected;
    };
    // The button spans 138 to 162 across and 13 to 37 down. A hit returns 0x20000 alone, even if
    // the mask has every bit set, and 1 is the answer when the point misses or the mask lacks that
    // bit.
    const Case cases[] = {
        { PointF(150, 25), 0x20000, 0x20000 },
        { PointF(150, 25), ~0ULL, 0x20000 },
        { PointF(150, 25), 0x2, 1 },
        { PointF(150, 25), 0, 1 },
        // Strictly inside: the edges are outside.
        { PointF(138, 25), 0x20000, 1 },
        { PointF(138.01f, 13.01f), 0x20000, 0x20000 },
        { PointF(162, 37), 0x20000, 1 },
        // The wedges are never hit.
        { PointF(110, 25), ~0ULL, 1 },
    };
    CAtlString target;
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, pair.connector->HitTestAnnotationAgainstPoint(c.point, 1, c.mask, target))
            << c.point.X << "," << c.point.Y << " mask " << c.mask;
    // The rectangle encloses the whole connector and still selects nothing, so a connector can't
    // be picked by area.
    const tagRECT everything { -1000, -1000, 1000, 1000 };
    EXPECT_EQ(HITTEST_NONE, pair.connector->HitTestAnnotationAgainstBoundingRect(everything));
}
