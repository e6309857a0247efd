#pragma once

// One button of the browser object's bar: a cell, a picture centred in it
// and the press feedback. pressFrames counts the drawings that still show
// the pressed background after a release.

#include "CAtlString.h"
#include "RectF.h"

#include <boost/shared_ptr.hpp>

class GXGraphicsContext;
class GXImage;

class BrowserButton {
public:
    typedef boost::shared_ptr<GXGraphicsContext> Context;

    // The picture comes from the host's resource provider by id.
    BrowserButton(const CAtlString& id, int width, int height);
    virtual ~BrowserButton();
    virtual void setPosition(float x, float y, float w, float h);
    virtual void render(const Context& ctx);
    void renderSelectedState(const Context& ctx);
    void renderHover(const Context& ctx);

    boost::shared_ptr<GXImage> image;
    RectF position;
    RectF imageRect;
    bool highlighted = false;
    CAtlString id;
    bool visible = true;
    bool down = false;
    int pressFrames = 0;
    int imageWidth;
    int imageHeight;

protected:
    // The background of the press table; counts pressFrames down.
    void renderBackground(const Context& ctx);
    void renderImage(const Context& ctx, const boost::shared_ptr<GXImage>& picture);
};
