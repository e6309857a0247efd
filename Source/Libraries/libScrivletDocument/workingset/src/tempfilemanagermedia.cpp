// The working set's imports that need more than a file token: the player
// folder of a Flash video, learning objects, the private clipboard format
// and documents written into the working set.

#include "tempfilemanager.h"

#include "CAnnotationManipulator.h"
#include "CAtomicFile.h"
#include "CComPtr.h"
#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CGalleryItemFileHelper.h"
#include "CStringProp.h"
#include "CTiXmlParseGuard.h"
#include "CXMLAnnotationHelper.h"
#include "CZipArchive.h"
#include "CZipException.h"
#include "CZipFileHeader.h"
#include "CZipHelper.h"
#include "IAnnotation4Base.h"
#include "IORVANXMLWriter.h"
#include "LessonContainerUnpack.h"
#include "PathNameFunctions.h"
#include "UnicodeConversion.h"
#include "UnpackZWGToFolder.h"
#include "Voxtal/XmlSchema.h"
#include "xmlpage.h"

#include <QByteArray>
#include <QFile>
#include <boost/make_shared.hpp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace {

// This text serves twice: it is written out as the stored properties file and parsed from memory
// for the current video. Its contentPath is never passed on, because the copying loop skips that
// element and the real path is written later.
constexpr const char* TempFileManagerMediaDefaultProperties
    = "<xmlproperties><autoPlay>false</autoPlay><autoRewind>true</autoRewind><isLive>false</isLive>"
      "<maintainAspectRatio>false</maintainAspectRatio><skinAutoHide>false</skinAutoHide>"
      "<skin>videoplayerskin.swf</skin><contentPath>movie.flv</contentPath><autoSize>false</autoSize>"
      "<bufferTime>8</bufferTime><volume>50</volume><clicktopause>true</clicktopause></xmlproperties>";
// This has to stay the same name as in the skin element of the default properties above.
constexpr const wchar_t* TempFileManagerMediaDefaultSkin = L"videoplayerskin.swf";
constexpr int TempFileManagerMediaMetadataTokenProperty = 74;
// A learning object is a course of web pages: large, but not without end.
constexpr CZipHelper::UnpackLimits TempFileManagerMediaLearningObjectLimits { uint64_t(1) << 30, 20000 };

// A new folder "<name>-XXXXXX" in parent (made when missing), mode 0700;
// empty when none can be made.
COrvanDirectoryPath TempFileManagerMediaFreshFolder(const COrvanDirectoryPath& parent, const CAtlString& name)
{
    if (parent.IsEmptyPath() || !CDirectoryManipulator::CreateDirectory(parent))
        return {};
    // mkdtemp needs the six X at the very end and replaces them in place. That is why the pattern
    // is a writable string, and why it holds the real folder name afterwards.
    std::string pattern
        = std::string(parent.CreateFilePath(name).GetFilePathStringA_UTF8().GetString()) + "-XXXXXX";
    if (!::mkdtemp(&pattern[0]))
        return {};
    return COrvanDirectoryPath(MakePathFromFileSystemString(pattern.c_str()));
}

// The write counts when Commit succeeds. A failed write is discarded, so a half-written file is
// not committed under the final name.
bool TempFileManagerMediaWriteBytes(const COrvanFilePath& path, const char* data, size_t size)
{
    CAtomicFile file;
    if (!file.Open(std::string(path.GetFilePathStringA_UTF8().GetString())))
        return false;
    if (!file.Write(data, size)) {
        file.Discard();
        return false;
    }
    return file.Commit();
}

// The size is checked before anything is read into memory, and a file of exactly the limit is
// still accepted. An empty result can mean unreadable, too large or really empty, and callers
// treat these alike.
QByteArray TempFileManagerMediaReadBytes(const COrvanFilePath& path, qint64 limit)
{
    std::unique_ptr<QFile> file = CFileManipulator::OpenRegularFile(path);
    if (!file || file->size() > limit)
        return {};
    return file->readAll();
}

// The text between the next two double quotes from position; false when
// there are not two.
bool TempFileManagerMediaQuoted(
    const std::string& text, size_t from, std::string& value, size_t* end = nullptr)
{
    // For identifierref="A1" the value is A1, and end is the position just behind the closing
    // quote, where a search for the next attribute can go on. On failure neither value nor end is
    // changed.
    const size_t open = text.find('"', from);
    if (open == std::string::npos)
        return false;
    const size_t close = text.find('"', open + 1);
    if (close == std::string::npos)
        return false;
    value = text.substr(open + 1, close - open - 1);
    if (end)
        *end = close + 1;
    return true;
}

// A start page's reference must stay in the package: no scheme, not
// absolute, and inside the folder as the file system sees it.
bool TempFileManagerMediaHrefInside(const COrvanDirectoryPath& folder, const CAtlString& href)
{
    if (href.IsEmpty() || href[0] == L'/' || href[0] == L'\\')
        return false;
    // The query and fragment are not part of the file name, so "page.htm?x=1#top" is checked as
    // "page.htm". The cut comes before the search for a colon, so a colon inside a query does not
    // refuse the page.
    CAtlString file = href;
    const int cut = file.FindOneOf(L"?#");
    if (cut >= 0)
        file = file.Left(cut);
    const int colon = file.Find(L':');
    if (colon >= 0)
        return false;
    // A reference such as "#top" has nothing left after the cut and names no file.
    if (file.IsEmpty())
        return false;
    // A reference like "../other.htm" passes the tests above and is refused here, because the
    // resolved path lies outside the folder.
    return folder.ContainsRealPath(COrvanFilePath(folder.GetDirectoryPathString() + L"/" + file));
}

CAtlString TempFileManagerMediaFileUri(const COrvanFilePath& file)
{
    return CAtlString(L"file://") + file.GetFilePathString();
}

} // namespace

// Builds a folder the player can run from: player movie, skin and a videoplayer.xml naming the
// video. The properties come from the caller or, when none are given, from the stored file in the
// player folder. The video itself is not copied; the XML holds its full path.
HRESULT CTempFileManager::CreateSWFToWrapFLVVideo(const CAtlString& videoToken, COrvanFilePath& playerFile,
    CAtlString& properties, const CAtlString& givenProperties)
{
    // The token is resolved before the folder is made, so an unknown video leaves no empty folder
    // behind.
    const COrvanFilePath video = GetPathNameForToken(videoToken);
    if (video.IsEmptyPath())
        return E_INVALIDARG;
    const COrvanDirectoryPath folder = CreateContentFolder(m_playingVideosFolder, L"video");
    if (folder.IsEmptyPath())
        return E_FAIL;

    TiXmlDocument document;
    {
        CTiXmlParseGuard guard(false);
        if (givenProperties.IsEmpty()) {
            const COrvanFilePath stored = m_videoPlayerFolder.CreateFilePath(L"videoplayer.properties");
            // A stored file that is missing, unreadable or without a root element is replaced by
            // the defaults. They are then parsed from memory, so the video still works when the
            // player folder cannot be written.
            if (!guard.LoadFile(document, stored) || !document.RootElement()) {
                TempFileManagerMediaWriteBytes(stored, TempFileManagerMediaDefaultProperties,
                    std::strlen(TempFileManagerMediaDefaultProperties));
                // Whatever the failed load left in the document has to go before the defaults are
                // parsed into it.
                document.Clear();
                guard.Parse(document, TempFileManagerMediaDefaultProperties,
                    std::strlen(TempFileManagerMediaDefaultProperties));
            } else {
                // A good file is never written again, so the temporary
                // files of a write killed before it would stay for good.
                CAtomicFile::RemoveStaleTemporaryFiles(
                    std::string(stored.GetFilePathStringA_UTF8().GetString()));
            }
        } else if (!guard.Parse(document, MakeUTF8StringFromUnicodeString(givenProperties))
            || !document.RootElement()) {
            // Properties given by the caller are not replaced by the defaults when they do not
            // parse. The call fails instead.
            return E_INVALIDARG;
        }
    }
    TiXmlElement* root = document.RootElement();
    if (!root)
        return E_INVALIDARG;

    CComPtr<IORVANXMLWriter> writer;
    HRESULT result = IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer);
    if (FAILED(result))
        return result;
    if (!writer)
        return E_FAIL;
    writer->startElement("xmlproperties");

    CAtlString skin;
    // Elements with text are copied one by one into the new XML. Those without text are dropped,
    // so the player gets no empty settings.
    for (TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* value = child->GetText();
        if (!value || !*value)
            continue;
        const std::string name = child->ValueStr();
        // Both are written further down from the video itself. Copying them as well would put each
        // into the output twice.
        if (name == "contentPath" || name == "title")
            continue;
        if (name == "skin") {
            // Only a plain name picks a skin of the player folder; any other
            // falls back to the player's own skin.
            const CAtlString named = MakeWideStringFromUTF8String(CAtlStringA(value));
            if (!IsPlainFileName(named))
                continue;
            // The name is kept to find the skin file to copy, and the element itself is written by
            // the line below. A refused name skips both and leaves this string empty.
            skin = named;
        }
        writer->WriteEscapedSimpleTextElement(name.c_str(), value);
    }

    if (!CFileManipulator::CopyFileTo(m_videoPlayerFolder.CreateFilePath(L"videoplayer.swf"),
            folder.CreateFilePath(L"videoplayer.swf"), true))
        return E_FAIL;

    writer->WriteEscapedSimpleTextElement("title", MakeUTF8StringFromUnicodeString(video.GetBaseFileName()));
    // An empty name means the loop wrote no skin element, so it is added here. In the other branch
    // the element is already in the output and just the file has to be chosen.
    if (skin.IsEmpty()) {
        m_playerSkinFile = m_videoPlayerFolder.CreateFilePath(TempFileManagerMediaDefaultSkin);
        writer->WriteEscapedSimpleTextElement(
            "skin", MakeUTF8StringFromUnicodeString(CAtlString(TempFileManagerMediaDefaultSkin)));
    } else {
        m_playerSkinFile = m_videoPlayerFolder.CreateFilePath(skin);
    }
    // The skin is put next to the player under its bare file name, which is the name the skin
    // element gives.
    if (!CFileManipulator::CopyFileTo(
            m_playerSkinFile, folder.CreateFilePath(m_playerSkinFile.GetFileName()), true))
        return E_FAIL;

    playerFile = folder.CreateFilePath(L"videoplayer.swf");
    // The path goes out as UTF-8, so names outside ASCII survive.
    writer->WriteEscapedSimpleTextElement(
        "contentPath", MakeUTF8StringFromUnicodeString(video.GetFilePathString()));
    writer->endElement("xmlproperties");
    const CAtlStringA output = writer->get_output();
    // The caller gets the same text that goes into videoplayer.xml. Both output values are set
    // before that file is written, so a caller has to go by the result and not by whether they are
    // filled.
    properties = MakeWideStringFromUTF8String(output);
    if (!TempFileManagerMediaWriteBytes(
            folder.CreateFilePath(L"videoplayer.xml"), output.GetString(), size_t(output.GetLength())))
        return E_FAIL;
    return S_OK;
}

// The manifest is searched as plain text, not parsed, so tags with a namespace prefix such as
// "imsmd:general>" are found too. The package qualifies when the manifest mentions a general and a
// title element. The title may still come back empty.
bool CTempFileManager::IsLearningObject(const COrvanFilePath& file, CAtlString& title)
{
    if (file.GetFileExtension().CompareNoCase(L".zip") != 0)
        return false;

    // The manifest is read through the capped extraction: a package is
    // outside input.
    CAtlString entryName;
    try {
        CZipArchive archive;
        archive.Open(file.GetFilePathString().GetString(), CZipArchive::zipOpenReadOnly);
        // The search ignores case and compares file names without their folders, so
        // "Course/IMSManifest.xml" is found as well. The entry's own name is then read from its
        // header, because the extraction below needs it as stored.
        const ZIP_INDEX_TYPE index = archive.FindFile(L"imsmanifest.xml", CZipArchive::ffNoCaseSens, true);
        if (index == ZIP_FILE_INDEX_NOT_FOUND)
            return false;
        CZipFileHeader header;
        if (!archive.GetFileInfo(header, index))
            return false;
        entryName = CAtlString(header.GetFileName().GetString());
        archive.Close(CZipArchive::afterException);
    } catch (...) {
        // The archive library reports errors by exceptions. A damaged zip is therefore simply not
        // a learning object, and the caller can go on treating it as an ordinary file.
        return false;
    }
    void* block = nullptr;
    unsigned long size = 0;
    if (!CZipHelper::UnzipToMemory(file, entryName, &block, &size, MaxLearningObjectManifestBytes) || !block)
        return false;
    // The block is copied with its size, so it need not end in a zero byte. It belongs to this
    // method after the call and is freed right after the copy.
    const std::string text(static_cast<const char*>(block), size);
    std::free(block);

    const COrvanDirectoryPath staging = GetStagingAreaPath();
    CDirectoryManipulator::CreateDirectory(staging);
    // A copy of the manifest stays in the staging area under this fixed name, even when the tests
    // below say no. The next package checked writes to the same place. The answer does not depend
    // on whether this write works.
    TempFileManagerMediaWriteBytes(staging.CreateFilePath(L"imsmanifest.xml"), text.data(), text.size());

    if (text.empty() || text.find("general>") == std::string::npos)
        return false;
    const size_t titleTag = text.find("title>");
    if (titleTag == std::string::npos)
        return false;
    CAtlString found;
    // The title is the text between the end of the langstring tag and the next "<". From
    // <title><langstring xml:lang="en">Cells</langstring> it takes "Cells". Without a langstring
    // the title stays empty.
    const size_t langstring = text.find("langstring", titleTag);
    if (langstring != std::string::npos) {
        const size_t open = text.find('>', langstring);
        if (open != std::string::npos) {
            const size_t close = text.find('<', open + 1);
            found = MakeWideStringFromUTF8String(CAtlStringA(
                text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1)
                    .c_str()));
        }
    }
    // The output is set just before success, so a caller's string is unchanged after false.
    title = found;
    return true;
}

// The package becomes one object that refers to it by token. The metadata that holds the title is
// an extra: if it cannot be written or moved, the object is returned without it.
CComPtr<IAnnotation4Base> CTempFileManager::HandleStagingAreaLearningObject(
    const COrvanFilePath& stagedPackage, const CAtlString& title)
{
    CAtlString token;
    if (FAILED(MoveStagingAreaFileToWorkingSet(stagedPackage, stagedPackage.GetBaseFileName(), token)))
        return {};
    CComPtr<IAnnotation4Base> object
        = CAnnotationManipulator::CreateLearningObjectAnnotation(this, token, title, 0, 0, 0, 0);
    if (title.IsEmpty() || !object)
        return object;
    // The package has left the staging area, but its path still supplies the name, so "Cells.zip"
    // gets a metadata file "Cells.xml".
    const COrvanFilePath metadata
        = GetStagingAreaPath().CreateFilePath(stagedPackage.GetBaseFileName() + L".xml");
    if (CGalleryItemFileHelper::WriteMetadataXml(metadata, L"application/x-orvanco-galleryitem", title)
            == S_OK
        && metadata.FileExists()) {
        CAtlString metadataToken;
        // The metadata file ends up either in the working set with its token on the object, or
        // deleted. It does not stay staged, where it could be taken for a file to import.
        if (SUCCEEDED(MoveStagingAreaFileToWorkingSet(metadata, metadata.GetBaseFileName(), metadataToken)))
            object->PutProperty(CStringProp(
                static_cast<PROPERTYID>(TempFileManagerMediaMetadataTokenProperty), metadataToken));
        else
            CFileManipulator::DeleteFile(metadata);
    }
    return object;
}

HRESULT CTempFileManager::UnpackLearningObject(const COrvanFilePath& package, CAtlArray<CAtlString>& uris)
{
    // The base name becomes part of the path of the new folder, so it has to be a plain name that
    // cannot lead elsewhere.
    if (!IsPlainFileName(package.GetBaseFileName()))
        return E_FAIL;
    // A fresh folder every time: another package of the same name must not
    // find this one's pages.
    COrvanDirectoryPath folder = TempFileManagerMediaFreshFolder(
        COrvanDirectoryPath::GetApplicationTempFileDirectoryPath(L"Orvan Scrivlet"),
        package.GetBaseFileName());
    if (folder.IsEmptyPath())
        return E_FAIL;
    // Any entry that does not unpack fails the package; a folder that took
    // no more says why.
    const HRESULT unpacked = UnpackLessonContainer(package, folder, TempFileManagerMediaLearningObjectLimits);
    // Anything but S_OK counts as failure here, even another success code, and the partly filled
    // folder is removed. Such success codes and E_INVALIDARG are returned as E_FAIL, and other
    // errors keep their code so the caller can see the cause.
    if (unpacked != S_OK) {
        CDirectoryManipulator::RemoveDirectoryAndContents(folder);
        return unpacked == E_INVALIDARG || SUCCEEDED(unpacked) ? E_FAIL : unpacked;
    }
    // The folder is recorded before the manifest is looked for, so it is on the list even when the
    // call ends with E_FAIL below.
    m_unpackedLearningObjects.push_back(folder);
    if (folder.CreateFilePath(L"imsmanifest.xml").FileExists())
        return GetLearningObjectUrisFromFolder(folder, uris);
    CAtlArray<COrvanDirectoryPath> subfolders;
    folder.ListSubDirectories(L"*", subfolders, true);
    // Some packages wrap their content in a folder of its own. The first subfolder with a manifest
    // decides the result, and later ones are not tried even if it yields no page.
    for (size_t i = 0; i < subfolders.GetCount(); ++i) {
        if (subfolders[i].CreateFilePath(L"imsmanifest.xml").FileExists())
            return GetLearningObjectUrisFromFolder(subfolders[i], uris);
    }
    return E_FAIL;
}

// The start page is looked for from the most to the least certain sign: a preview page, an index
// page, a single HTML page, and last the manifest. The first three add one URI, while the manifest
// can add several.
HRESULT CTempFileManager::GetLearningObjectUrisFromFolder(
    COrvanDirectoryPath& folder, CAtlArray<CAtlString>& uris)
{
    for (const wchar_t* pattern : { L"ReloadContentPreview.htm*", L"index.htm*" }) {
        CAtlArray<COrvanFilePath> pages;
        folder.FindFilesInDirectory(pattern, pages);
        if (!pages.IsEmpty()) {
            uris.Add(TempFileManagerMediaFileUri(pages[0]));
            return S_OK;
        }
    }
    CAtlArray<COrvanFilePath> pages;
    folder.FindFilesInDirectory(L"*.htm*", pages);
    // With a single page there is nothing to choose. With two, say a.htm and b.htm, the folder
    // does not tell which comes first, so the manifest is asked.
    if (pages.GetCount() == 1) {
        uris.Add(TempFileManagerMediaFileUri(pages[0]));
        return S_OK;
    }
    CAtlArray<COrvanFilePath> manifests;
    folder.FindFilesInDirectory(L"imsmanifest.xml", manifests);
    if (manifests.GetCount() == 1)
        return GetLearningObjectUrisFromImsManifest(folder.CreateFilePath(L"imsmanifest.xml"), uris);
    return E_FAIL;
}

// The manifest is read by text search in three steps: the default organization, the identifierref
// values inside it, and the href of each resource they name. The attributes must be spelled and
// ordered as in the search strings and use double quotes.
HRESULT CTempFileManager::GetLearningObjectUrisFromImsManifest(
    const COrvanFilePath& manifest, CAtlArray<CAtlString>& uris)
{
    const QByteArray bytes = TempFileManagerMediaReadBytes(manifest, MaxLearningObjectManifestBytes);
    if (bytes.isEmpty())
        return E_FAIL;
    const std::string text(bytes.constData(), size_t(bytes.size()));

    const size_t organizations = text.find("<organizations default=");
    if (organizations == std::string::npos)
        return E_FAIL;
    std::string defaultId;
    if (!TempFileManagerMediaQuoted(text, organizations, defaultId))
        return E_FAIL;
    // The quotes are part of the search text, so "ORG1" does not match an element whose identifier
    // is "ORG10".
    const size_t start = text.find("identifier=\"" + defaultId + "\"");
    if (start == std::string::npos)
        return E_FAIL;
    const size_t end = text.find("</organization>", start);

    std::vector<std::string> references;
    if (end == std::string::npos) {
        // Without a closing tag there is no organization body to read, so the default identifier
        // itself is looked up as a resource.
        references.push_back(defaultId);
    } else {
        size_t position = start;
        while (true) {
            const size_t found = text.find("identifierref=", position);
            // A reference at or behind the closing tag belongs to a different part of the manifest
            // and ends the search.
            if (found == std::string::npos || found >= end)
                break;
            std::string reference;
            size_t after = 0;
            if (!TempFileManagerMediaQuoted(text, found, reference, &after))
                break;
            references.push_back(reference);
            // Going on behind the closing quote moves the search forward each time, so the loop
            // ends.
            position = after;
        }
    }
    if (references.empty())
        return E_FAIL;

    const COrvanDirectoryPath folder = manifest.GetDirectoryPath();
    const size_t before = uris.GetCount();
    for (const std::string& reference : references) {
        // A reference whose resource or href is missing is skipped, and the others can still give
        // pages.
        const size_t resource = text.find("resource identifier=\"" + reference + "\"");
        if (resource == std::string::npos)
            continue;
        const size_t hrefAt = text.find("href=", resource);
        std::string href;
        if (hrefAt == std::string::npos || !TempFileManagerMediaQuoted(text, hrefAt, href))
            continue;
        const CAtlString page = MakeWideStringFromUTF8String(CAtlStringA(href.c_str()));
        // A start page outside the package gives no URI.
        if (!TempFileManagerMediaHrefInside(folder, page))
            continue;
        // The page goes into the URI as the manifest wrote it, with its query or fragment. The
        // check above cut these off just for its own test.
        uris.Add(CAtlString(L"file://") + folder.GetDirectoryPathString() + L"/" + page);
    }
    // The list may already hold URIs from the caller, so success is judged by growth: 2 before and
    // 2 after is a failure, although the list is not empty.
    return uris.GetCount() > before ? S_OK : E_FAIL;
}

// Gives each flash element directly below the given one a movie folder of its own and points its
// href at the copy. Without this, two elements with the same token would share one folder. An
// element whose token cannot be copied keeps its href.
void CTempFileManager::CreateNewFoldersForFlashFiles(TiXmlElement* element)
{
    if (!element)
        return;
    for (TiXmlElement* child = element->FirstChildElement("flash"); child;
         child = child->NextSiblingElement("flash")) {
        const char* href = child->Attribute("xlink:href");
        CAtlString token;
        if (href && CopyMovieFolder(MakeWideStringFromUTF8String(CAtlStringA(href)), token))
            child->SetAttribute("xlink:href", MakeUTF8StringFromUnicodeString(token).GetString());
    }
}

bool CTempFileManager::CopyMovieFolder(const CAtlString& token, CAtlString& copied)
{
    // Only a Flash movie has a folder of its own to copy; any other token
    // (a picture, an attachment, a 3-D file) or one that names no movie is
    // left as it is.
    const CAtlString named = NormalizeUnicodeString(token);
    // The token is normalized before the lookup, because the same visible name can be written with
    // different code points and would miss its key in the map.
    COrvanFilePath path;
    if (named.Left(6) != L"flash/" || !m_folderFiles.Lookup(named, path))
        return false;
    if (path.IsEmptyPath() || !path.FileExists() || path.IsDirectory())
        return false;
    return CopyFlashMovieFolder(path, copied);
}

// The kind selects one of two fixed file names in the working folder. The XML is first written to
// a temporary file and then moved over the old one, so a failed write leaves the lesson's file as
// it was.
HRESULT CTempFileManager::InsertAssessmentXml(
    const boost::shared_ptr<Voxtal::XmlDocument>& document, const CAtlString& kind, CAtlString& token)
{
    const wchar_t* extension = nullptr;
    const wchar_t* name = nullptr;
    if (kind == L"assessment") {
        extension = L".xml";
        name = L"assessment.xml";
    } else if (kind == L"metadata") {
        extension = L".rdf";
        name = L"metadata.rdf";
    } else {
        return E_UNEXPECTED;
    }
    if (!document)
        return E_INVALIDARG;
    // The lesson's own files are replaced just while this instance holds the lock on the working
    // folder. The test comes before the temporary file is made, so there is nothing to clean up.
    if (!m_folderLock->IsHeld())
        return E_UNEXPECTED;
    const COrvanFilePath file = COrvanFilePath::CreateTempFileName(extension, kind);
    if (file.IsEmptyPath())
        return E_FAIL;
    // The string has to live until DocToFile returns, because utf16() hands out a pointer into it
    // and not a copy.
    const QString native = QFile::decodeName(QByteArray(file.GetFilePathStringA_UTF8().GetString()));
    bool written = false;
    try {
        // An exception is turned into a plain failure, so that the temporary file is still deleted
        // below and no exception reaches the caller from here.
        written = Voxtal::XmlSchema::DocToFile(document, reinterpret_cast<const char16_t*>(native.utf16()));
    } catch (...) {
        written = false;
    }
    if (!written) {
        CFileManipulator::DeleteFile(file);
        return E_FAIL;
    }
    // The one road to the lesson's own gradebook and question metadata: the
    // file replaces the lesson's once written in full.
    const COrvanFilePath destination = m_workingFolder.CreateFilePath(name);
    // The resolved path is tested before the move, so a destination that leads out of the working
    // folder through a link is refused. In either case of failure the temporary file is removed.
    if (!m_workingFolder.ContainsRealPath(destination) || !CFileManipulator::MoveFileTo(file, destination)) {
        CFileManipulator::DeleteFile(file);
        return E_UNEXPECTED;
    }
    // The token is made after the move, when the file is in its final place.
    token = AddNewFileToMap(destination);
    return S_OK;
}

// The package argument is not used: this works on a folder that already holds the unpacked files
// and just finds the start file. startFile is set on success alone.
HRESULT UnpackZWGToFolder(const COrvanFilePath&, const COrvanDirectoryPath& folder, COrvanFilePath& startFile)
{
    const COrvanFilePath named = folder.CreateFilePath(L"startingfile.txt");
    // If the text file exists, its answer is final. A name that is not plain or has no file gives
    // an error, and the search for a movie below is not tried.
    if (named.FileExists()) {
        const QByteArray bytes = TempFileManagerMediaReadBytes(named, 4096);
        const CAtlString name = MakeWideStringFromUTF8String(CAtlStringA(bytes.constData()));
        // The start file must be a file of the folder itself.
        if (!IsPlainFileName(name))
            return E_INVALIDARG;
        const COrvanFilePath file = folder.CreateFilePath(name);
        if (!file.FileExists())
            return E_INVALIDARG;
        startFile = file;
        return S_OK;
    }
    CAtlArray<COrvanFilePath> movies;
    folder.FindFilesInDirectory(L"*.swf", movies);
    // Without a named start file there must be exactly one movie. With none or several the choice
    // would be a guess.
    if (movies.GetCount() != 1)
        return E_INVALIDARG;
    startFile = movies[0];
    return S_OK;
}
