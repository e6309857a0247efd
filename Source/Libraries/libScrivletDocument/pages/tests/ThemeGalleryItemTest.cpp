// Theme items written from a lesson page and read back: the look they
// carry, the objects they leave out, their names and their private folders.

#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CFontInfoProp.h"
#include "CGalleryThemeHelper.h"
#include "CScrivletTheme.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "CZipHelper.h"
#include "GermanProcessLocale.h"
#include "IAnnotation4List.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"
#include "ITempFileManager.h"
#include "MakeTestLesson.h"
#include "PageTestSupport.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "pagelistmodel.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>
#include <string>

namespace {

// The top byte is FF. Tests that compare only the low 24 bits see 0xFF0000, so the top byte cannot
// decide the result.
const uint32_t kThemeTestRed = 0xFFFF0000u;

// Each test runs on a new fixture, so it starts with its own lesson and one added page, first.
// Items made by Write outlive the fixture, which is why tests delete them as their last step.
class ThemeGalleryItemTest : public testing::Test {
protected:
    ThemeGalleryItemTest()
    {
        RegisterTextTableQuestionAnnotations();
        lesson = mosaiq::test::MakeTestLesson();
        first = AddPage();
    }

    // The lesson's page list must be a CPageListModel, because the result of the cast is used
    // directly.
    PAGE_ID AddPage()
    {
        return boost::dynamic_pointer_cast<CPageListModel>(lesson->GetPageListModel())->AddPage(0xFFFFFFFFu);
    }

    boost::shared_ptr<IScrivPageModel> Page(const PAGE_ID& id) const
    {
        return lesson->GetPageListModel()->GetPageModel(id);
    }

    // The master list comes first because it hands out the id that AddToForeground needs. The
    // check is an EXPECT because ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    static ANNOTATION_ID Add(const boost::shared_ptr<IScrivPageModel>& page, CComPtr<IAnnotation4Base> object)
    {
        const ANNOTATION_ID id = page->AddToMasterList(object, true);
        EXPECT_EQ(S_OK, page->AddToForeground(id, 0xFFFFFFFFu));
        return id;
    }

    // Builds a text object that the theme code treats as the carrier of the font and not as page
    // content. What marks it is property 90, not its text or type.
    static CComPtr<IAnnotation4Base> StyleText(float size, uint32_t colour)
    {
        CFontInfo font;
        font.m_Face = L"Arial";
        font.m_Size = size;
        font.m_Color = colour;
        font.ResetValidFields(true);
        CAtlString text(L"Style");
        CComPtr<IAnnotation4Base> object
            = CTextHelper::CreateTextAnnotation(text, &font, nullptr, 800, 400, true);
        // A failed creation is reported here, and the guard below keeps the property call off a
        // null pointer. The caller then receives null.
        EXPECT_TRUE(object);
        if (object)
            object->PutProperty(CBoolProp(PROPERTYID(90), true));
        return object;
    }

    // The two end colours differ only by swapped green and blue bytes, 2040C0 against 20C040, so
    // the round trip has to check each one separately.
    static GXBrushConfigure Gradient()
    {
        GXBrushConfigure brush;
        brush.m_BrushType = GXBrushConfigure::LinearGradient;
        brush.m_LinearGradientBrush.m_Color1 = Color(0xFF2040C0u);
        brush.m_LinearGradientBrush.m_Color2 = Color(0xFF20C040u);
        brush.m_LinearGradientBrush.m_Mode = 1;
        return brush;
    }

    // Writes the first page as an item named name.
    COrvanFilePath Write(const wchar_t* name)
    {
        // The theme object ends with this call but the item file stays, and the caller must delete
        // it. The page is fixed to first, so objects put on other pages do not reach the item.
        CGalleryTheme theme;
        theme.m_document = lesson.get();
        theme.m_pageId = first;
        theme.m_themeName = name;
        return CGalleryThemeHelper::CreateNewGalleryThemeObject(theme);
    }

    // Returns one archive entry as raw bytes, or an empty string when it cannot be unzipped. A
    // search that expects npos therefore also passes on a missing entry, and needs a positive
    // search beside it.
    static std::string Entry(const COrvanFilePath& item, const wchar_t* name)
    {
        void* block = nullptr;
        unsigned long size = 0;
        std::string bytes;
        if (CZipHelper::UnzipToMemory(item, CAtlString(name), &block, &size) && block) {
            // The size is passed along because a PNG holds zero bytes, at which a plain C string
            // copy would stop.
            bytes.assign(static_cast<const char*>(block), size);
            // The block belongs to the caller after a successful unzip, and the string already has
            // its own copy.
            std::free(block);
        }
        return bytes;
    }

    static QString Q(const CAtlString& text) { return QString::fromWCharArray(text.GetString()); }

    // Members are built in this order and destroyed in reverse, so this scope is in place before
    // the lesson exists and until after it is gone.
    pagestest::PictureMakerScope pictures;
    boost::shared_ptr<CScrivletDocument> lesson;
    PAGE_ID first;
};

// Puts one gradient, one picture and one style text on the page, looks into the written archive,
// then loads it into a fresh theme so that nothing can carry over from the writing side.
TEST_F(ThemeGalleryItemTest, RoundTripKeepsGradientPictureAndFont)
{
    const boost::shared_ptr<IScrivPageModel> page = Page(first);
    page->SetBackgroundBrush(Gradient());
    pagestest::Tile* tile = nullptr;
    Add(page, pagestest::Tile::Make(100, 100, 300, 250, ANNOTATION_RASTERIMAGE, &tile));
    CComPtr<IAnnotation4Base> style = StyleText(24, kThemeTestRed);
    Add(page, style);
    // The font is read back from the object itself, and this copy is what the loaded font must
    // equal field for field further down.
    CFontInfoProp written;
    ASSERT_EQ(S_OK, style->GetProperty(&written));

    const COrvanFilePath item = Write(L"round");
    ASSERT_FALSE(item.IsEmptyPath());
    ASSERT_TRUE(item.FileExists());
    EXPECT_EQ(CAtlString(L"round"), item.GetBaseFileName());
    EXPECT_NE(std::string::npos, Entry(item, L"metadata.xml").find("x-orvanco-scrivlet-page=theme"));
    EXPECT_NE(std::string::npos, Entry(item, L"imsmanifest.xml").find("page0.svg"));

    // Writing the item also draws the page for the preview, and the tile keeps a record of each
    // draw.
    EXPECT_FALSE(tile->draws.empty());
    const std::string png = Entry(item, L"preview.png");
    QImage preview;
    ASSERT_TRUE(preview.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.size())));
    EXPECT_EQ(QSize(128, 128), preview.size());

    CGalleryTheme loaded;
    loaded.m_document = lesson.get();
    // A result of 0 does not prove that the item was readable, since unreadable items return 0
    // too. The checks that follow are the real evidence.
    EXPECT_EQ(0, CGalleryThemeHelper::LoadThemeFromGalleryItem(item, loaded));
    EXPECT_EQ(int(GXBrushConfigure::LinearGradient), loaded.m_backgroundBrush.GetActiveBrushType());
    EXPECT_EQ(0xFF2040C0u, loaded.m_backgroundBrush.m_LinearGradientBrush.m_Color1.GetValue());
    EXPECT_EQ(0xFF20C040u, loaded.m_backgroundBrush.m_LinearGradientBrush.m_Color2.GetValue());
    EXPECT_EQ(CAtlString(L"Arial"), loaded.m_fontName);
    // This compares the colour without its top byte, against the constant. The next line compares
    // all 32 bits, against what the style object held.
    EXPECT_EQ(kThemeTestRed & 0xFFFFFFu, loaded.m_fontColor & 0xFFFFFFu);
    EXPECT_EQ(written.m_Value.GetFontColor(), loaded.m_fontColor);
    EXPECT_EQ(24.0f, loaded.m_themeFont.m_Size);
    EXPECT_TRUE(written.m_Value == loaded.m_themeFont);
    EXPECT_EQ(CAtlString(L"round"), loaded.m_themeName);
    // The loaded theme keeps its own copy of the item under a fixed name, whatever the item was
    // called.
    EXPECT_TRUE(loaded.m_workingFolder.CreateFilePath(L"theme.galleryitem").FileExists());

    // The picture holds the locked picture object and no text.
    ASSERT_TRUE(loaded.m_backgroundPicture);
    // The picture may be a list of objects or a single object. MakeList gives null for the second
    // kind, and both branches fill the same vector so that one check serves both.
    CComPtr<IAnnotation4List> parts = CAnnotationManipulator::MakeList(loaded.m_backgroundPicture);
    std::vector<ANNOTATION_TYPE> types;
    if (parts) {
        for (unsigned i = 0; i < parts->GetCount(); ++i)
            if (CComPtr<IAnnotation4Base> part = parts->GetSubAnnotationByIndex(i))
                types.push_back(part->GetAnnotationType());
    } else {
        types.push_back(loaded.m_backgroundPicture->GetAnnotationType());
    }
    // Comparing the whole vector also catches extras: a style text that slipped into the picture
    // would appear as a second entry.
    EXPECT_EQ(std::vector<ANNOTATION_TYPE> { ANNOTATION_RASTERIMAGE }, types);
    CFileManipulator::DeleteFile(item);
}

// Runs the write and the load under a locale whose decimal sign is a comma, where careless number
// formatting would turn 100.5 into 100,5.
TEST_F(ThemeGalleryItemTest, DecimalCommaLocaleKeepsTheLook)
{
    // Declared first so that it is still in force for every later step and is undone last.
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    // The locale has to be installed on the machine. Without it the test would prove nothing, so
    // it is skipped and does not fail.
    if (!german.available())
        GTEST_SKIP() << "no decimal-comma locale";
    const boost::shared_ptr<IScrivPageModel> page = Page(first);
    page->SetBackgroundBrush(Gradient());
    // The fractions matter, because whole coordinates might be written without any decimal sign.
    // Halves and quarters are also exact in binary, so rounding plays no part.
    Add(page, pagestest::Tile::Make(100.5f, 100.25f, 300.75f, 250.5f));
    Add(page, StyleText(24, kThemeTestRed));
    const COrvanFilePath item = Write(L"comma");
    ASSERT_FALSE(item.IsEmptyPath());
    CGalleryTheme loaded;
    loaded.m_document = lesson.get();
    CGalleryThemeHelper::LoadThemeFromGalleryItem(item, loaded);
    EXPECT_EQ(int(GXBrushConfigure::LinearGradient), loaded.m_backgroundBrush.GetActiveBrushType());
    EXPECT_EQ(24.0f, loaded.m_themeFont.m_Size);
    EXPECT_EQ(CAtlString(L"Arial"), loaded.m_fontName);
    EXPECT_TRUE(loaded.m_backgroundPicture);
    // Numbers in the page go out with a decimal point.
    const std::string svg = Entry(item, L"page0.svg");
    // The left edge 100.5 is written with two decimals, giving 100.50. This match also shows that
    // the entry was really read, which the npos check below relies on.
    EXPECT_NE(std::string::npos, svg.find("x=\"100.50\"")) << svg.substr(0, 2000);
    EXPECT_EQ(std::string::npos, svg.find("100,5"));
    CFileManipulator::DeleteFile(item);
}

// Four objects must be dropped, two because of their type and two because of a property, while one
// plain picture stays.
TEST_F(ThemeGalleryItemTest, InteractiveObjectsAreLeftOut)
{
    const boost::shared_ptr<IScrivPageModel> page = Page(first);
    std::vector<pagestest::Tile*> tiles(4);
    Add(page, pagestest::Tile::Make(10, 10, 50, 50, ANNOTATION_FLASH, &tiles[0]));
    Add(page, pagestest::Tile::Make(60, 10, 90, 50, ANNOTATION_VIDEO, &tiles[1]));
    // This object and the linked one have the same type as the kept picture, so only the property
    // set on them can be the reason for leaving them out.
    CComPtr<IAnnotation4Base> sound
        = pagestest::Tile::Make(10, 60, 50, 90, ANNOTATION_RASTERIMAGE, &tiles[2]);
    ASSERT_EQ(S_OK, sound->PutProperty(CStringProp(PROPERTYID(12), L"sound.mp3")));
    Add(page, sound);
    CComPtr<IAnnotation4Base> linked
        = pagestest::Tile::Make(60, 60, 90, 90, ANNOTATION_RASTERIMAGE, &tiles[3]);
    ASSERT_EQ(S_OK, linked->PutProperty(CStringProp(PROPERTYID(9), L"https://orvan.example/")));
    Add(page, linked);
    pagestest::Tile* kept = nullptr;
    Add(page, pagestest::Tile::Make(200, 200, 260, 260, ANNOTATION_RASTERIMAGE, &kept));
    CGalleryTheme theme;
    theme.m_document = lesson.get();
    theme.m_pageId = first;
    EXPECT_TRUE(CGalleryThemeHelper::ContainsInteractiveAnnotation(theme));

    const COrvanFilePath item = Write(L"media");
    ASSERT_FALSE(item.IsEmptyPath());
    // Writing changes the lesson's own page, not a copy: of five objects one is left. That is why
    // the same query that was true before the write is false after it.
    EXPECT_EQ(1u, page->GetForegroundAnnotationCount());
    EXPECT_FALSE(CGalleryThemeHelper::ContainsInteractiveAnnotation(theme));
    for (pagestest::Tile* tile : tiles) {
        // The dropped objects are neither saved into the item nor drawn into the preview, so they
        // must be gone before both steps.
        EXPECT_EQ(0, tile->saves);
        EXPECT_TRUE(tile->draws.empty());
    }
    EXPECT_EQ(1, kept->saves);
    EXPECT_FALSE(kept->draws.empty());
    const std::string svg = Entry(item, L"page0.svg");
    EXPECT_EQ(1u, QString::fromStdString(svg).count(QStringLiteral("<image")));
    CFileManipulator::DeleteFile(item);
}

// Both tiles are text objects, so the flag in property 90 is all that tells them apart. The
// preview function is called directly, without writing an item.
TEST_F(ThemeGalleryItemTest, PreviewLeavesOutTheStyleObject)
{
    const boost::shared_ptr<IScrivPageModel> page = Page(first);
    pagestest::Tile* style = nullptr;
    pagestest::Tile* text = nullptr;
    CComPtr<IAnnotation4Base> flagged = pagestest::Tile::Make(0, 0, 400, 100, ANNOTATION_TEXT, &style);
    ASSERT_EQ(S_OK, flagged->PutProperty(CBoolProp(PROPERTYID(90), true)));
    Add(page, flagged);
    Add(page, pagestest::Tile::Make(0, 200, 400, 300, ANNOTATION_TEXT, &text));
    CGalleryTheme theme;
    theme.m_document = lesson.get();
    theme.m_pageId = first;
    const COrvanDirectoryPath folder = mosaiq::test::MakeTestLessonFolder();
    const COrvanFilePath file = folder.CreateFilePath(L"preview.png");
    CreatePreviewImage(file, theme);
    EXPECT_TRUE(style->draws.empty());
    // This has to be an ASSERT because the next line indexes the first draw.
    ASSERT_EQ(1u, text->draws.size());
    EXPECT_EQ(1.0f, text->draws[0].scale);
    EXPECT_EQ(QSize(128, 128), QImage(Q(file.GetFilePathString())).size());
}

// The raster type passes without a property and fails with 12 or 9, so type and property each can
// rule an object out.
TEST_F(ThemeGalleryItemTest, ValidityOnAThemeBackground)
{
    struct Case {
        ANNOTATION_TYPE type;
        int property;
        bool valid;
    };
    const Case cases[] = {
        { ANNOTATION_RASTERIMAGE, 0, true },
        { ANNOTATION_TEXT, 0, true },
        { ANNOTATION_FLASH, 0, false },
        { ANNOTATION_VIDEO, 0, false },
        { ANNOTATION_RASTERIMAGE, 12, false },
        { ANNOTATION_RASTERIMAGE, 9, false },
    };
    for (const Case& c : cases) {
        CComPtr<IAnnotation4Base> object = pagestest::Tile::Make(0, 0, 10, 10, c.type);
        // Property 0 in the table means that none is set.
        if (c.property)
            object->PutProperty(CStringProp(PROPERTYID(c.property), L"https://orvan.example/a.mp3"));
        EXPECT_EQ(c.valid, IsAnnotationValidForThemeBackground(object)) << c.type << " " << c.property;
    }
    EXPECT_FALSE(IsAnnotationValidForThemeBackground(nullptr));
}

// The file name is a cleaned form of the theme name, while the theme keeps the name as given. For
// example a/b:c gives a file starting with abc and the record a/b:c. Only the empty name is
// replaced in both places, by Custom.
TEST_F(ThemeGalleryItemTest, NamesBecomeSafeFileNames)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* file;
        const wchar_t* record;
    };
    const Case cases[] = {
        { L"", L"Custom", L"Custom" },
        { L"a/b:c", L"abc", L"a/b:c" },
        { L"..", L"Custom", L".." },
        { L".", L"Custom", L"." },
        { L"x\ny\t", L"xy", L"x\ny\t" },
    };
    for (const Case& c : cases) {
        CGalleryTheme theme;
        theme.m_document = lesson.get();
        theme.m_pageId = first;
        theme.m_themeName = c.name;
        const COrvanFilePath item = CGalleryThemeHelper::CreateNewGalleryThemeObject(theme);
        ASSERT_FALSE(item.IsEmptyPath()) << Q(c.name).toStdString();
        EXPECT_TRUE(item.FileExists());
        // The item must lie directly in the temp directory, so a name such as .. or one with a
        // slash cannot move it elsewhere.
        EXPECT_EQ(COrvanDirectoryPath::GetTempDirectoryPath().GetDirectoryPathString(),
            item.GetDirectoryPath().GetDirectoryPathString());
        EXPECT_EQ(CAtlString(L".galleryitem"), item.GetFileExtension());
        // Only the start is compared, because a file of that name may already exist in the shared
        // temp directory and the item then takes a variant.
        EXPECT_TRUE(Q(item.GetBaseFileName()).startsWith(Q(c.file)))
            << Q(item.GetBaseFileName()).toStdString();
        EXPECT_EQ(CAtlString(c.record), theme.m_themeName);
        // A second item of the same name takes a free variant.
        const COrvanFilePath again = CGalleryThemeHelper::CreateNewGalleryThemeObject(theme);
        // The first item must still be on disk at this point, or there would be no clash to avoid.
        // Both are deleted only after the checks, which frees the name for the next case; three of
        // the cases share Custom.
        EXPECT_NE(item.GetFilePathString(), again.GetFilePathString());
        EXPECT_TRUE(item.FileExists());
        CFileManipulator::DeleteFile(item);
        CFileManipulator::DeleteFile(again);
    }
}

// Covers three kinds of bad item: a file that is no archive, an archive without a page, and a path
// where no file exists. Loading still succeeds and leaves the theme usable.
TEST_F(ThemeGalleryItemTest, BadItemsGiveTheLookOfAnEmptyPage)
{
    const COrvanDirectoryPath folder = mosaiq::test::MakeTestLessonFolder();
    const COrvanFilePath notZip = folder.CreateFilePath(L"plain.galleryitem");
    ASSERT_EQ(S_OK, CFileManipulator::WriteAsciiStringToFile(notZip, "no zip", 6));
    const COrvanDirectoryPath content = folder;
    COrvanDirectoryPath inner = folder;
    inner.AddDirectoryToPath(L"inner");
    ASSERT_TRUE(CDirectoryManipulator::CreateDirectory(inner));
    ASSERT_EQ(
        S_OK, CFileManipulator::WriteAsciiStringToFile(inner.CreateFilePath(L"metadata.xml"), "<a/>", 4));
    const COrvanFilePath noPage = folder.CreateFilePath(L"nopage.galleryitem");
    // The archive is placed beside the inner folder, not in it, so it does not become part of what
    // is being zipped.
    ASSERT_TRUE(CZipHelper::ZipFolderToFile(inner, noPage));

    // The expected brush type is taken from an untouched new page, so the test holds whatever the
    // default background is.
    const int emptyLook = Page(AddPage())->GetBackgroundBrush().GetActiveBrushType();
    for (const COrvanFilePath& item : { notZip, noPage, folder.CreateFilePath(L"missing.galleryitem") }) {
        CGalleryTheme theme;
        theme.m_document = lesson.get();
        EXPECT_EQ(0, CGalleryThemeHelper::LoadThemeFromGalleryItem(item, theme));
        // With no readable theme data, the name comes from the file name, for example nopage for
        // nopage.galleryitem. This holds even for the missing file.
        EXPECT_EQ(item.GetBaseFileName(), theme.m_themeName);
        // The private folder is made even when there is nothing to load into it.
        EXPECT_FALSE(theme.m_workingFolder.IsEmptyPath());
        EXPECT_TRUE(theme.m_workingFolder.DirectoryExists());
        EXPECT_FALSE(theme.m_backgroundPicture);
        EXPECT_TRUE(theme.m_fontName.IsEmpty());
        EXPECT_EQ(0u, theme.m_themeFont.m_Mask);
        EXPECT_EQ(emptyLook, theme.m_backgroundBrush.GetActiveBrushType());
    }
}

// The page holds nothing but the style object, so any picture after loading would mean that this
// object had been taken for content.
TEST_F(ThemeGalleryItemTest, StyleObjectWithoutFontGivesNoFont)
{
    const boost::shared_ptr<IScrivPageModel> page = Page(first);
    // A style flag on a text object whose font was never set.
    CAtlString text(L"Style");
    CComPtr<IAnnotation4Base> style
        = CTextHelper::CreateTextAnnotation(text, nullptr, nullptr, 800, 400, true);
    ASSERT_TRUE(style);
    style->PutProperty(CBoolProp(PROPERTYID(90), true));
    Add(page, style);
    const COrvanFilePath item = Write(L"plainstyle");
    ASSERT_FALSE(item.IsEmptyPath());
    CGalleryTheme loaded;
    loaded.m_document = lesson.get();
    CGalleryThemeHelper::LoadThemeFromGalleryItem(item, loaded);
    // The object is taken as the style object and left out of the picture.
    EXPECT_FALSE(loaded.m_backgroundPicture);
    CFileManipulator::DeleteFile(item);
}

// Loads one item into themes of two lessons and destroys one theme, to show that neither depends
// on the other's files.
TEST_F(ThemeGalleryItemTest, TwoLessonsKeepTheirOwnCopies)
{
    const COrvanFilePath item = Write(L"shared");
    ASSERT_FALSE(item.IsEmptyPath());
    const boost::shared_ptr<CScrivletDocument> other = mosaiq::test::MakeTestLesson();
    // Held by pointer so that it can be destroyed in the middle of the test while the second theme
    // lives on.
    std::unique_ptr<CGalleryTheme> one(new CGalleryTheme);
    one->m_document = lesson.get();
    CGalleryTheme two;
    two.m_document = other.get();
    CGalleryThemeHelper::LoadThemeFromGalleryItem(item, *one);
    CGalleryThemeHelper::LoadThemeFromGalleryItem(item, two);
    // The path is copied out first, because the theme that holds it is gone after the reset.
    const COrvanDirectoryPath oneFolder = one->m_workingFolder;
    ASSERT_FALSE(oneFolder.IsEmptyPath());
    ASSERT_FALSE(two.m_workingFolder.IsEmptyPath());
    EXPECT_NE(oneFolder.GetDirectoryPathString(), two.m_workingFolder.GetDirectoryPathString());
    one.reset();
    // A theme removes its working folder when it is destroyed, so paths taken from it must not be
    // used beyond its life.
    EXPECT_FALSE(oneFolder.DirectoryExists());
    EXPECT_TRUE(two.m_workingFolder.CreateFilePath(L"theme.galleryitem").FileExists());
    CFileManipulator::DeleteFile(item);
}

// Reading pages from an item shares the lesson's temp file manager with other imports, so it must
// not clear the staging area as a whole.
TEST_F(ThemeGalleryItemTest, StagedFileOfAnotherImportSurvivesALoad)
{
    const COrvanFilePath item = Write(L"staged");
    ASSERT_FALSE(item.IsEmptyPath());
    const COrvanDirectoryPath staging = lesson->GetTempFileManager()->GetStagingAreaPath();
    ASSERT_TRUE(CDirectoryManipulator::CreateDirectory(staging));
    // Stands for a file that another import has put down and not yet picked up.
    const COrvanFilePath waiting = staging.CreateFilePath(L"download.png");
    ASSERT_EQ(S_OK, CFileManipulator::WriteAsciiStringToFile(waiting, "png", 3));
    CAtlArray<boost::shared_ptr<CTemplateInfo>> pages;
    EXPECT_EQ(0, GetPagesFromGalleryItem(lesson->GetTempFileManager(), item, pages));
    EXPECT_EQ(1u, pages.GetCount());
    EXPECT_TRUE(waiting.FileExists());
    CAtlArray<COrvanFilePath> left;
    staging.FindFilesInDirectory(L"*", left);
    // The count covers both directions: the waiting file was not removed, and the load left no
    // files of its own beside it.
    EXPECT_EQ(1u, left.GetCount());
    CFileManipulator::DeleteFile(item);
}

} // namespace
