#include "CComPtr.h"
#include "ClearDataSet.h"
#include "GXTestCanvas.h"
#include "GraphPropertyKeys.h"
#include "IORVANXMLWriter.h"
#include "PixelHelpers.h"
#include "RecordingGraphEngine.h"
#include "RecordingGraphRenderer.h"
#include "TableDataSet.h"

#include <cmath>
#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

using mosaiq::test::RecordingGraphEngine;
typedef IGraphEngine::Point GraphTestEnginePoint;
typedef IGraphEngine::Rect GraphTestEngineRect;

// Builds a table of one point whose y is fixed at 1. The guid is the key the engine files the set
// under, so it has to be set before the set is handed over.
boost::shared_ptr<IMathDataSet> GraphTestEngineTable(const wchar_t* guid, double x)
{
    IMathDataSet::DataPoint p;
    p.x = x;
    p.y = 1;
    boost::shared_ptr<IMathDataSet> set(new TableDataSet({ p }, CAtlString(L"x"), CAtlString(L"y")));
    set->setConnectionGuid(CAtlString(guid));
    return set;
}

TEST(GraphTestEngineTest, PropertiesAnswerTheLastValueSetWithNumbersAsDouble)
{
    RecordingGraphEngine engine(1);
    EXPECT_TRUE(engine.GetProperty(GRAPH_XMIN).empty());
    // Floats go in and a double comes out. any_cast by value throws when the held type differs, so
    // the casts below check the stored type as well as the value.
    engine.SetProperty(GRAPH_XMIN, 2.5f);
    engine.SetProperty(GRAPH_XMIN, -4.0f);
    engine.SetProperty(GRAPH_SHOWPOINTS, true);
    engine.SetProperty(GRAPH_XLABEL, CAtlString(L"x"));
    EXPECT_EQ(boost::any_cast<double>(engine.GetProperty(GRAPH_XMIN)), -4.0);
    EXPECT_TRUE(boost::any_cast<bool>(engine.GetProperty(GRAPH_SHOWPOINTS)));
    EXPECT_TRUE(boost::any_cast<CAtlString>(engine.GetProperty(GRAPH_XLABEL)) == CAtlString(L"x"));
}

TEST(GraphTestEngineTest, PixelsMapLinearlyUnderZoomAndPan)
{
    RecordingGraphEngine engine(1);
    engine.SetBounds(GraphTestEngineRect::FromCorners(100, 100, 340, 340));
    // The plot is the bounds less 30 pixels at the left and bottom and 10 at the right and top: x
    // runs from 130 to 330 and y from 110 to 310.
    const GraphTestEngineRect plot = engine.GetPlotRect();
    EXPECT_EQ(plot.min.x, 130);
    EXPECT_EQ(plot.max.y, 310);
    // Plot 200 x 200 pixels shows -10..10: 10 pixels per unit, y upwards.
    struct Case {
        // Zoom scale, pan in pixels, a graph point and the pixel expected for it. At scale 0.5 the
        // range shrinks to -5..5, or 20 pixels per unit, so (5, -5) lands at 230 + 100 = 330 and
        // 210 + 100 = 310.
        double scale, dx, dy, gx, gy, px, py;
    } const cases[] = {
        { 1, 0, 0, 0, 0, 230, 210 },
        { 1, 0, 0, 10, 10, 330, 110 },
        { 0.5, 0, 0, 5, -5, 330, 310 },
        { 1, 20, 0, 0, 0, 250, 210 },
        { 1, 20, -30, 1, 0, 260, 180 },
    };
    for (const Case& c : cases) {
        // Setting the range again drops the pan of the case before. Without it the last case would
        // start 20 pixels too far right and miss 230 + 10 + 20 = 260.
        engine.SetVisibleRect(GraphTestEngineRect::FromCorners(-10, -10, 10, 10), true, true);
        engine.SetZoomScale(c.scale);
        engine.Pan(c.dx, c.dy);
        const GraphTestEnginePoint pixel = engine.GraphToPixel({ c.gx, c.gy, 1 });
        EXPECT_NEAR(pixel.x, c.px, 1e-9) << c.scale << " " << c.dx;
        EXPECT_NEAR(pixel.y, c.py, 1e-9) << c.scale << " " << c.dx;
        const GraphTestEnginePoint back = engine.PixelToGraph(pixel);
        EXPECT_NEAR(back.x, c.gx, 1e-9);
        EXPECT_NEAR(back.y, c.gy, 1e-9);
    }
}

TEST(GraphTestEngineTest, DataSetsAreKeyedByConnection)
{
    RecordingGraphEngine engine(1);
    engine.SetZoomScale(0.5);
    engine.AddDataSet(GraphTestEngineTable(L"a", 1));
    // Adding a set puts the zoom back to 1, while updating one, as below, leaves the zoom alone.
    EXPECT_EQ(engine.ZoomScale(), 1);
    engine.SetZoomScale(0.5);
    // No set has the key b yet, so the update adds one. The next update finds a and replaces it,
    // which is why two sets remain and not three.
    engine.UpdateDataSet(GraphTestEngineTable(L"b", 2));
    EXPECT_EQ(engine.ZoomScale(), 0.5);
    engine.UpdateDataSet(GraphTestEngineTable(L"a", 3));
    ASSERT_EQ(engine.GetDataSets().size(), 2u);
    EXPECT_EQ(engine.GetDataSets()[0]->iterator() != nullptr, true);
    engine.ChangeDataSetGuid(CAtlString(L"b"), CAtlString(L"c"));
    boost::shared_ptr<IMathDataSet> clear(new ClearDataSet());
    clear->setConnectionGuid(CAtlString(L"a"));
    // A clear set is not stored: it removes the set that has its guid. Only the set renamed from b
    // to c is left.
    engine.AddDataSet(clear);
    ASSERT_EQ(engine.GetDataSets().size(), 1u);
    EXPECT_TRUE(engine.GetDataSets()[0]->GetConnectionGuid() == CAtlString(L"c"));
}

TEST(GraphTestEngineTest, SnapsToNearbyGridCrossingsOnly)
{
    RecordingGraphEngine engine(1);
    engine.SetBounds(GraphTestEngineRect::FromCorners(0, 0, 240, 240));
    engine.SetProperty(GRAPH_XSTEP, 5.0f);
    engine.SetProperty(GRAPH_YSTEP, 5.0f);
    // Crossings every 50 pixels; (0, 0) sits at (130, 110).
    CAtlArray<PointF> points;
    // The pointer is 3 pixels off the crossing in both directions, and the answer is the crossing
    // itself.
    engine.GetSnapPoints(PointF(133, 107), points, true);
    ASSERT_EQ(points.GetCount(), 1u);
    EXPECT_FLOAT_EQ(points[0].X, 130);
    EXPECT_FLOAT_EQ(points[0].Y, 110);
    // (155, 135) lies 25 pixels from the nearest grid lines both ways, halfway between crossings,
    // so it finds nothing. The array is not emptied between the calls, and the count of 1 is the
    // first call's point.
    engine.GetSnapPoints(PointF(155, 135), points, true);
    EXPECT_EQ(points.GetCount(), 1u);
}

TEST(GraphTestEngineTest, XmlKeepsTheAxisRange)
{
    RecordingGraphEngine engine(1);
    engine.SetVisibleRect(GraphTestEngineRect::FromCorners(-2.5, 1, 7, 3), true, true);
    CComPtr<IORVANXMLWriter> writer;
    ASSERT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p));
    // The engine writes into an element that is already open, so the caller supplies the root that
    // ReadXML is given later.
    writer->startElement("image");
    engine.WriteXML(writer);
    writer->endElement("image");
    TiXmlDocument doc;
    doc.Parse(writer->get_output().GetString());
    ASSERT_NE(doc.RootElement(), nullptr);
    // A fresh engine never saw the range, so the values below can only come from the XML. They are
    // all exact in binary, which allows comparing without a tolerance.
    RecordingGraphEngine other(2);
    other.ReadXML(doc.RootElement());
    const GraphTestEngineRect range = other.GetVisibleRange();
    EXPECT_EQ(range.min.x, -2.5);
    EXPECT_EQ(range.max.x, 7);
    EXPECT_EQ(range.min.y, 1);
    EXPECT_EQ(range.max.y, 3);
}

TEST(GraphTestEngineTest, RendererPaintsThePlotFrameAndAxes)
{
    boost::shared_ptr<RecordingGraphEngine> engine(new RecordingGraphEngine(1));
    engine->SetBounds(GraphTestEngineRect::FromCorners(0, 0, 240, 240));
    mosaiq::test::GXTestCanvas canvas(240, 240);
    mosaiq::test::RecordingGraphRenderer renderer(1);
    IGraphRenderer::RenderRequest request { canvas.gc, engine, engine->GetGraphRect() };
    renderer.Render(boost::any(request));
    // Anything else in the holder draws nothing.
    renderer.Render(boost::any(3));
    const QImage image = canvas.finish();
    // Both calls count as renders, also the one whose holder had no request in it.
    EXPECT_EQ(renderer.Renders(), 2);
    // Axes through (0, 0) at pixel (130, 110); frame at the plot's edges.
    EXPECT_NE(mosaiq::test::pixelAt(image, 130, 60), 0xFFFFFFFFu);
    EXPECT_NE(mosaiq::test::pixelAt(image, 80, 110), 0xFFFFFFFFu);
    EXPECT_NE(mosaiq::test::pixelAt(image, 30, 60), 0xFFFFFFFFu);
    // Blank spots: one inside the plot but off the axes and the frame, the other in the margin
    // outside the plot.
    EXPECT_EQ(mosaiq::test::pixelAt(image, 80, 60), 0xFFFFFFFFu);
    EXPECT_EQ(mosaiq::test::pixelAt(image, 10, 230), 0xFFFFFFFFu);
}

} // namespace
