#pragma once

// An element that counts its constructions and destructions and checks that
// it is only ever destroyed once, for the container tests.

#include "CAtlIsRelocatable.h"

#include <gtest/gtest.h>

struct Tracked {
    static inline int constructed = 0;
    static inline int destroyed = 0;
    static inline int copies = 0;
    static int live() { return constructed - destroyed; }
    static void reset() { constructed = destroyed = copies = 0; }

    Tracked()
        : value(0)
    {
        ++constructed;
    }
    Tracked(int v)
        : value(v)
    {
        ++constructed;
    }
    Tracked(const Tracked& other)
        : value(other.value)
    {
        ++constructed;
        ++copies;
    }
    Tracked& operator=(const Tracked& other) = default;
    ~Tracked()
    {
        EXPECT_EQ(alive, 0x600D) << "destroyed twice or never built";
        alive = 0;
        ++destroyed;
    }
    bool operator==(const Tracked& other) const { return value == other.value; }

    int value;
    int alive = 0x600D;
};

ATL_DECLARE_RELOCATABLE(Tracked);
