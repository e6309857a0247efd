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
#include "GalleryContentPath.h"
#include "IGalleryDisplayResources.h"

#include <boost/make_shared.hpp>
#include <string>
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

HRESULT MergeGalleryActivities(CGalleryOrganization* organization, CGalleryActivity* parent,
    CGalleryActivityCollection* target, CGalleryActivityCollection* source)
{
    if (!target || !source)
        return S_OK;
    unsigned long i = 0;
    while (i < source->GetCount()) {
        CGalleryActivity* folder = source->GetAt(i);
        CGalleryActivity* matched = folder ? target->GetByIdentifier(folder->GetIdentifier()) : nullptr;
        if (folder && !matched) {
            HRESULT hr = target->Add(folder);
            if (FAILED(hr))
                return hr;
            source->RemoveAt(i);
            folder->SetParent(parent);
            if (FAILED(hr = CGalleryActivity::RecursiveSetOrganization(folder, organization)))
                return hr;
            continue;
        }
        if (!folder) {
            ++i;
            continue;
        }
        HRESULT hr = takeTitlesAndKeywords(matched->GetMetadata(), folder->GetMetadata());
        if (FAILED(hr))
            return hr;
        if (folder->GetActivities() && folder->GetActivities()->GetCount() > 0) {
            hr = MergeGalleryActivities(organization, matched, matched->GetActivities(), folder->GetActivities());
            if (FAILED(hr))
                return hr;
        }
        CGalleryFileCollection* items = folder->GetFiles();
        CGalleryFileCollection* targetItems = matched->GetFiles();
        unsigned long j = 0;
        while (items && targetItems && j < items->GetCount()) {
            CGalleryFile* item = items->GetAt(j);
            if (!item) {
                ++j;
                continue;
            }
            CGalleryFile* existing = targetItems->GetByIdentifier(item->GetIdentifier());
            if (!existing) {
                if (FAILED(hr = targetItems->Add(item)))
                    return hr;
                items->RemoveAt(j);
                item->SetParent(matched);
                continue;
            }
            CGalleryMetadata* from = item->GetMetadata();
            CGalleryMetadata* to = existing->GetMetadata();
            if (FAILED(hr = existing->SetHref(item->GetHref())) || FAILED(hr = takeTitlesAndKeywords(to, from)))
                return hr;
            if (from && to
                && (FAILED(hr = to->SetFormat(from->GetFormat()))
                    || FAILED(hr = to->SetSortOverride(from->GetSortOverride()))))
                return hr;
            ++j;
        }
        ++i;
    }
    return S_OK;
}

HRESULT UnMergeGalleryActivities(
    CGalleryActivityCollection* target, CGalleryActivityCollection* source, const RemovedList& removed)
{
    if (!target || !source)
        return S_OK;
    for (unsigned long i = source->GetCount(); i-- > 0;) {
        const CGalleryActivity* folder = source->GetAt(i);
        const unsigned long index = folder ? target->IndexOf(folder->GetIdentifier()) : CGallery::MaxIndex;
        if (index == CGallery::MaxIndex)
            continue;
        CGalleryActivity* matched = target->GetAt(index);
        if (folder->GetActivities() && folder->GetActivities()->GetCount() > 0 && matched->GetActivities()
            && matched->GetActivities()->GetCount() > 0) {
            const HRESULT hr = UnMergeGalleryActivities(matched->GetActivities(), folder->GetActivities(), removed);
            if (FAILED(hr))
                return hr;
        }
        const CGalleryFileCollection* items = folder->GetFiles();
        CGalleryFileCollection* targetItems = matched->GetFiles();
        if (items && targetItems && items->GetCount() > 0 && targetItems->GetCount() > 0) {
            for (unsigned long j = items->GetCount(); j-- > 0;) {
                const CGalleryFile* item = items->GetAt(j);
                const unsigned long at = item ? targetItems->IndexOf(item->GetIdentifier()) : CGallery::MaxIndex;
                if (at == CGallery::MaxIndex)
                    continue;
                CGalleryFile* gone = targetItems->GetAt(at);
                targetItems->RemoveAt(at);
                // Its folder may be deleted below: no pointer into it stays.
                gone->SetParent(nullptr);
                removed->AddTail(gone);
            }
        }
        const bool noItems = !matched->GetFiles() || matched->GetFiles()->GetCount() == 0;
        const bool noFolders = !matched->GetActivities() || matched->GetActivities()->GetCount() == 0;
        if (noItems && noFolders) {
            target->RemoveAt(index);
            disposeFolder(matched);
        }
    }
    return S_OK;
}

// The normalised hrefs of every item below the folders.
void CheckForUnreferencedFiles(std::unordered_set<std::wstring>& used, const CGalleryActivityCollection* folders)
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

} // namespace

HRESULT CGalleryManifest::CopyFiles(const COrvanDirectoryPath& target)
{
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
    // Every href is checked before the first file moves: a collection with
    // one hostile href is refused whole.
    std::vector<std::pair<COrvanFilePath, COrvanFilePath>> copies;
    copies.reserve(items.size());
    for (const CGalleryFile* item : items) {
        COrvanFilePath from;
        COrvanFilePath to;
        if (!GalleryContentPath::Resolve(source, item->GetHref(), from)
            || !GalleryContentPath::ResolveTarget(target, item->GetHref(), to))
            return E_FAIL;
        copies.emplace_back(from, to);
    }
    for (const auto& copy : copies) {
        // A link laid at the target is removed, never written through.
        if (!CFileManipulator::DeleteFile(copy.second))
            return E_FAIL;
        if (!CDirectoryManipulator::CreateDirectory(copy.second.GetDirectoryPath()))
            return E_FAIL;
        if (!CFileManipulator::CopyFileTo(copy.first, copy.second, false))
            return E_FAIL;
    }
    return S_OK;
}

HRESULT CGalleryManifest::Merge(
    CGalleryManifest* collection, CGalleryActivity** firstFolder, CGalleryActivity* targetFolder)
{
    if (!collection || collection == this)
        return E_INVALIDARG;
    // Nodes of a loaded cache live in its block and would go with the
    // collection: only a collection read from XML can give its nodes away.
    if (collection->GetMemory() && collection->GetMemory()->GetLength() > 0)
        return E_FAIL;
    if (GetContentDirectoryPath().IsEmptyPath() || !m_pOrganizations)
        return E_FAIL;
    HRESULT hr = collection->CopyFiles(GetContentDirectoryPath());
    if (FAILED(hr))
        return hr;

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

HRESULT CGalleryManifest::Install(
    CGalleryManifest** collection, CGalleryActivity** firstFolder, CGalleryActivity* targetFolder)
{
    if (!collection || !*collection || *collection == this)
        return E_INVALIDARG;
    const COrvanDirectoryPath content = GetContentDirectoryPath();
    if (content.IsEmptyPath())
        return E_FAIL;
    bool replaced = false;
    if (!targetFolder) {
        const COrvanFilePath copy = GetUninstallFilePath((*collection)->GetIdentifier(), content);
        const COrvanFilePath xml(CAtlString((*collection)->GetXmlPath()));
        // Without its copy the collection could never be uninstalled.
        if (copy.IsEmptyPath() || xml.IsEmptyPath() || !xml.FileExists())
            return E_FAIL;
        replaced = copy.FileExists();
        // Copied beside the old copy and renamed over it: the old one stays
        // until the new one is whole, and a link in its place is replaced,
        // not written through.
        const COrvanFilePath staged = copy.GetDirectoryPath().CreateTempFileNameInDirectory(
            CAtlString(L"installing"), CAtlString(L".tmp"));
        if (staged.IsEmptyPath() || !CFileManipulator::CopyFileTo(xml, staged, true))
            return E_FAIL;
        if (!CFileManipulator::MoveFileTo(staged, copy)) {
            CFileManipulator::DeleteFile(staged);
            return E_FAIL;
        }
    }
    const HRESULT hr = Merge(*collection, firstFolder, targetFolder);
    if (FAILED(hr))
        return hr;
    (*collection)->Dispose();
    CGalleryManifest::DeleteInstance(collection);
    return replaced ? 4 : S_OK;
}

HRESULT CGalleryManifest::Uninstall(CGalleryManifest** collection)
{
    if (!collection || !*collection || *collection == this)
        return E_INVALIDARG;
    const COrvanFilePath copy(CAtlString((*collection)->GetXmlPath()));
    // Moved aside first: a copy that cannot be deleted ends the uninstall
    // before anything of the gallery has changed.
    COrvanFilePath aside;
    if (!copy.IsEmptyPath() && copy.FileExists()) {
        aside = copy.GetDirectoryPath().CreateTempFileNameInDirectory(CAtlString(L"uninstalling"), CAtlString(L".tmp"));
        if (aside.IsEmptyPath() || !CFileManipulator::MoveFileTo(copy, aside))
            return E_FAIL;
    }
    const HRESULT hr = UnMerge(*collection);
    if (FAILED(hr)) {
        if (!aside.IsEmptyPath())
            CFileManipulator::MoveFileTo(aside, copy);
        return hr;
    }
    if (!aside.IsEmptyPath())
        CFileManipulator::DeleteFile(aside);
    (*collection)->Dispose();
    CGalleryManifest::DeleteInstance(collection);
    return S_OK;
}

HRESULT CGalleryManifest::UnMerge(CGalleryManifest* collection)
{
    if (!collection || collection == this)
        return E_INVALIDARG;
    const RemovedList removed = boost::make_shared<CAtlList<CGalleryFile*>>(10);
    const CGalleryOrganizationCollection* theirs = collection->GetOrganizations();
    for (unsigned long i = theirs ? theirs->GetCount() : 0; m_pOrganizations && i-- > 0;) {
        const CGalleryOrganization* incoming = theirs->GetAt(i);
        const unsigned long index
            = incoming ? m_pOrganizations->IndexOf(incoming->GetIdentifier()) : CGallery::MaxIndex;
        if (index == CGallery::MaxIndex)
            continue;
        CGalleryOrganization* organization = m_pOrganizations->GetAt(index);
        const HRESULT hr
            = UnMergeGalleryActivities(organization->GetActivities(), incoming->GetActivities(), removed);
        if (FAILED(hr)) {
            // Out of the tree already: released, their files left alone.
            POSITION pos = removed->GetHeadPosition();
            while (pos)
                disposeItem(removed->GetNext(pos));
            return hr;
        }
        if (!organization->GetActivities() || organization->GetActivities()->GetCount() == 0) {
            m_pOrganizations->RemoveAt(index);
            organization->Dispose();
            CGalleryOrganization::DeleteInstance(&organization);
        }
    }
    DeleteUnreferencedFiles(removed, true);
    return S_OK;
}

void CGalleryManifest::DeleteUnreferencedFiles(const boost::shared_ptr<CAtlList<CGalleryFile*>>& removed, bool disposeItems)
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
    const COrvanDirectoryPath content = GetContentDirectoryPath();
    POSITION pos = removed->GetHeadPosition();
    while (pos) {
        CGalleryFile* item = removed->GetNext(pos);
        if (!item)
            continue;
        const CAtlString href = GalleryContentPath::NormalizeHref(item->GetHref());
        COrvanFilePath file;
        if (used.find(href.GetString()) == used.end()
            && GalleryContentPath::Resolve(content, item->GetHref(), file)) {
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

HRESULT CGalleryManifest::GetInstalledManifests(CGalleryInstalledManifestMap& map)
{
    return map.Open(GetUninstallDirectoryPath());
}
