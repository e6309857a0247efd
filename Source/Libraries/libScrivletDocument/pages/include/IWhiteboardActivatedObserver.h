#pragma once

// Told that a whiteboard was activated.

#include "LessonDeclarations.h"

class IWhiteboardActivatedObserver {
public:
    virtual ~IWhiteboardActivatedObserver() = default;
    virtual void OnWhiteboardActivated(int first, int second) = 0;
};
