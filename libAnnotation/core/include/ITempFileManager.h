#pragma once

// The lesson's working set as page objects and the lesson library see it:
// tokens name files kept in the document's working folder. The working set
// itself lives in the lesson library, which implements this; its types are
// only declared here, so the page-object core needs nothing of it.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "CComPtr.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "Guid.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>

class CAnnotationArray;
class CTemplateInfo;
class GXBitmap;
class GXBrushConfigure;
class GXImage;
class IAnnotation4Base;
class IPageListModel;
class TiXmlElement;
namespace Voxtal {
class XmlDocument;
} // namespace Voxtal

class ITempFileManager {
public:
    // Work without a user (thumbnails, conversions): Flash objects made for
    // this working set show no player message and do not fail without one.
    bool m_bQuietFlashCheck = false;

    virtual ~ITempFileManager() = default;
    // The file or folder a token names; an empty path for an unknown token.
    virtual COrvanFilePath GetPathNameForToken(const CAtlString& token) = 0;
    // Copies the file in under a name derived from baseName and hands back
    // its token.
    virtual HRESULT CopyFileToWorkingSet(
        const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token)
        = 0;
    // The decoded picture and its 80 x 60 thumbnail; empty for an unknown
    // token or a file that is no picture.
    virtual boost::shared_ptr<GXImage> GetImage(const CAtlString& token) = 0;
    virtual boost::shared_ptr<GXBitmap> GetThumbnail(const CAtlString& token) = 0;
    // Frames of an animated picture; 0 for an unknown token.
    virtual unsigned GetNumberOfFrames(const CAtlString& token, _GUID* dimension) = 0;
    virtual long GetFrameDelay(const CAtlString& token, long frame) = 0;
    // Bytes of the files lying directly in the working folder.
    virtual uint32_t GetSizeOfWorkingSet() = 0;
    virtual HRESULT CreateSWFToWrapFLVVideo(const CAtlString& videoToken, COrvanFilePath& playerFile,
        CAtlString& properties, const CAtlString& givenProperties)
        = 0;
    virtual HRESULT CreateFlashPanel(const CAtlString& name, COrvanFilePath& path) = 0;
    // The staging area, "scratch", where outside files wait to be imported.
    virtual COrvanDirectoryPath GetStagingAreaPath() const = 0;
    virtual void CreateAnnotationsOnFilesInStagingArea(
        const CAtlArray<COrvanFilePath>& stagedFiles, CAnnotationArray& objects)
        = 0;
    virtual void CreatePagesOnFilesInStagingArea(const CAtlArray<COrvanFilePath>& stagedFiles,
        CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages, CAtlArray<CAtlString>& groupNames,
        CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>>& groupPages, bool keepCopy)
        = 0;
    virtual void CreateAnnotationsOnFiles(const CAtlArray<COrvanFilePath>& files, CAnnotationArray& objects)
        = 0;
    // As CopyFileToWorkingSet, moving the file instead.
    virtual HRESULT MoveStagingAreaFileToWorkingSet(
        const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token)
        = 0;
    virtual HRESULT LoadAnnotationsFromPrivateClipboardFormat(
        TiXmlElement* element, CAnnotationArray& objects)
        = 0;
    virtual HRESULT LoadPageFromPrivateClipboardFormat(
        TiXmlElement* element, boost::shared_ptr<CTemplateInfo>* page)
        = 0;
    virtual COrvanDirectoryPath GetImagesDirectoryPath() const = 0;
    virtual void CreateBrushOnFileInStagingArea(const COrvanFilePath& picture, GXBrushConfigure& brush) = 0;
    virtual void CreateThemePagesOnFilesInStagingArea(
        COrvanFilePath file, CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages)
        = 0;
    virtual CComPtr<IAnnotation4Base> HandleStagingAreaDownloadPreview(const COrvanFilePath& picture) = 0;
    virtual HRESULT HandleStagingAreaDownloadContent(
        const COrvanFilePath& content, const COrvanFilePath& metadataFile, IAnnotation4Base** object)
        = 0;
    virtual bool IsLearningObject(const COrvanFilePath& file, CAtlString& title) = 0;
    virtual CComPtr<IAnnotation4Base> HandleStagingAreaLearningObject(
        const COrvanFilePath& stagedPackage, const CAtlString& title)
        = 0;
    virtual HRESULT UnpackLearningObject(const COrvanFilePath& package, CAtlArray<CAtlString>& uris) = 0;
    virtual HRESULT InsertAssessmentXml(
        const boost::shared_ptr<Voxtal::XmlDocument>& document, const CAtlString& kind, CAtlString& token)
        = 0;
    // Flags of the import running now.
    virtual bool hadRdf() = 0;
    virtual void setHadRdf(bool value) = 0;
    virtual bool isFromCompactGalleryItem() = 0;
    virtual void setIsFromCompactGalleryItem(bool value) = 0;
    virtual bool fromClone() = 0;
    virtual HRESULT CopyFileToWorkingSetEx(
        const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token)
    {
        return CopyFileToWorkingSet(source, baseName, token);
    }
    // Forgets the file (it stays on disk) and returns its path.
    virtual COrvanFilePath UnManageFile(const CAtlString& token) = 0;
    // Copies the folder of the Flash movie the token names under a new
    // name, for an object of its own; false, and nothing made, where the
    // token names no movie folder of this working set.
    virtual bool CopyMovieFolder(const CAtlString& token, CAtlString& copied) { return false; }
    virtual void Create3DAnnotationsOnFileSources(
        const CAtlArray<COrvanFilePath>& files, CAnnotationArray& objects)
        = 0;
    virtual void AddDeepLevelSubFoldersAndFiles(const CAtlString& folder, const CAtlString& subfolder,
        CAtlArray<CAtlString>& subfolders, CAtlArray<COrvanFilePath>& files, bool copy)
        = 0;
    // The working folder, "/" and the token, whether or not the file exists.
    virtual COrvanFilePath CreateAbsoluteFilePathFromToken(const CAtlString& token) = 0;
    virtual bool Query3DResourceFileByToken(const CAtlString& token, COrvanFilePath& path) = 0;
    virtual bool isImageCompressible(const COrvanFilePath& path) = 0;
    // Drops decoded pictures that were not used for a while.
    virtual void FlushFilesIfRequired() = 0;
    // The files, folders and 3-D folders a save must write.
    virtual void CalculateUsedFiles(const boost::shared_ptr<IPageListModel>& pageList,
        CAtlArray<COrvanFilePath>& files, CAtlArray<COrvanDirectoryPath>& folders,
        CAtlArray<COrvanDirectoryPath>& folders3D)
        = 0;
    virtual void CalculateNon3DUsedFiles(const boost::shared_ptr<IPageListModel>& pageList,
        CAtlArray<COrvanFilePath>& files, CAtlArray<COrvanDirectoryPath>& folders)
        = 0;
};
