#pragma once

// A control of the document-camera object's window: something that draws
// itself.

#include <boost/shared_ptr.hpp>

class GXGraphicsContext;

class IDocCamWidget {
public:
    virtual ~IDocCamWidget() = default;
    virtual void Render(const boost::shared_ptr<GXGraphicsContext>& context) = 0;
};
