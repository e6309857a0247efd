#pragma once

// The base of the installation engine's background jobs. A derived class
// implements ThreadProc, which runs inside the worker thread's own Qt event
// loop, so the job may use network access, timers and nested event loops.
// A synchronous run uses the caller's thread instead. The job polls
// IsCancelled; an object serves one run and must outlive it.

#include <QThread>
#include <atomic>

class IQtGalleryThreadObserver;

class CQtGalleryThreadBase : public QThread {
public:
    CQtGalleryThreadBase();
    // Waits for a run the owner did not join (destroying a running QThread
    // would abort the process).
    ~CQtGalleryThreadBase() override;

    // Synchronous: the whole run on the calling thread. Otherwise the worker
    // starts with the start priority. Returns 0.
    int Start(bool synchronous);
    // One run: the job, then the observer; in the worker the job runs at low
    // priority inside the worker's event loop.
    static void Run(CQtGalleryThreadBase* thread, bool synchronous);
    // Runs the job and ends the worker's event loop with its result.
    void ExecuteThreadProc();

    void Cancel() { m_cancelled.store(true); }
    bool IsCancelled() const { return m_cancelled.load(); }
    // Only while the worker really runs: a synchronous run does not count.
    bool IsRunning() const { return isRunning() && m_running.load(); }
    int GetExitCode() const { return m_exitCode.load(); }
    void SetObserver(IQtGalleryThreadObserver* observer) { m_observer.store(observer); }
    // A running worker drops to low priority at once; later starts use it.
    void SetLowPriority();
    // Milliseconds, truncated; a negative time sleeps 0 ms.
    static void Sleep(double seconds);
    // Waits until IsRunning is false while the caller's events keep flowing;
    // it looks again at the latest every 500 ms, and at once when the worker
    // ends.
    void Join();

protected:
    void run() override;
    virtual int ThreadProc() = 0;

private:
    std::atomic<bool> m_cancelled { false };
    std::atomic<IQtGalleryThreadObserver*> m_observer { nullptr };
    std::atomic<bool> m_running { false };
    std::atomic<int> m_exitCode { 0 };
    std::atomic<QThread::Priority> m_startPriority { QThread::InheritPriority };
};
