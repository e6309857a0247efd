/*
 * Smooths a stroke with a running average and turns each move into three output points. While
 * disabled it leaves everything to IPointFilter.
 */
#include "CMovingExpAverageFilter.h"

void CMovingExpAverageFilter::StartFilter(float x, float y)
{
    if (!m_bEnabled) {
        IPointFilter::StartFilter(x, y);
        return;
    }
    // The smoothed and raw state are both held at nine times their value, which is why outputs
    // divide by 9.
    m_sx = m_rx = 9 * x;
    m_sy = m_ry = 9 * y;
    ClearOutputBuffer();
    OutputPoint(x, y, POINT_FILTER_OUTPUT_START);
}

void CMovingExpAverageFilter::MoveFilter(float x, float y)
{
    if (!m_bEnabled) {
        IPointFilter::MoveFilter(x, y);
        return;
    }
    ClearOutputBuffer();
    // In this order and in float, as stored strokes were computed.
    const float q1x = (m_rx + 2 * m_sx) / 27;
    const float q1y = (m_ry + 2 * m_sy) / 27;
    const float q2x = (4 * (m_rx + m_sx) + 9 * x) / 81;
    const float q2y = (4 * (m_ry + m_sy) + 9 * y) / 81;
    // From a start at 0, a move to 27 outputs 0, 3 and 8: the smoothed point lags behind the raw
    // one.
    const float sx = (8 * (9 * x + m_sx) + 11 * m_rx) / 27;
    const float sy = (8 * (9 * y + m_sy) + 11 * m_ry) / 27;
    m_sx = sx;
    m_sy = sy;
    m_rx = 9 * x;
    m_ry = 9 * y;
    OutputPoint(q1x, q1y, POINT_FILTER_OUTPUT_MOVE);
    OutputPoint(q2x, q2y, POINT_FILTER_OUTPUT_MOVE);
    OutputPoint(sx / 9, sy / 9, POINT_FILTER_OUTPUT_MOVE);
}

void CMovingExpAverageFilter::EndFilter(float x, float y)
{
    if (!m_bEnabled) {
        IPointFilter::EndFilter(x, y);
        return;
    }
    MoveFilter(x, y);
    // Because of that lag the exact end point is passed on or, in the last filter, replaces the
    // third point.
    if (const boost::shared_ptr<IPointFilter> next = m_pNextFilter)
        next->EndFilter(x, y);
    else if (m_OutputBuffer.size() > 2)
        m_OutputBuffer[2] = PointF(x, y);
}
