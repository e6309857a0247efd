#pragma once

// Told whether the lesson now shows full screen, and whether that full
// screen is a 3-D scene's.

#include "LessonDeclarations.h"

class IFullScreenChangedNotifier {
public:
    virtual ~IFullScreenChangedNotifier() = default;
    virtual void OnFullScreenChanged(bool fullScreen, bool scene3D) = 0;
};
