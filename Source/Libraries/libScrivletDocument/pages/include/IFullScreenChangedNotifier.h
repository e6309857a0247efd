#pragma once

// Told whether the lesson now shows full screen.

#include "LessonDeclarations.h"

class IFullScreenChangedNotifier {
public:
    virtual ~IFullScreenChangedNotifier() = default;
    virtual void OnFullScreenChanged(bool fullScreen) = 0;
};
