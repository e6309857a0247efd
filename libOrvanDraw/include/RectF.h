#pragma once

// A float rectangle. It is never normalised: a negative width or height stays
// negative, so the right edge may lie left of X.

#include "PointF.h"
#include "SizeF.h"

class RectF {
public:
    constexpr RectF() = default;
    constexpr RectF(float x, float y, float width, float height)
        : X(x)
        , Y(y)
        , Width(width)
        , Height(height)
    {
    }
    constexpr RectF(const PointF& location, const SizeF& size)
        : X(location.X)
        , Y(location.Y)
        , Width(size.Width)
        , Height(size.Height)
    {
    }

    constexpr float GetLeft() const { return X; }
    constexpr float GetTop() const { return Y; }
    constexpr float GetRight() const { return X + Width; }
    constexpr float GetBottom() const { return Y + Height; }
    constexpr PointF GetLocation() const { return PointF(X, Y); }
    constexpr SizeF GetSize() const { return SizeF(Width, Height); }

    constexpr bool operator==(const RectF& other) const
    {
        return X == other.X && Y == other.Y && Width == other.Width && Height == other.Height;
    }
    constexpr bool operator!=(const RectF& other) const { return !(*this == other); }

    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
};
