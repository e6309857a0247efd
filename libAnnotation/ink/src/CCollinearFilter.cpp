/*
 * Thins a stream of points by holding back one candidate and passing it on only when the path
 * bends or has moved far enough from the last kept point. StartFilter outputs the first point and
 * makes it the anchor, the first MoveFilter only stores a candidate, and each later move decides
 * whether the stored candidate is kept or dropped. StartFilter must come first, because it resets
 * the stage and reads the thresholds. While the filter is disabled, the calls go to IPointFilter
 * instead.
 */
#include "CCollinearFilter.h"

#include <cmath>

const std::string CCollinearFilter::COLLINEAR_FILTER_PARAM_COSTHETA_THRESHOLD = "Maximum cos(theta) Value";
const std::string CCollinearFilter::COLLINEAR_FILTER_PARAM_SEGMENT_LENGTH_THRESHOLD
    = "Maximum Segment Length";

namespace {

// The two vectors compared both start at the candidate, so a straight run gives -1, a right angle
// 0 and a full reversal 1. A limit of -0.975 lets through bends of up to about 12.8 degrees as
// straight.
const float kDefaultCos = -0.975f;
const float kDefaultLength = 5.0f;
const float kSamePoint = 1e-4f;

bool Coincide(const PointF& a, const PointF& b)
{
    return std::fabs(a.X - b.X) < kSamePoint && std::fabs(a.Y - b.Y) < kSamePoint;
}

float Length(const PointF& v)
{
    return std::sqrt(v.X * v.X + v.Y * v.Y);
}

} // namespace

CCollinearFilter::CCollinearFilter()
    : m_cosThreshold(kDefaultCos)
    , m_lengthThreshold(kDefaultLength)
{
    SetFilterParameter(
        COLLINEAR_FILTER_PARAM_COSTHETA_THRESHOLD, CPointFilterParameter(kDefaultCos, -1.0f, 1.0f));
    SetFilterParameter(
        COLLINEAR_FILTER_PARAM_SEGMENT_LENGTH_THRESHOLD, CPointFilterParameter(kDefaultLength, 0.0f, 100.0f));
}

float CCollinearFilter::ParameterOr(const std::string& name, float fallback)
{
    // The map is open to callers; a parameter taken out falls back to its
    // default rather than leaving the filter without a threshold.
    const CPointFilterParameter* parameter = GetFilterParameter(name);
    return parameter ? parameter->GetFloatValue() : fallback;
}

void CCollinearFilter::StartFilter(float x, float y)
{
    if (!m_bEnabled) {
        IPointFilter::StartFilter(x, y);
        return;
    }
    ClearOutputBuffer();
    m_stage = 1;
    m_anchor = PointF(x, y);
    // Read once per stroke: a parameter changed during a stroke counts from the next StartFilter.
    m_cosThreshold = ParameterOr(COLLINEAR_FILTER_PARAM_COSTHETA_THRESHOLD, kDefaultCos);
    m_lengthThreshold = ParameterOr(COLLINEAR_FILTER_PARAM_SEGMENT_LENGTH_THRESHOLD, kDefaultLength);
    OutputPoint(x, y, POINT_FILTER_OUTPUT_START);
}

void CCollinearFilter::MoveFilter(float x, float y)
{
    if (!m_bEnabled) {
        IPointFilter::MoveFilter(x, y);
        return;
    }
    const PointF next(x, y);
    if (m_stage == 1) {
        m_candidate = next;
        m_u = m_anchor - m_candidate;
        m_uLength = Length(m_u);
        m_stage = 2;
        return;
    }

    const PointF v = next - m_candidate;
    const float vLength = Length(v);
    const bool candidateOnAnchor = Coincide(m_candidate, m_anchor);
    // A step without direction counts as straight, which also keeps zero lengths out of the
    // division.
    float cosine = -1;
    if (!candidateOnAnchor && !Coincide(m_candidate, next))
        cosine = (m_u.X * v.X + m_u.Y * v.Y) / (m_uLength * vLength);

    // Distance is tested per axis: with a limit of 5 and the anchor at (0, 0), a move to (4, 4)
    // passes, while (5.1, 0) keeps the candidate even on a straight line.
    if (cosine > m_cosThreshold || std::fabs(next.X - m_anchor.X) > m_lengthThreshold
        || std::fabs(next.Y - m_anchor.Y) > m_lengthThreshold) {
        Emit(next, v, vLength);
        return;
    }
    // Dropped. Later angles keep being measured against the first segment
    // after the anchor, unless that segment had no direction yet.
    m_candidate = next;
    if (candidateOnAnchor) {
        m_u = m_anchor - m_candidate;
        m_uLength = Length(m_u);
    }
}

void CCollinearFilter::Emit(const PointF& next, const PointF& v, float vLength)
{
    // The candidate is output, not next, which has yet to be judged by the following move.
    OutputPoint(m_candidate.X, m_candidate.Y, POINT_FILTER_OUTPUT_MOVE);
    m_anchor = m_candidate;
    m_candidate = next;
    m_u = PointF(-v.X, -v.Y);
    m_uLength = vLength;
}

void CCollinearFilter::EndFilter(float x, float y)
{
    if (!m_bEnabled) {
        IPointFilter::EndFilter(x, y);
        return;
    }
    // The end runs as a move first so that the pending candidate is still output if the path bends
    // there.
    MoveFilter(x, y);
    OutputPoint(x, y, POINT_FILTER_OUTPUT_END);
}
