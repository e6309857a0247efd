#pragma once

// A brush that tiles a picture. Wrap mode 1 mirrors the picture in x, 2 in
// y and 3 turns it by 180 degrees, once: the tiles do not alternate. Other
// modes tile it unchanged.

#include "GXBrush.h"

#include <boost/shared_ptr.hpp>

class GXImage;

class GXTextureBrush : public GXBrush {
public:
    // An empty image, or one without a picture, gives a brush that paints
    // nothing.
    GXTextureBrush(const boost::shared_ptr<GXImage>& image, eGXWrapMode mode);
    explicit GXTextureBrush(const QBrush& brush);

    HRESULT SetColor(const Color& color) override;
    HRESULT TranslateTransform(float dx, float dy) override;
    eGXBrushType GetBrushType() const override;

    virtual HRESULT ResetTransform();
};
