#pragma once

// Geometry the selection's drawing and its hit test share, so both agree on
// where a button is.

#include "CAnnotationDrawingHelper.h"

namespace selectiongeometry {

// A button's face and the square it is hit in, in pixels.
constexpr int kButtonFace = 15;
constexpr int kButtonSize = 16;

inline bool IsNoButton(PointF p)
{
    return p.X == CAnnotationDrawingHelper::NoButton && p.Y == CAnnotationDrawingHelper::NoButton;
}

inline RectF Widened(const RectF& r, float by)
{
    return RectF(r.X - by, r.Y - by, r.Width + 2 * by, r.Height + 2 * by);
}

} // namespace selectiongeometry
