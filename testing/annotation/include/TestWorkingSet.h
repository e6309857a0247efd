#pragma once

// A working set for tests backed by a folder of its own: a token is the name
// of a file or folder directly inside it. Files are created only inside that
// folder, which goes when the working set is released. Pictures are decoded
// with the drawing library. Importers take the named files in (staged ones
// only from its staging area) and record their tokens; CreateAnnotationsOnFiles
// also makes a raster image through the factory for each readable picture
// (none while no maker is registered for type 6); operations that must hand back an object, a page, an
// unpacked package or a written document answer E_NOTIMPL.

#include "BlankWorkingSet.h"

#include <QTemporaryDir>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace mosaiq::test {

class TestWorkingSet : public BlankWorkingSet {
public:
    TestWorkingSet();
    ~TestWorkingSet() override;

    // The working folder; empty when it could not be made.
    COrvanDirectoryPath Folder() const;
    // Writes a file under the token's name and manages it; false for a
    // token that is no plain file name.
    bool AddFile(const CAtlString& token, const QByteArray& contents);
    bool IsManaged(const CAtlString& token) const;
    // Tokens of the files the importers took in, in order.
    const std::vector<CAtlString>& ImportedTokens() const { return m_imported; }
    // Every folder AddDeepLevelSubFoldersAndFiles was given, in order.
    const std::vector<CAtlString>& DeepLevelFolders() const { return m_deepFolders; }

    COrvanFilePath GetPathNameForToken(const CAtlString& token) override;
    HRESULT CopyFileToWorkingSet(
        const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token) override;
    HRESULT MoveStagingAreaFileToWorkingSet(
        const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token) override;
    boost::shared_ptr<GXImage> GetImage(const CAtlString& token) override;
    boost::shared_ptr<GXBitmap> GetThumbnail(const CAtlString& token) override;
    unsigned GetNumberOfFrames(const CAtlString& token, _GUID* dimension) override;
    long GetFrameDelay(const CAtlString& token, long frame) override;
    uint32_t GetSizeOfWorkingSet() override;
    COrvanDirectoryPath GetStagingAreaPath() const override;
    COrvanDirectoryPath GetImagesDirectoryPath() const override;
    HRESULT CreateFlashPanel(const CAtlString& name, COrvanFilePath& path) override;
    bool hadRdf() override { return m_hadRdf; }
    void setHadRdf(bool value) override { m_hadRdf = value; }
    bool isFromCompactGalleryItem() override { return m_fromCompactGalleryItem; }
    void setIsFromCompactGalleryItem(bool value) override { m_fromCompactGalleryItem = value; }
    bool fromClone() override { return false; }
    COrvanFilePath UnManageFile(const CAtlString& token) override;
    // A model's files: each file i goes to folder/subfolder/subfolders[i]
    // (copied when asked) and its token "folder/subfolder/<folder i>/<name>"
    // is found by Query3DResourceFileByToken. Nothing lands outside the
    // working folder.
    void AddDeepLevelSubFoldersAndFiles(const CAtlString& folder, const CAtlString& subfolder,
        CAtlArray<CAtlString>& subfolders, CAtlArray<COrvanFilePath>& files, bool copy) override;
    COrvanFilePath CreateAbsoluteFilePathFromToken(const CAtlString& token) override;
    bool Query3DResourceFileByToken(const CAtlString& token, COrvanFilePath& path) override;
    bool isImageCompressible(const COrvanFilePath& path) override;

    HRESULT CreateSWFToWrapFLVVideo(const CAtlString& videoToken, COrvanFilePath& playerFile,
        CAtlString& properties, const CAtlString& givenProperties) override;
    void CreateAnnotationsOnFilesInStagingArea(
        const CAtlArray<COrvanFilePath>& stagedFiles, CAnnotationArray& objects) override;
    void CreatePagesOnFilesInStagingArea(const CAtlArray<COrvanFilePath>& stagedFiles,
        CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages, CAtlArray<CAtlString>& groupNames,
        CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>>& groupPages, bool keepCopy) override;
    void CreateAnnotationsOnFiles(const CAtlArray<COrvanFilePath>& files, CAnnotationArray& objects) override;
    HRESULT LoadAnnotationsFromPrivateClipboardFormat(
        TiXmlElement* element, CAnnotationArray& objects) override;
    HRESULT LoadPageFromPrivateClipboardFormat(
        TiXmlElement* element, boost::shared_ptr<CTemplateInfo>* page) override;
    void CreateBrushOnFileInStagingArea(const COrvanFilePath& picture, GXBrushConfigure& brush) override;
    void CreateThemePagesOnFilesInStagingArea(
        COrvanFilePath file, CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages) override;
    CComPtr<IAnnotation4Base> HandleStagingAreaDownloadPreview(const COrvanFilePath& picture) override;
    HRESULT HandleStagingAreaDownloadContent(const COrvanFilePath& content,
        const COrvanFilePath& metadataFile, IAnnotation4Base** object) override;
    CComPtr<IAnnotation4Base> HandleStagingAreaLearningObject(
        const COrvanFilePath& stagedPackage, const CAtlString& title) override;
    HRESULT UnpackLearningObject(const COrvanFilePath& package, CAtlArray<CAtlString>& uris) override;
    HRESULT InsertAssessmentXml(const boost::shared_ptr<Voxtal::XmlDocument>& document,
        const CAtlString& kind, CAtlString& token) override;
    void Create3DAnnotationsOnFileSources(
        const CAtlArray<COrvanFilePath>& files, CAnnotationArray& objects) override;
    void FlushFilesIfRequired() override;
    void CalculateUsedFiles(const boost::shared_ptr<IPageListModel>& pageList,
        CAtlArray<COrvanFilePath>& files, CAtlArray<COrvanDirectoryPath>& folders,
        CAtlArray<COrvanDirectoryPath>& folders3D) override;
    void CalculateNon3DUsedFiles(const boost::shared_ptr<IPageListModel>& pageList,
        CAtlArray<COrvanFilePath>& files, CAtlArray<COrvanDirectoryPath>& folders) override;

private:
    HRESULT TakeIn(const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token, bool move);
    // Copies each file in (only from the staging area when staged is set)
    // and records its token; files elsewhere are skipped.
    void Import(const CAtlArray<COrvanFilePath>& files, bool staged);

    QTemporaryDir m_folder;
    std::set<std::wstring> m_tokens;
    std::vector<CAtlString> m_imported;
    std::vector<CAtlString> m_deepFolders;
    std::map<std::wstring, COrvanFilePath> m_resources3D;
    bool m_hadRdf = false;
    bool m_fromCompactGalleryItem = false;
};

} // namespace mosaiq::test
