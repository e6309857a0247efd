// Installing a generated collection of 5,000 items (50 folders, 4 KiB
// files) from a folder source into an empty gallery, through the
// installation engine (open the source, run: unpack the ".gallery", merge,
// copy the items, keep the uninstall copy, save the manifest and its gzip
// copy), against `unzip -q` of the same archive plus a copy of the same
// bytes into place, in the same run. Goal: at most 1.2 times the reference.
// The ratio is printed at the end.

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

const int Folders = 50;
const int ItemsPerFolder = 100;
const size_t ItemBytes = 4096;

struct Source {
    std::string root;
    std::string folder; // holds gallery_categories.xml and big.gallery
    std::string archive;
    bool ok = false;
};

// The collection's folder: manifest and item files, then zipped.
bool Generate(Source& s)
{
    const std::string staging = s.root + "/staging";
    fs::create_directories(staging);
    fs::create_directories(s.folder);
    std::mt19937 random(7);
    CGalleryOrganization* organization = nullptr;
    CGalleryManifest* manifest = NewBenchManifest(L"urn:bench:collection", L"1", organization);
    std::string bytes(ItemBytes, '\0');
    for (int f = 0; f < Folders; ++f) {
        CGalleryActivity* folder = AddFolder(organization);
        folder->GetMetadata()->SetIdentifier(Wide("urn:bench:folder:" + std::to_string(f)));
        folder->GetMetadata()->GetTitle()->Add(L"en", Wide("Folder " + std::to_string(f)));
        for (int i = 0; i < ItemsPerFolder; ++i) {
            const std::string n = std::to_string(f * ItemsPerFolder + i);
            // Half random, half plain: about as compressible as pictures.
            for (size_t b = 0; b < ItemBytes / 2; ++b)
                bytes[b] = char(random());
            WriteFile(staging + "/picture" + n + ".png", bytes);
            AddPictureItem(folder, n);
        }
    }
    if (!SaveManifestAndDispose(manifest, staging))
        return false;
    s.archive = s.folder + "/big.gallery";
    if (!CZipHelper::ZipFolderToFile(COrvanDirectoryPath(Wide(staging)), COrvanFilePath(Wide(s.archive))))
        return false;
    fs::remove_all(staging);
    WriteFile(s.folder + "/gallery_categories.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gallery><categories>"
        "<category id=\"big\" version=\"1\"><title><t language=\"en\">Big</t></title>"
        "<files><file id=\"urn:bench:collection\" version=\"1\">big.gallery</file></files></category>"
        "</categories></gallery>\n");
    return true;
}

Source& TheSource()
{
    static Source source = [] {
        Source s;
        char pattern[] = "/tmp/mosaiq-installbench-XXXXXX";
        if (!mkdtemp(pattern))
            return s;
        s.root = pattern;
        // The engine's work folder and unpacked archives go in here too.
        fs::create_directories(s.root + "/tmp");
        setenv("TMPDIR", (s.root + "/tmp").c_str(), 1);
        s.folder = s.root + "/source";
        s.ok = Generate(s);
        return s;
    }();
    return source;
}

void BM_EngineInstall(benchmark::State& state)
{
    Source& s = TheSource();
    if (!s.ok) {
        state.SkipWithError("could not generate the source");
        return;
    }
    const std::string destination = s.root + "/gallery";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(destination);
        fs::create_directories(destination);
        state.ResumeTiming();
        CGalleryInstallation* engine = nullptr;
        CGalleryInstallation::CreateInstance(&engine);
        HRESULT hr = engine->Open(COrvanDirectoryPath(Wide(destination)), Wide(s.folder), false);
        if (SUCCEEDED(hr)) {
            engine->GetAt(0)->SetAction(eGalleryInstallationActionInstall);
            hr = engine->Run();
        }
        CGalleryInstallation::DeleteInstance(&engine);
        if (hr != S_OK) {
            std::fprintf(stderr, "installation: 0x%08x\n", unsigned(hr));
            state.SkipWithError("the installation failed");
            break;
        }
    }
    // After the loop nothing is timed.
    if (!state.error_occurred() && !fs::exists(destination + "/picture4999.png"))
        state.SkipWithError("the last item is missing");
    fs::remove_all(destination);
}
BENCHMARK(BM_EngineInstall)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_UnzipAndCopy(benchmark::State& state)
{
    Source& s = TheSource();
    if (!s.ok) {
        state.SkipWithError("could not generate the source");
        return;
    }
    const std::string destination = s.root + "/copied";
    const std::string scratch = s.root + "/unzipped";
    const std::string command = "unzip -q '" + s.archive + "' -d '" + scratch + "'";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(destination);
        fs::remove_all(scratch);
        fs::create_directories(destination);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("unzip failed");
            break;
        }
        for (const auto& entry : fs::directory_iterator(scratch))
            fs::copy_file(entry.path(), destination / entry.path().filename());
        fs::remove_all(scratch);
    }
    fs::remove_all(destination);
}
BENCHMARK(BM_UnzipAndCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    const int status = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        if (const auto ratio = reporter.Ratio(
                "BM_EngineInstall/min_time:2.000/real_time", "BM_UnzipAndCopy/min_time:2.000/real_time"))
            std::printf("engine install / (unzip -q + copy): %.2fx (goal at most 1.2x)\n", *ratio);
    });
    if (!TheSource().root.empty())
        fs::remove_all(TheSource().root);
    return status;
}
