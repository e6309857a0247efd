// Installing, merging, uninstalling and unmerging collections, and copying
// their item files.

#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryInstalledManifestMap.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMemory.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "GalleryBackgroundSync.h"
#include "GalleryContentPath.h"
#include "GalleryIdentifierIndex.h"
#include "GalleryItemFileSource.h"
#include "GalleryManifestHref.h"
#include "GalleryScopedLock.h"
#include "GalleryStagedCopy.h"
#include "IGalleryDisplayResources.h"
#include "IGalleryObserver.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using RemovedList = boost::shared_ptr<CAtlList<CGalleryFile*>>;

// Emptied, then given the other's entries.
HRESULT replaceStrings(CGalleryLanguageStringCollection* target, CGalleryLanguageStringCollection* source)
{
    if (!target || !source)
        return S_OK;
    target->RemoveAll();
    const HRESULT hr = target->AddRange(source);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT takeTitlesAndKeywords(CGalleryMetadata* target, CGalleryMetadata* source)
{
    if (!target || !source)
        return S_OK;
    HRESULT hr = replaceStrings(target->GetKeywords(), source->GetKeywords());
    if (SUCCEEDED(hr))
        hr = replaceStrings(target->GetTitle(), source->GetTitle());
    return hr;
}

void disposeItem(CGalleryFile* item)
{
    if (!item)
        return;
    item->Dispose();
    CGalleryFile::DeleteInstance(&item);
}

void disposeFolder(CGalleryActivity* folder)
{
    if (!folder)
        return;
    folder->Dispose();
    CGalleryActivity::DeleteInstance(&folder);
}

// Merges the source list's nodes into the target's, matched by identifier:
// one the target lacks moves over and is handed to adopt, a known one is
// handed to merge with the target's match. Moved nodes leave the source
// once, at the end: one by one would shift the rest of the list each time.
template <class List, class Adopt, class Merge>
HRESULT mergeByIdentifier(List* target, List* source, Adopt adopt, Merge merge)
{
    if (!target || !source)
        return S_OK;
    GalleryIdentifierIndex index(target);
    std::vector<bool> moved(source->GetCount());
    bool anyMoved = false;
    HRESULT hr = S_OK;
    for (unsigned long i = 0; i < source->GetCount() && SUCCEEDED(hr); ++i) {
        auto* node = source->GetAt(i);
        if (!node)
            continue;
        const unsigned long at = index.Find(node->GetIdentifier());
        if (at != GalleryIdentifierIndex::None) {
            hr = merge(target->GetAt(at), node);
            continue;
        }
        if (FAILED(hr = target->Add(node)))
            break;
        index.Append(node->GetIdentifier(), target->GetCount() - 1);
        moved[i] = true;
        anyMoved = true;
        hr = adopt(node);
    }
    // Whatever moved belongs to the target alone, a failure or not.
    if (anyMoved)
        source->RemoveMarked(moved);
    return hr;
}

// The source's items into the target folder's: a new one moves over, a
// known one gives its href, titles, keywords, format and sort order to the
// one there.
HRESULT mergeItems(CGalleryActivity* into, CGalleryFileCollection* targetItems, CGalleryFileCollection* items)
{
    return mergeByIdentifier(
        targetItems, items,
        [into](CGalleryFile* item) {
            item->SetParent(into);
            return S_OK;
        },
        [](CGalleryFile* existing, CGalleryFile* item) {
            CGalleryMetadata* from = item->GetMetadata();
            CGalleryMetadata* to = existing->GetMetadata();
            HRESULT hr = existing->SetHref(item->GetHref());
            if (SUCCEEDED(hr))
                hr = takeTitlesAndKeywords(to, from);
            if (SUCCEEDED(hr) && from && to && SUCCEEDED(hr = to->SetFormat(from->GetFormat())))
                hr = to->SetSortOverride(from->GetSortOverride());
            return hr;
        });
}

// A collection installed: given away whole, S_OK or 4 for a replaced copy.
HRESULT finishInstall(CGalleryManifest** collection, bool replaced)
{
    (*collection)->Dispose();
    CGalleryManifest::DeleteInstance(collection);
    return replaced ? 4 : S_OK;
}

HRESULT MergeGalleryActivities(CGalleryOrganization* organization, CGalleryActivity* parent,
    CGalleryActivityCollection* target, CGalleryActivityCollection* source)
{
    return mergeByIdentifier(
        target, source,
        [organization, parent](CGalleryActivity* folder) {
            folder->SetParent(parent);
            return CGalleryActivity::RecursiveSetOrganization(folder, organization);
        },
        [organization](CGalleryActivity* matched, CGalleryActivity* folder) {
            HRESULT hr = takeTitlesAndKeywords(matched->GetMetadata(), folder->GetMetadata());
            if (SUCCEEDED(hr) && folder->GetActivities() && folder->GetActivities()->GetCount() > 0)
                hr = MergeGalleryActivities(
                    organization, matched, matched->GetActivities(), folder->GetActivities());
            if (SUCCEEDED(hr))
                hr = mergeItems(matched, matched->GetFiles(), folder->GetFiles());
            return hr;
        });
}

// What taking a collection out of a tree removes, found before anything
// changes: the items, matched by identifier in each folder, and the folders
// and organizations left with neither items nor folders. Each match is
// what the list's IndexOf finds after the earlier removals, as if each were
// made at once; the source is walked from its end. Each list is indexed
// once, so the whole costs the two trees' sizes.
class UnMergePlan {
public:
    void Organizations(CGalleryOrganizationCollection* target, const CGalleryOrganizationCollection* source)
    {
        if (!target || !source)
            return;
        ListState<CGalleryOrganizationCollection>& state = StateOf(m_organizationLists, target);
        for (unsigned long i = source->GetCount(); i-- > 0;) {
            const CGalleryOrganization* incoming = source->GetAt(i);
            const unsigned long at
                = incoming ? state.index.Find(incoming->GetIdentifier()) : GalleryIdentifierIndex::None;
            if (at == GalleryIdentifierIndex::None)
                continue;
            CGalleryOrganization* organization = target->GetAt(at);
            Folders(organization->GetActivities(), incoming->GetActivities(), 0);
            if (Left(m_folderLists, organization->GetActivities()) == 0) {
                state.Take(incoming->GetIdentifier());
                m_organizations.push_back(organization);
            }
        }
    }

    // The items taken out, in the order they are taken.
    const std::vector<CGalleryFile*>& Items() const { return m_items; }

    // Takes the planned nodes out: every list loses its removed nodes at
    // once, the items go to removed with no parent, the folders and
    // organizations are disposed. Done once.
    void Apply(const RemovedList& removed)
    {
        for (auto& list : m_itemLists)
            list.second.Apply();
        for (auto& list : m_folderLists)
            list.second.Apply();
        for (auto& list : m_organizationLists)
            list.second.Apply();
        for (CGalleryFile* item : m_items) {
            // Its folder may be deleted below: no pointer into it stays.
            item->SetParent(nullptr);
            removed->AddTail(item);
        }
        for (CGalleryActivity* folder : m_folders)
            disposeFolder(folder);
        for (CGalleryOrganization* organization : m_organizations) {
            organization->Dispose();
            CGalleryOrganization::DeleteInstance(&organization);
        }
        m_items.clear();
        m_folders.clear();
        m_organizations.clear();
    }

private:
    template <class List> struct ListState {
        explicit ListState(List* of)
            : list(of)
            , index(of)
            , removed(of->GetCount())
            , left(of->GetCount())
        {
        }
        // The first match, from then on passed over.
        unsigned long Take(const wchar_t* identifier)
        {
            const unsigned long at = index.Take(identifier);
            if (at != GalleryIdentifierIndex::None) {
                removed[at] = true;
                --left;
            }
            return at;
        }
        void Apply()
        {
            if (left != removed.size())
                list->RemoveMarked(removed);
        }
        List* list;
        GalleryIdentifierIndex index;
        std::vector<bool> removed;
        size_t left;
    };
    template <class List> using States = std::unordered_map<const List*, ListState<List>>;

    // A list met again (two source folders of one identifier) keeps what
    // was taken from it.
    template <class List> static ListState<List>& StateOf(States<List>& states, List* list)
    {
        auto found = states.find(list);
        if (found == states.end())
            found = states.emplace(list, ListState<List>(list)).first;
        return found->second;
    }
    template <class List> static size_t Left(const States<List>& states, const List* list)
    {
        if (!list)
            return 0;
        const auto found = states.find(list);
        return found == states.end() ? list->GetCount() : found->second.left;
    }

    void Folders(CGalleryActivityCollection* target, const CGalleryActivityCollection* source, unsigned depth)
    {
        if (!target || !source || depth > CGalleryActivity::MaxDepth)
            return;
        ListState<CGalleryActivityCollection>& state = StateOf(m_folderLists, target);
        for (unsigned long i = source->GetCount(); i-- > 0;) {
            const CGalleryActivity* folder = source->GetAt(i);
            const unsigned long at
                = folder ? state.index.Find(folder->GetIdentifier()) : GalleryIdentifierIndex::None;
            if (at == GalleryIdentifierIndex::None)
                continue;
            CGalleryActivity* matched = target->GetAt(at);
            Folders(matched->GetActivities(), folder->GetActivities(), depth + 1);
            const CGalleryFileCollection* items = folder->GetFiles();
            CGalleryFileCollection* targetItems = matched->GetFiles();
            if (items && targetItems && items->GetCount() > 0 && targetItems->GetCount() > 0) {
                ListState<CGalleryFileCollection>& itemState = StateOf(m_itemLists, targetItems);
                for (unsigned long j = items->GetCount(); j-- > 0;) {
                    const CGalleryFile* item = items->GetAt(j);
                    const unsigned long taken
                        = item ? itemState.Take(item->GetIdentifier()) : GalleryIdentifierIndex::None;
                    if (taken != GalleryIdentifierIndex::None)
                        m_items.push_back(targetItems->GetAt(taken));
                }
            }
            if (Left(m_itemLists, matched->GetFiles()) == 0
                && Left(m_folderLists, matched->GetActivities()) == 0) {
                state.Take(folder->GetIdentifier());
                m_folders.push_back(matched);
            }
        }
    }

    States<CGalleryFileCollection> m_itemLists;
    States<CGalleryActivityCollection> m_folderLists;
    States<CGalleryOrganizationCollection> m_organizationLists;
    std::vector<CGalleryFile*> m_items;
    std::vector<CGalleryActivity*> m_folders;
    std::vector<CGalleryOrganization*> m_organizations;
};

// The normalised hrefs of every item below the folders.
void CheckForUnreferencedFiles(
    std::unordered_set<std::wstring>& used, const CGalleryActivityCollection* folders)
{
    if (!folders)
        return;
    for (unsigned long i = 0; i < folders->GetCount(); ++i) {
        const CGalleryActivity* folder = folders->GetAt(i);
        if (!folder)
            continue;
        CheckForUnreferencedFiles(used, folder->GetActivities());
        if (const CGalleryFileCollection* items = folder->GetFiles()) {
            for (unsigned long j = 0; j < items->GetCount(); ++j) {
                if (const CGalleryFile* item = items->GetAt(j))
                    used.insert(GalleryContentPath::NormalizeHref(item->GetHref()).GetString());
            }
        }
    }
}

// The items of the folders, depth first, a folder's items before its
// sub-folders.
void collectItems(const CGalleryActivityCollection* folders, std::vector<const CGalleryFile*>& items)
{
    if (!folders)
        return;
    for (unsigned long i = 0; i < folders->GetCount(); ++i) {
        const CGalleryActivity* folder = folders->GetAt(i);
        if (!folder)
            continue;
        if (const CGalleryFileCollection* list = folder->GetFiles()) {
            for (unsigned long j = 0; j < list->GetCount(); ++j) {
                if (const CGalleryFile* item = list->GetAt(j))
                    items.push_back(item);
            }
        }
        collectItems(folder->GetActivities(), items);
    }
}

bool isSameFolder(const COrvanDirectoryPath& a, const COrvanDirectoryPath& b)
{
    return a.ContainsRealPath(b) && b.ContainsRealPath(a);
}

std::vector<const CGalleryFile*> itemsOf(const CGalleryOrganizationCollection* organizations)
{
    std::vector<const CGalleryFile*> items;
    for (unsigned long o = 0; organizations && o < organizations->GetCount(); ++o) {
        if (const CGalleryOrganization* organization = organizations->GetAt(o))
            collectItems(organization->GetActivities(), items);
    }
    return items;
}

// The raw hrefs of every item of a collection.
std::vector<CAtlString> collectionHrefs(const CGalleryOrganizationCollection* organizations)
{
    std::vector<CAtlString> hrefs;
    for (const CGalleryFile* item : itemsOf(organizations))
        hrefs.emplace_back(item->GetHref());
    return hrefs;
}

// Out of the tree already: released, their files left alone.
void disposeRemoved(const RemovedList& removed)
{
    POSITION pos = removed->GetHeadPosition();
    while (pos)
        disposeItem(removed->GetNext(pos));
    removed->RemoveAll();
}

} // namespace

bool CGalleryManifest::NamesGalleryFiles(const COrvanDirectoryPath& target) const
{
    const std::vector<const CGalleryFile*> items = itemsOf(m_pOrganizations);
    if (items.empty())
        return false;
    // Files written by a source of their own never come from this folder.
    const COrvanDirectoryPath content
        = GalleryItemFileSource::Of(this) ? COrvanDirectoryPath() : GetContentDirectoryPath();
    GalleryContentPath::OwnFiles own(content);
    GalleryContentPath::OwnFiles there(target);
    for (const CGalleryFile* item : items) {
        const wchar_t* href = item->GetHref();
        if (GalleryManifestHref::NamesGalleryFile(href) || (!content.IsEmptyPath() && own.Names(href))
            || (!target.IsEmptyPath() && there.Names(href)))
            return true;
    }
    return false;
}

HRESULT CGalleryManifest::CopyFiles(const COrvanDirectoryPath& target)
{
    return PlaceFiles(target, false, nullptr, false, nullptr);
}

HRESULT CGalleryManifest::PlaceFiles(const COrvanDirectoryPath& target, bool takeScratch,
    std::vector<GalleryStagedCopy::Staged>* replacing, bool ownChecked, GalleryBackgroundSync* sync)
{
    const bool move = takeScratch && m_bTemporary;
    const COrvanDirectoryPath source = GetContentDirectoryPath();
    if (source.IsEmptyPath() || target.IsEmptyPath())
        return E_FAIL;
    if (isSameFolder(source, target))
        return S_OK;

    std::vector<const CGalleryFile*> items;
    if (m_pOrganizations) {
        for (unsigned long o = 0; o < m_pOrganizations->GetCount(); ++o) {
            if (const CGalleryOrganization* organization = m_pOrganizations->GetAt(o))
                collectItems(organization->GetActivities(), items);
        }
    }
    // Files written by a source of their own (an archive read in place)
    // have no unpacked copy to resolve; their hrefs still must be contained.
    GalleryItemFileSource* const writer = GalleryItemFileSource::Of(this);
    // Every href is checked before the first file moves: a collection with
    // one hostile href is refused whole.
    std::vector<std::pair<COrvanFilePath, COrvanFilePath>> copies;
    copies.reserve(items.size());
    std::vector<std::string> written;
    GalleryContentPath::Resolver from(source);
    GalleryContentPath::Resolver to(target);
    for (const CGalleryFile* item : items) {
        COrvanFilePath file;
        COrvanFilePath copy;
        if (writer)
            written.push_back(GalleryItemFileSource::PathOf(item->GetHref()));
        const bool found = writer ? !written.back().empty() : from.Resolve(item->GetHref(), file);
        if (!found || !to.ResolveTarget(item->GetHref(), copy, ownChecked)) {
            GalleryStagedCopy::NoteRefusal(CGallery::ConvertUTF8(item->GetHref()).GetString(),
                found ? "its place leads out of the gallery" : "the collection holds no such file");
            return E_FAIL;
        }
        copies.emplace_back(file, copy);
    }
    // A file that replaces an older one is staged beside it, and none is put
    // in place before all are staged: a full disc (or any failure) leaves
    // every old file as it was. A new name has nothing to keep and is
    // placed at once.
    std::vector<GalleryStagedCopy::Staged> staged;
    // The first files go to the disc while the later ones are written:
    // the closing sync then finds little left to do.
    if (sync)
        sync->StartEarly(target);
    // What a failure takes back: the files placed under new names, and the
    // folders made for them (deepest first; one still holding anything
    // stays).
    std::vector<std::string> placedNew;
    std::vector<std::string> madeFolders;
    const auto dropAll = [&staged, &placedNew, &madeFolders] {
        for (const GalleryStagedCopy::Staged& file : staged)
            GalleryStagedCopy::Drop(file);
        for (const std::string& file : placedNew)
            ::unlink(file.c_str());
        std::sort(madeFolders.begin(), madeFolders.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        for (const std::string& folder : madeFolders)
            ::rmdir(folder.c_str());
        return E_FAIL;
    };
    // Items share few folders: each is made (or found) once.
    std::set<std::wstring> folders;
    // Where the bytes of a source file moved already lie, by its path: two
    // items sharing it get it from there. One target is placed once.
    std::map<std::wstring, std::string> moved;
    std::set<std::wstring> targets;
    // Target folders where a moved file would not get what a new one gets.
    std::set<std::wstring> copyOnly;
    for (size_t c = 0; c < copies.size(); ++c) {
        const auto& copy = copies[c];
        const COrvanDirectoryPath folder = copy.second.GetDirectoryPath();
        const CAtlString& folderText = folder.GetDirectoryPathString();
        std::wstring key(folderText.GetString(), static_cast<size_t>(folderText.GetLength()));
        if (!folders.count(key)) {
            size_t missing = 0;
            for (COrvanDirectoryPath level = folder; !level.DirectoryExists();) {
                madeFolders.emplace_back(level.GetDirectoryPathStringA_UTF8().GetString());
                ++missing;
                if (!level.RemoveLastSubdirectoryFromPath())
                    break;
            }
            if (!CDirectoryManipulator::CreateDirectory(folder)) {
                madeFolders.resize(madeFolders.size() - missing);
                GalleryStagedCopy::NoteFailure(
                    std::string(folder.GetDirectoryPathStringA_UTF8().GetString()), errno);
                return dropAll();
            }
            if (move && !writer && !GalleryStagedCopy::MayMoveInto(folder))
                copyOnly.insert(key);
            folders.insert(key);
        }
        const CAtlString standard = CGallery::StandardizePath(copy.second);
        if (!targets.insert(std::wstring(standard.GetString(), static_cast<size_t>(standard.GetLength())))
                 .second)
            continue;
        // Each goes through a temporary file beside its name, renamed over
        // it: a process killed here leaves the old item or the new one
        // whole, and a link laid at the target is replaced, never written
        // through.
        const std::string targetBytes(copy.second.GetFilePathStringA_UTF8().GetString());
        if (writer) {
            // A new file is written at its free name; where anything stands
            // already, it is written beside it and waits like a staged copy.
            GalleryStagedCopy::Staged file;
            int error = 0;
            bool replaces = false;
            bool ok = writer->Write(written[c], targetBytes, nullptr, error);
            if (!ok && error == EEXIST) {
                replaces = true;
                ok = writer->Write(written[c], targetBytes, &file.temp, error);
            }
            if (!ok) {
                if (error)
                    GalleryStagedCopy::NoteFailure(targetBytes, error);
                return dropAll();
            }
            if (replaces) {
                file.target = targetBytes;
                staged.push_back(file);
            } else {
                placedNew.push_back(targetBytes);
            }
            continue;
        }
        struct stat standing { };
        const bool replaces = ::lstat(targetBytes.c_str(), &standing) == 0;
        const CAtlString& fromText = copy.first.GetFilePathString();
        const std::wstring fromKey(fromText.GetString(), static_cast<size_t>(fromText.GetLength()));
        const auto done = moved.find(fromKey);
        const bool mayMove = move && !copyOnly.count(key) && done == moved.end();
        GalleryStagedCopy::Staged file;
        bool ok = false;
        if (done != moved.end())
            ok = GalleryStagedCopy::StageBytes(done->second, targetBytes, file);
        else if (mayMove && replaces)
            ok = GalleryStagedCopy::StageMove(copy.first, copy.second, file);
        else if (mayMove)
            ok = GalleryStagedCopy::Move(copy.first, copy.second);
        else
            ok = GalleryStagedCopy::Stage(copy.first, copy.second, file);
        if (ok && !replaces && !file.temp.empty() && !GalleryStagedCopy::Publish(file)) {
            GalleryStagedCopy::Drop(file);
            ok = false;
        }
        if (!ok) {
            // A write failure was noted already; else the source lacked it.
            struct stat there { };
            GalleryStagedCopy::NoteRefusal(CGallery::ConvertUTF8(items[c]->GetHref()).GetString(),
                ::lstat(copy.first.GetFilePathStringA_UTF8().GetString(), &there) != 0
                    ? "the collection holds no such file"
                    : "the collection's file could not be read");
            return dropAll();
        }
        if (mayMove)
            moved.emplace(fromKey, replaces ? file.temp : targetBytes);
        if (replaces)
            staged.push_back(file);
        else
            placedNew.push_back(targetBytes);
    }
    // What replaces an old file waits for the caller when asked to (the
    // manifest naming the new files is saved before the old ones go).
    if (replacing) {
        replacing->insert(replacing->end(), staged.begin(), staged.end());
    } else {
        for (size_t i = 0; i < staged.size(); ++i) {
            if (!GalleryStagedCopy::Publish(staged[i])) {
                for (size_t j = i; j < staged.size(); ++j)
                    GalleryStagedCopy::Drop(staged[j]);
                return E_FAIL;
            }
        }
    }
    // Once per collection: the manifest that names these files is saved
    // next, and must never reach the disc before them. Given a sync, the
    // caller builds that manifest meanwhile and waits before putting it in
    // place.
    if (sync)
        sync->Start(target);
    else
        GalleryStagedCopy::SyncFileSystem(target);
    return S_OK;
}

HRESULT CGalleryManifest::Merge(
    CGalleryManifest* collection, CGalleryActivity** firstFolder, CGalleryActivity* targetFolder)
{
    return MergeImpl(collection, firstFolder, targetFolder, nullptr, false);
}

HRESULT CGalleryManifest::MergeImpl(CGalleryManifest* collection, CGalleryActivity** firstFolder,
    CGalleryActivity* targetFolder, std::vector<GalleryStagedCopy::Staged>* replacing, bool checked,
    bool* placed, GalleryBackgroundSync* sync)
{
    if (!collection || collection == this)
        return E_INVALIDARG;
    // Nodes of a loaded cache live in its block and would go with the
    // collection: only a collection read from XML can give its nodes away.
    if (collection->GetMemory() && collection->GetMemory()->GetLength() > 0)
        return E_FAIL;
    if (GetContentDirectoryPath().IsEmptyPath() || !m_pOrganizations)
        return E_FAIL;
    // A collection naming the gallery's own files is refused whole, before
    // anything is copied (CopyFiles copies nothing into its own folder).
    if (!checked && collection->NamesGalleryFiles(GetContentDirectoryPath())) {
        GalleryStagedCopy::NoteRefusal("an item", "it names one of the gallery's own files");
        return E_FAIL;
    }
    // The collection gives its nodes away below: its unpacked files may go
    // too.
    // The collection's hrefs were checked against the gallery's own files
    // just before, by the caller or above.
    HRESULT hr = collection->PlaceFiles(GetContentDirectoryPath(), true, replacing, true, sync);
    if (FAILED(hr))
        return hr;
    if (placed)
        *placed = true;

    CGalleryOrganizationCollection* theirs = collection->GetOrganizations();
    unsigned long i = 0;
    while (theirs && i < theirs->GetCount()) {
        CGalleryOrganization* incoming = theirs->GetAt(i);
        if (!incoming) {
            ++i;
            continue;
        }
        CGalleryOrganization* organization = targetFolder
            ? targetFolder->GetOrganization()
            : m_pOrganizations->GetByIdentifier(incoming->GetIdentifier());
        CGalleryOrganization* considered = nullptr;
        if (!organization) {
            if (FAILED(hr = m_pOrganizations->Add(incoming)))
                return hr;
            theirs->RemoveAt(i);
            incoming->SetManifest(this);
            considered = incoming;
        } else {
            CGalleryActivityCollection* target = nullptr;
            if (targetFolder) {
                target = targetFolder->GetActivities();
            } else {
                target = organization->GetActivities();
                if (FAILED(hr = takeTitlesAndKeywords(organization->GetMetadata(), incoming->GetMetadata())))
                    return hr;
            }
            hr = MergeGalleryActivities(organization, targetFolder, target, incoming->GetActivities());
            if (FAILED(hr))
                return hr;
            considered = organization;
            ++i;
        }
        if (firstFolder && considered->GetActivities() && considered->GetActivities()->GetCount() > 0)
            *firstFolder = considered->GetActivities()->GetAt(0);
    }
    return S_OK;
}

HRESULT CGalleryManifest::SaveNoting(const wchar_t* path, GalleryBackgroundSync* before)
{
    errno = 0;
    const HRESULT hr = SaveAfter(path, false, before);
    if (FAILED(hr))
        GalleryStagedCopy::NoteFailure(
            std::string(COrvanFilePath(CAtlString(path)).GetFilePathStringA_UTF8().GetString()), errno);
    return hr;
}

CAtlString CGalleryManifest::TakeLastWriteFailure()
{
    return CGallery::ConvertUTF8(GalleryStagedCopy::TakeLastFailure().c_str());
}

namespace {
thread_local bool installFailedUntouched = false;
} // namespace

bool CGalleryManifest::TakeUntouchedFailure()
{
    const bool untouched = installFailedUntouched;
    installFailedUntouched = false;
    return untouched;
}

HRESULT CGalleryManifest::Install(
    CGalleryManifest** collection, CGalleryActivity** firstFolder, CGalleryActivity* targetFolder)
{
    if (!collection || !*collection || *collection == this)
        return E_INVALIDARG;
    GalleryStagedCopy::TakeLastFailure();
    installFailedUntouched = false;
    const COrvanDirectoryPath content = GetContentDirectoryPath();
    if (content.IsEmptyPath())
        return E_FAIL;
    // A collection that names the gallery's own files is refused by Merge,
    // before anything is copied or written: nothing of the gallery changes.
    bool replaced = false;
    COrvanFilePath copy;
    COrvanFilePath xml;
    COrvanFilePath pending;
    std::vector<CAtlString> hrefs;
    bool rolledBack = false;
    bool hadRecords = true;
    if (!targetFolder) {
        copy = GetUninstallFilePath((*collection)->GetIdentifier(), content);
        xml = COrvanFilePath(CAtlString((*collection)->GetXmlPath()));
        // Without its copy the collection could never be uninstalled.
        if (copy.IsEmptyPath() || xml.IsEmptyPath() || !xml.FileExists())
            return E_FAIL;
        if ((*collection)->NamesGalleryFiles(content)) {
            GalleryStagedCopy::NoteRefusal("an item", "it names one of the gallery's own files");
            return E_FAIL;
        }
        replaced = copy.FileExists();
        // An earlier install that never finished is undone first: its
        // record of what it placed is about to be written over.
        HRESULT hr = RollBackInterruptedInstall();
        if (FAILED(hr))
            return hr;
        rolledBack = hr == S_OK;
        // What the collection may place is on disc before the first file:
        // a failure below, or a process killed at any point before the
        // uninstall copy, leaves a record of it that the undo finds.
        pending = GetPendingInstallFilePath();
        hrefs = collectionHrefs((*collection)->GetOrganizations());
        hadRecords = GetUninstallDirectoryPath().DirectoryExists();
        if (pending.IsEmptyPath() || !GalleryStagedCopy::Copy(xml, pending))
            return E_FAIL;
    }
    // The files first, then the manifest that names them, then the copy that
    // records the collection as installed, then the pending record goes: a
    // process killed between any two steps leaves a record that never
    // claims more than is on disc, and the next run undoes what the pending
    // one names and the manifest does not record.
    std::vector<GalleryStagedCopy::Staged> replacing;
    bool placed = false;
    // The sync of the placed files runs while the tree takes the collection
    // and the manifest text is written; the manifest goes in place only
    // after it. Joined on every way out of here.
    GalleryBackgroundSync placedSync;
    HRESULT hr = MergeImpl(*collection, firstFolder, targetFolder, targetFolder ? nullptr : &replacing,
        !targetFolder, &placed, targetFolder ? nullptr : &placedSync);
    if (targetFolder)
        return FAILED(hr) ? hr : finishInstall(collection, replaced);
    if (FAILED(hr) && !placed) {
        // The placing took its files back and the tree was not touched:
        // only the record goes (and its folder, when made for it).
        if (CFileManipulator::DeleteFile(pending)) {
            if (!hadRecords)
                ::rmdir(GetUninstallDirectoryPath().GetDirectoryPathStringA_UTF8().GetString());
            installFailedUntouched = !rolledBack;
            return hr;
        }
    }
    bool saved = false;
    if (SUCCEEDED(hr))
        saved = SUCCEEDED(hr = SaveNoting(GetXmlPath(), &placedSync));
    placedSync.Wait();
    // The files that replace older ones go in place once the manifest that
    // names them is saved: a save that fails leaves every old file as it was.
    for (const GalleryStagedCopy::Staged& file : replacing) {
        if (SUCCEEDED(hr) && !GalleryStagedCopy::Publish(file))
            hr = E_FAIL;
        if (FAILED(hr))
            GalleryStagedCopy::Drop(file);
    }
    if (SUCCEEDED(hr) && !replacing.empty())
        GalleryStagedCopy::SyncFileSystem(content);
    // Beside the old copy and renamed over it: the old one stays until the
    // new one is whole, and a link in its place is replaced.
    if (SUCCEEDED(hr) && !GalleryStagedCopy::Copy(xml, copy))
        hr = E_FAIL;
    if (FAILED(hr)) {
        // The tree takes back what its file holds unless the file has the
        // collection already; what was copied goes.
        UndoInstall(pending, &hrefs, !saved);
        return hr;
    }
    CFileManipulator::DeleteFile(pending);
    return finishInstall(collection, replaced);
}

namespace {

// Whether this process may remove the entry path from its folder.
bool mayRemoveEntry(const COrvanFilePath& path)
{
    const CAtlStringA folder = path.GetDirectoryPath().GetDirectoryPathStringA_UTF8();
    if (::faccessat(AT_FDCWD, folder.GetString(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    struct stat folderInfo { };
    struct stat entryInfo { };
    if (::stat(folder.GetString(), &folderInfo) != 0
        || ::lstat(path.GetFilePathStringA_UTF8().GetString(), &entryInfo) != 0)
        return false;
    // A sticky folder lets only the owners (and root) remove an entry.
    const uid_t user = ::geteuid();
    return !(folderInfo.st_mode & S_ISVTX) || user == 0 || entryInfo.st_uid == user
        || folderInfo.st_uid == user;
}

} // namespace

HRESULT CGalleryManifest::Uninstall(CGalleryManifest** collection)
{
    if (!collection || !*collection || *collection == this)
        return E_INVALIDARG;
    if (UnMergeNamesGalleryFiles(*collection))
        return E_FAIL;
    const COrvanFilePath copy(CAtlString((*collection)->GetXmlPath()));
    // A copy that cannot go ends the uninstall before anything changes.
    const bool hasCopy = !copy.IsEmptyPath() && copy.FileExists();
    if (hasCopy && !mayRemoveEntry(copy))
        return E_FAIL;
    // The manifest is saved without the items before any file goes, and the
    // copy goes last: a process killed in between leaves the copy, so the
    // next uninstall finds the collection and finishes the work, deleting
    // the files the collection brought even when no item names them any
    // more.
    const std::vector<CAtlString> hrefs = collectionHrefs((*collection)->GetOrganizations());
    GalleryStagedCopy::TakeLastFailure();
    const RemovedList removed = boost::make_shared<CAtlList<CGalleryFile*>>(10);
    HRESULT hr = UnMergeTree(*collection, removed);
    if (SUCCEEDED(hr) && !CGallery::IsEmptyString(GetXmlPath()))
        hr = SaveNoting(GetXmlPath());
    if (FAILED(hr)) {
        disposeRemoved(removed);
        return hr;
    }
    DeleteUnreferencedFiles(removed, true);
    // The copy goes only once every file it names that nothing names any
    // more is gone: otherwise the next uninstall finds it and tries again.
    if (!DeleteUnusedHrefs(hrefs))
        return E_FAIL;
    if (hasCopy && !CFileManipulator::DeleteFile(copy))
        return E_FAIL;
    (*collection)->Dispose();
    CGalleryManifest::DeleteInstance(collection);
    return S_OK;
}

bool CGalleryManifest::UnMergeNamesGalleryFiles(const CGalleryManifest* collection) const
{
    if (collection->NamesGalleryFiles(GetContentDirectoryPath()))
        return true;
    // The same plan UnMergeTree makes, left unapplied.
    UnMergePlan plan;
    plan.Organizations(m_pOrganizations, collection->GetOrganizations());
    GalleryContentPath::OwnFiles own(GetContentDirectoryPath());
    for (const CGalleryFile* item : plan.Items()) {
        if (own.Names(item->GetHref()))
            return true;
    }
    return false;
}

HRESULT CGalleryManifest::UnMergeTree(
    const CGalleryManifest* collection, const boost::shared_ptr<CAtlList<CGalleryFile*>>& removed)
{
    UnMergePlan plan;
    plan.Organizations(m_pOrganizations, collection->GetOrganizations());
    plan.Apply(removed);
    return S_OK;
}

HRESULT CGalleryManifest::UnMerge(CGalleryManifest* collection)
{
    if (!collection || collection == this)
        return E_INVALIDARG;
    if (UnMergeNamesGalleryFiles(collection))
        return E_FAIL;
    const RemovedList removed = boost::make_shared<CAtlList<CGalleryFile*>>(10);
    HRESULT hr = UnMergeTree(collection, removed);
    // A file goes only once the manifest that no longer names it is saved.
    if (SUCCEEDED(hr) && !CGallery::IsEmptyString(GetXmlPath()))
        hr = SaveAs(GetXmlPath(), false);
    if (FAILED(hr)) {
        disposeRemoved(removed);
        return hr;
    }
    DeleteUnreferencedFiles(removed, true);
    return S_OK;
}

bool CGalleryManifest::DeleteUnusedHrefs(const std::vector<CAtlString>& hrefs)
{
    if (hrefs.empty())
        return true;
    std::unordered_set<std::wstring> used;
    for (unsigned long o = 0; m_pOrganizations && o < m_pOrganizations->GetCount(); ++o) {
        if (const CGalleryOrganization* organization = m_pOrganizations->GetAt(o))
            CheckForUnreferencedFiles(used, organization->GetActivities());
    }
    GalleryContentPath::Resolver content(GetContentDirectoryPath());
    bool all = true;
    for (const CAtlString& href : hrefs) {
        COrvanFilePath file;
        if (used.find(GalleryContentPath::NormalizeHref(href.GetString()).GetString()) == used.end()
            && content.Resolve(href.GetString(), file)) {
            errno = 0;
            if (!CFileManipulator::DeleteFile(file) && all) {
                GalleryStagedCopy::NoteFailure(
                    std::string(file.GetFilePathStringA_UTF8().GetString()), errno, "remove");
                all = false;
            }
        }
    }
    return all;
}

void CGalleryManifest::DeleteUnreferencedFiles(
    const boost::shared_ptr<CAtlList<CGalleryFile*>>& removed, bool disposeItems)
{
    if (!removed)
        return;
    std::unordered_set<std::wstring> used;
    if (m_pOrganizations) {
        for (unsigned long o = 0; o < m_pOrganizations->GetCount(); ++o) {
            if (const CGalleryOrganization* organization = m_pOrganizations->GetAt(o))
                CheckForUnreferencedFiles(used, organization->GetActivities());
        }
    }
    // The resolver refuses the gallery's own files as well.
    GalleryContentPath::Resolver content(GetContentDirectoryPath());
    POSITION pos = removed->GetHeadPosition();
    while (pos) {
        CGalleryFile* item = removed->GetNext(pos);
        if (!item)
            continue;
        const CAtlString href = GalleryContentPath::NormalizeHref(item->GetHref());
        COrvanFilePath file;
        if (used.find(href.GetString()) == used.end() && content.Resolve(item->GetHref(), file)) {
            CFileManipulator::DeleteFile(file);
            if (CGallery::DisplayResources)
                CGallery::DisplayResources->DeleteFileThumbnail(item);
        }
        // A spared item is out of the tree all the same.
        if (disposeItems)
            disposeItem(item);
    }
    if (disposeItems)
        removed->RemoveAll();
}

HRESULT CGalleryManifest::GetMissingHrefs(
    const CGalleryManifest* collection, CAtlArray<CAtlString>& missing) const
{
    missing.RemoveAll();
    if (!collection)
        return E_INVALIDARG;
    const COrvanDirectoryPath content = GetContentDirectoryPath();
    if (content.IsEmptyPath())
        return E_FAIL;
    std::unordered_set<std::wstring> named;
    for (const CGalleryFile* item : itemsOf(m_pOrganizations))
        named.insert(GalleryContentPath::NormalizeHref(item->GetHref()).GetString());
    GalleryContentPath::Resolver resolver(content);
    std::unordered_set<std::wstring> reported;
    for (const CGalleryFile* item : itemsOf(collection->GetOrganizations())) {
        const CAtlString href = GalleryContentPath::NormalizeHref(item->GetHref());
        COrvanFilePath file;
        struct stat info { };
        const bool present = named.count(href.GetString()) && resolver.Resolve(item->GetHref(), file)
            && ::stat(file.GetFilePathStringA_UTF8().GetString(), &info) == 0 && S_ISREG(info.st_mode);
        if (!present && reported.insert(href.GetString()).second)
            missing.Add(href.IsEmpty() ? CAtlString(item->GetHref()) : href);
    }
    return missing.IsEmpty() ? S_OK : S_FALSE;
}

HRESULT CGalleryManifest::GetInstalledManifests(CGalleryInstalledManifestMap& map)
{
    return map.Open(GetUninstallDirectoryPath());
}

namespace {

using NameSet = std::unordered_set<std::wstring>;

std::wstring lastName(const CAtlString& path)
{
    const std::wstring text(path.GetString());
    const size_t slash = text.find_last_of(L'/');
    return slash == std::wstring::npos ? text : text.substr(slash + 1);
}

// The hrefs of a tree, normalised, relative to its content folder: whole
// paths, so that "sub/photo.png" never stands for a "photo.png" beside the
// manifest. Hrefs naming the gallery's own files count for nothing.
void collectOwnHrefs(const CGalleryActivityCollection* folders, GalleryContentPath::OwnFiles& own,
    NameSet& hrefs, unsigned depth = 0)
{
    if (!folders || depth > CGalleryActivity::MaxDepth)
        return;
    for (unsigned long i = 0; i < folders->GetCount(); ++i) {
        const CGalleryActivity* folder = folders->GetAt(i);
        if (!folder)
            continue;
        collectOwnHrefs(folder->GetActivities(), own, hrefs, depth + 1);
        const CGalleryFileCollection* items = folder->GetFiles();
        for (unsigned long j = 0; items && j < items->GetCount(); ++j) {
            const CGalleryFile* item = items->GetAt(j);
            if (!item || own.Names(item->GetHref()))
                continue;
            const CAtlString normal = GalleryContentPath::NormalizeHref(item->GetHref());
            if (!normal.IsEmpty())
                hrefs.insert(normal.GetString());
        }
    }
}

void collectOwnHrefs(
    const CGalleryOrganizationCollection* organizations, GalleryContentPath::OwnFiles& own, NameSet& hrefs)
{
    for (unsigned long i = 0; organizations && i < organizations->GetCount(); ++i)
        if (const CGalleryOrganization* organization = organizations->GetAt(i))
            collectOwnHrefs(organization->GetActivities(), own, hrefs);
}

// Drops the items whose files are missing and the folders left with
// neither items nor sub-folders.
void dropMissing(CGalleryActivityCollection* folders, unsigned depth = 0)
{
    if (!folders || depth > CGalleryActivity::MaxDepth)
        return;
    // Each list loses what goes at once: one by one would shift the rest of
    // a long list each time.
    std::vector<bool> goneFolders(folders->GetCount());
    bool anyFolder = false;
    for (unsigned long i = 0; i < folders->GetCount(); ++i) {
        CGalleryActivity* folder = folders->GetAt(i);
        if (!folder)
            continue;
        dropMissing(folder->GetActivities(), depth + 1);
        CGalleryFileCollection* items = folder->GetFiles();
        std::vector<bool> goneItems(items ? items->GetCount() : 0);
        bool anyItem = false;
        for (unsigned long j = 0; items && j < items->GetCount(); ++j) {
            CGalleryFile* item = items->GetAt(j);
            if (item && item->GetHrefFilePath().FileExists())
                continue;
            goneItems[j] = true;
            anyItem = true;
            disposeItem(item);
        }
        if (anyItem)
            items->RemoveMarked(goneItems);
        const bool empty = (!items || items->GetCount() == 0)
            && (!folder->GetActivities() || folder->GetActivities()->GetCount() == 0);
        if (empty) {
            goneFolders[i] = true;
            anyFolder = true;
            disposeFolder(folder);
        }
    }
    if (anyFolder)
        folders->RemoveMarked(goneFolders);
}

void disposeManifest(CGalleryManifest* manifest)
{
    if (!manifest)
        return;
    manifest->Dispose();
    CGalleryManifest::DeleteInstance(&manifest);
}

// Every organization of from, in order, to the end of into, owned by owner.
void moveOrganizations(
    CGalleryOrganizationCollection* from, CGalleryOrganizationCollection* into, CGalleryManifest* owner)
{
    for (unsigned long i = 0; from && into && i < from->GetCount(); ++i) {
        CGalleryOrganization* organization = from->GetAt(i);
        if (organization && SUCCEEDED(into->Add(organization)))
            organization->SetManifest(owner);
    }
    if (from)
        from->RemoveAll();
}

const wchar_t SupersededPattern[] = L"superseded*.xml";

// The identifiers of the organizations and items the records name.
struct RecordedNames {
    NameSet organizations;
    NameSet items;
};

void collectRecorded(const CGalleryActivityCollection* folders, RecordedNames& names, unsigned depth = 0)
{
    if (!folders || depth > CGalleryActivity::MaxDepth)
        return;
    for (unsigned long i = 0; i < folders->GetCount(); ++i) {
        const CGalleryActivity* folder = folders->GetAt(i);
        if (!folder)
            continue;
        collectRecorded(folder->GetActivities(), names, depth + 1);
        const CGalleryFileCollection* items = folder->GetFiles();
        for (unsigned long j = 0; items && j < items->GetCount(); ++j)
            if (const CGalleryFile* item = items->GetAt(j))
                if (item->GetIdentifier())
                    names.items.insert(item->GetIdentifier());
    }
}

void collectRecorded(const CGalleryOrganizationCollection* organizations, RecordedNames& names)
{
    for (unsigned long i = 0; organizations && i < organizations->GetCount(); ++i) {
        if (const CGalleryOrganization* organization = organizations->GetAt(i)) {
            if (organization->GetIdentifier())
                names.organizations.insert(organization->GetIdentifier());
            collectRecorded(organization->GetActivities(), names);
        }
    }
}

bool named(const NameSet& names, const wchar_t* identifier)
{
    return identifier && names.count(identifier);
}

// Takes out the items the records name. The folders and organizations stay
// where they stand, for the records to merge into: the ones left empty go
// with the rebuild's clean-up.
void pruneRecorded(CGalleryActivityCollection* folders, const RecordedNames& names, unsigned depth = 0)
{
    if (!folders || depth > CGalleryActivity::MaxDepth)
        return;
    for (unsigned long i = 0; i < folders->GetCount(); ++i) {
        CGalleryActivity* folder = folders->GetAt(i);
        if (!folder)
            continue;
        pruneRecorded(folder->GetActivities(), names, depth + 1);
        CGalleryFileCollection* items = folder->GetFiles();
        std::vector<bool> gone(items ? items->GetCount() : 0);
        bool any = false;
        for (unsigned long j = 0; items && j < items->GetCount(); ++j) {
            CGalleryFile* item = items->GetAt(j);
            if (item && !named(names.items, item->GetIdentifier()))
                continue;
            gone[j] = true;
            any = true;
            disposeItem(item);
        }
        if (any)
            items->RemoveMarked(gone);
    }
}

void pruneRecorded(CGalleryOrganizationCollection* organizations, const RecordedNames& names)
{
    for (unsigned long i = 0; organizations && i < organizations->GetCount(); ++i)
        if (CGalleryOrganization* organization = organizations->GetAt(i))
            pruneRecorded(organization->GetActivities(), names);
}

// The organizations a record names that were left without folders.
void dropEmptiedOrganizations(CGalleryOrganizationCollection* organizations, const RecordedNames& names)
{
    if (!organizations)
        return;
    std::vector<bool> gone(organizations->GetCount());
    bool any = false;
    for (unsigned long i = 0; i < organizations->GetCount(); ++i) {
        CGalleryOrganization* organization = organizations->GetAt(i);
        if (!organization || (organization->GetActivities() && organization->GetActivities()->GetCount() > 0)
            || !named(names.organizations, organization->GetIdentifier()))
            continue;
        gone[i] = true;
        any = true;
        organization->Dispose();
        CGalleryOrganization::DeleteInstance(&organization);
    }
    if (any)
        organizations->RemoveMarked(gone);
}

// Removes the folders below content that held a file of href and are left
// empty, deepest first; never content itself, never through a link (rmdir
// takes no link).
void removeEmptiedFolders(const COrvanDirectoryPath& content, const CAtlString& href)
{
    CAtlString relative = GalleryContentPath::NormalizeHref(href.GetString());
    for (int slash = relative.ReverseFind(L'/'); slash > 0; slash = relative.ReverseFind(L'/')) {
        relative = relative.Left(slash);
        COrvanDirectoryPath folder = content;
        folder.AddDirectoryToPath(relative);
        if (!content.ContainsRealPath(folder)
            || ::rmdir(folder.GetDirectoryPathStringA_UTF8().GetString()) != 0)
            return;
    }
}

} // namespace

HRESULT CGalleryManifest::Repair()
{
    return RepairImpl(false);
}

HRESULT CGalleryManifest::RepairKeepingUnrecorded()
{
    return RepairImpl(true);
}

HRESULT CGalleryManifest::RepairImpl(bool keepUnrecorded)
{
    const COrvanDirectoryPath content = GetContentDirectoryPath();
    // Repair may run as root on folders users can write: a folder that is
    // not a gallery content folder is left alone.
    struct stat info { };
    const CAtlStringA manifestBytes
        = content.CreateFilePath(CGallery::ImsManifestXml).GetFilePathStringA_UTF8();
    if (CGallery::IsEmptyString(GetXmlPath()) || lstat(manifestBytes, &info) != 0 || !S_ISREG(info.st_mode))
        return E_FAIL;

    GalleryScopedLock lock;
    GalleryContentPath::OwnFiles own(content);
    // Only files someone once referenced may go: a user's own files stay.
    NameSet onceReferenced;
    collectOwnHrefs(m_pOrganizations, own, onceReferenced);

    // The records: the uninstall copies, each read once, and the superseded
    // ones, which name what an update or a removal took from the gallery.
    // A record that cannot be read adds nothing (not the part read before
    // the reader stopped), and neither does one that names the gallery's
    // own files.
    RecordedNames recorded;
    std::vector<CAtlString> supersededHrefs;
    CAtlArray<COrvanFilePath> superseded;
    GetUninstallDirectoryPath().FindFilesInDirectory(SupersededPattern, superseded);
    std::vector<CGalleryManifest*> copies;
    const auto release = [&copies] {
        for (CGalleryManifest* copy : copies)
            disposeManifest(copy);
        copies.clear();
    };
    HRESULT hr = S_OK;
    const auto readRecord = [&](const COrvanFilePath& path) -> CGalleryManifest* {
        CGalleryManifest* record = nullptr;
        if (FAILED(hr = CreateInstance(&record)))
            return nullptr;
        if (record->Open(path.GetFilePathString(), nullptr, false) != S_OK
            || record->NamesGalleryFiles(content)) {
            disposeManifest(record);
            return nullptr;
        }
        collectOwnHrefs(record->GetOrganizations(), own, onceReferenced);
        collectRecorded(record->GetOrganizations(), recorded);
        return record;
    };
    for (size_t r = 0; r < superseded.GetCount(); ++r) {
        if (CGalleryManifest* record = readRecord(superseded[r])) {
            const std::vector<CAtlString> hrefs = collectionHrefs(record->GetOrganizations());
            supersededHrefs.insert(supersededHrefs.end(), hrefs.begin(), hrefs.end());
            disposeManifest(record);
        } else if (FAILED(hr)) {
            return hr;
        }
    }
    CAtlArray<COrvanFilePath> copyPaths;
    GetUninstallDirectoryPath().FindFilesInDirectory(L"imsmanifest*.xml", copyPaths);
    for (size_t c = 0; c < copyPaths.GetCount(); ++c) {
        if (CGalleryManifest* copy = readRecord(copyPaths[c])) {
            copies.push_back(copy);
        } else if (FAILED(hr)) {
            release();
            return hr;
        }
    }

    CGalleryManifest* rebuilt = nullptr;
    if (FAILED(hr = CreateInstance(&rebuilt))) {
        release();
        return hr;
    }
    // What the file holds beyond the records comes first, as it stood; the
    // records then merge into it as they would into an empty gallery.
    if (keepUnrecorded) {
        CGalleryManifest* file = nullptr;
        if (SUCCEEDED(CreateInstance(&file))) {
            if (file->Open(GetXmlPath(), nullptr, false) == S_OK && !file->NamesGalleryFiles(content)) {
                pruneRecorded(file->GetOrganizations(), recorded);
                moveOrganizations(file->GetOrganizations(), rebuilt->GetOrganizations(), rebuilt);
            }
            disposeManifest(file);
        }
    }
    for (CGalleryManifest* copy : copies) {
        CGalleryOrganizationCollection* from = copy->GetOrganizations();
        CGalleryOrganizationCollection* into = rebuilt->GetOrganizations();
        unsigned long j = 0;
        while (from && into && j < from->GetCount()) {
            CGalleryOrganization* organization = from->GetAt(j);
            CGalleryOrganization* found
                = organization ? into->GetByIdentifier(organization->GetIdentifier()) : nullptr;
            if (!organization) {
                ++j;
                continue;
            }
            if (found) {
                hr = takeTitlesAndKeywords(found->GetMetadata(), organization->GetMetadata());
                if (SUCCEEDED(hr))
                    hr = MergeGalleryActivities(
                        found, nullptr, found->GetActivities(), organization->GetActivities());
                if (FAILED(hr)) {
                    release();
                    disposeManifest(rebuilt);
                    return hr;
                }
                ++j;
                continue;
            }
            if (FAILED(hr = into->Add(organization))) {
                release();
                disposeManifest(rebuilt);
                return hr;
            }
            from->RemoveAt(j);
            organization->SetManifest(rebuilt);
        }
    }
    release();

    // Item files resolve in this content folder.
    rebuilt->SetXmlPath(GetXmlPath());
    CGalleryOrganizationCollection* organizations = rebuilt->GetOrganizations();
    for (unsigned long i = 0; organizations && i < organizations->GetCount(); ++i)
        if (CGalleryOrganization* organization = organizations->GetAt(i))
            dropMissing(organization->GetActivities());
    if (keepUnrecorded)
        dropEmptiedOrganizations(organizations, recorded);

    CGalleryOrganizationCollection* old = nullptr;
    if (FAILED(hr = CGalleryOrganizationCollection::CreateInstance(&old))
        || FAILED(hr = old->AddRange(m_pOrganizations))) {
        CGalleryOrganizationCollection::DeleteInstance(&old);
        disposeManifest(rebuilt);
        return hr;
    }
    m_pOrganizations->RemoveAll();
    moveOrganizations(organizations, m_pOrganizations, this);
    SetUpdated(true);
    // Saved first: a file goes only once the manifest that no longer names
    // it is on disk. A failed save deletes nothing, and this manifest takes
    // its old tree back, the one its file still holds.
    hr = SaveChanges();
    if (FAILED(hr)) {
        moveOrganizations(m_pOrganizations, organizations, rebuilt);
        moveOrganizations(old, m_pOrganizations, this);
        SetUpdated(false);
        lock.Release();
        disposeManifest(rebuilt);
        CGalleryOrganizationCollection::DeleteInstance(&old);
        return hr;
    }

    NameSet referenced;
    collectOwnHrefs(m_pOrganizations, own, referenced);
    CAtlArray<COrvanFilePath> files;
    content.FindFilesInDirectory(L"*.*", files);
    for (size_t f = 0; f < files.GetCount(); ++f) {
        const std::wstring name = lastName(CGallery::StandardizePath(files[f]));
        if (name == CGallery::ImsManifestXml || referenced.count(name) || !onceReferenced.count(name)
            || own.Names(name.c_str()))
            continue;
        const COrvanFilePath path = content.CreateFilePath(name.c_str());
        struct stat entry { };
        const CAtlStringA bytesPath = path.GetFilePathStringA_UTF8();
        if (lstat(bytesPath, &entry) != 0 || !(S_ISREG(entry.st_mode) || S_ISLNK(entry.st_mode)))
            continue;
        // A link's target decides whether it may go; unlink then removes the
        // link itself, never what it points to.
        if (!content.ContainsRealPath(path))
            continue;
        ::unlink(bytesPath);
    }
    // What updates and removals took away, wherever below the folder it
    // lies, then their records: each was needed only until now.
    DeleteUnusedHrefs(supersededHrefs);
    for (const CAtlString& href : supersededHrefs)
        removeEmptiedFolders(content, href);
    for (size_t r = 0; r < superseded.GetCount(); ++r)
        CFileManipulator::DeleteFile(superseded[r]);
    lock.Release();
    CGallery::NotifyObservers(eGalleryNotificationObjectsChanged, GetGalleryObject());

    disposeManifest(rebuilt);
    old->Dispose();
    CGalleryOrganizationCollection::DeleteInstance(&old);
    return S_OK;
}

HRESULT CGalleryManifest::SupersedeUninstallCopy(const wchar_t* identifier, bool keep)
{
    const COrvanFilePath copy = GetUninstallFilePath(identifier, GetContentDirectoryPath());
    struct stat info { };
    if (copy.IsEmptyPath() || ::lstat(copy.GetFilePathStringA_UTF8().GetString(), &info) != 0
        || !S_ISREG(info.st_mode))
        return S_FALSE;
    const std::wstring name = lastName(copy.GetFilePathString());
    const COrvanDirectoryPath records = copy.GetDirectoryPath();
    // A free name: an earlier record of the same copy may wait for its
    // rebuild still.
    for (unsigned n = 1; n <= 1000; ++n) {
        const COrvanFilePath record = records.CreateFilePath(CAtlString(L"superseded")
            + CAtlString(std::to_wstring(n).c_str()) + L"-" + CAtlString(name.c_str()));
        const CAtlStringA target = record.GetFilePathStringA_UTF8();
        if (::lstat(target.GetString(), &info) == 0 || errno != ENOENT)
            continue;
        const bool made = keep
            ? GalleryStagedCopy::Copy(copy, record)
            : ::rename(copy.GetFilePathStringA_UTF8().GetString(), target.GetString()) == 0;
        return made ? S_OK : E_FAIL;
    }
    return E_FAIL;
}

COrvanFilePath CGalleryManifest::GetPendingInstallFilePath() const
{
    if (GetContentDirectoryPath().IsEmptyPath())
        return COrvanFilePath();
    return GetUninstallDirectoryPath().CreateFilePath(L"install-pending.xml");
}

bool CGalleryManifest::HasInterruptedInstall() const
{
    const COrvanFilePath pending = GetPendingInstallFilePath();
    struct stat info { };
    return !pending.IsEmptyPath() && ::lstat(pending.GetFilePathStringA_UTF8().GetString(), &info) == 0;
}

HRESULT CGalleryManifest::RollBackInterruptedInstall()
{
    if (!HasInterruptedInstall())
        return S_FALSE;
    return UndoInstall(GetPendingInstallFilePath(), nullptr, false);
}

bool CGalleryManifest::TakeTreeFromFile()
{
    const COrvanFilePath xml { CAtlString(GetXmlPath()) };
    if (CGallery::IsEmptyString(GetXmlPath()) || !xml.FileExists() || !m_pOrganizations)
        return false;
    CGalleryManifest* file = nullptr;
    if (FAILED(CreateInstance(&file)))
        return false;
    if (file->Open(GetXmlPath(), nullptr, false) != S_OK || !file->GetOrganizations()) {
        disposeManifest(file);
        return false;
    }
    m_pOrganizations->Dispose();
    moveOrganizations(file->GetOrganizations(), m_pOrganizations, this);
    disposeManifest(file);
    return true;
}

HRESULT CGalleryManifest::UndoInstall(
    const COrvanFilePath& pending, const std::vector<CAtlString>* placed, bool treeAhead)
{
    CGalleryManifest* collection = nullptr;
    HRESULT hr = CreateInstance(&collection);
    if (FAILED(hr))
        return hr;
    const bool read = collection->Open(pending.GetFilePathString().GetString(), nullptr, false) == S_OK;
    // Install refuses such a collection before placing anything: nothing
    // of it is here, and no file may go by its hrefs.
    if (read && UnMergeNamesGalleryFiles(collection)) {
        disposeManifest(collection);
        CFileManipulator::DeleteFile(pending);
        return S_OK;
    }
    const std::vector<CAtlString> hrefs = placed
        ? *placed
        : (read ? collectionHrefs(collection->GetOrganizations()) : std::vector<CAtlString>());

    GalleryScopedLock lock;
    if (treeAhead && !TakeTreeFromFile()) {
        // No file to take the tree from (a first install): what the
        // collection brought is taken out below.
        SetUpdated(true);
    }
    // With its uninstall copy in place the collection stays installed (an
    // update that failed): its items are the copy's, and only files no
    // item names go.
    struct stat record { };
    const bool recorded = read
        && ::stat(GetUninstallFilePath(collection->GetIdentifier(), GetContentDirectoryPath())
                      .GetFilePathStringA_UTF8()
                      .GetString(),
               &record)
            == 0
        && S_ISREG(record.st_mode);
    const RemovedList removed = boost::make_shared<CAtlList<CGalleryFile*>>(10);
    if (read && !recorded) {
        UnMergeTree(collection, removed);
        // The file may name them: it is saved before any of their files go.
        if (!removed->IsEmpty() && !CGallery::IsEmptyString(GetXmlPath())
            && FAILED(hr = SaveAs(GetXmlPath(), false))) {
            SetUpdated(true);
            lock.Release();
            disposeRemoved(removed);
            disposeManifest(collection);
            return hr;
        }
    }
    DeleteUnreferencedFiles(removed, true);
    DeleteUnusedHrefs(hrefs);
    lock.Release();
    disposeManifest(collection);
    CFileManipulator::DeleteFile(pending);
    return S_OK;
}
