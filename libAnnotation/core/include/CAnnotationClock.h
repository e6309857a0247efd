#pragma once

// The clock that page objects read for animations, the progress spinner and
// the click-or-drag rule of creation. It is the platform tick counter and
// the time of day unless a test has put its own readings in place.

#include "WinTypes.h"

#include <boost/function.hpp>

class CAnnotationClock {
public:
    // Milliseconds of the tick counter (wraps in 32 bits).
    static DWORD GetTickCount();
    // The milliseconds within the current second of the time of day, 0 to 999.
    static unsigned int GetMillisecondOfSecond();

    // Replace the readings; an empty function puts the real one back.
    static void SetTickSource(const boost::function<DWORD()>& source);
    static void SetMillisecondSource(const boost::function<unsigned int()>& source);
};
