#pragma once

// The pen point that ink, shapes, recognisers and tools exchange. A point
// whose connected flag is 0 ends a sub-stroke.

#include <cstdint>

struct tagPenPointF {
    float x = 0;
    float y = 0;
    uint8_t connected = 0;
    int16_t extra = -1;
};
