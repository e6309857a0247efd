// The selections of a page: which objects each pointer, input and set holds,
// the sets' own membership, order, redraws and notifications, and several
// pointers selecting on one page from their own threads.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CLongProp.h"
#include "CScrivPageController.h"
#include "CScrivPageSelection.h"
#include "CScrivletNotifier.h"
#include "CSelectionSets.h"
#include "EditingTestModel3D.h"
#include "EditingTestPage.h"
#include "FlashAnnotationStub.h"
#include "GraphAnnotations.h"
#include "IAnnotation3D.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Parent.h"
#include "IUndoRedoManager.h"
#include "RecordingGraphFactory.h"
#include "RegisterInkAnnotations.h"
#include "TestBox.h"

#include <atomic>
#include <boost/make_shared.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// The pointers fall into two inputs: the fixture maps pen and finger to input 10 and the mouse to
// input 20, so each test can tell a rule about one pointer from a rule about an input. kNoObject
// has all bits set; selections answer it for an index past their end, and the tests pass it in as
// an id that names nothing.
const POINTER_ID kPen(1);
const POINTER_ID kFinger(2);
const POINTER_ID kMouse(3);
const ANNOTATION_ID kNoObject = 0xFFFFFFFFu;

// A video object that records how it was activated.
class SelectionTestVideo : public TestBox, public FlashAnnotationStub {
public:
    SelectionTestVideo()
        : TestBox(ANNOTATION_VIDEO)
    {
    }
    // The object has two interface bases, so a cast alone cannot reach the second from the first.
    // IFlashAnnotation is answered here from the FlashAnnotationStub side, and other ids, as well
    // as a null result pointer, are left to TestBox.
    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        if (object && iid == UUID_IFlashAnnotation) {
            *object = static_cast<IFlashAnnotation*>(this);
            // By the COM rule the caller owns the reference it gets from QueryInterface, so it is
            // counted before returning; without it the caller's Release would free the object too
            // early.
            AddRef();
            return S_OK;
        }
        return TestBox::QueryInterface(iid, object);
    }
    // AddRef and Release go to TestBox for both bases, so a single count decides the object's life
    // whichever interface a holder uses.
    ULONG AddRef() override { return TestBox::AddRef(); }
    ULONG Release() override { return TestBox::Release(); }
    // Keeps the flag and the zoom and drops the point. The vector holds calls in order, so a test
    // can check both how often and at what zoom the video was switched.
    void OnActivate(bool activate, PointF, float zoom) override { activations.emplace_back(activate, zoom); }
    std::vector<std::pair<bool, float>> activations;
};

// A 3-D model that may be held by a manipulative.
class SelectionTestModel : public editingtest::Model3D {
public:
    // The flag is fixed for the object's life; the controller is expected to ask for it when the
    // model is about to be selected.
    explicit SelectionTestModel(bool attached)
        : m_attached(attached)
    {
    }
    bool IsAttachedToManipulative() override { return m_attached; }
    // Counts calls rather than setting a flag, since a selected object enters several views (set,
    // pointer, input, all users) and must still be told once.
    void OnAnnotationSelected() override { ++selected; }
    int selected = 0;

private:
    bool m_attached;
};

// An object inside another one (a graph's point), shown on the page.
class SelectionTestChild : public TestBox {
public:
    // Having a parent makes SelectAll pass the object over, while SelectAllLocked still takes it
    // when it is locked.
    bool HasAnnotationParent() override { return true; }
};

// Fixture shared by the tests: a page whose listeners count notifications and name redraws,
// helpers that put named objects on it, and two checks. State turns the controller's views into
// one line of text to compare, and ExpectConsistent tests the invariants that must hold whatever
// the expected text is.
class PageSelectionTest : public ::testing::Test, public editingtest::Tools, public editingtest::Page<> {
public:
    // The listeners are attached once to the document's notifier and read the model through this,
    // so they keep working when a test replaces the model and controller on the same document.
    PageSelectionTest()
        : Page(L"Selecting")
    {
        RegisterInkAnnotations();
        // Pen and finger report one input, the mouse another.
        tools->SetInputForPointer(kPen, INPUT_ID(10));
        tools->SetInputForPointer(kFinger, INPUT_ID(10));
        tools->SetInputForPointer(kMouse, INPUT_ID(20));
        CScrivletNotifier* notifier = document->GetNotifier();
        notifier->SelectionChanged += [this](PAGE_ID page) {
            EXPECT_EQ(model->GetUniquePageID(), page);
            ++notifications;
        };
        // Stores a name instead of the rectangle, so expected redraws can be written as object
        // names in order. RedrawnName looks objects up, which is why recordRedraws is tested
        // first.
        notifier->PageAreaChanged += [this](PAGE_ID, tagRECT rect) {
            if (recordRedraws)
                redraws.push_back(RedrawnName(rect));
        };
        // Checks that this event is paired with PageAreaChanged. With recording off the redraws
        // list stays empty and the check below would fail, so it returns before that.
        notifier->PageRegionInvalidated += [this](PAGE_ID, CRect* rect) {
            ASSERT_NE(rect, nullptr);
            if (!recordRedraws)
                return;
            // Always right after the area of the same rectangle.
            ASSERT_FALSE(redraws.empty());
            EXPECT_EQ(redraws.back(), RedrawnName(*rect));
        };
    }

    // A pen stroke shown last on the page, its place telling it apart.
    ANNOTATION_ID Stroke(const std::string& name)
    {
        return Show(CreateAnnotationObject(ANNOTATION_PEN, nullptr), name);
    }
    // Shows an object at the end of the foreground under a name. Its left edge depends on how many
    // names exist: the first spans 0 to 20, the fourth 120 to 140, leaving gaps of 20. No two
    // share a place, which is what lets RedrawnName tell them apart.
    ANNOTATION_ID Show(CComPtr<IAnnotation4Base> object, const std::string& name)
    {
        const float left = float(40 * names.size());
        object->put_RawPosition(left, 10, left + 20, 30, true);
        // Registered after the place has been worked out, because the new name changes the count
        // that the place is derived from.
        const ANNOTATION_ID id = Register(object, name);
        model->AddToForeground(id, 0xFFFFFFFFu);
        return id;
    }
    // Finds the object whose redraw rectangle at zoom 1 has this left, top and right, and returns
    // its name. An unmatched rectangle gives a question mark, so a surprising redraw shows up in
    // the comparison instead of being lost.
    std::string RedrawnName(const tagRECT& rect)
    {
        for (const auto& entry : names) {
            CComPtr<IAnnotation4Base> object = model->FindInMasterList(entry.first);
            const tagRECT own = object->get_RedrawRect(true, 1.0f);
            if (own.left == rect.left && own.top == rect.top && own.right == rect.right)
                return entry.second;
        }
        return "?";
    }
    // Lists the names in the order GetSelection gives, which is the foreground order and not the
    // order of selecting.
    std::string Names(const boost::shared_ptr<IScrivPageSelection>& selection)
    {
        CAtlArray<ANNOTATION_ID> ids;
        selection->GetSelection(ids);
        // The qualifier is needed: the one-argument Names declared here hides the overload of the
        // base class.
        return Page::Names(ids, ",");
    }
    // Every view of the page's selection in one line: sets (owner, * for
    // the first-set mark), then the all-users selection, the pointers' and
    // the inputs' bins, then open marquees.
    std::string State()
    {
        std::string text;
        CAtlArray<SELECTION_ID> sets;
        controller->GetPerSelectionSetBinSelectionIDs(sets);
        for (size_t i = 0; i < sets.GetCount(); ++i) {
            const boost::shared_ptr<IScrivPageSelection> set = controller->GetPageSelection(sets[i]);
            text += "S" + std::to_string(sets[i].GetValue()) + (set->IsFirstSetInSelectionSets() ? "*" : "")
                + "p" + std::to_string(int(set->GetPointerID().GetValue())) + "{" + Names(set) + "} ";
        }
        text += "all{" + Names(controller->GetAllUsersPageSelection()) + "}";
        CAtlArray<POINTER_ID> pointers;
        // Goes by the ids of bins that already exist. Asking for the bin of a pointer that has
        // none would create it, and the act of reading the state would change it.
        controller->GetPerPointerSelectionBinPointerIDs(pointers);
        for (size_t i = 0; i < pointers.GetCount(); ++i)
            text += " p" + std::to_string(int(pointers[i].GetValue())) + "{"
                + Names(controller->GetPageSelection(pointers[i])) + "}";
        CAtlArray<INPUT_ID> inputs;
        controller->GetPerInputSelectionBinInputIDs(inputs);
        for (size_t i = 0; i < inputs.GetCount(); ++i)
            text += " i" + std::to_string(int(inputs[i].GetValue())) + "{"
                + Names(controller->GetPageSelectionByInputType(inputs[i])) + "}";
        // Open marquees are mentioned when there are some, so a state string without that ending
        // also proves that each marquee was closed.
        if (controller->GetMarqueeCount() != 0)
            text += " marquees " + std::to_string(controller->GetMarqueeCount());
        return text;
    }
    // After every complete operation: each selected object is in exactly
    // one set and nowhere else, and the all-users selection is their union.
    void ExpectConsistent()
    {
        // A multiset keeps repeats: an object held by two sets appears twice here and is caught by
        // the size check at the end.
        std::multiset<ANNOTATION_ID> inSets;
        CAtlArray<SELECTION_ID> sets;
        controller->GetPerSelectionSetBinSelectionIDs(sets);
        for (size_t i = 0; i < sets.GetCount(); ++i) {
            CAtlArray<ANNOTATION_ID> ids;
            controller->GetPageSelection(sets[i])->GetSelection(ids);
            EXPECT_FALSE(ids.IsEmpty()) << "empty set kept: " << sets[i].GetValue();
            for (size_t j = 0; j < ids.GetCount(); ++j) {
                inSets.insert(ids[j]);
                // The lookup from object to set must agree with the membership itself; the two are
                // separate answers of the controller and could drift apart.
                EXPECT_EQ(sets[i], controller->FindSelectionSetID(ids[j]));
            }
            EXPECT_EQ(controller->GetPageSelection(sets[i])->GetPointerID(),
                controller->FindSelectionPointerID(sets[i]));
            // The default INPUT_ID is the answer for "not found", so a set that still exists must
            // give something else.
            EXPECT_NE(INPUT_ID(), controller->FindSelectionInputID(sets[i])) << "set without input";
        }
        CAtlArray<ANNOTATION_ID> all;
        controller->GetAllUsersPageSelection()->GetSelection(all);
        // Both sides are multisets, so order does not matter but repeats do: an object listed
        // twice in the all-users view fails even if one set holds it.
        EXPECT_EQ(std::multiset<ANNOTATION_ID>(all.GetData(), all.GetData() + all.GetCount()), inSets);
        // Copying into a set drops repeats. If a were in two sets, inSets would have 2 entries and
        // the copy 1.
        EXPECT_EQ(std::set<ANNOTATION_ID>(inSets.begin(), inSets.end()).size(), inSets.size());
    }

    // Names of redrawn objects in the order of their PageAreaChanged events; tests clear it before
    // the step they look at.
    std::vector<std::string> redraws;
    // Off while pointers' threads select: naming a redraw looks objects up.
    bool recordRedraws = true;
    // Atomic because the listener runs on whichever thread changed the selection, and some tests
    // change it from several at once.
    std::atomic<int> notifications { 0 };
};

// Lets a batch be written inline. The ids are added as given, with repeats, unknown ids and order
// kept, since the tests use those on purpose.
class SelectionTestIds : public CAtlArray<ANNOTATION_ID> {
public:
    SelectionTestIds(std::initializer_list<ANNOTATION_ID> ids)
    {
        for (ANNOTATION_ID id : ids)
            Add(id);
    }
};
// The bookkeeping of the controller. Each case starts on a page of strokes
// a, b, c, d; "before" runs quietly, "act" is counted.
struct BookkeepingCase {
    const char* name;
    std::function<void(PageSelectionTest&, std::map<std::string, ANNOTATION_ID>&)> before;
    std::function<void(PageSelectionTest&, std::map<std::string, ANNOTATION_ID>&)> act;
    // The text State must give after act, which includes any bins or marquees left over from
    // before.
    std::string state;
    // Counted from the end of before to the end of act, so the set-up may notify as often as it
    // likes.
    int notifications;
};

// Each case runs on a model and controller of its own, which is why set ids start again from 0 and
// can be written into the expected strings. The default SELECTION_ID passed to AddSelection asks
// for a new set; a given id names the set to join or make.
TEST_F(PageSelectionTest, BookkeepingKeepsEverySetPointerAndInputInStep)
{
    using Ids = std::map<std::string, ANNOTATION_ID>;
    using Test = PageSelectionTest;
    auto none = [](Test&, Ids&) {};
    const std::vector<BookkeepingCase> cases = {
        { "first object makes set 0, marked first", none,
            [](Test& t, Ids& o) { t.controller->AddSelection(o["a"], kPen, SELECTION_ID(), false); },
            "S0*p1{a} all{a} p1{a} i10{a}", 1 },
        { "a second pointer's set is not first",
            [](Test& t, Ids& o) { t.controller->AddSelection(o["a"], kPen, SELECTION_ID(), false); },
            [](Test& t, Ids& o) { t.controller->AddSelection(o["b"], kMouse, SELECTION_ID(), false); },
            "S0*p1{a} S1p3{b} all{a,b} p1{a} p3{b} i10{a} i20{b}", 1 },
        { "unless it asks to be",
            [](Test& t, Ids& o) { t.controller->AddSelection(o["a"], kPen, SELECTION_ID(), false); },
            [](Test& t, Ids& o) { t.controller->AddSelection(o["b"], kMouse, SELECTION_ID(), true); },
            "S0*p1{a} S1*p3{b} all{a,b} p1{a} p3{b} i10{a} i20{b}", 1 },
        { "an object another pointer holds stays where it is",
            [](Test& t, Ids& o) { t.controller->AddSelection(o["a"], kPen, SELECTION_ID(), false); },
            [](Test& t, Ids& o) { t.controller->AddSelection(o["a"], kMouse, SELECTION_ID(), false); },
            "S0*p1{a} all{a} p1{a} i10{a}", 0 },
        { "joining an existing set; finger shares the pen's input bin",
            [](Test& t, Ids& o) { t.controller->AddSelection(o["b"], kPen, SELECTION_ID(), false); },
            [](Test& t, Ids& o) { t.controller->AddSelection(o["a"], kFinger, SELECTION_ID(0), false); },
            "S0*p1{a,b} all{a,b} p1{b} p2{a} i10{a,b}", 1 },
        { "a batch is one set under the marquee's id, kept at its end", none,
            [](Test& t, Ids& o) {
                // Beginning a marquee hands out the set's id before there is anything in it. The
                // batch is given as c, a and comes out as a, c, because entries follow the
                // foreground. The set stays marked as selecting until MarqueeSelectEnd.
                const SELECTION_ID set = t.controller->MarqueeSelectBegin();
                EXPECT_EQ(SELECTION_ID(0), set);
                t.controller->AddSelection(SelectionTestIds({ o["c"], o["a"] }), kMouse, set, false);
                EXPECT_TRUE(t.controller->IsMarqueeSelecting(set));
                t.controller->MarqueeSelectEnd(set);
            },
            "S0*p3{a,c} all{a,c} p3{a,c} i20{a,c}", 1 },
        { "a marquee that caught nothing leaves no set, and its id is not reused", none,
            [](Test& t, Ids& o) {
                // The marquee uses up id 0, and its batch holds nothing that can be selected, so
                // no set 0 remains. The stroke d then gets id 1, and is marked first because no
                // other set exists. The single notification belongs to d.
                const SELECTION_ID set = t.controller->MarqueeSelectBegin();
                t.controller->AddSelection(SelectionTestIds({ kNoObject }), kMouse, set, false);
                t.controller->MarqueeSelectEnd(set);
                t.controller->AddSelection(o["d"], kMouse, SELECTION_ID(), false);
            },
            "S1*p3{d} all{d} p3{d} i20{d}", 1 },
        { "a batch given no id still makes one set",
            [](Test& t, Ids& o) { t.controller->AddSelection(o["d"], kPen, SELECTION_ID(), false); },
            [](Test& t, Ids& o) {
                // The pen already holds d, so the mouse's batch takes a and b alone. They share
                // one new id, 1, although none was passed in.
                t.controller->AddSelection(
                    SelectionTestIds({ o["a"], o["b"], o["d"] }), kMouse, SELECTION_ID(), false);
            },
            "S0*p1{d} S1p3{a,b} all{a,b,d} p1{d} p3{a,b} i10{d} i20{a,b}", 1 },
        { "removing the last object drops its set and empties the maps",
            [](Test& t, Ids& o) { t.controller->AddSelection(o["a"], kPen, SELECTION_ID(), false); },
            [](Test& t, Ids& o) {
                // No set id is passed, so the controller finds the object's set itself.
                t.controller->RemoveSelection(o["a"], SELECTION_ID());
                EXPECT_TRUE(t.controller->FindSelectionSets(INPUT_ID(10)).empty());
                // The tool manager still maps the pen to input 10. The unset answer shows that
                // this lookup speaks of pointers that have a selection now, not of the mapping.
                EXPECT_EQ(INPUT_ID(), t.controller->FindSelectionInputID(kPen));
            },
            "all{}", 1 },
        { "removing one of two keeps the set",
            [](Test& t, Ids& o) {
                // A caller's own id is used as it stands: the set is 5 although no lower ids have
                // been handed out.
                t.controller->AddSelection(
                    SelectionTestIds({ o["a"], o["b"] }), kPen, SELECTION_ID(5), false);
            },
            [](Test& t, Ids& o) { t.controller->RemoveSelection(o["b"], SELECTION_ID()); },
            "S5*p1{a} all{a} p1{a} i10{a}", 1 },
        { "one set removal takes pointer and input from its first id",
            [](Test& t, Ids& o) {
                t.controller->AddSelection(o["a"], kPen, SELECTION_ID(), false);
                t.controller->AddSelection(o["b"], kMouse, SELECTION_ID(), false);
            },
            [](Test& t, Ids& o) {
                // The pointer and input of a are used for the whole list, so b leaves its set and
                // the all-users view but stays in the mouse's bin and in that of input 20. Callers
                // must pass ids that belong to one set.
                t.controller->RemoveSelectionInTheSameSet(SelectionTestIds({ o["a"], o["b"] }));
            },
            "all{} p3{b} i20{b}", 1 },
        { "removal by input spares manipulated and marquee sets",
            [](Test& t, Ids& o) {
                // Sets up one set of each kind: 0 is the pen's and idle, 1 the finger's and
                // manipulated, 2 an open marquee of the pen, 3 the mouse's. Removal through the
                // finger covers input 10, hence the pen's sets as well, yet only set 0 is neither
                // busy nor on another input.
                t.controller->AddSelection(o["a"], kPen, SELECTION_ID(), false);
                t.controller->AddSelection(o["b"], kFinger, SELECTION_ID(), false);
                t.controller->SetSelectionBeingManipulated(SELECTION_ID(1), kFinger);
                const SELECTION_ID marquee = t.controller->MarqueeSelectBegin();
                t.controller->AddSelection(o["c"], kPen, marquee, false);
                t.controller->AddSelection(o["d"], kMouse, SELECTION_ID(), false);
            },
            [](Test& t, Ids&) { t.controller->RemoveSelectionByInputType(kFinger); },
            "S1p2{b} S2p1{c} S3p3{d} all{b,c,d} p1{c} p2{b} p3{d} i10{b,c} i20{d} marquees 1", 1 },
        { "removal by an input without sets sends nothing",
            [](Test& t, Ids& o) { t.controller->AddSelection(o["a"], kPen, SELECTION_ID(), false); },
            [](Test& t, Ids&) { t.controller->RemoveSelectionByInputType(kMouse); },
            "S0*p1{a} all{a} p1{a} i10{a}", 0 },
        { "deselecting one input's sets leaves the others and the busy ones",
            [](Test& t, Ids& o) {
                // Sets 0 and 2 are on input 10 and set 1 on input 20. Set 2 is being manipulated,
                // so only set 0 goes.
                t.controller->AddSelection(o["a"], kPen, SELECTION_ID(), false);
                t.controller->AddSelection(o["b"], kMouse, SELECTION_ID(), false);
                t.controller->AddSelection(o["c"], kFinger, SELECTION_ID(), false);
                t.controller->SetSelectionBeingManipulated(SELECTION_ID(2), kFinger);
            },
            [](Test& t, Ids&) { t.controller->DeselectNonMarqueeingOrManipulatedSets(INPUT_ID(10)); },
            "S1p3{b} S2p2{c} all{b,c} p2{c} p3{b} i10{c} i20{b}", 2 },
        { "a pointer adding to another's set takes the set over",
            [](Test& t, Ids& o) {
                t.controller->AddSelection(
                    SelectionTestIds({ o["a"], o["b"] }), kMouse, SELECTION_ID(0), false);
            },
            [](Test& t, Ids& o) {
                // The id is passed by reference and comes back changed: the mouse's set 0 is given
                // up and its a and b join c in a new set 1 owned by the pen. A caller must go on
                // with the returned id, as the old one no longer names a set.
                SELECTION_ID set(0);
                t.controller->AddToExistingSelectionSet(set, kPen, o["c"]);
                EXPECT_EQ(SELECTION_ID(1), set);
            },
            "S1*p1{a,b,c} all{a,b,c} p1{a,b,c} i10{a,b,c}", 4 },
        { "switching an owner moves the whole set",
            [](Test& t, Ids& o) {
                // The mouse has set 0 with a and c, the pen set 1 with b. Switching gives the
                // moved objects a new set 2 and does not merge them into the pen's set 1.
                t.controller->AddSelection(
                    SelectionTestIds({ o["a"], o["c"] }), kMouse, SELECTION_ID(0), false);
                t.controller->AddSelection(o["b"], kPen, SELECTION_ID(), false);
            },
            [](Test& t, Ids& o) {
                // The array starts out holding d to show that it is an output: after the switch it
                // holds the two moved ids and nothing from before.
                CAtlArray<ANNOTATION_ID> ids;
                ids.Add(o["d"]);
                EXPECT_TRUE(t.controller->SwitchSelectionOwner(ids, kPen, t.model->FindInMasterList(o["c"])));
                EXPECT_EQ(2u, ids.GetCount());
                // The stroke d is in no set, so there is nothing to switch; the call says so and
                // empties the array instead of leaving the earlier ids in it.
                EXPECT_FALSE(
                    t.controller->SwitchSelectionOwner(ids, kPen, t.model->FindInMasterList(o["d"])));
                EXPECT_TRUE(ids.IsEmpty());
            },
            "S1p1{b} S2p1{a,c} all{a,b,c} p1{a,b,c} i10{a,b,c}", 3 },
        { "bad ids change nothing and send nothing",
            [](Test& t, Ids& o) { t.controller->AddSelection(o["a"], kPen, SELECTION_ID(), false); },
            [](Test& t, Ids& o) {
                // Covers the ways an id can be bad: the no-object value, a number that was never
                // registered, and an object in the master list that is not on the page.
                t.controller->AddSelection(kNoObject, kPen, SELECTION_ID(), false);
                t.controller->AddSelection(12345, kPen, SELECTION_ID(0), false);
                t.controller->AddSelection(o["hidden"], kMouse, SELECTION_ID(), false);
                t.controller->AddSelection(
                    SelectionTestIds({ kNoObject, 12345, o["hidden"] }), kPen, SELECTION_ID(), true);
                t.controller->RemoveSelection(kNoObject, SELECTION_ID());
                // Here the id is good and on the page, but b is not in the set named.
                t.controller->RemoveSelection(o["b"], SELECTION_ID(0));
                t.controller->RemoveSelectionInTheSameSet(SelectionTestIds({ kNoObject, 12345 }));
            },
            "S0*p1{a} all{a} p1{a} i10{a}", 0 },
    };
    for (const BookkeepingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared along with the page, since Show derives places from the number of names and
        // RedrawnName would look for objects of the previous page.
        names.clear();
        model = boost::shared_ptr<CScrivPageModel>(
            new CScrivPageModel(document.get(), PAGE_ID(L"page1.svg"), CAtlString(L"Selecting")));
        // Made after the model it is bound to. The document and its notifier stay the same, so the
        // fixture's listeners serve each case.
        controller = boost::make_shared<CScrivPageController>(document.get(), model);
        Ids objects;
        for (const char* name : { "a", "b", "c", "d" })
            objects[name] = Stroke(name);
        // Registered, never shown.
        objects["hidden"]
            = controller->AddToMasterList(CreateAnnotationObject(ANNOTATION_PEN, nullptr), true);
        c.before(*this, objects);
        // Reset between the two parts so that the set-up does not count.
        notifications = 0;
        c.act(*this, objects);
        EXPECT_EQ(c.state, State());
        EXPECT_EQ(c.notifications, notifications);
        ExpectConsistent();
    }
}

// Checks how a pointer's input is worked out, on a CSelectionSets of its own. Pointer 0 is input 0
// and the unset pointer the unset input; under FromToolManager others ask the tool manager, which
// answers 0 for pointer 77, which the fixture never mapped.
TEST_F(PageSelectionTest, InputsComeFromTheToolManagerExceptForTheFixedPointers)
{
    CSelectionSets sets;
    struct Case {
        POINTER_ID pointer;
        InputType::Enumeration type;
        uint32_t input;
    };
    // Types other than FromToolManager build the input from two low bytes, the type's above the
    // pointer's. Type 3 with pointer 0x12345 gives 0x345, and type 0x7702 with pointer 0xABCDEF01
    // gives 0x201. Pointer 0 is exempt and stays 0 instead of becoming 0x300.
    const auto packed = InputType::Enumeration(3);
    for (const Case& c : std::vector<Case> {
             { POINTER_ID(0), InputType::FromToolManager, 0 },
             { POINTER_ID(), InputType::FromToolManager, 0xFFFFFFFFu },
             { kMouse, InputType::FromToolManager, 20 },
             { POINTER_ID(77), InputType::FromToolManager, 0 },
             { POINTER_ID(0x12345), packed, 0x345 },
             { POINTER_ID(0), packed, 0 },
             { POINTER_ID(0xABCDEF01), InputType::Enumeration(0x7702), 0x201 },
         }) {
        EXPECT_EQ(c.input, sets.getInputId(c.pointer, c.type).GetValue()) << c.pointer.GetValue();
    }
    // Without a tool manager every other pointer is input 0.
    pGlobalToolManager_G.reset();
    // The mouse was 20 while the manager existed. The unset pointer on the next line keeps its own
    // answer, because that one does not come from the manager.
    EXPECT_EQ(INPUT_ID(0), sets.getInputId(kMouse, InputType::FromToolManager));
    EXPECT_EQ(INPUT_ID(), sets.getInputId(POINTER_ID(), InputType::FromToolManager));
}

// A lookup that finds nothing still returns a selection object, so callers need no null check.
// What they add to it must vanish, and the state afterwards must be as if the lookup had not been
// made.
TEST_F(PageSelectionTest, LookupsAnswerStandInsThatTakeNothing)
{
    const ANNOTATION_ID a = Stroke("a");
    const ANNOTATION_ID b = Stroke("b");
    controller->AddSelection(a, kPen, SELECTION_ID(), false);
    // The five ways to miss: an unused set id, an object nobody selected, the no-object id, and a
    // set and an input index beyond the end.
    for (const boost::shared_ptr<IScrivPageSelection>& standIn :
        { controller->GetPageSelection(SELECTION_ID(9)), controller->GetPageSelection(b),
            controller->GetPageSelection(kNoObject), controller->GetSelectionSetAt(3),
            controller->GetInputSelectionAt(7) }) {
        standIn->AddSelection(b, SELECTION_ID());
        standIn->AddSelection(SelectionTestIds({ b }), SELECTION_ID(), false);
        EXPECT_EQ(0u, standIn->GetCount());
        EXPECT_EQ(POINTER_ID(), standIn->GetPointerID());
    }
    EXPECT_EQ("S0*p1{a} all{a} p1{a} i10{a}", State());
    // Asking by set id and asking by a member object lead to the same selection, not to copies.
    // Likewise the unset pointer stands for all users, and repeated lookups of a pointer share its
    // bin.
    EXPECT_EQ(controller->GetPageSelection(SELECTION_ID(0)), controller->GetPageSelection(a));
    EXPECT_EQ(controller->GetAllUsersPageSelection(), controller->GetPageSelection(POINTER_ID()));
    EXPECT_EQ(controller->GetPageSelection(kPen), controller->GetPageSelection(kPen));
    CAtlArray<ANNOTATION_ID> ids;
    EXPECT_FALSE(controller->GetSelSet(b, ids));
    EXPECT_TRUE(controller->GetSelSet(a, ids));
    EXPECT_EQ(1u, ids.GetCount());
    // Bins made by lookups stay until a removal through them; counts skip them.
    controller->GetPageSelection(kMouse);
    controller->GetPageSelectionByInputType(INPUT_ID(30));
    // The mouse's bin and that of input 30 now exist but are empty, so the counts stay at 1 while
    // State, which goes by ids, prints them as p3{} and i30{}.
    EXPECT_EQ(1u, controller->GetPerPointerSelectionBinCount());
    EXPECT_EQ(1u, controller->GetPerInputSelectionBinCount());
    EXPECT_EQ("S0*p1{a} all{a} p1{a} p3{} i10{a} i30{}", State());
}

// The three adds make sets 0 and 2 for the mouse and 1 for the finger. The pen has no set but
// shares the finger's input, so it gets 1; the mouse gets the lower of its two, 0; pointer 40 has
// no set on its input and gets the highest, 2.
TEST_F(PageSelectionTest, BestSetIsTheInputsLowestElseTheHighest)
{
    const ANNOTATION_ID a = Stroke("a");
    const ANNOTATION_ID b = Stroke("b");
    const ANNOTATION_ID c = Stroke("c");
    // With no sets at all the answer is the unset id, which AddSelection takes as a request for a
    // new set.
    EXPECT_EQ(SELECTION_ID(), controller->FindBestPossibleSelectionId(kPen));
    controller->AddSelection(a, kMouse, SELECTION_ID(), false);
    controller->AddSelection(b, kFinger, SELECTION_ID(), false);
    controller->AddSelection(c, kMouse, SELECTION_ID(), false);
    EXPECT_EQ(SELECTION_ID(1), controller->FindBestPossibleSelectionId(kPen));
    EXPECT_EQ(SELECTION_ID(0), controller->FindBestPossibleSelectionId(kMouse));
    EXPECT_EQ(SELECTION_ID(2), controller->FindBestPossibleSelectionId(POINTER_ID(40)));
}

TEST_F(PageSelectionTest, ManipulationEntriesAreOnePerSetPointerAndObject)
{
    const ANNOTATION_ID a = Stroke("a");
    const ANNOTATION_ID b = Stroke("b");
    CComPtr<IAnnotation4Base> first = model->FindInMasterList(a);
    CComPtr<IAnnotation4Base> second = model->FindInMasterList(b);
    // The first claim wins in both directions: the pen already has set 3, so its claim on 4 is
    // refused, and so is the mouse's claim on 3. The set ids need not belong to existing sets.
    controller->SetSelectionBeingManipulated(SELECTION_ID(3), kPen);
    controller->SetSelectionBeingManipulated(SELECTION_ID(4), kPen);
    controller->SetSelectionBeingManipulated(SELECTION_ID(3), kMouse);
    EXPECT_EQ(SELECTION_ID(3), controller->GetSelectionIDManipulatedBy(kPen));
    EXPECT_EQ(SELECTION_ID(), controller->GetSelectionIDManipulatedBy(kMouse));
    EXPECT_EQ(kPen, controller->GetPointerIDManipulating(SELECTION_ID(3)));
    EXPECT_FALSE(controller->SelectionIsBeingManipulated(SELECTION_ID(4)));

    // Objects follow a rule of their own, in which a pointer's new claim first lets go of the
    // object it held, even if the claim then fails.
    controller->SetAnnotationIsBeingManipulated(kPen, first);
    controller->SetAnnotationIsBeingManipulated(kMouse, second);
    // The mouse reaches for the pen's object: it ends holding nothing.
    controller->SetAnnotationIsBeingManipulated(kMouse, first);
    EXPECT_FALSE(controller->PointerIDIsManipulating(kMouse));
    EXPECT_FALSE(controller->AnnotationIsBeingManipulated(second));
    EXPECT_EQ(kPen, controller->GetPointerManipulatingAnnotation(first));
    // An unset pointer or a null object makes no entry, which the size of 1 below confirms.
    controller->SetAnnotationIsBeingManipulated(POINTER_ID(), second);
    controller->SetAnnotationIsBeingManipulated(kMouse, CComPtr<IAnnotation4Base>());
    // A copy: later changes do not reach it.
    const std::map<POINTER_ID, CComPtr<IAnnotation4Base>> held
        = controller->GetAnnotationsBeingManipulatedMap();
    controller->ClearAnnotationBeingManipulated(first);
    ASSERT_EQ(1u, held.size());
    // The copied map holds its own references, so the object can be read from it after the
    // controller has let go.
    EXPECT_EQ(first.p, held.at(kPen).p);
    EXPECT_TRUE(controller->GetAnnotationsBeingManipulatedMap().empty());

    // A pointer lifting off drops its set's entry and those of its objects.
    controller->AddSelection(a, kPen, SELECTION_ID(), false);
    // The stroke a is selected by the pen and manipulated by it, whereas b is selected by nobody
    // and is in the mouse's hand. Lifting the pen must therefore release the first and leave the
    // second alone.
    controller->SetAnnotationIsBeingManipulated(kPen, first);
    controller->SetAnnotationIsBeingManipulated(kMouse, second);
    controller->ClearSelectionBeingManipulated(kPen);
    EXPECT_FALSE(controller->SelectionIsBeingManipulated(SELECTION_ID(3)));
    EXPECT_FALSE(controller->AnnotationIsBeingManipulated(first));
    EXPECT_TRUE(controller->AnnotationIsBeingManipulated(second));
    // Puts an entry in the set map as well, so that the reset is seen to clear both maps and not
    // just the one for objects.
    controller->SetSelectionBeingManipulated(SELECTION_ID(4), kMouse);
    controller->ResetManipulationMaps();
    EXPECT_FALSE(controller->AnnotationIsBeingManipulated(second));
    EXPECT_EQ(POINTER_ID(), controller->GetPointerIDManipulating(SELECTION_ID(4)));
}

// A model attached to a manipulative is skipped both when it is added alone and inside a batch,
// where the rest of the batch still goes through. The refused single add sends nothing and uses up
// no set id: the mouse's set is still 0.
TEST_F(PageSelectionTest, ThreeDModelsHeldByAManipulativeAreNotSelected)
{
    // The raw pointers are kept to read the counters later. The master list holds the objects, so
    // they stay valid while the page exists.
    SelectionTestModel* held = new SelectionTestModel(true);
    SelectionTestModel* free = new SelectionTestModel(false);
    const ANNOTATION_ID heldId = Show(editingtest::Own(held), "held");
    const ANNOTATION_ID freeId = Show(editingtest::Own(free), "free");
    notifications = 0;
    controller->AddSelection(heldId, kPen, SELECTION_ID(), false);
    controller->AddSelection(SelectionTestIds({ heldId, freeId }), kMouse, SELECTION_ID(), false);
    EXPECT_EQ("S0*p3{free} all{free} p3{free} i20{free}", State());
    EXPECT_EQ(1, notifications);
    EXPECT_EQ(0, held->selected);
    EXPECT_EQ(1, free->selected);
}

// The set's own membership, seen through a set the test makes itself.
TEST_F(PageSelectionTest, ASetSeesItsOwnersEntriesAndTheSharedOnes)
{
    const ANNOTATION_ID a = Stroke("a");
    const ANNOTATION_ID b = Stroke("b");
    const ANNOTATION_ID c = Stroke("c");
    // Made directly and unknown to the controller, so only the set's own entries are tested here
    // and the controller's bins play no part.
    CScrivPageSelection set(document.get(), controller.get(), model, POINTER_ID(5), false, false);
    set.AddOwnSelection(a, SELECTION_ID());
    // GetSelectionPointerID returns a reference, and assigning to it changes the owner. The three
    // adds thus leave a with owner 5, b with 7 and c with none.
    set.GetSelectionPointerID() = POINTER_ID(7);
    set.AddOwnSelection(b, SELECTION_ID());
    set.GetSelectionPointerID() = POINTER_ID();
    set.AddOwnSelection(c, SELECTION_ID());
    struct Case {
        POINTER_ID owner;
        std::string seen;
    };
    for (const Case& view : std::vector<Case> { { POINTER_ID(5), "a,c" }, { POINTER_ID(7), "b,c" },
             { POINTER_ID(), "a,b,c" }, { POINTER_ID(9), "c" } }) {
        set.GetSelectionPointerID() = view.owner;
        CAtlArray<ANNOTATION_ID> ids;
        set.GetSelection(ids);
        std::string seen;
        for (size_t i = 0; i < ids.GetCount(); ++i)
            seen += (i ? "," : "") + names[ids[i]];
        EXPECT_EQ(view.seen, seen) << view.owner.GetValue();
        EXPECT_EQ(ids.GetCount(), set.GetCount());
        // Indexes run over the entries visible to the owner, not over the stored ones. For owner 7
        // index 1 is c, although c was stored third.
        EXPECT_EQ(ids[ids.GetCount() - 1], set.GetIDAt(unsigned(ids.GetCount() - 1)));
        EXPECT_EQ(kNoObject, set.GetIDAt(unsigned(ids.GetCount())));
        EXPECT_FALSE(set.GetAt(unsigned(ids.GetCount())));
        // Past the end the selector is pointer 0, which differs from the unset pointer that a
        // shared entry reports.
        EXPECT_EQ(POINTER_ID(0), set.GetSelectedItemSelectorPointerID(unsigned(ids.GetCount())));
        // The stroke c is shared, and last in the foreground, so it ends the list in each of the
        // four views.
        EXPECT_EQ(c, GetAnnotationIDForAnn(set.GetAt(unsigned(ids.GetCount() - 1))));
    }
    set.GetSelectionPointerID() = POINTER_ID(5);
    // For owner 5 the visible entries are a and c, so index 1 is the shared c, which has no
    // selector.
    EXPECT_EQ(POINTER_ID(), set.GetSelectedItemSelectorPointerID(1));
    EXPECT_TRUE(set.IsSelected(a));
    EXPECT_FALSE(set.IsSelected(b));
    // All entries count here, visible or not.
    EXPECT_TRUE(set.AreAnnotationsAlreadySelected(SelectionTestIds({ c, b, a })));
    EXPECT_FALSE(set.AreAnnotationsAlreadySelected(SelectionTestIds({ a, c })));
    EXPECT_FALSE(set.AreAnnotationsAlreadySelected(SelectionTestIds({ a, b, a })));
    EXPECT_FALSE(set.AreAnnotationsAlreadySelected(SelectionTestIds({})));
    CScrivPageSelection empty(document.get(), controller.get(), model, POINTER_ID(5), false, false);
    EXPECT_FALSE(empty.AreAnnotationsAlreadySelected(SelectionTestIds({})));
}

TEST_F(PageSelectionTest, EntriesFollowTheForegroundOrderAndRedrawWhatChanged)
{
    // Boxes: each has a redraw rectangle of its own.
    std::vector<ANNOTATION_ID> ids;
    for (const char* name : { "s0", "s1", "s2", "s3", "s4" })
        ids.push_back(Show(editingtest::Own(new TestBox(ANNOTATION_PEN)), name));
    CScrivPageSelection set(document.get(), controller.get(), model, POINTER_ID(5), false, false);
    // The steps run one after another on the same set, so each expectation builds on the one
    // before. The object is an index into ids, and the order of the redraw names is compared as
    // well.
    struct Step {
        bool add;
        int object;
        std::string entries;
        std::vector<std::string> redraws;
        int notifications;
    };
    // The second step redraws s4 before s1, as the lone s4 changes its look once it has company;
    // the third changes s3 alone, since there were already two. Going back from two to one, the
    // removal of s3 redraws the remaining s4 first.
    for (const Step& step : std::vector<Step> {
             { true, 4, "s4", { "s4" }, 1 },
             // A lone object's frame changes when a second joins it.
             { true, 1, "s1,s4", { "s4", "s1" }, 1 },
             { true, 3, "s1,s3,s4", { "s3" }, 1 },
             { true, 3, "s1,s3,s4", {}, 0 },
             { false, 1, "s3,s4", { "s1" }, 1 },
             { false, 3, "s4", { "s4", "s3" }, 1 },
             // Removing what is not there still notifies.
             { false, 2, "s4", {}, 1 },
         }) {
        redraws.clear();
        notifications = 0;
        if (step.add)
            set.AddOwnSelection(ids[size_t(step.object)], SELECTION_ID());
        else
            set.RemoveOwnSelection(ids[size_t(step.object)], SELECTION_ID());
        SCOPED_TRACE(step.entries);
        CAtlArray<ANNOTATION_ID> held;
        set.GetSelection(held);
        std::string entries;
        for (size_t i = 0; i < held.GetCount(); ++i)
            entries += (i ? "," : "") + names[held[i]];
        EXPECT_EQ(step.entries, entries);
        EXPECT_EQ(step.redraws, redraws);
        EXPECT_EQ(step.notifications, notifications);
    }
    // Off the page or unknown: nothing at all.
    redraws.clear();
    notifications = 0;
    const ANNOTATION_ID hidden
        = controller->AddToMasterList(CreateAnnotationObject(ANNOTATION_PEN, nullptr), true);
    set.AddOwnSelection(hidden, SELECTION_ID());
    set.AddOwnSelection(kNoObject, SELECTION_ID());
    set.InvalidateAnnotation(kNoObject);
    // The count of 1 is the s4 left over from the steps, so neither add was taken.
    EXPECT_EQ(1u, set.GetCount());
    EXPECT_TRUE(redraws.empty());
    EXPECT_EQ(0, notifications);
    // The switch silences it.
    set.SetSelectionNotificationsEnabled(false);
    set.AddOwnSelection(ids[0], SELECTION_ID());
    set.SendSelectionNotification();
    EXPECT_EQ(0, notifications);
}

TEST_F(PageSelectionTest, RemovingASelectedVideoDeactivatesIt)
{
    SelectionTestVideo* video = new SelectionTestVideo;
    // The cast picks the TestBox side, the one that keeps the reference count.
    const ANNOTATION_ID id = Show(editingtest::Own(static_cast<TestBox*>(video)), "video");
    // The zoom is set on the all-users selection alone, yet the other views report it too, so it
    // is shared by the page and not kept per selection.
    controller->GetAllUsersPageSelection()->SetCurrentZoom(2.0f);
    controller->AddSelection(id, kPen, SELECTION_ID(), false);
    // Selecting does not activate a video; only the removal below calls OnActivate.
    EXPECT_TRUE(video->activations.empty());
    controller->RemoveSelection(id, SELECTION_ID());
    // Once per selection that held it: the pen's bin, its input's, its set
    // and the all-users one, each at the page's zoom.
    const std::vector<std::pair<bool, float>> deactivated(4, std::make_pair(false, 2.0f));
    EXPECT_EQ(deactivated, video->activations);
}

// The cases run in order on one page, each starting from what the last one left. The selection is
// looked up by a function at the time of the case, since looking it up beforehand would miss that
// set 0 has gone.
TEST_F(PageSelectionTest, UnselectAllEmptiesThroughTheController)
{
    const ANNOTATION_ID a = Stroke("a");
    const ANNOTATION_ID b = Stroke("b");
    const ANNOTATION_ID c = Stroke("c");
    // The id 0 is given by hand. The next set made without an id gets 1, so handing out ids takes
    // account of ids already in use.
    controller->AddSelection(SelectionTestIds({ a, b }), kPen, SELECTION_ID(0), false);
    controller->AddSelection(c, kMouse, SELECTION_ID(), false);
    struct Case {
        const char* name;
        std::function<boost::shared_ptr<IScrivPageSelection>()> selection;
        bool result;
        std::string state;
        int notifications;
    };
    const std::vector<Case> cases = {
        // A set: one removal for the set, then its own notification.
        { "set", [&] { return controller->GetPageSelection(SELECTION_ID(0)); }, true,
            "S1p3{c} all{c} p3{c} i20{c}", 2 },
        { "empty set", [&] { return controller->GetPageSelection(SELECTION_ID(0)); }, false,
            "S1p3{c} all{c} p3{c} i20{c}", 0 },
        // A bin: one removal per object.
        { "bin", [&] { return controller->GetPageSelection(kMouse); }, true, "all{}", 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifications = 0;
        // The result says whether there was anything to let go of. The second case asks for the
        // same set 0, which no longer exists, and gets an empty selection that answers false and
        // stays quiet.
        EXPECT_EQ(c.result, c.selection()->UnselectAll(true));
        EXPECT_EQ(c.state, State());
        EXPECT_EQ(c.notifications, notifications);
        ExpectConsistent();
    }
    // Entries the set cannot see are not its to remove, but it held some.
    controller->AddSelection(a, kPen, SELECTION_ID(), false);
    boost::shared_ptr<IScrivPageSelection> set = controller->GetPageSelection(a);
    // The entry was made by the pen, so under owner 9 the set no longer shows it. UnselectAll
    // removes nothing, yet it answers true and sends its own notification.
    set->GetSelectionPointerID() = POINTER_ID(9);
    notifications = 0;
    EXPECT_TRUE(set->UnselectAll(true));
    EXPECT_EQ(1, notifications);
    // Giving the set back to the pen makes the entry visible again, which proves that it was not
    // removed.
    set->GetSelectionPointerID() = kPen;
    EXPECT_EQ(1u, set->GetCount());
}

// SelectAll drops what the pointer had and selects the objects that are unlocked, have no parent
// and are not held by another pointer, all in one new set. SelectAllLocked does the same for
// locked objects, and there a parent does not matter.
TEST_F(PageSelectionTest, SelectAllTakesTheFreeTopObjectsAsOneSet)
{
    const ANNOTATION_ID a = Stroke("a");
    const ANNOTATION_ID locked = Stroke("locked");
    // In these tests an object counts as locked once this property is set; the stroke uses 1 and
    // the child further down 2, and SelectAllLocked takes both.
    model->FindInMasterList(locked)->PutProperty(CLongProp(PROPERTYID(5), 1));
    const ANNOTATION_ID child = Show(editingtest::Own(new SelectionTestChild), "child");
    const ANNOTATION_ID b = Stroke("b");
    tools->SetToolIds(3, 4);
    controller->AddSelection(b, kMouse, SELECTION_ID(), false);
    controller->AddSelection(a, kPen, SELECTION_ID(), false);
    const boost::shared_ptr<IScrivPageSelection> pen = controller->GetPageSelection(kPen);
    // The log already holds calls from the set-up, so the position is noted and the check reads on
    // from there.
    const size_t before = tools->Calls().size();
    notifications = 0;
    EXPECT_TRUE(pen->SelectAll());
    std::vector<std::string> calls;
    const std::vector<mosaiq::test::RecordingToolManager::Call> recorded = tools->Calls();
    for (size_t i = before; i < recorded.size(); ++i) {
        // Input lookups happen on the way through the bookkeeping, and how many there are is not
        // part of what this test pins down.
        if (recorded[i].operation == "GetInputIdForPointer")
            continue;
        calls.push_back(recorded[i].operation);
        for (int64_t number : recorded[i].numbers)
            calls.back() += " " + std::to_string(number);
    }
    // SelectAll asks for the current tool and applies it again; the 3 and 4 are the ids set above.
    EXPECT_EQ(
        std::vector<std::string>({ "GetCurrentToolIds -1 -1", "GetToolObject 3 4", "ApplyToolObject 4" }),
        calls);
    // The mouse keeps its b: an object is in one set only.
    EXPECT_EQ("S0*p3{b} S2p1{a} all{a,b} p1{a} p3{b} i10{a} i20{b}", State());
    // The pen's a leaves, the batch comes in, then the bin's own.
    EXPECT_EQ(3, notifications);
    ExpectConsistent();

    // Locked objects, children of graphs included. The bin the pen had is
    // gone with its last object: ask again.
    model->FindInMasterList(child)->PutProperty(CLongProp(PROPERTYID(5), 2));
    EXPECT_TRUE(controller->GetPageSelection(kPen)->SelectAllLocked());
    EXPECT_EQ(
        "S0*p3{b} S3p1{locked,child} all{locked,child,b} p1{locked,child} p3{b} i10{locked,child} i20{b}",
        State());
    ExpectConsistent();
}

TEST_F(PageSelectionTest, SelectAllOnAPageOfLockedObjectsNotifiesOnlyWhatItDropped)
{
    const ANNOTATION_ID locked = Stroke("locked");
    model->FindInMasterList(locked)->PutProperty(CLongProp(PROPERTYID(5), 1));
    const boost::shared_ptr<IScrivPageSelection> pen = controller->GetPageSelection(kPen);
    notifications = 0;
    // There is nothing to drop and nothing to take, so the answer is false and no notification
    // goes out. The empty p1{} in the state is the bin made by the lookup above.
    EXPECT_FALSE(pen->SelectAll());
    EXPECT_EQ("all{} p1{}", State());
    EXPECT_EQ(0, notifications);
    EXPECT_TRUE(pen->SelectAllLocked());
    // The set is 1 and not 0, because the fruitless SelectAll had already used up an id.
    EXPECT_EQ("S1*p1{locked} all{locked} p1{locked} i10{locked}", State());
    notifications = 0;
    // Now there is something to drop. The answer is true although nothing was selected, and the
    // pen's bin goes with its last object.
    EXPECT_TRUE(pen->SelectAll());
    EXPECT_EQ("all{}", State());
    // The dropped one, then the bin's own.
    EXPECT_EQ(2, notifications);
}

// Letting go of several objects in one batch (RemoveSelections, which a
// bin's UnselectAll takes) against RemoveSelection one object after
// another, and a batch selected at once against the same objects selected
// one by one, each on a fresh page made alike: every view the same, the
// same redraws, notifications and deactivations, and no selection left
// quiet.
struct SelectionBatchCase {
    const char* name;
    std::function<void(PageSelectionTest&, std::map<std::string, ANNOTATION_ID>&)> select;
    // Let go of in this order; empty: what the all-users selection holds,
    // last first, as UnselectAll does.
    std::vector<std::string> release;
};

TEST_F(PageSelectionTest, ABatchMatchesItsObjectsOneByOne)
{
    using Ids = std::map<std::string, ANNOTATION_ID>;
    using Test = PageSelectionTest;
    // Points at the video of the current page. It is replaced by each build, and must not be read
    // between NewPage and the new assignment.
    SelectionTestVideo* video = nullptr;
    // Strokes a, b, c, a locked one, a box, a video and a group of two.
    auto build = [&]() {
        NewPage();
        Ids ids;
        // Boxes redraw rectangles of their own.
        for (const char* name : { "a", "b", "c" })
            ids[name] = Show(editingtest::Own(new TestBox(ANNOTATION_PEN)), name);
        ids["locked"] = Stroke("locked");
        model->FindInMasterList(ids["locked"])->PutProperty(CLongProp(PROPERTYID(5), 1));
        ids["box"] = Show(editingtest::Own(new TestBox(ANNOTATION_PEN)), "box");
        video = new SelectionTestVideo;
        ids["video"] = Show(editingtest::Own(static_cast<TestBox*>(video)), "video");
        // The two strokes go straight into the group and get no names of their own, so the page
        // shows the group as one object.
        CComPtr<IAnnotation4Base> first = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
        CComPtr<IAnnotation4Base> second = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
        ids["group"] = Show(editingtest::Group({ first.p, second.p }), "group");
        return ids;
    };
    // The views, what happened since the last call, and any selection
    // whose switch is still off.
    auto outcome = [&]() {
        std::string text = State() + " | redraws";
        for (const std::string& redraw : redraws)
            text += " " + redraw;
        text += " | notified " + std::to_string(notifications.load()) + " | video";
        for (const auto& activation : video->activations)
            text += activation.first ? " on" : " off";
        std::vector<boost::shared_ptr<IScrivPageSelection>> views { controller->GetAllUsersPageSelection() };
        CAtlArray<SELECTION_ID> sets;
        controller->GetPerSelectionSetBinSelectionIDs(sets);
        for (size_t i = 0; i < sets.GetCount(); ++i)
            views.push_back(controller->GetPageSelection(sets[i]));
        CAtlArray<POINTER_ID> pointers;
        controller->GetPerPointerSelectionBinPointerIDs(pointers);
        for (size_t i = 0; i < pointers.GetCount(); ++i)
            views.push_back(controller->GetPageSelection(pointers[i]));
        CAtlArray<INPUT_ID> inputs;
        controller->GetPerInputSelectionBinInputIDs(inputs);
        for (size_t i = 0; i < inputs.GetCount(); ++i)
            views.push_back(controller->GetPageSelectionByInputType(inputs[i]));
        for (const auto& view : views) {
            // Working in a batch turns selections' notification switches off for a while. A
            // selection left off would look right in every other respect and stay silent from then
            // on, so it is searched for explicitly.
            if (!view->ShouldSendSelectionNotifications())
                text += " | left quiet";
        }
        redraws.clear();
        notifications = 0;
        video->activations.clear();
        return text;
    };
    auto none = [](Test&, Ids&) {};
    auto penAll = [](Test& t, Ids&) { t.controller->GetPageSelection(kPen)->SelectAll(); };
    const std::vector<SelectionBatchCase> cases = {
        { "nothing selected", none, { "a", "b" } },
        { "one object",
            [](Test& t, Ids& o) { t.controller->AddSelection(o["a"], kPen, SELECTION_ID(), false); }, {} },
        { "one of all", penAll, { "b" } },
        { "all, last first", penAll, {} },
        { "all, first first, twice over and with strangers", penAll,
            { "a", "b", "a", "c", "locked", "box", "video", "group", "c" } },
        { "kinds and pointers mixed",
            [](Test& t, Ids& o) {
                // Builds sets of different owners and kinds: a pen set with a video in it, one of
                // the mouse, and two of the finger, which shares the pen's input. The last one
                // also asks for the first-set mark.
                t.controller->AddSelection(
                    SelectionTestIds({ o["a"], o["video"] }), kPen, SELECTION_ID(), false);
                t.controller->AddSelection(o["box"], kMouse, SELECTION_ID(), false);
                t.controller->AddSelection(o["group"], kFinger, SELECTION_ID(), false);
                t.controller->AddSelection(o["c"], kFinger, SELECTION_ID(), true);
            },
            {} },
        { "one input bin shared by two pointers",
            [](Test& t, Ids& o) {
                t.controller->AddSelection(SelectionTestIds({ o["a"], o["b"] }), kPen, SELECTION_ID(), false);
                t.controller->AddSelection(o["c"], kFinger, SELECTION_ID(), false);
            },
            { "c", "a" } },
        { "locked objects", [](Test& t, Ids&) { t.controller->GetPageSelection(kPen)->SelectAllLocked(); },
            {} },
        { "grouped, ungrouped by undo and grouped again by redo",
            [](Test& t, Ids& o) {
                // Grouping runs inside an undo command so that it can be undone and redone, which
                // leaves the selection to be rebuilt from the undo records before the release is
                // compared.
                t.controller->AddSelection(SelectionTestIds({ o["a"], o["b"] }), kPen, SELECTION_ID(), false);
                IUndoRedoManager& undo = *t.document->GetUndoRedoManager();
                const int status = undo.StartCommand(UNDOREDO_GROUP, kPen, 0, L"");
                t.controller->GetPageSelection(kPen)->DoGroup();
                undo.FinishCommand(status, kPen);
                undo.Undo();
                undo.Redo();
                // A new group of each page has an id of its own.
                t.names[t.controller->GetAllUsersPageSelection()->GetIDAt(0)] = "made";
                t.controller->AddSelection(o["c"], kMouse, SELECTION_ID(), false);
            },
            {} },
    };
    for (const SelectionBatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string outcomes[2];
        for (int batch = 0; batch < 2; ++batch) {
            // Each way of releasing gets a fresh page, so ids, places and events start out equal.
            Ids ids = build();
            c.select(*this, ids);
            // Taken before the release, both to compare the selecting part and to clear its events
            // from the second half.
            const std::string selected = outcome();
            CAtlArray<ANNOTATION_ID> release;
            if (c.release.empty()) {
                CAtlArray<ANNOTATION_ID> all;
                controller->GetAllUsersPageSelection()->GetSelection(all);
                // Counts down with an unsigned index: the test uses the old value and the body the
                // lowered one, so three objects are visited as 2, 1, 0 and the loop ends without
                // wrapping.
                for (size_t i = all.GetCount(); i-- > 0;)
                    release.Add(all[i]);
            }
            for (const std::string& name : c.release)
                release.Add(ids[name]);
            if (batch) {
                controller->RemoveSelections(release);
            } else {
                for (size_t i = 0; i < release.GetCount(); ++i)
                    controller->RemoveSelection(release[i], SELECTION_ID());
            }
            outcomes[batch] = selected + " || " + outcome();
            ExpectConsistent();
        }
        EXPECT_EQ(outcomes[0], outcomes[1]);
        EXPECT_NE(std::string::npos, outcomes[0].find(" || ")) << outcomes[0];
    }

    // Selecting: a batch under one marquee against its objects one by one
    // under it; the views and the video alike, one notification instead
    // of one per object.
    std::string views[2];
    for (int batch = 0; batch < 2; ++batch) {
        Ids ids = build();
        // The mouse holds b beforehand, so the pen's batch meets an object that it may not take.
        controller->AddSelection(ids["b"], kMouse, SELECTION_ID(), false);
        // Called for its side effect: it clears the events of the set-up.
        outcome();
        const boost::shared_ptr<IScrivPageSelection> pen = controller->GetPageSelection(kPen);
        // Of the eight ids five can join: b belongs to the mouse, kNoObject is nothing and the
        // second a is a repeat. This is why adding them one by one notifies five times and the
        // batch once.
        const SelectionTestIds chosen({ ids["a"], ids["video"], ids["b"], ids["locked"], kNoObject,
            ids["group"], ids["a"], ids["box"] });
        const SELECTION_ID set = controller->MarqueeSelectBegin();
        if (batch) {
            pen->AddSelection(chosen, set, false);
        } else {
            for (size_t i = 0; i < chosen.GetCount(); ++i)
                pen->AddSelection(chosen[i], set);
        }
        controller->MarqueeSelectEnd(set);
        views[batch] = State();
        const std::string happened = outcome();
        // The space after the number keeps 1 from matching 10 or 15.
        EXPECT_NE(std::string::npos, happened.find(batch ? "notified 1 " : "notified 5 ")) << happened;
        EXPECT_EQ(std::string::npos, happened.find("left quiet")) << happened;
        ExpectConsistent();
    }
    // A locked object can be selected by id; SelectAll is what passes it over. The names follow
    // the foreground order and not that of the chosen list.
    EXPECT_EQ("S0*p3{b} S1p1{a,locked,box,video,group} all{a,b,locked,box,video,group} "
              "p1{a,locked,box,video,group} "
              "p3{b} i10{a,locked,box,video,group} i20{b}",
        views[0]);
    EXPECT_EQ(views[0], views[1]);
}

// Three things must hold together: nothing is selected, a tool manager exists and its tool state
// is idle. The test starts from the state where all three hold and then takes away one at a time.
TEST_F(PageSelectionTest, BackgroundCountsAsSelectedOnlyForAnIdleToolOnAnEmptySet)
{
    const ANNOTATION_ID a = Stroke("a");
    const boost::shared_ptr<IScrivPageSelection> pen = controller->GetPageSelection(kPen);
    controller->AddSelection(a, kPen, SELECTION_ID(), false);
    EXPECT_FALSE(pen->IsBackgroundSelected());
    // Lets go of the pointer's objects and tells the tool manager. The pen's bin leaves the
    // controller with its last object, but the pointer held here can still be asked.
    pen->SelectBackground();
    EXPECT_EQ("SelectToolForBackground", tools->Calls().back().operation);
    EXPECT_EQ(std::vector<int64_t>({ 0, -1, -1 }), tools->Calls().back().numbers);
    EXPECT_EQ("all{}", State());
    EXPECT_TRUE(pen->IsBackgroundSelected());
    tools->SetToolState(1);
    EXPECT_FALSE(pen->IsBackgroundSelected());
    pGlobalToolManager_G.reset();
    EXPECT_FALSE(pen->IsBackgroundSelected());
}

TEST_F(PageSelectionTest, ChildrenJoinTheMasterListWithNewIds)
{
    // A graph's points: two squares.
    CComPtr<IAnnotation4Base> first = CreateAnnotationObject(ANNOTATION_SHAPE, nullptr);
    CComPtr<IAnnotation4Base> second = CreateAnnotationObject(ANNOTATION_SHAPE, nullptr);
    for (IAnnotation4Base* shape : { first.p, second.p }) {
        CAtlArray<PointF> points;
        for (const PointF& corner :
            { PointF(100, 100), PointF(110, 100), PointF(110, 110), PointF(100, 110) })
            points.Add(corner);
        shape->InitializeAnnotationFromVectorList(points);
    }
    // The graph kind and its factory must be in place before the graph object is created. The
    // factory is released straight afterwards, since creating the object is all it is needed for.
    RegisterGraphAnnotations();
    CAnnotationManipulator::RegisterGraphFactory(
        boost::shared_ptr<IAnnotationGraphFactory>(new mosaiq::test::RecordingGraphFactory));
    CComPtr<IAnnotation4Base> group = CreateAnnotationObject(ANNOTATION_2DGRAPH, nullptr);
    CAnnotationManipulator::ReleaseGraphFactory();
    CComPtr<IAnnotation4Parent> parent = CAnnotationManipulator::MakeParent(group);
    ASSERT_TRUE(parent);
    ASSERT_EQ(S_OK, parent->InsertAnnotation(first, -1));
    ASSERT_EQ(S_OK, parent->InsertAnnotation(second, -1));
    const boost::shared_ptr<IScrivPageSelection> pen = controller->GetPageSelection(kPen);
    // The method is reached through the concrete class. A null parent is allowed and adds nothing.
    static_cast<CScrivPageSelection&>(*pen).AddChildrenToMasterList(nullptr);
    static_cast<CScrivPageSelection&>(*pen).AddChildrenToMasterList(parent);
    // Finding the same object under its own id shows that the child was entered itself and not as
    // a copy. The graph is not entered: the method adds the children and leaves the parent to its
    // caller.
    EXPECT_EQ(first.p, model->FindInMasterList(GetAnnotationIDForAnn(first)).p);
    EXPECT_EQ(second.p, model->FindInMasterList(GetAnnotationIDForAnn(second)).p);
    EXPECT_FALSE(model->FindInMasterList(GetAnnotationIDForAnn(group)));
    // A graph and its points hold each other.
    parent->RemoveAll();
}

TEST_F(PageSelectionTest, ABatchScopeFoldsTheNotificationsOfSeveralSteps)
{
    const ANNOTATION_ID a = Stroke("a");
    const ANNOTATION_ID b = Stroke("b");
    {
        // While this object lives, SelectionChanged events are held back, and leaving the scope
        // sends one in their place. Without it the steps would send four: one for each add and two
        // for emptying a bin of one object.
        CScrivletNotifier::CAutoBatchSelectionChangedEvents batch(document->GetNotifier());
        controller->AddSelection(a, kPen, SELECTION_ID(), false);
        controller->AddSelection(b, kMouse, SELECTION_ID(), false);
        controller->GetPageSelection(kPen)->UnselectAll(true);
        EXPECT_EQ(0, notifications);
    }
    EXPECT_EQ(1, notifications);
}

// Pen, finger and mouse each on a thread of its own, selecting, batching,
// removing, looking up and manipulating on one page at once.
TEST_F(PageSelectionTest, PointersOnTheirOwnThreadsKeepTheBookkeepingWhole)
{
    constexpr int kObjects = 300;
    constexpr int kRounds = 2000;
    std::vector<ANNOTATION_ID> ids;
    for (int i = 0; i < kObjects; ++i)
        ids.push_back(Stroke("s" + std::to_string(i)));
    // Each pointer manipulates one object of its own that nobody selects:
    // objects count their references without atomics.
    const std::vector<POINTER_ID> pointers = { kPen, kFinger, kMouse };
    std::vector<CComPtr<IAnnotation4Base>> held;
    // The last three strokes go to pen, finger and mouse, as 299, 298 and 297. The random choice
    // then covers 0 to 296, so no selected object is ever one that is being manipulated.
    for (size_t i = 0; i < pointers.size(); ++i)
        held.push_back(model->FindInMasterList(ids[kObjects - 1 - i]));
    const int selectable = kObjects - int(pointers.size());
    // Set before the threads start. Besides the lookups, the redraws vector itself has no lock.
    recordRedraws = false;
    std::mutex handedOutMutex;
    std::vector<int32_t> handedOut;
    auto pointerThread = [&](size_t which) {
        const POINTER_ID me = pointers[which];
        // Fixed seeds make each thread's choices repeatable; the way the threads interleave still
        // varies from run to run.
        std::mt19937 random(unsigned(which) + 1);
        auto any = [&] { return ids[size_t(random() % unsigned(selectable))]; };
        std::vector<int32_t> mine;
        for (int round = 0; round < kRounds; ++round) {
            switch (random() % 8) {
            case 0:
                controller->AddSelection(any(), me, SELECTION_ID(), false);
                break;
            case 1:
                // The set found may belong to another pointer of the same input, or may be gone by
                // the time of the add, so this exercises joining a set that changes hands or
                // disappears.
                controller->AddSelection(any(), me, controller->FindBestPossibleSelectionId(me), false);
                break;
            case 2: {
                const SELECTION_ID marquee = controller->MarqueeSelectBegin();
                // Collected per thread without locking and merged at the end, so that gathering
                // the ids does not make the threads wait for one another.
                mine.push_back(marquee.GetValue());
                controller->AddSelection(SelectionTestIds({ any(), any(), any() }), me, marquee, false);
                controller->MarqueeSelectEnd(marquee);
                break;
            }
            case 3:
                controller->RemoveSelection(any(), SELECTION_ID());
                break;
            case 4:
                // For pen and finger this clears input 10, thus also sets that the other thread is
                // working on. It is done in a quarter of the rounds of this kind, or the page
                // would be empty most of the time.
                if (random() % 4 == 0)
                    controller->RemoveSelectionByInputType(me);
                else
                    controller->GetPageSelection(controller->FindSelectionSetID(any()))->UnselectAll(true);
                break;
            case 5: {
                // Reads from several views while others write. The answers may be out of date at
                // once and are not checked; the calls must simply not disturb the bookkeeping.
                const ANNOTATION_ID id = any();
                const SELECTION_ID set = controller->FindSelectionSetID(id);
                CAtlArray<ANNOTATION_ID> seen;
                controller->GetPageSelection(me)->GetSelection(seen);
                controller->GetPageSelection(id)->GetCount();
                controller->FindSelectionPointerID(set);
                controller->FindSelectionInputID(me);
                controller->GetPerSelectionSetBinCount();
                controller->IsMarqueeSelecting(SELECTION_ID());
                controller->GetAllUsersPageSelection()->IsSelected(id);
                break;
            }
            case 6: {
                const SELECTION_ID set = controller->FindSelectionSetID(any());
                // The object may be in no set, so the id may be the unset one, and another pointer
                // may already hold the set. Both are left to the controller to sort out.
                controller->SetSelectionBeingManipulated(set, me);
                controller->SetAnnotationIsBeingManipulated(me, held[which]);
                controller->SelectionIsBeingManipulated(set);
                controller->PointerIDIsManipulating(me);
                break;
            }
            default:
                if (random() % 2)
                    controller->ClearSelectionBeingManipulated(me);
                else
                    controller->ClearSelectionBeingManipulated(controller->GetSelectionIDManipulatedBy(me));
                controller->ClearAnnotationBeingManipulated(me);
                break;
            }
        }
        std::lock_guard<std::mutex> lock(handedOutMutex);
        handedOut.insert(handedOut.end(), mine.begin(), mine.end());
    };
    std::vector<std::thread> threads;
    for (size_t i = 0; i < pointers.size(); ++i)
        threads.emplace_back(pointerThread, i);
    for (std::thread& thread : threads)
        thread.join();

    ExpectConsistent();
    // Marquee ids must be unique across threads: if two threads had been given the same id, the
    // set would be smaller than the list.
    EXPECT_EQ(std::set<int32_t>(handedOut.begin(), handedOut.end()).size(), handedOut.size());
    // No two sets share a selection.
    CAtlArray<SELECTION_ID> sets;
    controller->GetPerSelectionSetBinSelectionIDs(sets);
    // Compares addresses, which shows that each set id leads to a selection object of its own.
    std::set<IScrivPageSelection*> distinct;
    for (size_t i = 0; i < sets.GetCount(); ++i)
        distinct.insert(controller->GetPageSelection(sets[i]).get());
    EXPECT_EQ(sets.GetCount(), distinct.size());
    EXPECT_GT(notifications, 0);
    // Lets go of the entries that the last rounds may have left behind.
    controller->ResetManipulationMaps();
}

// One thread empties sets while another adds; a SelectionChanged listener
// on the first waits until the second has added once more. Listeners run
// with no page lock held, so the second is never kept waiting for the first.
TEST_F(PageSelectionTest, AListenerWaitingForAnotherPointerDoesNotDeadlock)
{
    std::vector<ANNOTATION_ID> ids;
    for (int i = 0; i < 40; ++i)
        ids.push_back(Stroke("s" + std::to_string(i)));
    recordRedraws = false;
    std::mutex mutex;
    std::condition_variable changed;
    int added = 0;
    bool adderStopped = false;
    bool done = false;
    std::thread::id emptier;
    // Holds up the emptying thread inside its own notification until the adder gets a further add
    // through. If the emptier still held a lock that adding needs, neither thread could go on.
    // Calls on the adder's thread return at once, as the adder is the one being waited for.
    document->GetNotifier()->SelectionChanged += [&](PAGE_ID) {
        std::unique_lock<std::mutex> lock(mutex);
        if (std::this_thread::get_id() != emptier)
            return;
        const int seen = added;
        // Waiting releases the mutex, which the adder needs to raise the count. The second
        // condition ends the wait if no more adds will come.
        changed.wait(lock, [&] { return added > seen || adderStopped; });
    };
    std::atomic<bool> emptierDone { false };
    std::thread adder([&] {
        std::mt19937 random(7);
        while (!emptierDone) {
            // The add is made before the mutex is taken, because it can run the listener on this
            // same thread, which locks that mutex itself.
            controller->AddSelection(ids[random() % ids.size()], kMouse, SELECTION_ID(), false);
            std::lock_guard<std::mutex> lock(mutex);
            ++added;
            changed.notify_all();
        }
        std::lock_guard<std::mutex> lock(mutex);
        adderStopped = true;
        changed.notify_all();
    });
    std::thread emptying([&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Recorded on the thread itself before its first change, so its first notification is
            // already recognised.
            emptier = std::this_thread::get_id();
        }
        std::mt19937 random(11);
        for (int round = 0; round < 300; ++round) {
            // Takes whichever set is first at this moment. When there is none, the selection
            // returned is empty and the round does nothing or removes a random object.
            const boost::shared_ptr<IScrivPageSelection> set = controller->GetSelectionSetAt(0);
            if (round % 2 == 0) {
                set->UnselectAll(true);
            } else {
                const ANNOTATION_ID id = set->GetIDAt(0);
                // The adder or the lookup may leave index 0 without an object, in which case a
                // random id is used so that the removal path still runs.
                set->RemoveSelection(id == kNoObject ? ids[random() % ids.size()] : id, SELECTION_ID());
            }
        }
        // The adder loops on this flag without locking, hence its atomic type. The done flag below
        // is guarded by the mutex instead, since the main thread waits on it through the condition
        // variable.
        emptierDone = true;
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        changed.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Waits with a limit before joining, because join has none and a deadlock would hang the
        // whole test run. Both threads must have finished their loops.
        if (!changed.wait_for(lock, std::chrono::seconds(60), [&] { return done && adderStopped; })) {
            ADD_FAILURE() << "deadlock: still waiting after 60 s";
            // The threads cannot be stopped; leave before they take the
            // fixture down with them.
            std::fflush(nullptr);
            std::_Exit(1);
        }
    }
    adder.join();
    emptying.join();
    ExpectConsistent();
}

TEST_F(PageSelectionTest, AListenerMaySelectAgainAndTwoLessonsKeepTheirOwnSelections)
{
    const ANNOTATION_ID a = Stroke("a");
    const ANNOTATION_ID b = Stroke("b");
    // The listener runs with no selection lock held and may select again;
    // its own change is reported after it returns.
    int calls = 0;
    document->GetNotifier()->SelectionChanged += [&](PAGE_ID) {
        // Selects again on the first call only; otherwise each report would cause another add.
        // Picking a makes call 1, the add of b inside it makes call 2, and b is then already held.
        if (++calls == 1)
            controller->AddSelection(b, kMouse, SELECTION_ID(), false);
    };
    controller->AddSelection(a, kPen, SELECTION_ID(), false);
    EXPECT_EQ(2, calls);
    EXPECT_EQ("S0*p1{a} S1p3{b} all{a,b} p1{a} p3{b} i10{a} i20{b}", State());

    // A second lesson: its own set ids, its own listeners.
    const boost::shared_ptr<CScrivletDocument> other = mosaiq::test::MakeTestLesson();
    const boost::shared_ptr<CScrivPageModel> otherModel(
        new CScrivPageModel(other.get(), PAGE_ID(L"page1.svg"), CAtlString(L"Other")));
    const boost::shared_ptr<CScrivPageController> otherController
        = boost::make_shared<CScrivPageController>(other.get(), otherModel);
    const ANNOTATION_ID c
        = otherController->AddToMasterList(CreateAnnotationObject(ANNOTATION_PEN, nullptr), true);
    // Entered by hand, because the fixture's Show works on its own page and controller.
    otherModel->AddToForeground(c, 0xFFFFFFFFu);
    int otherCalls = 0;
    other->GetNotifier()->SelectionChanged += [&](PAGE_ID) { ++otherCalls; };
    calls = 0;
    otherController->AddSelection(c, kPen, SELECTION_ID(), false);
    // Each document has its own notifier, so the change in the second lesson is not heard by the
    // listener of the first.
    EXPECT_EQ(0, calls);
    EXPECT_EQ(1, otherCalls);
    // The first lesson already has sets 0 and 1, yet this one starts at 0 again: ids are counted
    // per controller and mean nothing outside it.
    EXPECT_EQ(SELECTION_ID(0), otherController->FindSelectionSetID(c));
    EXPECT_EQ(2u, controller->GetAllUsersPageSelection()->GetCount());
}

} // namespace
