// Changes of pages, page groups and attachments replayed backwards and
// forwards on a real lesson: its page list, group list and attachments.

#include "CAddPageGroup.h"
#include "CAnnotationManipulator.h"
#include "CAttachmentAddedBit.h"
#include "CAttachmentDeletedBit.h"
#include "CCurrentPageChangedBit.h"
#include "CDeleteMultiplePages.h"
#include "CDeletePageGroup.h"
#include "CFileManipulator.h"
#include "CGalleryThemeHelper.h"
#include "CGroupNameUndoBit.h"
#include "CLongProp.h"
#include "CMoveMultiplePages.h"
#include "CPageAddedUndoBit.h"
#include "CPageDeletedUndoBit.h"
#include "CPageNameUndoBit.h"
#include "CPageReorderedBit.h"
#include "CReorderPageGroup.h"
#include "CScreenShadeUndoBit.h"
#include "CScrivletThemeApplied.h"
#include "CScrivletThemeDeleted.h"
#include "CUndoPageBackgroundBrushChangeBit.h"
#include "CUndoPageBackgroundChangeBit.h"
#include "CUndoPageRecordingChangeBit.h"
#include "CUndoRedoRecord.h"
#include "IAttachmentsController.h"
#include "IDocumentUIState.h"
#include "IGroupListController.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "IScrivletThemeController.h"
#include "MakeTestLesson.h"
#include "MoveMultiplePageRecord.h"
#include "PageDeleteRecord.h"
#include "PageListTestLesson.h"
#include "RecordingDownloadHelper.h"
#include "TestBox.h"
#include "attachmentsmodel.h"
#include "pagelistcontroller.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using pagelisttest::ListLesson;
using pagelisttest::Text;

// Decodes a UTF-8 literal by way of QString, so that "ü" becomes one wide character whatever
// narrow character set the program runs with.
CAtlString PageBitsText(const char* text)
{
    return CAtlString(QString::fromUtf8(text).toStdWString().c_str());
}

// Groups "first" (pages 0, 1, 2) and "second" (pages 3, 4).
class PageUndoBitsTest : public ::testing::Test {
protected:
    // Gives every test the starting layout; table tests call Fresh again for each row.
    PageUndoBitsTest() { Fresh(); }

    // Rebuilds the lesson from nothing. Ids, controllers and bits taken from the previous lesson
    // must not be used with the new one.
    void Fresh()
    {
        // Destroyed before the next one is built, so two fixture lessons never exist side by side.
        lesson.reset();
        lesson = std::make_unique<ListLesson>();
        lesson->Build({ 3, 2 });
        // Layout tells groups apart by title, so both need one that is known.
        lesson->GroupList().GetGroup(lesson->groups[0])->SetTitle(CAtlString(L"first"));
        lesson->GroupList().GetGroup(lesson->groups[1])->SetTitle(CAtlString(L"second"));
        // The answer is a page id of this lesson, so it can be set only after Build has made the
        // pages.
        lesson->host.SetCurrentPageAnswer(lesson->pages[0]);
    }

    // Each group as "title:pages", pages by their number in the fixture
    // and "n" for one made later.
    std::string Layout()
    {
        // Reads the order from the group list and the pages from each group, so the text shows
        // group order, page order and membership at once. An added page in the second group gives
        // "first:0,1,2|second:3,n,4", and a group without pages leaves nothing after its colon.
        CAtlArray<tagGROUPID> groups;
        lesson->GroupList().GetGroupIDs(groups);
        std::string out;
        for (size_t g = 0; g < groups.GetCount(); ++g) {
            const boost::shared_ptr<IGroupModel> group = lesson->GroupList().GetGroup(groups[g]);
            out += (g ? "|" : "") + Text(group->GetTitle()) + ":";
            CAtlArray<PAGE_ID> pages;
            group->GetPageIDs(pages);
            for (size_t p = 0; p < pages.GetCount(); ++p) {
                // A page's number is its position in `lesson->pages`, which is filled when the
                // lesson is built. It stays the same wherever the page moves, and an id not found
                // there becomes "n".
                const auto at = std::find(lesson->pages.begin(), lesson->pages.end(), pages[p]);
                out += (p ? "," : "")
                    + (at == lesson->pages.end() ? std::string("n")
                                                 : std::to_string(at - lesson->pages.begin()));
            }
        }
        return out;
    }
    // The concrete controller, which most of the page bits here are built with. It is fetched anew
    // on each call because Fresh replaces the lesson.
    boost::shared_ptr<CPageListController> RawPages() { return lesson->document->GetRawPageListController(); }
    boost::shared_ptr<IGroupListController> Groups() { return lesson->document->GetGroupListController(); }

    std::unique_ptr<ListLesson> lesson;
};

// What Layout answers for an untouched lesson from Fresh.
const char kPageBitsStart[] = "first:0,1,2|second:3,4";

// Each row makes its change, answers the bit that records it, and is
// undone and redone; `between` runs after the undo.
TEST_F(PageUndoBitsTest, ChangesOfPagesAndGroupsGoBackAndForth)
{
    struct Row {
        const char* name;
        // Makes the change directly on the controllers and answers the bit describing it. The bit
        // itself has done nothing until the test calls Undo.
        std::function<boost::shared_ptr<CUndoBit>()> change;
        const char* changed; // the layout after the change and after redo
        // Null in the rows where nothing happens between undo and redo.
        std::function<void()> between;
        const char* undone;
        const char* redone;
    };
    const Row rows[] = {
        { "page added",
            [&] {
                // Index 1 of the second group puts the new page between 3 and 4. The bit is given
                // the same index, and its redo puts the page back there.
                const PAGE_ID page = RawPages()->AddPageWithGroup(lesson->groups[1], 1, false);
                return boost::make_shared<CPageAddedUndoBit>(RawPages(), page, 1);
            },
            "first:0,1,2|second:3,n,4", nullptr, kPageBitsStart, "first:0,1,2|second:3,n,4" },
        { "page deleted",
            [&] {
                // The bit needs the group and index the page had, since after the deletion the
                // layout no longer shows them: page 1 sat at index 1 of the first group.
                RawPages()->DeletePage(lesson->pages[1]);
                return boost::make_shared<CPageDeletedUndoBit>(
                    RawPages(), lesson->groups[0], lesson->pages[1], 1);
            },
            "first:0,2|second:3,4", nullptr, kPageBitsStart, "first:0,2|second:3,4" },
        { "page moved to another group",
            [&] {
                // Page 2 goes from index 2 of the first group to index 0 of the second. The bit
                // carries both ends of the move, one for each direction.
                RawPages()->MovePage(lesson->pages[2], lesson->groups[0], lesson->groups[1], 0);
                return boost::make_shared<CPageReorderedBit>(
                    RawPages(), lesson->pages[2], lesson->groups[0], 2, lesson->groups[1], 0);
            },
            "first:0,1|second:2,3,4", nullptr, kPageBitsStart, "first:0,1|second:2,3,4" },
        { "group added",
            [&] {
                const tagGROUPID group = Groups()->AddGroup(CAtlString(L"third"), 1);
                return boost::make_shared<CAddPageGroup>(Groups(), group, 1);
            },
            "first:0,1,2|third:|second:3,4", nullptr, kPageBitsStart, "first:0,1,2|third:|second:3,4" },
        // Fewer groups by the redo: the group comes back at the end.
        { "group added, an earlier one gone meanwhile",
            [&] {
                // Added at index 2 behind two groups. The undo removes it and `between` deletes
                // "first", so a single group is left when the redo asks for index 2.
                const tagGROUPID group = Groups()->AddGroup(CAtlString(L"third"), 2);
                return boost::make_shared<CAddPageGroup>(Groups(), group, 2);
            },
            "first:0,1,2|second:3,4|third:", [&] { lesson->GroupList().DeleteGroup(lesson->groups[0]); },
            kPageBitsStart, "second:3,4|third:" },
        { "group moved",
            [&] {
                // The bit takes the former index 1 and then the new index 0.
                Groups()->MoveGroup(lesson->groups[1], 0);
                return boost::make_shared<CReorderPageGroup>(Groups(), lesson->groups[1], 1, 0);
            },
            "second:3,4|first:0,1,2", nullptr, kPageBitsStart, "second:3,4|first:0,1,2" },
        { "group renamed",
            [&] {
                Groups()->SetGroupTitle(CAtlString(L"renamed"), lesson->groups[0]);
                return boost::make_shared<CGroupNameUndoBit>(
                    Groups(), lesson->groups[0], CAtlString(L"first"), CAtlString(L"renamed"));
            },
            "renamed:0,1,2|second:3,4", nullptr, kPageBitsStart, "renamed:0,1,2|second:3,4" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Comes before `change`, which reads `lesson` at the time it runs.
        Fresh();

        const boost::shared_ptr<CUndoBit> bit = row.change();
        // Stops the test if the change itself went wrong, because the undo and redo results would
        // then mean nothing.
        ASSERT_EQ(row.changed, Layout());
        EXPECT_TRUE(bit->Undo());
        EXPECT_EQ(row.undone, Layout());
        if (row.between)
            row.between();
        EXPECT_TRUE(bit->Redo());
        EXPECT_EQ(row.redone, Layout());
    }
}

TEST_F(PageUndoBitsTest, AnAddedPageComesBackItselfWithItsContent)
{
    // Index 3 is the end of the first group, behind pages 0, 1 and 2.
    const PAGE_ID page = RawPages()->AddPageWithGroup(lesson->groups[0], 3, false);
    // Holding the model allows the check after the redo to compare objects: the same model has to
    // come back, not a new one with equal content.
    const boost::shared_ptr<IScrivPageModel> model = lesson->PageList().GetPageModel(page);
    ASSERT_TRUE(model);
    // Renamed after it was added and without any bit, so the name can survive only if the page
    // itself is kept through undo and redo.
    lesson->Pages().GetPageController(page)->SetPageName(CAtlString(L"kept"));
    CPageAddedUndoBit bit(RawPages(), page, 3);
    ASSERT_TRUE(bit.Undo());
    EXPECT_FALSE(lesson->PageList().IsValidPageID(page));
    ASSERT_TRUE(bit.Redo());
    EXPECT_EQ(model, lesson->PageList().GetPageModel(page));
    EXPECT_EQ("kept", Text(model->GetPageName()));
    EXPECT_EQ("first:0,1,2,n|second:3,4", Layout());
}

TEST_F(PageUndoBitsTest, APageAddedWithoutPageListDoesNothing)
{
    // The page id is valid and only the controller is missing, so the false answers come from the
    // null pointer.
    CPageAddedUndoBit bit(nullptr, lesson->pages[0], 0);
    EXPECT_FALSE(bit.Undo());
    EXPECT_FALSE(bit.Redo());
    CAtlArray<PAGE_ID> pages;
    // With a controller this kind of bit appends its page; without one it reports none, even
    // though it was given an id.
    bit.GetChangedPages(pages);
    EXPECT_EQ(0u, pages.GetCount());
    EXPECT_EQ(kPageBitsStart, Layout());
}

// Downloads are registered for the whole program: the placeholder is
// released at the end.
TEST_F(PageUndoBitsTest, DeletedPagesAndTheirDownloads)
{
    mosaiq::test::RecordingDownloadHelper helper;
    const long tag = 20501;
    CComPtr<IAnnotation4Base> placeholder;
    // Attach takes over the pointer without adding a reference, so the smart pointer's release
    // balances the box's first one.
    placeholder.Attach(new TestBox(ANNOTATION_RASTERIMAGE));
    placeholder->put_RawPosition(10, 10, 60, 60, true);
    CAnnotationManipulator::InitializeDownloadProperties(placeholder, tag, &helper, true);
    const boost::shared_ptr<IScrivPageModel> page = lesson->PageList().GetPageModel(lesson->pages[1]);
    // The placeholder has to be on the page, since its download is what the deletion of the page
    // asks about.
    ASSERT_EQ(S_OK, page->AddToForeground(page->AddToMasterList(placeholder, true), 0xFFFFFFFFu));

    CPageDeletedUndoBit bit(RawPages(), lesson->groups[0], lesson->pages[1], 1);
    // The user keeps the download: the page stays.
    helper.SetPageCancellationAnswer(false);
    // A refused deletion is reported as false, and the layout is still complete.
    EXPECT_FALSE(bit.Redo());
    EXPECT_EQ(kPageBitsStart, Layout());

    RawPages()->DeletePage(lesson->pages[1]);
    // Forgets the calls made so far, so the first recorded one belongs to the undo.
    helper.ClearCalls();
    EXPECT_TRUE(bit.Undo());
    EXPECT_EQ(kPageBitsStart, Layout());
    ASSERT_FALSE(helper.Calls().empty());
    // Undoing the deletion turns to the helper again, with the very object that was on the page
    // and not a copy.
    EXPECT_EQ(placeholder.p, helper.Calls()[0].object);

    placeholder->PutProperty(CLongProp(PROPERTYID(89), tag));
    // Run down in a loop instead of by a fixed number, because the count depends on how often the
    // steps above took a reference. The properties are cleared only after that.
    while (CAnnotationManipulator::GetDownloadRefCount(placeholder) > 0)
        CAnnotationManipulator::DecrementDownloadRefCount(placeholder);
    CAnnotationManipulator::ClearDownloadProperties(placeholder);
}

TEST_F(PageUndoBitsTest, SeveralPagesMovedGoBackLastFirstAndRedoRefreshesIndices)
{
    CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>> records;
    // A and B leave the first group for the second, C the other way.
    const struct {
        size_t page;
        size_t from;
        size_t to;
        int32_t at;
    } moves[] = { { 0, 0, 1, 0 }, { 2, 0, 1, 1 }, { 4, 1, 0, 0 } };
    for (const auto& move : moves) {
        auto record = boost::make_shared<MoveMultiplePageRecord>();
        record->sourceGroup = lesson->groups[move.from];
        record->targetGroup = lesson->groups[move.to];
        record->page = lesson->pages[move.page];
        record->targetIndex = move.at;
        records.Add(record);
    }
    // The moves are applied one after another. Page 0 gives "first:1,2|second:0,3,4", page 2 gives
    // "first:1|second:0,2,3,4", and page 4 gives "first:4,1|second:0,2,3".
    lesson->Pages().MoveMultiplePages(records);
    const std::string moved = Layout();
    ASSERT_EQ("first:4,1|second:0,2,3", moved);
    // Built after the move, from the same record objects that MoveMultiplePages was given.
    CMoveMultiplePages bit(RawPages(), records);
    // The second round undoes with the indices written by the first round's redo. Last-first order
    // matters: putting pages 0 and 2 back at 0 and 1 while page 4 is still in the group gives
    // 0,2,4,1, and taking page 4 out then leaves 0,2,1 instead of 0,1,2.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(bit.Undo());
        EXPECT_EQ(kPageBitsStart, Layout());
        EXPECT_TRUE(bit.Redo());
        EXPECT_EQ(moved, Layout());
    }
    // The bit shares the records: its redo writes each page's former index
    // into them, over whatever they held, and the next undo uses it.
    EXPECT_TRUE(bit.Undo());
    // Done while the moves are undone, so the next step is the redo that must overwrite it. Index
    // 9 lies beyond the end of both groups and cannot pass for a real former index.
    for (size_t i = 0; i < records.GetCount(); ++i)
        records[i]->sourceIndex = 9;
    EXPECT_TRUE(bit.Redo());
    // Each page's index when its turn came: C sat behind A and B by then.
    EXPECT_EQ((std::vector<int32_t> { 0, 1, 3 }),
        (std::vector<int32_t> { records[0]->sourceIndex, records[1]->sourceIndex, records[2]->sourceIndex }));
    EXPECT_TRUE(bit.Undo());
    EXPECT_EQ(kPageBitsStart, Layout());
}

// A group that holds pages goes in two steps: its pages, then the group.
// The record undoes the group first so that the pages have a group to go
// back into.
TEST_F(PageUndoBitsTest, AGroupDeletedWithItsPagesIsOneRecord)
{
    // Made by hand and not through the undo manager. The two listeners below fill it while
    // DeleteGroup runs.
    auto record = boost::make_shared<CUndoRedoRecord>(
        UNDOREDO_DELETEPAGEGROUP, nullptr, lesson->document.get(), CAtlString());
    std::vector<std::string> order;
    CScrivletNotifier& hub = *lesson->document->GetNotifier();
    // The returned number is needed to remove the listener again.
    const int pagesGone = hub.DeleteMultiplePages.addEventListener(
        [&](const CAtlArray<boost::shared_ptr<PageDeleteRecord>>& deleted) {
            order.push_back("pages");
            record->AddUndoBit(
                boost::make_shared<CDeleteMultiplePages>(lesson->document->GetPageListController(), deleted));
        },
        ListenerPriority::PRIORITY_DEFAULT);
    const int groupGone = hub.DeletePageGroup.addEventListener(
        [&](tagGROUPID group, int index) {
            order.push_back("group");
            record->AddUndoBit(boost::make_shared<CDeletePageGroup>(Groups(), group, index));
        },
        ListenerPriority::PRIORITY_DEFAULT);
    // Fires both events within this one call, pages first. The record therefore holds the page bit
    // before the group bit, and undoing in reverse order brings back the group first.
    Groups()->DeleteGroup(lesson->groups[0]);
    // Both listeners go before any replay. Left in place, they could add further bits to the
    // record while it is being replayed.
    hub.DeleteMultiplePages.removeEventListener(pagesGone);
    hub.DeletePageGroup.removeEventListener(groupGone);
    ASSERT_EQ((std::vector<std::string> { "pages", "group" }), order);
    ASSERT_EQ("second:3,4", Layout());
    EXPECT_TRUE(record->HasMultiPageBits());

    EXPECT_TRUE(record->Undo());
    EXPECT_EQ(kPageBitsStart, Layout());
    EXPECT_TRUE(record->Redo());
    EXPECT_EQ("second:3,4", Layout());
    // A second undo after the redo shows that the bits can still restore everything once they have
    // carried out the deletion themselves.
    EXPECT_TRUE(record->Undo());
    EXPECT_EQ(kPageBitsStart, Layout());
}

// Bits whose page or group went meanwhile leave the answer to the page
// and group lists.
TEST_F(PageUndoBitsTest, ChangesOfThingsGoneMeanwhile)
{
    const tagGROUPID unknown(L"nogroup");
    const PAGE_ID missing(L"page99.svg");
    // Each bit names a page or group that is not in the lesson, but is otherwise built like a real
    // one.
    const std::vector<boost::shared_ptr<CUndoBit>> bits {
        boost::make_shared<CPageReorderedBit>(
            RawPages(), missing, lesson->groups[0], 0, lesson->groups[1], 0),
        boost::make_shared<CDeletePageGroup>(Groups(), unknown, 0),
        boost::make_shared<CGroupNameUndoBit>(Groups(), unknown, CAtlString(L"a"), CAtlString(L"b")),
        boost::make_shared<CReorderPageGroup>(Groups(), unknown, 0, 1),
    };
    for (size_t i = 0; i < bits.size(); ++i) {
        SCOPED_TRACE(i);
        // True here does not mean that something changed: the layout stays as it was in both
        // directions.
        EXPECT_TRUE(bits[i]->Undo());
        EXPECT_TRUE(bits[i]->Redo());
        EXPECT_EQ(kPageBitsStart, Layout());
    }
    // A page deleted after its rename still takes the name.
    const boost::shared_ptr<IScrivPageController> controller
        = lesson->Pages().GetPageController(lesson->pages[4]);
    CPageNameUndoBit renamed(controller, CAtlString(L"old"), CAtlString(L"new"));
    RawPages()->DeletePage(lesson->pages[4]);
    EXPECT_TRUE(renamed.Undo());
    // The page list still answers a model for the deleted page's id, although the layout below no
    // longer shows the page.
    EXPECT_EQ("old", Text(lesson->PageList().GetPageModel(lesson->pages[4])->GetPageName()));
    EXPECT_EQ("first:0,1,2|second:3", Layout());
}

TEST_F(PageUndoBitsTest, CurrentPageGoesBackAndForth)
{
    CCurrentPageChangedBit bit(lesson->document.get(), lesson->pages[1], lesson->pages[3]);
    // Drops the calls made while the lesson was built, so that what remains comes from the two
    // replays: page 1 for the undo and page 3 for the redo.
    lesson->host.ClearCalls();
    EXPECT_TRUE(bit.Undo());
    EXPECT_TRUE(bit.Redo());
    EXPECT_EQ((std::vector<std::string> { lesson->P(1), lesson->P(3) }), lesson->MadeCurrent());
}

TEST_F(PageUndoBitsTest, PageAttributesGoBackAndForth)
{
    const boost::shared_ptr<IScrivPageController> controller
        = lesson->Pages().GetPageController(lesson->pages[2]);
    const boost::shared_ptr<IScrivPageModel> model = lesson->PageList().GetPageModel(lesson->pages[2]);
    GXBrushConfigure solid;
    solid.m_BrushType = GXBrushConfigure::Solid;
    GXBrushConfigure gradient;
    gradient.m_BrushType = GXBrushConfigure::LinearGradient;
    struct Row {
        const char* name;
        boost::shared_ptr<CUndoBit> bit;
        // Reads from the model, while the bit writes through the controller, so the value has to
        // travel all the way.
        std::function<std::string()> read;
        const char* before;
        const char* after;
    };
    // The colour comes back in another form than it was given: 0x112233 reads as ff332211, its
    // three bytes reversed and ff put in front. The brush rows compare the enum's number, 0 for
    // the solid brush and 2 for the linear gradient.
    const Row rows[] = {
        { "name",
            boost::make_shared<CPageNameUndoBit>(controller, PageBitsText("Brüche"), PageBitsText("Zahlen")),
            [&] { return Text(model->GetPageName()); }, "Brüche", "Zahlen" },
        { "colour", boost::make_shared<CUndoPageBackgroundChangeBit>(controller, 0x112233u, 0x445566u),
            [&] { return QString::number(model->GetBackgroundColor(), 16).toStdString(); }, "ff332211",
            "ff665544" },
        { "brush", boost::make_shared<CUndoPageBackgroundBrushChangeBit>(controller, solid, gradient),
            [&] { return std::to_string(int(model->GetBackgroundBrush().GetActiveBrushType())); }, "0", "2" },
        { "recording",
            boost::make_shared<CUndoPageRecordingChangeBit>(controller, CAtlString(L"a"), CAtlString(L"b;c")),
            [&] { return Text(model->GetPageScript()); }, "a", "b;c" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // No change was made beforehand: the undo alone has to set the former value, whatever the
        // page held. The last undo repeats this from the state the redo left.
        EXPECT_TRUE(row.bit->Undo());
        EXPECT_EQ(row.before, row.read());
        EXPECT_TRUE(row.bit->Redo());
        EXPECT_EQ(row.after, row.read());
        EXPECT_TRUE(row.bit->Undo());
        EXPECT_EQ(row.before, row.read());
    }
}

// Told, the page's shade remembers the shade it replaces, so the event of
// each replay names the shade shown just before it.
TEST_F(PageUndoBitsTest, ScreenShadeReplaysAreTold)
{
    const boost::shared_ptr<IScrivPageController> controller
        = lesson->Pages().GetPageController(lesson->pages[0]);
    // The rectangles differ in their bottom edge, 50 against 300, which is enough for the listener
    // to tell them apart.
    const CRect a(0, 0, 100, 50), b(0, 0, 100, 300);
    // Shows a and then b, so the page stands where the bit's change ended and the first undo
    // replaces b.
    controller->SetScreenShade(a, 1, true);
    controller->SetScreenShade(b, 2, true);
    CScreenShadeUndoBit bit(controller, a, 1, b, 2);
    std::vector<std::string> told;
    CScrivletNotifier& hub = *lesson->document->GetNotifier();
    // Registered after the two calls above, so these are not among the events counted.
    const int listener = hub.ScreenShadeChanged.addEventListener(
        [&](PAGE_ID, tagRECT before, unsigned, tagRECT now, unsigned state) {
            // Writes the replaced bottom edge, the new one and the new state: going from b back to
            // a with state 1 gives "300>50:1".
            told.push_back(std::to_string(before.bottom) + ">" + std::to_string(now.bottom) + ":"
                + std::to_string(state));
        },
        ListenerPriority::PRIORITY_DEFAULT);
    EXPECT_TRUE(bit.Undo());
    EXPECT_TRUE(bit.Redo());
    // The listener holds `told` by reference and the notifier belongs to the fixture's lesson,
    // which outlives this function, so it must be gone before the function returns.
    hub.ScreenShadeChanged.removeEventListener(listener);
    EXPECT_EQ((std::vector<std::string> { "300>50:1", "50>300:2" }), told);
}

TEST_F(PageUndoBitsTest, ChangedPagesOfEachKind)
{
    const PAGE_ID p0 = lesson->pages[0], p1 = lesson->pages[1], p2 = lesson->pages[2];
    const boost::shared_ptr<IScrivPageController> onP1 = lesson->Pages().GetPageController(p1);
    CUndoRedoThemeInfo theme;
    theme.m_theme = CAtlString(L"theme3");
    // The page states are null because listing changed pages needs the map's keys alone. Such
    // information would not do for a replay.
    theme.m_pages.SetAt(CAtlString(p1.GetText()), nullptr);
    theme.m_pages.SetAt(CAtlString(p2.GetText()), nullptr);
    // Both arrays stay empty, so the rows for several pages show that a bit without records leaves
    // the list as it is.
    CAtlArray<boost::shared_ptr<PageDeleteRecord>> deleted;
    CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>> moved;
    struct Row {
        const char* name;
        boost::shared_ptr<CUndoBit> bit;
        std::vector<PAGE_ID> changed; // with p0 and p1 listed before
        bool anyOrder = false;
    };
    // Every row starts from p0, p1. With p1 already listed, a change of p1 gives p1, p0, while an
    // added p1 gives p0, p1, p1. Deletions, moves and group or attachment changes add nothing,
    // even when they were given p2.
    const Row rows[] = {
        // A page of one page's change moves to the front, once.
        { "page name", boost::make_shared<CPageNameUndoBit>(onP1, CAtlString(), CAtlString()), { p1, p0 } },
        { "screen shade", boost::make_shared<CScreenShadeUndoBit>(onP1, CRect(), 0, CRect(), 1), { p1, p0 } },
        { "colour", boost::make_shared<CUndoPageBackgroundChangeBit>(onP1, 0, 1), { p1, p0 } },
        { "brush",
            boost::make_shared<CUndoPageBackgroundBrushChangeBit>(
                onP1, GXBrushConfigure(), GXBrushConfigure()),
            { p1, p0 } },
        { "recording", boost::make_shared<CUndoPageRecordingChangeBit>(onP1, CAtlString(), CAtlString()),
            { p1, p0 } },
        // An added page is appended, even twice.
        { "page added", boost::make_shared<CPageAddedUndoBit>(RawPages(), p1, 1), { p0, p1, p1 } },
        { "page deleted", boost::make_shared<CPageDeletedUndoBit>(RawPages(), lesson->groups[0], p2, 2),
            { p0, p1 } },
        { "page moved",
            boost::make_shared<CPageReorderedBit>(RawPages(), p2, lesson->groups[0], 2, lesson->groups[1], 0),
            { p0, p1 } },
        { "current page", boost::make_shared<CCurrentPageChangedBit>(lesson->document.get(), p0, p2),
            { p0, p1 } },
        { "pages moved", boost::make_shared<CMoveMultiplePages>(RawPages(), moved), { p0, p1 } },
        { "pages deleted",
            boost::make_shared<CDeleteMultiplePages>(lesson->document->GetPageListController(), deleted),
            { p0, p1 } },
        { "group added", boost::make_shared<CAddPageGroup>(Groups(), lesson->groups[0], 0), { p0, p1 } },
        { "group deleted", boost::make_shared<CDeletePageGroup>(Groups(), lesson->groups[0], 0), { p0, p1 } },
        { "group moved", boost::make_shared<CReorderPageGroup>(Groups(), lesson->groups[0], 0, 1),
            { p0, p1 } },
        { "group renamed",
            boost::make_shared<CGroupNameUndoBit>(Groups(), lesson->groups[0], CAtlString(), CAtlString()),
            { p0, p1 } },
        { "attachment added",
            boost::make_shared<CAttachmentAddedBit>(
                lesson->document->GetAttachmentsController(), tagATTACHMENT_ID()),
            { p0, p1 } },
        { "attachment deleted",
            boost::make_shared<CAttachmentDeletedBit>(
                lesson->document->GetAttachmentsController(), tagATTACHMENT_ID()),
            { p0, p1 } },
        // Theme pages are appended in the map's order.
        { "theme applied", boost::make_shared<CScrivletThemeApplied>(lesson->document.get(), theme),
            { p0, p1, p1, p2 }, true },
        { "theme deleted", boost::make_shared<CScrivletThemeDeleted>(lesson->document.get(), theme),
            { p0, p1, p1, p2 }, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CAtlArray<PAGE_ID> pages;
        // The list is filled beforehand because GetChangedPages works on the caller's array: it
        // may reorder or extend what is there.
        pages.Add(p0);
        pages.Add(p1);
        row.bit->GetChangedPages(pages);
        std::vector<std::string> got, want;
        for (size_t i = 0; i < pages.GetCount(); ++i)
            got.push_back(Text(pages[i]));
        for (const PAGE_ID& page : row.changed)
            want.push_back(Text(page));
        if (row.anyOrder) {
            // Sorts just the tail behind the two pages listed beforehand, so those are still
            // checked in their order. This needs at least two entries in `got`.
            std::sort(got.begin() + 2, got.end());
            std::sort(want.begin() + 2, want.end());
        }
        EXPECT_EQ(want, got);
    }
}

TEST_F(PageUndoBitsTest, ThemeBitsKeepTheirOwnInformation)
{
    CUndoRedoThemeInfo info;
    info.m_theme = CAtlString(L"Theme4");
    const auto state = boost::make_shared<CUndoRedoThemeInfoForPage>();
    info.m_pages.SetAt(CAtlString(lesson->pages[0].GetText()), state);
    // Both bits are built from the same information object, which is then altered below to see
    // whether they depend on it.
    CScrivletThemeApplied applied(lesson->document.get(), info);
    CScrivletThemeDeleted deleted(lesson->document.get(), info);
    // The event's information changes afterwards; the bits do not.
    info.m_theme = CAtlString(L"theme5");
    info.m_pages.RemoveAll();
    for (CAtlString kept : { applied.GetThemeID(), deleted.GetThemeID() }) {
        EXPECT_EQ("Theme4", Text(kept));
    }
    CAtlArray<PAGE_ID> pages;
    // Both calls append to one array, so the same page is expected twice: first from the applied
    // bit, then from the deleted one.
    applied.GetChangedPages(pages);
    deleted.GetChangedPages(pages);
    ASSERT_EQ(2u, pages.GetCount());
    EXPECT_EQ(lesson->pages[0], pages[0]);
    EXPECT_EQ(lesson->pages[0], pages[1]);

    // A record is found by the id of a theme it applied, in any case.
    info.m_theme = CAtlString(L"Theme4");
    struct Row {
        const char* name;
        bool applied; // otherwise a deletion of the theme
        const wchar_t* asked;
        bool matches;
    };
    const Row rows[] = {
        { "same id", true, L"Theme4", true },
        { "other case", true, L"THEME4", true },
        { "other id", true, L"theme5", false },
        { "no id", true, L"", false },
        { "a deletion is not looked at", false, L"Theme4", false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CUndoRedoRecord record(UNDOREDO_THEMEAPPLIED, nullptr, lesson->document.get(), CAtlString());
        // A bit of another kind comes first, so the search has to pass over it to reach the theme
        // bit. Its null controller does no harm because the record is never replayed.
        record.AddUndoBit(boost::make_shared<CPageNameUndoBit>(nullptr, CAtlString(), CAtlString()));
        if (row.applied)
            record.AddUndoBit(boost::make_shared<CScrivletThemeApplied>(lesson->document.get(), info));
        else
            record.AddUndoBit(boost::make_shared<CScrivletThemeDeleted>(lesson->document.get(), info));
        // The record's type is "theme applied" in every row, so the false answer for a deletion
        // comes from the kind of bit and not from the type.
        EXPECT_EQ(row.matches, record.IsThemeIdMatching(CAtlString(row.asked)));
    }
}

TEST_F(PageUndoBitsTest, DeletedAndAddedAttachmentsGoBackAndForth)
{
    // A new UUID gives each run its own folder, so runs at the same time do not share source
    // files.
    const QString sources
        = QDir::temp().filePath("undo-attach-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
    ASSERT_TRUE(QDir().mkpath(sources));
    // The file is closed when the QFile goes out of scope at the end of the call, so the content
    // is complete before anyone opens the returned path.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(sources + "/" + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return COrvanFilePath(CAtlString(file.fileName()));
    };
    // A file that cannot be opened reads as empty. The expected contents are not empty, so a
    // missing file shows up as a mismatch.
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The concrete model is needed for its attachments folder, in which the test looks for the
    // files directly.
    const auto model
        = boost::dynamic_pointer_cast<CAttachmentsModel>(lesson->document->GetAttachmentsModel());
    const QString folder = QString(model->GetAttachmentsFolder()) + "/";
    const boost::shared_ptr<IAttachmentsController> attachments
        = lesson->document->GetAttachmentsController();
    // The length is given because the first byte is zero and would otherwise end the string at
    // once. With "ü" as two UTF-8 bytes the text takes 13 bytes, and the 14th is the literal's
    // closing zero.
    QByteArray bytes("\x00\x01 Brüche\r\n\xff", 14);
    const tagATTACHMENT_ID kept = attachments->AddThisPath(write("kept.bin", bytes), false);
    ASSERT_FALSE(kept.IsEmpty());
    // Deleted through the controller before the bit exists. The bit gets only the id, so the undo
    // has to find the content by it.
    ASSERT_EQ(S_OK, attachments->DeleteAttachment(kept));
    CAttachmentDeletedBit deleted(attachments, kept);
    EXPECT_TRUE(deleted.Undo());
    EXPECT_EQ(bytes, read(folder + "kept.bin"));
    EXPECT_TRUE(deleted.Redo());
    EXPECT_FALSE(QFile::exists(folder + "kept.bin"));
    // Undone once more after the redo, because the redo deletes the attachment again and must
    // leave it just as recoverable.
    EXPECT_TRUE(deleted.Undo());
    EXPECT_EQ(bytes, read(folder + "kept.bin"));

    const tagATTACHMENT_ID added = attachments->AddThisPath(write("added.txt", "new"), false);
    ASSERT_FALSE(added.IsEmpty());
    CAttachmentAddedBit bit(attachments, added);
    // Here the undo is the deletion and the redo brings the file back, the reverse of the bit
    // above.
    EXPECT_TRUE(bit.Undo());
    EXPECT_FALSE(QFile::exists(folder + "added.txt"));
    EXPECT_TRUE(bit.Redo());
    EXPECT_EQ(QByteArray("new"), read(folder + "added.txt"));
    // Left until the last replay is done, so the source files exist throughout the test.
    QDir(sources).removeRecursively();
}

// A real theme on page 1: applied from a gallery item, then taken off. The
// bits replay both through the lesson's theme controller from their own
// copies of the change, as the undo history keeps them.
TEST_F(PageUndoBitsTest, ThemeChangesGoBackAndForthThroughTheThemeController)
{
    // A second lesson supplies the page from which the theme is made. The theme information refers
    // to it by raw pointer, so `source` has to stay alive while the gallery item is created.
    const boost::shared_ptr<CScrivletDocument> source = mosaiq::test::MakeTestLesson();
    auto& sourceList = *boost::dynamic_pointer_cast<CPageListModel>(source->GetPageListModel());
    const PAGE_ID sourcePage = sourceList.AddPage(0xFFFFFFFFu);
    GXBrushConfigure warm;
    warm.m_BrushType = GXBrushConfigure::Solid;
    warm.m_SolidBrush.m_Color = Color(0xFFC04020u);
    sourceList.GetPageModel(sourcePage)->SetBackgroundBrush(warm);
    CGalleryTheme theme;
    theme.m_document = source.get();
    theme.m_pageId = sourcePage;
    theme.m_themeName = L"warm";
    const COrvanFilePath item = CGalleryThemeHelper::CreateNewGalleryThemeObject(theme);
    ASSERT_FALSE(item.IsEmptyPath());

    // Filled by copying, since the listeners get a reference to information that belongs to the
    // sender.
    std::vector<CUndoRedoThemeInfo> applied, deleted;
    CScrivletNotifier& hub = *lesson->document->GetNotifier();
    const int onApplied = hub.ScrivletThemeApplied.addEventListener(
        [&](CUndoRedoThemeInfo& info) { applied.push_back(info); }, ListenerPriority::PRIORITY_DEFAULT);
    const int onDeleted = hub.ScrivletThemeDeleted.addEventListener(
        [&](CUndoRedoThemeInfo& info) { deleted.push_back(info); }, ListenerPriority::PRIORITY_DEFAULT);
    const boost::shared_ptr<IScrivPageModel> page = lesson->PageList().GetPageModel(lesson->pages[1]);
    // Sums up the page as theme id and brush type. That is enough to see a theme come and go, but
    // it would not notice a change of colour within the same brush type.
    const auto look = [&] {
        return Text(page->GetThemeID()) + "|"
            + std::to_string(page->GetBackgroundBrush().GetActiveBrushType());
    };
    const std::string plain = look();
    // The call that applies the theme names no page, so page 1 has to be made current first.
    lesson->document->GetDocUIState()->SetCurrentPage(lesson->pages[1], false, false);
    const boost::shared_ptr<IScrivletThemeController> themes = lesson->document->GetThemeController();
    themes->UseThemeFromGalleryFile(item, eThemeScope(1));
    // Exactly one event, so applied[0] surely belongs to the call above.
    ASSERT_EQ(1u, applied.size());
    CScrivletThemeApplied apply(lesson->document.get(), applied[0]);
    const std::string themed = look();
    // If the theme left no visible trace, the comparisons after undo and redo would pass without
    // meaning anything.
    ASSERT_NE(plain, themed);
    EXPECT_EQ(Text(page->GetThemeID()), Text(apply.GetThemeID()));

    EXPECT_TRUE(apply.Undo());
    EXPECT_EQ(plain, look());
    EXPECT_TRUE(apply.Redo());
    EXPECT_EQ(themed, look());

    // Comes after the redo, when the page carries the theme again and there is something to take
    // off.
    themes->RemoveTheme(lesson->pages[1], false);
    // Also shows that undoing the application above did not announce a deletion of its own.
    ASSERT_EQ(1u, deleted.size());
    CScrivletThemeDeleted removal(lesson->document.get(), deleted[0]);
    // Taken as its own state and not assumed to equal `plain`: the redo has to reproduce what
    // RemoveTheme really left.
    const std::string removed = look();
    EXPECT_TRUE(removal.Undo());
    EXPECT_EQ(themed, look());
    EXPECT_TRUE(removal.Redo());
    EXPECT_EQ(removed, look());
    CAtlArray<PAGE_ID> pages;
    removal.GetChangedPages(pages);
    ASSERT_EQ(1u, pages.GetCount());
    EXPECT_EQ(lesson->pages[1], pages[0]);

    // Both listeners write to local vectors by reference, so they have to go before the function
    // returns.
    hub.ScrivletThemeApplied.removeEventListener(onApplied);
    hub.ScrivletThemeDeleted.removeEventListener(onDeleted);
    // The gallery item is a file of its own that does not go away with either lesson, so it is
    // deleted by hand.
    CFileManipulator::DeleteFile(item);
}

} // namespace
