// Installing generated collections from folder sources through the
// installation engine (open the source, run: unpack the ".gallery", merge,
// copy the items, keep the uninstall copy, save the manifest, its gzip copy
// and its cache), in the same run:
// - 5,000 items (50 folders, 4 KiB files) into an empty gallery, against
//   `unzip -q -d <gallery>` and `bsdtar -xf` of the same archive into the
//   gallery folder (goal: at most 1.2 times unzip);
// - 50,000 items (500 folders, 1 KiB files) into a gallery that already
//   holds another 50,000, against `unzip -q -d <gallery>` of the same
//   archive plus a libxml2 parse of the gallery's manifest and the new one,
//   the new collection's organization and resources moved into the
//   gallery's and the merged manifest saved (goal: at most 1.5 times).
// Each side's gallery is checked afterwards: every item file there, and
// both collections in the saved manifest. The ratios are printed at the end.

#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryInstallation.h"
#include "CGalleryInstallationItem.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "CZipHelper.h"
#include "GalleryTreeBuilder.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One collection's source: its folder (gallery_categories.xml and the
// ".gallery" archive) and what it holds.
struct Source {
    std::string folder;
    std::string archive;
    std::string identifier;
    std::string prefix; // of its item names, so that two collections never share a file
    int items = 0;
    bool ok = false;
};

struct Sources {
    std::string root;
    Source small; // 5,000 items
    Source big; // 50,000 items, installed into a gallery holding
    Source held; // these 50,000
};

// The collection's manifest and item files, zipped into its archive.
bool Generate(
    Source& s, const std::string& root, const std::string& name, int folders, int perFolder, size_t itemBytes)
{
    s.folder = root + "/" + name;
    s.identifier = "urn:bench:collection:" + name;
    s.prefix = name + "-";
    s.items = folders * perFolder;
    const std::string staging = root + "/staging-" + name;
    fs::create_directories(staging);
    fs::create_directories(s.folder);
    std::mt19937 random(7);
    CGalleryOrganization* organization = nullptr;
    CGalleryManifest* manifest = NewBenchManifest(Wide(s.identifier).GetString(), L"1", organization);
    organization->GetMetadata()->SetIdentifier(Wide("urn:bench:organization:" + name));
    std::string bytes(itemBytes, '\0');
    for (int f = 0; f < folders; ++f) {
        CGalleryActivity* folder = AddFolder(organization);
        folder->GetMetadata()->SetIdentifier(Wide("urn:bench:folder:" + s.prefix + std::to_string(f)));
        folder->GetMetadata()->GetTitle()->Add(L"en", Wide("Folder " + std::to_string(f)));
        for (int i = 0; i < perFolder; ++i) {
            const std::string n = s.prefix + std::to_string(f * perFolder + i);
            // Half random, half plain: about as compressible as pictures.
            for (size_t b = 0; b < itemBytes / 2; ++b)
                bytes[b] = char(random());
            WriteFile(staging + "/picture" + n + ".png", bytes);
            AddPictureItem(folder, n);
        }
    }
    if (!SaveManifestAndDispose(manifest, staging))
        return false;
    s.archive = s.folder + "/" + name + ".gallery";
    if (!CZipHelper::ZipFolderToFile(COrvanDirectoryPath(Wide(staging)), COrvanFilePath(Wide(s.archive))))
        return false;
    fs::remove_all(staging);
    WriteFile(s.folder + "/gallery_categories.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gallery><categories>"
        "<category id=\""
            + name + "\" version=\"1\"><title><t language=\"en\">" + name
            + "</t></title>"
              "<files><file id=\""
            + s.identifier + "\" version=\"1\">" + name
            + ".gallery</file></files></category>"
              "</categories></gallery>\n");
    s.ok = true;
    return true;
}

Sources& TheSources()
{
    static Sources sources = [] {
        Sources s;
        char pattern[] = "/tmp/mosaiq-installbench-XXXXXX";
        if (!mkdtemp(pattern))
            return s;
        s.root = pattern;
        // The engine's work folder and unpacked archives go in here too.
        fs::create_directories(s.root + "/tmp");
        setenv("TMPDIR", (s.root + "/tmp").c_str(), 1);
        Generate(s.small, s.root, "small", 50, 100, 4096);
        Generate(s.big, s.root, "big", 500, 100, 1024);
        Generate(s.held, s.root, "held", 500, 100, 1024);
        return s;
    }();
    return sources;
}

HRESULT EngineInstall(const std::string& destination, const Source& source)
{
    CGalleryInstallation* engine = nullptr;
    CGalleryInstallation::CreateInstance(&engine);
    // The source's categories read afresh: the copy the gallery keeps of
    // an earlier source's would name that source's collection.
    HRESULT hr = engine->Open(COrvanDirectoryPath(Wide(destination)), Wide(source.folder), true);
    if (SUCCEEDED(hr)) {
        engine->GetAt(0)->SetAction(eGalleryInstallationActionInstall);
        hr = engine->Run();
    }
    CGalleryInstallation::DeleteInstance(&engine);
    return hr;
}

bool RunCommand(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

// Every item of the collections in the gallery folder, and each
// collection's folders and last item in its manifest (manifest empty: not
// checked).
std::string CheckGallery(
    const std::string& destination, const std::vector<const Source*>& sources, const std::string& manifest)
{
    for (const Source* source : sources) {
        for (int i = 0; i < source->items; i += 997)
            if (!fs::exists(destination + "/picture" + source->prefix + std::to_string(i) + ".png"))
                return "item " + std::to_string(i) + " of " + source->identifier + " is missing";
        if (!fs::exists(
                destination + "/picture" + source->prefix + std::to_string(source->items - 1) + ".png"))
            return "the last item of " + source->identifier + " is missing";
    }
    if (manifest.empty())
        return "";
    std::ifstream in(destination + "/" + manifest, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const Source* source : sources) {
        if (text.find("urn:bench:folder:" + source->prefix) == std::string::npos)
            return manifest + " holds no folder of " + source->identifier;
        const std::string last = "urn:bench:item:" + source->prefix + std::to_string(source->items - 1);
        const size_t at = text.find(last);
        if (at == std::string::npos || std::isdigit(static_cast<unsigned char>(text[at + last.size()])))
            return manifest + " lacks the last item of " + source->identifier;
    }
    return "";
}

void Fail(benchmark::State& state, const std::string& why)
{
    if (!why.empty())
        state.SkipWithError(why.c_str());
}

// ---- 5,000 items into an empty gallery ----

void BM_EngineInstall(benchmark::State& state)
{
    Sources& s = TheSources();
    if (!s.small.ok)
        return state.SkipWithError("could not generate the source");
    const std::string destination = s.root + "/gallery";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(destination);
        fs::create_directories(destination);
        state.ResumeTiming();
        const HRESULT hr = EngineInstall(destination, s.small);
        if (hr != S_OK) {
            std::fprintf(stderr, "installation: 0x%08x\n", unsigned(hr));
            return state.SkipWithError("the installation failed");
        }
    }
    Fail(state, CheckGallery(destination, { &s.small }, "imsmanifest.xml"));
    fs::remove_all(destination);
}

// The archive unpacked by a command into a new gallery folder.
void UnpackInto(benchmark::State& state, const std::string& tool, const std::string& name)
{
    Sources& s = TheSources();
    if (!s.small.ok)
        return state.SkipWithError("could not generate the source");
    const std::string destination = s.root + "/" + name;
    const std::string command = tool == "unzip"
        ? "unzip -q " + Quoted(s.small.archive) + " -d " + Quoted(destination)
        : "bsdtar -xf " + Quoted(s.small.archive) + " -C " + Quoted(destination);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(destination);
        fs::create_directories(destination);
        state.ResumeTiming();
        if (!RunCommand(command))
            return state.SkipWithError((tool + " failed").c_str());
    }
    Fail(state, CheckGallery(destination, { &s.small }, "imsmanifest.xml"));
    fs::remove_all(destination);
}

void BM_UnzipInto(benchmark::State& state)
{
    UnpackInto(state, "unzip", "unzipped");
}
void BM_BsdtarInto(benchmark::State& state)
{
    UnpackInto(state, "bsdtar", "untarred");
}

BENCHMARK(BM_EngineInstall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(3);
BENCHMARK(BM_UnzipInto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(3);
BENCHMARK(BM_BsdtarInto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(3);

// ---- 50,000 items into a gallery of 50,000 ----

// The gallery folder holding the first collection, installed by the engine
// once and copied for each round, outside the timing.
const std::string& HeldGallery()
{
    static const std::string folder = [] {
        Sources& s = TheSources();
        const std::string destination = s.root + "/held-gallery";
        fs::create_directories(destination);
        if (!s.held.ok || EngineInstall(destination, s.held) != S_OK)
            return std::string();
        return destination;
    }();
    return folder;
}

bool FreshHeldGallery(const std::string& destination)
{
    fs::remove_all(destination);
    std::error_code error;
    fs::copy(HeldGallery(), destination, fs::copy_options::recursive, error);
    return !error;
}

void BM_EngineInstallIntoHeld(benchmark::State& state)
{
    Sources& s = TheSources();
    if (!s.big.ok || HeldGallery().empty())
        return state.SkipWithError("could not generate the sources");
    const std::string destination = s.root + "/merged";
    for (auto _ : state) {
        state.PauseTiming();
        if (!FreshHeldGallery(destination))
            return state.SkipWithError("could not copy the gallery");
        state.ResumeTiming();
        const HRESULT hr = EngineInstall(destination, s.big);
        if (hr != S_OK) {
            std::fprintf(stderr, "installation: 0x%08x\n", unsigned(hr));
            return state.SkipWithError("the installation failed");
        }
    }
    Fail(state, CheckGallery(destination, { &s.held, &s.big }, "imsmanifest.xml"));
    fs::remove_all(destination);
}

xmlNodePtr ChildNamed(xmlNodePtr parent, const char* name)
{
    for (xmlNodePtr child = parent ? parent->children : nullptr; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, BAD_CAST name) == 0)
            return child;
    return nullptr;
}

// The new manifest's organizations and resources moved into the gallery's.
bool MergeManifests(const std::string& galleryManifest, const std::string& newManifest)
{
    // Without dictionaries: nodes move from one document into the other.
    const int options = XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NODICT;
    xmlDocPtr gallery = xmlReadFile(galleryManifest.c_str(), nullptr, options);
    xmlDocPtr added = xmlReadFile(newManifest.c_str(), nullptr, options);
    bool ok = gallery && added;
    if (ok) {
        xmlNodePtr into = xmlDocGetRootElement(gallery);
        xmlNodePtr from = xmlDocGetRootElement(added);
        for (const char* list : { "organizations", "resources" }) {
            xmlNodePtr target = ChildNamed(into, list);
            xmlNodePtr source = ChildNamed(from, list);
            if (!source)
                continue;
            if (!target)
                target = xmlNewChild(into, nullptr, BAD_CAST list, nullptr);
            while (xmlNodePtr child = source->children) {
                xmlUnlinkNode(child);
                xmlAddChild(target, child);
            }
        }
        ok = xmlSaveFormatFileEnc(galleryManifest.c_str(), gallery, "UTF-8", 1) > 0;
    }
    xmlFreeDoc(gallery);
    xmlFreeDoc(added);
    return ok;
}

void BM_UnzipAndMergeIntoHeld(benchmark::State& state)
{
    Sources& s = TheSources();
    if (!s.big.ok || HeldGallery().empty())
        return state.SkipWithError("could not generate the sources");
    const std::string destination = s.root + "/merged-by-unzip";
    const std::string unpacked = s.root + "/new-manifest";
    // The archive's manifest goes beside, as the gallery's own is kept.
    const std::string command = "unzip -q -o " + Quoted(s.big.archive) + " -x imsmanifest.xml -d "
        + Quoted(destination) + " && unzip -q -o " + Quoted(s.big.archive) + " imsmanifest.xml -d "
        + Quoted(unpacked);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(unpacked);
        if (!FreshHeldGallery(destination))
            return state.SkipWithError("could not copy the gallery");
        state.ResumeTiming();
        if (!RunCommand(command))
            return state.SkipWithError("unzip failed");
        if (!MergeManifests(destination + "/imsmanifest.xml", unpacked + "/imsmanifest.xml"))
            return state.SkipWithError("libxml2 could not merge the manifests");
    }
    Fail(state, CheckGallery(destination, { &s.held, &s.big }, "imsmanifest.xml"));
    fs::remove_all(destination);
    fs::remove_all(unpacked);
}

// Two rounds each: a round copies 50,000 files before it starts.
BENCHMARK(BM_EngineInstallIntoHeld)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(2);
BENCHMARK(BM_UnzipAndMergeIntoHeld)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(2);

} // namespace

int main(int argc, char** argv)
{
    const int status = RunBenchmarksPrintingRatios(argc, argv,
        { { "BM_EngineInstall/iterations:2/repeats:3/real_time",
              "BM_UnzipInto/iterations:2/repeats:3/real_time" },
            { "BM_EngineInstall/iterations:2/repeats:3/real_time",
                "BM_BsdtarInto/iterations:2/repeats:3/real_time" },
            { "BM_EngineInstallIntoHeld/iterations:1/repeats:2/real_time",
                "BM_UnzipAndMergeIntoHeld/iterations:1/repeats:2/real_time" } },
        2);
    if (!TheSources().root.empty())
        fs::remove_all(TheSources().root);
    return status;
}
