/*
 * Exercises a ruler annotation through its calls: properties, drawing, presses and drags, hit
 * tests, cursors, guided strokes and the stored XML form. Places are named in ruler units, u along
 * the ruler and v across it, and RulerFixture turns them into page points from the ruler's present
 * rectangle and rotation. Drawing goes into a recording paint engine, whose records RecordRuler
 * sums up in a RulerDrawn. Much of the behaviour is laid out in tables of cases, usually with a
 * fresh ruler for a case so that no state carries over. A press must come before the moves that
 * drag, and a button release ends the interaction.
 */
#include "CoAnnotationRuler.h"

#include "AnnotationFactory.h"
#include "CBoolProp.h"
#include "CEventNotifier.h"
#include "CLongProp.h"
#include "COrvanGeometry.h"
#include "CSnap.h"
#include "CStringProp.h"
#include "CoAnnotationShape.h"
#include "CommaLocale.h"
#include "GXImage.h"
#include "GXTestCanvas.h"
#include "IRedrawAdvise.h"
#include "InkStrokeTestSupport.h"
#include "MeasuringToolTestSupport.h"
#include "RecordingResource.h"
#include "RegisterInkAnnotations.h"

#include <QPixmap>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using RulerResource = inktest::FlipButtonResource;

using RulerProviderScope = inktest::ResourceProviderScope;

using RulerPrintContext = inktest::PrintContext;

// A default ruler (465 x 60, L = 600) turned by angle about its zero mark.
struct RulerFixture : inktest::ToolFixture<CoAnnotationRuler> {
    // The base is constructed first, so its tool is already set when ruler copies it.
    explicit RulerFixture(float angle = 0, bool metric = true)
        : ToolFixture(CoAnnotationRuler::CreateInstance(nullptr, metric), angle)
        , ruler(tool)
    {
    }
    // The page point of ruler units (u, v).
    PointF Page(float u, float v)
    {
        // Rectangle, length and rotation are read afresh at each call, so the result follows the
        // ruler after a drag or a resize. A test that needs a point in the frame of the press has
        // to compute it before moving the ruler.
        const RectF r = Rect();
        const float L = ruler->GetLogicalWidth();
        // The ruler spans L + 20 units by 80 units. With the default 465 x 60 and L = 600 a unit
        // is 0.75 pixel both ways, so (300, 40) lies at (225, 30) before turning, and the zero
        // mark at u = 10 lies at x = 7.5.
        PointF p(r.X + u * r.Width / (L + 20), r.Y + v * r.Height / 80);
        COrvanGeometry::RotatePointAroundPoint(p, object->GetCenterPoint(), object->get_Rotation());
        return p;
    }
    // Returns what the tool answers to the press: true for a refused one, false for one it took.
    // The outputs tell what was started and whether the pointer is to be captured.
    bool Press(float u, float v, tagINTERACTION_TYPE& interaction, CURSORACTION& cursor)
    {
        return PressAt(Page(u, v), interaction, cursor);
    }
    // For tests that need just the answer. They assert false before going on to drag, since a
    // refused press would leave nothing to move.
    bool Press(float u, float v)
    {
        tagINTERACTION_TYPE interaction;
        CURSORACTION cursor;
        return Press(u, v, interaction, cursor);
    }
    // The same point in whole pixels, for the calls that take a tagPOINT. Rounding shifts it by up
    // to half a pixel, about 0.67 of a unit on a default ruler, so probes should not sit right on
    // a border between two areas.
    tagPOINT WholePage(float u, float v)
    {
        const PointF p = Page(u, v);
        return tagPOINT { LONG(std::lround(p.X)), LONG(std::lround(p.Y)) };
    }
    // The name the ruler's tests use for the tool.
    CoAnnotationRuler* ruler;
};

// The tolerance is in page pixels. A tolerance of 0 is passed where the point must have been left
// exactly as it was.
void ExpectNearPoint(PointF expected, PointF actual, float tolerance = 0.01f)
{
    EXPECT_NEAR(expected.X, actual.X, tolerance);
    EXPECT_NEAR(expected.Y, actual.Y, tolerance);
}

// What a drawing left in the recording engine.
struct RulerDrawn {
    // Single segments, so a polyline of n points adds n - 1.
    int lines = 0;
    int polygons = 0;
    int images = 0;
    // Rectangles filled with one particular translucent blue; other filled rectangles are not
    // counted.
    int highlights = 0;
    // The three vectors run in parallel: entry i of each belongs to the same drawn text.
    std::vector<QString> texts;
    std::vector<QTransform> textTransforms;
    // Baseline positions already mapped through the painter's transform, so they can be compared
    // with page coordinates.
    std::vector<QPointF> textPositions;
    bool Has(const QString& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }
};

// Draws the annotation once into a recording device and tallies the records by kind. With print
// set, the drawing passes through a print context instead, which lets a test see what is left out
// on paper.
RulerDrawn RecordRuler(IAnnotation4Base* object, bool print = false)
{
    inktest::RecordedContext recorded;
    boost::shared_ptr<GXGraphicsContext> gc = recorded.gc;
    if (print)
        gc.reset(new RulerPrintContext(recorded.painter));
    // The print context wraps the same painter, so printed drawing ends up in the same recording.
    EXPECT_EQ(S_OK, object->DrawAnnotation(gc, RectF(0, 0, 400, 400), true, 1));
    // The ruler draws under its own turn and scale, and has to hand the painter back with no
    // transform left on it, or whatever is drawn next would be displaced.
    EXPECT_TRUE(recorded.painter->worldTransform().isIdentity());
    RulerDrawn drawn;
    for (const mosaiq::test::PaintRecord& r : recorded.device.engine().draws()) {
        switch (r.kind) {
        case mosaiq::test::PaintRecord::Lines:
            // A Lines record holds two points for each line.
            drawn.lines += int(r.points.size() / 2);
            break;
        case mosaiq::test::PaintRecord::Polygon:
            // Qt hands lines of float pens over as open polygons.
            if (r.polygonMode == QPaintEngine::PolylineMode)
                drawn.lines += int(r.points.size()) - 1;
            else
                ++drawn.polygons;
            break;
        case mosaiq::test::PaintRecord::Pixmap:
        case mosaiq::test::PaintRecord::Image:
            ++drawn.images;
            break;
        case mosaiq::test::PaintRecord::Rects:
            // The comparison counts as 0 or 1.
            drawn.highlights += r.brush.color() == QColor(0, 0, 0xFF, 0x30);
            break;
        case mosaiq::test::PaintRecord::Text:
            drawn.texts.push_back(r.text);
            drawn.textTransforms.push_back(r.transform);
            drawn.textPositions.push_back(r.transform.map(r.textPosition));
            break;
        default:
            break;
        }
    }
    return drawn;
}

// Checks the defaults of a ruler made by type through the registered factory, then an imperial one
// made directly, and that both optional interfaces can be reached.
TEST(CoAnnotationRulerTest, ANewRuler)
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> byType = CreateAnnotationObject(ANNOTATION_RULER, nullptr);
    ASSERT_TRUE(byType);
    EXPECT_EQ(ANNOTATION_RULER, byType->GetAnnotationType());
    // The cast goes through CAnnotationBase, the common base, because the smart pointer holds just
    // the interface.
    CoAnnotationRuler* ruler = static_cast<CoAnnotationRuler*>(static_cast<CAnnotationBase*>(byType.p));
    EXPECT_TRUE(ruler->IsMetric());
    EXPECT_TRUE(ruler->IsDualMeasurement());
    EXPECT_EQ(3, ruler->GetGripLayout());
    EXPECT_FLOAT_EQ(600, ruler->GetLogicalWidth());
    RectF r;
    byType->get_RawPosition(&r);
    EXPECT_FLOAT_EQ(465, r.Width);
    EXPECT_FLOAT_EQ(60, r.Height);
    // The zero mark: 10 of 620 ruler units along the top edge.
    ExpectNearPoint(PointF(7.5f, 0), byType->GetCenterPoint());
    // False although the ruler can be turned: turning goes through its own rotation grips, as the
    // press tests show.
    EXPECT_FALSE(byType->AllowRotate());
    EXPECT_TRUE(byType->AllowResize());
    EXPECT_FALSE(byType->ShouldDrawSelectionRectangle());
    EXPECT_FALSE(byType->CanBeDroppedIntoTable());
    // Property 5 holds lock bits. Bit 4 switches resizing off; the press tests use 2, 8 and 0x10
    // of the same property.
    byType->PutProperty(CLongProp(PROPERTYID(5), 4));
    EXPECT_FALSE(byType->AllowResize());
    inktest::ExpectToolFlags(byType);

    CComPtr<IAnnotation4Base> imperial = CreateRulerAnnotation(boost::shared_ptr<ITempFileManager>(), false);
    ASSERT_TRUE(imperial);
    // Starts at 5 so that the 0 checked below must have been written by GetProperty.
    CLongProp metric(PROPERTYID(117), 5);
    EXPECT_EQ(S_OK, imperial->GetProperty(&metric));
    EXPECT_EQ(0, metric.m_Value);

    // QueryInterface hands out a counted reference, so each pointer is cast to the interface that
    // was asked for and released at once.
    void* found = nullptr;
    ASSERT_EQ(S_OK, imperial->QueryInterface(UUID_IAnnotation4Constraining, &found));
    static_cast<IAnnotation4Constraining*>(found)->Release();
    ASSERT_EQ(S_OK, imperial->QueryInterface(UUID_IAnnotation4ActiveContent, &found));
    static_cast<IAnnotation4ActiveContent*>(found)->Release();

    inktest::ExpectHostValuesKept(imperial);
}

// Covers the length (property 141) and the metric flag (property 117): what is accepted, how the
// rectangle follows, and how many redraws are requested.
TEST(CoAnnotationRulerTest, Properties)
{
    // The scale keeps its size on the page: 620 / 465 units per pixel.
    RulerFixture f;
    EXPECT_EQ(S_OK, f.object->PutProperty(CLongProp(PROPERTYID(141), 300)));
    // (300 + 20) units at 0.75 pixel give 240. The height does not depend on the length.
    EXPECT_FLOAT_EQ(240, f.Rect().Width);
    EXPECT_FLOAT_EQ(60, f.Rect().Height);
    // One change of length asks for two redraws. Storing the same length again, further down, adds
    // none.
    EXPECT_EQ(2u, f.redraws.ids.size());
    CLongProp length(PROPERTYID(141), 0);
    EXPECT_EQ(S_OK, f.object->GetProperty(&length));
    EXPECT_EQ(300, length.m_Value);
    EXPECT_EQ(S_OK, f.object->PutProperty(CLongProp(PROPERTYID(141), 300)));
    EXPECT_EQ(2u, f.redraws.ids.size());

    // Outside 1 to 100,000: refused, nothing changes.
    for (int64_t bad : { int64_t(0), int64_t(-5), int64_t(100001), int64_t(200000), int64_t(1) << 40 }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(E_INVALIDARG, f.object->PutProperty(CLongProp(PROPERTYID(141), bad)));
        EXPECT_FLOAT_EQ(300, f.ruler->GetLogicalWidth());
        EXPECT_FLOAT_EQ(240, f.Rect().Width);
    }
    EXPECT_EQ(S_OK, f.object->PutProperty(CLongProp(PROPERTYID(141), 100000)));
    EXPECT_NEAR(100020 * 465.0f / 620.0f, f.Rect().Width, 0.5f);
    // A property of the wrong type is refused even though its id is right.
    EXPECT_EQ(E_INVALIDARG, f.object->PutProperty(CBoolProp(PROPERTYID(141), true)));

    // The metric flag: a redraw only on a change.
    RulerFixture g;
    EXPECT_EQ(S_OK, g.object->PutProperty(CLongProp(PROPERTYID(117), 0)));
    EXPECT_FALSE(g.ruler->IsMetric());
    EXPECT_EQ(1u, g.redraws.ids.size());
    EXPECT_EQ(S_OK, g.object->PutProperty(CLongProp(PROPERTYID(117), 0)));
    EXPECT_EQ(1u, g.redraws.ids.size());
    // Any nonzero value switches to metric, as 7 does here.
    EXPECT_EQ(S_OK, g.object->PutProperty(CLongProp(PROPERTYID(117), 7)));
    EXPECT_TRUE(g.ruler->IsMetric());

    // Without a host: no requests, the change still happens.
    RulerFixture h;
    h.ruler->RegisterAppRequest(nullptr);
    EXPECT_EQ(S_OK, h.object->PutProperty(CLongProp(PROPERTYID(141), 300)));
    EXPECT_FLOAT_EQ(240, h.Rect().Width);
    EXPECT_TRUE(h.redraws.ids.empty());
}

// Counts tick lines and labels for new rulers and for rulers read from XML, where a missing
// dualmeasurement attribute means a single scale.
TEST(CoAnnotationRulerTest, TicksAndLabels)
{
    RegisterInkAnnotations();
    struct Case {
        const char* name;
        const char* xml; // null: a new ruler
        bool metric;
        int lines;
        int firstLabel, lastLabel; // of the top scale
        int otherLast; // of the bottom scale, -1 for none
    };
    // Metric ticks are 4 units apart with a label at each tenth: 600 / 4 + 1 = 151 ticks and
    // labels 0 to 15. Imperial ticks are 6.35 units apart with a label at each sixteenth, 101.6
    // units: 94 + 1 = 95 ticks and labels 0 to 5. For L = 100000 that gives 25001 and 15749 ticks,
    // with last labels 2500 and 984.
    const Case cases[] = {
        { "new: both scales", nullptr, true, 151 + 95, 0, 15, 5 },
        { "new imperial: both", nullptr, false, 95 + 151, 0, 5, 15 },
        { "read without dualmeasurement: one scale",
            "<ruler pointx=\"0\" pointy=\"0\" width=\"465\" height=\"60\" logical-width=\"600\"/>", true, 151,
            0, 15, -1 },
        { "read imperial alone",
            "<ruler pointx=\"0\" pointy=\"0\" width=\"465\" height=\"60\" metric=\"0\" "
            "logical-width=\"600\"/>",
            false, 95, 0, 5, -1 },
        { "the longest ruler, counted whole",
            "<ruler pointx=\"0\" pointy=\"0\" width=\"75015\" height=\"60\" dualmeasurement=\"1\" "
            "logical-width=\"100000\"/>",
            true, 25001 + 15749, 0, 2500, 984 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<IAnnotation4Base> object;
        if (c.xml)
            object = inktest::ReadObject(c.xml);
        else
            object = CoAnnotationRuler::CreateInstance(nullptr, c.metric);
        ASSERT_TRUE(object);
        const RulerDrawn drawn = RecordRuler(object);
        EXPECT_EQ(c.lines, drawn.lines);
        EXPECT_TRUE(drawn.Has(QString::number(c.lastLabel)));
        // The larger of the two last labels is needed: on an imperial ruler the top scale stops at
        // 5, but the metric scale below it rightly draws a 6.
        EXPECT_FALSE(drawn.Has(QString::number(std::max(c.lastLabel, c.otherLast) + 1)));
        // Labels and the readout ("0°").
        const int labels = (c.lastLabel - c.firstLabel + 1) + (c.otherLast >= 0 ? c.otherLast + 1 : 0);
        // A new ruler draws 16 + 6 labels and one readout, 23 texts in all. The exact count also
        // catches labels drawn twice, which Has cannot.
        EXPECT_EQ(labels + 1, int(drawn.texts.size()));
        EXPECT_TRUE(drawn.Has(QString::fromUtf8("0\u00B0")));
    }
}

// The last imperial tick of a 600 ruler lies at 94 x 6.35.
TEST(CoAnnotationRulerTest, LastImperialTick)
{
    RulerFixture f(0, false);
    inktest::RecordedContext recorded;
    f.object->DrawAnnotation(recorded.gc, RectF(0, 0, 400, 400), true, 1);
    qreal furthest = 0;
    for (const mosaiq::test::PaintRecord& r : recorded.device.engine().draws()) {
        // Both forms in which lines can arrive are let through: Lines records and open polygons.
        if (r.kind != mosaiq::test::PaintRecord::Lines && r.polygonMode != QPaintEngine::PolylineMode)
            continue;
        for (const QPointF& p : r.points) {
            const QPointF page = r.transform.map(p);
            // Keeps to the upper half of the 60 pixel high ruler, where an imperial ruler has its
            // inches. The metric scale below reaches 600 units, x = 457.5, and would hide the
            // imperial end at 455.175.
            if (page.y() < 30)
                furthest = std::max(furthest, page.x());
        }
    }
    // (10 + 596.9) ruler units at 0.75 pixel each.
    EXPECT_NEAR((10 + 596.9) * 0.75, furthest, 0.01);
}

// Checks the angle readout at several turns, that texts stay level however the ruler lies, and
// where the labels sit on an unturned ruler.
TEST(CoAnnotationRulerTest, ReadoutAndUprightLabels)
{
    struct Case {
        float angle;
        const char* readout;
    };
    // The expected readouts fit an angle brought into 0 to 360, cut to whole degrees and then
    // folded at a half turn. 200.5 becomes 200 and 360 - 200 = 160; 180.9 becomes 180 and stays
    // so, where folding first and rounding would give 179; -271.5 becomes 88.5 and reads 88.
    const Case cases[] = { { 0, "0\u00B0" }, { 30, "30\u00B0" }, { 270, "90\u00B0" }, { 200.5f, "160\u00B0" },
        { 180.9f, "180\u00B0" }, { -30, "30\u00B0" }, { -271.5f, "88\u00B0" }, { 360, "0\u00B0" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        RulerFixture f(c.angle);
        const RulerDrawn drawn = RecordRuler(f.object);
        EXPECT_TRUE(drawn.Has(QString::fromUtf8(c.readout)));
        // Every text stands upright on the page: no turn, no mirror.
        for (const QTransform& t : drawn.textTransforms) {
            // The off-diagonal terms are zero without rotation or shear, and positive diagonal
            // terms exclude a mirror image or a half turn.
            EXPECT_NEAR(0, t.m12(), 1e-4);
            EXPECT_NEAR(0, t.m21(), 1e-4);
            EXPECT_GT(t.m11(), 0);
            EXPECT_GT(t.m22(), 0);
        }
    }
    // Unturned: the metric labels along the top edge, the inches along the
    // bottom one, each inside the ruler.
    RulerFixture f;
    const RulerDrawn drawn = RecordRuler(f.object);
    // The loops below index both vectors together, so a mismatch has to stop the test here.
    ASSERT_EQ(drawn.texts.size(), drawn.textPositions.size());
    for (size_t i = 0; i < drawn.texts.size(); ++i) {
        SCOPED_TRACE(drawn.texts[i].toStdString());
        EXPECT_GT(drawn.textPositions[i].y(), 0);
        EXPECT_LT(drawn.textPositions[i].y(), 60);
    }
    int top = 0;
    int bottom = 0;
    for (size_t i = 0; i < drawn.texts.size(); ++i) {
        // The readout ends in a degree sign and belongs to neither scale.
        if (drawn.texts[i].endsWith(QChar(0x00B0)))
            continue;
        // Baselines below the top ticks (15 long on the page) and above
        // the bottom ones.
        const qreal y = drawn.textPositions[i].y();
        top += y > 22 && y < 30;
        bottom += y > 38 && y < 45;
    }
    // Labels 0 to 15 on the metric scale and 0 to 5 on the inch scale.
    EXPECT_EQ(16, top);
    EXPECT_EQ(6, bottom);
}

// Checks what a press starts, by place, lock bits and grip layout, both unturned and at 30
// degrees. The table is in ruler units, so the same outcome is expected at both angles.
TEST(CoAnnotationRulerTest, Presses)
{
    struct Case {
        const char* name;
        float u, v;
        long lock;
        int layout;
        bool refused;
        tagINTERACTION_TYPE interaction;
        bool captured;
    };
    // A locked grip does not simply go dead; the press falls through to the next thing it could
    // mean. With bit 16 the stretch grip rotates near the two long edges and moves in between, and
    // is refused just when bit 2 forbids moving too. The left margin takes the press but starts
    // nothing, which is different from refusing it.
    const Case cases[] = {
        { "stretch grip", 610, 40, 0, 3, false, INTERACTION_STRETCH, true },
        { "left margin: taken, nothing started", 5, 40, 0, 3, false, INTERACTION_NONE, false },
        { "flip button", 60, 40, 0, 3, false, INTERACTION_FLIP, false },
        { "flip button under lock 16 moves", 60, 40, 0x10, 3, false, INTERACTION_MOVE, true },
        { "rotation band", 300, 10, 0, 3, false, INTERACTION_ROTATE, true },
        { "rotation band under lock 8 moves", 300, 10, 8, 3, false, INTERACTION_MOVE, true },
        { "middle moves", 300, 40, 0, 3, false, INTERACTION_MOVE, true },
        { "middle under lock 2", 300, 40, 2, 3, true, INTERACTION_NONE, false },
        { "lock 16, stretch grip above v 20 rotates", 610, 10, 0x10, 3, false, INTERACTION_ROTATE, true },
        { "lock 16, stretch grip below v 60 rotates", 610, 70, 0x10, 3, false, INTERACTION_ROTATE, true },
        { "lock 16, stretch grip in the middle moves", 610, 40, 0x10, 3, false, INTERACTION_MOVE, true },
        { "lock 16 and 2, stretch grip middle refused", 610, 40, 0x12, 3, true, INTERACTION_NONE, false },
        { "layout 1: upper half rotates", 300, 30, 0, 1, false, INTERACTION_ROTATE, true },
        { "layout 2: the disc rotates", 335, 40, 0, 2, false, INTERACTION_ROTATE, true },
        { "layout 2: the band moves", 300, 10, 0, 2, false, INTERACTION_MOVE, true },
        { "layout 4: the left end rotates", 30, 40, 0, 4, false, INTERACTION_ROTATE, true },
    };
    // Indexed by layout number; slot 0 is a filler, since the layouts used run from 1 to 4.
    const unsigned int keys[] = { 0, 0x01000035u, 0x01000031u, 0x01000032u, 0x01000034u };
    for (float angle : { 0.0f, 30.0f }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << angle);
            RulerFixture f(angle);
            // Sets the layout before the lock bits, so each case starts from a known layout
            // whatever the default is.
            f.ruler->OnKeyUp(keys[c.layout], 0);
            f.object->PutProperty(CLongProp(PROPERTYID(5), c.lock));
            tagINTERACTION_TYPE interaction;
            CURSORACTION cursor;
            // Remembered from before the press, because a flip takes effect on the press itself
            // and not on the release.
            const bool metric = f.ruler->IsMetric();
            EXPECT_EQ(c.refused, f.Press(c.u, c.v, interaction, cursor));
            EXPECT_EQ(c.interaction, interaction);
            EXPECT_EQ(c.captured ? CURSORACTION_CAPTURE : CURSORACTION_NONE, cursor);
            EXPECT_EQ(c.interaction == INTERACTION_FLIP, metric != f.ruler->IsMetric());
            // A flip counts as an interaction but not as a drag: IsInteracting is true until the
            // release, while the pointer is not captured.
            EXPECT_EQ(c.captured, f.ruler->IsDragging());
            EXPECT_EQ(c.interaction != INTERACTION_NONE, f.ruler->IsInteracting());
            f.ruler->OnLButtonUp(0, PointF(), 1);
            EXPECT_FALSE(f.ruler->IsInteracting());
        }
    }
}

// Switches through the four grip layouts by key and checks that hit tests, cursors and the guiding
// band move along with the layout.
TEST(CoAnnotationRulerTest, LayoutKeys)
{
    const boost::shared_ptr<RecordingResource> resource(new RecordingResource);
    RulerProviderScope scope(resource);
    struct Case {
        unsigned int key;
        int layout;
        PointF grip; // rotation grip in this layout only
        PointF plain; // the plain body in this layout
        int guidedAtV9; // a stroke starting at v = 9
    };
    // Each grip point is chosen to turn the ruler in its own layout. In layout 3 the rotation band
    // lies along the top edge, which leaves guiding a narrower strip there: a stroke starting at v
    // = 9 is free, while the other layouts still guide it.
    const Case cases[] = {
        { 0x01000035u, 1, PointF(300, 30), PointF(300, 50), 1 },
        { 0x01000031u, 2, PointF(335, 40), PointF(300, 30), 1 },
        { 0x01000032u, 3, PointF(300, 10), PointF(300, 40), 0 },
        { 0x01000034u, 4, PointF(30, 40), PointF(300, 40), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        RulerFixture f;
        EXPECT_TRUE(f.ruler->OnKeyUp(c.key, 0));
        EXPECT_EQ(c.layout, f.ruler->GetGripLayout());
        // Layout 3 is the default: no change, no redraw.
        EXPECT_EQ(c.layout == 3 ? 0u : 1u, f.redraws.ids.size());
        // The same key again must be answered but must not ask for another redraw.
        EXPECT_TRUE(f.ruler->OnKeyUp(c.key, 0));
        EXPECT_EQ(c.layout == 3 ? 0u : 1u, f.redraws.ids.size());

        EXPECT_EQ(HITTEST(0x200), f.object->HitTestBody(f.Page(c.grip.X, c.grip.Y), 1, 0x200));
        EXPECT_EQ(HITTEST_BODY, f.object->HitTestBody(f.Page(c.plain.X, c.plain.Y), 1, 0x200));
        EXPECT_EQ(HITTEST_CONSTRAINABLE_AREA,
            f.object->HitTestContrainableArea(f.Page(c.grip.X, c.grip.Y), 1, HITTEST_CONSTRAINABLE));
        EXPECT_EQ(HITTEST_CONSTRAINABLE_BODY,
            f.object->HitTestContrainableArea(f.Page(c.plain.X, c.plain.Y), 1, HITTEST_CONSTRAINABLE));
        resource->cursors().clear();
        EXPECT_FALSE(f.ruler->SetCursor(f.WholePage(c.grip.X, c.grip.Y), 1));
        EXPECT_FALSE(f.ruler->SetCursor(f.WholePage(c.plain.X, c.plain.Y), 1));
        // 16 is the cursor asked for over the rotation grip and 0 the one over the plain body, in
        // the order of the two calls above.
        EXPECT_EQ((std::vector<int> { 16, 0 }), resource->cursors());
        // StartConstrainPoint may move the point it is given, so it needs a variable of its own.
        PointF start = f.Page(300, 9);
        EXPECT_EQ(c.guidedAtV9, f.ruler->StartConstrainPoint(start));
    }
    // Other keys: ignored, answered 1.
    RulerFixture f;
    EXPECT_TRUE(f.ruler->OnKeyUp('A', 0));
    EXPECT_TRUE(f.ruler->OnKeyUp(0x01000030u, 0)); // F1
    EXPECT_EQ(3, f.ruler->GetGripLayout());
    EXPECT_TRUE(f.redraws.ids.empty());
}

// Compares the two hit tests over the same points: HitTestBody, which tells grips from body and
// obeys the locks, and HitTestContrainableArea, which also reaches outside the ruler.
TEST(CoAnnotationRulerTest, HitTests)
{
    struct Case {
        float u, v;
        long lock;
        HITTEST body;
        HITTEST area;
    };
    // Locks change the body answer from 0x200 to HITTEST_BODY but leave the area answer alone. The
    // area also takes in a margin beyond the long edges: v = -5 and v = 85 still belong to it, v =
    // 95 does not.
    const Case cases[] = {
        { 615, 40, 0, 0x200, HITTEST_CONSTRAINABLE_AREA },
        { 615, 40, 0x10, HITTEST_BODY, HITTEST_CONSTRAINABLE_AREA },
        { 60, 40, 0, 0x200, HITTEST_CONSTRAINABLE_AREA },
        { 60, 40, 0x10, HITTEST_BODY, HITTEST_CONSTRAINABLE_AREA },
        { 5, 40, 0, HITTEST_BODY, HITTEST_CONSTRAINABLE_BODY },
        { 300, 10, 0, 0x200, HITTEST_CONSTRAINABLE_AREA },
        { 300, 10, 8, HITTEST_BODY, HITTEST_CONSTRAINABLE_AREA },
        { 300, 40, 0, HITTEST_BODY, HITTEST_CONSTRAINABLE_BODY },
        { 300, -5, 0, HITTEST_NONE, HITTEST_CONSTRAINABLE_AREA },
        { 300, 85, 0, HITTEST_NONE, HITTEST_CONSTRAINABLE_AREA },
        { 300, 95, 0, HITTEST_NONE, HITTEST_NONE },
        { 700, 40, 0, HITTEST_NONE, HITTEST_NONE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << "," << c.v << " lock " << c.lock);
        RulerFixture f;
        f.object->PutProperty(CLongProp(PROPERTYID(5), c.lock));
        // The hit tests take the unturned point.
        RulerFixture unturned;
        const PointF p = unturned.Page(c.u, c.v);
        // The mask tells which codes the caller can handle. With 0x200 allowed a grip is reported
        // as itself; with HITTEST_BODY alone, in the next check, it counts as plain body.
        EXPECT_EQ(c.body, f.object->HitTestBody(p, 1, 0x200));
        EXPECT_EQ(
            c.body == HITTEST_NONE ? HITTEST_NONE : HITTEST_BODY, f.object->HitTestBody(p, 1, HITTEST_BODY));
        EXPECT_EQ(c.area, f.object->HitTestContrainableArea(p, 1, HITTEST_CONSTRAINABLE));
        // Without the code in the mask: 1.
        EXPECT_EQ(c.area == HITTEST_CONSTRAINABLE_BODY ? HITTEST_CONSTRAINABLE_BODY : HITTEST_NONE,
            f.object->HitTestContrainableArea(p, 1, HITTEST_CONSTRAINABLE_BODY));
    }
    // GesturesWanted is given the turned page point, unlike the hit tests above. It wants gestures
    // on the plain middle and none on the rotation band or the stretch grip, where a touch is to
    // work the grip.
    RulerFixture f(30);
    EXPECT_EQ(3u, f.object->GesturesWanted(f.Page(300, 40), 1));
    EXPECT_EQ(0u, f.object->GesturesWanted(f.Page(300, 10), 1));
    EXPECT_EQ(0u, f.object->GesturesWanted(f.Page(610, 40), 1));
}

// SetCursor answers false when it has set a cursor and true when it leaves the choice to the
// caller, as it does without a resource provider or away from the ruler.
TEST(CoAnnotationRulerTest, Cursors)
{
    {
        RulerProviderScope none { boost::shared_ptr<IAnnotationResource>() };
        RulerFixture f;
        EXPECT_TRUE(f.ruler->SetCursor(f.WholePage(300, 40), 1));
    }
    const boost::shared_ptr<RecordingResource> resource(new RecordingResource);
    RulerProviderScope scope(resource);
    struct Case {
        float angle;
        float u, v;
        bool handled;
        std::vector<int> expected;
    };
    // Over the stretch grip the cursor follows the turn of the ruler, in four kinds. Half a turn
    // makes no difference: 170 and 350 both give 18. At v = 110 the point is off the ruler and no
    // cursor is requested.
    const Case cases[] = {
        { 0, 612, 40, true, { 18 } },
        { 30, 612, 40, true, { 15 } },
        { 70, 612, 40, true, { 19 } },
        { 120, 612, 40, true, { 23 } },
        { 170, 612, 40, true, { 18 } },
        { 350, 612, 40, true, { 18 } },
        { 360, 612, 40, true, { 18 } }, // a full turn chooses like none
        { 0, 5, 40, true, { 0 } },
        { 0, 60, 40, true, { 0 } },
        { 0, 300, 10, true, { 16 } },
        { 0, 300, 40, true, { 0 } },
        { 0, 300, 110, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << ": " << c.u << "," << c.v);
        RulerFixture f(c.angle);
        resource->cursors().clear();
        EXPECT_EQ(!c.handled, f.ruler->SetCursor(f.WholePage(c.u, c.v), 1));
        EXPECT_EQ(c.expected, resource->cursors());
    }
    // While turning: the rotation cursor; after a flip click: the neutral one.
    RulerFixture f;
    ASSERT_FALSE(f.Press(300, 10));
    resource->cursors().clear();
    // A running interaction decides the cursor, not the place under the pointer: the point is on
    // the plain body, yet the rotation cursor 16 is expected.
    f.ruler->SetCursor(f.WholePage(300, 40), 1);
    // Ends the turn, so that the press on the flip button starts from an idle ruler.
    f.ruler->OnLButtonUp(0, PointF(), 1);
    ASSERT_FALSE(f.Press(60, 40));
    f.ruler->SetCursor(f.WholePage(300, 10), 1);
    EXPECT_EQ((std::vector<int> { 16, 0 }), resource->cursors());
}

using RulerEvents = inktest::ToolEvents;

// The page point at distance r from the zero mark, turned degrees from the
// page's x axis.
PointF RulerPointAt(RulerFixture& f, float degrees, float r = 200)
{
    // Measured from the zero mark, about which the ruler turns. 57.29578 is the number of degrees
    // in a radian.
    const PointF c = f.object->GetCenterPoint();
    return PointF(c.X + r * std::cos(degrees / 57.29578f), c.Y + r * std::sin(degrees / 57.29578f));
}

// Runs the three drags on separate rulers while one RulerEvents collects what they fire: angles
// from turning, sizes from stretching, nothing from moving.
TEST(CoAnnotationRulerTest, Drags)
{
    RulerEvents events;
    // Turning at 30 degrees: snapped angles, each fired.
    RulerFixture turn(30);
    ASSERT_FALSE(turn.Press(300, 10));
    // The press point is 290 units along and 10 across from the zero mark, so it lies atan(10 /
    // 290), about 1.98 degrees, ahead of the ruler's axis. The ruler keeps that offset while
    // turning, so the pointer has to be at 75 + grab to bring the ruler to 75.
    const float grab = std::atan(10.0f / 290.0f) * 57.29578f;
    turn.ruler->OnMouseMove(0, RulerPointAt(turn, 75 + grab), 1);
    ASSERT_EQ(1u, events.angles.size());
    EXPECT_NEAR(75, events.angles[0], 0.01f);
    EXPECT_NEAR(75, turn.object->get_Rotation(), 0.01f);
    turn.ruler->OnMouseMove(0, RulerPointAt(turn, 88.5f + grab), 1);
    ASSERT_EQ(2u, events.angles.size());
    // 88.5 is close enough to 90 to snap, and the event carries the snapped angle, not the
    // pointer's.
    EXPECT_FLOAT_EQ(90, events.angles[1]);
    EXPECT_FLOAT_EQ(SnapAngle(88.5f), turn.object->get_Rotation());
    // Through the left half: a half turn less, snapped into 0..360.
    turn.ruler->OnMouseMove(0, RulerPointAt(turn, 200 + grab), 1);
    EXPECT_NEAR(200, events.angles.back(), 0.01f);
    EXPECT_FALSE(turn.redraws.rects.empty());
    EXPECT_TRUE(events.sizes.empty());
    turn.ruler->OnLButtonUp(0, PointF(), 1);
    EXPECT_FALSE(turn.ruler->IsRotating());

    // Stretching at 30 degrees keeps 620 / 465 units per pixel, L >= 90.
    struct Step {
        float u;
        float L;
    };
    // The press at u = 610 on a 600 ruler fixes L = u - 10 for the drag: 300 gives 290 and 1000
    // gives 990. 0 and 50 would give -10 and 40 and are held at 90; 1.0e9 is held at 100000.
    const Step steps[] = { { 300, 290 }, { 0, 90 }, { 50, 90 }, { 1000, 990 }, { 1.0e9f, 100000 } };
    RulerFixture stretch(30);
    ASSERT_FALSE(stretch.Press(610, 40));
    const PointF centre = stretch.object->GetCenterPoint();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.u);
        events.sizes.clear();
        // The pointer at u in the frame of the press (the ratio is fixed).
        PointF p(s.u * 465.0f / 620.0f, 20);
        COrvanGeometry::RotatePointAroundPoint(p, centre, 30);
        stretch.ruler->OnMouseMove(0, p, 1);
        EXPECT_NEAR(s.L, stretch.ruler->GetLogicalWidth(), 0.05f);
        const float width = (s.L + 20) * 465.0f / 620.0f;
        EXPECT_NEAR(width, stretch.Rect().Width, 0.05f);
        EXPECT_FLOAT_EQ(60, stretch.Rect().Height);
        ASSERT_EQ(1u, events.sizes.size());
        EXPECT_NEAR(width, events.sizes[0].first, 0.05f);
        EXPECT_FLOAT_EQ(60, events.sizes[0].second);
        // Stretching moves the far end; the zero mark must stay where it was on the page.
        ExpectNearPoint(centre, stretch.object->GetCenterPoint());
    }

    // Moving fires nothing.
    events.angles.clear();
    // Cleared so that the checks below speak for the move alone.
    events.sizes.clear();
    RulerFixture move;
    ASSERT_FALSE(move.Press(300, 40));
    // Taken before the move, as Page follows the ruler.
    const PointF from = move.Page(300, 40);
    move.ruler->OnMouseMove(0, PointF(from.X + 10, from.Y + 5), 1);
    EXPECT_FLOAT_EQ(10, move.Rect().X);
    EXPECT_FLOAT_EQ(5, move.Rect().Y);
    EXPECT_TRUE(events.angles.empty());
    EXPECT_TRUE(events.sizes.empty());
    EXPECT_EQ(1u, move.redraws.rects.size());
}

// After GoingOutOfScope the host gets no more redraw requests, but drags, keys and properties
// still work and the drag events still fire.
TEST(CoAnnotationRulerTest, WithoutHostEventsStillFire)
{
    RulerEvents events;
    RulerFixture f(30);
    f.ruler->GoingOutOfScope();
    ASSERT_FALSE(f.Press(300, 10));
    f.ruler->OnMouseMove(0, RulerPointAt(f, 100), 1);
    f.ruler->OnLButtonUp(0, PointF(), 1);
    ASSERT_FALSE(f.Press(610, 40));
    f.ruler->OnMouseMove(0, f.Page(500, 40), 1);
    f.ruler->OnLButtonUp(0, PointF(), 1);
    EXPECT_TRUE(f.ruler->OnKeyUp(0x01000035u, 0));
    f.object->PutProperty(CLongProp(PROPERTYID(141), 300));
    EXPECT_TRUE(f.redraws.ids.empty());
    EXPECT_TRUE(f.redraws.rects.empty());
    EXPECT_EQ(1u, events.angles.size());
    // One size comes from the stretch. Setting the length by property 141 changes the ruler too
    // but fires no size event.
    EXPECT_EQ(1u, events.sizes.size());
}

// Follows a stroke held to an edge: StartConstrainPoint arms guiding, ConstrainPoint moves later
// points onto the edge, and ConstrainPointEnd does so for the last one and disarms.
TEST(CoAnnotationRulerTest, GuidedStrokes)
{
    for (float angle : { 0.0f, 30.0f }) {
        SCOPED_TRACE(angle);
        {
            // v = 5 is guided along the top edge, v = 8 is not.
            RulerFixture f(angle);
            PointF p = f.Page(200, 5);
            ASSERT_EQ(1, f.ruler->StartConstrainPoint(p));
            EXPECT_TRUE(f.ruler->IsTopEdge());
            ExpectNearPoint(f.Page(200, 0), p);
            // Once guiding has begun, points on either side of the edge are brought onto it; u is
            // kept and v becomes 0.
            PointF next = f.Page(250, -3);
            EXPECT_EQ(1, f.ruler->ConstrainPoint(next));
            ExpectNearPoint(f.Page(250, 0), next);
            PointF last = f.Page(300, 6);
            EXPECT_EQ(1, f.ruler->ConstrainPointEnd(last));
            ExpectNearPoint(f.Page(300, 0), last);
            EXPECT_FALSE(f.ruler->IsConstraining());

            RulerFixture g(angle);
            PointF free = g.Page(200, 8);
            const PointF before = free;
            EXPECT_EQ(0, g.ruler->StartConstrainPoint(free));
            // A point that is not guided has to come back exactly unchanged, hence the tolerance
            // 0.
            ExpectNearPoint(before, free, 0);
            EXPECT_FALSE(g.ruler->IsConstraining());
        }
        {
            // The bottom edge.
            RulerFixture f(angle);
            PointF p = f.Page(200, 77);
            ASSERT_EQ(1, f.ruler->StartConstrainPoint(p));
            EXPECT_FALSE(f.ruler->IsTopEdge());
            ExpectNearPoint(f.Page(200, 80), p);
            PointF next = f.Page(260, 84);
            f.ruler->ConstrainPoint(next);
            ExpectNearPoint(f.Page(260, 80), next);
            // Beyond the ruler's length: not guided.
            PointF beyond = f.Page(700, 2);
            // The ruler ends at u = 620, so u = 700 is past it although v = 2 is close to the edge
            // line.
            EXPECT_EQ(0, RulerFixture(angle).ruler->StartConstrainPoint(beyond));
        }
        {
            // The integer form follows the top edge within the length.
            RulerFixture f(angle);
            const PointF expected = f.Page(300, 0);
            // No stroke has been started here, and v = 30 is well away from the edge, yet this
            // overload still puts the point on the top edge. It looks just at whether the point is
            // within the length.
            tagPOINT p = f.WholePage(300, 30);
            EXPECT_EQ(1, f.ruler->ConstrainPoint(p));
            // A whole pixel of tolerance, because the point is rounded on the way in and again on
            // the way out.
            EXPECT_NEAR(expected.X, float(p.x), 1.0f);
            EXPECT_NEAR(expected.Y, float(p.y), 1.0f);
            tagPOINT out = f.WholePage(900, 30);
            const tagPOINT kept = out;
            EXPECT_EQ(0, f.ruler->ConstrainPoint(out));
            EXPECT_EQ(kept.x, out.x);
        }
    }
    // Without guiding, the stroke drives the ruler's own drag.
    RulerFixture f;
    ASSERT_FALSE(f.Press(300, 40));
    PointF p = f.Page(310, 40);
    EXPECT_EQ(1, f.ruler->ConstrainPoint(p));
    // With a drag running and no guiding, ConstrainPoint acts as a pointer move: 10 units at 0.75
    // pixel are 7.5 pixels. ConstrainPointEnd then ends the drag like a release.
    EXPECT_NEAR(7.5f, f.Rect().X, 0.01f);
    EXPECT_EQ(1, f.ruler->ConstrainPointEnd(p));
    EXPECT_FALSE(f.ruler->IsDragging());
}

// A second pointer turns the ruler while a guided stroke runs: the ruler
// follows it unsnapped and the pen stays where the stroke began.
TEST(CoAnnotationRulerTest, TurnedWhileGuided)
{
    RulerEvents events;
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> pen = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
    RulerFixture f;
    PointF start = f.Page(200, 5);
    ASSERT_EQ(1, f.ruler->StartConstrainPoint(start));
    PointF first = f.Page(220, 3);
    f.ruler->ConstrainPoint(first);
    ASSERT_FALSE(f.Press(300, 10)); // the other pointer on the rotation band
    ASSERT_TRUE(f.ruler->IsRotating());
    tagINTERACTION_TYPE interaction;
    CURSORACTION cursor;
    PointF again = f.Page(220, 3);
    // A press disarms guiding, so the pen has to arm it again on the edge band. No annotation is
    // returned, and the turn begun by the other pointer goes on.
    EXPECT_FALSE(f.ruler->CreateAnnotation(again, pen, interaction, cursor));
    ASSERT_TRUE(f.ruler->IsConstraining());
    const float grab = std::atan(10.0f / 290.0f) * 57.29578f;
    PointF turned = RulerPointAt(f, 88.5f + grab);
    // Guiding and turning are now both active, and the turn takes the point.
    EXPECT_EQ(1, f.ruler->ConstrainPoint(turned));
    // The ordinary drag would snap 88.5 to 90 and fire the angle. Here the angle stays as it is
    // and no event is fired.
    EXPECT_NEAR(88.5f, f.object->get_Rotation(), 0.01f);
    EXPECT_TRUE(events.angles.empty());
    EXPECT_FALSE(f.redraws.rects.empty());
}

// Shows what CreateAnnotation gives a drawing tool: an arc on the body, and no object but armed
// guiding on an edge band.
TEST(CoAnnotationRulerTest, DrawingToolsGetAZeroSizeArc)
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> pen = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
    ASSERT_TRUE(pen);
    RulerFixture f(30);
    PointF at = f.Page(300, 40);
    // Set to values unlike an idle result, so that a write by CreateAnnotation would show.
    tagINTERACTION_TYPE interaction = INTERACTION_EJECT;
    CURSORACTION cursor = CURSORACTION_CAPTURE;
    CComPtr<IAnnotation4Base> arc = f.ruler->CreateAnnotation(at, pen, interaction, cursor);
    ASSERT_TRUE(arc);
    EXPECT_EQ(INTERACTION_EJECT, interaction); // not written
    EXPECT_EQ(CURSORACTION_CAPTURE, cursor);
    EXPECT_FALSE(f.ruler->IsConstraining());
    // A fatal check inside the helper ends just the helper. The wrapper ends the test too, before
    // the arc is cast below.
    ASSERT_NO_FATAL_FAILURE(inktest::ExpectHalfTurnArc(arc));
    CoAnnotationShape* shape = static_cast<CoAnnotationShape*>(arc.p);
    EXPECT_FLOAT_EQ(0, shape->GetPie()->m_EllipseRect.Width);

    // On an edge band: guiding takes over.
    PointF band = f.Page(300, 3);
    EXPECT_FALSE(f.ruler->CreateAnnotation(band, pen, interaction, cursor));
    EXPECT_TRUE(f.ruler->IsConstraining());
    // A press disarms it.
    f.Press(300, 40);
    EXPECT_FALSE(f.ruler->IsConstraining());
    // No drawing tool: nothing, nothing armed.
    RulerFixture g;
    PointF edge = g.Page(300, 3);
    EXPECT_FALSE(g.ruler->CreateAnnotation(edge, nullptr, interaction, cursor));
    EXPECT_FALSE(g.ruler->IsConstraining());
}

// The arc's text is written by the ruler itself: under a decimal-comma
// locale its angles must still read back.
TEST(CoAnnotationRulerTest, ZeroSizeArcUnderACommaLocale)
{
    CommaLocale comma;
    if (!comma.available())
        GTEST_SKIP() << "no decimal-comma locale";
    // A shape tool counts as a drawing tool here, just as the pen does in the test before.
    CComPtr<IAnnotation4Base> tool = CoAnnotationShape::CreateInstance(nullptr);
    RulerFixture f;
    PointF at = f.Page(300, 40);
    tagINTERACTION_TYPE interaction;
    CURSORACTION cursor;
    CComPtr<IAnnotation4Base> arc = f.ruler->CreateAnnotation(at, tool, interaction, cursor);
    ASSERT_TRUE(arc);
    const CPie* pie = inktest::ArcPie(arc);
    ASSERT_TRUE(pie);
    // A comma written in place of the decimal point would cut or spoil these numbers when the arc
    // is read back.
    EXPECT_FLOAT_EQ(180, pie->m_fStartAngle);
    EXPECT_FLOAT_EQ(180, pie->m_fSweepAngle);
}

// The resize handle scales the whole ruler and keeps L, so units per pixel change. The stretch
// grip does the reverse: it keeps the scale and changes L.
TEST(CoAnnotationRulerTest, HandleResize)
{
    RulerFixture f;
    // Starting values of -1 show whether PositionHandle wrote its outputs.
    float distance = -1;
    PointF corner(-1, -1);
    // Other handles: nothing.
    EXPECT_EQ(S_OK, f.object->PositionHandle(HITTEST_ROTATE, 1, 100, 100, false, &distance, &corner));
    EXPECT_FLOAT_EQ(465, f.Rect().Width);
    EXPECT_FLOAT_EQ(-1, distance);
    // Half the size: 232.5 x 30, the handle half a handle beyond the corner.
    EXPECT_EQ(S_OK, f.object->PositionHandle(HITTEST_RESIZE, 1, 236, 34, false, &distance, &corner));
    EXPECT_NEAR(232.5f, f.Rect().Width, 0.5f);
    EXPECT_NEAR(30, f.Rect().Height, 0.1f);
    EXPECT_NEAR(620 / f.Rect().Width, f.ruler->GetUnitsPerPixel(), 1e-4f);
    ExpectNearPoint(PointF(f.Rect().Width, f.Rect().Height), corner);
    EXPECT_GE(distance, 0);
    // To 6 x 6 or so: refused, nothing changes.
    const RectF before = f.Rect();
    corner = PointF(-1, -1);
    // Also passes no distance, which the call has to accept. A refused size still answers S_OK, so
    // the caller can tell it just by the untouched corner and rectangle.
    EXPECT_EQ(S_OK, f.object->PositionHandle(HITTEST_RESIZE, 1, 50, 10, false, nullptr, &corner));
    EXPECT_FLOAT_EQ(before.Width, f.Rect().Width);
    EXPECT_FLOAT_EQ(before.Height, f.Rect().Height);
    EXPECT_FLOAT_EQ(-1, corner.X);
}

// Checks how far the rectangle is widened while the ruler is being worked, to cover what is drawn
// beside it. An idle ruler leaves the width alone.
TEST(CoAnnotationRulerTest, ConnectionRect)
{
    struct Case {
        float u, v;
        RectF expected;
    };
    // k = 620 / 465.
    const float k = 620.0f / 465.0f;
    // With k = 4/3 the amounts are 15, 22.5 and 45 pixels. Turning gives (-15, -22.5, 135, 95):
    // more room at the left, above and below, with the right edge still at 120. Stretching and
    // moving just add 22.5 to the width.
    const Case cases[] = {
        { 300, 10, RectF(-20 / k, -30 / k, 120 + 20 / k, 50 + 60 / k) },
        { 610, 40, RectF(0, 0, 120 + 30 / k, 50) },
        { 300, 40, RectF(0, 0, 120 + 30 / k, 50) },
    };
    for (const Case& c : cases) {
        RulerFixture f;
        RectF idle(0, 0, 120, 50);
        f.object->AdjustResizeRectToConnectionRect(idle, 1);
        EXPECT_FLOAT_EQ(120, idle.Width);
        ASSERT_FALSE(f.Press(c.u, c.v));
        RectF r(0, 0, 120, 50);
        f.object->AdjustResizeRectToConnectionRect(r, 1);
        EXPECT_NEAR(c.expected.X, r.X, 1e-4f);
        EXPECT_NEAR(c.expected.Y, r.Y, 1e-4f);
        EXPECT_NEAR(c.expected.Width, r.Width, 1e-4f);
        EXPECT_NEAR(c.expected.Height, r.Height, 1e-4f);
    }
}

// Checks what is drawn besides the scale: the flip button as an image, and the marks shown while
// turning or stretching. None of these may reach a print.
TEST(CoAnnotationRulerTest, InteractivesAndFlipButton)
{
    const boost::shared_ptr<RulerResource> resource(new RulerResource);
    RulerProviderScope scope(resource);
    struct Case {
        const char* name;
        float u, v; // the press, or none at u < 0
        bool print;
        int images, polygons, highlights;
    };
    const Case cases[] = {
        { "idle", -1, 0, false, 1, 0, 0 },
        { "turning", 300, 10, false, 1, 2, 2 },
        { "stretching", 610, 40, false, 1, 2, 0 },
        { "moving", 300, 40, false, 1, 0, 0 },
        { "turning, printed", 300, 10, true, 0, 0, 0 },
        { "stretching, printed", 610, 40, true, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RulerFixture f;
        // A negative u marks the idle case, which draws without a press.
        if (c.u >= 0) {
            ASSERT_FALSE(f.Press(c.u, c.v));
        }
        const RulerDrawn drawn = RecordRuler(f.object, c.print);
        EXPECT_EQ(c.images, drawn.images);
        EXPECT_EQ(c.polygons, drawn.polygons);
        EXPECT_EQ(c.highlights, drawn.highlights);
    }
    // No provider: no flip button.
    RulerProviderScope none { boost::shared_ptr<IAnnotationResource>() };
    RulerFixture f;
    EXPECT_EQ(0, RecordRuler(f.object).images);
}

// Saves a ruler, reads it back and saves it again, then goes through elements that must be
// refused, and ends with the accepted spellings of the length and the linked web export.
TEST(CoAnnotationRulerTest, StoredForm)
{
    RegisterInkAnnotations();
    RulerFixture f(0, false);
    f.object->PutProperty(CLongProp(PROPERTYID(141), 300));
    // The arguments are left, top, right and bottom: 250.5 - 10.5 and 60 - 20 give the 240 x 40
    // checked below.
    f.object->put_RawPosition(10.5f, 20, 250.5f, 60, true);
    const std::string saved = inktest::SavedText(f.object);
    inktest::ParsedElements e(saved);
    ASSERT_TRUE(e.First());
    EXPECT_EQ(std::string("ruler"), e.First()->Value());
    EXPECT_EQ("10.50", inktest::AttributeOf(e.First(), "pointx"));
    EXPECT_EQ("240.00", inktest::AttributeOf(e.First(), "width"));
    EXPECT_EQ("40.00", inktest::AttributeOf(e.First(), "height"));
    EXPECT_EQ("0", inktest::AttributeOf(e.First(), "metric"));
    EXPECT_EQ("1", inktest::AttributeOf(e.First(), "dualmeasurement"));
    EXPECT_EQ("300", inktest::AttributeOf(e.First(), "logical-width"));
    CComPtr<IAnnotation4Base> back = inktest::ReadObject(saved);
    ASSERT_TRUE(back);
    ASSERT_EQ(ANNOTATION_RULER, back->GetAnnotationType());
    CoAnnotationRuler* read = static_cast<CoAnnotationRuler*>(static_cast<CAnnotationBase*>(back.p));
    EXPECT_FALSE(read->IsMetric());
    EXPECT_TRUE(read->IsDualMeasurement());
    EXPECT_FLOAT_EQ(300, read->GetLogicalWidth());
    RectF r;
    back->get_RawPosition(&r);
    EXPECT_FLOAT_EQ(10.5f, r.X);
    EXPECT_FLOAT_EQ(240, r.Width);
    EXPECT_FLOAT_EQ(40, r.Height);
    // Saving what was read must give the same text, so repeated round trips do not drift.
    EXPECT_EQ(saved, inktest::SavedText(back));

    struct Case {
        const char* xml;
        HRESULT expected;
    };
    // An empty width is answered E_FAIL, an empty logical-width E_INVALIDARG. 4294967896 is 2^32 +
    // 600 and would pass as 600 if cut to 32 bits. In the last case each number is finite, but
    // 0.25 is lost when added to 1e30 in a float, which would leave a rectangle of no width.
    const Case bad[] = {
        { "<ruler pointx=\"1\" pointy=\"2\" width=\"300\" height=\"40\"/>", E_INVALIDARG },
        { "<ruler pointy=\"2\" width=\"300\" height=\"40\" logical-width=\"300\"/>", E_INVALIDARG },
        { "<ruler pointx=\"1\" pointy=\"2\" width=\"\" height=\"40\" logical-width=\"300\"/>", E_FAIL },
        { "<ruler pointx=\"1\" pointy=\"2\" width=\"300\" height=\"40\" logical-width=\"\"/>", E_INVALIDARG },
        { "<ruler pointx=\"1\" pointy=\"2\" width=\"300\" height=\"40\" logical-width=\"1000000000\"/>",
            E_INVALIDARG },
        { "<ruler pointx=\"1\" pointy=\"2\" width=\"300\" height=\"40\" logical-width=\"0\"/>",
            E_INVALIDARG },
        { "<ruler pointx=\"1\" pointy=\"2\" width=\"300\" height=\"40\" logical-width=\"-600\"/>",
            E_INVALIDARG },
        { "<ruler pointx=\"1\" pointy=\"2\" width=\"300\" height=\"40\" logical-width=\"100001\"/>",
            E_INVALIDARG },
        { "<ruler pointx=\"1\" pointy=\"2\" width=\"300\" height=\"40\" logical-width=\"4294967896\"/>",
            E_INVALIDARG },
        { "<ruler pointx=\"1\" pointy=\"2\" width=\"300\" height=\"40\" logical-width=\"600.5\"/>",
            E_INVALIDARG },
        { "<ruler pointx=\"1\" pointy=\"2\" width=\"300\" height=\"40\" logical-width=\"6e2\"/>",
            E_INVALIDARG },
        { "<ruler pointx=\"1\" pointy=\"2\" width=\"300\" height=\"40\" logical-width=\"abc\"/>",
            E_INVALIDARG },
        { "<ruler pointx=\"1\" pointy=\"2\" width=\"0\" height=\"40\" logical-width=\"300\"/>",
            E_INVALIDARG },
        { "<ruler pointx=\"1\" pointy=\"2\" width=\"300\" height=\"-4\" logical-width=\"300\"/>",
            E_INVALIDARG },
        { "<ruler pointx=\"1\" pointy=\"2\" width=\"nan\" height=\"40\" logical-width=\"300\"/>",
            E_INVALIDARG },
        { "<ruler pointx=\"1\" pointy=\"2\" width=\"300\" height=\"inf\" logical-width=\"300\"/>",
            E_INVALIDARG },
        { "<ruler pointx=\"inf\" pointy=\"2\" width=\"300\" height=\"40\" logical-width=\"300\"/>",
            E_INVALIDARG },
        { "<ruler pointx=\"1e30\" pointy=\"2\" width=\"0.25\" height=\"40\" logical-width=\"300\"/>",
            E_INVALIDARG },
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.xml);
        // A fresh ruler holds known values, so the checks after the failed load show that nothing
        // was taken over in part.
        RulerFixture g;
        TiXmlDocument document;
        document.Parse(c.xml);
        EXPECT_EQ(c.expected, g.object->LoadFromXML(document.RootElement()));
        const RectF kept = g.Rect();
        EXPECT_FLOAT_EQ(0, kept.X);
        EXPECT_FLOAT_EQ(465, kept.Width);
        EXPECT_FLOAT_EQ(60, kept.Height);
        EXPECT_FLOAT_EQ(600, g.ruler->GetLogicalWidth());
        // None of the elements has a dualmeasurement attribute, which on success would read as
        // false. Still being true means the flag was not touched either.
        EXPECT_TRUE(g.ruler->IsDualMeasurement());
    }
    // Blanks around the number and the whole range's ends are taken.
    for (const char* width : { " 1", "100000", "+600 " }) {
        SCOPED_TRACE(width);
        RulerFixture g;
        TiXmlDocument document;
        document.Parse(
            (std::string("<ruler pointx=\"1\" pointy=\"2\" width=\"300\" height=\"40\" logical-width=\"")
                + width + "\"/>")
                .c_str());
        EXPECT_EQ(S_OK, g.object->LoadFromXML(document.RootElement()));
        // The attribute is absent, so a successful load switches the second scale off.
        EXPECT_FALSE(g.ruler->IsDualMeasurement());
    }

    // A link in the web export: its start and its end, so the page parses.
    RulerFixture linked;
    inktest::ExpectLinkedWebExportParses(linked.object, linked.ruler);
}

// The result depends on direction, not length, and it is not confined to 0 to pi.
TEST(CoAnnotationRulerTest, AngleBetweenVectors)
{
    struct Case {
        float ax, ay, bx, by;
        float expected;
    };
    const float pi = 3.1415927f;
    // (1, 0) and (-1, 1) are 135 degrees apart and give 315; opposite vectors give a full turn.
    // Callers have to expect this half turn whenever the dot product is negative.
    const Case cases[] = {
        { 1, 0, 0, 1, pi / 2 },
        { 1, 0, 1, 1, pi / 4 },
        { 2, 0, 5, 0, 0 },
        { 1, 0, -1, 1, 3 * pi / 4 + pi }, // a negative dot product adds a half turn
        { 0, 3, 0, -3, 2 * pi },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, get_angle_between_in_radians(c.ax, c.ay, c.bx, c.by), 1e-5f);
}

// Under a decimal-comma locale the element still reads back as written.
TEST(CoAnnotationRulerTest, StoredFormUnderACommaLocale)
{
    RegisterInkAnnotations();
    CommaLocale comma;
    if (!comma.available())
        GTEST_SKIP() << "no decimal-comma locale";
    // Positions with fractions are used, as whole numbers would not show a wrong decimal sign.
    RulerFixture f;
    f.object->put_RawPosition(10.5f, 20.25f, 250.75f, 60.5f, true);
    const std::string saved = inktest::SavedText(f.object);
    inktest::ParsedElements e(saved);
    EXPECT_EQ("10.50", inktest::AttributeOf(e.First(), "pointx"));
    EXPECT_EQ("600", inktest::AttributeOf(e.First(), "logical-width"));
    CComPtr<IAnnotation4Base> back = inktest::ReadObject(saved);
    ASSERT_TRUE(back);
    RectF r;
    back->get_RawPosition(&r);
    EXPECT_FLOAT_EQ(10.5f, r.X);
    EXPECT_FLOAT_EQ(20.25f, r.Y);
    // 250.75 - 10.5 = 240.25, so both fractions survived the trip.
    EXPECT_FLOAT_EQ(240.25f, r.Width);
}

// A ruler read with an absurd aspect draws no text: Qt's glyph cache
// crashes on text stretched that far along one axis.
TEST(CoAnnotationRulerTest, NoTextWhenStretchedBeyondReading)
{
    struct Case {
        float width, height;
        bool text;
    };
    // What counts is the ratio of the two scales. 100000 x 3 is about 161 pixels per unit along
    // and 0.04 across, and draws no text; 4650 x 60 is stretched ten to one and still does.
    const Case cases[]
        = { { 465, 60, true }, { 100000, 3, false }, { 3, 100000, false }, { 4650, 60, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        RulerFixture f(30);
        f.object->put_RawPosition(0, 0, c.width, c.height, true);
        mosaiq::test::GXTestCanvas canvas(64, 64);
        // Paints on a real canvas first, where the call has to succeed even for the absurd shapes;
        // the recording below then tells whether text was drawn.
        ASSERT_EQ(S_OK, f.object->DrawAnnotation(canvas.gc, RectF(0, 0, 64, 64), true, 1));
        canvas.finish();
        EXPECT_EQ(c.text, !RecordRuler(f.object).texts.empty());
    }
}

} // namespace
