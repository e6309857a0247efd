#include "QThreadWithLoop.h"
#include "QtEventProxy.h"
#include "Qtfier.h"
#include "WaitWithQtEvents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <boost/function.hpp>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(Qtfier, SlotCallsTheCurrentCallbackAndIgnoresAnEmptyOne)
{
    int first = 0;
    int second = 0;
    Qtfier qtfier { boost::function<void()>() };
    qtfier.Slot(); // nothing stored: must not throw

    qtfier.SetCallback([&] { ++first; });
    qtfier.Slot();
    qtfier.SetCallback([&] { ++second; });
    qtfier.Slot();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST(Qtfier, RunsFromASingleShotTimer)
{
    bool ran = false;
    Qtfier qtfier([&] { ran = true; });
    QTimer::singleShot(0, &qtfier, SLOT(Slot()));
    WaitWithQtEvents(ran, true).Wait();
    EXPECT_TRUE(ran);
}

TEST(QtEventProxy, HandlersDecideWhetherAnEventIsConsumed)
{
    QObject target;
    QtEventProxy proxy;
    target.installEventFilter(&proxy);

    QObject* seenWatched = nullptr;
    proxy.RegisterEvent(QEvent::User, [&](QObject* watched, QEvent*) {
        seenWatched = watched;
        return true;
    });
    proxy.RegisterEvent(QEvent::Type(QEvent::User + 1), [](QObject*, QEvent*) { return false; });
    // An empty handler leaves the working one in place.
    proxy.RegisterEvent(QEvent::User, QtEventProxy::Handler());

    QEvent consumed(QEvent::User);
    EXPECT_TRUE(proxy.eventFilter(&target, &consumed));
    EXPECT_EQ(seenWatched, &target);

    QEvent passed(QEvent::Type(QEvent::User + 1));
    EXPECT_FALSE(proxy.eventFilter(&target, &passed));
    QEvent unhandled(QEvent::Type(QEvent::User + 2));
    EXPECT_FALSE(proxy.eventFilter(&target, &unhandled));
}

TEST(QThreadWithLoop, ExitCodeOfTheWorkIsSeenAfterJoin)
{
    Qt::HANDLE workThread = nullptr;
    bool loopRunning = false;
    QThreadWithLoop thread([&] {
        workThread = QThread::currentThreadId();
        // The work runs inside the thread's own loop, so a nested loop with
        // a timer works there.
        QEventLoop nested;
        QTimer::singleShot(10, &nested, &QEventLoop::quit);
        nested.exec();
        loopRunning = QThread::currentThread()->loopLevel() > 0;
        return 42;
    });
    thread.start();
    thread.Join();
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(thread.GetExitCode(), 42);
    EXPECT_NE(workThread, QThread::currentThreadId());
    EXPECT_TRUE(loopRunning);
}

TEST(QThreadWithLoop, WithoutWorkEndsWithOneAndJoinOfAnUnstartedThreadReturns)
{
    QThreadWithLoop empty { boost::function<int()>() };
    empty.start();
    empty.Join();
    EXPECT_EQ(empty.GetExitCode(), 1);

    // Would never return if Join waited for a start.
    QThreadWithLoop neverStarted([] { return 5; });
    neverStarted.Join();
    EXPECT_FALSE(neverStarted.isRunning());
}

TEST(QThreadWithLoop, CallerKeepsProcessingEventsWhileJoining)
{
    std::atomic<bool> release { false };
    QThreadWithLoop thread([&] {
        while (!release.load())
            QThread::msleep(5);
        return 0;
    });
    // The timer can only fire if Join processes the caller's events.
    QTimer::singleShot(20, [&] { release = true; });
    thread.start();
    thread.Join();
    EXPECT_TRUE(release.load());
    EXPECT_EQ(thread.GetExitCode(), 0);
}

TEST(WaitWithQtEvents, FlagAlreadyAtItsValueReturnsWithoutProcessingEvents)
{
    bool flag = true;
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    WaitWithQtEvents(flag, true).Wait();
    EXPECT_FALSE(timerRan);
    QCoreApplication::processEvents();
}

TEST(WaitWithQtEvents, TimedWaitEndsWithinItsBound)
{
    QElapsedTimer clock;
    clock.start();
    WaitWithQtEvents waiter(100);
    waiter.Wait();
    const qint64 elapsed = clock.elapsed();
    EXPECT_GT(elapsed, 100);
    // At most one 500 ms wake-up late; generous for loaded machines.
    EXPECT_LT(elapsed, 5000);
}

TEST(WaitWithQtEvents, FlagWrittenByAnotherThreadEndsTheWait)
{
    struct Case {
        const char* name;
        int form;
    };
    const Case cases[] = { { "volatile bool", 0 }, { "atomic bool", 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool volatile plain = false;
        std::atomic<bool> atomic { false };
        // No event is posted to this thread: only the periodic wake-up lets
        // the waiter see the change.
        std::thread writer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            __atomic_store_n(&plain, true, __ATOMIC_RELEASE);
            atomic = true;
        });
        QElapsedTimer clock;
        clock.start();
        if (c.form == 0)
            WaitWithQtEvents(plain, true).Wait();
        else
            WaitWithQtEvents(atomic, true).Wait();
        writer.join();
        EXPECT_LT(clock.elapsed(), 5000);
    }
}

TEST(WaitWithQtEvents, EmptyConditionThrows)
{
    WaitWithQtEvents waiter { boost::function<bool()>() };
    EXPECT_THROW(waiter.Wait(), boost::bad_function_call);
}

} // namespace
