#include "CQtGalleryThreadBase.h"

#include "IQtGalleryThreadObserver.h"
#include "Qtfier.h"
#include "WaitWithQtEvents.h"

#include <QTimer>

CQtGalleryThreadBase::CQtGalleryThreadBase()
    : QThread(nullptr)
{
}

CQtGalleryThreadBase::~CQtGalleryThreadBase()
{
    if (QThread::currentThread() != this)
        wait();
}

int CQtGalleryThreadBase::Start(bool synchronous)
{
    if (synchronous) {
        Run(this, true);
        return 0;
    }
    // Set before the worker exists, so that a Join right after this call
    // waits for it.
    m_running.store(true);
    start(m_startPriority.load());
    return 0;
}

void CQtGalleryThreadBase::run()
{
    Run(this, false);
}

void CQtGalleryThreadBase::Run(CQtGalleryThreadBase* thread, bool synchronous)
{
    thread->m_running.store(true);
    if (synchronous) {
        thread->m_exitCode.store(thread->ThreadProc());
    } else {
        // Whatever priority the worker was started with.
        thread->SetLowPriority();
        // The job starts from inside the loop, so that everything it builds
        // finds the worker's event loop running.
        QTimer timer;
        timer.setSingleShot(true);
        timer.setInterval(1);
        Qtfier starter([thread] { thread->ExecuteThreadProc(); });
        QObject::connect(&timer, &QTimer::timeout, &starter, &Qtfier::Slot);
        timer.start();
        thread->m_exitCode.store(thread->exec());
        timer.stop();
    }
    if (IQtGalleryThreadObserver* observer = thread->m_observer.load())
        observer->OnThreadFinished(thread);
    thread->m_running.store(false);
}

void CQtGalleryThreadBase::ExecuteThreadProc()
{
    exit(ThreadProc());
}

void CQtGalleryThreadBase::SetLowPriority()
{
    if (isRunning())
        setPriority(QThread::LowPriority);
    m_startPriority.store(QThread::LowPriority);
}

void CQtGalleryThreadBase::Sleep(double seconds)
{
    const double milliseconds = seconds * 1000.0;
    // Also NaN and times beyond what msleep takes.
    if (!(milliseconds >= 1.0))
        return;
    constexpr double longest = static_cast<double>(static_cast<unsigned long>(-1));
    QThread::msleep(
        milliseconds >= longest ? static_cast<unsigned long>(-1) : static_cast<unsigned long>(milliseconds));
}

void CQtGalleryThreadBase::Join()
{
    WaitWithQtEvents waiter([this] { return IsRunning(); });
    // The worker's end posts an event to this thread, so the wait does not
    // sit out the waiter's 500 ms wake-up.
    QObject::connect(
        this, &QThread::finished, &waiter, [] {}, Qt::QueuedConnection);
    waiter.Wait();
}
