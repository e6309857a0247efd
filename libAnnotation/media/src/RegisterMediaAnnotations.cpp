/*
 * Connects the media object types to the static functions that make them, so that the annotation
 * factory can build each one from its type alone. A new media type needs its line here as well as
 * its class.
 */
#include "RegisterMediaAnnotations.h"

#include "AnnotationFactory.h"
#include "CAnnotationDocumentScanner.h"
#include "CoAnnotationDownloadImage.h"
#include "CoAnnotationLearningObject.h"
#include "CoAnnotationMetafile.h"
#include "CoAnnotationRasterImage.h"
#include "CoAnnotationUrl.h"
#include "CoAnnotationWidget.h"

void RegisterMediaAnnotations()
{
    RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, &CoAnnotationRasterImage::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_METAFILE, &CoAnnotationMetafile::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_DOWNLOADIMAGE, &CoAnnotationDownloadImage::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_DOCUMENTSCANNER, &CAnnotationDocumentScanner::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_LEARNINGOBJECT, &CoAnnotationLearningObject::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_URL, &CoAnnotationUrl::CreateInstance);
    // The HTML type is made by the widget class, which also saves itself with the class "html".
    RegisterAnnotationMaker(ANNOTATION_HTML, &CoAnnotationWidget::CreateInstance);
}
