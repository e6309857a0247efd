#pragma once

// The private part of a 2-D graph: its engine, its name and saved picture,
// the zoom step, the drawer's height and the states of its buttons, the
// counters of data updates still expected from connected objects, the
// relayout flag and the redraw sink. Made by the graph at construction and
// released with it.

#include "AnnotationTypes.h"
#include "CAtlString.h"
#include "CTimeUtils.h"
#include "SlideOutDrawer.h"
#include "ZoomControl.h"

#include <boost/shared_ptr.hpp>
#include <functional>

class CoAnnotation2DGraph;
class IGraphEngine;
class IRedrawAdvise;

class CoAnnotation2DGraphPrivate {
public:
    // The drawer's components, left to right.
    enum Button {
        GridlinesButton = 0,
        CoordinatesButton = 1,
        BestFitButton = 2,
        NumbersButton = 3,
        LabelsButton = 4,
        Spacer = 5,
        PlusButton = 6,
        MinusButton = 7,
        PanButton = 8
    };
    enum ButtonState { Normal = 0, Disabled = 1, Active = 2 };
    static constexpr int ComponentCount = 9;

    // engine may be empty (no graph factory): then nothing is zoomed.
    explicit CoAnnotation2DGraphPrivate(boost::shared_ptr<IGraphEngine> engine);

    // The owning graph, for the operations that walk its connections; not
    // owned. Without one they only touch the engine and the counters.
    void SetGraph(CoAnnotation2DGraph* graph) { m_graph = graph; }

    const boost::shared_ptr<IGraphEngine>& Engine() const { return m_engine; }
    // "graph0", "graph1", ... in the order graphs were made in this process.
    const CAtlString& Name() const { return m_name; }
    // The working-set token of the graph's saved picture; empty before the
    // first save.
    const CAtlString& ImageToken() const { return m_imageToken; }
    void SetImageToken(const CAtlString& token) { m_imageToken = token; }

    bool DrawerEnabled() const { return m_drawerEnabled; }
    void SetDrawerEnabled(bool enabled) { m_drawerEnabled = enabled; }
    // 50 open, 0 closed, between while sliding.
    float DrawerHeight() const { return m_drawerHeight; }
    void SetDrawerHeight(float height) { m_drawerHeight = height; }
    SlideOutDrawer& Drawer() { return m_slideOut; }
    const boost::shared_ptr<ZoomControl>& Zoom() const { return m_zoom; }
    CTimeUtils& Timer() { return m_timer; }

    IRedrawAdvise* RedrawSink() const { return m_redrawSink; }
    void SetRedrawSink(IRedrawAdvise* sink) { m_redrawSink = sink; }
    // Supplies the number the page knows the graph by, for redraw requests.
    void SetIdSource(std::function<ANNOTATION_ID()> source) { m_idSource = std::move(source); }
    // Asks the sink, when there is one, to redraw the graph.
    void RequestRedraw();

    ButtonState State(Button button) const;
    void SetState(Button button, ButtonState state);
    // Active or normal; a disabled component stays disabled.
    void setActive(Button button, bool on);
    // The buttons follow the engine's switches; the axis labels are shown
    // unless "Expand" is on.
    void updateDrawerButtons();

    bool NeedsRelayout() const { return m_relayout; }
    void SetNeedsRelayout(bool relayout) { m_relayout = relayout; }

    // View updates asked for and not yet sent to connected objects.
    int PendingViewUpdates() const { return m_pendingViewUpdates; }
    void requestUpdateGraphDataForPanZoom() { ++m_pendingViewUpdates; }
    // Takes the pending count, leaving 0.
    int TakePendingViewUpdates();
    // Data asked of connected equations after the axes changed, not yet
    // received.
    int PendingDataUpdates() const { return m_pendingDataUpdates; }
    // The view from the axis keys again at zoom step 0; the first connected
    // equation is asked for data over the visible range, and one update per
    // enabled connection is expected.
    void requestUpdateGraphData();
    // While either counter is above 0 arriving data keeps the view; each
    // arrival lowers both.
    bool ExpectsUpdates() const { return m_pendingDataUpdates > 0 || m_pendingViewUpdates > 0; }
    void UpdateArrived()
    {
        --m_pendingDataUpdates;
        --m_pendingViewUpdates;
    }
    void SetPendingUpdates(int dataUpdates, int viewUpdates)
    {
        m_pendingDataUpdates = dataUpdates;
        m_pendingViewUpdates = viewUpdates;
    }

    // Steps the zoom in (towards +50) or out; nothing past a disabled end
    // button. Each asks for a redraw first.
    void zoomIn(float steps);
    void zoomOut(float steps);

private:
    void ApplyStep(double step);

    CoAnnotation2DGraph* m_graph = nullptr;
    boost::shared_ptr<IGraphEngine> m_engine;
    CAtlString m_imageToken;
    CAtlString m_name;
    boost::shared_ptr<ZoomControl> m_zoom;
    CTimeUtils m_timer;
    IRedrawAdvise* m_redrawSink = nullptr;
    std::function<ANNOTATION_ID()> m_idSource;
    bool m_drawerEnabled = true;
    float m_drawerHeight = 50;
    SlideOutDrawer m_slideOut;
    ButtonState m_states[ComponentCount] = { Active, Normal, Normal, Active, Active, Normal, Normal, Normal, Normal };
    int m_pendingDataUpdates = 0;
    int m_pendingViewUpdates = 0;
    bool m_relayout = false;
};
