#include "RegisterInkAnnotations.h"

#include "AnnotationFactory.h"
#include "CoAnnotationCalligraphic.h"
#include "CoAnnotationFancyPen.h"
#include "CoAnnotationHilighter.h"
#include "CoAnnotationPen.h"
#include "CoAnnotationStraightLine.h"
#include "CoAnnotationCurveline.h"

void RegisterInkAnnotations()
{
    RegisterAnnotationMaker(ANNOTATION_PEN, &CoAnnotationPen::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_HILIGHTER, &CoAnnotationHilighter::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_CALLIGRAPHIC, &CoAnnotationCalligraphic::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_FANCYPEN, &CoAnnotationFancyPen::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_STRAIGHTLINE, &CoAnnotationStraightLine::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_CURVELINE, &CoAnnotationCurveline::CreateInstance);
}
