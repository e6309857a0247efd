// A lesson from outside, given as zip bytes: unpacked into a working folder
// and taken into a working set as an opened lesson is. Every file the working
// set then names lies inside its folder, its pictures decode or not without
// harm, and removing the working set leaves nothing behind.

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "CZipArchive.h"
#include "CZipException.h"
#include "CZipFileHeader.h"
#include "CZipHelper.h"
#include "FuzzSupport.h"
#include "GXBitmap.h"
#include "GXImage.h"
#include "OrvanDrawImageHelper.h"
#include "tempfilemanager.h"

#include <QPixmap>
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

uint64_t WorkingSetZipImportDeclared(const CAtlString& archivePath)
{
    uint64_t declared = 0;
    try {
        CZipArchive archive;
        if (!archive.Open(archivePath.GetString(), CZipArchive::zipOpenReadOnly))
            return 0;
        for (ZIP_INDEX_TYPE i = 0; i < archive.GetCount(); ++i) {
            CZipFileHeader header;
            if (archive.GetFileInfo(header, i))
                declared += header.GetSize();
        }
        archive.Close();
    } catch (const CZipException&) {
        return UINT64_MAX;
    }
    return declared;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WorkingSetZipImportWarmUp();
    const std::string archivePath = mosaiq::fuzz::WriteFile("lesson.zip", data, size);
    const CAtlString archive(archivePath.c_str());
    if (WorkingSetZipImportDeclared(archive) > kWorkingSetZipImportCap)
        return 0;

    const std::string fence = mosaiq::fuzz::FreshDir("lesson");
    const std::string work = fence + "/work";
    std::filesystem::create_directories(work);
    const COrvanDirectoryPath folder(CAtlString(work.c_str()));
    CZipHelper::UnzipToFolder(COrvanFilePath(archive), folder);
    {
        CTempFileManager set(nullptr, {}, folder, COrvanFilePath(), COrvanFilePath(), COrvanDirectoryPath());
        FUZZ_CHECK(set.InitializeFrom95ZipFile() == S_OK);
        set.GetSizeOfWorkingSet();

        // Every file of the media folders by its token.
        for (const wchar_t* media : { L"images", L"sounds", L"videos", L"annotationmetadata", L"learningobjects" }) {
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
            const COrvanFilePath path = set.GetPathNameForToken(CAtlString(L"html/") + pages[i].GetLastDirectoryName());
            if (!path.IsEmptyPath())
                FUZZ_CHECK(folder.ContainsRealPath(path));
        }
        set.FlushFilesIfRequired();
    }
    // The working set took its folder with it, and nothing else was made.
    FUZZ_CHECK(!std::filesystem::exists(work));
    FUZZ_CHECK(std::filesystem::is_empty(fence));
    mosaiq::fuzz::Remove(fence);
    return 0;
}
