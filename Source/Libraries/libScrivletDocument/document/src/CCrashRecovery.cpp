#include "CCrashRecovery.h"

#include "CAtomicFile.h"
#include "CDirectoryManipulator.h"
#include "CGalleryItemFileHelper.h"
#include "CGlobalFileSaveErrorInfo.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletDocument.h"
#include "CScrivletRdf.h"
#include "CWorkingFolderLock.h"
#include "IAttachmentsModel.h"
#include "IDocumentUIState.h"
#include "IFlashPanel.h"
#include "IGroupListModel.h"
#include "IGroupModel.h"
#include "IORVANXMLWriter.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IPublicAttachmentInfo.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "IScrivletThemeController.h"
#include "ITempFileManager.h"
#include "PrivateDirectory.h"
#include "pagelistmodel.h"
#include "tempfilemanager.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

namespace {

const char kCrashRecoverySource[] = "CCrashRecovery.cpp";

// Whether the regular file (not a link) holds exactly these bytes.
bool CrashRecoveryFileHolds(const COrvanFilePath& file, const CAtlStringA& bytes)
{
    const int fd = ::open(file.GetFilePathStringA_UTF8(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status { };
    bool same
        = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == off_t(bytes.GetLength());
    // Compared block by block: nothing is allocated while the file is open.
    char block[16384];
    const size_t size = size_t(bytes.GetLength());
    for (size_t got = 0; same && got < size;) {
        const ssize_t n = ::read(fd, block, std::min(sizeof block, size - got));
        if (n < 0 && errno == EINTR)
            continue;
        same = n > 0 && std::memcmp(block, bytes.GetString() + got, size_t(n)) == 0;
        got += n > 0 ? size_t(n) : 0;
    }
    ::close(fd);
    return same;
}

void CrashRecoveryNote(int line, HRESULT code, const CAtlString& text)
{
    CGlobalFileSaveErrorInfo::noteErrorOccurred(kCrashRecoverySource, line, int(code), text);
}

void CrashRecoveryNote(int line, HRESULT code, const wchar_t* text, const PAGE_ID& page = PAGE_ID())
{
    CAtlString full(text);
    full += page.GetText();
    CrashRecoveryNote(line, code, full);
}

// The kind of a used file, by the folder that holds it: the first name
// found in the folder's path decides.
enum CrashRecoveryFileKind {
    kCrashRecoveryObjectMetadata,
    kCrashRecoveryImages,
    kCrashRecoverySounds,
    kCrashRecoveryFlash,
    kCrashRecoveryVideos,
    kCrashRecoveryHtml,
    kCrashRecoveryNoKind
};

CrashRecoveryFileKind CrashRecoveryKindOf(const COrvanFilePath& file)
{
    static const wchar_t* const names[]
        = { L"annotationmetadata", L"images", L"sounds", L"flash", L"videos", L"html" };
    const CAtlString path = file.GetFilePathString();
    const int slash = path.ReverseFind(L'/');
    const CAtlString folder = slash < 0 ? CAtlString() : path.Left(slash);
    for (int kind = 0; kind < int(kCrashRecoveryNoKind); ++kind) {
        if (folder.Find(names[kind]) >= 0)
            return CrashRecoveryFileKind(kind);
    }
    return kCrashRecoveryNoKind;
}

// The name part of an attachment's link, whichever separator it uses.
CAtlString CrashRecoveryLinkName(const CAtlString& link)
{
    const int slash = std::max(link.ReverseFind(L'/'), link.ReverseFind(L'\\'));
    return link.Mid(slash + 1);
}

} // namespace

COrvanDirectoryPath GetCrashRecoveryBasePath()
{
    const COrvanDirectoryPath temporary = COrvanDirectoryPath::GetTempDirectoryPath();
    const COrvanDirectoryPath product = COrvanDirectoryPath::GetScrivletTempDirectoryPath();
    if (temporary.IsEmptyPath() || product.IsEmptyPath())
        return COrvanDirectoryPath();
    // Made one folder at a time, so that each is checked before anything
    // is put into it.
    std::string folder(temporary.GetDirectoryPathStringA_UTF8().GetString());
    const CAtlString names[] = { CAtlString(L"Orvan Technologies"), product.GetLastDirectoryName(),
        CAtlString(L"ScrivletCrashRecovery") };
    for (const CAtlString& name : names) {
        folder
            = EnsurePrivateDirectory(folder + "/" + std::string(CAtlStringA(name.GetString()).GetString()));
        if (folder.empty())
            return COrvanDirectoryPath();
    }
    return COrvanDirectoryPath(MakePathFromFileSystemString(folder.c_str()));
}

CCrashRecovery::CCrashRecovery(CScrivletDocument* document, const COrvanDirectoryPath& folder)
    : m_document(document)
    , m_folder(folder)
{
    CScrivletNotifier* hub = m_document ? m_document->GetNotifier() : nullptr;
    if (!hub)
        return;
    const auto priority = ListenerPriority::PRIORITY_DEFAULT;
    m_currentPageListener = hub->CurrentPageChanged.addEventListener(
        [this](PAGE_ID previous, PAGE_ID current) { OnCurrentPageChanged(previous, current); }, priority);
    m_pageAddedListener = hub->PageAdded.addEventListener(
        [this](PAGE_ID page, unsigned index) { OnPageAdded(page, index); }, priority);
    m_attachmentAddedListener = hub->AttachmentAdded.addEventListener(
        [this](tagATTACHMENT_ID id, const POINTER_ID&) { OnAttachmentAdded(id); }, priority);
    m_attachmentDeletedListener = hub->AttachmentDeleted.addEventListener(
        [this](tagATTACHMENT_ID id, const POINTER_ID&) { OnAttachmentDeleted(id); }, priority);
}

CCrashRecovery::~CCrashRecovery()
{
    // The document has deleted its working folder by now; a folder still
    // there is emptied only when it is this lesson's, never another's.
    if (!m_leaveFolder && !m_folder.IsEmptyPath() && m_folder.DirectoryExists() && IsFolderOurs())
        CDirectoryManipulator::RemoveAllFilesAndSubDirectories(m_folder);
    CScrivletNotifier* hub = m_document ? m_document->GetNotifier() : nullptr;
    if (!hub)
        return;
    hub->CurrentPageChanged.removeEventListener(m_currentPageListener);
    hub->PageAdded.removeEventListener(m_pageAddedListener);
    hub->AttachmentAdded.removeEventListener(m_attachmentAddedListener);
    hub->AttachmentDeleted.removeEventListener(m_attachmentDeletedListener);
}

bool CCrashRecovery::IsFolderOurs() const
{
    if (m_document) {
        const auto workingSet
            = boost::dynamic_pointer_cast<CTempFileManager>(m_document->GetTempFileManager());
        if (workingSet && workingSet->GetWorkingFolderState() == CWorkingFolderLock::Held
            && workingSet->GetWorkingDirectory().IsEqualPath(m_folder))
            return true;
    }
    // No working set of this lesson holds it: only a folder no other lesson
    // holds either, and one that is this user's own.
    const CWorkingFolderLock lock(m_folder);
    return lock.IsHeld();
}

bool CCrashRecovery::removeCrashRecoveryFolder()
{
    if (m_folder.IsEmptyPath())
        return false;
    if (!m_folder.DirectoryExists())
        return true;
    if (!IsFolderOurs())
        return false;
    CDirectoryManipulator::RemoveDirectoryAndContents(m_folder);
    return !m_folder.DirectoryExists();
}

COrvanFilePath CCrashRecovery::GetNameOfPageFile(PAGE_ID page)
{
    return m_folder.CreateFilePath(page.GetText());
}

CAtlString CCrashRecovery::SuggestUniquePageID()
{
    // A page that was not written yet has no file, so the page list is asked
    // too: two new pages must never share an identifier and with it a file.
    // Names below the first free one found last stay taken (pages are held
    // for undo, files are not taken back), so the search starts there and
    // asks the disk about one name per call, not about every page.
    const boost::shared_ptr<IPageListModel> pages = m_document ? m_document->GetPageListModel() : nullptr;
    for (int i = m_firstFreePageNumber;; ++i) {
        CAtlString id;
        id.Format(L"page%i.svg", i);
        // Any entry, a dangling link too, holds the name.
        struct stat entry { };
        if (::lstat(GetNameOfPageFile(PAGE_ID(id)).GetFilePathStringA_UTF8(), &entry) == 0)
            continue;
        if (pages && pages->GetPageModel(PAGE_ID(id)))
            continue;
        // Kept, not passed: the name is only suggested until a page takes it.
        m_firstFreePageNumber = i;
        return id;
    }
}

bool CCrashRecovery::KeepsUnreadPageFile(CPageListModel* pages, const PAGE_ID& page)
{
    // Without its file there is nothing to keep, and the empty page it
    // shows is all the lesson can save.
    return pages && pages->IsUnreadPlaceholder(page) && GetNameOfPageFile(page).FileExists();
}

HRESULT CCrashRecovery::WriteOutPage(PAGE_ID page, bool reduceImages)
{
    if (!m_document) {
        CrashRecoveryNote(
            __LINE__, E_POINTER, L"NULL pointer m_pDoc in CCrashRecovery::WriteOutPage() ", page);
        return E_POINTER;
    }
    const boost::shared_ptr<IPageListController> listController = m_document->GetPageListController();
    if (!listController) {
        CrashRecoveryNote(
            __LINE__, E_POINTER, L"NULL pointer pListController in CCrashRecovery::WriteOutPage() ", page);
        return E_POINTER;
    }
    const boost::shared_ptr<IPageListModel> listModel = m_document->GetPageListModel();
    CPageListModel* model = dynamic_cast<CPageListModel*>(listModel.get());
    if (!model) {
        CrashRecoveryNote(
            __LINE__, E_POINTER, L"NULL pointer pModel in CCrashRecovery::WriteOutPage() ", page);
        return E_POINTER;
    }
    const boost::shared_ptr<IScrivPageController> controller = listController->GetPageController(page);
    if (!controller) {
        CrashRecoveryNote(
            __LINE__, E_POINTER, L"NULL pointer pController in CCrashRecovery::WriteOutPage() ", page);
        return E_POINTER;
    }
    controller->ForceGroupableWritingFinish(POINTER_ID(0xFFFFFFFFu));
    if (!controller->IsDirty() || KeepsUnreadPageFile(model, page))
        return S_OK;

    if (m_writingForSave)
        return WritePageForSave(model, controller, page, reduceImages);
    if (m_writingOneOfMany)
        return WritePageOfMany(model, controller, page);

    // The writer publishes the page file only on Commit, so a crash or a
    // failure at any point keeps the previous page file whole.
    CComPtr<IORVANXMLWriter> writer;
    const HRESULT created = IORVANXMLWriter::CreateORVANXMLWriter(&writer, GetNameOfPageFile(page));
    if (FAILED(created) || !writer) {
        const HRESULT result = FAILED(created) ? created : E_FAIL;
        CrashRecoveryNote(
            __LINE__, result, L"Could not create the page file in CCrashRecovery::WriteOutPage() ", page);
        return result;
    }
    const int saved = model->SaveToXML(writer, page, XSAVE(reduceImages ? 6 : 0), nullptr);
    if (saved < 0) {
        writer->Discard();
        CrashRecoveryNote(__LINE__, saved, L"SaveToXML failed in CCrashRecovery::WriteOutPage() ", page);
        return saved;
    }
    if (FAILED(writer->Commit())) {
        CrashRecoveryNote(
            __LINE__, E_FAIL, L"Could not write the page file in CCrashRecovery::WriteOutPage() ", page);
        return E_FAIL;
    }
    controller->ClearDirty();
    m_document->SetManifestDirty(true);
    return S_OK;
}

HRESULT CCrashRecovery::WritePageForSave(CPageListModel* model,
    const boost::shared_ptr<IScrivPageController>& controller, const PAGE_ID& page, bool reduceImages)
{
    // A save writes every page; most are as on disk already, and leaving
    // those alone spares a rename (and a listing of the folder) per page.
    // Renamed in unsynced: the container the save packs is the synced copy.
    return WritePageThroughString(model, controller, page, XSAVE(reduceImages ? 6 : 0), PageWrite::ForSave);
}

HRESULT CCrashRecovery::WritePageOfMany(
    CPageListModel* model, const boost::shared_ptr<IScrivPageController>& controller, const PAGE_ID& page)
{
    // Synced and renamed in whole as every page file, but without a listing
    // of the folder for left temporary files per page: adding thousands of
    // pages, or theming them, would read the folder thousands of times. A
    // later write of the same page removes what a killed write left.
    return WritePageThroughString(model, controller, page, XSAVE(0), PageWrite::OneOfMany);
}

HRESULT CCrashRecovery::WritePageThroughString(CPageListModel* model,
    const boost::shared_ptr<IScrivPageController>& controller, const PAGE_ID& page, XSAVE flags,
    PageWrite how)
{
    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer)) || !writer) {
        CrashRecoveryNote(
            __LINE__, E_FAIL, L"Could not create the page file in CCrashRecovery::WriteOutPage() ", page);
        return E_FAIL;
    }
    const int saved = model->SaveToXML(writer, page, flags, nullptr);
    if (saved < 0) {
        CrashRecoveryNote(__LINE__, saved, L"SaveToXML failed in CCrashRecovery::WriteOutPage() ", page);
        return saved;
    }
    const CAtlStringA bytes = writer->get_output();
    const COrvanFilePath file = GetNameOfPageFile(page);
    if (how != PageWrite::ForSave || !CrashRecoveryFileHolds(file, bytes)) {
        CAtomicFile out;
        if (how == PageWrite::ForSave)
            out.SetSynced(false);
        else
            out.SetRemovesStaleTemporaries(false);
        if (!out.Open(std::string(file.GetFilePathStringA_UTF8()))
            || !out.Write(bytes.GetString(), size_t(bytes.GetLength())) || !out.Commit()) {
            CrashRecoveryNote(
                __LINE__, E_FAIL, L"Could not write the page file in CCrashRecovery::WriteOutPage() ", page);
            return E_FAIL;
        }
    }
    controller->ClearDirty();
    // The manifest is written again at every save, as when every page file
    // was: moves, names and groups reach it only this way.
    m_document->SetManifestDirty(true);
    return S_OK;
}

HRESULT CCrashRecovery::WriteRecoveryPage(PAGE_ID page, bool oneOfMany)
{
    if (!m_document)
        return E_INVALIDARG;
    struct ManyWrite {
        bool& flag;
        bool was;
        ~ManyWrite() { flag = was; }
    } manyWrite { m_writingOneOfMany, m_writingOneOfMany };
    m_writingOneOfMany = m_writingOneOfMany || oneOfMany;
    const HRESULT result = WriteOutPage(page, false);
    return result > 0 ? S_OK : result;
}

HRESULT CCrashRecovery::WriteRecoveryPageWhenSave(PAGE_ID page, bool reduceImages)
{
    if (!m_document) {
        CrashRecoveryNote(__LINE__, E_POINTER, L"WriteRecoveryPageWhenSave m_pDoc == NULL on page: ", page);
        return E_POINTER;
    }
    const boost::shared_ptr<IPageListController> listController = m_document->GetPageListController();
    const boost::shared_ptr<IScrivPageController> controller
        = listController ? listController->GetPageController(page) : nullptr;
    if (!controller) {
        CrashRecoveryNote(
            __LINE__, E_POINTER, L"WriteRecoveryPageWhenSavepController == NULL on page: ", page);
        return E_POINTER;
    }
    // Written even when unchanged: the save packs what is on disk. A page
    // that could not be read is the exception while its file is there.
    CPageListModel* pages = dynamic_cast<CPageListModel*>(m_document->GetPageListModel().get());
    if (!KeepsUnreadPageFile(pages, page))
        controller->SetDirty(true);
    const boost::shared_ptr<IDocumentUIState> view = m_document->GetDocUIState();
    if (view && !page.IsEmpty() && view->GetCurrentPage() == page)
        m_document->GetNotifier()->CurrentPageWriting(page);
    struct SaveWrite {
        bool& flag;
        ~SaveWrite() { flag = false; }
    } saveWrite { m_writingForSave = true };
    return WriteOutPage(page, reduceImages);
}

HRESULT CCrashRecovery::WriteOutDocumentFiles()
{
    if (!m_document) {
        CrashRecoveryNote(__LINE__, E_POINTER, L"m_pDoc == NULL in  CCrashRecovery::WriteOutDocumentFiles");
        return E_POINTER;
    }
    HRESULT result = S_OK;
    if (m_document->IsManifestDirty()) {
        const HRESULT manifest = WriteOutFileManifest();
        if (manifest != S_OK) {
            CrashRecoveryNote(__LINE__, manifest,
                L"WriteOutFileManifest() failed in  CCrashRecovery::WriteOutDocumentFiles");
            result = manifest;
        } else {
            m_document->SetManifestDirty(false);
        }
    }
    const boost::shared_ptr<CScrivletRdf> rdf = m_document->GetRdf();
    if (rdf && rdf->isDirty()) {
        const HRESULT written = WriteOutFileMetadataRdf();
        if (written != S_OK) {
            CrashRecoveryNote(__LINE__, written,
                L"WriteOutFileMetadataRdf() failed in  CCrashRecovery::WriteOutDocumentFiles");
            result = E_FAIL;
        }
    }
    const boost::shared_ptr<CScrivletAssessmentXml> gradebook = m_document->GetXml();
    if (gradebook && gradebook->isDirty()) {
        const HRESULT written = WriteOutFileAssessmentXml();
        if (written != S_OK) {
            CrashRecoveryNote(__LINE__, written,
                L"WriteOutFileAssessmentXml() failed in  CCrashRecovery::WriteOutDocumentFiles");
            return E_FAIL;
        }
    }
    return result;
}

HRESULT CCrashRecovery::WriteOutFileManifest()
{
    if (!m_document) {
        CrashRecoveryNote(__LINE__, E_POINTER, L"m_pDoc == NULL in  CCrashRecovery::WriteOutFileManifest");
        return E_POINTER;
    }
    const boost::shared_ptr<IGroupListModel> groupList = m_document->GetGroupListModel();
    if (!groupList) {
        CrashRecoveryNote(
            __LINE__, E_POINTER, L"pGroupListModel == NULL in  CCrashRecovery::WriteOutFileManifest");
        return E_POINTER;
    }
    const boost::shared_ptr<IPageListModel> pageList = m_document->GetPageListModel();
    if (!pageList) {
        CrashRecoveryNote(
            __LINE__, E_POINTER, L"pPageListModel == NULL in  CCrashRecovery::WriteOutFileManifest");
        return E_POINTER;
    }
    const boost::shared_ptr<IScrivletThemeController> themes = m_document->GetThemeController();
    if (!themes) {
        CrashRecoveryNote(
            __LINE__, E_POINTER, L"pThemeController == NULL in  CCrashRecovery::WriteOutFileManifest");
        return E_POINTER;
    }
    const boost::shared_ptr<ITempFileManager> workingSet = m_document->GetTempFileManager();
    if (!workingSet) {
        CrashRecoveryNote(
            __LINE__, E_POINTER, L"pWorkingFileManager == NULL in  CCrashRecovery::WriteOutFileManifest");
        return E_POINTER;
    }
    const boost::shared_ptr<IAttachmentsModel> attachmentList = m_document->GetAttachmentsModel();
    if (!attachmentList) {
        CrashRecoveryNote(
            __LINE__, E_POINTER, L"pAttachmentModel == NULL in  CCrashRecovery::WriteOutFileManifest");
        return E_POINTER;
    }

    // Groups are named in the file by their place: the ids of the lesson
    // count groups deleted since, so a reopened lesson, numbering them
    // anew, would write other names for the same groups.
    CAtlArray<CAtlString> groupIdentifiers, groupTitles;
    CAtlArray<boost::shared_ptr<CAtlArray<COrvanFilePath>>> groupPages;
    CAtlArray<tagGROUPID> groups;
    groupList->GetGroupIDs(groups);
    CAtlMap<CAtlString, CAtlString> writtenIds;
    for (size_t i = 0; i < groups.GetCount(); ++i) {
        groupIdentifiers.Add(CAtlString((L"group" + std::to_wstring(i)).c_str()));
        writtenIds.SetAt(groups[i].GetText(), groupIdentifiers[i]);
        const boost::shared_ptr<IGroupModel> group = groupList->GetGroup(groups[i]);
        if (!group) {
            CrashRecoveryNote(__LINE__, E_POINTER, CAtlString());
            return E_POINTER;
        }
        groupTitles.Add(group->GetTitle());
        CAtlArray<PAGE_ID> ids;
        group->GetPageIDs(ids);
        auto files = boost::make_shared<CAtlArray<COrvanFilePath>>();
        for (size_t j = 0; j < ids.GetCount(); ++j)
            files->Add(GetNameOfPageFile(ids[j]));
        groupPages.Add(files);
    }

    CAtlArray<PAGE_ID> pageIds;
    pageList->GetPageIDs(pageIds);
    CAtlArray<COrvanFilePath> pages;
    for (size_t i = 0; i < pageIds.GetCount(); ++i)
        pages.Add(GetNameOfPageFile(pageIds[i]));
    CAtlMap<CAtlString, CAtlString> themesById, groupThemes, pageThemes;
    themes->GetThemeSaveInfoToWriteInManifest(themesById, pageThemes);
    // Keyed by the names written above; the lesson's own entry stays.
    for (POSITION at = themesById.GetStartPosition(); at;) {
        const CAtlMap<CAtlString, CAtlString>::CPair* entry = themesById.GetNext(at);
        CAtlString written;
        groupThemes.SetAt(writtenIds.Lookup(entry->m_key, written) ? written : entry->m_key, entry->m_value);
    }

    CAtlArray<CAtlString> links, descriptions;
    CAtlArray<tagATTACHMENT_ID> attachments;
    attachmentList->GetAttachmentIDs(attachments);
    for (size_t i = 0; i < attachments.GetCount(); ++i) {
        boost::shared_ptr<IPublicAttachmentInfo> info;
        if (FAILED(attachmentList->GetAttachmentInfo(attachments[i], &info)) || !info)
            continue;
        const CAtlString href = info->GetHREF();
        switch (int(info->GetAttachmentType())) {
        case ATTACHMENT_FILE:
            links.Add(CAtlString(L"attachments/") + CrashRecoveryLinkName(href));
            break;
        case ATTACHMENT_SHORTCUT:
            links.Add(CAtlString(L"file://") + href);
            break;
        case ATTACHMENT_URL:
            links.Add(href);
            break;
        default:
            links.Add(CAtlString());
            break;
        }
        descriptions.Add(info->GetDisplayName());
    }

    CAtlArray<COrvanFilePath> used;
    CAtlArray<COrvanDirectoryPath> folders, folders3D;
    workingSet->CalculateUsedFiles(pageList, used, folders, folders3D);
    CAtlArray<COrvanFilePath> byKind[kCrashRecoveryNoKind];
    for (size_t i = 0; i < used.GetCount(); ++i) {
        const CrashRecoveryFileKind kind = CrashRecoveryKindOf(used[i]);
        if (kind != kCrashRecoveryNoKind)
            byKind[kind].Add(used[i]);
    }
    CAtlArray<COrvanFilePath> models3D, brushes;
    for (size_t i = 0; i < folders3D.GetCount(); ++i)
        folders3D[i].FindFilesInDirectory(CAtlString(L"*"), models3D);

    // A lesson whose last page is going has no first page to take the base
    // from; its manifest is then relative to the folder it lies in.
    const COrvanDirectoryPath base = pages.IsEmpty() ? m_folder : pages[0].GetDirectoryPath();
    const COrvanFilePath manifest = m_folder.CreateFilePath(CAtlString(L"imsmanifest.xml"));
    if (!CGalleryItemFileHelper::WriteManifestXml(manifest, base, pages, byKind[kCrashRecoveryImages],
            byKind[kCrashRecoverySounds], links, descriptions, byKind[kCrashRecoveryFlash],
            byKind[kCrashRecoveryVideos], byKind[kCrashRecoveryObjectMetadata], brushes, models3D,
            byKind[kCrashRecoveryHtml], groupThemes, pageThemes, groupIdentifiers, groupTitles, groupPages)) {
        CrashRecoveryNote(__LINE__, E_FAIL,
            L"CGalleryItemFileHelper::WriteManifestXml() failed in CCrashRecovery::WriteOutFileManifest()");
        return E_FAIL;
    }

    CAtlArray<CComPtr<IFlashPanel>> panels;
    CAtlArray<PAGE_ID> questionPages;
    pageList->FindQuestions(panels, questionPages);
    boost::shared_ptr<TiXmlDocument>& metadata = m_document->GetMetadataXml();
    // Without a root there is nothing to write; the previous file stays.
    if (!metadata || !metadata->RootElement()) {
        CrashRecoveryNote(__LINE__, E_UNEXPECTED, L"No metadata in CCrashRecovery::WriteOutFileManifest()");
        return E_UNEXPECTED;
    }
    CGalleryItemFileHelper::UpdateMetadataRequirements(metadata, !questionPages.IsEmpty());
    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriter(
            &writer, m_folder.CreateFilePath(CAtlString(L"metadata.xml"))))
        || !writer) {
        CrashRecoveryNote(__LINE__, E_UNEXPECTED,
            L"Could not create metadata.xml in CCrashRecovery::WriteOutFileManifest()");
        return E_UNEXPECTED;
    }
    if (FAILED(writer->OutputXMLHeader()) || FAILED(writer->CopyElementToXMLWriter(metadata->RootElement()))
        || FAILED(writer->Commit())) {
        writer->Discard();
        CrashRecoveryNote(__LINE__, E_UNEXPECTED,
            L"Could not write metadata.xml in CCrashRecovery::WriteOutFileManifest()");
        return E_UNEXPECTED;
    }

    if (!pageIds.IsEmpty())
        WritePreview(pageIds[0]);
    return S_OK;
}

void CCrashRecovery::WritePreview(const PAGE_ID& firstPage)
{
    const boost::shared_ptr<IPageListModel> pageList = m_document->GetPageListModel();
    const boost::shared_ptr<IScrivPageModel> page = pageList ? pageList->GetPageModel(firstPage) : nullptr;
    if (!page) {
        CrashRecoveryNote(__LINE__, E_POINTER, L"NULL pointer to page model when creating preview.png");
        return;
    }
    // Made under a hidden name of its own and renamed over the preview, so
    // the preview is always whole and what a killed write leaves is never
    // taken for lesson content.
    // The hidden file goes on every way out but its rename, also when
    // drawing the picture runs out of memory.
    struct HiddenPreview {
        std::string path;
        bool made = false;
        ~HiddenPreview()
        {
            if (made)
                ::unlink(path.c_str());
        }
    } hidden { std::string(
        m_folder.CreateFilePath(CAtlString(L".preview-XXXXXX.png")).GetFilePathStringA_UTF8()) };
    const std::string target(m_folder.CreateFilePath(CAtlString(L"preview.png")).GetFilePathStringA_UTF8());
    const int descriptor = ::mkstemps(&hidden.path[0], 4);
    if (descriptor < 0) {
        CrashRecoveryNote(__LINE__, E_FAIL, L"SaveToImage failed.");
        return;
    }
    hidden.made = true;
    ::close(descriptor);
    const COrvanFilePath picture(MakePathFromFileSystemString(hidden.path.c_str()));
    const HRESULT saved = page->SaveToImage(picture, 200, 200, true);
    if (FAILED(saved)) {
        CrashRecoveryNote(__LINE__, saved, L"SaveToImage failed.");
        return;
    }
    if (::rename(hidden.path.c_str(), target.c_str()) != 0) {
        CrashRecoveryNote(__LINE__, E_FAIL, L"Could not rename preview.png");
        return;
    }
    hidden.made = false;
}

HRESULT CCrashRecovery::WriteOutFileMetadataRdf()
{
    const boost::shared_ptr<CScrivletRdf> rdf = m_document ? m_document->GetRdf() : nullptr;
    if (!rdf)
        return E_POINTER;
    // The keeper answers 1 for a graph written and 0 for none; only a
    // written graph clears the flag, so a failed write is tried again.
    if (rdf->serializeRdfToFile(m_folder.CreateFilePath(CAtlString(L"metadata.rdf")).GetFilePathString())
        != 1)
        return E_FAIL;
    rdf->clearDirty();
    return S_OK;
}

HRESULT CCrashRecovery::WriteOutFileAssessmentXml()
{
    const boost::shared_ptr<CScrivletAssessmentXml> gradebook = m_document ? m_document->GetXml() : nullptr;
    if (!gradebook)
        return E_POINTER;
    const HRESULT result = gradebook->serializeXmlToFile(
        m_folder.CreateFilePath(CAtlString(L"assessment.xml")).GetFilePathString());
    if (SUCCEEDED(result))
        gradebook->clearDirty();
    return result;
}

void CCrashRecovery::OnCurrentPageChanged(PAGE_ID previous, PAGE_ID current)
{
    // The page the user leaves; the first page shown when there is none.
    if (!previous.IsEmpty()) {
        const HRESULT result = WriteOutPage(previous, false);
        if (result < 0)
            CrashRecoveryNote(__LINE__, result,
                L"WriteOutPage() failed in CCrashRecovery::OnCurrentPageChanged ", previous);
    } else if (!current.IsEmpty()) {
        const HRESULT result = WriteOutPage(current, false);
        if (result < 0)
            CrashRecoveryNote(
                __LINE__, result, L"Empty new page Id in CCrashRecovery::OnCurrentPageChanged ", current);
    }
    if (previous.IsEmpty() && current.IsEmpty())
        return;
    const HRESULT result = WriteOutDocumentFiles();
    if (result < 0)
        CrashRecoveryNote(
            __LINE__, result, L"WriteOutDocumentFiles() failed in CCrashRecovery::OnCurrentPageChanged ");
}

void CCrashRecovery::OnPageAdded(PAGE_ID page, unsigned index)
{
    struct AddedWrite {
        bool& flag;
        bool was;
        ~AddedWrite() { flag = was; }
    } addedWrite { m_writingOneOfMany, m_writingOneOfMany };
    m_writingOneOfMany = true;
    const HRESULT result = WriteOutPage(page, false);
    if (result < 0) {
        CAtlString text;
        text.Format(L"WriteOutPage() failed in CCrashRecovery::OnPageAdded index: %u page: ", index);
        CrashRecoveryNote(__LINE__, result, text + page.GetText());
    }
}

void CCrashRecovery::OnAttachmentAdded(tagATTACHMENT_ID)
{
    OnAttachmentsChanged();
}

void CCrashRecovery::OnAttachmentDeleted(tagATTACHMENT_ID)
{
    OnAttachmentsChanged();
}

HRESULT CCrashRecovery::OnAttachmentsChanged()
{
    if (!m_document)
        return E_INVALIDARG;
    const HRESULT result = WriteOutFileManifest();
    return result > 0 ? S_OK : result;
}
