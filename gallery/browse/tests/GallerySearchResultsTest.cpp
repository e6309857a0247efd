/*
 * Tests the search from its text rules up to complete runs. The first tests need no gallery: they
 * check in tables how a text is split into plain words, how a query word is compared with a text,
 * and when a suggestion is quoted. The rest use the gallery fixture and the global search object,
 * mostly through a helper that sets a text, waits for the run and returns the titles. The last two
 * start a run without waiting and hold the gallery lock to keep it from finishing.
 */
#include "BrowseGalleryFixture.h"
#include "CGallerySearchResults.h"

#include <algorithm>
#include <thread>

namespace {

using namespace browsetest;

using Words = std::vector<std::wstring>;

// Keeps the order of the words and turns them into standard strings, which the test can compare
// and print.
Words canonical(const wchar_t* text)
{
    std::vector<CAtlString> words;
    CGallerySearchResults::Canonicalize(text, words);
    Words out;
    for (const CAtlString& word : words)
        out.emplace_back(word.GetString());
    return out;
}

TEST(SearchCanonicalWords, Table)
{
    struct Case {
        const wchar_t* text;
        Words words;
    };
    const Case cases[] = {
        { L"Café", { L"cafe" } }, { L"CAF\u00C9 au  lait", { L"cafe", L"au", L"lait" } },
        { L"\u0661\u0662\u0663", { L"123" } }, // Arabic-Indic digits
        { L"\u0BF0", { L"9" } }, // Tamil ten, clamped
        { L"\u00BD", { L"12" } }, // one half: 1, fraction slash, 2
        { L"&&", { L"&&" } }, // nothing kept: the word as it was
        { L"Hello, World!", { L"hello", L"world" } },
        { L"\u6F22\u5B57 \u30AB\u30BF", { L"\u6F22\u5B57", L"\u30AB\u30BF" } },
        { L"a\u3000b\u00A0c\u2003d", { L"a", L"b", L"c", L"d" } }, // white space of other scripts
        { L"  \t\n ", {} }, { L"", {} }, { L"\uFB01le", { L"file" } }, // the ligature decomposed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(canonical(c.text), c.words);
    }
    // A null text is accepted and has no words.
    EXPECT_EQ(canonical(nullptr), Words());
}

TEST(SearchCanonicalWords, AWordIsCutAt3200Characters)
{
    const std::wstring longWord(5000, L'x');
    // The 1800 characters past the limit are dropped; they do not become a second word, so "tail"
    // comes next.
    const Words words = canonical((longWord + L" tail").c_str());
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].size(), 3200u);
    EXPECT_EQ(words[1], L"tail");
    // Outside ASCII too.
    const std::wstring accented(4000, L'\u00E9');
    // Each accented letter decomposes into an e and an accent, so the text doubles in length
    // before the accents go. Only the upper bound is checked, not the exact length.
    const Words decomposed = canonical(accented.c_str());
    ASSERT_EQ(decomposed.size(), 1u);
    EXPECT_LE(decomposed[0].size(), 3200u);
    // Nothing but plain e is left, so no accent survived the cut.
    EXPECT_EQ(decomposed[0].find_first_not_of(L'e'), std::wstring::npos);
}

TEST(SearchNearComparison, Table)
{
    struct Case {
        const wchar_t* query;
        const wchar_t* text;
        // Exact takes only equal words, NearNotExact refuses them, and NearOrExact takes both.
        eGalleryMatchType type;
        bool matches;
    };
    // The first letter must agree, and a long word may hold one error: a wrong, missing or extra
    // letter, or two neighbours swapped. The four-letter "phot" allows none, yet still matches as
    // the beginning of a longer word.
    const Case cases[] = {
        { L"photograph", L"photograph", eGalleryMatchTypeExact, true },
        { L"photograph", L"photograph", eGalleryMatchTypeNearNotExact, false },
        { L"photograph", L"photogrqph", eGalleryMatchTypeNearNotExact, true }, // substitution
        { L"photograph", L"photgraph", eGalleryMatchTypeNearNotExact, true }, // omission
        { L"photograph", L"photograhp", eGalleryMatchTypeNearNotExact, true }, // transposition
        { L"photograph", L"photographs", eGalleryMatchTypeNearNotExact, true }, // longer
        { L"photograph", L"fotograph", eGalleryMatchTypeNearOrExact, false }, // first letter
        { L"photograph", L"photgrqph", eGalleryMatchTypeNearOrExact, false }, // two errors
        { L"phot", L"photograph", eGalleryMatchTypeNearOrExact, true }, // prefix
        { L"phot", L"phto", eGalleryMatchTypeNearOrExact, false }, // short words allow no error
        { L"phot", L"photograph", eGalleryMatchTypeExact, false },
        { L"cafe", L"CAFÉ", eGalleryMatchTypeExact, true },
        { L"dog", L"Hot dog stand", eGalleryMatchTypeExact, true },
        { L"dog", L"", eGalleryMatchTypeNearOrExact, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.query) + L" / " + c.text));
        // The text is given whole and one matching word is enough, as with "dog" in "Hot dog
        // stand".
        EXPECT_EQ(CGallerySearchResults::Match(CAtlString(c.query), c.text, c.type), c.matches);
    }
    // An empty query is the beginning of any word. The numbers are the lengths of the two texts.
    EXPECT_TRUE(CGallerySearchResults::Compare(L"", 0, L"anything", 8));
}

TEST(SearchSuggestions, QuotedWhenTheyHoldWhiteSpace)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* quoted;
    };
    const Case cases[] = {
        { L"cat dog", L"\"cat dog\"" },
        { L"cat\u3000dog", L"\"cat\u3000dog\"" },
        { L"cat", L"cat" },
        { L"", L"" },
    };
    for (const Case& c : cases) {
        // The text is quoted in place, so each case works on its own copy.
        CAtlString text(c.text);
        CGallerySearchResults::QuoteSuggestion(text);
        EXPECT_EQ(std::wstring(text), c.quoted);
    }
}

class SearchResults : public BrowseGallery {
protected:
    CGallerySearchResults* search() { return static_cast<CGallerySearchResults*>(g_pgsrSearchResults); }

    // Expects the text to be accepted, so it does not suit empty texts, which are answered with
    // E_FAIL.
    std::vector<std::wstring> find(const wchar_t* text)
    {
        EXPECT_EQ(search()->SetSearchText(CAtlString(text), true), S_OK);
        EXPECT_TRUE(search()->IsFinished());
        return titles(search()->GetList());
    }
};

TEST_F(SearchResults, TheNodeIsASearchNodeWithoutMetadata)
{
    EXPECT_EQ(search()->GetGalleryObject()->GetType(), eGalleryObjectTypeSearchResults);
    EXPECT_EQ(search()->GetMetadata(), nullptr);
    EXPECT_EQ(search()->GetActions(), 0x1240u);
    EXPECT_TRUE(search()->IsFinished());
    CGallerySearchResults* made = search();
    // An output pointer that is already set is refused. The local copy keeps the global pointer
    // out of the call.
    EXPECT_EQ(CGallerySearchResults::CreateInstance(&made), E_INVALIDARG);
    EXPECT_EQ(CGallerySearchResults::CreateInstance(nullptr), E_INVALIDARG);
    CGallerySearchResults* other = nullptr;
    ASSERT_EQ(CGallerySearchResults::CreateInstance(&other), S_OK);
    CGallerySearchResults::DeleteInstance(&other);
    // Deleting also clears the caller's pointer.
    EXPECT_EQ(other, nullptr);
}

TEST_F(SearchResults, FindsByTitleFormatAndEveryWord)
{
    struct Case {
        const wchar_t* query;
        std::vector<std::wstring> found;
    };
    const Case cases[] = {
        // Every item whose format says so, whatever its title.
        { L"sound", { L"Elephant" } },
        // Every word, in any order; Cat alone lacks "dog".
        { L"cat dog", { L"Animals", L"Dog and cat" } },
        // A folder is related when every word is in its title or its items.
        { L"cats", { L"Cats" } },
        // Both collections' Lion is the same item, and the three Animals
        // folders one folder: each listed once.
        { L"LION", { L"Animals", L"Lion" } },
        { L"&&", {} },
        { L"unicorn", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.query)));
        EXPECT_EQ(find(c.query), c.found);
        // Success means that something was found, so a completed run with an empty list reports
        // false.
        EXPECT_EQ(search()->GetSuccessful(), !c.found.empty());
        EXPECT_EQ(search()->GetSuggestions().GetCount(), 0u);
    }
}

TEST_F(SearchResults, ExactHitsComeBeforeNearOnes)
{
    // "Aa photgraph" sorts first but is only near; the related folder
    // sorts with the exact hits.
    EXPECT_EQ(
        find(L"photograph"), std::vector<std::wstring>({ L"Pictures", L"Zoo photograph", L"Aa photgraph" }));
}

TEST_F(SearchResults, AKeywordMatchesAndAHiddenItemIsNotListed)
{
    CGalleryFile* bobcat = cats->GetFiles()->GetAt(1);
    // The keyword is German and capitalised; the query in small letters must find it whatever its
    // language.
    bobcat->GetMetadata()->GetKeywords()->Add(L"de", L"Luchs");
    EXPECT_EQ(find(L"luchs"), std::vector<std::wstring>({ L"Bobcat", L"Cats" }));
    // The item is left out; its folder still counts as related.
    EXPECT_EQ(find(L"hidden"), std::vector<std::wstring>({ L"Animals" }));
}

TEST_F(SearchResults, EmptyTextsClearTheResults)
{
    find(L"lion");
    // Makes sure there is something to clear, or the checks below would prove nothing.
    ASSERT_EQ(search()->GetList().GetCount(), 2u);
    for (const wchar_t* empty : { L"", L"\uFEFF" }) {
        // The text is refused, yet the old results are cleared all the same.
        EXPECT_EQ(search()->SetSearchText(CAtlString(empty), true), E_FAIL);
        EXPECT_EQ(search()->GetList().GetCount(), 0u);
        EXPECT_TRUE(search()->IsFinished());
    }
    // White space alone has no words: searched, nothing found.
    EXPECT_EQ(find(L" \t "), std::vector<std::wstring>());
}

TEST_F(SearchResults, WorksWithoutTeamContentAndOverChosenFolders)
{
    g_pgmcCollections->Dispose();
    CGalleryManifestCollection::DeleteInstance(&g_pgmcCollections);
    // The elephant is only in the team collection, while a lion is also in the stock one and is
    // still found.
    EXPECT_EQ(find(L"elephant"), std::vector<std::wstring>());
    EXPECT_EQ(find(L"lion"), std::vector<std::wstring>({ L"Animals", L"Lion" }));

    CAtlArray<CGalleryActivity*> only;
    only.Add(pictures);
    // Replaces the default folders: the lion is now out of reach, though it is still in the
    // gallery.
    search()->SetTopLevelActivitiesToSearch(only);
    EXPECT_EQ(find(L"lion"), std::vector<std::wstring>());
    EXPECT_EQ(find(L"zoo"), std::vector<std::wstring>({ L"Pictures", L"Zoo photograph" }));
}

TEST_F(SearchResults, SearchRefusesMissingLists)
{
    CAtlArray<CGalleryObject*> a, b, c;
    // Each list is left out in turn; the last argument may be null, as the successful call below
    // shows.
    EXPECT_EQ(search()->Search(L"lion", nullptr, &b, &c, nullptr), E_INVALIDARG);
    EXPECT_EQ(search()->Search(L"lion", &a, nullptr, &c, nullptr), E_INVALIDARG);
    EXPECT_EQ(search()->Search(L"lion", &a, &b, nullptr, nullptr), E_INVALIDARG);
    // Only white space: not an error, but there is no word to look for.
    EXPECT_EQ(search()->Search(L"  ", &a, &b, &c, nullptr), S_FALSE);
    EXPECT_EQ(search()->Search(L"lion", &a, &b, &c, nullptr), S_OK);
    // One lion from each collection. The same query through the full run lists it once.
    EXPECT_EQ(a.GetCount(), 2u) << "duplicates are removed by the run, not the search";
}

TEST_F(SearchResults, ARunningSearchRefusesANewTextAndNotifiesOnce)
{
    Recorder recorder;
    // The run waits for the lock this thread holds.
    CGallery::Lock();
    // False returns without waiting for the run.
    ASSERT_EQ(search()->SetSearchText(CAtlString(L"lion"), false), S_OK);
    EXPECT_FALSE(search()->IsFinished());
    // Asks from another thread and would wait for the result, but must be refused at once: were it
    // to wait for the run, the join below would hang, since this thread still holds the lock.
    std::thread other([this] { EXPECT_EQ(search()->SetSearchText(CAtlString(L"zebra"), true), E_FAIL); });
    other.join();
    // An empty text is refused as well during a run and does not clear anything.
    EXPECT_EQ(search()->SetSearchText(CAtlString(), true), E_FAIL);
    // Must come before Join, or the run would wait for the lock while this thread waits for the
    // run.
    CGallery::Unlock();
    search()->Join();
    EXPECT_TRUE(search()->IsFinished());
    // Neither refused text replaced the one being searched for.
    EXPECT_EQ(std::wstring(search()->GetSearchText()), L"lion");
    EXPECT_EQ(titles(search()->GetList()), std::vector<std::wstring>({ L"Animals", L"Lion" }));
    // Only the run that took place notifies; the refused texts add nothing.
    EXPECT_EQ(recorder.count(eGalleryNotificationSearchResultsReady), 1);
}

TEST_F(SearchResults, ACancelledSearchStillFinishesAndNotifies)
{
    Recorder recorder;
    CGallery::Lock();
    ASSERT_EQ(search()->SetSearchText(CAtlString(L"lion"), false), S_OK);
    // Cancelled while the lock is still held, so the run cannot have gathered any results yet.
    search()->Cancel();
    CGallery::Unlock();
    search()->Join();
    EXPECT_TRUE(search()->IsFinished());
    // The lion would have given two entries, so an empty list shows that the cancel took effect.
    EXPECT_EQ(search()->GetList().GetCount(), 0u);
    // Observers waiting for the end of a search hear of it even when it was cancelled.
    EXPECT_EQ(recorder.count(eGalleryNotificationSearchResultsReady), 1);
    // The next text clears the cancel.
    EXPECT_EQ(find(L"lion"), std::vector<std::wstring>({ L"Animals", L"Lion" }));
}

} // namespace
