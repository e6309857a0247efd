#pragma once

// Page objects whose look changes on their own ask their page for a new
// thumbnail through this.

#include "LessonDeclarations.h"

class IThumbnailRedrawAdvise {
public:
    virtual ~IThumbnailRedrawAdvise() = default;
    virtual void RequestThumbnailRedraw() = 0;
};
