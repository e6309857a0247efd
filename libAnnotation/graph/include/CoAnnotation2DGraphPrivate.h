#pragma once

// The private part of a 2-D graph: its engine, its name and saved picture,
// the zoom step, the slide-out drawer of buttons under the plot with its
// animation timer, the counters of data updates still expected from
// connected objects, the relayout flag and the redraw sink. It turns clicks
// on the drawer into engine switches, zooming and panning. Made by the
// graph at construction and released with it.

#include "AnnotationTypes.h"
#include "CAtlString.h"
#include "CTimeUtils.h"
#include "DrawerInterface.h"
#include "PointF.h"
#include "RectF.h"
#include "SlideOutDrawer.h"
#include "ZoomControl.h"

#include <boost/shared_ptr.hpp>
#include <functional>

class CAnnotationEventTimer;
class CoAnnotation2DGraph;
class IGraphEngine;
class IRedrawAdvise;

class CoAnnotation2DGraphPrivate {
public:
    // The drawer's components, left to right.
    enum Button {
        GridlinesButton = DrawerInterface::Gridlines,
        CoordinatesButton = DrawerInterface::Coordinates,
        BestFitButton = DrawerInterface::BestFit,
        NumbersButton = DrawerInterface::Numbers,
        LabelsButton = DrawerInterface::Labels,
        Spacer = DrawerInterface::Spacer,
        PlusButton = DrawerInterface::Plus,
        MinusButton = DrawerInterface::Minus,
        PanButton = DrawerInterface::Pan
    };
    enum ButtonState { Normal = 0, Disabled = 1, Active = 2 };
    static constexpr int ComponentCount = DrawerInterface::ComponentCount;
    // Milliseconds between animation frames.
    static constexpr int FrameInterval = 33;

    // engine may be empty (no graph factory): then nothing is zoomed.
    explicit CoAnnotation2DGraphPrivate(boost::shared_ptr<IGraphEngine> engine);
    ~CoAnnotation2DGraphPrivate();
    CoAnnotation2DGraphPrivate(const CoAnnotation2DGraphPrivate&) = delete;
    CoAnnotation2DGraphPrivate& operator=(const CoAnnotation2DGraphPrivate&) = delete;

    // The owning graph, for the operations that walk its connections or
    // touch its children; not owned. Without one they only touch the engine,
    // the drawer and the counters.
    void SetGraph(CoAnnotation2DGraph* graph) { m_graph = graph; }

    const boost::shared_ptr<IGraphEngine>& Engine() const { return m_engine; }
    // "graph0", "graph1", ... in the order graphs were made in this process.
    const CAtlString& Name() const { return m_name; }
    // The working-set token of the graph's saved picture; empty before the
    // first save.
    const CAtlString& ImageToken() const { return m_imageToken; }
    void SetImageToken(const CAtlString& token) { m_imageToken = token; }
    const boost::shared_ptr<ZoomControl>& Zoom() const { return m_zoom; }
    CTimeUtils& Timer() { return m_timer; }

    IRedrawAdvise* RedrawSink() const { return m_redrawSink; }
    void SetRedrawSink(IRedrawAdvise* sink) { m_redrawSink = sink; }
    // Supplies the number the page knows the graph by, for redraw requests.
    void SetIdSource(std::function<ANNOTATION_ID()> source) { m_idSource = std::move(source); }
    // Asks the sink, when there is one, to redraw the graph.
    void RequestRedraw();

    // The drawer.
    bool DrawerEnabled() const { return m_drawerEnabled; }
    void SetDrawerEnabled(bool enabled) { m_drawerEnabled = enabled; }
    // 50 open, 0 closed, between while sliding.
    float DrawerHeight() const { return m_drawerHeight; }
    void SetDrawerHeight(float height) { m_drawerHeight = height; }
    SlideOutDrawer& Drawer() { return m_slideOut; }
    DrawerInterface& Components() { return m_drawer; }
    // The animation's clock (tests pass a simulated one).
    void SetDrawerClock(CTimeUtils::Clock clock) { m_slideOut.clock = CTimeUtils(std::move(clock)); }
    bool Animating() const;
    // The 20 x 20 square that opens and closes the drawer, at the graph
    // rectangle's lower right corner; empty without an engine.
    RectF ToggleSquare() const;
    // The drawer's place under the graph rectangle, laid out.
    void LayoutDrawer();
    // A component's page rectangle, the drawer laid out as if open.
    RectF ComponentRect(int which);

    bool NeedsRelayout() const { return m_relayout; }
    void SetNeedsRelayout(bool relayout) { m_relayout = relayout; }

    ButtonState State(Button button) const;
    void SetState(Button button, ButtonState state);
    // Active or normal; a disabled component stays disabled.
    void setActive(Button button, bool on);
    // The buttons follow the engine's switches; the axis labels are shown
    // unless "Expand" is on.
    void updateDrawerButtons();
    // Active in pan mode while the graph has no child but its labels;
    // disabled otherwise.
    void updatePanButton();

    // A click: the toggle square opens or closes the drawer (not while it
    // slides), a drawer component does its job. False for anything else.
    bool handledMouseDown(const PointF& point);
    bool ButtonPressed() const { return m_buttonPressed; }
    void ClearButtonPressed() { m_buttonPressed = false; }
    // One animation frame.
    void timerEvent();
    bool TimerRunning() const;
    // Stops the frames, for a drawer state set from outside.
    void CancelDrawerTimer();

    // The counters of updates expected from connected equations: after the
    // axes changed (data) and after a zoom or pan (view). While either is
    // above 0 arriving data keeps the view; each arrival lowers both.
    int PendingDataUpdates() const { return m_pendingDataUpdates; }
    int PendingViewUpdates() const { return m_pendingViewUpdates; }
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
    // Takes the view count, leaving 0.
    int TakePendingViewUpdates();
    // The view from the axis keys again at zoom step 0, then as
    // requestUpdateGraphDataForPanZoom for the data counter.
    void requestUpdateGraphData();
    // The first connected equation is asked for data over the visible
    // range, and one update per enabled connection is expected.
    void requestUpdateGraphDataForPanZoom();

    // Steps the zoom in (towards +50) or out; nothing past a disabled end
    // button. Each asks for a redraw first.
    void zoomIn(float steps);
    void zoomOut(float steps);

private:
    void ApplyStep(double step);
    // Adds the enabled connections to counter when an equation is connected.
    void AskEquations(int& counter);
    void ViewChanged();
    bool Switch(const char16_t* key) const;

    CoAnnotation2DGraph* m_graph = nullptr;
    boost::shared_ptr<IGraphEngine> m_engine;
    CAtlString m_imageToken;
    CAtlString m_name;
    boost::shared_ptr<CAnnotationEventTimer> m_eventTimer;
    bool m_drawerEnabled = true;
    float m_drawerHeight = 50;
    SlideOutDrawer m_slideOut;
    DrawerInterface m_drawer;
    boost::shared_ptr<ZoomControl> m_zoom;
    CTimeUtils m_timer;
    IRedrawAdvise* m_redrawSink = nullptr;
    std::function<ANNOTATION_ID()> m_idSource;
    bool m_buttonPressed = false;
    int m_pendingDataUpdates = 0;
    int m_pendingViewUpdates = 0;
    bool m_relayout = false;
};
