#pragma once

// How a web view asks its browser object for redraws.

#include "RectF.h"

class IOVRequestRedraw {
public:
    virtual void RequestRedraw() = 0;
    // r relative to the top-left corner of the view's rectangle.
    virtual void RequestRedraw(const RectF& r) = 0;
    virtual ~IOVRequestRedraw() = default;
};
