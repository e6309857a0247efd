#pragma once

// The Qt side of a page object's repeating timer: a parentless QObject
// whose timer events call its owner's OnTimer(). It is never deleted while
// one of its own events runs: an owner that lets it go from inside the
// callback (cancelling, restarting or destroying itself) leaves it to the
// event loop to delete.

#include <QObject>
#include <QTimerEvent>

template <class Owner> class AnnotationTimer : public QObject {
public:
    explicit AnnotationTimer(Owner* owner)
        : m_pOwner(owner)
    {
    }

    // Starts the repeating coarse timer; false when Qt refused it.
    bool Start(int intervalMs)
    {
        m_nTimerId = startTimer(intervalMs, Qt::CoarseTimer);
        return m_nTimerId != 0;
    }

    int TimerId() const { return m_nTimerId; }

    // The owner is done with it: the Qt timer stops, no further callback
    // reaches the owner, and the object goes now or, inside its own event,
    // once the event loop gets back.
    static void Dispose(AnnotationTimer* timer)
    {
        if (!timer)
            return;
        if (timer->m_nTimerId != 0) {
            timer->killTimer(timer->m_nTimerId);
            timer->m_nTimerId = 0;
        }
        timer->m_pOwner = nullptr;
        if (timer->m_bInEvent)
            timer->deleteLater();
        else
            delete timer;
    }

protected:
    void timerEvent(QTimerEvent* event) override
    {
        if (!m_pOwner || event->timerId() != m_nTimerId)
            return;
        struct Running {
            explicit Running(bool& flag)
                : m_flag(flag)
            {
                m_flag = true;
            }
            ~Running() { m_flag = false; }
            bool& m_flag;
        } running(m_bInEvent);
        m_pOwner->OnTimer();
    }

private:
    ~AnnotationTimer() override = default;

    Owner* m_pOwner;
    int m_nTimerId = 0;
    bool m_bInEvent = false;
};
