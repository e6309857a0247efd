#pragma once

// The metrics of a font, read through the GXFont it is bound to (not owned:
// the font must outlive the family's use). An unbound family answers 0.

#include "GXEnums.h"

#include <memory>

class GXFont;

// What a family holds: the font it is bound to, or null.
struct GXFontFamilyData {
    const GXFont* font = nullptr;
};

class GXFontFamily {
public:
    GXFontFamily();
    GXFontFamily(const GXFontFamily&) = delete;
    GXFontFamily& operator=(const GXFontFamily&) = delete;
    virtual ~GXFontFamily();

    // Binds to the font; a later call rebinds.
    void Init(const GXFont* font);
    const GXFontFamilyData* GetRawFontFamily() const;
    // In pixels; the style is not used.
    int GetCellAscent(eGXFontStyle style) const;
    int GetCellDescent(eGXFontStyle style) const;
    int GetLineSpacing(eGXFontStyle style) const;

private:
    std::unique_ptr<GXFontFamilyData> m_data;
};
