/*
 * Keeps an ordered list of organization pointers in one array of slots with a count. Removing
 * entries, singly or all together, only drops slots; Dispose is the call that also disposes the
 * organizations. Edits pass local copies of array and count to shared list helpers and store the
 * results back. The enumerator walks the slots directly, so it must not be used after the
 * collection has changed. Serialize and Fixup carry the list to and from the cache.
 */
#include "CGalleryOrganizationCollection.h"

#include "CGallery.h"
#include "CGalleryOrganization.h"
#include "GalleryContentRevision.h"
#include "GalleryNodeLife.h"
#include "GalleryNodeList.h"

namespace {

// What IndexOf answers when nothing matches. The list helpers signal a miss with the count itself,
// 3 in a list of three, and IndexOf translates that.
constexpr unsigned long kOrganizationCollectionNone = static_cast<unsigned long>(CGallery::MaxIndex);

} // namespace

// A null begin forces a null end, so an empty collection finishes on the first MoveNext, where
// both pointers compare equal.
CGalleryOrganizationEnumerator::CGalleryOrganizationEnumerator(
    const CGalleryOrganizationSlot* begin, const CGalleryOrganizationSlot* end)
    : m_pBegin(begin)
    , m_pEnd(begin ? end : nullptr)
    , m_pCurrent(nullptr)
    , m_bFinished(false)
{
}

void CGalleryOrganizationEnumerator::Reset()
{
    m_pCurrent = nullptr;
    m_bFinished = false;
}

// A null current pointer means not started. With two slots the calls stop at slot 0, at slot 1,
// then at the end and return false. The finished flag keeps further calls from stepping past the
// end until Reset.
bool CGalleryOrganizationEnumerator::MoveNext()
{
    if (m_bFinished)
        return false;
    m_pCurrent = m_pCurrent ? m_pCurrent + 1 : m_pBegin;
    m_bFinished = m_pCurrent == m_pEnd;
    return !m_bFinished;
}

// Null before the first MoveNext and after the last.
CGalleryOrganization* CGalleryOrganizationEnumerator::GetCurrent() const
{
    return m_pCurrent && !m_bFinished ? m_pCurrent->m_pOrganization : nullptr;
}

HRESULT CGalleryOrganizationCollection::CreateInstance(CGalleryOrganizationCollection** out)
{
    return GalleryNodeLife::Create(out);
}

void CGalleryOrganizationCollection::DeleteInstance(CGalleryOrganizationCollection** p)
{
    GalleryNodeLife::Delete(p);
}

HRESULT CGalleryOrganizationCollection::Initialize()
{
    m_pOrganizations = nullptr;
    m_nCount = 0;
    return S_OK;
}

// The nodes have to be disposed while the slots still exist; RemoveAll then frees just the array.
void CGalleryOrganizationCollection::Dispose()
{
    GalleryNodeList::DisposeNodes(m_pOrganizations, m_nCount);
    RemoveAll();
}

// An index out of range gives null, so GetAt(0) doubles as a test for an empty list, as Convert
// uses it.
CGalleryOrganization* CGalleryOrganizationCollection::GetAt(unsigned long index) const
{
    return index < m_nCount ? m_pOrganizations[index].m_pOrganization : nullptr;
}

unsigned long CGalleryOrganizationCollection::IndexOf(const wchar_t* identifier) const
{
    if (!identifier)
        return kOrganizationCollectionNone;
    const uint64_t index = GalleryNodeList::FindIdentifier(m_pOrganizations, m_nCount, identifier);
    return index == m_nCount ? kOrganizationCollectionNone : static_cast<unsigned long>(index);
}

bool CGalleryOrganizationCollection::Contains(const wchar_t* identifier) const
{
    return IndexOf(identifier) != kOrganizationCollectionNone;
}

CGalleryOrganization* CGalleryOrganizationCollection::GetByIdentifier(const wchar_t* identifier) const
{
    const unsigned long index = IndexOf(identifier);
    return index == kOrganizationCollectionNone ? nullptr : m_pOrganizations[index].m_pOrganization;
}

unsigned long CGalleryOrganizationCollection::IndexOf(const CGalleryOrganization* organization) const
{
    const uint64_t index = GalleryNodeList::Find(m_pOrganizations, m_nCount, organization);
    return index == m_nCount ? kOrganizationCollectionNone : static_cast<unsigned long>(index);
}

bool CGalleryOrganizationCollection::Contains(const CGalleryOrganization* organization) const
{
    return IndexOf(organization) != kOrganizationCollectionNone;
}

HRESULT CGalleryOrganizationCollection::Add(CGalleryOrganization* organization)
{
    GalleryContentRevision::Advance();
    if (!organization)
        return E_INVALIDARG;
    CGalleryOrganizationSlot* slots = m_pOrganizations;
    uint64_t count = m_nCount;
    // Inserting at the count appends. The copies are stored back even on failure, so the members
    // follow whatever was done to the array.
    const HRESULT hr = GalleryNodeList::Insert(&slots, &count, count, organization);
    m_pOrganizations = slots;
    m_nCount = count;
    return hr;
}

// Passes on the other collection's pointers rather than cloning organizations, so both lists then
// refer to the same objects and only one of them may Dispose them.
HRESULT CGalleryOrganizationCollection::AddRange(const CGalleryOrganizationCollection* other)
{
    if (!other)
        return E_INVALIDARG;
    return GalleryNodeList::AddRange(
        other->m_nCount, [other](uint64_t i) { return other->m_pOrganizations[i].m_pOrganization; },
        [this](CGalleryOrganization* organization) { return Add(organization); });
}

// Later slots move down by one, which lets callers empty a list by removing index 0 repeatedly.
// The organization is not released, so a caller that still needs it must fetch its pointer first.
HRESULT CGalleryOrganizationCollection::RemoveAt(unsigned long index)
{
    CGalleryOrganizationSlot* slots = m_pOrganizations;
    uint64_t count = m_nCount;
    const HRESULT hr = CGallery::RemoveListItem(index, &count, sizeof(CGalleryOrganizationSlot), &slots);
    m_pOrganizations = slots;
    m_nCount = count;
    return hr;
}

void CGalleryOrganizationCollection::RemoveMarked(const std::vector<bool>& marked)
{
    GalleryContentRevision::Advance();
    // The helper packs the kept slots together and returns their number: marks of false, true,
    // false over three slots leave 2. The removed organizations are not released here.
    m_nCount = GalleryNodeList::KeepUnmarked(m_pOrganizations, m_nCount, marked);
    // As RemoveAt: no array when empty.
    if (m_nCount == 0)
        RemoveAll();
}

void CGalleryOrganizationCollection::RemoveAll()
{
    CGalleryOrganizationSlot* slots = m_pOrganizations;
    CGallery::FreeMemory(&slots);
    m_pOrganizations = nullptr;
    m_nCount = 0;
}

bool CGalleryOrganizationCollection::PerformSanityChecks(bool deep) const
{
    return GalleryNodeList::SanityChecks(m_pOrganizations, m_nCount, deep);
}

CGalleryOrganizationEnumerator CGalleryOrganizationCollection::GetEnumerator() const
{
    return CGalleryOrganizationEnumerator(m_pOrganizations, m_pOrganizations + m_nCount);
}

HRESULT CGalleryOrganizationCollection::Serialize(
    CGallerySerializationStream* stream, unsigned long manifestOffset) const
{
    // Each organization is given the manifest's offset to store in its own record. An empty slot
    // ends the writing with E_POINTER.
    return GalleryNodeList::Serialize(
        stream, 16, m_nCount, [this](uint64_t i) { return m_pOrganizations[i].m_pOrganization; },
        [stream, manifestOffset](const CGalleryOrganization* organization) {
            return organization ? organization->Serialize(stream, manifestOffset) : E_POINTER;
        });
}

HRESULT CGalleryOrganizationCollection::Fixup(GalleryCacheFixup& fixup)
{
    CGalleryOrganizationSlot* slots = nullptr;
    const HRESULT hr = GalleryNodeList::Fixup<CGalleryOrganization>(fixup, m_pOrganizations, m_nCount, &slots,
        [&fixup](CGalleryOrganization* organization) { return organization->Fixup(fixup); });
    m_pOrganizations = slots;
    // With a count of 0, GetAt and the searches do not reach into slots that were not fully
    // resolved.
    if (FAILED(hr))
        m_nCount = 0;
    return hr;
}
