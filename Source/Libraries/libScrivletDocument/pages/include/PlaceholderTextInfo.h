#pragma once

// One placeholder text of the quiz cover-page template: the text that marks
// the object, what replaces it, and how the replaced text is fitted.

#include "IAnnotation4Base.h"
#include "LessonDeclarations.h"

struct PlaceholderTextInfo {
    CAtlString placeholder;
    CAtlString text;
    // The object carrying the placeholder; null until found on the page.
    CComPtr<IAnnotation4Base> object;
    bool centre = false;
    bool replace = true;
    float maxWidth = 0;
    // Kept with the record; the fitting uses the width only.
    float maxHeight = 0;
};
