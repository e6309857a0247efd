#pragma once

// What one page looked like before a theme was applied to it or taken off
// it: enough to put the page back.

#include "CFontInfoProp.h"
#include "GXBrushConfigure.h"
#include "IAnnotation4Base.h"
#include "LessonDeclarations.h"

class CUndoRedoThemeInfoForPage {
public:
    // The theme the page showed; empty when it showed none.
    tagTHEMEID m_previousTheme;
    bool m_hadTheme = false;
    CComPtr<IAnnotation4Base> m_nonRepeatingPattern;
    CComPtr<IAnnotation4Base> m_repeatingPattern;
    GXBrushConfigure m_background;
    // The font of each text object on the page, by the object's identifier.
    CAtlMap<unsigned int, CFontInfoProp> m_fonts;
};
