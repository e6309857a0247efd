/*
 * Registers functions that each append a letter to g_calls, and checks that the registry keeps
 * repeats, drops null and runs in order on each pass.
 */
#include "OrvanDrawCacheCleanup.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string g_calls;

void cleanA()
{
    g_calls += 'A';
}

void cleanB()
{
    g_calls += 'B';
}

TEST(OrvanDrawCacheCleanupTest, RunsEveryRegistrationInOrderEachTime)
{
    // Functions registered earlier also count and run, so the checks are relative to them.
    const size_t before = EnsureInitCleanupFuncs().size();
    InstallOrvanDrawCacheCleanupFunction(cleanA);
    InstallOrvanDrawCacheCleanupFunction(cleanB);
    InstallOrvanDrawCacheCleanupFunction(cleanA);
    InstallOrvanDrawCacheCleanupFunction(nullptr);
    EXPECT_EQ(EnsureInitCleanupFuncs().size(), before + 3);

    g_calls.clear();
    PerformOrvanDrawCacheCleanup();
    EXPECT_EQ(g_calls.substr(g_calls.size() - 3), "ABA");
    // The registry stays filled.
    const std::string first = g_calls;
    PerformOrvanDrawCacheCleanup();
    EXPECT_EQ(g_calls, first + first);
}

} // namespace
