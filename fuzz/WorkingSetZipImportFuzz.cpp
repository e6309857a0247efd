// A lesson from outside, given as zip bytes: unpacked into the working folder
// of a working set and taken in as an opened lesson is. The unpacking writes
// no more than a small multiple of the input (overlapping entries are
// refused whole), every file the working set then names lies inside its
// folder, its pictures decode or not without harm, and removing the working
// set leaves nothing behind. The input is then imported as another lesson:
// every page it gives is named by a plain file name or by none.

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "CZipHelper.h"
#include "FuzzSupport.h"
#include "GXBitmap.h"
#include "GXImage.h"
#include "OrvanDrawImageHelper.h"
#include "PathNameFunctions.h"
#include "tempfilemanager.h"
#include "xmlpage.h"

#include <QPixmap>
#include <algorithm>
#include <filesystem>

namespace {

// The GUI application and the drawing of a first thumbnail set up Qt's and
// fontconfig's process-wide caches; done before the first input, so that
// they are not taken for leaks of one.
void WorkingSetZipImportWarmUp()
{
    static const bool done = [] {
        mosaiq::fuzz::EnsureGuiApplication();
        const boost::shared_ptr<GXImage> picture(new GXImage(QPixmap(4, 4)));
        OrvanDrawImageHelper::ScaleImage(80, 60, picture);
        return true;
    }();
    (void)done;
}

constexpr uint64_t kWorkingSetZipImportCap = 4u << 20;
// What the unpacking may write per byte of input.
constexpr uint64_t kWorkingSetZipImportFactor = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WorkingSetZipImportWarmUp();
    const std::string archivePath = mosaiq::fuzz::WriteFile("lesson.zip", data, size);
    const CAtlString archive(archivePath.c_str());

    const std::string fence = mosaiq::fuzz::FreshDir("lesson");
    const std::string work = fence + "/work";
    const COrvanDirectoryPath folder(CAtlString(work.c_str()));
    {
        // As a document opens a lesson: its working set holds the folder
        // before the lesson is unpacked into it.
        CTempFileManager set(nullptr, {}, folder, COrvanFilePath(), COrvanFilePath(), COrvanDirectoryPath());
        FUZZ_CHECK(set.GetWorkingFolderState() == CWorkingFolderLock::Held);
        const uint64_t before = mosaiq::fuzz::BytesBelow(work);
        const uint64_t cap = std::min<uint64_t>(kWorkingSetZipImportCap, kWorkingSetZipImportFactor * size);
        CZipHelper::UnzipToFolder(COrvanFilePath(archive), folder, CZipHelper::UnpackLimits { cap, 4096 });
        FUZZ_CHECK(mosaiq::fuzz::BytesBelow(work) - before <= cap);
        FUZZ_CHECK(set.InitializeFrom95ZipFile() == S_OK);
        set.GetSizeOfWorkingSet();

        // Every file of the media folders by its token.
        for (const wchar_t* media :
            { L"images", L"sounds", L"videos", L"annotationmetadata", L"learningobjects" }) {
            COrvanDirectoryPath mediaFolder = folder;
            mediaFolder.AddDirectoryToPath(media);
            CAtlArray<COrvanFilePath> files;
            mediaFolder.FindFilesInDirectory(L"*", files);
            for (size_t i = 0; i < files.GetCount(); ++i) {
                const CAtlString token = CAtlString(media) + L"/" + files[i].GetFileName();
                const COrvanFilePath path = set.GetPathNameForToken(token);
                if (!path.IsEmptyPath())
                    FUZZ_CHECK(folder.ContainsRealPath(path));
                set.GetImage(token);
                set.GetThumbnail(token);
                _GUID dimension {};
                const unsigned frames = set.GetNumberOfFrames(token, &dimension);
                for (unsigned frame = 1; frame < frames && frame < 4; ++frame)
                    set.GetFrameDelay(token, long(frame));
            }
        }
        COrvanDirectoryPath html = folder;
        html.AddDirectoryToPath(L"html");
        CAtlArray<COrvanDirectoryPath> pages;
        html.ListSubDirectories(L"*", pages, false);
        for (size_t i = 0; i < pages.GetCount(); ++i) {
            const COrvanFilePath path
                = set.GetPathNameForToken(CAtlString(L"html/") + pages[i].GetLastDirectoryName());
            if (!path.IsEmptyPath())
                FUZZ_CHECK(folder.ContainsRealPath(path));
        }
        set.FlushFilesIfRequired();

        CAtlArray<boost::shared_ptr<CTemplateInfo>> imported;
        CAtlArray<CAtlString> groupNames;
        CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>> groupPages;
        set.LoadPagesFromScrivletFile(COrvanFilePath(archive), imported, groupNames, groupPages, false);
        for (size_t i = 0; i < imported.GetCount(); ++i) {
            FUZZ_CHECK(imported[i]);
            FUZZ_CHECK(
                imported[i]->m_strSourceName.IsEmpty() || IsPlainFileName(imported[i]->m_strSourceName));
        }
    }
    // The working set took its folder with it, and nothing else was made.
    FUZZ_CHECK(!std::filesystem::exists(work));
    FUZZ_CHECK(std::filesystem::is_empty(fence));
    mosaiq::fuzz::Remove(fence);
    return 0;
}
