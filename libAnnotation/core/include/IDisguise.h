#pragma once

// A cover that hides a page object until the user reveals it. This library
// offers no kinds of disguise; a page object owns the one it holds.

#include "Color.h"

#include <boost/shared_ptr.hpp>

class GXGraphicsContext;

class IDisguise {
public:
    // Written as "disguisetype"; the kinds come with the covers that
    // implement them.
    enum eDisguise : int {
        eDisguiseNone = 0,
    };

    virtual ~IDisguise() = default;
    virtual eDisguise GetType() const = 0;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color color) = 0;
    virtual void SetBounds(float x, float y, float width, float height) = 0;
    // Left to the covers; page objects do not call it.
    virtual void Reserved() = 0;
    virtual void Draw(const boost::shared_ptr<GXGraphicsContext>& gc) = 0;
};
