#include "CGalleryStringCollection.h"

#include "CGallery.h"
#include "GalleryCacheFixup.h"
#include "GalleryCacheWrite.h"
#include "GalleryNodeLife.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

const wchar_t* orEmpty(const wchar_t* text)
{
    return text ? text : CGallery::EmptyString;
}

// Frees an owned string; FreeString leaves EmptyString and managed memory
// (a loaded cache) alone, so a copied owned flag never frees cache memory.
void stringCollectionRelease(CGalleryStringItem& item)
{
    if (!item.m_bOwned)
        return;
    wchar_t* text = const_cast<wchar_t*>(item.m_pwszString);
    CGallery::FreeString(&text);
    item.m_pwszString = CGallery::EmptyString;
    item.m_bOwned = false;
}

int compareItems(const void* a, const void* b)
{
    return CGallery::CompareStrings(static_cast<const CGalleryStringItem*>(a)->m_pwszString,
        static_cast<const CGalleryStringItem*>(b)->m_pwszString);
}

} // namespace

CGalleryStringEnumerator::CGalleryStringEnumerator(
    const CGalleryStringItem* begin, const CGalleryStringItem* end)
    : m_pBegin(begin)
    , m_pEnd(begin ? end : nullptr)
    , m_pCurrent(nullptr)
    , m_bFinished(false)
{
}

void CGalleryStringEnumerator::Reset()
{
    m_pCurrent = nullptr;
    m_bFinished = false;
}

bool CGalleryStringEnumerator::MoveNext()
{
    if (m_bFinished)
        return false;
    m_pCurrent = m_pCurrent ? m_pCurrent + 1 : m_pBegin;
    m_bFinished = m_pCurrent == m_pEnd;
    return !m_bFinished;
}

const wchar_t* CGalleryStringEnumerator::GetCurrent() const
{
    if (!m_pCurrent || m_bFinished)
        return CGallery::EmptyString;
    return orEmpty(m_pCurrent->m_pwszString);
}

HRESULT CGalleryStringCollection::CreateInstance(CGalleryStringCollection** out)
{
    return GalleryNodeLife::Create(out);
}

void CGalleryStringCollection::DeleteInstance(CGalleryStringCollection** p)
{
    GalleryNodeLife::Delete(p);
}

HRESULT CGalleryStringCollection::Initialize()
{
    m_pItems = nullptr;
    m_nCount = 0;
    return S_OK;
}

void CGalleryStringCollection::Clear()
{
    for (uint64_t i = 0; i < m_nCount; ++i)
        stringCollectionRelease(m_pItems[i]);
    m_nCount = 0;
    CGalleryStringItem* items = m_pItems;
    CGallery::FreeMemory(&items);
    m_pItems = nullptr;
}

const wchar_t* CGalleryStringCollection::GetAt(unsigned long index) const
{
    return index < m_nCount ? orEmpty(m_pItems[index].m_pwszString) : CGallery::EmptyString;
}

HRESULT CGalleryStringCollection::Add(const wchar_t* text, bool owned)
{
    return InsertAt(GetCount(), text, owned);
}

HRESULT CGalleryStringCollection::InsertAt(unsigned long index, const wchar_t* text, bool owned)
{
    // The memory functions get copies of the fields: a list in a cache block
    // may lie at a 4-byte offset, too loose for a pointer to its 8-byte
    // fields.
    CGalleryStringItem* items = m_pItems;
    const HRESULT hr = CGallery::ReallocateMemory(m_nCount, m_nCount + 1, sizeof(CGalleryStringItem), &items);
    if (FAILED(hr))
        return hr;
    m_pItems = items;
    if (index > m_nCount)
        index = static_cast<unsigned long>(m_nCount);
    std::memmove(static_cast<void*>(m_pItems + index + 1), static_cast<const void*>(m_pItems + index),
        (m_nCount - index) * sizeof(CGalleryStringItem));
    CGalleryStringItem& item = m_pItems[index];
    std::memset(static_cast<void*>(&item), 0, sizeof item);
    item.m_pwszString = orEmpty(text);
    item.m_bOwned = owned && text != nullptr;
    ++m_nCount;
    return S_OK;
}

HRESULT CGalleryStringCollection::RemoveAt(unsigned long index)
{
    if (index >= m_nCount)
        return S_FALSE;
    stringCollectionRelease(m_pItems[index]);
    CGalleryStringItem* items = m_pItems;
    uint64_t count = m_nCount;
    const HRESULT hr = CGallery::RemoveListItem(index, &count, sizeof(CGalleryStringItem), &items);
    m_pItems = items;
    m_nCount = count;
    return hr;
}

unsigned long CGalleryStringCollection::IndexOf(const wchar_t* text) const
{
    const wchar_t* wanted = orEmpty(text);
    for (uint64_t i = 0; i < m_nCount; ++i) {
        if (std::wcscmp(orEmpty(m_pItems[i].m_pwszString), wanted) == 0)
            return static_cast<unsigned long>(i);
    }
    return static_cast<unsigned long>(CGallery::MaxIndex);
}

bool CGalleryStringCollection::Contains(const wchar_t* text) const
{
    return IndexOf(text) != static_cast<unsigned long>(CGallery::MaxIndex);
}

void CGalleryStringCollection::Sort()
{
    if (m_nCount > 1)
        std::qsort(m_pItems, m_nCount, sizeof(CGalleryStringItem), compareItems);
}

void CGalleryStringCollection::FilterDuplicates()
{
    for (uint64_t i = 0; i < m_nCount; ++i) {
        for (uint64_t j = m_nCount - 1; j > i; --j) {
            if (CGallery::CompareStrings(m_pItems[i].m_pwszString, m_pItems[j].m_pwszString) == 0)
                RemoveAt(static_cast<unsigned long>(j));
        }
    }
}

bool CGalleryStringCollection::Equals(const CGalleryStringCollection* other) const
{
    if (!other || other->m_nCount != m_nCount)
        return false;
    for (uint64_t i = 0; i < m_nCount; ++i) {
        if (CGallery::CompareStrings(m_pItems[i].m_pwszString, other->m_pItems[i].m_pwszString) != 0)
            return false;
    }
    return true;
}

CGalleryStringEnumerator CGalleryStringCollection::GetEnumerator() const
{
    return CGalleryStringEnumerator(m_pItems, m_pItems + m_nCount);
}

HRESULT CGalleryStringCollection::Serialize(CGallerySerializationStream* stream) const
{
    if (!stream)
        return E_INVALIDARG;
    GalleryCacheWrite::Record record(sizeof(CGalleryStringCollection));
    record.Put64(8, m_nCount);
    unsigned long position = 0;
    HRESULT hr = record.Write(stream, &position);
    if (FAILED(hr) || m_nCount == 0)
        return hr;
    const unsigned long array = stream->GetPosition();
    if (FAILED(hr = GalleryCacheWrite::Link(stream, position, 0)))
        return hr;
    for (uint64_t i = 0; i < m_nCount; ++i) {
        GalleryCacheWrite::Record item(sizeof(CGalleryStringItem));
        item.Put8(8, m_pItems[i].m_bOwned);
        unsigned long at = 0;
        if (FAILED(hr = item.Write(stream, &at)))
            return hr;
    }
    for (uint64_t i = 0; i < m_nCount; ++i) {
        if (FAILED(hr = stream->Serialize(array, static_cast<unsigned long>(i * sizeof(CGalleryStringItem)),
                       m_pItems[i].m_pwszString)))
            return hr;
    }
    return S_OK;
}

HRESULT CGalleryStringCollection::Fixup(GalleryCacheFixup& fixup)
{
    CGalleryStringItem* items = nullptr;
    bool good = m_nCount == 0 ? !m_pItems
                              : m_nCount <= UINT32_MAX / sizeof(CGalleryStringItem)
            && fixup.Forward(m_pItems, &items, false, m_nCount * sizeof(CGalleryStringItem));
    for (uint64_t i = 0; good && i < m_nCount; ++i) {
        wchar_t* text = nullptr;
        good = GalleryCacheFixup::IsFlag(&items[i].m_bOwned) && fixup.String(items[i].m_pwszString, &text);
        items[i].m_pwszString = good ? text : CGallery::EmptyString;
    }
    m_pItems = good ? items : nullptr;
    if (!good)
        m_nCount = 0;
    return good ? S_OK : E_POINTER;
}
