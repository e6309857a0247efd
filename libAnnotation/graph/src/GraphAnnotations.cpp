/*
 * Makes connector and 2D graph annotations and registers one maker function for each kind, so that
 * the factory can create them.
 */
#include "GraphAnnotations.h"

#include "AnnotationFactory.h"
#include "CoAnnotation2DGraph.h"
#include "CoAnnotationConnection.h"

namespace {

CComPtr<IAnnotation4Base> MakeConnector(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> made;
    // Attach takes over the new object's reference without adding another.
    made.Attach(static_cast<IAnnotation4Base*>(new CoAnnotationConnection(workingSet)));
    return made;
}

// Without a host's graph engine no graph can be built.
CComPtr<IAnnotation4Base> Make2DGraph(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> made;
    auto* graph = new CoAnnotation2DGraph(workingSet);
    made.Attach(static_cast<IAnnotation4Base*>(static_cast<CCompoundAnnotation*>(graph)));
    // Release drops the held reference and clears the pointer, so the caller gets null. The raw
    // graph pointer must not be used after this.
    if (!graph->GetGraphObject())
        made.Release();
    return made;
}

} // namespace

void RegisterGraphAnnotations()
{
    RegisterAnnotationMaker(ANNOTATION_CONNECTION, &MakeConnector);
    RegisterAnnotationMaker(ANNOTATION_2DGRAPH, &Make2DGraph);
}
