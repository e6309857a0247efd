#pragma once

#include <climits>

// Truncated toward zero and held within int (NaN gives 0), for rectangles
// the host hands the media objects as floats.
inline int MediaFloatToInt(float value)
{
    if (!(value == value))
        return 0;
    if (value >= float(INT_MAX))
        return INT_MAX;
    if (value <= float(INT_MIN))
        return INT_MIN;
    return int(value);
}
