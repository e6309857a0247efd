#pragma once

// Outlines the measuring tools share, in tool units.

#include "PointF.h"

// The arrow on the tools' interactive handles: tail edge on x = 0 from
// y = -3 to 3, tip at (18, 0), pointing towards +x.
extern const PointF g_ptsArrow[7];
