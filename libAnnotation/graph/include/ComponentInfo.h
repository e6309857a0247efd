#pragma once

// One component of a graph's button drawer: a rectangle relative to the
// drawer, a picture and a state. The plain component draws its picture into
// its rectangle; buttons and the spacer are the subclasses the factories
// make, every one 28 x 28.

#include "RectF.h"

#include <boost/shared_ptr.hpp>

class GXGraphicsContext;
class GXImage;

class ComponentInfo {
public:
    typedef boost::shared_ptr<GXGraphicsContext> Context;
    enum State { Normal = 0, Disabled = 1, Active = 2 };
    static constexpr float Side = 28;

    ComponentInfo(const RectF& rect, const boost::shared_ptr<GXImage>& image);
    virtual ~ComponentInfo();

    // Draws at origin plus the rectangle's position.
    virtual void render(const Context& context, const PointF& origin);

    static boost::shared_ptr<ComponentInfo> createCustomButtonComponentInfo(
        const RectF& rect, const boost::shared_ptr<GXImage>& image, const boost::shared_ptr<GXImage>& second);
    static boost::shared_ptr<ComponentInfo> createCustomToggleButtonComponentInfo(
        const RectF& rect, const boost::shared_ptr<GXImage>& image, const boost::shared_ptr<GXImage>& second);
    static boost::shared_ptr<ComponentInfo> createSpacerButtonComponentInfo(const RectF& rect);

    RectF rect;
    boost::shared_ptr<GXImage> image;
    int state = Normal;
};
