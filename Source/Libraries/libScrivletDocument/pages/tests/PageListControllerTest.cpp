// The page operations of a lesson: where a page stands, adding, deleting,
// moving and restoring pages, with the groups, the page list, the host's
// current page and the events they fire.

#include "pagelistcontroller.h"

#include "BlankWorkingSet.h"
#include "CPageFileNames.h"
#include "CScrivPageModel.h"
#include "CScrivletRdf.h"
#include "CVoxtalPageAttr.h"
#include "IDocumentUIState.h"
#include "IGroupListController.h"
#include "IPageListController.h"
#include "IScrivPageModel.h"
#include "ITempFileManager.h"
#include "LessonRdfFixture.h"
#include "PageListTestLesson.h"
#include "TestBox.h"
#include "xmlpage.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <tuple>

namespace {

using pagelisttest::ListLesson;
using pagelisttest::Text;
using Lines = std::vector<std::string>;

// Comes back as the index of something not found, and serves in calls as a position beyond every
// page.
constexpr unsigned kNone = 0xFFFFFFFFu;

// An empty page description on the lesson's working set.
boost::shared_ptr<CTemplateInfo> ListDescription(ListLesson& lesson)
{
    return boost::make_shared<CTemplateInfo>(lesson.document->GetTempFileManager().get());
}

// Puts a test box on the page.
void ListAddObject(ListLesson& lesson, const PAGE_ID& page)
{
    boost::shared_ptr<IScrivPageModel> model = lesson.PageList().GetPageModel(page);
    // The ASSERTs in this helper end the helper alone; the calling test goes on.
    ASSERT_TRUE(model);
    CComPtr<IAnnotation4Base> box;
    box.Attach(static_cast<IAnnotation4Base*>(new TestBox));
    box->put_RawPosition(10, 10, 50, 50, true);
    // Registering in the master list yields the id that the foreground list needs, so the inner
    // call has to come first.
    ASSERT_EQ(model->AddToForeground(model->AddToMasterList(box, false), 0xFFFFFFFFu), S_OK);
}

// A working set whose pages came from another lesson's copy with their
// response metadata.
class ClonedWorkingSet : public mosaiq::test::BlankWorkingSet {
public:
    // The two answers together mark the description's pages as copied ones, which lets their
    // metadata be looked up in the kept copy.
    bool hadRdf() override { return true; }
    bool fromClone() override { return true; }
};

// The way back from the text form used in the expected lists to a page id, for calls that need the
// id itself.
PAGE_ID ListPageId(const std::string& text)
{
    return PAGE_ID(CAtlString(QString::fromStdString(text).toStdWString().c_str()));
}

// The current page as the document's UI state gives it, in the text form of the event log. Some
// thumbnail events name this page.
std::string ViewCurrent(ListLesson& lesson)
{
    return Text(lesson.document->GetDocUIState()->GetCurrentPage());
}

TEST(PageListControllerTest, FindPageByIdCountsPagesBeforeItsGroup)
{
    ListLesson lesson;
    lesson.Build({ 3, 2 });
    // This page is in the page list but in no group, so searches through the groups must miss it.
    const PAGE_ID loose = lesson.AddLoosePage();
    struct Case {
        PAGE_ID page;
        bool found;
        std::string group;
        unsigned groupIndex;
        unsigned pagesBefore;
        unsigned indexInGroup;
    };
    // pages[4] is the second page of the second group: 3 pages come before that group and its
    // index within it is 1, which makes document position 3 + 1 = 4.
    const Case cases[] = {
        { lesson.pages[0], true, lesson.G(0), 0, 0, 0 },
        { lesson.pages[4], true, lesson.G(1), 1, 3, 1 },
        // Not in a group: the group stays as it was, the count is the total.
        { loose, false, "untouched", kNone, 5, kNone },
        { PAGE_ID(), false, "untouched", kNone, 5, kNone },
    };
    for (const Case& c : cases) {
        tagGROUPID group(L"untouched");
        // The starting value 7 fits no expected result, so it shows that the numbers are written
        // even when the page is not found, while the group is left alone.
        unsigned groupIndex = 7, pagesBefore = 7, indexInGroup = 7;
        EXPECT_EQ(lesson.Pages().FindPageById(c.page, group, groupIndex, pagesBefore, indexInGroup), c.found);
        EXPECT_EQ(Text(group), c.group) << Text(c.page);
        EXPECT_EQ(groupIndex, c.groupIndex) << Text(c.page);
        EXPECT_EQ(pagesBefore, c.pagesBefore) << Text(c.page);
        EXPECT_EQ(indexInGroup, c.indexInGroup) << Text(c.page);

        group = tagGROUPID(L"untouched");
        EXPECT_EQ(lesson.Pages().PageIsInGroup(c.page, group), c.found);
        EXPECT_EQ(Text(group), c.group);
    }
}

TEST(PageListControllerTest, FindPageByIndexWalksTheGroupsInOrder)
{
    ListLesson lesson;
    lesson.Build({ 3, 2 });
    struct Case {
        unsigned index;
        bool found;
        std::string page;
        std::string group;
        unsigned groupIndex;
        unsigned pagesBefore;
        unsigned indexInGroup;
    };
    // Index 3 passes the 3 pages of the first group and becomes 3 - 3 = 0 in the second. Index 5
    // is one past the last page, and the count of pages before is then the total.
    const Case cases[] = {
        { 0, true, lesson.P(0), lesson.G(0), 0, 0, 0 },
        { 3, true, lesson.P(3), lesson.G(1), 1, 3, 0 },
        { 4, true, lesson.P(4), lesson.G(1), 1, 3, 1 },
        { 5, false, "", "", kNone, 5, kNone },
        { kNone, false, "", "", kNone, 5, kNone },
    };
    for (const Case& c : cases) {
        // Unlike the search by id, this one clears the page and the group when it finds nothing,
        // so stale values must not survive.
        PAGE_ID page(L"stale");
        tagGROUPID group(L"stale");
        unsigned groupIndex = 7, pagesBefore = 7, indexInGroup = 7;
        EXPECT_EQ(lesson.Pages().FindPageByIndex(c.index, page, group, groupIndex, pagesBefore, indexInGroup),
            c.found);
        EXPECT_EQ(Text(page), c.page) << c.index;
        EXPECT_EQ(Text(group), c.group) << c.index;
        EXPECT_EQ(groupIndex, c.groupIndex) << c.index;
        EXPECT_EQ(pagesBefore, c.pagesBefore) << c.index;
        EXPECT_EQ(indexInGroup, c.indexInGroup) << c.index;
    }
}

TEST(PageListControllerTest, LastGroupAndLastPageInGroup)
{
    ListLesson empty;
    tagGROUPID group(L"stale");
    // A lesson without groups clears the group it was given as well as answering false.
    EXPECT_FALSE(empty.Pages().GetLastGroupId(group));
    EXPECT_TRUE(group.IsEmpty());

    ListLesson lesson;
    lesson.Build({ 3, 1 });
    const PAGE_ID loose = lesson.AddLoosePage();
    EXPECT_TRUE(lesson.Pages().GetLastGroupId(group));
    EXPECT_EQ(Text(group), lesson.G(1));
    struct Case {
        PAGE_ID page;
        tagGROUPID group;
        bool expected;
    };
    // The expected answers follow the size of the group. groups[1] holds a single page and answers
    // true even for a page it does not hold; groups[0] holds three and answers false. Without a
    // group the page's own group is looked up, which fails for the loose page.
    const Case cases[] = {
        // A group given answers for the group, whatever the page.
        { lesson.pages[0], lesson.groups[1], true },
        { lesson.pages[3], lesson.groups[0], false },
        { lesson.pages[3], tagGROUPID(), true },
        { lesson.pages[0], tagGROUPID(), false },
        { loose, tagGROUPID(), false },
        { lesson.pages[3], tagGROUPID(L"nowhere"), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(lesson.Pages().IsLastPageInGroup(c.page, c.group), c.expected)
            << Text(c.page) << Text(c.group);
}

TEST(PageListControllerTest, OnlyAnUntouchedOnlyPageIsNotDeletable)
{
    struct Case {
        const char* what;
        int pages;
        bool renamed;
        bool withObject;
        bool expected;
    };
    // A new name, an object or a second page is each enough to make the page deletable.
    const Case cases[] = {
        { "untouched only page", 1, false, false, false },
        { "renamed only page", 1, true, false, true },
        { "only page with an object", 1, false, true, true },
        { "one of two pages", 2, false, false, true },
    };
    for (const Case& c : cases) {
        // A fresh lesson for each case, as renaming and drawing would otherwise carry over.
        ListLesson lesson;
        lesson.Build({ c.pages });
        const PAGE_ID page = lesson.pages[0];
        if (c.renamed) {
            boost::dynamic_pointer_cast<CScrivPageModel>(lesson.PageList().GetPageModel(page))
                ->SetPageName(CAtlString(L"Warm-up"));
        }
        if (c.withObject)
            ListAddObject(lesson, page);
        EXPECT_EQ(lesson.Pages().IsPageDeletable(page), c.expected) << c.what;
    }
}

TEST(PageListControllerTest, AddPageGoesIntoTheCurrentPagesGroup)
{
    struct Case {
        unsigned index;
        size_t current;
        Lines secondGroup; // "new" stands for the added page
    };
    // The second group starts at document position 3, so index 4 becomes 4 - 3 = 1 and index 3
    // becomes 0. Index 0 wraps to 0xFFFFFFFD, which is beyond the end of the group.
    const Case cases[] = {
        { 4, 3, { "3", "new", "4" } },
        { 3, 4, { "new", "3", "4" } },
        // Before the group's first page: the unsigned difference appends.
        { 0, 3, { "3", "4", "new" } },
    };
    for (const Case& c : cases) {
        ListLesson lesson;
        lesson.Build({ 3, 2 });
        // The host's current page decides which group receives the page; the index then places it
        // within that group.
        lesson.host.SetCurrentPageAnswer(lesson.pages[c.current]);
        const PAGE_ID added = lesson.Pages().AddPage(c.index);
        ASSERT_FALSE(added.IsEmpty());
        // The id of the new page is known just after the call, so the expected list is filled in
        // here: "new" becomes that id and the numbers become page ids.
        Lines expected;
        for (const std::string& name : c.secondGroup)
            expected.push_back(name == "new" ? Text(added) : lesson.P(std::stoul(name)));
        EXPECT_EQ(lesson.GroupPages(lesson.groups[1]), expected) << c.index;
        EXPECT_EQ(lesson.GroupPages(lesson.groups[0]).size(), 3u);
        EXPECT_EQ(lesson.MadeCurrent(), Lines { Text(added) });
        // PageAdded carries the index within the group and not the document position.
        const unsigned at
            = static_cast<unsigned>(lesson.GroupList().GetGroup(lesson.groups[1])->GetDisplayIndex(added));
        // The thumbnail of the page that was current is invalidated before the new page is
        // announced, and the new page's own thumbnail after it.
        EXPECT_EQ(lesson.log.lines,
            (Lines { "PageThumbnailInvalidated " + lesson.P(c.current),
                "PageAdded " + Text(added) + " " + std::to_string(at),
                "PageThumbnailInvalidated " + Text(added) }))
            << c.index;
        // Five pages and the new one. The order through the groups and the page list's own order
        // must both hold it.
        EXPECT_EQ(lesson.LessonOrder().size(), 6u);
        EXPECT_EQ(lesson.DisplayOrder().size(), 6u);
    }
}

TEST(PageListControllerTest, AddPageWithGroup)
{
    ListLesson lesson;
    lesson.Build({ 3, 2 });

    // The empty group: after the page before the position, so index 0 is
    // after the lesson's last page.
    const PAGE_ID last = lesson.Pages().AddPageWithGroup(tagGROUPID(), 0, false);
    EXPECT_EQ(lesson.GroupPages(lesson.groups[1]), (Lines { lesson.P(3), lesson.P(4), Text(last) }));
    // The page before position 1 is the lesson's first page, so the new one follows it in the
    // first group.
    const PAGE_ID second = lesson.Pages().AddPageWithGroup(tagGROUPID(), 1, false);
    EXPECT_EQ(
        lesson.GroupPages(lesson.groups[0]), (Lines { lesson.P(0), Text(second), lesson.P(1), lesson.P(2) }));
    // The last argument was false in both calls, so neither page became current.
    EXPECT_TRUE(lesson.MadeCurrent().empty());

    // Theme design mode: no theme and no events, but current all the same.
    lesson.log.Clear();
    lesson.document->SetThemeDesignMode(true);
    // With a group given, the index counts within that group: 0 is its front and not the front of
    // the lesson.
    const PAGE_ID designed = lesson.Pages().AddPageWithGroup(lesson.groups[1], 0, true);
    EXPECT_EQ(lesson.GroupPages(lesson.groups[1]).front(), Text(designed));
    EXPECT_TRUE(lesson.log.lines.empty());
    EXPECT_EQ(lesson.MadeCurrent(), Lines { Text(designed) });
    lesson.document->SetThemeDesignMode(false);

    // A group that names none adds nothing.
    lesson.log.Clear();
    // Counting the page list shows that no page is left behind in it when the group is refused.
    const size_t count = lesson.DisplayOrder().size();
    EXPECT_TRUE(lesson.Pages().AddPageWithGroup(tagGROUPID(L"nowhere"), 0, true).IsEmpty());
    EXPECT_EQ(lesson.DisplayOrder().size(), count);
    EXPECT_TRUE(lesson.log.lines.empty());
}

TEST(PageListControllerTest, AddPageWithGroupToALessonWithoutPagesKeepsThePageOutOfGroups)
{
    ListLesson lesson;
    // One group without pages: there is no page whose group the new one could join.
    lesson.Build({ 0 });
    EXPECT_TRUE(lesson.Pages().AddPageWithGroup(tagGROUPID(), 0, true).IsEmpty());
    // The empty id does not mean that nothing was made. The page stands in the page list but in no
    // group, and neither events nor a current page follow from it.
    EXPECT_EQ(lesson.DisplayOrder().size(), 1u);
    EXPECT_TRUE(lesson.LessonOrder().empty());
    EXPECT_TRUE(lesson.log.lines.empty());
    EXPECT_TRUE(lesson.MadeCurrent().empty());
}

TEST(PageListControllerTest, AddPageFromTemplateInfoPastTheEndJoinsTheLastGroup)
{
    ListLesson lesson;
    lesson.Build({ 3, 2 });
    // Read before the call, because the first event names the page that was current then.
    const std::string view = ViewCurrent(lesson);
    const int result
        = lesson.Pages().AddPageFromTemplateInfo(99, ListDescription(lesson), false, false, false);
    const Lines group = lesson.GroupPages(lesson.groups[1]);
    ASSERT_EQ(group.size(), 3u);
    const std::string added = group[2];
    EXPECT_EQ(lesson.LessonOrder().back(), added);
    EXPECT_EQ(lesson.DisplayOrder().back(), added);
    // The page is added whatever the load gave, and shown only when it
    // loaded.
    EXPECT_EQ(lesson.MadeCurrent(), result >= 0 ? Lines { added } : Lines {});
    // PageRdfAdded belongs to pages made from a description; adding a blank page does not fire it.
    // It follows PageAdded, so a listener already knows the page.
    EXPECT_EQ(lesson.log.lines,
        (Lines { "PageThumbnailInvalidated " + view, "PageAdded " + added + " 2", "PageRdfAdded " + added,
            "PageThumbnailInvalidated " + added }));
}

TEST(PageListControllerTest, NewFirstPageReplacesAnEmptyFirstPage)
{
    struct Case {
        bool replaceEmpty;
        bool firstHasObject;
        unsigned index;
        bool replaced;
    };
    // Replacing takes three things at once: the flag, an empty first page and position 0. Each
    // later case drops one of them.
    const Case cases[] = {
        { true, false, 0, true },
        { false, false, 0, false },
        { true, true, 0, false },
        { true, false, 1, false },
    };
    for (const Case& c : cases) {
        ListLesson lesson;
        // Two groups of one page each, so the lesson ends with 2 pages after a replacement and
        // with 3 otherwise.
        lesson.Build({ 1, 1 });
        if (c.firstHasObject)
            ListAddObject(lesson, lesson.pages[0]);
        lesson.Pages().AddPageFromTemplateInfo(
            lesson.groups[0], c.index, ListDescription(lesson), c.replaceEmpty, false, false);
        const Lines group = lesson.GroupPages(lesson.groups[0]);
        ASSERT_FALSE(group.empty());
        // Index 0 puts the new page at the front of its group and index 1 at the end, so this
        // picks the added page in either case.
        const std::string added = group[c.index == 0 ? 0 : group.size() - 1];
        // The deleted page is reported at index 1 and not 0: the new page is already in front of
        // it, so the group is not empty at any moment of the exchange.
        const std::string deleted = "PageDeleted " + lesson.G(0) + " " + lesson.P(0) + " 1";
        const bool fired
            = std::find(lesson.log.lines.begin(), lesson.log.lines.end(), deleted) != lesson.log.lines.end();
        EXPECT_EQ(fired, c.replaced) << c.replaceEmpty << c.firstHasObject << c.index;
        if (c.replaced) {
            EXPECT_EQ(group, Lines { added });
        } else {
            EXPECT_EQ(group.size(), 2u);
        }
        EXPECT_EQ(lesson.PageList().IsValidPageID(lesson.pages[0]), !c.replaced);
        EXPECT_EQ(lesson.LessonOrder().size(), c.replaced ? 2u : 3u);
    }
}

TEST(PageListControllerTest, ResponseMetadataSettlesThePageKind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("metadata.rdf");
    ASSERT_TRUE(LessonRdfFixture::WriteFile(path, LessonRdfFixture::MetadataRdf()));
    // The descriptions point at this working set, so it is declared outside the loop and outlives
    // each lesson.
    ClonedWorkingSet cloned;
    struct Case {
        const wchar_t* guid;
        bool fromCopy;
        bool firstFlag;
        int kind;
    };
    // page.choice gives kind 2 in the first case. The last two cases ask for the same page and get
    // 1, because the remapping flag or the copied working set is lacking.
    const Case cases[] = {
        // A copied page whose metadata sits in the kept copy.
        { L"page.choice", true, true, 2 },
        { L"page.title", true, true, 0 },
        { L"page.other", true, true, 1 },
        // Without the remapping the page's own new guid names nothing.
        { L"page.choice", true, false, 1 },
        { L"page.choice", false, true, 1 },
    };
    for (const Case& c : cases) {
        ListLesson lesson;
        lesson.Build({ 1 });
        boost::shared_ptr<CScrivletRdf> rdf = lesson.document->GetRdf();
        // The metadata file becomes the kept copy in which the pages of a copied working set are
        // looked up.
        rdf->keepACopyOfThisRdf(CAtlString(path.toStdWString().c_str()), false);
        auto description = ListDescription(lesson);
        if (c.fromCopy)
            description->m_pTempFileManager = &cloned;
        description->m_strPageID = c.guid;
        // Index 1 puts the page behind the one already there, so the back of the group below is
        // the added page.
        lesson.Pages().AddPageFromTemplateInfo(lesson.groups[0], 1, description, false, c.firstFlag, false);
        boost::shared_ptr<IScrivPageModel> model
            = lesson.PageList().GetPageModel(ListPageId(lesson.GroupPages(lesson.groups[0]).back()));
        ASSERT_TRUE(model);
        EXPECT_EQ(model->GetVoxtalPageAttr()->m_kind, c.kind)
            << Text(CAtlString(c.guid)) << c.fromCopy << c.firstFlag;
    }
}

TEST(PageListControllerTest, UpdateAndAddRefuseAMissingDescriptionOrPlace)
{
    ListLesson lesson;
    lesson.Build({ 1 });
    const auto before = lesson.DisplayOrder();
    // Both halves are checked: a known page without a description, then a description for a page
    // that the lesson does not have.
    EXPECT_EQ(lesson.Pages().UpdatePageFromTemplateInfo(lesson.pages[0], nullptr), E_INVALIDARG);
    EXPECT_EQ(lesson.Pages().UpdatePageFromTemplateInfo(PAGE_ID(L"page99.svg"), ListDescription(lesson)),
        E_INVALIDARG);
    EXPECT_EQ(lesson.Pages().AddPageFromTemplateInfo(
                  tagGROUPID(L"nowhere"), 0, ListDescription(lesson), false, false, false),
        E_INVALIDARG);
    EXPECT_EQ(lesson.Pages().AddPageFromTemplateInfo(lesson.groups[0], 0, nullptr, false, false, false),
        E_INVALIDARG);
    // A refused call leaves the list and the log as they were; no page is made first and then
    // abandoned.
    EXPECT_EQ(lesson.DisplayOrder(), before);
    EXPECT_TRUE(lesson.log.lines.empty());

    // Nothing was built here, so the lesson has no group at all and the empty group cannot fall
    // back on a last one.
    ListLesson bare;
    EXPECT_EQ(
        bare.Pages().AddPageFromTemplateInfo(tagGROUPID(), 0, ListDescription(bare), false, false, false),
        E_INVALIDARG);
    EXPECT_TRUE(bare.DisplayOrder().empty());
}

TEST(PageListControllerTest, DeletePageChoosesTheNextCurrentPage)
{
    struct Case {
        const char* what;
        std::initializer_list<int> sizes;
        size_t deleted;
        std::string group;
        unsigned position;
        size_t current; // the page the host shows
        long madeCurrent; // a page of the lesson, or -1 for a fresh one
    };
    // First case: page 2 becomes current although the host shows page 4. Second: the choice stays
    // in the group, so it is page 1 and not page 3 of the next group. Third: a group is not left
    // empty, so a fresh page takes the place.
    const Case cases[] = {
        { "not current: its successor", { 3, 2 }, 1, "group0", 1, 4, 2 },
        { "last of its group: the group's last", { 3, 2 }, 2, "group0", 2, 2, 1 },
        { "only page of a group: a fresh page", { 3, 1 }, 3, "group1", 0, 3, -1 },
    };
    for (const Case& c : cases) {
        ListLesson lesson;
        lesson.Build(c.sizes);
        lesson.host.SetCurrentPageAnswer(lesson.pages[c.current]);
        const std::string page = lesson.P(c.deleted);
        EXPECT_EQ(lesson.Pages().DeletePage(lesson.pages[c.deleted]), 0);
        EXPECT_FALSE(lesson.PageList().IsValidPageID(lesson.pages[c.deleted])) << c.what;
        // Deleting a group's single page does not delete the group, unlike moving that page away.
        EXPECT_EQ(lesson.GroupOrder().size(), c.sizes.size()) << c.what;
        // The metadata goes before PageDeleted is fired. The position in that event is the index
        // within the group, taken before the page left it.
        Lines expected { "PageRdfDeleted " + page,
            "PageDeleted " + c.group + " " + page + " " + std::to_string(c.position),
            "PageThumbnailInvalidated " + page };
        ASSERT_EQ(lesson.MadeCurrent().size(), 1u) << c.what;
        const std::string current = lesson.MadeCurrent()[0];
        if (c.madeCurrent >= 0) {
            EXPECT_EQ(current, lesson.P(size_t(c.madeCurrent))) << c.what;
        } else {
            // At the deleted page's place, in the same group.
            EXPECT_EQ(lesson.GroupPages(tagGROUPID(CAtlString(L"group1"))), Lines { current }) << c.what;
            // The fresh page is made after the delete has been announced, so its events stand
            // between the two thumbnail events of the deleted page.
            expected.push_back("PageAdded " + current + " 0");
            expected.push_back("PageThumbnailInvalidated " + current);
        }
        // The deleted page's thumbnail is invalidated a second time, as the last event in each
        // case.
        expected.push_back("PageThumbnailInvalidated " + page);
        EXPECT_EQ(lesson.log.lines, expected) << c.what;
    }
}

TEST(PageListControllerTest, DeletePageOfNoGroup)
{
    ListLesson lesson;
    lesson.Build({ 3, 2 });
    const PAGE_ID loose = lesson.AddLoosePage();
    lesson.host.SetCurrentPageAnswer(loose);
    EXPECT_EQ(lesson.Pages().DeletePage(loose), 0);
    // Without a group there is no neighbour to choose, and the lesson's last page becomes current.
    EXPECT_EQ(lesson.MadeCurrent(), Lines { lesson.P(4) });
    // The group in the event is empty, which leaves two blanks after PageDeleted, and the position
    // is given as 0.
    EXPECT_EQ(lesson.log.lines,
        (Lines { "PageRdfDeleted " + Text(loose), "PageDeleted  " + Text(loose) + " 0",
            "PageThumbnailInvalidated " + Text(loose) }));

    // An unknown or deleted page: nothing.
    lesson.log.Clear();
    lesson.host.ClearCalls();
    // Deleting an unknown page is not an error: the result is 0, the same as for a real delete, so
    // the result does not tell whether anything went.
    EXPECT_EQ(lesson.Pages().DeletePage(loose), 0);
    EXPECT_EQ(lesson.Pages().DeletePage(PAGE_ID()), 0);
    EXPECT_TRUE(lesson.log.lines.empty());
    EXPECT_TRUE(lesson.MadeCurrent().empty());
    EXPECT_EQ(lesson.DisplayOrder().size(), 5u);
}

TEST(PageListControllerTest, MovePageToADocumentPosition)
{
    struct Case {
        const char* what;
        size_t page;
        unsigned index;
        bool after;
        Lines first; // page numbers of the groups after the move
        Lines second;
        std::string event; // empty: no event
    };
    // The index refers to the order before the move: page 0 to index 4 stands before page 4, at 4
    // - 3 = 1 in the second group. With "after", page 3 goes to the end of page 1's group and not
    // right behind page 1. Index 5, the page count, changes nothing, while kNone moves the page to
    // the end.
    const Case cases[] = {
        { "its own place", 1, 1, false, { "0", "1", "2" }, { "3", "4" }, "" },
        { "after index 0", 1, 0, true, { "0", "1", "2" }, { "3", "4" }, "" },
        { "past the end", 1, 5, false, { "0", "1", "2" }, { "3", "4" }, "" },
        { "before a page of another group", 0, 4, false, { "1", "2" }, { "3", "0", "4" },
            "0 group0 0 group1 1" },
        { "after a page: the end of its group", 3, 1, true, { "0", "1", "2", "3" }, { "4" },
            "3 group1 0 group0 3" },
        { "to the end", 0, kNone, false, { "1", "2" }, { "3", "4", "0" }, "0 group0 0 group1 2" },
        { "within its group", 2, 0, false, { "2", "0", "1" }, { "3", "4" }, "2 group0 2 group0 0" },
    };
    for (const Case& c : cases) {
        ListLesson lesson;
        lesson.Build({ 3, 2 });
        lesson.Pages().MovePage(lesson.pages[c.page], c.index, c.after);
        // Turns the page numbers of a case into the ids of this case's lesson.
        auto names = [&](const Lines& numbers) {
            Lines out;
            for (const std::string& n : numbers)
                out.push_back(lesson.P(std::stoul(n)));
            return out;
        };
        EXPECT_EQ(lesson.GroupPages(lesson.groups[0]), names(c.first)) << c.what;
        EXPECT_EQ(lesson.GroupPages(lesson.groups[1]), names(c.second)) << c.what;
        // A move that changes nothing is silent; even the thumbnail event is left out.
        if (c.event.empty()) {
            EXPECT_TRUE(lesson.log.lines.empty()) << c.what;
            continue;
        }
        // The display order takes the document position asked for; after a
        // page that is not the end of the group it differs from the lesson
        // order.
        if (!c.after) {
            EXPECT_EQ(lesson.DisplayOrder(), lesson.LessonOrder()) << c.what;
        }
        const std::string page = lesson.P(c.page);
        std::string event = c.event;
        // The event text starts with the page's number, and everything up to the first blank is
        // replaced by its id. The rest is source group, source index, target group and target
        // index.
        event.replace(0, event.find(' '), page);
        EXPECT_EQ(lesson.log.lines, (Lines { "PagesReordered " + event, "PageThumbnailInvalidated " + page }))
            << c.what;
    }
}

TEST(PageListControllerTest, MovingTheOnlyPageOfAGroupDeletesTheGroupAndUndoRestoresIt)
{
    ListLesson lesson;
    lesson.Build({ 1, 2 });
    // All three orders are kept, since undo has to bring back the group list and the page list's
    // own order as well as the pages in their groups.
    const Lines groups = lesson.GroupOrder();
    const Lines order = lesson.LessonOrder();
    const Lines display = lesson.DisplayOrder();

    // Index 2 names the lesson's last page. The second group starts at position 1, so the page
    // lands at 2 - 1 = 1 in it, and its old group is left empty and goes.
    lesson.Pages().MovePage(lesson.pages[0], 2, false);
    EXPECT_EQ(lesson.GroupOrder(), Lines { lesson.G(1) });
    EXPECT_EQ(lesson.GroupPages(lesson.groups[1]), (Lines { lesson.P(1), lesson.P(0), lesson.P(2) }));
    // The move first: undo, last step first, brings the group back before
    // the page returns to it.
    EXPECT_EQ(lesson.log.lines,
        (Lines { "PagesReordered " + lesson.P(0) + " " + lesson.G(0) + " 0 " + lesson.G(1) + " 1",
            "DeletePageGroup " + lesson.G(0) + " 0", "PageThumbnailInvalidated ",
            "PageThumbnailInvalidated " + lesson.P(0) }));

    // The group has to exist again before the page is moved back, because a move to a group that
    // is not in the lesson does nothing.
    lesson.Groups().RestoreExistingGroup(lesson.groups[0], 0);
    lesson.Pages().MovePage(lesson.pages[0], lesson.groups[1], lesson.groups[0], 0);
    EXPECT_EQ(lesson.GroupOrder(), groups);
    EXPECT_EQ(lesson.LessonOrder(), order);
    EXPECT_EQ(lesson.DisplayOrder(), display);
}

TEST(PageListControllerTest, MovePageBetweenGroupsListsAPageOnce)
{
    ListLesson lesson;
    lesson.Build({ 2, 2 });
    // A position past the group's end is reported as where the page went.
    lesson.Pages().MovePage(lesson.pages[0], lesson.groups[0], lesson.groups[1], 9);
    // Position 9 is cut down to the end of a group of two, index 2, and the event reports 2.
    EXPECT_EQ(lesson.GroupPages(lesson.groups[1]), (Lines { lesson.P(2), lesson.P(3), lesson.P(0) }));
    EXPECT_EQ(lesson.log.lines,
        (Lines { "PagesReordered " + lesson.P(0) + " " + lesson.G(0) + " 0 " + lesson.G(1) + " 2",
            "PageThumbnailInvalidated " + lesson.P(0) }));
    // Moving takes the page out of its old place, so the page list still has 4 entries and not 5.
    EXPECT_EQ(lesson.DisplayOrder().size(), 4u);

    // Groups that name none: nothing.
    lesson.log.Clear();
    // An unknown target and an empty source are both refused before the page is taken out of its
    // group, so it is not lost.
    lesson.Pages().MovePage(lesson.pages[1], lesson.groups[0], tagGROUPID(L"nowhere"), 0);
    lesson.Pages().MovePage(lesson.pages[1], tagGROUPID(), lesson.groups[1], 0);
    EXPECT_TRUE(lesson.log.lines.empty());
    EXPECT_EQ(lesson.GroupPages(lesson.groups[0]), Lines { lesson.P(1) });
}

void DeleteRecords(CAtlArray<boost::shared_ptr<PageDeleteRecord>>& records,
    std::initializer_list<std::tuple<tagGROUPID, PAGE_ID, uint32_t>> entries)
{
    // The records are shared: the controller writes the index it found into them, and the test
    // reads it there and hands the same records to the restore.
    for (const auto& e : entries) {
        auto record = boost::make_shared<PageDeleteRecord>();
        record->group = std::get<0>(e);
        record->page = std::get<1>(e);
        record->index = std::get<2>(e);
        records.Add(record);
    }
}

TEST(PageListControllerTest, DeleteMultiplePagesAndItsRestore)
{
    ListLesson lesson;
    lesson.Build({ 3, 2 });
    const Lines order = lesson.LessonOrder();
    const Lines display = lesson.DisplayOrder();
    // Held over the delete to show that the restore brings back this very model and not a new one
    // under the same id.
    const boost::shared_ptr<IScrivPageModel> model = lesson.PageList().GetPageModel(lesson.pages[1]);
    // Records naming an unknown page, or a group that does not hold the
    // page, are passed over.
    CAtlArray<boost::shared_ptr<PageDeleteRecord>> records;
    // The index 7 fits no page here, so it marks the records that the delete did not fill in.
    DeleteRecords(records,
        { { lesson.groups[0], lesson.pages[1], 7 }, { lesson.groups[1], lesson.pages[3], 7 },
            { lesson.groups[0], PAGE_ID(L"page99.svg"), 7 }, { lesson.groups[1], lesson.pages[0], 7 } });
    // A null record in the list must be passed over as well.
    records.Add(boost::shared_ptr<PageDeleteRecord>());
    lesson.Pages().DeleteMultiplePages(records);

    EXPECT_EQ(lesson.LessonOrder(), (Lines { lesson.P(0), lesson.P(2), lesson.P(4) }));
    // The positions found overwrite the 7: page 1 stood at 1 in the first group and page 3 at 0 in
    // the second. The record of the unknown page keeps its 7.
    EXPECT_EQ(records[0]->index, 1u);
    EXPECT_EQ(records[1]->index, 0u);
    EXPECT_EQ(records[2]->index, 7u);
    ASSERT_GE(lesson.log.lines.size(), 3u);
    // The metadata of both pages goes first, before the other events of the delete.
    EXPECT_EQ(Lines(lesson.log.lines.begin(), lesson.log.lines.begin() + 2),
        (Lines { "PageRdfDeleted " + lesson.P(1), "PageRdfDeleted " + lesson.P(3) }));
    EXPECT_EQ(lesson.log.lines.back(), "PageThumbnailInvalidated " + ViewCurrent(lesson));
    // Both groups still have pages, and no other page is made current here.
    EXPECT_TRUE(lesson.MadeCurrent().empty());

    lesson.log.Clear();
    // Relies on the indexes that the delete wrote into the records, so the two calls must share
    // them.
    lesson.Pages().RestoreDeleteMultiplePages(records);
    // The position in the group serves as display index too, so only the
    // set of listed pages comes back in the display order.
    EXPECT_EQ(lesson.LessonOrder(), order);
    Lines listed = lesson.DisplayOrder();
    std::sort(listed.begin(), listed.end());
    // The order kept at the start is not sorted, so this comparison relies on the ids of the built
    // pages being in text order.
    EXPECT_EQ(listed, display);
    EXPECT_EQ(lesson.PageList().GetPageModel(lesson.pages[1]), model);
    // The first restored page becomes current, and it is also the one page that the log announces,
    // though two came back.
    EXPECT_EQ(lesson.MadeCurrent(), Lines { lesson.P(1) });
    EXPECT_EQ(lesson.log.lines, (Lines { "PageAdded " + lesson.P(1) + " 1", "PageThumbnailInvalidated " }));

    // A second restore lists nothing twice.
    lesson.Pages().RestoreDeleteMultiplePages(records);
    EXPECT_EQ(lesson.DisplayOrder().size(), display.size());
    EXPECT_EQ(lesson.LessonOrder(), order);
}

TEST(PageListControllerTest, DeleteMultiplePagesOfTheLastPageLeavesAFreshOne)
{
    ListLesson lesson;
    lesson.Build({ 1 });
    CAtlArray<boost::shared_ptr<PageDeleteRecord>> records;
    DeleteRecords(records, { { lesson.groups[0], lesson.pages[0], 0 } });
    lesson.Pages().DeleteMultiplePages(records);
    const Lines group = lesson.GroupPages(lesson.groups[0]);
    ASSERT_EQ(group.size(), 1u);
    // The fresh page gets an id of its own, so the deleted page's id stays free for an undo.
    EXPECT_NE(group[0], lesson.P(0));
    EXPECT_EQ(lesson.MadeCurrent(), Lines { group[0] });
    // The fresh page is added and shown before DeleteMultiplePages is fired, so a listener to that
    // event already finds a page in the group. The event lists each record as group, page and
    // index.
    EXPECT_EQ(lesson.log.lines,
        (Lines { "PageRdfDeleted " + lesson.P(0), "PageAdded " + group[0] + " 0",
            "PageThumbnailInvalidated " + group[0], "PageThumbnailInvalidated " + lesson.P(0),
            "DeleteMultiplePages " + lesson.G(0) + ":" + lesson.P(0) + ":0",
            "PageThumbnailInvalidated " + ViewCurrent(lesson) }));
}

TEST(PageListControllerTest, MoveMultiplePagesAndItsRestore)
{
    ListLesson lesson;
    lesson.Build({ 3, 2 });
    const Lines order = lesson.LessonOrder();
    CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>> records;
    auto add = [&](const PAGE_ID& page, const tagGROUPID& from, const tagGROUPID& to, int32_t target) {
        auto record = boost::make_shared<MoveMultiplePageRecord>();
        record->page = page;
        record->sourceGroup = from;
        record->targetGroup = to;
        // A wrong index on purpose: the move has to replace it with the one it finds.
        record->sourceIndex = 9;
        record->targetIndex = target;
        records.Add(record);
    };
    // Page 0 is appended to the second group, giving 3, 4, 0. Then page 4 goes to the front of the
    // first group, which leaves 3, 0 there. The order of the records matters, as each one works on
    // the result of the one before.
    add(lesson.pages[0], lesson.groups[0], lesson.groups[1], -1);
    add(lesson.pages[4], lesson.groups[1], lesson.groups[0], 0);
    // Passed over: an unknown page, a source group without the page.
    add(PAGE_ID(L"page99.svg"), lesson.groups[0], lesson.groups[1], 0);
    add(lesson.pages[1], lesson.groups[1], lesson.groups[0], 0);
    lesson.Pages().MoveMultiplePages(records);

    EXPECT_EQ(lesson.GroupPages(lesson.groups[0]), (Lines { lesson.P(4), lesson.P(1), lesson.P(2) }));
    EXPECT_EQ(lesson.GroupPages(lesson.groups[1]), (Lines { lesson.P(3), lesson.P(0) }));
    // A negative target appends to the display order too.
    EXPECT_EQ(
        lesson.DisplayOrder(), (Lines { lesson.P(4), lesson.P(1), lesson.P(2), lesson.P(3), lesson.P(0) }));
    const std::string g0 = lesson.G(0), g1 = lesson.G(1);
    // One event covers all records, even those passed over, each as
    // page:source:index>target:index. The 9 has become 0 and 1 for the moved pages and -1 for the
    // two that were not found in their source group.
    EXPECT_EQ(lesson.log.lines,
        Lines { "MoveMultiplePages " + lesson.P(0) + ":" + g0 + ":0>" + g1 + ":-1 " + lesson.P(4) + ":" + g1
            + ":1>" + g0 + ":0 page99.svg:" + g0 + ":-1>" + g1 + ":0 " + lesson.P(1) + ":" + g1 + ":-1>" + g0
            + ":0" });

    lesson.log.Clear();
    // The source indexes written by the move say where each page returns to. The order checked
    // below also shows that the records passed over are skipped again.
    lesson.Pages().RestoreMoveMultiplePages(records);
    EXPECT_EQ(lesson.LessonOrder(), order);
    EXPECT_EQ(lesson.log.lines.size(), 1u);
}

TEST(PageListControllerTest, MoveMultiplePagesDeletesAnEmptiedGroup)
{
    ListLesson lesson;
    lesson.Build({ 1, 2 });
    CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>> records;
    // The source index is not set here, since the move fills it in.
    auto record = boost::make_shared<MoveMultiplePageRecord>();
    record->page = lesson.pages[0];
    record->sourceGroup = lesson.groups[0];
    record->targetGroup = lesson.groups[1];
    record->targetIndex = 1;
    records.Add(record);
    lesson.Pages().MoveMultiplePages(records);
    // The group goes with its last page, as it does for a single move.
    EXPECT_EQ(lesson.GroupOrder(), Lines { lesson.G(1) });
    EXPECT_EQ(lesson.LessonOrder(), (Lines { lesson.P(1), lesson.P(0), lesson.P(2) }));

    // Undo, last step first: the pages back, then the group.
    lesson.Pages().RestoreMoveMultiplePages(records);
    // The other way round from the undo of a single move, where the group comes first. The page
    // returns to its group while that group is still out of the lesson, and the orders below show
    // that it is in place once the group is back.
    lesson.Groups().RestoreExistingGroup(lesson.groups[0], 0);
    EXPECT_EQ(lesson.GroupOrder(), (Lines { lesson.G(0), lesson.G(1) }));
    EXPECT_EQ(lesson.LessonOrder(), (Lines { lesson.P(0), lesson.P(1), lesson.P(2) }));
}

TEST(PageListControllerTest, RestoreExistingPageAndDownloadForwards)
{
    ListLesson lesson;
    lesson.Build({ 2 });
    lesson.host.SetCurrentPageAnswer(lesson.pages[0]);
    // This delete is the setup. Its events and host calls are cleared, so what follows belongs to
    // the restore.
    lesson.Pages().DeletePage(lesson.pages[0]);
    lesson.log.Clear();
    lesson.host.ClearCalls();
    lesson.RawPages().RestoreExistingPage(lesson.groups[0], lesson.pages[0], 0);
    EXPECT_EQ(lesson.GroupPages(lesson.groups[0]), (Lines { lesson.P(0), lesson.P(1) }));
    EXPECT_EQ(lesson.DisplayOrder(), (Lines { lesson.P(0), lesson.P(1) }));
    // The restore fires PageAdded and no thumbnail event, unlike adding a page.
    EXPECT_EQ(lesson.log.lines, Lines { "PageAdded " + lesson.P(0) + " 0" });
    EXPECT_EQ(lesson.MadeCurrent(), Lines { lesson.P(0) });
    // Listed already: nothing.
    lesson.RawPages().RestoreExistingPage(lesson.groups[0], lesson.pages[0], 1);
    // The second call names another index, yet the page is neither listed twice nor moved.
    EXPECT_EQ(lesson.DisplayOrder().size(), 2u);

    // No placeholders on the page: nothing to redo, nothing to confirm.
    EXPECT_FALSE(lesson.RawPages().HandleRedoDownload(lesson.pages[0]));
    EXPECT_TRUE(lesson.RawPages().HandleDownloadCancellationConfirmation(lesson.pages[0]));
    // An unknown page answers false to both, so the true above means that the page exists and has
    // nothing left to confirm.
    EXPECT_FALSE(lesson.RawPages().HandleRedoDownload(PAGE_ID(L"page99.svg")));
    EXPECT_FALSE(lesson.RawPages().HandleDownloadCancellationConfirmation(PAGE_ID(L"page99.svg")));
    // The controller is passed on from the page list, so both ways must lead to the same object.
    EXPECT_EQ(lesson.Pages().GetPageController(lesson.pages[1]),
        lesson.PageList().GetPageController(lesson.pages[1]));
}

// The working folder's file of that name, as bytes; empty when it is none.
QByteArray ListWorkingFile(ListLesson& lesson, const QString& name)
{
    QFile file(QString(lesson.document->GetWorkingDirectory().GetDirectoryPathString()) + "/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(PageListControllerTest, ImportedPageNamedLikeALessonFileLeavesTheFileAlone)
{
    ListLesson lesson;
    lesson.Build({ 1 });
    const QStringList own = { "imsmanifest.xml", "metadata.xml", "metadata.rdf", "assessment.xml",
        "submission.xml", "settings.xml", "preview.png" };
    // Each file gets contents that name it, so that an overwritten or mixed up file shows when
    // they are read back.
    for (const QString& name : own) {
        QFile file(QString(lesson.document->GetWorkingDirectory().GetDirectoryPathString()) + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("own " + name.toUtf8());
    }
    for (const QString& name : own) {
        const boost::shared_ptr<CTemplateInfo> description = ListDescription(lesson);
        // The source name is what suggests a name for the new page's file, so here it asks for a
        // name the lesson already uses.
        description->m_strSourceName = CAtlString(name.toStdWString().c_str());
        ListAddObject(lesson, lesson.pages[0]);
        lesson.Pages().AddPageFromTemplateInfo(kNone, description, false, false, false);
        // kNone puts the page at the end, which is why the back of the list is the imported one.
        const std::string added = lesson.DisplayOrder().back();
        EXPECT_NE(added, name.toStdString());
        EXPECT_TRUE(
            CPageFileNames::IsPageFileName(CAtlString(QString::fromStdString(added).toStdWString().c_str())))
            << added;
        // The page was written where its name says.
        EXPECT_TRUE(ListWorkingFile(lesson, QString::fromStdString(added)).contains("<svg")) << added;
    }
    // Checked after all the imports, so that a later one cannot have harmed a file that an earlier
    // check had passed.
    for (const QString& name : own)
        EXPECT_EQ(ListWorkingFile(lesson, name), "own " + name.toUtf8()) << name.toStdString();
}

// Undo of the delete brings the page back beside the imported one, whether
// its file was written before the delete or not.
TEST(PageListControllerTest, ImportedPageLeavesADeletedPageItsName)
{
    for (const bool written : { false, true }) {
        SCOPED_TRACE(written ? "written" : "never written");
        ListLesson lesson;
        lesson.Build({ 2 });
        // The page to be deleted keeps its id in use, because the undo needs it.
        const PAGE_ID held = lesson.pages[1];
        ListAddObject(lesson, held);
        const boost::shared_ptr<IScrivPageModel> original = lesson.PageList().GetPageModel(held);
        if (written)
            lesson.document->WriteOutPage(held, false);
        // Makes sure of the starting point: the file is there in one round and not in the other. A
        // name check that looks just at files on disk would miss the second.
        ASSERT_EQ(lesson.document->GetNameOfPageFile(held).FileExists(), written);
        lesson.Pages().DeletePage(held);
        // Read after the delete and compared after the import. In the round without a file it is
        // empty, so the import must not create one under this name either.
        const QByteArray file = ListWorkingFile(lesson, QString::fromStdString(Text(held)));

        const boost::shared_ptr<CTemplateInfo> description = ListDescription(lesson);
        description->m_strSourceName = held.GetText();
        lesson.Pages().AddPageFromTemplateInfo(kNone, description, false, false, false);
        const std::string imported = lesson.DisplayOrder().back();
        // The deleted page is in no list at this point, and its name must still count as taken.
        EXPECT_NE(imported, Text(held));
        EXPECT_EQ(ListWorkingFile(lesson, QString::fromStdString(Text(held))), file);

        lesson.RawPages().RestoreExistingPage(lesson.groups[0], held, 1);
        // The page returns to index 1, between the page that stayed and the imported one, so both
        // can stand side by side.
        EXPECT_EQ(lesson.DisplayOrder(), (Lines { lesson.P(0), lesson.P(1), imported }));
        EXPECT_EQ(lesson.GroupPages(lesson.groups[0]), (Lines { lesson.P(0), lesson.P(1), imported }));
        EXPECT_EQ(lesson.PageList().GetPageModel(held), original);
        // The object drawn before the delete is still on the page, so its content was neither lost
        // nor replaced by the import.
        EXPECT_EQ(original->GetForegroundAnnotationCount(), 1u);
    }
}

} // namespace

namespace {

TEST(VoxtalPageAttrTest, SetTitlePageMakesACoverPageAndFillsItsRecord)
{
    CVoxtalPageAttr attributes;
    // Starts from another kind, so that the change to 0 is the work of SetTitlePage.
    attributes.m_kind = 2;
    attributes.SetTitlePage(
        CAtlString(L"Fractions"), CAtlString(L"Maths"), CAtlString(L"Numbers"), CAtlString(L"Quiz"), 0);
    ASSERT_TRUE(attributes.m_titlePage);
    EXPECT_EQ(attributes.m_kind, 0);
    // The number is 1 although the last argument was 0. That argument goes to the field called
    // second, as the call with 3 shows below.
    EXPECT_EQ(attributes.m_titlePage->number, 1);
    EXPECT_EQ(Text(attributes.m_titlePage->title), "Fractions");
    EXPECT_EQ(Text(attributes.m_titlePage->subject), "Maths");
    EXPECT_EQ(Text(attributes.m_titlePage->topic), "Numbers");
    EXPECT_EQ(Text(attributes.m_titlePage->typeTitle), "Quiz");

    // The record is kept and filled again.
    const auto record = attributes.m_titlePage;
    attributes.SetTitlePage(CAtlString(L"Again"), CAtlString(), CAtlString(), CAtlString(), 3);
    EXPECT_EQ(attributes.m_titlePage, record);
    EXPECT_EQ(Text(record->title), "Again");
    // Empty texts overwrite the earlier ones; they do not mean that a field is to be kept.
    EXPECT_TRUE(record->subject.IsEmpty());
    EXPECT_EQ(record->second, 3);
}

} // namespace
