#pragma once

// Language to text pairs (titles, keywords, string versions) in the same
// packed block as CGalleryKeyedStringCollection, looked up with a language
// fallback: the exact language, the region-neutral one, "en", the first
// region-less entry, the first entry.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "CGalleryLanguageStringEnumerator.h"
#include "CGalleryPackedStringBlock.h"
#include "WinTypes.h"
#include "eGalleryLanguageMatchType.h"

#include <boost/shared_array.hpp>

#pragma pack(push, 4)
class CGalleryLanguageStringCollection : public CGalleryPackedStringBlock {
public:
    static HRESULT CreateInstance(CGalleryLanguageStringCollection** out);
    static void DeleteInstance(CGalleryLanguageStringCollection** p);

    wchar_t* GetLanguageAt(unsigned long index) const { return KeyAt(index); }
    // Some entry has the same primary language.
    bool Contains(const wchar_t* language) const;
    // The first exact match; below that, as far down as minimum allows, the
    // first region-neutral then the first same-primary match. MaxIndex when
    // none.
    unsigned long IndexOf(const wchar_t* language, eGalleryLanguageMatchType minimum) const;
    // The text for a language with the fallback; an empty language is the
    // current gallery language, an empty collection gives EmptyString.
    wchar_t* GetString(const wchar_t* language) const;

    HRESULT AddRange(CGalleryLanguageStringCollection* other);
    // Removes the language's entries (region-neutral ones included) and
    // appends the values under it. A neutral "zh" or "pt" entry that goes is
    // first kept for both regions, so replacing one region keeps the other.
    void ReplaceStrings(const wchar_t* language, const CAtlArray<CAtlString>& values);
    void ReplaceString(const wchar_t* language, const CAtlString& value);
    // E_INVALIDARG, nothing changed, for an index at or beyond the count.
    HRESULT ReplaceStringAt(unsigned long index, const wchar_t* value);
    // Removes the entries at the first count indices (sorted in place first).
    void RemoveStringsAt(boost::shared_array<unsigned long> indices, unsigned long count);
    // Values of the entries matching the language region-neutrally or exactly.
    void GetAllStringsForLanguage(const wchar_t* language, CAtlArray<CAtlString>& out) const;
    void GetLanguages(CAtlArray<CAtlString>& out) const;
    // Adds each white-space separated piece of text, lower-cased, under the
    // language unless some entry already has the piece's primary language.
    HRESULT SplitAddUnique(const wchar_t* language, const wchar_t* text);

    CGalleryLanguageStringEnumerator GetEnumerator() const;
    // An empty language filters by the current gallery language.
    CGalleryLanguageStringEnumerator GetEnumerator(
        const wchar_t* language, eGalleryLanguageMatchType minimum) const;

private:
    friend struct GalleryRecordLayout;
    CGalleryLanguageStringCollection() = default;
};
#pragma pack(pop)
