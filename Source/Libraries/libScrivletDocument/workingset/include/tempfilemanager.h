#pragma once

// The working set of one lesson: the working folder with its media
// subfolders and the tokens that name the files in it. Tokens read from
// lesson files never lead out of the working folder: a path made from one is
// empty unless it lies inside the folder as the file system sees it.

#include "CAtlMap.h"
#include "CWorkingFolderLock.h"
#include "ITempFileManagerEx.h"
#include "LessonDeclarations.h"
#include "NormalizeUnicodeString.h"
#include "PAGE_ID.h"

#include <boost/shared_ptr.hpp>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CManagedTempFile;

class CTempFileManager : public ITempFileManagerEx {
public:
    // Set from the preview document while it builds a preview; page objects
    // read it when they are built.
    bool m_bPreview = false;

    // A null document: no listener of the current-page event. The working
    // set holds its working folder (see CWorkingFolderLock) and makes,
    // changes and deletes nothing in a folder it does not hold.
    CTempFileManager(CScrivletDocument* document,
        const boost::shared_ptr<CAttachmentsController>& attachments,
        const COrvanDirectoryPath& workingFolder, const COrvanFilePath& videoPlayerFile,
        const COrvanFilePath& playerSkinFile, const COrvanDirectoryPath& titlePageFolder);
    ~CTempFileManager() override;

    CTempFileManager(const CTempFileManager&) = delete;
    CTempFileManager& operator=(const CTempFileManager&) = delete;

    // The document is ending while others may still hold this working set:
    // it leaves the document's hub and forgets the document. The folder
    // stays until the last holder lets the working set go.
    void DetachDocument();
    // The folder is not this working set's to remove after all: it stays
    // when the working set goes.
    void LeaveWorkingFolder() { m_leaveFolder = true; }

    // ITempFileManager
    COrvanFilePath GetPathNameForToken(const CAtlString& token) override;
    HRESULT CopyFileToWorkingSet(
        const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token) override;
    boost::shared_ptr<GXImage> GetImage(const CAtlString& token) override;
    boost::shared_ptr<GXBitmap> GetThumbnail(const CAtlString& token) override;
    unsigned GetNumberOfFrames(const CAtlString& token, _GUID* dimension) override;
    long GetFrameDelay(const CAtlString& token, long frame) override;
    uint32_t GetSizeOfWorkingSet() override;
    HRESULT CreateSWFToWrapFLVVideo(const CAtlString& videoToken, COrvanFilePath& playerFile,
        CAtlString& properties, const CAtlString& givenProperties) override;
    HRESULT CreateFlashPanel(const CAtlString& name, COrvanFilePath& path) override;
    COrvanDirectoryPath GetStagingAreaPath() const override;
    void CreateAnnotationsOnFilesInStagingArea(
        const CAtlArray<COrvanFilePath>& stagedFiles, CAnnotationArray& objects) override;
    void CreatePagesOnFilesInStagingArea(const CAtlArray<COrvanFilePath>& stagedFiles,
        CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages, CAtlArray<CAtlString>& groupNames,
        CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>>& groupPages, bool keepCopy) override;
    void CreateAnnotationsOnFiles(const CAtlArray<COrvanFilePath>& files, CAnnotationArray& objects) override;
    HRESULT MoveStagingAreaFileToWorkingSet(
        const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token) override;
    HRESULT LoadAnnotationsFromPrivateClipboardFormat(
        TiXmlElement* element, CAnnotationArray& objects) override;
    HRESULT LoadPageFromPrivateClipboardFormat(
        TiXmlElement* element, boost::shared_ptr<CTemplateInfo>* page) override;
    // Pasted objects or a page in the private clipboard format, copied from
    // the lesson named (its file or its working folder; empty: this
    // lesson). The files they name come from that lesson: those of another
    // open lesson come in under fresh names and the references follow;
    // this lesson's must be here. A named file that is not there, or a
    // lesson that is not open, fails the paste before anything is read
    // (E_PASTED_FILE_MISSING). The two above paste from this lesson.
    HRESULT LoadAnnotationsFromPrivateClipboardFormat(
        TiXmlElement* element, CAnnotationArray& objects, const CAtlString& sourceLesson);
    HRESULT LoadPageFromPrivateClipboardFormat(
        TiXmlElement* element, boost::shared_ptr<CTemplateInfo>* page, const CAtlString& sourceLesson);
    // Win32's file-not-found code: a file the pasted objects name is not in
    // the lesson they were copied from, or that lesson is not open.
    static constexpr HRESULT E_PASTED_FILE_MISSING = static_cast<HRESULT>(0x80070002u);
    COrvanDirectoryPath GetImagesDirectoryPath() const override;
    void CreateBrushOnFileInStagingArea(const COrvanFilePath& picture, GXBrushConfigure& brush) override;
    void CreateThemePagesOnFilesInStagingArea(
        COrvanFilePath file, CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages) override;
    CComPtr<IAnnotation4Base> HandleStagingAreaDownloadPreview(const COrvanFilePath& picture) override;
    HRESULT HandleStagingAreaDownloadContent(const COrvanFilePath& content,
        const COrvanFilePath& metadataFile, IAnnotation4Base** object) override;
    bool IsLearningObject(const COrvanFilePath& file, CAtlString& title) override;
    CComPtr<IAnnotation4Base> HandleStagingAreaLearningObject(
        const COrvanFilePath& stagedPackage, const CAtlString& title) override;
    HRESULT UnpackLearningObject(const COrvanFilePath& package, CAtlArray<CAtlString>& uris) override;
    HRESULT InsertAssessmentXml(const boost::shared_ptr<Voxtal::XmlDocument>& document,
        const CAtlString& kind, CAtlString& token) override;
    bool hadRdf() override;
    void setHadRdf(bool value) override;
    bool isFromCompactGalleryItem() override;
    void setIsFromCompactGalleryItem(bool value) override;
    bool fromClone() override;
    COrvanFilePath UnManageFile(const CAtlString& token) override;
    bool CopyMovieFolder(const CAtlString& token, CAtlString& copied) override;
    void Create3DAnnotationsOnFileSources(
        const CAtlArray<COrvanFilePath>& files, CAnnotationArray& objects) override;
    void AddDeepLevelSubFoldersAndFiles(const CAtlString& folder, const CAtlString& subfolder,
        CAtlArray<CAtlString>& subfolders, CAtlArray<COrvanFilePath>& files, bool copy) override;
    COrvanFilePath CreateAbsoluteFilePathFromToken(const CAtlString& token) override;
    bool Query3DResourceFileByToken(const CAtlString& token, COrvanFilePath& path) override;
    bool isImageCompressible(const COrvanFilePath& path) override;
    void FlushFilesIfRequired() override;
    void CalculateUsedFiles(const boost::shared_ptr<IPageListModel>& pageList,
        CAtlArray<COrvanFilePath>& files, CAtlArray<COrvanDirectoryPath>& folders,
        CAtlArray<COrvanDirectoryPath>& folders3D) override;
    void CalculateNon3DUsedFiles(const boost::shared_ptr<IPageListModel>& pageList,
        CAtlArray<COrvanFilePath>& files, CAtlArray<COrvanDirectoryPath>& folders) override;

    HRESULT InitializeFrom95ZipFile();
    void OnCurrentPageChanged(PAGE_ID previous, PAGE_ID current);
    HRESULT CopyOrMoveToWorkingSet(
        const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token, bool copy);
    COrvanFilePath CreateWorkingFilePathName(const CAtlString& baseName, const wchar_t* extension);
    CAtlString AddNewFileToMap(const COrvanFilePath& path);
    HRESULT Add3DFileMap(const COrvanFilePath& path, CAtlString& token);

    // Imports of gallery items and lessons: the package is unpacked into the
    // fix-up folder, its media move into the working set, and fixups maps
    // each reference that changed on the way to what it is now.
    HRESULT UnzipAndMakeFixups(const COrvanFilePath& package, CAtlMap<CAtlString, CAtlString>& fixups);
    HRESULT AddFolderAndCalculateFixups(
        const COrvanDirectoryPath& folder, CAtlMap<CAtlString, CAtlString>& fixups, bool withSubfolders);
    HRESULT AddFlashFolderAndCalculateFixups(
        const COrvanDirectoryPath& folder, CAtlMap<CAtlString, CAtlString>& fixups);
    HRESULT AddAttachmentsAndCalculateFixups(
        const COrvanDirectoryPath& folder, CAtlMap<CAtlString, CAtlString>& fixups);
    // Rewrites the references of the element and everything below it.
    HRESULT OrvanGalleryFixup(TiXmlElement* element, CAtlMap<CAtlString, CAtlString>& fixups);
    HRESULT FixupPageInFixupFolder(const COrvanFilePath& pageFile, CAtlMap<CAtlString, CAtlString>& fixups,
        const boost::shared_ptr<TiXmlDocument>& document);
    HRESULT LoadPageFromGalleryItemFile(
        const COrvanFilePath& item, boost::shared_ptr<CTemplateInfo>& page, bool keepCopy, bool addToKeptRdf);
    HRESULT LoadPagesFromScrivletFile(const COrvanFilePath& lesson,
        CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages, CAtlArray<CAtlString>& groupNames,
        CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>>& groupPages, bool keepCopy);
    // Reads one page of an unpacked lesson; a name that is not a plain file
    // name gives an empty page and reads nothing.
    void fixupPageName(const CAtlString& pageName, CAtlMap<CAtlString, CAtlString>& fixups,
        CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages, bool keepCopy);
    // Largest unpacked gallery item or lesson, declared, and most entries.
    static constexpr uint64_t MaxImportedPackageBytes = uint64_t(1) << 30;
    static constexpr unsigned MaxImportedPackageEntries = 20000;

    // The used-file accounting of a save: what the pages name, inside the
    // working folder.
    void CalculateUsedFilesOnPage(const boost::shared_ptr<IScrivPageModel>& page,
        CAtlArray<COrvanFilePath>& files, CAtlArray<COrvanDirectoryPath>& folders,
        CAtlArray<COrvanDirectoryPath>& folders3D);
    void CalculateNon3DUsedFilesOnPage(const boost::shared_ptr<IScrivPageModel>& page,
        CAtlArray<COrvanFilePath>& files, CAtlArray<COrvanDirectoryPath>& folders);
    void CalculateUsedFilesInAnnotation(IAnnotation4Base* object, CAtlArray<COrvanFilePath>& files,
        CAtlArray<COrvanDirectoryPath>& folders, CAtlArray<COrvanDirectoryPath>& folders3D);

    // The registered file with the same size, CRC-32 and bytes as path
    // (path itself not counted).
    bool IsFileAlreadyManaged(const COrvanFilePath& path, boost::shared_ptr<CManagedTempFile>& found);
    boost::shared_ptr<CManagedTempFile> LookupToken(const CAtlString& token);

    // The workers of the copy for web pages, web-page folders and Flash
    // movies; each puts the content in a new folder of its own.
    HRESULT AddHtmlFile(const COrvanFilePath& file, CAtlString& token, bool copy);
    HRESULT AddHtmlFolder(const COrvanDirectoryPath& folder, CAtlString& token, bool copy);
    HRESULT AddFlashFile(const COrvanFilePath& file, CAtlString& token, bool copy);

    // Imports of staged files; null or a failure code when nothing was made.
    CComPtr<IAnnotation4Base> HandleStagingAreaImage(const COrvanFilePath& picture);
    HRESULT HandleStagingAreaBrush(const COrvanFilePath& picture, GXBrushConfigure& brush);
    CComPtr<IAnnotation4Base> HandleOriginalColladaFiles(const COrvanFilePath& modelFile);
    HRESULT LoadHTMLDirectory(const COrvanDirectoryPath& stagedFolder, CComPtr<IAnnotation4Base>& object);
    // The objects of a staged gallery item (3-D items when the flag is set).
    HRESULT ProcessGalleryItemFile(const COrvanFilePath& file, CAnnotationArray& objects, bool is3D);

    // Start pages of an unpacked learning object, as "file://" URIs; only
    // pages inside the folder of the manifest are named.
    HRESULT GetLearningObjectUrisFromFolder(COrvanDirectoryPath& folder, CAtlArray<CAtlString>& uris);
    HRESULT GetLearningObjectUrisFromImsManifest(const COrvanFilePath& manifest, CAtlArray<CAtlString>& uris);
    // Gives each pasted Flash object (direct children named "flash") a copy
    // of its folder under a new token.
    void CreateNewFoldersForFlashFiles(TiXmlElement* element);
    // Gives each pasted 3-D model (at any depth) a copy of its model's
    // folder under a new token.
    void CreateNewFoldersForPastedModels(TiXmlElement* element);
    // A copy of the movie's folder in the Flash folder, and the movie's
    // token there; false when none was made.
    bool CopyFlashMovieFolder(const COrvanFilePath& movie, CAtlString& token);
    // Makes the files the element names (at every depth) this lesson's:
    // those of another open lesson come in under fresh names and the
    // references are rewritten; with this lesson as the source each must
    // be here. `copied` says whether the files came from elsewhere.
    HRESULT TakeInPastedFiles(TiXmlElement* element, const CAtlString& sourceLesson, bool& copied);
    // A file (or a movie's, model's or web page's folder) of the source
    // lesson copied into a numbered folder of the stage, once: key is what
    // was copied, and staged maps it to its place.
    HRESULT StagePastedFile(CTempFileManager& source, const CAtlString& reference,
        const COrvanDirectoryPath& stage, CAtlMap<CAtlString, CAtlString>& staged, CAtlString& key);
    // A staged reference taken into this lesson from its place; brought is
    // what its file or folder became here (empty: not yet, then filled),
    // now its new reference.
    HRESULT TakeInStagedPaste(
        const CAtlString& reference, const CAtlString& place, CAtlString& brought, CAtlString& now);
    // Whether the path names this lesson: its working folder or its file.
    bool NamesThisLesson(const CAtlString& path) const;
    // Runs use with the open lesson the path names (null when none); the
    // lesson cannot go while use runs.
    static HRESULT WithOpenLesson(
        const CAtlString& path, const std::function<HRESULT(CTempFileManager*)>& use);
    // The open lessons' working sets, for pastes between them: enlisted
    // while they hold their folders; the lock guards the list and each
    // one's document pointer.
    static std::mutex& OpenLessonsLock();
    static void EnlistOpenLesson(CTempFileManager* lesson);
    static void LeaveOpenLessons(CTempFileManager* lesson);
    // Largest manifest read to recognise a learning object.
    static constexpr unsigned long MaxLearningObjectManifestBytes = 8ul << 20;

    COrvanDirectoryPath GetWorkingDirectory() const { return m_workingFolder; }
    // Whether this working set holds its folder, and if not, why.
    CWorkingFolderLock::State GetWorkingFolderState() const { return m_folderLock->GetState(); }
    // How many managed files hold a decoded picture.
    int GetLoadedImageCount() const { return m_loadedImageCount; }

private:
    // The folder's new subfolder for one piece of content, when it lies
    // inside the working folder as the file system sees it; else empty.
    COrvanDirectoryPath CreateContentFolder(const COrvanDirectoryPath& parent, const CAtlString& name);
    COrvanDirectoryPath SubFolder(const wchar_t* name) const;

    COrvanDirectoryPath m_workingFolder;
    // Released only after the destructor has removed the folder.
    std::unique_ptr<CWorkingFolderLock> m_folderLock;
    // Learning objects unpacked for viewing; they go with the working set.
    std::vector<COrvanDirectoryPath> m_unpackedLearningObjects;
    COrvanDirectoryPath m_imagesFolder;
    COrvanDirectoryPath m_videosFolder;
    COrvanDirectoryPath m_soundsFolder;
    COrvanDirectoryPath m_playingVideosFolder;
    COrvanDirectoryPath m_flashFolder;
    COrvanDirectoryPath m_htmlFolder;
    COrvanDirectoryPath m_scratchFolder;
    COrvanDirectoryPath m_fixupScratchFolder;
    COrvanDirectoryPath m_annotationMetadataFolder;
    COrvanDirectoryPath m_questionsFolder;
    COrvanDirectoryPath m_submissionsFolder;
    COrvanDirectoryPath m_presentationsFolder;
    COrvanDirectoryPath m_learningObjectsFolder;
    COrvanDirectoryPath m_colladaFolder;
    int m_listener = -1;
    int m_loadedImageCount = 0;
    CAtlMap<CAtlString, boost::shared_ptr<CManagedTempFile>> m_managedFiles;
    CAtlMap<CAtlString, COrvanFilePath> m_folderFiles;
    CAtlMap<CAtlString, COrvanFilePath> m_htmlFolders;
    CAtlMap<CAtlString, COrvanFilePath> m_resources3D;
    COrvanDirectoryPath m_videoPlayerFolder;
    COrvanFilePath m_playerSkinFile;
    COrvanFilePath m_titlePageTemplate;
    boost::shared_ptr<CAttachmentsController> m_attachmentsController;
    CScrivletDocument* m_document = nullptr;
    bool m_hadRdf = false;
    bool m_leaveFolder = false;
    bool m_isFromCompactGalleryItem = false;
    bool m_fromClone = false;
};
