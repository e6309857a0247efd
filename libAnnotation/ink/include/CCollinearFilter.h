#pragma once

// Drops the points of a stroke that lie nearly on the line between their
// neighbours, so a straight run keeps only its ends. A point is kept where
// the stroke turns by more than the angle threshold, or where the run from
// the last kept point would grow beyond the length threshold on either axis.
// Both thresholds are parameters, read at each StartFilter, so a change
// during a stroke takes effect at the next one.

#include "IPointFilter.h"
#include "PointF.h"

#include <string>

class CCollinearFilter : public IPointFilter {
public:
    // The names of the two parameters (float): the cosine of the angle at a
    // point above which it is kept (-0.975, in [-1, 1]) and the longest
    // run from the last kept point on either axis (5, in [0, 100]).
    static const std::string COLLINEAR_FILTER_PARAM_COSTHETA_THRESHOLD;
    static const std::string COLLINEAR_FILTER_PARAM_SEGMENT_LENGTH_THRESHOLD;

    CCollinearFilter();

    void StartFilter(float x, float y) override;
    void MoveFilter(float x, float y) override;
    // May keep the pending point; the end itself is always emitted.
    void EndFilter(float x, float y) override;

private:
    float ParameterOr(const std::string& name, float fallback);
    void Emit(const PointF& next, const PointF& v, float vLength);

    // The last kept point, the newest point not yet kept, and the direction
    // from the candidate back to the anchor as last set.
    PointF m_anchor;
    PointF m_candidate;
    PointF m_u;
    float m_uLength = 0;
    int m_stage = 1;
    float m_cosThreshold;
    float m_lengthThreshold;
};
