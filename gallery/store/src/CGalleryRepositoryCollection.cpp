/*
 * Keeps repositories in a growable array of pointers, in the order they were added, and finds them
 * by address or by folder. Removing an entry does not release the repository, so the caller of
 * RemoveAt takes it over; Dispose is the call that releases the nodes as well. Add may move the
 * array and removing the last entry frees it, so an enumerator is good only until the list
 * changes.
 */
#include "CGalleryRepositoryCollection.h"

#include "CGallery.h"
#include "CGalleryRepository.h"
#include "GalleryNodeList.h"

#include <cstdlib>
#include <new>

HRESULT CGalleryRepositoryCollection::CreateInstance(CGalleryRepositoryCollection** out)
{
    if (!out || *out)
        return E_INVALIDARG;
    auto* list = new (std::nothrow) CGalleryRepositoryCollection;
    if (!list)
        return E_OUTOFMEMORY;
    const HRESULT hr = list->Initialize();
    if (FAILED(hr)) {
        list->Finalize();
        delete list;
        return hr;
    }
    *out = list;
    return S_OK;
}

void CGalleryRepositoryCollection::DeleteInstance(CGalleryRepositoryCollection** p)
{
    if (!p || !*p)
        return;
    (*p)->Finalize();
    delete *p;
    *p = nullptr;
}

// Forgets the array without freeing it, so this is for a new list; one in use is emptied with
// RemoveAll.
HRESULT CGalleryRepositoryCollection::Initialize()
{
    m_pRepositories = nullptr;
    m_nCapacity = 0;
    m_nCount = 0;
    return S_OK;
}

void CGalleryRepositoryCollection::Finalize()
{
    RemoveAll();
}

void CGalleryRepositoryCollection::RemoveAll()
{
    std::free(m_pRepositories);
    m_pRepositories = nullptr;
    m_nCapacity = 0;
    m_nCount = 0;
}

// The nodes must go first, because RemoveAll frees the array that holds the pointers to them.
void CGalleryRepositoryCollection::Dispose()
{
    GalleryNodeList::DisposeNodes(m_pRepositories, m_nCount);
    RemoveAll();
}

CGalleryRepository* CGalleryRepositoryCollection::GetAt(unsigned long index) const
{
    return index < m_nCount ? m_pRepositories[index].m_pNode : nullptr;
}

HRESULT CGalleryRepositoryCollection::Add(CGalleryRepository* repository)
{
    if (!repository)
        return E_INVALIDARG;
    if (m_nCount == m_nCapacity) {
        const uint64_t capacity = GalleryNodeList::NextCapacity(m_nCapacity);
        // On failure realloc leaves the old block in place, so the member is replaced only after
        // the test and a failed Add leaves the list as it was.
        void* grown = std::realloc(m_pRepositories, capacity * sizeof(CGalleryRepositorySlot));
        if (!grown)
            return E_OUTOFMEMORY;
        m_pRepositories = static_cast<CGalleryRepositorySlot*>(grown);
        m_nCapacity = capacity;
    }
    m_pRepositories[m_nCount++].m_pNode = repository;
    return S_OK;
}

// Later entries move down by one: removing index 0 from A, B, C leaves B at 0 and C at 1. An index
// past the end does nothing.
void CGalleryRepositoryCollection::RemoveAt(unsigned long index)
{
    if (index >= m_nCount)
        return;
    for (uint64_t i = index; i + 1 < m_nCount; ++i)
        m_pRepositories[i] = m_pRepositories[i + 1];
    if (--m_nCount == 0)
        RemoveAll();
}

long CGalleryRepositoryCollection::IndexOf(const CGalleryRepository* repository) const
{
    for (uint64_t i = 0; i < m_nCount; ++i)
        if (m_pRepositories[i].m_pNode == repository)
            return static_cast<long>(i);
    return -1;
}

// Compares path text with the standardized form that Initialize stores in each repository; the
// first match wins.
long CGalleryRepositoryCollection::IndexOf(const COrvanDirectoryPath& folder) const
{
    const CAtlString path = CGallery::StandardizePath(folder);
    for (uint64_t i = 0; i < m_nCount; ++i) {
        const CGalleryRepository* repository = m_pRepositories[i].m_pNode;
        if (repository && repository->GetDirectoryPath().GetDirectoryPathString() == path)
            return static_cast<long>(i);
    }
    return -1;
}

bool CGalleryRepositoryCollection::Contains(const CGalleryRepository* repository) const
{
    return IndexOf(repository) >= 0;
}

bool CGalleryRepositoryCollection::Contains(const COrvanDirectoryPath& folder) const
{
    return IndexOf(folder) >= 0;
}

CGalleryRepository* CGalleryRepositoryCollection::GetByDirectory(const COrvanDirectoryPath& folder) const
{
    const long index = IndexOf(folder);
    return index < 0 ? nullptr : m_pRepositories[index].m_pNode;
}

// An empty list gives two null pointers, so its begin and end are equal.
CGalleryRepositoryEnumerator CGalleryRepositoryCollection::GetEnumerator() const
{
    return CGalleryRepositoryEnumerator(
        m_pRepositories, m_pRepositories ? m_pRepositories + m_nCount : nullptr);
}

// The shallow check only catches a count without an array. The deep one also refuses null entries
// and has each repository check itself, which walks the whole tree below.
bool CGalleryRepositoryCollection::PerformSanityChecks(bool deep) const
{
    if (!m_pRepositories)
        return m_nCount == 0;
    if (!deep || m_nCount == 0)
        return true;
    for (uint64_t i = 0; i < m_nCount; ++i) {
        const CGalleryRepository* repository = m_pRepositories[i].m_pNode;
        if (!repository || !repository->PerformSanityChecks(true))
            return false;
    }
    return true;
}
