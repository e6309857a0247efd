#pragma once

// The host's redraw callback for objects that take input themselves. The
// object keeps it without a reference.

#include "WinGeometry.h"

class IRedrawAdvise {
public:
    virtual ~IRedrawAdvise() = default;
    // Redraw the whole object the page knows by this number.
    virtual void RequestRedraw(unsigned int id) = 0;
    // Redraw a page rectangle.
    virtual void RequestRedraw(tagRECT rect) = 0;
};
