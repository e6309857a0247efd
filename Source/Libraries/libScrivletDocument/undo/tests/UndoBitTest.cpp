// The recorded changes of page objects, replayed through a real lesson's
// page controllers: each built as the change's handler builds it.

#include "AnnotationFactory.h"
#include "CActiveAnnotationGeneric.h"
#include "CAnnotation3DRotateBit.h"
#include "CAnnotationAddedBit.h"
#include "CAnnotationDeletedBit.h"
#include "CAnnotationManipulator.h"
#include "CAnnotationMovedBit.h"
#include "CAnnotationReplacedBit.h"
#include "CAnnotationRotatedBit.h"
#include "CAnnotationRotationPointMovedBit.h"
#include "CAnnotationsErasedBit.h"
#include "CAnnotationsOrderedBit.h"
#include "CLongProp.h"
#include "CPanelVariableChanged.h"
#include "CPropertyChangedBit.h"
#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CResponseQuestionPropertyChanged.h"
#include "CScrivPageController.h"
#include "CStringAProp.h"
#include "CTableAnnotationReplacedBit.h"
#include "CUndoBackgroundAddedBit.h"
#include "CUndoCellColor.h"
#include "CUndoCellLayout.h"
#include "CWidgetActionAddedBit.h"
#include "CoAnnotationTable.h"
#include "IAnnotation4ActiveContent.h"
#include "IAnnotation4Table.h"
#include "IFlashPanel.h"
#include "IGroupListController.h"
#include "IScrivPageSelection.h"
#include "MoveMultiplePageRecord.h"
#include "PageDeleteRecord.h"
#include "RecordingDownloadHelper.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "UndoTestLesson.h"
#include "UndoTestModel3D.h"
#include "pagelistcontroller.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

using undotest::Text;
using undotest::UndoLesson;

using Controller = boost::shared_ptr<IScrivPageController>;
using Ids = std::vector<ANNOTATION_ID>;

// An id list to hand to the bits.
struct BitTestArray : CAtlArray<ANNOTATION_ID> {
    // An ATL array cannot be copied, so the list is filled in place, id by id. The order is kept
    // because several callers pass a page's z-order, where position in the list carries meaning.
    BitTestArray(const Ids& ids)
    {
        for (ANNOTATION_ID id : ids)
            Add(id);
    }
    // The type has no default constructor, so even empty braces come here and give an array
    // without elements. The erased bits below use that form to say that the eraser left no
    // fragment.
    BitTestArray(std::initializer_list<ANNOTATION_ID> ids)
        : BitTestArray(Ids(ids))
    {
    }
};

// What rebuilds one erased object.
struct BitTestErased : CAtlArray<tagErasedAnnotationInfo> {
    // Sets the id and the rectangle and leaves the other fields as the record's own default makes
    // them. The rectangle is left, top, width and height, so RectF(10, 10, 20, 50) describes a
    // strip 20 wide and 50 high.
    BitTestErased(ANNOTATION_ID id, RectF position)
    {
        tagErasedAnnotationInfo info;
        info.id = id;
        info.position = position;
        Add(info);
    }
};

// Copies the ids out so that gtest can compare and print them as a vector. An empty array gives an
// empty vector, since the begin and end pointers are then equal.
Ids BitTestIds(const CAtlArray<ANNOTATION_ID>& array)
{
    return Ids(array.GetData(), array.GetData() + array.GetCount());
}

// A box that replays steps of its own, logging each payload.
class BitTestActiveBox : public TestBox, public IAnnotation4ActiveContent {
public:
    // Adds the active-content interface to what a plain box offers. The cast matters because the
    // class has two bases, and the caller must receive the pointer to the right one.
    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        if (iid == UUID_IAnnotation4ActiveContent) {
            *object = static_cast<IAnnotation4ActiveContent*>(this);
            // COM hands out interface pointers already counted, so the reference is taken here for
            // the caller to release.
            AddRef();
            return S_OK;
        }
        return TestBox::QueryInterface(iid, object);
    }
    // Both bases declare the reference counting, so both are sent to the box's one counter. With
    // two counters, a release through one interface could destroy the object while the other was
    // still in use.
    ULONG AddRef() override { return TestBox::AddRef(); }
    ULONG Release() override { return TestBox::Release(); }
    void RegisterAppRequest(IRedrawAdvise*) override { }
    // The payload has to hold exactly a std::string. The cast throws for any other type, a string
    // literal included, which is why the tests wrap their payloads as
    // boost::any(std::string("step")).
    void PerformUndo(boost::any state) override
    {
        log.push_back("undo " + boost::any_cast<std::string>(state));
    }
    void PerformRedo(boost::any state) override
    {
        log.push_back("redo " + boost::any_cast<std::string>(state));
    }

    // Entries in the order the calls came, such as "undo step" and then "redo step", so that a
    // test can check direction, payload and sequence in one comparison.
    std::vector<std::string> log;
};

// A panel that keeps its variables.
class BitTestPanel : public IFlashPanel {
public:
    HRESULT QueryInterface(const _GUID&, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++m_references; }
    // Counts down without ever deleting, because the panel lives on the test's stack. The count
    // starts at 1 for that stack object, and the smart pointers that borrow the panel add and
    // remove their own references on top.
    ULONG Release() override { return --m_references; }
    void RegisterFlashPanelCallback(IFlashPanelCallback*) override { }
    void SetPanelVariable(const CAtlString& name, const CAtlString& value) override
    {
        variables[Text(name)] = value;
    }
    // Indexing the map creates an empty entry for a name that was not set, so an unknown variable
    // reads as an empty string.
    CAtlString GetPanelVariable(const CAtlString& name) override { return variables[Text(name)]; }
    CAtlString GetPanelType() override { return CAtlString(); }
    CAtlString GetPanelState() override { return CAtlString(); }

    std::map<std::string, CAtlString> variables;

private:
    ULONG m_references = 1;
};

// A lesson of two pages; objects go on the first.
class UndoBitReplayTest : public ::testing::Test {
protected:
    // Binds the fixture to page 0. The controller is used to change the page, and the model is
    // read to see what the page really holds, so that a check does not rest on what a bit reports
    // about itself.
    void SetUp() override
    {
        controller = lesson.Controller(0);
        model = lesson.Model(0);
    }

    // Puts an object on page 0 and returns its id. Without an argument it makes a plain box. It
    // registers the object in the master list first, because the foreground is given an id and not
    // a pointer.
    ANNOTATION_ID Place(IAnnotation4Base* object = nullptr)
    {
        CComPtr<IAnnotation4Base> owned = object;
        if (!owned) {
            // Attach takes over the reference that the new object starts with. A plain assignment
            // would add a second one and leak the box.
            owned.Attach(new TestBox());
            // The four numbers are edges, not a size: left 10, top 10, right 60 and bottom 60 make
            // a box that reads back as 10 10 50 50.
            owned->put_RawPosition(10, 10, 60, 60, true);
        }
        // An object passed in by the caller keeps the caller's own reference as well, so the test
        // can go on reading it after this function has returned.
        const ANNOTATION_ID id = controller->AddToMasterList(owned, true);
        // The largest index puts the object at the end of the foreground, so objects placed one
        // after the other stack in that order. EXPECT is used because ASSERT returns without a
        // value and would not compile in a function that returns an id.
        EXPECT_EQ(S_OK, controller->AddToForeground(id, 0xFFFFFFFFu, nullptr, POINTER_ID()));
        return id;
    }
    // Reads the ids from the model in index order, lowest first. The tests compare this whole
    // list, so an object left over from an earlier step makes them fail as surely as a missing
    // one.
    Ids Foreground()
    {
        Ids ids;
        for (unsigned i = 0; i < model->GetForegroundAnnotationCount(); ++i)
            ids.push_back(GetAnnotationIDForAnn(model->GetForegroundAnnotationByIndex(i)));
        return ids;
    }
    // Whether any selection of the page holds the object.
    bool Selected(ANNOTATION_ID id)
    {
        // An object can be held in two places: the selection shared by all users, and the
        // selection that the controller finds for this id. Both must be asked, or an object could
        // look unselected while one of them still holds it.
        return controller->GetAllUsersPageSelection()->IsSelected(id)
            || controller->GetPageSelection(id)->IsSelected(id);
    }
    // Looks up the set by one of its members and returns all the ids in it. Two objects belong to
    // the same set when this gives the same list for both.
    Ids SelectionOf(ANNOTATION_ID id)
    {
        CAtlArray<ANNOTATION_ID> ids;
        controller->GetPageSelection(id)->GetSelection(ids);
        return BitTestIds(ids);
    }

    // Before the lesson: its models go while their engine is there.
    undotest::Model3DEngine engine;
    UndoLesson lesson { 2 };
    // Declared after the lesson, so this reference is dropped first when the fixture is destroyed,
    // since members go in reverse order.
    Controller controller;
    CScrivPageModel* model = nullptr;
};

// Turns the bit both ways twice; the page reads `before` after each undo
// and `after` after each redo.
void BitTestReplay(CUndoBit& bit, const std::function<std::string()>& read, const std::string& before,
    const std::string& after)
{
    // Redo comes first because constructing a bit does not apply its change, so the page may still
    // be in any state here. After this call it is known to show the later value, which the loop
    // then relies on. A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(bit.Redo());
    EXPECT_EQ(after, read());
    // Two turns show that a bit does not use itself up. With the opening redo, one replay makes
    // five calls: redo, undo, redo, undo, redo. Tests that count notifications depend on that
    // number.
    for (int turn = 0; turn < 2; ++turn) {
        EXPECT_TRUE(bit.Undo());
        EXPECT_EQ(before, read()) << "turn " << turn;
        EXPECT_TRUE(bit.Redo());
        EXPECT_EQ(after, read()) << "turn " << turn;
    }
}

// Gives left, top, width and height as whole numbers, cutting off any fraction, so that rectangles
// can be compared as text. A box with edges 10, 10, 60, 60 gives "10 10 50 50".
std::string BitTestRect(IAnnotation4Base* object)
{
    RectF r;
    object->get_RawPosition(&r);
    return std::to_string(int(r.X)) + " " + std::to_string(int(r.Y)) + " " + std::to_string(int(r.Width))
        + " " + std::to_string(int(r.Height));
}

// Runs one table of unrelated bits through the same replay. Each row knows how to build its bit
// and how to read the value the bit changes, and the reading goes to the object, the model, the
// panel or the notifier and never to the bit.
TEST_F(UndoBitReplayTest, SimpleBitsPutTheValueBeforeOnUndoAndAfterOnRedo)
{
    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox());
    box->put_RawPosition(10, 10, 60, 60, true);
    const ANNOTATION_ID id = Place(box);
    CComPtr<IAnnotation4Base> shape = engine.Make(*lesson.document, "1,0,0,0,1,0,0,0,1");
    const ANNOTATION_ID modelId = Place(shape);
    // These two boxes are never put on the page as objects. They serve as the two backgrounds that
    // the background row swaps, and they are told apart by pointer.
    CComPtr<IAnnotation4Base> first;
    first.Attach(new TestBox());
    CComPtr<IAnnotation4Base> second;
    second.Attach(new TestBox());
    BitTestPanel panel;
    std::vector<std::string> widget;
    // The widget row has no value on the page to read, so the messages sent through the notifier
    // are collected and the last one is taken as the state.
    lesson.document->GetNotifier()->WidgetActionUndone += [&](const CAtlString& text, int number) {
        widget.push_back("undone " + Text(text) + " " + std::to_string(number));
    };
    lesson.document->GetNotifier()->WidgetActionRedone += [&](const CAtlString& text, int number) {
        widget.push_back("redone " + Text(text) + " " + std::to_string(number));
    };
    PointF centre(35, 35);

    struct Row {
        const char* name;
        // A function and not a finished bit, so that the bit is built when its row runs and the
        // arguments it was given can be changed or deleted before the first replay.
        std::function<boost::shared_ptr<CUndoBit>()> make;
        std::function<std::string()> read;
        std::string before;
        std::string after;
    };
    const Row rows[] = {
        { "moved",
            [&] {
                // Here the rectangles are given with width and height. The redo moves the box to
                // 20 30 with size 40 by 10, and the undo returns it to 10 10 with size 50 by 50.
                return boost::make_shared<CAnnotationMovedBit>(
                    controller, id, RectF(10, 10, 50, 50), RectF(20, 30, 40, 10));
            },
            [&] { return BitTestRect(box); }, "10 10 50 50", "20 30 40 10" },
        { "rotated",
            [&] {
                auto bit = boost::make_shared<CAnnotationRotatedBit>(
                    controller, id, 0.f, 90.f, POINTER_ID(2), &centre);
                // The bit keeps its own copy of the centre.
                centre = PointF(500, 500);
                // By now the variable whose address was passed holds 500, 500, so a bit that kept
                // the pointer would see the wrong centre when it is replayed.
                return bit;
            },
            [&] { return std::to_string(int(box->get_Rotation())); }, "0", "90" },
        { "rotation point",
            [&] {
                return boost::make_shared<CAnnotationRotationPointMovedBit>(
                    lesson.document.get(), controller, id, PointF(1, 2), PointF(7, 8));
            },
            [&] {
                const PointF p = box->GetAnnotationRotationPoint();
                return std::to_string(int(p.X)) + " " + std::to_string(int(p.Y));
            },
            "1 2", "7 8" },
        { "3-D orientation",
            [&] {
                // Neither orientation is the one the model was made with. That does no harm, as
                // the replay begins with a redo and the starting orientation is not compared.
                return boost::make_shared<CAnnotation3DRotateBit>(controller, modelId,
                    CAtlStringA("0,1,0,-1,0,0,0,0,1"), CAtlStringA("0,0,1,0,1,0,-1,0,0"));
            },
            [&] { return undotest::Model3DEngine::Orientation(shape); }, "0,1,0,-1,0,0,0,0,1",
            "0,0,1,0,1,0,-1,0,0" },
        { "property",
            [&] {
                // The caller's records die with the event.
                auto* before = new CLongProp(PROPERTYID(4), 16);
                auto* after = new CLongProp(PROPERTYID(4), 128);
                auto bit
                    = boost::make_shared<CPropertyChangedBit>(controller, id, before, after, POINTER_ID(3));
                // Both records are gone before the first replay, so the bit must have taken copies
                // of the values and not of the pointers.
                delete before;
                delete after;
                return bit;
            },
            [&] {
                // Starts at -1 so that a property the box does not know shows up as a wrong value
                // and cannot pass for 16 or 128.
                CLongProp value(PROPERTYID(4), -1);
                box->GetProperty(&value);
                return std::to_string(value.m_Value);
            },
            "16", "128" },
        { "background",
            [&] { return boost::make_shared<CUndoBackgroundAddedBit>(controller, first, second); },
            [&] {
                // Compares the page's background by identity. "other" covers a missing background
                // as well as an unexpected one, so the failure message tells it from a mix-up of
                // the two boxes.
                const CComPtr<IAnnotation4Base> shown = model->GetProtectedRepeatingPattern();
                return std::string(shown == first ? "first" : shown == second ? "second" : "other");
            },
            "first", "second" },
        { "panel variable",
            [&] {
                // The constructor gets a counted pointer to a panel on the stack. This works
                // because the panel's Release never deletes, and because the bit is destroyed in
                // its loop round, before the panel.
                CComPtr<IFlashPanel> counted = &panel;
                return boost::make_shared<CPanelVariableChanged>(
                    counted, CAtlString(L"score"), CAtlString(L"1"), CAtlString(L"4"));
            },
            [&] { return Text(panel.GetPanelVariable(CAtlString(L"score"))); }, "1", "4" },
        { "widget action",
            [&] {
                return boost::make_shared<CWidgetActionAddedBit>(
                    lesson.document.get(), lesson.pages[0], id, CAtlString(L"flip"), 3);
            },
            [&] { return widget.empty() ? std::string() : widget.back(); }, "undone flip 3",
            "redone flip 3" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The bit lives for one round. Rows that share the box or the model start from whatever
        // the row before them left, which the opening redo of the replay makes harmless.
        const boost::shared_ptr<CUndoBit> bit = row.make();
        BitTestReplay(*bit, row.read, row.before, row.after);
    }
}

// A model turned through the page controller, or turned back to its start
// through a selection, inside a command: undo turns it back to where it
// stood, redo to where the turn left it.
TEST_F(UndoBitReplayTest, AModelsTurnIsUndoneToWhereItStood)
{
    CComPtr<IAnnotation4Base> shape = engine.Make(*lesson.document, "0,1,0,-1,0,0,0,0,1");
    const ANNOTATION_ID id = Place(shape);
    // Wraps an edit in one undoable command. The status returned by the start is passed back to
    // the finish, so the pair must stay together. If the command does not open as expected, the
    // ASSERT leaves the lambda and the edit is not run.
    const auto command = [&](const std::function<void()>& edit) {
        CUndoRedoManager& manager = lesson.Manager();
        const int status = manager.StartCommand(UNDOREDO_3DROTATE, POINTER_ID(), 0, CAtlString());
        ASSERT_EQ(5, status);
        edit();
        manager.FinishCommand(status, POINTER_ID());
    };
    // The first of two separate commands. The model goes from its made orientation to the turned
    // one here, and then to the reset one in the second command, so three distinct orientations
    // tell every step of the history apart.
    command([&] { EXPECT_EQ(S_OK, controller->Put3DRotation(id, "0,0,1,0,1,0,-1,0,0")); });
    EXPECT_EQ("0,0,1,0,1,0,-1,0,0", undotest::Model3DEngine::Orientation(shape));
    const boost::shared_ptr<IScrivPageSelection> selection = controller->GetAllUsersPageSelection();
    // The reset acts on what the selection holds, so the model has to be selected before the
    // command runs.
    selection->AddSelection(id, SELECTION_ID());
    command([&] { selection->DoAnn3DResetRotation(); });
    EXPECT_EQ("1,0,0,0,1,0,0,0,1", undotest::Model3DEngine::Orientation(shape));
    // Commands come back in reverse: the first undo takes back the reset and the second the turn,
    // and the redos run the other way. The second round checks that the first left the history and
    // the model as it found them.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        lesson.Manager().Undo();
        EXPECT_EQ("0,0,1,0,1,0,-1,0,0", undotest::Model3DEngine::Orientation(shape)) << "reset undone";
        lesson.Manager().Undo();
        EXPECT_EQ("0,1,0,-1,0,0,0,0,1", undotest::Model3DEngine::Orientation(shape)) << "turn undone";
        lesson.Manager().Redo();
        EXPECT_EQ("0,0,1,0,1,0,-1,0,0", undotest::Model3DEngine::Orientation(shape)) << "turn redone";
        lesson.Manager().Redo();
        EXPECT_EQ("1,0,0,0,1,0,0,0,1", undotest::Model3DEngine::Orientation(shape)) << "reset redone";
    }
}

// The table bits, each on a table of two by two cells. (The table object
// keeps no fill colours of its own, so the colour bit has no row here.)
TEST_F(UndoBitReplayTest, TableBitsPutTheCellsBack)
{
    RegisterTextTableQuestionAnnotations();
    // Two rows by two columns. A failed creation stops the test here, because everything below
    // works on this table.
    CComPtr<IAnnotation4Base> tableObject = CoAnnotationTable::CreateSizedInstance(nullptr, 2, 2);
    ASSERT_TRUE(tableObject);
    const ANNOTATION_ID table = Place(tableObject);
    // A second interface on the same table object. It reads and edits the cells directly, while
    // the bits are given the table's id and go through the controller.
    CComPtr<IAnnotation4Table> face = CAnnotationManipulator::MakeTable(tableObject);
    ASSERT_TRUE(face);
    CComPtr<IAnnotation4Base> firstContent;
    firstContent.Attach(new TestBox());
    CComPtr<IAnnotation4Base> secondContent;
    secondContent.Attach(new TestBox());
    // The contents are registered but not placed in the foreground. They need ids so that a cell
    // can be filled by id, but they are shown by the table and not as objects of the page.
    const ANNOTATION_ID first = controller->AddToMasterList(firstContent, true);
    const ANNOTATION_ID second = controller->AddToMasterList(secondContent, true);
    // What a cell holds: the id of its content, -1 for none. The table
    // lends its content without a reference.
    const auto content = [&](int cell) {
        // Starts as null so that an empty cell, or a call that sets no pointer, reads as -1.
        // Because the pointer is borrowed, it must not be put into an attaching smart pointer,
        // which would release it once too often.
        IAnnotation4Base* held = nullptr;
        face->GetCellContent(cell, &held);
        return held ? std::to_string(int(GetAnnotationIDForAnn(held))) : std::string("-1");
    };
    // Fills cell 1 with the first content before the bits are built, so that the content row
    // replaces something real.
    ASSERT_EQ(S_OK, controller->ReplaceTableContent(table, first, 1, true, POINTER_ID()));
    CComPtr<IUnknown> layoutBefore;
    // The snapshot is returned with a reference, which Attach takes over. It must be taken before
    // the row is inserted, as it is the state that the layout bit restores on undo.
    layoutBefore.Attach(face->GetTableSnapshot());
    const std::string cellsBefore = std::to_string(face->GetCellCount());
    CAtlArray<int> firstCell;
    firstCell.Add(0);
    // Makes the real edit that separates the two snapshots. The table stays in the larger layout,
    // so the content row runs on that layout and the layout row starts from it.
    ASSERT_EQ(S_OK, face->InsertRow(firstCell));
    CComPtr<IUnknown> layoutAfter;
    layoutAfter.Attach(face->GetTableSnapshot());
    const std::string cellsAfter = std::to_string(face->GetCellCount());
    // The layout row recognises a layout by its number of cells. If both counts were equal, its
    // replay would pass without having restored anything.
    ASSERT_NE(cellsBefore, cellsAfter);

    struct Row {
        const char* name;
        boost::shared_ptr<CUndoBit> bit;
        std::function<std::string()> read;
        std::string before;
        std::string after;
    };
    const Row rows[] = {
        { "content",
            boost::make_shared<CTableAnnotationReplacedBit>(controller, 1, false, first, second, table),
            [&] { return content(1); }, std::to_string(int(first)), std::to_string(int(second)) },
        { "layout", boost::make_shared<CUndoCellLayout>(controller, table, layoutBefore, layoutAfter),
            [&] { return std::to_string(face->GetCellCount()); }, cellsBefore, cellsAfter },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The bits are built with the table here, and not row by row, since both snapshots and
        // both contents exist by now.
        BitTestReplay(*row.bit, row.read, row.before, row.after);
        std::set<unsigned> ids;
        row.bit->GetAnnIds(ids);
        // A change inside a cell is reported under the id of the table that holds it, whether the
        // bit replaces content or restores a layout.
        EXPECT_TRUE(ids.count(table));
    }
}

TEST_F(UndoBitReplayTest, PageBoundBitsWithoutAControllerDoNothingAndNameNoPage)
{
    const ANNOTATION_ID id = Place();
    // An empty controller pointer. The object id passed along is real, so a refusal comes from the
    // absent controller and not from an unknown id.
    const Controller none;
    BitTestArray ids { id };
    CAtlArray<tagErasedAnnotationInfo> records;
    const boost::shared_ptr<CUndoBit> bits[] = {
        boost::make_shared<CAnnotationAddedBit>(lesson.document.get(), none, id, 0),
        boost::make_shared<CAnnotationDeletedBit>(lesson.document.get(), none, id, 0),
        boost::make_shared<CAnnotationMovedBit>(none, id, RectF(), RectF(1, 1, 1, 1)),
        boost::make_shared<CAnnotationRotatedBit>(none, id, 0.f, 1.f, POINTER_ID(), nullptr),
        boost::make_shared<CAnnotation3DRotateBit>(none, id, CAtlStringA("a"), CAtlStringA("b")),
        boost::make_shared<CAnnotationReplacedBit>(none, id, id, ANNOTATION_ID(-1), POINTER_ID()),
        boost::make_shared<CTableAnnotationReplacedBit>(none, 0, true, id, id, id),
        boost::make_shared<CUndoCellLayout>(none, id, nullptr, nullptr),
        boost::make_shared<CUndoCellColor>(none, id, 0, 1u, 2u),
        boost::make_shared<CAnnotationsOrderedBit>(lesson.document.get(), none, ids, ids, ids, UNDOREDO_MOVE),
        boost::make_shared<CAnnotationsErasedBit>(none, ids, ids, records, records),
        boost::make_shared<CUndoBackgroundAddedBit>(none, nullptr, nullptr),
    };
    for (size_t i = 0; i < std::size(bits); ++i) {
        SCOPED_TRACE(i);
        // Both directions must report failure and not crash. False is the answer a bit gives when
        // it changed nothing.
        EXPECT_FALSE(bits[i]->Undo());
        EXPECT_FALSE(bits[i]->Redo());
        CAtlArray<PAGE_ID> pages;
        // A bit that cannot reach its page must leave both outputs empty. It may not add a blank
        // page id or guid that a caller would then try to look up.
        bits[i]->GetChangedPages(pages);
        EXPECT_TRUE(pages.IsEmpty());
        std::set<CAtlString> guids;
        bits[i]->GetPageGuids(guids);
        EXPECT_TRUE(guids.empty());
    }
    // The object is where it was.
    EXPECT_EQ(Ids { id }, Foreground());
}

// An added object taken off and put back, and a deleted one the other way
// round: the same object each time, at the z-index the change gave.
TEST_F(UndoBitReplayTest, AddedAndDeletedObjectsLeaveThePageAndEverySelectionAndComeBackInPlace)
{
    // Both bits run through the same checks with their directions swapped: undoing an addition and
    // redoing a deletion take the object off, and the other two calls bring it back.
    for (bool added : { true, false }) {
        SCOPED_TRACE(added ? "added" : "deleted");
        // Declarators are evaluated from left to right, so the z-order is a, b, c. The object
        // under test is the middle one, since an object put back at either end would then be
        // noticed.
        const ANNOTATION_ID a = Place(), b = Place(), c = Place();
        // Selects b both for one pointer and for all users, so that leaving the page has to clear
        // two separate selections.
        controller->AddSelection(b, POINTER_ID(1), SELECTION_ID(), false);
        controller->GetAllUsersPageSelection()->AddSelection(b, SELECTION_ID());
        ASSERT_TRUE(Selected(b));
        const CComPtr<IAnnotation4Base> object = lesson.document->FindAnnotation(b);
        boost::shared_ptr<CUndoBit> bit;
        if (added) {
            bit = boost::make_shared<CAnnotationAddedBit>(lesson.document.get(), controller, b, 1);
        } else {
            // A deletion bit describes an object that is already gone, so the object is removed by
            // hand first. The undo then brings it back, and it is selected again so that the redo
            // in the loop has a selection to clear.
            controller->RemoveFromForeground(b, POINTER_ID());
            bit = boost::make_shared<CAnnotationDeletedBit>(lesson.document.get(), controller, b, 1);
            ASSERT_TRUE(bit->Undo());
            controller->GetAllUsersPageSelection()->AddSelection(b, SELECTION_ID());
        }
        CUndoBit& off = *bit;
        for (int turn = 0; turn < 2; ++turn) {
            EXPECT_TRUE(added ? off.Undo() : off.Redo());
            // Taking b off must leave a and c alone and in order. Returning it at index 1 then
            // gives a, b, c again.
            EXPECT_EQ((Ids { a, c }), Foreground());
            EXPECT_FALSE(Selected(b));
            EXPECT_TRUE(added ? off.Redo() : off.Undo());
            EXPECT_EQ((Ids { a, b, c }), Foreground());
            // Compares pointers: the object that comes back is the one that left and not a copy,
            // so references held elsewhere stay good.
            EXPECT_EQ(object, lesson.document->FindAnnotation(b));
        }
        CAtlArray<PAGE_ID> pages;
        bit->GetChangedPages(pages);
        ASSERT_EQ(1u, pages.GetCount());
        EXPECT_EQ(lesson.pages[0], pages[0]);
        std::set<unsigned> ids;
        bit->GetAnnIds(ids);
        EXPECT_EQ(std::set<unsigned> { b }, ids);
        // Clears the page before the second round, because the foreground is compared as a whole
        // list and leftovers would appear in it.
        for (ANNOTATION_ID id : { a, b, c })
            controller->RemoveFromForeground(id, POINTER_ID());
    }
}

const long kBitTestDownload = 20401;

// A placeholder whose helper refuses: the object stays where it was and the
// bit answers false.
TEST_F(UndoBitReplayTest, DownloadPlaceholderStaysWhereItWasWhenItsHelperRefuses)
{
    // The download registration is given the address of this local, so the registration has to be
    // undone before the test returns.
    mosaiq::test::RecordingDownloadHelper helper;
    CComPtr<IAnnotation4Base> placeholder;
    placeholder.Attach(new TestBox());
    CAnnotationManipulator::InitializeDownloadProperties(placeholder, kBitTestDownload, &helper, true);
    const ANNOTATION_ID id = Place(placeholder);

    struct Row {
        // The two replays that take the object off the page ask for a cancellation, and the two
        // that bring it back ask for a redo. Hence the cancellation flag equals the starting
        // presence on the page in each row.
        const char* name;
        bool added;
        bool undo;
        // Which answer of the helper the turn asks for.
        bool cancellation;
        bool onPageBefore;
    };
    const Row rows[] = {
        { "undo of an addition", true, true, true, true },
        { "redo of an addition", true, false, false, false },
        { "undo of a deletion", false, true, false, false },
        { "redo of a deletion", false, false, true, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Sets the starting state without assuming the previous row. The object is added only if
        // the page is empty, so that it cannot be placed twice.
        if (row.onPageBefore && Foreground().empty())
            controller->AddToForeground(id, 0, nullptr, POINTER_ID());
        if (!row.onPageBefore)
            controller->RemoveFromForeground(id, POINTER_ID());
        // The question that should be asked is answered with no and the other one with yes. For a
        // cancellation row the answers are false and true, so a bit that asked the wrong question
        // would be allowed to go on and the row would fail.
        helper.SetCancellationAnswer(!row.cancellation);
        helper.SetRedoAnswer(row.cancellation);
        // Forgets earlier calls, so that the single call expected below belongs to this row.
        helper.ClearCalls();
        boost::shared_ptr<CUndoBit> bit;
        if (row.added)
            bit = boost::make_shared<CAnnotationAddedBit>(lesson.document.get(), controller, id, 0);
        else
            bit = boost::make_shared<CAnnotationDeletedBit>(lesson.document.get(), controller, id, 0);
        EXPECT_FALSE(row.undo ? bit->Undo() : bit->Redo());
        EXPECT_EQ(row.onPageBefore ? Ids { id } : Ids {}, Foreground());
        // Stops before the first call is read if there was none. Exactly one call also means that
        // the user is not asked twice.
        ASSERT_EQ(1u, helper.Calls().size());
        EXPECT_EQ(row.cancellation ? "ConfirmCancellation" : "HandleRedo", helper.Calls()[0].operation);
        // The bit knows its download by number: it answers yes for 20401 and no for 20402.
        EXPECT_TRUE(bit->IsDownloadInBit(kBitTestDownload));
        EXPECT_FALSE(bit->IsDownloadInBit(kBitTestDownload + 1));
    }
    // The registry of downloads belongs to the whole program.
    while (CAnnotationManipulator::GetDownloadRefCount(placeholder) > 0)
        CAnnotationManipulator::DecrementDownloadRefCount(placeholder);
    // Runs after the reference count has been brought down to zero, and removes the entry that
    // points to this test's helper, so that later tests find no trace of it.
    CAnnotationManipulator::ClearDownloadProperties(placeholder);
    // A plain object is no download.
    EXPECT_FALSE(
        CAnnotationAddedBit(lesson.document.get(), controller, id, 0).IsDownloadInBit(kBitTestDownload));
}

TEST_F(UndoBitReplayTest, ReplacedObjectTakesTheReplacingObjectsPlaceInItsSelection)
{
    const ANNOTATION_ID a = Place(), replacing = Place(), b = Place();
    CComPtr<IAnnotation4Base> replacedObject;
    replacedObject.Attach(new TestBox());
    // Registered but not on the page, which is the state after a replacement: the new object is
    // shown and the old one is kept in the master list for the undo.
    const ANNOTATION_ID replaced = controller->AddToMasterList(replacedObject, true);
    // One set of three, with the object to be swapped in the middle, so that both its membership
    // and its position can be checked.
    controller->AddSelection(BitTestArray({ a, replacing, b }), POINTER_ID(1), SELECTION_ID(), true);
    ASSERT_EQ((Ids { a, replacing, b }), SelectionOf(a));

    // The page already shows the replacing object, so this bit is replayed with undo first, unlike
    // the bits that go through the shared replay helper.
    CAnnotationReplacedBit bit(controller, replaced, replacing, ANNOTATION_ID(-1), POINTER_ID(1));
    // One set with the two others; the page lists a set by z-order.
    for (int turn = 0; turn < 2; ++turn) {
        EXPECT_TRUE(bit.Undo());
        EXPECT_EQ((Ids { a, replaced, b }), Foreground());
        EXPECT_EQ((Ids { a, replaced, b }), SelectionOf(a));
        // The old object must join the existing set. Asked through either member, the answer is
        // the same list, which a separate selection holding just the old object would not give.
        EXPECT_EQ(SelectionOf(a), SelectionOf(replaced));
        EXPECT_FALSE(Selected(replacing));
        EXPECT_TRUE(bit.Redo());
        EXPECT_EQ((Ids { a, replacing, b }), Foreground());
        // Asked through b this time, so the set is shown to be whole from another member as well.
        EXPECT_EQ((Ids { a, replacing, b }), SelectionOf(b));
        EXPECT_FALSE(Selected(replaced));
    }
    EXPECT_TRUE(bit.ValidateUndoSequence(0, 0, 0));

    // An unselected object is replaced and nothing gets selected.
    controller->GetPageSelection(a)->UnselectAll(true);
    // The same swap with an empty selection: the old object takes its place in the z-order, and
    // its selection state follows that of the object it replaces.
    EXPECT_TRUE(bit.Undo());
    EXPECT_EQ((Ids { a, replaced, b }), Foreground());
    EXPECT_FALSE(Selected(replaced));
}

TEST_F(UndoBitReplayTest, OrderedBitOfAGroupingPutsTheOldOrderBackAndKeepsLaterObjects)
{
    const ANNOTATION_ID a = Place(), b = Place(), c = Place();
    // The order has to be read before the grouping, as a and b leave the page's own list when the
    // group takes them.
    const Ids before = Foreground();
    BitTestArray members { a, b };
    CAtlArray<ANNOTATION_ID> notGrouped;
    ASSERT_GE(controller->DoGroup(members, notGrouped, POINTER_ID()), 0);
    const Ids after = Foreground();
    ASSERT_EQ(2u, after.size());
    // The page now lists the group and c. Which comes first is not assumed: the group is whichever
    // of the two is not c.
    const ANNOTATION_ID group = after[0] == c ? after[1] : after[0];

    CAnnotationsOrderedBit bit(lesson.document.get(), controller, BitTestArray(before), BitTestArray(after),
        BitTestArray({ a, b }), UNDOREDO_GROUP);
    std::set<unsigned> groupIds;
    bit.GetGroupAnnIds(groupIds);
    // The caller passes the two orders and the two members but never says which id is the group,
    // so the bit has to work that out itself.
    EXPECT_EQ(std::set<unsigned> { group }, groupIds);
    std::set<unsigned> ids;
    bit.GetAnnIds(ids);
    // The objects touched are the two members and the group. c is left out although it stands in
    // both orders, because the grouping did not affect it.
    EXPECT_EQ((std::set<unsigned> { a, b, group }), ids);
    // Another command on the same orders names no group.
    std::set<unsigned> none;
    CAnnotationsOrderedBit(lesson.document.get(), controller, BitTestArray(before), BitTestArray(after),
        BitTestArray({ a, b }), UNDOREDO_MOVE)
        .GetGroupAnnIds(none);
    EXPECT_TRUE(none.empty());

    // Placed after the bit recorded its orders, so its id is in neither of them. It stands at
    // index 2, behind the group and c.
    const ANNOTATION_ID later = Place();
    controller->GetAllUsersPageSelection()->AddSelection(group, SELECTION_ID());
    EXPECT_TRUE(bit.Undo());
    // The later object keeps its index among the old order.
    EXPECT_EQ((Ids { a, b, later, c }), Foreground());
    // The group leaves the page on undo, so it must leave the selection too.
    EXPECT_FALSE(controller->GetAllUsersPageSelection()->IsSelected(group));
    EXPECT_TRUE(bit.Redo());
    // On redo the recorded order has two entries, and the later object at index 2 therefore comes
    // after both of them.
    Ids redone = after;
    redone.push_back(later);
    EXPECT_EQ(redone, Foreground());

    // Nothing before: redo has nothing to put back.
    CAnnotationsOrderedBit empty(lesson.document.get(), controller, CAtlArray<ANNOTATION_ID>(),
        BitTestArray({ c }), BitTestArray({ c }), UNDOREDO_MOVE);
    // The redo still answers true. An empty earlier order counts as a change with no work to do,
    // not as a failure, and the page stays as it was.
    EXPECT_TRUE(empty.Redo());
    EXPECT_EQ(redone, Foreground());
}

TEST_F(UndoBitReplayTest, OrderedBitPassesOverAGroupWithoutMembers)
{
    const ANNOTATION_ID a = Place(), b = Place();
    // A collection with no children, placed on the page. The bit below uses the grouping command
    // and lists this id in its later order, so the lack of members is what keeps it from being
    // named.
    CComPtr<IAnnotation4Base> emptyGroup = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
    const ANNOTATION_ID group = Place(emptyGroup);
    CAnnotationsOrderedBit bit(lesson.document.get(), controller, BitTestArray({ a, b, group }),
        BitTestArray({ group }), BitTestArray({ a, b }), UNDOREDO_GROUP);
    std::set<unsigned> groupIds;
    bit.GetGroupAnnIds(groupIds);
    EXPECT_TRUE(groupIds.empty());
}

// An object cut by the eraser into a fragment, beside an object the eraser
// left alone: the page shows the object or the fragment, in its place.
TEST_F(UndoBitReplayTest, ErasedBitPutsTheObjectsOfEitherSideBack)
{
    // Both start on the page, while the fragment below is only registered. That is the state
    // before the cut, which suits a replay that begins with a redo.
    const ANNOTATION_ID kept = Place(), whole = Place();
    CComPtr<IAnnotation4Base> cut;
    cut.Attach(new TestBox());
    const ANNOTATION_ID fragment = controller->AddToMasterList(cut, true);
    // The sides differ in width, 50 before and 20 after, so the replay can tell a restored
    // rectangle from one carried over from the other side.
    const BitTestErased before(whole, RectF(10, 10, 50, 50));
    const BitTestErased after(fragment, RectF(10, 10, 20, 50));
    // Describes the page as names in z-order followed by the rectangle of the topmost object, for
    // example "kept fragment 10 10 20 50". It needs at least one object on the page.
    const auto shown = [&] {
        std::string text;
        for (ANNOTATION_ID id : Foreground())
            text += id == kept ? "kept " : id == whole ? "whole " : id == fragment ? "fragment " : "other ";
        return text + BitTestRect(lesson.document->FindAnnotation(Foreground().back()));
    };
    CAnnotationsErasedBit bit(controller, BitTestArray { whole }, BitTestArray { fragment }, before, after);
    BitTestReplay(bit, shown, "kept whole 10 10 50 50", "kept fragment 10 10 20 50");

    // Erased without a trace, and back.
    const CAtlArray<tagErasedAnnotationInfo> none;
    // The replay above ended with a redo, so the fragment is on the page here and this bit can
    // erase it.
    CAnnotationsErasedBit gone(controller, BitTestArray { fragment }, BitTestArray {}, after, none);
    EXPECT_TRUE(gone.Redo());
    EXPECT_EQ(Ids { kept }, Foreground());
    EXPECT_TRUE(gone.Undo());
    // The fragment returns behind the kept object at its former index, from the record that the
    // bit was given for the earlier side.
    EXPECT_EQ((Ids { kept, fragment }), Foreground());
}

// What the erased bit does to selections.
TEST_F(UndoBitReplayTest, ErasedBitTakesErasedObjectsOutOfSelections)
{
    const ANNOTATION_ID a = Place(), b = Place(), fragment = Place();
    const boost::shared_ptr<IScrivPageSelection> everyone = controller->GetAllUsersPageSelection();
    everyone->AddSelection(a, SELECTION_ID());
    everyone->AddSelection(b, SELECTION_ID());
    CAtlArray<tagErasedAnnotationInfo> records;
    // A single default record is enough here, since this test looks at selections and not at the
    // objects' geometry.
    records.Add(tagErasedAnnotationInfo());
    // Erased without a trace: out of every user's selection at once.
    CAnnotationsErasedBit gone(controller, BitTestArray { a, b }, BitTestArray {}, records, records);
    EXPECT_FALSE(everyone->IsSelected(a));
    EXPECT_FALSE(everyone->IsSelected(b));
    std::set<unsigned> ids;
    gone.GetAnnIds(ids);
    EXPECT_EQ((std::set<unsigned> { a, b }), ids);

    // Cut into a fragment: the fragment's selection is cleared on undo, the
    // whole object's on redo.
    everyone->AddSelection(a, SELECTION_ID());
    CAnnotationsErasedBit cut(controller, BitTestArray { a }, BitTestArray { fragment }, records, records);
    // With a fragment on the later side, the constructor leaves the selection alone. Clearing it
    // is then up to the replay.
    EXPECT_TRUE(everyone->IsSelected(a));
    controller->AddSelection(fragment, POINTER_ID(1), SELECTION_ID(), true);
    ASSERT_TRUE(Selected(fragment));
    EXPECT_TRUE(cut.Undo());
    EXPECT_FALSE(Selected(fragment));
    // Moves the selection of a from the shared one to that of a single pointer, so that the redo
    // is tested on the per-pointer selection.
    everyone->RemoveSelection(a, SELECTION_ID());
    controller->AddSelection(a, POINTER_ID(1), SELECTION_ID(), true);
    ASSERT_TRUE(Selected(a));
    EXPECT_TRUE(cut.Redo());
    EXPECT_FALSE(controller->GetPageSelection(a)->IsSelected(a));
}

TEST_F(UndoBitReplayTest, ActiveContentReplaysItsPayloadUntilItsPageIsGone)
{
    CComPtr<IAnnotation4Base> owned;
    owned.Attach(new BitTestActiveBox());
    // A plain pointer for reading the log. It stays valid because the counted pointer above lives
    // until the end of the test.
    auto* active = static_cast<BitTestActiveBox*>(owned.p);
    const ANNOTATION_ID id = Place(owned);
    // The payload is handed back unchanged on each replay, and the bit does not look into it. What
    // it means is a matter for the object alone.
    CActiveAnnotationGeneric bit(lesson.document.get(), id, boost::any(std::string("step")));
    for (int turn = 0; turn < 3; ++turn) {
        EXPECT_TRUE(bit.Undo());
        EXPECT_TRUE(bit.Redo());
    }
    EXPECT_EQ(std::vector<std::string>(
                  { "undo step", "redo step", "undo step", "redo step", "undo step", "redo step" }),
        active->log);
    std::set<CAtlString> guids;
    std::set<unsigned> ids;
    bit.GetPageGuids(guids);
    bit.GetAnnIds(ids);
    // This bit names neither a page nor an object, although it was built with an object's id. Code
    // that collects ids from bits cannot rely on getting one here.
    EXPECT_TRUE(guids.empty());
    EXPECT_TRUE(ids.empty());

    // A plain box takes no steps of its own.
    EXPECT_FALSE(CActiveAnnotationGeneric(lesson.document.get(), Place(), boost::any()).Undo());

    active->log.clear();
    // The test still holds a reference to the object, so the object survives. The refusals that
    // follow come from the bit no longer finding it in the lesson, and the empty log shows that it
    // was not called.
    lesson.document->GetPageListController()->DeletePage(lesson.pages[0]);
    EXPECT_FALSE(bit.Undo());
    EXPECT_FALSE(bit.Redo());
    EXPECT_TRUE(active->log.empty());
}

TEST_F(UndoBitReplayTest, ActiveContentStepsBecomeCommandsOfTheirOwn)
{
    CComPtr<IAnnotation4Base> owned;
    owned.Attach(new BitTestActiveBox());
    auto* active = static_cast<BitTestActiveBox*>(owned.p);
    const ANNOTATION_ID id = Place(owned);
    CUndoRedoManager& manager = lesson.Manager();

    // Only active-content steps are taken.
    manager.AddFullUndo(UNDOREDO_MOVE, id, boost::any(std::string("moved")), 0, CAtlString());
    // A step of another type is dropped without opening a command, so the history stays empty.
    EXPECT_EQ(0u, manager.GetUndoCount());

    manager.AddFullUndo(UNDOREDO_ACTIVECONTENT, id, boost::any(std::string("spin")), 1, CAtlString(L"Spin"));
    ASSERT_EQ(1u, manager.GetUndoCount());
    EXPECT_EQ(UNDOREDO_ACTIVECONTENT, manager.GetUndoType());
    EXPECT_EQ("Spin", Text(manager.GetUndoRedoDynamicString(true)));
    // With no command open, the step got one of its own, and that command was closed again at
    // once. -1 is the status when none is open for the pointer.
    EXPECT_EQ(-1, manager.GetStatusCommand(POINTER_ID()));
    manager.Undo();
    manager.Redo();
    EXPECT_EQ(std::vector<std::string>({ "undo spin", "redo spin" }), active->log);

    // A command already open for no pointer takes the step and stays open.
    const int status = manager.StartCommand(UNDOREDO_MOVE, POINTER_ID(), 0, CAtlString());
    manager.AddFullUndo(UNDOREDO_ACTIVECONTENT, id, boost::any(std::string("flip")), 0, CAtlString());
    ASSERT_EQ(5, manager.GetStatusCommand(POINTER_ID()));
    // The step went into the open record as its single bit, and no second command was made for it.
    EXPECT_EQ(1u, manager.GetUndoRedoRecord(POINTER_ID())->GetUndoBitCount());
    manager.FinishCommand(status, POINTER_ID());
    EXPECT_EQ(2u, manager.GetUndoCount());
    // The command keeps the type it was started with. The two commands in the history are the
    // earlier spin and this move, and undoing the move replays the flip that it contains.
    EXPECT_EQ(UNDOREDO_MOVE, manager.GetUndoType());
    active->log.clear();
    manager.Undo();
    EXPECT_EQ(std::vector<std::string>({ "undo flip" }), active->log);
}

TEST_F(UndoBitReplayTest, ResponseQuestionChangeReplaysTheAttributesAndTellsTheHub)
{
    RegisterTextTableQuestionAnnotations();
    CComPtr<IAnnotation4Base> question = CQuestionUtilities::CreateQuestionAnnotation(
        L"1.", 60, L"Which?", 600, "choice", "upper-alpha", "1", "1", "", "", L"", nullptr, nullptr);
    ASSERT_TRUE(question);
    const ANNOTATION_ID id = Place(question);
    // The attribute sets differ only in their points, "1" before and "3" after, so that one field
    // shows which set was applied last.
    auto before = boost::make_shared<CQuestionAttributes>();
    before->m_strPoints = "1";
    auto after = boost::make_shared<CQuestionAttributes>();
    after->m_strPoints = "3";
    std::vector<int> replayed;
    // Listens on the lesson's notifier, which is where the bit announces each replay that it
    // carried out.
    lesson.document->GetNotifier()->ResponseUndoRedoApplied +=
        [&](tagUNDOREDOTYPE type) { replayed.push_back(int(type)); };

    CResponseQuestionPropertyChanged bit(lesson.document.get(), lesson.pages[0], id, before, after);
    std::set<CAtlString> guids;
    bit.GetPageGuids(guids);
    EXPECT_EQ(std::set<CAtlString> { lesson.Model(0)->GetXmlId() }, guids);
    // Reads the points back from the question object on every call, so the check sees what was
    // applied and not the sets handed to the bit.
    const auto points = [&] {
        auto read = boost::make_shared<CQuestionAttributes>();
        CQuestionUtilities::GetQuestionAttributes(question, read);
        return std::string(read->m_strPoints.GetString());
    };
    BitTestReplay(bit, points, "1", "3");
    // One announcement for each of the five calls made by the replay helper, and the same type for
    // undo and redo.
    EXPECT_EQ(std::vector<int>(5, 75), replayed);

    // A page that is gone: nothing to replay, nothing told.
    replayed.clear();
    // The question's id is real and its object is still there, so the page id that matches no page
    // is what makes this undo fail.
    CResponseQuestionPropertyChanged lost(lesson.document.get(), PAGE_ID(L"nowhere.svg"), id, before, after);
    EXPECT_FALSE(lost.Undo());
    EXPECT_TRUE(replayed.empty());
    // Still the value from the last redo: the refused undo did not reach the question.
    EXPECT_EQ("3", points());
}

TEST(UndoBitBaseTest, ChangedPagesKeepEachPageOnceWithTheLatestFirst)
{
    struct Row {
        std::vector<const wchar_t*> added;
        std::vector<const wchar_t*> expected;
    };
    // A page that is named again moves to the front, and the others keep the order in which they
    // were added. In the second row P2 comes back first, followed by P1 and then P3, so the list
    // as a whole is not sorted newest first.
    const Row rows[] = {
        { { L"P1", L"P2", L"P1" }, { L"P1", L"P2" } },
        { { L"P1", L"P2", L"P3", L"P2" }, { L"P2", L"P1", L"P3" } },
        { { L"P1", L"P1" }, { L"P1" } },
    };
    // The bit serves only to reach the method under test. The list is passed in from outside, so
    // one bit can do for all rows.
    undotest::TestLessonWideBit bit;
    for (const Row& row : rows) {
        CAtlArray<PAGE_ID> pages;
        for (const wchar_t* page : row.added)
            bit.AddChangedPage(pages, PAGE_ID(page));
        std::vector<std::string> got, expected;
        for (size_t i = 0; i < pages.GetCount(); ++i)
            got.push_back(Text(pages[i]));
        // The expected names go through the same conversion as the real ones, so a change in how a
        // page id is turned into text cannot cause a mismatch.
        for (const wchar_t* page : row.expected)
            expected.push_back(Text(PAGE_ID(page)));
        EXPECT_EQ(expected, got);
    }
}

// What the constructors that name pages and groups put into the sets.
TEST(UndoBitBaseTest, ConstructorsNameOnlyPagesAndGroupsThatExist)
{
    UndoLesson lesson(2);
    const std::string guid0 = Text(lesson.Model(0)->GetXmlId());
    const std::string guid1 = Text(lesson.Model(1)->GetXmlId());
    // Some of the constructors take the concrete page list and others its interface, so the
    // concrete type is recovered here. The cast gives an empty pointer if the type does not match,
    // which the ASSERT catches.
    const auto pageList
        = boost::dynamic_pointer_cast<CPageListController>(lesson.document->GetPageListController());
    ASSERT_TRUE(pageList);
    const boost::shared_ptr<IGroupListController> groupList = lesson.document->GetGroupListController();
    const tagGROUPID known = groupList->AddGroup(CAtlString(L"Fractions"), 0);
    ASSERT_FALSE(known.IsEmpty());
    const tagGROUPID unknown(L"nogroup");
    const PAGE_ID missing(L"missing.svg");

    CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>> moves, oneMove;
    // The missing page stands between two real ones, so a constructor that stopped at the first
    // unknown page would lose the last guid.
    for (const PAGE_ID& page : { lesson.pages[1], missing, lesson.pages[0] }) {
        moves.Add(boost::make_shared<MoveMultiplePageRecord>());
        moves[moves.GetCount() - 1]->page = page;
    }
    // Shares the record for a real page, so the row without a page list comes out empty for want
    // of the list and not of the page.
    oneMove.Add(moves[0]);
    CAtlArray<boost::shared_ptr<PageDeleteRecord>> deletes, noDeletes;
    // One pair that exists and one that does not. The page is looked up and the unknown one is
    // left out, but the group is taken as given, so the expected groups include "nogroup".
    for (const auto& [page, group] : { std::pair(lesson.pages[1], known), std::pair(missing, unknown) }) {
        deletes.Add(boost::make_shared<PageDeleteRecord>());
        deletes[deletes.GetCount() - 1]->page = page;
        deletes[deletes.GetCount() - 1]->group = group;
    }

    struct Row {
        const char* name;
        // Returns a new object that the loop takes ownership of. The bits are never replayed,
        // which is why null attributes are acceptable in the question rows.
        std::function<CUndoBit*()> make;
        std::set<std::string> guids;
        std::set<unsigned> ids;
        std::set<std::string> groups;
    };
    CScrivletDocument* document = lesson.document.get();
    // Empty pointers with a full type, because the type chooses the constructor. A bare nullptr
    // would not say which one is meant.
    const boost::shared_ptr<CPageListController> noPageList;
    const boost::shared_ptr<IGroupListController> noGroupList;
    const Row rows[] = {
        { "document, page, id",
            [&] { return new CWidgetActionAddedBit(document, lesson.pages[1], 7, CAtlString(), 0); }, {},
            { 7 }, {} },
        { "question on a page",
            [&] {
                return new CResponseQuestionPropertyChanged(document, lesson.pages[1], 7, nullptr, nullptr);
            },
            { guid1 }, { 7 }, {} },
        { "question on an unknown page",
            [&] { return new CResponseQuestionPropertyChanged(document, missing, 7, nullptr, nullptr); }, {},
            { 7 }, {} },
        { "question without a document",
            [&] {
                // Without a document the page cannot be looked up, so no guid is named, but the
                // object id needs no lookup and is still reported.
                return new CResponseQuestionPropertyChanged(nullptr, lesson.pages[1], 7, nullptr, nullptr);
            },
            {}, { 7 }, {} },
        { "page list, page", [&] { return new undotest::TestPageBit(pageList, lesson.pages[0]); }, { guid0 },
            {}, {} },
        { "page list, unknown page", [&] { return new undotest::TestPageBit(pageList, missing); }, {}, {},
            {} },
        { "no page list", [&] { return new undotest::TestPageBit(noPageList, lesson.pages[0]); }, {}, {},
            {} },
        { "page list, page, group",
            [&] { return new undotest::TestPageBit(pageList, lesson.pages[0], known); }, { guid0 }, {},
            { Text(known.GetText()) } },
        { "page list, unknown page, unknown group",
            [&] { return new undotest::TestPageBit(pageList, missing, unknown); }, {}, {}, { "nogroup" } },
        { "moves",
            [&] {
                // Converted to the interface type to pick the constructor that takes a list of
                // moves. Pages come out as a set, so the order of the moves does not matter.
                return new undotest::TestPageBit(boost::shared_ptr<IPageListController>(pageList), moves);
            },
            { guid0, guid1 }, {}, {} },
        { "moves without a page list",
            [&] { return new undotest::TestPageBit(boost::shared_ptr<IPageListController>(), oneMove); }, {},
            {}, {} },
        { "deletes",
            [&] {
                return new undotest::TestPageBit(boost::shared_ptr<IPageListController>(pageList), deletes);
            },
            { guid1 }, {}, { Text(known.GetText()), "nogroup" } },
        { "no deletes",
            [&] {
                return new undotest::TestPageBit(boost::shared_ptr<IPageListController>(pageList), noDeletes);
            },
            {}, {}, {} },
        { "known group", [&] { return new undotest::TestPageBit(groupList, known); }, {}, {},
            { Text(known.GetText()) } },
        { "unknown group", [&] { return new undotest::TestPageBit(groupList, unknown); }, {}, {}, {} },
        { "no group list", [&] { return new undotest::TestPageBit(noGroupList, known); }, {}, {}, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Takes ownership, so the bit is deleted at the end of the round even if a check fails.
        std::unique_ptr<CUndoBit> bit(row.make());
        std::set<CAtlString> guids, groupIds;
        std::set<unsigned> ids;
        bit->GetPageGuids(guids);
        bit->GetAnnIds(ids);
        bit->GetGroupIds(groupIds);
        std::set<std::string> guidTexts, groupTexts;
        for (const CAtlString& guid : guids)
            guidTexts.insert(Text(guid));
        for (const CAtlString& group : groupIds)
            groupTexts.insert(Text(group));
        EXPECT_EQ(row.guids, guidTexts);
        EXPECT_EQ(row.ids, ids);
        EXPECT_EQ(row.groups, groupTexts);
    }
}

} // namespace

namespace {

// Two lessons whose objects carry the same ids: a change replays on its own
// lesson only.
TEST(UndoBitTwoLessonsTest, ChangesReplayOnTheirOwnLessonOnly)
{
    // Built alike, so that the ids given to the first object of each lesson come out equal.
    UndoLesson first(1), second(1);
    UndoLesson* lessons[2] = { &first, &second };
    BitTestActiveBox* boxes[2] = {};
    ANNOTATION_ID ids[2] = {};
    for (int i = 0; i < 2; ++i) {
        CComPtr<IAnnotation4Base> owned;
        owned.Attach(new BitTestActiveBox());
        owned->put_RawPosition(10, 10, 60, 60, true);
        // The counted pointer goes at the end of this round. The plain pointer stays usable
        // because the lesson's master list holds the object from then on.
        boxes[i] = static_cast<BitTestActiveBox*>(owned.p);
        ids[i] = lessons[i]->Controller(0)->AddToMasterList(owned, true);
        lessons[i]->Controller(0)->AddToForeground(ids[i], 0xFFFFFFFFu, nullptr, POINTER_ID());
    }
    // The test has meaning only if both ids are equal. With different ids, a bit that searched the
    // wrong lesson would simply find no object.
    ASSERT_EQ(ids[0], ids[1]);
    CActiveAnnotationGeneric step(lessons[0]->document.get(), ids[0], boost::any(std::string("a")));
    // The two bits reach their lesson in different ways, one through the document and the other
    // through a page controller, so both routes are tried.
    CAnnotationMovedBit moved(lessons[0]->Controller(0), ids[0], RectF(10, 10, 50, 50), RectF(0, 0, 5, 5));
    EXPECT_TRUE(step.Undo());
    EXPECT_TRUE(moved.Redo());
    EXPECT_EQ(std::vector<std::string> { "undo a" }, boxes[0]->log);
    EXPECT_TRUE(boxes[1]->log.empty());
    EXPECT_EQ("0 0 5 5", BitTestRect(boxes[0]));
    // The twin keeps its starting rectangle, edges 10 to 60 and thus 50 by 50, although it has the
    // same id as the box that moved.
    EXPECT_EQ("10 10 50 50", BitTestRect(boxes[1]));
}

} // namespace
