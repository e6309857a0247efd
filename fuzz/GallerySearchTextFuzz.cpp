// The search's canonical words and word matching on outside text (typed
// queries, titles and keywords of collections from anywhere): every word is
// non-empty, at most 3,200 characters and free of white space, every word
// of a text matches that text exactly, the words of a text are those of its
// pieces between ASCII white space, and the search's word index answers as
// the walk over every item does.

#include "FuzzSupport.h"

#include "CAtlString.h"
#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryMetadata.h"
#include "CGallerySearchResults.h"

#include <cstring>
#include <string>
#include <unicode/uchar.h>
#include <vector>

namespace {

bool isAsciiSpace(wchar_t c)
{
    return c == L' ' || (c >= 0x09 && c <= 0x0D);
}

// One folder with an item per line of the text (the line its title, the
// line before it its keyword), searched for the text and each line.
void checkIndex(const wchar_t* text)
{
    std::vector<std::wstring> lines(1);
    for (const wchar_t* c = text; *c; ++c) {
        if (*c == L'\n' && lines.size() < 16)
            lines.emplace_back();
        else
            lines.back() += *c;
    }
    CGalleryActivity* folder = nullptr;
    FUZZ_CHECK(CGalleryActivity::CreateInstance(&folder) == S_OK);
    folder->GetMetadata()->GetTitle()->Add(L"en", lines.back().c_str());
    for (size_t i = 0; i < lines.size(); ++i) {
        CGalleryFile* item = nullptr;
        FUZZ_CHECK(CGalleryFile::CreateInstance(&item) == S_OK);
        item->GetMetadata()->GetTitle()->Add(L"en", lines[i].c_str());
        item->GetMetadata()->GetKeywords()->Add(L"de", lines[(i + 1) % lines.size()].c_str());
        if (i % 3 == 1)
            item->GetMetadata()->SetFormat(L"x-scrivlet-sound-effect=yes");
        item->SetParent(folder);
        folder->GetFiles()->Add(item);
    }
    CGallerySearchResults* search = nullptr;
    FUZZ_CHECK(CGallerySearchResults::CreateInstance(&search) == S_OK);
    CAtlArray<CGalleryActivity*> roots;
    roots.Add(folder);
    search->SetTopLevelActivitiesToSearch(roots);
    lines.push_back(text);
    lines.push_back(L"sound");
    for (const std::wstring& query : lines) {
        CAtlArray<CGalleryObject*> exact[2], nearFiles[2], folders[2];
        const HRESULT indexed = search->Search(query.c_str(), &exact[0], &nearFiles[0], &folders[0], nullptr);
        const HRESULT walked
            = search->SearchByScan(query.c_str(), &exact[1], &nearFiles[1], &folders[1], nullptr);
        FUZZ_CHECK(indexed == walked);
        for (CAtlArray<CGalleryObject*>* list : { exact, nearFiles, folders }) {
            FUZZ_CHECK(list[0].GetCount() == list[1].GetCount());
            for (size_t i = 0; i < list[0].GetCount(); ++i)
                FUZZ_CHECK(list[0][i] == list[1][i]);
        }
    }
    CGallerySearchResults::DeleteInstance(&search);
    folder->Dispose();
    CGalleryActivity::DeleteInstance(&folder);
}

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
    // The index canonicalises the pieces between ASCII white space alone.
    std::vector<CAtlString> pieceWords;
    for (const wchar_t* c = text; *c;) {
        while (*c && isAsciiSpace(*c))
            ++c;
        const wchar_t* start = c;
        while (*c && !isAsciiSpace(*c))
            ++c;
        CGallerySearchResults::Canonicalize(std::wstring(start, c).c_str(), pieceWords);
    }
    FUZZ_CHECK(pieceWords.size() == words.size());
    for (size_t i = 0; i < words.size(); ++i)
        FUZZ_CHECK(pieceWords[i] == words[i]);
    checkIndex(text);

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
