#pragma once

// For tests of what a process does the first time (tables built on first use,
// process-wide instances, start-up defaults): the statement runs in a new run
// of this test program that has done nothing else yet, so the test holds in
// any order, repeated, and whatever other tests ran before it here.

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#define MOSAIQ_EXPECT_IN_FRESH_PROCESS(statement)                                                            \
    do {                                                                                                     \
        const auto freshProcessBody = [&] { statement; };                                                    \
        GTEST_FLAG_SET(death_test_style, "threadsafe"); /* a new exec, not a fork */                         \
        EXPECT_EXIT(                                                                                         \
            (freshProcessBody(), ::mosaiq::test::exitFreshProcess()), ::testing::ExitedWithCode(0), "");     \
    } while (false)
