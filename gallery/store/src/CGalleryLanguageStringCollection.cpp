/*
 * Keeps texts by language in the same kind of block as the keyed strings, with the language as the
 * key, but looks them up by how well two languages match instead of by equality. MatchLanguages
 * gives the level, from none through primary and neutral to exact, and IndexOf turns the levels
 * into the best entry. GetString falls back step by step, so that some entry is chosen whenever
 * the block has one. A language can have several texts, so indices count entries, not languages.
 */
#include "CGalleryLanguageStringCollection.h"

#include "CGallery.h"
#include "GalleryContentRevision.h"
#include "GalleryNodeLife.h"
#include "GalleryStringBlock.h"

#include <cstdlib>
#include <cwchar>

namespace {

wchar_t* emptyLanguageText()
{
    return const_cast<wchar_t*>(CGallery::EmptyString);
}

// Compares instead of subtracting, because the difference of two unsigned long values need not fit
// in an int.
int cmpfunc(const void* a, const void* b)
{
    const unsigned long x = *static_cast<const unsigned long*>(a);
    const unsigned long y = *static_cast<const unsigned long*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// A language-neutral text of a language written for two regions, kept for
// both when one of them is replaced.
struct RegionSplit {
    const wchar_t* neutral;
    const wchar_t* first;
    const wchar_t* second;
};
const RegionSplit kRegionSplits[] = {
    { L"zh", L"zh-CN", L"zh-TW" },
    { L"pt", L"pt-PT", L"pt-BR" },
};

} // namespace

CGalleryLanguageStringEnumerator::CGalleryLanguageStringEnumerator(
    const wchar_t* block, const wchar_t* language, eGalleryLanguageMatchType minimum)
    : CGalleryKeyedStringEnumerator(block)
    , m_strLanguage(language ? language : L"")
    , m_eMinimum(minimum)
{
}

bool CGalleryLanguageStringEnumerator::MoveNext()
{
    while (CGalleryKeyedStringEnumerator::MoveNext()) {
        // With no language set every entry counts, whatever the minimum.
        if (m_strLanguage.IsEmpty() || CGallery::MatchLanguages(m_strLanguage, m_pCurrent) >= m_eMinimum)
            return true;
    }
    return false;
}

HRESULT CGalleryLanguageStringCollection::CreateInstance(CGalleryLanguageStringCollection** out)
{
    return GalleryNodeLife::Create(out);
}

void CGalleryLanguageStringCollection::DeleteInstance(CGalleryLanguageStringCollection** p)
{
    GalleryNodeLife::Delete(p);
}

// Any level above none is enough, so a primary match counts as well as an exact one.
bool CGalleryLanguageStringCollection::Contains(const wchar_t* language) const
{
    if (!language)
        return false;
    for (CGalleryLanguageStringEnumerator e = GetEnumerator(); e.MoveNext();) {
        if (CGallery::MatchLanguages(language, e.GetCurrentLanguage()) > eGalleryLanguageMatchNone)
            return true;
    }
    return false;
}

unsigned long CGalleryLanguageStringCollection::IndexOf(
    const wchar_t* language, eGalleryLanguageMatchType minimum) const
{
    if (CGallery::IsEmptyString(language) || CGallery::IsEmptyString(m_pBlock))
        return CGallery::MaxIndex;
    // The first entry of each level, found in one pass.
    unsigned long first[eGalleryLanguageMatchExact + 1]
        = { CGallery::MaxIndex, CGallery::MaxIndex, CGallery::MaxIndex, CGallery::MaxIndex };
    // Each level needs its own start value above: one left out would be 0, which is a valid index.
    unsigned long index = 0;
    for (const wchar_t* p = m_pBlock; *p; p = GalleryStringBlock::NextEntry(p), ++index) {
        const int level = CGallery::MatchLanguages(language, p);
        // No later entry can be better, so the search ends here; an exact match is returned for
        // any minimum.
        if (level == eGalleryLanguageMatchExact)
            return index;
        if (level > eGalleryLanguageMatchNone && first[level] == CGallery::MaxIndex)
            first[level] = index;
    }
    // If the entries match as primary, neutral and neutral, first holds 0 for primary and 1 for
    // neutral, and the result is 1. With a minimum of exact the same entries give MaxIndex.
    for (int level = eGalleryLanguageMatchNeutral; level >= eGalleryLanguageMatchPrimary; --level) {
        if (minimum <= level && first[level] != CGallery::MaxIndex)
            return first[level];
    }
    return CGallery::MaxIndex;
}

// Tries the language asked for, or the current one if none is given, then the default language,
// then the first entry without a region, and at last entry 0. With the entries de-DE and fr and no
// match so far, fr is taken because it has no dash.
wchar_t* CGalleryLanguageStringCollection::GetString(const wchar_t* language) const
{
    if (CGallery::IsEmptyString(m_pBlock))
        return emptyLanguageText();
    if (CGallery::IsEmptyString(language))
        language = CGallery::GetCurrentLanguage();
    unsigned long index = IndexOf(language, eGalleryLanguageMatchPrimary);
    if (index == CGallery::MaxIndex)
        index = IndexOf(CGallery::DefaultLanguage, eGalleryLanguageMatchPrimary);
    if (index == CGallery::MaxIndex) {
        // Only "-" marks a region here.
        index = 0;
        unsigned long i = 0;
        for (const wchar_t* p = m_pBlock; *p; p = GalleryStringBlock::NextEntry(p), ++i) {
            if (!std::wcschr(p, L'-')) {
                index = i;
                break;
            }
        }
    }
    return GetStringAt(index);
}

HRESULT CGalleryLanguageStringCollection::AddRange(CGalleryLanguageStringCollection* other)
{
    if (!other)
        return E_INVALIDARG;
    // S_FALSE says there was nothing to add; it does not count as a failure.
    if (other->GetCount() == 0)
        return S_FALSE;
    // Copies first: other may be this very collection, whose block moves.
    CAtlArray<CAtlString> languages, values;
    for (CGalleryLanguageStringEnumerator e = other->GetEnumerator(); e.MoveNext();) {
        languages.Add(CAtlString(e.GetCurrentLanguage()));
        values.Add(CAtlString(e.GetCurrentString()));
    }
    const HRESULT hr = AddAll(languages, values);
    return FAILED(hr) ? hr : S_OK;
}

// Removes the entries that match the language as neutral or exact, then adds the new values under
// it, so an empty list makes this a plain removal. A null or empty language matches nothing, and
// the call goes straight to the adding.
void CGalleryLanguageStringCollection::ReplaceStrings(
    const wchar_t* language, const CAtlArray<CAtlString>& values)
{
    // The language may point into this block.
    const CAtlString replaced(language ? language : L"");
    // A removal shifts the entries behind it, so the search starts anew each time.
    for (unsigned long index = IndexOf(replaced, eGalleryLanguageMatchNeutral); index != CGallery::MaxIndex;
         index = IndexOf(replaced, eGalleryLanguageMatchNeutral)) {
        const CAtlString found(GetLanguageAt(index));
        const CAtlString value(GetStringAt(index));
        // When pt-BR is replaced and the entry found is pt, its text is added as pt-PT and pt-BR,
        // and pt is removed. A later round finds the pt-BR copy and removes it, while pt-PT keeps
        // the old text as long as the two regions match below neutral. The text was copied first
        // because Add may move the block.
        for (const RegionSplit& split : kRegionSplits) {
            if (found.CompareNoCase(split.neutral) == 0) {
                Add(split.first, value);
                Add(split.second, value);
            }
        }
        // Counted after the adding above, so that only the removal can change the number.
        const unsigned long before = GetCount();
        // The index is still right only if Add puts new entries behind it.
        RemoveAt(index);
        if (GetCount() == before)
            break; // could not be removed: never loop for ever
    }
    for (size_t i = 0; i < values.GetCount(); ++i)
        Add(replaced, values[i]);
}

void CGalleryLanguageStringCollection::ReplaceString(const wchar_t* language, const CAtlString& value)
{
    CAtlArray<CAtlString> values;
    values.Add(value);
    ReplaceStrings(language, values);
}

// Builds a whole new block, since the new text may be longer than the old one. The old block is
// left alone until the new one is ready, so a failed allocation changes nothing.
HRESULT CGalleryLanguageStringCollection::ReplaceStringAt(unsigned long index, const wchar_t* value)
{
    if (index >= GetCount())
        return E_INVALIDARG;
    if (!value)
        value = L"";
    const unsigned long oldLength = GalleryStringBlock::Length(m_pBlock);
    const size_t valueLength = std::wcslen(value);
    wchar_t* rebuilt = nullptr;
    const HRESULT hr = CGallery::AllocateMemory(oldLength + valueLength + 1, sizeof(wchar_t), &rebuilt);
    if (FAILED(hr))
        return hr;
    wchar_t* out = rebuilt;
    unsigned long i = 0;
    for (const wchar_t* p = m_pBlock; *p; p = GalleryStringBlock::NextEntry(p), ++i) {
        const size_t keyLength = std::wcslen(p);
        // The extra 1 takes the closing NUL along, here and for the text below.
        std::wmemcpy(out, p, keyLength + 1);
        out += keyLength + 1;
        const wchar_t* entryValue = i == index ? value : GalleryStringBlock::ValueOf(p);
        const size_t length = std::wcslen(entryValue);
        std::wmemcpy(out, entryValue, length + 1);
        out += length + 1;
    }
    // The zero-filled block ends with the final NUL already.
    wchar_t* block = m_pBlock;
    // Freed only after the copying, so value may point into the old block.
    CGallery::FreeString(&block);
    m_pBlock = block;
    m_pBlock = rebuilt;
    return S_OK;
}

void CGalleryLanguageStringCollection::RemoveStringsAt(
    boost::shared_array<unsigned long> indices, unsigned long count)
{
    // Advances even when it turns out that there is nothing to remove.
    GalleryContentRevision::Advance();
    if (!indices || count == 0 || CGallery::IsEmptyString(m_pBlock))
        return;
    // Sorts the caller's own array, as the shared_array is not a deep copy, so the caller sees the
    // new order too. The single pass below needs ascending indices.
    std::qsort(indices.get(), count, sizeof(unsigned long), cmpfunc);
    // MakeWritable may change the pointer, so it is stored back before the result is tested.
    wchar_t* block = m_pBlock;
    const HRESULT hr = GalleryStringBlock::MakeWritable(&block);
    m_pBlock = block;
    if (FAILED(hr))
        return;
    // One pass that keeps the entries not listed, counted as before removal.
    wchar_t* out = m_pBlock;
    const wchar_t* p = m_pBlock;
    unsigned long next = 0;
    for (unsigned long index = 0; *p; ++index) {
        // Found before the move below, which can overwrite part of this entry.
        const wchar_t* following = GalleryStringBlock::NextEntry(p);
        // Steps over indices already dealt with, which takes care of duplicates. The list 3, 1, 1
        // is sorted to 1, 1, 3: entry 1 is dropped, at entry 2 both 1s are passed and the entry is
        // kept, and entry 3 is dropped. An index past the last entry has no effect.
        while (next < count && indices[next] < index)
            ++next;
        const bool remove = next < count && indices[next] == index;
        if (!remove) {
            const size_t length = static_cast<size_t>(following - p);
            // Source and target can overlap, which wmemcpy does not allow.
            if (out != p)
                std::wmemmove(out, p, length);
            out += length;
        }
        p = following;
    }
    *out = 0;
}

// Appends to out without emptying it. The language is used as given: there is no fallback to the
// current one as in the filtered GetEnumerator.
void CGalleryLanguageStringCollection::GetAllStringsForLanguage(
    const wchar_t* language, CAtlArray<CAtlString>& out) const
{
    for (CGalleryLanguageStringEnumerator e = GetEnumerator(); e.MoveNext();) {
        if (CGallery::MatchLanguages(language, e.GetCurrentLanguage()) >= eGalleryLanguageMatchNeutral)
            out.Add(CAtlString(e.GetCurrentString()));
    }
}

// Gives one item per entry, so a language with two texts is listed twice.
void CGalleryLanguageStringCollection::GetLanguages(CAtlArray<CAtlString>& out) const
{
    for (CGalleryLanguageStringEnumerator e = GetEnumerator(); e.MoveNext();)
        out.Add(CAtlString(e.GetCurrentLanguage()));
}

HRESULT CGalleryLanguageStringCollection::SplitAddUnique(const wchar_t* language, const wchar_t* text)
{
    CAtlArray<CAtlString> pieces;
    CGallery::Split(text, pieces);
    for (size_t i = 0; i < pieces.GetCount(); ++i) {
        CAtlString piece = pieces[i];
        piece.MakeLower();
        if (Contains(piece))
            continue;
        // Pieces added before a failure stay in the collection.
        const HRESULT hr = Add(language, piece);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

CGalleryLanguageStringEnumerator CGalleryLanguageStringCollection::GetEnumerator() const
{
    return CGalleryLanguageStringEnumerator(m_pBlock);
}

// An empty language means the current one here, while the overload without arguments walks all
// entries.
CGalleryLanguageStringEnumerator CGalleryLanguageStringCollection::GetEnumerator(
    const wchar_t* language, eGalleryLanguageMatchType minimum) const
{
    return CGalleryLanguageStringEnumerator(
        m_pBlock, CGallery::IsEmptyString(language) ? CGallery::GetCurrentLanguage() : language, minimum);
}
