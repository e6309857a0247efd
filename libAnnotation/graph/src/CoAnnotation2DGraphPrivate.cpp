#include "CoAnnotation2DGraphPrivate.h"

#include "CAnnotationArray.h"
#include "CoAnnotation2DGraph.h"
#include "CoAnnotationConnection.h"
#include "GraphDataSets.h"
#include "GraphPropertyKeys.h"
#include "IAnnotationConnection.h"
#include "IGraphEngine.h"
#include "IRedrawAdvise.h"

namespace {

// Graphs made in this process, for their names.
int g_graph2DPrivateCount = 0;

bool Graph2DPrivateSwitch(IGraphEngine& engine, const icu::UnicodeString& key)
{
    const boost::any value = engine.GetProperty(key);
    const bool* on = boost::any_cast<bool>(&value);
    return on && *on;
}

} // namespace

CoAnnotation2DGraphPrivate::CoAnnotation2DGraphPrivate(boost::shared_ptr<IGraphEngine> engine)
    : m_engine(std::move(engine))
    , m_zoom(new ZoomControl)
{
    m_name.Format(L"graph%i", g_graph2DPrivateCount++);
}

void CoAnnotation2DGraphPrivate::RequestRedraw()
{
    if (m_redrawSink && m_idSource)
        m_redrawSink->RequestRedraw(static_cast<unsigned int>(m_idSource()));
}

CoAnnotation2DGraphPrivate::ButtonState CoAnnotation2DGraphPrivate::State(Button button) const
{
    const int index = int(button);
    return index >= 0 && index < ComponentCount ? m_states[index] : Normal;
}

void CoAnnotation2DGraphPrivate::SetState(Button button, ButtonState state)
{
    const int index = int(button);
    if (index >= 0 && index < ComponentCount)
        m_states[index] = state;
}

void CoAnnotation2DGraphPrivate::setActive(Button button, bool on)
{
    if (State(button) != Disabled)
        SetState(button, on ? Active : Normal);
}

void CoAnnotation2DGraphPrivate::updateDrawerButtons()
{
    if (!m_engine)
        return;
    IGraphEngine& engine = *m_engine;
    setActive(GridlinesButton,
        Graph2DPrivateSwitch(engine, GRAPH_VERTICAL_GRIDLINES)
            || Graph2DPrivateSwitch(engine, GRAPH_HORIZONTAL_GRIDLINES));
    setActive(NumbersButton, Graph2DPrivateSwitch(engine, GRAPH_SHOWNUMBERS));
    const bool expand = Graph2DPrivateSwitch(engine, GRAPH_EXPAND);
    setActive(LabelsButton, expand);
    if (m_graph)
        m_graph->ShowLabels(!expand);
    setActive(BestFitButton, Graph2DPrivateSwitch(engine, GRAPH_PLOTLINEBESTFIT));
    setActive(CoordinatesButton, Graph2DPrivateSwitch(engine, GRAPH_SHOWPOINTS));
    setActive(PanButton, Graph2DPrivateSwitch(engine, GRAPH_CANPAN));
}

void CoAnnotation2DGraphPrivate::requestUpdateGraphData()
{
    if (m_engine)
        m_engine->ResetView();
    m_zoom->SetStep(0);
    if (!m_graph || !m_engine)
        return;
    CAnnotationArray connections;
    m_graph->GetConnections(connections, false);
    for (size_t i = 0; i < connections.GetCount(); ++i) {
        IAnnotationConnection* connection = CoAnnotationConnection::MakeConnection(connections[i]);
        const CComPtr<IAnnotation4Base> other = findNonGraphEndPoint(connection);
        if (!other || other->GetAnnotationType() != ANNOTATION_EQUATION)
            continue;
        const IGraphEngine::Rect visible = m_engine->GetVisibleRange();
        IMathDataSet::Range x, y;
        x.minimum = visible.min.x;
        x.maximum = visible.max.x;
        y.minimum = visible.min.y;
        y.maximum = visible.max.y;
        m_graph->UpdateMyData(static_cast<IAnnotation4Base*>(static_cast<CCompoundAnnotation*>(m_graph)), x, y);
        CAnnotationArray again;
        m_graph->GetConnections(again, false);
        m_pendingDataUpdates += int(again.GetCount());
        return;
    }
}

int CoAnnotation2DGraphPrivate::TakePendingViewUpdates()
{
    const int pending = m_pendingViewUpdates;
    m_pendingViewUpdates = 0;
    return pending;
}

void CoAnnotation2DGraphPrivate::ApplyStep(double step)
{
    m_zoom->SetStep(step);
    if (m_engine)
        m_engine->SetZoomScale(m_zoom->Scale());
}

void CoAnnotation2DGraphPrivate::zoomIn(float steps)
{
    RequestRedraw();
    if (m_states[PlusButton] == Disabled)
        return;
    ApplyStep(m_zoom->Step() + steps);
    if (m_zoom->Step() == ZoomControl::kMaxStep)
        m_states[PlusButton] = Disabled;
    else
        m_states[MinusButton] = Normal;
}

void CoAnnotation2DGraphPrivate::zoomOut(float steps)
{
    RequestRedraw();
    if (m_states[MinusButton] == Disabled)
        return;
    ApplyStep(m_zoom->Step() - steps);
    if (m_zoom->Step() == ZoomControl::kMinStep)
        m_states[MinusButton] = Disabled;
    else
        m_states[PlusButton] = Normal;
}
