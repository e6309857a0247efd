#include "RegisterMediaAnnotations.h"

#include "AnnotationFactory.h"
#include "CAnnotationDocumentScanner.h"
#include "CoAnnotationDownloadImage.h"
#include "CoAnnotationMetafile.h"
#include "CoAnnotationRasterImage.h"

void RegisterMediaAnnotations()
{
    RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, &CoAnnotationRasterImage::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_METAFILE, &CoAnnotationMetafile::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_DOWNLOADIMAGE, &CoAnnotationDownloadImage::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_DOCUMENTSCANNER, &CAnnotationDocumentScanner::CreateInstance);
}
