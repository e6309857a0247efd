#include "CGalleryThreadBase.h"

#include "IGalleryThreadObserver.h"
#include "WaitWithQtEvents.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <sched.h>
#include <utility>
#include <vector>

// The end of one threaded run, shared by the thread and whoever joins it.
struct CGalleryThreadBase::RunState {
    std::mutex mutex;
    bool finished = false;
    // Objects of joining threads; an event posted to one wakes its loop.
    std::vector<QObject*> waiters;
};

CGalleryThreadBase::CGalleryThreadBase() = default;

CGalleryThreadBase::~CGalleryThreadBase()
{
    std::lock_guard<std::mutex> lock(m_threadMutex);
    // An observer deleting the job runs on the job's own thread.
    if (m_threadHeld && pthread_equal(m_thread, pthread_self())) {
        pthread_detach(m_thread);
        m_threadHeld = false;
    }
    releaseThread();
}

void CGalleryThreadBase::releaseThread()
{
    if (!m_threadHeld)
        return;
    bool finished = false;
    {
        std::lock_guard<std::mutex> runLock(m_run->mutex);
        finished = m_run->finished;
    }
    // No thread is left unreleased: a finished one is joined (at once), one
    // still running that nobody joined is detached and goes when it ends.
    if (finished)
        pthread_join(m_thread, nullptr);
    else
        pthread_detach(m_thread);
    m_threadHeld = false;
}

HRESULT CGalleryThreadBase::Start(bool synchronous)
{
    if (synchronous) {
        Run(this);
        return S_OK;
    }
    std::lock_guard<std::mutex> lock(m_threadMutex);
    releaseThread();
    auto run = std::make_shared<RunState>();
    auto* launch = new std::pair<CGalleryThreadBase*, std::shared_ptr<RunState>>(this, run);
    // Set before the thread exists, so that IsRunning and Join never miss a
    // job that is started but not yet scheduled.
    m_running.store(true);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, &CGalleryThreadBase::threadMain, launch) != 0) {
        delete launch;
        m_running.store(false);
        return E_FAIL;
    }
    m_thread = thread;
    m_threadHeld = true;
    m_run = std::move(run);
    return S_OK;
}

void* CGalleryThreadBase::threadMain(void* data)
{
    using Launch = std::pair<CGalleryThreadBase*, std::shared_ptr<RunState>>;
    std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
    const std::shared_ptr<RunState> run = launch->second;
    Run(launch->first);
    // The observer may have deleted the job: only the shared state is left.
    std::lock_guard<std::mutex> lock(run->mutex);
    run->finished = true;
    for (QObject* waiter : run->waiters)
        QCoreApplication::postEvent(waiter, new QEvent(QEvent::User));
    return nullptr;
}

void* CGalleryThreadBase::Run(void* data)
{
    auto* job = static_cast<CGalleryThreadBase*>(data);
    // Only a thread of the job's own is lowered, never a caller running the
    // job synchronously.
    if (job->runsOnOwnThread())
        job->SetLowPriority();
    job->m_running.store(true);
    const HRESULT result = job->ThreadProc();
    // Stored before running is cleared: whoever sees the job stopped reads
    // its result.
    job->m_exitCode.store(result);
    job->m_running.store(false);
    if (IGalleryThreadObserver* observer = job->m_observer.load())
        observer->OnThreadFinished(job);
    return nullptr;
}

bool CGalleryThreadBase::runsOnOwnThread()
{
    std::lock_guard<std::mutex> lock(m_threadMutex);
    return m_threadHeld && pthread_equal(m_thread, pthread_self());
}

void CGalleryThreadBase::SetLowPriority()
{
    std::lock_guard<std::mutex> lock(m_threadMutex);
    if (!m_threadHeld)
        return;
    int policy = 0;
    sched_param parameters {};
    if (pthread_getschedparam(m_thread, &policy, &parameters) != 0) {
        std::fputs("Failed to get thread scheduling policy\n", stderr);
        return;
    }
    const int lowest = sched_get_priority_min(policy);
    const int highest = sched_get_priority_max(policy);
    if (lowest == -1 || highest == -1) {
        std::fputs("Failed to determine thread scheduling ranges\n", stderr);
        return;
    }
    parameters.sched_priority = lowest;
    pthread_setschedparam(m_thread, policy, &parameters);
}

void CGalleryThreadBase::Cancel()
{
    m_cancelled.store(true);
}

void CGalleryThreadBase::Join()
{
    std::shared_ptr<RunState> run;
    pthread_t thread;
    {
        std::lock_guard<std::mutex> lock(m_threadMutex);
        if (!m_threadHeld)
            return;
        run = m_run;
        thread = m_thread;
    }
    // A job joining itself would wait for ever.
    if (pthread_equal(thread, pthread_self()))
        return;

    // Sleeps in the event loop until the thread posts its end (or another
    // event comes); no polling.
    WaitWithQtEvents waiter([&run] {
        std::lock_guard<std::mutex> lock(run->mutex);
        return !run->finished;
    });
    {
        std::lock_guard<std::mutex> lock(run->mutex);
        run->waiters.push_back(&waiter);
    }
    waiter.Wait();
    {
        std::lock_guard<std::mutex> lock(run->mutex);
        run->waiters.erase(std::find(run->waiters.begin(), run->waiters.end(), &waiter));
    }

    // The thread has done all it will do; release it unless another Join or
    // a new Start did meanwhile.
    std::lock_guard<std::mutex> lock(m_threadMutex);
    if (m_threadHeld && m_run == run) {
        pthread_join(m_thread, nullptr);
        m_threadHeld = false;
    }
}

namespace {

std::atomic<CGalleryThreadBase::ClockFunction> g_clock { nullptr };
std::atomic<CGalleryThreadBase::SleepFunction> g_sleep { nullptr };

} // namespace

int64_t CGalleryThreadBase::Now()
{
    if (ClockFunction clock = g_clock.load())
        return clock();
    return static_cast<int64_t>(std::time(nullptr));
}

void CGalleryThreadBase::SetTiming(ClockFunction clock, SleepFunction sleep)
{
    g_clock.store(clock);
    g_sleep.store(sleep);
}

void CGalleryThreadBase::Sleep(double seconds)
{
    if (SleepFunction sleep = g_sleep.load()) {
        sleep(seconds);
        return;
    }
    if (!(seconds > 0.0))
        return;
    timespec duration {};
    if (seconds >= static_cast<double>(std::numeric_limits<time_t>::max())) {
        duration.tv_sec = std::numeric_limits<time_t>::max();
    } else {
        duration.tv_sec = static_cast<time_t>(seconds);
        duration.tv_nsec = static_cast<long>((seconds - static_cast<double>(duration.tv_sec)) * 1e9);
    }
    nanosleep(&duration, nullptr);
}
