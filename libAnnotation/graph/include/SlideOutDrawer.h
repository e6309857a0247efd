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
    // Finished, closed, the clock restarted; the next toggle opens. Set, not
    // swapped: a drawer closed already (or closing) would otherwise head
    // for 0 on the next toggle and never open.
    void FinishClosed()
    {
        start = 50;
        end = 0;
        elapsed = 0;
        clock.CheckHighPerformanceTimer();
        done = true;
    }
};
