#pragma once

// Image drawing beyond the drawing context's own operations.

#include "RectF.h"

#include <boost/shared_ptr.hpp>

class GXBitmap;
class GXGraphicsContext;
class GXImage;

// Draws the image scaled into dest with its opacity lowered by level: 0
// leaves it as it is, 255 makes it invisible; levels outside 0 to 255 are
// held to them. Leaves the context antialiasing. An empty context or image
// draws nothing.
void DrawTransparentImage(const boost::shared_ptr<GXGraphicsContext>& context,
    const boost::shared_ptr<GXImage>& image, long level, const RectF& dest);

// Colour masks are not supported: does nothing.
void DrawImageWithColorMask(const boost::shared_ptr<GXGraphicsContext>& context,
    const boost::shared_ptr<GXBitmap>& bitmap, long color, const RectF& dest);
