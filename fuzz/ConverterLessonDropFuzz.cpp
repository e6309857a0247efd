// A lesson from outside, given as its file's bytes, dropped onto the first
// page of a new lesson through the external data converter: its manifest's
// groups and page lists need not agree with the pages read. The drop ends
// normally, the lesson keeps at least one page, and removing the lesson leaves nothing behind.

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "CScrivletDocument.h"
#include "FuzzSupport.h"
#include "GroupHelper.h"
#include "IAnnotation4Base.h"
#include "RegisterMediaAnnotations.h"
#include "externaldataconverter.h"

#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        mosaiq::fuzz::EnsureGuiApplication();
        RegisterMediaAnnotations();
        return true;
    }();
    (void)registered;
    const std::string source = mosaiq::fuzz::WriteFile("drop.scrivlet", data, size);
    const std::string fence = mosaiq::fuzz::FreshDir("lessondrop");
    const std::string work = fence + "/work";
    {
        const boost::shared_ptr<CScrivletDocument> document
            = CreateScrivletDocument(COrvanDirectoryPath(CAtlString(work.c_str())), COrvanDirectoryPath(),
                CAtlString(L"Untitled"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
        FUZZ_CHECK(document && document->InitializeNewEmptyScrivlet() == S_OK);
        CAtlArray<COrvanFilePath> files;
        files.Add(COrvanFilePath(CAtlString(source.c_str())));
        CAtlArray<CComPtr<IAnnotation4Base>> none;
        {
            CExternalDataConverter converter(false, 0, 0);
            converter.InitializeToTempFileManager(
                document->GetTempFileManager(), files, nullptr, nullptr, none);
            converter.AddPages(document, 0, CAtlString(), false, false);
        }
        FUZZ_CHECK(CGroupHelper::GetNumberOfPages(document.get(), tagGROUPID()) >= 1);
    }
    FUZZ_CHECK(!std::filesystem::exists(work));
    return 0;
}
