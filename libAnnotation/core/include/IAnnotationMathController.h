#pragma once

// A math controller: an outside component that watches math objects and may
// forbid connections. No class of this library implements it.

class IAnnotationMathController {
public:
    virtual ~IAnnotationMathController() = default;
    // Three operations the page objects do not use.
    virtual void Reserved1() = 0;
    virtual void Reserved2() = 0;
    virtual void Reserved3() = 0;
    virtual bool AllowsConnection() = 0;
};
