// Pruning of the undo history: which records go when objects, pages,
// groups, downloads and themes go, over stacks of records holding real
// changes of a lesson's pages.

#include "AnnotationFactory.h"
#include "CAnnotationAddedBit.h"
#include "CAnnotationManipulator.h"
#include "CAnnotationMovedBit.h"
#include "CAnnotationsOrderedBit.h"
#include "CQuestionUtilities.h"
#include "CScrivPageController.h"
#include "CScrivletThemeApplied.h"
#include "CScrivletThemeDeleted.h"
#include "CStringAProp.h"
#include "CUndoBackgroundAddedBit.h"
#include "CWidgetActionAddedBit.h"
#include "IGroupListController.h"
#include "IGroupListModel.h"
#include "IGroupModel.h"
#include "RecordingDownloadHelper.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "UndoTestLesson.h"
#include "pagelistcontroller.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using undotest::Text;
using undotest::UndoLesson;

using Stack = CUndoRedoManager::RecordStack;
using Names = std::vector<std::string>;

// A lesson of three pages; pages 0 and 1 make the group "first".
class UndoPruningTest : public ::testing::Test {
protected:
    // Pages 0 and 1 go into the group and page 2 does not, so the group prunings can be told apart
    // by page. The page prunings take the pages' XML ids, which are kept in the order of
    // lesson.pages: guids[0] belongs to lesson.pages[0].
    void SetUp() override
    {
        group = lesson.document->GetGroupListController()->AddGroup(CAtlString(L"first"), 0);
        const boost::shared_ptr<IGroupModel> model = lesson.document->GetGroupListModel()->GetGroup(group);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // group that has no model.
        ASSERT_TRUE(model);
        model->AddPage(lesson.pages[0], 0);
        model->AddPage(lesson.pages[1], 1);
        for (size_t page = 0; page < 3; ++page)
            guids.push_back(lesson.Model(page)->GetXmlId());
    }

    // Registers the object on the page and then shows it, in that order because AddToForeground
    // takes the id that AddToMasterList gives. Without an object a new TestBox is placed. The id
    // is what the records name later.
    ANNOTATION_ID Place(size_t page, IAnnotation4Base* object = nullptr)
    {
        CComPtr<IAnnotation4Base> owned = object;
        // Attach takes over the new box's first reference without adding one. An object handed in
        // is assigned instead, which adds a reference, so the caller keeps its own.
        if (!owned)
            owned.Attach(new TestBox());
        const boost::shared_ptr<IScrivPageController> controller = lesson.Controller(page);
        const ANNOTATION_ID id = controller->AddToMasterList(owned, true);
        // An EXPECT, since the fatal ASSERT macros cannot be used in a method that returns a
        // value.
        EXPECT_EQ(S_OK, controller->AddToForeground(id, 0xFFFFFFFFu, nullptr, POINTER_ID()));
        return id;
    }

    // A change of an object on a page.
    boost::shared_ptr<CUndoBit> Moved(size_t page, ANNOTATION_ID id)
    {
        // Nothing is moved here: the bit just claims a move of the object on that page, which is
        // enough for a pruning to look at. The page and the object's id are given separately, so a
        // record may name a page the object is not on.
        return boost::make_shared<CAnnotationMovedBit>(
            lesson.Controller(page), id, RectF(), RectF(0, 0, 1, 1));
    }
    // A change of a page in a group: not tied to a single page.
    boost::shared_ptr<CUndoBit> InGroup(size_t page, const tagGROUPID& in)
    {
        const auto pages
            = boost::dynamic_pointer_cast<CPageListController>(lesson.document->GetPageListController());
        return boost::make_shared<undotest::TestPageBit>(pages, lesson.pages.at(page), in);
    }
    // Builds a record outside the manager, so that a test can put it on a stack of its own. The
    // name is stored as the custom string, from which NamesOf later tells which records are left.
    // The type matters to the prunings that spare or pick records by type.
    boost::shared_ptr<CUndoRedoRecord> Record(
        const char* name, std::vector<boost::shared_ptr<CUndoBit>> bits, tagUNDOREDOTYPE type = UNDOREDO_MOVE)
    {
        auto record = boost::make_shared<CUndoRedoRecord>(type, nullptr, lesson.document.get(), CAtlString());
        record->SetCustomUndoRedoString(CAtlString(QString::fromUtf8(name).toStdWString().c_str()));
        for (const auto& bit : bits)
            record->AddUndoBit(bit);
        return record;
    }
    // Index 0 is the record added first, so expected lists read in the order of the Add calls,
    // oldest first.
    static Names NamesOf(const Stack& stack)
    {
        Names names;
        for (size_t i = 0; i < stack.GetCount(); ++i)
            names.push_back(Text(stack[i]->GetCustomUndoRedoString()));
        return names;
    }
    // A finished command holding the bits, on the undo stack.
    void Command(const char* name, std::vector<boost::shared_ptr<CUndoBit>> bits)
    {
        // Start, bits, name and finish all use the same default pointer, since the open record is
        // looked up by pointer. A start that does not answer 5 ends this method alone; the calling
        // test goes on.
        CUndoRedoManager& manager = lesson.Manager();
        const int status = manager.StartCommand(UNDOREDO_MOVE, POINTER_ID(), 0, CAtlString());
        ASSERT_EQ(5, status);
        for (const auto& bit : bits)
            manager.GetUndoRedoRecord(POINTER_ID())->AddUndoBit(bit);
        manager.RenameCommand(CAtlString(QString::fromUtf8(name).toStdWString().c_str()), POINTER_ID());
        manager.FinishCommand(status, POINTER_ID());
    }
    // The custom strings of the redo stack, top first: read by moving the
    // records over and undoing them back.
    Names RedoNames()
    {
        // Redoes until nothing is left, noting each name before its record moves, then undoes
        // exactly as many. With two records waiting it makes two redos and two undos, and both
        // stacks end as they began, so a test may call it repeatedly.
        CUndoRedoManager& manager = lesson.Manager();
        Names redo;
        while (manager.CanRedo()) {
            redo.push_back(Text(manager.GetCustomRedoString()));
            manager.Redo(false);
        }
        for (size_t i = 0; i < redo.size(); ++i)
            manager.Undo();
        return redo;
    }

    UndoLesson lesson { 3 };
    tagGROUPID group;
    std::vector<CAtlString> guids;
};

// A list to hand to the pruning.
template <class T> struct PruningList : CAtlArray<T> {
    // The element type is deduced from the braces, and it picks the pruning: object ids, page XML
    // ids and group ids each lead to a different overload of EmptyUndoRedoQueue.
    PruningList(std::initializer_list<T> items)
    {
        // The this-> is needed because Add comes from a base that depends on T, where a plain name
        // would not be looked up.
        for (const T& item : items)
            this->Add(item);
    }
};

TEST_F(UndoPruningTest, EachPruningRemovesOnlyTheRecordsItConcerns)
{
    // The manager is used for its pruning methods alone: each row hands it a free stack, not the
    // lesson's own. The objects are placed for real because pruning by page also asks where an
    // object is now.
    CUndoRedoManager& manager = lesson.Manager();
    const ANNOTATION_ID seven = Place(0), nine = Place(0), onSecond = Place(1), onThird = Place(2);

    struct Row {
        const char* name;
        std::function<void(Stack&)> fill;
        std::function<void(Stack&)> prune;
        // Names expected to be left after the pruning, oldest first.
        Names left;
    };
    const CAtlString missingGuid(L"{no such page}");
    const Row rows[] = {
        { "no ids", [&](Stack& s) { s.Add(Record("a", { Moved(0, seven) })); },
            [&](Stack& s) { manager.EmptyUndoRedoQueue(s, CAtlArray<ANNOTATION_ID>()); }, { "a" } },
        { "the id -1", [&](Stack& s) { s.Add(Record("a", { Moved(0, seven) })); },
            [&](Stack& s) { manager.EmptyUndoRedoQueue(s, PruningList({ ANNOTATION_ID(-1) })); }, { "a" } },
        { "ids",
            [&](Stack& s) {
                // Pruned by seven and onThird, the stack loses "seven" and also "both", where
                // seven is named by the second of two bits. No record names onThird, which changes
                // nothing.
                s.Add(Record("seven", { Moved(0, seven) }));
                s.Add(Record("nine", { Moved(0, nine) }));
                s.Add(Record("both", { Moved(0, nine), Moved(0, seven) }));
                s.Add(Record("second", { Moved(1, onSecond) }));
            },
            [&](Stack& s) {
                manager.EmptyUndoRedoQueue(s, PruningList({ seven, onThird }));
            },
            { "nine", "second" } },
        { "kept types",
            [&](Stack& s) {
                // Both records name seven; the second stays because its type is in the list of
                // kept types.
                s.Add(Record("moved", { Moved(0, seven) }));
                s.Add(Record("grouped", { Moved(0, seven) }, UNDOREDO_GROUP));
            },
            [&](Stack& s) { manager.EmptyUndoRedoQueue(s, PruningList({ seven }), { UNDOREDO_GROUP }); },
            { "grouped" } },
        { "page, keeping multi-page records",
            [&](Stack& s) {
                s.Add(Record("page", { Moved(0, seven) }));
                // This record also moves nine on the pruned page, yet it stays: its group change
                // makes it a record of more than one page, and the last argument true spares
                // those. With false, in the next row, the same record goes.
                s.Add(Record("group", { InGroup(0, group), Moved(0, nine) }));
                s.Add(Record("other", { Moved(2, onThird) }));
            },
            [&](Stack& s) { manager.EmptyUndoRedoQueue(s, PruningList({ guids[0] }), true); },
            { "group", "other" } },
        { "page, not keeping them",
            [&](Stack& s) {
                s.Add(Record("page", { Moved(0, seven) }));
                s.Add(Record("group", { InGroup(0, group), Moved(0, nine) }));
                s.Add(Record("other", { Moved(2, onThird) }));
            },
            [&](Stack& s) { manager.EmptyUndoRedoQueue(s, PruningList({ guids[0] }), false); }, { "other" } },
        // Recorded on the third page; the object is on the first one now.
        { "an object now on the page",
            [&](Stack& s) {
                s.Add(Record("moved over", { Moved(2, seven) }));
                // Neither the page this record names nor the page its object is on is the pruned
                // one, so it stays.
                s.Add(Record("stayed", { Moved(2, onThird) }));
            },
            [&](Stack& s) { manager.EmptyUndoRedoQueue(s, PruningList({ guids[0] }), false); },
            { "stayed" } },
        { "unknown page", [&](Stack& s) { s.Add(Record("a", { Moved(0, seven) })); },
            [&](Stack& s) { manager.EmptyUndoRedoQueue(s, PruningList({ missingGuid }), false); }, { "a" } },
        // The nested purge takes records on both sides of the group record;
        // the second group record must still be examined.
        { "group deletion",
            [&](Stack& s) {
                // The group holds pages 0 and 1, so "before" and "after" go as changes of its
                // pages, and the two group records go for naming the group. "third" stays,
                // although the group records touch the same page 2.
                s.Add(Record("before", { Moved(0, seven) }));
                s.Add(Record("group", { InGroup(2, group) }));
                s.Add(Record("after", { Moved(1, onSecond) }));
                s.Add(Record("group again", { InGroup(2, group) }));
                s.Add(Record("third", { Moved(2, onThird) }));
            },
            [&](Stack& s) { manager.EmptyUndoRedoQueue(s, PruningList({ group })); }, { "third" } },
        { "missing group",
            [&](Stack& s) {
                // No group has this id, so there are no pages to prune by. The record goes because
                // its bit names the id, and the plain page change stays.
                s.Add(Record("gone", { InGroup(2, tagGROUPID(L"gone")) }));
                s.Add(Record("page", { Moved(0, seven) }));
            },
            [&](Stack& s) { manager.EmptyUndoRedoQueue(s, PruningList({ tagGROUPID(L"gone") })); },
            { "page" } },
        { "no group touched", [&](Stack& s) { s.Add(Record("page", { Moved(0, seven) })); },
            [&](Stack& s) { manager.EmptyUndoRedoQueue(s, PruningList({ group })); }, { "page" } },
        { "bits of one object",
            [&](Stack& s) {
                // Two of the three bits name seven, so one bit is left and the record stays. The
                // next record holds nothing but a bit of seven and goes altogether.
                s.Add(Record("seven and nine", { Moved(0, seven), Moved(0, nine), Moved(0, seven) }));
                s.Add(Record("seven", { Moved(0, seven) }));
                s.Add(Record("seven and the page",
                    { Moved(0, seven),
                        boost::make_shared<CUndoBackgroundAddedBit>(
                            lesson.Controller(0), nullptr, nullptr) }));
            },
            [&](Stack& s) {
                manager.RefreshUndoRedoQueueFromAnnotationIdRecords(s, seven);
                // Checked inside the pruning step because the loop below compares names alone. The
                // fatal check leaves this lambda, and the loop still compares the names
                // afterwards.
                ASSERT_EQ(2u, s.GetCount());
                EXPECT_EQ(1u, s[0]->GetUndoBitCount());
                std::set<unsigned> ids;
                // The ids named by the remaining bits prove that it was the right bit that stayed:
                // nine's, not one of seven's.
                s[0]->GetMetadata(ids);
                EXPECT_EQ(std::set<unsigned> { nine }, ids);
                // A change that names no object stays.
                EXPECT_EQ(1u, s[1]->GetUndoBitCount());
            },
            { "seven and nine", "seven and the page" } },
        { "bits of the id -1", [&](Stack& s) { s.Add(Record("a", { Moved(0, seven) })); },
            [&](Stack& s) { manager.RefreshUndoRedoQueueFromAnnotationIdRecords(s, ANNOTATION_ID(-1)); },
            { "a" } },
        { "theme records that do not match",
            [&](Stack& s) {
                // The type alone does not make a match: these records hold no bit that applied a
                // theme, so both stay.
                s.Add(Record("theme", { Moved(0, seven) }, UNDOREDO_THEMEAPPLIED));
                s.Add(Record("theme again", { Moved(0, seven) }, UNDOREDO_THEMEAPPLIED));
            },
            [&](Stack& s) { manager.RemoveThemeRecordsets(s, tagTHEMEID()); }, { "theme", "theme again" } },
        // Only a theme-applied record that applied the theme goes, the
        // oldest one; the id is matched in any case.
        { "records of a theme",
            [&](Stack& s) {
                const auto applied = [&](const wchar_t* id) {
                    CUndoRedoThemeInfo info;
                    info.m_theme = CAtlString(id);
                    return boost::make_shared<CScrivletThemeApplied>(lesson.document.get(), info);
                };
                CUndoRedoThemeInfo removed;
                removed.m_theme = CAtlString(L"theme1");
                s.Add(Record("other theme", { applied(L"theme2") }, UNDOREDO_THEMEAPPLIED));
                // This bit names theme1 too, but as deleted rather than applied, so its record
                // stays.
                s.Add(Record("removal",
                    { boost::make_shared<CScrivletThemeDeleted>(lesson.document.get(), removed) },
                    UNDOREDO_THEMEAPPLIED));
                s.Add(Record("not a theme command", { applied(L"theme1") }, UNDOREDO_MOVE));
                // The one that goes: the right type, with the matching bit found behind another
                // bit. "theme again" matches as well but stays, since one call takes a single
                // record.
                s.Add(Record("theme", { Moved(0, seven), applied(L"theme1") }, UNDOREDO_THEMEAPPLIED));
                s.Add(Record("theme again", { applied(L"theme1") }, UNDOREDO_THEMEAPPLIED));
            },
            [&](Stack& s) { manager.RemoveThemeRecordsets(s, CAtlString(L"THEME1")); },
            { "other theme", "removal", "not a theme command", "theme again" } },
        { "empty stack", [&](Stack&) {},
            [&](Stack& s) {
                // Each pruning must cope with a stack that holds nothing, and none may add to it.
                manager.EmptyUndoRedoQueue(s, PruningList({ seven }));
                manager.EmptyUndoRedoQueue(s, PruningList({ guids[0] }), false);
                manager.EmptyUndoRedoQueue(s, PruningList({ group }));
                manager.EmptyGroupRedoQueue(s, seven);
                manager.RefreshUndoRedoQueueFromAnnotationIdRecords(s, seven);
                manager.RemoveThemeRecordsets(s, tagTHEMEID());
            },
            {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new stack for each row, so what one row leaves behind cannot reach the next.
        Stack stack;
        row.fill(stack);
        row.prune(stack);
        EXPECT_EQ(row.left, NamesOf(stack));
    }
}

// Objects tied by grouping: a grouping command's records name the group
// object it made, and a change of any member reaches the others.
TEST_F(UndoPruningTest, GroupRelationsReachEveryObjectTiedByGrouping)
{
    CUndoRedoManager& manager = lesson.Manager();
    const boost::shared_ptr<IScrivPageController> controller = lesson.Controller(0);
    const ANNOTATION_ID a = Place(0), b = Place(0), c = Place(0);
    // The order of the page's objects before the grouping. In the list after it the group object
    // stands in the place of a and b, and the ordering bit is built from the two lists and the
    // members.
    PruningList<ANNOTATION_ID> before { a, b, c };
    PruningList<ANNOTATION_ID> members { a, b };
    CAtlArray<ANNOTATION_ID> notGrouped;
    ASSERT_GE(controller->DoGroup(members, notGrouped, POINTER_ID()), 0);
    ANNOTATION_ID grouped = ANNOTATION_ID(-1);
    // The test does not take the group object's id from DoGroup but looks for the collection among
    // the shown objects. If none is found the id stays -1, which the check below catches.
    for (unsigned i = 0; i < lesson.Model(0)->GetForegroundAnnotationCount(); ++i) {
        const CComPtr<IAnnotation4Base> shown = lesson.Model(0)->GetForegroundAnnotationByIndex(i);
        if (CAnnotationManipulator::IsCollectionAnnotation(shown))
            grouped = GetAnnotationIDForAnn(shown);
    }
    ASSERT_NE(ANNOTATION_ID(-1), grouped);
    PruningList<ANNOTATION_ID> after { grouped, c };
    const auto grouping = boost::make_shared<CAnnotationsOrderedBit>(
        lesson.document.get(), controller, before, after, PruningList({ a, b }), UNDOREDO_GROUP);

    Stack stack;
    stack.Add(Record("grouping", { grouping }, UNDOREDO_GROUP));
    stack.Add(Record("b", { Moved(0, b) }));
    stack.Add(Record("c", { Moved(0, c) }));
    stack.Add(Record("group object", { Moved(0, grouped) }));

    struct Row {
        const char* name;
        ANNOTATION_ID id;
        std::set<unsigned> related;
    };
    // The sets hold group objects, not fellow members: from a the answer is the group object
    // alone, and b is not in it. For c, which was never grouped, the set stays empty.
    const Row rows[] = {
        { "a member", a, { grouped } },
        { "the group object", grouped, { grouped } },
        { "an object outside", c, {} },
        { "no object", ANNOTATION_ID(-1), {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::set<unsigned> related;
        manager.FindRelatedGroupAnnoationsFor(stack, row.id, related);
        EXPECT_EQ(row.related, related);
    }
    // Only grouping commands name group objects.
    std::set<unsigned> direct;
    // The same bit in a record of another type must yield nothing. The type is put back right
    // after, because the prunings below need the record to count as a grouping.
    stack[0]->SetRecordType(UNDOREDO_MOVE);
    manager.FindDirectGroupAnnotationsFor(stack, a, direct);
    EXPECT_TRUE(direct.empty());
    stack[0]->SetRecordType(UNDOREDO_GROUP);

    // A second stack of the same records, so that pruning by c leaves the first one whole for the
    // pruning by a.
    Stack copy;
    copy.Append(stack);
    manager.EmptyGroupRedoQueue(copy, c);
    EXPECT_EQ((Names { "grouping", "b", "group object" }), NamesOf(copy));
    // No move record names a, yet three records go: "grouping" made its group, "b" moves a fellow
    // member and "group object" moves the group itself. Only the outsider's record is left.
    manager.EmptyGroupRedoQueue(stack, a);
    EXPECT_EQ((Names { "c" }), NamesOf(stack));
}

TEST_F(UndoPruningTest, InterfaceOperationsPruneTheLessonsOwnStacks)
{
    CUndoRedoManager& manager = lesson.Manager();
    const ANNOTATION_ID seven = Place(0), nine = Place(0), onThird = Place(2);
    Command("third", { Moved(2, onThird) });
    Command("seven", { Moved(0, seven) });
    Command("seven and nine", { Moved(0, seven), Moved(0, nine) });
    Command("first page", { Moved(0, nine) });
    // After two undos the undo stack holds "third" and "seven", and the redo stack has "seven and
    // nine" on top of "first page".
    manager.Undo();
    manager.Undo();

    manager.RefreshUndoRedoStackFromAnnotationIdRecords(seven);
    // "seven" lost its one bit and went with it. "seven and nine" keeps its bit of nine and so
    // stays on the redo stack, which shows that both stacks were refreshed.
    EXPECT_EQ(1u, manager.GetUndoCount());
    EXPECT_EQ("third", Text(manager.GetCustomUndoString()));
    EXPECT_EQ((Names { "seven and nine", "first page" }), RedoNames());

    // The redo stack only; unknown pages change nothing.
    manager.EmptyRedoQueueForPage(PAGE_ID(L"missing.svg"));
    EXPECT_EQ(2u, RedoNames().size());
    // This page exists, but its one record, "third", is on the undo stack, which this call must
    // leave alone.
    manager.EmptyRedoQueueForPage(lesson.pages[2]);
    EXPECT_EQ(2u, RedoNames().size());
    manager.EmptyRedoQueueForPage(lesson.pages[0]);
    EXPECT_FALSE(manager.CanRedo());
    EXPECT_EQ(1u, manager.GetUndoCount());

    // No record here applied a theme or brought in a download, so neither call may take the one
    // that is left.
    manager.RemoveAppliedThemeRecordFromUndoRedoQueue(tagTHEMEID());
    manager.PopUndoRedoRecordsForDownload(-1);
    EXPECT_EQ(1u, manager.GetUndoCount());
}

const long kPruningDownload = 20402;

TEST_F(UndoPruningTest, RecordsOfADownloadLeaveBothStacks)
{
    CUndoRedoManager& manager = lesson.Manager();
    // Declared before the placeholder, which is given its address, and therefore destroyed after
    // it.
    mosaiq::test::RecordingDownloadHelper helper;
    CComPtr<IAnnotation4Base> placeholder;
    placeholder.Attach(new TestBox());
    CAnnotationManipulator::InitializeDownloadProperties(placeholder, kPruningDownload, &helper, true);
    const ANNOTATION_ID download = Place(0, placeholder);
    const ANNOTATION_ID plain = Place(0);
    const auto added = [&](ANNOTATION_ID id) {
        return boost::make_shared<CAnnotationAddedBit>(lesson.document.get(), lesson.Controller(0), id, 0);
    };
    Command("download", { added(download) });
    Command("plain", { added(plain) });
    Command("both", { Moved(0, plain), added(download) });
    // Moves "both" to the redo stack, so that the pruning has a record of the download to find on
    // either stack.
    manager.Undo();

    manager.PopUndoRedoRecordsForDownload(kPruningDownload + 1);
    EXPECT_EQ(2u, manager.GetUndoCount());
    EXPECT_TRUE(manager.CanRedo());
    // "download" leaves the undo stack and "both" the redo stack, although "both" also moves the
    // plain object. A single bit of the download is enough to take the whole record.
    manager.PopUndoRedoRecordsForDownload(kPruningDownload);
    EXPECT_EQ(1u, manager.GetUndoCount());
    EXPECT_EQ("plain", Text(manager.GetCustomUndoString()));
    EXPECT_FALSE(manager.CanRedo());

    while (CAnnotationManipulator::GetDownloadRefCount(placeholder) > 0)
        CAnnotationManipulator::DecrementDownloadRefCount(placeholder);
    CAnnotationManipulator::ClearDownloadProperties(placeholder);
}

TEST_F(UndoPruningTest, ChoicesOfYesNoAndTrueFalseQuestions)
{
    // Must come before the first question or choice is made, because CreateAnnotationObject makes
    // the types registered with it.
    RegisterTextTableQuestionAnnotations();
    CUndoRedoManager& manager = lesson.Manager();
    const auto question = [](const char* style) {
        return CQuestionUtilities::CreateQuestionAnnotation(
            L"1.", 60, L"Is it?", 600, "choice", style, "1", "1", "", "", L"", nullptr, nullptr);
    };
    // A choice carries its label in a small XML record put as property 76. Below, label 1 is the
    // yes or true choice and label 2 the no or false one.
    const auto choice = [](int label) {
        CComPtr<IAnnotation4Base> made = CreateAnnotationObject(ANNOTATION_QUESTIONCHOICE, nullptr);
        const std::string record = "<choicetext label='" + std::to_string(label) + "'/>";
        made->PutProperty(CStringAProp(PROPERTYID(76), CAtlStringA(record.c_str())));
        return made;
    };
    // True or false on the first page, multiple choice on the second, yes
    // or no on the third.
    ASSERT_TRUE(question("true/false"));
    Place(0, question("true/false"));
    const ANNOTATION_ID yes = Place(0, choice(1)), no = Place(0, choice(2));
    const ANNOTATION_ID box = Place(0);
    Place(1, question("upper-alpha"));
    const ANNOTATION_ID optionA = Place(1, choice(1));
    // A second choice beside optionA, so that an empty answer for it shows the question's style
    // being heeded and not just a lack of other choices.
    Place(1, choice(2));
    Place(2, question("yes/no"));
    const ANNOTATION_ID yes2 = Place(2, choice(1)), no2 = Place(2, choice(2));

    struct Row {
        const char* name;
        size_t page;
        ANNOTATION_ID id;
        bool excludeSelf;
        std::vector<ANNOTATION_ID> expected;
    };
    const Row rows[] = {
        { "true/false, the other only", 0, yes, true, { no } },
        { "true/false, both", 0, no, false, { yes, no } },
        { "no choice", 0, box, true, {} },
        { "no object", 0, ANNOTATION_ID(-1), true, {} },
        { "multiple choice", 1, optionA, true, {} },
        { "yes/no", 2, no2, true, { yes2 } },
        { "a choice of another page", 2, yes, true, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CAtlArray<ANNOTATION_ID> out;
        manager.GetYnTfChoices(lesson.pages[row.page], row.id, out, row.excludeSelf);
        // The order counts too: asked for both, the answer is yes before no, even when no is the
        // object asked about.
        EXPECT_EQ(row.expected, std::vector<ANNOTATION_ID>(out.GetData(), out.GetData() + out.GetCount()));
    }
    CAtlArray<ANNOTATION_ID> out;
    manager.GetYnTfChoices(PAGE_ID(L"missing.svg"), yes, out, true);
    EXPECT_TRUE(out.IsEmpty());
}

} // namespace
