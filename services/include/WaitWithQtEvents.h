#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <atomic>
#include <boost/function.hpp>

// Waits for a flag, a condition or a time limit while the calling thread
// keeps processing its events. Made for one wait.
class WaitWithQtEvents : public QObject {
    Q_OBJECT
public:
    // Keeps waiting while flag differs from value.
    WaitWithQtEvents(bool& flag, bool value);
    // The same for a flag that another thread writes; it is read atomically.
    WaitWithQtEvents(bool volatile& flag, bool value);
    WaitWithQtEvents(const std::atomic<bool>& flag, bool value);
    // Keeps waiting while condition returns true.
    explicit WaitWithQtEvents(boost::function<bool()> condition);
    // Keeps waiting until more than milliseconds have passed.
    explicit WaitWithQtEvents(int milliseconds);

    // Throws boost::bad_function_call when built from an empty condition.
    void Wait();
    void RestartTimer();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    boost::function<bool()> m_condition;
    QElapsedTimer m_clock;
};
