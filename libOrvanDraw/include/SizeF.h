#pragma once

// A float size; also serves as a direction vector.

class SizeF {
public:
    constexpr SizeF() = default;
    constexpr SizeF(float width, float height)
        : Width(width)
        , Height(height)
    {
    }

    constexpr bool operator==(const SizeF& other) const
    {
        return Width == other.Width && Height == other.Height;
    }
    constexpr bool operator!=(const SizeF& other) const { return !(*this == other); }

    float Width = 0;
    float Height = 0;
};
