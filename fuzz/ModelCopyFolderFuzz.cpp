// Where a 3-D model file from a page is copied: the first line is the model's
// token, the rest its relative folder. An accepted folder always lies inside
// target/collada/token as the file system sees it.

#include "CAnnotationManipulator.h"
#include "COrvanDirectoryPath.h"
#include "FuzzSupport.h"
#include "PathNameFunctions.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t end = text.find('\n');
    const std::string token = text.substr(0, end);
    const std::string folder = end == std::string::npos ? std::string() : text.substr(end + 1);
    const COrvanDirectoryPath target(CAtlString(mosaiq::fuzz::FreshDir("target").c_str()));
    COrvanDirectoryPath destination;
    const CAtlString wideToken = MakeWideStringFromUTF8String(CAtlStringA(token.c_str()));
    if (CAnnotationManipulator::Get3DCopyFolder(
            target, wideToken, MakeWideStringFromUTF8String(CAtlStringA(folder.c_str())), destination)) {
        COrvanDirectoryPath model = target;
        model.AddDirectoryToPath(L"collada");
        FUZZ_CHECK(model.ContainsRealPath(destination));
        FUZZ_CHECK(!destination.IsEqualPath(model));
        FUZZ_CHECK(target.ContainsRealPath(destination));
    }
    return 0;
}
