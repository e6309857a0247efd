// The search's canonical words and word matching on outside text (typed
// queries, titles and keywords of collections from anywhere): every word is
// non-empty, at most 3,200 characters and free of white space, and every
// word of a text matches that text exactly.

#include "FuzzSupport.h"

#include "CAtlString.h"
#include "CGallery.h"
#include "CGallerySearchResults.h"

#include <cstring>
#include <string>
#include <unicode/uchar.h>
#include <vector>

namespace {

void check(const wchar_t* text)
{
    std::vector<CAtlString> words;
    CGallerySearchResults::Canonicalize(text, words);
    for (const CAtlString& word : words) {
        FUZZ_CHECK(word.GetLength() > 0);
        FUZZ_CHECK(word.GetLength() <= CGallerySearchResults::MaxWordLength);
        for (int i = 0; i < word.GetLength(); ++i)
            FUZZ_CHECK(!u_isUWhiteSpace(UChar32(word[i])));
        FUZZ_CHECK(CGallerySearchResults::Match(word, words, eGalleryMatchTypeExact));
        FUZZ_CHECK(CGallerySearchResults::Compare(
            word.GetString(), word.GetLength(), word.GetString(), word.GetLength()));
    }
    // Near comparison of neighbouring words either way: only bounds matter.
    for (size_t i = 1; i < words.size(); ++i) {
        CGallerySearchResults::Compare(
            words[i - 1], words[i - 1].GetLength(), words[i], words[i].GetLength());
        CGallerySearchResults::Match(words[i], text, eGalleryMatchTypeNearNotExact);
    }
    CAtlString quoted(text);
    CGallerySearchResults::QuoteSuggestion(quoted);
    FUZZ_CHECK(
        quoted.GetLength() == int(std::wcslen(text)) || quoted.GetLength() == int(std::wcslen(text)) + 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // First byte even: the rest is UTF-8 as a collection file gives it;
    // odd: raw 32-bit values, surrogates and values past U+10FFFF included.
    if (data[0] % 2 == 0) {
        const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
        const CAtlString text = CGallery::ConvertUTF8(bytes.c_str());
        check(text.GetString());
    } else {
        std::vector<wchar_t> wide((size - 1) / sizeof(wchar_t) + 1, L'\0');
        std::memcpy(wide.data(), data + 1, (size - 1) / sizeof(wchar_t) * sizeof(wchar_t));
        for (wchar_t& c : wide) {
            if (c == 0)
                c = L' ';
        }
        wide.back() = L'\0';
        check(wide.data());
    }
    return 0;
}
