/*
 * Looks up objects across all pages by id or GUID, reports a changed GUID, and runs two operations
 * over the whole lesson: the move to the protected layer and the disconnecting of objects. Each of
 * these walks starts from the page list model and visits pages in its order, by page id or by
 * index. The lookups and the disconnecting pass over a page that has no model, while the move
 * fails on it.
 */
#include "CScrivletDocument.h"

#include "CAnnotationManipulator.h"
#include "CStringProp.h"
#include "IAnnotation4Base.h"
#include "IScrivPageModel.h"
#include "documentuistate.h"
#include "pagelistmodel.h"

namespace {

// Reads property 71, the one that opening a lesson without response metadata makes unique among
// its objects. The object must not be null.
CAtlString ScrivletObjectsGuid(IAnnotation4Base* object)
{
    CStringProp guid(PROPERTYID(71));
    object->GetProperty(&guid);
    return guid.m_Value;
}

} // namespace

CComPtr<IAnnotation4Base> CScrivletDocument::FindAnnotation(ANNOTATION_ID id)
{
    if (!m_pageListModel)
        return {};
    CAtlArray<PAGE_ID> pages;
    m_pageListModel->GetPageIDs(pages);
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        const boost::shared_ptr<IScrivPageModel> page = m_pageListModel->GetPageModel(pages[i]);
        if (!page)
            continue;
        // The master list holds every object of the page, grouped ones too.
        CComPtr<IAnnotation4Base> object = page->FindInMasterList(id);
        if (object)
            return object;
    }
    return {};
}

// The first page with a match wins, so a GUID present on two pages gives the object of the earlier
// one.
CComPtr<IAnnotation4Base> CScrivletDocument::AnnotationForGUID(CAtlString guid)
{
    if (!m_pageListModel)
        return {};
    const unsigned count = m_pageListModel->GetNumberOfPages();
    for (unsigned i = 0; i < count; ++i) {
        const boost::shared_ptr<IScrivPageModel> page = m_pageListModel->GetPageModel(i);
        if (!page)
            continue;
        CComPtr<IAnnotation4Base> object = page->AnnotationForGUID(guid);
        if (object)
            return object;
    }
    return {};
}

void CScrivletDocument::NotifyAnnotationGuidChange(
    CComPtr<IAnnotation4Base>& oldObject, CComPtr<IAnnotation4Base>& newObject)
{
    if (!oldObject || !newObject)
        return;
    const CAtlString previous = ScrivletObjectsGuid(oldObject);
    const CAtlString current = ScrivletObjectsGuid(newObject);
    const CAtlString file = GetFileName().GetFilePathString();
    // This is the page currently shown, which need not be the one holding the object; without a UI
    // state the text is empty.
    const CAtlString page = m_docUIState ? m_docUIState->GetCurrentPage().GetText() : CAtlString();
    m_notifier.AnnotationGuidChanged(file, page, previous, current);
}

// Stops at the first page that has no model or reports a failure, and the pages before it stay
// moved. A success code other than S_OK does not stop the walk and is not passed on: the end
// result is S_OK, also for a list with no pages.
HRESULT CScrivletDocument::MoveAnnotationsToProtectedLayer()
{
    if (!m_pageListModel)
        return E_FAIL;
    CAtlArray<PAGE_ID> pages;
    m_pageListModel->GetPageIDs(pages);
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        const boost::shared_ptr<IScrivPageModel> page = m_pageListModel->GetPageModel(pages[i]);
        if (!page)
            return E_FAIL;
        const HRESULT result = page->MoveAnnotationsToProtectedLayer();
        if (FAILED(result))
            return result;
    }
    return S_OK;
}

void CScrivletDocument::DisconnectAnnotations()
{
    if (!m_pageListModel)
        return;
    const unsigned count = m_pageListModel->GetNumberOfPages();
    for (unsigned i = 0; i < count; ++i) {
        const boost::shared_ptr<IScrivPageModel> page = m_pageListModel->GetPageModel(i);
        if (!page)
            continue;
        const unsigned objects = page->GetForegroundAnnotationCount();
        for (unsigned j = 0; j < objects; ++j) {
            CComPtr<IAnnotation4Base> object = page->GetForegroundAnnotationByIndex(j);
            if (!object || !CAnnotationManipulator::IsConnected(object))
                continue;
            // Receives what DisconnectAll hands back for this one object; nothing here reads it,
            // and it goes away with each turn of the loop.
            CAnnotationArray connectors;
            CAnnotationManipulator::DisconnectAll(object, connectors);
        }
    }
}
