#include "GraphAnnotations.h"

#include "AnnotationFactory.h"
#include "CoAnnotationConnection.h"

namespace {

CComPtr<IAnnotation4Base> MakeConnector(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> made;
    made.Attach(static_cast<IAnnotation4Base*>(new CoAnnotationConnection(workingSet)));
    return made;
}

} // namespace

void RegisterGraphAnnotations()
{
    RegisterAnnotationMaker(ANNOTATION_CONNECTION, &MakeConnector);
}
