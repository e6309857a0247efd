// Insertion of what a converter prepared into pages, groups and the page
// sorter of a lesson.

#include "Assessment/IAssessmentManager.h"
#include "CAnnotationManipulator.h"
#include "CAutoUndoCommand.h"
#include "CFileManipulator.h"
#include "CGallery.h"
#include "CResponseDataSnapshot.h"
#include "CResponseDataUndoScope.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "CScrivletRdf.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CVoxtalPageAttr.h"
#include "GroupHelper.h"
#include "IAnnotation4Base.h"
#include "IDocumentUIState.h"
#include "IGroupListController.h"
#include "IGroupListModel.h"
#include "IGroupModel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "IScrivPageSelection.h"
#include "IScrivletDocument.h"
#include "IUndoRedoManager.h"
#include "Voxtal/TextUtilities.h"
#include "externaldataconverter.h"
#include "pagelistmodel.h"
#include "xmlpage.h"

#include <QString>
#include <memory>

namespace {

// The response data a lesson read as a copy left aside belong to that one
// import: kept on, the next copied lesson would take them as its own.
void ExternalDataInsertForgetKeptCopy(const boost::shared_ptr<IScrivletDocument>& document)
{
    // A null document, or an implementation other than CScrivletDocument, makes the cast yield
    // null, and the function then does nothing. Callers can therefore call it without checking
    // first.
    auto* lesson = dynamic_cast<CScrivletDocument*>(document.get());
    if (const boost::shared_ptr<IAssessmentManager> manager
        = lesson ? lesson->GetAssessmentManager() : nullptr) {
        // Both kept pieces are dropped together: the graph and the XML document come from the same
        // import, and leaving either would pair it with the next one.
        manager->SetKeepACopyRdfGraph(nullptr);
        manager->SetKeepACopyOfThisXmlDocument(nullptr);
    }
}

// Merges the response metadata and gradebook of pages kept as a copy into
// the lesson, once the pages are in.
void ExternalDataInsertMergeKeptCopy(
    const boost::shared_ptr<IScrivletDocument>& document, bool keepIdentifiers, bool gradebookFlag)
{
    // The order matters. The assessment id is replaced in the temporary graph first, then the
    // assessment is appended, and only then is the kept copy forgotten, because forgetting it
    // earlier would take the data away before the merge is done.
    if (const boost::shared_ptr<CScrivletRdf> rdf = document->GetRdf())
        rdf->replaceAssessmentIdInTempGraph(keepIdentifiers);
    // Stays empty on purpose: appendAssessment takes a gradebook document as an argument, and this
    // caller has none to hand over.
    boost::shared_ptr<Voxtal::XmlDocument> noGradebook;
    if (const boost::shared_ptr<CScrivletAssessmentXml> xml = document->GetXml())
        xml->appendAssessment(document, noGradebook, true, gradebookFlag);
    ExternalDataInsertForgetKeptCopy(document);
}

// Answers false for a missing model or missing page attributes, so callers can use the result
// directly. Both AddExternalDataToPage overloads use it to keep question objects off such a page.
bool ExternalDataInsertIsQuestionPage(const boost::shared_ptr<IScrivPageModel>& model)
{
    CVoxtalPageAttr* attributes = model ? model->GetVoxtalPageAttr() : nullptr;
    return attributes && attributes->m_kind == 2;
}

// The result of GetProperty is not passed on, so a caller that needs to know whether there was an
// identifier has to test the returned string for being empty.
CAtlString ExternalDataInsertIdentifier(IAnnotation4Base* object)
{
    CStringProp identifier(PROPERTYID(71));
    object->GetProperty(&identifier);
    return identifier.m_Value;
}

// New identifiers when asked, and a choice value for an object that has
// none, before the object meets the page.
void ExternalDataInsertPrepare(IAnnotation4Base* object, bool newIdentifiers)
{
    // Has to happen before the object is registered on the page, and before its identifier is read
    // for m_idsAfter, or the old identifier would be recorded there.
    if (newIdentifiers)
        CAnnotationManipulator::GenerateGUIDs(object);
    CStringAProp value(PROPERTYID(106));
    object->GetProperty(&value);
    // A value that is already present is kept even when new identifiers were asked for here; only
    // an empty one is filled.
    if (value.m_Value.IsEmpty()) {
        // NewId yields UTF-16 text while this property holds a narrow string, so the id goes
        // through QString to become UTF-8.
        const Voxtal::StringBuffer fresh = Voxtal::NewId(nullptr);
        value.m_Value
            = CAtlStringA(QString::fromUtf16(static_cast<const char16_t*>(fresh)).toUtf8().constData());
        object->PutProperty(value);
    }
}

// Puts one object on the page in two steps: the master list gives it an id, and that id is then
// added to the foreground. A negative answer from the second step ends it there, with no entry in
// ids and no notification, so ids names just the objects that reached the foreground.
void ExternalDataInsertRegister(const boost::shared_ptr<IScrivletDocument>& document,
    const boost::shared_ptr<IScrivPageController>& controller, IAnnotation4Base* object,
    const POINTER_ID& pointer, CAtlArray<ANNOTATION_ID>& ids)
{
    const ANNOTATION_ID id = controller->AddToMasterList(object, true);
    if (controller->AddToForeground(id, 0xFFFFFFFF, nullptr, pointer) < 0)
        return;
    ids.Add(id);
    document->GetNotifier()->AnnotationInserted(controller->GetUniquePageID(), id);
}

// RectF takes a width and a height where CRect holds right and bottom edges, hence Width() and
// Height(). A visible part from left 10 to right 110 becomes x 10 and width 100.
RectF ExternalDataInsertVisible(const boost::shared_ptr<IScrivletDocument>& document)
{
    const CRect visible = document->GetDocUIState()->GetVisiblePartOfDocument();
    return RectF(float(visible.left), float(visible.top), float(visible.Width()), float(visible.Height()));
}

} // namespace

// Places the prepared objects on the page at pageIndex within group, then adds the prepared pages.
// E_HANDLE does not mean that nothing happened: it reports that at least one question was left out
// of a question page, while the other objects were still handled. The unnamed flag has no effect.
HRESULT CExternalDataConverter::AddExternalDataToPage(PointF point,
    const boost::shared_ptr<IScrivletDocument>& document, int pageIndex, bool centre, bool keepInView,
    CAtlArray<ANNOTATION_ID>& ids, CAtlString group, bool keepCopy, bool, bool newIdentifiers, bool useZoom)
{
    if (!document)
        return E_INVALIDARG;
    // Asked before AddGalleryFilesToGallery takes files out of m_stagedFiles. With a failed
    // clipboard reading and a single .gallery file, asking afterwards would find nothing prepared
    // and answer with the failure, although the file had been taken in.
    if (const HRESULT unread = UnreadClipboard(); FAILED(unread))
        return unread;
    const CResponseDataUndoScope responseData(document.get());
    AddGalleryFilesToGallery();
    const PAGE_ID page = CGroupHelper::GetIDFromIndex(document.get(), tagGROUPID(group), unsigned(pageIndex));
    const boost::shared_ptr<IScrivPageController> controller
        = page.IsEmpty() ? nullptr : document->GetPageListController()->GetPageController(page);
    const boost::shared_ptr<IScrivPageModel> model = document->GetPageListModel()->GetPageModel(page);
    if (!controller || !model)
        return E_INVALIDARG;
    RectF visible = ExternalDataInsertVisible(document);
    const float scale = useZoom ? float(document->GetDocUIState()->GetGlobalZoomRatio()) / 100 : 1.0f;
    CAnnotationArray objects;
    // Stricter than the other overload: anything but S_OK, even another success code, ends the
    // call before an object is placed, and the caller sees E_FAIL whatever the actual code was.
    if (GetAnnotations(point, centre, keepInView ? &visible : nullptr, objects, scale) != S_OK)
        return E_FAIL;
    HandleDownloadAnnotationInsertion(objects, document);
    const bool questionPage = ExternalDataInsertIsQuestionPage(model);
    HRESULT result = S_OK;
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        if (!object)
            continue;
        // The result is remembered and the loop goes on, so one refused question does not hold
        // back the objects after it.
        if (questionPage && object->GetAnnotationType() == ANNOTATION_QUESTION) {
            result = E_HANDLE;
            continue;
        }
        ExternalDataInsertPrepare(object, newIdentifiers);
        // An object with an annotation parent is prepared like the others but not registered by
        // itself, and its id does not appear in ids.
        if (!object->HasAnnotationParent())
            ExternalDataInsertRegister(document, controller, object, m_pointer, ids);
    }
    // Waits until the loop is done, because ExternalDataInsertPrepare may still be changing
    // identifiers while it runs. It gets the whole array, children included.
    CAnnotationManipulator::RegenerateDataConnections(objects);
    // True means the import was placed as pages or as a background, so the caller gets no
    // annotation ids back, not even ones it had in ids before the call.
    if (AddPages(document, pageIndex, group, keepCopy, true))
        ids.RemoveAll();
    // Pages kept as a copy here bring no response data of their own.
    if (keepCopy)
        ExternalDataInsertForgetKeptCopy(document);
    return result;
}

// Works on the lesson as a whole, with no group, and reports more than the other overload: the
// objects themselves in placed, and their identifiers in m_idsBefore and m_idsAfter. Questions
// refused by a question page are passed over without changing the result, which stays S_OK.
HRESULT CExternalDataConverter::AddExternalDataToPage(PointF point,
    const boost::shared_ptr<IScrivletDocument>& document, int pageIndex, bool centre, bool keepInView,
    CAtlArray<ANNOTATION_ID>& ids, CAnnotationArray& placed, bool keepCopy, bool, bool newIdentifiers,
    bool useZoom)
{
    if (!document)
        return E_INVALIDARG;
    if (const HRESULT unread = UnreadClipboard(); FAILED(unread))
        return unread;
    const CResponseDataUndoScope responseData(document.get());
    const PAGE_ID page = CGroupHelper::GetIDFromIndex(document.get(), tagGROUPID(), unsigned(pageIndex));
    const boost::shared_ptr<IScrivPageController> controller
        = page.IsEmpty() ? nullptr : document->GetPageListController()->GetPageController(page);
    const boost::shared_ptr<IScrivPageModel> model = document->GetPageListModel()->GetPageModel(page);
    if (!controller || !model)
        return E_INVALIDARG;
    RectF visible = ExternalDataInsertVisible(document);
    float scale = 1;
    if (useZoom) {
        const int zoom = document->GetDocUIState()->GetGlobalZoomRatio();
        // These two values are not percentages, so the factor comes from the page selection
        // instead, or is 1 when there is no selection.
        if (zoom == -1 || zoom == -2) {
            const boost::shared_ptr<IScrivPageSelection> selection = controller->GetAllUsersPageSelection();
            scale = selection ? selection->GetCurrentZoom() : 1.0f;
        } else {
            // The ratio is a whole percentage: 150 becomes a factor of 1.5. The cast comes before
            // the division, since dividing integers would turn 150 into 1.
            scale = float(zoom) / 100;
        }
    }
    CAnnotationArray objects;
    // Whatever could be made is inserted.
    GetAnnotations(point, centre, keepInView ? &visible : nullptr, objects, scale);
    HandleDownloadAnnotationInsertion(objects, document);
    // Both members outlive the call, so they are emptied here to describe this insertion alone.
    m_idsBefore.RemoveAll();
    m_idsAfter.RemoveAll();
    const bool questionPage = ExternalDataInsertIsQuestionPage(model);
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        if (!object || object->HasAnnotationParent())
            continue;
        // Read before ExternalDataInsertPrepare, which may replace it. An object without an
        // identifier adds nothing to m_idsBefore, while a question passed over just below is still
        // recorded there.
        const CAtlString before = ExternalDataInsertIdentifier(object);
        if (!before.IsEmpty())
            m_idsBefore.Add(before);
        if (questionPage && object->GetAnnotationType() == ANNOTATION_QUESTION)
            continue;
        ExternalDataInsertPrepare(object, newIdentifiers);
        placed.Add(object);
        m_idsAfter.Add(ExternalDataInsertIdentifier(object));
        ExternalDataInsertRegister(document, controller, object, m_pointer, ids);
    }
    CAnnotationManipulator::RegenerateDataConnections(objects);
    const boost::shared_ptr<CScrivletRdf> rdf = document->GetRdf();
    // Emptied before AddPages reads the pages, so that the merge afterwards works on what this
    // import brought and not on remains of an earlier one.
    if (keepCopy && rdf)
        rdf->resetTempGraph();
    if (AddPages(document, pageIndex, CAtlString(), keepCopy, newIdentifiers))
        ids.RemoveAll();
    if (keepCopy)
        ExternalDataInsertMergeKeptCopy(document, true, true);
    return S_OK;
}

// Chooses between two outcomes inside one undo command. The content goes onto the page at index
// when its positions are to be kept or when it is one lone object; otherwise every object becomes
// a page of its own and is added along with the prepared pages and groups.
HRESULT CExternalDataConverter::AddExternalDataToSidePageSorter(tagUNDOREDOTYPE undoType, PointF point,
    const boost::shared_ptr<IScrivletDocument>& document, tagGROUPID group, int index, bool keepCopy,
    bool secondFlag)
{
    if (!document)
        return E_INVALIDARG;
    if (const HRESULT unread = UnreadClipboard(); FAILED(unread))
        return unread;
    IUndoRedoManager* undo = document->GetUndoRedoManager();
    // A missing undo manager gives -1, the same as a start that failed, and FinishCommand is then
    // left out at the end. The insertion itself goes ahead either way.
    const int status = undo ? undo->StartCommand(undoType, m_pointer, 0, CAtlString()) : -1;
    const auto onThePage = [&]() -> HRESULT {
        const PAGE_ID page = CGroupHelper::GetIDFromIndex(document.get(), group, unsigned(index));
        // The index counts within group, but AddExternalDataToPage is called below with an empty
        // group. The page is therefore looked up first and its place in the whole lesson is passed
        // on.
        const int position = CGroupHelper::GetPageDisplayIndex(document.get(), tagGROUPID(), page);
        CAtlArray<ANNOTATION_ID> ids;
        // Opened inside the outer command, so all of it stays in that one.
        CAutoUndoCommand inner(document.get(), undoType, m_pointer, 0);
        return AddExternalDataToPage(
            point, document, position, false, false, ids, CAtlString(), keepCopy, secondFlag, true, false);
    };
    HRESULT result = S_OK;
    // Within the command: the response data it merges are undone with it.
    std::unique_ptr<CResponseDataUndoScope> responseData(new CResponseDataUndoScope(document.get()));
    if (m_positionsKept) {
        result = onThePage();
    } else {
        AddGalleryFilesToGallery();
        CAnnotationArray objects;
        GetAnnotations(objects);
        // Gallery files have already left m_stagedFiles at this point, so one object dropped
        // together with one .gallery file still counts as a lone object and goes onto the page.
        if (objects.GetCount() == 1 && m_stagedFiles.IsEmpty() && m_pages.IsEmpty()) {
            result = onThePage();
        } else {
            const boost::shared_ptr<CScrivletRdf> rdf = document->GetRdf();
            CAtlArray<boost::shared_ptr<CTemplateInfo>> pages;
            ConvertAnnotationsToTemplates(document->GetTempFileManager(), objects, pages);
            if (keepCopy && rdf)
                rdf->resetTempGraph();
            // What no page came in for stays out: an assessment without its
            // pages, and a change no command would hold.
            if (AddPagesAndGroupsToDocument(document, group, index, pages, keepCopy, secondFlag, true)
                && keepCopy)
                ExternalDataInsertMergeKeptCopy(document, secondFlag, secondFlag);
        }
    }
    // Ended by hand, because as a local it would otherwise last until the return, after
    // FinishCommand has closed the command it belongs to.
    responseData.reset();
    if (undo && status >= 0)
        undo->FinishCommand(status, m_pointer);
    return result;
}

// Adds only pages and groups; objects are not turned into pages here. A null document is answered
// with S_OK, unlike in the other insertion methods, and S_OK does not tell whether a page came in.
HRESULT CExternalDataConverter::AddExternalDataToGroupView(tagUNDOREDOTYPE undoType,
    const boost::shared_ptr<IScrivletDocument>& document, tagGROUPID group, int index, bool keepCopy,
    bool secondFlag)
{
    if (!document)
        return S_OK;
    if (const HRESULT unread = UnreadClipboard(); FAILED(unread))
        return unread;
    IUndoRedoManager* undo = document->GetUndoRedoManager();
    const int status = undo ? undo->StartCommand(undoType, m_pointer, 0, CAtlString()) : -1;
    {
        // The enclosing braces end this scope before FinishCommand runs, the same order that
        // AddExternalDataToSidePageSorter reaches with reset().
        const CResponseDataUndoScope responseData(document.get());
        const boost::shared_ptr<CScrivletRdf> rdf = document->GetRdf();
        if (keepCopy && rdf)
            rdf->resetTempGraph();
        CAtlArray<boost::shared_ptr<CTemplateInfo>> pages;
        if (AddPagesAndGroupsToDocument(document, group, index, pages, keepCopy, secondFlag, true)
            && keepCopy)
            ExternalDataInsertMergeKeptCopy(document, secondFlag, true);
    }
    if (undo && status >= 0)
        undo->FinishCommand(status, m_pointer);
    return S_OK;
}

HRESULT CExternalDataConverter::UnreadClipboard() const
{
    // A clipboard reading that failed and prepared nothing leaves nothing to
    // place: its failure is the answer, never a success that places nothing.
    if (FAILED(m_clipboardResult) && m_objects.IsEmpty() && m_stagedFiles.IsEmpty() && m_pages.IsEmpty())
        return m_clipboardResult;
    return S_OK;
}

// The result tells callers whether something was placed, and they act on it: merging kept response
// data, or clearing the annotation ids. On return, pages holds what was read, after any entries
// the caller put in.
bool CExternalDataConverter::AddPagesAndGroupsToDocument(const boost::shared_ptr<IScrivletDocument>& document,
    const tagGROUPID& group, int index, CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages, bool keepCopy,
    bool secondFlag, bool)
{
    if (!document)
        return false;
    const CResponseDataUndoScope responseData(document.get());
    // Indexes start at zero, so in a group of three pages 0 to 2 name a page and 3 means behind
    // the last one, where no page exists to look up.
    if (index == CGroupHelper::GetNumberOfPages(document.get(), group))
        return AddPagesAtTheGroupEnd(document, group, index, pages, keepCopy, secondFlag);
    const PAGE_ID page = CGroupHelper::GetIDFromIndex(document.get(), group, unsigned(index));
    if (page.IsEmpty())
        return false;
    const boost::shared_ptr<IScrivPageController> controller
        = document->GetPageListController()->GetPageController(page);
    const boost::shared_ptr<IScrivPageModel> model = document->GetPageListModel()->GetPageModel(page);
    CAtlArray<CAtlString> groupNames;
    CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>> groupPageLists;
    // Reading a dropped lesson merges its response data; a theme design
    // page that then refuses its pages must leave them as they were.
    auto* lesson = dynamic_cast<CScrivletDocument*>(document.get());
    std::unique_ptr<const CResponseDataSnapshot> responsesBefore;
    // Taken before GetPages, which may already merge response data; a snapshot made later would
    // hold the merged state.
    if (model && model->IsThemeDesignPage() && lesson)
        responsesBefore.reset(new CResponseDataSnapshot(lesson));
    GetPages(pages, groupNames, groupPageLists, keepCopy);
    // A single background item adds no page. Its two pattern layers go to the page at index.
    if (pages.GetCount() == 1 && pages[0] && pages[0]->m_bBackgroundItem) {
        if (controller) {
            controller->SetProtectedRepeatingPattern(pages[0]->m_pRepeatingLayer);
            controller->SetProtectedNonRepeatingPattern(pages[0]->m_pNonRepeatingLayer);
        }
        return true;
    }
    if (pages.IsEmpty())
        return false;
    if (model && model->IsThemeDesignPage()) {
        // A theme design page is filled in place and so can take exactly one page; with two or
        // more, the response data are put back and nothing is placed.
        if (pages.GetCount() != 1) {
            if (responsesBefore)
                responsesBefore->Restore(lesson);
            return false;
        }
        model->ReadPageFromTemplateInfo(pages[0]);
        // The model was filled directly, so the notifier has to announce the change. The area is
        // 800 wide, the same width ConvertAnnotationsToTemplates scales objects down to.
        tagRECT area {};
        area.left = 0;
        area.top = 0;
        area.right = 800;
        area.bottom = 6000;
        document->GetNotifier()->PageAreaChanged(page, area);
        return true;
    }
    // With groups of its own, a lesson ignores both index and group, which matter only for loose
    // pages. Both lists are needed, since one gives the group names and the other how many pages
    // each group takes.
    if (!groupNames.IsEmpty() && !groupPageLists.IsEmpty())
        loadPagesAndGroupsFromScrivletDocument(document, pages, groupNames, groupPageLists, keepCopy);
    else
        loadPagesFromOldScrivletDocument(document, pages, index, group, keepCopy, secondFlag);
    return true;
}

bool CExternalDataConverter::AddPagesAtTheGroupEnd(const boost::shared_ptr<IScrivletDocument>& document,
    const tagGROUPID& group, int index, CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages, bool keepCopy,
    bool secondFlag)
{
    const CResponseDataUndoScope responseData(document.get());
    CAtlArray<CAtlString> groupNames;
    CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>> groupPageLists;
    GetPages(pages, groupNames, groupPageLists, keepCopy);
    // A background dropped after the last page has no page to go on.
    if (pages.IsEmpty() || (pages.GetCount() == 1 && pages[0] && pages[0]->m_bBackgroundItem))
        return false;
    if (!groupNames.IsEmpty() && !groupPageLists.IsEmpty())
        loadPagesAndGroupsFromScrivletDocument(document, pages, groupNames, groupPageLists, keepCopy);
    else
        loadPagesFromOldScrivletDocument(document, pages, index, group, keepCopy, secondFlag);
    return true;
}

// Starts from an empty list, so only what GetPages reads comes in; objects already placed on a
// page are not added again as pages.
bool CExternalDataConverter::AddPages(const boost::shared_ptr<IScrivletDocument>& document, int index,
    CAtlString group, bool keepCopy, bool secondFlag)
{
    CAtlArray<boost::shared_ptr<CTemplateInfo>> pages;
    return AddPagesAndGroupsToDocument(document, tagGROUPID(group), index, pages, keepCopy, secondFlag, true);
}

void CExternalDataConverter::AddGalleryFilesToGallery()
{
    // The index moves on only past files that stay. Removing one shifts the rest down, and a step
    // forward then would skip its neighbour.
    for (size_t i = 0; i < m_stagedFiles.GetCount();) {
        CAtlString extension = m_stagedFiles[i].GetFileExtension();
        // Lower case first, so that a name ending in .GALLERY is recognised too.
        extension.MakeLower();
        if (extension != L".gallery") {
            ++i;
            continue;
        }
        CAtlArray<COrvanFilePath> files;
        files.Add(m_stagedFiles[i]);
        CAtlArray<COrvanFilePath> failed;
        CGallery::AddFilePathsToGallery(CGallery::GetMyContent(), files, failed, true);
        // Comes after the gallery has been given the path and before RemoveAt, which would leave
        // index i pointing at the next file.
        CFileManipulator::DeleteFile(m_stagedFiles[i]);
        // The next file takes this index and is looked at next.
        m_stagedFiles.RemoveAt(i);
    }
}

void loadPagesFromOldScrivletDocument(const boost::shared_ptr<IScrivletDocument>& document,
    const CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages, int index, const tagGROUPID& group,
    bool keepCopy, bool secondFlag)
{
    if (!document || pages.IsEmpty())
        return;
    const boost::shared_ptr<IPageListController> list = document->GetPageListController();
    const boost::shared_ptr<IDocumentUIState> view = document->GetDocUIState();
    // Declared before the hold, so it is destroyed after it, and the page list model is sure to
    // outlive the hold on its file names.
    const boost::shared_ptr<IPageListModel> listed = document->GetPageListModel();
    const CPageListModel::FileNamesHold names(dynamic_cast<CPageListModel*>(listed.get()));
    // An index of -1 turns into 0xFFFFFFFF here, and the loop leaves that value alone instead of
    // letting it wrap round to 0. From index 4, three pages go to 4, 5 and 6.
    unsigned position = unsigned(index);
    PAGE_ID shown;
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        // A first page of the lesson replaces an empty page standing there.
        list->AddPageFromTemplateInfo(
            group, position, pages[i], i == 0 && group.IsEmpty(), keepCopy, secondFlag);
        // Taken right after the first page is added, so that the view can return there once the
        // later additions are done.
        if (i == 0)
            shown = view->GetCurrentPage();
        if (position != 0xFFFFFFFF)
            ++position;
    }
    view->SetCurrentPage(shown, true, false);
}

void loadPagesAndGroupsFromScrivletDocument(const boost::shared_ptr<IScrivletDocument>& document,
    const CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages, const CAtlArray<CAtlString>& groupNames,
    const CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>>& groupPageLists, bool keepCopy)
{
    if (!document)
        return;
    const boost::shared_ptr<IPageListController> list = document->GetPageListController();
    const boost::shared_ptr<IGroupListController> groups = document->GetGroupListController();
    const boost::shared_ptr<IGroupListModel> groupModel = document->GetGroupListModel();
    const boost::shared_ptr<IDocumentUIState> view = document->GetDocUIState();
    const boost::shared_ptr<IPageListModel> listed = document->GetPageListModel();
    const CPageListModel::FileNamesHold names(dynamic_cast<CPageListModel*>(listed.get()));
    // Runs through pages across all groups. With groups of two and three pages but only four read,
    // the first takes 0 and 1, the second 2 and 3. With only two read, the second group is not
    // created at all.
    size_t c = 0;
    PAGE_ID shown;
    // The manifest is outside input: its lists need not match what was read.
    for (size_t g = 0; g < groupNames.GetCount() && g < groupPageLists.GetCount() && c < pages.GetCount();
         ++g) {
        tagGROUPID placeholder;
        // Only a lesson made of one group with one empty page counts as a placeholder. This is
        // tested before AddGroup, which would raise the group count.
        if (g == 0 && groupModel->GetGroupCount() == 1) {
            const tagGROUPID only = groupModel->GetGroupFromIndex(0);
            const boost::shared_ptr<IGroupModel> onlyGroup = groupModel->GetGroup(only);
            if (onlyGroup && onlyGroup->GetNumberOfPages() == 1) {
                const boost::shared_ptr<IScrivPageModel> first
                    = document->GetPageListModel()->GetPageModel(onlyGroup->GetIDFromIndex(0));
                if (first && first->IsEmpty(true, true, true))
                    placeholder = only;
            }
        }
        const tagGROUPID added = groups->AddGroup(groupNames[g], 0xFFFFFFFF);
        if (!placeholder.IsEmpty()) {
            // The lesson's only page cannot go with its group: one waits in
            // the new group first and the first imported page replaces it.
            list->AddPageWithGroup(added, 0, true);
            // The new group already exists and holds a page, so the lesson is not left without
            // either at this step.
            groups->DeleteGroup(placeholder);
        }
        const CAtlArray<CAtlString>* names = groupPageLists[g].get();
        for (size_t j = 0; names && j < names->GetCount() && c < pages.GetCount(); ++j) {
            // The replace flag can be on for each page because the group is new: only the waiting
            // page can be standing at an index, and it is at 0.
            list->AddPageFromTemplateInfo(added, unsigned(j), pages[c], true, keepCopy, false);
            ++c;
            // Overwritten for each page of the first group, so the value taken after its last page
            // is the one the view is set to.
            if (g == 0)
                shown = view->GetCurrentPage();
        }
        view->SetCurrentPage(shown, true, false);
    }
}

// Makes one page per object and appends it to pages; null entries are skipped, so there may be
// fewer pages than objects.
bool ConvertAnnotationsToTemplates(const boost::shared_ptr<ITempFileManager>& workingSet,
    const CAnnotationArray& objects, CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages)
{
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        if (!object)
            continue;
        const boost::shared_ptr<CTemplateInfo> page(new CTemplateInfo(workingSet.get()));
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        object->get_RawPosition(&x1, &y1, &x2, &y2);
        // Objects wider than 800 are shrunk in proportion and moved to the corner. One from 0,0 to
        // 1600,1200 gets y2 = 1200 * 800 / 1600 = 600 and ends up at 800 by 600.
        if (x2 - x1 > 800) {
            y2 = y2 * 800 / (x2 - x1);
            object->put_RawPosition(0, 0, 800, y2, true);
        }
        CStringProp comment(PROPERTYID(8));
        page->m_strTitle = SUCCEEDED(object->GetProperty(&comment)) && !comment.m_Value.IsEmpty()
            ? comment.m_Value
            : CAtlString(L"Untitled");
        // The bottom edge, not the object's own height: one left in place from 100 to 400 gives a
        // page 400 high, which still reaches its lower end.
        page->m_nPageHeight = long(y2);
        page->m_arrAnnotations.Add(object);
        pages.Add(page);
    }
    return true;
}
