#include "WaitWithQtEvents.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <utility>

WaitWithQtEvents::WaitWithQtEvents(bool& flag, bool value)
    : m_condition([&flag, value] { return flag != value; })
{
}

WaitWithQtEvents::WaitWithQtEvents(bool volatile& flag, bool value)
    // Another thread writes the flag: read it with an atomic load rather
    // than a plain volatile read, which would be a data race.
    : m_condition([&flag, value] { return __atomic_load_n(&flag, __ATOMIC_ACQUIRE) != value; })
{
}

WaitWithQtEvents::WaitWithQtEvents(const std::atomic<bool>& flag, bool value)
    : m_condition([&flag, value] { return flag.load() != value; })
{
}

WaitWithQtEvents::WaitWithQtEvents(boost::function<bool()> condition)
    : m_condition(std::move(condition))
{
}

WaitWithQtEvents::WaitWithQtEvents(int milliseconds)
{
    m_clock.start();
    m_condition = [this, milliseconds] { return m_clock.elapsed() <= milliseconds; };
}

void WaitWithQtEvents::Wait()
{
    // The loop object makes sure this thread has an event dispatcher, which
    // the timer and processEvents need.
    QEventLoop loop;
    const int timerId = startTimer(500, Qt::CoarseTimer);
    try {
        while (m_condition())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
    } catch (...) {
        if (timerId)
            killTimer(timerId);
        throw;
    }
    if (timerId)
        killTimer(timerId);
}

void WaitWithQtEvents::RestartTimer()
{
    m_clock.restart();
}

void WaitWithQtEvents::timerEvent(QTimerEvent*)
{
    // Makes sure the condition is looked at again even when nothing else
    // arrives.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}
