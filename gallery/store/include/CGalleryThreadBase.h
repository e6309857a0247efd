#pragma once

// The base of every gallery background job. A derived class implements
// ThreadProc; Start runs it in the caller or on a POSIX thread at the lowest
// priority of its scheduling policy. The job polls IsCancelled and returns;
// nothing is interrupted. The flags and the exit code may be read from any
// thread.
//
// The owner destroys a job only after Join has returned (or after a
// synchronous Start); the observer may delete the job from OnThreadFinished.

#include "WinTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <pthread.h>

class IGalleryThreadObserver;

class CGalleryThreadBase {
public:
    CGalleryThreadBase();
    virtual ~CGalleryThreadBase();
    CGalleryThreadBase(const CGalleryThreadBase&) = delete;
    CGalleryThreadBase& operator=(const CGalleryThreadBase&) = delete;

    // Synchronous: runs the job in the caller and returns S_OK whatever
    // ThreadProc returned. Otherwise starts a thread: S_OK, or E_FAIL when
    // no thread can be made (then nothing runs and no observer is told).
    HRESULT Start(bool synchronous);
    // One run: lower the priority, run ThreadProc, keep its result, tell the
    // observer. The thread routine; returns null.
    static void* Run(void* job);

    // Lowers the job's own thread to the minimum priority of its policy;
    // nothing without a thread.
    void SetLowPriority();
    // Sets the flag for good; the job must look at it.
    void Cancel();
    bool IsCancelled() const { return m_cancelled.load(); }
    bool IsRunning() const { return m_running.load(); }
    // ThreadProc's last result; 0 before the first run.
    HRESULT GetExitCode() const { return m_exitCode.load(); }
    void SetObserver(IGalleryThreadObserver* observer) { m_observer.store(observer); }

    // Waits for a started thread to end while this thread's Qt events keep
    // flowing, then releases the thread. Returns at once when no thread was
    // started. Does not cancel.
    void Join();

    // A negative (or NaN) time counts as 0; an interrupted sleep is not
    // resumed.
    static void Sleep(double seconds);

    // The jobs' clock, in seconds since 1970: time() unless replaced.
    static int64_t Now();
    // Replaces the clock and the pause of every job, so that tests of
    // intervals run in milliseconds; null puts the real one back. Set it
    // while no job runs.
    using ClockFunction = int64_t (*)();
    using SleepFunction = void (*)(double seconds);
    static void SetTiming(ClockFunction clock, SleepFunction sleep);

protected:
    virtual HRESULT ThreadProc() = 0;

    // Derived jobs that serve several runs clear it before a new one.
    std::atomic<bool> m_cancelled { false };

private:
    struct RunState;

    static void* threadMain(void* launch);
    // With m_threadMutex held: releases a previous thread before a new one.
    void releaseThread();
    bool runsOnOwnThread();

    std::atomic<IGalleryThreadObserver*> m_observer { nullptr };
    std::atomic<bool> m_running { false };
    std::atomic<HRESULT> m_exitCode { 0 };

    // Guards the handle: the new thread asks for it (SetLowPriority) while
    // Start may still be storing it, and Join releases it.
    std::mutex m_threadMutex;
    pthread_t m_thread {};
    // A thread was made and is not yet joined or detached.
    bool m_threadHeld = false;
    // Outlives the job: the thread signals the end of a run through it even
    // when the observer has deleted the job.
    std::shared_ptr<RunState> m_run;
};
