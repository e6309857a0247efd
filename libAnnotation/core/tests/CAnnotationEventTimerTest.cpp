/*
 * Tests a callback timer against a running Qt event loop: Spin runs the loop, and the checks
 * compare how many ticks arrived meanwhile. Ticks come in while events are processed, so a test
 * resumes the timer, spins and then looks at its counter. The later tests have the callback itself
 * cancel, restart or destroy the timer that called it.
 */
#include "CAnnotationEventTimer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <boost/function.hpp>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs the event loop for about ms milliseconds, or until done is true.
void Spin(int ms, const bool* done = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && !(done && *done))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Timers let go of inside their own events are deleted by the loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(CAnnotationEventTimerTest, CountsWhileRunningAndStopsOnCancel)
{
    int ticks = 0;
    CAnnotationEventTimer timer([&ticks] { ++ticks; }, 10);
    EXPECT_FALSE(timer.IsRunning());
    Spin(50);
    EXPECT_EQ(ticks, 0) << "a timer that is not resumed never calls back";

    timer.Resume();
    EXPECT_TRUE(timer.IsRunning());
    Spin(150);
    // At 10 ms about 15 ticks fit into 150 ms; asking for more than 2 leaves room for a slow
    // machine.
    EXPECT_GT(ticks, 2);

    timer.Cancel();
    EXPECT_FALSE(timer.IsRunning());
    const int stopped = ticks;
    Spin(60);
    EXPECT_EQ(ticks, stopped);

    timer.Resume();
    Spin(150);
    EXPECT_GT(ticks, stopped);
}

TEST(CAnnotationEventTimerTest, EmptyCallbackThrows)
{
    CAnnotationEventTimer timer(boost::function<void()>(), 10);
    EXPECT_THROW(timer.OnTimer(), boost::bad_function_call);
}

TEST(CAnnotationEventTimerTest, CallbackMayCancelItsTimer)
{
    int ticks = 0;
    // Declared before the timer is made, so that the callback can capture it by reference; it is
    // filled by the time the first tick comes.
    std::unique_ptr<CAnnotationEventTimer> timer;
    timer.reset(new CAnnotationEventTimer(
        [&] {
            ++ticks;
            timer->Cancel();
        },
        10));
    timer->Resume();
    Spin(100);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer->IsRunning());
}

TEST(CAnnotationEventTimerTest, CallbackMayRestartItsTimer)
{
    int ticks = 0;
    std::unique_ptr<CAnnotationEventTimer> timer;
    timer.reset(new CAnnotationEventTimer(
        [&] {
            ++ticks;
            if (ticks < 3)
                timer->Resume();
            else
                timer->Cancel();
        },
        10));
    timer->Resume();
    Spin(200);
    EXPECT_EQ(ticks, 3);
}

TEST(CAnnotationEventTimerTest, CallbackMayDestroyItsOwner)
{
    struct Owner {
        Owner(int& ticks)
            : timer(
                [this, &ticks] {
                    ++ticks;
                    // Destroys the Owner, its timer and this very callback with its captures, so
                    // the count goes up first and nothing may follow. reset() stores null before
                    // it deletes, so ~Owner finds self empty and does not delete twice.
                    self.reset();
                },
                10)
        {
        }
        CAnnotationEventTimer timer;
        std::unique_ptr<Owner> self;
    };
    int ticks = 0;
    Owner* owner = new Owner(ticks);
    owner->self.reset(owner);
    owner->timer.Resume();
    Spin(100);
    EXPECT_EQ(ticks, 1);
}

} // namespace
