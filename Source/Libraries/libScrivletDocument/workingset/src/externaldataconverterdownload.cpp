// The converter's side of gallery-item downloads: placeholders for links
// dropped, pasted or handed over, and the objects or pages that replace
// them when the download has arrived.

#include "CAnnotationManipulator.h"
#include "CAutoUndoCommand.h"
#include "CDocumentGalleryDownload.h"
#include "CFileManipulator.h"
#include "CPoint.h"
#include "CScrivletNotifier.h"
#include "GroupHelper.h"
#include "IAnnotation4Base.h"
#include "ICrossPlatformClipboard.h"
#include "IDocumentUIState.h"
#include "IFileConverter.h"
#include "IPageListController.h"
#include "IScrivPageController.h"
#include "IScrivletDocument.h"
#include "ITempFileManager.h"
#include "IUndoRedoManager.h"
#include "MarketplaceDownloadSpecifier.h"
#include "externaldataconverter.h"

#include <algorithm>

namespace {

// Stands in for a width or height that the link gives as 0.
constexpr float ConverterDownloadDefaultSize = 200;

// The page controller of the page at index in the whole lesson, or null.
boost::shared_ptr<IScrivPageController> ConverterDownloadPage(
    const boost::shared_ptr<IScrivletDocument>& document, int index, PAGE_ID& page)
{
    // The range is checked first because the index is cast to unsigned below, where a negative one
    // would turn into a huge number.
    if (index < 0 || index >= CGroupHelper::GetNumberOfPages(document.get(), tagGROUPID()))
        return nullptr;
    page = CGroupHelper::GetIDFromIndex(document.get(), tagGROUPID(), unsigned(index));
    return page.IsEmpty() ? nullptr : document->GetPageListController()->GetPageController(page);
}

// Without a user interface state, page 0 counts as the current one.
int ConverterDownloadCurrentPage(const boost::shared_ptr<IScrivletDocument>& document)
{
    return document->GetDocUIState() ? document->GetDocUIState()->GetCurrentPageIndex() : 0;
}

} // namespace

// Takes over both raw download pointers: each is either started or deleted here, and the caller
// must not use them afterwards. The result is a placeholder that the caller still has to put on a
// page. It is null when none was asked for, when there is no content, when the content could not
// start or when no placeholder could be made.
CComPtr<IAnnotation4Base> CExternalDataConverter::PerformGalleryDownload(
    const boost::shared_ptr<IScrivletDocument>& document, const MarketplaceDownloadSpecifier& spec,
    CDocumentGalleryDownload* preview, CDocumentGalleryDownload* content, IFileConverter* converter,
    CPoint point, bool createPlaceholder, IAnnotationDownloadHelper* helper)
{
    if (!content) {
        delete preview;
        return nullptr;
    }
    ITempFileManager* workingSet = m_workingSet ? m_workingSet.get() : nullptr;
    if (!workingSet && document)
        workingSet = document->GetTempFileManager().get();

    // Held from the search to the start, so that no second download of the same content can slip
    // in between. RestartFileDownload calls with the lock already held, so it must let its own
    // thread enter again.
    CGalleryDownload::CCriticalSection lock;
    long id = CGalleryDownload::FindDownloadInProgress(spec.contentUrl, content);
    bool start = false;
    if (id != -1) {
        // The same content is on its way already: neither new download runs.
        delete content;
        delete preview;
        CAtlArray<CComPtr<IAnnotation4Base>> existing;
        CAtlArray<PAGE_ID> pages;
        // A clone nobody places would count as one more placeholder for ever.
        if (createPlaceholder && document && document->FindDownloadAnnotations(id, existing, pages) > 0
            && existing[0]) {
            CComPtr<IAnnotation4Base> clone
                = CAnnotationManipulator::CloneAnnotation(existing[0], workingSet);
            if (clone) {
                CAnnotationManipulator::InitializeDownloadProperties(clone, id, helper, true);
                RectF rect;
                if (SUCCEEDED(clone->get_RawPosition(&rect))) {
                    // The clone keeps its size and gets its top left corner at the point, whereas
                    // a new placeholder below is centred on it.
                    clone->put_RawPosition(float(point.x), float(point.y), float(point.x) + rect.Width,
                        float(point.y) + rect.Height, false);
                }
                CAnnotationManipulator::CopyAnnotationProperties(existing[0], clone, false, false, true);
                return clone;
            }
        }
    } else {
        // Read while the download certainly exists; it is what ties placeholder, preview and
        // content together.
        id = content->GetId();
        start = true;
        // Looks for a running download of the same preview before starting another. The content
        // starts right away only if no preview is under way in the end.
        if (preview) {
            CAtlArray<CGalleryDownload*> running;
            CGalleryDownload::GetExistingDownloads(spec.previewUrl, preview, running);
            CDocumentGalleryDownload* taken = nullptr;
            CDocumentGalleryDownload* last = nullptr;
            for (size_t i = 0; i < running.GetCount() && !taken; ++i) {
                auto* other = dynamic_cast<CDocumentGalleryDownload*>(running[i]);
                if (!other)
                    continue;
                // A standalone one, as HandleDragForDownload starts, belongs to no content yet and
                // can be taken at once. Otherwise the last one found will do, provided its main
                // download has the same content address.
                if (other->GetType() == DOWNLOAD_STANDALONE)
                    taken = other;
                last = other;
            }
            if (!taken && last && CGalleryDownload::GetUrl(last->GetMainDownloadId()) == spec.contentUrl)
                taken = last;
            if (taken) {
                // The running download now reports to the new content and acts as its preview,
                // which makes the new preview object superfluous.
                taken->SetMainDownloadId(id);
                taken->ChangeDownloadTypeToPreview();
                delete preview;
                start = false;
            } else if (!spec.previewUrl.IsEmpty()) {
                preview->SetMainDownloadId(id);
                // If the preview does not start, the start flag stays true and the content is
                // fetched directly below.
                if (preview->Download() == S_OK)
                    start = false;
                else
                    delete preview;
            } else {
                delete preview;
            }
        }
        // Otherwise the content waits for its preview; the host starts it.
        if (start && content->Download() != S_OK) {
            delete content;
            if (converter)
                converter->ShowUnableToDownloadDialog();
            return nullptr;
        }
    }
    if (!createPlaceholder)
        return nullptr;
    const float width = spec.width != 0 ? spec.width : ConverterDownloadDefaultSize;
    const float height = spec.height != 0 ? spec.height : ConverterDownloadDefaultSize;
    // Centres the placeholder on the point but keeps it on the page: a width of 300 at x 100 would
    // begin at -50 and begins at 0 instead, while the default 200 at x 500 begins at 400.
    const float left = std::max(0.0f, float(point.x) - width / 2);
    const float top = std::max(0.0f, float(point.y) - height / 2);
    CComPtr<IAnnotation4Base> placeholder = CAnnotationManipulator::CreateDownloadAnnotation(
        workingSet, left, top, width, height, CAtlString());
    if (placeholder)
        CAnnotationManipulator::InitializeDownloadProperties(placeholder, id, helper, true);
    return placeholder;
}

// Handles a link on the clipboard. True means that the link was dealt with, even if the download
// could not start and left no placeholder. False means that there was no link to follow or no page
// to put the placeholder on.
bool CExternalDataConverter::HandleFileDownload(const boost::shared_ptr<IScrivletDocument>& document,
    const CPoint& point, ICrossPlatformClipboard* clipboard, IFileConverter* converter,
    IAnnotationDownloadHelper* helper)
{
    if (!document)
        return false;
    // Stays set even when the clipboard turns out to hold no link.
    m_workingSet = document->GetTempFileManager();
    if (!clipboard || !clipboard->HasDownloadLink())
        return false;
    const CAtlString link = clipboard->GetDownloadLink();
    if (link.IsEmpty())
        return false;
    const MarketplaceDownloadSpecifier spec = CGalleryDownload::ParseMarketplaceUrl(link);
    auto* preview
        = new CDocumentGalleryDownload(DOWNLOAD_PREVIEW, spec.previewUrl, document, 0, 0, 0, nullptr);
    auto* content = new CDocumentGalleryDownload(DOWNLOAD_CONTENT, spec, document, 0, nullptr);
    const CComPtr<IAnnotation4Base> placeholder
        = PerformGalleryDownload(document, spec, preview, content, converter, point, true, helper);
    if (!placeholder)
        return true;
    PAGE_ID page;
    const boost::shared_ptr<IScrivPageController> controller
        = ConverterDownloadPage(document, ConverterDownloadCurrentPage(document), page);
    if (!controller)
        return false;
    controller->SetDirty(true);
    document->SetDirty(true);
    // The master list hands out the identifier that the foreground needs, hence this order.
    const ANNOTATION_ID id = controller->AddToMasterList(placeholder, true);
    controller->AddToForeground(id, 0xFFFFFFFF, nullptr, m_pointer);
    return true;
}

// The same for files handed over: the first path that requires a download supplies the link, and
// the others are not looked at.
bool CExternalDataConverter::HandleFileDownload(const boost::shared_ptr<IScrivletDocument>& document,
    const CPoint& point, CAtlArray<COrvanFilePath>& paths, IFileConverter* converter,
    IAnnotationDownloadHelper* helper)
{
    if (!document)
        return false;
    m_workingSet = document->GetTempFileManager();
    // Needed before ClaimStagedName below, which takes its names from the staging folder.
    if (m_workingSet)
        UseStagingFolder(m_workingSet->GetStagingAreaPath());
    const COrvanFilePath* found = nullptr;
    for (size_t i = 0; i < paths.GetCount() && !found; ++i) {
        if (CGalleryDownload::IsDownloadRequired(paths[i]))
            found = &paths[i];
    }
    if (!found)
        return false;
    const COrvanFilePath copy = ClaimStagedName(found->GetBaseFileName(), found->GetFileExtension());
    // A failed copy is no obstacle, since the link is read from the original file.
    if (!copy.IsEmptyPath() && CFileManipulator::CopyFileTo(*found, copy, true))
        m_stagedFiles.Add(copy);
    const CAtlString link = CGalleryDownload::GetUrlFromFile(*found);
    if (link.IsEmpty())
        return false;
    const MarketplaceDownloadSpecifier spec = CGalleryDownload::ParseMarketplaceUrl(link);
    // Read once and given to both downloads, so that ReplaceAnnotations can find this page again
    // even if the user has moved on by then.
    const int pageIndex = ConverterDownloadCurrentPage(document);
    auto* preview
        = new CDocumentGalleryDownload(DOWNLOAD_PREVIEW, spec.previewUrl, document, 0, 0, pageIndex, nullptr);
    auto* content = new CDocumentGalleryDownload(DOWNLOAD_CONTENT, spec, document, pageIndex, nullptr);
    const CComPtr<IAnnotation4Base> placeholder
        = PerformGalleryDownload(document, spec, preview, content, converter, point, true, helper);
    if (!placeholder)
        return true;
    document->SetDirty(true);
    PAGE_ID page;
    const boost::shared_ptr<IScrivPageController> controller
        = ConverterDownloadPage(document, pageIndex, page);
    if (!controller)
        return false;
    controller->SetDirty(true);
    const ANNOTATION_ID id = controller->AddToMasterList(placeholder, true);
    controller->AddToForeground(id, 0xFFFFFFFF, nullptr, m_pointer);
    return true;
}

// Fetches the preview early, while a link is being dragged. It is started as a standalone
// download, which PerformGalleryDownload later adopts if the link is dropped before it has
// finished.
void CExternalDataConverter::HandleDragForDownload(
    const boost::shared_ptr<IScrivletDocument>& document, const CAtlString& link)
{
    if (link.IsEmpty())
        return;
    const MarketplaceDownloadSpecifier spec = CGalleryDownload::ParseMarketplaceUrl(link);
    if (spec.previewUrl.IsEmpty())
        return;
    // Covers both the search and the start, so that two drags of one link do not both start a
    // download.
    CGalleryDownload::CCriticalSection lock;
    CAtlArray<CGalleryDownload*> running;
    CGalleryDownload::GetExistingDownloads(spec.previewUrl, nullptr, running);
    for (size_t i = 0; i < running.GetCount(); ++i) {
        const auto* other = dynamic_cast<const CDocumentGalleryDownload*>(running[i]);
        if (other && other->GetType() == DOWNLOAD_STANDALONE)
            return;
    }
    auto* download = new CDocumentGalleryDownload(
        DOWNLOAD_STANDALONE, spec.previewUrl, document, spec.width, spec.height, 0, nullptr);
    // The registry keeps it whether it starts or not.
    download->Download();
}

// Fetches content for the gallery instead of a page, so no placeholder is made, and data travels
// with both downloads. True says that a link was passed on, not that its download started.
bool CExternalDataConverter::HandleGalleryDownload(const boost::shared_ptr<IScrivletDocument>& document,
    ICrossPlatformClipboard* clipboard, IFileConverter* converter, void* data)
{
    if (!clipboard || !clipboard->HasDownloadLink())
        return false;
    const CAtlString link = clipboard->GetDownloadLink();
    if (link.IsEmpty())
        return false;
    const MarketplaceDownloadSpecifier spec = CGalleryDownload::ParseMarketplaceUrl(link);
    auto* preview
        = new CDocumentGalleryDownload(DOWNLOAD_GALLERY_PREVIEW, spec.previewUrl, document, 0, 0, 0, data);
    auto* content = new CDocumentGalleryDownload(DOWNLOAD_GALLERY_CONTENT, spec, document, 0, data);
    PerformGalleryDownload(document, spec, preview, content, converter, CPoint(0, 0), false, nullptr);
    return true;
}

// Starts a cancelled download again for a placeholder already on a page. It returns false, with
// the placeholders unchanged, if no cancelled download is known under the old identifier or the
// new one does not start.
bool CExternalDataConverter::RestartFileDownload(const boost::shared_ptr<IScrivletDocument>& document,
    CComPtr<IAnnotation4Base> placeholder, IFileConverter* converter, IAnnotationDownloadHelper* helper)
{
    if (!document || !placeholder)
        return false;
    const long oldId = CAnnotationManipulator::GetDownloadTag(placeholder);
    MarketplaceDownloadSpecifier spec;
    if (!CGalleryDownload::GetCancelledDownloadSpec(oldId, spec))
        return false;
    const int pageIndex = ConverterDownloadCurrentPage(document);
    auto* preview
        = new CDocumentGalleryDownload(DOWNLOAD_PREVIEW, spec.previewUrl, document, 0, 0, pageIndex, nullptr);
    auto* content = new CDocumentGalleryDownload(DOWNLOAD_CONTENT, spec, document, pageIndex, nullptr);
    long newId = -1;
    {
        // The identifier is settled before the call, which may destroy the
        // new download: a running download of the same content takes over.
        CGalleryDownload::CCriticalSection lock;
        // Asks the same question that PerformGalleryDownload asks again under the same lock, so
        // both arrive at the same identifier.
        newId = CGalleryDownload::FindDownloadInProgress(spec.contentUrl, content);
        if (newId == -1)
            newId = content->GetId();
        // No new placeholder is wanted, so the result is null in any case and success is judged by
        // the address lookup below.
        PerformGalleryDownload(document, spec, preview, content, converter, CPoint(0, 0), false, helper);
        // Could not start: the placeholders stay restartable as they are.
        if (CGalleryDownload::GetUrl(newId).IsEmpty())
            return false;
    }
    CAtlArray<CComPtr<IAnnotation4Base>> others;
    CAtlArray<PAGE_ID> pages;
    // Copies of the placeholder wait for the same cancelled download. They are found by the old
    // identifier and moved to the new one, so one restart serves them all; the placeholder passed
    // in may be among them and is skipped below.
    document->FindDownloadAnnotations(oldId, others, pages);
    CAnnotationManipulator::InitializeDownloadProperties(placeholder, newId, helper, true);
    for (size_t i = 0; i < others.GetCount(); ++i) {
        if (others[i] && others[i] != placeholder)
            CAnnotationManipulator::InitializeDownloadProperties(others[i], newId, helper, false);
    }
    return true;
}

// Puts what has arrived in place of the placeholders. The first staged file is turned into one
// object, or into pages if it holds no single object. newIds receives the identifiers of the
// objects that were put in.
HRESULT CExternalDataConverter::ReplaceAnnotations(
    CDocumentGalleryDownload* download, CAtlArray<ANNOTATION_ID>& newIds)
{
    if (!download || !download->GetDocument() || m_stagedFiles.IsEmpty() || !m_workingSet)
        return E_FAIL;
    const boost::shared_ptr<IScrivletDocument> document = download->GetDocument();
    const int pageIndex = download->GetPageIndex();
    const GalleryDownloadType type = download->GetType();
    const COrvanFilePath staged = m_stagedFiles[0];
    CComPtr<IAnnotation4Base> object;
    long id = download->GetId();
    bool previewMode = false;
    if (type == DOWNLOAD_PREVIEW) {
        object = m_workingSet->HandleStagingAreaDownloadPreview(staged);
        // Placeholders carry the identifier of the content download, not that of its preview, so a
        // preview has to look for them under its main download.
        id = download->GetMainDownloadId();
        previewMode = true;
    } else {
        CAtlString title;
        // Asked first, because a learning object is built with its title and not through the
        // general content path.
        if (m_workingSet->IsLearningObject(staged, title)) {
            object = m_workingSet->HandleStagingAreaLearningObject(staged, title);
        } else {
            IAnnotation4Base* made = nullptr;
            const HRESULT hr
                = m_workingSet->HandleStagingAreaDownloadContent(staged, download->GetMetadataFile(), &made);
            if (made) {
                // Attach takes over the reference that came with the pointer; assigning it would
                // add another and leak the object.
                object.Attach(made);
            } else if (SUCCEEDED(hr)) {
                // Not one object: the content holds pages.
                bool added = false;
                {
                    // The block ends the undo command before the records of the download are
                    // popped below.
                    CAutoUndoCommand command(document.get(), UNDOREDO_ADDPAGE, m_pointer, 0);
                    added = AddPages(
                        document, ConverterDownloadCurrentPage(document), CAtlString(), false, true);
                }
                if (added) {
                    // Once the pages are in, the undo records of the download and its placeholders
                    // have no further use and are removed.
                    if (IUndoRedoManager* undo = document->GetUndoRedoManager())
                        undo->PopUndoRedoRecordsForDownload(id);
                    document->CleanUpDownloadAnnotations(id);
                    return S_OK;
                }
            }
        }
    }
    if (!object) {
        // A preview that gives no object simply fails and leaves the placeholders to the content
        // still to come.
        if (type != DOWNLOAD_CONTENT)
            return E_FAIL;
        document->CleanUpDownloadAnnotations(id);
        CAnnotationArray made;
        // Last resort for content that is neither an object nor pages: the staged files are
        // treated like ordinary inserted files, and the first object is used.
        m_workingSet->CreateAnnotationsOnFilesInStagingArea(m_stagedFiles, made);
        if (made.IsEmpty() || !made[0])
            return E_FAIL;
        object = made[0];
    }
    const int replaced = document->ReplaceDownloadAnnotations(id, previewMode, object, newIds);
    PAGE_ID page;
    boost::shared_ptr<IScrivPageController> controller;
    // No placeholder was left to replace. Finished content is then added to the page the download
    // was started for; a preview is not.
    if (replaced <= 0 && type == DOWNLOAD_CONTENT) {
        controller = ConverterDownloadPage(document, pageIndex, page);
        // Its page is gone: the staged file stays for the host to decide.
        if (!controller)
            return E_FAIL;
    }
    // The file was moved into the lesson, so its entry goes too. If it is still there, it stays
    // listed and the destructor removes it.
    if (!staged.FileExists())
        m_stagedFiles.RemoveAt(0);
    // The controller is set only when no placeholder was replaced, so here the object is already
    // on its pages and newIds has been handled by the replacement.
    if (!controller)
        return S_OK;
    const ANNOTATION_ID newId = controller->AddToMasterList(object, true);
    controller->AddToForeground(newId, 0xFFFFFFFF, nullptr, POINTER_ID(0xFFFFFFFFu));
    document->GetNotifier()->AnnotationAdded(page, newId, 0, false, m_pointer, true);
    newIds.Add(newId);
    return S_OK;
}

// Brings placeholders among newly inserted objects in line with their downloads. One whose
// download is running stays and is counted, one whose download has finished is exchanged for a
// copy of the final object, and the others are removed. Objects without a download tag are left
// alone.
void CExternalDataConverter::HandleDownloadAnnotationInsertion(
    CAnnotationArray& objects, const boost::shared_ptr<IScrivletDocument>& document)
{
    ITempFileManager* workingSet = m_workingSet ? m_workingSet.get() : nullptr;
    if (!workingSet && document)
        workingSet = document->GetTempFileManager().get();
    size_t i = 0;
    // The index moves on only when an entry stays. After RemoveAt the next object already stands
    // at i.
    while (i < objects.GetCount()) {
        IAnnotation4Base* object = objects[i];
        const long tag = object ? CAnnotationManipulator::GetDownloadTag(object) : -1;
        if (tag == -1) {
            ++i;
            continue;
        }
        if (CGalleryDownload::IsDownloadInProgress(tag)) {
            // One more placeholder waits for the running download.
            CAnnotationManipulator::IncrementDownloadRefCount(object);
            ++i;
            continue;
        }
        if (CGalleryDownload::IsDownloadCompleted(tag) && document) {
            const ANNOTATION_ID finalId = CGalleryDownload::GetAnnotation(tag);
            CComPtr<IAnnotation4Base> clone;
            if (finalId != CGalleryDownload::NoAnnotation) {
                // The final object may have been deleted from the lesson since. No clone is made
                // then, and the placeholder is removed below.
                const CComPtr<IAnnotation4Base> final = document->FindAnnotation(finalId);
                if (final)
                    clone = CAnnotationManipulator::CloneAnnotation(final, workingSet);
            }
            if (clone) {
                // Has to come before SetAt: object is a plain pointer, and the array's reference,
                // perhaps the last one, is given up when the clone takes its place.
                CAnnotationManipulator::CopyAnnotationProperties(object, clone, true, false, true);
                objects.SetAt(i, clone);
                ++i;
                continue;
            }
        }
        // A cancelled, failed or forgotten download: its placeholder goes.
        objects.RemoveAt(i);
    }
}
