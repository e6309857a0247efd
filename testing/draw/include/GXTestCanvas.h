#pragma once

// A drawing context on a white picture (see makeCanvas), its page scaled by
// scale: page units times scale are pixels. finish() ends painting and gives
// the picture.

#include "GXGraphicsContext.h"
#include "PixelHelpers.h"

#include <QImage>
#include <QPainter>
#include <boost/shared_ptr.hpp>

namespace mosaiq::test {

struct GXTestCanvas {
    GXTestCanvas(int width, int height, float scale = 1)
        : image(makeCanvas(width, height))
        , painter(new QPainter(&image))
        , gc(new GXGraphicsContext(painter))
    {
        if (scale != 1)
            gc->ScaleTransform(scale, scale);
    }
    QImage finish()
    {
        gc.reset();
        painter.reset();
        return image;
    }
    QImage image;
    boost::shared_ptr<QPainter> painter;
    boost::shared_ptr<GXGraphicsContext> gc;
};

} // namespace mosaiq::test
