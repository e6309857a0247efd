// Returning one page to its saved state: which records are undone, split,
// kept or left alone, what the lesson's dirty state becomes, and whether a
// reset would change anything.

#include "CGroupNameUndoBit.h"
#include "CPageNameUndoBit.h"
#include "CUndoPageBackgroundChangeBit.h"
#include "IGroupListController.h"
#include "IGroupListModel.h"
#include "IGroupModel.h"
#include "IORVANXMLWriter.h"
#include "UndoTestLesson.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using undotest::Text;
using undotest::UndoLesson;
using Names = std::vector<std::string>;

// Pages P (0), Q (1) and X (2); each change names the page as it was and
// as it becomes.
class PageResetTest : public ::testing::Test {
protected:
    // Looked up through `lesson` on every call, because some tests replace the lesson inside a
    // loop. A manager reference kept across such a replacement would dangle.
    CUndoRedoManager& Manager() { return lesson->Manager(); }

    // The tag is both the log label and the new page name, so `lesson->Name(page)` tells which
    // change the page currently stands at.
    void Change(const std::string& tag, size_t page) { lesson->Command({ Bit(tag, page) }); }
    // The old name is read when the bit is built, not when it is replayed. Bits of one page must
    // therefore be built in the order they are applied; two for the same page in one Command list
    // would both hold the same old name.
    boost::shared_ptr<undotest::TestBit> Bit(const std::string& tag, size_t page)
    {
        return lesson->Bit(tag, page, lesson->Name(page).c_str(), tag.c_str());
    }
    // Takes page indices and hands the manager the matching ids. An empty list gives an empty
    // array, which the "nothing asked" row relies on.
    bool CanReset(std::initializer_list<size_t> pages)
    {
        CAtlArray<PAGE_ID> ids;
        for (size_t page : pages)
            ids.Add(lesson->pages.at(page));
        return Manager().CanPagesBeReset(ids);
    }
    // Undoes the whole history, noting what each undo replayed.
    Names UndoAll()
    {
        // Cleared first, so the answer holds just the replays made here. A caller that still needs
        // the earlier log has to copy it before calling.
        lesson->log.clear();
        // Ends only because each Undo takes a record off the stack.
        while (Manager().CanUndo())
            Manager().Undo();
        return lesson->log;
    }

    // Table tests assign a new lesson for each row so that no history leaks from one row to the
    // next. In such an assignment the new lesson is built before the old one is destroyed.
    std::unique_ptr<UndoLesson> lesson = std::make_unique<UndoLesson>(3);
};

// Indices into `lesson->pages`, not page ids.
const size_t kP = 0, kQ = 1, kX = 2;

TEST_F(PageResetTest, ChangesSinceTheMarkOnThePageAreUndoneAndDropped)
{
    struct Row {
        const char* name;
        bool second; // R2 on Q and R3 on P and Q follow R1 on P
        Names undone;
        Names left; // what undoing everything afterwards replays
        bool dirty;
        // Asked after one further Undo. In the first row that undo takes r3q and leaves r2 after
        // the mark, so Q can still be reset; in the second it takes M, and Q has no change at all.
        bool qResettableOnceUndone;
    };
    const Row rows[] = {
        { "three records", true, { "undo r3p", "undo r1" }, { "undo r3q", "undo r2", "undo M", "undo base" },
            true, true },
        { "one record", false, { "undo r1" }, { "undo M", "undo base" }, false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        lesson = std::make_unique<UndoLesson>(3);
        // Kept for the row in which Q is never renamed.
        const std::string qStart = lesson->Name(kQ);
        Change("base", kX);
        Change("M", kP);
        Manager().SetCleanMark();
        // Cleared by hand, so that the flag read after the reset does not merely carry over from
        // building the history up to the mark.
        lesson->document->SetDirty(false);
        Change("r1", kP);
        if (row.second) {
            Change("r2", kQ);
            // One record for two pages: the reset of P has to split it, undoing r3p while r3q
            // stays behind.
            lesson->Command({ Bit("r3p", kP), Bit("r3q", kQ) });
        }
        ASSERT_TRUE(CanReset({ kP }));
        lesson->log.clear();
        lesson->events.clear();

        // With three records the walk goes from the newest back to the mark: r3p takes P from
        // "r3p" to "r1", r2 is passed over as a change of Q, and r1 takes P to "M".
        Manager().UndoAllToSaveMark(lesson->pages[kP]);
        EXPECT_EQ(row.undone, lesson->log);
        EXPECT_EQ("M", lesson->Name(kP));
        EXPECT_EQ(row.second ? "r3q" : qStart, lesson->Name(kQ));
        // In the first row r2 and r3q still lie after the mark, so the lesson stays dirty. In the
        // second nothing is left after the mark, so it is clean again.
        EXPECT_EQ(row.dirty, lesson->document->IsManifestDirty());
        // One event for the whole reset, even when two records of the page were undone.
        EXPECT_EQ(Names { "PageThumbnailInvalidated " + Text(lesson->pages[kP]) }, lesson->events);
        EXPECT_FALSE(CanReset({ kP }));
        EXPECT_FALSE(Manager().CanRedo());

        // The part left on Q keeps R3's place after the mark.
        Manager().Undo();
        EXPECT_EQ(row.qResettableOnceUndone, CanReset({ kQ }));
        // Copied because UndoAll clears the log. At this point it holds the reset's replays
        // followed by the single undo above.
        Names all = lesson->log;
        const Names rest = UndoAll();
        // Drops the reset's own replays. In the first row "undo r3p", "undo r1", "undo r3q"
        // shrinks to "undo r3q", and the rest adds "undo r2", "undo M", "undo base".
        all.erase(all.begin(), all.begin() + row.undone.size());
        all.insert(all.end(), rest.begin(), rest.end());
        EXPECT_EQ(row.left, all);
    }
}

// A change of page groups is not tied to single pages: the reset leaves it
// on the stack, not undone, and the question ignores it.
TEST_F(PageResetTest, ChangesOfGroupsStayAndDoNotCount)
{
    const boost::shared_ptr<IGroupListController> groups = lesson->document->GetGroupListController();
    const tagGROUPID group = groups->AddGroup(CAtlString(L"old"), 0);
    Change("M", kP);
    Manager().SetCleanMark();
    // The status from StartCommand has to reach FinishCommand, and the bit has to be added in
    // between, while the record is open.
    const int status = Manager().StartCommand(UNDOREDO_RENAMEGROUP, POINTER_ID(), 0, CAtlString());
    groups->SetGroupTitle(CAtlString(L"new"), group);
    Manager()
        .GetUndoRedoRecord(POINTER_ID())
        ->AddUndoBit(
            boost::make_shared<CGroupNameUndoBit>(groups, group, CAtlString(L"old"), CAtlString(L"new")));
    Manager().FinishCommand(status, POINTER_ID());
    // The rename is the one record after the mark here, so a true answer could come from nothing
    // else.
    EXPECT_FALSE(CanReset({ kP }));
    Change("r1", kP);
    EXPECT_TRUE(CanReset({ kP }));

    Manager().UndoAllToSaveMark(lesson->pages[kP]);
    EXPECT_EQ("M", lesson->Name(kP));
    // The rename is now the newest record: r1 above it is gone, and M lies below it.
    EXPECT_EQ(UNDOREDO_RENAMEGROUP, Manager().GetUndoType());
    EXPECT_EQ("new", Text(lesson->document->GetGroupListModel()->GetGroup(group)->GetTitle()));
    EXPECT_FALSE(CanReset({ kP }));
    // Not at the mark: the group change is newer.
    EXPECT_TRUE(lesson->document->IsManifestDirty());
}

TEST_F(PageResetTest, WhetherAResetWouldChangeAnything)
{
    struct Row {
        const char* name;
        // Captures the fixture, not a lesson, so each history is built in the lesson that is
        // current when it runs.
        std::function<void()> history;
        // An initializer_list does not own its numbers. They last as long as `rows` does, so a
        // copied Row must not outlive the table.
        std::initializer_list<size_t> pages;
        bool can;
    };
    const Row rows[] = {
        { "a change after the mark",
            [&] {
                Change("M", kX);
                Manager().SetCleanMark();
                Change("r", kQ);
            },
            { kQ }, true },
        { "among several pages",
            [&] {
                Change("M", kX);
                Manager().SetCleanMark();
                Change("r", kQ);
            },
            { kP, kQ }, true },
        { "none of the pages changed",
            [&] {
                Change("M", kX);
                Manager().SetCleanMark();
                Change("r", kQ);
            },
            { kP }, false },
        { "changes before the mark only",
            [&] {
                Change("b", kP);
                Change("M", kX);
                Manager().SetCleanMark();
            },
            { kP }, false },
        // The saved state was undone: there is no going back to it.
        { "the marked record undone",
            [&] {
                Change("b", kP);
                Change("M", kQ);
                Manager().SetCleanMark();
                Manager().Undo();
            },
            { kP }, false },
        { "no mark: every change counts", [&] { Change("b", kP); }, { kP }, true },
        { "nothing asked", [&] { Change("b", kP); }, {}, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        lesson = std::make_unique<UndoLesson>(3);
        // Has to run after the new lesson is in place, or the history would go into the previous
        // row's lesson.
        row.history();
        EXPECT_EQ(row.can, CanReset(row.pages));
    }
}

TEST_F(PageResetTest, WithoutAMarkEveryChangeOfThePageGoes)
{
    const std::string start = lesson->Name(kP);
    Change("p1", kP);
    Change("q1", kQ);
    lesson->Command({ Bit("p2", kP), Bit("q2", kQ) });
    lesson->log.clear();
    // With no mark the walk covers the whole history: p2 is split off the shared record, q1 is
    // passed over, and p1 is undone last.
    Manager().UndoAllToSaveMark(lesson->pages[kP]);
    EXPECT_EQ((Names { "undo p2", "undo p1" }), lesson->log);
    EXPECT_EQ(start, lesson->Name(kP));
    // The half left of the split record keeps its place above q1, so q2 is undone first.
    EXPECT_EQ((Names { "undo q2", "undo q1" }), UndoAll());
}

TEST_F(PageResetTest, APageIdThatNamesNoPageChangesNothing)
{
    Change("M", kP);
    Manager().SetCleanMark();
    Change("r1", kP);
    lesson->log.clear();
    lesson->events.clear();
    // One id has the form of a page file name but belongs to no page, the other is empty. Both
    // rounds share one lesson, so the second also depends on the first having changed nothing.
    for (const wchar_t* page : { L"page99.svg", L"" }) {
        Manager().UndoAllToSaveMark(PAGE_ID(page));
        EXPECT_EQ(2u, Manager().GetUndoCount());
        EXPECT_TRUE(lesson->log.empty());
        EXPECT_TRUE(lesson->events.empty());
        EXPECT_EQ("r1", lesson->Name(kP));
    }
}

// Real changes of the page: what the page list writes for it after the
// reset is what it wrote at the mark.
TEST_F(PageResetTest, ThePageIsWrittenAsAtTheMark)
{
    const boost::shared_ptr<IScrivPageController> page = lesson->Controller(kP);
    // Makes a new writer on every call, so the outputs do not run together and can be compared as
    // whole strings.
    const auto written = [&] {
        CComPtr<IORVANXMLWriter> writer;
        EXPECT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p));
        const auto list = boost::dynamic_pointer_cast<CPageListModel>(lesson->document->GetPageListModel());
        list->SaveToXML(writer, lesson->pages[kP], XSAVE_DEFAULT, nullptr);
        return std::string(writer->get_output().GetString());
    };
    // The old name is read before the page is changed. Read afterwards, it would equal the new
    // name and the undo would restore nothing.
    const auto rename = [&](const wchar_t* name) {
        const int status = Manager().StartCommand(UNDOREDO_RENAMEPAGE, POINTER_ID(), 0, CAtlString());
        const CAtlString old = lesson->Model(kP)->GetPageName();
        page->SetPageName(CAtlString(name));
        Manager()
            .GetUndoRedoRecord(POINTER_ID())
            ->AddUndoBit(boost::make_shared<CPageNameUndoBit>(page, old, CAtlString(name)));
        Manager().FinishCommand(status, POINTER_ID());
    };
    // Follows the same order as `rename`: old value first, then the change, then the bit.
    const auto colour = [&](unsigned now) {
        const int status = Manager().StartCommand(UNDOREDO_BACKGROUNDCOLOR, POINTER_ID(), 0, CAtlString());
        const unsigned old = lesson->Model(kP)->GetBackgroundColor();
        page->SetBackgroundColor(now);
        Manager()
            .GetUndoRedoRecord(POINTER_ID())
            ->AddUndoBit(boost::make_shared<CUndoPageBackgroundChangeBit>(page, old, now));
        Manager().FinishCommand(status, POINTER_ID());
    };
    rename(L"Brüche");
    Manager().SetCleanMark();
    const std::string atMark = written();
    // Colour and name changes alternate, so going back to the mark takes 0x506070 to 0x203040,
    // "Zahlen" to "Brüche", and then 0x203040 to the first colour.
    colour(0x203040u);
    rename(L"Zahlen");
    colour(0x506070u);
    // Without a visible difference here, the equality after the reset would prove nothing.
    ASSERT_NE(atMark, written());
    Manager().UndoAllToSaveMark(lesson->pages[kP]);
    EXPECT_EQ(atMark, written());
    EXPECT_FALSE(lesson->document->IsManifestDirty());
}

// Two lessons name their pages alike; a reset stays in its own lesson.
TEST_F(PageResetTest, AnotherLessonIsNotTouched)
{
    UndoLesson other(3);
    // The mark is set on an empty history, which leaves "o" as a change after the mark that a
    // reset could undo.
    other.Manager().SetCleanMark();
    other.Command({ other.Bit("o", kP, other.Name(kP).c_str(), "o") });
    Change("M", kP);
    Manager().SetCleanMark();
    Change("r1", kP);
    Manager().UndoAllToSaveMark(lesson->pages[kP]);
    EXPECT_EQ("M", lesson->Name(kP));
    EXPECT_EQ("o", other.Name(kP));
    EXPECT_EQ(1u, other.Manager().GetUndoCount());
    EXPECT_TRUE(other.log.empty());
    EXPECT_TRUE(other.document->IsManifestDirty());
}

// Redo records of the page would replay onto a state that is gone; those
// of other pages stay.
TEST_F(PageResetTest, RedoRecordsOfThePageGo)
{
    Change("M", kP);
    Manager().SetCleanMark();
    Change("r1", kP);
    // The records get different types so that GetRedoType can tell which of them is left on the
    // redo stack.
    lesson->Command({ Bit("rq", kQ) }, POINTER_ID(), UNDOREDO_MOVE);
    lesson->Command({ Bit("r2", kP) }, POINTER_ID(), UNDOREDO_ROTATE);
    Manager().Undo();
    Manager().Undo();
    lesson->log.clear();
    // At this point r1 is applied, and rq and r2 wait to be redone. The reset undoes r1 and drops
    // r2, leaving rq.
    Manager().UndoAllToSaveMark(lesson->pages[kP]);
    EXPECT_EQ(Names { "undo r1" }, lesson->log);
    ASSERT_TRUE(Manager().CanRedo());
    EXPECT_EQ(UNDOREDO_MOVE, Manager().GetRedoType());
    lesson->log.clear();
    Manager().Redo();
    EXPECT_EQ(Names { "redo rq" }, lesson->log);
    EXPECT_FALSE(Manager().CanRedo());
}

} // namespace
