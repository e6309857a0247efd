#pragma once

// Reading ".galleryitem" packages: zip archives holding one object, page or
// theme with its resources, an IMS content-packaging manifest
// ("imsmanifest.xml") and LOM metadata ("metadata.xml") whose "lom:format"
// text is the item's format string:
//
//     application/x-orvanco-galleryitem;x-original-type=image/png;...
//
// Static members only. Packages come from outside: entries are read into
// memory only up to the caps below, and every XML parse holds the TinyXML
// parse guard, so any thread may call these at the same time.

#include "CAtlArray.h"
#include "CAtlMap.h"
#include "CAtlString.h"
#include "CAtlStringA.h"
#include "CComPtr.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "WinTypes.h"
#include "eGalleryItemType.h"

#include <boost/shared_ptr.hpp>
#include <string>

class CAnnotationArray;
class GXBrushConfigure;
class GXImage;
class IAnnotation4Base;
class IORVANXMLWriter;
class ITempFileManager;
class TiXmlDocument;
using COrvanFilePathArray = CAtlArray<COrvanFilePath>;

class CGalleryItemFileHelper {
public:
    // Largest "metadata.xml" that GetGalleryItemType(package) and
    // GetDocumentForInternalXMLFile read; real ones are a few KiB.
    static constexpr unsigned long MaxMetadataSize = 4ul << 20;
    // Largest entry that GetDocumentForInternalXMLFile reads (drawn pages
    // and ink can be large, but never this large).
    static constexpr unsigned long MaxXmlEntrySize = 64ul << 20;
    // Largest "preview.png" read or extracted, declared or inflated: what a
    // 4096 x 4096 RGBA picture can take stored without compression (its
    // rows with their filter bytes, plus room for chunks and zlib blocks).
    // Previews are shown as 68 x 68 thumbnails.
    static constexpr unsigned long MaxPreviewSize = 4096ul * (4096 * 4 + 1) + (1ul << 20);

    // The type of a format string: the first marker found after the base
    // type decides. Null, or text without the base type, gives none.
    static eGalleryItemType GetGalleryItemType(const wchar_t* format);
    // The type of a package by a scan of the raw bytes of its "metadata.xml"
    // (no XML parse); unlike the string form it recognises tables. None when
    // the package or the entry cannot be read or the entry is too large.
    static eGalleryItemType GetGalleryItemType(const COrvanFilePath& package);

    // Whether the text holds the parameter anywhere, case-sensitively.
    static bool HasSoundInAnnotation(CAtlString format);
    static bool HasLinkInAnnotation(CAtlString format);

    // Reads an extracted manifest. Every output is appended to; on false
    // (the file does not parse or has no root element) none is touched.
    //  pages: the "href" of each file of the "pages" resource;
    //  attachments, attachmentDescriptions: "href" and description of each
    //      file of the "attachments" resource, index for index;
    //  groupTitles: the title of each item of the "pagegroups" organization;
    //  groupPages: per group resource (matched in item order), its files;
    //  themeIdentifiers: the theme dependency of each group resource, then
    //      of the "pages" resource (empty when there is none);
    //  pageThemes: page "href" to its theme, from the group resources;
    //  fileSource: the version text of the software that wrote the package,
    //      unchanged when the manifest has none.
    static bool ParseManifestXml(const COrvanFilePath& manifest, CAtlArray<CAtlString>& pages,
        CAtlArray<CAtlString>& attachments, CAtlArray<CAtlString>& attachmentDescriptions,
        CAtlArray<CAtlString>& groupTitles, CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>>& groupPages,
        CAtlArray<CAtlString>& themeIdentifiers, CAtlMap<CAtlString, CAtlString>& pageThemes,
        CAtlString& fileSource);

    // Parses the package's entry (name matched ignoring case) into the
    // caller's document, white space kept. E_FAIL when the entry cannot be
    // read or is larger than its cap (MaxMetadataSize for "metadata.xml",
    // else MaxXmlEntrySize), E_INVALIDARG when it does not parse or the
    // document is null.
    static HRESULT GetDocumentForInternalXMLFile(const COrvanFilePath& package, const CAtlString& entry,
        const boost::shared_ptr<TiXmlDocument>& document);

    // Extracts the package's "preview.png" into a new file of the private
    // temporary folder ("svkdroppreviewimage*.png") and returns its path,
    // which then belongs to the caller; an empty path when the package has
    // no such entry, cannot be read or its preview is larger than
    // MaxPreviewSize (nothing is left behind then).
    static COrvanFilePath GetPreviewFileFromGalleryItemFile(const COrvanFilePath& package);
    // The package's "preview.png" read into memory, for decoding without a
    // file; false, and data empty, in the cases above.
    static bool GetPreviewDataFromGalleryItemFile(const COrvanFilePath& package, std::string& data);

    // Everything below is defined by the gallery item library
    // (gallery_items), which knows page objects; the store never calls it.

    // The format string of a page object (not null).
    static CAtlString GetAnnotationFormat(IAnnotation4Base* annotation);

    // The preview as a picture; with fitToPage scaled to the page's display
    // size (read from the start of "page0.svg") plus 26 on each side, times
    // scale. Empty when the package has no preview.
    static boost::shared_ptr<GXImage> GetPreviewImageFromGalleryItemFile(
        const COrvanFilePath& package, bool fitToPage, float scale);

    // Content of an item of the matching type; E_INVALIDARG for a package
    // of another type or whose page does not hold the expected objects.
    static HRESULT ExtractInkFromFile(const COrvanFilePath& package, CAnnotationArray& objects);
    static HRESULT ExtractTextFromFile(const COrvanFilePath& package, CAtlString& text);
    static HRESULT ExtractFontFromFile(const COrvanFilePath& package, CAtlString& html);
    // The picture, Flash video or Flash file of the item as a working-set file.
    static HRESULT ExtractImageFromFile(
        const COrvanFilePath& package, COrvanFilePath& file, ITempFileManager* workingSet);
    static HRESULT ExtractFLVFromFile(
        const COrvanFilePath& package, COrvanFilePath& file, ITempFileManager* workingSet);
    static HRESULT ExtractSWFFromFile(
        const COrvanFilePath& package, COrvanFilePath& file, ITempFileManager* workingSet);
    // The first sound of the package copied into the working set; S_OK and
    // token untouched when there is none.
    static HRESULT ExtractSoundFromFile(const COrvanFilePath& package, CAtlString& token,
        const boost::shared_ptr<ITempFileManager>& workingSet);

    // Lists what the object needs (appended to the lists as the page-object
    // library gives them) and copies pictures, sounds, attachments, HTML
    // folders and object metadata into the package folder. Names that are
    // empty, absolute or climb with ".." are not copied, and nothing is
    // written outside the folder.
    static HRESULT ExtractDependentFilesToFolder(IAnnotation4Base* object, const COrvanDirectoryPath& folder,
        COrvanFilePathArray& pictures, COrvanFilePathArray& sounds, COrvanFilePathArray& flash,
        COrvanFilePathArray& videos, COrvanFilePathArray& attachments, COrvanFilePathArray& models3D,
        COrvanFilePathArray& htmlFolders, COrvanFilePathArray& objectMetadata);

    // Writing packages.
    static void SetClientSoftwareVersionInfo(const CAtlStringA& version);
    // The IMS manifest, published only when written in full: false when the
    // file cannot be created or completed, and the old manifest then stays.
    // Pages must not be empty (the base of relative references is the first
    // page's folder).
    static bool WriteManifestXml(const COrvanFilePath& manifest, const CAtlArray<COrvanFilePath>& pages,
        const CAtlArray<COrvanFilePath>& pictures, const CAtlArray<COrvanFilePath>& sounds,
        const CAtlArray<CAtlString>& attachments, const CAtlArray<CAtlString>& attachmentDescriptions,
        const CAtlArray<COrvanFilePath>& flash, const CAtlArray<COrvanFilePath>& videos,
        const CAtlArray<COrvanFilePath>& objectMetadata, const CAtlArray<COrvanFilePath>& brushes,
        const CAtlArray<COrvanFilePath>& models3D, const CAtlArray<COrvanFilePath>& htmlFolders,
        const CAtlMap<CAtlString, CAtlString>& groupThemes, const CAtlMap<CAtlString, CAtlString>& pageThemes,
        const CAtlArray<CAtlString>& groupIdentifiers, const CAtlArray<CAtlString>& groupTitles,
        const CAtlArray<boost::shared_ptr<CAtlArray<COrvanFilePath>>>& groupPages);
    // The same with references relative to base, so that a list without
    // pages (a lesson whose last page is going) still has a base.
    static bool WriteManifestXml(const COrvanFilePath& manifest, const COrvanDirectoryPath& base,
        const CAtlArray<COrvanFilePath>& pages, const CAtlArray<COrvanFilePath>& pictures,
        const CAtlArray<COrvanFilePath>& sounds, const CAtlArray<CAtlString>& attachments,
        const CAtlArray<CAtlString>& attachmentDescriptions, const CAtlArray<COrvanFilePath>& flash,
        const CAtlArray<COrvanFilePath>& videos, const CAtlArray<COrvanFilePath>& objectMetadata,
        const CAtlArray<COrvanFilePath>& brushes, const CAtlArray<COrvanFilePath>& models3D,
        const CAtlArray<COrvanFilePath>& htmlFolders, const CAtlMap<CAtlString, CAtlString>& groupThemes,
        const CAtlMap<CAtlString, CAtlString>& pageThemes, const CAtlArray<CAtlString>& groupIdentifiers,
        const CAtlArray<CAtlString>& groupTitles,
        const CAtlArray<boost::shared_ptr<CAtlArray<COrvanFilePath>>>& groupPages);
    // LOM metadata into a writer (the first failed element is returned) or
    // a new file (S_OK also when the file cannot be created).
    static HRESULT WriteMetadataXml(CComPtr<IORVANXMLWriter>& writer, const CAtlString& format,
        const CAtlString& title, const CAtlString& description, const CAtlString& version,
        const CAtlArray<CAtlString>& keywords);
    static HRESULT WriteMetadataXml(const COrvanFilePath& file, const CAtlString& format,
        const CAtlString& title, const CAtlString& description, const CAtlString& version,
        const CAtlArray<CAtlString>& keywords);
    static HRESULT WriteMetadataXml(
        const COrvanFilePath& file, const CAtlString& format, const CAtlString& title);
    static boost::shared_ptr<TiXmlDocument> NewScrivletMetadataXml();
    // The document must have a root element.
    static void UpdateMetadataRequirements(
        boost::shared_ptr<TiXmlDocument>& document, bool hasResponseContent);

    // Packages of a page (template form, or compact: page and files only)
    // and of one object. The target is replaced only by a complete package.
    static HRESULT SavePageToGalleryItemFile(const COrvanFilePath& target, const CAtlStringA& pageSvg,
        CAnnotationArray& objects, const boost::shared_ptr<GXImage>& preview,
        const GXBrushConfigure& background, COrvanDirectoryPath* workFolder);
    static HRESULT SavePageToCompactGalleryItemFile(const COrvanFilePath& target, const CAtlStringA& pageSvg,
        CAnnotationArray& objects, const boost::shared_ptr<GXImage>& preview,
        const GXBrushConfigure& background, COrvanDirectoryPath* workFolder);
    static HRESULT SaveAnnotationToGalleryItemFile(IAnnotation4Base* object, const COrvanFilePath& target);

    CGalleryItemFileHelper() = delete;

private:
    // The version text of the client software, written into every manifest
    // when not empty. Set before the first save.
    static CAtlStringA m_csSoftwareVersionInfo;
};
