#include "CAnnotationEventTimer.h"

#include "AnnotationTimer.h"

CAnnotationEventTimer::CAnnotationEventTimer(const boost::function<void()>& callback, int intervalMs)
    : m_Callback(callback)
    , m_nInterval(intervalMs)
{
}

CAnnotationEventTimer::~CAnnotationEventTimer()
{
    Cancel();
}

void CAnnotationEventTimer::Resume()
{
    Cancel();
    boost::shared_ptr<AnnotationTimer<CAnnotationEventTimer>> timer(
        new AnnotationTimer<CAnnotationEventTimer>(this), &AnnotationTimer<CAnnotationEventTimer>::Dispose);
    if (timer->Start(m_nInterval))
        m_pTimer = timer;
}

void CAnnotationEventTimer::Cancel()
{
    // The timer may be the one whose event is running now; Dispose leaves
    // it alive until that event is over.
    m_pTimer.reset();
}

void CAnnotationEventTimer::OnTimer()
{
    // A copy: the callback may destroy this timer and with it m_Callback.
    const boost::function<void()> callback = m_Callback;
    callback();
}
