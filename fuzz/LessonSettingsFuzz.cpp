// A lesson's "settings.xml" as found in a container: any bytes load without
// a crash, an export that reads as on has a path that counts for its type,
// and what is written back reads back the same.

#include "CAutoExportData.h"
#include "FuzzSupport.h"
#include "PathNameFunctions.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 200000)
        return 0;
    const std::string file = mosaiq::fuzz::WriteFile("settings.xml", data, size);
    const COrvanFilePath path(MakePathFromFileSystemString(file.c_str()));
    CAutoExportData read;
    read.LoadFromFile(path);
    if (read.GetAutoExportTime() != 0)
        FUZZ_CHECK(CAutoExportData::IsAcceptableExportPath(
            read.GetAutoExportPathAsStored().GetFilePathString(), read.GetAutoExportType()));
    if (FAILED(read.SaveToFile(path)))
        return 0;
    CAutoExportData again;
    FUZZ_CHECK(SUCCEEDED(again.LoadFromFile(path)) || read.GetAutoExportTime() == 0);
    FUZZ_CHECK(again.GetAutoExportTime() == read.GetAutoExportTime());
    if (read.GetAutoExportTime() != 0) {
        FUZZ_CHECK(again.GetAutoExportType() == read.GetAutoExportType());
        FUZZ_CHECK(again.GetAutoExportPathAsStored().GetFilePathString()
            == read.GetAutoExportPathAsStored().GetFilePathString());
    }
    return 0;
}
