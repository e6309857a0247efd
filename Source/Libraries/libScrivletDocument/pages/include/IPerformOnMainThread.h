#pragma once

// The host's way to run work on its main thread; the view state only keeps
// and hands out the pointer.

#include "LessonDeclarations.h"

class IPerformOnMainThread {
public:
    virtual ~IPerformOnMainThread() = default;
};
