#pragma once

// Walks the entries of a language string collection in block order, with an
// optional filter: entries whose language matches the filter language below
// the minimum level are passed over. Invalid once the collection changes.

#include "CAtlString.h"
#include "CGalleryKeyedStringEnumerator.h"
#include "eGalleryLanguageMatchType.h"

class CGalleryLanguageStringEnumerator : private CGalleryKeyedStringEnumerator {
public:
    // An empty filter language enumerates every entry.
    explicit CGalleryLanguageStringEnumerator(const wchar_t* block = nullptr,
        const wchar_t* language = nullptr, eGalleryLanguageMatchType minimum = eGalleryLanguageMatchNone);

    using CGalleryKeyedStringEnumerator::Reset;
    bool MoveNext();
    wchar_t* GetCurrentLanguage() const { return GetCurrentKey(); }
    using CGalleryKeyedStringEnumerator::GetCurrentString;

private:
    // A copy: the current gallery language it may come from can change.
    CAtlString m_strLanguage;
    eGalleryLanguageMatchType m_eMinimum;
};
