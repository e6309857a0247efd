/*
 * Seven corners of an arrow pointing along positive x, 18 long.
 */
#include "MeasuringToolShapes.h"

const PointF g_ptsArrow[7] = { PointF(0, 3), PointF(9, 3), PointF(9, 9), PointF(18, 0), PointF(9, -9),
    PointF(9, -3), PointF(0, -3) };
