// One undoable command: its changes replayed in order, the pages and
// identifiers it reports, the objects it reselects and its split by page.

#include "UndoTestLesson.h"

#include "IScrivPageModel.h"
#include "IScrivPageSelection.h"
#include "TestBox.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace {

using undotest::Log;
using undotest::TestBit;
using undotest::TestLessonWideBit;
using undotest::Text;
using undotest::UndoLesson;

// The null selection means such a record starts with nothing selected before, whatever the
// lesson's pages have selected. Tests about reselection call the constructors directly instead.
CUndoRedoRecord RecordTestRecord(UndoLesson& lesson, tagUNDOREDOTYPE type = UNDOREDO_MOVE)
{
    return CUndoRedoRecord(type, nullptr, lesson.document.get(), CAtlString(L"text"));
}

// Turns page ids into "P0", "P1" and so on, by their index in the lesson, so lists compare against
// readable literals. An id the lesson doesn't know stays in the result as "?", which keeps the
// length right and makes the comparison fail visibly.
std::vector<std::string> RecordTestPageNames(UndoLesson& lesson, const CAtlArray<PAGE_ID>& pages)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        std::string name = "?";
        for (size_t k = 0; k < lesson.pages.size(); ++k) {
            if (lesson.pages[k] == pages[i])
                name = "P" + std::to_string(k);
        }
        names.push_back(name);
    }
    return names;
}

// A test box shown on the page; its id.
ANNOTATION_ID RecordTestPlace(UndoLesson& lesson, size_t page)
{
    CComPtr<IAnnotation4Base> box;
    // Attach takes the raw pointer without adding a reference, unlike assignment, so the new box
    // isn't held once too often.
    box.Attach(new TestBox());
    box->put_RawPosition(10, 20, 50, 40, true);
    const ANNOTATION_ID id = lesson.Controller(page)->AddToMasterList(box, true);
    // An ASSERT can't be used here, because it returns without a value and this function has to
    // return the id.
    EXPECT_EQ(lesson.Controller(page)->AddToForeground(id, 0xFFFFFFFFu, nullptr, POINTER_ID()), S_OK);
    return id;
}

// What the page's shared selection holds, in its order.
std::vector<ANNOTATION_ID> RecordTestSelected(UndoLesson& lesson, size_t page)
{
    CAtlArray<ANNOTATION_ID> ids;
    lesson.Controller(page)->GetAllUsersPageSelection()->GetSelection(ids);
    std::vector<ANNOTATION_ID> selected;
    GetVectorFromAtlArray(ids, selected);
    // Sorting drops the selection's own order, so expected lists must name ids in ascending order.
    // An expectation of { a1, a2 } relies on a1 being the smaller id.
    std::sort(selected.begin(), selected.end());
    return selected;
}

// The result is true if at least one change answers true, but a true answer doesn't end the walk:
// the log must name every change in both directions. A record without changes answers false.
TEST(UndoRedoRecordTest, UndoesNewestFirstAndRedoesOldestFirstAskingEveryChange)
{
    const struct {
        std::vector<bool> answers;
        bool result;
    } cases[] = {
        { { true, true, true }, true },
        { { false, true, false }, true },
        { { false, false, true }, true },
        { { false, false, false }, false },
        { {}, false },
    };
    for (const auto& c : cases) {
        UndoLesson lesson(1);
        CUndoRedoRecord record = RecordTestRecord(lesson);
        std::vector<std::string> undone, redone;
        for (size_t i = 0; i < c.answers.size(); ++i) {
            const std::string tag = std::to_string(i + 1);
            // All changes rename the same page, so the name left at the end tells which one ran
            // last. With three changes, undo must end on "before 1" and redo on "after 3". That
            // holds in the refusing rows too, so a false answer affects the result but not the
            // work done.
            auto bit = lesson.Bit(tag, 0, ("before " + tag).c_str(), ("after " + tag).c_str());
            bit->undoAnswer = bit->redoAnswer = c.answers[i];
            record.AddUndoBit(bit);
            // Inserting at the front builds the reverse order: after three changes the list reads
            // "undo 3", "undo 2", "undo 1", while the redo list grows in the order of adding.
            undone.insert(undone.begin(), "undo " + tag);
            redone.push_back("redo " + tag);
        }
        EXPECT_EQ(record.Undo(), c.result);
        EXPECT_EQ(lesson.log, undone);
        if (!c.answers.empty()) {
            EXPECT_EQ(lesson.Name(0), "before 1") << "the oldest change is undone last";
        }
        // The log is shared by both directions, so the undo entries must go before redo is
        // compared.
        lesson.log.clear();
        EXPECT_EQ(record.Redo(), c.result);
        EXPECT_EQ(lesson.log, redone);
        // Without changes nothing has renamed the page, and the expected text would be a
        // meaningless "after 0".
        if (!c.answers.empty()) {
            EXPECT_EQ(lesson.Name(0), "after " + std::to_string(c.answers.size()));
        }
    }
}

TEST(UndoRedoRecordTest, ChangedPagesHoldEachPageOnceWithTheLatestFirst)
{
    // The rows fit one rule: a new page goes to the end, and a page already listed moves to the
    // front. For { 0, 1, 0 } the list starts as P2, grows to P2 P0 P1, and the second change on
    // page 0 turns it into P0 P2 P1. In { 0 } the new page therefore stands behind the caller's
    // P2.
    const struct {
        std::vector<size_t> bitPages;
        std::vector<std::string> pages;
    } cases[] = {
        { {}, { "P2" } },
        { { 0 }, { "P2", "P0" } },
        { { 0, 1, 0 }, { "P0", "P2", "P1" } },
        { { 0, 1, 1 }, { "P1", "P2", "P0" } },
        { { 0, 1, 2 }, { "P2", "P0", "P1" } },
    };
    for (const auto& c : cases) {
        UndoLesson lesson(3);
        CUndoRedoRecord record = RecordTestRecord(lesson);
        for (size_t page : c.bitPages)
            record.AddUndoBit(lesson.Bit("b", page));
        // The caller's list is added to, not replaced.
        CAtlArray<PAGE_ID> pages;
        // The caller's entry takes part in the duplicate check as well: in the row { 0, 1, 2 } the
        // change on page 2 adds no second P2.
        pages.Add(lesson.pages[2]);
        record.GetChangedPages(pages);
        EXPECT_EQ(RecordTestPageNames(lesson, pages), c.pages);
    }
}

TEST(UndoRedoRecordTest, MultiPageChangesAreThoseNotTiedToOnePage)
{
    UndoLesson lesson(1);
    // Two changes on the same page don't count as multi-page, while a single lesson-wide one among
    // page changes is enough. A null entry counts as well, so both AddUndoBit and HasMultiPageBits
    // have to cope with a null pointer.
    const struct {
        const char* what;
        std::vector<boost::shared_ptr<CUndoBit>> bits;
        bool multiPage;
    } cases[] = {
        { "no change", {}, false },
        { "page changes", { lesson.Bit("a", 0), lesson.Bit("b", 0) }, false },
        { "a lesson-wide change", { lesson.Bit("a", 0), boost::make_shared<TestLessonWideBit>() }, true },
        { "a null change", { nullptr }, true },
    };
    for (const auto& c : cases) {
        CUndoRedoRecord record = RecordTestRecord(lesson);
        for (const auto& bit : c.bits)
            record.AddUndoBit(bit);
        EXPECT_EQ(record.HasMultiPageBits(), c.multiPage) << c.what;
    }
}

// Changes are matched by pointer, not by content, and one call takes out one entry even if the
// same change was added twice.
TEST(UndoRedoRecordTest, RemovesTheChangeItselfAndNothingElse)
{
    UndoLesson lesson(1);
    CUndoRedoRecord record = RecordTestRecord(lesson);
    const auto first = lesson.Bit("1", 0, "x", "y");
    const auto second = lesson.Bit("2", 0, "x", "y");
    record.AddUndoBit(first);
    record.AddUndoBit(second);
    record.AddUndoBit(first);
    // An equal change that is not in the record.
    record.RemoveUndoBit(lesson.Bit("2", 0, "x", "y"));
    record.RemoveUndoBit(nullptr);
    // Neither the lookalike nor the null pointer may have taken an entry, so all three are still
    // there.
    EXPECT_EQ(record.GetUndoBitCount(), 3u);
    record.RemoveUndoBit(first);
    // Undo serves to read the record's content in reverse. The entries were 1, 2, 1; without the
    // first they are 2, 1, which logs "undo 1" then "undo 2". Removing the last one instead would
    // log "undo 2" then "undo 1", and removing both just "undo 2".
    record.Undo();
    EXPECT_EQ(lesson.log, (Log { "undo 1", "undo 2" })) << "only the first of two entries goes";
}

TEST(UndoRedoRecordTest, IdentifierSetsAreTheUnionOfTheChanges)
{
    UndoLesson lesson(2);
    CUndoRedoRecord record = RecordTestRecord(lesson);
    const auto first = lesson.Bit("1", 0, "", "", { 1, 2 });
    const auto second = lesson.Bit("2", 1, "", "", { 2, 3 });
    const auto again = lesson.Bit("3", 1, "", "", { 1, 2 });
    // This change names a page but no object ids, which is what leaves it out of the map further
    // down.
    const auto none = lesson.Bit("4", 1);
    for (const auto& bit : { first, second, again, none })
        record.AddUndoBit(bit);

    // The 9 is there beforehand to show that GetMetadata adds to the caller's set instead of
    // replacing it.
    std::set<unsigned> ids = { 9 };
    record.GetMetadata(ids);
    EXPECT_EQ(ids, (std::set<unsigned> { 1, 2, 3, 9 }));
    std::set<CAtlString> guids;
    record.GetMetadata(guids);
    EXPECT_EQ(guids, (std::set<CAtlString> { lesson.Model(0)->GetXmlId(), lesson.Model(1)->GetXmlId() }));
    // Guards the comparison above: two empty identifiers would collapse into one entry on both
    // sides and still compare equal.
    EXPECT_FALSE(lesson.Model(0)->GetXmlId().IsEmpty());
    std::set<CAtlString> groups;
    record.GetGroupMetadata(groups);
    std::set<unsigned> groupObjects;
    record.GetGroupAnnIds(groupObjects);
    EXPECT_TRUE(groups.empty());
    EXPECT_TRUE(groupObjects.empty());

    // The first change naming a set keeps it; changes naming none are left out.
    std::map<std::set<unsigned>, boost::shared_ptr<CUndoBit>> bits;
    record.GetMetadata(bits);
    // Four changes give two keys: first and again both name { 1, 2 }, second names { 2, 3 }, and
    // none names nothing. The test stops here on a wrong size because operator[] below would
    // insert a missing key with a null change.
    ASSERT_EQ(bits.size(), 2u);
    EXPECT_EQ(bits[(std::set<unsigned> { 1, 2 })], first);
    EXPECT_EQ(bits[(std::set<unsigned> { 2, 3 })], second);
}

// The two queries walk the record differently. A sequence check ends at the first change that
// refuses, while the download query asks all changes even after one has said yes.
TEST(UndoRedoRecordTest, SequenceChecksStopAtTheFirstRefusalAndDownloadsAskEveryChange)
{
    UndoLesson lesson(1);
    CUndoRedoRecord record = RecordTestRecord(lesson);
    EXPECT_TRUE(record.ValidateUndoSequence(0, 2)) << "a record without changes";
    const auto first = lesson.Bit("1", 0);
    const auto second = lesson.Bit("2", 0);
    const auto third = lesson.Bit("3", 0);
    for (const auto& bit : { first, second, third })
        record.AddUndoBit(bit);
    EXPECT_TRUE(record.ValidateUndoSequence(0, 2));
    // Each entry holds the change's tag, the two numbers handed to the record and the change's
    // position, counted from 0 in the order of adding.
    EXPECT_EQ(lesson.log, (Log { "valid 1 0 2 0", "valid 2 0 2 1", "valid 3 0 2 2" }));
    lesson.log.clear();
    second->validAnswer = false;
    // The second change refuses, so "valid 3" must be absent from the log.
    EXPECT_FALSE(record.ValidateUndoSequence(1, 3));
    EXPECT_EQ(lesson.log, (Log { "valid 1 1 3 0", "valid 2 1 3 1" }));

    lesson.log.clear();
    first->download = 7;
    // The download belongs to the oldest change, yet the two after it are still asked.
    EXPECT_TRUE(record.IsDownloadInRecord(7));
    EXPECT_EQ(lesson.log, (Log { "download 1", "download 2", "download 3" }));
    EXPECT_FALSE(record.IsDownloadInRecord(8));
}

TEST(UndoRedoRecordTest, ConstructionAndAccessors)
{
    UndoLesson lesson(1);
    CAtlArray<ANNOTATION_ID> ids;
    ids.Add(4);
    // Without a selection there is nothing selected before, whatever ids
    // the caller names.
    CUndoRedoRecord fromIds(UNDOREDO_DELETE, nullptr, lesson.document.get(), ids);
    CAtlArray<ANNOTATION_ID> selected;
    fromIds.GetSelectionSet(selected);
    EXPECT_TRUE(selected.IsEmpty());
    EXPECT_TRUE(fromIds.GetDynamicString().IsEmpty());
    EXPECT_EQ(fromIds.GetSequence(), 0);
    EXPECT_EQ(fromIds.GetRedoClass(), 0);
    EXPECT_FALSE(fromIds.GetInitialSelection());
    EXPECT_FALSE(fromIds.GetFinalSelection());

    CUndoRedoRecord record = RecordTestRecord(lesson, UNDOREDO_MOVE);
    EXPECT_EQ(Text(record.GetDynamicString()), "text");
    EXPECT_TRUE(record.GetCustomUndoRedoString().IsEmpty());
    record.SetCustomUndoRedoString(CAtlString(L"Verschieben"));
    EXPECT_EQ(Text(record.GetCustomUndoRedoString()), "Verschieben");
    // SetRecordType and ChangeCommand both have to show up in GetType.
    record.SetRecordType(UNDOREDO_ROTATE);
    EXPECT_EQ(record.GetType(), UNDOREDO_ROTATE);
    record.ChangeCommand(UNDOREDO_RESIZE);
    EXPECT_EQ(record.GetType(), UNDOREDO_RESIZE);
    // Unlike the constructor, SetSelectionSet stores the ids even though this record has no
    // selection.
    record.SetSelectionSet(ids);
    record.GetSelectionSet(selected);
    ASSERT_EQ(selected.GetCount(), 1u);
    EXPECT_EQ(selected[0], 4u);
    record.Finish(nullptr);
    EXPECT_FALSE(record.GetFinalSelection());
}

// With several pages, the pages are visited in the given order and each takes the ids it holds out
// of those still unplaced. The walk ends when none are left, and a visited page without a hit
// still gets an empty entry. With a single page nothing is looked up.
TEST(UndoRedoRecordTest, MapsSelectedObjectsToThePagesHoldingThem)
{
    UndoLesson lesson(3);
    const ANNOTATION_ID a = RecordTestPlace(lesson, 0);
    const ANNOTATION_ID b = RecordTestPlace(lesson, 1);
    const ANNOTATION_ID gone = 4000;
    using Map = std::map<boost::shared_ptr<IScrivPageController>, std::vector<ANNOTATION_ID>>;
    // The unknown id can't be placed, so with this list the walk runs through all pages and page 2
    // gets its empty entry. With the list below, pages 0 and 1 place both ids and page 2 gets no
    // entry at all.
    const std::vector<ANNOTATION_ID> all = { a, gone, b };
    const std::vector<ANNOTATION_ID> found = { a, b };
    // In the row "a page twice" the first visit to page 0 places a, leaving gone and b. The second
    // visit finds nothing left to take and overwrites the entry with an empty list, so a is
    // missing from the map.
    const struct {
        const char* what;
        std::vector<ANNOTATION_ID> ids;
        std::vector<size_t> pages;
        Map map;
    } cases[] = {
        { "no page", all, {}, {} },
        // One page takes every id, also one no page holds.
        { "one page", all, { 1 }, { { lesson.Controller(1), { a, gone, b } } } },
        { "two pages", all, { 1, 0 }, { { lesson.Controller(1), { b } }, { lesson.Controller(0), { a } } } },
        { "an id no page holds", all, { 0, 1, 2 },
            { { lesson.Controller(0), { a } }, { lesson.Controller(1), { b } },
                { lesson.Controller(2), {} } } },
        // The walk ends once every id has found its page.
        { "done early", found, { 0, 1, 2 },
            { { lesson.Controller(0), { a } }, { lesson.Controller(1), { b } } } },
        { "a page holding none", found, { 2, 0, 1 },
            { { lesson.Controller(2), {} }, { lesson.Controller(0), { a } },
                { lesson.Controller(1), { b } } } },
        // A page named twice keeps what its last visit found.
        { "a page twice", all, { 0, 0, 1 },
            { { lesson.Controller(0), {} }, { lesson.Controller(1), { b } } } },
    };
    for (const auto& c : cases) {
        CUndoRedoRecord record = RecordTestRecord(lesson);
        CAtlArray<ANNOTATION_ID> ids;
        for (ANNOTATION_ID id : c.ids)
            ids.Add(id);
        CAtlArray<PAGE_ID> pages;
        for (size_t page : c.pages)
            pages.Add(lesson.pages[page]);
        Map map;
        record.MapPagesWithAnnotationsOnIt(ids, pages, map);
        EXPECT_EQ(map, c.map) << c.what;
    }
}

// Changes are divided by the page they name, and a change naming no page stays with the page's
// record. For "mixed", changes 0 and 2 stay and 1 goes elsewhere, so undoing the first record logs
// "undo 2", "undo 0".
TEST(UndoRedoRecordTest, SplitsChangesAndSelectedObjectsByPage)
{
    UndoLesson lesson(2);
    const ANNOTATION_ID a = RecordTestPlace(lesson, 0);
    const ANNOTATION_ID b = RecordTestPlace(lesson, 1);
    // The selected ids are split too, but not evenly: the page's record gets a even when it has no
    // changes, while the other record gets its ids only in the rows where it has a change. The
    // unknown id 4000 counts as elsewhere, and the ids keep their order.
    const struct {
        const char* what;
        std::vector<size_t> bitPages; // 9: a change naming no page
        std::vector<std::string> onPageBits;
        std::vector<std::string> elsewhereBits;
        std::vector<ANNOTATION_ID> onPageIds;
        std::vector<ANNOTATION_ID> elsewhereIds;
    } cases[] = {
        { "all on the page", { 0, 0 }, { "undo 1", "undo 0" }, {}, { a }, {} },
        { "mixed", { 0, 1, 9 }, { "undo 2", "undo 0" }, { "undo 1" }, { a }, { 4000, b } },
        { "all elsewhere", { 1 }, {}, { "undo 0" }, { a }, { 4000, b } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CUndoRedoRecord record = RecordTestRecord(lesson);
        for (size_t i = 0; i < c.bitPages.size(); ++i) {
            if (c.bitPages[i] == 9) {
                // A change without a controller names no page.
                record.AddUndoBit(boost::make_shared<TestBit>(lesson.log, std::to_string(i), nullptr,
                    CAtlArray<ANNOTATION_ID>(), nullptr, CAtlString(), CAtlString()));
            } else {
                record.AddUndoBit(lesson.Bit(std::to_string(i), c.bitPages[i]));
            }
        }
        CAtlArray<ANNOTATION_ID> selected;
        // The cast is needed because a braced list in a range-for must have elements of one type.
        for (ANNOTATION_ID id : { a, ANNOTATION_ID(4000), b })
            selected.Add(id);
        record.SetSelectionSet(selected);

        // The caller creates both target records, with the type and initial selection of the
        // source; the split only fills them.
        auto onPage = boost::make_shared<CUndoRedoRecord>(
            record.GetType(), record.GetInitialSelection(), lesson.document.get(), CAtlString());
        auto elsewhere = boost::make_shared<CUndoRedoRecord>(
            record.GetType(), record.GetInitialSelection(), lesson.document.get(), CAtlString());
        record.SplitUndoRecordForPage(lesson.pages[0], onPage, elsewhere);

        // Undoing a part is how the test reads which changes it received, so the log is emptied
        // before each one.
        lesson.log.clear();
        onPage->Undo();
        EXPECT_EQ(lesson.log, c.onPageBits);
        lesson.log.clear();
        elsewhere->Undo();
        EXPECT_EQ(lesson.log, c.elsewhereBits);
        CAtlArray<ANNOTATION_ID> ids;
        onPage->GetSelectionSet(ids);
        std::vector<ANNOTATION_ID> got;
        GetVectorFromAtlArray(ids, got);
        EXPECT_EQ(got, c.onPageIds);
        // The same array is passed again without clearing. In the first row it still holds a while
        // an empty result is expected, so GetSelectionSet must replace the content.
        elsewhere->GetSelectionSet(ids);
        got.clear();
        GetVectorFromAtlArray(ids, got);
        EXPECT_EQ(got, c.elsewhereIds);
        EXPECT_FALSE(onPage->GetFinalSelection());
    }
}

// Undo restores the selection on the pages its changes name. The ids are given as a, b, a to mix
// the pages, so they must be sorted out by page first.
TEST(UndoRedoRecordTest, UndoReselectsWhatWasSelectedOnThePagesHoldingIt)
{
    using Ids = std::vector<ANNOTATION_ID>;
    UndoLesson lesson(2);
    const ANNOTATION_ID a1 = RecordTestPlace(lesson, 0);
    const ANNOTATION_ID a2 = RecordTestPlace(lesson, 0);
    const ANNOTATION_ID b = RecordTestPlace(lesson, 1);
    const ANNOTATION_ID gone = 4000;
    const struct {
        const char* what;
        bool selection; // the record knows the selection before
        Ids before;
        std::vector<size_t> bitPages;
        Ids onP0;
        Ids onP1;
    } cases[] = {
        { "two pages", true, { a1, b, a2 }, { 0, 1 }, { a1, a2 }, { b } },
        // Handed to the one page as they are; the page takes what it holds.
        { "one page", true, { a1, gone }, { 0 }, { a1 }, {} },
        { "no selection", false, { a1, b }, { 0, 1 }, {}, {} },
        { "nothing selected", true, {}, { 0, 1 }, {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The lesson is shared by all rows, so what the previous undo selected has to be cleared.
        // It also leaves the live selection empty when the record is built, so the ids restored
        // can only come from the list passed in.
        for (size_t page : { 0, 1 })
            lesson.Controller(page)->GetAllUsersPageSelection()->UnselectAll(false);
        CAtlArray<ANNOTATION_ID> before;
        for (ANNOTATION_ID id : c.before)
            before.Add(id);
        CUndoRedoRecord record(UNDOREDO_MOVE,
            c.selection ? lesson.Controller(0)->GetAllUsersPageSelection() : nullptr, lesson.document.get(),
            before);
        for (size_t page : c.bitPages)
            record.AddUndoBit(lesson.Bit("b", page));
        EXPECT_TRUE(record.Undo());
        EXPECT_EQ(RecordTestSelected(lesson, 0), c.onP0);
        EXPECT_EQ(RecordTestSelected(lesson, 1), c.onP1);
        // One selection set per page, as the user made it.
        if (c.onP0.size() == 2) {
            EXPECT_EQ(lesson.Controller(0)->GetPageSelection(a1), lesson.Controller(0)->GetPageSelection(a2));
        }
    }
}

TEST(UndoRedoRecordTest, RedoSelectsWhatWasSelectedAfterTheCommand)
{
    UndoLesson lesson(2);
    const ANNOTATION_ID a = RecordTestPlace(lesson, 0);
    const ANNOTATION_ID b = RecordTestPlace(lesson, 1);
    const boost::shared_ptr<IScrivPageSelection> p0 = lesson.Controller(0)->GetAllUsersPageSelection();
    const boost::shared_ptr<IScrivPageSelection> p1 = lesson.Controller(1)->GetAllUsersPageSelection();
    // The object must be selected before the record is built, because this constructor gets no id
    // list and has to take the ids from the selection itself.
    p0->AddSelection(a, SELECTION_ID());
    CUndoRedoRecord record(UNDOREDO_MOVE, p0, lesson.document.get(), CAtlString());
    record.AddUndoBit(lesson.Bit("0", 0));
    record.AddUndoBit(lesson.Bit("1", 1));
    // The command moved the selection from a to b.
    p0->UnselectAll(false);
    p1->AddSelection(b, SELECTION_ID());
    // Finish has to run after the command has changed the selection and before that selection
    // changes again, as it fixes what redo brings back.
    record.Finish(p1);
    EXPECT_EQ(record.GetFinalSelection(), p1);

    // Clearing page 1 shows that the record keeps the ids and not just the selection object, which
    // is empty by the time redo needs them.
    p1->UnselectAll(false);
    record.Undo();
    EXPECT_EQ(RecordTestSelected(lesson, 0), (std::vector<ANNOTATION_ID> { a }));
    EXPECT_TRUE(record.Redo());
    // Redo must also clear what undo selected on page 0, not merely add b on page 1.
    EXPECT_TRUE(RecordTestSelected(lesson, 0).empty());
    EXPECT_EQ(RecordTestSelected(lesson, 1), (std::vector<ANNOTATION_ID> { b }));
}

TEST(UndoBitTest, ConstructorsFillTheIdentifierSets)
{
    UndoLesson lesson(1);
    const boost::shared_ptr<IScrivPageController> controller = lesson.Controller(0);
    const CAtlString guid = controller->GetXmlId();
    CAtlArray<ANNOTATION_ID> ids;
    ids.Add(3);
    ids.Add(5);
    // Supplies just Undo and Redo and inherits the constructors, so the sets and answers checked
    // below are those of CUndoBit itself.
    struct Bit : CUndoBit {
        using CUndoBit::CUndoBit;
        bool Undo() override { return true; }
        bool Redo() override { return true; }
    };
    // A controller contributes its page's identifier and an id or array contributes object ids,
    // independently of each other. A null controller is skipped and its id still counts: the set
    // is { 7 } with no page identifier.
    const struct {
        const char* what;
        boost::shared_ptr<CUndoBit> bit;
        std::set<CAtlString> guids;
        std::set<unsigned> ids;
    } cases[] = {
        { "nothing", boost::make_shared<Bit>(), {}, {} },
        { "an id", boost::make_shared<Bit>(ANNOTATION_ID(7)), {}, { 7 } },
        { "ids", boost::make_shared<Bit>(ids), {}, { 3, 5 } },
        { "a controller", boost::make_shared<Bit>(controller), { guid }, {} },
        { "a null controller",
            boost::make_shared<Bit>(boost::shared_ptr<IScrivPageController>(), ANNOTATION_ID(7)), {}, { 7 } },
        { "a controller and an id", boost::make_shared<Bit>(controller, ANNOTATION_ID(7)), { guid }, { 7 } },
        { "a controller and two ids", boost::make_shared<Bit>(controller, ANNOTATION_ID(7), ANNOTATION_ID(8)),
            { guid }, { 7, 8 } },
        { "a controller and ids", boost::make_shared<Bit>(controller, ids), { guid }, { 3, 5 } },
    };
    for (const auto& c : cases) {
        std::set<CAtlString> guids, groups;
        std::set<unsigned> objects, groupObjects;
        c.bit->GetPageGuids(guids);
        c.bit->GetAnnIds(objects);
        c.bit->GetGroupIds(groups);
        c.bit->GetGroupAnnIds(groupObjects);
        EXPECT_EQ(guids, c.guids) << c.what;
        EXPECT_EQ(objects, c.ids) << c.what;
        // No constructor fills the group sets, not even those given several ids.
        EXPECT_TRUE(groups.empty() && groupObjects.empty()) << c.what;
        CAtlArray<PAGE_ID> pages;
        c.bit->GetChangedPages(pages);
        // Even a change built with a controller reports no changed page by default, so a derived
        // change that touches one has to report it itself. The other defaults are to accept a
        // sequence and to know no download.
        EXPECT_TRUE(pages.IsEmpty()) << c.what;
        EXPECT_TRUE(c.bit->ValidateUndoSequence(0, 0, 0));
        EXPECT_FALSE(c.bit->IsDownloadInBit(-1));
    }
}

} // namespace
