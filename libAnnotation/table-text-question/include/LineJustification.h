#pragma once

// How the lines of a paragraph are aligned. Files name the values ("left",
// "right", "center", "full"); the numbers live in memory only.

#include <cstdint>

enum LINEJUSTIFICATION : int32_t {
    JUSTIFY_LEFT = 0,
    JUSTIFY_RIGHT = 1,
    JUSTIFY_CENTER = 2,
    JUSTIFY_FULL = 3,
};
