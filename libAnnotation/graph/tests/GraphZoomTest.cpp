/*
 * Drives the zoom part of the 2D graph object without a full graph around it. Zoom moves change a
 * step, the step gives a scale of 1.12 to the power of minus the step, and that scale is passed to
 * the engine if there is one. The step also decides which of the two buttons is disabled, and a
 * redraw goes to the sink under the id from the id source. The last test covers the separate count
 * of pending view updates.
 */
#include "CoAnnotation2DGraphPrivate.h"
#include "IRedrawAdvise.h"
#include "RecordingGraphEngine.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

using mosaiq::test::RecordingGraphEngine;
typedef CoAnnotation2DGraphPrivate GraphZoomPrivate;

class GraphZoomRedraws : public IRedrawAdvise {
public:
    // Keeps the ids in call order, so a test can check both how many redraws were asked for and
    // for which object.
    void RequestRedraw(unsigned int id) override { ids.push_back(id); }
    void RequestRedraw(tagRECT) override { }
    std::vector<unsigned int> ids;
};

struct GraphZoomCase {
    const char* name;
    // Positive: zoomIn; negative: zoomOut of the magnitude.
    std::vector<float> moves;
    // The step and button states expected after all the moves.
    double step;
    GraphZoomPrivate::ButtonState plus, minus;
};

TEST(GraphZoomTest, StepsClampAndDisableTheirEndButton)
{
    // The step is held within -50..50 after each move, not just at the end: 60 then -1 gives 50 -
    // 1 = 49, not 59. Leaving an end enables its button again.
    const GraphZoomCase cases[] = {
        { "one in", { 1 }, 1, GraphZoomPrivate::Normal, GraphZoomPrivate::Normal },
        { "past the top", { 60 }, 50, GraphZoomPrivate::Disabled, GraphZoomPrivate::Normal },
        { "in at the top", { 60, 1 }, 50, GraphZoomPrivate::Disabled, GraphZoomPrivate::Normal },
        { "back from the top", { 60, -1 }, 49, GraphZoomPrivate::Normal, GraphZoomPrivate::Normal },
        { "past the bottom", { -70 }, -50, GraphZoomPrivate::Normal, GraphZoomPrivate::Disabled },
        { "out at the bottom", { -70, -3 }, -50, GraphZoomPrivate::Normal, GraphZoomPrivate::Disabled },
        { "in from the bottom", { -70, 2.5f }, -47.5, GraphZoomPrivate::Normal, GraphZoomPrivate::Normal },
    };
    for (const GraphZoomCase& c : cases) {
        boost::shared_ptr<RecordingGraphEngine> engine(new RecordingGraphEngine(1));
        GraphZoomPrivate part(engine);
        GraphZoomRedraws redraws;
        part.SetRedrawSink(&redraws);
        part.SetIdSource([] { return ANNOTATION_ID(42); });
        for (float move : c.moves) {
            if (move > 0)
                part.zoomIn(move);
            else
                part.zoomOut(-move);
        }
        EXPECT_EQ(part.Zoom()->Step(), c.step) << c.name;
        EXPECT_EQ(part.State(GraphZoomPrivate::PlusButton), c.plus) << c.name;
        EXPECT_EQ(part.State(GraphZoomPrivate::MinusButton), c.minus) << c.name;
        EXPECT_NEAR(engine->ZoomScale(), std::pow(1.12, -c.step), 1e-12) << c.name;
        // Every call asks for a redraw, also one that changes nothing.
        EXPECT_EQ(redraws.ids, std::vector<unsigned int>(c.moves.size(), 42u)) << c.name;
    }
}

TEST(GraphZoomTest, WithoutEngineOrSinkOnlyTheStepMoves)
{
    // An empty pointer stands for no engine, and no sink is set either. The step and its scale
    // must still follow the move.
    GraphZoomPrivate part { boost::shared_ptr<IGraphEngine>() };
    part.zoomIn(3);
    EXPECT_EQ(part.Zoom()->Step(), 3);
    EXPECT_NEAR(part.Zoom()->Scale(), std::pow(1.12, -3), 1e-12);
    // The ends of the scale: 1.12 to the power of 50 is about 289, and its inverse about 0.0035.
    EXPECT_NEAR(ZoomControl::ScaleForStep(50), 0.0035, 1e-4);
    EXPECT_NEAR(ZoomControl::ScaleForStep(-50), 289, 1);
}

TEST(GraphZoomTest, PendingViewUpdatesAreTakenOnce)
{
    GraphZoomPrivate part { boost::shared_ptr<IGraphEngine>() };
    // Without a graph no equation is asked, so none is expected.
    part.requestUpdateGraphDataForPanZoom();
    EXPECT_EQ(part.PendingViewUpdates(), 0);
    part.SetPendingUpdates(0, 2);
    // Taking returns the count and sets it to zero, so the same updates are not handled twice.
    EXPECT_EQ(part.TakePendingViewUpdates(), 2);
    EXPECT_EQ(part.PendingViewUpdates(), 0);
}

} // namespace
