// Opening a generated manifest of 10,000 items in 100 folders (titles in two
// languages, keywords): (a) loading its binary cache (the XML file's state
// read, then read, CRC, the header's source checked against that file and
// state, fix-up),
// against (b) parsing its XML document through the manifest reader and
// (c) a plain read of the cache file with zlib's crc32, in the same run.
// The cache should be at least 20 times faster than the XML and at most
// twice the plain read. The ratios and both file sizes are printed at the
// end.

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
#include "COrvanFilePath.h"
#include "GalleryManifestXmlWriter.h"
#include "GalleryTreeBuilder.h"
#include "IORVANXMLWriter.h"
#include "ORVANSax.h"
#include "ORVANSaxOpenXmlHandler.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Files {
    std::string folder;
    std::string xml;
    std::string cache;
};

CGalleryManifest* Generate()
{
    CGalleryOrganization* organization = nullptr;
    CGalleryManifest* manifest = NewBenchManifest(L"urn:bench", nullptr, organization);
    for (int f = 0; f < 100; ++f) {
        CGalleryActivity* folder = AddFolder(organization);
        const std::string name = "Folder " + std::to_string(f);
        folder->GetMetadata()->SetIdentifier(Wide("urn:bench:folder:" + std::to_string(f)));
        folder->GetMetadata()->GetTitle()->Add(L"en", Wide(name));
        folder->GetMetadata()->GetTitle()->Add(L"de", Wide("Ordner " + std::to_string(f)));
        for (int i = 0; i < 100; ++i) {
            const std::string n = std::to_string(f * 100 + i);
            CGalleryFile* item = AddItem(folder);
            item->SetHref(Wide("Images/picture" + n + ".png"));
            CGalleryMetadata* m = item->GetMetadata();
            m->SetIdentifier(Wide("urn:bench:item:" + n));
            m->SetFormat(L"image/png");
            m->SetVersion(L"2012-05-06");
            m->GetTitle()->Add(L"en", Wide("Picture " + n));
            m->GetTitle()->Add(L"de", Wide("Bild " + n));
            m->GetKeywords()->Add(L"en", L"picture");
            m->GetKeywords()->Add(L"de", L"bild");
        }
    }
    return manifest;
}

const Files& TheFiles()
{
    static Files files = [] {
        Files made;
        char folder[] = "/tmp/GalleryManifestCacheBench.XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        made.folder = folder;
        made.xml = made.folder + "/imsmanifest.xml";
        made.cache = made.folder + "/content_00000000.cache";
        CGalleryManifest* manifest = Generate();
        IORVANXMLWriter* writer = nullptr;
        if (FAILED(IORVANXMLWriter::CreateORVANXMLWriter(&writer, COrvanFilePath(Wide(made.xml))))
            || FAILED(GalleryManifestXmlWriter::Write(*manifest, writer)) || FAILED(writer->Commit()))
            std::abort();
        writer->Release();
        // The header names the XML file and its state, as a cache written
        // after reading it does; the load checks both.
        if (FAILED(manifest->SetXmlPath(Wide(made.xml)))
            || FAILED(manifest->GetFileStamp()->GetStampFromFile(Wide(made.xml)))
            || FAILED(manifest->SaveCache(COrvanFilePath(Wide(made.cache)))))
            std::abort();
        manifest->Dispose();
        CGalleryManifest::DeleteInstance(&manifest);
        return made;
    }();
    return files;
}

long FileSize(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

void BM_LoadCache(benchmark::State& state)
{
    const COrvanFilePath path(Wide(TheFiles().cache));
    const CAtlString xml = Wide(TheFiles().xml);
    for (auto _ : state) {
        CGalleryManifest* manifest = nullptr;
        CGalleryManifest::CreateInstance(&manifest);
        // The XML file's state is read afresh, as an open does.
        CGalleryFileStamp::FileState current;
        if (!CGalleryFileStamp::ReadFileState(xml, &current)
            || manifest->LoadCache(path, &xml, &current) != S_OK)
            state.SkipWithError("the cache did not load");
        benchmark::DoNotOptimize(manifest->GetOrganizations()->GetCount());
        // Releasing the tree is not loading it (nor part of the references).
        state.PauseTiming();
        manifest->Dispose();
        CGalleryManifest::DeleteInstance(&manifest);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadCache)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: the same tree from its XML document.
void BM_ParseXml(benchmark::State& state)
{
    const COrvanFilePath path(Wide(TheFiles().xml));
    for (auto _ : state) {
        CGalleryManifest* manifest = nullptr;
        CGalleryManifest::CreateInstance(&manifest);
        {
            ORVANSaxOpenXmlHandler handler(manifest, nullptr);
            if (ORVANSax::ReadXmlFile(path, &handler) != S_OK)
                state.SkipWithError("the document did not read");
        }
        state.PauseTiming();
        manifest->Dispose();
        CGalleryManifest::DeleteInstance(&manifest);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ParseXml)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: the least any loader does, one read of the file and its CRC.
void BM_ReadAndCrc(benchmark::State& state)
{
    const std::string& path = TheFiles().cache;
    for (auto _ : state) {
        const long size = FileSize(path);
        std::vector<unsigned char> bytes(static_cast<size_t>(size));
        const int fd = ::open(path.c_str(), O_RDONLY);
        const ssize_t got = ::read(fd, bytes.data(), bytes.size());
        ::close(fd);
        if (got != size)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(
            crc32(crc32(0L, Z_NULL, 0), bytes.data() + 72, static_cast<uInt>(size - 72)));
    }
}
BENCHMARK(BM_ReadAndCrc)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const int status = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        const auto xmlPerCache = reporter.Ratio("BM_ParseXml/real_time", "BM_LoadCache/real_time");
        const auto cachePerPlain = reporter.Ratio("BM_LoadCache/real_time", "BM_ReadAndCrc/real_time");
        std::printf("cache file %ld bytes, XML file %ld bytes\n", FileSize(TheFiles().cache),
            FileSize(TheFiles().xml));
        if (xmlPerCache && cachePerPlain)
            std::printf("XML / cache: %.1fx (goal at least 20x); cache / plain read and CRC: %.2fx (goal at "
                        "most 2x)\n",
                *xmlPerCache, *cachePerPlain);
    });
    ::unlink(TheFiles().xml.c_str());
    ::unlink(TheFiles().cache.c_str());
    ::rmdir(TheFiles().folder.c_str());
    return status;
}
