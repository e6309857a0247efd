#pragma once

// The repeating timer of animated page objects. It starts stopped; Resume
// starts or restarts it on the calling thread's Qt event loop, Cancel stops
// it. The callback may cancel, restart or destroy the timer from inside.

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

template <class Owner> class AnnotationTimer;

class CAnnotationEventTimer {
public:
    CAnnotationEventTimer(const boost::function<void()>& callback, int intervalMs);
    ~CAnnotationEventTimer();
    CAnnotationEventTimer(const CAnnotationEventTimer&) = delete;
    CAnnotationEventTimer& operator=(const CAnnotationEventTimer&) = delete;

    void Resume();
    void Cancel();
    // Calls the callback; an empty one throws boost::bad_function_call.
    void OnTimer();

    bool IsRunning() const { return m_pTimer.get() != nullptr; }
    int GetInterval() const { return m_nInterval; }

private:
    boost::function<void()> m_Callback;
    int m_nInterval;
    boost::shared_ptr<AnnotationTimer<CAnnotationEventTimer>> m_pTimer;
};
