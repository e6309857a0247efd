/*
 * Keeps an ordered array of folder pointers and its count, and leaves most of the array work to
 * the GalleryNodeList templates and CGallery's list helpers. The editing methods hand those
 * helpers local copies of the array pointer and count, then store back whatever comes out. Both
 * kinds of search, by identifier and by pointer, end in one index or kNone, and the Contains and
 * GetByIdentifier lookups are built on that. Initialize must run before any other method, since it
 * sets the empty state the others rely on.
 */
#include "CGalleryActivityCollection.h"

#include "CGallery.h"
#include "CGalleryActivity.h"
#include "GalleryContentRevision.h"
#include "GalleryNodeLife.h"
#include "GalleryNodeList.h"

#include <cstring>

namespace {

// Means "not found" when IndexOf returns it and "at the end" when Insert receives it, so the
// result of a failed search passed straight to Insert appends.
constexpr unsigned long kNone = static_cast<unsigned long>(CGallery::MaxIndex);

} // namespace

HRESULT CGalleryActivityCollection::CreateInstance(CGalleryActivityCollection** out)
{
    return GalleryNodeLife::Create(out);
}

void CGalleryActivityCollection::DeleteInstance(CGalleryActivityCollection** p)
{
    GalleryNodeLife::Delete(p);
}

HRESULT CGalleryActivityCollection::Initialize()
{
    m_pActivities = nullptr;
    m_nCount = 0;
    return S_OK;
}

void CGalleryActivityCollection::Dispose()
{
    // Must come before RemoveAll, which frees the array the node pointers are read from.
    GalleryNodeList::DisposeNodes(m_pActivities, m_nCount);
    RemoveAll();
}

CGalleryActivity* CGalleryActivityCollection::GetAt(unsigned long index) const
{
    return index < m_nCount ? m_pActivities[index].m_pNode : nullptr;
}

// The displaced pointer goes back to the caller and is not disposed here. Null means a refused
// call, or a slot that held null.
CGalleryActivity* CGalleryActivityCollection::SetAt(unsigned long index, CGalleryActivity* folder)
{
    GalleryContentRevision::Advance();
    if (!folder || index >= m_nCount)
        return nullptr;
    CGalleryActivity* replaced = m_pActivities[index].m_pNode;
    m_pActivities[index].m_pNode = folder;
    return replaced;
}

HRESULT CGalleryActivityCollection::Add(CGalleryActivity* folder)
{
    return Insert(kNone, folder);
}

HRESULT CGalleryActivityCollection::Insert(unsigned long index, CGalleryActivity* folder)
{
    GalleryContentRevision::Advance();
    if (!folder)
        return E_INVALIDARG;
    if (index == kNone)
        index = static_cast<unsigned long>(m_nCount);
    // The count itself is a valid position, the end: with 3 entries, 0 to 3 are accepted and 4 is
    // refused.
    if (index > m_nCount)
        return E_INVALIDARG;
    CGalleryActivitySlot* slots = m_pActivities;
    uint64_t count = m_nCount;
    // The helper can change both locals, so both are stored back whatever the result, keeping
    // pointer and count in step.
    const HRESULT hr = GalleryNodeList::Insert(&slots, &count, index, folder);
    m_pActivities = slots;
    m_nCount = count;
    return hr;
}

HRESULT CGalleryActivityCollection::AddRange(const CGalleryActivityCollection* other)
{
    if (!other)
        return E_INVALIDARG;
    // The pointers themselves are passed on, so both collections then name the same nodes. Each
    // goes through Add and so meets Insert's null check.
    return GalleryNodeList::AddRange(
        other->m_nCount, [other](uint64_t i) { return other->m_pActivities[i].m_pNode; },
        [this](CGalleryActivity* folder) { return Add(folder); });
}

HRESULT CGalleryActivityCollection::RemoveAt(unsigned long index)
{
    CGalleryActivitySlot* slots = m_pActivities;
    uint64_t count = m_nCount;
    const HRESULT hr = CGallery::RemoveListItem(index, &count, sizeof(CGalleryActivitySlot), &slots);
    m_pActivities = slots;
    m_nCount = count;
    return hr;
}

void CGalleryActivityCollection::RemoveMarked(const std::vector<bool>& marked)
{
    GalleryContentRevision::Advance();
    m_nCount = GalleryNodeList::KeepUnmarked(m_pActivities, m_nCount, marked);
    // As RemoveAt: no array when empty.
    if (m_nCount == 0)
        RemoveAll();
}

void CGalleryActivityCollection::RemoveAll()
{
    CGalleryActivitySlot* slots = m_pActivities;
    // Frees the slots only; the nodes they point at are untouched.
    CGallery::FreeMemory(&slots);
    m_pActivities = nullptr;
    m_nCount = 0;
}

unsigned long CGalleryActivityCollection::IndexOf(const wchar_t* identifier) const
{
    if (!identifier)
        return kNone;
    const uint64_t index = GalleryNodeList::FindIdentifier(m_pActivities, m_nCount, identifier);
    // The search helpers report a miss as the count: with 4 entries, 4 means no match and becomes
    // kNone.
    return index == m_nCount ? kNone : static_cast<unsigned long>(index);
}

CGalleryActivity* CGalleryActivityCollection::GetByIdentifier(const wchar_t* identifier) const
{
    // A miss needs no test of its own, as GetAt's range check turns kNone into null.
    return GetAt(IndexOf(identifier));
}

bool CGalleryActivityCollection::Contains(const wchar_t* identifier) const
{
    return IndexOf(identifier) != kNone;
}

unsigned long CGalleryActivityCollection::IndexOf(const CGalleryActivity* folder) const
{
    const uint64_t index = GalleryNodeList::Find(m_pActivities, m_nCount, folder);
    return index == m_nCount ? kNone : static_cast<unsigned long>(index);
}

bool CGalleryActivityCollection::Contains(const CGalleryActivity* folder) const
{
    return IndexOf(folder) != kNone;
}

CGalleryActivityEnumerator CGalleryActivityCollection::GetEnumerator() const
{
    return CGalleryActivityEnumerator(m_pActivities, m_pActivities + m_nCount);
}

bool CGalleryActivityCollection::PerformSanityChecks(bool deep) const
{
    return GalleryNodeList::SanityChecks(m_pActivities, m_nCount, deep);
}

HRESULT CGalleryActivityCollection::Serialize(
    CGallerySerializationStream* stream, unsigned long parentOffset, unsigned long organizationOffset) const
{
    return GalleryNodeList::Serialize(
        stream, 16, m_nCount, [this](uint64_t i) { return m_pActivities[i].m_pNode; },
        [stream, parentOffset, organizationOffset](const CGalleryActivity* folder) {
            // A null entry makes this step fail with E_POINTER.
            return folder ? folder->Serialize(stream, parentOffset, organizationOffset) : E_POINTER;
        });
}

HRESULT CGalleryActivityCollection::Fixup(GalleryCacheFixup& fixup)
{
    CGalleryActivitySlot* slots = nullptr;
    const HRESULT hr = GalleryNodeList::Fixup<CGalleryActivity>(fixup, m_pActivities, m_nCount, &slots,
        [&fixup](CGalleryActivity* folder) { return folder->Fixup(fixup); });
    m_pActivities = slots;
    // With the count at 0, GetAt and the searches reach no entry of a list whose fixup failed.
    if (FAILED(hr))
        m_nCount = 0;
    return hr;
}
