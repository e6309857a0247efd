#include "tempfilemanager.h"

#include "CComPtr.h"
#include "GXBitmap.h"
#include "GXImage.h"
#include "IAnnotation4Base.h"
#include "attachmentscontroller.h"

CTempFileManager::CTempFileManager(CScrivletDocument* document,
    const boost::shared_ptr<CAttachmentsController>& attachments, const COrvanDirectoryPath& workingFolder,
    const COrvanFilePath& videoPlayerFile, const COrvanFilePath& playerSkinFile,
    const COrvanDirectoryPath& titlePageFolder)
{
    // not built yet
}

CTempFileManager::~CTempFileManager() = default;

COrvanFilePath CTempFileManager::GetPathNameForToken(const CAtlString& token)
{
    // not built yet
    return {};
}

HRESULT CTempFileManager::CopyFileToWorkingSet(
    const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token)
{
    // not built yet
    return E_NOTIMPL;
}

boost::shared_ptr<GXImage> CTempFileManager::GetImage(const CAtlString& token)
{
    // not built yet
    return {};
}

boost::shared_ptr<GXBitmap> CTempFileManager::GetThumbnail(const CAtlString& token)
{
    // not built yet
    return {};
}

unsigned CTempFileManager::GetNumberOfFrames(const CAtlString& token, _GUID* dimension)
{
    // not built yet
    return 0;
}

long CTempFileManager::GetFrameDelay(const CAtlString& token, long frame)
{
    // not built yet
    return 0;
}

uint32_t CTempFileManager::GetSizeOfWorkingSet()
{
    // not built yet
    return 0;
}

HRESULT CTempFileManager::CreateSWFToWrapFLVVideo(const CAtlString& videoToken, COrvanFilePath& playerFile,
    CAtlString& properties, const CAtlString& givenProperties)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CTempFileManager::CreateFlashPanel(const CAtlString& name, COrvanFilePath& path)
{
    // not built yet
    return E_NOTIMPL;
}

COrvanDirectoryPath CTempFileManager::GetStagingAreaPath() const
{
    // not built yet
    return {};
}

void CTempFileManager::CreateAnnotationsOnFilesInStagingArea(
    const CAtlArray<COrvanFilePath>& stagedFiles, CAnnotationArray& objects)
{
    // not built yet
}

void CTempFileManager::CreatePagesOnFilesInStagingArea(const CAtlArray<COrvanFilePath>& stagedFiles,
    CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages, CAtlArray<CAtlString>& groupNames,
    CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>>& groupPages, bool keepCopy)
{
    // not built yet
}

void CTempFileManager::CreateAnnotationsOnFiles(
    const CAtlArray<COrvanFilePath>& files, CAnnotationArray& objects)
{
    // not built yet
}

HRESULT CTempFileManager::MoveStagingAreaFileToWorkingSet(
    const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CTempFileManager::LoadAnnotationsFromPrivateClipboardFormat(
    TiXmlElement* element, CAnnotationArray& objects)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CTempFileManager::LoadPageFromPrivateClipboardFormat(
    TiXmlElement* element, boost::shared_ptr<CTemplateInfo>* page)
{
    // not built yet
    return E_NOTIMPL;
}

COrvanDirectoryPath CTempFileManager::GetImagesDirectoryPath() const
{
    // not built yet
    return {};
}

void CTempFileManager::CreateBrushOnFileInStagingArea(const COrvanFilePath& picture, GXBrushConfigure& brush)
{
    // not built yet
}

void CTempFileManager::CreateThemePagesOnFilesInStagingArea(
    COrvanFilePath file, CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages)
{
    // not built yet
}

CComPtr<IAnnotation4Base> CTempFileManager::HandleStagingAreaDownloadPreview(const COrvanFilePath& picture)
{
    // not built yet
    return {};
}

HRESULT CTempFileManager::HandleStagingAreaDownloadContent(
    const COrvanFilePath& content, const COrvanFilePath& metadataFile, IAnnotation4Base** object)
{
    // not built yet
    return E_NOTIMPL;
}

bool CTempFileManager::IsLearningObject(const COrvanFilePath& file, CAtlString& title)
{
    // not built yet
    return false;
}

CComPtr<IAnnotation4Base> CTempFileManager::HandleStagingAreaLearningObject(
    const COrvanFilePath& stagedPackage, const CAtlString& title)
{
    // not built yet
    return {};
}

HRESULT CTempFileManager::UnpackLearningObject(const COrvanFilePath& package, CAtlArray<CAtlString>& uris)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CTempFileManager::InsertAssessmentXml(
    const boost::shared_ptr<Voxtal::XmlDocument>& document, const CAtlString& kind, CAtlString& token)
{
    // not built yet
    return E_NOTIMPL;
}

bool CTempFileManager::hadRdf()
{
    // not built yet
    return false;
}

void CTempFileManager::setHadRdf(bool value)
{
    // not built yet
}

bool CTempFileManager::isFromCompactGalleryItem()
{
    // not built yet
    return false;
}

void CTempFileManager::setIsFromCompactGalleryItem(bool value)
{
    // not built yet
}

bool CTempFileManager::fromClone()
{
    // not built yet
    return false;
}

COrvanFilePath CTempFileManager::UnManageFile(const CAtlString& token)
{
    // not built yet
    return {};
}

void CTempFileManager::Create3DAnnotationsOnFileSources(
    const CAtlArray<COrvanFilePath>& files, CAnnotationArray& objects)
{
    // not built yet
}

void CTempFileManager::AddDeepLevelSubFoldersAndFiles(const CAtlString& folder, const CAtlString& subfolder,
    CAtlArray<CAtlString>& subfolders, CAtlArray<COrvanFilePath>& files, bool copy)
{
    // not built yet
}

COrvanFilePath CTempFileManager::CreateAbsoluteFilePathFromToken(const CAtlString& token)
{
    // not built yet
    return {};
}

bool CTempFileManager::Query3DResourceFileByToken(const CAtlString& token, COrvanFilePath& path)
{
    // not built yet
    return false;
}

bool CTempFileManager::isImageCompressible(const COrvanFilePath& path)
{
    // not built yet
    return false;
}

void CTempFileManager::FlushFilesIfRequired()
{
    // not built yet
}

void CTempFileManager::CalculateUsedFiles(const boost::shared_ptr<IPageListModel>& pageList,
    CAtlArray<COrvanFilePath>& files, CAtlArray<COrvanDirectoryPath>& folders,
    CAtlArray<COrvanDirectoryPath>& folders3D)
{
    // not built yet
}

void CTempFileManager::CalculateNon3DUsedFiles(const boost::shared_ptr<IPageListModel>& pageList,
    CAtlArray<COrvanFilePath>& files, CAtlArray<COrvanDirectoryPath>& folders)
{
    // not built yet
}

HRESULT CTempFileManager::InitializeFrom95ZipFile()
{
    // not built yet
    return E_NOTIMPL;
}

void CTempFileManager::OnCurrentPageChanged(PAGE_ID previous, PAGE_ID current)
{
    // not built yet
}

HRESULT CTempFileManager::CopyOrMoveToWorkingSet(
    const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token, bool copy)
{
    // not built yet
    return E_NOTIMPL;
}

COrvanFilePath CTempFileManager::CreateWorkingFilePathName(
    const CAtlString& baseName, const wchar_t* extension)
{
    // not built yet
    return {};
}

CAtlString CTempFileManager::AddNewFileToMap(const COrvanFilePath& path)
{
    // not built yet
    return {};
}

HRESULT CTempFileManager::Add3DFileMap(const COrvanFilePath& path, CAtlString& token)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CTempFileManager::UnzipAndMakeFixups(
    const COrvanFilePath& container, const COrvanDirectoryPath& folder)
{
    // not built yet
    return E_NOTIMPL;
}

CAtlString NormalizeUnicodeString(const CAtlString& text)
{
    // not built yet
    return text;
}
