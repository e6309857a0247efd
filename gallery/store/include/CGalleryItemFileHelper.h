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
#include "COrvanFilePath.h"
#include "WinTypes.h"
#include "eGalleryItemType.h"

#include <boost/shared_ptr.hpp>
#include <string>

class TiXmlDocument;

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

    CGalleryItemFileHelper() = delete;
};
