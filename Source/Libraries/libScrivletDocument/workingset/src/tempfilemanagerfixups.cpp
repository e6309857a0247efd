// Gallery items and other lessons as import sources: the package is unpacked
// into the fix-up folder, its media move into the working set (where they may
// get other tokens), and the references of its pages are rewritten through
// the map of what changed before objects or page descriptions are read.

#include "CAnnotationArray.h"
#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CGalleryItemFileHelper.h"
#include "CPageFileNames.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletDocument.h"
#include "CScrivletRdf.h"
#include "CScrivletZipArchiveOEMCPHelper.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "CZipHelper.h"
#include "IAnnotation4Base.h"
#include "LessonContainerUnpack.h"
#include "LessonXmlBudget.h"
#include "NextElementWithin.h"
#include "SaveAttachment.h"
#include "TiXmlHelper.h"
#include "UnicodeConversion.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/XmlSchema.h"
#include "attachmentscontroller.h"
#include "pagelistmodel.h"
#include "tempfilemanager.h"
#include "xmlpage.h"

#include <boost/make_shared.hpp>
#include <sys/stat.h>
#include <tinyxml.h>

namespace {

// Property numbers, cast to PROPERTYID where they are used. ProcessGalleryItemFile reads an
// object's id through the first and writes media tokens through the other two.
constexpr int TempFileManagerFixupsIdProperty = 71;
constexpr int TempFileManagerFixupsCustomPropertiesProperty = 73;
constexpr int TempFileManagerFixupsMetadataTokenProperty = 74;

// An empty path counts as taken, so a caller never moves a file to it. lstat looks at the entry
// itself and does not follow a link, so a symbolic link whose target is gone still counts as
// taken.
bool TempFileManagerFixupsTaken(const COrvanFilePath& path)
{
    const CAtlStringA native = path.GetFilePathStringA_UTF8();
    struct stat status { };
    return native.IsEmpty() || ::lstat(native.GetString(), &status) == 0;
}

// Moves the tree into the lesson's folder under its own names. A name the
// lesson already has keeps the lesson's file: a package must not overwrite
// the files of a model the lesson holds.
void TempFileManagerFixupsMoveKeeping(
    const COrvanDirectoryPath& source, const COrvanDirectoryPath& target, const COrvanDirectoryPath& working)
{
    // The target is tested before it is created, so that no folder is made outside the working
    // folder, and again once it exists and can be resolved as a real entry. A failure drops this
    // whole branch silently, as the function reports nothing.
    if (!working.ContainsRealPath(target) || !CDirectoryManipulator::CreateDirectory(target)
        || !working.ContainsRealPath(target))
        return;
    CAtlArray<COrvanFilePath> files;
    source.FindFilesInDirectory(L"*", files);
    for (size_t i = 0; i < files.GetCount(); ++i) {
        const COrvanFilePath destination = target.CreateFilePath(files[i].GetFileName());
        // A file skipped here stays in the unpacked tree and goes when UnzipAndMakeFixups next
        // clears the scratch folder.
        if (TempFileManagerFixupsTaken(destination) || !working.ContainsRealPath(destination))
            continue;
        CFileManipulator::MoveFileTo(files[i], destination);
    }
    CAtlArray<COrvanDirectoryPath> folders;
    source.ListSubDirectories(L"*", folders, false);
    // Each call handles one level, so folders of the same name are merged rather than skipped:
    // with "robot" present on both sides, "robot/arm.dae" is still moved if the lesson has no such
    // file. The recursion is as deep as the package's folders are nested, and each level repeats
    // the containment tests.
    for (size_t i = 0; i < folders.GetCount(); ++i) {
        COrvanDirectoryPath deeper = target;
        deeper.AddDirectoryToPath(folders[i].GetLastDirectoryName());
        TempFileManagerFixupsMoveKeeping(folders[i], deeper, working);
    }
}

// A missing attribute and an empty one both come back as an empty string. Callers that must tell
// them apart test Attribute first.
CAtlString TempFileManagerFixupsAttribute(TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? MakeWideStringFromUTF8String(CAtlStringA(value)) : CAtlString();
}

// Each value is matched as a whole, never as part of a longer string, and a value without an entry
// stays as it was. With "images/a.png" mapped to "images/b.png", an xlink:href of "images/a.png"
// becomes "images/b.png".
void TempFileManagerFixupsElement(TiXmlElement* element, CAtlMap<CAtlString, CAtlString>& fixups)
{
    CAtlString replacement;
    const auto plain = [&](const char* name) {
        if (!element->Attribute(name))
            return;
        if (fixups.Lookup(TempFileManagerFixupsAttribute(element, name), replacement))
            element->SetAttribute(name, MakeUTF8StringFromUnicodeString(replacement).GetString());
    };
    plain("xlink:href");
    plain("cachedfile");
    if (element->Attribute("shortcut")) {
        const CAtlString shortcut = TempFileManagerFixupsAttribute(element, "shortcut");
        if (shortcut.GetLength() >= 7 && shortcut.Left(7).CompareNoCase(L"page://") == 0) {
            if (fixups.Lookup(shortcut.Mid(7), replacement))
                element->SetAttribute("shortcut",
                    MakeUTF8StringFromUnicodeString(CAtlString(L"page://") + replacement).GetString());
        } else {
            // A link to an attachment, renamed as the attachment was.
            plain("shortcut");
        }
    }
    plain("soundtoken");
    plain("metadatatoken");
}

} // namespace

// Entries are added to the caller's map from old reference to new token, and only for what
// changed, so an empty map means the pages can be read as they are. The folder lock must be held
// and a scratch folder set. Callers read pages and metadata from the scratch folder afterwards, so
// they must finish with it before the next call, which clears it.
HRESULT CTempFileManager::UnzipAndMakeFixups(
    const COrvanFilePath& package, CAtlMap<CAtlString, CAtlString>& fixups)
{
    if (!m_folderLock->IsHeld() || m_fixupScratchFolder.IsEmptyPath())
        return E_UNEXPECTED;
    // Files left from the previous package would otherwise be taken in as if they belonged to this
    // one.
    CDirectoryManipulator::RemoveDirectoryAndContents(m_fixupScratchFolder);
    CDirectoryManipulator::CreateDirectory(m_fixupScratchFolder);
    {
        // Packages come from outside: guarded, capped extraction; a package
        // that does not open leaves the folder empty, one over the caps or
        // one the folder cannot take in full is no import. The code-page
        // lookup is process-wide: helpers live only under the lesson zip lock.
        const std::lock_guard<std::mutex> zipLock(fileAccess_mutex);
        // Declared after the lock, so it is destroyed before the lock is released. The surrounding
        // braces end both before the media are moved.
        CScrivletZipArchiveOEMCPHelper codePage(package);
        const HRESULT unpacked = UnpackLessonContainer(package, m_fixupScratchFolder,
            CZipHelper::UnpackLimits { MaxImportedPackageBytes, MaxImportedPackageEntries });
        // A package can fail halfway through. What it had already written is cleared away, and the
        // folder is left empty but present.
        if (FAILED(unpacked)) {
            CDirectoryManipulator::RemoveDirectoryAndContents(m_fixupScratchFolder);
            CDirectoryManipulator::CreateDirectory(m_fixupScratchFolder);
            return unpacked;
        }
    }

    const auto folder = [this](const wchar_t* name) {
        COrvanDirectoryPath path = m_fixupScratchFolder;
        path.AddDirectoryToPath(name);
        return path;
    };
    // The first failure skips the folders that follow. Files moved before it stay in the working
    // set, and their entries stay in the map.
    HRESULT result = AddFolderAndCalculateFixups(folder(L"images"), fixups, false);
    if (SUCCEEDED(result))
        result = AddAttachmentsAndCalculateFixups(folder(L"attachments"), fixups);
    if (SUCCEEDED(result))
        result = AddFolderAndCalculateFixups(folder(L"sounds"), fixups, false);
    if (SUCCEEDED(result))
        result = AddFolderAndCalculateFixups(folder(L"videos"), fixups, false);
    if (SUCCEEDED(result))
        result = AddFlashFolderAndCalculateFixups(folder(L"flash"), fixups);
    if (SUCCEEDED(result))
        result = AddFolderAndCalculateFixups(folder(L"annotationmetadata"), fixups, false);
    if (SUCCEEDED(result)) {
        // Models keep their own names, so they add nothing to the map and references to them are
        // left unchanged. Files that could not be moved do not affect the result.
        const COrvanDirectoryPath models = folder(L"collada");
        if (models.DirectoryExists() && m_fixupScratchFolder.ContainsRealPath(models))
            TempFileManagerFixupsMoveKeeping(models, m_colladaFolder, m_workingFolder);
        result = AddFolderAndCalculateFixups(folder(L"html"), fixups, true);
    }
    // Success codes other than S_OK are folded into S_OK.
    return FAILED(result) ? result : S_OK;
}

// Moves each file under a token that MoveStagingAreaFileToWorkingSet chooses from the wished base
// name, then records the old reference if the token differs. The first failed move ends the loop
// and leaves earlier files moved.
HRESULT CTempFileManager::AddFolderAndCalculateFixups(
    const COrvanDirectoryPath& folder, CAtlMap<CAtlString, CAtlString>& fixups, bool withSubfolders)
{
    const CAtlString folderName = folder.GetLastDirectoryName();
    CAtlArray<COrvanFilePath> files;
    folder.FindFilesInDirectory(L"*", files);
    for (size_t i = 0; i < files.GetCount(); ++i) {
        CAtlString token;
        const HRESULT moved = MoveStagingAreaFileToWorkingSet(files[i], files[i].GetBaseFileName(), token);
        if (FAILED(moved))
            return moved;
        // The key is spelled as a page refers to the file: last folder name, slash, file name with
        // extension, as in "images/a.png".
        const CAtlString key = NormalizeUnicodeString(folderName + L"/" + files[i].GetFileName());
        // Exact: tokens are looked up exactly, so "images/A.png" filed as
        // "images/a.png" needs its entry.
        if (key != token)
            fixups.SetAt(key, token);
    }
    if (!withSubfolders)
        return S_OK;
    CAtlArray<COrvanDirectoryPath> subfolders;
    folder.ListSubDirectories(L"*", subfolders, false);
    for (size_t i = 0; i < subfolders.GetCount(); ++i) {
        const CAtlString name = subfolders[i].GetLastDirectoryName();
        CAtlString token;
        // The folder's path is passed as a file path, so one call moves the whole folder. Only the
        // folder gets an entry, such as "html/clock", and files inside it get none. References are
        // matched whole, so only one that names the folder itself is rewritten.
        const HRESULT moved = MoveStagingAreaFileToWorkingSet(
            COrvanFilePath(subfolders[i].GetDirectoryPathString()), name, token);
        if (FAILED(moved))
            return moved;
        const CAtlString key = NormalizeUnicodeString(folderName + L"/" + name);
        if (key != token)
            fixups.SetAt(key, token);
    }
    return S_OK;
}

// Unlike the other media these folders are copied, each into a content folder of its own, and the
// movies are registered here by hand. A folder for which no target could be made is skipped
// without an entry, and the result is still S_OK.
HRESULT CTempFileManager::AddFlashFolderAndCalculateFixups(
    const COrvanDirectoryPath& folder, CAtlMap<CAtlString, CAtlString>& fixups)
{
    CAtlArray<COrvanDirectoryPath> subfolders;
    folder.ListSubDirectories(L"*", subfolders, false);
    for (size_t i = 0; i < subfolders.GetCount(); ++i) {
        const CAtlString name = subfolders[i].GetLastDirectoryName();
        // The folder created may have another name than the one asked for. The token is therefore
        // built from the target's name and the old reference from the package's. If "quiz" becomes
        // "quiz1", "flash/quiz/main.swf" maps to "flash/quiz1/main.swf".
        const COrvanDirectoryPath target = CreateContentFolder(m_flashFolder, name);
        if (target.IsEmptyPath())
            continue;
        CDirectoryManipulator::RecursivelyCopyDirectory(subfolders[i], target, true);
        CAtlArray<COrvanFilePath> movies;
        target.FindFilesInDirectory(L"*.swf", movies);
        for (size_t j = 0; j < movies.GetCount(); ++j) {
            const CAtlString file = movies[j].GetFileName();
            const CAtlString token
                = NormalizeUnicodeString(CAtlString(L"flash/") + target.GetLastDirectoryName() + L"/" + file);
            // The movie did not pass through MoveStagingAreaFileToWorkingSet, so its token is tied
            // to its path here. This happens whether or not the name changed.
            m_folderFiles.SetAt(token, movies[j]);
            const CAtlString old = NormalizeUnicodeString(CAtlString(L"flash/") + name + L"/" + file);
            if (old != token)
                fixups.SetAt(old, token);
        }
    }
    return S_OK;
}

HRESULT CTempFileManager::AddAttachmentsAndCalculateFixups(
    const COrvanDirectoryPath& folder, CAtlMap<CAtlString, CAtlString>& fixups)
{
    CAtlArray<COrvanFilePath> files;
    folder.FindFilesInDirectory(L"*", files);
    for (size_t i = 0; i < files.GetCount(); ++i) {
        const tagATTACHMENT_ID identifier = m_attachmentsController
            ? m_attachmentsController->AddThisPath(files[i], true)
            : tagATTACHMENT_ID();
        const CAtlString link = CAtlString(L"file://") + identifier;
        const CAtlString old = CAtlString(L"file://attachments/") + files[i].GetFileName();
        if (old != link)
            fixups.SetAt(old, link);
    }
    return S_OK;
}

// Rewrites the given element and those below it. The order of the walk does not matter, since each
// step changes attributes of its own element and leaves the tree's shape alone.
HRESULT CTempFileManager::OrvanGalleryFixup(TiXmlElement* element, CAtlMap<CAtlString, CAtlString>& fixups)
{
    // Depth first without recursion: the depth is the document's.
    for (TiXmlElement* node = element; node; node = NextElementWithin(node, element)) {
        TempFileManagerFixupsElement(node, fixups);
    }
    return S_OK;
}

HRESULT CTempFileManager::FixupPageInFixupFolder(const COrvanFilePath& pageFile,
    CAtlMap<CAtlString, CAtlString>& fixups, const boost::shared_ptr<TiXmlDocument>& document)
{
    // The file is measured before it is parsed. A refused file leaves the document untouched, so a
    // newly made one has no root element, and that is what the page loaders test instead of this
    // result.
    if (!LessonXmlBudget::FileWithinBounds(pageFile))
        return E_INVALIDARG;
    const HRESULT loaded = TiXmlHelper::InitializeTiXmlDocumentFromFile(document, pageFile);
    if (FAILED(loaded))
        return loaded;
    if (fixups.IsEmpty())
        return S_OK;
    if (TiXmlElement* root = document->RootElement())
        OrvanGalleryFixup(root, fixups);
    return S_OK;
}

// Replaces the caller's objects with those of the item's first page. They are collected in a local
// list first, so a package that fails to unpack, has no page0.svg or does not load leaves the
// caller's array as it was.
HRESULT CTempFileManager::ProcessGalleryItemFile(
    const COrvanFilePath& file, CAnnotationArray& objects, bool is3D)
{
    CAtlMap<CAtlString, CAtlString> fixups;
    const HRESULT unpacked = UnzipAndMakeFixups(file, fixups);
    if (FAILED(unpacked))
        return unpacked;
    const COrvanFilePath pageFile = m_fixupScratchFolder.CreateFilePath(L"page0.svg");
    if (!pageFile.FileExists())
        return E_INVALIDARG;
    const auto document = boost::make_shared<TiXmlDocument>();
    FixupPageInFixupFolder(pageFile, fixups, document);
    CAnnotationArray list;
    const HRESULT loaded
        = CXMLAnnotationHelper::LoadSubAnnotationsFromNode(list, document->RootElement(), this);
    if (FAILED(loaded))
        return loaded;

    for (size_t i = 0; i < list.GetCount(); ++i) {
        CStringProp id(static_cast<PROPERTYID>(TempFileManagerFixupsIdProperty));
        // Objects passed over here miss only the metadata step. They are still handed to the
        // caller below.
        if (!list[i] || FAILED(list[i]->GetProperty(&id)))
            continue;
        // Only metadata filed under another token is loaded here.
        CAtlString token;
        // The key is rebuilt from the object's id, as AddFolderAndCalculateFixups formed it from
        // the file name. An id of "annotation.4" looks for "annotationmetadata/annotation.4.xml".
        if (!fixups.Lookup(CAtlString(L"annotationmetadata/") + id.m_Value + L".xml", token))
            continue;
        list[i]->PutProperty(
            CStringProp(static_cast<PROPERTYID>(TempFileManagerFixupsCustomPropertiesProperty), token));
        // The file is given up only after the object has received its token. UnManageFile must
        // come first, since it returns the path to delete.
        const COrvanFilePath loadedFile = UnManageFile(token);
        if (!loadedFile.IsEmptyPath())
            CFileManipulator::DeleteFile(loadedFile);
    }
    objects.RemoveAll();
    for (size_t i = 0; i < list.GetCount(); ++i)
        objects.Add(list[i]);

    CAtlString metadataToken;
    const COrvanFilePath metadata = m_fixupScratchFolder.CreateFilePath(L"metadata.xml");
    if (metadata.FileExists()) {
        const HRESULT moved = MoveStagingAreaFileToWorkingSet(metadata, L"metadata", metadataToken);
        if (FAILED(moved))
            return moved;
    }
    // The item's metadata token is put on the first object alone. Without a metadata.xml the
    // property is still written, with an empty token.
    if (!objects.IsEmpty())
        objects[0]->PutProperty(
            CStringProp(static_cast<PROPERTYID>(TempFileManagerFixupsMetadataTokenProperty), metadataToken));
    return S_OK;
}

// Reads one page, page0.svg, from the item. The caller's pointer is set only after the package has
// unpacked and that file has been found, so a failure leaves it unchanged.
HRESULT CTempFileManager::LoadPageFromGalleryItemFile(
    const COrvanFilePath& item, boost::shared_ptr<CTemplateInfo>& page, bool keepCopy, bool addToKeptRdf)
{
    CAtlMap<CAtlString, CAtlString> fixups;
    const HRESULT unpacked = UnzipAndMakeFixups(item, fixups);
    if (FAILED(unpacked))
        return unpacked;
    const COrvanFilePath pageFile = m_fixupScratchFolder.CreateFilePath(L"page0.svg");
    if (!pageFile.FileExists())
        return E_INVALIDARG;

    const COrvanFilePath rdf = m_fixupScratchFolder.CreateFilePath(L"metadata.rdf");
    if (rdf.FileExists()) {
        m_hadRdf = true;
        // Without a document there is no keeper and the RDF is not stored, but the flags are set
        // all the same. With keepCopy the RDF is kept as a copy, and otherwise it is added to the
        // document's own.
        const boost::shared_ptr<CScrivletRdf> keeper = m_document ? m_document->GetRdf() : nullptr;
        if (keepCopy) {
            if (keeper)
                keeper->keepACopyOfThisRdf(rdf.GetFilePathString(), addToKeptRdf);
            m_fromClone = true;
        } else if (keeper) {
            keeper->add(rdf.GetFilePathString());
        }
    }

    const auto document = boost::make_shared<TiXmlDocument>();
    FixupPageInFixupFolder(pageFile, fixups, document);
    page = boost::make_shared<CTemplateInfo>(this);
    page->m_bBackgroundItem = CGalleryItemFileHelper::GetGalleryItemType(item) == eGalleryItemTypeBackground;
    // A page that does not parse keeps the reader's defaults.
    if (TiXmlElement* root = document->RootElement())
        page->ReadPageFromXML(root, keepCopy, false);
    return S_OK;
}

// Appends at most one page. A file that is not a theme, or does not load, leaves the array as it
// was and is not reported.
void CTempFileManager::CreateThemePagesOnFilesInStagingArea(
    COrvanFilePath file, CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages)
{
    if (file.GetFileExtension().CompareNoCase(L".galleryitem") != 0
        || CGalleryItemFileHelper::GetGalleryItemType(file) != eGalleryItemTypeTheme)
        return;
    boost::shared_ptr<CTemplateInfo> page;
    if (SUCCEEDED(LoadPageFromGalleryItemFile(file, page, false, false)) && page)
        pages.Add(page);
}

void CTempFileManager::CreatePagesOnFilesInStagingArea(const CAtlArray<COrvanFilePath>& stagedFiles,
    CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages, CAtlArray<CAtlString>& groupNames,
    CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>>& groupPages, bool keepCopy)
{
    // Pages are appended in the order of the staged files. A file that fails to load is passed
    // over, and the ones after it are still read.
    for (size_t i = 0; i < stagedFiles.GetCount(); ++i) {
        const COrvanFilePath& file = stagedFiles[i];
        const CAtlString extension = file.GetFileExtension();
        if (extension.CompareNoCase(L".galleryitem") == 0) {
            const eGalleryItemType type = CGalleryItemFileHelper::GetGalleryItemType(file);
            if (type != eGalleryItemTypeTemplate && type != eGalleryItemTypeBackground)
                continue;
            // The first file starts the kept RDF afresh, later ones add to it.
            boost::shared_ptr<CTemplateInfo> page;
            if (SUCCEEDED(LoadPageFromGalleryItemFile(file, page, keepCopy, i != 0)) && page)
                pages.Add(page);
        } else if (extension.CompareNoCase(L".scrivlet") == 0) {
            LoadPagesFromScrivletFile(file, pages, groupNames, groupPages, keepCopy);
        }
    }
}

// Appends the lesson's pages and page groups to the caller's arrays. The order matters: media are
// moved first, then the page names are chosen and counted, then RDF, grades and attachment links
// are merged, and only when all renames are in the map are the pages read.
HRESULT CTempFileManager::LoadPagesFromScrivletFile(const COrvanFilePath& lesson,
    CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages, CAtlArray<CAtlString>& groupNames,
    CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>>& groupPages, bool keepCopy)
{
    CAtlMap<CAtlString, CAtlString> fixups;
    const HRESULT unpacked = UnzipAndMakeFixups(lesson, fixups);
    if (FAILED(unpacked))
        return unpacked;

    // The caller's arrays may already hold groups of earlier lessons. These counts mark where this
    // lesson's begin, and where to cut back to if it is refused. With 2 groups before and 3 added,
    // indexes 2 to 4 are read.
    const size_t groupsBefore = groupNames.GetCount();
    const size_t groupListsBefore = groupPages.GetCount();
    CAtlArray<CAtlString> pageList;
    CAtlArray<CAtlString> attachments;
    CAtlArray<CAtlString> descriptions;
    CAtlArray<CAtlString> themes;
    CAtlMap<CAtlString, CAtlString> pageThemes;
    CAtlString fileSource;
    const COrvanFilePath manifest = m_fixupScratchFolder.CreateFilePath(L"imsmanifest.xml");
    // The bounds test comes first, so a manifest that fails it never reaches the parser. Without a
    // usable manifest, the page files found in the folder stand in for its list, in the order the
    // search returns them.
    if (!LessonXmlBudget::FileWithinBounds(manifest)
        || !CGalleryItemFileHelper::ParseManifestXml(manifest, pageList, attachments, descriptions,
            groupNames, groupPages, themes, pageThemes, fileSource)) {
        CAtlArray<COrvanFilePath> files;
        m_fixupScratchFolder.FindFilesInDirectory(L"page*.svg", files);
        for (size_t i = 0; i < files.GetCount(); ++i)
            pageList.Add(files[i].GetFileName());
    }

    // Only the groups this lesson added are read; earlier lessons' groups
    // in the caller's arrays were read by their own call.
    CAtlArray<CAtlString> chosen;
    // When the lesson has groups, they alone decide which pages are read and in what order, and
    // the manifest's plain page list is not used.
    if (groupNames.GetCount() > groupsBefore) {
        for (size_t g = groupsBefore; g < groupNames.GetCount(); ++g) {
            if (g >= groupPages.GetCount() || !groupPages[g])
                continue;
            for (size_t i = 0; i < groupPages[g]->GetCount(); ++i)
                chosen.Add((*groupPages[g])[i]);
        }
    } else {
        chosen.Append(pageList);
    }
    // Every name read becomes a page, a repeated one too: more than a
    // lesson may open with is refused before anything of it is taken in.
    if (chosen.GetCount() > CScrivletDocument::GetOpenLimits().maxPages) {
        // Both arrays are cut back, so the caller sees no groups whose pages were never read.
        groupNames.SetCount(groupsBefore);
        groupPages.SetCount(groupListsBefore);
        return E_INVALIDARG;
    }

    const COrvanFilePath rdf = m_fixupScratchFolder.CreateFilePath(L"metadata.rdf");
    if (rdf.FileExists()) {
        m_hadRdf = true;
        const boost::shared_ptr<CScrivletRdf> keeper = m_document ? m_document->GetRdf() : nullptr;
        if (keepCopy) {
            // A lesson always passes false here, while a gallery item passes on its caller's
            // choice.
            if (keeper)
                keeper->keepACopyOfThisRdf(rdf.GetFilePathString(), false);
            m_fromClone = true;
        } else if (keeper) {
            keeper->add(rdf.GetFilePathString());
        }
    }

    const COrvanFilePath assessment = m_fixupScratchFolder.CreateFilePath(L"assessment.xml");
    if (assessment.FileExists() && m_document) {
        boost::shared_ptr<Voxtal::XmlDocument> gradebook
            = Voxtal::XmlSchema::DocFromFile(Voxtal::StringBuffer(assessment.GetFilePathString()));
        if (const boost::shared_ptr<CScrivletAssessmentXml> keeper = m_document->GetXml()) {
            if (keepCopy)
                keeper->keepACopyOfThisAssessment(gradebook);
            else
                keeper->appendAssessment(boost::shared_ptr<IScrivletDocument>(), gradebook, true, false);
        }
    }

    if (m_attachmentsController) {
        CAtlArray<SaveAttachment> records;
        for (size_t i = 0; i < attachments.GetCount(); ++i) {
            SaveAttachment record;
            record.reference = attachments[i];
            // Descriptions are matched to attachments by position. When there are fewer of them,
            // the remaining records keep their default name.
            if (i < descriptions.GetCount())
                record.name = descriptions[i];
            records.Add(record);
        }
        m_attachmentsController->MergeLinksOnlyFromManifest(records);
    }

    // The first pass: a page name that is not free in the lesson gets a
    // free one before any page is read, so links between imported pages are
    // rewritten too. New names pass over the imported pages' own names,
    // which stay whenever they can. A name listed twice is decided once; the
    // page list renames the repeat.
    const boost::shared_ptr<IPageListModel> list = m_document ? m_document->GetPageListModel() : nullptr;
    // A document without a page list, or with another kind of model, gives null here. The names in
    // use are then taken from the working folder alone.
    const CPageListModel* lessonPages = dynamic_cast<const CPageListModel*>(list.get());
    CPageFileNames taken = lessonPages ? lessonPages->TakenPageFileNames() : CPageFileNames();
    // The lesson's names hold its working folder's already.
    if (!lessonPages
        || m_document->GetWorkingDirectory().GetDirectoryPathString()
            != m_workingFolder.GetDirectoryPathString())
        taken.TakeFolderEntries(m_workingFolder);
    // Two sets are needed. taken holds the names really in use, while passedOver also holds all
    // the imported names and serves only to draw new ones. Say the lesson has page0 and page1 and
    // the import brings page0 and page2: page0 must change, and drawing from taken could give it
    // page2, which would force the real page2 to change as well.
    CPageFileNames passedOver = taken;
    for (size_t i = 0; i < chosen.GetCount(); ++i)
        passedOver.Take(chosen[i]);
    CAtlMap<CAtlString, bool> decided;
    for (size_t i = 0; i < chosen.GetCount(); ++i) {
        // Such a name is never read, so it takes no name either.
        const CAtlString& name = chosen[i];
        if (!IsPlainFileName(name) || decided.Lookup(name))
            continue;
        decided.SetAt(name, true);
        if (taken.IsFree(name)) {
            // A name that stays is marked as used at once, so no later page can be given it.
            taken.Take(name);
            continue;
        }
        const CAtlString given = passedOver.TakeNext();
        // taken is a separate copy, so it has to be told of the name drawn from passedOver.
        taken.Take(given);
        // Stored under the bare file name, which is the form that page links and fixupPageName
        // look up.
        fixups.SetAt(name, given);
    }
    for (size_t i = 0; i < chosen.GetCount(); ++i)
        fixupPageName(chosen[i], fixups, pages, keepCopy);
    return S_OK;
}

// Adds exactly one page per call, whatever becomes of the file, so the pages follow the chosen
// names one for one. All renames must be in the map beforehand, or links to pages further down the
// list would keep their old names.
void CTempFileManager::fixupPageName(const CAtlString& pageName, CAtlMap<CAtlString, CAtlString>& fixups,
    CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages, bool keepCopy)
{
    const auto page = boost::make_shared<CTemplateInfo>(this);
    // Manifest names come from outside: only a file of the fix-up folder is
    // read, and any other name gives an empty page under a fresh id.
    const COrvanFilePath pageFile
        = IsPlainFileName(pageName) ? m_fixupScratchFolder.CreateFilePath(pageName) : COrvanFilePath();
    // A plain name could still be a link that leads out of the folder, so the resolved path is
    // tested too.
    if (!pageFile.IsEmptyPath() && m_fixupScratchFolder.ContainsRealPath(pageFile)) {
        const auto document = boost::make_shared<TiXmlDocument>();
        if (pageFile.FileExists())
            FixupPageInFixupFolder(pageFile, fixups, document);
        if (TiXmlElement* root = document->RootElement())
            page->ReadPageFromXML(root, keepCopy, false);
        CAtlString renamed;
        // The file is read under its old name, as unpacked, and the page carries the new one. A
        // page whose file is missing or does not parse gets its name here as well.
        page->m_strSourceName = fixups.Lookup(pageName, renamed) ? renamed : pageName;
    }
    pages.Add(page);
}
