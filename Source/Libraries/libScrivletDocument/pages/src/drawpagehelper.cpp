#include "drawpagehelper.h"

void DrawPageHelper2(const boost::shared_ptr<GXGraphicsContext>& context, CRect target, bool draw,
    bool keepPlayers, CAnnotationArray& objects, GXBrushConfigure& background, long pageHeight,
    IAnnotation4Base* nonRepeating, IAnnotation4Base* repeating, IAnnotationPropertyRender* render)
{
    // not built yet
}

void DrawProtectedLayerHelper(const boost::shared_ptr<GXGraphicsContext>& context, CRect& area,
    IAnnotation4Base* nonRepeating, IAnnotation4Base* repeating, bool draw, const CRect& update)
{
    // not built yet
}
