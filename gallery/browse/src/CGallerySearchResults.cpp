/*
 * Finds gallery items and folders for a search text. SetSearchText claims the object through
 * m_finished, stores the text and starts a run; ThreadProc then calls Search under the gallery
 * lock, fills m_list and notifies observers. Search turns the text into canonical words and asks
 * an index for matches, or walks the folder tree with SearchHelper when memory for the index runs
 * out. In that walk titles and keywords pass through the same Canonicalize as the query, so Match
 * compares like with like. The result lists hold plain pointers and do not own the objects.
 */
#include "CGallerySearchResults.h"

#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryMetadata.h"
#include "GalleryScopedLock.h"
#include "GallerySearchIndex.h"

#include <cwchar>
#include <cwctype>
#include <new>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace {

// The canonical form of one character; 0 drops it.
UChar32 mapCharacter(UChar32 c)
{
    if (u_isUAlphabetic(c))
        return u_tolower(c);
    if (u_hasBinaryProperty(c, UCHAR_IDEOGRAPHIC))
        return c;
    // Digits of other scripts become ASCII, so U+0663 (Arabic-Indic three) becomes 3. The value is
    // truncated and held to 0..9 to stay one character: U+1372, worth 10, becomes 9.
    const double value = u_getNumericValue(c);
    if (value != U_NO_NUMERIC_VALUE) {
        int digit = static_cast<int>(value);
        digit = digit < 0 ? 0 : digit > 9 ? 9 : digit;
        return U'0' + digit;
    }
    // Combining marks such as U+0301 end here, so a decomposed é is compared as plain e.
    return 0;
}

// Collects one word at a time; a word is cut at MaxWordLength characters.
class WordBuilder {
public:
    explicit WordBuilder(std::vector<CAtlString>& words)
        : m_words(words)
    {
    }

    void add(UChar32 c) { addMapped(c, mapCharacter(c)); }

    // ASCII needs no property look-up: letters lowered, digits kept.
    void addAscii(wchar_t c)
    {
        const wchar_t lower = c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c;
        const bool kept = (lower >= L'a' && lower <= L'z') || (c >= L'0' && c <= L'9');
        addMapped(c, kept ? lower : 0);
    }

    // The limit counts raw characters, so dropped ones use it up too. Past it, characters are
    // ignored until end() starts a new word.
    void addMapped(UChar32 c, UChar32 mapped)
    {
        if (m_raw.size() >= size_t(CGallerySearchResults::MaxWordLength))
            return;
        m_raw.push_back(static_cast<wchar_t>(c));
        if (mapped)
            m_mapped.push_back(static_cast<wchar_t>(mapped));
    }

    // Runs of white space give no empty words. "C++" gives "c", "rock-n-roll" gives "rocknroll",
    // and "++" stays "++".
    void end()
    {
        if (m_raw.empty())
            return;
        // A word of punctuation alone is kept as it is, so such a query
        // still has words.
        const std::wstring& word = m_mapped.empty() ? m_raw : m_mapped;
        m_words.emplace_back(word.c_str(), int(word.size()));
        m_raw.clear();
        m_mapped.clear();
    }

private:
    std::vector<CAtlString>& m_words;
    std::wstring m_raw;
    std::wstring m_mapped;
};

bool isAsciiOnly(const wchar_t* text)
{
    for (; *text; ++text) {
        if (static_cast<uint32_t>(*text) >= 0x80)
            return false;
    }
    return true;
}

bool isAsciiWhiteSpace(wchar_t c)
{
    return c == L' ' || (c >= 0x09 && c <= 0x0D);
}

// Word i of the text, canonicalised once per item however many query
// words ask for it.
class TextWords {
public:
    explicit TextWords(const wchar_t* text)
        : m_text(text)
    {
    }
    const std::vector<CAtlString>& get()
    {
        if (!m_done) {
            CGallerySearchResults::Canonicalize(m_text, m_words);
            m_done = true;
        }
        return m_words;
    }

private:
    // Not a copy: the string must stay alive until the first get() has read it.
    const wchar_t* m_text;
    bool m_done = false;
    std::vector<CAtlString> m_words;
};

// Every language variant of a string collection, canonicalised on demand.
std::vector<TextWords> variantsOf(const CGalleryLanguageStringCollection* strings)
{
    std::vector<TextWords> variants;
    const unsigned long count = strings ? strings->GetCount() : 0;
    variants.reserve(count);
    for (unsigned long i = 0; i < count; ++i)
        variants.emplace_back(strings->GetStringAt(i));
    return variants;
}

// 1 exact, 2 near, 0 none: the first variant that matches decides.
int matchVariants(const CAtlString& word, std::vector<TextWords>& variants)
{
    for (TextWords& variant : variants) {
        // Exact goes before near within one variant, but a near match in an earlier variant beats
        // an exact one in a later: for "cat", the variants "Catalog" and "Cat" give 2.
        if (CGallerySearchResults::Match(word, variant.get(), eGalleryMatchTypeExact))
            return 1;
        if (CGallerySearchResults::Match(word, variant.get(), eGalleryMatchTypeNearNotExact))
            return 2;
    }
    return 0;
}

// Compacts in place: kept never runs ahead of i, so no unread entry is overwritten and the order
// stays. Objects without metadata are kept.
void keepVisible(CAtlArray<CGalleryObject*>& list)
{
    size_t kept = 0;
    for (size_t i = 0; i < list.GetCount(); ++i) {
        CGalleryMetadata* metadata = list[i]->GetMetadata();
        if (!metadata || metadata->IsVisibleInLanguage(nullptr))
            list[kept++] = list[i];
    }
    list.SetCount(kept);
}

} // namespace

// The first column is compared with canonical query words, so it must be lower case without spaces
// or punctuation. The second is looked for as a substring of the item's format.
const CGallerySearchResults::KeywordFormat CGallerySearchResults::MMM[9] = {
    { L"flash", L"application/x-shockwave-flash" },
    { L"sound", L"x-scrivlet-sound-effect=yes" },
    { L"video", L"flv-application/octet-stream" },
    { L"lesson", L"x-scrivlet-lesson-activity=yes" },
    { L"activities", L"x-scrivlet-lesson-activity=yes" },
    { L"activity", L"x-scrivlet-lesson-activity=yes" },
    { L"lessonactivity", L"x-scrivlet-lesson-activity=yes" },
    { L"lessonactivities", L"x-scrivlet-lesson-activity=yes" },
    { L"3d", L"model/xml+collada" },
};

// The vectors are parallel, one entry per query word. keyword holds a row of MMM or -1; matched is
// scratch space that SearchHelper resets for each folder.
struct CGallerySearchResults::Query {
    std::vector<CAtlString> words;
    std::vector<bool> matched;
    std::vector<int> keyword;
};

CGallerySearchResults::CGallerySearchResults()
{
    SetType(eGalleryObjectTypeSearchResults);
}

// A run uses the members of this object, so it is cancelled and waited for before they are
// destroyed.
CGallerySearchResults::~CGallerySearchResults()
{
    CGalleryThreadBase::Cancel();
    CGalleryThreadBase::Join();
}

HRESULT CGallerySearchResults::CreateInstance(CGallerySearchResults** out)
{
    if (!out || *out)
        return E_INVALIDARG;
    *out = new (std::nothrow) CGallerySearchResults;
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The metadata is deleted along with the object. An object in managed memory is not deleted here,
// but the caller's pointer is cleared either way.
void CGallerySearchResults::DeleteInstance(CGallerySearchResults** p)
{
    if (!p || !*p)
        return;
    CGalleryMetadata* metadata = (*p)->GetMetadata();
    if (metadata) {
        CGalleryMetadata::DeleteInstance(&metadata);
        (*p)->SetMetadata(nullptr);
    }
    if (!CGallery::IsManagedMemory(*p))
        delete *p;
    *p = nullptr;
}

// Gives E_FAIL while a run is still going and leaves its text and results alone. Empty text clears
// the old results and also gives E_FAIL, with no run and no notification. Each path that starts
// nothing must set m_finished again, or later calls would be refused.
HRESULT CGallerySearchResults::SetSearchText(const CAtlString& text, bool synchronous)
{
    // Test and clear in one step: a second caller never starts a second run.
    if (!m_finished.exchange(false))
        return E_FAIL;
    m_cancelled = false;
    {
        GalleryScopedLock lock;
        m_searchText = text;
        m_list.RemoveAll();
        m_suggestions.RemoveAll();
    }
    if (CGallery::IsEmptyString(text.GetString())) {
        m_finished = true;
        return E_FAIL;
    }
    const HRESULT started = Start(synchronous);
    if (FAILED(started))
        m_finished = true;
    return started;
}

// Copies the pointers, not the folders, which must outlive the searches that use them. With an
// empty list, prepare takes the gallery's own top-level activities.
void CGallerySearchResults::SetTopLevelActivitiesToSearch(CAtlArray<CGalleryActivity*>& folders)
{
    m_topLevelActivities.Copy(folders);
}

void CGallerySearchResults::QuoteSuggestion(CAtlString& text)
{
    if (text.IsEmpty())
        return;
    for (const wchar_t* c = text.GetString(); *c; ++c) {
        if (std::wcschr(CGallery::WhitespaceChars, *c)) {
            CAtlString quoted(L"\"");
            quoted += text;
            quoted += L"\"";
            text = quoted;
            // The loop cannot go on: c points into the buffer that text had before the assignment.
            return;
        }
    }
}

// Appends to words without clearing it; null text or an ICU failure adds nothing. NFKD also splits
// compatibility forms: the ligature ﬁ becomes f and i, and a no-break space becomes a plain one
// and ends the word.
void CGallerySearchResults::Canonicalize(const wchar_t* text, std::vector<CAtlString>& words)
{
    if (!text)
        return;
    WordBuilder builder(words);
    // ASCII is its own decomposition: no trip through ICU.
    if (isAsciiOnly(text)) {
        for (; *text; ++text) {
            if (isAsciiWhiteSpace(*text))
                builder.end();
            else
                builder.addAscii(*text);
        }
        builder.end();
        return;
    }

    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    if (U_FAILURE(status))
        return;
    const icu::UnicodeString source
        = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text), int32_t(std::wcslen(text)));
    // Text already in NFKD (most of it) is walked as it is.
    const bool decomposedAlready = nfkd->spanQuickCheckYes(source, status) == source.length();
    const icu::UnicodeString decomposed = decomposedAlready ? source : nfkd->normalize(source, status);
    if (U_FAILURE(status))
        return;
    // The string is UTF-16 inside, so moveIndex32 steps over both halves of a surrogate pair.
    for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
        const UChar32 c = decomposed.char32At(i);
        // Decomposition can yield ASCII where the source had none, such as A from a full-width A.
        if (c < 0x80) {
            if (isAsciiWhiteSpace(wchar_t(c)))
                builder.end();
            else
                builder.addAscii(wchar_t(c));
        } else if (u_isUWhiteSpace(c)) {
            builder.end();
        } else {
            builder.add(c);
        }
    }
    builder.end();
}

// Tells whether a matches the start of b. The loop ends when a is used up and the rest of b does
// not count, so "cat" matches "catalog". One difference is allowed when a has more than five
// characters: "planet" against "plnaet" meets a swap at i = 2, errors becomes 1, the rest agrees
// and the result is true.
bool CGallerySearchResults::Compare(const wchar_t* a, int m, const wchar_t* b, int n)
{
    if (m <= 0)
        return true;
    // Reading past either end gives 0.
    const auto A = [a, m](int i) { return i < m ? a[i] : L'\0'; };
    const auto B = [b, n](int j) { return j >= 0 && j < n ? b[j] : L'\0'; };
    int i = 0;
    int j = 0;
    int errors = 0;
    while (i < m) {
        if (A(i) == B(j)) {
            ++i;
            ++j;
        } else if (A(i) == B(j + 1) && A(i + 1) == B(j)) {
            // The swap is tested before the single skips, because it also meets the next condition
            // and would then cost two differences instead of one.
            i += 2;
            j += 2;
            ++errors;
        } else if (A(i) == B(j + 1)) {
            ++j;
            ++errors;
        } else if (A(i + 1) == B(j)) {
            // A character of a that b lacks. This also covers a shorter b: for "planets" against
            // "planet" both sides read 0 at the end, which costs one difference.
            ++i;
            ++errors;
        } else if (A(i + 1) == B(j + 1)) {
            ++i;
            ++j;
            ++errors;
        } else {
            return false;
        }
        if (j > n)
            j = n;
        // Past two differences nothing can match any more.
        if (errors > 1)
            return false;
    }
    return m > 5 ? errors <= 1 : errors == 0;
}

bool CGallerySearchResults::Match(const CAtlString& word, const wchar_t* text, eGalleryMatchType type)
{
    std::vector<CAtlString> textWords;
    Canonicalize(text, textWords);
    return Match(word, textWords, type);
}

bool CGallerySearchResults::Match(
    const CAtlString& word, const std::vector<CAtlString>& textWords, eGalleryMatchType type)
{
    if (textWords.empty() || word.IsEmpty())
        return false;
    const int length = word.GetLength();
    // Compare is a prefix test, so near includes equal words. The first letter must agree even
    // where a difference is allowed: "planet" is not near "blanet".
    const auto near = [&](const CAtlString& candidate) {
        return !candidate.IsEmpty() && std::towlower(word[0]) == std::towlower(candidate[0])
            && Compare(word.GetString(), length, candidate.GetString(), candidate.GetLength());
    };
    for (const CAtlString& candidate : textWords) {
        const bool same = candidate.GetLength() == length && candidate.CompareNoCase(word) == 0;
        switch (type) {
        case eGalleryMatchTypeExact:
            if (same)
                return true;
            break;
        case eGalleryMatchTypeNearNotExact:
            // The order of the words counts here: a near candidate before the equal one has
            // already returned true. matchVariants asks for an exact match first and so does not
            // meet this case.
            if (same)
                return false;
            if (near(candidate))
                return true;
            break;
        default:
            if (near(candidate))
                return true;
            break;
        }
    }
    return false;
}

// S_FALSE means that the text gave no words; roots is then left untouched.
HRESULT CGallerySearchResults::prepare(
    const wchar_t* text, Query& query, CAtlArray<CGalleryActivity*>& roots) const
{
    Canonicalize(text, query.words);
    if (query.words.empty())
        return S_FALSE;

    if (m_topLevelActivities.GetCount() > 0)
        roots.Copy(m_topLevelActivities);
    else
        CGallery::GetTopLevelActivities(roots);

    query.matched.assign(query.words.size(), false);
    query.keyword.assign(query.words.size(), -1);
    for (size_t w = 0; w < query.words.size(); ++w) {
        for (int row = 0; row < int(sizeof(MMM) / sizeof(MMM[0])); ++row) {
            if (std::wcscmp(query.words[w].GetString(), MMM[row].word) == 0) {
                query.keyword[w] = row;
                break;
            }
        }
    }
    return S_OK;
}

HRESULT CGallerySearchResults::Search(const wchar_t* text, CAtlArray<CGalleryObject*>* exactFiles,
    CAtlArray<CGalleryObject*>* nearFiles, CAtlArray<CGalleryObject*>* folders, CAtlArray<CAtlString>*)
{
    if (!exactFiles || !nearFiles || !folders)
        return E_INVALIDARG;
    Query query;
    CAtlArray<CGalleryActivity*> roots;
    if (prepare(text, query, roots) == S_FALSE)
        return S_FALSE;
    try {
        // The index is kept between searches and rebuilt only when it is no longer current for
        // these roots.
        if (!m_index)
            m_index.reset(new GallerySearchIndex);
        if (!m_index->IsCurrent(roots))
            m_index->Build(roots);
    } catch (const std::bad_alloc&) {
        // Without room for the index the walk gives the same answers.
        m_index.reset();
        // The index is already released here, which frees its memory for the walk; the next search
        // tries to build it again.
        scanRoots(query, roots, *exactFiles, *nearFiles, *folders);
        return S_OK;
    }
    try {
        m_index->Search(
            query.words, query.keyword, [this] { return IsCancelled(); }, *exactFiles, *nearFiles, *folders);
    } catch (const std::bad_alloc&) {
        // What was found until then is listed, as after a failed walk.
    }
    return S_OK;
}

HRESULT CGallerySearchResults::SearchByScan(const wchar_t* text, CAtlArray<CGalleryObject*>* exactFiles,
    CAtlArray<CGalleryObject*>* nearFiles, CAtlArray<CGalleryObject*>* folders, CAtlArray<CAtlString>*)
{
    if (!exactFiles || !nearFiles || !folders)
        return E_INVALIDARG;
    Query query;
    CAtlArray<CGalleryActivity*> roots;
    if (prepare(text, query, roots) == S_FALSE)
        return S_FALSE;
    scanRoots(query, roots, *exactFiles, *nearFiles, *folders);
    return S_OK;
}

// A failure or a cancel skips the remaining roots, but what was found stays in the lists and the
// callers still return S_OK.
void CGallerySearchResults::scanRoots(Query& query, const CAtlArray<CGalleryActivity*>& roots,
    CAtlArray<CGalleryObject*>& exactFiles, CAtlArray<CGalleryObject*>& nearFiles,
    CAtlArray<CGalleryObject*>& folders)
{
    for (size_t i = 0; i < roots.GetCount() && !IsCancelled(); ++i) {
        if (FAILED(SearchHelper(query, roots[i], exactFiles, nearFiles, folders)))
            break;
    }
}

// A file is listed when its format, titles or keywords meet every query word. A folder is listed
// when each word is matched by its own title or by some file directly in it: for "red car", files
// titled "Red" and "Car" are not listed, but their folder is. Subfolders come last because the
// recursive call resets query.matched.
HRESULT CGallerySearchResults::SearchHelper(Query& query, CGalleryActivity* folder,
    CAtlArray<CGalleryObject*>& exactFiles, CAtlArray<CGalleryObject*>& nearFiles,
    CAtlArray<CGalleryObject*>& folders)
{
    if (!folder)
        return S_OK;
    std::fill(query.matched.begin(), query.matched.end(), false);
    const size_t wordCount = query.words.size();

    const CGalleryFileCollection* files = folder->GetFiles();
    for (unsigned long f = 0; files && f < files->GetCount(); ++f) {
        CGalleryObject* item = files->GetAt(f)->GetGalleryObject();
        CGalleryMetadata* metadata = item->GetMetadata();
        const wchar_t* format = metadata ? metadata->GetFormat() : nullptr;
        std::vector<TextWords> titles = variantsOf(metadata ? metadata->GetTitle() : nullptr);
        std::vector<TextWords> keywords = variantsOf(metadata ? metadata->GetKeywords() : nullptr);
        size_t remaining = wordCount;
        bool exact = false;
        for (size_t w = 0; w < wordCount; ++w) {
            if (IsCancelled())
                return E_ABORT;
            const int row = query.keyword[w];
            // A format hit sets neither exact nor matched. A search for "video" alone thus puts an
            // item of that format in nearFiles and does not list its folder on that account.
            if (row >= 0 && format && std::wcsstr(format, MMM[row].format)) {
                --remaining;
                continue;
            }
            int found = matchVariants(query.words[w], titles);
            if (!found)
                found = matchVariants(query.words[w], keywords);
            if (found) {
                // One exact word is enough for the whole item: for "red car", the title "Red
                // carpet" has "red" exact and "car" near, and goes to exactFiles.
                exact = exact || found == 1;
                query.matched[w] = true;
                --remaining;
            }
        }
        if (remaining == 0) {
            try {
                (exact ? exactFiles : nearFiles).Add(item);
            } catch (const std::bad_alloc&) {
                return E_OUTOFMEMORY;
            }
        }
    }

    if (IsCancelled())
        return E_ABORT;
    std::vector<CAtlString> titleWords;
    Canonicalize(folder->GetGalleryObject()->GetDisplayTitle().GetString(), titleWords);
    bool all = true;
    for (size_t w = 0; w < wordCount; ++w) {
        if (Match(query.words[w], titleWords, eGalleryMatchTypeNearOrExact))
            query.matched[w] = true;
        all = all && query.matched[w];
    }
    if (all) {
        try {
            folders.Add(folder->GetGalleryObject());
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    const CGalleryActivityCollection* subfolders = folder->GetActivities();
    for (unsigned long i = 0; subfolders && i < subfolders->GetCount(); ++i) {
        if (IsCancelled())
            return E_ABORT;
        const HRESULT hr = SearchHelper(query, subfolders->GetAt(i), exactFiles, nearFiles, folders);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT CGallerySearchResults::ThreadProc()
{
    HRESULT result = S_OK;
    {
        GalleryScopedLock lock;
        if (!CGallery::IsEmptyString(m_searchText.GetString())) {
            CAtlArray<CGalleryObject*> exactFiles;
            CAtlArray<CGalleryObject*> nearFiles;
            CAtlArray<CGalleryObject*> folders;
            CAtlArray<CAtlString> suggestions;
            try {
                result = Search(m_searchText.GetString(), &exactFiles, &nearFiles, &folders, &suggestions);
                if (SUCCEEDED(result)) {
                    // Exact files and folders are sorted together as one group. Near files are
                    // sorted apart and appended, so they come after that group whatever their sort
                    // order.
                    m_list.Copy(exactFiles);
                    m_list.Append(folders);
                    CGalleryObject::SortRemoveDuplicates(m_list, nullptr);
                    CGalleryObject::SortRemoveDuplicates(nearFiles, nullptr);
                    m_list.Append(nearFiles);
                    keepVisible(m_list);
                    m_suggestions.Append(suggestions);
                }
            } catch (const std::bad_alloc&) {
                m_list.RemoveAll();
                result = E_OUTOFMEMORY;
            }
        }
        // Set before the observers are told, so that one of them can start the next search from
        // its callback; SetSearchText would refuse it otherwise.
        m_finished = true;
    }
    // Sent after the lock is released, and also when the search failed or was cancelled.
    CGallery::NotifyObservers(eGalleryNotificationSearchResultsReady, static_cast<CGalleryObject*>(nullptr));
    return result;
}
