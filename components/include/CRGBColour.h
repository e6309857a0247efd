#pragma once

// A colour as the pen families pass it to content: red, green and blue as
// signed 32-bit integers, handed on unchanged (no range is enforced; the
// content receives what the host sent).

#include <cstdint>

class CRGBColour {
public:
    CRGBColour() = default;
    CRGBColour(int32_t red, int32_t green, int32_t blue)
        : r(red)
        , g(green)
        , b(blue)
    {
    }

    bool operator==(const CRGBColour& other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const CRGBColour& other) const { return !(*this == other); }

    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
};
