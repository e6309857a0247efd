// An uninstall copy read for its summary: identifier, version and string
// versions. A summary that reads has both of the first two.

#include "CGalleryInstalledManifest.h"
#include "COrvanFilePath.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = mosaiq::fuzz::WriteFile("imsmanifest1.xml", data, size);
    CGalleryInstalledManifest summary;
    const HRESULT hr = summary.Open(COrvanFilePath(CAtlString(path.c_str())));
    FUZZ_CHECK(hr == S_OK || hr == E_FAIL);
    CGalleryInstalledManifest copy(summary);
    FUZZ_CHECK(copy.GetIdentifier() == summary.GetIdentifier());
    FUZZ_CHECK(copy.GetStringVersions().GetCount() == summary.GetStringVersions().GetCount());
    return 0;
}
