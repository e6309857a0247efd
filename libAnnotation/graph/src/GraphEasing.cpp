/*
 * Computes quadratic easing from start at t = 0 to end at t = duration, which must not be zero.
 */
#include "GraphEasing.h"

float easeIn(float t, float start, float end, float duration)
{
    const float u = t / duration;
    return (end - start) * u * u + start;
}

float easeOut(float t, float start, float end, float duration)
{
    const float u = t / duration;
    return -(end - start) * u * (u - 2) + start;
}

float easeInOut(float t, float start, float end, float duration)
{
    const float c = end - start;
    const float u = t / (duration / 2);
    if (u < 1)
        return c / 2 * u * u + start;
    // With start 0, end 8, duration 4 and t 3, u is 1.5 and the result is 7.
    return -c / 2 * ((u - 1) * (u - 3) - 1) + start;
}
