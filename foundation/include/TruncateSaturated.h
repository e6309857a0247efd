#pragma once

// A floating-point value as a signed integer, toward zero: values beyond the
// type's range give its end, NaN gives 0. A plain cast of either is
// undefined, and page coordinates, scales and sizes read from files can be
// anything.

#include <cmath>
#include <limits>
#include <type_traits>

template <class Int> Int TruncateSaturated(double value)
{
    static_assert(std::is_integral<Int>::value && std::is_signed<Int>::value, "a signed integer type");
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    if (value <= double(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    return Int(value);
}
