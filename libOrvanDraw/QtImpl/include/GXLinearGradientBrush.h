#pragma once

// A brush that blends two colours along a line, padded beyond its ends.

#include "GXBrush.h"
#include "PointF.h"
#include "RectF.h"

class GXLinearGradientBrush : public GXBrush {
public:
    // Along the rectangle's top edge (mode 0), left edge (1), from its
    // top-right to its bottom-left corner (3), or from its top-left to its
    // bottom-right corner (2 and any other value).
    GXLinearGradientBrush(
        const RectF& rect, const Color& color1, const Color& color2, eGXLinearGradientMode mode);
    GXLinearGradientBrush(PointF point1, PointF point2, const Color& color1, const Color& color2);
    explicit GXLinearGradientBrush(const QBrush& brush);

    HRESULT SetColor(const Color& color) override;
    HRESULT TranslateTransform(float dx, float dy) override;
    eGXBrushType GetBrushType() const override;

    // Blends are not supported: does nothing.
    virtual void SetBlend(const float* factors, const float* positions, int count);
};
