#pragma once

// Stages, converts and inserts outside files, clipboard data and gallery
// items into a lesson. One converter serves one insertion: it copies the
// files into a staging folder, converts what needs converting, hands out the
// page objects or pages made of them, and removes what it staged when it
// goes.

#include "CAnnotationArray.h"
#include "CSize.h"
#include "LessonDeclarations.h"
#include "POINTER_ID.h"

#include <boost/shared_ptr.hpp>
#include <map>
#include <memory>

class CDocumentGalleryDownload;
class GalleryScratchFolder;
class CPoint;
class GXImage;
class GXBrushConfigure;
class IAnnotationDownloadHelper;
class ICrossPlatformClipboard;
struct MarketplaceDownloadSpecifier;

// Whether the outside converter turns a file of the lower-case extension
// into something a lesson holds.
bool NeedsConversion(const CAtlString& lowerCaseExtension);

class CExternalDataConverter {
public:
    // Win32's invalid-handle code: a question offered to a question page.
    static constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);

    // The flag is stored only; the masks say which sound and video formats
    // the outside converter may convert (bit 16 ".aif"/".aiff", 17 ".wav",
    // 18 ".wma"; 22 ".asf" to 27 ".wmv").
    CExternalDataConverter(bool flag, unsigned soundMask, unsigned videoMask);
    // Removes what this converter put in the staging folder (staged files
    // and the gallery items it packed), its packing folder, and the staging
    // folder when it made it; anything else there stays.
    ~CExternalDataConverter();

    CExternalDataConverter(const CExternalDataConverter&) = delete;
    CExternalDataConverter& operator=(const CExternalDataConverter&) = delete;

    HRESULT InitializeToTempFileManager(const boost::shared_ptr<ITempFileManager>& workingSet,
        CAtlArray<COrvanFilePath>& files, IFileConverter* converter, ICommandUiDelegate* commandUi,
        CAtlArray<CComPtr<IAnnotation4Base>>& pictureObjects);
    HRESULT InitializeToFiles(CAtlArray<COrvanFilePath>& files, const COrvanDirectoryPath& folder,
        IFileConverter* converter, const boost::shared_ptr<GXImage>& soundPicture);
    // Clipboard readings: the first format present decides (own objects,
    // the host's formats, positioned files, files); the clipboard is used
    // only while the call runs.
    int InitializeToFolder(const COrvanDirectoryPath& folder, ICrossPlatformClipboard* clipboard,
        IFileConverter* converter, const boost::shared_ptr<GXImage>& soundPicture,
        ICommandUiDelegate* commandUi, CAtlArray<CComPtr<IAnnotation4Base>>& pictureObjects);
    HRESULT InitializeToTempFileManager(const boost::shared_ptr<ITempFileManager>& workingSet,
        ICrossPlatformClipboard* clipboard, IFileConverter* converter, ICommandUiDelegate* commandUi,
        CAtlArray<CComPtr<IAnnotation4Base>>& pictureObjects);
    HRESULT InitializeToTempFileManagerForMultiTabs(const boost::shared_ptr<ITempFileManager>& workingSet,
        ICrossPlatformClipboard* clipboard, IFileConverter* converter);
    int PreProcessClipboard(ICrossPlatformClipboard* clipboard);
    // The objects go onto the page at pageIndex of group (the whole lesson
    // for an empty group); staged lessons and page items become pages there.
    // The caller opens the undo command. The ninth argument is not read.
    HRESULT AddExternalDataToPage(PointF point, const boost::shared_ptr<IScrivletDocument>& document,
        int pageIndex, bool centre, bool keepInView, CAtlArray<ANNOTATION_ID>& ids, CAtlString group,
        bool keepCopy, bool, bool newIdentifiers, bool useZoom);
    // The same with pageIndex counted in the whole lesson; the objects put on
    // the page are handed back and their identifiers before and after kept.
    HRESULT AddExternalDataToPage(PointF point, const boost::shared_ptr<IScrivletDocument>& document,
        int pageIndex, bool centre, bool keepInView, CAtlArray<ANNOTATION_ID>& ids, CAnnotationArray& placed,
        bool keepCopy, bool, bool newIdentifiers, bool useZoom);
    // Both record everything as one undo command of the type.
    HRESULT AddExternalDataToSidePageSorter(tagUNDOREDOTYPE undoType, PointF point,
        const boost::shared_ptr<IScrivletDocument>& document, tagGROUPID group, int index, bool keepCopy,
        bool secondFlag);
    HRESULT AddExternalDataToGroupView(tagUNDOREDOTYPE undoType,
        const boost::shared_ptr<IScrivletDocument>& document, tagGROUPID group, int index, bool keepCopy,
        bool secondFlag);
    // Pages of the staged files and the given descriptions at index of
    // group; true when pages were added or a page changed. The last
    // argument is not read.
    bool AddPagesAndGroupsToDocument(const boost::shared_ptr<IScrivletDocument>& document,
        const tagGROUPID& group, int index, CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages, bool keepCopy,
        bool secondFlag, bool);
    bool AddPagesAtTheGroupEnd(const boost::shared_ptr<IScrivletDocument>& document, const tagGROUPID& group,
        int index, CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages, bool keepCopy, bool secondFlag);
    bool AddPages(const boost::shared_ptr<IScrivletDocument>& document, int index, CAtlString group,
        bool keepCopy, bool secondFlag);
    // Staged ".gallery" collections go into the user's own content.
    void AddGalleryFilesToGallery();

    // Packs one outside file into a gallery item; the source goes only when
    // moving and after the item was written. E_FAIL when it was not.
    int ConvertToOrvanGalleryFile(const COrvanDirectoryPath& folder, const COrvanFilePath& source,
        const COrvanFilePath& galleryItem, bool copy);
    // One item per prepared object, page description and staged file,
    // appended; E_FAIL at the first sound or video file. The items are made
    // in the staging folder and go with the converter; files are packed in
    // a private folder of the converter's own.
    HRESULT GetGalleryFiles(CAtlArray<COrvanFilePath>& galleryItems);

    // Gallery-item downloads placed in a lesson. The download objects handed
    // to PerformGalleryDownload belong to the registry afterwards, or are
    // destroyed by it. It holds the registry lock throughout, so that the
    // running download it finds cannot end before its placeholder is tagged.
    static void HandleDragForDownload(
        const boost::shared_ptr<IScrivletDocument>& document, const CAtlString& link);
    CComPtr<IAnnotation4Base> PerformGalleryDownload(const boost::shared_ptr<IScrivletDocument>& document,
        const MarketplaceDownloadSpecifier& spec, CDocumentGalleryDownload* preview,
        CDocumentGalleryDownload* content, IFileConverter* converter, CPoint point, bool createPlaceholder,
        IAnnotationDownloadHelper* helper);
    bool HandleFileDownload(const boost::shared_ptr<IScrivletDocument>& document, const CPoint& point,
        ICrossPlatformClipboard* clipboard, IFileConverter* converter, IAnnotationDownloadHelper* helper);
    bool HandleFileDownload(const boost::shared_ptr<IScrivletDocument>& document, const CPoint& point,
        CAtlArray<COrvanFilePath>& paths, IFileConverter* converter, IAnnotationDownloadHelper* helper);
    // Starts a cancelled download again for its placeholders. False when it
    // has no record or cannot start; the placeholders then keep their tag.
    bool RestartFileDownload(const boost::shared_ptr<IScrivletDocument>& document,
        CComPtr<IAnnotation4Base> placeholder, IFileConverter* converter, IAnnotationDownloadHelper* helper);
    bool HandleGalleryDownload(const boost::shared_ptr<IScrivletDocument>& document,
        ICrossPlatformClipboard* clipboard, IFileConverter* converter, void* data);
    // For a finished lesson download whose file is this converter's first
    // staged file: its placeholders become the file's object (or its pages
    // go in). E_FAIL when nothing usable came of the file, or when the page
    // it belongs on is gone (the staged file then stays).
    HRESULT ReplaceAnnotations(CDocumentGalleryDownload* download, CAtlArray<ANNOTATION_ID>& newIds);

    int isInitializedToFolder() const { return m_clipboardResult; }
    bool NeedToConvertFiles();
    bool IsSoundConvertible(const CAtlString& extension) const;
    bool IsVideoConvertible(const CAtlString& extension) const;
    HRESULT ConvertFilesThatNeedConversion(IFileConverter* converter);
    int ConvertFilesThatNeedImageCompression(
        ICommandUiDelegate* commandUi, CAtlArray<CComPtr<IAnnotation4Base>>& pictureObjects);
    bool is3DFileHandled(const COrvanFilePath& file) const;
    // The gallery-item format of the file and its packaging kind, 0 to 7.
    int GetFormatFromFile(const COrvanFilePath& file, CAtlString& format);
    HRESULT BuildBrush(GXBrushConfigure& brush);
    HRESULT GetAnnotations(CAnnotationArray& objects);
    // The objects placed at the point, kept within the page's 800 units.
    HRESULT GetAnnotations(PointF point, bool centre, RectF* bounds, CAnnotationArray& objects, float scale);
    void GetAnnTypes(CAtlArray<ANNOTATION_TYPE>& types);
    HRESULT GetPages(CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages, CAtlArray<CAtlString>& groupNames,
        CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>>& groupPageLists, bool keepCopy);
    void GetAnnIDBeforeConvert(CAtlArray<CAtlString>& identifiers);
    void GetAnnIDAfterConver(CAtlArray<CAtlString>& identifiers);
    void GetTagIDsOfAnns(std::map<CAtlString, CAtlString>& tags);
    void GetSrcFilePathOfOwnAnns(CAtlString& path);
    void GetSrcPageIDOfOwnAnns(CAtlString& pageID);
    bool isCollectionGalleryItem(const CAnnotationArray& objects);
    // Gives a compact item (page and files only) the metadata of a page
    // template; an item with metadata stays as it is. E_FAIL when the item
    // could not be completed (missing, no zip); it is then unchanged. The
    // folder is not written: the metadata is made in a private folder.
    HRESULT ReconstructCompactGalleryItem(
        const COrvanFilePath& galleryItem, const COrvanDirectoryPath& folder);

    const CAtlArray<COrvanFilePath>& GetStagedFiles() const { return m_stagedFiles; }
    COrvanDirectoryPath GetStagingFolder() const { return m_stagingFolder; }
    bool ArePositionsKept() const { return m_positionsKept; }
    POINTER_ID GetPointer() const { return m_pointer; }

private:
    // The failure of a clipboard reading that prepared nothing; else S_OK.
    HRESULT UnreadClipboard() const;
    // Makes the staging folder, remembering whether it was this converter's.
    void UseStagingFolder(const COrvanDirectoryPath& folder);
    // A free name in the staging folder.
    COrvanFilePath ClaimStagedName(const CAtlString& baseName, const CAtlString& extension);
    bool Stage(const COrvanFilePath& source, const COrvanFilePath& target);
    void DropMovedFiles();
    // Objects for each file the positioned-files XML names, at its x and y.
    void AddPositionedFiles(TiXmlElement* root);
    void MoveToOrigin(bool withChildren);
    // Download placeholders among the objects.
    void HandleDownloadAnnotationInsertion(
        CAnnotationArray& objects, const boost::shared_ptr<IScrivletDocument>& document);

    boost::shared_ptr<ITempFileManager> m_workingSet;
    CAtlArray<COrvanFilePath> m_stagedFiles;
    COrvanDirectoryPath m_stagingFolder;
    CAnnotationArray m_objects;
    CAtlString m_sourceFilePath;
    CAtlString m_sourcePageID;
    std::map<CAtlString, CAtlString> m_tags;
    bool m_positionsKept = false;
    boost::shared_ptr<GXImage> m_soundPicture;
    int m_clipboardResult = 1;
    POINTER_ID m_pointer;
    CAtlArray<boost::shared_ptr<CTemplateInfo>> m_pages;
    bool m_flag = false;
    unsigned m_soundMask = 0;
    unsigned m_videoMask = 0;
    CAtlArray<CAtlString> m_idsBefore;
    CAtlArray<CAtlString> m_idsAfter;
    bool m_has3DFiles = false;
    CAtlArray<COrvanFilePath> m_3DFiles;
    // Whether the staging folder was made here: only then does it go.
    bool m_madeStagingFolder = false;
    // The gallery items GetGalleryFiles wrote into the staging folder.
    CAtlArray<COrvanFilePath> m_packedItems;
    // Made at the first file packed; it goes with the converter.
    std::unique_ptr<GalleryScratchFolder> m_packingFolder;
};

// Pages in order at index of group; the first added one is current.
void loadPagesFromOldScrivletDocument(const boost::shared_ptr<IScrivletDocument>& document,
    const CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages, int index, const tagGROUPID& group,
    bool keepCopy, bool secondFlag);
// New groups after all others, one per name with its pages; a lesson of a
// single empty page loses that page's group. Groups are read only while a
// page list remains, and pages only while descriptions remain.
void loadPagesAndGroupsFromScrivletDocument(const boost::shared_ptr<IScrivletDocument>& document,
    const CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages, const CAtlArray<CAtlString>& groupNames,
    const CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>>& groupPageLists, bool keepCopy);
// One page per object, scaled down to the page width when wider.
bool ConvertAnnotationsToTemplates(const boost::shared_ptr<ITempFileManager>& workingSet,
    const CAnnotationArray& objects, CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages);

// The page and preview of a gallery item holding one object, Flash movie or
// picture.
void WriteAnnotationSvgAndThumbnail(
    IAnnotation4Base* object, const COrvanFilePath& thumbnail, const COrvanFilePath& page);
void WriteFlashSVGAndThumbnail(
    CSize size, const CAtlStringA& href, const COrvanFilePath& thumbnail, const COrvanFilePath& page);
void WriteImageSvgAndThumbnail(const boost::shared_ptr<GXImage>& image, CAtlStringA href,
    const COrvanFilePath& thumbnail, const COrvanFilePath& page, const CAtlString& soundToken);
