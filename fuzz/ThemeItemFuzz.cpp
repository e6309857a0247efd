// A theme gallery item through the theme reader of a lesson: as raw bytes
// (a damaged or foreign package) and as the page of an otherwise well-formed
// theme item. Whatever it holds, the theme's private folder holds the copy
// and goes with the theme, the lesson's staging folder is left as it was,
// and a theme read from it applies to a lesson page.

#include "CDirectoryManipulator.h"
#include "CGalleryItemFileHelper.h"
#include "CGalleryThemeHelper.h"
#include "CScrivletDocument.h"
#include "CScrivletTheme.h"
#include "CZipHelper.h"
#include "FuzzSupport.h"
#include "GXBrushHelper.h"
#include "IPageListModel.h"
#include "ITempFileManager.h"
#include "MakeTestLesson.h"
#include "PathNameFunctions.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "pagelistmodel.h"

#include <QApplication>
#include <string>

namespace {

std::string ThemeItemFuzzPackage(const uint8_t* data, size_t size)
{
    const std::string folder = mosaiq::fuzz::FreshDir("themeitem");
    mosaiq::fuzz::WriteFile("themeitem/page0.svg", data, size);
    const std::string metadata = folder + "/metadata.xml";
    CGalleryItemFileHelper::WriteMetadataXml(COrvanFilePath(CAtlString(metadata.c_str())),
        CAtlString(L"application/x-orvanco-galleryitem;x-orvanco-scrivlet-page=theme"),
        CAtlString(L"\uFEFF"));
    const std::string item = mosaiq::fuzz::RunDir() + "/fuzzed.galleryitem";
    CZipHelper::ZipFolderToFile(
        COrvanDirectoryPath(CAtlString(folder.c_str())), COrvanFilePath(CAtlString(item.c_str())));
    mosaiq::fuzz::Remove(folder);
    return item;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    // Text objects rewrap in edit controls, which are widgets.
    mosaiq::fuzz::EnsureWidgetApplication();
    static const bool registered = [] {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
        return true;
    }();
    (void)registered;
    static const boost::shared_ptr<CScrivletDocument> lesson = mosaiq::test::MakeTestLesson();
    static const PAGE_ID page
        = boost::dynamic_pointer_cast<CPageListModel>(lesson->GetPageListModel())->AddPage(0xFFFFFFFFu);

    const bool wrapped = size > 0 && (data[0] & 1) == 0;
    const std::string item = wrapped ? ThemeItemFuzzPackage(data + 1, size - 1)
                                     : mosaiq::fuzz::WriteFile("fuzzed.galleryitem", data, size);
    const COrvanDirectoryPath staging = lesson->GetTempFileManager()->GetStagingAreaPath();
    const uint64_t stagedBefore = mosaiq::fuzz::BytesBelow(
        std::string(MakeFileSystemStringFromPath(staging.GetDirectoryPathString()).GetString()));
    COrvanDirectoryPath folder;
    {
        CScrivletTheme theme(tagTHEMEID(L"theme1"), lesson.get());
        theme.LoadThemeFromGalleryObject(COrvanFilePath(CAtlString(item.c_str())));
        FUZZ_CHECK(theme.UseThemeOnAPage(page) == 0);
        CGalleryTheme probe;
        probe.m_document = lesson.get();
        CGalleryThemeHelper::LoadThemeFromGalleryItem(COrvanFilePath(CAtlString(item.c_str())), probe);
        folder = probe.m_workingFolder;
        FUZZ_CHECK(!folder.IsEmptyPath() && folder.CreateFilePath(L"theme.galleryitem").FileExists());
    }
    FUZZ_CHECK(!folder.DirectoryExists());
    FUZZ_CHECK(mosaiq::fuzz::BytesBelow(
                   std::string(MakeFileSystemStringFromPath(staging.GetDirectoryPathString()).GetString()))
        == stagedBefore);
    mosaiq::fuzz::Remove(item);
    return 0;
}
