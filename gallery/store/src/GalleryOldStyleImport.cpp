// Import of an old-style gallery folder tree, described by "galleryindex.xml"
// files, into a folder of a manifest.

#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "COrvanDirectoryPath.h"
#include "CTiXmlParseGuard.h"
#include "IGalleryManifestOpenObserver.h"
#include "TiXmlHelper.h"

#include <boost/make_shared.hpp>
#include <tinyxml.h>

namespace {

// Values fixed once per import and passed unchanged through the recursion, so new subfolders share
// one version and, like the items, one creation time.
struct ImportContext {
    COrvanDirectoryPath content;
    COrvanDirectoryPath oldRoot;
    CAtlString version;
    unsigned long created;
    IGalleryManifestOpenObserver* observer;
};

// For an item that did not get into a folder's list. The pointer is a by-value copy, so the
// caller's own pointer must not be used afterwards.
void discardItem(CGalleryFile* item)
{
    item->Dispose();
    CGalleryFile::DeleteInstance(&item);
}

// One record: the file converted into the content folder and made an item.
void importRecord(const ImportContext& context, CGalleryActivity* folder, const COrvanFilePath& source,
    const CAtlString& title)
{
    // The name is based on the source's, but the file is created in the content folder, so records
    // with equal file names from different old folders do not collide.
    const COrvanFilePath target = context.content.CreateTempFileNameInDirectory(
        source.GetBaseFileName(), CAtlString(L".galleryitem"));
    if (target.IsEmptyPath() || FAILED(CGallery::ConvertFile(source, target)))
        return;
    CGalleryFile* item = nullptr;
    if (FAILED(CGalleryFile::CreateInstance(&item)))
        return;
    CGalleryMetadata* metadata = item->GetMetadata();
    // The metadata is loaded from the converted file, not from the source, and is then adjusted
    // below and written back to it.
    if (FAILED(metadata->Load(target))) {
        discardItem(item);
        return;
    }
    const CAtlString format = metadata->GetFormat();
    item->SetParent(folder);
    const CAtlString href = target.GetFileName();
    const CAtlString encoded = CGallery::EncodeFileURI(href.GetString(), L"", L'_');
    // The href keeps the plain file name, while the identifier is built from the folder's
    // identifier and the encoded name. The chain stops at the first failure, and the item is then
    // discarded.
    bool ok = SUCCEEDED(item->SetHref(href.GetString()))
        && SUCCEEDED(
            metadata->SetIdentifier(CGallery::NewIdentifier(folder->GetIdentifier(), encoded.GetString())))
        && SUCCEEDED(metadata->SetVersion(folder->GetMetadata()->GetVersion()))
        && SUCCEEDED(metadata->SetFormat(format.GetString()));
    metadata->SetCreationDateTime(context.created);
    if (ok) {
        // Titles loaded from the file are dropped, leaving the index's name as the only one; a
        // record without a name gets an empty title. The item joins the folder last, after its
        // metadata is written to the file.
        metadata->GetTitle()->RemoveAll();
        ok = SUCCEEDED(metadata->GetTitle()->Add(CGallery::DefaultLanguage, title.GetString()))
            && SUCCEEDED(metadata->Write(target, false)) && SUCCEEDED(folder->GetFiles()->Add(item));
    }
    if (!ok)
        discardItem(item);
}

// Imports the records of one directory into folder, then recurses into its subdirectories. A
// record that cannot be imported is skipped, while an unreadable index, a negative observer result
// or a failed subfolder ends the whole import.
HRESULT importFolder(const ImportContext& context, const COrvanDirectoryPath& scan, CGalleryActivity* folder)
{
    const COrvanFilePath index = scan.CreateFilePath(CAtlString(L"galleryindex.xml"));
    const uint32_t size = index.GetFileSize();
    // Without a usable index the directory adds no items, but its subdirectories are still walked.
    if (size != 0xFFFFFFFF && size > 0) {
        auto document = boost::make_shared<TiXmlDocument>();
        HRESULT hr = TiXmlHelper::InitializeTiXmlDocumentFromFile(document, index);
        if (FAILED(hr))
            return hr;
        if (context.observer && (hr = context.observer->NotifyOpenProgress(0)) < 0)
            return hr;
        TiXmlElement* items = nullptr;
        if (TiXmlElement* root = document->RootElement()) {
            if (std::string(root->Value()) == "content")
                items = root->FirstChildElement("items");
        }
        for (TiXmlElement* record = items ? items->FirstChildElement("record") : nullptr; record;
             record = record->NextSiblingElement("record")) {
            const char* file = record->Attribute("file");
            if (!file)
                continue;
            // Paths in an index are relative to the old root, not to the directory holding the
            // index: "a.doc" listed in the index of "sub" means "a.doc" directly under the root.
            const COrvanFilePath source = context.oldRoot.CreateFilePath(CGallery::ConvertUTF8(file));
            // The index comes with the old folder: it names files inside it only.
            if (!source.FileExists() || !context.oldRoot.ContainsRealPath(source))
                continue;
            const char* name = record->Attribute("name");
            importRecord(context, folder, source, name ? CGallery::ConvertUTF8(name) : CAtlString());
        }
    }

    CAtlArray<COrvanDirectoryPath> subfolders;
    scan.ListSubDirectories(CAtlString(L"*"), subfolders, false);
    for (size_t i = 0; i < subfolders.GetCount(); ++i) {
        CGalleryActivity* child = nullptr;
        HRESULT hr = CGalleryActivity::CreateInstance(&child);
        if (FAILED(hr))
            return hr;
        child->SetParent(folder);
        child->SetOrganization(folder->GetOrganization());
        CAtlString title = CGallery::Trim(subfolders[i].GetLastDirectoryName().GetString());
        // A directory name that is blank after trimming would leave the folder without a visible
        // title, so a fixed one is used.
        if (title.IsEmpty())
            title = CGallery::UntitledForFilenames;
        CGalleryMetadata* metadata = child->GetMetadata();
        metadata->SetCreationDateTime(context.created);
        // The order matters: the child needs its identifier and version before the recursion,
        // since its items and subfolders derive theirs from them. It is added to its parent only
        // after its whole subtree succeeded, so on failure the subtree is disposed with it.
        // Siblings added earlier stay in the folder.
        if (FAILED(hr
                = metadata->SetIdentifier(CGallery::NewIdentifier(folder->GetIdentifier(), L"").GetString()))
            || FAILED(hr = metadata->SetVersion(context.version.GetString()))
            || FAILED(hr = metadata->GetTitle()->Add(CGallery::DefaultLanguage, title.GetString()))
            || FAILED(hr = importFolder(context, subfolders[i], child))
            || FAILED(hr = folder->GetActivities()->Add(child))) {
            child->Dispose();
            CGalleryActivity::DeleteInstance(&child);
            return hr;
        }
    }
    return S_OK;
}

} // namespace

// Fills folder from the directory that holds indexFile; the file's own name is not used, as each
// directory is searched for its index by a fixed name. The folder must already belong to a
// manifest with a content directory, where the converted files go.
int OpenOldStyleManifest(CGalleryActivity* folder, const COrvanFilePath& indexFile,
    const COrvanDirectoryPath& oldRoot, IGalleryManifestOpenObserver* observer)
{
    if (!folder || !folder->GetManifest())
        return E_INVALIDARG;
    ImportContext context;
    context.content = folder->GetManifest()->GetContentDirectoryPath();
    if (context.content.IsEmptyPath())
        return E_FAIL;
    context.oldRoot = oldRoot;
    context.version = CGalleryMetadata::NewVersion(false);
    context.created = CGalleryMetadata::NowDateTime();
    context.observer = observer;
    const HRESULT hr = importFolder(context, indexFile.GetDirectoryPath(), folder);
    // Positive success codes become S_OK; errors pass through unchanged.
    return hr > 0 ? S_OK : hr;
}
