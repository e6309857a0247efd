/*
 * Runs the drawer of buttons under a 2-D graph and turns presses on it into changes of the graph
 * engine's properties, zoom and pan mode. A press on the toggle starts a slide that timer frames
 * carry on until the drawer reaches its end height; a press on a button changes the engine,
 * updates the button's state and asks for a redraw. Zooming also has a connected equation send
 * data for the new visible range, and counts the updates to expect. The engine holds the real
 * settings, so button states are derived from it. The drawer must be laid out before its component
 * rects are used.
 */
#include "CoAnnotation2DGraphPrivate.h"

#include "CAnnotationArray.h"
#include "CAnnotationEventTimer.h"
#include "CFloatBox.h"
#include "CoAnnotation2DGraph.h"
#include "CoAnnotationConnection.h"
#include "GraphDataSets.h"
#include "GraphEasing.h"
#include "GraphPropertyKeys.h"
#include "IAnnotationConnection.h"
#include "IAnnotationResource.h"
#include "IGraphEngine.h"
#include "IRedrawAdvise.h"

#include <cmath>

namespace {

// Graphs made in this process, for their names.
int g_graph2DPrivateCount = 0;

bool Graph2DPrivateHolds(const RectF& r, const PointF& p)
{
    return p.X >= r.X && p.X < r.X + r.Width && p.Y >= r.Y && p.Y < r.Y + r.Height;
}

} // namespace

CoAnnotation2DGraphPrivate::CoAnnotation2DGraphPrivate(boost::shared_ptr<IGraphEngine> engine)
    : m_engine(std::move(engine))
    , m_zoom(new ZoomControl)
{
    m_drawer.initComponents();
    // The number is taken before the count goes up, so the first graph is graph0 and the next
    // graph1. Destroying a graph does not give its number back.
    m_name.Format(L"graph%i", g_graph2DPrivateCount++);
    // The callback holds a bare pointer to this object, which is why the destructor has to cancel
    // the timer.
    m_eventTimer.reset(new CAnnotationEventTimer([this] { timerEvent(); }, FrameInterval));
}

CoAnnotation2DGraphPrivate::~CoAnnotation2DGraphPrivate()
{
    // No frame may arrive once the graph is gone.
    if (m_eventTimer)
        m_eventTimer->Cancel();
    m_eventTimer.reset();
}

void CoAnnotation2DGraphPrivate::RequestRedraw()
{
    // The id is asked for at each request instead of being stored, and without a sink or an id
    // source the request is dropped.
    if (m_redrawSink && m_idSource)
        m_redrawSink->RequestRedraw(static_cast<unsigned int>(m_idSource()));
}

void CoAnnotation2DGraphPrivate::ViewChanged()
{
    if (pAnnotationResource_G)
        pAnnotationResource_G->OnGraphViewChanged();
}

bool CoAnnotation2DGraphPrivate::Switch(const char16_t* key) const
{
    if (!m_engine)
        return false;
    const boost::any value = m_engine->GetProperty(icu::UnicodeString(key));
    // The pointer form of any_cast gives null for an empty value or another type instead of
    // throwing, so a property that is not a bool reads as off.
    const bool* on = boost::any_cast<bool>(&value);
    return on && *on;
}

// A missing component counts as Normal, so it does not block the zoom methods, which stop only on
// Disabled.
CoAnnotation2DGraphPrivate::ButtonState CoAnnotation2DGraphPrivate::State(Button button) const
{
    const boost::shared_ptr<ComponentInfo> c = m_drawer.component(button);
    return c ? ButtonState(c->state) : Normal;
}

void CoAnnotation2DGraphPrivate::SetState(Button button, ButtonState state)
{
    if (const boost::shared_ptr<ComponentInfo> c = m_drawer.component(button))
        c->state = state;
}

void CoAnnotation2DGraphPrivate::setActive(Button button, bool on)
{
    m_drawer.setActive(DrawerInterface::DrawerComponent(button), on);
}

// Brings the buttons back in line with the engine's properties. One kind of gridline is enough to
// light the gridlines button, and the labels are shown exactly when Expand is off.
void CoAnnotation2DGraphPrivate::updateDrawerButtons()
{
    setActive(GridlinesButton, Switch(u"VerticalGridlines") || Switch(u"HorizontalGridlines"));
    setActive(NumbersButton, Switch(u"ShowNumbers"));
    const bool expand = Switch(u"Expand");
    setActive(LabelsButton, expand);
    if (m_graph)
        m_graph->ShowLabels(!expand);
    setActive(BestFitButton, Switch(u"PlotLineOfBestFit"));
    setActive(CoordinatesButton, Switch(u"ShowPoints"));
    setActive(PanButton, Switch(u"CanPan"));
}

void CoAnnotation2DGraphPrivate::updatePanButton()
{
    // Returns before setActive so that the Disabled state stays. Without a graph there is nobody
    // to ask, and the engine's pan mode alone decides.
    if (m_graph && !m_graph->UpdateAllowPan()) {
        SetState(PanButton, Disabled);
        return;
    }
    setActive(PanButton, m_engine && m_engine->IsPanMode());
}

bool CoAnnotation2DGraphPrivate::Animating() const
{
    return !m_slideOut.done;
}

bool CoAnnotation2DGraphPrivate::TimerRunning() const
{
    return m_eventTimer && m_eventTimer->IsRunning();
}

void CoAnnotation2DGraphPrivate::CancelDrawerTimer()
{
    if (m_eventTimer)
        m_eventTimer->Cancel();
}

// A 20 by 20 square set 4 in from the bottom right corner of the graph rect. For a graph from 0,0
// to 400,300 its left is 376 and its top 276. Without an engine the rect is empty and holds no
// point.
RectF CoAnnotation2DGraphPrivate::ToggleSquare() const
{
    if (!m_engine)
        return RectF();
    const IGraphEngine::Rect graph = m_engine->GetGraphRect();
    const float left = float(graph.min.x) + (float(graph.max.x) - float(graph.min.x)) - 20 - 4;
    const float top = float(graph.min.y) + (float(graph.max.y) - float(graph.min.y)) - 20 - 4;
    return RectF(left, top, 20, 20);
}

// The drawer starts at the graph's bottom edge and takes its width. Without an engine the last
// position stays, but the height is still updated.
void CoAnnotation2DGraphPrivate::LayoutDrawer()
{
    if (m_engine) {
        const IGraphEngine::Rect graph = m_engine->GetGraphRect();
        m_drawer.x = float(graph.min.x);
        m_drawer.y = float(graph.max.y);
        m_drawer.width = float(graph.max.x - graph.min.x);
    }
    m_drawer.height = m_drawerHeight;
    m_drawer.layoutComponents();
}

RectF CoAnnotation2DGraphPrivate::ComponentRect(int which)
{
    // Laid out on each call, so the rect follows the current graph and drawer height. Component
    // rects are relative to the drawer, hence the offset below.
    LayoutDrawer();
    const boost::shared_ptr<ComponentInfo> c = m_drawer.component(which);
    if (!c)
        return RectF();
    return RectF(m_drawer.x + c->rect.X, m_drawer.y + c->rect.Y, c->rect.Width, c->rect.Height);
}

bool CoAnnotation2DGraphPrivate::handledMouseDown(const PointF& point)
{
    if (Graph2DPrivateHolds(ToggleSquare(), point)) {
        // A press during a slide is swallowed, not queued; swapping the ends midway would make the
        // drawer jump.
        if (Animating())
            return true;
        // The end of the last slide is the height the drawer now rests at, so the swap makes it
        // the start of the next one and reverses the direction.
        std::swap(m_slideOut.start, m_slideOut.end);
        m_slideOut.done = false;
        m_slideOut.elapsed = 0;
        m_slideOut.clock.CheckHighPerformanceTimer();
        m_eventTimer->Resume();
        return true;
    }
    if (!(m_drawerHeight > 0))
        return false;
    int hit = -1;
    for (int which = 0; which < ComponentCount && hit < 0; ++which) {
        if (Graph2DPrivateHolds(ComponentRect(which), point))
            hit = which;
    }
    // Nothing was pressed, so the flag is cleared and a release in pan mode can still count as the
    // end of a drag.
    if (hit < 0 || hit == Spacer) {
        m_buttonPressed = false;
        return false;
    }
    m_buttonPressed = true;
    switch (hit) {
    case GridlinesButton: {
        const bool vertical = Switch(u"VerticalGridlines");
        const bool horizontal = Switch(u"HorizontalGridlines");
        const bool on = State(GridlinesButton) != Active;
        if (m_engine) {
            m_engine->SetProperty(GRAPH_VERTICAL_GRIDLINES, !vertical);
            m_engine->SetProperty(GRAPH_HORIZONTAL_GRIDLINES, !horizontal);
            // If just one kind is on, flipping each would only trade them, so both are set to one
            // value. With vertical on, horizontal off and the button Active, on is false and both
            // go off.
            if (vertical != horizontal) {
                m_engine->SetProperty(GRAPH_VERTICAL_GRIDLINES, on);
                m_engine->SetProperty(GRAPH_HORIZONTAL_GRIDLINES, on);
            }
        }
        setActive(GridlinesButton, on);
        ViewChanged();
        break;
    }
    case CoordinatesButton:
    case NumbersButton: {
        const icu::UnicodeString& key = hit == CoordinatesButton ? GRAPH_SHOWPOINTS : GRAPH_SHOWNUMBERS;
        const bool on = !Switch(hit == CoordinatesButton ? u"ShowPoints" : u"ShowNumbers");
        if (m_engine)
            m_engine->SetProperty(key, on);
        setActive(Button(hit), on);
        ViewChanged();
        break;
    }
    case BestFitButton:
    case LabelsButton: {
        const bool before = Switch(hit == BestFitButton ? u"PlotLineOfBestFit" : u"Expand");
        if (m_engine)
            m_engine->SetProperty(hit == BestFitButton ? GRAPH_PLOTLINEBESTFIT : GRAPH_EXPAND, !before);
        setActive(Button(hit), !before);
        // Expand has just become the opposite of before, and labels show when Expand is off. If
        // before was false, Expand is now on and the labels are hidden.
        if (hit == LabelsButton && m_graph)
            m_graph->ShowLabels(before);
        break;
    }
    case PlusButton:
    case MinusButton:
        if (hit == PlusButton)
            zoomIn(1);
        else
            zoomOut(1);
        // Must follow the zoom, since the request reads the engine's visible range.
        requestUpdateGraphDataForPanZoom();
        ViewChanged();
        break;
    case PanButton:
        if (m_engine && (!m_graph || m_graph->UpdateAllowPan()))
            m_engine->SetPanMode(!m_engine->IsPanMode());
        updatePanButton();
        break;
    }
    RequestRedraw();
    return true;
}

void CoAnnotation2DGraphPrivate::timerEvent()
{
    RequestRedraw();
    m_slideOut.elapsed += float(1000 * m_slideOut.clock.QueryHighPerformanceTimer());
    const float duration = 1000 * m_slideOut.duration;
    m_drawerHeight = easeOut(m_slideOut.elapsed, m_slideOut.start, m_slideOut.end, duration);
    // The first frame past the duration sets the exact end height, whatever the easing gave. With
    // a duration of 0.5 that is the first frame beyond 500. An end of 0 then truly reads as closed
    // in handledMouseDown.
    if (m_slideOut.elapsed > duration) {
        m_drawerHeight = m_slideOut.end;
        m_slideOut.done = true;
    }
    if (m_graph) {
        // Connectors follow the drawer's edge.
        CFloatBox box;
        m_graph->GetPosition(box);
        m_graph->UpdatePosition(box);
    }
    RequestRedraw();
    if (m_slideOut.done && m_eventTimer)
        m_eventTimer->Cancel();
}

// The first connected equation ends the search: one UpdateMyData call is made, and the counter
// grows by the number of all connections. With three connections of which the second is an
// equation, it grows by 3; with no equation it is unchanged.
void CoAnnotation2DGraphPrivate::AskEquations(int& counter)
{
    if (!m_graph || !m_engine)
        return;
    CAnnotationArray connections;
    m_graph->GetConnections(connections, false);
    for (size_t i = 0; i < connections.GetCount(); ++i) {
        const CComPtr<IAnnotation4Base> other
            = findNonGraphEndPoint(CoAnnotationConnection::MakeConnection(connections[i]));
        if (!other || other->GetAnnotationType() != ANNOTATION_EQUATION)
            continue;
        const IGraphEngine::Rect visible = m_engine->GetVisibleRange();
        IMathDataSet::Range x, y;
        x.minimum = visible.min.x;
        x.maximum = visible.max.x;
        y.minimum = visible.min.y;
        y.maximum = visible.max.y;
        m_graph->UpdateMyData(
            static_cast<IAnnotation4Base*>(static_cast<CCompoundAnnotation*>(m_graph)), x, y);
        CAnnotationArray again;
        m_graph->GetConnections(again, false);
        counter += int(again.GetCount());
        return;
    }
}

void CoAnnotation2DGraphPrivate::requestUpdateGraphData()
{
    // The view is reset before the equations are asked, so they get the range of the reset view
    // and not the zoomed one.
    if (m_engine)
        m_engine->ResetView();
    m_zoom->SetStep(0);
    AskEquations(m_pendingDataUpdates);
}

void CoAnnotation2DGraphPrivate::requestUpdateGraphDataForPanZoom()
{
    AskEquations(m_pendingViewUpdates);
}

// Reading also clears the count, so a second call in a row returns 0. The count for full data
// updates is separate and stays as it is.
int CoAnnotation2DGraphPrivate::TakePendingViewUpdates()
{
    const int pending = m_pendingViewUpdates;
    m_pendingViewUpdates = 0;
    return pending;
}

// The scale is read back after the step is stored, so the engine follows the step that m_zoom
// actually holds.
void CoAnnotation2DGraphPrivate::ApplyStep(double step)
{
    m_zoom->SetStep(step);
    if (m_engine)
        m_engine->SetZoomScale(m_zoom->Scale());
}

// Reaching the top step disables the plus button, and further calls then only redraw. Stopping
// below it makes the minus button usable again, since there is now room to zoom out. zoomOut
// mirrors this at the lowest step.
void CoAnnotation2DGraphPrivate::zoomIn(float steps)
{
    RequestRedraw();
    if (State(PlusButton) == Disabled)
        return;
    ApplyStep(m_zoom->Step() + steps);
    if (m_zoom->Step() == ZoomControl::kMaxStep)
        SetState(PlusButton, Disabled);
    else
        SetState(MinusButton, Normal);
}

void CoAnnotation2DGraphPrivate::zoomOut(float steps)
{
    RequestRedraw();
    if (State(MinusButton) == Disabled)
        return;
    ApplyStep(m_zoom->Step() - steps);
    if (m_zoom->Step() == ZoomControl::kMinStep)
        SetState(MinusButton, Disabled);
    else
        SetState(PlusButton, Normal);
}
