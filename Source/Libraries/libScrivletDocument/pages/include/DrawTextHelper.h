#pragma once

// Text drawn with a one-pixel outline, so that it reads on any picture
// below it: thumbnail page and question numbers.

#include "Color.h"
#include "LessonDeclarations.h"

class GXFont;
class GXStringFormat;

class DrawTextHelper {
public:
    // The text in the outline colour at the eight one-pixel offsets, then
    // in the text colour on top.
    static void DrawOutlinedText(const boost::shared_ptr<GXGraphicsContext>& context, GXFont* font,
        GXStringFormat* format, Color outline, Color text, const CAtlString& string, RectF layout);
    static void DrawWhiteOutlinedText(const boost::shared_ptr<GXGraphicsContext>& context, GXFont* font,
        GXStringFormat* format, Color text, const CAtlString& string, RectF layout);
};
