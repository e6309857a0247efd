// The document's commands for new pages and groups and for moving pages
// between groups, on a new lesson with real page and group lists.

#include "CScrivletDocument.h"

#include "GroupHelper.h"
#include "IDocumentUIState.h"
#include "IGroupListController.h"
#include "IGroupListModel.h"
#include "IGroupModel.h"
#include "IPageListController.h"
#include "MakeTestLesson.h"
#include "MoveMultiplePageRecord.h"
#include "RecordingDocumentParent.h"

#include <QFile>
#include <QString>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Passes the length along, so the conversion does not depend on a terminating null.
std::string InsertionText(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString(), text.GetLength()).toStdString();
}

// "page12.svg" as "12".
std::string InsertionPage(const PAGE_ID& page)
{
    std::string text = InsertionText(page.GetText());
    // Removes the four characters of "page" and the last four, so a ten-character "page12.svg"
    // keeps two, "12". Text of eight characters or fewer, or with another start, is returned whole
    // and so shows up as it is in a layout.
    if (text.rfind("page", 0) == 0 && text.size() > 8)
        text = text.substr(4, text.size() - 8);
    return text;
}

// Every group in order with its pages: "Group1[0 1] G2[2]".
std::string InsertionLayout(CScrivletDocument& document)
{
    CAtlArray<tagGROUPID> groups;
    // Groups come from the group list and pages from the helper, so a layout shows the model's own
    // order after a command and not what the command answered.
    document.GetGroupListModel()->GetGroupIDs(groups);
    std::string layout;
    for (size_t g = 0; g < groups.GetCount(); ++g) {
        const boost::shared_ptr<IGroupModel> group = document.GetGroupListModel()->GetGroup(groups[g]);
        if (!layout.empty())
            layout += ' ';
        // A listed identifier without a group model appears as "?" instead of crashing the test. A
        // group without pages would show as empty brackets.
        layout += (group ? InsertionText(group->GetTitle()) : std::string("?")) + '[';
        CAtlArray<PAGE_ID> pages;
        CGroupHelper::GetPageIDs(&document, groups[g], pages);
        for (size_t p = 0; p < pages.GetCount(); ++p)
            layout += (p ? " " : "") + InsertionPage(pages[p]);
        layout += ']';
    }
    return layout;
}

tagGROUPID InsertionGroup(CScrivletDocument& document, unsigned index)
{
    return document.GetGroupListModel()->GetGroupFromIndex(index);
}

// The inverse of InsertionPage for these identifiers: 12 gives "page12.svg".
PAGE_ID InsertionPageId(int number)
{
    CAtlString id;
    id.Format(L"page%d.svg", number);
    return PAGE_ID(id);
}

// A new lesson whose groups hold the given numbers of pages: "Group1",
// "G2", "G3" ..., pages numbered in order from 0.
boost::shared_ptr<CScrivletDocument> InsertionLesson(const std::vector<int>& sizes, IDocumentParent* host)
{
    // The lesson starts with one group holding page 0, which is why the first group counts from
    // one page and the others from none. Sizes { 3, 2 } give "Group1[0 1 2] G2[3 4]". A first size
    // below 1 still leaves that one page.
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson(host);
    for (size_t g = 0; g < sizes.size(); ++g) {
        tagGROUPID group = InsertionGroup(*document, 0);
        int have = 1;
        if (g > 0) {
            // 0xFFFFFFFF as the index appends, here for groups and below for pages. Page numbers
            // therefore rise through the groups in order, which the expected layouts rely on.
            group = document->GetGroupListController()->AddGroup(
                CAtlString(QString("G%1").arg(g + 1).toStdWString().c_str()), 0xFFFFFFFFu);
            have = 0;
        }
        for (; have < sizes[g]; ++have)
            document->GetPageListController()->AddPageWithGroup(group, 0xFFFFFFFFu, false);
    }
    return document;
}

// One command run on a lesson of the given sizes. The lambda may check the command's answers
// itself; the layout is compared after it has returned.
struct InsertionCase {
    const char* name;
    std::vector<int> sizes;
    std::function<void(CScrivletDocument&)> run;
    const char* layout;
};

} // namespace

TEST(DocumentInsertionTest, NewLessonHasOneGroupWithOnePage)
{
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson();
    EXPECT_EQ(InsertionLayout(*document), "Group1[0]");
    EXPECT_FALSE(document->IsDirty());
    EXPECT_FALSE(document->IsAccessReadOnly());
    EXPECT_FALSE(document->FileInUse());
    EXPECT_FALSE(document->IsRecoveredFile());
    EXPECT_FALSE(document->HasFileBeenSaved());
    EXPECT_TRUE(document->GetFileName().IsEmptyPath());
    EXPECT_EQ(document->GetScrivletName(), CAtlString(L"Untitled"));
    // Creating the lesson leaves nothing to undo, even though it already has a group and a page.
    EXPECT_EQ(document->GetUndoRedoManager()->GetUndoCount(), 0u);
}

TEST(DocumentInsertionTest, NextPageIdentifierSkipsPagesNotWrittenYet)
{
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson();
    // The page file is written when the page is added; without it the page
    // is one not written yet.
    QFile::remove(QString::fromWCharArray(
        document->GetNameOfPageFile(InsertionPageId(0)).GetFilePathString().GetString()));
    // Makes sure the file is really gone; otherwise the next check would pass merely because page
    // 0's file exists.
    ASSERT_FALSE(document->GetNameOfPageFile(InsertionPageId(0)).FileExists());
    // Page 0 is still in the lesson, so its number stays taken. A search that looked only at files
    // would hand out page 0 a second time.
    EXPECT_EQ(document->GetNextUniquePageID(), InsertionPageId(1));
}

TEST(DocumentInsertionTest, GroupsAndMoves)
{
    // Each row gets its own new lesson, so rows do not build on each other. The next free number
    // is the count of pages at the start: with { 2 } an inserted page is page 2, wherever it
    // lands.
    const InsertionCase cases[] = {
        { "new group on the first page adds none", { 3 },
            [](CScrivletDocument& d) {
                // Page 0 already starts its group, so splitting there would leave an empty group
                // behind. The existing group is answered instead, and the last argument decides
                // whether it takes the new title.
                PAGE_ID page = InsertionPageId(0);
                tagGROUPID group;
                d.InsertNewGroupAfterCurrent(CAtlString(L"New"), page, group, false);
                EXPECT_EQ(group, InsertionGroup(d, 0));
            },
            "Group1[0 1 2]" },
        { "new group on the first page renames", { 3 },
            [](CScrivletDocument& d) {
                PAGE_ID page = InsertionPageId(0);
                tagGROUPID group;
                d.InsertNewGroupAfterCurrent(CAtlString(L"New"), page, group, true);
            },
            "New[0 1 2]" },
        { "new group on the third of five", { 5, 1 },
            [](CScrivletDocument& d) {
                // The split takes the given page and those behind it: from [0 1 2 3 4], pages 2, 3
                // and 4 move. The new group goes directly behind the old one, ahead of G2.
                PAGE_ID page = InsertionPageId(2);
                tagGROUPID group;
                d.InsertNewGroupAfterCurrent(CAtlString(L"New"), page, group, true);
                EXPECT_EQ(group, InsertionGroup(d, 1));
            },
            "Group1[0 1] New[2 3 4] G2[5]" },
        { "new group without a page moves from the page on", { 4 },
            [](CScrivletDocument& d) {
                PAGE_ID page = InsertionPageId(1);
                tagGROUPID group = InsertionGroup(d, 0);
                // As the rows using this call show, the first flag adds a page and the second
                // makes a group. With a group but no page, the given page moves along with its
                // followers. The group argument still names the old group afterwards.
                d.InsertNewGroupAndPageAfterCurrent(
                    CAtlString(L"New"), page, group, false, true, false, false);
                EXPECT_EQ(group, InsertionGroup(d, 0));
            },
            "Group1[0] New[1 2 3]" },
        { "new group and page at the end", { 2 },
            [](CScrivletDocument& d) {
                tagGROUPID group;
                EXPECT_EQ(d.InsertNewGroupAndPageAtEnd(CAtlString(L"New"), group), InsertionPageId(2));
                EXPECT_EQ(group, InsertionGroup(d, 1));
            },
            "Group1[0 1] New[2]" },
        { "move to a destination index keeps the order", { 3, 2 },
            [](CScrivletDocument& d) {
                // The end of the range is exclusive: 0 to 2 moves pages 0 and 1. Destination 1
                // lies behind page 3, and the second page follows the first, giving [3 0 1 4].
                d.MovePageGroup(InsertionGroup(d, 0), 0, 2, InsertionGroup(d, 1), 1);
            },
            "Group1[2] G2[3 0 1 4]" },
        { "move to the end", { 3, 1 },
            [](CScrivletDocument& d) {
                d.MovePageGroup(InsertionGroup(d, 0), 1, 3, InsertionGroup(d, 1), 0xFFFFFFFFu);
            },
            "Group1[0] G2[3 1 2]" },
        { "empty move", { 2, 1 },
            [](CScrivletDocument& d) {
                d.MovePageGroup(InsertionGroup(d, 0), 1, 1, InsertionGroup(d, 1), 0);
            },
            "Group1[0 1] G2[2]" },
        { "first past end", { 2, 1 },
            [](CScrivletDocument& d) {
                // A reversed range moves nothing and is not swapped into order.
                d.MovePageGroup(InsertionGroup(d, 0), 2, 0, InsertionGroup(d, 1), 0);
            },
            "Group1[0 1] G2[2]" },
        { "range past the group's end", { 2, 1 },
            [](CScrivletDocument& d) {
                // The range is cut to the pages the group has, here 0 to 2. Moving them all
                // empties Group1, and the emptied group is gone from the list, so G2 is the only
                // one left.
                d.MovePageGroup(InsertionGroup(d, 0), -5, INT_MAX, InsertionGroup(d, 1), 0xFFFFFFFFu);
            },
            "G2[2 0 1]" },
        { "index past the end", { 2 },
            [](CScrivletDocument& d) {
                // An index beyond the last page appends instead of failing.
                EXPECT_EQ(d.InsertNewPageBeforeCurrent(99, InsertionGroup(d, 0)), InsertionPageId(2));
            },
            "Group1[0 1 2]" },
        { "index 0xFFFFFFFF", { 2 },
            [](CScrivletDocument& d) {
                // The cast gives -1 on the usual platforms. It too appends, so a negative index
                // must not be taken as the start of the group.
                EXPECT_EQ(
                    d.InsertNewPageBeforeCurrent(int(0xFFFFFFFFu), InsertionGroup(d, 0)), InsertionPageId(2));
            },
            "Group1[0 1 2]" },
        { "index 0", { 2 },
            [](CScrivletDocument& d) {
                EXPECT_EQ(d.InsertNewPageBeforeCurrent(0, InsertionGroup(d, 0)), InsertionPageId(2));
            },
            "Group1[2 0 1]" },
    };
    // The layout must not depend on a host, so every row runs both ways against the same
    // expectation.
    for (const bool withHost : { false, true }) {
        for (const InsertionCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withHost ? ", host" : ", no host"));
            // Declared ahead of the document so that it outlives it; in the run without a host it
            // is simply not passed on.
            mosaiq::test::RecordingDocumentParent host;
            boost::shared_ptr<CScrivletDocument> document
                = InsertionLesson(c.sizes, withHost ? &host : nullptr);
            c.run(*document);
            EXPECT_EQ(InsertionLayout(*document), c.layout);
        }
    }
}

TEST(DocumentInsertionTest, NewGroupAfterCurrentAsksTheHostForThePage)
{
    mosaiq::test::RecordingDocumentParent host;
    boost::shared_ptr<CScrivletDocument> document = InsertionLesson({ 3 }, &host);
    // Drops what building the lesson recorded, so that the calls checked below come from the
    // command.
    host.ClearCalls();
    PAGE_ID page = InsertionPageId(1);
    tagGROUPID group;
    document->InsertNewGroupAfterCurrent(CAtlString(L"New"), page, group, false);
    // Must stop the test when nothing was recorded, since back() on an empty list is undefined.
    // Only the last call is checked, which leaves room for others before it.
    ASSERT_FALSE(host.Calls().empty());
    EXPECT_EQ(host.Calls().back().operation, "SetCurrentPage");
    ASSERT_EQ(host.Calls().back().arguments.size(), 1u);
    // Page 1 is where the group was split, so the view is sent to the first page of the new group.
    EXPECT_EQ(host.Calls().back().arguments[0], CAtlString(L"page1.svg"));
}

TEST(DocumentInsertionTest, MovePageGroupIsOneCallWithItsRecords)
{
    // A range moved from the first group to the second, with the records listeners should get for
    // it.
    struct Case {
        int first;
        int end;
        unsigned destination;
        const char* records; // page>target, in order
    };
    // With a real destination each page gets its own index, counting up: 1, then 2. For 0xFFFFFFFF
    // all records carry -1, meaning the end. The empty and the reversed range still notify once,
    // with no records, so listeners must cope with an empty list.
    const Case cases[] = {
        { 0, 2, 1, "0>1 1>2" },
        { 1, 3, 0xFFFFFFFFu, "1>-1 2>-1" },
        { 1, 1, 0, "" },
        { 2, 0, 0, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.end));
        boost::shared_ptr<CScrivletDocument> document = InsertionLesson({ 3, 1 }, nullptr);
        // Collects one text per notification, so a move split into several notifications would
        // show as more than one entry.
        std::vector<std::string> calls;
        const int listener = document->GetNotifier()->MoveMultiplePages.addEventListener(
            [&calls](const CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records) {
                std::string text;
                for (size_t i = 0; i < records.GetCount(); ++i)
                    text += (i ? " " : "") + InsertionPage(records[i]->page) + ">"
                        + std::to_string(records[i]->targetIndex);
                calls.push_back(text);
            },
            ListenerPriority::PRIORITY_DEFAULT);
        document->MovePageGroup(
            InsertionGroup(*document, 0), c.first, c.end, InsertionGroup(*document, 1), c.destination);
        // The listener refers to the local list of calls, which is destroyed before the document.
        // It is removed ahead of the assertion, which can leave the test early.
        document->GetNotifier()->MoveMultiplePages.removeEventListener(listener);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], c.records);
    }
}

TEST(DocumentInsertionTest, NewPagesNextToTheCurrentPage)
{
    // These rows check the answered page and the current page as well as the layout, since
    // inserting a page also makes it current.
    struct Case {
        const char* name;
        std::vector<int> sizes;
        int current; // page made current first; -1 for none
        std::function<PAGE_ID(CScrivletDocument&)> run;
        const char* layout;
        int result; // the page answered and made current; -1 for none
    };
    const Case cases[] = {
        { "after the last page of a group", { 2, 2 }, 1,
            [](CScrivletDocument& d) {
                tagGROUPID group;
                // Page 1 ends its group, and the new page joins that group instead of starting G2.
                // The group parameter is filled in by the call.
                const PAGE_ID page = d.InsertNewPageAfterCurrent(group);
                EXPECT_EQ(group, InsertionGroup(d, 0));
                return page;
            },
            "Group1[0 1 4] G2[2 3]", 4 },
        { "before the first page of a group", { 2, 2 }, 2,
            [](CScrivletDocument& d) {
                tagGROUPID group;
                // Page 2 starts G2, so the new page becomes the first of G2 and not the last of
                // Group1.
                const PAGE_ID page = d.InsertNewPageBeforeCurrent(group);
                EXPECT_EQ(group, InsertionGroup(d, 1));
                return page;
            },
            "Group1[0 1] G2[4 2 3]", 4 },
        { "after an index, which grows", { 3 }, 0,
            [](CScrivletDocument& d) {
                int index = 0;
                // The index is passed by reference and ends up at the new page's position: 0
                // becomes 1, with page 3 placed behind page 0.
                const PAGE_ID page = d.InsertNewPageAfterCurrent(index, InsertionGroup(d, 0));
                EXPECT_EQ(index, 1);
                return page;
            },
            "Group1[0 3 1 2]", 3 },
        { "no current page", { 2 }, -1,
            [](CScrivletDocument& d) {
                tagGROUPID group;
                // With no current page there is no place to insert at, so nothing is added and the
                // answer is empty.
                return d.InsertNewPageAfterCurrent(group);
            },
            "Group1[0 1]", -1 },
        { "new group and page on the last page", { 2, 1 }, 1,
            [](CScrivletDocument& d) {
                PAGE_ID page = InsertionPageId(1);
                tagGROUPID group = InsertionGroup(d, 0);
                // Page 1 is the last of its group, so the new group holds only the new page.
                return d.InsertNewGroupAndPageAfterCurrent(
                    CAtlString(L"New"), page, group, true, true, false, false);
            },
            "Group1[0 1] New[3] G2[2]", 3 },
        { "new group and page in the middle", { 4 }, 1,
            [](CScrivletDocument& d) {
                PAGE_ID page = InsertionPageId(1);
                tagGROUPID group = InsertionGroup(d, 0);
                // Unlike the split without a page, the given page stays behind. Only its
                // followers, 2 and 3, move, and they come after the new page 4.
                return d.InsertNewGroupAndPageAfterCurrent(
                    CAtlString(L"New"), page, group, true, true, false, false);
            },
            "Group1[0 1] New[4 2 3]", 4 },
        { "page at the group's start, renamed", { 3 }, 1,
            [](CScrivletDocument& d) {
                PAGE_ID page = InsertionPageId(1);
                tagGROUPID group = InsertionGroup(d, 0);
                // No group is made. With both last flags set, the page goes to the start of the
                // group whatever the given page is, and the group takes the title.
                return d.InsertNewGroupAndPageAfterCurrent(
                    CAtlString(L"New"), page, group, true, false, true, true);
            },
            "New[3 0 1 2]", 3 },
        { "page after the page", { 3 }, 1,
            [](CScrivletDocument& d) {
                PAGE_ID page = InsertionPageId(1);
                tagGROUPID group = InsertionGroup(d, 0);
                // With only the first flag set, this is a plain insertion behind page 1, and the
                // title goes unused.
                return d.InsertNewGroupAndPageAfterCurrent(
                    CAtlString(L"New"), page, group, true, false, false, false);
            },
            "Group1[0 1 3 2]", 3 },
        { "new group and page at the end", { 2 }, 0,
            [](CScrivletDocument& d) {
                tagGROUPID group;
                return d.InsertNewGroupAndPageAtEnd(CAtlString(L"New"), group);
            },
            "Group1[0 1] New[2]", 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boost::shared_ptr<CScrivletDocument> document = InsertionLesson(c.sizes, nullptr);
        if (c.current >= 0) {
            document->GetDocUIState()->SetCurrentPage(InsertionPageId(c.current), true, false);
            // A row whose start page was not taken would test something else, so it stops here.
            ASSERT_EQ(document->GetDocUIState()->GetCurrentPage(), InsertionPageId(c.current));
        }
        // Kept for the row that inserts nothing, where the current page must stay as it was, even
        // if that is none.
        const PAGE_ID before = document->GetDocUIState()->GetCurrentPage();
        const PAGE_ID page = c.run(*document);
        EXPECT_EQ(InsertionLayout(*document), c.layout);
        if (c.result < 0) {
            EXPECT_TRUE(page.IsEmpty());
            EXPECT_EQ(document->GetDocUIState()->GetCurrentPage(), before);
        } else {
            EXPECT_EQ(page, InsertionPageId(c.result));
            EXPECT_EQ(document->GetDocUIState()->GetCurrentPage(), InsertionPageId(c.result));
        }
    }
}
