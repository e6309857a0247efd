// The gallery at start-up and its search, in the same run:
// - start-up: 20 installed collections of 2,500 items each (50,000; titles
//   and keywords in English, German and French) opened from their binary
//   caches, each XML file's state read and checked against its cache's
//   header, then the first search (a three-word query over all of them);
//   against the same start-up with 20 collections of 250 (5,000: growth,
//   goal at most 12 for ten times the items), and the opening against a
//   plain read of the 20 cache files with zlib's crc32 (goal at most 2);
// - the search alone over the 50,000 items against SQLite's FTS5 (tokenizer
//   unicode61 with remove_diacritics 2) asked for the same three words as
//   prefixes (goal at most 1).
// Each answer is checked: every collection opened whole, the search finds
// exactly the items that carry the words (with one typing error allowed in
// "europe", so "Europa" too), FTS5 the items whose words begin with them.

#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryFileStamp.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "CGallerySearchResults.h"
#include "GalleryManifestXmlWriter.h"
#include "GalleryTreeBuilder.h"
#include "HeapInUse.h"
#include "IORVANXMLWriter.h"
#include "RatioReporter.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kCollections = 20;
constexpr int kFoldersPerCollection = 25;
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

// One gallery: its collections' files and what each item says.
struct StartupGallery {
    std::vector<std::string> xml;
    std::vector<std::string> cache;
    std::vector<std::vector<unsigned>> picks; // each item's five word numbers
    std::vector<std::wstring> texts; // each item's titles and keywords, every language
    int items = 0;
};

std::string& Root()
{
    static std::string root = [] {
        char folder[] = "/tmp/GalleryStartupBench.XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        return std::string(folder);
    }();
    return root;
}

// Titles of three words and two keywords in each language.
void Describe(unsigned seed, CGalleryMetadata* metadata, StartupGallery& gallery)
{
    unsigned pick[5];
    for (unsigned& p : pick) {
        seed = seed * 1103515245u + 12345u;
        p = (seed >> 16) % 16;
    }
    gallery.picks.emplace_back(pick, pick + 5);
    std::wstring all;
    for (int l = 0; l < 3; ++l) {
        std::wstring title
            = std::wstring(kWords[l][pick[0]]) + L" " + kWords[l][pick[1]] + L" " + kWords[l][pick[2]];
        const std::wstring keywords = std::wstring(kWords[l][pick[3]]) + L" " + kWords[l][pick[4]];
        title[0] = wchar_t(std::towupper(title[0]));
        metadata->GetTitle()->Add(kLanguages[l], title.c_str());
        metadata->GetKeywords()->Add(kLanguages[l], keywords.c_str());
        all += title + L" " + keywords + L" ";
    }
    gallery.texts.push_back(all);
}

// 20 collections of perCollection items, each written as its XML file and
// its cache, as an installed gallery keeps them.
StartupGallery MakeGallery(int perCollection)
{
    StartupGallery gallery;
    const std::string folder = Root() + "/" + std::to_string(perCollection);
    std::filesystem::create_directories(folder);
    for (int c = 0; c < kCollections; ++c) {
        const std::string name = std::to_string(perCollection) + "-" + std::to_string(c);
        CGalleryOrganization* organization = nullptr;
        CGalleryManifest* manifest
            = NewBenchManifest(Wide("urn:bench:" + name).GetString(), L"1", organization);
        organization->GetMetadata()->SetIdentifier(Wide("urn:bench:organization:" + name));
        for (int f = 0; f < kFoldersPerCollection; ++f) {
            CGalleryActivity* activity = AddFolder(organization);
            activity->GetMetadata()->SetIdentifier(
                Wide("urn:bench:folder:" + name + ":" + std::to_string(f)));
            activity->GetMetadata()->GetTitle()->Add(L"en", Wide("Folder " + std::to_string(f)));
            for (int i = 0; i < perCollection / kFoldersPerCollection; ++i) {
                const int n = gallery.items++;
                CGalleryFile* item = AddItem(activity);
                item->SetHref(Wide("Images/picture" + std::to_string(n) + ".png"));
                item->GetMetadata()->SetIdentifier(Wide("urn:bench:item:" + std::to_string(n)));
                item->GetMetadata()->SetFormat(L"image/png");
                Describe(unsigned(n) * 7919u + 1u, item->GetMetadata(), gallery);
            }
        }
        const std::string xml = folder + "/imsmanifest" + std::to_string(c) + ".xml";
        const std::string cache = folder + "/content" + std::to_string(c) + ".cache";
        IORVANXMLWriter* writer = nullptr;
        if (FAILED(IORVANXMLWriter::CreateORVANXMLWriter(&writer, COrvanFilePath(Wide(xml))))
            || FAILED(GalleryManifestXmlWriter::Write(*manifest, writer)) || FAILED(writer->Commit()))
            std::abort();
        writer->Release();
        if (FAILED(manifest->SetXmlPath(Wide(xml)))
            || FAILED(manifest->GetFileStamp()->GetStampFromFile(Wide(xml)))
            || FAILED(manifest->SaveCache(COrvanFilePath(Wide(cache)))))
            std::abort();
        manifest->Dispose();
        CGalleryManifest::DeleteInstance(&manifest);
        gallery.xml.push_back(xml);
        gallery.cache.push_back(cache);
    }
    return gallery;
}

const StartupGallery& Gallery(int items)
{
    static std::map<int, StartupGallery> made;
    auto found = made.find(items);
    if (found == made.end())
        found = made.emplace(items, MakeGallery(items / kCollections)).first;
    return found->second;
}

// The query's words by number: red, map, europe.
bool CarriesQuery(const std::vector<unsigned>& picks)
{
    auto has = [&](unsigned word) { return std::find(picks.begin(), picks.end(), word) != picks.end(); };
    return has(0) && has(2) && has(3);
}

size_t ExpectedFinds(const StartupGallery& gallery)
{
    return size_t(std::count_if(gallery.picks.begin(), gallery.picks.end(), CarriesQuery));
}

// The collections opened from their caches, as the gallery opens them: the
// XML file's state read afresh and checked against the cache's header.
std::vector<CGalleryManifest*> OpenAll(benchmark::State& state, const StartupGallery& gallery)
{
    std::vector<CGalleryManifest*> open;
    for (size_t c = 0; c < gallery.cache.size(); ++c) {
        CGalleryManifest* manifest = nullptr;
        CGalleryManifest::CreateInstance(&manifest);
        const CAtlString xml = Wide(gallery.xml[c]);
        CGalleryFileStamp::FileState current;
        if (!CGalleryFileStamp::ReadFileState(xml, &current)
            || manifest->LoadCache(COrvanFilePath(Wide(gallery.cache[c])), &xml, &current) != S_OK)
            state.SkipWithError("a cache did not load");
        open.push_back(manifest);
    }
    return open;
}

void CloseAll(std::vector<CGalleryManifest*>& open)
{
    for (CGalleryManifest*& manifest : open) {
        manifest->Dispose();
        CGalleryManifest::DeleteInstance(&manifest);
    }
    open.clear();
}

// Every item of every collection there.
void CheckOpened(benchmark::State& state, const std::vector<CGalleryManifest*>& open, int items)
{
    long counted = 0;
    for (CGalleryManifest* manifest : open) {
        for (unsigned long o = 0; o < manifest->GetOrganizations()->GetCount(); ++o) {
            const CGalleryActivityCollection* folders
                = manifest->GetOrganizations()->GetAt(o)->GetActivities();
            for (unsigned long f = 0; folders && f < folders->GetCount(); ++f)
                counted += long(folders->GetAt(f)->GetFiles()->GetCount());
        }
    }
    if (counted != items)
        state.SkipWithError(("the collections opened with " + std::to_string(counted) + " items").c_str());
}

// The items the search lists (it lists related folders too).
size_t Search(CGallerySearchResults* search, const std::vector<CGalleryManifest*>& open)
{
    CAtlArray<CGalleryActivity*> roots;
    for (CGalleryManifest* manifest : open) {
        for (unsigned long o = 0; o < manifest->GetOrganizations()->GetCount(); ++o) {
            const CGalleryActivityCollection* folders
                = manifest->GetOrganizations()->GetAt(o)->GetActivities();
            for (unsigned long f = 0; folders && f < folders->GetCount(); ++f)
                roots.Add(folders->GetAt(f));
        }
    }
    search->SetTopLevelActivitiesToSearch(roots);
    search->SetSearchText(CAtlString(kQuery), true);
    size_t found = 0;
    for (size_t i = 0; i < search->GetList().GetCount(); ++i)
        found += search->GetList()[i]->GetType() == eGalleryObjectTypeFile;
    return found;
}

void CheckFound(benchmark::State& state, size_t found, size_t expected)
{
    if (found != expected)
        state.SkipWithError(("the search found " + std::to_string(found) + " items, not the "
            + std::to_string(expected) + " that carry the words")
                                .c_str());
}

// range(0): the items of the gallery.
void BM_StartUp(benchmark::State& state)
{
    const StartupGallery& gallery = Gallery(int(state.range(0)));
    size_t found = 0;
    for (auto _ : state) {
        std::vector<CGalleryManifest*> open = OpenAll(state, gallery);
        CGallerySearchResults* search = nullptr;
        CGallerySearchResults::CreateInstance(&search);
        found = Search(search, open);
        state.PauseTiming();
        CheckOpened(state, open, gallery.items);
        CGallerySearchResults::DeleteInstance(&search);
        CloseAll(open);
        state.ResumeTiming();
    }
    CheckFound(state, found, ExpectedFinds(gallery));
    state.counters["found"] = double(found);
}

void BM_OpenCaches(benchmark::State& state)
{
    const StartupGallery& gallery = Gallery(int(state.range(0)));
    for (auto _ : state) {
        std::vector<CGalleryManifest*> open = OpenAll(state, gallery);
        state.PauseTiming();
        CheckOpened(state, open, gallery.items);
        CloseAll(open);
        state.ResumeTiming();
    }
}

// The least any opening does: each cache file read whole and its CRC.
void BM_ReadCachesAndCrc(benchmark::State& state)
{
    const StartupGallery& gallery = Gallery(int(state.range(0)));
    std::vector<unsigned char> bytes;
    for (auto _ : state) {
        for (const std::string& path : gallery.cache) {
            struct stat info;
            if (::stat(path.c_str(), &info) != 0)
                return state.SkipWithError("no cache file");
            bytes.resize(size_t(info.st_size));
            const int fd = ::open(path.c_str(), O_RDONLY);
            const ssize_t got = ::read(fd, bytes.data(), bytes.size());
            ::close(fd);
            if (got != ssize_t(bytes.size()))
                return state.SkipWithError("short read");
            benchmark::DoNotOptimize(crc32(crc32(0L, Z_NULL, 0), bytes.data(), uInt(bytes.size())));
        }
    }
}

void BM_SearchOpened(benchmark::State& state)
{
    const StartupGallery& gallery = Gallery(int(state.range(0)));
    std::vector<CGalleryManifest*> open = OpenAll(state, gallery);
    CGallerySearchResults* search = nullptr;
    CGallerySearchResults::CreateInstance(&search);
    // What the first search keeps: its word index and its list.
    const size_t heapBefore = mosaiq::test::heapInUse();
    size_t found = Search(search, open);
    state.counters["kept MB"] = double(mosaiq::test::heapInUse() - heapBefore) / 1e6;
    for (auto _ : state)
        found = Search(search, open);
    CheckFound(state, found, ExpectedFinds(gallery));
    CGallerySearchResults::DeleteInstance(&search);
    CloseAll(open);
}

// The same titles and keywords in an FTS5 table, one row an item.
struct Fts5Index {
    sqlite3* db = nullptr;
    explicit Fts5Index(const StartupGallery& gallery)
    {
        if (sqlite3_open(":memory:", &db) != SQLITE_OK
            || sqlite3_exec(db,
                   "CREATE VIRTUAL TABLE items USING fts5(texts, tokenize = 'unicode61 remove_diacritics 2')",
                   nullptr, nullptr, nullptr)
                != SQLITE_OK)
            std::abort();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO items(rowid, texts) VALUES (?, ?)", -1, &insert, nullptr);
        for (size_t i = 0; i < gallery.texts.size(); ++i) {
            const std::string utf8 = QString::fromStdWString(gallery.texts[i]).toStdString();
            sqlite3_bind_int64(insert, 1, sqlite3_int64(i));
            sqlite3_bind_text(insert, 2, utf8.c_str(), int(utf8.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    ~Fts5Index() { sqlite3_close(db); }
};

void BM_Fts5Search(benchmark::State& state)
{
    const StartupGallery& gallery = Gallery(int(state.range(0)));
    Fts5Index index(gallery);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(
        index.db, "SELECT rowid FROM items WHERE items MATCH 'red* map* europe*'", -1, &query, nullptr);
    std::vector<sqlite3_int64> rows;
    for (auto _ : state) {
        rows.clear();
        while (sqlite3_step(query) == SQLITE_ROW)
            rows.push_back(sqlite3_column_int64(query, 0));
        sqlite3_reset(query);
    }
    sqlite3_finalize(query);
    // Prefixes without typing errors: red, map and europe (English, French).
    size_t expected = 0;
    for (size_t i = 0; i < gallery.texts.size(); ++i) {
        std::wstring lower = gallery.texts[i];
        for (wchar_t& c : lower)
            c = wchar_t(std::towlower(c));
        auto word = [&](const std::wstring& w) {
            return lower.compare(0, w.size(), w) == 0 || lower.find(L" " + w) != std::wstring::npos;
        };
        expected += word(L"red") && word(L"map") && word(L"europe");
    }
    if (rows.size() != expected)
        state.SkipWithError(
            ("FTS5 found " + std::to_string(rows.size()) + " items, not " + std::to_string(expected))
                .c_str());
    state.counters["found"] = double(rows.size());
}

BENCHMARK(BM_StartUp)
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(5);
BENCHMARK(BM_OpenCaches)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(5);
BENCHMARK(BM_ReadCachesAndCrc)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(5);
BENCHMARK(BM_SearchOpened)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_Fts5Search)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    const int status = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatios(
            { { "BM_StartUp/50000/iterations:3/repeats:5/real_time",
                  "BM_StartUp/5000/iterations:3/repeats:5/real_time" },
                { "BM_OpenCaches/50000/iterations:3/repeats:5/real_time",
                    "BM_ReadCachesAndCrc/50000/iterations:3/repeats:5/real_time" },
                { "BM_SearchOpened/50000/repeats:5/real_time", "BM_Fts5Search/50000/repeats:5/real_time" } },
            2);
    });
    std::filesystem::remove_all(Root());
    return status;
}
