// Uninstalling a collection of 5,000 and of 50,000 items, all in one
// folder, through the installation engine (open the destination and the
// folder source, run the uninstall: take the items out, save the manifest,
// delete the files and the uninstall copy), against the engine's install of
// the same collection into an empty gallery, in the same run. Goals: an
// uninstall at most 1.5 times the install of the same set, and 50,000
// items at most 12 times 5,000. The ratios are printed at the end.

#include "CGalleryActivity.h"
#include "CGalleryFile.h"
#include "CGalleryInstallation.h"
#include "CGalleryInstallationItem.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "GalleryTreeBuilder.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

const size_t ItemBytes = 256;

std::string Root()
{
    static const std::string root = [] {
        char pattern[] = "/tmp/mosaiq-uninstallbench-XXXXXX";
        if (!mkdtemp(pattern))
            return std::string();
        const std::string made = pattern;
        // The engine's work folder goes in here too.
        fs::create_directories(made + "/tmp");
        setenv("TMPDIR", (made + "/tmp").c_str(), 1);
        return made;
    }();
    return root;
}

// A folder source holding one collection folder of n items in one folder.
struct Source {
    std::string folder;
    std::string last; // the href of the last item
    bool ok = false;
};

bool Generate(int n, Source& s)
{
    const std::string collection = s.folder + "/one";
    fs::create_directories(collection);
    CGalleryOrganization* organization = nullptr;
    CGalleryManifest* manifest = NewBenchManifest(L"urn:bench:one-folder", L"1", organization);
    CGalleryActivity* folder = AddFolder(organization);
    folder->GetMetadata()->SetIdentifier(L"urn:bench:folder");
    folder->GetMetadata()->GetTitle()->Add(L"en", L"All items");
    std::string bytes(ItemBytes, 'x');
    for (int i = 0; i < n; ++i) {
        const std::string number = std::to_string(i);
        s.last = "picture" + number + ".png";
        bytes.replace(0, number.size(), number);
        WriteFile(collection + "/" + s.last, bytes);
        AddPictureItem(folder, number);
    }
    const bool saved = SaveManifestAndDispose(manifest, collection);
    WriteFile(s.folder + "/gallery_categories.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gallery><categories>"
        "<category id=\"one\" version=\"1\"><title><t language=\"en\">One</t></title>"
        "<files><file id=\"urn:bench:one-folder\" version=\"1\">one</file></files></category>"
        "</categories></gallery>\n");
    return saved;
}

Source& SourceOf(int n)
{
    static std::map<int, Source> sources;
    auto found = sources.find(n);
    if (found != sources.end())
        return found->second;
    Source& s = sources[n];
    if (!Root().empty()) {
        s.folder = Root() + "/source" + std::to_string(n);
        s.ok = Generate(n, s);
    }
    return s;
}

// Opens the engine on destination and runs action on its one category.
HRESULT RunEngine(const std::string& destination, const Source& s, eGalleryInstallationAction action)
{
    CGalleryInstallation* engine = nullptr;
    HRESULT hr = CGalleryInstallation::CreateInstance(&engine);
    if (FAILED(hr))
        return hr;
    hr = engine->Open(COrvanDirectoryPath(Wide(destination)), Wide(s.folder), false);
    if (SUCCEEDED(hr) && engine->GetCount() != 1)
        hr = E_FAIL;
    if (SUCCEEDED(hr)) {
        engine->GetAt(0)->SetAction(action);
        hr = engine->Run();
    }
    CGalleryInstallation::DeleteInstance(&engine);
    return hr;
}

// Both sides run alike, so that their names pair up in the ratios.
void OneFolderRuns(benchmark::internal::Benchmark* b)
{
    b->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
}

void BM_EngineInstallOneFolder(benchmark::State& state)
{
    const Source& s = SourceOf(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("could not generate the source");
        return;
    }
    const std::string destination = Root() + "/installed";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(destination);
        fs::create_directories(destination);
        state.ResumeTiming();
        if (RunEngine(destination, s, eGalleryInstallationActionInstall) != S_OK) {
            state.SkipWithError("the installation failed");
            break;
        }
    }
    if (!state.error_occurred() && !fs::exists(destination + "/" + s.last))
        state.SkipWithError("the last item is missing");
    fs::remove_all(destination);
}
BENCHMARK(BM_EngineInstallOneFolder)->Apply(OneFolderRuns);

void BM_EngineUninstallOneFolder(benchmark::State& state)
{
    const Source& s = SourceOf(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("could not generate the source");
        return;
    }
    // Installed once; each turn starts from a linked copy of it (a run
    // removes files by unlinking and saves by renaming, so the template
    // stays as it is).
    const std::string installed = Root() + "/template" + std::to_string(state.range(0));
    if (!fs::exists(installed + "/" + s.last)) {
        fs::create_directories(installed);
        if (RunEngine(installed, s, eGalleryInstallationActionInstall) != S_OK) {
            state.SkipWithError("the installation failed");
            return;
        }
    }
    const std::string destination = Root() + "/uninstalled";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(destination);
        std::error_code failed;
        fs::copy(installed, destination, fs::copy_options::recursive | fs::copy_options::create_hard_links,
            failed);
        if (failed) {
            state.SkipWithError("could not copy the installed gallery");
            break;
        }
        state.ResumeTiming();
        if (RunEngine(destination, s, eGalleryInstallationActionUninstall) != S_OK) {
            state.SkipWithError("the uninstall failed");
            break;
        }
    }
    if (!state.error_occurred() && fs::exists(destination + "/" + s.last))
        state.SkipWithError("the last item is still there");
    fs::remove_all(destination);
}
BENCHMARK(BM_EngineUninstallOneFolder)->Apply(OneFolderRuns);

} // namespace

int main(int argc, char** argv)
{
    const int status = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        const char* const install = "BM_EngineInstallOneFolder/%d/iterations:1/repeats:3/real_time";
        const char* const uninstall = "BM_EngineUninstallOneFolder/%d/iterations:1/repeats:3/real_time";
        auto name = [](const char* pattern, int n) {
            char text[128];
            std::snprintf(text, sizeof text, pattern, n);
            return std::string(text);
        };
        for (int n : { 5000, 50000 }) {
            if (const auto ratio = reporter.Ratio(name(uninstall, n), name(install, n)))
                std::printf("uninstall / install %d: time ratio %.2f (goal at most 1.5)\n", n, *ratio);
        }
        if (const auto ratio = reporter.Ratio(name(uninstall, 50000), name(uninstall, 5000)))
            std::printf("uninstall 50000 / 5000: time ratio %.2f (goal at most 12)\n", *ratio);
        if (const auto ratio = reporter.Ratio(name(install, 50000), name(install, 5000)))
            std::printf("install 50000 / 5000: time ratio %.2f\n", *ratio);
    });
    if (!Root().empty())
        fs::remove_all(Root());
    return status;
}
