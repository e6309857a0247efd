// The page groups of a lesson: the group list with its order and all-pages
// group, and one group's pages, title and question sets.

#include "CGroupListModel.h"
#include "CGroupModel.h"

#include "CScrivletDocument.h"
#include "MakeTestLesson.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The ids are copied into standard strings so that a whole order can be compared in one
// expectation and appears readably when it fails.
std::vector<std::wstring> GroupListIds(IGroupListModel& list)
{
    CAtlArray<tagGROUPID> ids;
    list.GetGroupIDs(ids);
    std::vector<std::wstring> out;
    for (size_t i = 0; i < ids.GetCount(); ++i)
        out.emplace_back(static_cast<const wchar_t*>(ids[i].GetText()));
    return out;
}

// The pages come in display order and duplicates are kept, which the cases with doubly listed
// pages depend on.
std::vector<std::wstring> GroupPageIds(IGroupModel& group)
{
    CAtlArray<PAGE_ID> ids;
    group.GetPageIDs(ids);
    std::vector<std::wstring> out;
    for (size_t i = 0; i < ids.GetCount(); ++i)
        out.emplace_back(static_cast<const wchar_t*>(ids[i].GetText()));
    return out;
}

// A lesson's own list starts with the group a new lesson gets; a fresh list
// on the same document shows the models alone.
struct GroupListModelTest : ::testing::Test {
    // The lesson is declared before the list, because the list is constructed with a plain pointer
    // to it. Members are destroyed in reverse order, so the list also goes first.
    boost::shared_ptr<CScrivletDocument> lesson = mosaiq::test::MakeTestLesson();
    CGroupListModel list { lesson.get() };

    void AddThree()
    {
        // Each group is appended, so ids ends up both in order of creation and in the order of the
        // list. Later checks can use it as the expected order.
        for (int i = 0; i < 3; ++i)
            ids.push_back(static_cast<const wchar_t*>(list.AddGroup(0xFFFFFFFFu).GetText()));
    }
    std::vector<std::wstring> ids;
};

TEST_F(GroupListModelTest, AddGroupPlacesTheNewIdByIndex)
{
    struct Case {
        unsigned index;
        size_t expectedAt;
    };
    for (const Case& c : { Case { 0xFFFFFFFFu, 3 }, Case { 7, 3 }, Case { 0, 0 }, Case { 1, 1 } }) {
        // Every case gets its own list on the shared lesson, so each insertion starts from exactly
        // three groups. Index 7 lies beyond them and lands at 3, as the appending value does.
        CGroupListModel fresh(lesson.get());
        for (int i = 0; i < 3; ++i)
            fresh.AddGroup(0xFFFFFFFFu);
        const tagGROUPID added = fresh.AddGroup(c.index);
        ASSERT_FALSE(added.IsEmpty());
        EXPECT_EQ(fresh.GetGroupCount(), 4u);
        EXPECT_EQ(fresh.GetGroupIndexFromID(added), static_cast<int>(c.expectedAt)) << c.index;
        // The lookup is checked in both directions, from id to index and from index to id, so the
        // two cannot drift apart unnoticed.
        EXPECT_EQ(fresh.GetGroupFromIndex(static_cast<unsigned>(c.expectedAt)), added);
        ASSERT_TRUE(fresh.GetGroup(added));
        EXPECT_EQ(fresh.GetGroup(added)->GetUniqueGroupID(), added);
        EXPECT_TRUE(fresh.GetGroup(added)->GetTitle().IsEmpty());
    }
}

TEST_F(GroupListModelTest, DeletedGroupIsRestoredWithItsTitleThemeAndPages)
{
    AddThree();
    const tagGROUPID middle(ids[1].c_str());
    // The model is held through the deletion so that the restored group can be compared as the
    // same object. Title, theme and page return because the model was put aside and not rebuilt.
    boost::shared_ptr<IGroupModel> group = list.GetGroup(middle);
    group->SetTitle(L"Fractions");
    group->SetGroupTheme(tagTHEMEID(L"theme-blue"));
    group->AddPage(PAGE_ID(L"page4.svg"), 0);

    // Deletion takes the id out of the order: the other two close up and the index becomes -1.
    list.DeleteGroup(middle);
    EXPECT_EQ(GroupListIds(list), (std::vector<std::wstring> { ids[0], ids[2] }));
    EXPECT_EQ(list.GetGroupIndexFromID(middle), -1);
    list.DeleteGroup(middle); // no longer in the order: nothing happens
    EXPECT_EQ(list.GetGroupCount(), 2u);

    // Index 1 is where the group stood before, so the complete order equals ids again.
    list.RestoreExistingGroup(middle, 1);
    EXPECT_EQ(GroupListIds(list), ids);
    boost::shared_ptr<IGroupModel> back = list.GetGroup(middle);
    EXPECT_EQ(back, group);
    EXPECT_EQ(back->GetTitle(), CAtlString(L"Fractions"));
    EXPECT_EQ(back->GetGroupTheme(), tagTHEMEID(L"theme-blue"));
    EXPECT_TRUE(back->IsThemeAppliedOnAGroup());
    EXPECT_EQ(GroupPageIds(*back), std::vector<std::wstring> { L"page4.svg" });
}

TEST_F(GroupListModelTest, MoveGroup)
{
    AddThree();
    // From the order 0, 1, 2 the last group moves to the front, giving 2, 0, 1.
    list.MoveGroup(tagGROUPID(ids[2].c_str()), 0);
    EXPECT_EQ(GroupListIds(list), (std::vector<std::wstring> { ids[2], ids[0], ids[1] }));

    // An id that is not in the order is inserted.
    list.DeleteGroup(tagGROUPID(ids[0].c_str()));
    list.MoveGroup(tagGROUPID(ids[0].c_str()), 1);
    EXPECT_EQ(GroupListIds(list), (std::vector<std::wstring> { ids[2], ids[0], ids[1] }));
    // 0xFFFFFFFF moves a group to the end: 2, 0, 1 becomes 0, 1, 2.
    list.MoveGroup(tagGROUPID(ids[2].c_str()), 0xFFFFFFFFu);
    EXPECT_EQ(GroupListIds(list), (std::vector<std::wstring> { ids[0], ids[1], ids[2] }));
}

TEST_F(GroupListModelTest, UnknownGroupLeavesAnEmptyEntryThatEndsThePageSearch)
{
    // One group holding the page; the unknown id's empty entry is met in
    // the map's own order, so the search either finds the page first or
    // stops at the empty entry. Both groups are searched on their own too.
    const tagGROUPID holder = list.AddGroup(0xFFFFFFFFu);
    list.GetGroup(holder)->AddPage(PAGE_ID(L"page1.svg"), 0);
    // The output starts with a marker value. A search that fails must leave it as it was, so
    // callers have to look at the returned flag and not at the id.
    tagGROUPID found(L"untouched");
    EXPECT_TRUE(list.PageBelongtoGroup(PAGE_ID(L"page1.svg"), found));
    EXPECT_EQ(found, holder);
    found = tagGROUPID(L"untouched");
    EXPECT_FALSE(list.PageBelongtoGroup(PAGE_ID(L"page9.svg"), found));
    EXPECT_EQ(found, tagGROUPID(L"untouched"));

    // The lookup of an unknown id answers null, and the entry it leaves behind is not part of the
    // order, so the count stays 1. The search is repeated afterwards because that entry is now
    // among those it walks through.
    EXPECT_FALSE(list.GetGroup(tagGROUPID(L"nowhere")));
    EXPECT_EQ(list.GetGroupCount(), 1u);
    found = tagGROUPID(L"untouched");
    EXPECT_FALSE(list.PageBelongtoGroup(PAGE_ID(L"page9.svg"), found));
    EXPECT_EQ(found, tagGROUPID(L"untouched"));

    // A list whose only entry is the empty one answers false at once.
    CGroupListModel bare(lesson.get());
    EXPECT_FALSE(bare.GetGroup(tagGROUPID(L"nowhere")));
    EXPECT_FALSE(bare.PageBelongtoGroup(PAGE_ID(L"page1.svg"), found));
}

TEST_F(GroupListModelTest, EmptyGroupIdGetsEmptyAnswers)
{
    AddThree();
    EXPECT_FALSE(list.GetGroup(tagGROUPID()));
    EXPECT_EQ(list.GetGroupIndexFromID(tagGROUPID()), -1);
    // With three groups, index 3 is the first one past the end. It answers an empty id, as the
    // largest index does; the last group is not substituted.
    EXPECT_TRUE(list.GetGroupFromIndex(3).IsEmpty());
    EXPECT_TRUE(list.GetGroupFromIndex(0xFFFFFFFFu).IsEmpty());
    // Deleting the empty id is accepted and leaves the order alone, so it does not act on all
    // groups at once.
    list.DeleteGroup(tagGROUPID());
    EXPECT_EQ(GroupListIds(list), ids);
}

TEST_F(GroupListModelTest, RefreshAllGroupsFollowsTheGroupOrder)
{
    AddThree();
    list.GetGroup(tagGROUPID(ids[0].c_str()))->AddPage(PAGE_ID(L"a.svg"), 0);
    list.GetGroup(tagGROUPID(ids[1].c_str()))->AddPage(PAGE_ID(L"b.svg"), 0);
    list.GetGroup(tagGROUPID(ids[1].c_str()))->AddPage(PAGE_ID(L"c.svg"), 1);
    list.GetGroup(tagGROUPID(ids[2].c_str()))->AddPage(PAGE_ID(L"d.svg"), 0);
    boost::shared_ptr<IGroupModel> all = list.GetAllGroups();
    ASSERT_TRUE(all);
    // The all-pages group is told from the real ones by its empty id.
    EXPECT_TRUE(all->GetUniqueGroupID().IsEmpty());
    EXPECT_EQ(all->GetNumberOfPages(), 0u); // valid only after a refresh

    list.RefreshAllGroups();
    EXPECT_EQ(GroupPageIds(*all), (std::vector<std::wstring> { L"a.svg", L"b.svg", L"c.svg", L"d.svg" }));
    // The move gives the order 2, 0, 1, and the deletion leaves 2, 0. After the refresh the
    // sequence is therefore d and a, while b and c have gone with their group.
    list.MoveGroup(tagGROUPID(ids[2].c_str()), 0);
    list.DeleteGroup(tagGROUPID(ids[1].c_str()));
    list.RefreshAllGroups();
    // The refresh updates the same object, so a pointer taken earlier shows the new sequence and
    // need not be fetched again.
    EXPECT_EQ(list.GetAllGroups(), all);
    EXPECT_EQ(GroupPageIds(*all), (std::vector<std::wstring> { L"d.svg", L"a.svg" }));
}

// The lesson's sequence is refreshed only where it changed: after each edit
// it is still the groups' pages one after another, and every page's place
// in it the first one, also for a page a manifest listed twice.
TEST_F(GroupListModelTest, RefreshedSequenceIsTheGroupsAfterEveryEdit)
{
    AddThree();
    // The group is looked up anew at each use, so the edits reach it by its id wherever it stands
    // in the order at that moment.
    const auto group = [&](int i) { return list.GetGroup(tagGROUPID(ids[size_t(i)].c_str())); };
    const auto page
        = [](int i) { return PAGE_ID(CAtlString((L"p" + std::to_wstring(i) + L".svg").c_str())); };
    // Even pages go to group 0 and odd ones to group 1: p0 p2 p4 and p1 p3 p5. Group 2 starts
    // empty, so the edits also cover a group without pages.
    for (int i = 0; i < 6; ++i)
        group(i % 2)->AddPage(page(i), 0xFFFFFFFFu);
    CAtlArray<PAGE_ID> twice;
    twice.Add(page(3));
    twice.Add(page(9));
    // The edits build on one another, so their order matters. After the second AddPageList the
    // sequence is p0 p2 p4, p8 p1 p5 p3 p9, p7 p3 p9, with p3 at 6 and 9. Moving group 2 to the
    // front puts the first p3 at 1; removing it there shifts the first place to 8; deleting group
    // 1 leaves none, so the index becomes -1.
    const std::vector<std::function<void()>> edits = {
        [&] { group(0)->MovePage(page(0), 0xFFFFFFFFu); }, // first to the end
        [&] { group(0)->MovePage(page(0), 0); }, // and back
        [&] { group(1)->RemovePage(page(3)); },
        [&] { group(2)->AddPage(page(7), 0); },
        [&] { group(1)->AddPage(page(8), 0); },
        [&] { group(2)->AddPageList(twice); }, // p3 in a group again, p9 new
        [&] { group(1)->AddPageList(twice); }, // p3 and p9 twice in the sequence
        [&] { list.MoveGroup(tagGROUPID(ids[2].c_str()), 0); },
        [&] { group(2)->RemovePage(page(3)); },
        [&] { list.DeleteGroup(tagGROUPID(ids[1].c_str())); },
    };
    const boost::shared_ptr<IGroupModel> all = list.GetAllGroups();
    for (size_t e = 0; e < edits.size(); ++e) {
        edits[e]();
        // The refresh follows every edit rather than the whole series, so each one starts from the
        // sequence the last refresh left, and a place that was not updated shows at the edit that
        // caused it.
        list.RefreshAllGroups();
        std::vector<std::wstring> expected;
        // The expected sequence is put together from the groups themselves, independently of the
        // all-pages group it is compared with.
        for (const std::wstring& id : GroupListIds(list)) {
            const std::vector<std::wstring> pages = GroupPageIds(*list.GetGroup(tagGROUPID(id.c_str())));
            expected.insert(expected.end(), pages.begin(), pages.end());
        }
        // The comparison stops the test on failure, because the checks of positions below would
        // mean little with a wrong sequence.
        ASSERT_EQ(GroupPageIds(*all), expected) << "edit " << e;
        for (int i = 0; i < 10; ++i) {
            const std::wstring name = static_cast<const wchar_t*>(page(i).GetText());
            // The search from the front gives the first place of a page listed twice. Page p6 is
            // added by none of the edits, so it must answer -1 each time.
            const auto first = std::find(expected.begin(), expected.end(), name);
            EXPECT_EQ(
                all->GetDisplayIndex(page(i)), first == expected.end() ? -1 : int(first - expected.begin()))
                << "edit " << e << " page " << i;
        }
    }
}

TEST(GroupModelTest, AddRemoveAndMovePages)
{
    CGroupModel group(tagGROUPID(L"group7"));
    EXPECT_EQ(group.GetUniqueGroupID(), tagGROUPID(L"group7"));
    group.AddPage(PAGE_ID(L"a.svg"), 0);
    group.AddPage(PAGE_ID(L"b.svg"), 99); // beyond the end: appended
    // Adding a page the group already holds does not move it either: a stays at 0 although index 1
    // was asked for.
    group.AddPage(PAGE_ID(L"a.svg"), 1); // already there: unchanged
    EXPECT_EQ(GroupPageIds(group), (std::vector<std::wstring> { L"a.svg", L"b.svg" }));
    group.AddPage(PAGE_ID(L"c.svg"), 1);
    EXPECT_EQ(GroupPageIds(group), (std::vector<std::wstring> { L"a.svg", L"c.svg", L"b.svg" }));
    EXPECT_EQ(group.GetDisplayIndex(PAGE_ID(L"b.svg")), 2);
    EXPECT_EQ(group.GetDisplayIndex(PAGE_ID(L"z.svg")), -1);

    // The index counts after the page has been taken out: from a, c, b the move of a to 2 gives c,
    // b, a.
    group.MovePage(PAGE_ID(L"a.svg"), 2);
    EXPECT_EQ(GroupPageIds(group), (std::vector<std::wstring> { L"c.svg", L"b.svg", L"a.svg" }));
    group.MovePage(PAGE_ID(L"z.svg"), 0); // not in the group: added
    EXPECT_EQ(GroupPageIds(group), (std::vector<std::wstring> { L"z.svg", L"c.svg", L"b.svg", L"a.svg" }));
    group.RemovePage(PAGE_ID(L"c.svg"));
    // Removing a page that is not in the group is harmless and leaves the others in place.
    group.RemovePage(PAGE_ID(L"nothere.svg"));
    EXPECT_EQ(GroupPageIds(group), (std::vector<std::wstring> { L"z.svg", L"b.svg", L"a.svg" }));

    // A list is appended as it is, duplicates and all.
    CAtlArray<PAGE_ID> more;
    more.Add(PAGE_ID(L"a.svg"));
    more.Add(PAGE_ID(L"d.svg"));
    // Unlike AddPage, the list form does not look for pages already present, so a appears twice.
    // Code that needs each page once has to check before calling it.
    group.AddPageList(more);
    EXPECT_EQ(GroupPageIds(group),
        (std::vector<std::wstring> { L"z.svg", L"b.svg", L"a.svg", L"a.svg", L"d.svg" }));
    group.Clear();
    EXPECT_EQ(group.GetNumberOfPages(), 0u);
}

TEST(GroupModelTest, TitleKeepsAtMost256Characters)
{
    CGroupModel group(tagGROUPID(L"group0"));
    // The title has 300 characters: 250 times x, ten letters and 40 times y. The cut at 256 falls
    // inside the letters, keeping "abcdef", so a limit that is off by one would change the result.
    const std::wstring longTitle = std::wstring(250, L'x') + L"abcdefghij" + std::wstring(40, L'y');
    group.SetTitle(CAtlString(longTitle.c_str()));
    EXPECT_EQ(group.GetTitle().GetLength(), 256);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(group.GetTitle())), longTitle.substr(0, 256));
    group.SetTitle(L"Short");
    EXPECT_EQ(group.GetTitle(), CAtlString(L"Short"));
    // Setting a title does not mark the group as themed; the flag turns true in the restore case
    // above, where a theme was set.
    EXPECT_FALSE(group.IsThemeAppliedOnAGroup());
}

TEST(GroupModelTest, IdFromIndexAnswersTheLastPageBeyondTheEnd)
{
    CGroupModel group(tagGROUPID(L"group0"));
    // An empty group has no last page to fall back on, so even an index far beyond the end gives
    // an empty id.
    EXPECT_TRUE(group.GetIDFromIndex(99).IsEmpty());
    EXPECT_TRUE(group.GetIDFromIndex(0).IsEmpty());
    for (const wchar_t* page : { L"a.svg", L"b.svg", L"c.svg" })
        group.AddPage(PAGE_ID(page), 0xFFFFFFFFu);
    EXPECT_EQ(group.GetIDFromIndex(99), PAGE_ID(L"c.svg"));
    // Index 3 is the first one past the three pages and already answers the last page, just as 99
    // does. A caller cannot use an empty answer to detect the end of a group that has pages.
    EXPECT_EQ(group.GetIDFromIndex(3), PAGE_ID(L"c.svg"));
    EXPECT_EQ(group.GetIDFromIndex(1), PAGE_ID(L"b.svg"));
}

} // namespace
