#pragma once

// The search's words of every item under a set of top-level folders, made
// once and kept while the tree stays as it was (GalleryContentRevision):
// the distinct canonical words (the vocabulary), each item's title and
// keyword variants as word numbers, and for each word the items holding it.
// A query word is compared with the vocabulary once, not with every item's
// words; the items come from the matching words' lists. The answers, and
// their order, are those of the walk over every item (SearchByScan).
//
// Used under the gallery lock by one search object; no lock of its own.

#include "CAtlArray.h"
#include "CAtlString.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CGalleryActivity;
class CGalleryLanguageStringCollection;
class CGalleryObject;

class GallerySearchIndex {
public:
    // Made from these roots, in this order, at the present revision.
    bool IsCurrent(const CAtlArray<CGalleryActivity*>& roots) const;
    // Throws std::bad_alloc (the index is then empty and not current).
    void Build(const CAtlArray<CGalleryActivity*>& roots);
    void Clear();

    // words are canonical, keyword[w] the format row of word w or -1. False
    // when cancelled: what was listed until then stays.
    bool Search(const std::vector<CAtlString>& words, const std::vector<int>& keyword,
        const std::function<bool()>& cancelled, CAtlArray<CGalleryObject*>& exactFiles,
        CAtlArray<CGalleryObject*>& nearFiles, CAtlArray<CGalleryObject*>& folders);

    size_t ItemCount() const { return m_items.size(); }
    size_t VocabularySize() const { return m_vocabulary.size(); }

private:
    struct Item {
        CGalleryObject* object;
        uint32_t folder;
        uint32_t firstVariant;
        uint32_t titles;
        uint32_t keywords;
        uint32_t formats; // bit r: the format holds format row r
    };

    uint32_t wordNumber(const wchar_t* text, size_t length);
    void addVariant(const wchar_t* text, std::vector<uint32_t>& scratch);
    // Each entry a variant; gives their number.
    uint32_t addVariants(const CGalleryLanguageStringCollection* strings, std::vector<uint32_t>& scratch);
    void addFolder(CGalleryActivity* folder);
    // 1 exact, 2 near, 0 none: the first variant holding a flagged word.
    int matchItem(const Item& item, const std::vector<uint8_t>& flags) const;
    const std::vector<CAtlString>& folderTitleWords(CGalleryActivity* folder);
    // Flags the vocabulary words matching a query word (m_flags, listed in
    // m_flagged); clearFlags takes them back.
    void flagWord(const CAtlString& word);
    void clearFlags();

    std::vector<CGalleryActivity*> m_roots;
    uint64_t m_revision = 0;
    bool m_built = false;

    std::vector<CAtlString> m_vocabulary;
    std::unordered_map<std::wstring, uint32_t> m_numbers;
    // Vocabulary by length (exact matches) and by first character (near ones).
    std::unordered_map<int, std::vector<uint32_t>> m_byLength;
    std::vector<std::pair<wchar_t, std::vector<uint32_t>>> m_byFirst;

    std::vector<Item> m_items;
    std::vector<CGalleryActivity*> m_folders;
    // Variant v's words: m_words[m_variantStart[v] .. m_variantStart[v + 1]).
    std::vector<uint32_t> m_variantStart;
    std::vector<uint32_t> m_words;
    // Word n's items: m_postings[m_postingStart[n] .. m_postingStart[n + 1]).
    std::vector<uint32_t> m_postingStart;
    std::vector<uint32_t> m_postings;
    std::vector<std::vector<uint32_t>> m_formatItems;

    // A text between white space, and its canonical words as numbers; only
    // while building.
    std::unordered_map<std::wstring_view, std::vector<uint32_t>> m_pieces;
    std::deque<std::wstring> m_pieceTexts;

    std::vector<uint8_t> m_flags;
    std::vector<uint32_t> m_flagged;

    // Folder titles depend on the language: canonicalised per text.
    std::unordered_map<std::wstring, std::vector<CAtlString>> m_folderTitles;
};
