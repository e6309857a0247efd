// "imsmanifest.xml" of packages and lessons: IMS content packaging with the
// SCORM extensions, pages in groups, their themes and the item's files.

#include "CGalleryItemFileHelper.h"
#include "CGalleryXmlNamespaces.h"
#include "IORVANXMLWriter.h"
#include "PathNameFunctions.h"

// Static, so one value serves every manifest written after it is set. While it is empty the
// manifest leaves the attribute out.
CAtlStringA CGalleryItemFileHelper::m_csSoftwareVersionInfo;

namespace {

const char kManifestLessonNamespace[] = "http://orvan.example/2006-01/scrivlet";
// The key in the group theme map whose theme applies to the resource listing all pages, not to a
// single group.
const char kManifestAllGroup[] = "All Group";

CAtlStringA ManifestUtf8(const CAtlString& text)
{
    return MakeUTF8StringFromUnicodeString(text);
}

// The path with the base folder and its separator cut from the front.
CAtlStringA ManifestRelative(const CAtlString& base, const CAtlString& path)
{
    // The path must start with the base, and the base must not end in a separator, because one
    // more character is cut for it. With base "/tmp/w" (6 characters), "/tmp/w/page0.svg" is cut
    // at 7 and gives "page0.svg". The cut comes before the conversion because the length counts
    // wide characters, not UTF-8 bytes.
    return ManifestUtf8(path.Mid(base.GetLength() + 1));
}

void ManifestFiles(IORVANXMLWriter* writer, const char* identifier, const CAtlString& base,
    const CAtlArray<COrvanFilePath>& files)
{
    // The resource is written even for an empty list, so its identifier is there with no file
    // elements in it.
    writer->startElement("resource");
    writer->WriteTextAttribute("identifier", identifier);
    for (size_t i = 0; i < files.GetCount(); ++i) {
        writer->startElement("file");
        writer->WriteTextAttribute("href", ManifestRelative(base, files[i].GetFilePathString()).GetString());
        writer->endElement("file");
    }
    writer->endElement("resource");
}

void ManifestDependency(IORVANXMLWriter* writer, const CAtlString& theme)
{
    // Belongs inside an open resource element. The reference is the theme's name, which is also
    // the identifier of the theme resources written at the end of the manifest.
    writer->startElement("dependency");
    writer->WriteTextAttribute("identifierref", ManifestUtf8(theme).GetString());
    writer->endElement("dependency");
}

void ManifestAsset(IORVANXMLWriter* writer, const CAtlStringA& identifier, const CAtlStringA& href)
{
    // Adds attributes only, so the caller must have just started the resource element and must not
    // have written any content in it yet.
    writer->WriteTextAttribute("identifier", identifier.GetString());
    writer->WriteTextAttribute("href", href.GetString());
    writer->WriteTextAttribute("type", "webcontent");
    writer->WriteTextAttribute("adlcp:scormType", "asset");
}

// Every file below the HTML folders, relative to the folder two levels
// above the first.
void ManifestHtml(IORVANXMLWriter* writer, const CAtlArray<COrvanFilePath>& folders)
{
    // Needs at least one folder; the caller checks that. With a first folder "/w/html/a" the base
    // becomes "/w", and a file in it is listed as "html/a/index.html". The other folders are cut
    // by the same length, so they must lie below the same base.
    COrvanDirectoryPath base(folders[0].GetFilePathString());
    base.RemoveLastSubdirectoryFromPath();
    base.RemoveLastSubdirectoryFromPath();
    const CAtlString baseText = base.GetDirectoryPathString();
    writer->startElement("resource");
    writer->WriteTextAttribute("identifier", "html");
    for (size_t i = 0; i < folders.GetCount(); ++i) {
        const COrvanDirectoryPath folder(folders[i].GetFilePathString());
        CAtlArray<COrvanDirectoryPath> below;
        // The folder itself goes into the list as well, since the loop below looks for files
        // directly in each listed folder.
        below.Add(folder);
        folder.ListSubDirectories(CAtlString(L"*"), below, true);
        for (size_t j = 0; j < below.GetCount(); ++j) {
            CAtlArray<COrvanFilePath> files;
            below[j].FindFilesInDirectory(CAtlString(L"*"), files);
            for (size_t k = 0; k < files.GetCount(); ++k) {
                // The "*" pattern can match folders too; they get no file element of their own, as
                // the files in them are found through the list of subdirectories.
                if (files[k].IsDirectory())
                    continue;
                writer->startElement("file");
                writer->WriteTextAttribute(
                    "href", ManifestRelative(baseText, files[k].GetFilePathString()).GetString());
                writer->endElement("file");
            }
        }
    }
    writer->endElement("resource");
}

} // namespace

void CGalleryItemFileHelper::SetClientSoftwareVersionInfo(const CAtlStringA& version)
{
    m_csSoftwareVersionInfo = version;
}

bool CGalleryItemFileHelper::WriteManifestXml(const COrvanFilePath& manifest,
    const CAtlArray<COrvanFilePath>& pages, const CAtlArray<COrvanFilePath>& pictures,
    const CAtlArray<COrvanFilePath>& sounds, const CAtlArray<CAtlString>& attachments,
    const CAtlArray<CAtlString>& attachmentDescriptions, const CAtlArray<COrvanFilePath>& flash,
    const CAtlArray<COrvanFilePath>& videos, const CAtlArray<COrvanFilePath>& objectMetadata,
    const CAtlArray<COrvanFilePath>& brushes, const CAtlArray<COrvanFilePath>& models3D,
    const CAtlArray<COrvanFilePath>& htmlFolders, const CAtlMap<CAtlString, CAtlString>& groupThemes,
    const CAtlMap<CAtlString, CAtlString>& pageThemes, const CAtlArray<CAtlString>& groupIdentifiers,
    const CAtlArray<CAtlString>& groupTitles,
    const CAtlArray<boost::shared_ptr<CAtlArray<COrvanFilePath>>>& groupPages)
{
    // The array's range check throws for an empty page list before
    // anything is created.
    return WriteManifestXml(manifest, pages[0].GetDirectoryPath(), pages, pictures, sounds, attachments,
        attachmentDescriptions, flash, videos, objectMetadata, brushes, models3D, htmlFolders, groupThemes,
        pageThemes, groupIdentifiers, groupTitles, groupPages);
}

// Writes the whole document in one pass: header and namespaces, the reference to the metadata, the
// groups, then the resources that the groups and themes refer to. File paths must lie below
// baseFolder, since hrefs are made by cutting it off; HTML folders use a base of their own.
// groupIdentifiers, groupTitles and groupPages are parallel arrays, as are attachments and
// attachmentDescriptions, so each pair or triple must match in length.
bool CGalleryItemFileHelper::WriteManifestXml(const COrvanFilePath& manifest,
    const COrvanDirectoryPath& baseFolder, const CAtlArray<COrvanFilePath>& pages,
    const CAtlArray<COrvanFilePath>& pictures, const CAtlArray<COrvanFilePath>& sounds,
    const CAtlArray<CAtlString>& attachments, const CAtlArray<CAtlString>& attachmentDescriptions,
    const CAtlArray<COrvanFilePath>& flash, const CAtlArray<COrvanFilePath>& videos,
    const CAtlArray<COrvanFilePath>& objectMetadata, const CAtlArray<COrvanFilePath>& brushes,
    const CAtlArray<COrvanFilePath>& models3D, const CAtlArray<COrvanFilePath>& htmlFolders,
    const CAtlMap<CAtlString, CAtlString>& groupThemes, const CAtlMap<CAtlString, CAtlString>& pageThemes,
    const CAtlArray<CAtlString>& groupIdentifiers, const CAtlArray<CAtlString>& groupTitles,
    const CAtlArray<boost::shared_ptr<CAtlArray<COrvanFilePath>>>& groupPages)
{
    const CAtlString base = baseFolder.GetDirectoryPathString();
    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriter(&writer, manifest)) || !writer)
        return false;

    writer->OutputXMLHeader();
    writer->startElement("manifest");
    writer->WriteTextAttribute("identifier", "id1");
    writer->WriteTextAttribute("version", "2006-01");
    // The orvanscrivlet prefix is used here before its xmlns attribute is written. XML allows
    // this, as a namespace declaration covers all attributes of its own start tag, whatever their
    // order.
    if (!m_csSoftwareVersionInfo.IsEmpty())
        writer->WriteTextAttribute("orvanscrivlet:filesource", m_csSoftwareVersionInfo.GetString());
    writer->WriteTextAttribute("xmlns", "http://www.imsglobal.org/xsd/imscp_v1p1");
    writer->WriteTextAttribute("xmlns:adlcp", "http://www.adlnet.org/xsd/adlcp_v1p3");
    writer->WriteTextAttribute("xmlns:orvanscrivlet", kManifestLessonNamespace);
    writer->WriteTextAttribute("xmlns:orvangallery", CGalleryXmlNamespaces::Gallery);

    writer->startElement("metadata");
    writer->WriteSimpleTextElement("schema", "ADL SCORM");
    writer->WriteSimpleTextElement("schemaversion", "CAM 1.3");
    // The name is fixed, so the metadata record has to be stored in the package under exactly this
    // name.
    writer->WriteSimpleTextElement("adlcp:location", "metadata.xml");
    writer->endElement("metadata");

    writer->startElement("organizations");
    writer->startElement("organization");
    writer->WriteTextAttribute("id", "pagegroups");
    for (size_t i = 0; i < groupIdentifiers.GetCount(); ++i) {
        // A group "g1" becomes an item with id "g1" that points to "g1_pages". The resource loop
        // below builds the same identifier from the same array; a change to the suffix has to be
        // made in both places.
        const CAtlStringA identifier = ManifestUtf8(groupIdentifiers[i]);
        writer->startElement("item");
        writer->WriteTextAttribute("id", identifier.GetString());
        writer->WriteTextAttribute("identifierref", (identifier + "_pages").GetString());
        writer->WriteEscapedSimpleTextElement("title", ManifestUtf8(groupTitles[i]).GetString());
        writer->endElement("item");
    }
    writer->endElement("organization");
    writer->endElement("organizations");

    writer->startElement("resources");
    for (size_t i = 0; i < groupIdentifiers.GetCount(); ++i) {
        // A group may have a null or empty page list. It still gets its resource, with an empty
        // href, so that the item's reference finds a target. The flag in the loop condition also
        // keeps a null list from being read.
        const CAtlArray<COrvanFilePath>* files = groupPages[i].get();
        const bool any = files && !files->IsEmpty();
        writer->startElement("resource");
        ManifestAsset(writer, ManifestUtf8(groupIdentifiers[i]) + "_pages",
            any ? ManifestRelative(base, (*files)[0].GetFilePathString()) : CAtlStringA());
        for (size_t j = 0; any && j < files->GetCount(); ++j) {
            writer->startElement("file");
            writer->WriteTextAttribute(
                "href", ManifestRelative(base, (*files)[j].GetFilePathString()).GetString());
            CAtlString theme;
            // Page themes are looked up by file name alone, such as "page0.svg", while group
            // themes are looked up by group identifier.
            if (pageThemes.Lookup((*files)[j].GetFileName(), theme))
                writer->WriteTextAttribute("orvanscrivlet:theme", ManifestUtf8(theme).GetString());
            writer->endElement("file");
        }
        CAtlString theme;
        if (groupThemes.Lookup(groupIdentifiers[i], theme))
            ManifestDependency(writer, theme);
        writer->endElement("resource");
    }

    // Lists all pages once more, independent of the groups and without the page themes; the first
    // page serves as href.
    writer->startElement("resource");
    ManifestAsset(writer, CAtlStringA("pages"),
        pages.IsEmpty() ? CAtlStringA() : ManifestRelative(base, pages[0].GetFilePathString()));
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        writer->startElement("file");
        writer->WriteTextAttribute("href", ManifestRelative(base, pages[i].GetFilePathString()).GetString());
        writer->endElement("file");
    }
    CAtlString allTheme;
    if (!groupThemes.IsEmpty() && groupThemes.Lookup(CAtlString(kManifestAllGroup), allTheme))
        ManifestDependency(writer, allTheme);
    writer->endElement("resource");

    ManifestFiles(writer, "images", base, pictures);
    ManifestFiles(writer, "sounds", base, sounds);
    writer->startElement("resource");
    writer->WriteTextAttribute("identifier", "attachments");
    // Attachments come as strings and not as file paths, so they are written as they stand and
    // must already be relative to the package.
    for (size_t i = 0; i < attachments.GetCount(); ++i) {
        writer->startElement("file");
        writer->WriteTextAttribute("href", ManifestUtf8(attachments[i]).GetString());
        writer->WriteTextAttribute(
            "orvanscrivlet:description", ManifestUtf8(attachmentDescriptions[i]).GetString());
        writer->endElement("file");
    }
    writer->endElement("resource");
    ManifestFiles(writer, "flash", base, flash);
    // Unlike the lists around them, 3-D files and HTML folders get a resource only when there are
    // some. For the HTML folders the check is required, because ManifestHtml reads the first entry
    // to find its base.
    if (!models3D.IsEmpty())
        ManifestFiles(writer, "3D files", base, models3D);
    if (!htmlFolders.IsEmpty())
        ManifestHtml(writer, htmlFolders);
    ManifestFiles(writer, "videos", base, videos);
    ManifestFiles(writer, "annotationmetadata", base, objectMetadata);
    ManifestFiles(writer, "brush", base, brushes);

    // Several groups can share a theme, but its resource is written once. Names are compared
    // without case: "Sky" and "SKY" give one resource, spelled the way the map returns it first.
    CAtlArray<CAtlString> written;
    for (POSITION position = groupThemes.GetStartPosition(); position;) {
        // GetNextValue also moves position on, so the continue below can't repeat the same entry.
        const CAtlString theme = groupThemes.GetNextValue(position);
        bool seen = false;
        for (size_t i = 0; i < written.GetCount() && !seen; ++i)
            seen = written[i].CompareNoCase(theme) == 0;
        if (seen)
            continue;
        written.Add(theme);
        const CAtlStringA href = ManifestUtf8(CAtlString(L"themes\\") + theme + L"\\theme.galleryitem");
        writer->startElement("resource");
        ManifestAsset(writer, ManifestUtf8(theme), href);
        writer->startElement("file");
        writer->WriteTextAttribute("href", href.GetString());
        writer->endElement("file");
        writer->endElement("resource");
    }

    writer->endElement("resources");
    writer->endElement("manifest");
    // Only a complete manifest replaces the old one; a caller that took a
    // failed write for done would drop its reason to write again.
    return SUCCEEDED(writer->Commit());
}
