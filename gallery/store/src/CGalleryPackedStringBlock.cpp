/*
 * Holds a list of key and value strings in one block of text behind a single pointer. A block
 * without entries points at a shared empty text instead of null, so readers need no null test.
 * Finding and editing entries is left to GalleryStringBlock, which may replace the block, so the
 * pointer is stored back after each edit. Serialize writes the record and then the text, and Fixup
 * reconnects the two.
 */
#include "CGalleryPackedStringBlock.h"

#include "CGallery.h"
#include "GalleryCacheFixup.h"
#include "GalleryCacheWrite.h"
#include "GalleryContentRevision.h"
#include "GalleryNodeLife.h"
#include "GalleryStringBlock.h"

#include <cstdint>
#include <vector>

namespace {

// The cast only suits the member's type; the text is shared, so nothing may be written through
// this pointer.
wchar_t* emptyBlockText()
{
    return const_cast<wchar_t*>(CGallery::EmptyString);
}

} // namespace

HRESULT CGalleryPackedStringBlock::Initialize()
{
    m_pBlock = emptyBlockText();
    return S_OK;
}

void CGalleryPackedStringBlock::Finalize()
{
    m_pBlock = GalleryNodeLife::Freed(m_pBlock);
}

// Initialize has to follow Finalize, to put the shared empty text back as the sane state.
HRESULT CGalleryPackedStringBlock::RemoveAll()
{
    Finalize();
    return Initialize();
}

bool CGalleryPackedStringBlock::PerformSanityChecks(bool) const
{
    return m_pBlock != nullptr;
}

unsigned long CGalleryPackedStringBlock::GetCount() const
{
    return GalleryStringBlock::Count(m_pBlock);
}

// An index out of range gives the empty text, not null. An entry begins with its key, so the
// entry's address serves as the key.
wchar_t* CGalleryPackedStringBlock::KeyAt(unsigned long index) const
{
    const wchar_t* entry = GalleryStringBlock::EntryAt(m_pBlock, index);
    return entry ? const_cast<wchar_t*>(entry) : emptyBlockText();
}

wchar_t* CGalleryPackedStringBlock::GetStringAt(unsigned long index) const
{
    const wchar_t* entry = GalleryStringBlock::EntryAt(m_pBlock, index);
    return entry ? const_cast<wchar_t*>(GalleryStringBlock::ValueOf(entry)) : emptyBlockText();
}

HRESULT CGalleryPackedStringBlock::Add(const wchar_t* key, const wchar_t* value)
{
    // Serialize recognizes an empty block by its first character, so an empty key at the front
    // would make a filled block look empty.
    if (CGallery::IsEmptyString(key))
        return E_INVALIDARG;
    // Through a copy: the record may lie at a 4-byte cache offset.
    wchar_t* block = m_pBlock;
    const HRESULT hr = GalleryStringBlock::Append(&block, key, value);
    m_pBlock = block;
    return hr;
}

HRESULT CGalleryPackedStringBlock::AddAll(
    const CAtlArray<CAtlString>& keys, const CAtlArray<CAtlString>& values)
{
    if (keys.GetCount() != values.GetCount())
        return E_INVALIDARG;
    // Pairs with an empty key are skipped here, where Add refuses them: three keys with an empty
    // middle one give two pairs. All go into the block with one Append.
    std::vector<GalleryStringBlock::Pair> pairs;
    pairs.reserve(keys.GetCount());
    for (size_t i = 0; i < keys.GetCount(); ++i) {
        if (!CGallery::IsEmptyString(keys[i]))
            pairs.push_back({ keys[i].GetString(), values[i].GetString() });
    }
    // Through a copy, as in Add.
    wchar_t* block = m_pBlock;
    const HRESULT hr = GalleryStringBlock::Append(&block, pairs.data(), pairs.size());
    m_pBlock = block;
    return hr;
}

void CGalleryPackedStringBlock::RemoveAt(unsigned long index)
{
    GalleryContentRevision::Advance();
    if (index >= GetCount())
        return;
    wchar_t* block = m_pBlock;
    // Removal edits the text in place, so the block must be writable first; if that fails, the
    // entry stays.
    const HRESULT hr = GalleryStringBlock::MakeWritable(&block);
    m_pBlock = block;
    if (SUCCEEDED(hr))
        GalleryStringBlock::RemoveAt(m_pBlock, index);
}

HRESULT CGalleryPackedStringBlock::Serialize(CGallerySerializationStream* stream) const
{
    if (!stream)
        return E_INVALIDARG;
    GalleryCacheWrite::Record record(sizeof(CGalleryPackedStringBlock));
    unsigned long position = 0;
    HRESULT hr = record.Write(stream, &position);
    if (FAILED(hr))
        return hr;
    static const wchar_t empty[2] = { 0, 0 };
    // An empty block is written as two zero characters from a local array, so Length is asked only
    // about blocks with entries.
    const wchar_t* block = CGallery::IsEmptyString(m_pBlock) ? empty : m_pBlock;
    const unsigned long length = block == empty ? 2 : GalleryStringBlock::Length(block);
    return stream->Serialize(position, 0, block, length * sizeof(wchar_t));
}

HRESULT CGalleryPackedStringBlock::Fixup(GalleryCacheFixup& fixup)
{
    wchar_t* block = nullptr;
    if (!fixup.PackedBlock(m_pBlock, &block)) {
        m_pBlock = emptyBlockText();
        return E_POINTER;
    }
    // Read before the member is overwritten, while it still holds the stored link. S_FALSE reports
    // that none was stored, yet passes as success.
    const bool none = reinterpret_cast<uintptr_t>(m_pBlock) == 0;
    m_pBlock = block;
    return none ? S_FALSE : S_OK;
}
