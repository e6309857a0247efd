#pragma once

// A point of the drawing surface in float device pixels, y growing downward.

class PointF {
public:
    constexpr PointF() = default;
    constexpr PointF(float x, float y)
        : X(x)
        , Y(y)
    {
    }

    constexpr PointF operator+(const PointF& other) const { return PointF(X + other.X, Y + other.Y); }
    constexpr PointF operator-(const PointF& other) const { return PointF(X - other.X, Y - other.Y); }
    constexpr bool operator==(const PointF& other) const { return X == other.X && Y == other.Y; }
    constexpr bool operator!=(const PointF& other) const { return !(*this == other); }

    float X = 0;
    float Y = 0;
};
