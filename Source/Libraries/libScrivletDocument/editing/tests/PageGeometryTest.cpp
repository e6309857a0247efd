// Geometry that is not finite never reaches a page object: each entry of the
// page controller and of a selection that takes positions, sizes, points,
// angles, offsets or scale factors refuses NaN, both infinities and a double
// beyond the float range, and every object stays as it was; lining up and
// spreading out pass over an object whose own bounds are not finite.

#include "AnnotationFactory.h"
#include "CFloatProp.h"
#include "CMatchingDecorator.h"
#include "CMetaProp.h"
#include "CPointFProp.h"
#include "CScrivPageController.h"
#include "CScrivletNotifier.h"
#include "EditingTestModel3D.h"
#include "EditingTestPage.h"
#include "IAnnotation4Table.h"
#include "IScrivPageSelection.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "tagErasedAnnotationInfo.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

const POINTER_ID kGeometryPointer(4);

// The bounds are set on the box itself, before it is on a page, so the controller's checks have no
// part in them.
CComPtr<IAnnotation4Base> GeometryBox(RectF bounds)
{
    CComPtr<IAnnotation4Base> box = editingtest::Own(new TestBox(ANNOTATION_PEN));
    box->put_RawPosition(bounds);
    return box;
}

// What a page object's place is made of, compared bit for bit.
struct GeometryState {
    RectF bounds;
    float rotation = 0;
    PointF pivot;
    // Comparing bytes finds a NaN equal to the same NaN and tells 0 from -0, where comparing
    // floats would do the opposite. It works because the members are made of floats with no gaps
    // between them; a member that brought padding would make the result unreliable.
    bool operator==(const GeometryState& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};

// The readable form of a state. It serves failure messages and, in the lining-up test, is itself
// what gets compared.
std::string GeometryText(const GeometryState& s)
{
    return editingtest::Number(s.bounds.X) + " " + editingtest::Number(s.bounds.Y) + " "
        + editingtest::Number(s.bounds.Width) + " " + editingtest::Number(s.bounds.Height) + " turned "
        + editingtest::Number(s.rotation) + " about " + editingtest::Number(s.pivot.X) + " "
        + editingtest::Number(s.pivot.Y);
}

class PageGeometryTest : public ::testing::Test, public editingtest::Page<> {
protected:
    // Builds one page with an object for each kind of entry under test: two plain boxes, a
    // matching piece, a table and a 3-D model, plus one box kept off the page. The kinds are
    // registered before the table is created. Handlers are attached before the objects are placed,
    // so the events of the setup have to be cleared at the end.
    PageGeometryTest()
        : Page(L"Geometry")
    {
        RegisterTextTableQuestionAnnotations();
        CScrivletNotifier* notifier = document->GetNotifier();
        // The handlers note just the kind of event and the object's name. A refused call must
        // cause none, so the values they carry do not matter.
        notifier->AnnotationMoved += [this](PAGE_ID, ANNOTATION_ID id, RectF, RectF, const POINTER_ID&) {
            events.push_back("moved " + Name(id));
        };
        notifier->AnnotationRotated += [this](PAGE_ID, ANNOTATION_ID id, float, float, const POINTER_ID&,
                                           PointF*) { events.push_back("rotated " + Name(id)); };
        notifier->AnnotationRotationPointMoved +=
            [this](PAGE_ID, ANNOTATION_ID id, PointF, PointF) { events.push_back("pivot " + Name(id)); };
        notifier->PropertyChanged += [this](PAGE_ID, ANNOTATION_ID id, const CAnnProp*, const CAnnProp*,
                                         const POINTER_ID&) { events.push_back("property " + Name(id)); };
        notifier->TableCellLayoutChanged +=
            [this](PAGE_ID, ANNOTATION_ID id, IUnknown*, IUnknown*, const POINTER_ID&) {
                events.push_back("layout " + Name(id));
            };
        notifier->AnnotationsErased +=
            [this](PAGE_ID, const CAtlArray<ANNOTATION_ID>&, const CAtlArray<ANNOTATION_ID>&,
                const CAtlArray<tagErasedAnnotationInfo>&,
                const CAtlArray<tagErasedAnnotationInfo>&) { events.push_back("erased"); };

        // Placed first, so it is the first entry of State(); the overflow test relies on that.
        a = Place(GeometryBox(RectF(10, 20, 40, 20)), "a");
        b = Place(GeometryBox(RectF(100, 50, 30, 30)), "b");
        CComPtr<IAnnotation4Base> content = editingtest::Own(new TestBox(ANNOTATION_TEXT));
        content->put_RawPosition(RectF(200, 100, 80, 40));
        piece = Place(
            editingtest::Own(static_cast<IAnnotation4Base*>(new CMatchingDecorator(content, POSITION_LEFT))),
            "piece");
        // Spans 10 to 210 across and 300 to 400 down, so its middle is (110, 350), the point the
        // separator entries work around.
        tableObject = CreateTableAnnotation(document->GetTempFileManager(), 2, 2);
        tableObject->put_RawPosition(RectF(10, 300, 200, 100));
        // The table interface of the same object: the calls on cells need this pointer, while
        // placing and positioning use the other.
        table = CAnnotationManipulator::MakeTable(tableObject);
        Place(tableObject, "table");
        auto* model3D = new editingtest::Model3D;
        threeD = editingtest::Own(static_cast<IAnnotation4Base*>(model3D));
        threeD->put_RawPosition(RectF(300, 300, 60, 60));
        Place(threeD, "model");
        // Named but not placed, so it is free to be dropped on the table or on the model. A
        // refused drop must leave it where it is.
        loose = GeometryBox(RectF(500, 500, 10, 10));
        Register(loose, "loose");
        // Drops what placing the objects recorded, so that the tests start with no events.
        events.clear();
    }

    // Every object shown, and the loose one, bottom first.
    std::vector<GeometryState> State()
    {
        // The loose box is not among the foreground ids and is added last by hand. The order is
        // fixed, so two results can be compared entry by entry.
        std::vector<GeometryState> states;
        for (ANNOTATION_ID id : Foreground())
            states.push_back(StateOf(model->FindInMasterList(id)));
        states.push_back(StateOf(loose));
        return states;
    }
    static GeometryState StateOf(IAnnotation4Base* object)
    {
        // Reads the object itself and so shows any change, whether or not an event announced it.
        GeometryState state;
        object->get_RawPosition(&state.bounds);
        state.rotation = object->get_Rotation();
        state.pivot = object->GetAnnotationRotationPoint();
        return state;
    }
    // Returns a member because the controller takes its lists by non-const reference, which a
    // temporary cannot bind to. Each call empties and refills that same list, so one call must not
    // use two results of this together.
    CAtlArray<ANNOTATION_ID>& Ids(std::initializer_list<ANNOTATION_ID> list)
    {
        ids.RemoveAll();
        for (ANNOTATION_ID id : list)
            ids.Add(id);
        return ids;
    }
    boost::shared_ptr<IScrivPageSelection> Everyone() { return controller->GetAllUsersPageSelection(); }

    ANNOTATION_ID a = 0;
    ANNOTATION_ID b = 0;
    ANNOTATION_ID piece = 0;
    CComPtr<IAnnotation4Base> tableObject;
    CComPtr<IAnnotation4Table> table;
    CComPtr<IAnnotation4Base> threeD;
    CComPtr<IAnnotation4Base> loose;
    CAtlArray<ANNOTATION_ID> ids;
};

TEST_F(PageGeometryTest, EveryGeometryEntryRefusesWhatIsNotFiniteAndChangesNothing)
{
    // Entries without an answer (void) only have to leave the page alone.
    const long kNoAnswer = 1234;
    using Entry = std::function<long(float)>;
    // Each entry feeds the test value into one call whose other arguments are finite, and hands
    // back the call's answer. An entry without an answer returns kNoAnswer, which skips the check
    // for failure but not the checks on state and events.
    const struct {
        const char* name;
        Entry call;
    } entries[] = {
        { "position x",
            [&](float v) { return controller->PutPosition(a, RectF(v, 20, 40, 20), kGeometryPointer); } },
        { "position y",
            [&](float v) { return controller->PutPosition(a, RectF(10, v, 40, 20), kGeometryPointer); } },
        { "width",
            [&](float v) { return controller->PutPosition(a, RectF(10, 20, v, 20), kGeometryPointer); } },
        { "height",
            [&](float v) { return controller->PutPosition(a, RectF(10, 20, 40, v), kGeometryPointer); } },
        { "offset across",
            [&](float v) { return controller->OffsetAnnotation(a, v, 0, 1, kGeometryPointer); } },
        { "offset down",
            [&](float v) { return controller->OffsetAnnotation(a, 0, v, 1, kGeometryPointer); } },
        { "offset zoom",
            [&](float v) { return controller->OffsetAnnotation(a, 5, 5, v, kGeometryPointer); } },
        { "angle", [&](float v) { return controller->PutRotation(a, v, kGeometryPointer, nullptr); } },
        { "turn centre x",
            [&](float v) {
                // The angle is a good one here, so the refusal has to come from the centre.
                PointF centre(v, 0);
                return controller->PutRotation(a, 30, kGeometryPointer, &centre);
            } },
        { "turn centre y",
            [&](float v) {
                PointF centre(0, v);
                return controller->PutRotation(a, 30, kGeometryPointer, &centre);
            } },
        { "turn by", [&](float v) { return controller->DeltaRotation(a, v, kGeometryPointer); } },
        { "rotation point",
            [&](float v) {
                controller->MoveRotationPoint(a, PointF(v, 0), kGeometryPointer);
                return kNoAnswer;
            } },
        { "end of a move",
            [&](float v) { return controller->PositionObjectsAtEndOfMove(PointF(0, v), Ids({ a })); } },
        { "erased place",
            [&](float v) {
                // The first record gives b the place it already has and the second carries the bad
                // value for a. One bad record must refuse the whole call, so not even the erase
                // event may be heard.
                CAtlArray<tagErasedAnnotationInfo> records;
                records.Add(tagErasedAnnotationInfo { 0, RectF(100, 50, 30, 30), b, nullptr });
                records.Add(tagErasedAnnotationInfo { 0, RectF(v, 20, 40, 20), a, nullptr });
                CAtlArray<ANNOTATION_ID> order;
                // Passes the page's present order, which leaves the record as the one thing to
                // refuse.
                model->GetAnnotationIDArray(order);
                return controller->PutAnnotationsErased(order, records);
            } },
        { "erased turn",
            [&](float v) {
                // The same call with a good place and the bad value as the rotation.
                CAtlArray<tagErasedAnnotationInfo> records;
                records.Add(tagErasedAnnotationInfo { v, RectF(10, 20, 40, 20), a, nullptr });
                CAtlArray<ANNOTATION_ID> order;
                model->GetAnnotationIDArray(order);
                return controller->PutAnnotationsErased(order, records);
            } },
        { "number record",
            [&](float v) {
                return controller->PutAnnotationProperty(
                    a, CFloatProp(PROPERTYID(22), v), nullptr, kGeometryPointer);
            } },
        { "point record",
            [&](float v) {
                return controller->PutAnnotationProperty(
                    a, CPointFProp(PROPERTYID(98), PointF(v, 0)), nullptr, kGeometryPointer);
            } },
        { "named record",
            [&](float v) {
                // The bad number sits inside a named property, so the check has to look into the
                // wrapper and not just at the outer record.
                return controller->PutAnnotationProperty(a,
                    CMetaProp(CAtlString(L"scale"), new CFloatProp(PROPERTYID(171), v)), nullptr,
                    kGeometryPointer);
            } },
        { "records with one bad",
            [&](float v) {
                // The good record comes first, so applying records one by one would change b
                // before the bad one is met. The state compared here does not hold this property;
                // an early change would show as a "property b" event. The list holds plain
                // pointers to these two locals, which live until the call is over.
                CFloatProp good(PROPERTYID(22), 2);
                CPointFProp bad(PROPERTYID(98), PointF(0, v));
                CAtlArray<CAnnProp*> records;
                records.Add(&good);
                records.Add(&bad);
                return controller->PutAnnotationProperties(b, records, nullptr, kGeometryPointer);
            } },
        { "record in a table",
            [&](float v) {
                return controller->PutAnnotationPropertyInTable(
                    table, a, CFloatProp(PROPERTYID(22), v), nullptr, kGeometryPointer);
            } },
        { "erasing circle centre",
            [&](float v) { return controller->DoEraseCircleInForegroundList(PointF(v, 30), 5); } },
        { "erasing circle radius",
            [&](float v) { return controller->DoEraseCircleInForegroundList(PointF(20, 30), v); } },
        { "erasing polygon",
            [&](float v) {
                // One bad coordinate in one corner is enough to refuse the polygon.
                const PointF corners[4] = { PointF(0, 0), PointF(100, 0), PointF(100, v), PointF(0, 100) };
                return controller->DoErasePolygonInForegroundList(corners);
            } },
        { "left to",
            [&](float v) {
                return controller->DoVerticalAlignLeft(RectF(v, 0, 50, 50), Ids({ a, b }));
            } },
        { "right to",
            [&](float v) {
                // The bad value is the width because the right edge is X plus Width. The other
                // entries of this group likewise spoil a number that goes into the edge or centre
                // they line up to.
                return controller->DoVerticalAlignRight(RectF(0, 0, v, 50), Ids({ a, b }));
            } },
        { "centre across to",
            [&](float v) {
                return controller->DoVerticalAlignCenter(RectF(v, 0, 50, 50), Ids({ a, b }));
            } },
        { "top to",
            [&](float v) {
                return controller->DoHorizontalAlignTop(RectF(0, v, 50, 50), Ids({ a, b }));
            } },
        { "centre down to",
            [&](float v) {
                // The middle is Y plus half the height, so a bad height spoils it although Y is
                // finite.
                return controller->DoHorizontalAlignCenter(RectF(0, 0, 50, v), Ids({ a, b }));
            } },
        { "bottom to",
            [&](float v) {
                return controller->DoHorizontalAlignBottom(RectF(0, v, 50, 50), Ids({ a, b }));
            } },
        { "spread across in",
            [&](float v) {
                return controller->DoHorizontalDistribution(RectF(v, 0, 500, 50), Ids({ a, b }));
            } },
        { "spread down in",
            [&](float v) {
                return controller->DoVerticalDistribution(RectF(0, 0, 50, v), Ids({ a, b }));
            } },
        { "puzzle height",
            [&](float v) { return controller->SetPuzzleHeight(piece, RectF(200, 100, 80, v)); } },
        { "table drop",
            [&](float v) {
                // If the drop were carried out in spite of the bad point, the loose box could
                // move; State() includes it for that reason.
                CAnnotationArray dropped;
                dropped.Add(loose);
                return controller->DropOnTable(table, PointF(20, v), dropped, nullptr, kGeometryPointer);
            } },
        { "table separator from",
            [&](float v) {
                // The start point is bad here and the end point in the next entry, so both ends of
                // the drag are checked.
                return controller->MoveTableSeperator(table, PointF(v, 350), PointF(120, 350));
            } },
        { "table separator to",
            [&](float v) {
                return controller->MoveTableSeperator(table, PointF(110, 350), PointF(110, v));
            } },
        { "3-D label",
            [&](float v) {
                CAnnotationArray labels;
                labels.Add(loose);
                CComPtr<IAnnotation3D> face;
                // QueryInterface hands over a counted reference straight into the empty smart
                // pointer, which releases it when the lambda ends.
                threeD->QueryInterface(UUID_IAnnotation3D, reinterpret_cast<void**>(&face.p));
                return controller->DropLabelOn3DObject(face, labels, PointF(v, 320));
            } },
        { "selected items record",
            [&](float v) {
                // The call works on what is selected, so the box is selected first. The answer is
                // kept aside so that the selection can be emptied before returning; otherwise it
                // would carry over into later entries.
                Everyone()->AddSelection(a, SELECTION_ID());
                const long answer
                    = Everyone()->DoPutSelectedItemsProperty(CFloatProp(PROPERTYID(22), v), kGeometryPointer);
                Everyone()->UnselectAll(false);
                return answer;
            } },
        { "selected items records",
            [&](float v) {
                Everyone()->AddSelection(a, SELECTION_ID());
                // Both coordinates are bad here, in a list with no good record beside it.
                CPointFProp bad(PROPERTYID(98), PointF(v, v));
                CAtlArray<CAnnProp*> records;
                records.Add(&bad);
                const long answer = Everyone()->DoPutSelectedItemsProperties(records, kGeometryPointer);
                Everyone()->UnselectAll(false);
                return answer;
            } },
        { "selection zoom",
            [&](float v) {
                // This call gives no answer, so the refusal is seen by reading the zoom back: it
                // must still be 1, which no entry before this one has changed.
                Everyone()->SetCurrentZoom(v);
                // The zoom kept, the objects are still drawn where they are.
                EXPECT_EQ(1.0f, Everyone()->GetCurrentZoom());
                return kNoAnswer;
            } },
    };
    // A double beyond the float range arrives as an infinity.
    const double huge = 1e300;
    const float values[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), float(huge) };
    // Taken once for the whole run and not per entry, so a change that slips through is reported
    // again by the calls after it; the first failure in the output is the one to look at.
    const std::vector<GeometryState> before = State();
    for (const auto& entry : entries) {
        for (float value : values) {
            SCOPED_TRACE(std::string(entry.name) + " " + editingtest::Number(value));
            const long answer = entry.call(value);
            // A sentinel is needed because 1234 is not a failure code and would fail the check
            // below.
            if (answer != kNoAnswer) {
                EXPECT_TRUE(FAILED(answer)) << answer;
            }
            const std::vector<GeometryState> now = State();
            // Stops the test if the number of objects differs, since the loop below reads both
            // lists by the same index.
            ASSERT_EQ(before.size(), now.size());
            for (size_t i = 0; i < before.size(); ++i)
                EXPECT_TRUE(before[i] == now[i]) << i << ": " << GeometryText(now[i]);
            EXPECT_EQ(std::vector<std::string>(), Changes());
            // Events caused by one entry must not be blamed on the next.
            events.clear();
        }
    }
}

// Finite values whose sums leave the float range are as bad: the far edge,
// an offset's end or a turn about a far pivot would be infinite.
TEST_F(PageGeometryTest, FiniteValuesWhoseEdgesOverflowAreRefused)
{
    const float most = std::numeric_limits<float>::max();
    const std::vector<GeometryState> before = State();
    // Both numbers are finite, but the right edge would be twice the largest float, which is
    // infinite.
    EXPECT_EQ(E_INVALIDARG, controller->PutPosition(a, RectF(most, 20, most, 20), kGeometryPointer));
    // The same on the negative side: the height is negative too, so Y plus Height goes to minus
    // infinity.
    EXPECT_EQ(E_INVALIDARG, controller->PutPosition(a, RectF(10, -most, 40, -most), kGeometryPointer));
    // A float reaches about 3.4e38, so 3e38 is still a valid place. It leaves little room, and the
    // next offset would end at 4e38.
    ASSERT_EQ(S_OK, controller->PutPosition(b, RectF(3e38f, 50, 30, 30), kGeometryPointer));
    EXPECT_EQ(E_INVALIDARG, controller->OffsetAnnotation(b, 1e38f, 0, 1, kGeometryPointer));
    // Half a turn about this point would send the box to about 6e38 on both axes.
    PointF far(3e38f, 3e38f);
    EXPECT_EQ(E_INVALIDARG, controller->PutRotation(a, 180, kGeometryPointer, &far));
    // The first entry is a, which took three of the refused calls; b was moved on purpose and is
    // checked on its own.
    EXPECT_TRUE(before[0] == State()[0]);
    // (A width of 30 is lost beside 3e38 in a float: only the corner is compared.)
    EXPECT_EQ(3e38f, StateOf(model->FindInMasterList(b)).bounds.X);

    // Large and finite is still a place: objects from files may lie far off.
    EXPECT_EQ(S_OK, controller->OffsetAnnotation(b, -1e38f, 0, 1, kGeometryPointer));
    EXPECT_FLOAT_EQ(2e38f, StateOf(model->FindInMasterList(b)).bounds.X);
}

// A zoom divides the sizes on screen: none, or a negative one, keeps the last.
TEST_F(PageGeometryTest, TheSelectionKeepsItsZoomForOneThatIsNoScale)
{
    // Starts from 2 and not from 1, so that keeping the last zoom can be told from falling back to
    // the first one.
    Everyone()->SetCurrentZoom(2);
    for (float zoom : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() }) {
        Everyone()->SetCurrentZoom(zoom);
        EXPECT_EQ(2.0f, Everyone()->GetCurrentZoom()) << zoom;
        // The offset call takes a zoom of its own and answers with an error, where the selection
        // silently keeps its old one.
        EXPECT_EQ(E_INVALIDARG, controller->OffsetAnnotation(a, 1, 1, zoom, kGeometryPointer)) << zoom;
    }
    // A good scale is still taken after the refused ones, also one below 1.
    Everyone()->SetCurrentZoom(0.5f);
    EXPECT_EQ(0.5f, Everyone()->GetCurrentZoom());
}

// An object whose bounds are not finite (a damaged file) takes no part in
// lining up: the others line up as they would without it, and it is left
// as it is.
TEST_F(PageGeometryTest, LiningUpPassesOverAnObjectWithoutFiniteBounds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    using Form = long (IScrivPageController::*)(CAtlArray<ANNOTATION_ID>&);
    // The controller has two versions of these calls, one that also takes a target rectangle and
    // one that takes the ids alone. The type of the form field picks the latter when the table is
    // filled.
    const struct {
        const char* name;
        Form form;
    } forms[] = {
        { "left", &IScrivPageController::DoVerticalAlignLeft },
        { "right", &IScrivPageController::DoVerticalAlignRight },
        { "centre across", &IScrivPageController::DoVerticalAlignCenter },
        { "top", &IScrivPageController::DoHorizontalAlignTop },
        { "centre down", &IScrivPageController::DoHorizontalAlignCenter },
        { "bottom", &IScrivPageController::DoHorizontalAlignBottom },
        { "spread across", &IScrivPageController::DoHorizontalDistribution },
        { "spread down", &IScrivPageController::DoVerticalDistribution },
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.name);
        // Without the damaged object first, then with it, first and last.
        std::vector<std::string> results;
        // The number is the damaged object's index in the id list: -1 leaves it out, 0 puts it
        // before the three healthy ones and 3 after them. The three runs fill results in that
        // order.
        for (int broken : { -1, 0, 3 }) {
            // Each run needs a new page, because the run before has already moved its boxes.
            NewPage();
            // The boxes differ in place and size on both axes, so none of the eight forms finds
            // them already in line. A braced list is evaluated from left to right, so they are
            // placed as a, b, c.
            std::vector<ANNOTATION_ID> healthy { Place(GeometryBox(RectF(10, 20, 40, 20)), "a"),
                Place(GeometryBox(RectF(100, 50, 30, 30)), "b"),
                Place(GeometryBox(RectF(70, 200, 10, 60)), "c") };
            CAtlArray<ANNOTATION_ID> list;
            for (ANNOTATION_ID id : healthy)
                list.Add(id);
            ANNOTATION_ID damaged = 0;
            if (broken >= 0) {
                CComPtr<IAnnotation4Base> box = GeometryBox(RectF(0, 0, 1, 1));
                // Writes NaN as X and Width on the object itself and before it is placed, since
                // the controller would refuse such bounds. Y and Height stay finite, so the object
                // is damaged on one axis only.
                box->put_RawPosition(nan, 5, nan, 9, true);
                damaged = Place(box, "damaged");
                // Changes just the order of the ids handed to the call; on the page the damaged
                // object is above the healthy ones in both runs.
                list.InsertAt(size_t(broken), damaged);
            }
            // The forms are pointers to members of the interface, so the controller is cast to it
            // first. Any answer that is not negative counts as success.
            EXPECT_GE((static_cast<IScrivPageController*>(controller.get())->*f.form)(list), 0);
            std::string text;
            // Only the healthy objects go into the text, so that the runs with and without the
            // damaged one can be compared directly.
            for (ANNOTATION_ID id : healthy)
                text += GeometryText(StateOf(model->FindInMasterList(id))) + "; ";
            results.push_back(text);
            if (broken >= 0) {
                RectF left;
                model->FindInMasterList(damaged)->get_RawPosition(&left);
                // NaN is not equal even to itself, so it takes isnan to show that the value was
                // left alone; the finite Y is compared as usual.
                EXPECT_TRUE(std::isnan(left.X));
                EXPECT_EQ(5.0f, left.Y);
            }
        }
        // Spreading out counts every id in the room it shares out, so the
        // damaged one keeps a share there; lining up ignores it entirely.
        if (std::string(f.name).rfind("spread", 0) != 0) {
            // A search from position 0 backwards can match just at the start, so the condition
            // holds for the names that do not begin with "spread". For those the result must be
            // the same as without the damaged object.
            EXPECT_EQ(results[0], results[1]);
        }
        // Holds for all eight forms, spreading included: it must not matter where in the list the
        // damaged object stands.
        EXPECT_EQ(results[1], results[2]);
        // Equal texts alone would not be enough, since three boxes spoiled in the same way in both
        // runs would also match.
        EXPECT_EQ(std::string::npos, results[2].find("nan"));
        EXPECT_EQ(std::string::npos, results[2].find("inf"));
    }
}

} // namespace
