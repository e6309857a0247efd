/*
 * Connects each ink annotation type to the functions that create it, so that a factory can make
 * one from its type code alone. Set square, ruler and protractor are entered twice, once with a
 * default maker and once with a tool maker, while the compass has only the first kind.
 */
#include "RegisterInkAnnotations.h"

#include "AnnotationFactory.h"
#include "CoAnnotationCalligraphic.h"
#include "CoAnnotationCompass.h"
#include "CoAnnotationCurveline.h"
#include "CoAnnotationFancyPen.h"
#include "CoAnnotationGeodreieck.h"
#include "CoAnnotationHilighter.h"
#include "CoAnnotationPen.h"
#include "CoAnnotationProtractor.h"
#include "CoAnnotationRuler.h"
#include "CoAnnotationShape.h"
#include "CoAnnotationStraightLine.h"

// The erase tests call this for each stroke they build, so running it repeatedly must do no harm.
void RegisterInkAnnotations()
{
    RegisterAnnotationMaker(ANNOTATION_PEN, &CoAnnotationPen::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_HILIGHTER, &CoAnnotationHilighter::CreateInstance);
    // Pen and highlighter share one copier, since CopyStroke belongs to their common base
    // CAnnotationInkbased.
    RegisterAnnotationCopier(ANNOTATION_PEN, &CAnnotationInkbased::CopyStroke);
    RegisterAnnotationCopier(ANNOTATION_HILIGHTER, &CAnnotationInkbased::CopyStroke);
    RegisterAnnotationMaker(ANNOTATION_CALLIGRAPHIC, &CoAnnotationCalligraphic::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_FANCYPEN, &CoAnnotationFancyPen::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_STRAIGHTLINE, &CoAnnotationStraightLine::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_CURVELINE, &CoAnnotationCurveline::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_SHAPE, &CoAnnotationShape::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_GEODREIECK, &CoAnnotationGeodreieck::CreateDefaultInstance);
    // CreateInstance goes into the separate tool table here; the annotation table gets
    // CreateDefaultInstance.
    RegisterToolMaker(ANNOTATION_GEODREIECK, &CoAnnotationGeodreieck::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_RULER, &CoAnnotationRuler::CreateDefaultInstance);
    RegisterToolMaker(ANNOTATION_RULER, &CoAnnotationRuler::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_COMPASS, &CoAnnotationCompass::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_PROTRACTOR, &CoAnnotationProtractor::CreateDefaultInstance);
    RegisterToolMaker(ANNOTATION_PROTRACTOR, &CoAnnotationProtractor::CreateInstance);
}
