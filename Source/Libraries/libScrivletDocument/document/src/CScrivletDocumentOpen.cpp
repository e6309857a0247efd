#include "CScrivletDocument.h"

#include "Assessment/AssessmentVocabulary.h"
#include "CFileManipulator.h"
#include "CGalleryItemFileHelper.h"
#include "CGroupListModel.h"
#include "CPageFileNames.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletRdf.h"
#include "CScrivletThemeController.h"
#include "CScrivletZipArchiveOEMCPHelper.h"
#include "CStringProp.h"
#include "CTiXmlParseGuard.h"
#include "CVoxtalPageAttr.h"
#include "CZipHelper.h"
#include "GroupHelper.h"
#include "IAnnotation4Base.h"
#include "IDocumentParent.h"
#include "IFileLock.h"
#include "IGroupModel.h"
#include "ILoadSaveProgressNotify.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "LessonContainerUnpack.h"
#include "LessonXmlBudget.h"
#include "SaveAttachment.h"
#include "SetupTitlePageTemplate.h"
#include "UnpackedPagePath.h"
#include "Voxtal/TextUtilities.h"
#include "_PREVIEW_GENERATION_INFO.h"
#include "attachmentscontroller.h"
#include "pagelistcontroller.h"
#include "pagelistmodel.h"
#include "tempfilemanager.h"
#include "xmlpage.h"

#include <boost/make_shared.hpp>
#include <tinyxml.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const wchar_t* const kDocumentOpenAllGroups = L"All Groups";

std::atomic<unsigned int> documentOpenMaxEntries { 65536 };
std::atomic<uint64_t> documentOpenMaxTotalBytes { uint64_t(4) << 30 };
std::atomic<unsigned int> documentOpenMaxPages { 10000 };

// The first two bytes of a file opened on its own, for a container no lock
// of this document holds; only a regular file counts.
bool DocumentOpenReadSignature(const COrvanFilePath& file, char signature[2])
{
    const CAtlStringA native = file.GetFilePathStringA_UTF8();
    const int fd = ::open(native.GetString(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::read(fd, signature, 2) == 2;
    ::close(fd);
    return read;
}

// Bytes the working folder's file system can still take; 0 when unknown.
uint64_t DocumentOpenFreeSpace(const COrvanDirectoryPath& folder)
{
    struct statvfs fs;
    const CAtlStringA native = folder.GetDirectoryPathStringA_UTF8();
    if (::statvfs(native.GetString(), &fs) != 0)
        return 0;
    return uint64_t(fs.f_bavail) * uint64_t(fs.f_frsize);
}

// What unpacking into folder may make: the set limits, and less than the
// free space of its file system.
CZipHelper::UnpackLimits DocumentOpenLimitsFor(const COrvanDirectoryPath& folder)
{
    CZipHelper::UnpackLimits limits { documentOpenMaxTotalBytes, documentOpenMaxEntries };
    const uint64_t space = DocumentOpenFreeSpace(folder);
    if (space > 0 && space - 1 < limits.maxTotalSize)
        limits.maxTotalSize = space - 1;
    return limits;
}

// Lies in the working folder while a container is unpacked into it: a
// folder that a killed open left half unpacked is no lesson to recover.
const wchar_t* const kDocumentOpenUnpackingMark = L".unpacking";

HRESULT DocumentOpenMarkUnpacking(const COrvanDirectoryPath& folder)
{
    const CAtlStringA native = folder.CreateFilePath(kDocumentOpenUnpackingMark).GetFilePathStringA_UTF8();
    const int fd = ::open(native.GetString(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return LessonUnpackWriteFailure(errno);
    ::close(fd);
    return S_OK;
}

// The size of a file, 0 when it cannot be had.
uint64_t DocumentOpenFileBytes(const COrvanFilePath& file)
{
    struct stat st;
    const CAtlStringA native = file.GetFilePathStringA_UTF8();
    return ::stat(native.GetString(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

// Unpacks a container into the working folder under the mark; the mark
// goes once the container is there in full.
HRESULT DocumentOpenUnpack(const COrvanFilePath& container, const COrvanDirectoryPath& folder)
{
    const HRESULT marked = DocumentOpenMarkUnpacking(folder);
    if (FAILED(marked))
        return marked;
    const HRESULT unpacked = UnpackLessonContainer(container, folder, DocumentOpenLimitsFor(folder));
    if (SUCCEEDED(unpacked))
        CFileManipulator::DeleteFile(folder.CreateFilePath(kDocumentOpenUnpackingMark));
    return unpacked;
}

// A file of the unpacked folder that a reader may take whole: present and
// not larger than any real one.
bool DocumentOpenReadableXml(const COrvanFilePath& file)
{
    if (!file.FileExists())
        return false;
    const uint32_t size = file.GetFileSize();
    return size != 0xFFFFFFFFu && size <= CGalleryItemFileHelper::MaxXmlEntrySize;
}

void DocumentOpenFolderPages(const COrvanDirectoryPath& folder, CAtlArray<CAtlString>& pages)
{
    CAtlArray<COrvanFilePath> files;
    folder.FindFilesInDirectory(L"page*.svg", files);
    for (size_t i = 0; i < files.GetCount(); ++i)
        pages.Add(files[i].GetFileName());
}

// A free name in the private temporary folder, created empty by this call
// alone: two conversions never share a container.
COrvanFilePath DocumentOpenClaimTempContainer()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const COrvanFilePath candidate
            = COrvanFilePath::CreateTempFileName(CAtlString(L".scrivlet"), CAtlString(L"oldfileopentemp"));
        if (candidate.GetFilePathString().IsEmpty())
            return COrvanFilePath();
        const CAtlStringA native = candidate.GetFilePathStringA_UTF8();
        const int fd = ::open(native.GetString(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST)
            return COrvanFilePath();
    }
    return COrvanFilePath();
}

// A title page of a lesson from before the response metadata: emptied,
// moved to the head of a group of its own when it stood inside one, and
// made that group's quiz cover page.
void DocumentOpenConvertOlderTitlePage(
    CScrivletDocument* document, PAGE_ID id, const boost::shared_ptr<IScrivPageModel>& model)
{
    tagGROUPID group;
    document->GetGroupListModel()->PageBelongtoGroup(id, group);
    model->EmptyModel();
    CVoxtalPageAttr* attributes = model->GetVoxtalPageAttr();
    const CAtlString title
        = attributes && attributes->m_titlePage ? attributes->m_titlePage->title : CAtlString();
    int index = CGroupHelper::GetPageDisplayIndex(document, group, id);
    if (index != 0) {
        document->InsertNewGroupAfterCurrent(title, id, group, true);
        index = CGroupHelper::GetPageDisplayIndex(document, group, id);
    }
    const tagGROUPID coverGroup = group;
    document->GetPageListController()->AddQuizCoverPage(
        group, id, title, CAtlString(), CAtlString(), CAtlString(), [document, index, coverGroup]() {
            SetupTitlePageTemplateLibScrivletDocumentImpl(document, index, coverGroup);
        });
    model->SynchronizeThumbnailBitmap();
}

} // namespace

void CScrivletDocument::SetOpenLimits(const OpenLimits& limits)
{
    documentOpenMaxEntries = limits.maxEntries;
    documentOpenMaxTotalBytes = limits.maxTotalBytes;
    documentOpenMaxPages = limits.maxPages;
}

CScrivletDocument::OpenLimits CScrivletDocument::GetOpenLimits()
{
    OpenLimits limits;
    limits.maxEntries = documentOpenMaxEntries;
    limits.maxTotalBytes = documentOpenMaxTotalBytes;
    limits.maxPages = documentOpenMaxPages;
    return limits;
}

bool CScrivletDocument::PageListsWithinOpenLimits(
    const CAtlArray<CAtlString>& pages, const CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>>& groupPages)
{
    // A name listed again makes no other page, so names are counted once
    // in each list.
    const size_t most = documentOpenMaxPages;
    const auto countNames = [most](const CAtlArray<CAtlString>& list, size_t& count) {
        CAtlMap<CAtlString, bool> seen;
        for (size_t i = 0; i < list.GetCount() && count <= most; ++i) {
            if (!seen.Lookup(list[i])) {
                seen.SetAt(list[i], true);
                ++count;
            }
        }
        return count <= most;
    };
    size_t listed = 0;
    if (!countNames(pages, listed))
        return false;
    size_t grouped = 0;
    for (size_t i = 0; i < groupPages.GetCount(); ++i) {
        if (groupPages[i] && !countNames(*groupPages[i], grouped))
            return false;
    }
    return true;
}

HRESULT CScrivletDocument::OpenFile(const COrvanFilePath& file, ILoadSaveProgressNotify* progress, bool flag)
{
    m_loadedThroughConversion = false;
    m_fileSource.Empty();
    if (file.GetFilePathString().IsEmpty())
        return InitializeNewEmptyScrivlet();
    if (!file.FileExists())
        return HRESULT(0x80030003L);
    if (file.GetFileExtension().CompareNoCase(L".scrivlet") != 0) {
        SetOrignalFileName(file);
        return ConvertFileAndLoad(file, progress);
    }

    const bool writable = file.CanFileBeWrittenTo();
    bool heldElsewhere = false;
    // The document's own lock is the test: a probe let go before it would
    // leave a moment in which another program takes the file. A file it
    // cannot lock is someone else's and opens read-only, without a lock.
    if (writable && !CreateWriteLockOnFile(file)) {
        ReleaseWriteLockOnFile();
        heldElsewhere = true;
        if (flag)
            MessageBoxFileInUse();
    }
    const bool readOnly = heldElsewhere || !writable;
    m_readOnly = readOnly;

    HRESULT result;
    if (!m_writeLock || m_writeLock->GetLength() != 0)
        result = Load95ZipFile(file, progress);
    else
        result = InitializeNewEmptyScrivlet();
    if (FAILED(result))
        return result;

    SetNewFileName(file);
    m_readOnly = readOnly;
    if (m_openedOldScrivlet)
        SetNewFileName(COrvanFilePath());
    else
        m_dirty = IsRecoveredFile();
    m_hasBeenSaved = true;
    return S_OK;
}

HRESULT CScrivletDocument::Load95ZipFile(const COrvanFilePath& file, ILoadSaveProgressNotify* progress)
{
    const COrvanDirectoryPath folder = m_workingDirectory;
    HRESULT unpacked = E_FAIL;
    {
        // Held from the signature to the last entry unpacked, and no longer:
        // reading the folder loads themes, whose gallery items unpack under
        // this lock themselves.
        const std::lock_guard<std::mutex> zipLock(fileAccess_mutex);
        char signature[2] = { 0, 0 };
        bool read = false;
        if (m_writeLock && m_writeLock->GetLength() >= 2)
            read = m_writeLock->Read(signature, 2) == 2;
        if (!read)
            read = DocumentOpenReadSignature(file, signature);
        if (!read || signature[0] != 'P' || signature[1] != 'K')
            return E_INVALIDARG;

        // Built and ended under the zip lock: the lookup it swaps is shared
        // by every thread.
        const CScrivletZipArchiveOEMCPHelper codePage(file);
        // Missing entries are reported by what they break; a container over
        // the limits unpacks nothing at all, and one the folder could not
        // take in full opens not at all: a lesson built without what did
        // not fit would save without it.
        unpacked = DocumentOpenUnpack(file, folder);
    }
    if (FAILED(unpacked))
        return unpacked;
    m_unpackedContainerBytes = DocumentOpenFileBytes(file);
    return ProcessUnzippedFolder(folder, progress, nullptr);
}

HRESULT CScrivletDocument::ConvertFileAndLoad(const COrvanFilePath& file, ILoadSaveProgressNotify* progress)
{
    if (!m_host)
        return E_UNEXPECTED;
    const COrvanFilePath container = DocumentOpenClaimTempContainer();
    if (container.GetFilePathString().IsEmpty())
        return E_FAIL;
    // The host converts before the zip lock is taken: a conversion that
    // saves a lesson of its own takes that lock too.
    if (!m_host->ConvertForeignFile(file, container)) {
        CFileManipulator::DeleteFile(container);
        return E_INVALIDARG;
    }
    HRESULT unpacked = E_FAIL;
    {
        const std::lock_guard<std::mutex> zipLock(fileAccess_mutex);
        const CScrivletZipArchiveOEMCPHelper codePage(file);
        unpacked = DocumentOpenUnpack(container, m_workingDirectory);
    }
    const uint64_t containerBytes = DocumentOpenFileBytes(container);
    CFileManipulator::DeleteFile(container);
    if (FAILED(unpacked))
        return unpacked;
    // An archive that did not open at all gives no file.
    if (unpacked != S_OK && !m_workingDirectory.CreateFilePath(L"imsmanifest.xml").FileExists()) {
        CAtlArray<CAtlString> pages;
        DocumentOpenFolderPages(m_workingDirectory, pages);
        if (pages.IsEmpty())
            return E_FAIL;
    }
    m_loadedThroughConversion = true;
    m_suggestedSaveAsName = file.GetBaseFileName() + L".scrivlet";
    m_unpackedContainerBytes = containerBytes;
    return ProcessUnzippedFolder(m_workingDirectory, progress, nullptr);
}

HRESULT CScrivletDocument::ProcessUnzippedFolder(
    const COrvanDirectoryPath& folder, ILoadSaveProgressNotify* progress, _PREVIEW_GENERATION_INFO* record)
{
    // 1. The record's page list, when it has none.
    if (record && record->pageFiles.IsEmpty())
        DocumentOpenFolderPages(folder, record->pageFiles);
    // Everything read into TinyXML below is held to what the container
    // could carry.
    LessonXmlBudget markup(m_unpackedContainerBytes);
    m_unpackedContainerBytes = 0;

    // 2-3. Response metadata and gradebook.
    const COrvanFilePath rdfFile = folder.CreateFilePath(L"metadata.rdf");
    const bool metadataPresent = rdfFile.FileExists();
    if (metadataPresent && DocumentOpenReadableXml(rdfFile))
        m_rdf->loadGraphFromFile(rdfFile.GetFilePathString());
    const COrvanFilePath gradebookFile = folder.CreateFilePath(L"assessment.xml");
    if (DocumentOpenReadableXml(gradebookFile))
        m_xml->loadXmlFromFile(gradebookFile.GetFilePathString());

    // 4. The manifest, or the folder's page files when it cannot be read.
    CAtlArray<CAtlString> pages;
    CAtlArray<CAtlString> attachments;
    CAtlArray<CAtlString> descriptions;
    CAtlArray<CAtlString> titles;
    CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>> groupPages;
    CAtlArray<CAtlString> themes;
    CAtlMap<CAtlString, CAtlString> manifestPageThemes;
    const COrvanFilePath manifest = folder.CreateFilePath(L"imsmanifest.xml");
    const bool manifestRead = markup.Take(manifest)
        && CGalleryItemFileHelper::ParseManifestXml(manifest, pages, attachments, descriptions, titles,
            groupPages, themes, manifestPageThemes, m_fileSource);
    if (!manifestRead) {
        pages.RemoveAll();
        attachments.RemoveAll();
        descriptions.RemoveAll();
        titles.RemoveAll();
        groupPages.RemoveAll();
        themes.RemoveAll();
        manifestPageThemes.RemoveAll();
        DocumentOpenFolderPages(folder, pages);
        if (pages.IsEmpty())
            return E_FAIL;
    }

    // Every listed name costs a page (a stand-in when its file is missing):
    // a lesson listing more than any real one is refused before anything
    // is built, rather than opened in part and saved without the rest.
    const bool fromRecord = record && !record->groupTitles.IsEmpty();
    const CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>>& groupFiles
        = fromRecord ? record->groupPages : groupPages;
    const CAtlArray<CAtlString>& pageFiles = record ? record->pageFiles : pages;
    if (!PageListsWithinOpenLimits(pageFiles, groupFiles) || !PageListsWithinOpenLimits(pages, groupPages))
        return E_INVALIDARG;
    // Each listed name is resolved once (the check follows links on disk);
    // an empty path is a name that leaves the folder or is no page's.
    CAtlMap<CAtlString, COrvanFilePath> resolvedPages;
    const auto pagePath = [&](const CAtlString& name, COrvanFilePath& path) {
        if (const CAtlMap<CAtlString, COrvanFilePath>::CPair* known = resolvedPages.Lookup(name)) {
            path = known->m_value;
            return !path.IsEmptyPath();
        }
        path = COrvanFilePath();
        // A page's file is the one of its name at the top of the folder,
        // and the lesson writes its own files there over any page.
        const bool inside
            = UnpackedPagePath(folder, name, path) && !CPageFileNames::IsLessonOwnFile(path.GetFileName());
        if (!inside)
            path = COrvanFilePath();
        resolvedPages.SetAt(name, path);
        return inside;
    };

    // 5. Components and the working set's view of the unpacked files.
    const HRESULT initialized = Initialize();
    if (FAILED(initialized))
        return initialized;
    m_tempFileManager->InitializeFrom95ZipFile();

    // 6. Groups.
    CAtlMap<CAtlString, CAtlString> groupThemes;
    CAtlMap<CAtlString, CAtlString> pageThemes;
    const CAtlArray<CAtlString>& groupTitles = fromRecord ? record->groupTitles : titles;
    const CAtlArray<CAtlString>& themeIds = fromRecord ? record->themeIds : themes;
    const size_t groups = groupTitles.GetCount();
    // Every group needs its theme entry, and a list that is not empty the
    // one after the last group: a shorter list fails the open instead of
    // throwing into the host.
    if (themeIds.GetCount() < groups || (!themeIds.IsEmpty() && themeIds.GetCount() < groups + 1))
        return E_FAIL;
    for (size_t i = 0; i < groups; ++i) {
        const CAtlString title = fromRecord || !groupTitles[i].IsEmpty() ? groupTitles[i] : CAtlString(L" ");
        const tagGROUPID group = m_groupListModel->AddGroup(0xFFFFFFFFu);
        if (const boost::shared_ptr<IGroupModel> model = m_groupListModel->GetGroup(group)) {
            model->SetTitle(title);
            const boost::shared_ptr<CAtlArray<CAtlString>> files
                = i < groupFiles.GetCount() ? groupFiles[i] : nullptr;
            // A page enters its group once, in list order; the group is new.
            CAtlArray<PAGE_ID> members;
            CAtlMap<CAtlString, bool> inGroup;
            for (size_t j = 0; files && j < files->GetCount(); ++j) {
                COrvanFilePath path;
                if (!pagePath((*files)[j], path))
                    continue;
                const PAGE_ID id(path.GetFileName());
                if (inGroup.Lookup(id.GetText()))
                    continue;
                inGroup.SetAt(id.GetText(), true);
                members.Add(id);
            }
            model->AddPageList(members);
        }
        if (!themeIds[i].IsEmpty())
            groupThemes.SetAt(group.GetText(), themeIds[i]);
    }
    if (!themeIds.IsEmpty() && !themeIds[groups].IsEmpty())
        groupThemes.SetAt(kDocumentOpenAllGroups, themeIds[groups]);

    // 7. Pages, each file read once: the page identifier each one holds is
    // kept for the attribute pass below. The page list is new, so a page
    // is in it when this pass took its name.
    const CAtlMap<CAtlString, CAtlString>& listThemes = record ? record->pageThemes : manifestPageThemes;
    CAtlMap<CAtlString, bool> pagesTaken;
    CAtlMap<CAtlString, CAtlString> pageIdsRead;
    for (size_t i = 0; i < pageFiles.GetCount(); ++i) {
        COrvanFilePath path;
        // A name that leaves the folder names no page of this lesson.
        if (!pagePath(pageFiles[i], path))
            continue;
        PAGE_ID id(path.GetFileName());
        if (id.IsEmpty() || pagesTaken.Lookup(id.GetText()))
            continue;
        pagesTaken.SetAt(id.GetText(), true);
        const boost::shared_ptr<CTemplateInfo> page
            = boost::make_shared<CTemplateInfo>(m_tempFileManager.get());
        if (!markup.Take(path) || FAILED(page->ReadPageFromSVGFile(path, false))) {
            // The stand-in keeps the page's file, which a save packs back
            // unchanged. It is neither marked changed nor written out: that
            // would put the empty page over the only copy of its bytes.
            m_pageListModel->ReplacePage(id);
            SetDirty(true);
            continue;
        }
        pageIdsRead.SetAt(id.GetText(), page->m_strPageID);
        if (FAILED(m_pageListModel->AddPageFromTemplateInfo(0xFFFFFFFFu, page, id, false, false)))
            continue;
        if (progress && progress->OnPageProgress(int(i + 1)) == E_FAIL)
            return E_FAIL;
        CAtlString theme;
        if (listThemes.Lookup(pageFiles[i], theme))
            pageThemes.SetAt(id.GetText(), theme);
    }

    CAtlArray<PAGE_ID> pageIds;
    m_pageListModel->GetPageIDs(pageIds);

    // 8. GUIDs made unique; page and object GUIDs share one set.
    CAtlMap<CAtlString, int> seen;
    for (size_t i = 0; i < pageIds.GetCount(); ++i) {
        const boost::shared_ptr<IScrivPageModel> model = m_pageListModel->GetPageModel(pageIds[i]);
        if (!model)
            continue;
        const CAtlString guid = model->getPageGuid();
        int unused = 0;
        if (metadataPresent && (model->HasQuestion() || model->HasQuestionCoverPage())) {
            seen.SetAt(guid, 1);
            continue;
        }
        if (seen.Lookup(guid, unused))
            model->setNewPageGuid(nullptr);
        else
            seen.SetAt(guid, 1);
        if (metadataPresent)
            continue;
        CAtlArray<CComPtr<IAnnotation4Base>> objects;
        model->GetAllAnnotations(objects);
        for (size_t j = 0; j < objects.GetCount(); ++j) {
            if (!objects[j])
                continue;
            CStringProp property(PROPERTYID(71));
            objects[j]->GetProperty(&property);
            if (seen.Lookup(property.m_Value, unused)) {
                CStringProp fresh(PROPERTYID(71), Voxtal::NewId(u"annotation.").CreateCAtlString());
                objects[j]->PutProperty(fresh);
            } else {
                seen.SetAt(property.m_Value, 1);
            }
        }
    }

    // 9. Question pages whose question object is gone leave their RDF.
    for (size_t i = 0; i < pageIds.GetCount(); ++i) {
        const boost::shared_ptr<IScrivPageModel> model = m_pageListModel->GetPageModel(pageIds[i]);
        if (!model)
            continue;
        const Voxtal::StringBuffer urn(model->GetPageUrn());
        if (m_rdf->getQuestionFormat(urn).length() > 0 && !model->GetQuestionAnnotation())
            model->setNewPageGuid(nullptr);
    }

    // 10. One group for every page when there are none.
    if (groups == 0) {
        const tagGROUPID group = m_groupListModel->AddGroup(0xFFFFFFFFu);
        if (const boost::shared_ptr<IGroupModel> model = m_groupListModel->GetGroup(group))
            model->AddPageList(pageIds);
    }

    // 11. Page attributes, once for each page read above.
    CAtlMap<CAtlString, bool> attributesDone;
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        if (progress)
            progress->OnPagePostProgress(int(i + 1));
        COrvanFilePath path;
        if (!pagePath(pages[i], path))
            continue;
        PAGE_ID id(path.GetFileName());
        CAtlString pageIdRead;
        if (!pageIdsRead.Lookup(id.GetText(), pageIdRead) || attributesDone.Lookup(id.GetText()))
            continue;
        attributesDone.SetAt(id.GetText(), true);
        const boost::shared_ptr<IScrivPageModel> model = m_pageListModel->GetPageModel(id);
        if (!model)
            continue;
        CVoxtalPageAttr* attributes = model->GetVoxtalPageAttr();
        if (!attributes)
            continue;
        const boost::shared_ptr<IScrivPageController> controller
            = m_pageListController->GetPageController(id);
        if (!metadataPresent && attributes->m_kind == 0) {
            DocumentOpenConvertOlderTitlePage(this, id, model);
            m_rdf->addPageRdf(model, controller, false, false);
        } else if (!metadataPresent) {
            m_rdf->addPageRdf(model, controller, false, false);
        } else {
            const CAtlString guid = pageIdRead.IsEmpty() ? model->getPageGuid() : pageIdRead;
            if (m_rdf->isTitlePage(guid, false)) {
                attributes->m_kind = 0;
                CAtlString urn = SCRIVLET_URN.get();
                urn += guid;
                const Voxtal::StringBuffer title = m_rdf->getAssessmentInfoFromMasterGraph(
                    CScrivletRdf::eAttrTitle, Voxtal::StringBuffer(urn), u"default title", false);
                attributes->SetTitlePage(
                    title.CreateCAtlString(), CAtlString(), CAtlString(), CAtlString(), 1);
            } else if (m_rdf->isQuestionPage(guid, false)) {
                attributes->m_kind = 2;
            }
        }
    }

    // 12-14. Attachments, auto-export settings, gallery metadata.
    CAtlArray<SaveAttachment> records;
    for (size_t i = 0; i < attachments.GetCount(); ++i) {
        SaveAttachment entry;
        entry.reference = attachments[i];
        entry.name = i < descriptions.GetCount() ? descriptions[i] : CAtlString();
        records.Add(entry);
    }
    COrvanDirectoryPath attachmentsFolder = m_workingDirectory;
    attachmentsFolder.AddDirectoryToPath(L"attachments");
    m_attachmentsController->LoadFromManifest(attachmentsFolder, records);
    const COrvanFilePath settings = folder.CreateFilePath(L"settings.xml");
    if (settings.FileExists())
        m_autoExportData.LoadFromFile(settings);
    const COrvanFilePath metadata = folder.CreateFilePath(L"metadata.xml");
    if (markup.Take(metadata)) {
        // A file that does not load keeps the new metadata document: one
        // without a root element could never be saved again.
        const boost::shared_ptr<TiXmlDocument> loaded = boost::make_shared<TiXmlDocument>();
        CTiXmlParseGuard guard(false);
        if (guard.LoadFile(*loaded, metadata) && loaded->RootElement())
            m_metadataXml = loaded;
    }

    // 15. Placeholders, quiz cover pages, themes, the all-pages group.
    ClearDownloadAnnotations(true);
    m_pageListController->RecalculateQuizCoverPages();
    m_themeController->LoadThemeOnFileOpen(folder, groupThemes, pageThemes);
    m_groupListModel->RefreshAllGroups();

    // 16. Results of an older version become gradebook entries.
    if (!metadataPresent && ReGenAssessmentXml(folder, progress) == S_OK) {
        m_openedOldScrivlet = true;
        m_dirty = true;
        m_xml->setDirty();
    }

    // 17.
    loadChoiceValues();
    return S_OK;
}

boost::shared_ptr<CScrivletDocument> OpenCrashRecoveryDocument(const COrvanDirectoryPath& recoveryFolder,
    const CAtlString& defaultName, IDocumentParent* host, const COrvanDirectoryPath& titlePageTemplateFolder,
    const COrvanFilePath& videoPlayerFile, const COrvanFilePath& videoPlayerSkinFile)
{
    // Half unpacked by an open that was killed: the lesson file it came from
    // is the one to open.
    if (recoveryFolder.CreateFilePath(kDocumentOpenUnpackingMark).FileExists())
        return nullptr;
    const boost::shared_ptr<CScrivletDocument> document = boost::make_shared<CScrivletDocument>(
        recoveryFolder, titlePageTemplateFolder, defaultName, host, videoPlayerFile, videoPlayerSkinFile, -1);
    if (FAILED(document->ProcessUnzippedFolder(recoveryFolder, nullptr, nullptr))) {
        // Another lesson's open folder, or one that does not build: either
        // way it stays as found, for its owner or a later try.
        document->LeaveWorkingFolder();
        return nullptr;
    }
    document->SetRecovered(true);
    return document;
}
