#include "CQtGalleryThreadBase.h"
#include "IQtGalleryThreadObserver.h"

#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

class Job : public CQtGalleryThreadBase {
public:
    explicit Job(std::function<int(Job&)> body)
        : m_body(std::move(body))
    {
    }

protected:
    int ThreadProc() override { return m_body(*this); }

private:
    std::function<int(Job&)> m_body;
};

class Observer : public IQtGalleryThreadObserver {
public:
    void OnThreadFinished(CQtGalleryThreadBase* thread) override
    {
        finished = thread;
        onThread = QThread::currentThread();
        ++calls;
    }
    std::atomic<CQtGalleryThreadBase*> finished { nullptr };
    std::atomic<QThread*> onThread { nullptr };
    std::atomic<int> calls { 0 };
};

TEST(QtGalleryThreadBase, SynchronousRunOnTheCallersThread)
{
    Observer observer;
    QThread* ranOn = nullptr;
    Job job([&ranOn](Job&) {
        ranOn = QThread::currentThread();
        return 7;
    });
    job.SetObserver(&observer);
    EXPECT_FALSE(job.IsRunning());
    EXPECT_EQ(job.Start(true), 0);
    EXPECT_EQ(ranOn, QThread::currentThread());
    EXPECT_EQ(job.GetExitCode(), 7);
    EXPECT_EQ(observer.calls, 1);
    EXPECT_EQ(observer.finished, &job);
    EXPECT_EQ(observer.onThread, QThread::currentThread());
    EXPECT_FALSE(job.IsRunning());
    job.Join(); // nothing runs: at once
}

// The job runs inside the worker's own event loop, at low priority, and
// may wait in a nested loop for a timer of that thread.
TEST(QtGalleryThreadBase, TheJobRunsInTheWorkersEventLoopAtLowPriority)
{
    Observer observer;
    std::atomic<QThread*> ranOn { nullptr };
    std::atomic<int> priority { -1 };
    std::atomic<bool> timerFired { false };
    Job job([&](Job&) {
        ranOn = QThread::currentThread();
        priority = QThread::currentThread()->priority();
        QEventLoop nested;
        QTimer::singleShot(10, &nested, [&] {
            timerFired = true;
            nested.quit();
        });
        nested.exec();
        return -3;
    });
    job.SetObserver(&observer);
    EXPECT_EQ(job.Start(false), 0);
    EXPECT_TRUE(job.IsRunning());
    job.Join();
    EXPECT_FALSE(job.IsRunning());
    EXPECT_EQ(ranOn, &job);
    EXPECT_EQ(priority, QThread::LowPriority);
    EXPECT_TRUE(timerFired);
    EXPECT_EQ(job.GetExitCode(), -3);
    EXPECT_EQ(observer.calls, 1);
    EXPECT_EQ(observer.onThread, &job);
}

TEST(QtGalleryThreadBase, LowPriorityReachesARunningWorkerAtOnce)
{
    std::atomic<bool> raised { false };
    std::atomic<bool> release { false };
    std::atomic<int> priority { -1 };
    Job job([&](Job&) {
        QThread::currentThread()->setPriority(QThread::HighPriority);
        raised = true;
        while (!release)
            CQtGalleryThreadBase::Sleep(0.001);
        priority = QThread::currentThread()->priority();
        return 0;
    });
    job.Start(false);
    while (!raised)
        QThread::yieldCurrentThread();
    job.SetLowPriority();
    release = true;
    job.Join();
    EXPECT_EQ(priority, QThread::LowPriority);
}

// A job that posts nothing to the joining thread: Join must still notice
// its end with no other event arriving (a wait that never wakes by itself
// would hang here).
TEST(QtGalleryThreadBase, JoinNoticesTheEndOfASilentJob)
{
    Job job([](Job&) {
        CQtGalleryThreadBase::Sleep(0.05);
        return 0;
    });
    job.Start(false);
    job.Join();
    EXPECT_FALSE(job.IsRunning());
}

TEST(QtGalleryThreadBase, JoinKeepsTheCallersEventsFlowing)
{
    std::atomic<bool> release { false };
    Job job([&release](Job&) {
        while (!release)
            CQtGalleryThreadBase::Sleep(0.001);
        return 0;
    });
    // Only an event handled by the joining thread ends the job.
    QTimer::singleShot(0, [&release] { release = true; });
    job.Start(false);
    job.Join();
    EXPECT_TRUE(release);
    EXPECT_FALSE(job.IsRunning());
}

TEST(QtGalleryThreadBase, CancelIsCooperative)
{
    Job job([](Job& self) {
        while (!self.IsCancelled())
            CQtGalleryThreadBase::Sleep(0.001);
        return 4;
    });
    job.Start(false);
    job.Cancel();
    job.Join();
    EXPECT_TRUE(job.IsCancelled());
    EXPECT_EQ(job.GetExitCode(), 4);
}

// A sleep lasts at least its time; a time that is none (negative, not a
// number, under a millisecond) returns at once rather than being read as a
// huge wait.
TEST(QtGalleryThreadBase, SleepLastsItsTimeAndIgnoresWhatIsNoTime)
{
    const auto elapsedMilliseconds = [](double seconds) {
        const auto start = std::chrono::steady_clock::now();
        CQtGalleryThreadBase::Sleep(seconds);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    EXPECT_GE(elapsedMilliseconds(0.02), 20.0);
    for (const double none : { -1.0, -std::numeric_limits<double>::infinity(), std::nan(""), 0.0004 })
        EXPECT_LT(elapsedMilliseconds(none), 1000.0) << none;
}

} // namespace
