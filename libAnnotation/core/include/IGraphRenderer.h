#pragma once

// The host's renderer that draws a 2-D graph's engine. Operations stand in
// the order of their virtual slots.

#include "EwfRectangle.h"

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

class GXGraphicsContext;
class IGraphEngine;

class IGraphRenderer {
public:
    // What Render's value holder carries.
    struct RenderRequest {
        boost::shared_ptr<GXGraphicsContext> context;
        boost::shared_ptr<IGraphEngine> engine;
        platform::data_types::ewf_rectangle_t<double> pixelRect;
    };

    virtual ~IGraphRenderer() = default;

    // Draws the plot; holder carries a RenderRequest. Anything else draws
    // nothing.
    virtual void Render(const boost::any& holder) = 0;
};
