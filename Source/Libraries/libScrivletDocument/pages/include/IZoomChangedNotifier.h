#pragma once

// Told the view's new zoom ratio.

#include "LessonDeclarations.h"

class IZoomChangedNotifier {
public:
    virtual ~IZoomChangedNotifier() = default;
    virtual void OnZoomChanged(int ratio) = 0;
};
