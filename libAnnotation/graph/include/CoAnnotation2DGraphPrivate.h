#pragma once

// The private part of a 2-D graph: its engine, the zoom step, the states of
// the drawer's buttons, the counters of view updates still to send to
// connected objects, the relayout flag and the redraw sink. Made by the
// graph at construction and released with it.

#include "AnnotationTypes.h"
#include "CTimeUtils.h"
#include "ZoomControl.h"

#include <boost/shared_ptr.hpp>
#include <functional>

class IGraphEngine;
class IRedrawAdvise;

class CoAnnotation2DGraphPrivate {
public:
    // The drawer's buttons that view changes enable and disable.
    enum Button { PlusButton = 6, MinusButton = 7, PanButton = 8 };
    enum ButtonState { Normal = 0, Disabled = 1, Active = 2 };

    // engine may be empty (no graph factory): then nothing is zoomed.
    explicit CoAnnotation2DGraphPrivate(boost::shared_ptr<IGraphEngine> engine);

    const boost::shared_ptr<IGraphEngine>& Engine() const { return m_engine; }
    const boost::shared_ptr<ZoomControl>& Zoom() const { return m_zoom; }
    CTimeUtils& Timer() { return m_timer; }

    IRedrawAdvise* RedrawSink() const { return m_redrawSink; }
    void SetRedrawSink(IRedrawAdvise* sink) { m_redrawSink = sink; }
    // Supplies the number the page knows the graph by, for redraw requests.
    void SetIdSource(std::function<ANNOTATION_ID()> source) { m_idSource = std::move(source); }
    // Asks the sink, when there is one, to redraw the graph.
    void RequestRedraw();

    // Other components answer Normal.
    ButtonState State(Button button) const;
    void SetState(Button button, ButtonState state);

    bool NeedsRelayout() const { return m_relayout; }
    void SetNeedsRelayout(bool relayout) { m_relayout = relayout; }

    // View updates asked for and not yet sent to connected objects.
    int PendingViewUpdates() const { return m_pendingViewUpdates; }
    void requestUpdateGraphDataForPanZoom() { ++m_pendingViewUpdates; }
    // Takes the pending count, leaving 0.
    int TakePendingViewUpdates();

    // Steps the zoom in (towards +50) or out; nothing past a disabled end
    // button. Each asks for a redraw first.
    void zoomIn(float steps);
    void zoomOut(float steps);

private:
    void ApplyStep(double step);

    boost::shared_ptr<IGraphEngine> m_engine;
    boost::shared_ptr<ZoomControl> m_zoom;
    CTimeUtils m_timer;
    IRedrawAdvise* m_redrawSink = nullptr;
    std::function<ANNOTATION_ID()> m_idSource;
    ButtonState m_plus = Normal;
    ButtonState m_minus = Normal;
    ButtonState m_pan = Normal;
    int m_pendingViewUpdates = 0;
    bool m_relayout = false;
};
