#pragma once

// Values the question items carry in their property records.

#include <cstdint>

// The side of a matching or ordering item.
enum E_POSITION : int32_t {
    POSITION_LEFT = 1,
    POSITION_RIGHT = 2,
};

// The feedback mark shown beside an answer.
enum E_CORRECTNESS : int32_t {
    CORRECTNESS_CORRECT = 0,
    CORRECTNESS_INCORRECT = 1,
    CORRECTNESS_ARROW = 2,
};
