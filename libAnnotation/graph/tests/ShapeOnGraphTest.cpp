// Shapes placed on a 2-D graph measure in the graph's units: angles, side
// lengths and the vertices' coordinates.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CLine.h"
#include "CLongProp.h"
#include "CMyAngle.h"
#include "CoAnnotation2DGraph.h"
#include "CoAnnotationShape.h"
#include "GXGraphicsContext.h"
#include "GraphAnnotations.h"
#include "RecordingGraphEngine.h"
#include "RecordingGraphFactory.h"
#include "RecordingPaintDevice.h"
#include "RegisterInkAnnotations.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

class ShapeOnGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterInkAnnotations();
        RegisterGraphAnnotations();
        CAnnotationManipulator::RegisterGraphFactory(
            boost::shared_ptr<IAnnotationGraphFactory>(new mosaiq::test::RecordingGraphFactory));
        m_object = CreateAnnotationObject(ANNOTATION_2DGRAPH, nullptr);
        ASSERT_TRUE(m_object);
        m_graph = dynamic_cast<CoAnnotation2DGraph*>(m_object.p);
        ASSERT_NE(m_graph, nullptr);
        m_engine = static_cast<mosaiq::test::RecordingGraphEngine*>(m_graph->GetGraphObject().get());
        // Wide: a graph unit is 28 pixels across and 13 down.
        m_graph->put_RawPosition(0, 0, 600, 300, true);
    }
    void TearDown() override
    {
        m_object.Release();
        CAnnotationManipulator::ReleaseGraphFactory();
    }

    PointF Pixel(double x, double y)
    {
        const IGraphEngine::Point p = m_engine->GraphToPixel({ x, y, 1 });
        return PointF(float(p.x), float(p.y));
    }
    // A polygon shape with its corners at the graph points, stroke 2.
    CComPtr<IAnnotation4Base> Polygon(std::initializer_list<std::pair<double, double>> corners)
    {
        CComPtr<IAnnotation4Base> shape = CreateAnnotationObject(ANNOTATION_SHAPE, nullptr);
        CAtlArray<PointF> points;
        for (const auto& c : corners)
            points.Add(Pixel(c.first, c.second));
        shape->InitializeAnnotationFromVectorList(points);
        shape->PutProperty(CLongProp(PROPERTYID(3), 2));
        return shape;
    }
    // The texts drawn by the shape's overlays.
    static std::vector<QString> DrawnTexts(IAnnotation4Base* shape)
    {
        mosaiq::test::RecordingPaintDevice device { QSize(700, 400) };
        boost::shared_ptr<QPainter> painter(new QPainter(&device));
        boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(painter));
        shape->DrawAnnotation(gc, RectF(0, 0, 700, 400), false, 1);
        std::vector<QString> texts;
        for (const mosaiq::test::PaintRecord& r : device.engine().draws())
            if (r.kind == mosaiq::test::PaintRecord::Text)
                texts.push_back(r.text);
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    static std::vector<QString> Sorted(std::vector<QString> texts)
    {
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    CComPtr<IAnnotation4Base> m_object;
    CoAnnotation2DGraph* m_graph = nullptr;
    mosaiq::test::RecordingGraphEngine* m_engine = nullptr;
};

TEST_F(ShapeOnGraphTest, AnglesAndSideLengthsInGraphUnits)
{
    IAnnotation4Graph2D* graph = m_graph;
    // 45 degrees in graph units, about 24.9 on the page.
    const CMyAngle angle(Pixel(1, 0), Pixel(0, 0), Pixel(1, 1));
    EXPECT_NEAR(45, angle.getInteriorAngle(graph), 0.01);
    EXPECT_NEAR(std::atan2(13.0, 28.0) * 180 / M_PI, angle.getInteriorAngle(nullptr), 0.01);

    CLine side(Pixel(0, 0), Pixel(3, 4));
    const float page = side.length;
    EXPECT_NEAR(std::hypot(3 * 28.0, 4 * 13.0), page, 0.01);
    EXPECT_FLOAT_EQ(page, side.calculateSideLength(nullptr));
    EXPECT_NEAR(5, side.calculateSideLength(graph), 1e-4);
    EXPECT_NEAR(5, side.length, 1e-4);
}

TEST_F(ShapeOnGraphTest, OverlaysOfAChildShowGraphMeasures)
{
    CComPtr<IAnnotation4Base> shape = Polygon({ { 0.37, 0.37 }, { 8.37, 0.37 }, { 0.37, 6.37 } });
    shape->ToggleInteriorAngleDisplay();
    shape->ToggleSideLengthsDisplay();
    shape->ToggleVertexPointDisplay();
    // Alone it shows page measures and no coordinates.
    for (const QString& text : DrawnTexts(shape))
        EXPECT_FALSE(text.startsWith('(')) << text.toStdString();

    ASSERT_EQ(m_graph->InsertAnnotation(shape, -1), S_OK);
    // Lengths at scale 1 in graph units, angles in graph units, and the
    // vertices to one decimal: the engine gives no decimal places.
    EXPECT_EQ(DrawnTexts(shape),
        Sorted({ "10", "6", "8", QString::fromUtf8("90°"), QString::fromUtf8("36.9°"),
            QString::fromUtf8("53.1°"), "(0.4 , 0.4)", "(8.4 , 0.4)", "(0.4 , 6.4)" }));
    EXPECT_GT(m_engine->Calls("GetDecimalPlaces"), 0);

    // One decimal place on x shows two.
    m_engine->SetDecimalPlaces(1, 0);
    shape->ToggleInteriorAngleDisplay();
    shape->ToggleSideLengthsDisplay();
    EXPECT_EQ(DrawnTexts(shape), Sorted({ "(0.37 , 0.4)", "(8.37 , 0.4)", "(0.37 , 6.4)" }));

    // A mirrored shape names the vertices where they are drawn.
    m_engine->SetDecimalPlaces(0, 0);
    shape->PutProperty(CBoolProp(PROPERTYID(50), true));
    EXPECT_EQ(DrawnTexts(shape), Sorted({ "(8.4 , 0.4)", "(0.4 , 0.4)", "(8.4 , 6.4)" }));
}

TEST_F(ShapeOnGraphTest, CoordinatesStayOffATooSmallShape)
{
    // 0.5 units high is 6.5 pixels: no room for the labels.
    CComPtr<IAnnotation4Base> shape = Polygon({ { 0, 0 }, { 8, 0 }, { 0, 0.5 } });
    shape->ToggleVertexPointDisplay();
    ASSERT_EQ(m_graph->InsertAnnotation(shape, -1), S_OK);
    EXPECT_TRUE(DrawnTexts(shape).empty());
}

} // namespace
