#pragma once

// A round drawer button: a grey disc with its picture when normal, a light
// disc outlined in blue when active, and the normal look with the second
// picture at half opacity when disabled.

#include "ComponentInfo.h"

class CustomButtonComponentInfo : public ComponentInfo {
public:
    CustomButtonComponentInfo(
        const RectF& rect, const boost::shared_ptr<GXImage>& image, const boost::shared_ptr<GXImage>& second);

    void render(const Context& context, const PointF& origin) override;
    virtual void renderActive(const Context& context);
    virtual void renderDisabled(const Context& context);
    // With picture, or the button's own when picture is empty.
    virtual void renderEnabled(const Context& context, const boost::shared_ptr<GXImage>& picture);

    // Where the button was drawn last.
    RectF drawRect;
    boost::shared_ptr<GXImage> secondImage;

protected:
    void DrawCentred(const Context& context, const boost::shared_ptr<GXImage>& picture);
};
