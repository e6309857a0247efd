/*
 * Exercises the graph's button drawer and what depends on its height: clicks, sliding, hit tests,
 * drawing, bounds and connectors. Requests go to the graph or directly to its private part, and
 * the results are read from the recording engine, the recording resource and a redraw counter.
 * Time for the slide comes from m_now, so a test moves the clock and calls timerEvent itself.
 * Drawing is checked by painting into an image and reading pixels. Unless a test moves it, the
 * graph's body is 400 by 300 at the origin with the open drawer 50 high below it.
 */
#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CFloatBox.h"
#include "CTextHelper.h"
#include "CoAnnotation2DGraph.h"
#include "CoAnnotation2DGraphPrivate.h"
#include "CoAnnotationShape.h"
#include "GXGraphicsContext.h"
#include "GraphAnnotations.h"
#include "GraphPropertyKeys.h"
#include "GraphTestObjects.h"
#include "IAnnotation4List.h"
#include "IRedrawAdvise.h"
#include "RecordingGraphEngine.h"
#include "RecordingGraphFactory.h"
#include "RecordingResource.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

typedef CoAnnotation2DGraphPrivate DrawerPart;
typedef IAnnotation4Graph2D::LabelType_t DrawerKind;

// Counts redraw requests in either form, by number or by rectangle, so a test can tell that
// something asked for a redraw.
class DrawerRedraws : public IRedrawAdvise {
public:
    void RequestRedraw(unsigned int) override { ++count; }
    void RequestRedraw(tagRECT) override { ++count; }
    int count = 0;
};

// A printer's context: no drawer, no toggle.
class DrawerPrintContext : public GXGraphicsContext {
public:
    explicit DrawerPrintContext(const boost::shared_ptr<QPainter>& painter)
        : GXGraphicsContext(painter)
    {
    }
    // Everything else is inherited, so a difference between a printed and a screen picture comes
    // from this answer alone.
    bool IsPrint() const override { return true; }
};

// Holds one graph with its recording engine and resource. The raw pointers m_graph, m_engine and
// m_part refer to objects kept alive by m_object; a test that releases the graph early must stop
// using them.
class GraphDrawerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
        RegisterGraphAnnotations();
        m_resource.reset(new RecordingResource);
        m_resource->paintImages(16);
        // A global, so TearDown resets it. Some tests reset it themselves to see how the graph
        // behaves without a provider; m_resource still keeps the object alive for them.
        pAnnotationResource_G = m_resource;
        CAnnotationManipulator::RegisterGraphFactory(
            boost::shared_ptr<IAnnotationGraphFactory>(new mosaiq::test::RecordingGraphFactory));
        m_object = CreateAnnotationObject(ANNOTATION_2DGRAPH, nullptr);
        ASSERT_TRUE(m_object);
        m_graph = dynamic_cast<CoAnnotation2DGraph*>(m_object.p);
        m_engine = static_cast<mosaiq::test::RecordingGraphEngine*>(m_graph->GetGraphObject().get());
        m_graph->put_RawPosition(0, 0, 400, 300, true);
        // The counter is a member of the fixture and outlives the graph, which TearDown releases
        // first.
        m_graph->RegisterAppRequest(&m_redraws);
        m_part = m_graph->Private().get();
        // Captures this, so the drawer reads the current m_now each time it asks. Without it the
        // slide tests would depend on real time.
        m_part->SetDrawerClock(
            [this] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(m_now)); });
    }
    void TearDown() override
    {
        m_object.Release();
        CAnnotationManipulator::ReleaseGraphFactory();
        pAnnotationResource_G.reset();
    }
    PointF Centre(const RectF& r) { return PointF(r.X + r.Width / 2, r.Y + r.Height / 2); }
    // Gives the middle of a drawer component in graph coordinates, computed from the live layout,
    // so the click tests do not repeat the layout's numbers.
    PointF On(int component) { return Centre(m_part->ComponentRect(component)); }
    bool Switch(const icu::UnicodeString& key)
    {
        const boost::any value = m_engine->GetProperty(key);
        // The pointer form of any_cast gives null for an unset value or another type, so such a
        // property reads as off instead of throwing.
        const bool* on = boost::any_cast<bool>(&value);
        return on && *on;
    }
    static CComPtr<IAnnotation4Base> Text(const wchar_t* words)
    {
        CAtlString text(words);
        CFontInfo font(CAtlString(L"Arial"), 1, 12, false, false, false, 0);
        return CTextHelper::CreateTextAnnotation(text, &font, nullptr, 250, 50, true);
    }

    boost::shared_ptr<RecordingResource> m_resource;
    CComPtr<IAnnotation4Base> m_object;
    CoAnnotation2DGraph* m_graph = nullptr;
    mosaiq::test::RecordingGraphEngine* m_engine = nullptr;
    DrawerPart* m_part = nullptr;
    DrawerRedraws m_redraws;
    // Milliseconds shown by the drawer's clock. Time stands still until a test changes it.
    long long m_now = 0;
};

TEST_F(GraphDrawerTest, LayoutOfAFourHundredWideDrawer)
{
    // Buttons are 28 wide with gaps of 6, so the first lefts step by 34. The spacer at 176 takes
    // the remaining 116, which puts the next button at 176 + 116 + 6 = 298. The last one ends at
    // 394, 6 short of the right edge.
    const float lefts[] = { 6, 40, 74, 108, 142, 176, 298, 332, 366 };
    for (int which = 0; which < DrawerPart::ComponentCount; ++which) {
        const RectF r = m_part->ComponentRect(which);
        EXPECT_EQ(r.X, lefts[which]) << which;
        // 11 is half of what a button of 28 leaves free in a drawer of 50.
        EXPECT_EQ(r.Y, 300 + 11) << which;
        EXPECT_EQ(r.Width, which == DrawerPart::Spacer ? 116 : 28) << which;
    }
    const RectF toggle = m_part->ToggleSquare();
    // The toggle's left and top lie 24 inside the body's lower right corner at (400, 300), so it
    // sits on the plot side and stays reachable with the drawer closed.
    EXPECT_EQ(toggle.X, 376);
    EXPECT_EQ(toggle.Y, 276);
    EXPECT_EQ(m_part->Name().Left(5), CAtlString(L"graph"));
    // Initial states: gridlines, numbers and labels active.
    for (int which = 0; which < DrawerPart::ComponentCount; ++which) {
        const bool active = which == 0 || which == 3 || which == 4;
        EXPECT_EQ(m_part->State(DrawerPart::Button(which)), active ? DrawerPart::Active : DrawerPart::Normal)
            << which;
    }
}

// Clicks each kind of button and compares engine properties, button states, redraws and host
// notices. The handled clicks also leave ButtonPressed true until an unhandled one clears it.
TEST_F(GraphDrawerTest, ClicksOnTheDrawer)
{
    struct Case {
        const char* name;
        int component;
        bool vertical, horizontal;
        DrawerPart::ButtonState before;
        bool expectV, expectH;
        DrawerPart::ButtonState after;
    };
    // The gridlines button sets both properties from its own state, not from their values.
    // Vertical on, horizontal off and button not active gives both on; the mixed case with an
    // active button gives both off.
    const Case gridlines[] = {
        { "both off, not active", 0, false, false, DrawerPart::Normal, true, true, DrawerPart::Active },
        { "both on, active", 0, true, true, DrawerPart::Active, false, false, DrawerPart::Normal },
        { "mixed, not active", 0, true, false, DrawerPart::Normal, true, true, DrawerPart::Active },
        { "mixed, active", 0, false, true, DrawerPart::Active, false, false, DrawerPart::Normal },
    };
    for (const Case& c : gridlines) {
        m_engine->SetProperty(GRAPH_VERTICAL_GRIDLINES, c.vertical);
        m_engine->SetProperty(GRAPH_HORIZONTAL_GRIDLINES, c.horizontal);
        // Set by hand after the properties, because clicks alone would not bring about the mixed
        // combinations.
        m_part->SetState(DrawerPart::GridlinesButton, c.before);
        const int redraws = m_redraws.count;
        EXPECT_TRUE(m_part->handledMouseDown(On(c.component))) << c.name;
        EXPECT_EQ(Switch(GRAPH_VERTICAL_GRIDLINES), c.expectV) << c.name;
        EXPECT_EQ(Switch(GRAPH_HORIZONTAL_GRIDLINES), c.expectH) << c.name;
        EXPECT_EQ(m_part->State(DrawerPart::GridlinesButton), c.after) << c.name;
        EXPECT_GT(m_redraws.count, redraws) << c.name;
        EXPECT_TRUE(m_part->ButtonPressed());
    }

    struct Toggle {
        int component;
        const icu::UnicodeString* key;
        // True if a click on the button must make the host hear OnGraphViewChanged once.
        bool notifies;
    };
    const Toggle toggles[] = {
        { DrawerPart::CoordinatesButton, &GRAPH_SHOWPOINTS, true },
        { DrawerPart::NumbersButton, &GRAPH_SHOWNUMBERS, true },
        { DrawerPart::BestFitButton, &GRAPH_PLOTLINEBESTFIT, false },
    };
    for (const Toggle& t : toggles) {
        // The starting value is read, not assumed, so the check holds whichever way the property
        // stands by default.
        const bool before = Switch(*t.key);
        const int notices = m_resource->count("OnGraphViewChanged");
        EXPECT_TRUE(m_part->handledMouseDown(On(t.component))) << t.component;
        EXPECT_EQ(Switch(*t.key), !before) << t.component;
        EXPECT_EQ(
            m_part->State(DrawerPart::Button(t.component)), before ? DrawerPart::Normal : DrawerPart::Active);
        EXPECT_EQ(m_resource->count("OnGraphViewChanged") - notices, t.notifies ? 1 : 0) << t.component;
    }

    // Labels: "Expand" hides the axis labels.
    CComPtr<IAnnotation4Base> xLabel = Text(L"x");
    m_graph->SetLabel(xLabel, DrawerKind { 1 });
    EXPECT_TRUE(m_part->handledMouseDown(On(DrawerPart::LabelsButton)));
    EXPECT_TRUE(Switch(GRAPH_EXPAND));
    EXPECT_FALSE(xLabel->IsVisible());
    EXPECT_TRUE(m_part->handledMouseDown(On(DrawerPart::LabelsButton)));
    EXPECT_TRUE(xLabel->IsVisible());

    // Spacer and empty places are not handled.
    EXPECT_FALSE(m_part->handledMouseDown(On(DrawerPart::Spacer)));
    // The clicks before were handled and set the flag; the one on the spacer clears it again.
    EXPECT_FALSE(m_part->ButtonPressed());
    EXPECT_FALSE(m_part->handledMouseDown(PointF(200, 150)));
}

// A disabled button still swallows the click, so it does not fall through to the plot, but it
// changes nothing.
TEST_F(GraphDrawerTest, ZoomButtonsAtTheirLimitsAndPanOnlyWithoutChildren)
{
    m_part->Zoom()->SetStep(-50);
    // The step is set directly on the zoom object, so the button's state is set by hand to go with
    // it.
    m_part->SetState(DrawerPart::MinusButton, DrawerPart::Disabled);
    EXPECT_TRUE(m_part->handledMouseDown(On(DrawerPart::MinusButton)));
    EXPECT_EQ(m_part->Zoom()->Step(), -50);
    EXPECT_TRUE(m_part->handledMouseDown(On(DrawerPart::PlusButton)));
    EXPECT_EQ(m_part->Zoom()->Step(), -49);
    // Leaving the lower limit, from -50 to -49, makes the minus button usable again.
    EXPECT_EQ(m_part->State(DrawerPart::MinusButton), DrawerPart::Normal);

    EXPECT_TRUE(m_part->handledMouseDown(On(DrawerPart::PanButton)));
    EXPECT_TRUE(m_engine->IsPanMode());
    EXPECT_EQ(m_part->State(DrawerPart::PanButton), DrawerPart::Active);
    // A child turns pan mode off as well as disabling its button. The following click is therefore
    // handled without bringing pan mode back.
    m_graph->InsertAnnotation(Text(L"child"), -1);
    EXPECT_EQ(m_part->State(DrawerPart::PanButton), DrawerPart::Disabled);
    EXPECT_FALSE(m_engine->IsPanMode());
    EXPECT_TRUE(m_part->handledMouseDown(On(DrawerPart::PanButton)));
    EXPECT_FALSE(m_engine->IsPanMode());
    EXPECT_EQ(m_part->State(DrawerPart::PanButton), DrawerPart::Disabled);
}

// Closes and reopens the drawer by stepping the clock. The height changes in timerEvent, and the
// slide is still running at 200 ms and over at 233 ms.
TEST_F(GraphDrawerTest, TheDrawerSlidesOnTheClock)
{
    const PointF toggle = Centre(m_part->ToggleSquare());
    EXPECT_EQ(m_graph->GetDrawerHeight(), 50);
    CFloatBox open;
    // Taken while open, to be compared with the box after closing.
    m_graph->GetPosition(open);
    EXPECT_TRUE(m_part->handledMouseDown(toggle));
    EXPECT_TRUE(m_part->TimerRunning());
    m_now = 100;
    m_part->timerEvent();
    const float halfway = m_graph->GetDrawerHeight();
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 50);
    // A second click while it slides is ignored.
    EXPECT_TRUE(m_part->handledMouseDown(toggle));
    // The target is still the closed height. Had the second click been acted on, the drawer would
    // have turned back towards 50.
    EXPECT_EQ(m_part->Drawer().end, 0);
    m_now = 200;
    m_part->timerEvent();
    EXPECT_TRUE(m_part->Animating());
    m_now = 233;
    m_part->timerEvent();
    EXPECT_FALSE(m_part->Animating());
    EXPECT_EQ(m_graph->GetDrawerHeight(), 0);
    // The timer stops with the slide, so a resting drawer causes no further timer work.
    EXPECT_FALSE(m_part->TimerRunning());
    // The connection box follows the drawer.
    CFloatBox box;
    m_graph->GetPosition(box);
    // A lower corner of the connection box has moved up by the full drawer height.
    EXPECT_EQ(open.m_corner[3].Y - box.m_corner[3].Y, 50);

    // Opening again runs from 0 to 50.
    EXPECT_TRUE(m_part->handledMouseDown(toggle));
    // The clock stood at 233 when the drawer was clicked again, so 267 ms have passed and the
    // slide is complete in a single step.
    m_now = 500;
    m_part->timerEvent();
    EXPECT_EQ(m_graph->GetDrawerHeight(), 50);
}

// The answer depends on which bits the caller asks for. Bit 0x200 stands for the interactive parts
// of the graph here, and the extra bits tell the parts apart when they are requested too.
TEST_F(GraphDrawerTest, HitTestsAndCursors)
{
    const PointF plot(200, 150), drawer = On(DrawerPart::CoordinatesButton), outside(600, 600);
    const PointF toggle = Centre(m_part->ToggleSquare());
    struct Case {
        const char* name;
        PointF point;
        unsigned long long mask;
        HITTEST expected;
    };
    // When both extra bits for a drawer button are requested, 0x80000000 wins and 0x40000000 is
    // left out of the answer. The toggle's bit, 0x100000000, lies above 32 bits, so the mask has
    // to be 64 bits wide.
    const Case cases[] = {
        { "without 0x200 the drawer is only the body", drawer, 0x2, HITTEST_BODY },
        { "body without 0x200", PointF(5, 5), 0x2, HITTEST_BODY },
        { "drawer button", drawer, 0x200, 0x200 },
        { "drawer button, first extra bit", drawer, 0x200 | 0x80000000ULL | 0x40000000ULL,
            0x200 | 0x80000000ULL },
        { "drawer button, second extra bit", drawer, 0x200 | 0x40000000ULL, 0x200 | 0x40000000ULL },
        { "toggle, third extra bit", toggle, 0x200 | 0x100000000ULL, 0x200 | 0x100000000ULL },
        { "empty plot", plot, 0x200, 0x200 },
        { "far away", outside, 0x200, HITTEST_NONE },
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_graph->HitTestBody(c.point, 1, c.mask), c.expected) << c.name;

    // Closed, the toggle is still interactive.
    m_part->SetDrawerHeight(0);
    EXPECT_EQ(m_graph->HitTestBody(toggle, 1, 0x200), HITTEST(0x200));
    // Opened again, because the cursor table below contains a point on a drawer button.
    m_part->SetDrawerHeight(50);

    struct Where {
        PointF point;
        bool pan;
        int cursor;
    };
    // Over the plot the cursor follows pan mode, 4 without it and 24 with it. Drawer and toggle
    // give 0, and the point close to the body's corner gives 14.
    const Where places[] = { { plot, false, 4 }, { plot, true, 24 }, { drawer, false, 0 },
        { toggle, false, 0 }, { PointF(2, 2), false, 14 } };
    for (const Where& w : places) {
        m_engine->SetPanMode(w.pan);
        // Cleared for each place, so the size check proves that one call sets exactly one cursor.
        m_resource->cursors().clear();
        EXPECT_FALSE(m_graph->SetCursor(tagPOINT { LONG(w.point.X), LONG(w.point.Y) }, 1));
        ASSERT_EQ(m_resource->cursors().size(), 1u);
        EXPECT_EQ(m_resource->cursors()[0], w.cursor) << w.point.X << "," << w.point.Y;
    }
    // With no provider to set a cursor, the return value changes from false to true.
    pAnnotationResource_G.reset();
    EXPECT_TRUE(m_graph->SetCursor(tagPOINT { 200, 150 }, 1));
}

// The label regions are proportions of the body: a title band of a fifth of
// the width centred at the top, the x label's below the plot, the y label's
// turned along the left edge.
TEST_F(GraphDrawerTest, LabelRegionsAreProportionsOfTheBody)
{
    typedef CoAnnotation2DGraph G;
    // Title and x label widths are 0.22 and 0.18 of the body's width: 88 and 72 of 400, 110 and 90
    // of 500. Both are centred, as in 156 + 44 = 200. The y label's height also comes from the
    // width, 72 and 90, and is centred on the body's height. HITTEST_BODY is no region and gives
    // an empty rectangle.
    const struct {
        RectF body;
        HITTEST region;
        RectF expected;
    } cases[] = {
        { RectF(0, 0, 400, 300), G::REGION_TITLE, RectF(156, 5, 88, 25) },
        { RectF(0, 0, 400, 300), G::REGION_XLABEL, RectF(164, 270, 72, 25) },
        { RectF(0, 0, 400, 300), G::REGION_YLABEL, RectF(12.5f, 114, 25, 72) },
        { RectF(100, 50, 500, 360), G::REGION_TITLE, RectF(295, 56, 110, 25) },
        { RectF(100, 50, 500, 360), G::REGION_XLABEL, RectF(305, 379, 90, 25) },
        { RectF(100, 50, 500, 360), G::REGION_YLABEL, RectF(112.5f, 185, 25, 90) },
        { RectF(100, 50, 500, 360), HITTEST_BODY, RectF(0, 0, 0, 0) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.body.Width << " " << std::hex << c.region);
        // put_RawPosition takes two corners, while RectF holds a size, so the right and bottom
        // edges are added up here.
        m_graph->put_RawPosition(c.body.X, c.body.Y, c.body.X + c.body.Width, c.body.Y + c.body.Height, true);
        const int bounds = m_engine->Calls("SetBounds");
        const RectF r = m_graph->GetRegionRect(c.region);
        EXPECT_NEAR(r.X, c.expected.X, 1e-3);
        EXPECT_NEAR(r.Y, c.expected.Y, 1e-3);
        EXPECT_NEAR(r.Width, c.expected.Width, 1e-3);
        EXPECT_NEAR(r.Height, c.expected.Height, 1e-3);
        // A query: the engine's bounds are the drawing's business.
        EXPECT_EQ(m_engine->Calls("SetBounds"), bounds);
    }
    // A click in the plot's corner is no title.
    m_graph->put_RawPosition(0, 0, 400, 300, true);
    EXPECT_NE(m_graph->HitTestRegion(PointF(5, 20), 1, G::REGION_TITLE), G::REGION_TITLE + HITTEST_BODY);
    // Inside the title band, which spans x 156 to 244 and y 5 to 30. The point tried before has
    // the same height but lies left of it.
    EXPECT_EQ(m_graph->HitTestRegion(PointF(200, 20), 1, G::REGION_TITLE), G::REGION_TITLE + HITTEST_BODY);
}

// A region answers only if the caller asks for that region, and not at all in expanded mode. A
// label placed there is then found as a sub annotation and also shows through the body's hit test.
TEST_F(GraphDrawerTest, RegionsAndLabelsAnswerFirst)
{
    const RectF title = m_graph->GetRegionRect(CoAnnotation2DGraph::REGION_TITLE);
    const PointF inTitle = Centre(title);
    EXPECT_EQ(m_graph->HitTestRegion(inTitle, 1, CoAnnotation2DGraph::REGION_TITLE),
        CoAnnotation2DGraph::REGION_TITLE + HITTEST_BODY);
    EXPECT_EQ(m_graph->HitTestRegion(inTitle, 1, CoAnnotation2DGraph::REGION_XLABEL), HITTEST_NONE);
    m_engine->SetProperty(GRAPH_EXPAND, true);
    EXPECT_EQ(m_graph->HitTestRegion(inTitle, 1, CoAnnotation2DGraph::REGION_TITLE), HITTEST_NONE);
    // Back to normal, since the label checks below need the regions and labels shown.
    m_engine->SetProperty(GRAPH_EXPAND, false);

    CComPtr<IAnnotation4Base> label = Text(L"Title");
    m_graph->SetLabel(label, DrawerKind { 0 });
    RectF r;
    label->get_RawPosition(&r);
    HITTEST hit = HITTEST_NONE;
    // The call passes ANNOTATION_SHAPE as its last argument, and the text label is returned all
    // the same.
    CComPtr<IAnnotation4Base> found
        = m_graph->GetSubAnnotationByPoint(Centre(r), 1, ~0ULL, &hit, ANNOTATION_SHAPE);
    EXPECT_EQ(found.p, label.p);
    EXPECT_NE(hit, HITTEST_NONE);
    // The title reaches into the plot: there it answers through the body.
    const IGraphEngine::Rect plot = m_engine->GetPlotRect();
    const PointF inPlot(r.X + r.Width / 2, float(plot.min.y) + 2);
    // Makes sure the label really overlaps the plot at this point; otherwise the next check would
    // say nothing about labels.
    ASSERT_LT(inPlot.Y, r.Y + r.Height);
    EXPECT_EQ(m_graph->HitTestBody(inPlot, 1, 0x200), HITTEST(0x200 | HITTEST_BODY));
    // A null annotation takes the title away. The same point then answers without the body bit,
    // which ties that bit to the label.
    m_graph->SetLabel(CComPtr<IAnnotation4Base>(), DrawerKind { 0 });
    EXPECT_EQ(m_graph->HitTestBody(inPlot, 1, 0x200), HITTEST(0x200));
}

// Pixel positions are converted by the engine in both directions, so the checks start from the
// pixel of graph point (2, 3).
TEST_F(GraphDrawerTest, SnappingGoesThroughTheEngine)
{
    EXPECT_TRUE(m_graph->SupportsSnapTo());
    const IGraphEngine::Point crossing = m_engine->GraphToPixel({ 2, 3, 1 });
    CAtlArray<PointF> points;
    // The pointer is 3 to the right of the crossing and 2 above it, and the one snap point
    // returned is the crossing itself.
    m_graph->GetSnapPointsForPoint(PointF(float(crossing.x) + 3, float(crossing.y) - 2), points, true);
    ASSERT_EQ(points.GetCount(), 1u);
    EXPECT_NEAR(points[0].X, crossing.x, 0.01);
    EXPECT_NEAR(points[0].Y, crossing.y, 0.01);

    m_graph->highlightSnapLine(true);
    EXPECT_TRUE(m_engine->SnapLineHighlighted());
    m_graph->highlightSnapLine(false);
    EXPECT_FALSE(m_engine->SnapLineHighlighted());
    // The engine is told the point in graph units.
    m_graph->setHighlightSnapPoint(PointF(float(crossing.x), float(crossing.y)));
    EXPECT_NEAR(m_engine->HighlightPoint().x, 2, 1e-4);
    EXPECT_NEAR(m_engine->HighlightPoint().y, 3, 1e-4);
}

// Paints the same graph three times, with the drawer open, with it closed and as a print, and
// compares single pixels.
TEST_F(GraphDrawerTest, ScreenDrawingShowsTheDrawerAndPrintingThePlotOnly)
{
    QImage image(420, 380, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The block ends the painter's life before the pixels are read, so the painting is
        // finished by then.
        boost::shared_ptr<QPainter> painter(new QPainter(&image));
        boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(painter));
        m_graph->DrawAnnotation(gc, RectF(0, 0, 10000, 10000), false, 1);
    }
    // Upper band light grey, lower band darker, a black edge.
    const QRgb upper = image.pixel(180, 305);
    // Column 180 lies in the spacer, which begins at 176, so no button picture covers the bands
    // sampled here.
    const QRgb lower = image.pixel(180, 345);
    EXPECT_GT(qGray(upper), qGray(lower));
    EXPECT_GT(qGray(upper), 190);
    EXPECT_EQ(image.pixel(180, 300), qRgb(0, 0, 0));
    // The toggle shows the open drawer's picture.
    const uint32_t up = RecordingResource::ImageColour(CAtlString(L"drawer_button_up"));
    // The mask drops the alpha byte, so just the colours are compared. The point is 10 inside the
    // toggle, whose corner is at (376, 276).
    EXPECT_EQ(image.pixel(386, 286) & 0xFFFFFF, up & 0xFFFFFF);
    EXPECT_EQ(image.pixel(6 + 14, 311 + 14) & 0xFFFFFF,
        RecordingResource::ImageColour(CAtlString(L"showgridlines_button")) & 0xFFFFFF)
        << "an active button shows its picture in its middle";

    // Closed: the other toggle picture and no drawer.
    m_part->SetDrawerHeight(0);
    // Wiped first, or the drawer painted before would still be there at y = 330.
    image.fill(Qt::white);
    {
        boost::shared_ptr<QPainter> painter(new QPainter(&image));
        boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(painter));
        m_graph->DrawAnnotation(gc, RectF(0, 0, 10000, 10000), false, 1);
    }
    EXPECT_EQ(image.pixel(386, 286) & 0xFFFFFF,
        RecordingResource::ImageColour(CAtlString(L"drawer_button_down")) & 0xFFFFFF);
    EXPECT_EQ(image.pixel(180, 330), qRgb(255, 255, 255));

    // Printed: the plot only, whatever the drawer.
    m_part->SetDrawerHeight(50);
    image.fill(Qt::white);
    // The resource records the pictures asked for. An unchanged count after printing shows that no
    // button picture was even requested.
    const int images = int(m_resource->imageNames().size());
    {
        boost::shared_ptr<QPainter> painter(new QPainter(&image));
        boost::shared_ptr<GXGraphicsContext> gc(new DrawerPrintContext(painter));
        m_graph->DrawAnnotation(gc, RectF(0, 0, 10000, 10000), false, 1);
    }
    EXPECT_EQ(image.pixel(180, 330), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(386, 286), qRgb(255, 255, 255));
    EXPECT_EQ(int(m_resource->imageNames().size()), images);
}

// Releases the graph in the middle of a slide and then lets events run. A frame still delivered to
// the released graph would touch memory that is gone.
TEST_F(GraphDrawerTest, ReleasedWhileSlidingNoFrameArrives)
{
    EXPECT_TRUE(m_part->handledMouseDown(Centre(m_part->ToggleSquare())));
    ASSERT_TRUE(m_part->TimerRunning());
    // These point into the graph and would dangle after the release, so they are cleared first.
    // TearDown's own Release on the emptied pointer does nothing.
    m_part = nullptr;
    m_graph = nullptr;
    m_engine = nullptr;
    m_object.Release();
    QElapsedTimer waited;
    waited.start();
    // Keeps the event loop turning for 120 ms, to give a timer left running the chance to fire.
    while (waited.elapsed() < 120)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    SUCCEED();
}

TEST_F(GraphDrawerTest, AGroupsBoundsTakeTheDrawerIn)
{
    CComPtr<IAnnotation4Base> group = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
    ASSERT_TRUE(group);
    CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(group);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->InsertAnnotation(m_object, -1), S_OK);
    list->RecalculateBoundingRect(false);
    RectF r;
    group->get_RawPosition(&r);
    // The body ends at 300 and the open drawer adds 50, so the group has to reach at least 350.
    EXPECT_GE(r.Y + r.Height, 350);
    // The graph leaves the group before the local group pointer goes out of scope, and the fixture
    // still owns the graph.
    list->RemoveAnnotation(m_object);
}

} // namespace

namespace {

// Handled input returns S_OK, and input on the plot returns E_FAIL from button down and mouse
// move.
TEST_F(GraphDrawerTest, MouseInput)
{
    // A click on the drawer is handled and the children keep their place.
    EXPECT_EQ(m_graph->OnLButtonDown(0, On(DrawerPart::CoordinatesButton), 1), S_OK);
    EXPECT_TRUE(m_part->ButtonPressed());
    EXPECT_EQ(m_graph->OnLButtonUp(0, On(DrawerPart::CoordinatesButton), 1), S_OK);
    // Releasing the button clears the flag set by the press.
    EXPECT_FALSE(m_part->ButtonPressed());
    EXPECT_EQ(m_graph->OnLButtonDown(0, PointF(200, 150), 1), E_FAIL);
    EXPECT_EQ(m_graph->OnMouseMove(0, PointF(200, 150), 1), E_FAIL);

    // Releasing after a pan tells the host; after a button press it does not.
    m_engine->SetPanMode(true);
    const int notices = m_resource->count("OnGraphViewChanged");
    m_graph->OnLButtonUp(0, PointF(200, 150), 1);
    EXPECT_EQ(m_resource->count("OnGraphViewChanged"), notices + 1);

    // Without a provider everything is still answered.
    pAnnotationResource_G.reset();
    // This button notifies the host when a provider is present, so it takes the path where the
    // provider is needed.
    EXPECT_EQ(m_graph->OnLButtonDown(0, On(DrawerPart::NumbersButton), 1), S_OK);
    EXPECT_EQ(m_graph->OnLButtonUp(0, PointF(0, 0), 1), S_OK);
}

// Checks the outline of the title region by its thickness, then that expanded mode draws no region
// at all, and last that hit tests on the graph never report bit 0x20.
TEST_F(GraphDrawerTest, RegionOutlinesAndNoRotationHandle)
{
    for (bool thin : { true, false }) {
        QImage image(420, 380, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            boost::shared_ptr<QPainter> painter(new QPainter(&image));
            boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(painter));
            m_graph->DrawAnnotationRegionStuff(gc, 1, CoAnnotation2DGraph::REGION_TITLE, false, thin);
        }
        const RectF title = m_graph->GetRegionRect(CoAnnotation2DGraph::REGION_TITLE);
        // The middle of the title band's width, so the column crosses the bottom edge away from
        // the corners.
        const int x = int(title.X + title.Width / 2);
        int marked = 0;
        const int edge = int(title.Y + title.Height);
        // Nine pixels across the bottom edge. A thin outline may mark at most 2 of them, a thick
        // one has to mark 3 or more; the limits leave room for antialiasing.
        for (int y = edge - 4; y <= edge + 4; ++y)
            marked += image.pixel(x, y) != qRgb(255, 255, 255);
        if (thin)
            EXPECT_LE(marked, 2);
        else
            EXPECT_GE(marked, 3);
    }
    m_engine->SetProperty(GRAPH_EXPAND, true);
    QImage image(420, 380, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        boost::shared_ptr<QPainter> painter(new QPainter(&image));
        boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(painter));
        // All region bits are requested, so the blank page is due to expanded mode and not to the
        // mask.
        m_graph->DrawAnnotationRegionStuff(gc, 1, ~0ULL, false, false);
    }
    EXPECT_EQ(image, [] {
        QImage white(420, 380, QImage::Format_ARGB32_Premultiplied);
        white.fill(Qt::white);
        return white;
    }());

    CAtlString target;
    // Walks down the middle of the graph from 40 above the body to 10 below it, where a handle
    // above the top edge would be met. Steps of 5 are exact in float, so 310 itself is tried.
    for (float y = -40; y <= 310; y += 5)
        EXPECT_EQ(m_graph->HitTestAnnotationAgainstPoint(PointF(200, y), 1, ~0ULL, target) & 0x20, 0u) << y;
}

} // namespace

namespace {

// Non-white pixels in [left, right) x [top, bottom).
int GraphDrawerMarked(const QImage& image, int left, int top, int right, int bottom)
{
    // Adds one for each pixel that is not pure white, so antialiased edges count too.
    int marked = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            marked += image.pixel(x, y) != qRgb(255, 255, 255);
    return marked;
}

// The graph's connection decorations on a white page.
QImage GraphDrawerConnectionStuff(CoAnnotation2DGraph* graph, bool target, bool handle)
{
    // Larger than the images above, because the connection tests move the graph to (100, 50) and
    // also look at the ground left of it and below.
    QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        boost::shared_ptr<QPainter> painter(new QPainter(&image));
        boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(painter));
        EXPECT_EQ(graph->DrawAnnotationConnectionStuff(gc, 1, 0, target, handle, true), S_OK);
    }
    return image;
}

// The handle square follows the selection rectangle, so it moves with the drawer, and it moves out
// again once the graph is connected. The three points are chosen to fall inside one position of
// the square and outside another.
TEST_F(GraphDrawerTest, ConnectionHandleHitsTakeTheDrawerIn)
{
    // The body of 400 by 300 grows by 10 on each side and by the drawer's 50 below, which gives
    // the selection rectangle's 420 by 370.
    m_graph->put_RawPosition(100, 50, 500, 350, true);
    const unsigned long long mask = HITTEST_CONNECTIONHANDLE | HITTEST_BODY;
    CAtlString target;
    // The selection rectangle is (90, 40, 420, 370) with the drawer open.
    // Unconnected, the square is (46, 318.4) to (74, 346.4) there and 40
    // higher with the drawer closed.
    const PointF low(60, 330), high(60, 290), connectedOnly(40, 350);
    EXPECT_EQ(m_graph->HitTestAnnotationAgainstPoint(high, 1, mask, target), HITTEST_NONE);
    EXPECT_EQ(m_graph->HitTestAnnotationAgainstPoint(low, 1, HITTEST_BODY, target), HITTEST_NONE)
        << "only asked for";
    // At x = 40 the point lies left of the unconnected square, which starts at 46.
    EXPECT_EQ(m_graph->HitTestAnnotationAgainstPoint(connectedOnly, 1, mask, target), HITTEST_NONE);

    // Connected, it moves out to the ring: (35, 325) to (63, 353).
    auto source = NewEndPoint(ANNOTATION_GRAPHTABLE);
    auto connector = NewConnector();
    ASSERT_EQ(connector->Connect(source, m_object), S_OK);
    connector->Enable();
    EXPECT_EQ(
        m_graph->HitTestAnnotationAgainstPoint(connectedOnly, 1, mask, target), HITTEST_CONNECTIONHANDLE);
    // Back to the unconnected square before the drawer is closed, so the two effects are not
    // mixed.
    connector->Disconnect();

    m_part->SetDrawerHeight(0);
    // The square now spans y 278.4 to 306.4. That takes in the upper point at 290 and leaves out
    // the lower one at 330.
    EXPECT_EQ(m_graph->HitTestAnnotationAgainstPoint(high, 1, mask, target), HITTEST_CONNECTIONHANDLE);
    EXPECT_EQ(m_graph->HitTestAnnotationAgainstPoint(low, 1, mask, target), HITTEST_NONE);
}

// Counts marked pixels where the handle would be, while connections come and go. The handle shows
// with no connection or one, and disappears with two or while a connector is being created.
TEST_F(GraphDrawerTest, NoConnectionHandleWhileCreatingOrWithTwoConnections)
{
    m_graph->put_RawPosition(100, 50, 500, 350, true);
    // Unconnected, the handle with its two wedges lies in x 46..87, y
    // 318..347; the ring (when asked for) 16 wide along the selection
    // rectangle (90, 40, 420, 370) widened by 5, and the handle then at
    // (35, 325) to (76, 353).
    auto handleMarks = [this] {
        // The window takes in both positions of the handle, unconnected and connected, so one
        // count serves all the checks.
        return GraphDrawerMarked(GraphDrawerConnectionStuff(m_graph, false, true), 40, 310, 95, 355);
    };
    EXPECT_GT(handleMarks(), 100) << "a lone graph shows its handle";
    // With neither ring nor handle requested the whole page stays white, so marks found elsewhere
    // in this test come from those two.
    EXPECT_EQ(GraphDrawerMarked(GraphDrawerConnectionStuff(m_graph, false, false), 0, 0, 640, 480), 0);

    m_graph->IsCreating(true);
    EXPECT_EQ(handleMarks(), 0) << "while a connector is drawn out of it";
    m_graph->IsCreating(false);
    EXPECT_GT(handleMarks(), 100);

    auto first = NewEndPoint(ANNOTATION_GRAPHTABLE);
    auto second = NewEndPoint(ANNOTATION_EQUATION);
    auto one = NewConnector();
    auto two = NewConnector();
    ASSERT_EQ(one->Connect(first, m_object), S_OK);
    one->Enable();
    EXPECT_GT(handleMarks(), 100) << "one connection";
    ASSERT_EQ(two->Connect(second, m_object), S_OK);
    two->Enable();
    EXPECT_EQ(handleMarks(), 0) << "two connections";
    // The ring is still drawn.
    const QImage ring = GraphDrawerConnectionStuff(m_graph, true, true);
    // The ring's left side is centred on x = 85 and 16 wide, so it covers 77 to 93. The window
    // holds 14 by 10 = 140 pixels, of which more than 100 must be marked.
    EXPECT_GT(GraphDrawerMarked(ring, 78, 150, 92, 160), 100);
    // Left of the ring, where a connected handle would lie, nothing may be drawn although the
    // handle was requested.
    EXPECT_EQ(GraphDrawerMarked(ring, 30, 320, 76, 358), 0);
    two->Disconnect();
    EXPECT_GT(handleMarks(), 100) << "back to one";
    one->Disconnect();
}

TEST_F(GraphDrawerTest, ConnectorsFollowTheSlidingDrawer)
{
    // A source straight below the graph: the connector meets the graph's
    // connection box at its bottom edge, under the drawer.
    auto source = NewEndPoint(ANNOTATION_GRAPHTABLE);
    // The source spans x 150 to 250 and starts at y = 600, well below the drawer's edge at 350, so
    // the connector runs upwards to the graph.
    source->SetBox(150, 600, 100, 50);
    auto connector = NewConnector();
    ASSERT_EQ(connector->Connect(source, m_object), S_OK);
    connector->Enable();
    RectF open;
    connector->get_RawPosition(&open);

    EXPECT_TRUE(m_part->handledMouseDown(Centre(m_part->ToggleSquare())));
    m_now = 100;
    m_part->timerEvent();
    RectF sliding;
    connector->get_RawPosition(&sliding);
    // The connector's top edge already follows during the slide, not just at its end.
    EXPECT_LT(sliding.Y, open.Y);
    m_now = 250;
    m_part->timerEvent();
    ASSERT_FALSE(m_part->Animating());
    RectF closed;
    connector->get_RawPosition(&closed);
    // Closed, it has risen by the drawer's whole height.
    EXPECT_NEAR(open.Y - closed.Y, 50, 0.01);
    EXPECT_LT(closed.Y, sliding.Y);
    connector->Disconnect();
}

// Covers the rectangle conversions in both directions and the redraw rectangle. The drawer counts
// for the selection rectangle, while the connection rectangle is computed from the given one
// without it.
TEST_F(GraphDrawerTest, RectanglesTakeTheDrawerAndTheChildrenIn)
{
    // The selection rectangle grows by the drawer and back.
    RectF body(0, 0, 400, 300);
    RectF selection = body;
    m_graph->AdjustBoundingRectToSelectionRect(selection, 1);
    RectF closed = body;
    m_part->SetDrawerHeight(0);
    m_graph->AdjustBoundingRectToSelectionRect(closed, 1);
    EXPECT_EQ(selection.Height - closed.Height, 50);
    // The way back takes off the current drawer height, so it has to be the same as when the
    // rectangle was enlarged.
    m_part->SetDrawerHeight(50);
    RectF back = selection;
    m_graph->AdjustSelectionRectToBoundingRect(back, 1);
    EXPECT_EQ(back, body);

    RectF connection = body;
    m_graph->AdjustResizeRectToConnectionRect(connection, 2);
    // Grows by 57 on each side: 400 + 114 = 514 and 300 + 114 = 414.
    EXPECT_EQ(connection, RectF(-57, -57, 514, 414));

    // A child reaching out of the graph widens what is redrawn.
    const tagRECT alone = m_graph->get_RedrawRect(false, 1);
    CComPtr<IAnnotation4Base> wide = Text(L"a long line of text");
    // Reaches to x = 700, past the graph's right edge at 400, and stays within it in height.
    wide->put_RawPosition(300, 100, 700, 150, true);
    ASSERT_EQ(m_graph->InsertAnnotation(wide, -1), S_OK);
    const tagRECT child = wide->get_RedrawRect(false, 1);
    const tagRECT both = m_graph->get_RedrawRect(false, 1);
    // Without this the comparison of the right edges would not show that the child widened
    // anything.
    ASSERT_GT(child.right, alone.right);
    EXPECT_EQ(both.right, child.right);
    // The other sides stay as they were, because the union with the child grows only to the right.
    EXPECT_EQ(both.left, alone.left);
    EXPECT_EQ(both.bottom, alone.bottom);
}

// The square's left edge runs along x = 150, so the first point lies on its outline and the
// second, at (60, 250), well off it.
TEST_F(GraphDrawerTest, HitSubAnnotationFindsLinesAndShapes)
{
    CComPtr<IAnnotation4Base> shape = CreateAnnotationObject(ANNOTATION_SHAPE, nullptr);
    CAtlArray<PointF> corners;
    for (const PointF& p : { PointF(150, 100), PointF(250, 100), PointF(250, 200), PointF(150, 200) })
        corners.Add(p);
    shape->InitializeAnnotationFromVectorList(corners);
    ASSERT_EQ(m_graph->InsertAnnotation(shape, -1), S_OK);
    CComPtr<IAnnotation4Parent> parent = CAnnotationManipulator::MakeParent(m_object);
    ASSERT_TRUE(parent);
    HITTEST hit = HITTEST_NONE;
    EXPECT_TRUE(m_graph->HitSubAnnotation(parent, PointF(150, 150), 1, 0x72, &hit));
    EXPECT_NE(hit, HITTEST_NONE);
    EXPECT_FALSE(m_graph->HitSubAnnotation(parent, PointF(60, 250), 1, 0x72, &hit));
    CComPtr<IAnnotation4Parent> none;
    // An empty parent pointer is answered with false.
    EXPECT_FALSE(m_graph->HitSubAnnotation(none, PointF(150, 150), 1, 0x72, &hit));
}

// Draws the same shape twice, once loose and once inserted in the graph, and looks for marks at
// the places where its handles belong.
TEST_F(GraphDrawerTest, AChildShowsNoRotationHandle)
{
    auto square = [] {
        CComPtr<IAnnotation4Base> shape = CreateAnnotationObject(ANNOTATION_SHAPE, nullptr);
        CAtlArray<PointF> corners;
        for (const PointF& p : { PointF(150, 100), PointF(250, 100), PointF(250, 200), PointF(150, 200) })
            corners.Add(p);
        shape->InitializeAnnotationFromVectorList(corners);
        return shape;
    };
    CComPtr<IAnnotation4Base> child = square();
    CComPtr<IAnnotation4Base> loose = square();
    ASSERT_EQ(m_graph->InsertAnnotation(child, -1), S_OK);
    // The rest of the test relies on the graph being recorded as the child's parent.
    ASSERT_EQ(child->GetAnnotationParent().p, m_object.p);

    for (IAnnotation4Base* shape : { loose.p, child.p }) {
        PointF resize, rotate;
        RectF selection;
        // Fills resize and rotate with the handle positions for this shape, so the windows below
        // need no fixed coordinates. The dynamic_cast gets from the interface to the concrete
        // class, and the static_cast from there to the base whose method is called.
        static_cast<CAnnotationBase*>(dynamic_cast<CoAnnotationShape*>(shape))
            ->MakeResizeHandles(1, resize, selection, rotate);
        QImage image(420, 380, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            boost::shared_ptr<QPainter> painter(new QPainter(&image));
            boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(painter));
            // Both handles are requested for both shapes, so the difference in the result comes
            // from the parent.
            shape->DrawAnnotationSelectionStuff(gc, 1, HITTEST_ROTATE | HITTEST_RESIZE, true);
        }
        const int x = int(rotate.X), y = int(rotate.Y);
        // A window of 13 by 13 around the handle's place, 169 pixels in all. The loose shape must
        // mark more than 60 of them and the child none.
        const int marks = GraphDrawerMarked(image, x - 6, y - 6, x + 7, y + 7);
        if (shape == child.p)
            EXPECT_EQ(marks, 0) << "no rotation handle on a graph's child";
        else
            EXPECT_GT(marks, 60) << "a loose shape has one";
        // The child's resize handle is checked as well, so the empty rotation window cannot be
        // explained by nothing having been drawn.
        EXPECT_GT(GraphDrawerMarked(
                      image, int(resize.X) - 5, int(resize.Y) - 5, int(resize.X) + 6, int(resize.Y) + 6),
            60)
            << "the resize handle is drawn either way";
    }
}

} // namespace
