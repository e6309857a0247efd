#pragma once

// Told whether the background is now transparent.

#include "LessonDeclarations.h"

class ITransparentBackgroundChangedNotifier {
public:
    virtual ~ITransparentBackgroundChangedNotifier() = default;
    virtual void OnTransparentBackgroundChanged(bool transparent) = 0;
};
