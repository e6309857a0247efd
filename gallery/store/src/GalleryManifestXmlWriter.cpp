/*
 * Writes a gallery manifest as an IMS content package with SCORM attributes, in two walks over the
 * same folder tree. The first, WriteActivities, numbers folders and items and records in
 * ResourceNumbers the resource number given to a file; the second, WriteFiles, looks those numbers
 * up to write the resource elements. One counter, started in Write and passed by reference,
 * supplies the ids, so folders, items and resources do not share one. The walks must run in this
 * order, and the tree must not change between them.
 */
#include "GalleryManifestXmlWriter.h"

#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "CGalleryXmlNamespaces.h"
#include "IORVANXMLWriter.h"

#include <cstdio>
#include <unordered_map>

namespace GalleryManifestXmlWriter {

const char* const BuildNumber = "ORVAN Scrivlet Linux Version 1.0.92.0";

namespace {

const char* const ImsCpNamespace = "http://www.imsglobal.org/xsd/imscp_v1p1";
const char* const AdlCpNamespace = "http://www.adlnet.org/xsd/adlcp_v1p3";

using ResourceNumbers = std::unordered_map<const CGalleryFile*, unsigned long>;

CAtlStringA Id(unsigned long number)
{
    // The longest case fits: "id", the 20 digits of a 64-bit number and the terminator make 23
    // bytes.
    char text[32];
    std::snprintf(text, sizeof text, "id%lu", number);
    return CAtlStringA(text);
}

// An empty text is written as U+FEFF so readers keep the element.
CAtlStringA XmlText(const wchar_t* text)
{
    return CGallery::ConvertUTF8(CGallery::IsEmptyString(text) ? CGallery::EmptyXmlString : text);
}

void WriteTitle(IORVANXMLWriter* writer, const CGalleryLanguageStringCollection* title)
{
    const wchar_t* text = title ? title->GetString(nullptr) : nullptr;
    writer->WriteEscapedSimpleTextElement("title", XmlText(text).GetString());
}

const CGalleryLanguageStringCollection* TitleOf(const CGalleryMetadata* metadata)
{
    return metadata ? metadata->GetTitle() : nullptr;
}

// The element is written even when there is no metadata, and is then empty.
void WriteMetadata(IORVANXMLWriter* writer, CGalleryMetadata* metadata)
{
    writer->startElement("metadata");
    if (metadata)
        metadata->Write(writer, true);
    writer->endElement("metadata");
}

// Ids follow the order of the walk. If counter is 2 on entry, a folder with one item and no
// subfolders takes id3, the item id4 and its resource id5, and counter comes back as 5.
void WriteActivities(unsigned long& counter, ResourceNumbers& resources, IORVANXMLWriter* writer,
    const CGalleryActivityCollection* folders)
{
    const unsigned long folderCount = folders ? folders->GetCount() : 0;
    for (unsigned long i = 0; i < folderCount; ++i) {
        CGalleryActivity* folder = folders->GetAt(i);
        // A null entry is passed over before a number is taken, so it leaves no gap in the ids.
        if (!folder)
            continue;
        writer->startElement("item");
        writer->WriteTextAttribute("identifier", Id(++counter).GetString());
        WriteTitle(writer, TitleOf(folder->GetMetadata()));
        // Subfolders take their numbers before this folder's own items: with the folder at id3 and
        // one empty subfolder at id4, the first item becomes id5.
        WriteActivities(counter, resources, writer, folder->GetActivities());
        const CGalleryFileCollection* files = folder->GetFiles();
        const unsigned long fileCount = files ? files->GetCount() : 0;
        for (unsigned long j = 0; j < fileCount; ++j) {
            CGalleryFile* file = files->GetAt(j);
            if (!file)
                continue;
            writer->startElement("item");
            writer->WriteTextAttribute("identifier", Id(++counter).GetString());
            // The resource number is taken now, though its element is written much later, because
            // identifierref has to name it here.
            const unsigned long resource = ++counter;
            resources[file] = resource;
            writer->WriteTextAttribute("identifierref", Id(resource).GetString());
            WriteTitle(writer, TitleOf(file->GetMetadata()));
            WriteMetadata(writer, file->GetMetadata());
            writer->endElement("item");
        }
        // IMS Content Packaging orders an item as title, nested items, metadata, so the metadata
        // waits until both kinds of children are written.
        WriteMetadata(writer, folder->GetMetadata());
        writer->endElement("item");
    }
}

// Resources in the order of their items: a folder's subfolders first, then
// its own items.
void WriteFiles(
    const ResourceNumbers& resources, IORVANXMLWriter* writer, const CGalleryActivityCollection* folders)
{
    const unsigned long folderCount = folders ? folders->GetCount() : 0;
    for (unsigned long i = 0; i < folderCount; ++i) {
        CGalleryActivity* folder = folders->GetAt(i);
        if (!folder)
            continue;
        WriteFiles(resources, writer, folder->GetActivities());
        const CGalleryFileCollection* files = folder->GetFiles();
        const unsigned long fileCount = files ? files->GetCount() : 0;
        for (unsigned long j = 0; j < fileCount; ++j) {
            CGalleryFile* file = files->GetAt(j);
            // Looking up a null file only compares pointers; the test below leaves before found is
            // used.
            const auto found = resources.find(file);
            // A file that WriteActivities did not number has no item referring to it, so it gets
            // no resource.
            if (!file || found == resources.end())
                continue;
            const CAtlStringA href = CGallery::ConvertUTF8(file->GetHref());
            writer->startElement("resource");
            writer->WriteTextAttribute("identifier", Id(found->second).GetString());
            writer->WriteTextAttribute("type", "webcontent");
            writer->WriteTextAttribute("adlcp:scormType", "asset");
            writer->WriteTextAttribute("href", href.GetString());
            // The resource consists of this single file, so the same href stands on both elements.
            writer->startElement("file");
            writer->WriteTextAttribute("href", href.GetString());
            writer->endElement("file");
            writer->endElement("resource");
        }
    }
}

} // namespace

HRESULT Write(const CGalleryManifest& manifest, IORVANXMLWriter* writer)
{
    if (!writer)
        return E_INVALIDARG;
    // id1 is the manifest's own. Later ids are taken with ++counter, so counter holds the last
    // number used.
    unsigned long counter = 1;
    writer->OutputXMLHeader();
    writer->startElement("manifest");
    writer->WriteTextAttribute("identifier", Id(counter).GetString());
    writer->WriteTextAttribute("version", "2006-01");
    writer->WriteTextAttribute("orvangallery:filesource", BuildNumber);
    writer->WriteTextAttribute("xmlns", ImsCpNamespace);
    writer->WriteTextAttribute("xmlns:adlcp", AdlCpNamespace);
    writer->WriteTextAttribute("xmlns:lom", CGalleryXmlNamespaces::Lom);
    writer->WriteTextAttribute("xmlns:orvangallery", CGalleryXmlNamespaces::Gallery);

    const CGalleryLanguageStringCollection* versions = manifest.GetStringVersions();
    // Without string versions the element is left out altogether, not written empty.
    if (versions && versions->GetCount() > 0) {
        writer->startElement("orvangallery:stringversions");
        for (unsigned long i = 0; i < versions->GetCount(); ++i) {
            writer->startElement("lom:string");
            writer->WriteTextAttribute(
                "language", CGallery::ConvertUTF8(versions->GetLanguageAt(i)).GetString());
            writer->WriteEscapedElementContents(XmlText(versions->GetStringAt(i)).GetString());
            writer->endElement("lom:string");
        }
        writer->endElement("orvangallery:stringversions");
    }

    writer->startElement("metadata");
    writer->WriteSimpleTextElement("schema", "ADL SCORM");
    writer->WriteSimpleTextElement("schemaversion", "CAM 1.3");
    if (manifest.GetMetadata())
        manifest.GetMetadata()->Write(writer, true);
    writer->endElement("metadata");

    // Filled while the organizations are written and read back for the resources, so it has to
    // span both loops.
    ResourceNumbers resources;
    const CGalleryOrganizationCollection* organizations = manifest.GetOrganizations();
    const unsigned long organizationCount = organizations ? organizations->GetCount() : 0;
    writer->startElement("organizations");
    // The first organization takes the next number, which is therefore the default.
    writer->WriteTextAttribute("default", Id(counter + 1).GetString());
    for (unsigned long i = 0; i < organizationCount; ++i) {
        CGalleryOrganization* organization = organizations->GetAt(i);
        // Null organizations take no number, so the id2 given as default belongs to the first one
        // actually written.
        if (!organization)
            continue;
        writer->startElement("organization");
        writer->WriteTextAttribute("identifier", Id(++counter).GetString());
        writer->WriteTextAttribute("orvangallery:readonly", organization->GetReadOnly() ? "true" : "false");
        WriteTitle(writer, TitleOf(organization->GetMetadata()));
        WriteActivities(counter, resources, writer, organization->GetActivities());
        WriteMetadata(writer, organization->GetMetadata());
        writer->endElement("organization");
    }
    writer->endElement("organizations");

    writer->startElement("resources");
    // The organizations share one resources element, which is why this is a second loop, run after
    // the first has numbered the files.
    for (unsigned long i = 0; i < organizationCount; ++i) {
        CGalleryOrganization* organization = organizations->GetAt(i);
        if (organization)
            WriteFiles(resources, writer, organization->GetActivities());
    }
    writer->endElement("resources");
    writer->endElement("manifest");
    return S_OK;
}

} // namespace GalleryManifestXmlWriter
