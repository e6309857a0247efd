#pragma once

// Smooths a stroke: every pen move becomes three points on a weighted
// average of the smoothed and the raw positions, and the stroke ends exactly
// on the last pen position. The state is kept multiplied by 9, as stored
// strokes were made with, so that new strokes match them point for point.

#include "IPointFilter.h"

class CMovingExpAverageFilter : public IPointFilter {
public:
    CMovingExpAverageFilter() = default;

    void StartFilter(float x, float y) override;
    void MoveFilter(float x, float y) override;
    // The three points of a move to (x, y); then the raw end goes to the
    // next filter, or, as the last filter, replaces the third point.
    void EndFilter(float x, float y) override;

private:
    // 9 x the last smoothed point and 9 x the last raw point.
    float m_sx = 0;
    float m_sy = 0;
    float m_rx = 0;
    float m_ry = 0;
};
