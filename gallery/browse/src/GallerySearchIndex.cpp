/*
 * Builds an inverted index over the gallery tree and answers searches from it. Build walks the
 * folders through addFolder, which turns titles and keywords into word numbers and collects (word,
 * item) pairs; these are then grouped into one item list per word. Search flags the vocabulary
 * words that match a query word, follows their lists to advance counters per item and folder, and
 * then sorts the surviving items into exact and near. IsCurrent tells whether the index still fits
 * the tree, and a caller should ask it before Search, since the lists hold raw object pointers.
 */
#include "GallerySearchIndex.h"

#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryMetadata.h"
#include "CGallerySearchResults.h"
#include "GalleryContentRevision.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {

// Each row takes one bit of Item::formats, a 32-bit field, so the table may have at most 32 rows.
constexpr int kSearchFormatRows
    = int(sizeof(CGallerySearchResults::MMM) / sizeof(CGallerySearchResults::MMM[0]));

// The canonical words never cross this white space: it decomposes to
// itself and ends a word, so each text between it is canonicalised alone.
bool isSearchIndexWhiteSpace(wchar_t c)
{
    return c == L' ' || (c >= 0x09 && c <= 0x0D);
}

} // namespace

// The roots are compared by address and position, so the same folders in another order count as a
// different index. The stored pointers are not followed here, which lets the check run even after
// a root has gone.
bool GallerySearchIndex::IsCurrent(const CAtlArray<CGalleryActivity*>& roots) const
{
    if (!m_built || m_revision != GalleryContentRevision::Current() || roots.GetCount() != m_roots.size())
        return false;
    for (size_t i = 0; i < m_roots.size(); ++i) {
        if (roots[i] != m_roots[i])
            return false;
    }
    return true;
}

void GallerySearchIndex::Clear()
{
    m_built = false;
    m_roots.clear();
    m_vocabulary.clear();
    m_numbers.clear();
    m_byLength.clear();
    m_byFirst.clear();
    m_items.clear();
    m_folders.clear();
    m_variantStart.clear();
    m_words.clear();
    m_postingStart.clear();
    m_postings.clear();
    m_formatItems.clear();
    m_pieces.clear();
    m_pieceTexts.clear();
    m_folderTitles.clear();
}

// Gives the word's number, adding it if it is new. Numbers run from 0 in order of first sight and
// index m_vocabulary as well as m_flags. The length and first-character groups are extended only
// for a new word, so a number stands once in each.
uint32_t GallerySearchIndex::wordNumber(const wchar_t* text, size_t length)
{
    std::wstring word(text, length);
    const auto found = m_numbers.find(word);
    if (found != m_numbers.end())
        return found->second;
    const uint32_t number = uint32_t(m_vocabulary.size());
    m_vocabulary.emplace_back(text, int(length));
    m_numbers.emplace(std::move(word), number);
    m_byLength[int(length)].push_back(number);
    const wchar_t first = text[0];
    auto group = std::find_if(m_byFirst.begin(), m_byFirst.end(),
        [first](const std::pair<wchar_t, std::vector<uint32_t>>& g) { return g.first == first; });
    if (group == m_byFirst.end()) {
        m_byFirst.emplace_back(first, std::vector<uint32_t>());
        group = m_byFirst.end() - 1;
    }
    group->second.push_back(number);
    return number;
}

// Appends one variant's word numbers to m_words and closes it with an end mark. Null or blank text
// still gets its mark, as an empty variant, so variant numbers stay in step with the entries
// counted by addVariants.
void GallerySearchIndex::addVariant(const wchar_t* text, std::vector<uint32_t>& scratch)
{
    for (const wchar_t* p = text ? text : L""; *p;) {
        while (*p && isSearchIndexWhiteSpace(*p))
            ++p;
        const wchar_t* start = p;
        while (*p && !isSearchIndexWhiteSpace(*p))
            ++p;
        // Reached when only white space was left after the last word.
        if (p == start)
            break;
        const std::wstring_view piece(start, size_t(p - start));
        // Each distinct piece is canonicalised once per build; repeats copy the stored numbers.
        // One piece may yield several words or none.
        auto found = m_pieces.find(piece);
        if (found == m_pieces.end()) {
            // The key lives in m_pieceTexts, whose strings never move.
            m_pieceTexts.emplace_back(piece);
            const std::wstring& kept = m_pieceTexts.back();
            std::vector<CAtlString> canonical;
            CGallerySearchResults::Canonicalize(kept.c_str(), canonical);
            std::vector<uint32_t> numbers;
            numbers.reserve(canonical.size());
            for (const CAtlString& word : canonical)
                numbers.push_back(wordNumber(word.GetString(), size_t(word.GetLength())));
            found = m_pieces.emplace(std::wstring_view(kept), std::move(numbers)).first;
        }
        // m_words keeps the words by variant for matchItem, while scratch gathers them over the
        // whole item for the postings.
        m_words.insert(m_words.end(), found->second.begin(), found->second.end());
        scratch.insert(scratch.end(), found->second.begin(), found->second.end());
    }
    m_variantStart.push_back(uint32_t(m_words.size()));
}

uint32_t GallerySearchIndex::addVariants(
    const CGalleryLanguageStringCollection* strings, std::vector<uint32_t>& scratch)
{
    // Walked once in block order: entry i is GetStringAt(i).
    uint32_t count = 0;
    if (!strings)
        return 0;
    for (CGalleryLanguageStringEnumerator e = strings->GetEnumerator(); e.MoveNext(); ++count)
        addVariant(e.GetCurrentString(), scratch);
    return count;
}

// Numbers the folder before its subfolders and its own files before theirs, so items and folders
// are listed parent first. Search gives its results in this order.
void GallerySearchIndex::addFolder(CGalleryActivity* folder)
{
    if (!folder)
        return;
    const uint32_t folderNumber = uint32_t(m_folders.size());
    m_folders.push_back(folder);
    std::vector<uint32_t> itemWords;
    const CGalleryFileCollection* files = folder->GetFiles();
    for (unsigned long f = 0; files && f < files->GetCount(); ++f) {
        CGalleryObject* object = files->GetAt(f)->GetGalleryObject();
        const CGalleryMetadata* metadata = object->GetMetadata();
        const CGalleryLanguageStringCollection* titles = metadata ? metadata->GetTitle() : nullptr;
        const CGalleryLanguageStringCollection* keywords = metadata ? metadata->GetKeywords() : nullptr;
        const wchar_t* format = metadata ? metadata->GetFormat() : nullptr;
        Item item {};
        item.object = object;
        item.folder = folderNumber;
        // The last entry of m_variantStart is the end of the previous variant and thus the start
        // of the next one. Build's initial 0 makes this work for the first item: size 1 gives
        // variant 0.
        item.firstVariant = uint32_t(m_variantStart.size() - 1);
        for (int row = 0; format && row < kSearchFormatRows; ++row) {
            // The row matches anywhere in the format string, so one item can carry several bits
            // and stand in several format lists.
            if (std::wcsstr(format, CGallerySearchResults::MMM[row].format)) {
                item.formats |= 1u << row;
                m_formatItems[size_t(row)].push_back(uint32_t(m_items.size()));
            }
        }
        itemWords.clear();
        // Titles must go in before keywords: matchItem reads both as one run from firstVariant and
        // stops at the first hit.
        item.titles = addVariants(titles, itemWords);
        item.keywords = addVariants(keywords, itemWords);
        // Each item once in a word's list.
        std::sort(itemWords.begin(), itemWords.end());
        itemWords.erase(std::unique(itemWords.begin(), itemWords.end()), itemWords.end());
        const uint32_t itemNumber = uint32_t(m_items.size());
        for (uint32_t word : itemWords) {
            m_postings.push_back(word);
            m_postings.push_back(itemNumber);
        }
        m_items.push_back(item);
    }
    const CGalleryActivityCollection* subfolders = folder->GetActivities();
    for (unsigned long i = 0; subfolders && i < subfolders->GetCount(); ++i)
        addFolder(subfolders->GetAt(i));
}

void GallerySearchIndex::Build(const CAtlArray<CGalleryActivity*>& roots)
{
    Clear();
    // Taken first: a change while building leaves the index stale, never
    // wrongly current.
    const uint64_t revision = GalleryContentRevision::Current();
    // Everything below may run out of memory half way; clearing before the rethrow keeps a partial
    // index from being used.
    try {
        m_formatItems.assign(size_t(kSearchFormatRows), std::vector<uint32_t>());
        m_variantStart.push_back(0);
        // m_postings holds (word, item) pairs until they are grouped by word.
        for (size_t i = 0; i < roots.GetCount(); ++i)
            addFolder(roots[i]);
        std::vector<uint32_t> pairs;
        pairs.swap(m_postings);
        // A counting sort by word. Counts go one place to the right, and the running sum turns
        // them into starts. With three words and the pairs (0,0), (2,0), (2,1) the counts are
        // 0,1,0,2 and the starts 0,1,1,3: word 1 has an empty list and word 2 has places 1 and 2.
        m_postingStart.assign(m_vocabulary.size() + 1, 0);
        for (size_t i = 0; i < pairs.size(); i += 2)
            ++m_postingStart[pairs[i] + 1];
        for (size_t n = 0; n < m_vocabulary.size(); ++n)
            m_postingStart[n + 1] += m_postingStart[n];
        m_postings.resize(pairs.size() / 2);
        // A separate set of write positions, because m_postingStart itself has to stay as the list
        // bounds. The last entry is left out, being an end and not a start.
        std::vector<uint32_t> next(m_postingStart.begin(), m_postingStart.end() - 1);
        // Pairs come in item order, so each list is in item order too.
        for (size_t i = 0; i < pairs.size(); i += 2)
            m_postings[next[pairs[i]]++] = pairs[i + 1];
        m_pieces.clear();
        m_pieceTexts.clear();
        m_roots.assign(roots.GetData(), roots.GetData() + roots.GetCount());
    } catch (...) {
        Clear();
        throw;
    }
    // Set last, so that the index counts as current only once it is complete.
    m_revision = revision;
    m_built = true;
}

// Stops at the first variant with any flagged word, whatever comes later: if the first title holds
// a word flagged 2 and the second a word flagged 1, the answer is 2. Within one variant, exact
// beats near.
int GallerySearchIndex::matchItem(const Item& item, const std::vector<uint8_t>& flags) const
{
    const size_t end = size_t(item.firstVariant) + item.titles + item.keywords;
    for (size_t v = item.firstVariant; v < end; ++v) {
        uint8_t seen = 0;
        for (uint32_t w = m_variantStart[v]; w < m_variantStart[v + 1]; ++w)
            seen = uint8_t(seen | flags[m_words[w]]);
        if (seen & 1)
            return 1;
        if (seen & 2)
            return 2;
    }
    return 0;
}

// The title is read again on each call, while its words are cached by text, so folders with equal
// titles share an entry. The returned reference stays good while further titles are added, as
// unordered_map doesn't move its elements; Search relies on this when it keeps the addresses.
const std::vector<CAtlString>& GallerySearchIndex::folderTitleWords(CGalleryActivity* folder)
{
    const CAtlString title = folder->GetGalleryObject()->GetDisplayTitle();
    std::wstring key(title.GetString(), size_t(title.GetLength()));
    auto found = m_folderTitles.find(key);
    if (found == m_folderTitles.end()) {
        std::vector<CAtlString> words;
        CGallerySearchResults::Canonicalize(title.GetString(), words);
        found = m_folderTitles.emplace(std::move(key), std::move(words)).first;
    }
    return found->second;
}

void GallerySearchIndex::flagWord(const CAtlString& word)
{
    // 1: the same word ignoring case; 2: a near hit. The rules are Match's.
    const int length = word.GetLength();
    const auto sameLength = m_byLength.find(length);
    if (sameLength != m_byLength.end()) {
        for (uint32_t n : sameLength->second) {
            if (m_vocabulary[n].CompareNoCase(word) == 0) {
                // A word can be both exact and near, giving flags 3. Listing it only at its first
                // flag keeps its postings from being walked twice.
                if (!m_flags[n])
                    m_flagged.push_back(n);
                m_flags[n] |= 1;
            }
        }
    }
    // Near candidates come only from words with the same first character ignoring case. Upper and
    // lower case have separate groups, so more than one group may be compared.
    const wint_t first = std::towlower(wint_t(word[0]));
    for (const auto& group : m_byFirst) {
        if (std::towlower(wint_t(group.first)) != first)
            continue;
        for (uint32_t n : group.second) {
            const CAtlString& candidate = m_vocabulary[n];
            if (CGallerySearchResults::Compare(
                    word.GetString(), length, candidate.GetString(), candidate.GetLength())) {
                if (!m_flags[n])
                    m_flagged.push_back(n);
                m_flags[n] |= 2;
            }
        }
    }
}

// Resets just the listed words, so the cost follows the number of matches and not the size of the
// vocabulary.
void GallerySearchIndex::clearFlags()
{
    for (uint32_t n : m_flagged)
        m_flags[n] = 0;
    m_flagged.clear();
}

// Needs a finished Build, as keyword rows index m_formatItems, which is empty after Clear. keyword
// must have an entry for each word. Both cancellation checks come before the first Add, so a
// cancelled search leaves the three result arrays as they were.
bool GallerySearchIndex::Search(const std::vector<CAtlString>& words, const std::vector<int>& keyword,
    const std::function<bool()>& cancelled, CAtlArray<CGalleryObject*>& exactFiles,
    CAtlArray<CGalleryObject*>& nearFiles, CAtlArray<CGalleryObject*>& folders)
{
    // Memory grows with the index, never with the number of query words.
    const size_t wordCount = words.size();
    m_flags.assign(m_vocabulary.size(), 0);
    m_flagged.clear();
    // hits[i] == w: item i holds query words 0 .. w-1.
    std::vector<uint32_t> hits(m_items.size(), 0);
    // A folder's items holding word w mark it w + 1; satisfied counts the
    // words its items or its title hold.
    std::vector<uint32_t> marked(m_folders.size(), 0);
    std::vector<uint32_t> satisfied(m_folders.size(), 0);
    std::vector<const std::vector<CAtlString>*> titleWords(m_folders.size(), nullptr);

    for (size_t w = 0; w < wordCount; ++w) {
        if (cancelled())
            return false;
        flagWord(words[w]);
        const int row = keyword[w];
        const uint32_t step = uint32_t(w);
        for (uint32_t n : m_flagged) {
            for (uint32_t p = m_postingStart[n]; p < m_postingStart[n + 1]; ++p) {
                const uint32_t i = m_postings[p];
                const Item& item = m_items[i];
                // A word the format answers is not looked for in the texts.
                if (row >= 0 && (item.formats & (1u << row)))
                    continue;
                // An item advances only if it held all earlier words. One that misses word 1 stays
                // at 1 and can't equal a later step, so it drops out for good.
                if (hits[i] == step)
                    hits[i] = step + 1;
                // The folder is marked even when the item has dropped out, so its words may be
                // spread over several items: with word 0 in one and word 1 in another, the folder
                // is found though neither item is. Only the item's direct folder is marked, not
                // its parents.
                marked[item.folder] = step + 1;
            }
        }
        clearFlags();
        if (row >= 0) {
            for (uint32_t i : m_formatItems[size_t(row)]) {
                if (hits[i] == step)
                    hits[i] = step + 1;
            }
        }
        for (size_t f = 0; f < m_folders.size(); ++f) {
            if (satisfied[f] != step)
                continue;
            // The title is looked at only when no item supplied the word, which spares fetching
            // and canonicalising titles that don't matter.
            if (marked[f] != step + 1) {
                if (!titleWords[f])
                    titleWords[f] = &folderTitleWords(m_folders[f]);
                if (!CGallerySearchResults::Match(words[w], *titleWords[f], eGalleryMatchTypeNearOrExact))
                    continue;
            }
            satisfied[f] = step + 1;
        }
    }

    // The items holding every word; exact when some word not answered by
    // the format is exact in the first variant holding it.
    std::vector<uint32_t> found;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (hits[i] == wordCount)
            found.push_back(uint32_t(i));
    }
    std::vector<uint8_t> exact(found.size(), 0);
    // A second pass over the words, now that only the full matches need the costlier look at their
    // variants. A match whose words were all answered by the format stays near.
    for (size_t w = 0; w < wordCount && !found.empty(); ++w) {
        if (cancelled())
            return false;
        flagWord(words[w]);
        const int row = keyword[w];
        for (size_t k = 0; k < found.size(); ++k) {
            const Item& item = m_items[found[k]];
            if (!exact[k] && !(row >= 0 && (item.formats & (1u << row))))
                exact[k] = matchItem(item, m_flags) == 1;
        }
        clearFlags();
    }
    for (size_t k = 0; k < found.size(); ++k)
        (exact[k] ? exactFiles : nearFiles).Add(m_items[found[k]].object);
    for (size_t f = 0; f < m_folders.size(); ++f) {
        if (satisfied[f] == wordCount)
            folders.Add(m_folders[f]->GetGalleryObject());
    }
    return true;
}
