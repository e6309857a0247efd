// A lesson theme applied to pages and stored in a lesson folder, and the
// theme design pages the host prepares and fills.

#include "CAnnotationManipulator.h"
#include "CBasicCellProperty.h"
#include "CBoolProp.h"
#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CFontInfoProp.h"
#include "CGalleryThemeHelper.h"
#include "CScrivletTheme.h"
#include "CStringProp.h"
#include "CTableCell.h"
#include "CTableData.h"
#include "CTextHelper.h"
#include "CoAnnotationTable.h"
#include "IDocumentUIState.h"
#include "IGroupListModel.h"
#include "IGroupModel.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"
#include "MakeTestLesson.h"
#include "PageTestSupport.h"
#include "PrivateDirectory.h"
#include "RecordingDocumentParent.h"
#include "RecordingToolManager.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "ScopedToolManager.h"
#include "pagelistmodel.h"

#include <QDir>
#include <boost/make_shared.hpp>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// A page object that keeps the font put on it, standing in for the
// tables of graphs and for pictures.
class ThemeApplyFontBox : public pagestest::Tile {
public:
    explicit ThemeApplyFontBox(ANNOTATION_TYPE type)
        : Tile(type)
    {
    }
    // Attach adopts the new object without an AddRef, so the reference it is created with passes
    // to the returned pointer. The pointer in out holds no reference of its own and is good only
    // while somebody else keeps the object alive.
    static CComPtr<IAnnotation4Base> Make(ANNOTATION_TYPE type, ThemeApplyFontBox** out)
    {
        *out = new ThemeApplyFontBox(type);
        CComPtr<IAnnotation4Base> made;
        made.Attach(static_cast<IAnnotation4Base*>(*out));
        return made;
    }
    // Property 28 stops here and does not reach Tile, so nothing else reacts to the font. The cast
    // is static and unchecked: whoever sends this id must pass a CFontInfoProp. Other ids take the
    // usual way through Tile.
    HRESULT PutProperty(const CAnnProp& property) override
    {
        if (property.m_ID == PROPERTYID(28)) {
            font = static_cast<const CFontInfoProp&>(property).m_Value;
            return S_OK;
        }
        return Tile::PutProperty(property);
    }
    // Stays default-constructed until a font arrives, so an empty face means that none was put on
    // the object. FontReachesTextTablesAndGraphTablesOnly relies on this for the picture.
    CFontInfo font;
};

// Gives each test a lesson of its own with three pages in one group, and builders for fonts, texts
// and theme items. The items are real files written by CGalleryThemeHelper, so a test that loads
// one covers the writer and the reader together.
class ThemeApplyTest : public testing::Test {
protected:
    ThemeApplyTest()
    {
        RegisterTextTableQuestionAnnotations();
        lesson = mosaiq::test::MakeTestLesson(&host);
        // One group of three pages, as a lesson the host shows.
        const boost::shared_ptr<IGroupListModel> groups = lesson->GetGroupListModel();
        const tagGROUPID group = groups->AddGroup(0xFFFFFFFFu);
        for (int i = 0; i < 3; ++i) {
            pages.push_back(AddPage());
            groups->GetGroup(group)->AddPage(pages.back(), 0xFFFFFFFFu);
        }
        groups->RefreshAllGroups();
    }

    // The page joins the page list only and is in no group until the caller adds it to one. The
    // cast is there because AddPage is called on the concrete list class.
    PAGE_ID AddPage()
    {
        return boost::dynamic_pointer_cast<CPageListModel>(lesson->GetPageListModel())->AddPage(0xFFFFFFFFu);
    }

    boost::shared_ptr<IScrivPageModel> Page(const PAGE_ID& id) const
    {
        return lesson->GetPageListModel()->GetPageModel(id);
    }

    // The order matters: the master list hands out the id, and the foreground takes the object by
    // that id. The check is an EXPECT because a gtest ASSERT cannot be used in a function that
    // returns a value.
    static ANNOTATION_ID Add(const boost::shared_ptr<IScrivPageModel>& page, CComPtr<IAnnotation4Base> object)
    {
        const ANNOTATION_ID id = page->AddToMasterList(object, true);
        EXPECT_EQ(S_OK, page->AddToForeground(id, 0xFFFFFFFFu));
        return id;
    }

    // The colour is the same for each font made here, so tests that must see a font change have to
    // differ in face or size.
    static CFontInfo Font(const wchar_t* face, float size)
    {
        CFontInfo font;
        font.m_Face = face;
        font.m_Size = size;
        font.m_Color = 0x0000FF;
        font.ResetValidFields(true);
        return font;
    }

    // CreateTextAnnotation takes a pointer to a font it may write to, hence the local copy. A null
    // font is passed on as null instead of as a default font. With style set, the text gets flag
    // 90, which marks it as the object a theme takes its font from.
    static CComPtr<IAnnotation4Base> Text(const CFontInfo* font, bool style)
    {
        CFontInfo copy = font ? *font : CFontInfo();
        CAtlString text(L"Text");
        CComPtr<IAnnotation4Base> object
            = CTextHelper::CreateTextAnnotation(text, font ? &copy : nullptr, nullptr, 800, 400, true);
        EXPECT_TRUE(object);
        if (object && style)
            object->PutProperty(CBoolProp(PROPERTYID(90), true));
        return object;
    }

    // The result of GetProperty is not looked at, so an object that does not answer shows up as a
    // default font in the comparison of the calling test.
    static CFontInfo FontOf(IAnnotation4Base* object)
    {
        CFontInfoProp font;
        object->GetProperty(&font);
        return font.m_Value;
    }

    // The tests look only at the brush type afterwards, so the two colours can change freely, but
    // the type has to stay LinearGradient.
    static GXBrushConfigure Gradient()
    {
        GXBrushConfigure brush;
        brush.m_BrushType = GXBrushConfigure::LinearGradient;
        brush.m_LinearGradientBrush.m_Color1 = Color(0xFF2040C0u);
        brush.m_LinearGradientBrush.m_Color2 = Color(0xFFC02040u);
        return brush;
    }

    // An item written from a page of its own with the given content.
    COrvanFilePath Item(const wchar_t* name, bool picture, const CFontInfo* font)
    {
        // The scratch page belongs to the lesson under test: it stays in the page list, in no
        // group and not in pages. A test that counts pages or checks display indexes has to allow
        // for one more page per call.
        const PAGE_ID id = AddPage();
        const boost::shared_ptr<IScrivPageModel> page = Page(id);
        page->SetBackgroundBrush(Gradient());
        if (picture)
            Add(page, pagestest::Tile::Make(100, 100, 300, 250));
        // Without a font the page gets no style text, and a theme loaded from the item then has an
        // empty face. EmptyFaceChangesBackgroundAndLayerOnly is built on that.
        if (font)
            Add(page, Text(font, true));
        CGalleryTheme theme;
        theme.m_document = lesson.get();
        theme.m_pageId = id;
        theme.m_themeName = name;
        const COrvanFilePath item = CGalleryThemeHelper::CreateNewGalleryThemeObject(theme);
        EXPECT_FALSE(item.IsEmptyPath());
        written.push_back(item);
        return item;
    }

    // Runs also when an ASSERT has ended the test body early, so the item files do not pile up
    // from one run to the next.
    ~ThemeApplyTest() override
    {
        for (const COrvanFilePath& item : written)
            CFileManipulator::DeleteFile(item);
    }

    pagestest::PictureMakerScope pictures;
    // Must be declared before lesson. The constructor gives its address to MakeTestLesson, and
    // members are destroyed in reverse order, so the host is still there when the fixture lets go
    // of the lesson.
    mosaiq::test::RecordingDocumentParent host;
    boost::shared_ptr<CScrivletDocument> lesson;
    std::vector<PAGE_ID> pages;
    std::vector<COrvanFilePath> written;
};

// Before loading, a theme knows only its id, which serves as its save name too. Path, picture and
// font come from the item. The colour is compared without its top byte, so an alpha value added on
// the way does not matter.
TEST_F(ThemeApplyTest, ConstructionAndAccessors)
{
    const CFontInfo arial = Font(L"Arial", 24);
    CScrivletTheme theme(tagTHEMEID(L"theme3"), lesson.get());
    EXPECT_EQ(CAtlString(L"theme3"), theme.GetThemeID());
    EXPECT_EQ(CAtlString(L"theme3"), theme.GetThemeSaveName());
    EXPECT_TRUE(theme.GetThemeFilePath().IsEmptyPath());
    EXPECT_FALSE(theme.IsThemeBackgroundImage());
    const COrvanFilePath item = Item(L"look", true, &arial);
    theme.LoadThemeFromGalleryObject(item);
    EXPECT_EQ(item.GetFilePathString(), theme.GetThemeFilePath().GetFilePathString());
    EXPECT_TRUE(theme.IsThemeBackgroundImage());
    EXPECT_EQ(CAtlStringA("Arial"), theme.GetFontName());
    EXPECT_EQ(0x0000FFu, theme.GetFontColor() & 0xFFFFFFu);
    EXPECT_EQ(24.0f, theme.GetThemeFont().m_Size);
}

// Page one gets both patterns by hand first, so that the theme without a picture has something to
// clear. Its gradient then shows that the background was applied in the same call.
TEST_F(ThemeApplyTest, ApplyingClearsPatternsOrSharesThePicture)
{
    CScrivletTheme plain(tagTHEMEID(L"theme1"), lesson.get());
    plain.LoadThemeFromGalleryObject(Item(L"plain", false, nullptr));
    CScrivletTheme pictured(tagTHEMEID(L"theme2"), lesson.get());
    pictured.LoadThemeFromGalleryObject(Item(L"pictured", true, nullptr));
    ASSERT_TRUE(pictured.IsThemeBackgroundImage());

    const boost::shared_ptr<IScrivPageModel> one = Page(pages[0]);
    const boost::shared_ptr<IScrivPageModel> two = Page(pages[1]);
    one->SetProtectedNonRepeatingPattern(pagestest::Tile::Make(0, 0, 10, 10));
    one->SetProtectedRepeatingPattern(pagestest::Tile::Make(0, 0, 10, 10));
    EXPECT_EQ(0, plain.UseThemeOnAPage(pages[0]));
    EXPECT_FALSE(one->GetProtectedNonRepeatingPattern());
    EXPECT_FALSE(one->GetProtectedRepeatingPattern());
    EXPECT_EQ(int(GXBrushConfigure::LinearGradient), one->GetBackgroundBrush().GetActiveBrushType());

    EXPECT_EQ(0, pictured.UseThemeOnAPage(pages[0]));
    EXPECT_EQ(0, pictured.UseThemeOnAPage(pages[1]));
    ASSERT_TRUE(one->GetProtectedNonRepeatingPattern());
    // Comparing the raw pointers proves that both pages hold one and the same picture object, not
    // two equal copies. The ASSERT before it is needed, since two null pointers would compare
    // equal as well.
    EXPECT_EQ(one->GetProtectedNonRepeatingPattern().p, two->GetProtectedNonRepeatingPattern().p);
    EXPECT_FALSE(two->GetProtectedRepeatingPattern());
}

// Puts four kinds of object on one page and applies a theme with Courier New 36. The text starts
// as Arial 12, so both face and size have to change for the test to pass.
TEST_F(ThemeApplyTest, FontReachesTextTablesAndGraphTablesOnly)
{
    const CFontInfo theme = Font(L"Courier New", 36);
    CScrivletTheme look(tagTHEMEID(L"theme1"), lesson.get());
    look.LoadThemeFromGalleryObject(Item(L"font", false, &theme));

    const CFontInfo before = Font(L"Arial", 12);
    const boost::shared_ptr<IScrivPageModel> page = Page(pages[0]);
    CComPtr<IAnnotation4Base> text = Text(&before, false);
    Add(page, text);
    CComPtr<IAnnotation4Base> table = CoAnnotationTable::CreateSizedInstance(nullptr, 2, 2);
    Add(page, table);
    ThemeApplyFontBox* graphTable = nullptr;
    Add(page, ThemeApplyFontBox::Make(ANNOTATION_GRAPHTABLE, &graphTable));
    ThemeApplyFontBox* picture = nullptr;
    Add(page, ThemeApplyFontBox::Make(ANNOTATION_RASTERIMAGE, &picture));

    EXPECT_EQ(0, look.UseThemeOnAPage(pages[0]));
    EXPECT_EQ(CAtlString(L"Courier New"), FontOf(text).m_Face);
    EXPECT_EQ(36.0f, FontOf(text).m_Size);
    CTableData* cells = dynamic_cast<CoAnnotationTable*>(table.p)->GetTableData();
    // A table of 2 by 2 has the cells 0 to 3. Each is checked, because a font set on the first
    // cell alone would otherwise go unnoticed.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(CAtlString(L"Courier New"), cells->GetCell(i)->GetProperty()->GetFont().m_Face) << i;
    EXPECT_EQ(CAtlString(L"Courier New"), graphTable->font.m_Face);
    EXPECT_EQ(look.GetThemeFont().m_Size, graphTable->font.m_Size);
    // The graph table is handed a font with all mask bits set, so it takes over the whole font and
    // not single fields of it.
    EXPECT_EQ(FIM_ALL, graphTable->font.m_Mask);
    EXPECT_TRUE(picture->font.m_Face.IsEmpty());
}

// The item has a picture and a gradient but no style text. Applying it must leave the text at
// Arial 12 while the brush and the picture still reach the page, so an empty face skips the font
// step and nothing more.
TEST_F(ThemeApplyTest, EmptyFaceChangesBackgroundAndLayerOnly)
{
    CScrivletTheme look(tagTHEMEID(L"theme1"), lesson.get());
    look.LoadThemeFromGalleryObject(Item(L"noface", true, nullptr));
    const CFontInfo before = Font(L"Arial", 12);
    const boost::shared_ptr<IScrivPageModel> page = Page(pages[0]);
    CComPtr<IAnnotation4Base> text = Text(&before, false);
    Add(page, text);
    look.UseThemeOnAPage(pages[0]);
    EXPECT_EQ(CAtlString(L"Arial"), FontOf(text).m_Face);
    EXPECT_EQ(12.0f, FontOf(text).m_Size);
    EXPECT_TRUE(page->GetProtectedNonRepeatingPattern());
    EXPECT_EQ(int(GXBrushConfigure::LinearGradient), page->GetBackgroundBrush().GetActiveBrushType());
}

TEST_F(ThemeApplyTest, SaveThemeTakesFreeSubFolders)
{
    const COrvanFilePath item = Item(L"saved", true, nullptr);
    CScrivletTheme first(tagTHEMEID(L"theme1"), lesson.get());
    first.LoadThemeFromGalleryObject(item);
    CScrivletTheme second(tagTHEMEID(L"theme2"), lesson.get());
    second.LoadThemeFromGalleryObject(item);
    const COrvanDirectoryPath folder = mosaiq::test::MakeTestLessonFolder();
    EXPECT_EQ(0, first.SaveTheme(folder));
    EXPECT_EQ(0, second.SaveTheme(folder));
    // The third save finds the folder theme1 taken, appends a 1 to the name and writes to theme11.
    // An earlier save is therefore never overwritten, even by the same theme.
    EXPECT_EQ(0, first.SaveTheme(folder));
    QDir dir(QString::fromWCharArray(folder.GetDirectoryPathString().GetString()));
    EXPECT_EQ((QStringList { "theme1", "theme11", "theme2" }),
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_TRUE(QFileInfo(dir.filePath(sub + "/theme.galleryitem")).isFile()) << sub.toStdString();

    // Read back from the lesson folder.
    COrvanDirectoryPath stored = folder;
    stored.AddDirectoryToPath(L"theme2");
    CScrivletTheme reopened(tagTHEMEID(L"theme5"), lesson.get());
    // Takes the folder of the one theme, not the folder above it. The id theme5 plays no part in
    // finding the files. Unlike LoadThemeFromGalleryObject, this way of loading leaves the file
    // path empty, as the last check shows.
    reopened.LoadThemeFromScrivlet(stored);
    EXPECT_TRUE(reopened.IsThemeBackgroundImage());
    EXPECT_TRUE(reopened.GetThemeFilePath().IsEmptyPath());
}

TEST_F(ThemeApplyTest, AddThemePageAfterTheCurrentPage)
{
    const auto tools = boost::make_shared<mosaiq::test::RecordingToolManager>();
    // Tool property 5 supplies the font for the style text of a new theme page, which is why
    // Verdana is expected further down.
    tools->SetToolProperty(5, CFontInfoProp(Font(L"Verdana", 28)));
    mosaiq::test::ScopedToolManager scope(tools);
    host.SetCurrentPageAnswer(pages[2]);
    lesson->GetDocUIState()->SetCurrentPage(pages[2], false, false);

    const PAGE_ID plain = CGalleryThemeHelper::AddThemePage(lesson, false);
    ASSERT_FALSE(plain.IsEmpty());
    // The current page has display index 2, so the new page lands at 3 and becomes current itself.
    // The next page therefore follows this one and gets 4, not 3.
    EXPECT_EQ(3u, lesson->GetPageListModel()->GetPageDisplayIndex(plain));
    EXPECT_EQ(plain, lesson->GetDocUIState()->GetCurrentPage());
    EXPECT_EQ(0u, Page(plain)->GetForegroundAnnotationCount());

    const PAGE_ID styled = CGalleryThemeHelper::AddThemePage(lesson, true);
    EXPECT_EQ(4u, lesson->GetPageListModel()->GetPageDisplayIndex(styled));
    const boost::shared_ptr<IScrivPageModel> page = Page(styled);
    ASSERT_EQ(1u, page->GetForegroundAnnotationCount());
    CComPtr<IAnnotation4Base> style = page->GetForegroundAnnotationByIndex(0);
    EXPECT_EQ(ANNOTATION_TEXT, style->GetAnnotationType());
    RectF bounds;
    style->get_RawPosition(&bounds);
    EXPECT_EQ(150.0f, bounds.X);
    EXPECT_EQ(30.0f, bounds.Y);
    EXPECT_GT(bounds.Width, 0.0f);
    CBoolProp flag(PROPERTYID(90), false);
    style->GetProperty(&flag);
    EXPECT_TRUE(flag.m_Value);
    EXPECT_EQ(CAtlString(L"Verdana"), FontOf(style).m_Face);

    // With two objects already there, the style object goes second.
    CGalleryThemeHelper::AddThemeTextAnnotation(lesson, pages[0], CAtlString(L"Arial"), 0);
    Add(Page(pages[1]), pagestest::Tile::Make(0, 0, 5, 5));
    Add(Page(pages[1]), pagestest::Tile::Make(0, 0, 6, 6));
    CGalleryThemeHelper::AddThemeTextAnnotation(lesson, pages[1], CAtlString(L"Arial"), 0);
    // Three objects are on the page now, with indexes 0 to 2. Finding the text at 1 shows that it
    // was inserted between the tiles; appending would have put it at 2.
    EXPECT_EQ(ANNOTATION_TEXT, Page(pages[1])->GetForegroundAnnotationByIndex(1)->GetAnnotationType());
}

// The source holds a picture, a flash object and a text with a link, and only the picture may be
// copied. The target keeps the text it had at index 0, so the copy lands at index 1.
TEST_F(ThemeApplyTest, CopyPageTakesValidObjectsBackgroundAndPatterns)
{
    const boost::shared_ptr<IScrivPageModel> source = Page(pages[0]);
    source->SetBackgroundBrush(Gradient());
    Add(source, pagestest::Tile::Make(10, 10, 60, 60));
    Add(source, pagestest::Tile::Make(70, 10, 90, 60, ANNOTATION_FLASH));
    CComPtr<IAnnotation4Base> linked = Text(nullptr, false);
    linked->PutProperty(CStringProp(PROPERTYID(9), L"https://orvan.example/"));
    Add(source, linked);
    CComPtr<IAnnotation4Base> corner = pagestest::Tile::Make(0, 0, 20, 20);
    source->SetProtectedNonRepeatingPattern(corner);
    source->SetProtectedRepeatingPattern(pagestest::Tile::Make(0, 0, 30, 30));

    const boost::shared_ptr<IScrivPageModel> target = Page(pages[1]);
    Add(target, pagestest::Tile::Make(1, 1, 2, 2, ANNOTATION_TEXT));
    CGalleryTheme theme;
    theme.m_document = lesson.get();
    theme.m_pageId = pages[1];
    EXPECT_EQ(0, CGalleryThemeHelper::CopyPageInThemePage(pages[0], theme));
    ASSERT_EQ(2u, target->GetForegroundAnnotationCount());
    EXPECT_EQ(ANNOTATION_TEXT, target->GetForegroundAnnotationByIndex(0)->GetAnnotationType());
    EXPECT_EQ(ANNOTATION_RASTERIMAGE, target->GetForegroundAnnotationByIndex(1)->GetAnnotationType());
    // The copied object must be a new one, or editing the design page would change the source page
    // as well. The corner pattern is held to the same rule below.
    EXPECT_NE(source->GetForegroundAnnotationByIndex(0).p, target->GetForegroundAnnotationByIndex(1).p);
    EXPECT_EQ(int(GXBrushConfigure::LinearGradient), target->GetBackgroundBrush().GetActiveBrushType());
    ASSERT_TRUE(target->GetProtectedNonRepeatingPattern());
    EXPECT_NE(corner.p, target->GetProtectedNonRepeatingPattern().p);
    EXPECT_TRUE(target->GetProtectedRepeatingPattern());
    EXPECT_EQ(3u, source->GetForegroundAnnotationCount());
}

// A string in property 12 is enough to make a plain tile count as interactive. Taking the tile off
// the foreground ends that, so the answer follows what the page shows at the time of the call.
TEST_F(ThemeApplyTest, InteractiveObjectOnTheDesignPage)
{
    CGalleryTheme theme;
    theme.m_document = lesson.get();
    theme.m_pageId = pages[0];
    EXPECT_FALSE(CGalleryThemeHelper::ContainsInteractiveAnnotation(theme));
    CComPtr<IAnnotation4Base> sound = pagestest::Tile::Make(0, 0, 5, 5);
    sound->PutProperty(CStringProp(PROPERTYID(12), L"ding.mp3"));
    Add(Page(pages[0]), sound);
    EXPECT_TRUE(CGalleryThemeHelper::ContainsInteractiveAnnotation(theme));
    Page(pages[0])->RemoveFromForeground(sound);
    EXPECT_FALSE(CGalleryThemeHelper::ContainsInteractiveAnnotation(theme));
}

// EditTheme works in the reverse direction of Item: it fills the page and the theme name from the
// package. The picture becomes an ordinary foreground object at index 0, with the style text above
// it at index 1.
TEST_F(ThemeApplyTest, EditThemeFillsTheDesignPage)
{
    const CFontInfo arial = Font(L"Arial", 24);
    const COrvanFilePath item = Item(L"edited", true, &arial);
    CGalleryTheme theme;
    theme.m_document = lesson.get();
    theme.m_pageId = pages[1];
    EXPECT_EQ(0, CGalleryThemeHelper::EditTheme(item, theme));
    EXPECT_EQ(CAtlString(L"edited"), theme.m_themeName);
    const boost::shared_ptr<IScrivPageModel> page = Page(pages[1]);
    EXPECT_EQ(int(GXBrushConfigure::LinearGradient), page->GetBackgroundBrush().GetActiveBrushType());
    ASSERT_EQ(2u, page->GetForegroundAnnotationCount());
    EXPECT_EQ(ANNOTATION_RASTERIMAGE, page->GetForegroundAnnotationByIndex(0)->GetAnnotationType());
    CComPtr<IAnnotation4Base> style = page->GetForegroundAnnotationByIndex(1);
    CBoolProp flag(PROPERTYID(90), false);
    style->GetProperty(&flag);
    EXPECT_TRUE(flag.m_Value);

    // A path that is no theme package leaves the theme and its design page
    // as they were.
    const COrvanDirectoryPath folder = mosaiq::test::MakeTestLessonFolder();
    const COrvanFilePath broken = folder.CreateFilePath(L"broken.galleryitem");
    ASSERT_EQ(S_OK, CFileManipulator::WriteAsciiStringToFile(broken, "no zip", 6));
    // Tries a file that is no zip, a path with no file, and a folder. Each has to be refused
    // before the page is touched, so the two objects and the name of the earlier edit survive all
    // three rounds.
    for (const COrvanFilePath& path : { broken, folder.CreateFilePath(L"missing.galleryitem"),
             COrvanFilePath(folder.GetDirectoryPathString()) }) {
        EXPECT_EQ(E_INVALIDARG, CGalleryThemeHelper::EditTheme(path, theme));
        EXPECT_EQ(2u, page->GetForegroundAnnotationCount());
        EXPECT_EQ(CAtlString(L"edited"), theme.m_themeName);
    }
}

TEST_F(ThemeApplyTest, NoPrivateTemporaryFolderGivesNoItem)
{
    // Read before the temporary folder is redirected, so that the listings before and after the
    // call look into the same real folder.
    const QString temporary = QString::fromWCharArray(
        COrvanDirectoryPath::GetTempDirectoryPath().GetDirectoryPathString().GetString());
    const QStringList before = QDir(temporary).entryList({ "*.galleryitem" }, QDir::Files);
    // A regular file where the temporary folders should be.
    const COrvanDirectoryPath folder = mosaiq::test::MakeTestLessonFolder();
    const COrvanFilePath blocker = folder.CreateFilePath(L"blocker");
    ASSERT_EQ(S_OK, CFileManipulator::WriteAsciiStringToFile(blocker, "x", 1));
    const std::string blocked
        = QString::fromWCharArray(blocker.GetFilePathString().GetString()).toStdString();
    const char* saved = std::getenv("TMPDIR");
    // The value is copied because the setenv below may invalidate the pointer from getenv.
    // Afterwards the pointer serves only to tell whether the variable was set at all.
    const std::string savedValue = saved ? saved : "";
    setenv("TMPDIR", blocked.c_str(), 1);
    SetSystemTemporaryDirectory(blocked);
    CGalleryTheme theme;
    theme.m_document = lesson.get();
    theme.m_pageId = pages[0];
    const COrvanFilePath item = CGalleryThemeHelper::CreateNewGalleryThemeObject(theme);
    // The settings belong to the whole process, so they are put back before the result is checked,
    // and no ASSERT stands between the change and this point that could leave them changed for
    // later tests.
    SetSystemTemporaryDirectory(std::string());
    if (saved)
        setenv("TMPDIR", savedValue.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_TRUE(item.IsEmptyPath());
    EXPECT_EQ(before, QDir(temporary).entryList({ "*.galleryitem" }, QDir::Files));
}

} // namespace
