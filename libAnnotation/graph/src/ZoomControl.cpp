/*
 * Keeps a zoom step within limits and turns it into a scale, where step 0 gives 1.
 */
#include "ZoomControl.h"

#include <algorithm>
#include <cmath>

double ZoomControl::SetStep(double step)
{
    // std::clamp would let a NaN through, so the old step is kept.
    if (std::isnan(step))
        return m_step;
    m_step = std::clamp(step, kMinStep, kMaxStep);
    return m_step;
}

double ZoomControl::Scale() const
{
    return ScaleForStep(m_step);
}

double ZoomControl::ScaleForStep(double step)
{
    return std::pow(kStepFactor, -step);
}
