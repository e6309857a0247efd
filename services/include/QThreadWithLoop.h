#pragma once

#include <QThread>
#include <atomic>
#include <boost/function.hpp>

// Runs one callable on a new thread inside that thread's own event loop, so
// objects the work creates can use timers, queued signals and nested loops.
// The callable's result becomes the exit code.
class QThreadWithLoop : public QThread {
public:
    explicit QThreadWithLoop(boost::function<int()> work);
    ~QThreadWithLoop() override;

    // Called on the new thread from its event loop.
    void Run();

    // Meaningful only after the thread has finished.
    int GetExitCode() const { return m_exitCode.load(); }

    // Waits until the thread no longer runs while the caller's events keep
    // flowing.
    void Join();

protected:
    void run() override;

private:
    boost::function<int()> m_work;
    std::atomic<int> m_exitCode { 0 };
};
