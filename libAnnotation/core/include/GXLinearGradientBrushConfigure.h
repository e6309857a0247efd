#pragma once

// A two-colour linear gradient over a rectangle. Assignment keeps the
// working-set service when the source has none.

#include "Color.h"
#include "RectF.h"

class ITempFileManager;

class GXLinearGradientBrushConfigure {
public:
    GXLinearGradientBrushConfigure() = default;
    GXLinearGradientBrushConfigure(const GXLinearGradientBrushConfigure& other) = default;
    GXLinearGradientBrushConfigure& operator=(const GXLinearGradientBrushConfigure& other);

    RectF m_Bounds;
    Color m_Color1 = Color(0xFF000000u);
    Color m_Color2 = Color(0xFF000000u);
    // The drawing library's gradient mode: 0 left to right, 1 top to bottom,
    // 2 top-left to bottom-right, 3 top-right to bottom-left.
    int m_Mode = 0;
    int m_ColorCount = 2;
    ITempFileManager* m_pTempFileManager = nullptr;
};
