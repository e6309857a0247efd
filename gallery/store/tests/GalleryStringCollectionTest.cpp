/*
 * Checks the two string collections that pair a key or a language tag with a text: lookup,
 * fallback between languages, replacing, bulk adding, splitting and enumeration. A test holds its
 * collection in an Owned, which creates it, can fill it from a list of pairs and deletes it at the
 * end of the scope. To check a result, entriesOf walks the collection and copies it into a plain
 * vector, so that one comparison covers order, duplicates and texts together. The language tests
 * take "en" as the current language, and some expected fallbacks depend on it.
 */
#include "CGallery.h"
#include "CGalleryKeyedStringCollection.h"
#include "CGalleryLanguageStringCollection.h"

#include <boost/shared_array.hpp>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

// Owns one collection of either kind for a test.
template <class T> class Owned {
public:
    Owned() { EXPECT_EQ(T::CreateInstance(&m_p), S_OK); }
    // The delegated constructor has finished before the loop starts, so the object already counts
    // as built and the destructor still deletes the collection if the loop throws.
    explicit Owned(const Pairs& pairs)
        : Owned()
    {
        for (const auto& pair : pairs)
            EXPECT_EQ(m_p->Add(pair.first.c_str(), pair.second.c_str()), S_OK);
    }
    ~Owned() { T::DeleteInstance(&m_p); }
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }

private:
    T* m_p = nullptr;
};
using Keyed = Owned<CGalleryKeyedStringCollection>;
using Languages = Owned<CGalleryLanguageStringCollection>;

// The enumerator starts before the first entry, so MoveNext has to run ahead of the first read.
// The texts are copied, so the result stays valid when the collection changes later.
Pairs entriesOf(const CGalleryKeyedStringCollection& c)
{
    Pairs out;
    for (CGalleryKeyedStringEnumerator e = c.GetEnumerator(); e.MoveNext();)
        out.emplace_back(e.GetCurrentKey(), e.GetCurrentString());
    return out;
}

Pairs entriesOf(const CGalleryLanguageStringCollection& c)
{
    Pairs out;
    for (CGalleryLanguageStringEnumerator e = c.GetEnumerator(); e.MoveNext();)
        out.emplace_back(e.GetCurrentLanguage(), e.GetCurrentString());
    return out;
}

// ---- keyed ----

TEST(GalleryKeyedStrings, NewCollectionIsEmpty)
{
    Keyed keyed;
    EXPECT_EQ(keyed->GetCount(), 0u);
    // EXPECT_STREQ tells null from "", so a miss has to return an empty string and not a null
    // pointer.
    EXPECT_STREQ(keyed->GetString(L"x"), L"");
    EXPECT_STREQ(keyed->GetKeyAt(0), L"");
    EXPECT_EQ(keyed->IndexOf(L"x"), CGallery::MaxIndex);
    CGalleryKeyedStringEnumerator e = keyed->GetEnumerator();
    EXPECT_FALSE(e.MoveNext());
    EXPECT_STREQ(e.GetCurrentKey(), L"");
    EXPECT_TRUE(keyed->PerformSanityChecks(true));
}

TEST(GalleryKeyedStrings, AddKeepsOrderAndDuplicates)
{
    Keyed keyed;
    EXPECT_EQ(keyed->Add(L"a", L"1"), S_OK);
    EXPECT_EQ(keyed->Add(L"b", nullptr), S_OK);
    EXPECT_EQ(keyed->Add(L"a", L"2"), S_OK);
    // Empty keys, the empty XML text included, are refused and store nothing.
    EXPECT_EQ(keyed->Add(L"", L"x"), E_INVALIDARG);
    EXPECT_EQ(keyed->Add(nullptr, L"x"), E_INVALIDARG);
    EXPECT_EQ(keyed->Add(CGallery::EmptyXmlString, L"x"), E_INVALIDARG);
    EXPECT_EQ(entriesOf(*keyed.get()), (Pairs { { L"a", L"1" }, { L"b", L"" }, { L"a", L"2" } }));
    EXPECT_EQ(keyed->GetCount(), 3u);
    EXPECT_STREQ(keyed->GetString(L"a"), L"1");
    EXPECT_EQ(keyed->IndexOf(L"b"), 1u);
    EXPECT_EQ(keyed->IndexOf(L"A"), CGallery::MaxIndex); // exact keys
    EXPECT_EQ(keyed->IndexOf(L""), CGallery::MaxIndex);
    EXPECT_TRUE(keyed->Contains(L"b"));
    EXPECT_FALSE(keyed->Contains(nullptr));
    EXPECT_STREQ(keyed->GetKeyAt(3), L"");
    EXPECT_STREQ(keyed->GetStringAt(3), L"");

    // Only the first "a" goes and the new text is appended: a=1, b, a=2 becomes b, a=2, a=3.
    // Replacing therefore does not make a key unique.
    EXPECT_EQ(keyed->ReplaceString(L"a", CAtlString(L"3")), S_OK);
    EXPECT_EQ(entriesOf(*keyed.get()), (Pairs { { L"b", L"" }, { L"a", L"2" }, { L"a", L"3" } }));

    keyed->RemoveAt(3); // the count: nothing changes
    keyed->RemoveAt(0);
    EXPECT_EQ(entriesOf(*keyed.get()), (Pairs { { L"a", L"2" }, { L"a", L"3" } }));
    EXPECT_EQ(keyed->RemoveAll(), S_OK);
    EXPECT_EQ(keyed->GetCount(), 0u);
}

TEST(GalleryKeyedStrings, AddAllInOneStep)
{
    Keyed keyed(Pairs { { L"a", L"1" } });
    CAtlArray<CAtlString> keys, values;
    // The second and third keys count as empty and are dropped together with their "lost" values,
    // while "c" stays with its empty value. The call still returns S_OK.
    for (const wchar_t* key : { L"b", L"", L"\uFEFF", L"c" })
        keys.Add(CAtlString(key));
    for (const wchar_t* value : { L"2", L"lost", L"lost", L"" })
        values.Add(CAtlString(value));
    EXPECT_EQ(keyed->AddAll(keys, values), S_OK);
    EXPECT_EQ(entriesOf(*keyed.get()), (Pairs { { L"a", L"1" }, { L"b", L"2" }, { L"c", L"" } }));
    // Now four keys face three values. The arrays must be refused before anything is added, which
    // the unchanged count of 3 shows.
    values.RemoveAt(0);
    EXPECT_EQ(keyed->AddAll(keys, values), E_INVALIDARG);
    EXPECT_EQ(keyed->GetCount(), 3u);

    Languages languages;
    EXPECT_EQ(languages->AddAll(keys, keys), S_OK);
    EXPECT_EQ(entriesOf(*languages.get()), (Pairs { { L"b", L"b" }, { L"c", L"c" } }));
}

TEST(GalleryKeyedStrings, AddRangeAndSplit)
{
    Keyed keyed(Pairs { { L"x", L"1" } });
    Keyed empty;
    EXPECT_EQ(keyed->AddRange(empty.get()), S_FALSE);
    EXPECT_EQ(keyed->AddRange(nullptr), E_INVALIDARG);
    EXPECT_EQ(keyed->AddRange(keyed.get()), S_OK); // from itself: the block moves meanwhile
    EXPECT_EQ(entriesOf(*keyed.get()), (Pairs { { L"x", L"1" }, { L"x", L"1" } }));

    Keyed split;
    // Both characters of ":;" separate tokens, which are taken in turn as key and text. Seven
    // tokens make three pairs; "odd" has no text and is dropped, and the double ";" adds no empty
    // key.
    EXPECT_EQ(split->SplitAddUnique(L"ms-windows:9.5;macos:9.5;;unix:9.5;odd", L":;"), S_OK);
    EXPECT_EQ(entriesOf(*split.get()),
        (Pairs { { L"ms-windows", L"9.5" }, { L"macos", L"9.5" }, { L"unix", L"9.5" } }));
    EXPECT_EQ(split->SplitAddUnique(L"lonely", L":;"), S_FALSE);
    CAtlArray<CAtlString> keys;
    // GetKeys appends: "first" stays at index 0 and the three keys follow, so "unix" lands at
    // index 3.
    keys.Add(CAtlString(L"first"));
    EXPECT_EQ(split->GetKeys(keys), S_OK);
    ASSERT_EQ(keys.GetCount(), 4u);
    EXPECT_STREQ(keys[3], L"unix");
}

// ---- languages ----

const Pairs kMixed = { { L"en", L"A" }, { L"fr", L"B" }, { L"en-GB", L"C" } };
const Pairs kRegionsOnly = { { L"de-AT", L"X" }, { L"de-CH", L"Y" } };
// The region-less text stands at index 1, so a lookup that simply took entry 0 would give "X"
// instead of "Z".
const Pairs kNeutralLater = { { L"de-AT", L"X" }, { L"it", L"Z" } };

TEST(GalleryLanguageStrings, LookUpWithFallback)
{
    const unsigned long none = CGallery::MaxIndex;
    struct Case {
        const Pairs* entries;
        const wchar_t* language;
        const wchar_t* text; // GetString
        unsigned long index; // IndexOf at the weakest level
        // 3 means the same language and region, 2 that one side has no region, 1 that the regions
        // differ. The value goes unchecked in rows whose index is none.
        int level; // how that entry matches the language
    } const cases[] = {
        { &kMixed, L"en-GB", L"C", 2, 3 }, { &kMixed, L"en", L"A", 0, 3 },
        { &kMixed, L"en-US", L"A", 0, 2 }, // region-neutral before the other region
        { &kMixed, L"fr-CA", L"B", 1, 2 }, { &kMixed, L"de", L"A", none, 0 }, // "en"
        { &kMixed, L"", L"A", none, 0 }, // the current language, "en"
        { &kRegionsOnly, L"de-CH", L"Y", 1, 3 }, { &kRegionsOnly, L"de", L"X", 0, 2 },
        { &kRegionsOnly, L"de-DE", L"X", 0, 1 },
        { &kRegionsOnly, L"it", L"X", none, 0 }, // no "en", nothing region-less: entry 0
        { &kNeutralLater, L"fr", L"Z", none, 0 }, // the first region-less entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Languages languages(*c.entries);
        // GetString goes further than IndexOf. For "de" in kMixed IndexOf finds nothing, yet
        // GetString falls back to the "en" entry and returns "A".
        EXPECT_STREQ(languages->GetString(c.language), c.text);
        // The weakest minimum admits all three levels, and the best match still wins over the
        // first: "en-GB" in kMixed gives index 2, although "en" at index 0 matches too.
        const unsigned long index = languages->IndexOf(c.language, eGalleryLanguageMatchPrimary);
        EXPECT_EQ(index, c.index);
        if (index != none) {
            EXPECT_EQ(CGallery::MatchLanguages(c.language, languages->GetLanguageAt(index)), c.level);
        }
    }
}

TEST(GalleryLanguageStrings, MinimumLevelLimitsIndexOf)
{
    Languages languages(kMixed);
    EXPECT_EQ(languages->IndexOf(L"en-US", eGalleryLanguageMatchExact), CGallery::MaxIndex);
    EXPECT_EQ(languages->IndexOf(L"en-US", eGalleryLanguageMatchNeutral), 0u);
    Languages regions(kRegionsOnly);
    EXPECT_EQ(regions->IndexOf(L"de-DE", eGalleryLanguageMatchNeutral), CGallery::MaxIndex);
    EXPECT_EQ(regions->IndexOf(L"", eGalleryLanguageMatchPrimary), CGallery::MaxIndex);
    EXPECT_TRUE(regions->Contains(L"de-DE"));
    EXPECT_FALSE(regions->Contains(L"fr"));
    Languages empty;
    EXPECT_STREQ(empty->GetString(L"en"), L"");
    EXPECT_EQ(empty->Add(L"", L"x"), E_INVALIDARG);
    EXPECT_EQ(empty->GetCount(), 0u);
}

TEST(GalleryLanguageStrings, ReplaceKeepsTheOtherRegionOfNeutralTexts)
{
    // Replacing one region of a region-less "pt" or "zh" text first hands the old text to the
    // other region: "pt" = P replaced for pt-BR leaves pt-PT = P. Replacing the region-less
    // language itself drops its regional entries too. Other languages lose the region-less text
    // without a split.
    struct Case {
        const char* name;
        Pairs before;
        const wchar_t* language;
        Pairs after;
    } const cases[] = {
        { "pt by pt-BR", { { L"pt", L"P" } }, L"pt-BR", { { L"pt-PT", L"P" }, { L"pt-BR", L"N" } } },
        { "zh by zh-CN", { { L"zh", L"X" }, { L"fr", L"F" } }, L"zh-CN",
            { { L"fr", L"F" }, { L"zh-TW", L"X" }, { L"zh-CN", L"N" } } },
        { "zh by zh removes every Chinese text", { { L"zh", L"X" }, { L"zh-TW", L"T" } }, L"zh",
            { { L"zh", L"N" } } },
        { "upper-case ZH", { { L"ZH", L"X" } }, L"zh-TW", { { L"zh-CN", L"X" }, { L"zh-TW", L"N" } } },
        { "no split for other languages", { { L"fr", L"F" }, { L"de", L"D" } }, L"fr-CA",
            { { L"de", L"D" }, { L"fr-CA", L"N" } } },
        { "other regions stay", { { L"en-US", L"U" }, { L"en-GB", L"G" } }, L"en-GB",
            { { L"en-US", L"U" }, { L"en-GB", L"N" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Languages languages(c.before);
        languages->ReplaceString(c.language, CAtlString(L"N"));
        EXPECT_EQ(entriesOf(*languages.get()), c.after);
    }

    Languages many(Pairs { { L"de", L"old" } });
    CAtlArray<CAtlString> values;
    values.Add(CAtlString(L"eins"));
    values.Add(CAtlString(L"zwei"));
    // The old entries go once, before the first value is added; otherwise "zwei" would replace
    // "eins" and one entry would be left.
    many->ReplaceStrings(L"de", values);
    EXPECT_EQ(entriesOf(*many.get()), (Pairs { { L"de", L"eins" }, { L"de", L"zwei" } }));
}

TEST(GalleryLanguageStrings, FilteredEnumerators)
{
    Languages languages(Pairs { { L"en", L"A" }, { L"fr", L"B" }, { L"en-GB", L"C" }, { L"en-US", L"D" } });
    // Walks its own copy of the enumerator to the end, resets it and reads one more text. "AC|A"
    // thus means that the walk gave A and C and that the filter still held after the reset.
    // Without a match there is no "|".
    const auto texts = [](CGalleryLanguageStringEnumerator e) {
        std::wstring out;
        while (e.MoveNext())
            out += e.GetCurrentString();
        e.Reset();
        if (e.MoveNext())
            out += L"|" + std::wstring(e.GetCurrentString());
        return out;
    };
    EXPECT_EQ(texts(languages->GetEnumerator(L"en-GB", eGalleryLanguageMatchExact)), L"C|C");
    EXPECT_EQ(texts(languages->GetEnumerator(L"en-GB", eGalleryLanguageMatchNeutral)), L"AC|A");
    EXPECT_EQ(texts(languages->GetEnumerator(L"en-GB", eGalleryLanguageMatchPrimary)), L"ACD|A");
    EXPECT_EQ(texts(languages->GetEnumerator(L"", eGalleryLanguageMatchExact)), L"A|A"); // current: en
    EXPECT_EQ(texts(languages->GetEnumerator(L"it", eGalleryLanguageMatchExact)), L"");
    EXPECT_EQ(texts(languages->GetEnumerator()), L"ABCD|A");
}

TEST(GalleryLanguageStrings, EditingInPlace)
{
    Languages languages(Pairs { { L"en", L"A" }, { L"fr", L"B" }, { L"de", L"C" }, { L"it", L"D" } });
    EXPECT_EQ(languages->ReplaceStringAt(1, L"longer text"), S_OK);
    EXPECT_EQ(languages->ReplaceStringAt(4, L"x"), E_INVALIDARG);
    EXPECT_EQ(entriesOf(*languages.get()),
        (Pairs { { L"en", L"A" }, { L"fr", L"longer text" }, { L"de", L"C" }, { L"it", L"D" } }));

    // The indices mean positions before the call: 3 is "it" and 0 is "en", and both go although
    // removing one shifts the other. 9 is past the end and is ignored.
    boost::shared_array<unsigned long> indices(new unsigned long[3] { 3, 0, 9 });
    languages->RemoveStringsAt(indices, 3);
    EXPECT_EQ(indices[0], 0u); // sorted in place
    EXPECT_EQ(entriesOf(*languages.get()), (Pairs { { L"fr", L"longer text" }, { L"de", L"C" } }));

    languages->RemoveAt(2);
    EXPECT_EQ(languages->GetCount(), 2u);
    EXPECT_EQ(languages->Add(L"fr-CA", L"E"), S_OK);
    CAtlArray<CAtlString> french;
    languages->GetAllStringsForLanguage(L"fr", french);
    ASSERT_EQ(french.GetCount(), 2u);
    EXPECT_STREQ(french[1], L"E");
    CAtlArray<CAtlString> all;
    languages->GetLanguages(all);
    EXPECT_EQ(all.GetCount(), 3u);
}

TEST(GalleryLanguageStrings, SplitAddUniqueSkipsKnownLanguages)
{
    Languages languages(Pairs { { L"en", L"x" } });
    // The first argument is the language under which the words are stored. "Apple" is stored in
    // lower case, the extra blanks give no entries, and "EN-gb" is left out because the collection
    // already has an entry matching that language.
    EXPECT_EQ(languages->SplitAddUnique(L"en", L"  Apple EN-gb  pear "), S_OK);
    EXPECT_EQ(
        entriesOf(*languages.get()), (Pairs { { L"en", L"x" }, { L"en", L"apple" }, { L"en", L"pear" } }));
}

} // namespace
