// The themes of a lesson: applied to a page, a group or the whole lesson
// from a gallery item, passed on to new pages and groups, taken off, undone
// and redone from the recorded page states, saved and restored at open.

#include "CBoolProp.h"
#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CFontInfoProp.h"
#include "CGalleryThemeHelper.h"
#include "CLongProp.h"
#include "CScrivletTheme.h"
#include "CScrivletThemeController.h"
#include "CTextHelper.h"
#include "CUndoRedoThemeInfo.h"
#include "CZipHelper.h"
#include "GermanProcessLocale.h"
#include "IDocumentUIState.h"
#include "IGroupListController.h"
#include "IPageListController.h"
#include "IScrivPageModel.h"
#include "MakeTestLesson.h"
#include "PageListTestLesson.h"
#include "PageTestSupport.h"
#include "RecordingToolManager.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "ScopedToolManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

using pagelisttest::Text;

constexpr ListenerPriority::PriorityValue kThemeLogPriority = ListenerPriority::PRIORITY_DEFAULT;

// The theme events of a lesson as lines, with a copy of each change record
// as the undo manager takes it.
class ThemeEventLog {
public:
    // The listeners capture this and the notifier is kept by reference. The log must therefore
    // stay at its address and be destroyed before the notifier is.
    explicit ThemeEventLog(CScrivletNotifier& hub)
        : m_hub(hub)
    {
        m_applied = hub.ScrivletThemeApplied.addEventListener(
            [this](CUndoRedoThemeInfo& info) {
                // The controller passes its own record, which it rewrites with later commands. The
                // copy keeps the state at the time of this event, and tests hand it back to the
                // undo and redo calls.
                applied.push_back(info);
                lines.push_back("applied " + Describe(info));
            },
            kThemeLogPriority);
        m_deleted = hub.ScrivletThemeDeleted.addEventListener(
            [this](CUndoRedoThemeInfo& info) {
                deleted.push_back(info);
                lines.push_back("deleted " + Describe(info));
            },
            kThemeLogPriority);
        m_area = hub.PageAreaChanged.addEventListener(
            [this](PAGE_ID page, tagRECT area) {
                lines.push_back("area " + Text(page) + " " + std::to_string(area.left) + " "
                    + std::to_string(area.top) + " " + std::to_string(area.right) + " "
                    + std::to_string(area.bottom));
            },
            kThemeLogPriority);
        // The thumbnails the undo manager asks for when it closes a command
        // are its own bookkeeping, not the controller's.
        m_thumbnail = hub.PageThumbnailInvalidated.addEventListener(
            [this](PAGE_ID page) {
                // A thumbnail line that is dropped leaves "finish" as the last line, so a whole
                // run of requests after a command is dropped, up to the next event that is logged.
                // Requests that come before the command are kept.
                if (lines.empty() || lines.back() != "finish")
                    lines.push_back("thumbnail " + Text(page));
            },
            kThemeLogPriority);
        m_started = hub.CommandStarted.addEventListener(
            [this](tagUNDOREDOTYPE type) { lines.push_back("start " + std::to_string(int(type))); },
            kThemeLogPriority);
        m_finishing = hub.CommandFinishing.addEventListener(
            [this]() { lines.push_back("finish"); }, kThemeLogPriority);
    }
    // Each listener must go, since one left behind would write into a destroyed log at the next
    // event.
    ~ThemeEventLog()
    {
        m_hub.ScrivletThemeApplied.removeEventListener(m_applied);
        m_hub.ScrivletThemeDeleted.removeEventListener(m_deleted);
        m_hub.PageAreaChanged.removeEventListener(m_area);
        m_hub.PageThumbnailInvalidated.removeEventListener(m_thumbnail);
        m_hub.CommandStarted.removeEventListener(m_started);
        m_hub.CommandFinishing.removeEventListener(m_finishing);
    }
    // A copy would remove the same listeners a second time in its destructor, while they would go
    // on writing to the first log.
    ThemeEventLog(const ThemeEventLog&) = delete;
    ThemeEventLog& operator=(const ThemeEventLog&) = delete;

    // "theme0 page1.svg,page2.svg": the theme and the recorded pages, sorted.
    static std::string Describe(const CUndoRedoThemeInfo& info)
    {
        // The map gives its keys in no fixed order, so they are sorted to make the lines
        // comparable. A record without pages ends in the blank after the theme id, as in "applied
        // theme0 ", which the scope test expects.
        std::vector<std::string> pages;
        for (POSITION at = info.m_pages.GetStartPosition(); at;)
            pages.push_back(Text(info.m_pages.GetNextKey(at)));
        std::sort(pages.begin(), pages.end());
        std::string text = Text(info.m_theme) + " ";
        for (size_t i = 0; i < pages.size(); ++i)
            text += (i ? "," : "") + pages[i];
        return text;
    }
    void Clear()
    {
        lines.clear();
        applied.clear();
        deleted.clear();
    }

    std::vector<std::string> lines;
    std::vector<CUndoRedoThemeInfo> applied;
    std::vector<CUndoRedoThemeInfo> deleted;

private:
    CScrivletNotifier& m_hub;
    int m_applied, m_deleted, m_area, m_thumbnail, m_started, m_finishing;
};

// Two theme looks told apart by their brush: "warm" a solid orange fill and
// Courier New, "cool" a gradient, a picture and Verdana.
constexpr uint32_t kWarmFill = 0xFFC04020u;
// The ink colours have no alpha byte, so tests mask a font colour with 0xFFFFFF before comparing.
// The fill above has one, 0xFF, and Look compares it whole.
constexpr uint32_t kWarmInk = 0x0000FFu;
constexpr uint32_t kCoolInk = 0x00FF00u;

// Holds a lesson with two groups: pages 0 to 2 in the first, 3 and 4 in the second. Helpers reach
// the lesson through "at", so one set of them serves the fixture's lesson and any other a test
// builds. State is compared as short text, made by Look, Manifest and the event log.
class ThemeControllerTest : public testing::Test {
protected:
    ThemeControllerTest()
    {
        RegisterTextTableQuestionAnnotations();
        lesson.Build({ 3, 2 });
        // Taken before any theme is applied. Page 0 stands for all untouched pages here, as the
        // pages of a fresh lesson look alike.
        pristine = Look(0);
    }
    ~ThemeControllerTest() override
    {
        for (const COrvanFilePath& item : written)
            CFileManipulator::DeleteFile(item);
    }

    // The helpers below work on the lesson "at" points to: the fixture's,
    // or one a test opens again.
    IScrivletThemeController& Themes() { return *at->document->GetThemeController(); }
    CScrivletThemeController& Controller()
    {
        return *boost::dynamic_pointer_cast<CScrivletThemeController>(at->document->GetThemeController());
    }
    boost::shared_ptr<IScrivPageModel> Page(size_t i) { return Page(at->pages.at(i)); }
    boost::shared_ptr<IScrivPageModel> Page(const PAGE_ID& id)
    {
        return at->document->GetPageListModel()->GetPageModel(id);
    }
    void MakeCurrent(size_t i)
    {
        at->document->GetDocUIState()->SetCurrentPage(at->pages.at(i), false, false);
    }
    std::string GroupTheme(size_t i)
    {
        return Text(at->GroupList().GetGroup(at->groups.at(i))->GetGroupTheme());
    }
    // The theme of the whole lesson is stored as the theme of the group that GetAllGroups returns,
    // apart from the themes of the single groups. A lesson-wide theme therefore has to show up in
    // both places.
    std::string LessonTheme() { return Text(at->GroupList().GetAllGroups()->GetGroupTheme()); }

    // What a page shows: its theme, its fill and which patterns it has.
    std::string Look(size_t i) { return Look(Page(i)); }
    // A warm fill has to match in type and exact colour, while any linear gradient counts as cool.
    // Anything else becomes "fill" and the type number, so a solid white page reads "|fill0|--"
    // and a page with the cool theme "theme0|cool|N-".
    static std::string Look(const boost::shared_ptr<IScrivPageModel>& page)
    {
        const GXBrushConfigure& brush = page->GetBackgroundBrush();
        std::string fill;
        if (brush.GetActiveBrushType() == GXBrushConfigure::Solid
            && brush.m_SolidBrush.m_Color.GetValue() == kWarmFill)
            fill = "warm";
        else if (brush.GetActiveBrushType() == GXBrushConfigure::LinearGradient)
            fill = "cool";
        else
            fill = "fill" + std::to_string(brush.GetActiveBrushType());
        return Text(page->GetThemeID()) + "|" + fill + "|"
            + (page->GetProtectedNonRepeatingPattern() ? "N" : "-")
            + (page->GetProtectedRepeatingPattern() ? "R" : "-");
    }

    static CFontInfo Font(const wchar_t* face, float size, uint32_t colour)
    {
        CFontInfo font;
        font.m_Face = face;
        font.m_Size = size;
        font.m_Color = colour;
        font.ResetValidFields(true);
        return font;
    }
    // The font is copied because CreateTextAnnotation wants a pointer it may write to. With style
    // set, flag 90 marks the text as the one that gives a theme its font.
    static CComPtr<IAnnotation4Base> MakeText(const CFontInfo& font, bool style = false)
    {
        CFontInfo copy = font;
        CAtlString text(L"Text");
        CComPtr<IAnnotation4Base> object
            = CTextHelper::CreateTextAnnotation(text, &copy, nullptr, 800, 400, true);
        EXPECT_TRUE(object);
        if (object && style)
            object->PutProperty(CBoolProp(PROPERTYID(90), true));
        return object;
    }
    // The inner call runs first and yields the id that the foreground needs. Tests keep the
    // returned pointer, so they can read the font later even after the object has left the page.
    static CComPtr<IAnnotation4Base> AddText(
        const boost::shared_ptr<IScrivPageModel>& page, const CFontInfo& font)
    {
        CComPtr<IAnnotation4Base> object = MakeText(font);
        EXPECT_EQ(S_OK, page->AddToForeground(page->AddToMasterList(object, true), 0xFFFFFFFFu));
        return object;
    }
    static CFontInfo FontOf(IAnnotation4Base* object)
    {
        CFontInfoProp font;
        object->GetProperty(&font);
        return font.m_Value;
    }

    // A theme item written from a page of a lesson of its own.
    COrvanFilePath Item(bool cool)
    {
        // The item pages go into a separate lesson, made at the first call and then kept. Pages,
        // ids and events of the lesson under test stay untouched by building an item.
        if (!scratch)
            scratch = mosaiq::test::MakeTestLesson();
        CPageListModel& list = *boost::dynamic_pointer_cast<CPageListModel>(scratch->GetPageListModel());
        const PAGE_ID id = list.AddPage(0xFFFFFFFFu);
        const boost::shared_ptr<IScrivPageModel> page = list.GetPageModel(id);
        GXBrushConfigure brush;
        if (cool) {
            brush.m_BrushType = GXBrushConfigure::LinearGradient;
            brush.m_LinearGradientBrush.m_Color1 = Color(0xFF2040C0u);
            brush.m_LinearGradientBrush.m_Color2 = Color(0xFFC02040u);
            // Only the cool look gets a picture, which later becomes the non-repeating pattern. So
            // an N in Look tells the two themes apart as well as the fill does.
            page->AddToForeground(
                page->AddToMasterList(pagestest::Tile::Make(100, 100, 300, 250), true), 0xFFFFFFFFu);
        } else {
            brush.m_BrushType = GXBrushConfigure::Solid;
            brush.m_SolidBrush.m_Color = Color(kWarmFill);
        }
        page->SetBackgroundBrush(brush);
        const CFontInfo font = cool ? Font(L"Verdana", 20, kCoolInk) : Font(L"Courier New", 36, kWarmInk);
        CComPtr<IAnnotation4Base> style = MakeText(font, true);
        page->AddToForeground(page->AddToMasterList(style, true), 0xFFFFFFFFu);
        CGalleryTheme theme;
        theme.m_document = scratch.get();
        theme.m_pageId = id;
        theme.m_themeName = cool ? L"cool" : L"warm";
        const COrvanFilePath item = CGalleryThemeHelper::CreateNewGalleryThemeObject(theme);
        EXPECT_FALSE(item.IsEmptyPath());
        written.push_back(item);
        return item;
    }
    COrvanFilePath Warm() { return Item(false); }
    COrvanFilePath Cool() { return Item(true); }

    // The manifest entries the lesson would write, as "key=value" sorted.
    std::vector<std::string> Manifest(bool groups)
    {
        // One call fills both maps, and the flag picks which of them is returned. The entries are
        // sorted since the map has no fixed order. The lesson's own theme appears among the groups
        // under the key "All Group".
        CAtlMap<CAtlString, CAtlString> groupThemes, pageThemes;
        Themes().GetThemeSaveInfoToWriteInManifest(groupThemes, pageThemes);
        const CAtlMap<CAtlString, CAtlString>& map = groups ? groupThemes : pageThemes;
        std::vector<std::string> out;
        for (POSITION at = map.GetStartPosition(); at;) {
            const auto* entry = map.GetNext(at);
            out.push_back(Text(entry->m_key) + "=" + Text(entry->m_value));
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    pagestest::PictureMakerScope pictures;
    pagelisttest::ListLesson lesson;
    pagelisttest::ListLesson* at = &lesson;
    // Has to come after lesson, whose notifier it needs when it is built, and is therefore
    // destroyed first, while that notifier still exists. It already listens while the constructor
    // body builds the pages.
    ThemeEventLog events { *lesson.document->GetNotifier() };
    boost::shared_ptr<CScrivletDocument> scratch;
    std::vector<COrvanFilePath> written;
    std::string pristine;
};

// One row of the scope test: the scope and current page to use, then what must come out of it. The
// themed list holds page indexes, and the three strings are the theme ids expected on the two
// groups and on the lesson.
struct ThemeScopeCase {
    const char* name;
    int scope;
    int current; // page made current; -1 for none
    bool currentLeavesGroup; // the current page is then taken out of its group
    std::vector<size_t> themed;
    std::string firstGroup, secondGroup, wholeLesson;
};

// Scope 1 means the current page, 2 its group and 3 the whole lesson. With page 4 current, scope 2
// themes pages 3 and 4 and marks the second group. Scope 3 marks both groups and the lesson.
// Scopes 0 and 4 hit no page at all.
TEST_F(ThemeControllerTest, ScopeDecidesPagesAndGroups)
{
    const std::vector<ThemeScopeCase> cases = {
        { "page", 1, 4, false, { 4 }, "", "", "" },
        { "second group", 2, 4, false, { 3, 4 }, "", "theme0", "" },
        { "first group", 2, 1, false, { 0, 1, 2 }, "theme0", "", "" },
        { "lesson", 3, 1, false, { 0, 1, 2, 3, 4 }, "theme0", "theme0", "theme0" },
        { "scope 0", 0, 1, false, {}, "", "", "" },
        { "scope 4", 4, 1, false, {}, "", "", "" },
        { "group of a page in none", 2, 4, true, {}, "", "", "" },
    };
    for (const ThemeScopeCase& c : cases) {
        SCOPED_TRACE(c.name);
        pagelisttest::ListLesson fresh;
        fresh.Build({ 3, 2 });
        // Sends the helpers to this round's lesson. It has to be set back before the round ends,
        // because fresh is destroyed there and the pointer would dangle.
        at = &fresh;
        ThemeEventLog log(*fresh.document->GetNotifier());
        if (c.current >= 0)
            MakeCurrent(size_t(c.current));
        if (c.currentLeavesGroup) {
            // The page stays in the lesson and stays current but belongs to no group, so scope 2
            // finds nothing to theme.
            fresh.GroupList().GetGroup(fresh.groups[1])->RemovePage(fresh.pages[size_t(c.current)]);
            fresh.GroupList().RefreshAllGroups();
        }

        // The call returns 0 and registers theme0 even when the scope hits no page. Only a file
        // that cannot be read as a theme is an error.
        EXPECT_EQ(0, Themes().UseThemeFromGalleryFile(Warm(), eThemeScope(c.scope)));
        EXPECT_TRUE(Themes().GetThemeFromThemeID(L"theme0"));
        // Built in page order, while the log sorts the names as text. Both agree for these five
        // pages; a lesson with enough pages to reach two-digit names would need sorting here too.
        std::string recorded;
        for (size_t i = 0; i < fresh.pages.size(); ++i) {
            const bool themed = std::count(c.themed.begin(), c.themed.end(), i) > 0;
            EXPECT_EQ(themed ? "theme0|warm|--" : pristine, Look(i)) << i;
            if (themed)
                recorded += (recorded.empty() ? "" : ",") + fresh.P(i);
        }
        EXPECT_EQ(c.firstGroup, GroupTheme(0));
        EXPECT_EQ(c.secondGroup, GroupTheme(1));
        EXPECT_EQ(c.wholeLesson, LessonTheme());
        const std::string current = c.current >= 0 ? fresh.P(size_t(c.current)) : std::string();
        // The repaint of the current page comes before "finish", inside the command; on removal it
        // comes after it. With no page themed, the command is still opened and closed, with an
        // empty page list in the record.
        EXPECT_EQ((std::vector<std::string> { "start 83", "applied theme0 " + recorded,
                      "area " + current + " 0 0 800 6000", "finish" }),
            log.lines);
        at = &lesson;
    }
    // Every case ran on a lesson of its own; the fixture's heard nothing.
    EXPECT_TRUE(events.lines.empty());
}

TEST_F(ThemeControllerTest, LessonThemeReachesNewGroupsAndPages)
{
    MakeCurrent(0);
    Themes().UseThemeFromGalleryFile(Warm(), eThemeScope(3));

    // A group added afterwards takes the lesson's theme, and so do pages
    // added to it.
    const tagGROUPID added = lesson.Groups().AddGroup(CAtlString(L"Later"), 0xFFFFFFFFu);
    EXPECT_EQ("theme0", Text(lesson.GroupList().GetGroup(added)->GetGroupTheme()));
    // The page is added through the controller, which passes the group's theme on. The group got
    // that theme from the lesson a moment before, so the look travels from lesson to group to
    // page.
    const PAGE_ID page = lesson.Pages().AddPageWithGroup(added, 0, false);
    ASSERT_FALSE(page.IsEmpty());
    EXPECT_EQ("theme0|warm|--", Look(Page(page)));

    // A group made straight in the model with pages of its own: all of them.
    const tagGROUPID made = lesson.GroupList().AddGroup(0xFFFFFFFFu);
    const PAGE_ID first = lesson.PageList().AddPage(0xFFFFFFFFu);
    const PAGE_ID second = lesson.PageList().AddPage(0xFFFFFFFFu);
    lesson.GroupList().GetGroup(made)->AddPage(first, 0xFFFFFFFFu);
    lesson.GroupList().GetGroup(made)->AddPage(second, 0xFFFFFFFFu);
    lesson.GroupList().RefreshAllGroups();
    // These pages were put in through the models, so the test calls the controller itself. The two
    // pages show that it goes through the whole group and not just its first page.
    EXPECT_EQ(0, Themes().UseThemeOnNewGroup(made));
    for (const PAGE_ID& id : { first, second })
        EXPECT_EQ("theme0|warm|--", Look(Page(id))) << Text(id);
}

// Only the second group has a theme. A page added there takes it, while a page added to the first
// group stays as it was, so the group decides and not the theme used last.
TEST_F(ThemeControllerTest, NewPageOfAGroupTakesItsThemeOnly)
{
    MakeCurrent(3);
    Themes().UseThemeFromGalleryFile(Cool(), eThemeScope(2));
    const PAGE_ID themed = lesson.Pages().AddPageWithGroup(lesson.groups[1], 0, false);
    const PAGE_ID plain = lesson.Pages().AddPageWithGroup(lesson.groups[0], 0, false);
    EXPECT_EQ("theme0|cool|N-", Look(Page(themed)));
    EXPECT_EQ(pristine, Look(Page(plain)));
    // A new group stays plain while the lesson has no theme of its own.
    const tagGROUPID added = lesson.Groups().AddGroup(CAtlString(L"Later"), 0xFFFFFFFFu);
    EXPECT_EQ("", Text(lesson.GroupList().GetGroup(added)->GetGroupTheme()));
}

TEST_F(ThemeControllerTest, SecondThemeOnAPageUndoneBringsBackTheFirst)
{
    MakeCurrent(2);
    Themes().UseThemeFromGalleryFile(Warm(), eThemeScope(1));
    Themes().UseThemeFromGalleryFile(Cool(), eThemeScope(1));
    EXPECT_EQ("theme1|cool|N-", Look(2));
    // A page has one entry at most: theme1 replaces theme0 instead of joining it. Undo must
    // therefore bring back the entry as well as the look, or the lesson would save the wrong
    // theme.
    EXPECT_EQ((std::vector<std::string> { lesson.P(2) + "=theme1" }), Manifest(false));
    ASSERT_EQ(2u, events.applied.size());
    // The first copy keeps its page although the controller moved on.
    EXPECT_EQ("theme0 " + lesson.P(2), ThemeEventLog::Describe(events.applied[0]));

    EXPECT_EQ(0, Themes().UndoTheme(&events.applied[1]));
    EXPECT_EQ("theme0|warm|--", Look(2));
    EXPECT_EQ((std::vector<std::string> { lesson.P(2) + "=theme0" }), Manifest(false));

    // Redo takes the very record that undo has just used, so undo has to leave in it what is
    // needed to go forward again.
    EXPECT_EQ(0, Themes().RedoTheme(&events.applied[1]));
    EXPECT_EQ("theme1|cool|N-", Look(2));
}

// Gives the page a hatch fill, two patterns and two texts before the theme comes. Between applying
// and undoing, one text is removed and another added, so undo meets a page that no longer matches
// its record.
TEST_F(ThemeControllerTest, UndoOnAPageWithoutThemeRestoresItsState)
{
    const boost::shared_ptr<IScrivPageModel> page = Page(1);
    GXBrushConfigure hatch;
    hatch.m_BrushType = GXBrushConfigure::Hatch;
    page->SetBackgroundBrush(hatch);
    const CComPtr<IAnnotation4Base> corner = pagestest::Tile::Make(0, 0, 20, 20);
    const CComPtr<IAnnotation4Base> tiles = pagestest::Tile::Make(0, 0, 30, 30);
    page->SetProtectedNonRepeatingPattern(corner);
    page->SetProtectedRepeatingPattern(tiles);
    const CComPtr<IAnnotation4Base> kept = AddText(page, Font(L"Arial", 12, 0x112233));
    const CComPtr<IAnnotation4Base> gone = AddText(page, Font(L"Georgia", 14, 0x445566));
    const std::string before = Look(1);

    MakeCurrent(1);
    Themes().UseThemeFromGalleryFile(Warm(), eThemeScope(1));
    EXPECT_EQ("theme0|warm|--", Look(1));
    EXPECT_EQ(CAtlString(L"Courier New"), FontOf(kept).m_Face);
    // Undo finds this object in its record but not on the page any more, and has to pass over it.
    page->RemoveFromForeground(gone.p);
    // Has the same face, size and colour as the theme. Undo must not take it for a themed text: it
    // was not on the page when the record was made, so its font stays.
    const CComPtr<IAnnotation4Base> later = AddText(page, Font(L"Courier New", 36, kWarmInk));

    ASSERT_EQ(1u, events.applied.size());
    EXPECT_EQ(0, Themes().UndoTheme(&events.applied[0]));
    EXPECT_EQ(before, Look(1));
    EXPECT_EQ(hatch.GetActiveBrushType(), page->GetBackgroundBrush().GetActiveBrushType());
    // The pointers must be equal: undo puts the old pattern objects themselves back, not copies of
    // them.
    EXPECT_EQ(corner.p, page->GetProtectedNonRepeatingPattern().p);
    EXPECT_EQ(tiles.p, page->GetProtectedRepeatingPattern().p);
    // Face and colour come back; the size stays as the theme set it.
    EXPECT_EQ(CAtlString(L"Arial"), FontOf(kept).m_Face);
    EXPECT_EQ(0x112233u, FontOf(kept).m_Color & 0xFFFFFFu);
    EXPECT_EQ(36.0f, FontOf(kept).m_Size);
    EXPECT_EQ(CAtlString(L"Courier New"), FontOf(later).m_Face);
    EXPECT_EQ(kWarmInk, FontOf(later).m_Color & 0xFFFFFFu);
    EXPECT_EQ("area " + lesson.P(1) + " 0 0 800 6000", events.lines.back());
    // Nothing of the theme is left to save.
    EXPECT_TRUE(Manifest(false).empty());
    const COrvanDirectoryPath folder = mosaiq::test::MakeTestLessonFolder();
    // No page and no group uses the theme any more, so no folder is written for it, although the
    // controller can still find an undone theme by its id.
    Themes().SaveThemes(folder);
    EXPECT_TRUE(QDir(QString::fromWCharArray(folder.GetDirectoryPathString().GetString()))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                    .isEmpty());
}

// Sets up a group with three kinds of pages: 0 and 2 with the group theme, 1 with a theme of its
// own, and one that joined later without any. Removal, its undo and its redo must treat each kind
// in its own way.
TEST_F(ThemeControllerTest, RemovingAGroupThemeResetsItsPages)
{
    const auto tools = boost::make_shared<mosaiq::test::RecordingToolManager>();
    // After removal the texts take the font of tool property 5, hence Tahoma 18 below and not the
    // Arial 12 the text started with.
    tools->SetToolProperty(5, CFontInfoProp(Font(L"Tahoma", 18, 0x000000)));
    mosaiq::test::ScopedToolManager scope(tools);
    const CComPtr<IAnnotation4Base> text = AddText(Page(0), Font(L"Arial", 12, 0x112233));

    MakeCurrent(0);
    Themes().UseThemeFromGalleryFile(Cool(), eThemeScope(2));
    MakeCurrent(1);
    Themes().UseThemeFromGalleryFile(Warm(), eThemeScope(1));
    // A page that joined the group without the theme.
    const PAGE_ID joined = lesson.PageList().AddPage(0xFFFFFFFFu);
    lesson.GroupList().GetGroup(lesson.groups[0])->AddPage(joined, 0xFFFFFFFFu);
    lesson.GroupList().RefreshAllGroups();
    const std::string loose = Text(joined);
    events.Clear();

    // One page is named, but its theme is that of its group, so the whole group loses it. The late
    // page is reset too although it never had the theme, while page 1 keeps its own.
    EXPECT_EQ(0, Themes().RemoveTheme(lesson.pages[2], false));
    // Fill and patterns of an empty page: a solid white fill, no patterns.
    const std::string reset = "|fill0|--";
    EXPECT_EQ(reset, Look(0));
    EXPECT_EQ("theme1|warm|--", Look(1));
    EXPECT_EQ(reset, Look(2));
    EXPECT_EQ(reset, Look(Page(joined)));
    EXPECT_EQ(0xFFFFFFFFu, Page(0)->GetBackgroundBrush().m_SolidBrush.m_Color.GetValue());
    EXPECT_EQ(pristine, Look(3));
    EXPECT_EQ("", GroupTheme(0));
    EXPECT_EQ(CAtlString(L"Tahoma"), FontOf(text).m_Face);
    EXPECT_EQ(18.0f, FontOf(text).m_Size);

    // The record lists all four pages of the group, page 1 among them, even though it is not
    // changed. The thumbnails tell which pages were: 0, 2 and the late one.
    std::vector<std::string> group = { lesson.P(0), lesson.P(1), lesson.P(2), loose };
    std::sort(group.begin(), group.end());
    // Thumbnails come first because the pages are reset before the command opens. The repaint of
    // the named page follows after the command is closed.
    const std::vector<std::string> expected
        = { "thumbnail " + lesson.P(0), "thumbnail " + lesson.P(2), "thumbnail " + loose, "start 92",
              "deleted theme0 " + group[0] + "," + group[1] + "," + group[2] + "," + group[3], "finish",
              "area " + lesson.P(2) + " 0 0 800 6000" };
    EXPECT_EQ(expected, events.lines);
    EXPECT_EQ((std::vector<std::string> { lesson.P(1) + "=theme1" }), Manifest(false));

    // Undone, the group's pages show its theme again; the plain one and the
    // page with the other theme stay as they are.
    ASSERT_EQ(1u, events.deleted.size());
    EXPECT_EQ(0, Themes().UndoDeletedTheme(&events.deleted[0]));
    EXPECT_EQ("theme0|cool|N-", Look(0));
    EXPECT_EQ("theme1|warm|--", Look(1));
    EXPECT_EQ("theme0|cool|N-", Look(2));
    EXPECT_EQ(pristine, Look(Page(joined)));
    EXPECT_EQ("theme0", GroupTheme(0));

    // Redone: removed again, without a new command record; the page with
    // the other theme keeps it, as it did the first time.
    CUndoRedoThemeInfo removal = events.deleted[0];
    events.Clear();
    EXPECT_EQ(0, Themes().RedoDeletedTheme(&removal));
    EXPECT_EQ(reset, Look(0));
    EXPECT_EQ("theme1|warm|--", Look(1));
    EXPECT_EQ(reset, Look(2));
    EXPECT_EQ("", GroupTheme(0));
    EXPECT_TRUE(events.deleted.empty());
}

// No tool manager is set here, so there is no default font to fall back on and the text keeps the
// face of the theme. The rest of the removal goes on: page 4, in the other group, is reset, and
// lesson and groups lose their theme.
TEST_F(ThemeControllerTest, RemovingWithoutToolManagerKeepsTheThemeFont)
{
    const CComPtr<IAnnotation4Base> text = AddText(Page(0), Font(L"Arial", 12, 0x112233));
    MakeCurrent(0);
    Themes().UseThemeFromGalleryFile(Warm(), eThemeScope(3));
    Themes().RemoveTheme(lesson.pages[0], false);
    EXPECT_EQ("|fill0|--", Look(4));
    EXPECT_EQ("", LessonTheme());
    EXPECT_EQ("", GroupTheme(1));
    EXPECT_EQ(CAtlString(L"Courier New"), FontOf(text).m_Face);
}

TEST_F(ThemeControllerTest, RemoveAndUpdateNeedAnEntry)
{
    // A page that shows a theme without an entry (as a page read from a
    // description does) is neither detached nor a start for removal.
    MakeCurrent(0);
    Themes().UseThemeFromGalleryFile(Warm(), eThemeScope(1));
    // Sets the theme on the page model directly, past the controller, so the page shows theme0 but
    // the controller has no entry for it.
    Page(3)->SetPageTheme(Themes().GetThemeFromThemeID(L"theme0"));
    events.Clear();
    EXPECT_EQ(0, Themes().Update(lesson.pages[3]));
    EXPECT_EQ(0, Themes().RemoveTheme(lesson.pages[3], false));
    EXPECT_EQ("theme0", Text(Page(3)->GetThemeID()));
    EXPECT_TRUE(events.lines.empty());

    // With an entry the page lets go of its theme and its entry.
    EXPECT_EQ(0, Themes().Update(lesson.pages[0]));
    // Update drops only the tie to the theme. The warm fill stays on the page, unlike after
    // RemoveTheme, which would reset it to "|fill0|--".
    EXPECT_EQ("|warm|--", Look(0));
    EXPECT_TRUE(Manifest(false).empty());
}

TEST_F(ThemeControllerTest, IdsAreNeverReused)
{
    MakeCurrent(0);
    const COrvanFilePath item = Warm();
    // Asking for an id does not use it up: the first theme applied afterwards still gets theme0.
    EXPECT_EQ("theme0", Text(Controller().GetUniqueThemeID()));
    for (int i = 0; i < 2; ++i)
        Themes().UseThemeFromGalleryFile(item, eThemeScope(1));
    Themes().UndoTheme(&events.applied[1]);
    Themes().UndoTheme(&events.applied[0]);
    // Both earlier themes are undone by now, yet this one becomes theme2. Their records can still
    // be redone and look the themes up by id, so the ids must keep their meaning.
    Themes().UseThemeFromGalleryFile(item, eThemeScope(1));
    ASSERT_EQ(3u, events.applied.size());
    EXPECT_EQ("theme0", Text(events.applied[0].m_theme));
    EXPECT_EQ("theme1", Text(events.applied[1].m_theme));
    EXPECT_EQ("theme2", Text(events.applied[2].m_theme));
    for (const wchar_t* id : { L"theme0", L"theme1", L"theme2" })
        EXPECT_TRUE(Themes().GetThemeFromThemeID(id)) << Text(CAtlString(id));
    EXPECT_FALSE(Themes().GetThemeFromThemeID(L"theme3"));
    EXPECT_FALSE(Themes().GetThemeFromThemeID(L""));
}

TEST_F(ThemeControllerTest, PathThatIsNoThemeIsRefusedAndChangesNothing)
{
    const COrvanDirectoryPath folder = mosaiq::test::MakeTestLessonFolder();
    const COrvanFilePath junk = folder.CreateFilePath(L"junk.galleryitem");
    ASSERT_EQ(S_OK, CFileManipulator::WriteAsciiStringToFile(junk, "not a zip", 9));
    // A gallery item of another kind: a page template.
    COrvanDirectoryPath content = folder;
    content.AddDirectoryToPath(L"template");
    ASSERT_TRUE(CDirectoryManipulator::CreateDirectory(content));
    // The format entry names a page template, so the package is well formed but of another kind.
    const char lom[]
        = "<lom><format>application/x-orvanco-galleryitem;x-orvanco-scrivlet-page=template</format></lom>";
    // The size includes the closing zero of the array, which must not end up in the file, hence
    // the minus one.
    ASSERT_EQ(S_OK,
        CFileManipulator::WriteAsciiStringToFile(
            content.CreateFilePath(L"metadata.xml"), lom, sizeof lom - 1));
    ASSERT_EQ(
        S_OK, CFileManipulator::WriteAsciiStringToFile(content.CreateFilePath(L"page0.svg"), "<svg/>", 6));
    const COrvanFilePath page = folder.CreateFilePath(L"page.galleryitem");
    // The zip itself is sound, so a refusal has to come from looking at its content and not from
    // failing to open it.
    ASSERT_TRUE(CZipHelper::ZipFolderToFile(content, page));
    COrvanDirectoryPath themed = folder;
    themed.AddDirectoryToPath(L"folder.galleryitem");
    ASSERT_TRUE(CDirectoryManipulator::CreateDirectory(themed));

    // A theme without a picture clears both patterns of a page. This one still being there shows
    // that no part of a theme was applied.
    Page(2)->SetProtectedRepeatingPattern(pagestest::Tile::Make(0, 0, 5, 5));
    MakeCurrent(2);
    // Four paths with three scopes each make twelve attempts. None may register a theme, mark a
    // group or the lesson, or send an event.
    for (const COrvanFilePath& path : { folder.CreateFilePath(L"missing.galleryitem"), junk, page,
             COrvanFilePath(themed.GetDirectoryPathString()) }) {
        SCOPED_TRACE(Text(path.GetFileName()));
        for (const int scope : { 1, 2, 3 })
            EXPECT_EQ(E_INVALIDARG, Themes().UseThemeFromGalleryFile(path, eThemeScope(scope)));
        EXPECT_FALSE(Themes().GetThemeFromThemeID(L"theme0"));
        EXPECT_TRUE(Page(2)->GetProtectedRepeatingPattern());
        EXPECT_EQ("", GroupTheme(0));
        EXPECT_EQ("", LessonTheme());
        // The first line is read only when the check fails, and then the list is not empty, so
        // front is valid there.
        EXPECT_TRUE(events.lines.empty()) << events.lines.front();
    }
    // A theme after them takes the first id.
    EXPECT_EQ(0, Themes().UseThemeFromGalleryFile(Warm(), eThemeScope(1)));
    EXPECT_EQ("theme0|warm|--", Look(2));
}

TEST_F(ThemeControllerTest, SavedLessonThemeOpensOnTheSamePagesAndGroups)
{
    // Written and read as a German desktop would.
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    MakeCurrent(0);
    Themes().UseThemeFromGalleryFile(Cool(), eThemeScope(3));
    const COrvanDirectoryPath unpacked = mosaiq::test::MakeTestLessonFolder();
    COrvanDirectoryPath themes = unpacked;
    themes.AddDirectoryToPath(L"themes");
    // The folder is made here, before SaveThemes is called on it, and SaveThemes then adds one
    // folder per theme below it.
    ASSERT_TRUE(QDir().mkpath(QString::fromWCharArray(themes.GetDirectoryPathString().GetString())));
    EXPECT_EQ(0, Themes().SaveThemes(themes));

    const QDir saved(QString::fromWCharArray(themes.GetDirectoryPathString().GetString()));
    EXPECT_EQ(QStringList { "theme0" }, saved.entryList(QDir::Dirs | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFileInfo(saved.filePath("theme0/theme.galleryitem")).isFile());
    const std::vector<std::string> groups = Manifest(true);
    std::vector<std::string> expectedGroups
        = { "All Group=theme0", lesson.G(0) + "=theme0", lesson.G(1) + "=theme0" };
    std::sort(expectedGroups.begin(), expectedGroups.end());
    EXPECT_EQ(expectedGroups, groups);
    std::vector<std::string> expectedPages;
    for (size_t i = 0; i < lesson.pages.size(); ++i)
        expectedPages.push_back(lesson.P(i) + "=theme0");
    std::sort(expectedPages.begin(), expectedPages.end());
    EXPECT_EQ(expectedPages, Manifest(false));

    // The same lesson opened again: the manifest reader hands the lesson's
    // entry over as "All Groups".
    CAtlMap<CAtlString, CAtlString> groupThemes, pageThemes;
    Themes().GetThemeSaveInfoToWriteInManifest(groupThemes, pageThemes);
    // Saving uses the key "All Group", while opening expects "All Groups". The entry is moved by
    // hand here because the test goes around the manifest reader. Left under the old key, the
    // lesson would open without its theme.
    CAtlString whole;
    ASSERT_TRUE(groupThemes.Lookup(CAtlString(L"All Group"), whole));
    groupThemes.RemoveKey(CAtlString(L"All Group"));
    groupThemes.SetAt(CAtlString(L"All Groups"), whole);
    pagelisttest::ListLesson reopened;
    reopened.Build({ 3, 2 });
    // The manifest names pages and groups by id, so it fits the second lesson only because both
    // were built alike. If the ids differed, the checks after the open would mean nothing.
    ASSERT_EQ(lesson.pages, reopened.pages);
    ASSERT_EQ(lesson.groups, reopened.groups);
    at = &reopened;
    // Gets the unpacked lesson folder and goes into "themes" below it by itself, whereas
    // SaveThemes was given the "themes" folder directly.
    EXPECT_EQ(0, Themes().LoadThemeOnFileOpen(unpacked, groupThemes, pageThemes));
    EXPECT_EQ("theme0", LessonTheme());
    EXPECT_EQ("theme0", GroupTheme(0));
    EXPECT_EQ("theme0", GroupTheme(1));
    for (size_t i = 0; i < lesson.pages.size(); ++i)
        EXPECT_EQ("theme0", Text(Page(i)->GetThemeID())) << i;
    // The pages carry the look already: the open changes none of them.
    EXPECT_EQ("theme0" + pristine, Look(0));
    const boost::shared_ptr<CScrivletTheme> opened = Themes().GetThemeFromThemeID(L"theme0");
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->IsThemeBackgroundImage());
    // Eight entries, three for groups and five for pages, name the same saved theme. It is loaded
    // once and shared, so no theme1 appears.
    EXPECT_FALSE(Themes().GetThemeFromThemeID(L"theme1"));
    EXPECT_EQ(expectedGroups, Manifest(true));
    EXPECT_EQ(expectedPages, Manifest(false));
    at = &lesson;
}

TEST_F(ThemeControllerTest, GroupAndPageThemesOpenSeparately)
{
    MakeCurrent(3);
    Themes().UseThemeFromGalleryFile(Warm(), eThemeScope(2));
    MakeCurrent(0);
    Themes().UseThemeFromGalleryFile(Cool(), eThemeScope(1));
    const COrvanDirectoryPath unpacked = mosaiq::test::MakeTestLessonFolder();
    COrvanDirectoryPath themes = unpacked;
    themes.AddDirectoryToPath(L"themes");
    ASSERT_TRUE(QDir().mkpath(QString::fromWCharArray(themes.GetDirectoryPathString().GetString())));
    Themes().SaveThemes(themes);
    CAtlMap<CAtlString, CAtlString> groupThemes, pageThemes;
    Themes().GetThemeSaveInfoToWriteInManifest(groupThemes, pageThemes);
    // A page the lesson does not hold is passed over.
    pageThemes.SetAt(CAtlString(L"page99.svg"), CAtlString(L"theme1"));

    pagelisttest::ListLesson reopened;
    reopened.Build({ 3, 2 });
    at = &reopened;
    Themes().LoadThemeOnFileOpen(unpacked, groupThemes, pageThemes);
    EXPECT_EQ("", LessonTheme());
    EXPECT_EQ("", GroupTheme(0));
    // The ids may be handed out in another order on opening, so the test compares how they relate
    // and does not expect theme0 or theme1 by name.
    const std::string group = GroupTheme(1);
    EXPECT_FALSE(group.empty());
    EXPECT_EQ(group, Text(Page(3)->GetThemeID()));
    EXPECT_EQ(group, Text(Page(4)->GetThemeID()));
    const std::string page = Text(Page(0)->GetThemeID());
    EXPECT_FALSE(page.empty());
    EXPECT_NE(group, page);
    const boost::shared_ptr<CScrivletTheme> pageTheme
        = Themes().GetThemeFromThemeID(CAtlString(page.c_str()));
    const boost::shared_ptr<CScrivletTheme> groupTheme
        = Themes().GetThemeFromThemeID(CAtlString(group.c_str()));
    ASSERT_TRUE(pageTheme && groupTheme);
    // The picture tells which theme is which: cool, used on the single page, has one, and warm,
    // used on the group, has none.
    EXPECT_TRUE(pageTheme->IsThemeBackgroundImage());
    EXPECT_FALSE(groupTheme->IsThemeBackgroundImage());
    EXPECT_EQ("", Text(Page(1)->GetThemeID()));
    // Pages 0, 3 and 4 have entries. Page99 must not be among them, or it would be written out
    // again at the next save.
    EXPECT_EQ(3u, Manifest(false).size());
    at = &lesson;
}

TEST_F(ThemeControllerTest, ApplyAndRemoveAreOneCommandEach)
{
    CScrivletNotifier& hub = *lesson.document->GetNotifier();
    // What the current page shows when a command opens.
    std::vector<std::string> atStart;
    // The listener holds local variables by reference, so it is removed below before the test
    // ends.
    const int started = hub.CommandStarted.addEventListener(
        [&](tagUNDOREDOTYPE) { atStart.push_back(Look(3)); }, kThemeLogPriority);
    MakeCurrent(3);
    Themes().UseThemeFromGalleryFile(Cool(), eThemeScope(2));
    Themes().RemoveTheme(lesson.pages[4], false);
    // A removal replayed by redo opens none.
    Themes().UndoDeletedTheme(&events.deleted.at(0));
    // Undo and redo of a removal run here without a command of their own. The list below therefore
    // ends with the second "finish", and atStart has two entries, not more.
    Themes().RedoDeletedTheme(&events.deleted.at(0));
    hub.CommandStarted.removeEventListener(started);

    std::vector<std::string> commands;
    // Drops the area and thumbnail lines, whose place in the sequence other tests check, and keeps
    // what makes up a command.
    for (const std::string& line : events.lines) {
        if (line.rfind("start", 0) == 0 || line == "finish" || line.rfind("applied", 0) == 0
            || line.rfind("deleted", 0) == 0)
            commands.push_back(line);
    }
    const std::string pages = lesson.P(3) + "," + lesson.P(4);
    EXPECT_EQ((std::vector<std::string> { "start 83", "applied theme0 " + pages, "finish", "start 92",
                  "deleted theme0 " + pages, "finish" }),
        commands);
    // The pages change before the command opens.
    EXPECT_EQ((std::vector<std::string> { "theme0|cool|N-", "|fill0|--" }), atStart);
}

TEST_F(ThemeControllerTest, ChangeRecordReplayedInsideItsOwnEvent)
{
    // Listeners get the controller's own change record; replaying it from
    // inside the event rewrites that record while it is being read.
    IScrivletThemeController& themes = Themes();
    CScrivletNotifier& hub = *lesson.document->GetNotifier();
    const int applied = hub.ScrivletThemeApplied.addEventListener(
        [&](CUndoRedoThemeInfo& info) {
            // Undo and then redo with the live record must end where they began, so page 4 shows
            // the warm theme once the outer call returns.
            themes.UndoTheme(&info);
            themes.RedoTheme(&info);
        },
        kThemeLogPriority);
    // Lets the replay run once only, and shows at the end that the event really came; otherwise
    // the look checks would pass without any replay.
    bool replayed = false;
    const int deleted = hub.ScrivletThemeDeleted.addEventListener(
        [&](CUndoRedoThemeInfo& info) {
            if (replayed)
                return;
            replayed = true;
            themes.UndoDeletedTheme(&info);
            themes.RedoDeletedTheme(&info);
        },
        kThemeLogPriority);
    MakeCurrent(3);
    themes.UseThemeFromGalleryFile(Warm(), eThemeScope(2));
    EXPECT_EQ("theme0|warm|--", Look(4));
    themes.RemoveTheme(lesson.pages[3], false);
    hub.ScrivletThemeApplied.removeEventListener(applied);
    hub.ScrivletThemeDeleted.removeEventListener(deleted);
    EXPECT_TRUE(replayed);
    EXPECT_EQ("|fill0|--", Look(3));
    EXPECT_EQ("|fill0|--", Look(4));
    EXPECT_EQ("", GroupTheme(1));
}

// One way a save name from the manifest can lead to something that must not be loaded, with the
// files set up to match.
struct ThemeOpenCase {
    const char* saveName;
    // Where the saved theme is planted, below the unpacked folder; a name
    // with "->" makes a link inside "themes" to an outside folder.
    const char* planted;
    // What the planted folder's "theme.galleryitem" holds instead of the
    // theme; null: the theme.
    const char* instead = nullptr;
};

// Some names lead out of "themes", by "..", by a separator or through a link; the empty one leads
// to "themes" itself. In those cases a readable theme waits at the target, so loading nothing
// proves that the name was refused and not that the file was absent. The first and the last two
// rows cover names with nothing readable behind them.
TEST_F(ThemeControllerTest, SaveNamesOutsideTheThemesFolderLoadNothing)
{
    const COrvanFilePath item = Cool();
    const std::vector<ThemeOpenCase> cases = {
        { "missing", "" },
        { "../x", "x" },
        { "a/b", "themes/a/b" },
        { "..", "" },
        { "", "themes" },
        { "linked", "themes/linked->outside" },
        { "file", "themes/file/theme.galleryitem->outside" },
        // Inside, but no theme to read.
        { "junk", "themes/junk", "not a zip" },
        { "bare", "themes/bare", "" },
    };
    for (const ThemeOpenCase& c : cases) {
        SCOPED_TRACE(c.saveName);
        const QString unpacked = QString::fromWCharArray(
            mosaiq::test::MakeTestLessonFolder().GetDirectoryPathString().GetString());
        ASSERT_TRUE(QDir(unpacked).mkpath("themes"));
        const QString source = QString::fromWCharArray(item.GetFilePathString().GetString());
        // A sound theme where the name leads, inside or outside.
        QFile::copy(source, unpacked + "/theme.galleryitem");
        const QString planted = c.planted;
        if (planted.contains("->")) {
            // For "themes/linked->outside" the link becomes "themes/linked" and the outside folder
            // "outside", both below the unpacked folder.
            const QString link = unpacked + "/" + planted.section("->", 0, 0);
            const QString outside = unpacked + "/" + planted.section("->", 1);
            // Cuts the unpacked path and the slash after it off again, because mkpath is called
            // relative to that folder.
            ASSERT_TRUE(QDir(unpacked).mkpath(outside.mid(unpacked.size() + 1)));
            ASSERT_TRUE(QFile::copy(source, outside + "/theme.galleryitem"));
            QDir().mkpath(QFileInfo(link).path());
            // The link stands either for the whole theme folder or for the item file alone, in
            // which case the folder around it is a real one inside "themes".
            ASSERT_TRUE(
                QFile::link(link.endsWith(".galleryitem") ? outside + "/theme.galleryitem" : outside, link));
        } else if (!planted.isEmpty()) {
            ASSERT_TRUE(QDir(unpacked).mkpath(planted));
            const QString target = unpacked + "/" + planted + "/theme.galleryitem";
            // Null and empty differ: null copies the real theme, text is written as the file
            // content, and an empty string leaves the folder without any item file.
            if (!c.instead) {
                QFile::copy(source, target);
            } else if (*c.instead) {
                // The file is closed at the end of this block, so its content is on disk before
                // the lesson is opened.
                QFile out(target);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                out.write(c.instead);
            }
        }

        pagelisttest::ListLesson opened;
        opened.Build({ 3, 2 });
        const CAtlString name(QString(c.saveName).toStdWString().c_str());
        CAtlMap<CAtlString, CAtlString> groupThemes, pageThemes;
        // The same name is given for the lesson, a group and a page, since each of the three could
        // load the theme by itself.
        groupThemes.SetAt(CAtlString(L"All Groups"), name);
        groupThemes.SetAt(opened.groups[0].GetText(), name);
        pageThemes.SetAt(opened.pages[1].GetText(), name);
        IScrivletThemeController& themes = *opened.document->GetThemeController();
        // The open still returns 0: an entry that cannot be used is passed over and does not stop
        // the lesson from opening. The checks below show that no theme was registered and none of
        // the three was marked with an id.
        EXPECT_EQ(0,
            themes.LoadThemeOnFileOpen(
                COrvanDirectoryPath(CAtlString(unpacked.toStdWString().c_str())), groupThemes, pageThemes));
        EXPECT_FALSE(themes.GetThemeFromThemeID(L"theme0"));
        EXPECT_EQ("", Text(opened.GroupList().GetAllGroups()->GetGroupTheme()));
        EXPECT_EQ("", Text(opened.GroupList().GetGroup(opened.groups[0])->GetGroupTheme()));
        EXPECT_EQ("", Text(opened.document->GetPageListModel()->GetPageModel(opened.pages[1])->GetThemeID()));
    }
}

} // namespace
