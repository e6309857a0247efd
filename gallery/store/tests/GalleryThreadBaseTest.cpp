/*
 * Runs CGalleryThreadBase through jobs whose bodies are lambdas, and checks starting, joining,
 * cancelling, sleeping and the call to the observer. Start(true) runs the body on the caller and
 * Start(false) on a worker; Start's result tells whether the run began, while GetExitCode gives
 * what the body returned. Flags polled while a worker runs are atomic, and plain variables filled
 * by a worker are read after Join. Tests for leftover threads count them before the start and
 * compare again at the end.
 */
#include "CGalleryThreadBase.h"
#include "IGalleryThreadObserver.h"
#include "ThreadCount.h"

#include <QTimer>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A job whose body the test gives.
class Job : public CGalleryThreadBase {
public:
    explicit Job(std::function<HRESULT(Job&)> body)
        : m_body(std::move(body))
    {
    }

protected:
    // Hands the job itself to the body, so that a lambda can ask IsRunning or IsCancelled from
    // within the run.
    HRESULT ThreadProc() override { return m_body(*this); }

private:
    std::function<HRESULT(Job&)> m_body;
};

class Observer : public IGalleryThreadObserver {
public:
    void OnThreadFinished(CGalleryThreadBase* thread) override
    {
        finished = thread;
        ++calls;
        onThread = std::this_thread::get_id();
        // Asked inside the callback, because the job must already count as stopped when it reports
        // its end.
        sawRunning = thread->IsRunning();
    }
    std::atomic<CGalleryThreadBase*> finished { nullptr };
    std::atomic<int> calls { 0 };
    std::thread::id onThread;
    // Starts as true, so that EXPECT_FALSE passes only if the callback came and saw the job
    // stopped.
    bool sawRunning = true;
};

using mosaiq::test::threadCount;
using mosaiq::test::threadCountSettledAt;

// User plus system time of the calling thread alone, so a worker's CPU use does not count. For
// example 0 s and 12000 us give 0.012.
double threadCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST(GalleryThreadBase, NothingStartedNothingToJoin)
{
    Job job([](Job&) { return S_OK; });
    EXPECT_FALSE(job.IsRunning());
    EXPECT_FALSE(job.IsCancelled());
    EXPECT_EQ(job.GetExitCode(), S_OK);
    job.Join(); // returns at once
}

TEST(GalleryThreadBase, SynchronousRunKeepsTheFailureAsExitCode)
{
    Observer observer;
    const auto caller = std::this_thread::get_id();
    bool sawRunning = false;
    bool ranOnCaller = false;
    Job job([&](Job& self) {
        sawRunning = self.IsRunning();
        ranOnCaller = std::this_thread::get_id() == caller;
        return E_INVALIDARG;
    });
    job.SetObserver(&observer);
    // S_OK although the body returns E_INVALIDARG: the body's failure shows only in the exit code.
    EXPECT_EQ(job.Start(true), S_OK);
    EXPECT_TRUE(sawRunning);
    EXPECT_TRUE(ranOnCaller);
    EXPECT_EQ(job.GetExitCode(), E_INVALIDARG);
    EXPECT_FALSE(job.IsRunning());
    EXPECT_EQ(observer.calls, 1);
    EXPECT_EQ(observer.finished, &job);
    EXPECT_EQ(observer.onThread, caller);
    EXPECT_FALSE(observer.sawRunning);
    job.Join(); // no thread: at once
}

TEST(GalleryThreadBase, JoinRightAfterStartWaitsAndReleasesTheThread)
{
    Observer observer;
    std::atomic<bool> done { false };
    std::thread::id worker;
    Job job([&](Job& self) {
        worker = std::this_thread::get_id();
        // Keeps the body busy while Join is called; a Join that returned too early would find done
        // still false.
        CGalleryThreadBase::Sleep(0.05);
        done = true;
        return E_ABORT;
    });
    job.SetObserver(&observer);
    const int tasks = threadCount();
    ASSERT_EQ(job.Start(false), S_OK);
    EXPECT_TRUE(job.IsRunning()); // even before the thread is scheduled
    job.Join();
    EXPECT_TRUE(done);
    EXPECT_FALSE(job.IsRunning());
    EXPECT_EQ(job.GetExitCode(), E_ABORT);
    EXPECT_EQ(observer.calls, 1);
    EXPECT_EQ(observer.onThread, worker);
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_EQ(threadCountSettledAt(tasks), tasks);
}

// Join sleeps in the event loop and is woken by the end of the job: it
// neither spins nor leaves the finished thread behind, and events posted to
// the joining thread are handled meanwhile.
TEST(GalleryThreadBase, JoiningALongJobCostsLittleAndKeepsEventsFlowing)
{
    Job job([](Job&) {
        CGalleryThreadBase::Sleep(0.3);
        return S_OK;
    });
    bool eventHandled = false;
    // Due after 50 ms, well inside the 0.3 s job. The timer needs this thread's event loop, which
    // runs here only if Join runs it.
    QTimer::singleShot(50, [&eventHandled] { eventHandled = true; });
    const int tasks = threadCount();
    const double before = threadCpuSeconds();
    ASSERT_EQ(job.Start(false), S_OK);
    job.Join();
    const double spent = threadCpuSeconds() - before;
    // A spinning Join would use up to about 0.3 s of CPU, three times the limit.
    EXPECT_LT(spent, 0.1) << "Join spun for " << spent << " s of CPU";
    EXPECT_TRUE(eventHandled);
    EXPECT_EQ(threadCountSettledAt(tasks), tasks);
}

TEST(GalleryThreadBase, RepeatedRunsLeaveNoThreadBehind)
{
    std::atomic<int> runs { 0 };
    const int tasks = threadCount();
    {
        Job job([&runs](Job&) {
            ++runs;
            return S_OK;
        });
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(job.Start(false), S_OK);
            // Not joined: the next start releases the previous thread.
            while (job.IsRunning())
                std::this_thread::yield();
        }
        // No further start follows the fifth run, so Join has to release that last thread.
        job.Join();
    }
    EXPECT_EQ(runs, 5);
    EXPECT_EQ(threadCountSettledAt(tasks), tasks);
}

TEST(GalleryThreadBase, CancelIsCooperativeAndStays)
{
    std::atomic<bool> started { false };
    Job job([&started](Job& self) {
        started = true;
        while (!self.IsCancelled())
            CGalleryThreadBase::Sleep(0.001);
        return E_ABORT;
    });
    ASSERT_EQ(job.Start(false), S_OK);
    // Makes sure that Cancel meets a body already in its loop, not one that has yet to begin.
    while (!started)
        std::this_thread::yield();
    job.Cancel();
    job.Join();
    EXPECT_EQ(job.GetExitCode(), E_ABORT);
    EXPECT_TRUE(job.IsCancelled());
    // Runs on this thread. If Start cleared the cancellation, the body would loop here with nobody
    // left to cancel it.
    job.Start(true);
    EXPECT_TRUE(job.IsCancelled());
}

TEST(GalleryThreadBase, TheObserverMayDeleteTheJob)
{
    class Deleter : public IGalleryThreadObserver {
    public:
        void OnThreadFinished(CGalleryThreadBase* thread) override
        {
            delete thread;
            // Set after the delete, so the waiting test goes on only once the destructor is
            // through. The observer lives on the test's stack and must outlast this write.
            deleted = true;
        }
        std::atomic<bool> deleted { false };
    } deleter;
    const int tasks = threadCount();
    // On the heap because the observer deletes it. After a successful Start the test must not
    // touch the pointer again.
    auto* job = new Job([](Job&) { return S_OK; });
    job->SetObserver(&deleter);
    ASSERT_EQ(job->Start(false), S_OK);
    while (!deleter.deleted)
        std::this_thread::yield();
    EXPECT_EQ(threadCountSettledAt(tasks), tasks);
}

TEST(GalleryThreadBase, AWorkerRunsAtTheLowestPriorityOfItsPolicy)
{
    // Under the time-sharing policy every thread has priority 0; a real-time
    // creator shows the lowering. Threads inherit the creator's policy.
    sched_param high {};
    // Above the round-robin minimum, which is 1 on Linux, so that a lowered worker can be told
    // from one that kept the creator's priority.
    high.sched_priority = 10;
    if (pthread_setschedparam(pthread_self(), SCHED_RR, &high) != 0)
        GTEST_SKIP() << "no real-time scheduling for this user";
    int policy = -1;
    int priority = -1;
    Job job([&](Job&) {
        sched_param own {};
        pthread_getschedparam(pthread_self(), &policy, &own);
        priority = own.sched_priority;
        return S_OK;
    });
    // Kept and checked only after this thread is back to normal scheduling: a failing ASSERT
    // leaves the test at once and would let later tests run at real-time priority.
    const HRESULT started = job.Start(false);
    sched_param normal {};
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal);
    ASSERT_EQ(started, S_OK);
    job.Join();
    EXPECT_EQ(policy, SCHED_RR);
    EXPECT_EQ(priority, sched_get_priority_min(SCHED_RR));
}

// No thread can be made when the user may have no more processes (root is
// exempt, so a root run drops to an ordinary user first, in a child).
TEST(GalleryThreadBase, AThreadThatCannotStartFailsWithoutObserverCall)
{
    // The lowered limit and the dropped user cannot be taken back, so they are confined to a
    // child. It reports by exit status: 0 for success, 1 for failure, 77 when the conditions could
    // not be set up.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Groups go first and the user last, because a process that has given up root may no
        // longer change its groups.
        if (geteuid() == 0
            && (setgroups(0, nullptr) != 0 || setresgid(1000, 1000, 1000) != 0
                || setresuid(1000, 1000, 1000) != 0))
            _exit(77);
        const rlimit none { 0, 0 };
        if (setrlimit(RLIMIT_NPROC, &none) != 0)
            _exit(77);
        Observer observer;
        std::atomic<bool> ran { false };
        Job job([&ran](Job&) {
            ran = true;
            return S_OK;
        });
        job.SetObserver(&observer);
        const HRESULT result = job.Start(false);
        // Must also return after a failed start, when there is no thread to wait for.
        job.Join();
        const bool ok = result == E_FAIL && !ran && observer.calls == 0 && !job.IsRunning();
        // Leaves without the exit handlers and buffered output inherited from the parent, and
        // without going on into the remaining tests.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Fails if a signal ended the child, for example after a crash, when there is no exit status
    // to read.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "cannot limit the processes of an ordinary user here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Nothing to wait for returns at once: never a wait of wrapped-around
// length. A short positive time is slept whole.
TEST(GalleryThreadBase, SleepIgnoresNegativeTimes)
{
    const auto slept = [](double seconds) {
        const auto start = std::chrono::steady_clock::now();
        CGalleryThreadBase::Sleep(seconds);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // NaN is in the list because each ordered comparison with it is false, so a plain test for
    // "less than zero" lets it through.
    for (const double seconds : { -1.0, -1e300, -0.0, 0.0, std::nan("") })
        EXPECT_LT(slept(seconds), 0.5) << seconds;
    // Only a lower bound, since a loaded system may wake the thread late.
    EXPECT_GE(slept(0.05), 0.05);
}

} // namespace
