// A collection archive installed into a fresh gallery twice: unpacked whole
// first, and read in place where the installer would. Both ways must end
// alike (the same result, the same files with the same bytes and modes),
// nothing may land outside the galleries, and no scratch folder may stay.

#include "CGalleryManifest.h"
#include "COrvanDirectoryPath.h"
#include "FuzzSupport.h"
#include "GalleryPackageInstall.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/stat.h>

namespace {

// Every entry below the folder with its mode and, for a file, its bytes.
std::map<std::string, std::string> treeOf(const std::string& folder)
{
    std::map<std::string, std::string> tree;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string path = it->path().string();
        struct stat info { };
        ::lstat(path.c_str(), &info);
        std::string what = std::to_string(info.st_mode);
        if (S_ISREG(info.st_mode)) {
            std::ifstream in(path, std::ios::binary);
            what += ":" + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        tree[path.substr(folder.size())] = what;
    }
    return tree;
}

bool installInto(const std::string& gallery, const std::string& archive, bool inPlace)
{
    CGalleryManifest* destination = nullptr;
    CGalleryManifest* collection = nullptr;
    FUZZ_CHECK(CGalleryManifest::CreateInstance(&destination) == S_OK);
    FUZZ_CHECK(CGalleryManifest::CreateInstance(&collection) == S_OK);
    const CAtlString xml((gallery + "/imsmanifest.xml").c_str());
    FUZZ_CHECK(SUCCEEDED(destination->Open(xml.GetString(), nullptr, false)));
    HRESULT hr;
    {
        GalleryPackageInstall package;
        const CAtlString file(archive.c_str());
        hr = inPlace
            ? package.Open(COrvanFilePath(file), collection, COrvanDirectoryPath(CAtlString(gallery.c_str())))
            : collection->Open(file.GetString(), nullptr, false);
        if (SUCCEEDED(hr)) {
            const std::unique_ptr<GalleryItemFileSource> source = package.SourceFor(collection);
            hr = destination->Install(&collection, nullptr, nullptr);
        }
        CGalleryManifest::TakeLastWriteFailure();
    }
    if (collection) {
        collection->Dispose();
        CGalleryManifest::DeleteInstance(&collection);
    }
    destination->Dispose();
    CGalleryManifest::DeleteInstance(&destination);
    return SUCCEEDED(hr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string archive = mosaiq::fuzz::WriteFile("input.gallery", data, size);
    const std::string temporary
        = COrvanDirectoryPath::GetTempDirectoryPath().GetDirectoryPathStringA_UTF8().GetString();
    const std::string unpacked = mosaiq::fuzz::FreshDir("unpacked");
    const std::string read = mosaiq::fuzz::FreshDir("read");
    const int before = mosaiq::fuzz::EntriesIn(temporary);
    const int besideInput = mosaiq::fuzz::EntriesIn(mosaiq::fuzz::RunDir());
    const bool usual = installInto(unpacked, archive, false);
    const bool inPlace = installInto(read, archive, true);
    FUZZ_CHECK(usual == inPlace);
    FUZZ_CHECK(treeOf(unpacked) == treeOf(read));
    FUZZ_CHECK(mosaiq::fuzz::EntriesIn(temporary) == before);
    FUZZ_CHECK(mosaiq::fuzz::EntriesIn(mosaiq::fuzz::RunDir()) == besideInput);
    return 0;
}
