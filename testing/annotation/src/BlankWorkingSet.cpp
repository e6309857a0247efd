/*
 * Implements the working set interface with nothing behind it, so annotation code can be given one
 * without any files, images or pages existing. Methods with a result answer with an empty path or
 * pointer, zero, false or E_NOTIMPL, and the void ones do nothing. No state is kept between calls,
 * so order does not matter and a setter never changes what its getter reports. Reference and
 * pointer parameters are never written, which means callers see their own initial values after the
 * call.
 */
#include "BlankWorkingSet.h"

#include "CAnnotationArray.h"
#include "IAnnotation4Base.h"

namespace mosaiq::test {

COrvanFilePath BlankWorkingSet::GetPathNameForToken(const CAtlString& token)
{
    return {};
}

// Fails with E_NOTIMPL, which a FAILED() test catches, and leaves token as the caller had it. No
// file is read or copied.
HRESULT BlankWorkingSet::CopyFileToWorkingSet(
    const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token)
{
    return E_NOTIMPL;
}

// The returned pointer is null for every token, so a caller must test it before use.
boost::shared_ptr<GXImage> BlankWorkingSet::GetImage(const CAtlString& token)
{
    return {};
}

boost::shared_ptr<GXBitmap> BlankWorkingSet::GetThumbnail(const CAtlString& token)
{
    return {};
}

// Zero frames is the answer for any token, and dimension is not written, so a caller must not read
// the GUID back afterwards.
unsigned BlankWorkingSet::GetNumberOfFrames(const CAtlString& token, _GUID* dimension)
{
    return 0;
}

long BlankWorkingSet::GetFrameDelay(const CAtlString& token, long frame)
{
    return 0;
}

uint32_t BlankWorkingSet::GetSizeOfWorkingSet()
{
    return 0;
}

HRESULT BlankWorkingSet::CreateSWFToWrapFLVVideo(const CAtlString& videoToken, COrvanFilePath& playerFile,
    CAtlString& properties, const CAtlString& givenProperties)
{
    return E_NOTIMPL;
}

HRESULT BlankWorkingSet::CreateFlashPanel(const CAtlString& name, COrvanFilePath& path)
{
    return E_NOTIMPL;
}

COrvanDirectoryPath BlankWorkingSet::GetStagingAreaPath() const
{
    return {};
}

// The objects array is neither filled nor cleared: entries already in it stay, and the staged
// files add none.
void BlankWorkingSet::CreateAnnotationsOnFilesInStagingArea(
    const CAtlArray<COrvanFilePath>& stagedFiles, CAnnotationArray& objects)
{
}

void BlankWorkingSet::CreatePagesOnFilesInStagingArea(const CAtlArray<COrvanFilePath>& stagedFiles,
    CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages, CAtlArray<CAtlString>& groupNames,
    CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>>& groupPages, bool keepCopy)
{
}

void BlankWorkingSet::CreateAnnotationsOnFiles(
    const CAtlArray<COrvanFilePath>& files, CAnnotationArray& objects)
{
}

HRESULT BlankWorkingSet::MoveStagingAreaFileToWorkingSet(
    const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token)
{
    return E_NOTIMPL;
}

HRESULT BlankWorkingSet::LoadAnnotationsFromPrivateClipboardFormat(
    TiXmlElement* element, CAnnotationArray& objects)
{
    return E_NOTIMPL;
}

// Returns before touching page, so the shared pointer it points to keeps its earlier value.
HRESULT BlankWorkingSet::LoadPageFromPrivateClipboardFormat(
    TiXmlElement* element, boost::shared_ptr<CTemplateInfo>* page)
{
    return E_NOTIMPL;
}

COrvanDirectoryPath BlankWorkingSet::GetImagesDirectoryPath() const
{
    return {};
}

void BlankWorkingSet::CreateBrushOnFileInStagingArea(const COrvanFilePath& picture, GXBrushConfigure& brush)
{
}

void BlankWorkingSet::CreateThemePagesOnFilesInStagingArea(
    COrvanFilePath file, CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages)
{
}

CComPtr<IAnnotation4Base> BlankWorkingSet::HandleStagingAreaDownloadPreview(const COrvanFilePath& picture)
{
    return {};
}

// Does not set *object to null on failure; a caller that reads the pointer after E_NOTIMPL must
// have initialised it itself.
HRESULT BlankWorkingSet::HandleStagingAreaDownloadContent(
    const COrvanFilePath& content, const COrvanFilePath& metadataFile, IAnnotation4Base** object)
{
    return E_NOTIMPL;
}

// Answering false for every file keeps title untouched, so it holds only what the caller put
// there.
bool BlankWorkingSet::IsLearningObject(const COrvanFilePath& file, CAtlString& title)
{
    return false;
}

CComPtr<IAnnotation4Base> BlankWorkingSet::HandleStagingAreaLearningObject(
    const COrvanFilePath& stagedPackage, const CAtlString& title)
{
    return {};
}

HRESULT BlankWorkingSet::UnpackLearningObject(const COrvanFilePath& package, CAtlArray<CAtlString>& uris)
{
    return E_NOTIMPL;
}

HRESULT BlankWorkingSet::InsertAssessmentXml(
    const boost::shared_ptr<Voxtal::XmlDocument>& document, const CAtlString& kind, CAtlString& token)
{
    return E_NOTIMPL;
}

bool BlankWorkingSet::hadRdf()
{
    return false;
}

// The value is dropped: after setHadRdf(true), hadRdf() still answers false.
void BlankWorkingSet::setHadRdf(bool value) { }

bool BlankWorkingSet::isFromCompactGalleryItem()
{
    return false;
}

void BlankWorkingSet::setIsFromCompactGalleryItem(bool value) { }

bool BlankWorkingSet::fromClone()
{
    return false;
}

COrvanFilePath BlankWorkingSet::UnManageFile(const CAtlString& token)
{
    return {};
}

void BlankWorkingSet::Create3DAnnotationsOnFileSources(
    const CAtlArray<COrvanFilePath>& files, CAnnotationArray& objects)
{
}

void BlankWorkingSet::AddDeepLevelSubFoldersAndFiles(const CAtlString& folder, const CAtlString& subfolder,
    CAtlArray<CAtlString>& subfolders, CAtlArray<COrvanFilePath>& files, bool copy)
{
}

COrvanFilePath BlankWorkingSet::CreateAbsoluteFilePathFromToken(const CAtlString& token)
{
    return {};
}

// False goes with an unwritten path here, so only the return value tells the caller that nothing
// was found.
bool BlankWorkingSet::Query3DResourceFileByToken(const CAtlString& token, COrvanFilePath& path)
{
    return false;
}

bool BlankWorkingSet::isImageCompressible(const COrvanFilePath& path)
{
    return false;
}

void BlankWorkingSet::FlushFilesIfRequired() { }

// Leaves the three output arrays as passed in; a caller that starts with empty arrays sees no used
// files or folders.
void BlankWorkingSet::CalculateUsedFiles(const boost::shared_ptr<IPageListModel>& pageList,
    CAtlArray<COrvanFilePath>& files, CAtlArray<COrvanDirectoryPath>& folders,
    CAtlArray<COrvanDirectoryPath>& folders3D)
{
}

void BlankWorkingSet::CalculateNon3DUsedFiles(const boost::shared_ptr<IPageListModel>& pageList,
    CAtlArray<COrvanFilePath>& files, CAtlArray<COrvanDirectoryPath>& folders)
{
}

} // namespace mosaiq::test
