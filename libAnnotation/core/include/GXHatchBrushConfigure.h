#pragma once

// A hatch pattern; style 53 paints solid in the foreground colour. The size
// is only the pattern tile of the SVG form. Assignment keeps the
// working-set service when the source has none.

#include "Color.h"

class ITempFileManager;

class GXHatchBrushConfigure {
public:
    GXHatchBrushConfigure() = default;
    GXHatchBrushConfigure(const GXHatchBrushConfigure& other) = default;
    GXHatchBrushConfigure& operator=(const GXHatchBrushConfigure& other);

    Color m_ForeColor = Color(0xFF000000u);
    Color m_BackColor = Color(0xFFFFFFFFu);
    float m_Width = 0;
    float m_Height = 0;
    int m_Style = 53;
    ITempFileManager* m_pTempFileManager = nullptr;
};
