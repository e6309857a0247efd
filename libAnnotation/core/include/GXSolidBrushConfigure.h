#pragma once

// The colour of a solid fill.

#include "Color.h"

class GXSolidBrushConfigure {
public:
    Color m_Color = Color(0xFF000000u);
};
