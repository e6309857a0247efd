/*
 * Works out what kind of gallery item a format text or a package holds, and reads manifest files
 * and the XML entries of packages. Both GetGalleryItemType overloads end in ClassifyFormatBytes,
 * which scans raw bytes against the ordered kMarkers table. ParseManifestXml first collects group
 * references from the organizations, then matches the resources to them. Blocks from CZipHelper
 * are owned by FreeOnExit, so early returns release them.
 */
#include "CGalleryItemFileHelper.h"
#include "CXMLElementReader.h"
#include "CZipHelper.h"
#include "PathNameFunctions.h"
#include "TiXmlHelper.h"

#include <cstdlib>
#include <cstring>
#include <tinyxml.h>

namespace {

// Descriptions handed to the attribute reads of the manifest, for load
// logging.
const CAtlString XMLDescriptionPageLink(L"href parameter, provides the path of the pages of scrivlet file.");
const CAtlString XMLDescriptionTheme(
    L"orvanscrivlet:theme parameter provides the information of theme applied to the page.");
const CAtlString XMLDescriptionAttachmentLink(
    L"href parameter, provides the path to attachment file of an annotation.");
const CAtlString XMLDescriptionAttachedFile(
    L"orvanscrivlet:description parameter provides the description of an attached file.");
const CAtlString XMLDescriptionID(L"id attribute, used to check value is pagegroups or not");
const CAtlString XMLDescriptionIdentifierRef(
    L"identifierref parameter, used to get the page group identifiers and add them in an array.");
const CAtlString XMLDescriptionThemeIdentifier(
    L"identifierref parameter, used to get the group theme identifiers and add them in an array.");
const CAtlString XMLDescriptionIdentifier(L"identifier parameter, used to get the resource identifier. Valid "
                                          L"values are 'pages','attachments' etc.");

// Text without this base type is classed as none, whatever markers it holds.
const char kBaseType[] = "application/x-orvanco-galleryitem";

// Finds the whole marker within the first length bytes, from position on,
// and moves position just past it. Never reads at or beyond length, so the
// text need not be terminated.
bool _IsPageStringSearchHelper(
    const char* text, unsigned long& position, unsigned long length, const char* marker)
{
    if (!text || position >= length)
        return false;
    const size_t markerLength = std::strlen(marker);
    // memmem takes explicit lengths, so a marker cut off by the end of the range is no match, and
    // a zero byte inside the text does not stop the search.
    const void* hit = memmem(text + position, length - position, marker, markerLength);
    if (!hit)
        return false;
    // Searching "ab;x" for ";x" from 0 hits at 2 and leaves position at 4; a failed search leaves
    // position alone.
    position = static_cast<unsigned long>(static_cast<const char*>(hit) - text + markerLength);
    return true;
}

struct Marker {
    const char* text;
    const char* alsoNeeded; // a second marker that must be present too, or null
    eGalleryItemType type;
};

// Tested in this order; the first found decides. The table marker is only
// tested on package files, between text and ink.
const Marker kMarkers[] = {
    { ";x-orvanco-scrivlet-page=background", nullptr, eGalleryItemTypeBackground },
    { ";x-orvanco-scrivlet-page=template", nullptr, eGalleryItemTypeTemplate },
    { ";x-orvanco-scrivlet-page=theme", nullptr, eGalleryItemTypeTheme },
    { ";x-orvanco-scrivlet-text=yes", nullptr, eGalleryItemTypeText },
    { ";x-orvanco-scrivlet-table=yes", nullptr, eGalleryItemTypeTable },
    { ";x-orvanco-scrivlet-ink=yes", nullptr, eGalleryItemTypeInk },
    { ";x-original-type=image/", nullptr, eGalleryItemTypeImage },
    { ";x-original-type=math", nullptr, eGalleryItemTypeMath },
    { "application/x-shockwave-flash", nullptr, eGalleryItemTypeFlash },
    { "flv-application/octet-stream", nullptr, eGalleryItemTypeFlashVideo },
    { "x-original-type=3DObject", nullptr, eGalleryItemType3DObject },
    { ";x-orvanco-scrivlet-sound=yes", ";x-original-type=audio/mp3", eGalleryItemTypeSound },
};

// Row order in kMarkers decides, not order in the text: the base type followed by
// ";x-orvanco-scrivlet-ink=yes;x-orvanco-scrivlet-text=yes" gives text. There afterBase is 33, the
// length of the base type.
eGalleryItemType ClassifyFormatBytes(const char* text, unsigned long length, bool withTable)
{
    unsigned long afterBase = 0;
    if (!_IsPageStringSearchHelper(text, afterBase, length, kBaseType))
        return eGalleryItemTypeNone;
    // Every marker is looked for after the base type only.
    for (const Marker& marker : kMarkers) {
        // Format strings skip this row, so one whose sole marker is the table one gives none,
        // while the same bytes in a package give table.
        if (marker.type == eGalleryItemTypeTable && !withTable)
            continue;
        unsigned long position = afterBase;
        if (!_IsPageStringSearchHelper(text, position, length, marker.text))
            continue;
        // The first search moved position past its marker; starting again lets the two sound
        // markers stand in either order.
        position = afterBase;
        if (marker.alsoNeeded && !_IsPageStringSearchHelper(text, position, length, marker.alsoNeeded))
            continue;
        return marker.type;
    }
    return eGalleryItemTypeNone;
}

// A block from the zip utility, released on every way out.
struct FreeOnExit {
    void* block = nullptr;
    ~FreeOnExit() { std::free(block); }
};

// A fresh output per read: the reader leaves it untouched when the attribute
// is absent or empty, and both then read as the empty text.
CAtlString Attribute(TiXmlElement* element, const char* name, const CAtlString& description)
{
    CAtlString value;
    CXMLElementReader::GetTextAttributeFromNodeW(element, name, value, description);
    return value;
}

// For callers that must skip an element when the read fails; Attribute drops that result and hands
// back empty text.
bool HasAttribute(TiXmlElement* element, const char* name, CAtlString& value, const CAtlString& description)
{
    return SUCCEEDED(CXMLElementReader::GetTextAttributeFromNodeW(element, name, value, description));
}

CAtlString DependencyOf(TiXmlElement* resource)
{
    return Attribute(
        resource->FirstChildElement("dependency"), "identifierref", XMLDescriptionThemeIdentifier);
}

} // namespace

eGalleryItemType CGalleryItemFileHelper::GetGalleryItemType(const wchar_t* format)
{
    if (!format)
        return eGalleryItemTypeNone;
    // The markers are plain ASCII, so they can be matched byte by byte in the UTF-8 form.
    const CAtlStringA text = MakeUTF8StringFromUnicodeString(CAtlString(format));
    return ClassifyFormatBytes(text.GetString(), static_cast<unsigned long>(text.GetLength()), false);
}

eGalleryItemType CGalleryItemFileHelper::GetGalleryItemType(const COrvanFilePath& package)
{
    FreeOnExit entry;
    unsigned long size = 0;
    // An entry that cannot be unzipped within the cap gives the same result as one without
    // markers.
    if (!CZipHelper::UnzipToMemory(package, L"metadata.xml", &entry.block, &size, MaxMetadataSize))
        return eGalleryItemTypeNone;
    // The whole entry, not just "lom:format": the scan needs no parse.
    return ClassifyFormatBytes(static_cast<const char*>(entry.block), size, true);
}

// Accepts the marker anywhere, without the base type or the audio/mp3 marker that
// ClassifyFormatBytes asks for. Find gives -1 when it is absent, so a hit at 0 counts.
bool CGalleryItemFileHelper::HasSoundInAnnotation(CAtlString format)
{
    return format.Find(L"x-orvanco-scrivlet-sound=yes") >= 0;
}

bool CGalleryItemFileHelper::HasLinkInAnnotation(CAtlString format)
{
    return format.Find(L"x-orvanco-scrivlet-link=") >= 0;
}

// The arrays and pageThemes are added to without being cleared, so entries already there stay.
// False means the document could not be loaded or has no root; a manifest without organizations or
// resources still gives true.
bool CGalleryItemFileHelper::ParseManifestXml(const COrvanFilePath& manifest, CAtlArray<CAtlString>& pages,
    CAtlArray<CAtlString>& attachments, CAtlArray<CAtlString>& attachmentDescriptions,
    CAtlArray<CAtlString>& groupTitles, CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>>& groupPages,
    CAtlArray<CAtlString>& themeIdentifiers, CAtlMap<CAtlString, CAtlString>& pageThemes,
    CAtlString& fileSource)
{
    const boost::shared_ptr<TiXmlDocument> document(new TiXmlDocument);
    if (FAILED(TiXmlHelper::InitializeTiXmlDocumentFromFile(document, manifest)))
        return false;
    TiXmlElement* const root = document->RootElement();
    if (!root)
        return false;

    CXMLElementReader::GetTextAttributeFromNodeW(root, "orvanscrivlet:filesource", fileSource, CAtlString());

    // The group identifiers in item order; group resources must follow it.
    CAtlArray<CAtlString> groupReferences;
    if (TiXmlElement* const organizations = root->FirstChildElement("organizations")) {
        for (TiXmlElement* organization = organizations->FirstChildElement(); organization;
             organization = organization->NextSiblingElement()) {
            if (Attribute(organization, "id", XMLDescriptionID).CompareNoCase(L"pagegroups") != 0)
                continue;
            for (TiXmlElement* item = organization->FirstChildElement(); item;
                 item = item->NextSiblingElement()) {
                // Reference and title are both added even when empty, so groupReferences and
                // groupTitles keep the same length and indexes.
                groupReferences.Add(Attribute(item, "identifierref", XMLDescriptionIdentifierRef));
                CAtlString title;
                if (TiXmlElement* const titleElement = item->FirstChildElement("title"))
                    CXMLElementReader::GetElementValueW(titleElement, title);
                groupTitles.Add(title);
            }
        }
    }

    TiXmlElement* const resources = root->FirstChildElement("resources");
    if (!resources)
        return true;
    // Index of the next reference awaited. With references g1, g2 and resources g2, g1, the first
    // resource is compared with g1 and passed by; then g1 matches, and g2 gets no pages because it
    // came before its turn.
    size_t matchedGroups = 0;
    for (TiXmlElement* resource = resources->FirstChildElement(); resource;
         resource = resource->NextSiblingElement()) {
        const CAtlString identifier = Attribute(resource, "identifier", XMLDescriptionIdentifier);
        if (matchedGroups < groupReferences.GetCount() && identifier == groupReferences[matchedGroups]) {
            boost::shared_ptr<CAtlArray<CAtlString>> files(new CAtlArray<CAtlString>);
            for (TiXmlElement* file = resource->FirstChildElement(); file;
                 file = file->NextSiblingElement()) {
                CAtlString href;
                if (!HasAttribute(file, "href", href, XMLDescriptionPageLink))
                    continue;
                files->Add(href);
                CAtlString theme;
                // Themes are keyed by href, so a page listed twice with themes keeps the last one
                // read.
                if (HasAttribute(file, "orvanscrivlet:theme", theme, XMLDescriptionTheme))
                    pageThemes.SetAt(href, theme);
            }
            // Added even when no file had an href, so groupPages has one entry for each matched
            // group.
            groupPages.Add(files);
            ++matchedGroups;
            // Matched groups and "pages" resources share this list in document order, with or
            // without a theme. With pages first and one group after it, index 0 is the theme of
            // the pages and index 1 that of the group.
            themeIdentifiers.Add(DependencyOf(resource));
        } else if (identifier.CompareNoCase(L"pages") == 0) {
            for (TiXmlElement* file = resource->FirstChildElement(); file;
                 file = file->NextSiblingElement()) {
                CAtlString href;
                if (HasAttribute(file, "href", href, XMLDescriptionPageLink))
                    pages.Add(href);
            }
            themeIdentifiers.Add(DependencyOf(resource));
        } else if (identifier.CompareNoCase(L"attachments") == 0) {
            for (TiXmlElement* file = resource->FirstChildElement(); file;
                 file = file->NextSiblingElement()) {
                // Entries without an href are kept, unlike those of pages, so attachments and
                // attachmentDescriptions grow together and share indexes.
                attachments.Add(Attribute(file, "href", XMLDescriptionAttachmentLink));
                attachmentDescriptions.Add(
                    Attribute(file, "orvanscrivlet:description", XMLDescriptionAttachedFile));
            }
        }
    }
    return true;
}

HRESULT CGalleryItemFileHelper::GetDocumentForInternalXMLFile(
    const COrvanFilePath& package, const CAtlString& entry, const boost::shared_ptr<TiXmlDocument>& document)
{
    if (!document)
        return E_INVALIDARG;
    FreeOnExit text;
    unsigned long size = 0;
    // Metadata is a few KiB: its own cap keeps a hostile package from making
    // the gallery's threads hold tens of MiB per item.
    const unsigned long cap = entry.CompareNoCase(L"metadata.xml") == 0 ? MaxMetadataSize : MaxXmlEntrySize;
    if (!CZipHelper::UnzipToMemory(package, entry, &text.block, &size, cap))
        return E_FAIL;
    // The parser wants terminated text; the block holds exactly the entry.
    void* const terminated = std::realloc(text.block, size + 1);
    // When realloc fails the old block is still allocated and still owned by text, so it is freed
    // on return.
    if (!terminated)
        return E_OUTOFMEMORY;
    // After a successful realloc the old pointer must not be freed, so the new one replaces it
    // before text can go out of scope.
    text.block = terminated;
    // For an entry of 5 bytes the block now has 6, and the zero goes to index 5.
    static_cast<char*>(text.block)[size] = '\0';
    return TiXmlHelper::InitializeTiXmlDocumentFromText(document, static_cast<const char*>(text.block));
}
