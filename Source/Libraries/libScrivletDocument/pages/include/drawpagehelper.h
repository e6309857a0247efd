#pragma once

// Drawing of a whole page and of its protected layer, for views,
// thumbnails and page images.

#include "LessonDeclarations.h"

class IAnnotationPropertyRender;

// Fits the page into the target rectangle and draws background, protected
// layer and objects.
void DrawPageHelper2(const boost::shared_ptr<GXGraphicsContext>& context, CRect target, bool draw,
    bool keepPlayers, CAnnotationArray& objects, GXBrushConfigure& background, long pageHeight,
    IAnnotation4Base* nonRepeating, IAnnotation4Base* repeating, IAnnotationPropertyRender* render);
// The non-repeating and repeating patterns over the area.
void DrawProtectedLayerHelper(const boost::shared_ptr<GXGraphicsContext>& context, CRect& area,
    IAnnotation4Base* nonRepeating, IAnnotation4Base* repeating, bool draw, const CRect& update);
