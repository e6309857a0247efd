/*
 * Draws a picture at a rectangle held relative to an origin, and builds the button and spacer
 * variants behind base-class pointers. Render adds the origin only at draw time, so a component
 * can be moved by changing its rect alone. The spacer variant keeps a rect but no picture.
 */
#include "ComponentInfo.h"

#include "CustomButtonComponentInfo.h"
#include "CustomToggleButtonComponentInfo.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "SpacerButtonComponentInfo.h"

ComponentInfo::ComponentInfo(const RectF& rect, const boost::shared_ptr<GXImage>& image)
    : rect(rect)
    , image(image)
{
}

ComponentInfo::~ComponentInfo() = default;

void ComponentInfo::render(const Context& context, const PointF& origin)
{
    // A null image is a normal case, as when its resource was not found, and draws nothing.
    if (!context || !image || (rect.Width <= 0 && rect.Height <= 0))
        return;
    context->DrawImage(image, RectF(origin.X + rect.X, origin.Y + rect.Y, rect.Width, rect.Height));
}

boost::shared_ptr<ComponentInfo> ComponentInfo::createCustomButtonComponentInfo(
    const RectF& rect, const boost::shared_ptr<GXImage>& image, const boost::shared_ptr<GXImage>& second)
{
    return boost::shared_ptr<ComponentInfo>(new CustomButtonComponentInfo(rect, image, second));
}

boost::shared_ptr<ComponentInfo> ComponentInfo::createCustomToggleButtonComponentInfo(
    const RectF& rect, const boost::shared_ptr<GXImage>& image, const boost::shared_ptr<GXImage>& second)
{
    return boost::shared_ptr<ComponentInfo>(new CustomToggleButtonComponentInfo(rect, image, second));
}

boost::shared_ptr<ComponentInfo> ComponentInfo::createSpacerButtonComponentInfo(const RectF& rect)
{
    return boost::shared_ptr<ComponentInfo>(new SpacerButtonComponentInfo(rect));
}

SpacerButtonComponentInfo::SpacerButtonComponentInfo(const RectF& rect)
    : ComponentInfo(rect, boost::shared_ptr<GXImage>())
{
}

// Nothing is painted, but the rect still counts in DrawerInterface's layout, where its width
// pushes the later components along.
void SpacerButtonComponentInfo::render(const Context&, const PointF&) { }

// The second picture goes straight to the context at full strength, with no backing store or
// blending. If it is null, renderEnabled uses the normal image.
void CustomToggleButtonComponentInfo::renderDisabled(const Context& context)
{
    renderEnabled(context, secondImage);
}
