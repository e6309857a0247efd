// Where objects of a page stand: the z-order moves with their 3-D model
// blocks and their one order event, whole new orders, and alignment and
// distribution against a reference rectangle.

#include "CScrivPageController.h"

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CLongProp.h"
#include "CScrivPageModel.h"
#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "CoAnnotation3D.h"
#include "EditingTestPage.h"
#include "IAnnotation4List.h"
#include "RegisterInkAnnotations.h"

#include <deque>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Records the moves that alignment hands to the object operations.
class ArrangeRecordingController : public CScrivPageController {
public:
    using CScrivPageController::CScrivPageController;
    // Answers S_OK without calling the base, so an alignment reaches this point and the object
    // stays where it was. A test can therefore run several alignments one after another from the
    // same starting box. The line reads "offset id dx dy zoom pointer".
    long OffsetAnnotation(
        ANNOTATION_ID id, float dx, float dy, float zoom, const POINTER_ID& pointer) override
    {
        calls.push_back("offset " + std::to_string(int(id)) + " " + editingtest::Number(dx) + " "
            + editingtest::Number(dy) + " " + editingtest::Number(zoom) + " "
            + std::to_string(int(pointer.GetValue())));
        return S_OK;
    }
    // Records in place of moving, like the offset above. The position is left, top, width and
    // height, unlike the boxes given to Place, which are edges: a box placed at 60 5 80 15 shows
    // up here with a size of 20 by 10.
    long PutPosition(ANNOTATION_ID id, RectF position, const POINTER_ID& pointer) override
    {
        calls.push_back("position " + std::to_string(int(id)) + " " + editingtest::Number(position.X) + " "
            + editingtest::Number(position.Y) + " " + editingtest::Number(position.Width) + " "
            + editingtest::Number(position.Height) + " " + std::to_string(int(pointer.GetValue())));
        return S_OK;
    }
    std::vector<std::string> calls;
};

// The order operations run for real on the page's model, while offsets and positions end in the
// recording controller. Tests of the z-order therefore read Order() and the events, and tests of
// alignment and distribution read controller->calls.
class PageArrangeTest : public ::testing::Test,
                        public editingtest::Tools,
                        public editingtest::Page<ArrangeRecordingController> {
public:
    PageArrangeTest()
        : Page(L"Arrange")
    {
        RegisterInkAnnotations();
        RegisterAnnotation3D();
        // Pointer 7 is what the order events must report. It differs from the -1 in the alignment
        // calls, so the two sources cannot be confused in an expected line.
        tools->SetCurrentPointer(POINTER_ID(7));
        RecordShuffles();
        // The notifier belongs to the document, which NewPage keeps, so these listeners are added
        // once and go on serving each later page.
        CScrivletNotifier* notifier = document->GetNotifier();
        notifier->PageAreaChanged +=
            [this](PAGE_ID, tagRECT area) { events.push_back(editingtest::AreaText(area)); };
        // Only counted, not written to events, so that the event lists of these tests hold nothing
        // but "shuffled" and "area" lines.
        notifier->PageRegionInvalidated += [this](PAGE_ID, CRect*) { ++redraws; };
    }

    // Hides the base version, which is not virtual: the base constructor runs its own, and tests
    // of this fixture get this one. The ids have to go together with the page, or Ids would
    // translate a name into an object of the page before.
    void NewPage()
    {
        Page::NewPage();
        ids.clear();
    }
    // Objects named "D..." are 3-D models, all others pen strokes; each is
    // put on the page on top.
    ANNOTATION_ID Place(
        const std::string& name, float left = 0, float top = 0, float right = 10, float bottom = 10)
    {
        CComPtr<IAnnotation4Base> object = name[0] == 'D'
            ? CreateAnnotationObject(ANNOTATION_3D, document->GetTempFileManager().get())
            : CreateAnnotationObject(ANNOTATION_PEN, nullptr);
        EXPECT_TRUE(object);
        // The edges are set before the object joins the page. Placing leaves events behind, so a
        // test that calls Place directly and then compares events has to clear them first;
        // PlaceAll does so itself.
        object->put_RawPosition(left, top, right, bottom, false);
        const ANNOTATION_ID id = Page::Place(object, name);
        ids[name] = id;
        return id;
    }
    // Places the words from left to right, each on top of the last, so the text reads bottom first
    // just as Order() does, and one string serves both as the setup and as the expected order. The
    // boxes are all the default 10 by 10.
    void PlaceAll(const std::string& order)
    {
        std::istringstream words(order);
        std::string name;
        while (words >> name)
            Place(name);
        events.clear();
        redraws = 0;
    }
    // Kept by the fixture, since the arrays cannot be copied.
    CAtlArray<ANNOTATION_ID>& Ids(const std::string& list)
    {
        // A deque keeps references to its elements valid when it grows at the end, so an array
        // handed out earlier can still be used after further calls.
        lists.emplace_back();
        CAtlArray<ANNOTATION_ID>& result = lists.back();
        std::istringstream words(list);
        std::string name;
        // A known name gives its id, and any other word must be a number: "A 4242" gives A's id
        // followed by 4242, which the tests use as an id that no object has. A misspelt name makes
        // stoul throw.
        while (words >> name)
            result.Add(ids.count(name) ? ids[name] : ANNOTATION_ID(std::stoul(name)));
        return result;
    }

    // The way back from ObjectNames::names: from a name to its id. An object entered only through
    // Register is not in here, and Ids cannot find it by name unless the test adds it.
    std::map<std::string, ANNOTATION_ID> ids;
    int redraws = 0;
    std::deque<CAtlArray<ANNOTATION_ID>> lists;
};

using ArrangeLines = std::vector<std::string>;

TEST_F(PageArrangeTest, ZOrderMovesAndTheirOneEvent)
{
    enum Move { Forward, Backward, Front, Back };
    struct Case {
        const char* page;
        Move move;
        const char* ids;
        // Index into ids handed to the single-step moves; Front and Back ignore it. In the first
        // case the start is 1, the last id: B passes C, giving A C B, then A passes C, giving C A
        // B. Backward starts at the first id instead: B passes A, then C passes A, giving B C A.
        int start;
        const char* after; // nullptr: no event at all
        int redraws;
        // In these cases only the moves to the front or back mark the page dirty, even when the
        // order stays as it was; single steps leave the flag clear.
        bool dirty;
    };
    const Case cases[] = {
        { "A B C", Forward, "A B", 1, "C A B", 2, false },
        // Everything selected is at the top already: the event still comes.
        { "A B C", Forward, "B C", -1, "A B C", 0, false },
        { "A B C", Backward, "B C", -1, nullptr, 0, false },
        { "A B C", Backward, "B C", 0, "B C A", 2, false },
        // An ordinary object steps over a whole run of 3-D models.
        { "P D1 D2 Q", Forward, "P", 0, "D1 D2 P Q", 1, false },
        { "P D1 D2", Forward, "P", 0, "D1 D2 P", 1, false },
        { "D1 D2 P", Backward, "P", 0, "P D1 D2", 1, false },
        { "Q D1 D2 P", Backward, "P", 0, "Q P D1 D2", 1, false },
        // A 3-D model next to an ordinary object moves all of them.
        { "D1 P Q", Forward, "D1", 0, "P D1 Q", 1, false },
        { "D1 P D2 Q", Forward, "D1 D2", 1, "P D1 Q D2", 2, false },
        // The block's lowest model cannot go below the bottom.
        { "D1 P D2", Backward, "D2", 0, "D1 D2 P", 2, false },
        { "A B C", Forward, "A 4242", 1, "B A C", 1, false },
        { "A B D1 C", Front, "A D1 C", -1, "B C A D1", 3, true },
        { "A B C", Front, "A B", -1, "C A B", 2, true },
        { "A B C", Back, "B C", -1, "B C A", 2, true },
        // At the bottom already: left alone, not redrawn.
        { "A B C", Back, "A", -1, "A B C", 0, true },
        { "A D1 B D2", Back, "B D2", -1, "D2 D1 A B", 3, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " / " + c.ids);
        NewPage();
        PlaceAll(c.page);
        // Placing the objects is setup, so the flag is cleared to let the check at the end of the
        // round see the move alone.
        controller->ClearDirty();
        CAtlArray<ANNOTATION_ID>& given = Ids(c.ids);
        // Starts at a value the checks reject, so a move that the switch does not handle fails the
        // test.
        long result = -1;
        switch (c.move) {
        case Forward:
            result = controller->DoMoveForward(given, c.start);
            break;
        case Backward:
            result = controller->DoMoveBackward(given, c.start);
            break;
        case Front:
            result = controller->DoMoveToFront(given);
            break;
        case Back:
            result = controller->DoMoveToBack(given);
            break;
        }
        EXPECT_EQ(0, result);
        ArrangeLines shuffles;
        // The moves may leave area lines as well; only the order events are compared, and there
        // must be exactly one or none.
        for (const std::string& event : events) {
            if (event.rfind("shuffled", 0) == 0)
                shuffles.push_back(event);
        }
        if (!c.after) {
            EXPECT_TRUE(shuffles.empty());
            EXPECT_EQ(c.page, Order());
        } else {
            EXPECT_EQ(c.after, Order());
            // Before, after, removed and added (none for a reordering), the
            // ids given, the tool manager's current pointer.
            EXPECT_EQ((ArrangeLines { std::string("shuffled [") + c.page + "] [" + c.after + "] [] [] ["
                          + Names(given) + "] 7" }),
                shuffles);
        }
        EXPECT_EQ(c.redraws, redraws);
        EXPECT_EQ(c.dirty, controller->IsDirty());
    }
}

// The measuring tools stay on top: the top ordinary object stepping forward
// stays below them (with none, where it is), and what is added next comes
// above it.
TEST_F(PageArrangeTest, ForwardFromTheTopStaysBelowTheMeasuringTools)
{
    for (int rulers : { 0, 1, 2 }) {
        SCOPED_TRACE(rulers);
        NewPage();
        PlaceAll("A B C");
        for (int i = 0; i < rulers; ++i) {
            // A ruler is an ordinary pen object here. What sets it apart is the position
            // 0xFFFFFFFE given to AddToForeground, where Page::Place passes 0xFFFFFFFF. It goes
            // through Register, since Place would put it on top like any other object.
            CComPtr<IAnnotation4Base> ruler = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
            const ANNOTATION_ID id = Register(ruler, "R" + std::to_string(i + 1));
            ASSERT_EQ(S_OK, controller->AddToForeground(id, 0xFFFFFFFEu, nullptr, POINTER_ID(0)));
        }
        // This local hides the fixture's tool manager of the same name for the rest of the loop
        // body. It begins with a space so that it can be appended to the expected order, as in "A
        // B C N R1 R2".
        const std::string tools = rulers == 0 ? "" : rulers == 1 ? " R1" : " R1 R2";
        EXPECT_EQ(0, controller->DoMoveForward(Ids("C"), 0));
        EXPECT_EQ("A B C" + tools, Order());
        Place("N");
        EXPECT_EQ("A B C N" + tools, Order());
    }
}

TEST_F(PageArrangeTest, AWholeNewOrderReportsWhatLeftAndCameWithSubObjects)
{
    PlaceAll("A B C");
    CComPtr<IAnnotation4Base> member = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
    CComPtr<IAnnotation4Base> group = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
    // The member joins the group before the group is registered, and its id is read only after
    // that. The group is on the master list but not yet in the z-order, which is why the order
    // before the shuffle is still A B C.
    CAnnotationManipulator::MakeList(group)->InsertAnnotation(member, -1);
    const ANNOTATION_ID groupId = controller->AddToMasterList(group, true);
    CLongProp memberId(PROPERTYID(7), -1);
    member->GetProperty(&memberId);
    names[groupId] = "G";
    names[ANNOTATION_ID(memberId.m_Value)] = "m";
    // Lets Ids find the group in "C G A". The member gets a name but no entry here, because no
    // list in this test asks for it.
    ids["G"] = groupId;
    controller->ClearDirty();

    // Without an event: its callers fire one.
    CAtlArray<ANNOTATION_ID> before, after, added, removed;
    // The last four arguments are filled by the call. B is left out of the new order and counts as
    // removed; G is new and brings its member m into the added list, although m has no place of
    // its own in the z-order.
    controller->ShuffleAnnotations(Ids("C G A"), before, after, added, removed);
    EXPECT_EQ("A B C", Names(before));
    EXPECT_EQ("C G A", Names(after));
    EXPECT_EQ("G m", Names(added));
    EXPECT_EQ("B", Names(removed));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(controller->IsDirty());

    // Unknown and repeated ids stay out of the z-order.
    controller->PutAnnotationOrder(Ids("A 4242 B A G"));
    EXPECT_EQ("A B G", Order());
    // G stays on the page this time, so neither it nor m is listed as added or removed. The ids
    // given are reported as they came, with the unknown one and the second A, while the order
    // after the move holds each object once.
    EXPECT_EQ(
        (ArrangeLines { "shuffled [C G A] [A B G] [C] [B] [A 4242 B A G] 7", "area 0 0 800 6000" }), events);
    EXPECT_TRUE(controller->IsDirty());
}

TEST_F(PageArrangeTest, SelectionBoundsJoinTheBoxesOfKnownIds)
{
    Place("A", 10, 20, 30, 40);
    Place("B", 50, 5, 60, 25);
    // The boxes span 10 to 60 across and 5 to 40 down, which gives 50 by 35 at 10, 5. The unknown
    // id adds nothing, and a list with no known id gives an empty rectangle at the origin.
    const RectF both = controller->GetSelectionBounds(Ids("A 4242 B"));
    EXPECT_EQ((std::vector<float> { 10, 5, 50, 35 }),
        (std::vector<float> { both.X, both.Y, both.Width, both.Height }));
    const RectF none = controller->GetSelectionBounds(Ids("4242"));
    EXPECT_EQ((std::vector<float> { 0, 0, 0, 0 }),
        (std::vector<float> { none.X, none.Y, none.Width, none.Height }));
}

TEST_F(PageArrangeTest, AlignmentAgainstAReferenceMovesEachObjectByItsOffset)
{
    const ANNOTATION_ID a = Place("A", 10, 20, 30, 40);
    events.clear();
    using Align = long (CScrivPageController::*)(const RectF&, CAtlArray<ANNOTATION_ID>&);
    // The pointer type selects the overload that takes a reference rectangle; the names alone
    // would be ambiguous, since there are forms that take only the ids.
    struct Case {
        Align align;
        const char* offset;
    };
    // A is 20 by 20 with its left edge at 10 and its top at 20, and the reference is 100 by 100.
    // Right: 100 - 30 = 70. Horizontal centre: 50 - 20 = 30. Vertical centre: 50 - 30 = 20.
    // Bottom: 100 - 40 = 60.
    const Case cases[] = {
        { &CScrivPageController::DoVerticalAlignLeft, "-10 0" },
        { &CScrivPageController::DoVerticalAlignRight, "70 0" },
        { &CScrivPageController::DoVerticalAlignCenter, "30 0" },
        { &CScrivPageController::DoHorizontalAlignTop, "0 -20" },
        { &CScrivPageController::DoHorizontalAlignCenter, "0 20" },
        { &CScrivPageController::DoHorizontalAlignBottom, "0 60" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        controller->calls.clear();
        CAtlArray<ANNOTATION_ID>& given = Ids("4242 A");
        EXPECT_EQ(0, ((*controller).*c.align)(RectF(0, 0, 100, 100), given));
        EXPECT_EQ((ArrangeLines { "offset " + std::to_string(int(a)) + " " + c.offset + " 1 -1" }),
            controller->calls);
    }
    // The forms with a reference leave the redraw to their caller.
    EXPECT_TRUE(events.empty());
}

TEST_F(PageArrangeTest, DistributionLeavesTheFreeRoomAfterEachObjectInIdsOrder)
{
    struct Case {
        bool horizontal;
        RectF reference;
        std::vector<RectF> boxes; // left, top, right, bottom
        bool withUnknown;
        ArrangeLines expected;
    };
    // First case: 100 - 20 - 30 leaves 50, so 25 follows each object, and the second starts at 0 +
    // 20 + 25 = 45. The first id goes first although its box lies further right. In the vertical
    // case the second starts at 10 + 20 + 25 = 55. The other coordinate and the size are kept.
    const std::vector<Case> cases = {
        { true, RectF(0, 0, 100, 50), { RectF(60, 5, 80, 15), RectF(0, 7, 30, 9) }, false,
            { "position 1 0 5 20 10 -1", "position 2 45 7 30 2 -1" } },
        // Wider than the reference: spacing 10, running past it.
        { true, RectF(0, 0, 100, 50), { RectF(0, 5, 70, 15), RectF(0, 7, 60, 9) }, false,
            { "position 1 0 5 70 10 -1", "position 2 80 7 60 2 -1" } },
        // An unknown id still counts in the divisor: 50 / 3.
        { true, RectF(0, 0, 100, 50), { RectF(60, 5, 80, 15), RectF(0, 7, 30, 9) }, true,
            { "position 1 0 5 20 10 -1", "position 2 36.6667 7 30 2 -1" } },
        { false, RectF(5, 10, 50, 100), { RectF(1, 0, 4, 20), RectF(2, 60, 6, 90) }, false,
            { "position 1 1 10 3 20 -1", "position 2 2 55 4 30 -1" } },
    };
    for (const Case& c : cases) {
        NewPage();
        controller->calls.clear();
        std::string list;
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            // Objects are stored under "S1", "S2" and not under the bare number, because Ids looks
            // for a name before it reads a number, and a real id of 1 or 2 would be taken for the
            // name.
            const std::string name = std::to_string(i + 1);
            const ANNOTATION_ID id
                = Place("S" + name, c.boxes[i].X, c.boxes[i].Y, c.boxes[i].Width, c.boxes[i].Height);
            // Ids on the page are told by their place in the case.
            names[id] = name;
            list += std::to_string(int(id)) + " ";
            // The unknown id stands between the two objects, which shows that it shrinks the gap
            // without taking one of its own: 20 + 16.6667 gives 36.6667.
            if (c.withUnknown && i == 0)
                list += "4242 ";
        }
        CAtlArray<ANNOTATION_ID>& given = Ids(list);
        EXPECT_EQ(0,
            c.horizontal ? controller->DoHorizontalDistribution(c.reference, given)
                         : controller->DoVerticalDistribution(c.reference, given));
        ArrangeLines calls = controller->calls;
        // Ids differ between pages, so the id is cut out of each line and replaced by its name:
        // with an id of 12 for the first object, "position 12 0 5 20 10 -1" becomes "position 1 0
        // 5 20 10 -1".
        for (std::string& call : calls) {
            // The id in each call, as the case names it.
            const size_t from = call.find(' ') + 1;
            const size_t to = call.find(' ', from);
            call.replace(from, to - from, Names(Ids(call.substr(from, to - from))));
        }
        EXPECT_EQ(c.expected, calls);
    }
}

TEST_F(PageArrangeTest, TheIdsOnlyFormsTakeTheSelectionBoundsAndRedrawAfterwards)
{
    const ANNOTATION_ID a = Place("A", 10, 20, 30, 40);
    const ANNOTATION_ID b = Place("B", 50, 60, 90, 80);
    events.clear();
    CAtlArray<ANNOTATION_ID>& given = Ids("A B");
    // The bounds start at 10, so A gets an offset of 0, which is still handed on, and B gets 10 -
    // 50 = -40. One redraw follows for both objects.
    EXPECT_EQ(0, controller->DoVerticalAlignLeft(given));
    EXPECT_EQ((ArrangeLines { "offset " + std::to_string(int(a)) + " 0 0 1 -1",
                  "offset " + std::to_string(int(b)) + " -40 0 1 -1" }),
        controller->calls);
    EXPECT_EQ((ArrangeLines { "area 0 0 2000 800" }), events);

    controller->calls.clear();
    events.clear();
    // The recorded offsets moved nothing, so the bounds are the same as before: 80 - 20 - 40
    // leaves 20, half of it after each object, and B starts at 10 + 20 + 10 = 40.
    EXPECT_EQ(0, controller->DoHorizontalDistribution(given));
    // Bounds 80 wide, objects 20 and 40: 10 after each.
    EXPECT_EQ((ArrangeLines { "position " + std::to_string(int(a)) + " 10 20 20 20 -1",
                  "position " + std::to_string(int(b)) + " 40 60 40 20 -1" }),
        controller->calls);
    EXPECT_EQ((ArrangeLines { "area 0 0 2000 800" }), events);
}

} // namespace
