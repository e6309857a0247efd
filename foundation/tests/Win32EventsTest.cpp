/*
 * Checks events built on pipes: an automatic event lets one waiter through and is then clear, a
 * manual one stays set until it is reset, and repeated signals do not add up. waitTogether()
 * starts several waiting threads on one event and count() tells how many ended with a given
 * result. The last two tests cover invalid handles and a pipe whose descriptor lies above 1024.
 */
#include "Win32Events.h"

#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Results of waiters started together on one event.
std::vector<DWORD> waitTogether(HANDLE event, int waiters, DWORD timeout)
{
    std::vector<DWORD> results(waiters, 12345);
    std::vector<std::thread> threads;
    // Each thread writes its own element, so no lock is needed. The loop variable is captured by
    // value because it changes while the threads run; the references stay valid because all
    // threads are joined before the return.
    for (int i = 0; i < waiters; ++i)
        threads.emplace_back([&, i] { results[i] = WaitForSingleObject(event, timeout); });
    for (std::thread& thread : threads)
        thread.join();
    return results;
}

int count(const std::vector<DWORD>& results, DWORD value)
{
    int n = 0;
    for (DWORD result : results)
        n += result == value;
    return n;
}

} // namespace

TEST(Win32EventsTest, AutomaticResetReleasesOneWaiterPerSignal)
{
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);

    // Set three times before anyone waits: one waiter goes, the others time out.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SetEvent(event));
    // The time limit matters: two of the three waiters get no signal, and with INFINITE the join
    // would never return.
    const std::vector<DWORD> results = waitTogether(event, 3, 200);
    EXPECT_EQ(count(results, WAIT_OBJECT_0), 1);
    EXPECT_EQ(count(results, WAIT_TIMEOUT), 2);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);

    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0); // a signalled wait clears it
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(event));
}

TEST(Win32EventsTest, ManualResetReleasesEveryWaiterUntilReset)
{
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(count(waitTogether(event, 4, 1000), WAIT_OBJECT_0), 4);
    // The four waits before this one have not cleared the event.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);

    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(ResetEvent(event)); // resetting a clear event is fine
    EXPECT_TRUE(CloseHandle(event));
}

TEST(Win32EventsTest, InitialStateAndSignalFromAnotherThread)
{
    for (BOOL manual : { FALSE, TRUE }) {
        SCOPED_TRACE(manual);
        HANDLE event = CreateEvent(nullptr, manual, TRUE, nullptr);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
        // Both kinds must be clear before the thread starts. A manual event would otherwise still
        // be set, and the wait would end without the SetEvent below.
        ResetEvent(event);

        std::atomic<DWORD> result { 12345 };
        std::thread waiter([&] { result = WaitForSingleObject(event, INFINITE); });
        // Gives the thread time to block first. If it is slower than that, the signal stays
        // pending and the result is the same.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(SetEvent(event));
        waiter.join();
        EXPECT_EQ(result.load(), WAIT_OBJECT_0);
        EXPECT_TRUE(CloseHandle(event));
    }
}

TEST(Win32EventsTest, SettingAFullPipeNeitherBlocksNorFails)
{
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    // More bytes than a pipe holds.
    for (int i = 0; i < 70000; ++i)
        ASSERT_TRUE(SetEvent(event)) << i;
    // One wait uses up all the signals, however many there were, so the next one times out.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(event));
}

TEST(Win32EventsTest, InvalidHandles)
{
    for (HANDLE handle : { static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE }) {
        EXPECT_FALSE(SetEvent(handle));
        EXPECT_FALSE(ResetEvent(handle));
        EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
    }
}

TEST(Win32EventsTest, WaitsOnDescriptorsAbove1024)
{
    rlimit limit {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit saved = limit;
    // The limit of 1200 leaves room for the filled descriptors up to 1030 and for the event's pipe
    // after them.
    if (limit.rlim_cur < 1200) {
        if (limit.rlim_max < 1200)
            GTEST_SKIP() << "the descriptor limit cannot reach 1200";
        limit.rlim_cur = 1200;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    // Occupy the low descriptors so that the event's pipe lands above 1024.
    std::vector<int> fillers;
    for (int fd = open("/dev/null", O_RDONLY); fd >= 0 && fd <= 1030; fd = open("/dev/null", O_RDONLY))
        fillers.push_back(fd);

    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    // Confirms that the setup worked. An fd_set usually ends at descriptor 1023, so a wait built
    // on select() could not handle this one.
    EXPECT_GT(static_cast<win32::HandleRecord*>(event)->pipeRead, 1024);
    EXPECT_EQ(WaitForSingleObject(event, 10), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 1000), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(event));

    for (int fd : fillers)
        close(fd);
    // The limit applies to the whole process, so it is put back for the tests that follow.
    setrlimit(RLIMIT_NOFILE, &saved);
}
