// An unpacked lesson's "imsmanifest.xml" read by the preview document's
// manifest-driven build, over a folder holding two pages and, beside it, a
// file the manifest may try to reach. The build answers 0 or E_FAIL, every
// page it gives is a file of the folder named once, and the folder goes with
// the document.

#include "CBinderPreviewDocument.h"
#include "FuzzSupport.h"
#include "IPageListModel.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace {

void BinderPreviewFuzzWrite(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mosaiq::fuzz::EnsureGuiApplication();
    const std::string fence = mosaiq::fuzz::FreshDir("preview");
    const std::string lesson = fence + "/lesson";
    std::filesystem::create_directory(lesson);
    BinderPreviewFuzzWrite(fence + "/outside.svg", "<svg/>");
    BinderPreviewFuzzWrite(lesson + "/page1.svg", "<svg width=\"800\" height=\"600\"/>");
    BinderPreviewFuzzWrite(lesson + "/page2.svg", "<svg/>");
    BinderPreviewFuzzWrite(
        lesson + "/imsmanifest.xml", std::string(reinterpret_cast<const char*>(data), size));
    const COrvanDirectoryPath folder(CAtlString(lesson.c_str()));
    {
        auto document = OpenCrashRecoveryBinderPreviewDocument(COrvanFilePath(), folder, nullptr);
        const HRESULT result = document->ProcessUnzippedFolder(folder, nullptr, nullptr);
        FUZZ_CHECK(result == S_OK || result == E_FAIL);
        CAtlArray<PAGE_ID> pages;
        document->GetPageListModel()->GetPageIDs(pages);
        std::set<std::wstring> seen;
        for (size_t i = 0; i < pages.GetCount(); ++i) {
            const std::wstring name(pages[i].GetText().GetString());
            FUZZ_CHECK(name != L"outside.svg");
            FUZZ_CHECK(seen.insert(name).second);
        }
    }
    FUZZ_CHECK(!std::filesystem::exists(lesson));
    FUZZ_CHECK(std::filesystem::exists(fence + "/outside.svg"));
    mosaiq::fuzz::Remove(fence);
    return 0;
}
