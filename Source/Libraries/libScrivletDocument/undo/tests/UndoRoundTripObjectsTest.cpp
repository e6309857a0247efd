// Edits of page objects made through a real lesson's page controllers, each
// as one command opened as the host opens it: undo must bring the whole
// lesson back as it was, redo as the edit left it, twice over.

#include "AnnotationFactory.h"
#include "CAnnotationInkbased.h"
#include "CAnnotationManipulator.h"
#include "CBasicCellProperty.h"
#include "CColorProp.h"
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CPageNameUndoBit.h"
#include "CScrivPageController.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CTableCellProperties.h"
#include "CTableRecognizer.h"
#include "CTextHelper.h"
#include "CTextProperties.h"
#include "CTextPropertiesPtr.h"
#include "CUndoRedoRecord.h"
#include "ClearDataSet.h"
#include "CoAnnotationPen.h"
#include "CoAnnotationShape.h"
#include "CoAnnotationTable.h"
#include "GermanProcessLocale.h"
#include "GraphAnnotations.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Table.h"
#include "IScrivPageSelection.h"
#include "PenPointF.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "TestEndPoint.h"
#include "UndoRoundTrip.h"
#include "UndoTestModel3D.h"
#include "UndoTestObjects.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

using undoroundtrip::Edit;
using undoroundtrip::RoundTripFixture;
using undoroundtrip::RoundTripLesson;

// A change recorded by hand that puts back nothing.
class RoundTripForgetfulBit : public CUndoBit {
public:
    // Returns true although nothing is put back, so the failure cannot show in the return value.
    // Comparing the lesson before the edit with the lesson after undo is what has to find it.
    bool Undo() override { return true; }
    bool Redo() override { return true; }
};

// The check itself: a faithful undo passes, and a forgetful one or an edit
// that changes nothing is reported with what differs.
TEST(UndoRoundTripCheckTest, ReportsWhatAnUndoFailsToBringBack)
{
    // A row pairs one kind of edit with the texts its failure messages must contain. An empty list
    // means that the check must stay silent.
    struct Row {
        const char* name;
        bool faithful;
        const char* newName; // null: the edit changes nothing
        std::vector<std::string> reported;
    };
    // The middle row expects the message to name the step, the page, the field and the new name,
    // so that a failing round trip tells where to look. The last row pairs a faithful bit with no
    // new name: its undo has nothing to get wrong, and the check must still object.
    const Row rows[] = {
        { "a rename put back", true, "Brüche", {} },
        { "a rename left as it is", false, "Brüche",
            { "after undo", "page 0 page", " name differs", "Brüche" } },
        { "nothing changed", true, nullptr, { "the edit changed nothing" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RoundTripLesson lesson;
        const boost::shared_ptr<IScrivPageController> page = lesson.Controller();
        // The lambda captures by reference, which holds because Check runs it while the row, the
        // lesson and the page of this pass are still in scope.
        const Edit edit { UNDOREDO_RENAMEPAGE, POINTER_ID(), [&] {
                             const CAtlString old = lesson.Model()->GetPageName();
                             // The row's name is a narrow UTF-8 literal, so it goes through
                             // QString to reach a wide string with its umlaut whole. Without a new
                             // name the old one is set again, and a bit is still recorded below.
                             // The command is then not empty, though the lesson looks the same.
                             const CAtlString now = row.newName
                                 ? CAtlString(QString::fromUtf8(row.newName).toStdWString().c_str())
                                 : old;
                             // The model alone, so that only the bit below is recorded.
                             lesson.Model()->SetPageName(now);
                             // The bit is built from the names read above, before and after the
                             // change. The forgetful one takes no arguments and so has nothing it
                             // could put back.
                             boost::shared_ptr<CUndoBit> bit;
                             if (row.faithful)
                                 bit = boost::make_shared<CPageNameUndoBit>(page, old, now);
                             else
                                 bit = boost::make_shared<RoundTripForgetfulBit>();
                             // The record is fetched for the same pointer the edit is opened
                             // under, so the bit lands in the command that Check undoes and
                             // redoes.
                             lesson.Manager().GetUndoRedoRecord(POINTER_ID())->AddUndoBit(bit);
                         } };
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            // The failures are expected here, so the reporter holds them back from this test's own
            // result. It has to go out of scope before the array is read, and it catches failures
            // of this thread alone.
            lesson.Check(edit);
        }
        // All messages are joined into one text, since the expected parts may be spread over
        // several failures and their order does not matter.
        std::string messages;
        for (int i = 0; i < failures.size(); ++i)
            messages += failures.GetTestPartResult(i).message() + std::string("\n");
        // This works in both directions: a faithful row fails if anything was reported, and the
        // other two fail if nothing was. The loop below alone would pass a faithful row whatever
        // had been reported.
        EXPECT_EQ(row.reported.empty(), messages.empty()) << messages;
        for (const std::string& part : row.reported)
            EXPECT_NE(std::string::npos, messages.find(part)) << part << " not in\n" << messages;
    }
}

} // namespace

namespace {

// The pointer for edits that belong to no single pen. Rows that work on the selection of all users
// open their command under it, while rows with kObjectsPen cover the same machinery for one pen.
const POINTER_ID kObjectsEveryone(0xFFFFFFFFu);
const POINTER_ID kObjectsPen(3);

// A table whose cells take a fill colour as the page controller hands it
// (the real table takes colours through its properties only).
class ObjectsColourTable : public CoAnnotationTable {
public:
    // Two rows by two columns, so the cell numbers run from 0 to 3.
    explicit ObjectsColourTable(ITempFileManager* workingSet)
        : CoAnnotationTable(workingSet, 2, 2)
    {
    }
    // Sets a solid fill and returns the colour the cell had before. White, 0x00FFFFFF, stands for
    // a cell without properties or with a brush that is not solid, as such a brush has no single
    // colour to return.
    unsigned int SetCellFillColor(int cell, unsigned int colour) override
    {
        // The request names the cell, and GetProperty fills in the pointer. If it stays null, the
        // method leaves the table as it is and returns white.
        CTableCellProperties read(nullptr, cell);
        GetProperty(&read);
        if (!read.m_pCellProperty)
            return 0x00FFFFFFu;
        // This brush is a local copy, so changing it has no effect until SetBkBrush hands it back.
        // The old colour must be read before the type becomes Solid, or a brush of another type
        // would pass for a solid one.
        GXBrushConfigure brush = read.m_pCellProperty->GetBkBrush();
        const unsigned int before
            = brush.m_BrushType == GXBrushConfigure::Solid ? brush.Pseudo_GetColor() : 0x00FFFFFFu;
        brush.m_BrushType = GXBrushConfigure::Solid;
        // Red sits in the lowest byte of the argument, then green, then blue. 0x00FF00 therefore
        // gives red 0, green 255 and blue 0, and the alpha is fixed at 255, fully opaque.
        brush.m_SolidBrush.m_Color = Color(
            255, uint8_t(colour & 0xFF), uint8_t((colour >> 8) & 0xFF), uint8_t((colour >> 16) & 0xFF));
        read.m_pCellProperty->SetBkBrush(brush);
        return before;
    }
};

// A circle of the diameter centred at (200, 200).
CComPtr<IAnnotation4Base> ObjectsCircle(float diameter)
{
    TiXmlDocument xml;
    CAtlStringA text;
    // Diameter 100 writes both radii as 50. A whole number has no decimal separator, so the text
    // reads the same in the decimal comma pass as in the decimal point pass.
    text.Format("<ellipse cx=\"200\" cy=\"200\" rx=\"%g\" ry=\"%g\" stroke=\"#000000\" stroke-width=\"2\"/>",
        double(diameter / 2), double(diameter / 2));
    xml.Parse(text.GetString());
    auto* shape = new CoAnnotationShape(nullptr);
    CComPtr<IAnnotation4Base> owned;
    // Attach takes over the reference that came with new, without adding one. It stands before the
    // loading so that the early return below releases the shape as well. The raw pointer stays
    // usable for as long as owned lives.
    owned.Attach(shape);
    // The root element is null when the text did not parse, so it is tested before LoadFromXML
    // gets it. Either failure gives an empty pointer to the caller.
    if (!xml.RootElement() || FAILED(shape->LoadFromXML(xml.RootElement())))
        return {};
    shape->GenerateGUID();
    return owned;
}

// Refills the array and returns that same array, so a call can stand directly in an argument list.
// Two calls on one array within a single statement would overwrite each other.
CAtlArray<int>& ObjectsCells(CAtlArray<int>& cells, std::initializer_list<int> values)
{
    cells.RemoveAll();
    for (int value : values)
        cells.Add(value);
    return cells;
}

// Does for object ids what ObjectsCells does for cell numbers. The order of the values is kept.
CAtlArray<ANNOTATION_ID>& ObjectsIds(
    CAtlArray<ANNOTATION_ID>& ids, std::initializer_list<ANNOTATION_ID> values)
{
    ids.RemoveAll();
    for (ANNOTATION_ID value : values)
        ids.Add(value);
    return ids;
}

// A lesson whose first page holds three strokes a, b and c (bottom first),
// made before the edit; each row adds what else it needs.
class UndoRoundTripObjectsTest : public RoundTripFixture {
protected:
    // Gives each test its first lesson. Tests that loop over rows call Reset again for each row,
    // so no row sees what an earlier one left behind.
    void SetUp() override { Reset(); }
    // The lesson's models go while their engine is there.
    void TearDown() override
    {
        // The engine is a member of this class and the lesson one of the base, so without this the
        // engine would be destroyed first. The controller is released before the lesson it works
        // on.
        controller.reset();
        lesson.reset();
    }

    // Replaces the lesson and places the strokes at 100, 200 and 300. The ids a, b and c are
    // overwritten, so an id or controller kept from before the call belongs to a lesson that is
    // gone.
    void Reset()
    {
        NewLesson(2);
        a = lesson->Place(undotest::Line(0, 100));
        b = lesson->Place(undotest::Line(0, 200));
        c = lesson->Place(undotest::Line(0, 300));
    }
    CScrivletDocument& Document() { return *lesson->document; }
    CComPtr<IAnnotation4Base> Find(ANNOTATION_ID id) { return lesson->Model()->FindInMasterList(id); }
    // Looks the table up by its id at each call. The edits below therefore capture ids and ask for
    // the object when they run, instead of holding a table pointer from the preparation.
    CComPtr<IAnnotation4Table> Table(ANNOTATION_ID id) { return CAnnotationManipulator::MakeTable(Find(id)); }
    // Places a table outside any command, so its creation is part of the state that undo must
    // return to.
    ANNOTATION_ID PlaceTable(unsigned rows = 2, unsigned columns = 2)
    {
        CComPtr<IAnnotation4Base> table
            = CreateTableAnnotation(Document().GetTempFileManager(), rows, columns);
        EXPECT_TRUE(table);
        return lesson->Place(table);
    }

    ANNOTATION_ID a = 0, b = 0, c = 0;
    // Scratch arrays for ObjectsIds and ObjectsCells, refilled just before each use. As members
    // they outlive the row's preparing function, so an edit that runs later can still fill them.
    CAtlArray<ANNOTATION_ID> ids;
    CAtlArray<int> cells;
    // Makes the model of the 3-D row. It must outlive the lesson, which TearDown sees to.
    undotest::Model3DEngine engine;
};

// Each kind of object edit: what the row prepares outside any command, and
// the edit itself.
TEST_F(UndoRoundTripObjectsTest, EveryObjectEditComesBackAndGoesAgain)
{
    // Preparing and editing are two steps: prepare runs after Reset with no command open and
    // returns the edit, which Check then opens as a command. What prepare does belongs to the
    // state before the edit.
    struct Row {
        const char* name;
        std::function<Edit()> prepare;
    };
    // The edits run after prepare has returned, so a local of prepare must be captured by value,
    // as in [&, table]. A plain [&] reaches the fixture's members through this, and those stay
    // valid.
    const Row rows[] = {
        { "add",
            [&] {
                return Edit { UNDOREDO_PASTE, kObjectsEveryone, [&] {
                                 // The object enters the master list first, because
                                 // AddToForeground takes the id that this gives.
                                 const ANNOTATION_ID id
                                     = controller->AddToMasterList(undotest::Line(0, 400), true);
                                 controller->AddToForeground(id, 0xFFFFFFFFu, nullptr, kObjectsEveryone);
                             } };
            } },
        { "add by a pen, below the others",
            [&] {
                return Edit { UNDOREDO_PASTE, kObjectsPen, [&] {
                                 const ANNOTATION_ID id = controller->AddToMasterList(undotest::Box(), true);
                                 // Index 0 puts the box under a, b and c, so undo and redo have to
                                 // keep the strokes above it in their order. The row before passes
                                 // 0xFFFFFFFFu in this place.
                                 controller->AddToForeground(id, 0, nullptr, kObjectsPen);
                             } };
            } },
        { "delete",
            [&] {
                // The middle stroke goes, so undo must bring it back between a and c. A bit that
                // merely added it again on top would differ in the order.
                return Edit { UNDOREDO_DELETE, kObjectsEveryone,
                    [&] { controller->RemoveFromForeground(b, kObjectsEveryone); } };
            } },
        { "move",
            [&] {
                // The new rectangle changes the place and the size together, and undo has to
                // restore both.
                return Edit { UNDOREDO_MOVE, kObjectsPen,
                    [&] { controller->PutPosition(b, RectF(50, 500, 200, 4), kObjectsPen); } };
            } },
        { "rotate",
            [&] {
                return Edit { UNDOREDO_ROTATE, kObjectsPen,
                    [&] { controller->PutRotation(b, 30, kObjectsPen, nullptr); } };
            } },
        { "rotate about a point",
            [&] {
                // Set on the object itself and before the command, so it belongs to the state that
                // undo has to reproduce.
                Find(b)->PutAnnotationRotationPoint(PointF(0, 0));
                return Edit { UNDOREDO_ROTATE, kObjectsPen, [&] {
                                 PointF centre(0, 0);
                                 controller->PutRotation(b, 45, kObjectsPen, &centre);
                             } };
            } },
        { "rotate about another point, its points and rotation point kept",
            [&] {
                Find(b)->PutAnnotationRotationPoint(PointF(110, 100));
                return Edit { UNDOREDO_ROTATE, kObjectsPen, [&] {
                                 // Floats hold 448.1, 104.9 and 38.4 only approximately. Turning
                                 // back by the same angle need not land on the very same points,
                                 // so this row shows whether undo restores the stroke exactly.
                                 PointF centre(448.1f, 104.9f);
                                 controller->PutRotation(b, 38.4f, kObjectsPen, &centre);
                             } };
            } },
        { "drag, the rotation point with it",
            [&] {
                Find(b)->PutAnnotationRotationPoint(PointF(110, 100));
                return Edit { UNDOREDO_MOVE, kObjectsPen, [&] {
                                 // Three parts of (10.3, 13.3) add up to about (30.9, 39.9) within
                                 // one command. Undo must take back the whole way, not just the
                                 // last part, and the rotation point must return to (110, 100) as
                                 // well.
                                 for (int part = 0; part < 3; ++part)
                                     controller->OffsetAnnotation(b, 10.3f, 13.3f, 1.0f, kObjectsPen);
                                 controller->PositionObjectsAtEndOfMove(
                                     PointF(140, 140), ObjectsIds(ids, { b }));
                             } };
            } },
        { "arrow keys",
            [&] {
                const boost::shared_ptr<IScrivPageSelection> everyone
                    = controller->GetAllUsersPageSelection();
                // The selection is made before the command. The edit names no objects and moves
                // whatever is selected, here the bottom and the top stroke, with b between them
                // left alone.
                everyone->AddSelection(ObjectsIds(ids, { a, c }), SELECTION_ID(), false);
                return Edit { UNDOREDO_MOVE, kObjectsEveryone,
                    [everyone] { everyone->DoTinyMoveWithArrowKeys(1, -1); } };
            } },
        { "3-D rotate",
            [&] {
                // A real model, standing turned: undo must turn it back to
                // where it stood, not to an orientation nobody cached.
                const ANNOTATION_ID model = lesson->Place(engine.Make(Document(), "0,0,1,0,1,0,-1,0,0"));
                // The orientation set here differs from the one the model was placed with, so both
                // undo and redo have a visible change to make.
                return Edit { UNDOREDO_3DROTATE, kObjectsEveryone,
                    [&, model] { controller->Put3DRotation(model, "0,1,0,-1,0,0,0,0,1"); } };
            } },
        { "rotation point",
            [&] {
                return Edit { UNDOREDO_MOVEROTATIONPOINT, kObjectsEveryone,
                    [&] { controller->MoveRotationPoint(b, PointF(12.5f, 7), POINTER_ID(5)); }, true };
            } },
        { "forward",
            [&] {
                // The bottom stroke is the one moved forward and the top one moved backward in the
                // next row. The other way round there would be no room to move, and the check
                // reports an edit that changes nothing.
                return Edit { UNDOREDO_ORDER, kObjectsEveryone,
                    [&] { controller->DoMoveForward(ObjectsIds(ids, { a }), 0); } };
            } },
        { "backward",
            [&] {
                return Edit { UNDOREDO_ORDER, kObjectsEveryone,
                    [&] { controller->DoMoveBackward(ObjectsIds(ids, { c }), 0); } };
            } },
        { "to front",
            [&] {
                return Edit { UNDOREDO_ORDER, kObjectsEveryone, [&] {
                                 controller->DoMoveToFront(ObjectsIds(ids, { a, b }));
                             } };
            } },
        { "to back",
            [&] {
                // The top stroke goes under the two others. Undo must put it back on top without
                // disturbing the order of a and b.
                return Edit { UNDOREDO_ORDER, kObjectsEveryone,
                    [&] { controller->DoMoveToBack(ObjectsIds(ids, { c })); } };
            } },
        { "a pen's reorder",
            [&] {
                // DoMoveToBack takes no pointer, unlike most calls here, so the pen is made the
                // current pointer beforehand, to agree with the pointer the command is opened
                // under.
                lesson->tools->SetCurrentPointer(kObjectsPen);
                return Edit { UNDOREDO_ORDER, kObjectsPen,
                    [&] { controller->DoMoveToBack(ObjectsIds(ids, { b })); } };
            } },
        { "group",
            [&] {
                // Stroke b lies between the two grouped ones and stays out. Undo must put a back
                // below it and c above it, so remembering one common place for both would not be
                // enough.
                return Edit { UNDOREDO_GROUP, kObjectsEveryone, [&] {
                                 CAtlArray<ANNOTATION_ID> notGrouped;
                                 controller->DoGroup(ObjectsIds(ids, { a, c }), notGrouped, kObjectsEveryone);
                             } };
            } },
        { "ungroup",
            [&] {
                CAtlArray<ANNOTATION_ID> notGrouped;
                // DoGroup returns a signed number, negative on failure, which the cast turns into
                // the id of the new group. The grouping happens before the command, so undoing the
                // edit must stop at the group and not take it apart.
                const auto group = ANNOTATION_ID(
                    controller->DoGroup(ObjectsIds(ids, { a, b }), notGrouped, kObjectsEveryone));
                return Edit { UNDOREDO_UNGROUP, kObjectsEveryone, [&, group] {
                                 CAtlArray<ANNOTATION_ID> members;
                                 controller->UngroupForegroundAnnotation(group, members, kObjectsEveryone);
                             } };
            } },
        { "erase a stroke in two",
            [&] {
                return Edit { UNDOREDO_ERASING, kObjectsEveryone, [&] {
                                 // The circle lies on stroke b, away from both its ends, so what
                                 // is left is two pieces. The cleanup runs in the same command, so
                                 // that undo takes back erasing and cleanup together.
                                 controller->DoEraseCircleInForegroundList(PointF(100, 200), 6);
                                 controller->CleanupEraserMess(1.0f);
                             } };
            } },
        { "clear the ink",
            [&] {
                return Edit { UNDOREDO_CLEARPAGE, kObjectsEveryone, [&] { controller->ClearInk(); }, true };
            } },
        { "property",
            [&] {
                return Edit { UNDOREDO_COLOR, kObjectsPen, [&] {
                                 // The null stands where other rows pass a variable for a new id;
                                 // the stroke's colour changes under the id it has.
                                 controller->PutAnnotationProperty(
                                     b, CColorProp(PROPERTYID(1), 0x00FF00u), nullptr, kObjectsPen);
                             } };
            } },
        { "font of a text, through a copy keeping its id",
            [&] {
                const ANNOTATION_ID text = lesson->Place(undotest::Text(Document(), L"Brüche", 100, 300));
                Find(text)->PutProperty(CLongProp(PROPERTYID(4), 200));
                // A stroke above the text keeps the text off the top. If the reformatted copy went
                // on top instead of into the old place, the order would show it.
                lesson->Place(undotest::Line(0, 500));
                return Edit { UNDOREDO_TEXTFONTCHANGE, kObjectsPen, [&, text] {
                                 CFontInfoProp font(
                                     CFontInfo(CAtlString(L"Arial"), 1, 40, true, false, false, 0));
                                 ANNOTATION_ID newId = 0;
                                 // A null would do where the id is of no interest, but here the
                                 // answer is the point: the controller may put in a copy, and the
                                 // caller must still find the text under its old id. The variable
                                 // starts at 0, so an answer that was not written fails the
                                 // comparison.
                                 controller->PutAnnotationProperty(text, font, &newId, kObjectsPen);
                                 EXPECT_EQ(text, newId);
                             } };
            } },
        { "replace a text by a text, each keeping its id and GUID",
            [&] {
                const ANNOTATION_ID text = lesson->Place(undotest::Text(Document(), L"Zähler", 100, 300));
                lesson->Place(undotest::Line(0, 500));
                return Edit { UNDOREDO_PASTE, kObjectsEveryone, [&, text] {
                                 // The new text is made inside the command, so undo has to bring
                                 // back the first text in its old place, under the line above it,
                                 // and redo the second one.
                                 const ANNOTATION_ID other = controller->AddToMasterList(
                                     undotest::Text(Document(), L"Nenner", 100, 300), true);
                                 controller->ReplaceAnnotation(
                                     text, other, 0xFFFFFFFFu, true, kObjectsEveryone);
                             } };
            } },
        { "colour of a group of a stroke and a text",
            [&] {
                const ANNOTATION_ID text = lesson->Place(undotest::Text(Document(), L"Brüche", 100, 300));
                CAtlArray<ANNOTATION_ID> notGrouped;
                const auto group = ANNOTATION_ID(
                    controller->DoGroup(ObjectsIds(ids, { a, text }), notGrouped, kObjectsEveryone));
                return Edit { UNDOREDO_COLOR, kObjectsPen, [&, group] {
                                 // The property is put on the group, so the change has to reach a
                                 // stroke and a text alike. Undo must give each member its own
                                 // former colour back.
                                 controller->PutAnnotationProperty(
                                     group, CColorProp(PROPERTYID(1), 0x00FF00u), nullptr, kObjectsPen);
                             } };
            } },
        { "duplicate a group standing between whole numbers",
            [&] {
                CAtlArray<ANNOTATION_ID> notGrouped;
                const auto group = ANNOTATION_ID(
                    controller->DoGroup(ObjectsIds(ids, { a, b }), notGrouped, kObjectsEveryone));
                // Moves the group off whole coordinates before the edit. If duplicating or undoing
                // it rounded a position, a difference would show in the comparison.
                controller->OffsetAnnotation(group, 110.3f, 0.7f, 1.0f, kObjectsEveryone);
                const boost::shared_ptr<IScrivPageSelection> everyone
                    = controller->GetAllUsersPageSelection();
                // DoClone takes what is selected, so the selection is emptied first and then holds
                // the group alone.
                everyone->UnselectAll(true);
                everyone->AddSelection(ObjectsIds(ids, { group }), SELECTION_ID(), false);
                return Edit { UNDOREDO_CLONE, kObjectsEveryone,
                    [&, everyone] { everyone->DoClone(Document().GetTempFileManager()); } };
            } },
        { "mirror a resized group of a turned stroke and a text",
            [&] {
                const ANNOTATION_ID text = lesson->Place(undotest::Text(Document(), L"Zähler", 100, 300));
                controller->PutRotation(a, 220, kObjectsEveryone, nullptr);
                CAtlArray<ANNOTATION_ID> notGrouped;
                const auto group = ANNOTATION_ID(
                    controller->DoGroup(ObjectsIds(ids, { a, text }), notGrouped, kObjectsEveryone));
                // The group is made 1.4 times as wide and as high, with its left and top edge
                // kept: a width of 100 would become 140. Together with the stroke turned by 220
                // degrees, its members then carry a turn and a scale that mirroring and its undo
                // must both respect.
                RectF bounds;
                Find(group)->get_RawPosition(&bounds);
                bounds.Width *= 1.4f;
                bounds.Height *= 1.4f;
                controller->PutPosition(group, bounds, kObjectsEveryone);
                return Edit { UNDOREDO_MIRRORED, kObjectsEveryone, [&, group] {
                                 controller->MirrorAnnotations(
                                     ObjectsIds(ids, { group }), PROPERTYID(50), kObjectsEveryone);
                             } };
            } },
        { "ungroup a turned group",
            [&] {
                CAtlArray<ANNOTATION_ID> notGrouped;
                const auto group = ANNOTATION_ID(
                    controller->DoGroup(ObjectsIds(ids, { a, c }), notGrouped, kObjectsEveryone));
                // The turn is given to the group and not to the strokes. Undo has to bring back a
                // group still turned by 72.3 degrees, with both strokes in it as they were.
                controller->PutRotation(group, 72.3f, kObjectsEveryone, nullptr);
                return Edit { UNDOREDO_UNGROUP, kObjectsEveryone, [&, group] {
                                 CAtlArray<ANNOTATION_ID> members;
                                 controller->UngroupForegroundAnnotation(group, members, kObjectsEveryone);
                             } };
            } },
        { "add below the page's bottom, the page grown with it",
            [&] {
                return Edit { UNDOREDO_PASTE, kObjectsEveryone, [&] {
                                 // The box reaches from 650 down to 730, past the height of 600
                                 // that the page is expected to outgrow. The growth is tested
                                 // while the command is still open, so it belongs to the edit, and
                                 // undo has to take back the height along with the box.
                                 const ANNOTATION_ID id = controller->AddToMasterList(
                                     undotest::Box(RectF(100, 650, 50, 80)), true);
                                 controller->AddToForeground(id, 0xFFFFFFFFu, nullptr, kObjectsEveryone);
                                 EXPECT_LT(600, lesson->Model()->GetPageHeight());
                             } };
            } },
        { "erase a stroke away whole from below the others",
            [&] {
                // The points lie within 4 units of (603, 52), so an eraser of size 30 centred
                // there covers the whole stroke and leaves no piece. It is put in at index 0, and
                // undo has to return it to the very bottom.
                const ANNOTATION_ID dot = controller->AddToMasterList(
                    undotest::Stroke({ { 600, 50 }, { 603, 52 }, { 606, 54 } }), true);
                controller->AddToForeground(dot, 0, nullptr, kObjectsEveryone);
                return Edit { UNDOREDO_ERASING, kObjectsEveryone, [&] {
                                 controller->DoEraseCircleInForegroundList(PointF(603, 52), 30);
                                 controller->CleanupEraserMess(1.0f);
                             } };
            } },
        { "replace",
            [&] {
                return Edit { UNDOREDO_PASTE, kObjectsEveryone, [&] {
                                 // A box takes the place of a stroke, so the object changes its
                                 // kind as well as its id. The replaced stroke is the middle one,
                                 // and its place in the order has to survive.
                                 const ANNOTATION_ID box = controller->AddToMasterList(undotest::Box(), true);
                                 controller->ReplaceAnnotation(b, box, 0xFFFFFFFFu, true, kObjectsEveryone);
                             } };
            } },
        { "table row insertion",
            [&] {
                const ANNOTATION_ID table = PlaceTable();
                return Edit { UNDOREDO_INSERTROW, kObjectsEveryone, [&, table] {
                                 controller->InsertTableRow(Table(table), ObjectsCells(cells, { 0 }), false);
                             } };
            } },
        { "table cells merged",
            [&] {
                const ANNOTATION_ID table = PlaceTable();
                const boost::shared_ptr<IScrivPageSelection> everyone
                    = controller->GetAllUsersPageSelection();
                // Cells 0 and 1 are neighbours in the two by two table, so they can become one.
                // They are selected before the command, since MergeTableCells takes no cells of
                // its own.
                everyone->SetTableSelection(Table(table), ObjectsCells(cells, { 0, 1 }));
                return Edit { UNDOREDO_MERGECELLS, kObjectsEveryone,
                    [everyone] { everyone->MergeTableCells(); } };
            } },
        { "a picture dropped into a table cell",
            [&] {
                const ANNOTATION_ID table = PlaceTable();
                CComPtr<IAnnotation4Base> picture = undotest::Box();
                // The picture is known to the page but not shown on it, as AddToForeground is not
                // called. The edit then has one thing to do, which is to put it into the cell, and
                // undo has to take it out again.
                controller->AddToMasterList(picture, true);
                return Edit { UNDOREDO_DROP, kObjectsPen, [&, table, picture] {
                                 CAnnotationArray objects;
                                 // The array is built when the edit runs; the captured smart
                                 // pointer keeps the picture alive until then.
                                 objects.Add(picture);
                                 controller->DropOnTable(
                                     Table(table), PointF(10, 5), objects, nullptr, kObjectsPen);
                             } };
            } },
        { "a text dropped into a table cell",
            [&] {
                const ANNOTATION_ID table = PlaceTable();
                CComPtr<IAnnotation4Base> text = undotest::Text(Document(), L"Zelle", 100, 300);
                // Prepared as the picture was, but with a text, since a cell can hold either and
                // both have to come out again.
                controller->AddToMasterList(text, true);
                return Edit { UNDOREDO_DROP, kObjectsPen, [&, table, text] {
                                 CAnnotationArray objects;
                                 objects.Add(text);
                                 controller->DropOnTable(
                                     Table(table), PointF(10, 5), objects, nullptr, kObjectsPen);
                             } };
            } },
        { "table layout",
            [&] {
                const ANNOTATION_ID table = PlaceTable();
                return Edit { UNDOREDO_INSERTCOLUMN, kObjectsEveryone,
                    [&, table] { controller->InsertTableColumn(Table(table), ObjectsCells(cells, { 0 })); } };
            } },
        { "table cell colour",
            [&] {
                CComPtr<IAnnotation4Base> coloured;
                // Attach takes over the reference from new, as in ObjectsCircle. The table is made
                // by hand here because PlaceTable would give one without the colour override.
                coloured.Attach(static_cast<CoAnnotationTable*>(
                    new ObjectsColourTable(Document().GetTempFileManager().get())));
                const ANNOTATION_ID table = lesson->Place(coloured);
                return Edit { UNDOREDO_TABLECELLCOLOR, kObjectsEveryone,
                    [&, table] { controller->SetCellFillColor(table, 1, 0x00FF00u); } };
            } },
        { "table cells hidden",
            [&] {
                const ANNOTATION_ID table = PlaceTable();
                const boost::shared_ptr<IScrivPageSelection> everyone
                    = controller->GetAllUsersPageSelection();
                // Cells 1 and 2 touch only at a corner of the two by two table, so the hidden
                // cells form no rectangle and each has to be remembered by itself.
                everyone->SetTableSelection(Table(table), ObjectsCells(cells, { 1, 2 }));
                return Edit { UNDOREDO_TABLESHADE, kObjectsEveryone,
                    [everyone] { everyone->SetTableShow(false); }, true };
            } },
        { "a recognised table placed",
            [&] {
                // A shared pointer, because the edit keeps the recogniser after the preparation
                // has returned and passes it on when the table is placed.
                auto recognizer = boost::shared_ptr<ITableRecognizer>(
                    CAnnotationManipulator::CreateTableRecognizer(Document().GetTempFileManager().get()));
                CAtlArray<ANNOTATION_ID> grid;
                // Each round draws one horizontal and one vertical line. At 100, 200, 300 and 400
                // this makes eight strokes, the grid of a table of three rows and three columns.
                for (int k = 0; k < 4; ++k) {
                    const float at = 100.f + 100 * k;
                    for (const std::vector<PointF>& line :
                        { std::vector<PointF> { { 100, at }, { 250, at }, { 400, at } },
                            std::vector<PointF> { { at, 100 }, { at, 250 }, { at, 400 } } }) {
                        // Each line goes two ways: as a stroke onto the page, and as points into
                        // the recogniser. The two must agree, since the table stands for the
                        // strokes selected below.
                        grid.Add(lesson->Place(undotest::Stroke(line)));
                        CAtlArray<tagPenPointF> points;
                        for (const PointF& p : line) {
                            tagPenPointF point;
                            point.x = p.X;
                            point.y = p.Y;
                            point.connected = 1;
                            points.Add(point);
                        }
                        recognizer->AddLine(points);
                    }
                }
                const boost::shared_ptr<IScrivPageSelection> everyone
                    = controller->GetAllUsersPageSelection();
                // Selects the eight drawn strokes, whose ids were gathered in the loop. They are
                // what the recognised table is placed for.
                everyone->AddSelection(grid, SELECTION_ID(), false);
                return Edit { UNDOREDO_INSERTTABLE, kObjectsEveryone,
                    [everyone, recognizer]() mutable {
                        CComPtr<IAnnotation4Base> table = recognizer->Recognize();
                        // ASSERT_TRUE leaves just this lambda, not the test, but it keeps a null
                        // table from being placed. The lambda is mutable so that its own copy of
                        // the recogniser can be passed as something other than const.
                        ASSERT_TRUE(table);
                        EXPECT_EQ(1, everyone->DoPlaceRecognizedTable(table, recognizer));
                    },
                    true };
            } },
        { "handwriting renews its group at the tenth stroke",
            [&] {
                // The controller keeps the function after this preparation ends, so the counter is
                // shared and captured by value. Each reading adds 100, starting with 1100, which
                // makes the grouping independent of how fast the test runs.
                auto clock = std::make_shared<uint32_t>(1000);
                controller->SetWritingClock([clock] { return *clock += 100; });
                // Nine strokes, each 15 to the right of the last, starting at 600 and ending with
                // one at 720. The tenth, in the edit, begins at 735 and so carries on the same row
                // of writing with the same pointer.
                for (int i = 0; i < 9; ++i) {
                    const ANNOTATION_ID id = controller->AddToMasterList(
                        undotest::Stroke(
                            { { 600.f + 15 * i, 100 }, { 605.f + 15 * i, 120 }, { 610.f + 15 * i, 140 } }),
                        true);
                    controller->AddGroupableWritingToPage(id, POINTER_ID(0x105));
                }
                return Edit { UNDOREDO_WRITING, kObjectsEveryone,
                    [&] {
                        const ANNOTATION_ID id = controller->AddToMasterList(
                            undotest::Stroke({ { 735, 100 }, { 740, 120 }, { 745, 140 } }), true);
                        controller->AddGroupableWritingToPage(id, POINTER_ID(0x105));
                        // Makes sure that the writing really was gathered into a single group.
                        // Without that, the row could pass without having renewed anything.
                        ASSERT_EQ(1u, controller->GetAutoGroups().size());
                    },
                    true };
            } },
        { "a circle divided",
            [&] {
                const ANNOTATION_ID circle = lesson->Place(ObjectsCircle(100));
                // One object is replaced by several, so undo has to remove all the parts and bring
                // back the one circle.
                return Edit { UNDOREDO_SHAPEDIVISION, kObjectsEveryone,
                    [&, circle] { controller->DivideShape(ObjectsIds(ids, { circle }), 4); }, true };
            } },
        { "a rotation and a move in one command",
            [&] {
                return Edit { UNDOREDO_MOVE, kObjectsPen, [&] {
                                 // Two changes to one stroke share a command. Undoing the position
                                 // alone would leave the stroke turned by 90 degrees, so both have
                                 // to be taken back in a single undo.
                                 controller->PutRotation(b, 90, kObjectsPen, nullptr);
                                 controller->PutPosition(b, RectF(300, 50, 4, 200), kObjectsPen);
                             } };
            } },
        { "an object made a question choice",
            [&] {
                EXPECT_EQ(S_OK,
                    controller->CreateQuestion(
                        CAtlStringA("<question plaintext='Q' format='choice' "
                                    "labelstyle='upper-alpha' correct='1'><choice label='1' "
                                    "plaintext='Ja'/><choice label='2' plaintext='Nein'/>"
                                    "</question>"),
                        nullptr, false));
                const ANNOTATION_ID text = lesson->Place(undotest::Text(Document(), L"Vielleicht", 100, 300));
                // Drops what making the question may have recorded, so the history starts empty
                // and the edit is the one command in it. The text becomes a third choice beside
                // the two of the question.
                lesson->Manager().EmptyUndoRedoHistory(0);
                // 0xFFFFFFFF is the answer when no choice was made, and the edit would then have
                // tested nothing.
                return Edit { UNDOREDO_INSERTCHOICE, kObjectsEveryone,
                    [&, text] { EXPECT_NE(0xFFFFFFFFu, controller->DoConvertToQuestionChoice(text)); } };
            } },
    };
    // Under a decimal comma as well, and with a second lesson open that no
    // edit, undo or redo may touch.
    const boost::shared_ptr<CScrivletDocument> other = mosaiq::test::MakeNewTestLesson();
    // Taken once, before any row runs. Each row is compared with this same picture, so a change to
    // the second lesson shows in the row that made it and in those that follow.
    const undoroundtrip::LessonPicture otherBefore = undoroundtrip::TakePicture(*other);
    for (const bool german : { false, true }) {
        SCOPED_TRACE(german ? "decimal comma" : "decimal point");
        // Declared inside the loop, so the locale lasts for one pass. It stays null in the first
        // pass.
        std::unique_ptr<GermanProcessLocale> locale;
        if (german) {
            locale = std::make_unique<GermanProcessLocale>(GermanProcessLocale::CppGlobal);
            // Skipping returns from the whole test. The decimal point pass comes first, so its
            // rows have already been checked when the locale turns out to be missing.
            if (!locale->available())
                GTEST_SKIP() << "de_DE.UTF-8 is not installed";
        }
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            // The order matters: prepare uses the new lesson with its ids a, b and c, and Check
            // needs the state that prepare leaves. No assertion here ends the loop, so one failing
            // row does not hide the next.
            Reset();
            const Edit edit = row.prepare();
            lesson->Check(edit);
            EXPECT_TRUE(undoroundtrip::SamePicture(otherBefore, undoroundtrip::TakePicture(*other)));
            // An unchanged picture would not show a command that was recorded with the wrong
            // lesson, so the second lesson's history is tested as well.
            EXPECT_EQ(0u, other->GetUndoRedoManager()->GetUndoCount());
        }
    }
}

// A lone equation joined to a graph, and a group holding one, taken off the
// page by either way: the connection leaves with it and the graph drops the
// equation's data; undo brings object and connection back joined, each
// where it stood, and the equation feeds the graph again; redo takes them
// again.
TEST_F(UndoRoundTripObjectsTest, ConnectionsLeaveWithTheirEndsAndComeBackWithThem)
{
    // Done before the first graph object or connection of this test is made.
    RegisterGraphAnnotations();
    struct Case {
        const char* name;
        bool grouped;
        bool bySelection;
    };
    for (const Case& c :
        { Case { "an equation removed", false, false }, Case { "a group removed", true, false },
            Case { "a group deleted through a selection", true, true } }) {
        SCOPED_TRACE(c.name);
        Reset();
        CComPtr<IAnnotation4Base> graph;
        graph.Attach(new TestEndPoint(ANNOTATION_2DGRAPH));
        CComPtr<IAnnotation4Base> equation;
        equation.Attach(new TestEndPoint(ANNOTATION_EQUATION));
        // This is what gets taken off the page: the equation itself, or the outermost group that
        // holds it. The connection is made to the equation in either case.
        CComPtr<IAnnotation4Base> removed = equation;
        if (c.grouped) {
            // The equation sits two levels deep, in a group inside a group with a box beside it.
            // Removing the outer group must still find the connection, which a look at its direct
            // members would miss.
            CComPtr<IAnnotation4Base> inner = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
            CAnnotationManipulator::MakeList(inner)->InsertAnnotation2(equation, -1);
            removed = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
            CAnnotationManipulator::MakeList(removed)->InsertAnnotation2(inner, -1);
            CAnnotationManipulator::MakeList(removed)->InsertAnnotation2(undotest::Box(), -1);
        }
        lesson->Place(graph);
        const ANNOTATION_ID removedId = lesson->Place(removed);
        CComPtr<IAnnotation4Base> connection = CAnnotationManipulator::Connect(equation, graph);
        ASSERT_TRUE(connection);
        const ANNOTATION_ID connectionId = lesson->Place(connection);
        // Something above both, whose place must not change either.
        lesson->Place(undotest::Line(0, 400));
        // Plain pointers to the test's own end points, used to read what the graph received and to
        // set what the equation supplies. The smart pointers above keep both objects alive.
        auto* graphEnd = static_cast<TestEndPoint*>(graph.p);
        // The equation gets a data object of its own, so that after undo the test can tell by the
        // pointer whether the graph was fed with exactly this one.
        static_cast<TestEndPoint*>(equation.p)->m_data = boost::make_shared<ClearDataSet>();
        lesson->Manager().EmptyUndoRedoHistory(0);
        auto shown = [&](ANNOTATION_ID id) { return lesson->Model()->IsInForegroundList(id); };

        lesson->Check(Edit { UNDOREDO_DELETE, kObjectsPen, [&] {
                                // Connecting and placing may already have sent something to the
                                // graph. It is cleared first, so the count below covers the
                                // removal alone.
                                graphEnd->m_received.clear();
                                if (c.bySelection) {
                                    const boost::shared_ptr<IScrivPageSelection> pen
                                        = controller->GetPageSelection(kObjectsPen);
                                    pen->AddSelection(removedId, SELECTION_ID());
                                    pen->DoDelete();
                                } else {
                                    controller->RemoveFromForeground(removedId, kObjectsPen);
                                }
                                // One message and no more, even when the equation leaves inside
                                // nested groups. ASSERT also protects the indexing that follows.
                                ASSERT_EQ(1u, graphEnd->m_received.size());
                                EXPECT_EQ(IMathDataSet::CLEAR, graphEnd->m_received[0]->getType());
                                CStringProp guid(PROPERTYID(71));
                                equation->GetProperty(&guid);
                                // The message to drop the data carries the equation's own
                                // identifier, so a graph with several equations could tell which
                                // one has left.
                                EXPECT_EQ(guid.m_Value, graphEnd->m_received[0]->GetConnectionGuid());
                            } });
        // Redone last: both gone, nothing joined.
        EXPECT_FALSE(shown(removedId));
        EXPECT_FALSE(shown(connectionId));
        EXPECT_FALSE(CAnnotationManipulator::IsConnected(graph));

        // Cleared again, as the checks above ran undo and redo several times. What arrives from
        // here on comes from this one undo.
        graphEnd->m_received.clear();
        lesson->Manager().Undo();
        EXPECT_TRUE(shown(removedId));
        EXPECT_TRUE(shown(connectionId));
        EXPECT_TRUE(CAnnotationManipulator::IsConnected(graph));
        // Stops before back() is called on an empty list.
        ASSERT_FALSE(graphEnd->m_received.empty());
        // Compares pointers, not contents. The last thing the graph received must be the
        // equation's own data object, so a leftover message to drop data would not pass.
        EXPECT_EQ(static_cast<TestEndPoint*>(equation.p)->m_data, graphEnd->m_received.back());
        CAnnotationArray scratch;
        // Leaves the two ends unjoined before this round's pointers go. The scratch array takes
        // what the call hands back and is not read.
        CAnnotationManipulator::DisconnectAll(equation, scratch);
    }
}

// A text reformatted inside a group puts the group's other members into a
// rebuilt group; an equation among them stays joined to its graph through
// the edit, its undo and its redo.
TEST_F(UndoRoundTripObjectsTest, ARebuiltGroupKeepsItsMembersConnectionsBackAndForth)
{
    RegisterGraphAnnotations();
    CComPtr<IAnnotation4Base> graph;
    graph.Attach(new TestEndPoint(ANNOTATION_2DGRAPH));
    CComPtr<IAnnotation4Base> equation;
    equation.Attach(new TestEndPoint(ANNOTATION_EQUATION));
    CComPtr<IAnnotation4Base> text = undotest::Text(Document(), L"Brüche", 100, 300);
    CComPtr<IAnnotation4Base> group = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
    // The equation and the text are members of the same group. The edit is aimed at the text
    // alone, which makes the equation the bystander whose connection is at stake.
    CAnnotationManipulator::MakeList(group)->InsertAnnotation2(equation, -1);
    CAnnotationManipulator::MakeList(group)->InsertAnnotation2(text, -1);
    lesson->Place(graph);
    const ANNOTATION_ID groupId = lesson->Place(group);
    CComPtr<IAnnotation4Base> connection = CAnnotationManipulator::Connect(equation, graph);
    ASSERT_TRUE(connection);
    const ANNOTATION_ID connectionId = lesson->Place(connection);
    // This text is not placed on the page. It serves to supply the formatting, so the edit has
    // something different from the text's own to apply.
    CComPtr<IAnnotation4Base> source = undotest::Text(Document(), L"Fett", 100, 300);
    source->PutProperty(CLongProp(PROPERTYID(4), 200));
    CTextPropertiesPtr formatting;
    // Fills the structure with text properties that this test has to delete itself, further down.
    source->GetProperty(&formatting);
    lesson->Manager().EmptyUndoRedoHistory(0);

    lesson->Check(Edit { UNDOREDO_TEXTFONTCHANGE, kObjectsEveryone, [&] {
                            // The call reports the rebuilt group and the new text through these
                            // two. They are not compared, as the test follows the group and the
                            // connection by their old ids.
                            ANNOTATION_ID newGroup = 0;
                            ANNOTATION_ID newText = 0;
                            EXPECT_EQ(S_OK,
                                controller->ReplaceTextAnnotationInsideGroup(
                                    groupId, GetAnnotationIDForAnn(text), formatting, &newGroup, &newText));
                        } });
    // Deleted after Check, because the edit hands the formatting over when it runs.
    delete formatting.m_pTextProperties;
    // Both halves are needed: a connection could be shown while its ends are apart, or the ends
    // could be joined while the connection is missing from the page.
    auto joined = [&] {
        return lesson->Model()->IsInForegroundList(connectionId)
            && CAnnotationManipulator::IsConnected(graph);
    };
    EXPECT_TRUE(joined()) << "redone";
    // Check ends with the edit redone, so this single undo leads back to the group as it was
    // before.
    lesson->Manager().Undo();
    EXPECT_TRUE(joined()) << "undone";
    EXPECT_TRUE(lesson->Model()->IsInForegroundList(groupId));
    CAnnotationArray scratch;
    CAnnotationManipulator::DisconnectAll(equation, scratch);
}

// Grouping and deleting what a pen selected, as the host's menu does: the
// command comes back whole through undo and goes again through redo, also
// on a page of 10,000 strokes; grouping answers as CanGroup does.
TEST_F(UndoRoundTripObjectsTest, ASelectionGroupedOrDeletedComesBackWhole)
{
    enum Prepared { Plain, ThirdLocked, FirstTwoGrouped, TenThousand };
    struct Case {
        const char* name;
        Prepared prepared;
        tagUNDOREDOTYPE type;
        // The page afterwards: objects shown, and the pen's selection
        // right after the edit (undo and redo select nothing).
        size_t shown;
        unsigned selected;
    };
    // The numbers follow from the three strokes. With c locked, a and b become one group and c
    // stays beside it, which makes two shown and two selected. Deleting spares nothing, so those
    // rows end at zero.
    const Case cases[] = {
        { "three strokes grouped", Plain, UNDOREDO_GROUP, 1, 1 },
        { "a locked stroke stays out and selected", ThirdLocked, UNDOREDO_GROUP, 2, 2 },
        { "a group and a stroke grouped", FirstTwoGrouped, UNDOREDO_GROUP, 1, 1 },
        { "10,000 strokes grouped", TenThousand, UNDOREDO_GROUP, 1, 1 },
        { "three strokes deleted", Plain, UNDOREDO_DELETE, 0, 0 },
        { "a locked stroke deleted too", ThirdLocked, UNDOREDO_DELETE, 0, 0 },
        { "a group and a stroke deleted", FirstTwoGrouped, UNDOREDO_DELETE, 0, 0 },
        { "10,000 strokes deleted", TenThousand, UNDOREDO_DELETE, 0, 0 },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        if (row.prepared == FirstTwoGrouped) {
            CAtlArray<ANNOTATION_ID> notGrouped;
            // A negative result means that no group was made. The rows that depend on the group
            // would then test something else, so the test stops here.
            ASSERT_GE(controller->DoGroup(ObjectsIds(ids, { a, b }), notGrouped, kObjectsEveryone), 0);
        }
        if (row.prepared == TenThousand) {
            // Starts at 3 because Reset has already placed three strokes, which brings the page to
            // exactly 10,000. The places repeat every 700 strokes: numbers 3 and 703 both stand at
            // (3, 3), so objects lying on each other are covered too.
            for (int i = 3; i < 10000; ++i)
                lesson->Place(undotest::Line(float(i % 50), float(i % 700)));
        }
        // The grouping above may have left a command behind, and the check has to start from an
        // empty history.
        lesson->Manager().EmptyUndoRedoHistory(0);
        const boost::shared_ptr<IScrivPageSelection> pen = controller->GetPageSelection(kObjectsPen);
        pen->SelectAll();
        // Locked once selected: it stays selected and out of any group.
        if (row.prepared == ThirdLocked)
            Find(c)->PutProperty(CLongProp(PROPERTYID(5), 16));
        // Asked before the edit, so that the answer can be held against the S_OK of DoGroup. With
        // c locked there are still two strokes left to group.
        EXPECT_TRUE(pen->CanGroup());

        lesson->Check(Edit { row.type, kObjectsPen, [&] {
                                if (row.type == UNDOREDO_GROUP)
                                    EXPECT_EQ(S_OK, pen->DoGroup());
                                else
                                    EXPECT_EQ(S_OK, pen->DoDelete());
                                // Fetched from the controller again, so that the count is the one
                                // the pen has on the page after the edit and not that of an older
                                // selection object.
                                const boost::shared_ptr<IScrivPageSelection> now
                                    = controller->GetPageSelection(kObjectsPen);
                                EXPECT_EQ(row.selected, now->GetCount());
                                // Just the grouping row is tested here, as deleting takes the
                                // locked stroke too. The count of two alone would not tell whether
                                // it is c that stayed selected.
                                if (row.prepared == ThirdLocked && row.type == UNDOREDO_GROUP) {
                                    EXPECT_TRUE(now->IsSelected(c));
                                    EXPECT_TRUE(lesson->Model()->IsInForegroundList(c));
                                }
                            } });
        // Redone last.
        EXPECT_EQ(row.shown, size_t(lesson->Model()->GetForegroundAnnotationCount()));
    }
}

} // namespace
