#include "CGalleryKeyedStringCollection.h"

#include "CGallery.h"
#include "GalleryCacheFixup.h"
#include "GalleryCacheWrite.h"
#include "GalleryNodeLife.h"
#include "GalleryStringBlock.h"

#include <cwchar>
#include <vector>

namespace {

wchar_t* emptyText()
{
    return const_cast<wchar_t*>(CGallery::EmptyString);
}

} // namespace

CGalleryKeyedStringEnumerator::CGalleryKeyedStringEnumerator(const wchar_t* block)
    : m_pBlock(block)
{
}

void CGalleryKeyedStringEnumerator::Reset()
{
    m_pCurrent = nullptr;
    m_bStarted = false;
}

bool CGalleryKeyedStringEnumerator::MoveNext()
{
    if (!m_bStarted) {
        m_bStarted = true;
        m_pCurrent = GalleryStringBlock::EntryAt(m_pBlock, 0);
    } else if (m_pCurrent) {
        m_pCurrent = GalleryStringBlock::NextEntry(m_pCurrent);
        if (!*m_pCurrent)
            m_pCurrent = nullptr;
    }
    return m_pCurrent != nullptr;
}

wchar_t* CGalleryKeyedStringEnumerator::GetCurrentKey() const
{
    return m_pCurrent ? const_cast<wchar_t*>(m_pCurrent) : emptyText();
}

wchar_t* CGalleryKeyedStringEnumerator::GetCurrentString() const
{
    return m_pCurrent ? const_cast<wchar_t*>(GalleryStringBlock::ValueOf(m_pCurrent)) : emptyText();
}

HRESULT CGalleryKeyedStringCollection::CreateInstance(CGalleryKeyedStringCollection** out)
{
    return GalleryNodeLife::Create(out);
}

void CGalleryKeyedStringCollection::DeleteInstance(CGalleryKeyedStringCollection** p)
{
    GalleryNodeLife::Delete(p);
}

HRESULT CGalleryKeyedStringCollection::Initialize()
{
    m_pBlock = emptyText();
    return S_OK;
}

void CGalleryKeyedStringCollection::Finalize()
{
    wchar_t* block = m_pBlock;
    CGallery::FreeString(&block);
    m_pBlock = block;
}

HRESULT CGalleryKeyedStringCollection::RemoveAll()
{
    Finalize();
    return Initialize();
}

bool CGalleryKeyedStringCollection::PerformSanityChecks(bool) const
{
    return m_pBlock != nullptr;
}

unsigned long CGalleryKeyedStringCollection::GetCount() const
{
    return GalleryStringBlock::Count(m_pBlock);
}

wchar_t* CGalleryKeyedStringCollection::GetKeyAt(unsigned long index) const
{
    const wchar_t* entry = GalleryStringBlock::EntryAt(m_pBlock, index);
    return entry ? const_cast<wchar_t*>(entry) : emptyText();
}

wchar_t* CGalleryKeyedStringCollection::GetStringAt(unsigned long index) const
{
    const wchar_t* entry = GalleryStringBlock::EntryAt(m_pBlock, index);
    return entry ? const_cast<wchar_t*>(GalleryStringBlock::ValueOf(entry)) : emptyText();
}

bool CGalleryKeyedStringCollection::Contains(const wchar_t* key) const
{
    return key && *key && IndexOf(key) != CGallery::MaxIndex;
}

unsigned long CGalleryKeyedStringCollection::IndexOf(const wchar_t* key) const
{
    if (!key || !*key || CGallery::IsEmptyString(m_pBlock))
        return CGallery::MaxIndex;
    unsigned long index = 0;
    for (const wchar_t* p = m_pBlock; *p; p = GalleryStringBlock::NextEntry(p), ++index) {
        if (std::wcscmp(p, key) == 0)
            return index;
    }
    return CGallery::MaxIndex;
}

wchar_t* CGalleryKeyedStringCollection::GetString(const wchar_t* key) const
{
    const unsigned long index = IndexOf(key);
    return index == CGallery::MaxIndex ? emptyText() : GetStringAt(index);
}

HRESULT CGalleryKeyedStringCollection::Add(const wchar_t* key, const wchar_t* value)
{
    if (CGallery::IsEmptyString(key))
        return E_INVALIDARG;
    // Through a copy: the record may lie at a 4-byte cache offset.
    wchar_t* block = m_pBlock;
    const HRESULT hr = GalleryStringBlock::Append(&block, key, value);
    m_pBlock = block;
    return hr;
}

void CGalleryKeyedStringCollection::RemoveAt(unsigned long index)
{
    if (index >= GetCount())
        return;
    wchar_t* block = m_pBlock;
    const HRESULT hr = GalleryStringBlock::MakeWritable(&block);
    m_pBlock = block;
    if (SUCCEEDED(hr))
        GalleryStringBlock::RemoveAt(m_pBlock, index);
}

HRESULT CGalleryKeyedStringCollection::ReplaceString(const wchar_t* key, const CAtlString& value)
{
    if (CGallery::IsEmptyString(key))
        return E_INVALIDARG;
    // The key may point into this block: keep it past the removal.
    const CAtlString keyCopy(key);
    RemoveAt(IndexOf(keyCopy));
    return Add(keyCopy, value);
}

HRESULT CGalleryKeyedStringCollection::AddRange(CGalleryKeyedStringCollection* other)
{
    if (!other)
        return E_INVALIDARG;
    if (other->GetCount() == 0)
        return S_FALSE;
    // Copies first: other may be this very collection, whose block moves.
    CAtlArray<CAtlString> keys, values;
    for (CGalleryKeyedStringEnumerator e = other->GetEnumerator(); e.MoveNext();) {
        keys.Add(CAtlString(e.GetCurrentKey()));
        values.Add(CAtlString(e.GetCurrentString()));
    }
    const HRESULT hr = AddAll(keys, values);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CGalleryKeyedStringCollection::AddAll(
    const CAtlArray<CAtlString>& keys, const CAtlArray<CAtlString>& values)
{
    if (keys.GetCount() != values.GetCount())
        return E_INVALIDARG;
    std::vector<GalleryStringBlock::Pair> pairs;
    pairs.reserve(keys.GetCount());
    for (size_t i = 0; i < keys.GetCount(); ++i) {
        if (!CGallery::IsEmptyString(keys[i]))
            pairs.push_back({ keys[i].GetString(), values[i].GetString() });
    }
    // Through a copy: the record may lie at a 4-byte cache offset.
    wchar_t* block = m_pBlock;
    const HRESULT hr = GalleryStringBlock::Append(&block, pairs.data(), pairs.size());
    m_pBlock = block;
    return hr;
}

HRESULT CGalleryKeyedStringCollection::GetKeys(CAtlArray<CAtlString>& keys) const
{
    for (CGalleryKeyedStringEnumerator e = GetEnumerator(); e.MoveNext();)
        keys.Add(CAtlString(e.GetCurrentKey()));
    return S_OK;
}

HRESULT CGalleryKeyedStringCollection::SplitAddUnique(const wchar_t* text, const wchar_t* separators)
{
    CAtlArray<CAtlString> pieces;
    CGallery::Split(text, pieces, separators);
    HRESULT result = S_FALSE;
    for (size_t i = 0; i + 1 < pieces.GetCount(); i += 2) {
        const HRESULT hr = Add(pieces[i], pieces[i + 1]);
        if (FAILED(hr))
            return hr;
        result = S_OK;
    }
    return result;
}

CGalleryKeyedStringEnumerator CGalleryKeyedStringCollection::GetEnumerator() const
{
    return CGalleryKeyedStringEnumerator(m_pBlock);
}

HRESULT CGalleryKeyedStringCollection::Serialize(CGallerySerializationStream* stream) const
{
    if (!stream)
        return E_INVALIDARG;
    GalleryCacheWrite::Record record(sizeof(CGalleryKeyedStringCollection));
    unsigned long position = 0;
    HRESULT hr = record.Write(stream, &position);
    if (FAILED(hr))
        return hr;
    static const wchar_t empty[2] = { 0, 0 };
    const wchar_t* block = CGallery::IsEmptyString(m_pBlock) ? empty : m_pBlock;
    const unsigned long length = block == empty ? 2 : GalleryStringBlock::Length(block);
    return stream->Serialize(position, 0, block, length * sizeof(wchar_t));
}

HRESULT CGalleryKeyedStringCollection::Fixup(GalleryCacheFixup& fixup)
{
    wchar_t* block = nullptr;
    if (!fixup.PackedBlock(m_pBlock, &block)) {
        m_pBlock = const_cast<wchar_t*>(CGallery::EmptyString);
        return E_POINTER;
    }
    const bool none = reinterpret_cast<uintptr_t>(m_pBlock) == 0;
    m_pBlock = block;
    return none ? S_FALSE : S_OK;
}
