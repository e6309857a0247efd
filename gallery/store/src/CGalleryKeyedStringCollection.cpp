/*
 * Keeps pairs of key and text end to end in one memory block and finds them by walking it from the
 * start. A pair is the key, a NUL, the text and a NUL; an empty key marks the end of the block.
 * The enumerator steps over that same block without copying it, so it must not be used any more
 * once the collection has changed.
 */
#include "CGalleryKeyedStringCollection.h"

#include "CGallery.h"
#include "GalleryNodeLife.h"
#include "GalleryStringBlock.h"

#include <cwchar>

namespace {

// The shared empty text stands for a miss, so callers must not write to it or free it, despite the
// type.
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

// The first call goes to entry 0, later ones to the next entry. Past the end m_pCurrent stays null
// while m_bStarted stays true, so further calls keep giving false until Reset.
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

bool CGalleryKeyedStringCollection::Contains(const wchar_t* key) const
{
    return key && *key && IndexOf(key) != CGallery::MaxIndex;
}

// Keys are compared exactly, case included, and the first match wins.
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

// A missing key and a key with an empty text give the same answer; Contains tells them apart.
wchar_t* CGalleryKeyedStringCollection::GetString(const wchar_t* key) const
{
    const unsigned long index = IndexOf(key);
    return index == CGallery::MaxIndex ? emptyText() : GetStringAt(index);
}

HRESULT CGalleryKeyedStringCollection::ReplaceString(const wchar_t* key, const CAtlString& value)
{
    if (CGallery::IsEmptyString(key))
        return E_INVALIDARG;
    // The key may point into this block: keep it past the removal.
    const CAtlString keyCopy(key);
    // For a new key this passes MaxIndex, which RemoveAt has to take as nothing to remove.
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
    // Pieces are taken two by two: a, 1, b adds a with the text 1 and drops the odd b. S_FALSE
    // means there was no full pair, and pairs added before a failure stay.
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
