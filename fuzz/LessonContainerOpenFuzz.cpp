// Container bytes opened into a fresh lesson document: the open answers a
// known result, only the working folder receives files, and the folder
// goes with the document.

#include "CScrivletDocument.h"
#include "FuzzSupport.h"

#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mosaiq::fuzz::EnsureGuiApplication();
    const std::string fence = mosaiq::fuzz::FreshDir("lessonopen");
    const std::string work = fence + "/work";
    std::filesystem::create_directory(work);
    const std::string container = fence + "/lesson.scrivlet";
    std::ofstream(container, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    {
        const boost::shared_ptr<CScrivletDocument> document
            = CreateScrivletDocument(COrvanDirectoryPath(CAtlString(work.c_str())), COrvanDirectoryPath(),
                CAtlString(L"Lesson"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
        const HRESULT result
            = document->OpenFile(COrvanFilePath(CAtlString(container.c_str())), nullptr, true);
        FUZZ_CHECK(result == S_OK || result == E_FAIL || result == E_INVALIDARG);
        size_t entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(fence)) {
            (void)entry;
            ++entries;
        }
        FUZZ_CHECK(entries == 2);
    }
    FUZZ_CHECK(!std::filesystem::exists(work));
    mosaiq::fuzz::Remove(fence);
    return 0;
}
