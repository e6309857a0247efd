// A collection archive (".gallery") opened as a manifest: it is unpacked
// into a private folder of its own, which goes again with the manifest, and
// nothing lands beside it.

#include "CGalleryManifest.h"
#include "COrvanDirectoryPath.h"
#include "FuzzSupport.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = mosaiq::fuzz::WriteFile("input.gallery", data, size);
    const std::string temporary
        = COrvanDirectoryPath::GetTempDirectoryPath().GetDirectoryPathStringA_UTF8().GetString();
    const int before = mosaiq::fuzz::EntriesIn(temporary);
    const int besideInput = mosaiq::fuzz::EntriesIn(mosaiq::fuzz::RunDir());
    CGalleryManifest* manifest = nullptr;
    FUZZ_CHECK(CGalleryManifest::CreateInstance(&manifest) == S_OK);
    manifest->Open(CAtlString(path.c_str()).GetString(), nullptr, false);
    manifest->Dispose();
    CGalleryManifest::DeleteInstance(&manifest);
    FUZZ_CHECK(mosaiq::fuzz::EntriesIn(temporary) == before);
    FUZZ_CHECK(mosaiq::fuzz::EntriesIn(mosaiq::fuzz::RunDir()) == besideInput);
    return 0;
}
