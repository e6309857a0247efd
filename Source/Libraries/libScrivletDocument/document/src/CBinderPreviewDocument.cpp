/*
 * A lesson folder that is already unpacked is turned into a document fit for previews, with groups
 * and titles taken from a host's record or, without one, from the manifest. Both builds follow the
 * same path: collect the page names, check them against the open limits, prepare the working set,
 * create the groups, read the pages and finally load the themes. Groups and pages are tied
 * together by page identifiers made from file names, so groups can be filled before any page is
 * read. The destructor takes the working folder away again.
 */
#include "CBinderPreviewDocument.h"

#include "CDirectoryManipulator.h"
#include "CGalleryItemFileHelper.h"
#include "CGroupListModel.h"
#include "CScrivletThemeController.h"
#include "CWorkingFolderLock.h"
#include "GXBrushHelper.h"
#include "IGroupModel.h"
#include "ILoadSaveProgressNotify.h"
#include "LessonXmlBudget.h"
#include "UnpackedPagePath.h"
#include "attachmentscontroller.h"
#include "pagelistcontroller.h"
#include "pagelistmodel.h"
#include "tempfilemanager.h"
#include "xmlpage.h"

#include <boost/make_shared.hpp>

namespace {

// The theme for all groups travels in the same map as the themes of single groups, under this key
// in place of a group identifier.
const wchar_t* const kBinderPreviewAllGroups = L"All Groups";

// This is the fallback when nothing lists the pages. Only bare names are added, so they go through
// the same path check as names from a record or manifest.
void BinderPreviewFolderPages(const COrvanDirectoryPath& folder, CAtlArray<CAtlString>& pages)
{
    CAtlArray<COrvanFilePath> files;
    folder.FindFilesInDirectory(L"page*.svg", files);
    for (size_t i = 0; i < files.GetCount(); ++i)
        pages.Add(files[i].GetFileName());
}

} // namespace

CBinderPreviewDocument::CBinderPreviewDocument(const COrvanDirectoryPath& folder, IDocumentParent* host)
    : CScrivletDocument(
        folder, COrvanDirectoryPath(), CAtlString(), host, COrvanFilePath(), COrvanFilePath(), -1)
{
    m_generatingPreview = false;
}

CBinderPreviewDocument::~CBinderPreviewDocument()
{
    // The teardown order matters: the file lock goes first, then annotations and components are
    // disconnected while the models they belong to still exist, and only after that are the
    // controllers and the page list released.
    ReleaseWriteLockOnFile();
    DisconnectAnnotations();
    DetachComponents();
    m_attachmentsController.reset();
    m_pageListModel.reset();
    m_pageListController.reset();
    // The base's teardown no longer sees the working set: the brush cache
    // it opened is closed here.
    const bool hadWorkingSet = m_tempFileManager != nullptr;
    m_tempFileManager.reset();
    if (hadWorkingSet)
        GXBrushHelper::CloseDocument();
    // The folder goes with the preview, but only while no other document
    // holds it: a preview asked for on an open lesson's folder never had it.
    if (!m_workingDirectory.IsEmptyPath() && m_workingDirectory.DirectoryExists()) {
        // The lock object lives to the end of this block, so the folder is removed while it is
        // still held.
        const CWorkingFolderLock folder(m_workingDirectory);
        if (folder.IsHeld())
            CDirectoryManipulator::RemoveDirectoryAndContents(m_workingDirectory);
    }
    m_undoRedoManager.EmptyUndoRedoHistory(0);
    m_themeController.reset();
}

HRESULT CBinderPreviewDocument::PreparePreviewWorkingSet(const COrvanDirectoryPath& folder)
{
    (void)folder;
    // Everything after this uses the temp file manager without checking it, so a failed Initialize
    // has to end the build here.
    const HRESULT initialized = Initialize();
    if (FAILED(initialized))
        return initialized;
    m_tempFileManager->InitializeFrom95ZipFile();
    m_tempFileManager->m_bPreview = m_generatingPreview;
    return S_OK;
}

// Adds every listed page that can be read and skips the others, so one damaged file does not cost
// the whole preview. Themes are copied only for pages that were really added. The only failure
// returned is the host's cancel.
HRESULT CBinderPreviewDocument::AddPreviewPages(const COrvanDirectoryPath& folder,
    const CAtlArray<CAtlString>& files, const CAtlMap<CAtlString, CAtlString>& themes,
    ILoadSaveProgressNotify* progress, CAtlMap<CAtlString, CAtlString>& pageThemes)
{
    for (size_t i = 0; i < files.GetCount(); ++i) {
        COrvanFilePath path;
        if (!UnpackedPagePath(folder, files[i], path))
            continue;
        // A file named twice gives one page: two pages never share a file.
        PAGE_ID id(path.GetFileName());
        if (m_pageListModel->IsValidPageID(id))
            continue;
        const boost::shared_ptr<CTemplateInfo> page
            = boost::make_shared<CTemplateInfo>(m_tempFileManager.get());
        if (FAILED(page->ReadPageFromSVGFile(path, false)))
            continue;
        if (FAILED(m_pageListModel->AddPageFromTemplateInfo(0xFFFFFFFFu, page, id, false, false)))
            continue;
        // Only E_FAIL stops the build; other answers let it go on. The step is the position in the
        // list, so if the second of three files is skipped, the host sees 1 and then 3.
        if (progress && progress->OnPageProgress(int(i + 1)) == E_FAIL)
            return E_FAIL;
        CAtlString theme;
        // The lookup uses the name as it was listed, while the result is stored under the page
        // identifier, which is what the theme controller is given.
        if (themes.Lookup(files[i], theme))
            pageThemes.SetAt(id.GetText(), theme);
    }
    return S_OK;
}

// Gives a lesson without groups a single group holding every page. It reads the identifiers from
// the page list model, so it must run after the pages were added.
void CBinderPreviewDocument::AddPreviewGroupForAllPages()
{
    const tagGROUPID group = m_groupListModel->AddGroup(0xFFFFFFFFu);
    const boost::shared_ptr<IGroupModel> model = m_groupListModel->GetGroup(group);
    if (!model)
        return;
    CAtlArray<PAGE_ID> pages;
    m_pageListModel->GetPageIDs(pages);
    model->AddPageList(pages);
}

HRESULT CBinderPreviewDocument::ProcessUnzippedFolder(
    const COrvanDirectoryPath& folder, ILoadSaveProgressNotify* progress, _PREVIEW_GENERATION_INFO* record)
{
    if (!record)
        return OriginalProcessUnzippedFolder(folder, progress);
    // The found names are written into the caller's record, so the host can see afterwards which
    // files were considered.
    if (record->pageFiles.IsEmpty())
        BinderPreviewFolderPages(folder, record->pageFiles);
    // The limits are checked before the working set is prepared, so an oversized list is turned
    // away before any group or page is created.
    if (!PageListsWithinOpenLimits(record->pageFiles, record->groupPages))
        return E_INVALIDARG;
    const HRESULT prepared = PreparePreviewWorkingSet(folder);
    if (FAILED(prepared))
        return prepared;

    CAtlMap<CAtlString, CAtlString> groupThemes;
    CAtlMap<CAtlString, CAtlString> pageThemes;
    const size_t groups = record->groupTitles.GetCount();
    for (size_t i = 0; i < groups; ++i) {
        const tagGROUPID group = m_groupListModel->AddGroup(0xFFFFFFFFu);
        if (const boost::shared_ptr<IGroupModel> model = m_groupListModel->GetGroup(group)) {
            model->SetTitle(record->groupTitles[i]);
            // A record with fewer page lists than titles leaves the rest empty.
            const boost::shared_ptr<CAtlArray<CAtlString>> files
                = i < record->groupPages.GetCount() ? record->groupPages[i] : nullptr;
            for (size_t j = 0; files && j < files->GetCount(); ++j) {
                COrvanFilePath path;
                // The identifier is built from the resolved file name just as in AddPreviewPages,
                // which is what makes the group's entry match the page added later.
                if (UnpackedPagePath(folder, (*files)[j], path))
                    model->AddPage(PAGE_ID(path.GetFileName()), 0xFFFFFFFFu);
            }
        }
        // The record is the host's: a short theme list ends the build with
        // the array's exception, as it always has.
        const CAtlString theme = record->themeIds[i];
        if (!theme.IsEmpty())
            groupThemes.SetAt(group.GetText(), theme);
    }
    // The entry after the last group is read even when there are no groups. Without titles that is
    // entry 0, so the theme list must hold at least one entry.
    const CAtlString allGroups = record->themeIds[groups];
    if (!allGroups.IsEmpty())
        groupThemes.SetAt(kBinderPreviewAllGroups, allGroups);

    const HRESULT added
        = AddPreviewPages(folder, record->pageFiles, record->pageThemes, progress, pageThemes);
    if (FAILED(added))
        return added;
    if (groups == 0)
        AddPreviewGroupForAllPages();
    m_pageListController->RecalculateQuizCoverPages();
    // Both maps are keyed by group and page identifiers, so the themes can be loaded only once
    // groups and pages exist.
    m_themeController->LoadThemeOnFileOpen(folder, groupThemes, pageThemes);
    m_groupListModel->RefreshAllGroups();
    return S_OK;
}

// Builds the preview from the folder's own manifest. If that cannot be read, the page files found
// in the folder are used, and they end up in one group.
HRESULT CBinderPreviewDocument::OriginalProcessUnzippedFolder(
    const COrvanDirectoryPath& folder, ILoadSaveProgressNotify* progress)
{
    CAtlArray<CAtlString> pages;
    CAtlArray<CAtlString> attachments;
    CAtlArray<CAtlString> descriptions;
    CAtlArray<CAtlString> titles;
    CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>> groupPages;
    CAtlArray<CAtlString> themes;
    CAtlMap<CAtlString, CAtlString> manifestPageThemes;
    const COrvanFilePath manifest = folder.CreateFilePath(L"imsmanifest.xml");
    // A manifest larger than any real one counts as unreadable.
    const bool read = LessonXmlBudget::FileWithinBounds(manifest)
        && CGalleryItemFileHelper::ParseManifestXml(manifest, pages, attachments, descriptions, titles,
            groupPages, themes, manifestPageThemes, m_fileSource);
    // A parse that failed midway may have filled some of the lists, so they are emptied before the
    // fallback; otherwise stale titles or themes would be combined with the folder's pages.
    if (!read) {
        pages.RemoveAll();
        titles.RemoveAll();
        groupPages.RemoveAll();
        themes.RemoveAll();
        manifestPageThemes.RemoveAll();
        BinderPreviewFolderPages(folder, pages);
    }
    if (!PageListsWithinOpenLimits(pages, groupPages))
        return E_INVALIDARG;
    const HRESULT prepared = PreparePreviewWorkingSet(folder);
    if (FAILED(prepared))
        return prepared;

    CAtlMap<CAtlString, CAtlString> groupThemes;
    CAtlMap<CAtlString, CAtlString> pageThemes;
    // Three groups need at least four themes, the fourth being for all groups. An empty list is
    // accepted and means that no themes are set.
    const size_t groups = titles.GetCount();
    // Written by this program or another: a short theme list is refused,
    // not thrown over.
    if (!themes.IsEmpty() && themes.GetCount() < groups + 1)
        return E_FAIL;
    for (size_t i = 0; i < groups; ++i) {
        const tagGROUPID group = m_groupListModel->AddGroup(0xFFFFFFFFu);
        if (const boost::shared_ptr<IGroupModel> model = m_groupListModel->GetGroup(group)) {
            // An empty title is replaced by a single space here, whereas the record-driven build
            // passes its titles on unchanged.
            model->SetTitle(titles[i].IsEmpty() ? CAtlString(L" ") : titles[i]);
            const boost::shared_ptr<CAtlArray<CAtlString>> files
                = i < groupPages.GetCount() ? groupPages[i] : nullptr;
            for (size_t j = 0; files && j < files->GetCount(); ++j) {
                COrvanFilePath path;
                if (UnpackedPagePath(folder, (*files)[j], path))
                    model->AddPage(PAGE_ID(path.GetFileName()), 0xFFFFFFFFu);
            }
        }
        if (!themes.IsEmpty() && !themes[i].IsEmpty())
            groupThemes.SetAt(group.GetText(), themes[i]);
    }
    if (!themes.IsEmpty() && !themes[groups].IsEmpty())
        groupThemes.SetAt(kBinderPreviewAllGroups, themes[groups]);

    const HRESULT added = AddPreviewPages(folder, pages, manifestPageThemes, progress, pageThemes);
    if (FAILED(added))
        return added;
    if (groups == 0)
        AddPreviewGroupForAllPages();
    m_themeController->LoadThemeOnFileOpen(folder, groupThemes, pageThemes);
    m_groupListModel->RefreshAllGroups();
    m_pageListController->RecalculateQuizCoverPages();
    return S_OK;
}

// This only creates the document; no page is read until ProcessUnzippedFolder is called on it.
boost::shared_ptr<CBinderPreviewDocument> OpenCrashRecoveryBinderPreviewDocument(
    const COrvanFilePath& file, const COrvanDirectoryPath& folder, IDocumentParent* host)
{
    (void)file;
    return boost::make_shared<CBinderPreviewDocument>(folder, host);
}

boost::shared_ptr<CBinderPreviewDocument> OpenCrashRecoveryBinderPreviewDocument(const COrvanFilePath& file,
    const COrvanDirectoryPath& folder, IDocumentParent* host, _PREVIEW_GENERATION_INFO& record)
{
    boost::shared_ptr<CBinderPreviewDocument> document
        = OpenCrashRecoveryBinderPreviewDocument(file, folder, host);
    // The flag must be set before the build, because PreparePreviewWorkingSet copies it to the
    // temp file manager. Clearing it afterwards does not change that copy.
    document->m_generatingPreview = true;
    document->ProcessUnzippedFolder(folder, nullptr, &record);
    document->m_generatingPreview = false;
    return document;
}
