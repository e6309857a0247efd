// Objects and pages pasted in the private clipboard format, and the manifest
// of a learning object, from outside: the clipboard text is read as one
// element into a working set (pasted Flash objects get folders of their
// own), again as pasted from another open lesson, and the manifest's start
// pages are scanned. Every folder the working set makes and every start
// page named lies inside its folder, and pasting writes no more than a small
// multiple of the clipboard text (from another lesson: beside that lesson's
// files, each once), however many elements name the lessons' pictures,
// attachments or movie; the other lesson is never written.

#include "CAnnotationArray.h"
#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "CTiXmlParseGuard.h"
#include "FuzzSupport.h"
#include "IAnnotation4Base.h"
#include "RegisterMediaAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "tempfilemanager.h"
#include "xmlpage.h"

#include <filesystem>
#include <tinyxml.h>

namespace {

// What pasting may write per byte of clipboard text.
constexpr uint64_t kWorkingSetClipboardFactor = 4;

void WorkingSetClipboardWarmUp()
{
    static const bool done = [] {
        mosaiq::fuzz::EnsureGuiApplication();
        RegisterMediaAnnotations();
        RegisterTextTableQuestionAnnotations();
        return true;
    }();
    (void)done;
}

bool WorkingSetClipboardParse(TiXmlDocument& document, const std::string& text)
{
    CTiXmlParseGuard guard(false);
    return guard.Parse(document, text.data(), text.size()) && document.RootElement();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WorkingSetClipboardWarmUp();
    // Clipboard text, then (after a NUL) a manifest.
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 2);
    const std::string clipboard = parts.empty() ? std::string() : parts[0];
    const std::string manifest = parts.size() > 1 ? parts[1] : clipboard;

    const std::string fence = mosaiq::fuzz::FreshDir("clipboard");
    const std::string work = fence + "/work";
    std::filesystem::create_directories(work + "/flash/flash");
    const COrvanDirectoryPath folder(CAtlString(work.c_str()));
    {
        CTempFileManager set(nullptr, {}, folder, COrvanFilePath(), COrvanFilePath(), COrvanDirectoryPath());
        // A movie that pasted tokens may name.
        mosaiq::fuzz::WriteFile("movie.swf", reinterpret_cast<const uint8_t*>("FWS"), 3);
        CAtlString token;
        set.AddFlashFile(
            COrvanFilePath(CAtlString((mosaiq::fuzz::RunDir() + "/movie.swf").c_str())), token, true);
        // A picture and an attachment far larger than a token that names them.
        const std::string large(64 << 10, 'x');
        const std::string picture = mosaiq::fuzz::WriteFile(
            "big.png", reinterpret_cast<const uint8_t*>(large.data()), large.size());
        set.CopyFileToWorkingSet(COrvanFilePath(CAtlString(picture.c_str())), L"big", token);
        std::filesystem::create_directories(work + "/attachments");
        std::filesystem::copy_file(picture, work + "/attachments/report.pdf");
        const uint64_t before = mosaiq::fuzz::BytesBelow(work);

        TiXmlDocument objects;
        if (WorkingSetClipboardParse(objects, clipboard)) {
            CAnnotationArray made;
            set.LoadAnnotationsFromPrivateClipboardFormat(objects.RootElement(), made);
        }
        TiXmlDocument page;
        if (WorkingSetClipboardParse(page, clipboard)) {
            boost::shared_ptr<CTemplateInfo> read;
            set.LoadPageFromPrivateClipboardFormat(page.RootElement(), &read);
        }
        FUZZ_CHECK(mosaiq::fuzz::BytesBelow(work) - before <= kWorkingSetClipboardFactor * size);

        // The same text pasted from another open lesson holding files of the
        // same names: what comes is at most that lesson's files (each once)
        // beside the text, all inside this lesson's folder, and the other
        // lesson is left as it was.
        const std::string other = fence + "/other";
        std::filesystem::create_directories(other + "/flash/flash");
        {
            CTempFileManager source(nullptr, {}, COrvanDirectoryPath(CAtlString(other.c_str())),
                COrvanFilePath(), COrvanFilePath(), COrvanDirectoryPath());
            source.AddFlashFile(
                COrvanFilePath(CAtlString((mosaiq::fuzz::RunDir() + "/movie.swf").c_str())), token, true);
            source.CopyFileToWorkingSet(COrvanFilePath(CAtlString(picture.c_str())), L"big", token);
            std::filesystem::create_directories(other + "/attachments");
            std::filesystem::copy_file(picture, other + "/attachments/report.pdf");
            const uint64_t sourceBytes = mosaiq::fuzz::BytesBelow(other);
            const uint64_t ours = mosaiq::fuzz::BytesBelow(work);
            TiXmlDocument pasted;
            if (WorkingSetClipboardParse(pasted, clipboard)) {
                CAnnotationArray made;
                set.LoadAnnotationsFromPrivateClipboardFormat(
                    pasted.RootElement(), made, CAtlString(other.c_str()));
            }
            FUZZ_CHECK(
                mosaiq::fuzz::BytesBelow(work) - ours <= sourceBytes + kWorkingSetClipboardFactor * size);
            FUZZ_CHECK(mosaiq::fuzz::BytesBelow(other) == sourceBytes);
        }
        COrvanDirectoryPath flash = folder;
        flash.AddDirectoryToPath(L"flash");
        CAtlArray<COrvanDirectoryPath> made;
        flash.ListSubDirectories(L"*", made, false);
        for (size_t i = 0; i < made.GetCount(); ++i)
            FUZZ_CHECK(folder.ContainsRealPath(made[i]));

        const std::string package = fence + "/package";
        std::filesystem::create_directories(package);
        const COrvanDirectoryPath packageFolder(CAtlString(package.c_str()));
        const COrvanFilePath manifestFile = packageFolder.CreateFilePath(L"imsmanifest.xml");
        mosaiq::fuzz::WriteFile(
            "manifest.xml", reinterpret_cast<const uint8_t*>(manifest.data()), manifest.size());
        std::filesystem::copy_file(mosaiq::fuzz::RunDir() + "/manifest.xml", package + "/imsmanifest.xml");
        CAtlArray<CAtlString> uris;
        set.GetLearningObjectUrisFromImsManifest(manifestFile, uris);
        for (size_t i = 0; i < uris.GetCount(); ++i) {
            FUZZ_CHECK(uris[i].Find(L"file://") == 0);
            COrvanFilePath page(uris[i].Mid(7));
            FUZZ_CHECK(packageFolder.ContainsRealPath(page));
        }
    }
    mosaiq::fuzz::Remove(fence);
    return 0;
}
