#pragma once

// A radial gradient made from the bounds of a path. Only a circle added to
// an empty path is taken as given; any other path is logged and replaced by
// the circle in its bounds. The colours come from SetInterpolationColors.

#include "GXBrush.h"
#include "PointF.h"

class GXGraphicsPath;

class GXPathGradientBrush : public GXBrush {
public:
    explicit GXPathGradientBrush(const GXGraphicsPath* path);

    HRESULT SetColor(const Color& color) override;
    HRESULT TranslateTransform(float dx, float dy) override;
    eGXBrushType GetBrushType() const override;

    // Moves the centre and focal point; radius and colours stay.
    virtual void SetCenterPoint(const PointF& point);
    // Replaces the colours: colors[i] at 1 - positions[i], so position 0 is
    // the rim and 1 the centre. More than 4 colours change nothing; a
    // position that is not a number is skipped.
    virtual void SetInterpolationColors(const Color* colors, const float* positions, unsigned count);
};
