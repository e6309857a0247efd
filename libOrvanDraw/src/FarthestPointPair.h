#pragma once

#include "PointF.h"

#include <cstddef>

// The pair of points farthest apart, as the plain search over all pairs
// (i < j, in index order) finds it: the first pair whose squared distance,
// computed in float as dx * dx + dy * dy, is the largest, and only when that
// is above 0. Equal results on every input, in about n log n time for
// finite coordinates of ordinary size; non-finite, huge or minute
// coordinates take the plain search.
//
// False when no pair is above 0 (all points equal, or fewer than two).
bool FindFarthestPointPair(const PointF* points, size_t count, size_t& first, size_t& second);
