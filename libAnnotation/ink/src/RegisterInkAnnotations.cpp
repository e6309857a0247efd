#include "RegisterInkAnnotations.h"

#include "AnnotationFactory.h"
#include "CoAnnotationGeodreieck.h"
#include "CoAnnotationPen.h"
#include "CoAnnotationShape.h"

void RegisterInkAnnotations()
{
    RegisterAnnotationMaker(ANNOTATION_PEN, &CoAnnotationPen::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_SHAPE, &CoAnnotationShape::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_GEODREIECK, &CoAnnotationGeodreieck::CreateDefaultInstance);
    RegisterToolMaker(ANNOTATION_GEODREIECK, &CoAnnotationGeodreieck::CreateInstance);
}
