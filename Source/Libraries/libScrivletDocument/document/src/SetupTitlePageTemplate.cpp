/*
 * Creates a panel file in the document's working set and adds it to one page as external data,
 * passing the group's text along. Without a document or a temp file manager it returns with
 * nothing done.
 */
#include "SetupTitlePageTemplate.h"

#include "COrvanFilePath.h"
#include "IDocumentUIState.h"
#include "IScrivletDocument.h"
#include "ITempFileManager.h"
#include "LibScrivletDocumentEmptyFileConverter.h"
#include "externaldataconverter.h"

namespace {

// The callback gets a plain pointer; the document is owned elsewhere.
void SetupTitlePageKeepDocument(IScrivletDocument*) { }

} // namespace

void SetupTitlePageTemplateLibScrivletDocumentImpl(IScrivletDocument* document, int index, tagGROUPID group)
{
    if (!document)
        return;
    const boost::shared_ptr<ITempFileManager> workingSet = document->GetTempFileManager();
    if (!workingSet)
        return;
    COrvanFilePath panel;
    workingSet->CreateFlashPanel(CAtlString(), panel);
    CAtlArray<COrvanFilePath> files;
    files.Add(panel);

    CExternalDataConverter converter(false, 0, 0);
    LibScrivletDocumentEmptyFileConverter noConversion;
    CAtlArray<CComPtr<IAnnotation4Base>> objects;
    converter.InitializeToTempFileManager(workingSet, files, &noConversion, nullptr, objects);

    // A negative index means the current page, which is asked of the UI state; without one nothing
    // is added.
    if (index < 0) {
        const boost::shared_ptr<IDocumentUIState> view = document->GetDocUIState();
        if (!view)
            return;
        index = view->GetCurrentPageIndex();
    }
    CAtlArray<ANNOTATION_ID> ids;
    // The shared pointer's deleter does nothing, so the document must outlive any copy of this
    // pointer.
    converter.AddExternalDataToPage(PointF(0, 0),
        boost::shared_ptr<IScrivletDocument>(document, &SetupTitlePageKeepDocument), index, false, false, ids,
        group.GetText(), false, false, true, false);
}
