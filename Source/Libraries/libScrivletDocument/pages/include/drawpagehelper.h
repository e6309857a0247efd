#pragma once

// Drawing of a whole page (background, protected layer, objects) and of its
// protected layer, in page units or fitted into a rectangle, for views,
// thumbnails, gallery-item previews and theme previews. The page is 800
// wide. The repeating piece is tiled by moving it and drawing it again; it
// is back in place when a helper returns. Tiling stops at the largest page
// height the page model knows, whatever height is asked for.

#include "Color.h"
#include "LessonDeclarations.h"
#include "RectF.h"

class IAnnotationPropertyRender;

// Solid background colour (0x00BBGGRR), in page units. Leaves the clip set.
void DrawPageHelper(const boost::shared_ptr<GXGraphicsContext>& context, bool draw, bool keepPlayers,
    CAnnotationArray& objects, unsigned int background, long pageHeight, IAnnotation4Base* nonRepeating,
    IAnnotation4Base* repeating, IAnnotationPropertyRender* render, float scale);
// Fits the page into target; a null context draws nothing.
void DrawPageHelper(boost::shared_ptr<GXGraphicsContext> context, CRect target, bool draw, bool keepPlayers,
    CAnnotationArray& objects, unsigned int background, long pageHeight, IAnnotation4Base* nonRepeating,
    IAnnotation4Base* repeating, IAnnotationPropertyRender* render);

// Fill-style background, in page units. The fill style's gradient is laid
// out over the page.
void DrawPageHelper2(const boost::shared_ptr<GXGraphicsContext>& context, bool draw, bool keepPlayers,
    CAnnotationArray& objects, GXBrushConfigure& background, long pageHeight, IAnnotation4Base* nonRepeating,
    IAnnotation4Base* repeating, IAnnotationPropertyRender* render, float scale);
// Fits the page into target; a null context draws nothing.
void DrawPageHelper2(const boost::shared_ptr<GXGraphicsContext>& context, CRect target, bool draw,
    bool keepPlayers, CAnnotationArray& objects, GXBrushConfigure& background, long pageHeight,
    IAnnotation4Base* nonRepeating, IAnnotation4Base* repeating, IAnnotationPropertyRender* render);

// The corner piece once and the repeating piece in columns and rows over
// area (top-left at 0, 0); an empty clip means none.
void DrawProtectedLayerHelper(const boost::shared_ptr<GXGraphicsContext>& context, CRect& area,
    IAnnotation4Base* nonRepeating, IAnnotation4Base* repeating, bool draw, const CRect& clip);
// The corner piece and one column of tiles, each with clip as update
// rectangle.
void DrawProtectedLayerHelper(const boost::shared_ptr<GXGraphicsContext>& context, CRect& area, CRect& clip,
    IAnnotation4Base* nonRepeating, IAnnotation4Base* repeating, bool draw);
// One column of tiles below the corner piece.
void DrawProtectedLayerHeightHelper(const boost::shared_ptr<GXGraphicsContext>& context, CRect& area,
    IAnnotation4Base* nonRepeating, IAnnotation4Base* repeating, bool draw, const CRect& clip);

// A soft shadow of (int)size one-pixel rings around rect, from transparent
// outside to (ring × step) / rings opaque inside; opacities above 255 are
// drawn at 255.
void RectangleDropShadow(
    const boost::shared_ptr<GXGraphicsContext>& context, RectF rect, Color colour, float size, int step);
