// The facade's edits of the tree: new folders, files added, copies and
// moves, deletions. Each runs under the gallery lock, refuses a manifest
// whose file changed on disk since it was read, saves, and notifies after
// the lock is released.
//
// Hrefs come from documents written elsewhere: every file copied or deleted
// here is first resolved inside its manifest's content folder as the file
// system sees it, and copies go through GalleryFileCopy, which never writes
// through a link.

#include "CGallery.h"
#include "GalleryScopedLock.h"

#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryHooks.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "GalleryContentPath.h"
#include "GalleryFileCopy.h"
#include "GalleryState.h"
#include "IGalleryDisplayResources.h"
#include "IGallerySearchResults.h"
#include "IGalleryWebSiteCollection.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A path refused because it would lead out of its content folder.
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);

// Copies a file into a content folder under a fresh name beside the others;
// target and href name the copy. The target is checked like every edit's.
HRESULT copyUnderFreshName(const COrvanDirectoryPath& content, const COrvanFilePath& source, bool overwrite,
    COrvanFilePath& target, CAtlString& href)
{
    const COrvanFilePath fresh
        = content.CreateTempFileNameInDirectory(source.GetBaseFileName(), source.GetFileExtension());
    // Only the file name is kept, so every copy lies directly in the content folder, however deep
    // the source was in its own.
    href = fresh.GetFileName();
    // An empty path counts as a refusal too. From here on target is the resolved path, and the
    // copy and any later delete use it instead of the fresh name.
    if (fresh.IsEmptyPath() || !GalleryContentPath::ResolveTarget(content, href, target))
        return E_ACCESSDENIED;
    if (!GalleryFileCopy::Copy(source, target, overwrite))
        return E_FAIL;
    return S_OK;
}

bool upToDate(const CGalleryManifest* manifest)
{
    return manifest && manifest->IsUpToDate();
}

// Gives a record an identity of its own. It has to run after CopyTo or Load, which would otherwise
// bring back the identifier and version of the source.
HRESULT stampNew(CGalleryMetadata* metadata, const CAtlString& identifier)
{
    HRESULT hr = metadata->SetIdentifier(identifier);
    if (SUCCEEDED(hr))
        hr = metadata->SetVersion(CGalleryMetadata::NewVersion(false));
    metadata->SetCreationDateTime(CGalleryMetadata::NowDateTime());
    return hr;
}

bool hasTitle(const CGalleryMetadata* metadata)
{
    const CGalleryLanguageStringCollection* titles = metadata->GetTitle();
    for (unsigned long i = 0; titles && i < titles->GetCount(); ++i) {
        // One non-empty string in any language is enough; a missing list counts as no title.
        if (!CGallery::IsEmptyString(titles->GetStringAt(i)))
            return true;
    }
    return false;
}

void removeItem(CGalleryFile* item)
{
    CGalleryActivity* parent = item->GetParent();
    if (parent && parent->GetFiles()) {
        const unsigned long at = parent->GetFiles()->IndexOf(item);
        // An item that never got into the list, or has already left it, is simply not found, so
        // failure paths may call this without knowing how far the adding came.
        if (at != CGallery::MaxIndex)
            parent->GetFiles()->RemoveAt(at);
    }
}

// Out of its parent's list, or its organization's at the top. False when
// it was in neither.
bool removeFolder(CGalleryActivity* folder)
{
    // The parent folder is asked first because a nested folder has an organization too, whose list
    // holds only the top folders.
    CGalleryActivityCollection* list = folder->GetParent() ? folder->GetParent()->GetActivities()
        : folder->GetOrganization()                        ? folder->GetOrganization()->GetActivities()
                                                           : nullptr;
    if (!list)
        return false;
    const unsigned long at = list->IndexOf(folder);
    if (at == CGallery::MaxIndex)
        return false;
    list->RemoveAt(at);
    return true;
}

// Deletes the item's file when it lies inside the content folder; a path
// that leads out (by "..", an absolute href or a link) is left alone.
void deleteItemFile(const CGalleryFile* item, const COrvanDirectoryPath& content)
{
    COrvanFilePath file;
    if (GalleryContentPath::Resolve(content, item->GetHref(), file))
        CFileManipulator::DeleteFile(file);
}

// Copies of the gallery's items into a folder of a manifest.
class Copier {
public:
    // The destination must belong to a manifest. Its content folder is read once and serves all
    // copies, also those made for nested folders.
    explicit Copier(const CGalleryActivity* destination)
        : m_content(destination->GetManifest()->GetContentDirectoryPath())
    {
    }

    HRESULT CopyItem(CGalleryFile* source, CGalleryActivity* into, CGalleryFile** made);
    HRESULT CopyFolder(CGalleryActivity* source, CGalleryActivity* into, CGalleryActivity** made);
    // Takes a failed copy out again: its files, its nodes.
    void Discard(CGalleryFile* item);
    void Discard(CGalleryActivity* folder);

private:
    void DeleteFiles(CGalleryActivity* folder);

    COrvanDirectoryPath m_content;
};

HRESULT Copier::CopyItem(CGalleryFile* source, CGalleryActivity* into, CGalleryFile** made)
{
    *made = nullptr;
    const CGalleryManifest* from = source->GetManifest();
    COrvanFilePath sourceFile;
    // The source href is resolved in the source's own manifest, not in the destination's, since
    // that is the folder it is relative to.
    if (!from || !GalleryContentPath::Resolve(from->GetContentDirectoryPath(), source->GetHref(), sourceFile))
        return E_ACCESSDENIED;
    COrvanFilePath target;
    CAtlString href;
    const HRESULT copied = copyUnderFreshName(m_content, sourceFile, false, target, href);
    if (FAILED(copied))
        return copied;

    CGalleryFile* item = nullptr;
    HRESULT hr = CGalleryFile::CreateInstance(&item);
    if (FAILED(hr)) {
        // No node names the copied file yet, so it is deleted by its path.
        CFileManipulator::DeleteFile(target);
        return hr;
    }
    // Set before the first step that can fail, because Discard finds the list to clean through the
    // parent.
    item->SetParent(into);
    hr = into->GetFiles()->Add(item);
    if (SUCCEEDED(hr) && source->GetMetadata())
        hr = source->GetMetadata()->CopyTo(item->GetMetadata());
    if (SUCCEEDED(hr))
        hr = item->SetHref(href);
    // The metadata just copied still bears the source's identifier; the new one is made from the
    // receiving folder's identifier and the fresh href.
    if (SUCCEEDED(hr))
        hr = stampNew(item->GetMetadata(), CGallery::NewIdentifier(into->GetIdentifier(), href));
    // The file was copied byte for byte and still carries the source's record, so the new one is
    // written into the copy as well.
    if (SUCCEEDED(hr))
        hr = item->GetMetadata()->Write(target, false);
    if (FAILED(hr)) {
        Discard(item);
        return hr;
    }
    *made = item;
    return S_OK;
}

// Attaches the new folder first and fills it afterwards, because CopyItem and the nested calls
// read its lists, identifier and manifest. The first failure ends the copying, and each level then
// discards its own folder on the way out.
HRESULT Copier::CopyFolder(CGalleryActivity* source, CGalleryActivity* into, CGalleryActivity** made)
{
    *made = nullptr;
    CGalleryActivity* folder = nullptr;
    HRESULT hr = CGalleryActivity::CreateInstance(&folder);
    if (FAILED(hr))
        return hr;
    folder->SetParent(into);
    folder->SetOrganization(into->GetOrganization());
    hr = into->GetActivities()->Add(folder);
    if (FAILED(hr)) {
        // The folder has neither contents nor a place in a list at this point, so no files have to
        // be deleted.
        folder->Dispose();
        CGalleryActivity::DeleteInstance(&folder);
        return hr;
    }
    if (source->GetMetadata())
        hr = source->GetMetadata()->CopyTo(folder->GetMetadata());
    if (SUCCEEDED(hr))
        hr = stampNew(folder->GetMetadata(), CGallery::NewIdentifier(into->GetIdentifier(), L""));
    const CGalleryFileCollection* items = source->GetFiles();
    for (unsigned long i = 0; SUCCEEDED(hr) && items && i < items->GetCount(); ++i) {
        CGalleryFile* copy = nullptr;
        if (CGalleryFile* item = items->GetAt(i))
            hr = CopyItem(item, folder, &copy);
    }
    const CGalleryActivityCollection* folders = source->GetActivities();
    for (unsigned long i = 0; SUCCEEDED(hr) && folders && i < folders->GetCount(); ++i) {
        CGalleryActivity* copy = nullptr;
        if (CGalleryActivity* sub = folders->GetAt(i))
            hr = CopyFolder(sub, folder, &copy);
    }
    if (FAILED(hr)) {
        // Takes back what was already copied: if the third of three items fails, CopyItem has
        // dealt with that one, and the first two go here together with the folder.
        Discard(folder);
        return hr;
    }
    *made = folder;
    return S_OK;
}

void Copier::Discard(CGalleryFile* item)
{
    // Unlinked first, so the parent keeps no pointer to a destroyed node; the file goes before
    // Dispose because its href is read from the item.
    removeItem(item);
    deleteItemFile(item, m_content);
    item->Dispose();
    CGalleryFile::DeleteInstance(&item);
}

// Touches files on disk only and leaves the nodes linked, so it must run while the whole subtree
// still exists.
void Copier::DeleteFiles(CGalleryActivity* folder)
{
    const CGalleryActivityCollection* folders = folder->GetActivities();
    for (unsigned long i = 0; folders && i < folders->GetCount(); ++i)
        DeleteFiles(folders->GetAt(i));
    const CGalleryFileCollection* items = folder->GetFiles();
    for (unsigned long i = 0; items && i < items->GetCount(); ++i)
        deleteItemFile(items->GetAt(i), m_content);
}

void Copier::Discard(CGalleryActivity* folder)
{
    removeFolder(folder);
    // Between unlinking and Dispose: the hrefs of everything below are still needed to find the
    // files.
    DeleteFiles(folder);
    folder->Dispose();
    CGalleryActivity::DeleteInstance(&folder);
}

} // namespace

// Shared with the collection import of AddFilePathsToGallery: moves or
// copies without locking, saving or notifying. The first failure of a copy
// is returned; the other objects are still done.
HRESULT GalleryCopyOrMove(const CAtlArray<CGalleryObject*>& objects, CGalleryActivity* destination,
    CAtlArray<CGalleryObject*>& collected)
{
    // Reads the destination's manifest at once, so callers make sure beforehand that the
    // destination and its manifest exist.
    Copier copier(destination);
    CGalleryOrganization* organization = destination->GetOrganization();
    HRESULT failure = S_OK;
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        CGalleryObject* object = objects[i];
        // Onto itself, its parent or inside itself: nothing sensible to do.
        if (!object || !CGallery::WillCopyOrMoveObjectWithinGallery(object, destination))
            continue;
        HRESULT hr = S_OK;
        if (CGalleryFile* item = CGalleryFile::FromGalleryObject(object)) {
            // The organization decides between move and copy. Within one, the node is relinked and
            // its file stays where it is; from another, the file is copied under a new identifier
            // and the source is left as it was.
            if (item->GetOrganization() == organization) {
                // Must precede SetParent: removeItem looks for the list through the parent, and
                // with the new parent set it would miss the old entry, leaving the item in two
                // lists.
                removeItem(item);
                item->SetParent(destination);
                hr = destination->GetFiles()->Add(item);
                if (SUCCEEDED(hr))
                    collected.Add(object);
            } else {
                CGalleryFile* copy = nullptr;
                // What is collected here is the copy and not the source, as observers are to be
                // told of the node that was added.
                hr = copier.CopyItem(item, destination, &copy);
                if (SUCCEEDED(hr))
                    collected.Add(copy->GetGalleryObject());
            }
        } else if (object->GetType() == eGalleryObjectTypeActivity) {
            CGalleryActivity* folder = CGalleryActivity::FromGalleryObject(object);
            if (folder->GetOrganization() == organization) {
                // As for items, the folder leaves its old list while its parent still points
                // there.
                removeFolder(folder);
                folder->SetParent(destination);
                CGalleryActivity::RecursiveSetOrganization(folder, organization);
                hr = destination->GetActivities()->Add(folder);
                if (SUCCEEDED(hr))
                    collected.Add(object);
            } else {
                CGalleryActivity* copy = nullptr;
                hr = copier.CopyFolder(folder, destination, &copy);
                if (SUCCEEDED(hr))
                    collected.Add(copy->GetGalleryObject());
            }
        }
        // Of several failures the first is kept: if objects 2 and 3 of four fail, the result of 2
        // is returned, and 1 and 4 are still done.
        if (FAILED(hr) && SUCCEEDED(failure))
            failure = hr;
    }
    return failure;
}

HRESULT CGallery::AddNewActivityToGallery(CGalleryObject* parent, CGalleryActivity** created)
{
    if (created)
        *created = nullptr;
    GalleryScopedLock lock;
    CGalleryManifest* manifest = parent ? parent->GetManifest() : nullptr;
    // A null parent ends here too, since it yields no manifest.
    if (!upToDate(manifest))
        return E_ABORT;

    CGalleryActivity* folder = nullptr;
    HRESULT hr = CGalleryActivity::CreateInstance(&folder);
    if (FAILED(hr))
        return hr;
    hr = stampNew(folder->GetMetadata(), NewIdentifier(parent->GetIdentifier(), L""));
    if (SUCCEEDED(hr)) {
        // Under a folder the new one gets both parent and organization; directly under an
        // organization the parent stays unset, and that is how removeFolder later knows which list
        // to look in.
        if (CGalleryActivity* parentFolder = CGalleryActivity::FromGalleryObject(parent)) {
            folder->SetParent(parentFolder);
            folder->SetOrganization(parentFolder->GetOrganization());
            hr = parentFolder->GetActivities()->Add(folder);
        } else if (CGalleryOrganization* organization = CGalleryOrganization::FromGalleryObject(parent)) {
            folder->SetOrganization(organization);
            hr = organization->GetActivities()->Add(folder);
        } else {
            // Nowhere to attach it: a folder no one holds would only leak.
            hr = E_INVALIDARG;
        }
    }
    if (FAILED(hr)) {
        folder->Dispose();
        CGalleryActivity::DeleteInstance(&folder);
        return hr;
    }
    // From here the folder stays in the tree even if saving fails: observers are told and the
    // caller receives it either way, and only the return value shows the failure.
    hr = manifest->SaveChanges();
    lock.Release();
    NotifyObservers(eGalleryNotificationObjectsAdded, folder->GetGalleryObject());
    if (created)
        *created = folder;
    // Turns any other success code into S_OK.
    return SUCCEEDED(hr) ? S_OK : hr;
}

namespace {

// A gallery item or lesson file copied in under a fresh name.
HRESULT addItemFile(CGalleryActivity* folder, const COrvanFilePath& path, CAtlArray<CGalleryObject*>& added)
{
    CGalleryManifest* manifest = folder->GetManifest();
    const COrvanDirectoryPath content = manifest->GetContentDirectoryPath();
    COrvanFilePath target;
    CAtlString href;
    const HRESULT copied = copyUnderFreshName(content, path, true, target, href);
    if (FAILED(copied))
        return copied;

    CGalleryFile* item = nullptr;
    HRESULT hr = CGalleryFile::CreateInstance(&item);
    if (FAILED(hr)) {
        // As in CopyItem, the file has no node yet and is deleted by its path.
        CFileManipulator::DeleteFile(target);
        return hr;
    }
    hr = folder->GetFiles()->Add(item);
    // Set whatever Add returned, because the failure path below reaches the list through the
    // parent.
    item->SetParent(folder);
    if (SUCCEEDED(hr))
        hr = item->SetHref(href);
    if (SUCCEEDED(hr)) {
        // A file without readable metadata still gets a record of its own.
        item->GetMetadata()->Load(target);
        const CAtlString identifier
            = CGallery::NewIdentifier(folder->GetIdentifier(), CGallery::EncodeFileURI(href, nullptr, L'%'));
        // Replaces the identifier and version that Load may have read from the file, so the added
        // copy does not share them with its source.
        hr = stampNew(item->GetMetadata(), identifier);
    }
    // The fallback title is the base name of the copy, which may differ from the name of the file
    // that was given.
    if (SUCCEEDED(hr) && !hasTitle(item->GetMetadata()))
        item->GetMetadata()->GetTitle()->ReplaceString(
            CGallery::GetCurrentLanguage(), target.GetBaseFileName());
    // Not a package the metadata can be written into: not a gallery item.
    if (SUCCEEDED(hr))
        hr = item->GetMetadata()->Write(target, false);
    if (FAILED(hr)) {
        removeItem(item);
        item->Dispose();
        CGalleryFile::DeleteInstance(&item);
        // Deleted through target because the item may not have its href yet when an early step
        // failed.
        CFileManipulator::DeleteFile(target);
        return hr;
    }
    // Only marks the manifest; AddFilePathsToGallery saves it once after its loop.
    manifest->SetUpdated(true);
    added.Add(item->GetGalleryObject());
    return S_OK;
}

// Failed puts one path on the failed list and the loop goes on; Abort ends the whole call with
// abortResult.
enum class Outcome { Done, Failed, Abort };

// A collection installed into the manifest the installation engine names
// for it, or copied into the folder when that is My Content.
Outcome addCollection(CGalleryActivity* folder, const COrvanFilePath& path, bool notify,
    GalleryScopedLock& lock, HRESULT& abortResult)
{
    // Cleared at the start so no object from an earlier installation lingers. It is set again only
    // when notify is false, as a substitute for the notification.
    g_pLastInstalledObject = nullptr;
    CGalleryManifest* collection = nullptr;
    HRESULT hr = CGalleryManifest::CreateInstance(&collection);
    if (FAILED(hr)) {
        abortResult = hr;
        return Outcome::Abort;
    }
    Outcome outcome = Outcome::Failed;
    // A collection naming a gallery's own files is refused whole: none of
    // its items is copied (Install refuses it for the other manifests).
    if (collection->Open(path.GetFilePathString(), nullptr, false) == S_OK
        && !collection->NamesGalleryFiles(COrvanDirectoryPath())) {
        const boost::function<CGalleryManifest*(const wchar_t*)> lookup
            = CGalleryHooks::GetOnline().defaultInstallationManifest;
        // Without the hook every collection goes to the personal manifest. That one may itself be
        // null, which is why target is tested before the comparison.
        CGalleryManifest* target = lookup ? lookup(collection->GetIdentifier()) : g_pgmPersonalManifest;
        if (target && target == g_pgmPersonalManifest) {
            CAtlArray<CGalleryObject*> folders;
            CAtlArray<CGalleryObject*> made;
            const CGalleryOrganizationCollection* organizations = collection->GetOrganizations();
            for (unsigned long o = 0; organizations && o < organizations->GetCount(); ++o) {
                const CGalleryActivityCollection* list = organizations->GetAt(o)->GetActivities();
                for (unsigned long f = 0; list && f < list->GetCount(); ++f)
                    folders.Add(list->GetAt(f)->GetGalleryObject());
            }
            // The collection's folders belong to its own organizations, so they are copied and not
            // moved, and the collection can be destroyed afterwards.
            hr = GalleryCopyOrMove(folders, folder, made);
            if (hr == S_OK && !made.IsEmpty()) {
                if (notify) {
                    lock.Release();
                    CGallery::NotifyObservers(eGalleryNotificationObjectsAdded, made);
                    // The caller's loop and its final save count on holding the lock, so it is
                    // taken again after the observers have run.
                    lock.Retake();
                } else {
                    g_pLastInstalledObject = CGalleryActivity::FromGalleryObject(made[0]);
                }
            }
            if (SUCCEEDED(hr) && SUCCEEDED(folder->GetManifest()->SaveChanges()))
                outcome = Outcome::Done;
        } else if (target && upToDate(target)) {
            CGalleryActivity* installed = nullptr;
            // Install is given the address of the pointer, so the pointer is tested again below
            // before the collection is destroyed.
            hr = target->Install(&collection, &installed, nullptr);
            // With S_FALSE nothing is announced and no last installed object is set, but the
            // manifest is still saved and the path counts as done.
            if (SUCCEEDED(hr) && hr != S_FALSE) {
                if (notify) {
                    lock.Release();
                    CGallery::NotifyObservers(eGalleryNotificationObjectsChanged, target->GetGalleryObject());
                    lock.Retake();
                } else {
                    g_pLastInstalledObject = installed;
                }
            }
            if (SUCCEEDED(hr) && SUCCEEDED(target->SaveChanges()))
                outcome = Outcome::Done;
        }
    }
    if (collection) {
        collection->Dispose();
        CGalleryManifest::DeleteInstance(&collection);
    }
    return outcome;
}

} // namespace

HRESULT CGallery::AddFilePathsToGallery(CGalleryActivity* folder, const CAtlArray<COrvanFilePath>& paths,
    CAtlArray<COrvanFilePath>& failed, bool notify)
{
    GalleryScopedLock lock;
    CGalleryManifest* manifest = folder ? folder->GetManifest() : nullptr;
    // Without a folder to take them the files would be dropped unreported.
    if (!upToDate(manifest))
        return E_ABORT;

    CAtlArray<CGalleryObject*> added;
    // The caller's list may already hold entries. If it comes in with 2 and leaves with 3, this
    // call failed on one path; if it leaves with 2, on none.
    const size_t failedBefore = failed.GetCount();
    for (size_t i = 0; i < paths.GetCount(); ++i) {
        const COrvanFilePath& path = paths[i];
        CAtlString extension = path.GetFileExtension();
        // Lower-cased so that names such as "A.GALLERY" are recognised too.
        extension.MakeLower();
        CAtlString name = path.GetFileName();
        name.MakeLower();
        if (extension == L".galleryitem" || extension == L".scrivlet") {
            if (FAILED(addItemFile(folder, path, added)))
                failed.Add(path);
        } else if (extension == L".gallery") {
            HRESULT abortResult = S_OK;
            const Outcome outcome = addCollection(folder, path, notify, lock, abortResult);
            if (outcome == Outcome::Abort)
                return abortResult;
            if (outcome == Outcome::Failed)
                failed.Add(path);
        } else if (name == L"galleryindex.xml") {
            CGalleryManifest* myContent = g_pgmPersonalManifest;
            CGalleryActivity* myFolder = g_pgaMyContentActivity;
            if (!myFolder || !upToDate(myContent)) {
                failed.Add(path);
                continue;
            }
            myContent->SaveChanges();
            // Only the name of the given path matters here: the index that is opened is the one in
            // the old My Content folder, and it goes into the My Content folder, not into the
            // folder passed in.
            COrvanFilePath index
                = GetOldMyContentFolderPath().CreateFilePath(CAtlString(L"galleryindex.xml"));
            const HRESULT hr = OpenOldStyleManifest(myFolder, index, GetOldMyContentCachePath(), nullptr);
            if (FAILED(hr))
                return hr;
            myContent->SaveChanges();
            added.Add(myFolder->GetGalleryObject());
        } else {
            failed.Add(path);
        }
    }
    // One save covers all items that addItemFile attached and marked in the loop.
    const HRESULT saved = manifest->SaveChanges();

    lock.Release();
    if (notify && !added.IsEmpty())
        NotifyObservers(eGalleryNotificationObjectsAdded, added);
    // A path that failed outranks a failed save, and both outrank S_FALSE. Collections are not
    // entered in added, so a call that only installed collections also returns S_FALSE.
    if (failed.GetCount() > failedBefore)
        return E_FAIL;
    if (FAILED(saved))
        return saved;
    return added.IsEmpty() ? S_FALSE : S_OK;
}

bool CGallery::WillCopyOrMoveObjectWithinGallery(CGalleryObject* object, CGalleryActivity* destination)
{
    if (!object || !destination || object == destination->GetGalleryObject())
        return false;
    const CGalleryActivity* parent = nullptr;
    if (const CGalleryFile* item = CGalleryFile::FromGalleryObject(object))
        parent = item->GetParent();
    else if (const CGalleryActivity* folder = CGalleryActivity::FromGalleryObject(object))
        parent = folder->GetParent();
    // An object without a parent folder passes this test, since destination is not null here.
    if (parent == destination)
        return false;
    CAtlArray<CGalleryObject*> ancestors;
    // Catches a folder put inside itself: for A moved into A/B/C, the ancestry of C contains A.
    // Relinking it there would cut the whole branch off from the tree and close it into a ring.
    CGalleryObject::GetAncestry(destination->GetGalleryObject(), ancestors);
    for (size_t i = 0; i < ancestors.GetCount(); ++i) {
        if (ancestors[i] == object)
            return false;
    }
    return true;
}

HRESULT CGallery::CopyOrMoveObjectsWithinGallery(
    const CAtlArray<CGalleryObject*>& objects, CGalleryActivity* destination)
{
    GalleryScopedLock lock;
    CGalleryManifest* manifest = destination ? destination->GetManifest() : nullptr;
    // A null destination gives no manifest and is refused here, before GalleryCopyOrMove would use
    // it.
    if (!upToDate(manifest))
        return E_ABORT;
    CAtlArray<CGalleryObject*> collected;
    const HRESULT copied = GalleryCopyOrMove(objects, destination, collected);
    // Saved even when a copy failed, because the other objects have already been moved or copied.
    const HRESULT saved = manifest->SaveChanges();
    lock.Release();
    if (!collected.IsEmpty())
        NotifyObservers(eGalleryNotificationObjectsAdded, collected);
    if (FAILED(copied))
        return copied;
    if (FAILED(saved))
        return saved;
    // S_FALSE means that no object was moved or copied, as when each one already lies in the
    // destination.
    return collected.IsEmpty() ? S_FALSE : S_OK;
}

namespace {

// Hrefs compared as the file they name: "./a", "a" and "sub\\..\\a" alike.
std::wstring normalHref(const wchar_t* href)
{
    return GalleryContentPath::NormalizeHref(href).GetString();
}

void collectHrefs(const CGalleryActivityCollection* folders, std::set<std::wstring>& hrefs)
{
    for (unsigned long i = 0; folders && i < folders->GetCount(); ++i) {
        const CGalleryActivity* folder = folders->GetAt(i);
        const CGalleryFileCollection* items = folder->GetFiles();
        for (unsigned long f = 0; items && f < items->GetCount(); ++f)
            hrefs.insert(normalHref(items->GetAt(f)->GetHref()));
        collectHrefs(folder->GetActivities(), hrefs);
    }
}

// Every href the manifest's tree still holds, normalised.
std::set<std::wstring> hrefsOf(const CGalleryManifest* manifest)
{
    std::set<std::wstring> hrefs;
    const CGalleryOrganizationCollection* organizations = manifest ? manifest->GetOrganizations() : nullptr;
    for (unsigned long o = 0; organizations && o < organizations->GetCount(); ++o)
        collectHrefs(organizations->GetAt(o)->GetActivities(), hrefs);
    return hrefs;
}

void destroyItem(CGalleryFile* item, const std::set<std::wstring>& inUse, const COrvanDirectoryPath& content)
{
    // Two items can name one file. If "./a" is deleted while an item with "a" stays in the tree,
    // both normalise alike, so only the node goes and the file is kept.
    if (!inUse.count(normalHref(item->GetHref())))
        deleteItemFile(item, content);
    // Before Dispose, while the item can still be handed over whole.
    if (CGallery::DisplayResources)
        CGallery::DisplayResources->DeleteFileThumbnail(item);
    item->Dispose();
    CGalleryFile::DeleteInstance(&item);
}

void destroyFiles(
    CGalleryActivity* folder, const std::set<std::wstring>& inUse, const COrvanDirectoryPath& content)
{
    const CGalleryActivityCollection* folders = folder->GetActivities();
    for (unsigned long i = 0; folders && i < folders->GetCount(); ++i)
        destroyFiles(folders->GetAt(i), inUse, content);
    CGalleryFileCollection* items = folder->GetFiles();
    // Each item leaves the list before it is destroyed, so the later Dispose of the folder finds
    // no pointer to it. Taking the last one each time leaves the other indexes unchanged.
    while (items && items->GetCount() > 0) {
        CGalleryFile* item = items->GetAt(items->GetCount() - 1);
        items->RemoveAt(items->GetCount() - 1);
        destroyItem(item, inUse, content);
    }
}

// Whether an item at or below the object names its gallery's own files
// (its manifest, their uninstall copies): such a deletion is refused.
bool namesGalleryFiles(const CGalleryObject* object,
    std::map<const CGalleryManifest*, std::unique_ptr<GalleryContentPath::OwnFiles>>& own, unsigned depth = 0)
{
    const CGalleryManifest* manifest = object->GetManifest();
    if (!manifest || depth > CGalleryActivity::MaxDepth)
        return false;
    // Built on first use for each manifest and kept in the caller's map, so many objects from one
    // gallery share a single set.
    std::unique_ptr<GalleryContentPath::OwnFiles>& files = own[manifest];
    if (!files)
        files.reset(new GalleryContentPath::OwnFiles(manifest->GetContentDirectoryPath()));
    if (const CGalleryFile* item = CGalleryFile::FromGalleryObject(const_cast<CGalleryObject*>(object)))
        return files->Names(item->GetHref());
    const CGalleryActivity* folder = CGalleryActivity::FromGalleryObject(const_cast<CGalleryObject*>(object));
    if (!folder)
        return false;
    const CGalleryFileCollection* items = folder->GetFiles();
    for (unsigned long i = 0; items && i < items->GetCount(); ++i) {
        if (files->Names(items->GetAt(i)->GetHref()))
            return true;
    }
    const CGalleryActivityCollection* folders = folder->GetActivities();
    for (unsigned long i = 0; folders && i < folders->GetCount(); ++i) {
        if (namesGalleryFiles(folders->GetAt(i)->GetGalleryObject(), own, depth + 1))
            return true;
    }
    return false;
}

// A node taken out of its list, and where it was.
struct Unlinked {
    CGalleryObject* object;
    CGalleryManifest* manifest;
    // A recorded entry has either items or folders set, never both; which one it is tells where
    // the node goes back.
    CGalleryFileCollection* items;
    CGalleryActivityCollection* folders;
    // The position at the moment of removal, with earlier removals already made, so it is only
    // right when they are undone in reverse order.
    unsigned long index;
};

bool isSearchHit(CGalleryObject* object, IGallerySearchResults* search)
{
    CAtlArray<CGalleryObject*>& results = search->GetList();
    for (size_t i = 0; i < results.GetCount(); ++i) {
        if (results[i] == object)
            return true;
        // Only a folder can have results below it, so for other objects the direct comparison is
        // enough.
        if (object->GetType() != eGalleryObjectTypeActivity)
            continue;
        CAtlArray<CGalleryObject*> ancestors;
        CGalleryObject::GetAncestry(results[i], ancestors);
        for (size_t a = 0; a < ancestors.GetCount(); ++a) {
            // A result inside the folder disappears with it, so the folder counts as a hit
            // although it is not a result itself.
            if (ancestors[a] == object)
                return true;
        }
    }
    return false;
}

} // namespace

HRESULT CGallery::DeleteObjectsFromGallery(CAtlArray<CGalleryObject*>& objects)
{
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        if (objects[i] && objects[i]->GetType() == eGalleryObjectTypeWebSite) {
            const boost::function<boost::shared_ptr<IGalleryWebSiteCollection>()> sites
                = CGalleryHooks::GetOnline().webSites;
            const boost::shared_ptr<IGalleryWebSiteCollection> collection = sites ? sites() : nullptr;
            // The first web site in the list settles the whole call: it is erased through the
            // hook's collection, and no manifest or other object is touched.
            return collection && collection->Erase(objects[i]) ? S_OK : E_FAIL;
        }
    }

    GalleryScopedLock lock;
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        // All objects are checked before the first one is unlinked, so a refusal leaves the tree
        // as it was.
        if (!objects[i] || !upToDate(objects[i]->GetManifest()))
            return E_ABORT;
        // The facade keeps pointers to My Content's folder: it stays.
        if (g_pgaMyContentActivity && objects[i] == g_pgaMyContentActivity->GetGalleryObject())
            return E_INVALIDARG;
    }

    {
        std::map<const CGalleryManifest*, std::unique_ptr<GalleryContentPath::OwnFiles>> own;
        for (size_t i = 0; i < objects.GetCount(); ++i) {
            if (namesGalleryFiles(objects[i], own))
                return E_FAIL;
        }
    }

    // Unlinked first, each node once: an object listed twice, or inside a
    // folder that goes too, must still be destroyed only once.
    std::vector<Unlinked> unlinked;
    std::set<CGalleryManifest*> updated;
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        CGalleryObject* object = objects[i];
        // MaxIndex stands for "not taken out of a list". An object listed twice is not found the
        // second time and gets no second entry. If folder F and its item X are both listed, X
        // leaves F's list as well, so destroying F does not meet it again.
        Unlinked entry { object, object->GetManifest(), nullptr, nullptr, MaxIndex };
        if (CGalleryFile* item = CGalleryFile::FromGalleryObject(object)) {
            entry.items = item->GetParent() ? item->GetParent()->GetFiles() : nullptr;
            entry.index = entry.items ? entry.items->IndexOf(item) : MaxIndex;
            if (entry.index != MaxIndex)
                entry.items->RemoveAt(entry.index);
        } else if (object->GetType() == eGalleryObjectTypeActivity) {
            CGalleryActivity* folder = CGalleryActivity::FromGalleryObject(object);
            entry.folders = folder->GetParent() ? folder->GetParent()->GetActivities()
                : folder->GetOrganization()     ? folder->GetOrganization()->GetActivities()
                                                : nullptr;
            entry.index = entry.folders ? entry.folders->IndexOf(folder) : MaxIndex;
            if (entry.index != MaxIndex)
                entry.folders->RemoveAt(entry.index);
        }
        if (entry.index != MaxIndex) {
            unlinked.push_back(entry);
            entry.manifest->SetUpdated(true);
            updated.insert(entry.manifest);
        }
    }
    // Saved before any file goes: a manifest whose save fails takes its
    // nodes back, as its file still holds them, and loses no file.
    HRESULT result = S_OK;
    std::set<CGalleryManifest*> failed;
    for (CGalleryManifest* manifest : updated) {
        const HRESULT hr = manifest->SaveChanges();
        if (FAILED(hr)) {
            // A failure concerns this manifest alone; the others are still saved and their nodes
            // go.
            failed.insert(manifest);
            if (SUCCEEDED(result))
                result = hr;
        }
        manifest->SetUpdated(false);
    }
    if (!failed.empty()) {
        // Backwards, because each index counts on the removals before it. From a, b, c, removing b
        // and then c records index 1 twice. Putting back c and then b restores a, b, c, whereas
        // forward order would give a, c, b.
        for (auto it = unlinked.rbegin(); it != unlinked.rend(); ++it) {
            if (!failed.count(it->manifest))
                continue;
            if (it->items)
                it->items->Insert(it->index, CGalleryFile::FromGalleryObject(it->object));
            else
                it->folders->Insert(it->index, CGalleryActivity::FromGalleryObject(it->object));
        }
        // Nodes that were put back must be neither announced nor destroyed below.
        unlinked.erase(std::remove_if(unlinked.begin(), unlinked.end(),
                           [&failed](const Unlinked& entry) { return failed.count(entry.manifest) > 0; }),
            unlinked.end());
    }
    // Told what is gone; all of it when every save went through.
    CAtlArray<CGalleryObject*> gone;
    if (failed.empty()) {
        gone.Copy(objects);
    } else {
        // After a failed save only the nodes that really left the tree are reported.
        for (const Unlinked& entry : unlinked)
            gone.Add(entry.object);
    }

    IGallerySearchResults* search = g_pgsrSearchResults;
    bool searchHit = false;
    for (size_t i = 0; search && !searchHit && i < unlinked.size(); ++i)
        searchHit = isSearchHit(unlinked[i].object, search);
    if (searchHit) {
        // The search is emptied while the removed nodes still exist, and its object goes to the
        // front of the list, so it is part of the same notification.
        search->SetSearchText(CAtlString(), false);
        gone.InsertAt(0, search->GetGalleryObject());
    }
    lock.Release();
    // The nodes are unlinked but not yet destroyed, so observers can still look at the objects
    // they are told about.
    if (!gone.IsEmpty())
        NotifyObservers(eGalleryNotificationObjectsRemoved, gone);

    // Out of the tree now: no gallery thread reaches them any more. The
    // hrefs still in use are taken before anything goes, since a folder
    // destroyed first may hold the back-pointers of a later item.
    std::map<CGalleryManifest*, std::set<std::wstring>> inUse;
    std::vector<COrvanDirectoryPath> contents;
    for (const Unlinked& entry : unlinked) {
        // Worked out once for each manifest, from a tree the nodes have already left, so the set
        // holds only the hrefs of what remains.
        if (!inUse.count(entry.manifest))
            inUse[entry.manifest] = hrefsOf(entry.manifest);
        // Runs parallel to unlinked: entry i there belongs to content folder i here.
        contents.push_back(entry.manifest->GetContentDirectoryPath());
    }
    for (size_t i = 0; i < unlinked.size(); ++i) {
        CGalleryObject* object = unlinked[i].object;
        const std::set<std::wstring>& hrefs = inUse[unlinked[i].manifest];
        if (CGalleryFile* item = CGalleryFile::FromGalleryObject(object)) {
            destroyItem(item, hrefs, contents[i]);
        } else {
            CGalleryActivity* folder = CGalleryActivity::FromGalleryObject(object);
            // Before Dispose, because the files are found through the items still hanging below
            // the folder.
            destroyFiles(folder, hrefs, contents[i]);
            folder->Dispose();
            CGalleryActivity::DeleteInstance(&folder);
        }
    }
    // The first save failure is returned even when objects of other manifests were deleted.
    return result;
}
