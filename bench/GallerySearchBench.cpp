// The gallery search: a three-word query over 10,000 items with titles and
// keywords in three languages, again and as a search object's first (its
// word index made), and canonicalisation alone, against ICU's
// NFKD normaliser plus u_strFoldCase over the same texts, and a
// case-insensitive QString::contains scan of the same titles as a floor.
// Each side's answer is checked: the search finds exactly the items that
// carry the three words (in any of the languages: "Europa" is one typing
// error from "europe"), the floor the titles that contain all three, the
// canonical words are five a text in each language, ICU folds every text.

#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "CGallerySearchResults.h"
#include "GalleryState.h"
#include "GalleryTreeBuilder.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cwctype>
#include <string>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <vector>

namespace {

constexpr int kItems = 10000;
constexpr int kFolders = 100;
const wchar_t* const kQuery = L"red map europe";

const wchar_t* const kLanguages[] = { L"en", L"de", L"fr" };
// Word i means the same in each language.
const wchar_t* const kWords[3][16] = {
    { L"red", L"blue", L"map", L"europe", L"animal", L"plant", L"river", L"mountain", L"cell", L"atom",
        L"fraction", L"planet", L"forest", L"ocean", L"castle", L"street" },
    { L"rot", L"blau", L"Karte", L"Europa", L"Tier", L"Pflanze", L"Fluss", L"Berg", L"Zelle", L"Atom",
        L"Bruch", L"Planet", L"Wald", L"Ozean", L"Schloss", L"Stra\u00DFe" },
    { L"rouge", L"bleu", L"carte", L"Europe", L"animal", L"plante", L"rivi\u00E8re", L"montagne", L"cellule",
        L"atome", L"fraction", L"plan\u00E8te", L"for\u00EAt", L"oc\u00E9an", L"ch\u00E2teau", L"rue" },
};

struct Texts {
    std::vector<std::wstring> titles; // every language variant
    std::vector<std::wstring> all; // titles and keywords
    std::vector<std::vector<unsigned>>
        picks; // each item's five word numbers: three of the title, two keywords
};

// The query's words by number: red, map, europe.
bool carriesQuery(const std::vector<unsigned>& picks)
{
    auto has = [&](unsigned word) { return std::find(picks.begin(), picks.end(), word) != picks.end(); };
    return has(0) && has(2) && has(3);
}

// The item's title and keywords, three words and two words in each language.
void describe(unsigned seed, CGalleryMetadata* metadata, Texts& texts)
{
    unsigned pick[5];
    for (unsigned& p : pick) {
        seed = seed * 1103515245u + 12345u;
        p = (seed >> 16) % 16;
    }
    texts.picks.emplace_back(pick, pick + 5);
    for (int l = 0; l < 3; ++l) {
        std::wstring title
            = std::wstring(kWords[l][pick[0]]) + L" " + kWords[l][pick[1]] + L" " + kWords[l][pick[2]];
        std::wstring keywords = std::wstring(kWords[l][pick[3]]) + L" " + kWords[l][pick[4]];
        title[0] = wchar_t(std::towupper(title[0]));
        metadata->GetTitle()->Add(kLanguages[l], title.c_str());
        metadata->GetKeywords()->Add(kLanguages[l], keywords.c_str());
        texts.titles.push_back(title);
        texts.all.push_back(title);
        texts.all.push_back(keywords);
    }
}

// A stock collection of 10,000 items in 100 folders, made once.
const Texts& gallery()
{
    static const Texts texts = [] {
        Texts made;
        CGalleryManifest::CreateInstance(&g_pgmStockManifest);
        g_pgmStockManifest->GetMetadata()->SetIdentifier(L"bench-stock");
        CGalleryOrganization* organization = AddOrganization(g_pgmStockManifest);
        organization->GetMetadata()->SetIdentifier(L"org");
        for (int f = 0; f < kFolders; ++f) {
            CGalleryActivity* folder = AddFolder(organization);
            folder->GetMetadata()->SetIdentifier((L"folder" + std::to_wstring(f)).c_str());
            folder->GetMetadata()->GetTitle()->Add(L"en", (L"Folder " + std::to_wstring(f)).c_str());
            for (int i = 0; i < kItems / kFolders; ++i) {
                CGalleryFile* item = AddItem(folder);
                const int n = f * (kItems / kFolders) + i;
                item->GetMetadata()->SetIdentifier((L"item" + std::to_wstring(n)).c_str());
                describe(unsigned(n) * 7919u + 1u, item->GetMetadata(), made);
            }
        }
        return made;
    }();
    return texts;
}

size_t countWords(const std::vector<std::wstring>& texts)
{
    size_t words = 0;
    std::vector<CAtlString> out;
    for (const std::wstring& text : texts) {
        out.clear();
        CGallerySearchResults::Canonicalize(text.c_str(), out);
        words += out.size();
    }
    return words;
}

// The items the list holds (it holds the related folders too), checked.
void checkFound(benchmark::State& state, CGallerySearchResults* search, const Texts& texts)
{
    size_t found = 0;
    for (size_t i = 0; i < search->GetList().GetCount(); ++i)
        found += search->GetList()[i]->GetType() == eGalleryObjectTypeFile;
    const size_t expected = size_t(std::count_if(texts.picks.begin(), texts.picks.end(), carriesQuery));
    if (found != expected)
        state.SkipWithError(("the search found " + std::to_string(found) + " items, not the "
            + std::to_string(expected) + " that carry the words")
                                .c_str());
    state.counters["found"] = double(found);
}

// A search after the first: the word index is made already.
void BM_Search(benchmark::State& state)
{
    const Texts& texts = gallery();
    CGallerySearchResults* search = nullptr;
    CGallerySearchResults::CreateInstance(&search);
    search->SetSearchText(CAtlString(kQuery), true);
    for (auto _ : state)
        search->SetSearchText(CAtlString(kQuery), true);
    checkFound(state, search, texts);
    CGallerySearchResults::DeleteInstance(&search);
}

// The first search of a new search object: every title and keyword
// canonicalised into the word index, then the query.
void BM_FirstSearch(benchmark::State& state)
{
    const Texts& texts = gallery();
    CGallerySearchResults* search = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        CGallerySearchResults::DeleteInstance(&search);
        CGallerySearchResults::CreateInstance(&search);
        state.ResumeTiming();
        search->SetSearchText(CAtlString(kQuery), true);
    }
    checkFound(state, search, texts);
    state.counters["text words/s"]
        = benchmark::Counter(double(countWords(texts.all)) * state.iterations(), benchmark::Counter::kIsRate);
    CGallerySearchResults::DeleteInstance(&search);
}

void BM_CanonicalizeOurs(benchmark::State& state)
{
    const Texts& texts = gallery();
    std::vector<CAtlString> words;
    size_t count = 0;
    for (auto _ : state) {
        count = 0;
        for (const std::wstring& text : texts.all) {
            words.clear();
            CGallerySearchResults::Canonicalize(text.c_str(), words);
            count += words.size();
        }
        benchmark::DoNotOptimize(count);
    }
    // Three title words and two keywords in each of three languages.
    if (count != texts.picks.size() * 15)
        state.SkipWithError(("canonicalisation gave " + std::to_string(count) + " words").c_str());
    state.counters["words/s"]
        = benchmark::Counter(double(count) * state.iterations(), benchmark::Counter::kIsRate);
}

// ICU alone: the same texts decomposed (NFKD) and case-folded, no word split.
void BM_CanonicalizeIcuNfkdFold(benchmark::State& state)
{
    const Texts& texts = gallery();
    const size_t words = countWords(texts.all);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    std::vector<UChar> folded(1024);
    size_t empty = 0;
    for (auto _ : state) {
        empty = 0;
        for (const std::wstring& text : texts.all) {
            status = U_ZERO_ERROR;
            const icu::UnicodeString source = icu::UnicodeString::fromUTF32(
                reinterpret_cast<const UChar32*>(text.data()), int32_t(text.size()));
            const icu::UnicodeString decomposed = nfkd->normalize(source, status);
            const int32_t length = u_strFoldCase(folded.data(), int32_t(folded.size()),
                decomposed.getBuffer(), decomposed.length(), U_FOLD_CASE_DEFAULT, &status);
            empty += U_FAILURE(status) || length <= 0;
            benchmark::DoNotOptimize(length);
        }
    }
    if (empty)
        state.SkipWithError((std::to_string(empty) + " texts did not fold").c_str());
    state.counters["words/s"]
        = benchmark::Counter(double(words) * state.iterations(), benchmark::Counter::kIsRate);
}

// The floor: each query word looked for in each title variant, ignoring
// case, with no normalisation, no word boundaries and no typing errors.
void BM_QStringContainsFloor(benchmark::State& state)
{
    const Texts& texts = gallery();
    std::vector<QString> titles;
    for (const std::wstring& title : texts.titles)
        titles.push_back(QString::fromStdWString(title));
    const QStringList query = QString::fromWCharArray(kQuery).split(QLatin1Char(' '));
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const QString& title : titles) {
            bool all = true;
            for (const QString& word : query)
                all = all && title.contains(word, Qt::CaseInsensitive);
            found += all;
        }
        benchmark::DoNotOptimize(found);
    }
    // Only an English title holds all three as they are typed.
    const size_t expected
        = size_t(std::count_if(texts.picks.begin(), texts.picks.end(), [](const auto& picks) {
              return carriesQuery(std::vector<unsigned>(picks.begin(), picks.begin() + 3));
          }));
    if (found != expected)
        state.SkipWithError(
            ("the floor found " + std::to_string(found) + " titles, not " + std::to_string(expected))
                .c_str());
    state.counters["found"] = double(found);
}

BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QStringContainsFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanonicalizeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanonicalizeIcuNfkdFold)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
