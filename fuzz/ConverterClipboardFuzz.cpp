// Clipboard text from other programs through the external data converter:
// the input is served as the library's own object format and, in a second
// reading, as the positioned-files list. Every read the converter begins it
// ends, whatever the text, and removing the working set leaves nothing
// behind.

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "FuzzSupport.h"
#include "IAnnotation4Base.h"
#include "ICrossPlatformClipboard.h"
#include "RegisterMediaAnnotations.h"
#include "externaldataconverter.h"
#include "tempfilemanager.h"

#include <boost/make_shared.hpp>
#include <filesystem>
#include <string>

namespace {

// Plays the clipboard for both readings: the two flags choose which format is on offer, the two
// texts hold what it delivers, and the remaining queries report that nothing of their kind is
// there.
class ConverterClipboardFuzzClipboard : public ICrossPlatformClipboard {
public:
    CAtlStringA own;
    CAtlStringA positioned;
    bool servesOwn = false;
    bool servesPositioned = false;
    // Counters for the read bracket. A fresh clipboard object starts them at 0, so the checks
    // below expect exactly one begin and one end per converter.
    int begun = 0;
    int ended = 0;

    bool HasFiles() override { return false; }
    int GetFiles(const COrvanDirectoryPath&, CAtlArray<COrvanFilePath>&) override { return 0; }
    bool HasPrivateFormat() override { return servesOwn; }
    // Succeeds whatever the text holds, so a malformed text gets as far as the converter's own
    // parsing instead of being stopped by an error code.
    HRESULT GetPrivateFormat(CAtlStringA& text) override
    {
        text = own;
        return S_OK;
    }
    bool HasSourceFilePath() override { return true; }
    void GetSourceFilePath(CAtlString& path) override { path = L"/lessons/source.scrivlet"; }
    bool HasSourcePageID() override { return true; }
    void GetSourcePageID(CAtlString& pageID) override { pageID = L"page0.svg"; }
    bool HasTagIDs() override { return false; }
    void GetTagIDs(std::map<CAtlString, CAtlString>&) override { }
    bool HasPositionedFiles() override { return servesPositioned; }
    HRESULT GetPositionedFiles(CAtlStringA& text) override
    {
        text = positioned;
        return S_OK;
    }
    bool HasDownloadLink() override { return false; }
    CAtlString GetDownloadLink() override { return {}; }
    void EndRead() override { ++ended; }
    void BeginRead(CExternalDataConverter*) override { ++begun; }
    bool HasHostObjectsC() override { return false; }
    bool GetHostObjectsC(CAnnotationArray&) override { return false; }
    bool GetHostObjectsA(CAnnotationArray&) override { return false; }
    bool GetHostObjectsB(CAnnotationArray&) override { return false; }
    bool GetHostObjectsD(CAnnotationArray&) override { return false; }
    bool HasPointerID() override { return false; }
    POINTER_ID GetPointerID() override { return {}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initialiser runs once per process, because the fuzzer calls this function again
    // for each input.
    static const bool registered = [] {
        mosaiq::fuzz::EnsureGuiApplication();
        RegisterMediaAnnotations();
        return true;
    }();
    (void)registered;
    const std::string fence = mosaiq::fuzz::FreshDir("converter");
    const std::string work = fence + "/work";
    // Going through c_str() ends the text at the first NUL: the five bytes "ab", NUL, "cd" become
    // the text "ab".
    const CAtlStringA text(std::string(reinterpret_cast<const char*>(data), size).c_str());
    {
        // The inner scope destroys the working set before the directory checks that follow it.
        auto set = boost::make_shared<CTempFileManager>(nullptr, boost::shared_ptr<CAttachmentsController>(),
            COrvanDirectoryPath(CAtlString(work.c_str())), COrvanFilePath(), COrvanFilePath(),
            COrvanDirectoryPath());
        FUZZ_CHECK(set->GetWorkingFolderState() == CWorkingFolderLock::Held);
        CAtlArray<CComPtr<IAnnotation4Base>> none;
        // Reading 0 offers the object format and reading 1 the positioned files. Both share one
        // working set, so the second reading meets whatever the first one left there.
        for (int reading = 0; reading < 2; ++reading) {
            ConverterClipboardFuzzClipboard clipboard;
            clipboard.servesOwn = reading == 0;
            clipboard.servesPositioned = reading == 1;
            clipboard.own = text;
            clipboard.positioned = text;
            // Declared after the clipboard whose address it is given, so it is destroyed first.
            CExternalDataConverter converter(false, 0, 0);
            converter.InitializeToTempFileManager(set, &clipboard, nullptr, nullptr, none);
            FUZZ_CHECK(clipboard.begun == 1 && clipboard.ended == 1);
            CAnnotationArray objects;
            converter.GetAnnotations(PointF(10, 10), false, nullptr, objects, 1);

            // The path for several tabs is tried with positioned files in both rounds, on the same
            // working set.
            ConverterClipboardFuzzClipboard tabs;
            tabs.servesPositioned = true;
            tabs.positioned = text;
            CExternalDataConverter multi(false, 0, 0);
            multi.InitializeToTempFileManagerForMultiTabs(set, &tabs, nullptr);
            FUZZ_CHECK(tabs.begun == 1 && tabs.ended == 1);
        }
    }
    // The first check covers the working folder, the second also catches files written beside it
    // inside the fence.
    FUZZ_CHECK(!std::filesystem::exists(work));
    FUZZ_CHECK(std::filesystem::is_empty(fence));
    mosaiq::fuzz::Remove(fence);
    return 0;
}
