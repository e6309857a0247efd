// A collection archive (".gallery") opened as a manifest: it is unpacked
// into a private folder of its own, which goes again with the manifest, and
// nothing lands beside it.

#include "CGalleryManifest.h"
#include "COrvanDirectoryPath.h"
#include "FuzzSupport.h"

#include <filesystem>

namespace {

int entries(const std::string& folder)
{
    int count = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = mosaiq::fuzz::WriteFile("input.gallery", data, size);
    const std::string temporary
        = COrvanDirectoryPath::GetTempDirectoryPath().GetDirectoryPathStringA_UTF8().GetString();
    const int before = entries(temporary);
    const int besideInput = entries(mosaiq::fuzz::RunDir());
    CGalleryManifest* manifest = nullptr;
    FUZZ_CHECK(CGalleryManifest::CreateInstance(&manifest) == S_OK);
    manifest->Open(CAtlString(path.c_str()).GetString(), nullptr, false);
    manifest->Dispose();
    CGalleryManifest::DeleteInstance(&manifest);
    FUZZ_CHECK(entries(temporary) == before);
    FUZZ_CHECK(entries(mosaiq::fuzz::RunDir()) == besideInput);
    return 0;
}
