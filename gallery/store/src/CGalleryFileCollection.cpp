/*
 * Keeps an ordered, growable array of file pointers. Insert and AddRange go through Add, which is
 * where the array grows. Lookups by pointer or identifier give an index or a not-found value,
 * which GetAt answers with null. Dispose disposes the files and then drops the array, while
 * RemoveAll drops just the array and leaves the files alone. Add, Sort and RemoveMarked also
 * advance a content revision.
 */
#include "CGalleryFileCollection.h"

#include "CGallery.h"
#include "CGalleryFile.h"
#include "GalleryContentRevision.h"
#include "GalleryNodeLife.h"
#include "GalleryNodeList.h"

#include <cstdlib>

namespace {

// The not-found result of both IndexOf overloads.
constexpr unsigned long kFileCollectionNone = static_cast<unsigned long>(CGallery::MaxIndex);

// qsort passes pointers to slots, not to files. Both nodes are dereferenced unchecked, so no slot
// may be null while sorting.
int compareFiles(const void* a, const void* b)
{
    const CGalleryFile* fa = static_cast<const CGalleryFileSlot*>(a)->m_pNode;
    const CGalleryFile* fb = static_cast<const CGalleryFileSlot*>(b)->m_pNode;
    return CGallery::CompareStrings(fa->GetGalleryObject()->GetTitle(), fb->GetGalleryObject()->GetTitle());
}

} // namespace

HRESULT CGalleryFileCollection::CreateInstance(CGalleryFileCollection** out)
{
    return GalleryNodeLife::Create(out);
}

void CGalleryFileCollection::DeleteInstance(CGalleryFileCollection** p)
{
    GalleryNodeLife::Delete(p);
}

HRESULT CGalleryFileCollection::Initialize()
{
    m_pItems = nullptr;
    m_nCount = 0;
    m_nCapacity = 0;
    return S_OK;
}

void CGalleryFileCollection::Dispose()
{
    // The nodes are reached through the array, so they are disposed before it is freed.
    GalleryNodeList::DisposeNodes(m_pItems, m_nCount);
    RemoveAll();
}

CGalleryFile* CGalleryFileCollection::GetAt(unsigned long index) const
{
    return index < m_nCount ? m_pItems[index].m_pNode : nullptr;
}

HRESULT CGalleryFileCollection::Add(CGalleryFile* file)
{
    // Comes before the argument check, so a rejected null advances the revision as well.
    GalleryContentRevision::Advance();
    if (!file)
        return E_INVALIDARG;
    if (m_nCount == m_nCapacity) {
        const uint64_t capacity = GalleryNodeList::NextCapacity(m_nCapacity);
        CGalleryFileSlot* slots = m_pItems;
        // Works on a local pointer; array and capacity members change only after success, so a
        // failed growth leaves them as they were.
        const HRESULT hr
            = CGallery::ReallocateMemory(m_nCapacity, capacity, sizeof(CGalleryFileSlot), &slots);
        if (FAILED(hr))
            return hr;
        m_pItems = slots;
        m_nCapacity = capacity;
    }
    m_pItems[m_nCount++].m_pNode = file;
    return S_OK;
}

HRESULT CGalleryFileCollection::Insert(unsigned long index, CGalleryFile* file)
{
    if (!file || index > m_nCount)
        return E_INVALIDARG;
    // Add makes room by appending the file, then the loop shifts from the end down so that no
    // pointer is overwritten before it is copied. Inserting X at 1 into A, B, C gives A, B, C, X,
    // then A, B, C, C, then A, B, B, C, and finally A, X, B, C. With index equal to the old count
    // the loop does not run.
    const HRESULT hr = Add(file);
    if (FAILED(hr))
        return hr;
    for (uint64_t i = m_nCount - 1; i > index; --i)
        m_pItems[i].m_pNode = m_pItems[i - 1].m_pNode;
    m_pItems[index].m_pNode = file;
    return S_OK;
}

HRESULT CGalleryFileCollection::AddRange(const CGalleryFileCollection* other)
{
    if (!other)
        return E_FAIL;
    // The getter reads other->m_pItems afresh on each call, so it still finds the items if Add
    // moves the array, as when a collection is added to itself.
    return GalleryNodeList::AddRange(
        other->m_nCount, [other](uint64_t i) { return other->m_pItems[i].m_pNode; },
        [this](CGalleryFile* file) { return Add(file); });
}

void CGalleryFileCollection::RemoveAt(unsigned long index)
{
    CGalleryFileSlot* slots = m_pItems;
    uint64_t count = m_nCount;
    // The array keeps its capacity: RemoveListItem shifts within it.
    CGallery::RemoveListItem(index, &count, sizeof(CGalleryFileSlot), &slots);
    m_pItems = slots;
    m_nCount = count;
    // With a null array and the old capacity, the next Add would skip growing and write through
    // null.
    if (!slots)
        m_nCapacity = 0;
}

void CGalleryFileCollection::RemoveMarked(const std::vector<bool>& marked)
{
    GalleryContentRevision::Advance();
    m_nCount = GalleryNodeList::KeepUnmarked(m_pItems, m_nCount, marked);
    // As RemoveAt: no array when empty.
    if (m_nCount == 0)
        RemoveAll();
}

void CGalleryFileCollection::RemoveAll()
{
    CGalleryFileSlot* slots = m_pItems;
    CGallery::FreeMemory(&slots);
    m_pItems = nullptr;
    m_nCount = 0;
    m_nCapacity = 0;
}

unsigned long CGalleryFileCollection::IndexOf(const CGalleryFile* file) const
{
    const uint64_t index = GalleryNodeList::Find(m_pItems, m_nCount, file);
    // Find reports a miss as the count itself, which is translated here so that callers need not
    // know the count.
    return index == m_nCount ? kFileCollectionNone : static_cast<unsigned long>(index);
}

bool CGalleryFileCollection::Contains(const CGalleryFile* file) const
{
    return IndexOf(file) != kFileCollectionNone;
}

unsigned long CGalleryFileCollection::IndexOf(const wchar_t* identifier) const
{
    if (!identifier)
        return kFileCollectionNone;
    const uint64_t index = GalleryNodeList::FindIdentifier(m_pItems, m_nCount, identifier);
    return index == m_nCount ? kFileCollectionNone : static_cast<unsigned long>(index);
}

bool CGalleryFileCollection::Contains(const wchar_t* identifier) const
{
    return IndexOf(identifier) != kFileCollectionNone;
}

CGalleryFile* CGalleryFileCollection::GetByIdentifier(const wchar_t* identifier) const
{
    // A miss passes the not-found index to GetAt, whose range check turns it into null.
    return GetAt(IndexOf(identifier));
}

void CGalleryFileCollection::Sort()
{
    GalleryContentRevision::Advance();
    // qsort is not stable, so files with equal titles may end up in either order.
    if (m_nCount > 1)
        std::qsort(m_pItems, m_nCount, sizeof(CGalleryFileSlot), compareFiles);
}

CGalleryFileEnumerator CGalleryFileCollection::GetEnumerator() const
{
    // Built from the array's bounds at this moment, so the collection should not be changed while
    // it is being enumerated.
    return CGalleryFileEnumerator(m_pItems, m_pItems + m_nCount);
}

bool CGalleryFileCollection::PerformSanityChecks(bool deep) const
{
    return GalleryNodeList::SanityChecks(m_pItems, m_nCount, deep);
}

HRESULT CGalleryFileCollection::Serialize(
    CGallerySerializationStream* stream, unsigned long parentOffset) const
{
    // A null slot ends the write with E_POINTER rather than being skipped.
    return GalleryNodeList::Serialize(
        stream, 24, m_nCount, [this](uint64_t i) { return m_pItems[i].m_pNode; },
        [stream, parentOffset](
            const CGalleryFile* file) { return file ? file->Serialize(stream, parentOffset) : E_POINTER; });
}

HRESULT CGalleryFileCollection::Fixup(GalleryCacheFixup& fixup)
{
    CGalleryFileSlot* slots = nullptr;
    const HRESULT hr = GalleryNodeList::Fixup<CGalleryFile>(
        fixup, m_pItems, m_nCount, &slots, [&fixup](CGalleryFile* file) { return file->Fixup(fixup); });
    m_pItems = slots;
    // The array holds exactly the stored items.
    m_nCount = SUCCEEDED(hr) ? m_nCount : 0;
    // Capacity equals count, so the next Add allocates instead of writing past the loaded array.
    // After a failure both are zero.
    m_nCapacity = m_nCount;
    return hr;
}
