#include "RegisterInkAnnotations.h"

#include "AnnotationFactory.h"
#include "CoAnnotationPen.h"
#include "CoAnnotationStraightLine.h"
#include "CoAnnotationCurveline.h"

void RegisterInkAnnotations()
{
    RegisterAnnotationMaker(ANNOTATION_PEN, &CoAnnotationPen::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_STRAIGHTLINE, &CoAnnotationStraightLine::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_CURVELINE, &CoAnnotationCurveline::CreateInstance);
}
