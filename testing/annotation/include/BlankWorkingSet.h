/*
 * Puts overrides for the file manager interface in one class, so a test's own class spells out
 * just the operations its scenario needs. The operations answer in three ways: by return value, by
 * an HRESULT with the results in reference or pointer parameters, or by void with arrays to fill.
 * The class declares no fields, so no call here prepares the answer of a later one, and a test
 * that needs such a link keeps the state in its derived class.
 */
#pragma once

// A working set for page-object tests that holds nothing: every operation
// answers empty, null, 0, false or E_NOTIMPL. Tests derive from it and
// override what their objects use.

#include "ITempFileManager.h"

namespace mosaiq::test {

// Each operation is marked override, so a signature changed in the interface stops the build here
// instead of leaving a blank that no longer answers it.
class BlankWorkingSet : public ITempFileManager {
public:
    COrvanFilePath GetPathNameForToken(const CAtlString& token) override;
    // The token travels back through the last parameter while the HRESULT carries success. An
    // override that hands out tokens needs a matching GetPathNameForToken, since the blank one
    // knows none of them.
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
    // This one is const, and an override in a test has to repeat that: without it the function
    // merely hides this one, and calls through the interface still get the blank answer.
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
    COrvanDirectoryPath GetImagesDirectoryPath() const override;
    void CreateBrushOnFileInStagingArea(const COrvanFilePath& picture, GXBrushConfigure& brush) override;
    void CreateThemePagesOnFilesInStagingArea(
        COrvanFilePath file, CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages) override;
    CComPtr<IAnnotation4Base> HandleStagingAreaDownloadPreview(const COrvanFilePath& picture) override;
    // By COM convention an override that stores an object here hands the caller a reference of its
    // own. The operations returning CComPtr need no such care, as the pointer carries its
    // reference.
    HRESULT HandleStagingAreaDownloadContent(const COrvanFilePath& content,
        const COrvanFilePath& metadataFile, IAnnotation4Base** object) override;
    bool IsLearningObject(const COrvanFilePath& file, CAtlString& title) override;
    CComPtr<IAnnotation4Base> HandleStagingAreaLearningObject(
        const COrvanFilePath& stagedPackage, const CAtlString& title) override;
    HRESULT UnpackLearningObject(const COrvanFilePath& package, CAtlArray<CAtlString>& uris) override;
    HRESULT InsertAssessmentXml(const boost::shared_ptr<Voxtal::XmlDocument>& document,
        const CAtlString& kind, CAtlString& token) override;
    bool hadRdf() override;
    // Nothing here keeps the value, so a test that must read back what was set overrides hadRdf as
    // well.
    void setHadRdf(bool value) override;
    bool isFromCompactGalleryItem() override;
    void setIsFromCompactGalleryItem(bool value) override;
    bool fromClone() override;
    COrvanFilePath UnManageFile(const CAtlString& token) override;
    void Create3DAnnotationsOnFileSources(
        const CAtlArray<COrvanFilePath>& files, CAnnotationArray& objects) override;
    void AddDeepLevelSubFoldersAndFiles(const CAtlString& folder, const CAtlString& subfolder,
        CAtlArray<CAtlString>& subfolders, CAtlArray<COrvanFilePath>& files, bool copy) override;
    COrvanFilePath CreateAbsoluteFilePathFromToken(const CAtlString& token) override;
    bool Query3DResourceFileByToken(const CAtlString& token, COrvanFilePath& path) override;
    bool isImageCompressible(const COrvanFilePath& path) override;
    void FlushFilesIfRequired() override;
    // With no return value, the three arrays are all a caller sees, and arrays left empty look the
    // same as a page list that uses no files.
    void CalculateUsedFiles(const boost::shared_ptr<IPageListModel>& pageList,
        CAtlArray<COrvanFilePath>& files, CAtlArray<COrvanDirectoryPath>& folders,
        CAtlArray<COrvanDirectoryPath>& folders3D) override;
    void CalculateNon3DUsedFiles(const boost::shared_ptr<IPageListModel>& pageList,
        CAtlArray<COrvanFilePath>& files, CAtlArray<COrvanDirectoryPath>& folders) override;
};

} // namespace mosaiq::test
