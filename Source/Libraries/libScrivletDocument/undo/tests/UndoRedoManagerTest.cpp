// The undo manager of a lesson: commands per pointer, the two stacks, the
// clean mark and the lesson's dirty state, rollback of a cancelled command,
// cancelled pages, checkpoints and the events it fires.

#include "CAutoUndoCommand.h"
#include "IPageListModel.h"
#include "IScrivPageSelection.h"
#include "TestBox.h"
#include "UndoTestLesson.h"

#include <functional>
#include <gtest/gtest.h>
#include <tuple>

namespace {

using undotest::Log;
using undotest::Text;
using undotest::UndoLesson;

// Pointer ids keep the open commands apart. Many tests pass a default POINTER_ID() instead, which
// is a key of its own for a command tied to no particular pointer.
const POINTER_ID kPen(1);
const POINTER_ID kMouse(2);

// The names of the lesson's pages, as they read now.
std::vector<std::string> ManagerTestNames(UndoLesson& lesson)
{
    // Names come out in the order of lesson.pages, so a test can compare the whole list with one
    // expectation by page index.
    std::vector<std::string> names;
    for (size_t i = 0; i < lesson.pages.size(); ++i)
        names.push_back(lesson.Name(i));
    return names;
}

// Turns the page ids that a stack query filled in into strings, in the order the manager gave
// them, so that they compare directly with Text(lesson.pages[i]).
std::vector<std::string> ManagerTestPages(UndoLesson& lesson, const CAtlArray<PAGE_ID>& pages)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < pages.GetCount(); ++i)
        names.push_back(Text(pages[i]));
    return names;
}

TEST(UndoRedoManagerTest, EmptyStacksAnswerNothingAndChangeNothing)
{
    // A fresh lesson has no open command and nothing on either stack. Each query must have an
    // answer for that state: the "no name" type, an empty string, -1 for a status or a null
    // record.
    UndoLesson lesson(1);
    CUndoRedoManager& manager = lesson.Manager();
    EXPECT_EQ(manager.GetUndoType(), UNDOREDO_NOUNDOREDONAME);
    EXPECT_EQ(manager.GetRedoType(), UNDOREDO_NOUNDOREDONAME);
    EXPECT_TRUE(manager.GetCustomUndoString().IsEmpty());
    EXPECT_TRUE(manager.GetCustomRedoString().IsEmpty());
    EXPECT_TRUE(manager.GetUndoRedoDynamicString(true).IsEmpty());
    EXPECT_TRUE(manager.GetUndoRedoDynamicString(false).IsEmpty());
    EXPECT_FALSE(manager.CanUndo());
    EXPECT_FALSE(manager.CanRedo());
    EXPECT_EQ(manager.GetStatusCommand(POINTER_ID()), -1);
    EXPECT_FALSE(manager.GetUndoRedoRecord(POINTER_ID()));
    // With nothing to replay, undo and redo must return before any side effect: no event is fired,
    // no page is shown and the manifest flag stays unset.
    manager.Undo();
    manager.Redo();
    manager.Redo(false);
    EXPECT_TRUE(lesson.events.empty());
    EXPECT_TRUE(lesson.PagesShown().empty());
    EXPECT_FALSE(lesson.document->IsManifestDirty());
    CAtlArray<PAGE_ID> pages;
    manager.GetUndoChangedPages(pages);
    manager.GetRedoChangedPages(pages);
    EXPECT_TRUE(pages.IsEmpty());
}

TEST(UndoRedoManagerTest, EachPointerHasItsOwnCommandStampedInTheOrderOfFinishing)
{
    UndoLesson lesson(2);
    CUndoRedoManager& manager = lesson.Manager();
    // StartCommand answers the status that FinishCommand later demands. Both pointers get the same
    // 5, so the status says that a command is open, while the pointer says which one.
    EXPECT_EQ(manager.StartCommand(UNDOREDO_WRITING, kPen, 0, CAtlString(L"ink")), 5);
    EXPECT_EQ(manager.StartCommand(UNDOREDO_MOVE, kMouse, 0, CAtlString(L"move")), 5);
    EXPECT_EQ(lesson.events, (Log { "CommandStarted 19", "CommandStarted 32" }));
    // A second command of a pointer is refused and leaves the first alone.
    lesson.events.clear();
    // The shared pointer is kept for two reasons: to prove that the refused start did not replace
    // the record, and to read its sequence number after it has moved to the undo stack.
    const boost::shared_ptr<CUndoRedoRecord> pen = manager.GetUndoRedoRecord(kPen);
    EXPECT_EQ(manager.StartCommand(UNDOREDO_DELETE, kPen, 0, CAtlString()), -1);
    EXPECT_EQ(manager.GetUndoRedoRecord(kPen), pen);
    EXPECT_EQ(pen->GetType(), UNDOREDO_WRITING);
    EXPECT_TRUE(lesson.events.empty());
    EXPECT_EQ(manager.GetStatusCommand(kPen), 5);
    EXPECT_EQ(manager.GetStatusCommand(POINTER_ID(3)), -1);

    // Each edit renames its page, as the pointer's events would record.
    for (auto [pointer, page, name] : { std::tuple(kPen, 0, "pen"), std::tuple(kMouse, 1, "mouse") }) {
        // Redo applies the new name before the bit is recorded. A record describes a change
        // already made, so finishing it does not carry the change out.
        auto bit = lesson.Bit(name, page, "", name);
        bit->Redo();
        manager.GetUndoRedoRecord(pointer)->AddUndoBit(bit);
    }
    // The mouse finishes first although the pen started first. Order on the stack follows
    // finishing: the mouse's record lies below, the pen's is on top and carries sequence 2.
    manager.FinishCommand(5, kMouse);
    manager.FinishCommand(5, kPen);
    EXPECT_EQ(manager.GetStatusCommand(kPen), -1);
    EXPECT_EQ(manager.GetUndoCount(), 2u);
    EXPECT_EQ(manager.GetUndoType(), UNDOREDO_WRITING);
    EXPECT_EQ(Text(manager.GetUndoRedoDynamicString(true)), "ink");
    EXPECT_EQ(pen->GetSequence(), 2);
    // Undo takes the top record, the pen's, whichever pointer made it. Page 0 goes back to its
    // empty name while page 1 keeps "mouse", whose record is now the top.
    manager.Undo();
    EXPECT_EQ(manager.GetUndoType(), UNDOREDO_MOVE);
    EXPECT_EQ(manager.GetUndoRedoRecord(kPen), nullptr);
    EXPECT_EQ(manager.GetRedoType(), UNDOREDO_WRITING);
    EXPECT_EQ(Text(manager.GetUndoRedoDynamicString(false)), "ink");
    EXPECT_EQ(ManagerTestNames(lesson), (std::vector<std::string> { "", "mouse" }));
}

TEST(UndoRedoManagerTest, FinishingFiresItsEventsAndMarksPagesAndLessonDirty)
{
    UndoLesson lesson(3);
    CUndoRedoManager& manager = lesson.Manager();
    // The dirty flags of both pages are cleared first, so that finding them set afterwards can be
    // put down to the command alone.
    lesson.Controller(1)->ClearDirty();
    lesson.Controller(2)->ClearDirty();
    lesson.Command({ lesson.Bit("a", 1), lesson.Bit("b", 2) });
    const std::string p1 = Text(lesson.pages[1]), p2 = Text(lesson.pages[2]), p0 = Text(lesson.pages[0]);
    // The order is part of what is tested. Finishing is announced before the stacks change, and
    // the thumbnails come last, first for the changed pages in the order of their bits and then
    // for the current page, which this command did not touch. An empty command fires
    // UndoRedoStateChanged once, so the second one here goes with a record that was kept.
    EXPECT_EQ(lesson.events,
        (Log { "CommandStarted 37", "CommandFinishing", "UndoRedoStateChanged", "UndoRedoStateChanged",
            "PageThumbnailInvalidated " + p1, "PageThumbnailInvalidated " + p2,
            // The current page shows whether there is something to undo.
            "PageThumbnailInvalidated " + p0 }));
    EXPECT_TRUE(lesson.Controller(1)->IsDirty());
    EXPECT_TRUE(lesson.Controller(2)->IsDirty());
    EXPECT_TRUE(lesson.document->IsDirty());
    EXPECT_TRUE(lesson.document->IsManifestDirty());
    EXPECT_EQ(manager.GetUndoCount(), 1u);
}

// Finishing goes through its closing steps even when there is nothing to store: the events fire,
// the current page's thumbnail is invalidated and the manifest becomes dirty. The stacks alone
// stay as they were.
TEST(UndoRedoManagerTest, AnEmptyCommandIsDroppedButStillCounts)
{
    // With a command that recorded nothing, and with none at all.
    for (bool started : { true, false }) {
        UndoLesson lesson(1);
        CUndoRedoManager& manager = lesson.Manager();
        if (started) {
            EXPECT_EQ(manager.StartCommand(UNDOREDO_MOVE, kPen, 0, CAtlString()), 5);
        }
        // Drops the "CommandStarted" entry of the first round, so that both rounds can expect the
        // same log.
        lesson.events.clear();
        manager.FinishCommand(5, kPen);
        EXPECT_EQ(lesson.events,
            (Log { "CommandFinishing", "UndoRedoStateChanged",
                "PageThumbnailInvalidated " + Text(lesson.pages[0]) }));
        EXPECT_FALSE(manager.CanUndo());
        EXPECT_FALSE(manager.CanRedo());
        EXPECT_EQ(manager.GetStatusCommand(kPen), -1);
        EXPECT_TRUE(lesson.document->IsManifestDirty());
    }
}

// FinishCommand acts on status 5 and ignores the other values tried here. A caller whose start was
// refused can therefore pass on the -1 it got without closing a command that someone else opened
// for the same pointer.
TEST(UndoRedoManagerTest, FinishingWithoutAnOpenedStatusDoesNothing)
{
    UndoLesson lesson(1);
    CUndoRedoManager& manager = lesson.Manager();
    ASSERT_EQ(manager.StartCommand(UNDOREDO_MOVE, kPen, 0, CAtlString()), 5);
    manager.GetUndoRedoRecord(kPen)->AddUndoBit(lesson.Bit("a", 0));
    lesson.events.clear();
    // The values are the answer of a refused start, zero, and the two neighbours of 5. After all
    // four the command is still open and holds its bit.
    for (int status : { -1, 0, 4, 6 })
        manager.FinishCommand(status, kPen);
    EXPECT_TRUE(lesson.events.empty());
    EXPECT_EQ(manager.GetStatusCommand(kPen), 5);
    EXPECT_FALSE(manager.CanUndo());
    EXPECT_FALSE(lesson.document->IsManifestDirty());
}

TEST(UndoRedoManagerTest, UndoAndRedoReplayAndShowTheChangedPage)
{
    UndoLesson lesson(2);
    CUndoRedoManager& manager = lesson.Manager();
    lesson.Command({ lesson.Bit("a", 1, "old", "new") });
    ASSERT_EQ(lesson.Name(1), "new");
    // Forgets the host calls made while recording, so that PagesShown lists just what the undo
    // asked for. The change is on page 1 and the lesson's current page is page 0, so the undo has
    // to switch pages.
    lesson.host.ClearCalls();
    manager.Undo();
    EXPECT_EQ(lesson.Name(1), "old");
    EXPECT_EQ(lesson.PagesShown(), (std::vector<std::string> { Text(lesson.pages[1]) }));
    EXPECT_FALSE(manager.CanUndo());
    EXPECT_TRUE(manager.CanRedo());
    manager.Redo();
    EXPECT_EQ(lesson.Name(1), "new");
    EXPECT_TRUE(manager.CanUndo());
    // Redo without replaying: the caller made the change again itself.
    manager.Undo();
    lesson.log.clear();
    // The record moves back to the undo stack without its bit being called. The log stays empty
    // and the name stays "old", because this test, unlike a real caller, makes no change of its
    // own.
    manager.Redo(false);
    EXPECT_TRUE(lesson.log.empty());
    EXPECT_EQ(lesson.Name(1), "old");
    EXPECT_TRUE(manager.CanUndo());
    EXPECT_FALSE(manager.CanRedo());
}

// A failed replay must not lose the record or move it across. It goes back on top of the stack it
// came from, where it can be tried again, and its page is shown all the same.
TEST(UndoRedoManagerTest, ARecordThatCannotBeReplayedReturnsToItsStack)
{
    UndoLesson lesson(2);
    CUndoRedoManager& manager = lesson.Manager();
    auto bit = lesson.Bit("a", 1);
    lesson.Command({ bit });
    // Makes the bit report failure when undone. The count stays at 1 and nothing becomes available
    // for redo.
    bit->undoAnswer = false;
    lesson.host.ClearCalls();
    manager.Undo();
    EXPECT_EQ(manager.GetUndoCount(), 1u);
    EXPECT_FALSE(manager.CanRedo());
    EXPECT_EQ(lesson.PagesShown(), (std::vector<std::string> { Text(lesson.pages[1]) }));

    bit->undoAnswer = true;
    // This undo succeeds and puts the record on the redo stack, which the second half needs in
    // order to let the redo fail from there.
    manager.Undo();
    bit->redoAnswer = false;
    lesson.host.ClearCalls();
    manager.Redo();
    EXPECT_EQ(manager.GetUndoCount(), 0u);
    EXPECT_TRUE(manager.CanRedo());
    EXPECT_EQ(lesson.PagesShown(), (std::vector<std::string> { Text(lesson.pages[1]) }));
}

TEST(UndoRedoManagerTest, ListenersDuringUndoAndRedoSeeTheRecordMoved)
{
    UndoLesson lesson(1);
    CUndoRedoManager& manager = lesson.Manager();
    lesson.Command({ lesson.Bit("a", 0) });
    std::vector<std::string> seen;
    // The listener asks the manager from within the event, as a button updating its state would.
    // Both events of one undo read "0 redo", so the record has already reached the other stack
    // when the first one fires; if it had not, a listener would show the state of before.
    lesson.document->GetNotifier()->UndoRedoStateChanged += [&]() {
        seen.push_back(std::to_string(manager.GetUndoCount()) + " " + (manager.CanRedo() ? "redo" : "-"));
    };
    manager.Undo();
    EXPECT_EQ(seen, (std::vector<std::string> { "0 redo", "0 redo" }));
    seen.clear();
    manager.Redo();
    EXPECT_EQ(seen, (std::vector<std::string> { "1 -", "1 -" }));
}

// A new command does not clear the redo stack by itself: with flags 0 all three undone records
// survive. Flag 1 drops the records of redo class 1 and flag 2 those of class 2. With 3, just
// class 1 goes, so the class 2 record stays.
TEST(UndoRedoManagerTest, FlagsDropRedoRecordsOfTheirClassOnly)
{
    // One command of each redo class, told apart by type.
    const tagUNDOREDOTYPE plain = UNDOREDO_MOVE, table = UNDOREDO_INSERTTABLE,
                          second = UNDOREDO_ALIGNANNOTATIONS;
    const struct {
        unsigned flags;
        std::vector<tagUNDOREDOTYPE> left; // the redo stack from the top down
        bool refused = false; // the pointer has a command open already
    } cases[] = {
        { 0, { second, table, plain } },
        { 1, { second, plain } },
        { 2, { table, plain } },
        // The table class wins when both are set.
        { 3, { second, plain } },
        // A refused command has dropped them all the same.
        { 1, { second, plain }, true },
    };
    for (const auto& c : cases) {
        UndoLesson lesson(1);
        CUndoRedoManager& manager = lesson.Manager();
        // The last argument gives each command its redo class. They are recorded as second, table,
        // plain and undone in reverse, so the redo stack reads second, table, plain from the top
        // down, as the first case expects.
        lesson.Command({ lesson.Bit("a", 0) }, POINTER_ID(), second, 2);
        lesson.Command({ lesson.Bit("a", 0) }, POINTER_ID(), table, 1);
        lesson.Command({ lesson.Bit("a", 0) }, POINTER_ID(), plain, 0);
        for (int i = 0; i < 3; ++i)
            manager.Undo();
        // Occupies the pointer with a command of flags 0. The start below is then refused with -1,
        // but the redo records are dropped before the refusal.
        if (c.refused) {
            ASSERT_EQ(manager.StartCommand(UNDOREDO_TABLECELLCOLOR, kPen, 0, CAtlString()), 5);
        }
        EXPECT_EQ(
            manager.StartCommand(UNDOREDO_TABLECELLCOLOR, kPen, c.flags, CAtlString()), c.refused ? -1 : 5);
        // The open record takes its class from the flags, with bit 1 tested before bit 2, so flags
        // 3 give class 1. In the refused case the record is still that of the first start, hence
        // class 0.
        EXPECT_EQ(manager.GetUndoRedoRecord(kPen)->GetRedoClass(),
            c.refused         ? 0
                : c.flags & 1 ? 1
                : c.flags & 2 ? 2
                              : 0);
        // Without a bit the command would be dropped on finishing. With one, the case also shows
        // that storing a new record leaves the remaining redo records alone.
        manager.GetUndoRedoRecord(kPen)->AddUndoBit(lesson.Bit("b", 0));
        manager.FinishCommand(5, kPen);
        std::vector<tagUNDOREDOTYPE> left;
        // Reads the stack from the top by moving its records away one by one. Redo(false) is
        // enough for that, as the types matter here and not the changes.
        while (manager.CanRedo()) {
            left.push_back(manager.GetRedoType());
            manager.Redo(false);
        }
        EXPECT_EQ(left, c.left) << "flags " << c.flags;
    }
}

// Two things decide whether a lesson reads dirty: the manifest flag and the clean mark. It is
// dirty when the flag is set and the history is not at the mark. In these cases an undo clears the
// flag just when it empties the stack at the mark.
TEST(UndoRedoManagerTest, UndoingBackToTheSavedStateMakesTheLessonClean)
{
    const struct {
        const char* what;
        int before; // commands before the mark is set; -1: no mark
        int after; // commands after it
        bool manifestDirty; // the flag the manager leaves after one undo
        bool atMark;
    } cases[] = {
        { "no mark, one command", -1, 1, false, true },
        // The stack is not empty, although its top is the marked record:
        // the flag is set, yet the lesson reads clean.
        { "mark on one record, one more command", 1, 1, true, true },
        { "mark on one record, undone past it", 1, 0, true, false },
        { "mark on an empty stack, two commands", 0, 2, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UndoLesson lesson(1);
        CUndoRedoManager& manager = lesson.Manager();
        // With before at -1 the loop does not run and no mark is set below. A new lesson counts as
        // being at its mark all the same.
        for (int i = 0; i < c.before; ++i)
            lesson.Command({ lesson.Bit("a", 0) });
        if (c.before >= 0)
            manager.SetCleanMark();
        EXPECT_TRUE(manager.IsAtCleanMark());
        for (int i = 0; i < c.after; ++i)
            lesson.Command({ lesson.Bit("b", 0) });
        // Sets the flag by hand so that the next check depends on the mark alone. With no command
        // after the mark the lesson reads clean despite the flag.
        lesson.document->SetDirty(true);
        EXPECT_EQ(lesson.document->IsDirty(), c.after > 0);
        manager.Undo();
        EXPECT_EQ(lesson.document->IsManifestDirty(), c.manifestDirty);
        EXPECT_EQ(manager.IsAtCleanMark(), c.atMark);
        // For example, one record beyond the mark: undo leaves the marked record on top, the flag
        // is true and the mark is reached, so true && !true gives a clean lesson. Undone past the
        // mark it is true && !false, and the lesson is dirty although its stack is empty.
        EXPECT_EQ(lesson.document->IsDirty(), c.manifestDirty && !c.atMark);
    }
}

// The mark compares numbers and does not need the saved record to exist. That is why it holds
// after the history is emptied, and why a later command, which gets a number of its own, does not
// match it.
TEST(UndoRedoManagerTest, CleanMarkFollowsSequenceNumbersNotRecords)
{
    UndoLesson lesson(1);
    CUndoRedoManager& manager = lesson.Manager();
    lesson.Command({ lesson.Bit("a", 0) });
    manager.SetCleanMark();
    // Undone and redone, the same record is the saved state again.
    manager.Undo();
    EXPECT_FALSE(manager.IsAtCleanMark());
    manager.Redo();
    EXPECT_TRUE(manager.IsAtCleanMark());
    // Emptied at the saved state, the lesson is still as saved; a newer
    // record is not.
    manager.EmptyUndoRedoHistory(0);
    EXPECT_FALSE(manager.CanUndo());
    EXPECT_TRUE(manager.IsAtCleanMark());
    lesson.Command({ lesson.Bit("b", 0) });
    EXPECT_FALSE(manager.IsAtCleanMark());
}

// Cancelling saves nothing: with no record to drop, the saved state is
// where it was, and undoing back to it finds it.
TEST(UndoRedoManagerTest, CancellingThePageOnAnEmptyStackKeepsTheSavedState)
{
    UndoLesson lesson(1);
    CUndoRedoManager& manager = lesson.Manager();
    manager.SetCleanMark();
    EXPECT_TRUE(manager.IsAtCleanMark());
    lesson.document->CancelCommand(CANCEL_REASON_CANCEL_PAGE);
    EXPECT_TRUE(manager.IsAtCleanMark());
    // The page has to be resumed first: while it is cancelled, the two commands below would not be
    // kept, and there would be nothing to undo back to the mark.
    lesson.document->CancelCommand(CANCEL_REASON_RESUME_PAGE);
    lesson.Command({ lesson.Bit("a", 0) });
    lesson.Command({ lesson.Bit("b", 0) });
    EXPECT_FALSE(manager.IsAtCleanMark());
    manager.Undo();
    manager.Undo();
    EXPECT_TRUE(manager.IsAtCleanMark());
}

// Cancelling a page removes from both stacks each record that touches it, even if the record also
// touches other pages. Until the page is resumed, new commands that touch it are finished but not
// stored.
TEST(UndoRedoManagerTest, ACancelledPageLosesItsHistoryUntilItIsResumed)
{
    UndoLesson lesson(2);
    CUndoRedoManager& manager = lesson.Manager();
    lesson.Command({ lesson.Bit("p0", 0) }, POINTER_ID(), UNDOREDO_MOVE);
    lesson.Command({ lesson.Bit("p1", 1) }, POINTER_ID(), UNDOREDO_ROTATE);
    // Touches both pages, so it has to go together with page 0's own records. Of the four, just
    // the rotate on page 1 is left.
    lesson.Command({ lesson.Bit("both", 1), lesson.Bit("both", 0) }, POINTER_ID(), UNDOREDO_RESIZE);
    lesson.Command({ lesson.Bit("p0 again", 0) }, POINTER_ID(), UNDOREDO_DELETE);
    manager.Undo();
    // Undo: move, rotate, resize. Redo: delete.
    lesson.document->CancelCommand(CANCEL_REASON_CANCEL_PAGE);
    EXPECT_TRUE(manager.IsUndoRedoCancelledPage(lesson.pages[0]));
    EXPECT_FALSE(manager.IsUndoRedoCancelledPage(lesson.pages[1]));
    EXPECT_EQ(manager.GetUndoCount(), 1u);
    EXPECT_EQ(manager.GetUndoType(), UNDOREDO_ROTATE);
    EXPECT_FALSE(manager.CanRedo());
    // Dropped records keep their changes: the lesson as it started is out
    // of reach.
    EXPECT_FALSE(manager.IsAtCleanMark());

    // Commands touching the page are no longer kept, nor those that touch
    // it among others; the page is still marked dirty.
    lesson.Controller(0)->ClearDirty();
    // Neither command is stored, the first because one of its two bits is on the cancelled page.
    // The count stays at 1, while page 0 is still marked as changed and so can be saved.
    lesson.Command({ lesson.Bit("x", 1), lesson.Bit("x", 0) });
    lesson.Command({ lesson.Bit("y", 0) });
    EXPECT_EQ(manager.GetUndoCount(), 1u);
    EXPECT_TRUE(lesson.Controller(0)->IsDirty());
    lesson.Command({ lesson.Bit("z", 1) }, POINTER_ID(), UNDOREDO_MOVE);
    EXPECT_EQ(manager.GetUndoCount(), 2u);

    // A second cancel of the same page changes nothing; resuming another
    // page leaves it cancelled.
    lesson.document->CancelCommand(CANCEL_REASON_CANCEL_PAGE);
    EXPECT_EQ(manager.GetUndoCount(), 2u);
    // Cancel and resume act on the page that the host names as current at that moment. Switching
    // to page 1 makes the first resume miss page 0, and switching back makes the second one reach
    // it.
    lesson.host.SetCurrentPageAnswer(lesson.pages[1]);
    lesson.document->CancelCommand(CANCEL_REASON_RESUME_PAGE);
    EXPECT_TRUE(manager.IsUndoRedoCancelledPage(lesson.pages[0]));
    lesson.host.SetCurrentPageAnswer(lesson.pages[0]);
    lesson.document->CancelCommand(CANCEL_REASON_RESUME_PAGE);
    EXPECT_FALSE(manager.IsUndoRedoCancelledPage(lesson.pages[0]));
    lesson.Command({ lesson.Bit("y", 0) });
    EXPECT_EQ(manager.GetUndoCount(), 3u);
}

// If the host's answer is not a page of the lesson, the cancel must neither remember that id as
// cancelled nor touch the records.
TEST(UndoRedoManagerTest, CancellingWithoutAValidCurrentPageCancelsNoPage)
{
    for (const wchar_t* current : { L"", L"nopage.svg" }) {
        UndoLesson lesson(1);
        CUndoRedoManager& manager = lesson.Manager();
        lesson.Command({ lesson.Bit("a", 0) });
        lesson.host.SetCurrentPageAnswer(PAGE_ID(current));
        lesson.document->CancelCommand(CANCEL_REASON_CANCEL_PAGE);
        EXPECT_EQ(manager.GetUndoCount(), 1u);
        EXPECT_FALSE(manager.IsUndoRedoCancelledPage(PAGE_ID(current)));
        // Cancelling saves nothing: the command is still unsaved.
        EXPECT_FALSE(manager.IsAtCleanMark());
        // The undo empties the stack and brings back the lesson as it started, which counts as
        // saved although SetCleanMark was not called.
        manager.Undo();
        EXPECT_TRUE(manager.IsAtCleanMark());
    }
}

// Edits on the first page, each its own command; the last is a move, the
// one before tagged with download 7.
void ManagerTestEdits(UndoLesson& lesson, int count)
{
    for (int i = 0; i < count; ++i) {
        const boost::shared_ptr<undotest::TestBit> bit = lesson.Bit("e" + std::to_string(i), 0);
        // With three edits, e1 gets the tag and e2 is the move. With one edit the index would be
        // -1, so nothing is tagged and e0 is the move.
        if (i == count - 2)
            bit->download = 7;
        lesson.Command({ bit }, POINTER_ID(), i == count - 1 ? UNDOREDO_MOVE : UNDOREDO_RENAMEPAGE);
    }
}

// Saved again, the lesson is clean, and undoing back to the save is too.
void ManagerTestSavedAgain(UndoLesson& lesson)
{
    // Saving takes both steps: the mark moves to the present state and the flag is cleared.
    // Clearing the flag alone would leave the old mark to be compared after the next undo.
    lesson.Manager().SetCleanMark();
    lesson.document->SetDirty(false);
    EXPECT_FALSE(lesson.document->IsDirty());
    // The edit is on page 1 because some histories leave page 0 cancelled. A command there would
    // not be stored, and the undo below would take some other record or none.
    lesson.Command({ lesson.Bit("after", 1) });
    EXPECT_TRUE(lesson.document->IsDirty());
    lesson.Manager().Undo();
    EXPECT_FALSE(lesson.document->IsDirty());
}

// Each history ends with changes the saved state lacks or without ones it
// holds, and no undo or redo leads back to it: the lesson reads dirty at
// every step until it is saved again.
TEST(UndoRedoManagerTest, ALessonWhoseSavedStateIsOutOfReachReadsDirtyUntilSaved)
{
    const struct {
        const char* what;
        std::function<void(UndoLesson&)> history;
    } cases[] = {
        { "three edits, a checkpoint",
            [](UndoLesson& l) {
                ManagerTestEdits(l, 3);
                // The checkpoint empties both stacks while the three changes stay in the lesson.
                // An empty stack must therefore not be taken for the lesson as it started.
                l.Manager().SetCheckpoint();
            } },
        { "three edits, the history emptied",
            [](UndoLesson& l) {
                ManagerTestEdits(l, 3);
                l.Manager().EmptyUndoRedoHistory(0);
            } },
        { "three edits, trimmed to two, both undone",
            [](UndoLesson& l) {
                ManagerTestEdits(l, 3);
                // Drops e0, the oldest record. Undoing e2 and e1 then empties the stack, but the
                // change of e0 is still in the lesson.
                l.Manager().EmptyUndoRedoHistory(2);
                l.Manager().Undo();
                l.Manager().Undo();
            } },
        { "saved after one edit, two more, trimmed to one, undone",
            [](UndoLesson& l) {
                ManagerTestEdits(l, 1);
                l.Manager().SetCleanMark();
                ManagerTestEdits(l, 2);
                // Keeps just the newest of three records. After it is undone the lesson still
                // holds the first edit made after the save, and the record that could take that
                // back is gone.
                l.Manager().EmptyUndoRedoHistory(1);
                l.Manager().Undo();
            } },
        { "saved after three edits, two undone, the older of them dropped, the other redone",
            [](UndoLesson& l) {
                ManagerTestEdits(l, 3);
                l.Manager().SetCleanMark();
                l.Manager().Undo();
                l.Manager().Undo();
                // Drops e1, which carries download 7, from the redo stack. Redoing e2 then puts
                // the record that was on top at the save back on top, but without the change of
                // e1. Comparing the top's number with the mark is not enough here.
                l.Manager().PopUndoRedoRecordsForDownload(7);
                l.Manager().Redo();
            } },
        { "saved after one edit, two more, the last dropped, the other undone",
            [](UndoLesson& l) {
                ManagerTestEdits(l, 1);
                l.Manager().SetCleanMark();
                ManagerTestEdits(l, 2);
                // Removes the move without undoing it. The undo that follows brings the saved
                // record back to the top while the move's change remains.
                EXPECT_TRUE(l.Manager().DeleteRecentlyUndoCommand(UNDOREDO_MOVE));
                l.Manager().Undo();
            } },
        { "saved, edits on two pages, the shown page's recording cancelled",
            [](UndoLesson& l) {
                l.Manager().SetCleanMark();
                l.Command({ l.Bit("other", 1) });
                ManagerTestEdits(l, 1);
                // Drops the edit on page 0 and keeps the one on page 1. Undoing that one empties
                // the stack, as it was at the save, yet page 0 still has its edit.
                l.document->CancelCommand(CANCEL_REASON_CANCEL_PAGE);
            } },
        { "saved after an edit, an edit on a page whose recording is cancelled",
            [](UndoLesson& l) {
                l.Command({ l.Bit("other", 1) });
                l.Manager().SetCleanMark();
                l.document->CancelCommand(CANCEL_REASON_CANCEL_PAGE);
                // The page is cancelled, so this edit leaves no record. The top is still the saved
                // record although the lesson has changed since.
                ManagerTestEdits(l, 1);
            } },
        { "saved after two edits, the last undone and an object's change stripped from it",
            [](UndoLesson& l) {
                ManagerTestEdits(l, 1);
                l.Command({ l.Bit("object", 0, "", "", { ANNOTATION_ID(5) }), l.Bit("name", 0) });
                l.Manager().SetCleanMark();
                l.Manager().Undo();
                // Strips the bit tied to annotation 5 from the undone record and leaves its other
                // bit. The redo brings the same record back with half of its changes, so the
                // lesson is not what was saved.
                l.Manager().RefreshUndoRedoStackFromAnnotationIdRecords(ANNOTATION_ID(5));
                l.Manager().Redo();
            } },
        { "saved after one edit, an object's change stripped from the next",
            [](UndoLesson& l) {
                ManagerTestEdits(l, 1);
                l.Manager().SetCleanMark();
                l.Command({ l.Bit("object", 0, "", "", { ANNOTATION_ID(5) }), l.Bit("name", 0) });
                // Here the record is stripped before it is undone. The undo takes back the name
                // bit alone, and the object's change stays beyond the save.
                l.Manager().RefreshUndoRedoStackFromAnnotationIdRecords(ANNOTATION_ID(5));
                l.Manager().Undo();
            } },
        { "an open command dropped with its change",
            [](UndoLesson& l) {
                ASSERT_EQ(5, l.Manager().StartCommand(UNDOREDO_RENAMEPAGE, POINTER_ID(), 0, CAtlString()));
                const boost::shared_ptr<undotest::TestBit> bit = l.Bit("dropped", 0);
                bit->Redo();
                l.Manager().GetUndoRedoRecord(POINTER_ID())->AddUndoBit(bit);
                // Dropping an open command does not undo its bits, so the rename made above stays
                // without any record of it.
                l.Manager().CancelCommand(POINTER_ID());
                // No command was finished that could have marked the lesson, so the flag is set
                // here.
                l.document->SetDirty(true);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UndoLesson lesson(2);
        CUndoRedoManager& manager = lesson.Manager();
        c.history(lesson);
        EXPECT_TRUE(lesson.document->IsDirty());
        // Walks the whole history down and then up again, because a wrong match with the mark
        // could appear at any single step and not just at the end where the case left off.
        while (manager.CanUndo()) {
            manager.Undo();
            EXPECT_TRUE(lesson.document->IsDirty()) << manager.GetUndoCount() << " records left to undo";
        }
        while (manager.CanRedo()) {
            manager.Redo();
            EXPECT_TRUE(lesson.document->IsDirty()) << manager.GetUndoCount() << " records to undo";
        }
        ManagerTestSavedAgain(lesson);
    }
}

// The history loses records, yet the lesson is still as saved: it reads
// clean, and so it does again when undone back to the save.
TEST(UndoRedoManagerTest, HistoryLostAtTheSavedStateKeepsItClean)
{
    // The counterpart of the histories above: in each of these the records go while the lesson's
    // content equals the save, so the mark has to stay valid.
    const struct {
        const char* what;
        std::function<void(UndoLesson&)> loss;
    } cases[] = {
        { "a checkpoint", [](UndoLesson& l) { l.Manager().SetCheckpoint(); } },
        { "the history emptied", [](UndoLesson& l) { l.Manager().EmptyUndoRedoHistory(0); } },
        { "trimmed to one", [](UndoLesson& l) { l.Manager().EmptyUndoRedoHistory(1); } },
        { "a redo record the save lacks dropped",
            [](UndoLesson& l) {
                const boost::shared_ptr<undotest::TestBit> bit = l.Bit("undone", 0);
                bit->download = 9;
                l.Command({ bit });
                // The record is undone before it is dropped, so its change is no longer in the
                // lesson and the saved state does not depend on it.
                l.Manager().Undo();
                l.Manager().PopUndoRedoRecordsForDownload(9);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UndoLesson lesson(2);
        ManagerTestEdits(lesson, 2);
        lesson.Manager().SetCleanMark();
        c.loss(lesson);
        EXPECT_FALSE(lesson.document->IsDirty());
        // Checks that the mark can still be left and reached again. For the checkpoint and the
        // emptied history this means coming back to an empty stack that stands for the save.
        lesson.Command({ lesson.Bit("after", 1) });
        EXPECT_TRUE(lesson.document->IsDirty());
        lesson.Manager().Undo();
        EXPECT_FALSE(lesson.document->IsDirty());
    }
}

// A listener can veto a command while CommandFinishing is being fired. The manager then undoes the
// bits itself, stores nothing and reports the cancel with its reason.
TEST(UndoRedoManagerTest, AReasonSetWhileFinishingRollsTheCommandBack)
{
    UndoLesson lesson(1);
    CUndoRedoManager& manager = lesson.Manager();
    lesson.document->GetNotifier()->CommandFinishing +=
        [&]() { lesson.document->CancelCommand(CMD_CANCEL_REASON(3)); };
    ASSERT_EQ(manager.StartCommand(UNDOREDO_MOVE, kPen, 0, CAtlString()), 5);
    for (const char* tag : { "1", "2", "3" }) {
        // All three bits rename the same page, so the order of the rollback shows in the result.
        // Backwards it ends on "before 1", the name from before the command; forwards it would end
        // on "before 3".
        auto bit = lesson.Bit(
            tag, 0, (std::string("before ") + tag).c_str(), (std::string("after ") + tag).c_str());
        bit->Redo();
        manager.GetUndoRedoRecord(kPen)->AddUndoBit(bit);
    }
    lesson.log.clear();
    lesson.events.clear();
    manager.FinishCommand(5, kPen);
    EXPECT_EQ(lesson.log, (Log { "undo 3", "undo 2", "undo 1" }));
    EXPECT_EQ(lesson.Name(0), "before 1");
    // No thumbnail is invalidated and the manifest stays unmarked, unlike with an empty command,
    // since the lesson is back where it was.
    EXPECT_EQ(lesson.events, (Log { "CommandFinishing", "UndoRedoStateChanged", "CommandCancelled 3" }));
    EXPECT_FALSE(manager.CanUndo());
    EXPECT_EQ(manager.GetStatusCommand(kPen), -1);
    EXPECT_FALSE(lesson.document->IsManifestDirty());
}

TEST(UndoRedoManagerTest, AReasonStoredEarlierRollsNothingBack)
{
    UndoLesson lesson(1);
    CUndoRedoManager& manager = lesson.Manager();
    // The reason is set before the command starts, not while it finishes. It must not carry over
    // to the next command, which is stored and keeps its change.
    lesson.document->CancelCommand(CMD_CANCEL_REASON(3));
    lesson.Command({ lesson.Bit("a", 0, "old", "new") });
    EXPECT_TRUE(lesson.log.empty());
    EXPECT_EQ(lesson.Name(0), "new");
    EXPECT_EQ(manager.GetUndoCount(), 1u);
    EXPECT_TRUE(lesson.document->IsManifestDirty());
}

TEST(UndoRedoManagerTest, OpenCommandsCanBeRenamedRetypedAndDropped)
{
    UndoLesson lesson(1);
    CUndoRedoManager& manager = lesson.Manager();
    // With no command open, both forms of RenameCommand answer false, and ChangeCommand, which has
    // no answer to check, must simply return.
    EXPECT_FALSE(manager.RenameCommand(CAtlString(L"x"), kPen));
    EXPECT_FALSE(manager.RenameCommand(UNDOREDO_MOVE, kPen));
    manager.ChangeCommand(UNDOREDO_MOVE);

    ASSERT_EQ(manager.StartCommand(UNDOREDO_MOVE, kPen, 0, CAtlString()), 5);
    // The two overloads change different things: this one the custom text, the next one the type.
    // Neither overwrites the other, so the finished record has the type rotate and the text
    // "Déplacer".
    EXPECT_TRUE(manager.RenameCommand(CAtlString(L"Déplacer"), kPen));
    EXPECT_TRUE(manager.RenameCommand(UNDOREDO_ROTATE, kPen));
    manager.GetUndoRedoRecord(kPen)->AddUndoBit(lesson.Bit("a", 0));
    manager.FinishCommand(5, kPen);
    EXPECT_EQ(manager.GetUndoType(), UNDOREDO_ROTATE);
    EXPECT_EQ(Text(manager.GetCustomUndoString()), "Déplacer");

    // ChangeCommand acts on the command of no particular pointer.
    ASSERT_EQ(manager.StartCommand(UNDOREDO_MOVE, POINTER_ID(), 0, CAtlString()), 5);
    manager.ChangeCommand(UNDOREDO_GROUP);
    EXPECT_EQ(manager.GetUndoRedoRecord(POINTER_ID())->GetType(), UNDOREDO_GROUP);

    // Dropped: not undone, not recorded, no event.
    auto bit = lesson.Bit("b", 0);
    manager.GetUndoRedoRecord(POINTER_ID())->AddUndoBit(bit);
    lesson.log.clear();
    lesson.events.clear();
    // Drops the open record of one pointer. It is a different call from the document's
    // CancelCommand, which takes a reason.
    manager.CancelCommand(POINTER_ID());
    EXPECT_EQ(manager.GetStatusCommand(POINTER_ID()), -1);
    EXPECT_TRUE(lesson.log.empty());
    EXPECT_TRUE(lesson.events.empty());
    EXPECT_EQ(manager.GetUndoCount(), 1u);
    // The custom text belongs to the record, so it is found on the redo side once the record has
    // moved there.
    manager.Undo();
    EXPECT_EQ(Text(manager.GetCustomRedoString()), "Déplacer");
}

TEST(UndoRedoManagerTest, StackQueriesAndRemovals)
{
    UndoLesson lesson(3);
    CUndoRedoManager& manager = lesson.Manager();
    // Two moves with a rotate between them, each on a page of its own, so that both the type and
    // the page tell which record a query or a removal picked.
    lesson.Command({ lesson.Bit("a", 0) }, POINTER_ID(), UNDOREDO_MOVE);
    lesson.Command({ lesson.Bit("b", 1) }, POINTER_ID(), UNDOREDO_ROTATE);
    lesson.Command({ lesson.Bit("c", 2) }, POINTER_ID(), UNDOREDO_MOVE);
    // The oldest record's pages, not the top's.
    CAtlArray<PAGE_ID> pages;
    manager.GetUndoChangedPages(pages);
    EXPECT_EQ(ManagerTestPages(lesson, pages), (std::vector<std::string> { Text(lesson.pages[0]) }));

    EXPECT_FALSE(manager.DeleteRecentlyUndoCommand(UNDOREDO_DELETE));
    // Both a and c are moves, and just the newest, c, is removed. The rotate is on top afterwards.
    EXPECT_TRUE(manager.DeleteRecentlyUndoCommand(UNDOREDO_MOVE));
    EXPECT_EQ(manager.GetUndoCount(), 2u);
    EXPECT_EQ(manager.GetUndoType(), UNDOREDO_ROTATE);
    // The array is emptied before it is used again, so that the count below covers the pages of
    // this one query.
    pages.RemoveAll();
    manager.GetUndoChangedPages(pages);
    EXPECT_EQ(pages.GetCount(), 1u) << "the older of the two stays";

    manager.Undo();
    pages.RemoveAll();
    manager.GetRedoChangedPages(pages);
    EXPECT_EQ(ManagerTestPages(lesson, pages), (std::vector<std::string> { Text(lesson.pages[1]) }));
}

// The limit applies to each stack separately and drops the oldest records first. With the undo
// stack holding move and rotate and the redo stack holding group, keeping 1 leaves rotate and
// group. A limit above the size, such as 5, drops nothing.
TEST(UndoRedoManagerTest, TrimmingKeepsTheNewestRecordsOfEachStack)
{
    const struct {
        unsigned keep;
        unsigned undoLeft;
        bool redoLeft;
        tagUNDOREDOTYPE undoTop;
    } cases[] = {
        { 0, 0, false, UNDOREDO_NOUNDOREDONAME },
        { 1, 1, true, UNDOREDO_ROTATE },
        { 2, 2, true, UNDOREDO_ROTATE },
        { 5, 2, true, UNDOREDO_ROTATE },
    };
    for (const auto& c : cases) {
        UndoLesson lesson(1);
        CUndoRedoManager& manager = lesson.Manager();
        lesson.Command({ lesson.Bit("a", 0) }, POINTER_ID(), UNDOREDO_MOVE);
        lesson.Command({ lesson.Bit("b", 0) }, POINTER_ID(), UNDOREDO_ROTATE);
        lesson.Command({ lesson.Bit("c", 0) }, POINTER_ID(), UNDOREDO_GROUP);
        manager.Undo();
        manager.EmptyUndoRedoHistory(c.keep);
        EXPECT_EQ(manager.GetUndoCount(), c.undoLeft) << "keep " << c.keep;
        EXPECT_EQ(manager.CanRedo(), c.redoLeft) << "keep " << c.keep;
        EXPECT_EQ(manager.GetUndoType(), c.undoTop) << "keep " << c.keep;
        // Confirms that the record kept is the rotate: undone, it lies on top of the group that
        // was already there to redo.
        if (c.undoLeft == 1) {
            manager.Undo();
            EXPECT_EQ(manager.GetRedoType(), UNDOREDO_ROTATE);
        }
    }
}

// With fewer than four records the check answers true without asking any bit. With four it asks
// them from the oldest on and stops at the first that objects.
TEST(UndoRedoManagerTest, TheSequenceSelfCheckAsksFourRecordsOnly)
{
    UndoLesson lesson(1);
    CUndoRedoManager& manager = lesson.Manager();
    std::vector<boost::shared_ptr<undotest::TestBit>> bits;
    for (int i = 0; i < 3; ++i) {
        bits.push_back(lesson.Bit(std::to_string(i), 0));
        lesson.Command({ bits.back() });
    }
    EXPECT_TRUE(manager.ValidateUndoSequence(0));
    EXPECT_TRUE(lesson.log.empty()) << "three records are not checked";
    bits.push_back(lesson.Bit("3", 0));
    lesson.Command({ bits.back() });
    EXPECT_TRUE(manager.ValidateUndoSequence(0));
    EXPECT_EQ(lesson.log, (Log { "valid 0 0 0 0", "valid 1 0 1 0", "valid 2 0 2 0", "valid 3 0 3 0" }));
    lesson.log.clear();
    // Bit 1 now objects. Validating with 1 asks nobody and still answers true, while with 0 the
    // log ends at bit 1, so bits 2 and 3 are not asked after the failure.
    bits[1]->validAnswer = false;
    EXPECT_TRUE(manager.ValidateUndoSequence(1));
    EXPECT_TRUE(lesson.log.empty());
    EXPECT_FALSE(manager.ValidateUndoSequence(0));
    EXPECT_EQ(lesson.log, (Log { "valid 0 0 0 0", "valid 1 0 1 0" }));
    EXPECT_TRUE(manager.ValidateUndoSuite(0));
}

TEST(UndoRedoManagerTest, ACheckpointGivesBackTheStacksOfBefore)
{
    UndoLesson lesson(1);
    CUndoRedoManager& manager = lesson.Manager();
    // Without a checkpoint both stacks end up empty.
    lesson.Command({ lesson.Bit("a", 0) }, POINTER_ID(), UNDOREDO_MOVE);
    // With no checkpoint to go back to, the call amounts to emptying the history completely.
    manager.EmptyUndoRedoHistoryTillLastCheckpoint();
    EXPECT_FALSE(manager.CanUndo());

    lesson.Command({ lesson.Bit("a", 0) }, POINTER_ID(), UNDOREDO_MOVE);
    lesson.Command({ lesson.Bit("b", 0) }, POINTER_ID(), UNDOREDO_ROTATE);
    manager.Undo();
    // Sets the two stacks aside, move to undo and rotate to redo, and goes on with empty ones. The
    // records c and d made after it are thrown away when the old stacks return.
    manager.SetCheckpoint();
    EXPECT_FALSE(manager.CanUndo());
    EXPECT_FALSE(manager.CanRedo());
    lesson.Command({ lesson.Bit("c", 0) }, POINTER_ID(), UNDOREDO_GROUP);
    lesson.Command({ lesson.Bit("d", 0) }, POINTER_ID(), UNDOREDO_DELETE);
    manager.EmptyUndoRedoHistoryTillLastCheckpoint();
    EXPECT_EQ(manager.GetUndoCount(), 1u);
    EXPECT_EQ(manager.GetUndoType(), UNDOREDO_MOVE);
    EXPECT_EQ(manager.GetRedoType(), UNDOREDO_ROTATE);
    // Moves the single redo record away. That nothing is left to redo shows that the group and
    // delete commands did not end up on the restored stack.
    manager.Redo(false);
    EXPECT_FALSE(manager.CanRedo());
}

// The scope object starts a command when it is built and finishes it when it goes out of scope,
// but just if its own start succeeded. Otherwise a nested scope would close the command of the one
// around it.
TEST(UndoRedoManagerTest, TheScopeFinishesOnlyTheCommandItOpened)
{
    UndoLesson lesson(1);
    CUndoRedoManager& manager = lesson.Manager();
    {
        CAutoUndoCommand outer(lesson.document.get(), UNDOREDO_MOVE, kPen, 0);
        EXPECT_EQ(manager.GetStatusCommand(kPen), 5);
        // Gives the outer command something to store, as it would otherwise be dropped when the
        // scope ends.
        manager.GetUndoRedoRecord(kPen)->AddUndoBit(lesson.Bit("a", 0));
        {
            // The pen already has a command, so this start is refused. When the inner block ends,
            // the outer command must still be open and not yet on the undo stack.
            CAutoUndoCommand inner(lesson.document.get(), UNDOREDO_ROTATE, kPen, 0);
        }
        EXPECT_EQ(manager.GetStatusCommand(kPen), 5) << "the inner scope opened nothing";
        EXPECT_FALSE(manager.CanUndo());
    }
    EXPECT_EQ(manager.GetStatusCommand(kPen), -1);
    EXPECT_EQ(manager.GetUndoType(), UNDOREDO_MOVE);
    {
        // Table flags reach the manager.
        CAutoUndoCommand scope(lesson.document.get(), UNDOREDO_INSERTROW, POINTER_ID(), 1);
        EXPECT_EQ(manager.GetUndoRedoRecord(POINTER_ID())->GetRedoClass(), 1);
    }
    // A scope without a document must be harmless both when it is built and when it is destroyed
    // at the end of the test.
    CAutoUndoCommand none(nullptr, UNDOREDO_MOVE, kPen, 0);
}

} // namespace

namespace {

TEST(UndoRedoManagerTest, TwoLessonsKeepTheirOwnHistories)
{
    UndoLesson first(1);
    UndoLesson second(1);
    first.Command({ first.Bit("a", 0, "first old", "first new") });
    second.Command({ second.Bit("b", 0, "second old", "second new") });
    // Forgets the second lesson's own recording, so that any entry found later could come just
    // from the undo in the first lesson.
    second.events.clear();
    first.Manager().Undo();
    EXPECT_EQ(first.Name(0), "first old");
    EXPECT_EQ(second.Name(0), "second new");
    EXPECT_TRUE(second.events.empty()) << "events reach the lesson's own hub only";
    EXPECT_EQ(second.Manager().GetUndoCount(), 1u);
    EXPECT_TRUE(first.Manager().CanRedo());
    EXPECT_FALSE(second.Manager().CanRedo());
}

} // namespace

namespace {

// A record keeps the selection it started from in two parts: the selection object and the list of
// selected ids. Which ones it takes depends on the StartCommand overload used.
TEST(UndoRedoManagerTest, ACommandKeepsWhatWasSelectedWhenItStarted)
{
    UndoLesson lesson(1);
    CUndoRedoManager& manager = lesson.Manager();
    const boost::shared_ptr<IScrivPageController> page = lesson.Controller(0);
    CComPtr<IAnnotation4Base> box;
    // Attach takes over the reference of the new object without adding one, so the smart pointer
    // releases the box at the end of the test.
    box.Attach(new TestBox());
    // The page hands out the id when the box joins its master list, so this has to come before the
    // box can be put in the foreground or selected.
    const ANNOTATION_ID a = page->AddToMasterList(box, true);
    ASSERT_EQ(page->AddToForeground(a, 0xFFFFFFFFu, nullptr, POINTER_ID()), S_OK);
    page->GetAllUsersPageSelection()->AddSelection(a, SELECTION_ID());

    // The shared selection and what it holds.
    ASSERT_EQ(manager.StartCommand(UNDOREDO_MOVE, kPen, 0, CAtlString()), 5);
    const boost::shared_ptr<CUndoRedoRecord> shared = manager.GetUndoRedoRecord(kPen);
    // The overload with a text takes the selection shared by all users, and the set of ids is read
    // from it.
    EXPECT_EQ(shared->GetInitialSelection(), page->GetAllUsersPageSelection());
    CAtlArray<ANNOTATION_ID> ids;
    shared->GetSelectionSet(ids);
    ASSERT_EQ(ids.GetCount(), 1u);
    EXPECT_EQ(ids[0], a);
    // Frees the pen. A command still open would make the next start answer -1.
    manager.CancelCommand(kPen);

    // The pointer's own selection and the ids given.
    CAtlArray<ANNOTATION_ID> given;
    given.Add(a);
    // This id was not handed out by the page above. The record returns it all the same, so the ids
    // given are stored as they are and not matched against the page or its selection.
    given.Add(77);
    ASSERT_EQ(manager.StartCommand(UNDOREDO_DELETE, given, kPen, 0), 5);
    const boost::shared_ptr<CUndoRedoRecord> own = manager.GetUndoRedoRecord(kPen);
    EXPECT_EQ(own->GetInitialSelection(), page->GetPageSelection(kPen));
    ids.RemoveAll();
    own->GetSelectionSet(ids);
    ASSERT_EQ(ids.GetCount(), 2u);
    EXPECT_EQ(ids[1], 77u);
    // This overload takes no text, so the record has none to show.
    EXPECT_TRUE(own->GetDynamicString().IsEmpty());
}

} // namespace
