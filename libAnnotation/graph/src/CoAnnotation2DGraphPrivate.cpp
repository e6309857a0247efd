#include "CoAnnotation2DGraphPrivate.h"

#include "IGraphEngine.h"
#include "IRedrawAdvise.h"

CoAnnotation2DGraphPrivate::CoAnnotation2DGraphPrivate(boost::shared_ptr<IGraphEngine> engine)
    : m_engine(std::move(engine))
    , m_zoom(new ZoomControl)
{
}

void CoAnnotation2DGraphPrivate::RequestRedraw()
{
    if (m_redrawSink && m_idSource)
        m_redrawSink->RequestRedraw(static_cast<unsigned int>(m_idSource()));
}

CoAnnotation2DGraphPrivate::ButtonState CoAnnotation2DGraphPrivate::State(Button button) const
{
    switch (button) {
    case PlusButton:
        return m_plus;
    case MinusButton:
        return m_minus;
    case PanButton:
        return m_pan;
    }
    return Normal;
}

void CoAnnotation2DGraphPrivate::SetState(Button button, ButtonState state)
{
    switch (button) {
    case PlusButton:
        m_plus = state;
        break;
    case MinusButton:
        m_minus = state;
        break;
    case PanButton:
        m_pan = state;
        break;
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
    if (m_plus == Disabled)
        return;
    ApplyStep(m_zoom->Step() + steps);
    if (m_zoom->Step() == ZoomControl::kMaxStep)
        m_plus = Disabled;
    else
        m_minus = Normal;
}

void CoAnnotation2DGraphPrivate::zoomOut(float steps)
{
    RequestRedraw();
    if (m_minus == Disabled)
        return;
    ApplyStep(m_zoom->Step() - steps);
    if (m_zoom->Step() == ZoomControl::kMinStep)
        m_minus = Disabled;
    else
        m_plus = Normal;
}
