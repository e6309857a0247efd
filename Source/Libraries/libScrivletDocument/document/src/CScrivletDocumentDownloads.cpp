/*
 * Finds the placeholders of a download across the lesson's pages and updates their progress, takes
 * them off the page or puts content in their place. A placeholder is known by property 89 holding
 * the download's number; the file-local helper collects the matches of one page, and every lookup
 * by number goes through it. Replacing gathers the placeholders of all pages first and then swaps
 * them one at a time. The two methods that take no number ask the page models instead. Without a
 * page list nothing happens, and the result is false or 0.
 */
#include "CScrivletDocument.h"

#include "CAnnotationManipulator.h"
#include "CLongProp.h"
#include "CScrivPageController.h"
#include "IAnnotation4Base.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "IScrivPageSelection.h"
#include "pagelistmodel.h"
#include "tempfilemanager.h"

namespace {

// The placeholders of one download on one page, in the order the page
// controller lists them.
void ScrivletDownloadsOnPage(
    CPageListModel& list, const PAGE_ID& page, long tag, CAtlArray<CComPtr<IAnnotation4Base>>& found)
{
    const boost::shared_ptr<IScrivPageController> controller = list.GetPageController(page);
    if (!controller)
        return;
    CAtlArray<ANNOTATION_ID> ids;
    // The controller finds the matching ids and the model turns them into objects, so a page
    // lacking either adds nothing.
    if (!controller->FindAnnotationsWithProperty(CLongProp(PROPERTYID(89), tag), ids))
        return;
    const boost::shared_ptr<IScrivPageModel> model = list.GetPageModel(page);
    if (!model)
        return;
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        // An id with no object in the master list is dropped, so found gets no null entry and may
        // end up shorter than ids.
        CComPtr<IAnnotation4Base> object = model->FindInMasterList(ids[i]);
        if (object)
            found.Add(object);
    }
}

} // namespace

bool CScrivletDocument::IsActiveDownloadInDocument()
{
    if (!m_pageListModel)
        return false;
    CAtlArray<PAGE_ID> pages;
    m_pageListModel->GetPageIDs(pages);
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        const boost::shared_ptr<IScrivPageModel> model = m_pageListModel->GetPageModel(pages[i]);
        if (model && model->IsActiveDownloadOnPage())
            return true;
    }
    return false;
}

// Opening a lesson runs this with true once its pages are built, before the quiz cover pages are
// recalculated and themes load.
void CScrivletDocument::ClearDownloadAnnotations(bool flag)
{
    if (!m_pageListModel)
        return;
    CAtlArray<PAGE_ID> pages;
    m_pageListModel->GetPageIDs(pages);
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        if (const boost::shared_ptr<IScrivPageModel> model = m_pageListModel->GetPageModel(pages[i]))
            model->ClearDownloadAnnotations(flag);
    }
}

// Fills two arrays in step: pages[k] is the page of objects[k], so a page repeats for each of its
// placeholders. Two on page A and one on page B append A, A, B and return 3. Neither array is
// emptied first, so the indices match only when both come in with equal lengths; the result counts
// this call's additions alone.
int CScrivletDocument::FindDownloadAnnotations(
    long downloadId, CAtlArray<CComPtr<IAnnotation4Base>>& objects, CAtlArray<PAGE_ID>& pages)
{
    if (!m_pageListModel)
        return 0;
    CAtlArray<PAGE_ID> ids;
    m_pageListModel->GetPageIDs(ids);
    int appended = 0;
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        CAtlArray<CComPtr<IAnnotation4Base>> found;
        ScrivletDownloadsOnPage(*m_pageListModel, ids[i], downloadId, found);
        for (size_t j = 0; j < found.GetCount(); ++j) {
            objects.Add(found[j]);
            pages.Add(ids[i]);
            ++appended;
        }
    }
    return appended;
}

void CScrivletDocument::CleanUpDownloadAnnotations(long downloadId)
{
    if (!m_pageListModel)
        return;
    CAtlArray<PAGE_ID> ids;
    m_pageListModel->GetPageIDs(ids);
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        CAtlArray<CComPtr<IAnnotation4Base>> found;
        ScrivletDownloadsOnPage(*m_pageListModel, ids[i], downloadId, found);
        if (found.IsEmpty())
            continue;
        const boost::shared_ptr<IScrivPageController> controller = m_pageListModel->GetPageController(ids[i]);
        const boost::shared_ptr<IScrivPageSelection> selection = controller->GetAllUsersPageSelection();
        for (size_t j = 0; j < found.GetCount(); ++j) {
            const ANNOTATION_ID id = GetAnnotationIDForAnn(found[j]);
            CAnnotationManipulator::ClearDownloadProperties(found[j]);
            // A page may have no selection object; the placeholder still leaves the foreground.
            if (selection)
                selection->RemoveSelection(id, SELECTION_ID(-1));
            controller->RemoveFromForeground(id, POINTER_ID());
            // Sent once for each placeholder, so a page with three of them is announced three
            // times.
            m_notifier.PageThumbnailInvalidated(ids[i]);
        }
    }
}

void CScrivletDocument::UpdateDownloadAnnotations(long downloadId, int percent)
{
    if (!m_pageListModel)
        return;
    CAtlArray<PAGE_ID> ids;
    m_pageListModel->GetPageIDs(ids);
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        CAtlArray<CComPtr<IAnnotation4Base>> found;
        ScrivletDownloadsOnPage(*m_pageListModel, ids[i], downloadId, found);
        for (size_t j = 0; j < found.GetCount(); ++j)
            CAnnotationManipulator::SetDownloadProgress(found[j], percent);
    }
}

// Returns the number of placeholders found, while newIds gains an entry only for each one
// substituted and may gain fewer. Those entries are the placeholders' own ids, read before the
// swap.
int CScrivletDocument::ReplaceDownloadAnnotations(long downloadId, bool isPreview,
    const CComPtr<IAnnotation4Base>& replacement, CAtlArray<ANNOTATION_ID>& newIds)
{
    // Nothing to put in place: the placeholders stay as they are.
    if (!replacement || !m_pageListModel)
        return 0;
    CAtlArray<CComPtr<IAnnotation4Base>> placeholders;
    CAtlArray<PAGE_ID> pages;
    const int found = FindDownloadAnnotations(downloadId, placeholders, pages);
    if (found <= 0)
        return 0;
    CAtlArray<CComPtr<IAnnotation4Base>> replacements;
    replacements.Add(replacement);
    // The first placeholder takes the replacement itself and only the others need a clone: with
    // three found, index 0 is the original and 1 and 2 are clones.
    for (int i = 1; i < found; ++i)
        replacements.Add(CAnnotationManipulator::CloneAnnotation(replacement, m_tempFileManager.get()));

    for (size_t i = 0; i < placeholders.GetCount(); ++i) {
        IAnnotation4Base* const placeholder = placeholders[i];
        const CComPtr<IAnnotation4Base> content = replacements[i];
        const ANNOTATION_ID id = GetAnnotationIDForAnn(placeholder);
        const boost::shared_ptr<IScrivPageController> controller
            = m_pageListModel->GetPageController(pages[i]);
        // Tested before anything is changed: a skipped placeholder keeps its selection, and its
        // reference count is not lowered.
        if (!controller || !content)
            continue;
        const boost::shared_ptr<IScrivPageSelection> selection = controller->GetAllUsersPageSelection();
        const bool selected = selection && selection->IsSelected(id);
        // The old object is deselected before the swap, and the same id is selected again once the
        // content has its properties.
        if (selected)
            selection->RemoveSelection(id, SELECTION_ID(-1));
        controller->SubstituteAnnotation(id, content);
        CAnnotationManipulator::CopyAnnotationProperties(placeholder, content, true, true, false);
        // Only a call that is not a preview lowers the reference count, once for each placeholder
        // substituted.
        if (isPreview)
            CAnnotationManipulator::CopyDownloadProperties(placeholder, content);
        else
            CAnnotationManipulator::DecrementDownloadRefCount(placeholder);
        if (selected)
            selection->AddSelection(id, SELECTION_ID(-1));
        newIds.Add(id);
    }
    return found;
}
