/*
 * Holds one open lesson together: it creates the page, group, theme, attachment and recovery
 * components, hands them out, and passes page and message requests on to the host window.
 * Construction builds what needs only the document and its paths; Initialize then adds the
 * attachments controller and the temp file manager, which must hold the working folder. Edits run
 * through the list controllers, whose steps the undo manager counts; that count also decides
 * whether the lesson is dirty or due for export. The destructor releases the file lock, detaches
 * the components and only then frees them.
 */
#include "CScrivletDocument.h"

#include "Assessment/AssessmentManager.h"
#include "CAtomicFile.h"
#include "CCrashRecovery.h"
#include "CDirectoryManipulator.h"
#include "CGalleryItemFileHelper.h"
#include "CGroupListModel.h"
#include "CLinuxFileLock.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletRdf.h"
#include "CScrivletThemeController.h"
#include "CToolManager.h"
#include "CWorkingFolderLock.h"
#include "CompressImageCommand.h"
#include "GXBrushHelper.h"
#include "GenUUID.h"
#include "GroupHelper.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Table.h"
#include "IDocumentParent.h"
#include "IFileLock.h"
#include "IGroupModel.h"
#include "IORVANXMLWriter.h"
#include "IScrivPageController.h"
#include "IScrivPageSelection.h"
#include "IStream.h"
#include "MoveMultiplePageRecord.h"
#include "Win32Time.h"
#include "attachmentscontroller.h"
#include "attachmentsmodel.h"
#include "documentuistate.h"
#include "grouplistcontroller.h"
#include "pagelistcontroller.h"
#include "pagelistmodel.h"
#include "tempfilemanager.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The binder's identifier for this lesson; kept beside the pages, never
// saved into the container.
const wchar_t* const kScrivletDocumentBinderIdFile = L"scrivlet_se_binder_id.txt";

// An identifier is a short text; a recovery folder is read as found.
const qint64 kScrivletDocumentMaxBinderIdBytes = 64 * 1024;

// Takes a new working folder "Scrivlet", "Scrivlet1", ... in the recovery
// folder. mkdir claims the name: testing names first lets two programs
// starting together take the same folder, and each would delete the
// other's pages when it closes. Empty when there is no recovery folder or
// no name can be taken.
COrvanDirectoryPath ScrivletDocumentClaimWorkingFolder()
{
    const COrvanDirectoryPath base = GetCrashRecoveryBasePath();
    if (base.IsEmptyPath())
        return COrvanDirectoryPath();
    // The first try has no number and the second takes 1, so the names run Scrivlet, Scrivlet1,
    // Scrivlet2 up to Scrivlet99999. The limit ends the search even if each name is taken.
    for (int counter = 0; counter < 100000; ++counter) {
        CAtlString name(L"Scrivlet");
        if (counter > 0)
            name.AppendFormat(L"%d", counter);
        COrvanDirectoryPath candidate = base;
        candidate.AddDirectoryToPath(name);
        const CAtlStringA native = candidate.GetDirectoryPathStringA_UTF8();
        if (::mkdir(native.GetString(), 0700) == 0) {
            // The umask may have taken bits the owner needs; the base is
            // private, so the name cannot have been swapped since.
            if (::chmod(native.GetString(), 0700) != 0) {
                ::rmdir(native.GetString());
                // The folder just made is removed before giving up, so a failed chmod leaves no
                // empty folder that would use up a name for later starts.
                return COrvanDirectoryPath();
            }
            return candidate;
        }
        // Only a name already taken is worth another try. Other errors, such as a missing base
        // folder, missing rights or a full disk, would meet the next names just the same.
        if (errno != EEXIST)
            return COrvanDirectoryPath();
    }
    return COrvanDirectoryPath();
}

} // namespace

CScrivletDocument::CScrivletDocument(const COrvanDirectoryPath& workingDirectory,
    const COrvanDirectoryPath& titlePageTemplateFolder, const CAtlString& defaultName, IDocumentParent* host,
    const COrvanFilePath& videoPlayerFile, const COrvanFilePath& videoPlayerSkinFile, int zoomRatio)
    : m_undoRedoManager(this)
{
    CommonConstruct(workingDirectory, titlePageTemplateFolder, defaultName, host, videoPlayerFile,
        videoPlayerSkinFile, zoomRatio);
    // The manager must exist before the two helpers below, as both are handed the same one and so
    // work on the same assessments.
    m_assessmentManager = AssessmentManagerFactory::createAssessmentManager();
    m_rdf = boost::make_shared<CScrivletRdf>(GetNotifier(), m_assessmentManager);
    m_xml = boost::make_shared<CScrivletAssessmentXml>(m_assessmentManager);
    m_assessmentIdMap.clear();
    m_svManager = nullptr;
}

// The working folder is claimed while the arguments for the other constructor are built. A
// constructor has no result to report a failed claim with, so the document then carries an empty
// folder path, which CreateScrivletDocument tests before giving the document out.
CScrivletDocument::CScrivletDocument(const CAtlString& defaultName, IDocumentParent* host,
    const COrvanDirectoryPath& titlePageTemplateFolder, const COrvanFilePath& videoPlayerFile,
    const COrvanFilePath& videoPlayerSkinFile, int zoomRatio)
    : CScrivletDocument(ScrivletDocumentClaimWorkingFolder(), titlePageTemplateFolder, defaultName, host,
        videoPlayerFile, videoPlayerSkinFile, zoomRatio)
{
}

void CScrivletDocument::CommonConstruct(const COrvanDirectoryPath& workingDirectory,
    const COrvanDirectoryPath& titlePageTemplateFolder, const CAtlString& defaultName, IDocumentParent* host,
    const COrvanFilePath& videoPlayerFile, const COrvanFilePath& videoPlayerSkinFile, int zoomRatio)
{
    // The plain values are set before any component is built: the components receive this
    // document, and CCrashRecovery also the working folder, so they must not meet unset fields.
    m_defaultName = defaultName;
    m_workingDirectory = workingDirectory;
    m_videoPlayerFile = videoPlayerFile;
    m_titlePageTemplateFolder = titlePageTemplateFolder;
    m_videoPlayerSkinFile = videoPlayerSkinFile;
    m_host = host;
    m_objectCounter = 0;
    m_groupCounter = 0;
    m_recovered = false;
    // Each model is made before its controller, which takes it as an argument. They get a plain
    // pointer to the document, not a share in it, which is why DetachComponents has to cut the tie
    // before the document goes.
    m_pageListModel = boost::make_shared<CPageListModel>(this);
    m_pageListController = boost::make_shared<CPageListController>(this, m_pageListModel);
    m_groupListModel = boost::make_shared<CGroupListModel>(this);
    m_groupListController = boost::make_shared<CGroupListController>(this, m_groupListModel);
    m_crashRecovery = boost::make_shared<CCrashRecovery>(this, m_workingDirectory);
    // These stay empty until Initialize. A non-null temp file manager is later the sign that
    // Initialize succeeded; Initialize itself and the destructor both rely on it.
    m_attachmentsModel.reset();
    m_attachmentsController.reset();
    m_tempFileManager.reset();
    m_writeLock.reset();
    m_dirty = false;
    m_openedOldScrivlet = false;
    m_readOnly = false;
    m_loadedThroughConversion = false;
    m_hasBeenSaved = false;
    // No undo count equals -1, so a new document counts as due for export until
    // ClearAutoExportDirty stores a real count.
    m_autoExportMark = -1;
    m_saveFormat = XSAVE(0);
    m_docUIState = boost::make_shared<CDocumentUIState>(this, zoomRatio);
    m_metadataXml = CGalleryItemFileHelper::NewScrivletMetadataXml();
    m_themeController = boost::make_shared<CScrivletThemeController>(this);
    m_themeDesignMode = false;
    m_needsUserName = false;
    m_documentId = GenUUID::NewId(L"scrivletDocument.");
}

CScrivletDocument::~CScrivletDocument()
{
    ReleaseWriteLockOnFile();
    m_writeLock.reset();
    // Noted before the manager is reset, because two later steps depend on it: the folder removal
    // below and the closing call to GXBrushHelper.
    const bool hadWorkingSet = m_tempFileManager != nullptr;
    // The getters hand components out as shared pointers, so a caller may keep one longer than the
    // document lives. All are detached while they still exist, before the first of them is
    // released.
    DetachComponents();
    m_attachmentsController.reset();
    m_pageListModel.reset();
    m_pageListController.reset();
    m_tempFileManager.reset();
    // This removal is for a document that never got a working set, for example one that claimed a
    // folder but was dropped before Initialize. With a working set the folder is the temp file
    // manager's concern, and after LeaveWorkingFolder it stays where it is.
    if (!hadWorkingSet && !m_leaveWorkingFolder && !m_workingDirectory.IsEmptyPath()
        && m_workingDirectory.DirectoryExists()) {
        // Only a folder no working set holds, and one this user may own:
        // never the folder of another open lesson, nor a link's target.
        const CWorkingFolderLock folder(m_workingDirectory);
        if (folder.IsHeld())
            CDirectoryManipulator::RemoveDirectoryAndContents(m_workingDirectory);
    }
    m_undoRedoManager.EmptyUndoRedoHistory(0);
    m_themeController.reset();
    m_rdf.reset();
    m_xml.reset();
    m_assessmentManager.reset();
    // Balances the OpenDocument call in Initialize, which is reached only once the working folder
    // is held. Calling it without a working set would close something this document never opened.
    if (hadWorkingSet)
        GXBrushHelper::CloseDocument();
    OrvanCompressImage::CCompressImageCommand::DeleteTempImageFolder();
    // The remaining components go before the hub they listen to; the
    // members are declared so that the default order does that.
}

// Each pointer is tested because a document can be destroyed before Initialize ran or after it
// failed, when the temp file manager and the attachments controller do not exist. The order does
// not free anything; the destructor does that afterwards.
void CScrivletDocument::DetachComponents()
{
    if (m_tempFileManager)
        m_tempFileManager->DetachDocument();
    if (m_attachmentsController)
        m_attachmentsController->DetachDocument();
    if (m_pageListModel)
        m_pageListModel->DetachDocument();
    if (m_pageListController)
        m_pageListController->DetachDocument();
    if (m_groupListModel)
        m_groupListModel->DetachDocument();
    if (m_groupListController)
        m_groupListController->DetachDocument();
    if (m_themeController)
        m_themeController->DetachDocument();
    if (m_docUIState)
        m_docUIState->DetachDocument();
    if (m_rdf)
        m_rdf->DetachNotifier();
}

void CScrivletDocument::LeaveWorkingFolder()
{
    // The flag stops the removal in the destructor. The temp file manager, if there is one yet,
    // and crash recovery deal with the folder on their own and so must each be told.
    m_leaveWorkingFolder = true;
    if (m_tempFileManager)
        m_tempFileManager->LeaveWorkingFolder();
    m_crashRecovery->LeaveFolder();
}

void CScrivletDocument::SetDocumentParent(IDocumentParent* host)
{
    // The host is borrowed and never deleted here. It may be null, and each method that forwards
    // to it tests for that and has its own answer for a document without a host.
    m_host = host;
}

bool CScrivletDocument::cleanRecoveryFolder()
{
    return m_crashRecovery->removeCrashRecoveryFolder();
}

boost::shared_ptr<IDocumentUIState> CScrivletDocument::GetDocUIState()
{
    return m_docUIState;
}

CScrivletNotifier* CScrivletDocument::GetNotifier()
{
    // Points to a member, so it is valid only as long as the document. This is why
    // DetachComponents makes the RDF helper give up its notifier.
    return &m_notifier;
}

boost::shared_ptr<CScrivletRdf> CScrivletDocument::GetRdf()
{
    return m_rdf;
}

bool CScrivletDocument::isOpenedOldScrivlet()
{
    return m_openedOldScrivlet;
}

void CScrivletDocument::setOpenedOldScrivlet(bool old)
{
    m_openedOldScrivlet = old;
}

PAGE_ID CScrivletDocument::InsertNewPageAfterCurrent(tagGROUPID& group)
{
    const PAGE_ID current = m_docUIState->GetCurrentPage(group);
    // The position is that of the current page within this group. With no current page, or one
    // that is not in the group, nothing is inserted and the caller gets an empty id.
    int index = CGroupHelper::GetPageDisplayIndex(this, group, current);
    if (current.IsEmpty() || index < 0)
        return PAGE_ID();
    return InsertNewPageAfterCurrent(index, group);
}

PAGE_ID CScrivletDocument::InsertNewPageBeforeCurrent(tagGROUPID& group)
{
    const PAGE_ID current = m_docUIState->GetCurrentPage(group);
    const int index = CGroupHelper::GetPageDisplayIndex(this, group, current);
    if (current.IsEmpty() || index < 0)
        return PAGE_ID();
    return InsertNewPageBeforeCurrent(index, static_cast<const tagGROUPID&>(group));
}

// Inserting after a page is inserting before the next position: with index 2 it becomes 3, and the
// new page goes in front of what was at 3. The index is a reference, so the caller's variable
// moves on to the place of the new page.
PAGE_ID CScrivletDocument::InsertNewPageAfterCurrent(int& index, const tagGROUPID& group)
{
    // The largest index already means the end of the group.
    if (index < INT_MAX)
        ++index;
    return InsertNewPageBeforeCurrent(index, group);
}

// The common end of the page insertions in this class, apart from the first page of a new lesson.
// The view moves to the new page only if the controller really made one; otherwise the current
// page stays as it was.
PAGE_ID CScrivletDocument::InsertNewPageBeforeCurrent(int index, const tagGROUPID& group)
{
    const PAGE_ID page = m_pageListController->AddPageWithGroup(group, unsigned(index), true);
    if (page.IsEmpty())
        return PAGE_ID();
    m_docUIState->SetCurrentPage(page, true, false);
    return page;
}

// Splits the group in front of the given page. With pages A, B, C, D and page C, index is 2: a new
// group is added right behind the old one, the range 2 to 4 moves C and D into it, and group is
// changed to the new group, where the page now lives. A page that is not in the group changes
// nothing.
void CScrivletDocument::InsertNewGroupAfterCurrent(
    const CAtlString& title, PAGE_ID& page, tagGROUPID& group, bool flag)
{
    if (!m_groupListModel->PageBelongtoGroup(page, group))
        return;
    const int index = CGroupHelper::GetPageDisplayIndex(this, group, page);
    const boost::shared_ptr<IGroupModel> model = m_groupListModel->GetGroup(group);
    if (index < 0 || !model)
        return;
    // Splitting at the first page would move the whole group and leave an empty one behind. So no
    // group is added in that case, and the title is at most given to the existing group.
    if (index != 0) {
        const int position = m_groupListModel->GetGroupIndexFromID(group);
        if (position < 0)
            return;
        const tagGROUPID added = m_groupListController->AddGroup(title, unsigned(position) + 1);
        if (added.IsEmpty())
            return;
        MovePageGroup(group, index, int(model->GetNumberOfPages()), added, 0xFFFFFFFFu);
        group = added;
    } else if (flag) {
        m_groupListController->SetGroupTitle(title, group);
    }
    SetCurrentPage(page);
}

// Adds a group, a page, both or neither, as the flags say. The position is looked up first, so a
// page that is not in the group leaves the lesson untouched. Unlike InsertNewGroupAfterCurrent, it
// does not change group to the new one.
PAGE_ID CScrivletDocument::InsertNewGroupAndPageAfterCurrent(const CAtlString& title, PAGE_ID& page,
    tagGROUPID& group, bool first, bool second, bool third, bool fourth)
{
    const bool addPage = first;
    const bool newGroup = second;
    const bool renameGroup = third;
    const bool atGroupStart = fourth;
    const int index = CGroupHelper::GetPageDisplayIndex(this, group, page);
    if (index < 0)
        return PAGE_ID();
    if (newGroup) {
        const boost::shared_ptr<IGroupModel> model = m_groupListModel->GetGroup(group);
        const int position = m_groupListModel->GetGroupIndexFromID(group);
        if (!model || position < 0)
            return PAGE_ID();
        const tagGROUPID added = m_groupListController->AddGroup(title, unsigned(position) + 1);
        if (added.IsEmpty())
            return PAGE_ID();
        // With a new page the given page stays and only those after it move; without one the given
        // page moves too. In a group of five with index 2, the range is 3 to 5 (two pages) or 2 to
        // 5 (three pages). If a page is added after the last one, start equals count and there is
        // nothing to move.
        const int start = addPage ? index + 1 : index;
        const int count = int(model->GetNumberOfPages());
        if (start < count)
            MovePageGroup(group, start, count, added, 0xFFFFFFFFu);
        // Done after the move, so position 0 puts the new page in front of the pages that came
        // over from the old group.
        if (addPage && InsertNewPageBeforeCurrent(0, added).IsEmpty())
            return PAGE_ID();
    } else {
        if (renameGroup)
            m_groupListController->SetGroupTitle(title, group);
        if (addPage && InsertNewPageBeforeCurrent(atGroupStart ? 0 : index + 1, group).IsEmpty())
            return PAGE_ID();
    }
    // If a page was added, InsertNewPageBeforeCurrent has already made it the current one, so this
    // returns the new page. If not, it is the page the view state had before.
    return m_docUIState->GetCurrentPage();
}

PAGE_ID CScrivletDocument::InsertNewGroupAndPageAtEnd(const CAtlString& title, tagGROUPID& group)
{
    const tagGROUPID added = m_groupListController->AddGroup(title, 0xFFFFFFFFu);
    if (added.IsEmpty())
        return PAGE_ID();
    // Handed back as soon as the group exists, so the caller knows the new group even when adding
    // its page fails and the returned page is empty.
    group = added;
    return InsertNewPageBeforeCurrent(0, added);
}

// Moves the pages from position from up to, but not including, to. Each page gets its own record
// with its old and new place, and the controller receives them all together.
void CScrivletDocument::MovePageGroup(
    const tagGROUPID& group, int from, int to, const tagGROUPID& target, unsigned index)
{
    // Positions outside the group hold no page: a range past its end would
    // only make records of nothing, up to billions of them.
    const int count = CGroupHelper::GetNumberOfPages(this, group);
    // Both ends are cut to the group: from -1 and to 10 in a group of four become 0 and 4. If
    // nothing is left in between, the list of records stays empty.
    const int first = std::max(from, 0);
    const int end = std::min(to, count);
    CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>> records;
    // Every page is looked up before anything moves.
    for (int i = first; i < end; ++i) {
        const boost::shared_ptr<MoveMultiplePageRecord> record = boost::make_shared<MoveMultiplePageRecord>();
        record->sourceGroup = group;
        record->targetGroup = target;
        record->page = CGroupHelper::GetIDFromIndex(this, group, unsigned(i));
        record->sourceIndex = i;
        // 0xFFFFFFFF (and any index past the largest) appends.
        record->targetIndex = index > unsigned(INT32_MAX) ? -1 : int32_t(index);
        // The target position grows with each page so that they keep their order: three pages
        // moved to index 2 get 2, 3 and 4. The append value must not be counted up, as it would
        // wrap round to 0 and send the second page to the front.
        records.Add(record);
        if (index != 0xFFFFFFFFu)
            ++index;
    }
    // One call, so that the move is one step to undo; also with no pages.
    m_pageListController->MoveMultiplePages(records);
}

boost::shared_ptr<CScrivletAssessmentXml> CScrivletDocument::GetXml()
{
    return m_xml;
}

CAtlString CScrivletDocument::GetDocumentId()
{
    return m_documentId;
}

boost::shared_ptr<IAttachmentsModel> CScrivletDocument::GetAttachmentsModel()
{
    return m_attachmentsModel;
}

boost::shared_ptr<IAttachmentsController> CScrivletDocument::GetAttachmentsController()
{
    // Null until Initialize has succeeded, as is the temp file manager; callers that can run
    // earlier have to test for it.
    return m_attachmentsController;
}

boost::shared_ptr<IPageListModel> CScrivletDocument::GetPageListModel()
{
    return m_pageListModel;
}

boost::shared_ptr<IPageListController> CScrivletDocument::GetPageListController()
{
    return m_pageListController;
}

boost::shared_ptr<IGroupListModel> CScrivletDocument::GetGroupListModel()
{
    return m_groupListModel;
}

boost::shared_ptr<IGroupListController> CScrivletDocument::GetGroupListController()
{
    return m_groupListController;
}

uint32_t CScrivletDocument::GetNextUniqueObjectID()
{
    // Returns the value before counting up, so the first id is 0. The counter starts again with
    // each document, which makes an id unique only within one of them.
    return m_objectCounter++;
}

PAGE_ID CScrivletDocument::GetNextUniquePageID()
{
    return PAGE_ID(m_crashRecovery->SuggestUniquePageID());
}

tagGROUPID CScrivletDocument::GetNextUniqueGroupID()
{
    CAtlString id;
    // Gives group0, group1 and so on. The counter never goes back, so the name of a removed group
    // is not handed out again.
    id.Format(L"group%u", m_groupCounter++);
    return tagGROUPID(id);
}

void CScrivletDocument::SetRecovered(bool recovered)
{
    m_recovered = recovered;
    const COrvanFilePath file = GetFileName();
    if (!recovered && file.GetBaseFileName().Find(L" (Recovered)") < 0)
        return;
    const COrvanDirectoryPath folder = file.GetDirectoryPath();
    const CAtlString extension = file.GetFileExtension();
    CAtlString base = file.GetBaseFileName();
    if (base.IsEmpty()) {
        // A new lesson: "Scrivlet4" was its folder, "Untitled4" its name.
        base = m_workingDirectory.GetLastDirectoryName();
        base.Replace(L"Scrivlet", L"Untitled");
    }
    if (folder.IsEmptyPath())
        SetNewFileName(COrvanFilePath(base + extension));
    else
        SetNewFileName(folder.CreateFilePath(base + extension));
}

bool CScrivletDocument::IsRecoveredFile()
{
    return m_recovered;
}

bool CScrivletDocument::IsAccessReadOnly()
{
    return m_readOnly;
}

bool CScrivletDocument::IsDirty()
{
    // Undoing back to the saved state makes the lesson clean again.
    return m_dirty && !m_undoRedoManager.IsAtCleanMark();
}

bool CScrivletDocument::IsManifestDirty()
{
    return m_manifestDirty;
}

void CScrivletDocument::SetDirty(bool dirty)
{
    // Both flags are set together here, but they can part later: undoing to the clean mark makes
    // IsDirty false while the manifest flag stays set, and SetManifestDirty changes the manifest
    // flag alone.
    m_dirty = dirty;
    m_manifestDirty = dirty;
}

bool CScrivletDocument::FileInUse()
{
    return m_writeLock != nullptr;
}

void CScrivletDocument::SetManifestDirty(bool dirty)
{
    m_manifestDirty = dirty;
}

void CScrivletDocument::SetNeedsUserName(bool needs)
{
    m_needsUserName = needs;
}

bool CScrivletDocument::GetNeedsUserName()
{
    return m_needsUserName;
}

IUndoRedoManager* CScrivletDocument::GetUndoRedoManager()
{
    return &m_undoRedoManager;
}

void CScrivletDocument::CancelCommand(CMD_CANCEL_REASON reason)
{
    m_undoRedoManager.CancelCommand(reason);
}

COrvanFilePath CScrivletDocument::GetOrignalFileName()
{
    return m_originalFileName;
}

void CScrivletDocument::SetOrignalFileName(COrvanFilePath file)
{
    m_originalFileName = file;
}

COrvanFilePath CScrivletDocument::GetFileName()
{
    return m_fileName;
}

CAtlString CScrivletDocument::GetScrivletName()
{
    // The name shown is the suggested file name without its extension, so Lesson.zwk shows as
    // Lesson. The default name stands in only while that is empty, as in a new lesson.
    const CAtlString name = COrvanFilePath(m_suggestedSaveAsName).GetBaseFileName();
    return name.IsEmpty() ? m_defaultName : name;
}

CAtlString CScrivletDocument::GetDisplayableScrivletName()
{
    return GetScrivletName();
}

void CScrivletDocument::SetNewFileName(const COrvanFilePath& file)
{
    m_fileName = file;
    const CAtlString extension = file.GetFileExtension();
    // Lessons of the older formats are saved in the current one.
    if (extension == L".zwr" || extension == L".svk")
        m_fileName.RenameFileExtension(L".zwk");
    // Taken after the extension was changed, so that both names agree: for Maths.svk the file name
    // and the suggestion are both Maths.zwk. The write test below therefore also looks at the .zwk
    // name, not at the file that was opened.
    m_suggestedSaveAsName = m_fileName.GetFileName();
    // A name without a folder is no file yet (a recovered new lesson): it
    // would be looked up in the current folder.
    m_readOnly = !m_fileName.GetDirectoryPath().IsEmptyPath() && !m_fileName.CanFileBeWrittenTo();
}

void CScrivletDocument::SetSuggestedSaveAsName(const COrvanFilePath& file)
{
    m_suggestedSaveAsName = file.GetFileName();
}

bool CScrivletDocument::HasFileBeenSaved()
{
    return m_hasBeenSaved;
}

HRESULT CScrivletDocument::InitializeNewEmptyScrivlet()
{
    // Must come first: it provides the working folder and the attachments that the components rely
    // on. Each later step returns at once on failure, so the history is emptied only for a lesson
    // that has its group and page.
    const HRESULT result = Initialize();
    if (FAILED(result))
        return result;
    const tagGROUPID group = m_groupListController->AddGroup(CAtlString(L"Group1"), 0xFFFFFFFFu);
    if (group.IsEmpty())
        return E_FAIL;
    if (m_pageListController->AddPageWithGroup(group, 0, true).IsEmpty())
        return E_FAIL;
    m_readOnly = false;
    // The first group and page are part of the empty lesson, not the user's work. Without this,
    // undo could take them away again.
    m_undoRedoManager.EmptyUndoRedoHistory(0);
    return S_OK;
}

boost::shared_ptr<ITempFileManager> CScrivletDocument::GetTempFileManager()
{
    return m_tempFileManager;
}

CAtlString CScrivletDocument::GetSuggestedSaveAsName()
{
    return m_suggestedSaveAsName;
}

bool CScrivletDocument::LoadedSVK()
{
    return m_loadedThroughConversion;
}

XSAVE CScrivletDocument::GetShouldSaveFormat()
{
    return m_saveFormat;
}

void CScrivletDocument::SetShouldSaveFormat(XSAVE format)
{
    m_saveFormat = format;
}

bool CScrivletDocument::IsAutoExportDirty()
{
    // Compares undo counts instead of keeping a flag. If the mark was set at count 5, an edit
    // makes it 6 and an export is due; undoing that edit brings back 5 and it is no longer due.
    return m_autoExportMark != int32_t(m_undoRedoManager.GetUndoCount());
}

void CScrivletDocument::ClearAutoExportDirty()
{
    m_autoExportMark = int32_t(m_undoRedoManager.GetUndoCount());
}

void CScrivletDocument::SetAutoExportType(AEXP_TYPE type)
{
    // A new type or interval makes an export due even without an edit. The setters for the image
    // width and the path do not touch the mark.
    m_autoExportData.SetAutoExportType(type);
    ResetAutoExportToDirty();
}

AEXP_TYPE CScrivletDocument::GetAutoExportType()
{
    return m_autoExportData.GetAutoExportType();
}

int CScrivletDocument::GetAutoExportTime()
{
    return m_autoExportData.GetAutoExportTime();
}

void CScrivletDocument::SetAutoExportTime(int minutes)
{
    m_autoExportData.SetAutoExportTime(minutes);
    ResetAutoExportToDirty();
}

long CScrivletDocument::GetAutoExportImageWidth()
{
    return m_autoExportData.GetAutoExportImageWidth();
}

void CScrivletDocument::SetAutoExportImageWidth(long width)
{
    m_autoExportData.SetAutoExportImageWidth(width);
}

COrvanFilePath CScrivletDocument::GetAutoExportPath()
{
    return COrvanFilePath(m_autoExportData.GetWritableAutoExportPath());
}

void CScrivletDocument::SetAutoExportPath(const COrvanFilePath& path)
{
    m_autoExportData.SetAutoExportPath(path);
}

void CScrivletDocument::ResetCurrentLanguage(const CAtlString& defaultName)
{
    m_defaultName = defaultName;
    // Views that show the name refresh on a selection notification.
    const boost::shared_ptr<IScrivPageController> controller
        = m_pageListController ? m_pageListController->GetPageController(GetCurrentPage()) : nullptr;
    if (!controller)
        return;
    const boost::shared_ptr<IScrivPageSelection> selection = controller->GetAllUsersPageSelection();
    if (selection)
        selection->SendSelectionNotification();
}

boost::shared_ptr<TiXmlDocument>& CScrivletDocument::GetMetadataXml()
{
    // This is the member itself, not a copy of the pointer: assigning through the reference
    // replaces the metadata of the document.
    return m_metadataXml;
}

boost::shared_ptr<IScrivletThemeController> CScrivletDocument::GetThemeController()
{
    return m_themeController;
}

COrvanDirectoryPath CScrivletDocument::GetWorkingDirectory()
{
    return m_workingDirectory;
}

void CScrivletDocument::SetThemeDesignMode(bool mode)
{
    m_themeDesignMode = mode;
}

bool CScrivletDocument::GetThemeDesignMode()
{
    return m_themeDesignMode;
}

void CScrivletDocument::WriteOutPage(const PAGE_ID& page, bool flag)
{
    (void)flag;
    // The page itself is written at once even during a hold; only the files of the whole document
    // wait. Ten pages written inside one hold give ten page writes and a single write of the
    // document files at its end.
    m_crashRecovery->WriteRecoveryPage(page, m_documentFilesHeld > 0);
    if (m_documentFilesHeld > 0)
        m_documentFilesWaiting = true;
    else
        m_crashRecovery->WriteOutDocumentFiles();
}

void CScrivletDocument::HoldDocumentFiles(bool hold)
{
    if (hold) {
        ++m_documentFilesHeld;
        return;
    }
    // The order of the tests matters, as the middle one counts down. A release without a hold
    // stops at the first test, so the count cannot go below zero. With two holds, the first
    // release takes it from 2 to 1 and stops; the second reaches 0 and writes, provided some page
    // was written meanwhile.
    if (m_documentFilesHeld == 0 || --m_documentFilesHeld > 0 || !m_documentFilesWaiting)
        return;
    m_documentFilesWaiting = false;
    m_crashRecovery->WriteOutDocumentFiles();
}

// A page that fails does not stop the others, so as much as possible gets written. The result is
// the last failure met, or S_OK; with failures on pages 2 and 5 the caller sees the one from page
// 5.
HRESULT CScrivletDocument::WriteAllRecoveryPages(bool reduceImages)
{
    HRESULT result = S_OK;
    const unsigned count = m_pageListModel->GetNumberOfPages();
    for (unsigned i = 0; i < count; ++i) {
        const PAGE_ID page = m_pageListModel->GetIDFromIndex(i);
        if (page.IsEmpty()) {
            result = E_UNEXPECTED;
            continue;
        }
        const HRESULT written = m_crashRecovery->WriteRecoveryPageWhenSave(page, reduceImages);
        if (FAILED(written))
            result = written;
    }
    return result;
}

// Both arrays are filled in step, so files[i] belongs to pages[i] when they start out equally
// long. Entries are added behind what is already there, and the result counts only those added by
// this call.
int CScrivletDocument::GetPageFileNames(CAtlArray<COrvanFilePath>& files, CAtlArray<PAGE_ID>& pages) const
{
    CAtlArray<PAGE_ID> ids;
    m_pageListModel->GetPageIDs(ids);
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        pages.Add(ids[i]);
        files.Add(m_crashRecovery->GetNameOfPageFile(ids[i]));
    }
    return int(ids.GetCount());
}

bool CScrivletDocument::HasCompressibleImages()
{
    if (!m_pageListModel)
        return false;
    CAtlArray<PAGE_ID> pages;
    m_pageListModel->GetPageIDs(pages);
    for (size_t p = 0; p < pages.GetCount(); ++p) {
        const boost::shared_ptr<IScrivPageModel> model = m_pageListModel->GetPageModel(pages[p]);
        if (!model)
            continue;
        // A fresh list for each page: the check at the end of the loop sees one page's objects at
        // a time, and the search stops at the first page that needs work.
        CAtlArray<CComPtr<IAnnotation4Base>> objects;
        const unsigned count = model->GetForegroundAnnotationCount();
        for (unsigned i = 0; i < count; ++i) {
            CComPtr<IAnnotation4Base> object = model->GetForegroundAnnotationByIndex(i);
            if (!object)
                continue;
            const ANNOTATION_TYPE type = object->GetAnnotationType();
            // Images can sit inside tables and groups, so these are opened up and their contents
            // listed in place of the container. A table that does not provide the table interface
            // adds nothing.
            if (type == ANNOTATION_TABLE) {
                CComPtr<IAnnotation4Table> table;
                if (SUCCEEDED(
                        object->QueryInterface(UUID_IAnnotation4Table, reinterpret_cast<void**>(&table.p)))
                    && table) {
                    const int cells = table->GetCellCount();
                    for (int cell = 0; cell < cells; ++cell) {
                        // Borrowed from the table: the list takes its own reference.
                        IAnnotation4Base* content = nullptr;
                        if (table->GetCellContent(cell, &content) && content)
                            objects.Add(CComPtr<IAnnotation4Base>(content));
                    }
                }
            } else if (type == ANNOTATION_COLLECTION) {
                PopulateAnnotionListFromGroupAnnotation(object, objects);
            } else {
                objects.Add(object);
            }
        }
        if (!objects.IsEmpty() && OrvanCompressImage::CCompressImageCommand::IsOptimizationRequired(objects))
            return true;
    }
    return false;
}

// Walks down through groups within groups and adds only the members that are not groups
// themselves. A group of image A and an inner group of B and C gives A, B, C. A null group, or one
// without the list interface, adds nothing.
void CScrivletDocument::PopulateAnnotionListFromGroupAnnotation(
    CComPtr<IAnnotation4Base>& group, CAtlArray<CComPtr<IAnnotation4Base>>& objects) const
{
    if (!group)
        return;
    CComPtr<IAnnotation4List> list;
    if (FAILED(group->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p))) || !list)
        return;
    // The count is read again after every member, as a member may change it.
    for (unsigned i = 0; i < list->GetCount(); ++i) {
        CComPtr<IAnnotation4Base> member = list->GetSubAnnotationByIndex(i);
        if (!member)
            continue;
        if (member->GetAnnotationType() == ANNOTATION_COLLECTION)
            PopulateAnnotionListFromGroupAnnotation(member, objects);
        else
            objects.Add(member);
    }
}

void CScrivletDocument::ReleaseWriteLockOnFile()
{
    if (!m_writeLock)
        return;
    m_writeLock->Close();
    m_writeLock.reset();
}

bool CScrivletDocument::CreateWriteLockOnFile(const COrvanFilePath& file)
{
    // A recovered lesson takes no lock, and that counts as success. A lock held from before is not
    // touched in this case.
    if (IsRecoveredFile())
        return true;
    // The old lock goes first: a new lock on the same file would conflict
    // with it.
    ReleaseWriteLockOnFile();
    m_writeLock = CreateFileLock();
    // CLinuxFileLock ignores the mode and never waits: the answer is false at once if another
    // holder has the file. It also never creates the file, so the file has to exist before it can
    // be locked.
    return m_writeLock->Open(file, 32);
}

std::mutex fileAccess_mutex;

HRESULT CopyStream(IStream* from, IStream* to, _ULARGE_INTEGER* copied)
{
    if (!from || !to)
        return E_POINTER;
    STATSTG status = {};
    // STATFLAG_NONAME leaves the stream's name out, which would otherwise be memory to free here.
    // The size only serves as an upper limit: the copy starts at the source's current position, so
    // a stream that was partly read gives just the rest.
    const HRESULT stated = from->Stat(&status, STATFLAG_NONAME);
    if (FAILED(stated))
        return stated;
    return from->CopyTo(to, status.cbSize, nullptr, copied);
}

HRESULT CScrivletDocument::Save90File(const COrvanFilePath& file, ILoadSaveProgressNotify* progress)
{
    return SaveLegacyXmlFile(file, XSAVE(1), progress);
}

HRESULT CScrivletDocument::Save8xFile(const COrvanFilePath& file, ILoadSaveProgressNotify* progress)
{
    return SaveLegacyXmlFile(file, XSAVE(2), progress);
}

// Save90File and Save8xFile differ only in the flavour, which is passed on to the pages and the
// attachments; the elements around them are the same. It needs the attachments controller and so
// works only after Initialize.
HRESULT CScrivletDocument::SaveLegacyXmlFile(
    const COrvanFilePath& file, XSAVE flavour, ILoadSaveProgressNotify* progress)
{
    if (!m_pageListModel || !m_attachmentsController)
        return E_UNEXPECTED;
    CComPtr<IORVANXMLWriter> writer;
    const HRESULT created = IORVANXMLWriter::CreateORVANXMLWriter(&writer, file);
    if (FAILED(created))
        return created;
    if (!writer)
        return E_FAIL;
    // The writer publishes only at Commit: any failure before keeps the old
    // file whole.
    HRESULT result = writer->OutputXMLHeader();
    if (SUCCEEDED(result)) {
        writer->startElement("zwk");
        writer->WriteTextAttribute("xmlns", "http://orvan.example/XMLScrivlet");
        writer->WriteTextAttribute("xmlns:svg", "http://www.w3.org/2000/svg");
        writer->WriteTextAttribute("xmlns:xlink", "http://www.w3.org/1999/xlink");
        writer->startElement("FileSource");
        writer->WriteElementContents("Orvan Scrivlet Linux Version 1.0.92.0");
        writer->endElement("FileSource");
        writer->startElement("Whiteboard");
        const int pages = m_pageListModel->SaveToXML(writer, PAGE_ID(), flavour, progress);
        // SaveToXML returns either a count or an error in one int. Failure codes have the top bit
        // set and so are negative, while a count such as 12 becomes S_OK.
        result = pages < 0 ? HRESULT(pages) : S_OK;
    }
    if (SUCCEEDED(result)) {
        writer->endElement("Whiteboard");
        result = m_attachmentsController->SaveToXML(writer, flavour);
    }
    // Each stage runs only if the one before succeeded. After an error the open elements are not
    // closed, since the whole output is discarded anyway; a failed Commit ends in Discard as well.
    if (SUCCEEDED(result)) {
        writer->endElement("zwk");
        result = writer->Commit();
    }
    if (FAILED(result)) {
        writer->Discard();
        return result;
    }
    return S_OK;
}

HRESULT CScrivletDocument::TestFileLock(const COrvanFilePath& file) const
{
    // A file that does not exist cannot be held by anyone, so saving to a new name passes without
    // a probe.
    if (!file.FileExists())
        return S_OK;
    // Our own lock would conflict with a probe; holding it means nobody
    // else can.
    const CLinuxFileLock* own = dynamic_cast<const CLinuxFileLock*>(m_writeLock.get());
    // The comparison is by device and inode, so another path to the same file also counts as ours.
    // With no write lock the cast gives null and the probe below decides.
    if (own && own->HoldsLockOn(file))
        return S_OK;
    if (!file.CanFileBeWrittenTo())
        return E_ACCESSDENIED;
    const boost::shared_ptr<IFileLock> probe = CreateFileLock();
    const bool locked = probe->Open(file, 32);
    // The probe is let go before returning, or it would block the save it was asked about. The
    // answer thus holds only for this moment and reserves nothing.
    probe->Close();
    return locked ? S_OK : E_ACCESSDENIED;
}

HRESULT CScrivletDocument::BackupInvalidDocWithNew(
    const COrvanFilePath& file, COrvanFilePath& backup, bool flag)
{
    return E_NOTIMPL;
}

void CScrivletDocument::SetSVVoxtalManager(IVoxtalSVManager* manager)
{
    m_svManager = manager;
}

IVoxtalSVManager* CScrivletDocument::GetSVVoxtalManager()
{
    return m_svManager;
}

HRESULT CScrivletDocument::Initialize()
{
    // A second working set would delete the folder through the first one
    // when either goes.
    if (m_tempFileManager)
        return E_UNEXPECTED;
    srand(GetTickCount());
    // The controller comes before the temp file manager, which takes it as an argument.
    m_attachmentsController
        = boost::make_shared<CAttachmentsController>(this, m_workingDirectory, m_attachmentsModel);
    m_tempFileManager = boost::make_shared<CTempFileManager>(this, m_attachmentsController,
        m_workingDirectory, m_videoPlayerFile, m_videoPlayerSkinFile, m_titlePageTemplateFolder);
    if (!m_tempFileManager || !m_attachmentsController)
        return E_FAIL;
    // The working folder is this document's alone, or the document has none.
    const CWorkingFolderLock::State folder = m_tempFileManager->GetWorkingFolderState();
    if (folder != CWorkingFolderLock::Held) {
        // All three go back to empty, the state before the call. The destructor then sees no
        // working set, and a later Initialize is not turned away by the test at the top. A refused
        // folder is reported as a bad argument, since the caller may have chosen it.
        m_tempFileManager.reset();
        m_attachmentsController.reset();
        m_attachmentsModel.reset();
        return folder == CWorkingFolderLock::Refused ? E_INVALIDARG : E_FAIL;
    }
    GXBrushHelper::OpenDocument();
    // The host's tool manager keeps its images with the lesson's; the
    // library never sets the tool manager itself.
    if (pGlobalToolManager_G)
        pGlobalToolManager_G->SetImagesDirectory(m_tempFileManager->GetImagesDirectoryPath());
    return S_OK;
}

boost::shared_ptr<IAssessmentManager> CScrivletDocument::GetAssessmentManager()
{
    return m_assessmentManager;
}

boost::shared_ptr<CPageListController> CScrivletDocument::GetRawPageListController()
{
    return m_pageListController;
}

PAGE_ID CScrivletDocument::GetCurrentPage()
{
    // The host window knows which page it shows; the view state follows it.
    if (!m_host)
        return PAGE_ID();
    return m_host->GetCurrentPage();
}

void CScrivletDocument::SetCurrentPage(PAGE_ID page)
{
    if (m_host)
        m_host->SetCurrentPage(page);
}

void CScrivletDocument::OnPageSizeChanged()
{
    if (m_host)
        m_host->OnPageSizeChanged();
}

COrvanFilePath CScrivletDocument::GetNameOfPageFile(PAGE_ID page)
{
    return m_crashRecovery->GetNameOfPageFile(page);
}

void CScrivletDocument::ResetAutoExportToDirty()
{
    // No undo depth is negative.
    m_autoExportMark = -1;
}

int CScrivletDocument::OpenSVFileLink(const CAtlString& link)
{
    if (!m_host)
        return 1;
    return m_host->OpenSVFileLink(link);
}

void CScrivletDocument::MessageBoxCantOpenWebLink(const CAtlString& link)
{
    if (m_host)
        m_host->MessageBoxCantOpenWebLink(link);
}

int CScrivletDocument::MessageBoxCantOpenFileLink()
{
    // With no host there is nobody to ask, so the answer is fixed. The other message boxes that
    // return a value give the same 6; only OpenSVFileLink answers 1.
    if (!m_host)
        return 6;
    return m_host->MessageBoxCantOpenFileLink();
}

int CScrivletDocument::MessageBoxCantOpenPageLink()
{
    if (!m_host)
        return 6;
    return m_host->MessageBoxCantOpenPageLink();
}

int CScrivletDocument::MessageBoxAttachEXE(const CAtlString& name)
{
    if (!m_host)
        return 6;
    return m_host->MessageBoxAttachEXE(name);
}

void CScrivletDocument::MessageBoxAttachBadShortcut()
{
    if (m_host)
        m_host->MessageBoxAttachBadShortcut();
}

int CScrivletDocument::MessageBoxDuplicateAttachment(const CAtlString& name, bool moreToCome)
{
    if (!m_host)
        return 6;
    return m_host->MessageBoxDuplicateAttachment(name, moreToCome);
}

void CScrivletDocument::MessageBoxAttachmentNameTooLong()
{
    if (m_host)
        m_host->MessageBoxAttachmentNameTooLong();
}

void CScrivletDocument::MessageBoxAttachmentFailed()
{
    if (m_host)
        m_host->MessageBoxAttachmentFailed();
}

void CScrivletDocument::MessageBoxLostData()
{
    if (m_host)
        m_host->MessageBoxLostData();
}

void CScrivletDocument::MessageBoxFileInUse()
{
    if (m_host)
        m_host->MessageBoxFileInUse();
}

void CScrivletDocument::MessageBoxCantOpenDroppedFile(const CAtlString& name, int reason)
{
    if (m_host)
        m_host->MessageBoxCantOpenDroppedFile(name, reason);
}

HRESULT CScrivletDocument::HandleZWKFileDrop(const COrvanFilePath& file)
{
    // A drop can only be handled by the host. Without one the caller gets an error, so it does not
    // take the files as accepted.
    if (!m_host)
        return E_UNEXPECTED;
    return m_host->HandleZWKFileDrop(file);
}

HRESULT CScrivletDocument::HandleZWIFileDrop(const CAtlArray<COrvanFilePath>& files)
{
    if (!m_host)
        return E_UNEXPECTED;
    return m_host->HandleZWIFileDrop(files);
}

void CScrivletDocument::SaveBinderDocId(const CAtlString& id)
{
    if (m_workingDirectory.IsEmptyPath())
        return;
    const CAtlStringA bytes(id.GetString());
    const CAtlStringA target = m_workingDirectory.CreateFilePath(CAtlString(kScrivletDocumentBinderIdFile))
                                   .GetFilePathStringA_UTF8();
    // Replaced whole: a reader never sees half an identifier.
    CAtomicFile file;
    if (!file.Open(std::string(target.GetString())))
        return;
    file.Write(bytes.GetString(), size_t(bytes.GetLength()));
    file.Commit();
}

CAtlString CScrivletDocument::GetCrashRecoveryBinderDocId()
{
    if (m_workingDirectory.IsEmptyPath())
        return CAtlString();
    const CAtlStringA path = m_workingDirectory.CreateFilePath(CAtlString(kScrivletDocumentBinderIdFile))
                                 .GetFilePathStringA_UTF8();
    // A link or a FIFO in place of the file gives no identifier rather
    // than another file's bytes or a stall.
    const int fd = ::open(path.GetString(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return CAtlString();
    struct stat st;
    // The test is made on the open descriptor, so it concerns the very file that is read below,
    // even if the name is replaced meanwhile. A file of exactly 65536 bytes is still accepted, one
    // byte more is not.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kScrivletDocumentMaxBinderIdBytes) {
        ::close(fd);
        return CAtlString();
    }
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal that interrupts the read is no error; the same read is simply tried again. On a
        // real error nothing is returned, not even the part already read.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return CAtlString();
        }
        // The size is checked again here because the file may grow after fstat. If 65536 bytes are
        // in and 10 more arrive, the sum is over the limit: the loop ends and the new piece is
        // left out.
        if (got == 0 || bytes.size() + got > kScrivletDocumentMaxBinderIdBytes)
            break;
        bytes.append(buffer, int(got));
    }
    ::close(fd);
    return CAtlString(QString::fromUtf8(bytes));
}

// Uses the folder it is given without testing it; whether it can be held shows only when
// Initialize runs. The other overload claims a folder of its own.
boost::shared_ptr<CScrivletDocument> CreateScrivletDocument(const COrvanDirectoryPath& workingDirectory,
    const COrvanDirectoryPath& titlePageTemplateFolder, const CAtlString& defaultName, IDocumentParent* host,
    const COrvanFilePath& videoPlayerFile, const COrvanFilePath& videoPlayerSkinFile, int zoomRatio)
{
    return boost::shared_ptr<CScrivletDocument>(new CScrivletDocument(workingDirectory,
        titlePageTemplateFolder, defaultName, host, videoPlayerFile, videoPlayerSkinFile, zoomRatio));
}

boost::shared_ptr<CScrivletDocument> CreateScrivletDocument(const CAtlString& defaultName,
    IDocumentParent* host, const COrvanDirectoryPath& titlePageTemplateFolder,
    const COrvanFilePath& videoPlayerFile, const COrvanFilePath& videoPlayerSkinFile, int zoomRatio)
{
    // The object has to be built first, as its constructor is what claims the folder. If that
    // failed, the document is destroyed again on return, and its destructor skips the folder
    // removal because the path is empty.
    boost::shared_ptr<CScrivletDocument> document(new CScrivletDocument(
        defaultName, host, titlePageTemplateFolder, videoPlayerFile, videoPlayerSkinFile, zoomRatio));
    // Without a private place for it there is no working folder, and a
    // document without one would write relative to the current folder.
    if (document->GetWorkingDirectory().IsEmptyPath())
        return nullptr;
    return document;
}
