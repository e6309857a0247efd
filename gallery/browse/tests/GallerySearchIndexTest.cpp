/*
 * Compares the indexed search with a plain scan of the same gallery. The fixture adds items with
 * awkward texts to two nested folders, and a fixed set of queries is then answered both ways,
 * expecting the same objects in the same order. Further tests change items, metadata, folders and
 * collections between searches, to show that the index does not answer from old content. Some
 * expected titles are spelled out as well, since two equal answers could both be wrong.
 */
#include "BrowseGalleryFixture.h"
#include "CGallerySearchResults.h"

#include <boost/shared_array.hpp>
#include <clocale>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace browsetest;

// Texts the canonical words make hard: accents, case, sharp s, dotted and
// dotless i, scripts without case, white space of other scripts, a
// decomposition holding a space, bad code points, words in two languages.
struct ItemText {
    const wchar_t* id;
    // Each pair is a language, then its text. Order matters: later tests replace or remove entries
    // by index.
    std::vector<std::pair<const wchar_t*, const wchar_t*>> titles;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> keywords;
    // Null leaves the item's format unset.
    const wchar_t* format;
};

const std::vector<ItemText>& itemTexts()
{
    // The surrogate title is split into two literals because a hex escape takes in every hex digit
    // that follows: written as one, \xD800 would swallow the letters abc. Later tests look items
    // up by these ids.
    static const std::vector<ItemText> texts = {
        { L"cafe", { { L"fr", L"Caf\u00E9 cr\u00E8me" }, { L"en", L"Coffee" } }, { { L"fr", L"boisson" } },
            nullptr },
        { L"cafe2", { { L"en", L"CAFE\u0301 au lait" } }, {}, nullptr },
        { L"strasse", { { L"de", L"Stra\u00DFe" } }, { { L"de", L"STRASSE Weg" } }, nullptr },
        { L"istanbul", { { L"tr", L"\u0130stanbul \u0131stakoz" } }, { { L"en", L"Istanbul" } }, nullptr },
        { L"kanji", { { L"ja", L"\u6F22\u5B57 \u30AB\u30BF\u30AB\u30CA" } }, { { L"zh", L"\u6771\u4EAC" } },
            nullptr },
        { L"empty", { { L"en", L"" } }, { { L"en", L" \t " } }, nullptr },
        { L"punctuation", { { L"en", L"&& --" } }, {}, nullptr },
        { L"twolanguages", { { L"en", L"Red map of Europe" }, { L"de", L"Rote Karte Europas" } },
            { { L"en", L"atlas" }, { L"de", L"Atlas" } }, nullptr },
        { L"europa", { { L"de", L"Europa" } }, { { L"fr", L"europ\u00E9en" } }, nullptr },
        { L"ligature", { { L"en", L"\uFB01le \uFF21\uFF22\uFF23 \u0661\u0662\u0663" } }, {}, nullptr },
        { L"spaces", { { L"en", L"a\u00A0b x\u3000y c\u00A8d" } }, { { L"en", L"cat\tdog\nbird" } },
            nullptr },
        { L"surrogate",
            { { L"en",
                L"\xD800"
                L"abc zzz\xDFFF" } },
            {}, nullptr },
        { L"sound", { { L"en", L"Sound of a map" } }, {}, L"audio/mpeg; x-scrivlet-sound-effect=yes" },
        { L"video", { { L"en", L"Volcano" } }, { { L"en", L"video lava" } },
            L"flv-application/octet-stream" },
        { L"photo", { { L"en", L"Photgraph of a map" } }, {}, nullptr },
        { L"untitled", {}, {}, nullptr },
    };
    return texts;
}

const std::vector<const wchar_t*>& queries()
{
    // Mixes whole words, prefixes, misspellings such as "eruope", and words taken from two
    // languages of one item. Some pay off only after a change, such as "unicorn", which a later
    // test adds as a title.
    static const std::vector<const wchar_t*> texts = {
        L"cafe",
        L"CAF\u00C9",
        L"caf",
        L"creme",
        L"strasse",
        L"stra\u00DFe",
        L"STRA",
        L"istanbul",
        L"\u0130stanbul",
        L"\u0131stakoz",
        L"i",
        L"\u6F22\u5B57",
        L"\u30AB\u30BF",
        L"\u6771",
        L"&&",
        L"--",
        L"red karte",
        L"rote map",
        L"europe",
        L"europa",
        L"europeen",
        L"eruope",
        L"atlas red",
        L"file abc 123",
        L"a b",
        L"x y",
        L"c d",
        L"bird dog",
        L"abc",
        L"zzz",
        L"sound",
        L"sound map",
        L"video",
        L"video lava",
        L"3d",
        L"photograph",
        L"photograph map",
        L"map",
        L"animals",
        L"cats lion",
        L"lion",
        L"words",
        L"unicorn",
        L"coffee boisson",
    };
    return texts;
}

using Lists = std::vector<std::vector<CGalleryObject*>>;

// Keeps the order and the pointers, so comparing two results compares the identity of the objects,
// not their titles.
std::vector<CGalleryObject*> asVector(const CAtlArray<CGalleryObject*>& list)
{
    return std::vector<CGalleryObject*>(list.GetData(), list.GetData() + list.GetCount());
}

class SearchIndex : public BrowseGallery {
protected:
    void SetUp() override
    {
        // Must come first: the lines below build on the stockAnimals folder of the base fixture.
        BrowseGallery::SetUp();
        CGalleryOrganization* stock = stockAnimals->GetOrganization();
        words = folder(stock, nullptr, L"words", L"Words");
        // Nested in words, so a search has to descend a level, and a later test can remove a whole
        // subtree.
        inner = folder(stock, words, L"inner", L"Inner words");
        for (const ItemText& text : itemTexts()) {
            const std::wstring id = text.id;
            // Europa goes into the inner folder while "Red map of Europe" stays in the outer one.
            // Removing the inner folder later must lose the first and keep the second.
            add(id == L"europa" || id == L"photo" || id == L"surrogate" ? inner : words, text);
        }
    }

    static CGalleryFile* add(CGalleryActivity* into, const ItemText& text)
    {
        // Made without a title; the titles are added below with their languages.
        CGalleryFile* made = item(into, text.id, nullptr);
        for (const auto& title : text.titles)
            made->GetMetadata()->GetTitle()->Add(title.first, title.second);
        for (const auto& keyword : text.keywords)
            made->GetMetadata()->GetKeywords()->Add(keyword.first, keyword.second);
        if (text.format)
            made->GetMetadata()->SetFormat(text.format);
        return made;
    }

    CGallerySearchResults* search() { return static_cast<CGallerySearchResults*>(g_pgsrSearchResults); }

    // Calls the search directly, without the run that merges and sorts the lists, so differences
    // in order or duplicates stay visible. The result holds exact files, near files and folders,
    // in that order.
    static Lists answer(CGallerySearchResults* on, const wchar_t* text, bool indexed)
    {
        CAtlArray<CGalleryObject*> exact, nearFiles, folders;
        const HRESULT hr = indexed ? on->Search(text, &exact, &nearFiles, &folders, nullptr)
                                   : on->SearchByScan(text, &exact, &nearFiles, &folders, nullptr);
        // S_FALSE passes too; the search returns it for a text without words.
        EXPECT_TRUE(SUCCEEDED(hr));
        return { asVector(exact), asVector(nearFiles), asVector(folders) };
    }

    // Every query answered alike, lists and order.
    static void expectSameAnswers(CGallerySearchResults* on)
    {
        for (const wchar_t* query : queries()) {
            // Names the query in a failure, since the lists themselves print only as pointers.
            SCOPED_TRACE(testing::PrintToString(std::wstring(query)));
            EXPECT_EQ(answer(on, query, true), answer(on, query, false));
        }
    }

    // Goes through the full run and waits for it, so the titles come back merged: exact hits and
    // related folders first, near hits after them.
    std::vector<std::wstring> found(const wchar_t* text)
    {
        EXPECT_EQ(search()->SetSearchText(CAtlString(text), true), S_OK);
        return titles(search()->GetList());
    }

    static CGalleryFile* itemOf(CGalleryActivity* in, const wchar_t* id)
    {
        return in->GetFiles()->GetByIdentifier(id);
    }

    // Taken out of the tree and deleted, as an uninstall does.
    static void removeItem(CGalleryActivity* in, const wchar_t* id)
    {
        CGalleryFile* file = itemOf(in, id);
        // Leaves the folder's list before it is deleted, so that no search can reach a freed item.
        in->GetFiles()->RemoveAt(in->GetFiles()->IndexOf(file));
        file->Dispose();
        CGalleryFile::DeleteInstance(&file);
    }

    CGalleryActivity* words = nullptr;
    CGalleryActivity* inner = nullptr;
};

TEST_F(SearchIndex, AnswersLikeTheWalkInEveryLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text returned here.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (const char* name : { "C", "C.UTF-8", "de_DE.UTF-8", "tr_TR.UTF-8" }) {
        // A null result means the locale is not installed; the locale in force stays and the name
        // is skipped.
        if (!std::setlocale(LC_ALL, name))
            continue;
        SCOPED_TRACE(name);
        expectSameAnswers(search());
    }
    std::setlocale(LC_ALL, before.c_str());
    // Long queries: the same word many times, and thousands of words.
    std::wstring repeated, many;
    // One query becomes 3000 times the same word, the other 6000 words of which half are
    // different.
    for (int i = 0; i < 3000; ++i) {
        repeated += L"map ";
        many += L"w" + std::to_wstring(i) + L" map ";
    }
    for (const std::wstring& query : { repeated, many, L"sound " + repeated }) {
        const Lists indexed = answer(search(), query.c_str(), true);
        EXPECT_EQ(indexed, answer(search(), query.c_str(), false));
        // Every word has to match, so only the query with w0, w1 and so on finds no files.
        // Repeating "map" asks for nothing new, and "Sound of a map" satisfies the third query.
        EXPECT_EQ(indexed[0].empty() && indexed[1].empty(), query == many);
    }
    // The comparison is not between two empty answers.
    EXPECT_EQ(found(L"europe"),
        std::vector<std::wstring>({ L"Inner words", L"Red map of Europe", L"Words", L"Europa" }));
    EXPECT_EQ(found(L"strasse"), std::vector<std::wstring>({ L"Stra\u00DFe", L"Words" }));
}

TEST_F(SearchIndex, FollowsEveryChangeOfTheItems)
{
    struct Change {
        const char* what;
        std::function<void()> make;
        const wchar_t* query;
        std::vector<std::wstring> after;
    };
    // The changes add up: each row runs on the gallery the rows before it left, so their order
    // matters. For instance, "strasse" still finds the item after its title becomes Gasse, through
    // the keyword "STRASSE Weg"; the next row removes that keyword and the answer becomes empty.
    const Change changes[] = {
        { "an item added",
            [&] {
                add(words, { L"new", { { L"en", L"Unicorn" } }, {}, nullptr });
            },
            L"unicorn", { L"Unicorn", L"Words" } },
        { "a title replaced",
            [&] { itemOf(words, L"cafe")->GetMetadata()->GetTitle()->ReplaceString(L"fr", L"Th\u00E9"); },
            L"the", { L"Coffee", L"Words" } },
        { "a title changed at its index",
            [&] { itemOf(words, L"strasse")->GetMetadata()->GetTitle()->ReplaceStringAt(0, L"Gasse"); },
            L"strasse", { L"Gasse", L"Words" } },
        { "a keyword removed in place",
            [&] { itemOf(words, L"strasse")->GetMetadata()->GetKeywords()->RemoveAt(0); }, L"strasse", {} },
        { "keywords removed by index",
            [&] {
                // Removes only the English "atlas" at index 0. The German "Atlas" remains, so the
                // query must still find the item.
                boost::shared_array<unsigned long> first(new unsigned long[1] { 0 });
                itemOf(words, L"twolanguages")->GetMetadata()->GetKeywords()->RemoveStringsAt(first, 1);
            },
            L"atlas", { L"Red map of Europe", L"Words" } },
        { "a format set", [&] { itemOf(inner, L"europa")->GetMetadata()->SetFormat(L"model/xml+collada"); },
            L"3d", { L"Europa" } },
        { "an item removed", [&] { removeItem(inner, L"photo"); }, L"photograph",
            { L"Pictures", L"Zoo photograph", L"Aa photgraph" } },
        { "a folder removed",
            [&] {
                // The inner folder is the first child of words. It is detached before it is
                // disposed of and deleted. Europa goes with it, and the query is left with a near
                // hit on "Europe".
                words->GetActivities()->RemoveAt(0);
                inner->Dispose();
                CGalleryActivity::DeleteInstance(&inner);
            },
            L"europa", { L"Words", L"Red map of Europe" } },
        { "the team collection gone",
            [&] {
                // The only giraffe is in this collection, so the query must come back empty and
                // not return items that have been deleted.
                g_pgmcCollections->RemoveAt(0);
                team->Dispose();
                CGalleryManifest::DeleteInstance(&team);
            },
            L"giraffe", {} },
        { "another collection in its place",
            [&] {
                team = newManifest(L"team-pack-2", L"team-manifest-2");
                g_pgmcCollections->Add(team);
                CGalleryActivity* others
                    = folder(organization(team, L"org-gallery"), nullptr, L"o", L"Others");
                item(others, L"giraffe2", L"Giraffe");
                // A second Unicorn, in another collection than the first, so the comparison below
                // also covers hits from both.
                add(others, { L"new2", { { L"en", L"Unicorn" } }, {}, nullptr });
            },
            L"giraffe", { L"Giraffe", L"Others" } },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // The index is made (or kept) before the change...
        found(L"map");
        change.make();
        // ...and the next search sees the change.
        EXPECT_EQ(found(change.query), change.after);
        // Runs all the queries, because a change may disturb answers other than the one named in
        // the row.
        expectSameAnswers(search());
    }
}

TEST_F(SearchIndex, AMetadataReplacedInPlaceIsSeen)
{
    found(L"lion");
    CGalleryFile* zoo = itemOf(pictures, L"zoo");
    CGalleryFile* aardvark = itemOf(stockAnimals, L"aardvark");
    // Two items trade their metadata: no text is allocated or freed.
    CGalleryMetadata* zooMetadata = zoo->GetMetadata();
    // Both pointers are read before either is set; otherwise the first assignment would lose one
    // of them.
    CGalleryMetadata* aardvarkMetadata = aardvark->GetMetadata();
    zoo->GetGalleryObject()->SetMetadata(aardvarkMetadata);
    aardvark->GetGalleryObject()->SetMetadata(zooMetadata);
    // The title "Zoo photograph" now belongs to the item in Animals, so that folder is the related
    // one, not Pictures.
    EXPECT_EQ(found(L"zoo"), std::vector<std::wstring>({ L"Animals", L"Zoo photograph" }));
    expectSameAnswers(search());
    zoo->GetGalleryObject()->SetMetadata(zooMetadata);
    aardvark->GetGalleryObject()->SetMetadata(aardvarkMetadata);
}

TEST_F(SearchIndex, TwoSearchesOverDifferentFoldersAtOnce)
{
    CGallerySearchResults* other = nullptr;
    ASSERT_EQ(CGallerySearchResults::CreateInstance(&other), S_OK);
    CAtlArray<CGalleryActivity*> only;
    only.Add(words);
    // This search covers only words and what lies below it, while the global one covers the whole
    // gallery.
    other->SetTopLevelActivitiesToSearch(only);
    // The two searches take turns, so an index built for one set of folders and reused for the
    // other would show up. The first round adds an item to pictures, outside the second search's
    // reach, and the second adds one to words, inside it.
    for (int round = 0; round < 2; ++round) {
        expectSameAnswers(search());
        expectSameAnswers(other);
        add(round ? words : pictures, { L"round", { { L"en", L"Round map" } }, {}, nullptr });
    }
    // Three empty lists: the lion items lie outside words.
    EXPECT_EQ(answer(other, L"lion", true), Lists(3));
    EXPECT_EQ(answer(search(), L"lion", true), answer(search(), L"lion", false));
    // Sees only the item added to words; the global search below sees both.
    EXPECT_EQ(answer(other, L"round", true)[0].size(), 1u);
    EXPECT_EQ(answer(search(), L"round", true)[0].size(), 2u);
    CGallerySearchResults::DeleteInstance(&other);
}

} // namespace
