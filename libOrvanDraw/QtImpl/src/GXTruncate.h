#pragma once

#include <climits>

// Truncated toward zero and held to the int range, NaN as 0. A float is
// widened exactly, so one helper serves both.
inline int GXTruncateToInt(double value)
{
    if (!(value == value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}
