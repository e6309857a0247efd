#pragma once

// A marker for objects that work may be run on.

#include "LessonDeclarations.h"

class IPerformOnMainThreadTarget {
public:
    virtual ~IPerformOnMainThreadTarget() = default;
};
