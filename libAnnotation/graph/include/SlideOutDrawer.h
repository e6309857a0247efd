#pragma once

// The slide-out animation of a graph's button drawer: the height eases from
// start to end over the duration. A finished drawer with start 0 and end 50
// is open; the next toggle swaps start and end and runs again.

#include "CTimeUtils.h"

class SlideOutDrawer {
public:
    // Seconds.
    float duration = 0.2f;
    // Milliseconds run so far.
    float elapsed = 0;
    bool done = true;
    float start = 0;
    float end = 50;
    CTimeUtils clock;

    // Finished, open at 50.
    void FinishOpen()
    {
        start = 0;
        end = 50;
        elapsed = 0;
        done = true;
    }
    // Finished, closed: start and end swapped, the clock restarted.
    void FinishClosed()
    {
        const float s = start;
        start = end;
        end = s;
        elapsed = 0;
        clock.CheckHighPerformanceTimer();
        done = true;
    }
};
