// The group operations of a lesson and the group position helpers: what
// they change in the groups and the page list, and the events they fire.

#include "GroupHelper.h"
#include "IDocumentUIState.h"
#include "IGroupListController.h"
#include "IPageListController.h"
#include "PageListTestLesson.h"
#include "pagelistcontroller.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace {

using pagelisttest::ListLesson;
using pagelisttest::Text;
using Lines = std::vector<std::string>;

TEST(GroupListControllerTest, AddGroupTitlesAndPlacesTheNewGroup)
{
    struct Case {
        unsigned index;
        size_t expectedAt;
    };
    // With three groups present, 0xFFFFFFFF appends at position 3, index 1 inserts before the old
    // second group, and 9 lies beyond the end and is treated as appending too.
    for (const Case& c : { Case { 0xFFFFFFFFu, 3 }, Case { 1, 1 }, Case { 9, 3 } }) {
        ListLesson lesson;
        lesson.Build({ 2, 1, 1 });
        const std::vector<std::string> before = lesson.LessonOrder();
        const tagGROUPID added = lesson.Groups().AddGroup(CAtlString(L"Fractions"), c.index);

        // The id is the lesson's next group number: three were taken.
        EXPECT_EQ(Text(added), "group3") << c.index;
        ASSERT_EQ(lesson.GroupOrder().size(), 4u);
        EXPECT_EQ(lesson.GroupOrder()[c.expectedAt], "group3") << c.index;
        EXPECT_EQ(Text(lesson.GroupList().GetGroup(added)->GetTitle()), "Fractions");
        EXPECT_TRUE(lesson.GroupPages(added).empty());
        // The new group holds no pages, so the order of the lesson's pages is the same wherever
        // the group was placed.
        EXPECT_EQ(lesson.LessonOrder(), before);
        // The index as passed, -1 for the appending one.
        EXPECT_EQ(lesson.log.lines, Lines { "AddPageGroup group3 " + std::to_string(int(c.index)) });
    }
}

TEST(GroupListControllerTest, DeleteGroupRefusesTheOnlyGroupAndTheOnlyPage)
{
    struct Case {
        const char* what;
        std::initializer_list<int> sizes;
        size_t deleted;
        bool refused;
    };
    // In the sizes { 1, 0 } the second group is empty. Deleting the first would take the lesson's
    // last page with it and is refused although another group would remain; deleting the second
    // costs no page and goes ahead.
    const Case cases[] = {
        { "the only group", { 2 }, 0, true },
        { "a group holding the only page", { 1, 0 }, 0, true },
        { "an empty group beside the only page", { 1, 0 }, 1, false },
    };
    for (const Case& c : cases) {
        ListLesson lesson;
        lesson.Build(c.sizes);
        const std::vector<std::string> groups = lesson.GroupOrder();
        const std::vector<std::string> pages = lesson.DisplayOrder();
        lesson.Groups().DeleteGroup(lesson.groups[c.deleted]);

        // No page may disappear in any of the cases, whether the deletion was refused or carried
        // out.
        EXPECT_EQ(lesson.DisplayOrder(), pages) << c.what;
        if (c.refused) {
            EXPECT_EQ(lesson.GroupOrder(), groups) << c.what;
            // A refused deletion still fires the thumbnail event, with an empty page id after the
            // name. A listener therefore cannot take that event as a sign that a group has gone.
            EXPECT_EQ(lesson.log.lines, Lines { "PageThumbnailInvalidated " }) << c.what;
        } else {
            EXPECT_EQ(lesson.GroupOrder(), Lines { lesson.G(0) }) << c.what;
            EXPECT_EQ(lesson.log.lines,
                (Lines { "DeletePageGroup " + lesson.G(1) + " 1", "PageThumbnailInvalidated " }))
                << c.what;
        }
    }
}

TEST(GroupListControllerTest, DeleteGroupTakesItsPagesAndUndoBringsBackTheSameObjects)
{
    ListLesson lesson;
    lesson.Build({ 3, 2 });
    // The model is held across the deletion so that the last check can compare pointers. A page
    // rebuilt with the same content would fail it.
    const boost::shared_ptr<IScrivPageModel> second = lesson.PageList().GetPageModel(lesson.pages[1]);
    const Lines groups = lesson.GroupOrder();
    const Lines lessonOrder = lesson.LessonOrder();
    const Lines displayOrder = lesson.DisplayOrder();

    // The records come in group order; each page is at position 0 of the
    // group when its turn comes, which lets the restore go last to first.
    lesson.Groups().DeleteGroup(lesson.groups[0]);
    const std::string g = lesson.G(0);
    // The events run from the inside out: one record per page, a single event for all pages
    // together, the thumbnail of the current page, then the group and a thumbnail event with an
    // empty id. The group's own event comes after its pages have left.
    EXPECT_EQ(lesson.log.lines,
        (Lines { "PageRdfDeleted " + lesson.P(0), "PageRdfDeleted " + lesson.P(1),
            "PageRdfDeleted " + lesson.P(2),
            "DeleteMultiplePages " + g + ":" + lesson.P(0) + ":0 " + g + ":" + lesson.P(1) + ":0 " + g + ":"
                + lesson.P(2) + ":0",
            "PageThumbnailInvalidated " + Text(lesson.document->GetDocUIState()->GetCurrentPage()),
            "DeletePageGroup " + g + " 0", "PageThumbnailInvalidated " }));
    EXPECT_EQ(lesson.GroupOrder(), Lines { lesson.G(1) });
    EXPECT_EQ(lesson.LessonOrder(), (Lines { lesson.P(3), lesson.P(4) }));
    EXPECT_EQ(lesson.DisplayOrder(), (Lines { lesson.P(3), lesson.P(4) }));

    // Undo runs the steps last to first: the group, then its pages.
    CAtlArray<boost::shared_ptr<PageDeleteRecord>> records;
    // These records repeat what the deletion reported, with index 0 for each page. Restored from
    // the last to the first, P(2) goes to 0, P(1) goes in front of it and P(0) in front of both,
    // which gives the old order again.
    for (size_t i = 0; i < 3; ++i) {
        auto record = boost::make_shared<PageDeleteRecord>();
        record->group = lesson.groups[0];
        record->page = lesson.pages[i];
        record->index = 0;
        records.Add(record);
    }
    // The group has to be listed again before its pages, because each record names it as the place
    // the page returns to.
    lesson.Groups().RestoreExistingGroup(lesson.groups[0], 0);
    lesson.Pages().RestoreDeleteMultiplePages(records);
    EXPECT_EQ(lesson.GroupOrder(), groups);
    EXPECT_EQ(lesson.LessonOrder(), lessonOrder);
    EXPECT_EQ(lesson.DisplayOrder(), displayOrder);
    EXPECT_EQ(lesson.PageList().GetPageModel(lesson.pages[1]), second);
}

TEST(GroupListControllerTest, MoveGroupReordersTheLessonPages)
{
    ListLesson lesson;
    lesson.Build({ 1, 2, 1 });
    // The target is the position after the group has been taken out. Groups 0, 1, 2 become 1, 2,
    // 0, and page P(0) travels with its group to the end of the lesson. The event gives the old
    // and the new position, 0 and 2.
    lesson.Groups().MoveGroup(lesson.groups[0], 2);
    EXPECT_EQ(lesson.GroupOrder(), (Lines { lesson.G(1), lesson.G(2), lesson.G(0) }));
    EXPECT_EQ(lesson.LessonOrder(), (Lines { lesson.P(1), lesson.P(2), lesson.P(3), lesson.P(0) }));
    EXPECT_EQ(lesson.log.lines, Lines { "ReorderPageGroup " + lesson.G(0) + " 0 2" });
}

TEST(GroupListControllerTest, RenameFiresAlsoWhenTheTitleStays)
{
    ListLesson lesson;
    lesson.Build({ 1 });
    lesson.Groups().SetGroupTitle(CAtlString(L"Maths"), lesson.groups[0]);
    lesson.Groups().SetGroupTitle(CAtlString(L"Maths"), lesson.groups[0]);
    EXPECT_EQ(Text(lesson.GroupList().GetGroup(lesson.groups[0])->GetTitle()), "Maths");
    // Each event holds the group, the old title and the new one. The first has two spaces because
    // the old title was empty; the second names the same title twice.
    EXPECT_EQ(lesson.log.lines,
        (Lines {
            "GroupRenamed " + lesson.G(0) + "  Maths", "GroupRenamed " + lesson.G(0) + " Maths Maths" }));

    CAtlArray<tagGROUPID> ids;
    // The stale entry shows that GetGroupIDs replaces the contents of the array. If it appended,
    // the count would be 2.
    ids.Add(tagGROUPID(L"stale"));
    lesson.Groups().GetGroupIDs(ids);
    EXPECT_EQ(ids.GetCount(), 1u);
    EXPECT_EQ(ids[0], lesson.groups[0]);
}

TEST(GroupListControllerTest, GroupsNamingNoGroupChangeNothing)
{
    ListLesson lesson;
    lesson.Build({ 2, 1 });
    // This id matches no group. Moving, renaming and restoring it are silent, while deleting it
    // still fires the thumbnail event, which is why the empty log is checked before the deletion.
    const tagGROUPID nowhere(L"nowhere");
    const Lines groups = lesson.GroupOrder();
    lesson.Groups().MoveGroup(nowhere, 0);
    lesson.Groups().SetGroupTitle(CAtlString(L"x"), nowhere);
    lesson.Groups().RestoreExistingGroup(nowhere, 0);
    lesson.Groups().SetGroupTitle(CAtlString(L"x"), tagGROUPID());
    // A listed group is not listed a second time.
    lesson.Groups().RestoreExistingGroup(lesson.groups[1], 0);
    EXPECT_TRUE(lesson.log.lines.empty());
    lesson.Groups().DeleteGroup(nowhere);
    EXPECT_EQ(lesson.log.lines, Lines { "PageThumbnailInvalidated " });
    EXPECT_EQ(lesson.GroupOrder(), groups);
    EXPECT_EQ(lesson.DisplayOrder().size(), 3u);

    // A deleted group is deleted once: its pages stay put aside.
    lesson.Groups().DeleteGroup(lesson.groups[1]);
    lesson.log.Clear();
    lesson.Groups().DeleteGroup(lesson.groups[1]);
    lesson.Groups().MoveGroup(lesson.groups[1], 0);
    EXPECT_EQ(lesson.log.lines, Lines { "PageThumbnailInvalidated " });
    EXPECT_EQ(lesson.GroupOrder(), Lines { lesson.G(0) });
}

TEST(GroupListControllerTest, TwoLessonsKeepTheirGroupsApart)
{
    ListLesson first;
    ListLesson second;
    first.Build({ 2, 1 });
    second.Build({ 2, 1 });
    const Lines groups = second.GroupOrder();
    const Lines pages = second.LessonOrder();
    // All three edits go to the first lesson: a group with its pages deleted, a group added, a
    // page added. The second was built with the same sizes, so state shared between them would
    // show in its groups, pages, log or host calls.
    first.Groups().DeleteGroup(first.groups[0]);
    first.Groups().AddGroup(CAtlString(L"New"), 0);
    first.Pages().AddPageWithGroup(first.groups[1], 0, true);
    EXPECT_EQ(second.GroupOrder(), groups);
    EXPECT_EQ(second.LessonOrder(), pages);
    EXPECT_TRUE(second.log.lines.empty());
    EXPECT_TRUE(second.host.Calls().empty());
    // Each lesson counts its own group ids.
    EXPECT_EQ(Text(second.Groups().AddGroup(CAtlString(), 0xFFFFFFFFu)), "group2");
}

TEST(GroupHelperTest, PositionsInAGroupOrInTheWholeLesson)
{
    ListLesson lesson;
    lesson.Build({ 3, 2 });
    IScrivletDocument* document = lesson.document.get();
    // An id left empty stands for all groups together, so the same helper answers for one group or
    // for the whole lesson.
    const tagGROUPID whole;
    // An index beyond the end answers the last page rather than an empty id: 99 in a lesson of
    // five pages gives P(4).
    EXPECT_EQ(Text(CGroupHelper::GetIDFromIndex(document, whole, 99)), lesson.P(4));
    EXPECT_EQ(Text(CGroupHelper::GetIDFromIndex(document, lesson.groups[1], 0)), lesson.P(3));
    EXPECT_EQ(CGroupHelper::GetPageDisplayIndex(document, lesson.groups[0], lesson.pages[3]), -1);
    // The same page has two positions, 1 within its group and 4 in the whole lesson. Asked about a
    // group it does not belong to, the helper answers -1.
    EXPECT_EQ(CGroupHelper::GetPageDisplayIndex(document, lesson.groups[1], lesson.pages[4]), 1);
    EXPECT_EQ(CGroupHelper::GetPageDisplayIndex(document, whole, lesson.pages[4]), 4);
    EXPECT_EQ(CGroupHelper::GetNumberOfPages(document, whole), 5);
    EXPECT_EQ(CGroupHelper::GetNumberOfPages(document, lesson.groups[1]), 2);

    CAtlArray<PAGE_ID> ids;
    ids.Add(PAGE_ID(L"stale"));
    CGroupHelper::GetPageIDs(document, lesson.groups[1], ids);
    EXPECT_EQ(ListLesson::Names(ids), (Lines { lesson.P(3), lesson.P(4) }));

    // A group that names none answers as an empty one.
    const tagGROUPID nowhere(L"nowhere");
    EXPECT_EQ(CGroupHelper::GetPageDisplayIndex(document, nowhere, lesson.pages[0]), -1);
    EXPECT_EQ(CGroupHelper::GetNumberOfPages(document, nowhere), 0);
    EXPECT_TRUE(CGroupHelper::GetIDFromIndex(document, nowhere, 0).IsEmpty());
    // The array still holds the two pages of the previous call, so a count of 0 shows that it is
    // emptied even when the group is unknown.
    CGroupHelper::GetPageIDs(document, nowhere, ids);
    EXPECT_EQ(ids.GetCount(), 0u);
}

TEST(GroupHelperTest, MaxDisplayIndexPageIsTheLastOfSeveral)
{
    ListLesson lesson;
    lesson.Build({ 3, 2 });
    IScrivletDocument* document = lesson.document.get();
    // Page 2 is made current because none of the longer lists in the table has it as the answer.
    // The two cases that fall back on the current page can then be told from a real comparison of
    // positions.
    lesson.document->GetDocUIState()->SetCurrentPage(lesson.pages[2], false, false);
    const PAGE_ID current = lesson.document->GetDocUIState()->GetCurrentPage();
    ASSERT_EQ(Text(current), lesson.P(2));
    struct Case {
        std::vector<size_t> pages;
        std::string expected;
    };
    // The order of the ids does not matter: { 1, 3 } and { 3, 1 } both give P(3), and { 4, 0, 2 }
    // gives P(4) from its first entry. Two ids of the page at position 0 give an empty id, since a
    // page must lie beyond 0 to be chosen.
    const Case cases[] = {
        // One id answers the view state's current page, whatever it is.
        { { 3 }, Text(current) },
        { {}, Text(current) },
        { { 1, 3 }, lesson.P(3) },
        { { 3, 1 }, lesson.P(3) },
        { { 4, 0, 2 }, lesson.P(4) },
        // Position 0 never wins.
        { { 0, 0 }, "" },
    };
    for (const Case& c : cases) {
        CAtlArray<PAGE_ID> ids;
        for (size_t i : c.pages)
            ids.Add(lesson.pages[i]);
        EXPECT_EQ(Text(CGroupHelper::GetMaxDisplayIndexPageID(document, ids)), c.expected) << c.pages.size();
    }
    // A page not in the lesson is passed over, not taken for the last.
    CAtlArray<PAGE_ID> ids;
    // Two ids are needed here, as a single one would answer the current page without comparing
    // anything.
    ids.Add(lesson.pages[2]);
    ids.Add(PAGE_ID(L"page99.svg"));
    EXPECT_EQ(Text(CGroupHelper::GetMaxDisplayIndexPageID(document, ids)), lesson.P(2));
}

} // namespace
