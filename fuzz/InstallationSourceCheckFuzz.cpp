// A category list found in a folder the user named, checked against the
// configured gallery. Whatever the bytes, the check ends with an answer,
// and the same answer when asked again.

#include "CInstallationController.h"
#include "FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char guid[] = "7d3c5a1e-2b9f-4c60-8e41-5a0f9b2d6c13";
    const std::string path = mosaiq::fuzz::WriteFile("gallery_categories.xml", data, size);
    const COrvanFilePath file(CAtlString(std::wstring(path.begin(), path.end()).c_str()));
    const bool ok = CInstallationController::CheckSource(file, CAtlString(guid));
    FUZZ_CHECK(CInstallationController::CheckSource(file, CAtlString(guid)) == ok);
    return 0;
}
