// Groups on a page: handwriting gathered into automatic groups by time,
// look and nearness, groups made from a list of objects, and groups
// dissolved again.

#include "CScrivPageController.h"

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CColorProp.h"
#include "CLongProp.h"
#include "CScrivletNotifier.h"
#include "CStringProp.h"
#include "CoAnnotationPen.h"
#include "CoAnnotationShape.h"
#include "EditingTestPage.h"
#include "GraphAnnotations.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Parent.h"
#include "IScrivPageSelection.h"
#include "RecordingGraphFactory.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "UndoTestLesson.h"
#include "UndoTestObjects.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// A pen stroke that describes its pen pattern, as creative-pen strokes do.
class GroupingTestPatternPen : public CoAnnotationPen {
public:
    // Keeps the pointer itself and makes no copy, so the text must outlive the stroke. The tests
    // pass string literals, which last for the whole run.
    explicit GroupingTestPatternPen(const char* pattern)
        : CoAnnotationPen(nullptr)
        , m_pattern(pattern)
    {
    }
    HRESULT GetProperty(CAnnProp* property) override
    {
        // Property 85 is the one answered with the pattern, and the cast relies on the caller
        // passing a CStringProp under that id. Other ids, and a null property, go on to the base
        // class.
        if (property && int(property->m_ID) == 85) {
            static_cast<CStringProp*>(property)->m_Value = CAtlString(m_pattern);
            return S_OK;
        }
        return CoAnnotationPen::GetProperty(property);
    }

private:
    // Borrowed, not owned; see the constructor.
    const char* m_pattern;
};

// A straight pen stroke from (left, top) to (right, bottom), black, 3 wide.
CComPtr<IAnnotation4Base> GroupingTestStroke(float left, float top, float right, float bottom,
    ANNOTATION_TYPE type = ANNOTATION_PEN, const char* pattern = nullptr)
{
    CComPtr<IAnnotation4Base> stroke;
    // With a pattern the type argument is ignored and the stroke is the pattern pen above. Attach
    // takes over the new object's pointer without adding a reference.
    if (pattern)
        stroke.Attach(new GroupingTestPatternPen(pattern));
    else
        stroke = CreateAnnotationObject(type, nullptr);
    // The factory may yield nothing for a type; the null pointer is handed back before any
    // property is set on it.
    if (!stroke)
        return stroke;
    stroke->put_RawPosition(left, top, right, bottom, false);
    // Properties 1, 3 and 4 carry the colour, width and opacity. The join cases below change
    // exactly one of them on the second stroke, so these defaults must stay equal for all strokes.
    stroke->PutProperty(CColorProp(PROPERTYID(1), 0x000000u));
    stroke->PutProperty(CLongProp(PROPERTYID(3), 3));
    stroke->PutProperty(CLongProp(PROPERTYID(4), 255));
    return stroke;
}

// Fixture with one page, a clock the test moves by hand, and a log of notifier events as text
// lines. Tests write or place strokes under short names, then compare the log and the text made by
// Page with what they expect. The name tables must know an object before it reaches the page,
// since the event lines look names up at the moment an event fires.
class PageGroupingTest : public ::testing::Test, public editingtest::Tools, public editingtest::Page<> {
public:
    PageGroupingTest()
        : editingtest::Page<>(L"Grouping")
    {
        // Pointer numbers that agree in their low 8 bits, on one input.
        tools->SetInputForPointer(POINTER_ID(0x105), INPUT_ID(1));
        // 0x105 and 0x205 both end in 0x05 while 0x106 ends in 0x06. Sharing one input leaves the
        // low bits as the only difference between the pointers.
        tools->SetInputForPointer(POINTER_ID(0x205), INPUT_ID(1));
        tools->SetInputForPointer(POINTER_ID(0x106), INPUT_ID(1));
        // Registration comes before the tests create strokes and graphs by type through
        // CreateAnnotationObject.
        RegisterInkAnnotations();
        RegisterGraphAnnotations();
        // The factory is held statically and outlives this fixture unless released, which the
        // destructor does.
        CAnnotationManipulator::RegisterGraphFactory(
            boost::shared_ptr<IAnnotationGraphFactory>(new mosaiq::test::RecordingGraphFactory));
        // The lambda reads the member on each call, so a test moves time on just by changing now.
        // Time is counted in milliseconds.
        controller->SetWritingClock([this] { return now; });
        CScrivletNotifier* notifier = document->GetNotifier();
        // The line carries the command type as a number, such as "command 19" for a writing step.
        notifier->CommandStarted +=
            [this](tagUNDOREDOTYPE type) { events.push_back("command " + std::to_string(int(type))); };
        notifier->CommandFinishing += [this]() { events.push_back("command done"); };
        notifier->AnnotationInserted +=
            [this](PAGE_ID, ANNOTATION_ID id) { events.push_back("inserted " + Name(id)); };
        // The name is worked out while the event is handled, because the same id may stand for
        // something else, or for nothing, once the call has returned.
        notifier->AnnotationAdded +=
            [this](PAGE_ID, ANNOTATION_ID id, unsigned, bool record, const POINTER_ID& pointer, bool) {
                // An event that is not for the record gets the word "member". For pointer 0x105,
                // which is 261, the line reads "added a 261" or "added a member 261".
                events.push_back("added " + Name(id) + (record ? "" : " member") + " "
                    + std::to_string(int(pointer.GetValue())));
            };
        notifier->AnnotationDeleted +=
            [this](PAGE_ID, ANNOTATION_ID id, unsigned, bool record, const POINTER_ID& pointer, bool) {
                events.push_back("deleted " + Name(id) + (record ? "" : " member") + " "
                    + std::to_string(int(pointer.GetValue())));
            };
    }

    ~PageGroupingTest() override { CAnnotationManipulator::ReleaseGraphFactory(); }

    // Hands a registered stroke to groupable writing, as the host does when
    // a stroke is finished.
    long Write(
        const CComPtr<IAnnotation4Base>& stroke, const char* name, POINTER_ID pointer = POINTER_ID(0x105))
    {
        // The stroke must be in the master list first, since AddGroupableWritingToPage takes an id
        // and fails for one the list does not hold.
        const ANNOTATION_ID id = controller->AddToMasterList(stroke, true);
        // Stored before the stroke goes to the page, because the events fired inside that call ask
        // for its name.
        names[id] = name;
        lastId = id;
        return controller->AddGroupableWritingToPage(id, pointer);
    }
    using editingtest::ObjectNames::Name;
    // Looks an id up in a fixed order: the "none" id, then the object behind the id among the
    // known strokes, then the name stored for the id, then "group" for an unnamed collection, and
    // last the number itself. An id unknown to the page therefore shows as its number, such as
    // "4242".
    std::string Name(ANNOTATION_ID id) const override
    {
        if (id == ANNOTATION_ID(0xFFFFFFFFu))
            return "none";
        CComPtr<IAnnotation4Base> object = model->FindInMasterList(id);
        const std::string member = object ? Member(object) : "?";
        // The object goes before the id table, so a stroke written under the short name "s" but
        // made as "s3" shows as "s3".
        if (member != "?")
            return member;
        auto found = names.find(id);
        if (found != names.end())
            return found->second;
        return object && object->GetAnnotationType() == ANNOTATION_COLLECTION ? "group"
                                                                              : std::to_string(int(id));
    }
    // The foreground, bottom first, with the members of each group.
    std::string Page() const
    {
        // Builds text such as "x (a b) compass y", with brackets around the members of a group.
        std::string text;
        for (unsigned i = 0; i < model->GetForegroundAnnotationCount(); ++i) {
            CComPtr<IAnnotation4Base> object = model->GetForegroundAnnotationByIndex(i);
            text += text.empty() ? "" : " ";
            // Only collections are asked for a list. A graph also holds children, but they stand
            // on the page as objects of their own and are shown beside it.
            CComPtr<IAnnotation4List> list = object->GetAnnotationType() == ANNOTATION_COLLECTION
                ? CAnnotationManipulator::MakeList(object)
                : CComPtr<IAnnotation4List>();
            if (!list) {
                text += Name(GetAnnotationIDForAnn(object));
                continue;
            }
            text += "(";
            // Members are named through Member alone, one level deep. A group inside a group shows
            // as "?" unless the test has added it to strokes under a name.
            for (unsigned m = 0; m < list->GetCount(); ++m)
                text += (m ? " " : "") + Member(list->GetSubAnnotationByIndex(m));
            text += ")";
        }
        return text;
    }
    // Members are told apart by object, since grouping may give them new ids.
    std::string Member(IAnnotation4Base* object) const
    {
        // Compares addresses. The table holds a reference to each stroke, so an address in it
        // cannot be reused by another object while the entry exists. The first match wins.
        for (const auto& known : strokes) {
            if (known.second.p == object)
                return known.first;
        }
        return "?";
    }
    CComPtr<IAnnotation4Base> Stroke(const std::string& name, float left, float top, float right,
        float bottom, ANNOTATION_TYPE type = ANNOTATION_PEN)
    {
        // Uses the pattern set at this moment, so a test that changes pattern affects the strokes
        // made afterwards and not the earlier ones.
        CComPtr<IAnnotation4Base> stroke = GroupingTestStroke(left, top, right, bottom, type, pattern);
        strokes.emplace_back(name, stroke);
        return stroke;
    }

    // Registers an object and puts it on the page on top.
    ANNOTATION_ID Place(const std::string& name, const CComPtr<IAnnotation4Base>& object)
    {
        strokes.emplace_back(name, object);
        const ANNOTATION_ID id = controller->AddToMasterList(object, true);
        // The index 0xFFFFFFFF appends, so placing x, a and compass in turn gives the page "x a
        // compass".
        controller->AddToForeground(id, 0xFFFFFFFFu, nullptr, POINTER_ID(0));
        return id;
    }
    // Groups exactly these ids from a clean slate: nothing heard, not dirty.
    long GroupAfresh(const std::vector<ANNOTATION_ID>& asked, CAtlArray<ANNOTATION_ID>& notGrouped)
    {
        // Both resets come before the call, so events and the dirty flag seen afterwards can come
        // from this grouping alone.
        events.clear();
        controller->ClearDirty();
        CAtlArray<ANNOTATION_ID> ids;
        for (ANNOTATION_ID id : asked)
            ids.Add(id);
        // DoGroup adds to the list it is given, so leftovers from an earlier call would be mixed
        // in.
        notGrouped.RemoveAll();
        // The result is either the id of the new group or a negative value: -1 when no ids were
        // given, or an error code when the grouping was refused.
        return controller->DoGroup(ids, notGrouped, POINTER_ID(3));
    }
    void ListenToOrders()
    {
        // Adds the "shuffled" lines: the page before, the page after, the ids removed, the ids
        // added, the ids the caller gave, and the pointer.
        RecordShuffles();
        CScrivletNotifier* notifier = document->GetNotifier();
        notifier->AnnotationsRemoved += [this](PAGE_ID, CAtlArray<ANNOTATION_ID>& removed) {
            events.push_back("removed [" + Names(removed) + "]");
        };
        // Logs only an area whose right and bottom edges are 800 and 6000, and drops smaller ones,
        // so the expected lists need not name each of them.
        notifier->PageAreaChanged += [this](PAGE_ID, tagRECT area) {
            if (area.right == 800 && area.bottom == 6000)
                events.push_back("whole page");
        };
        // An invalidation without a rectangle leaves no line.
        notifier->PageRegionInvalidated += [this](PAGE_ID, CRect* area) {
            if (area)
                events.push_back("redraw");
        };
    }

    // The pen pattern of the strokes made next; none for plain pens.
    const char* pattern = nullptr;
    // The writing clock in milliseconds, unsigned and 32 bits wide, so it can wrap as one test
    // makes it do.
    uint32_t now = 1000;
    // The id of the stroke written last. While a case prepares its second stroke this is still the
    // first stroke's id, which is how a case selects it or takes it off the page.
    ANNOTATION_ID lastId = 0xFFFFFFFFu;
    // In order of creation, so front() is the first stroke of a case. The references keep the
    // objects alive after they leave the page.
    std::vector<std::pair<std::string, CComPtr<IAnnotation4Base>>> strokes;
};

using GroupingLines = std::vector<std::string>;

// Runs one table of cases, each on a new page and controller: stroke a is written, the case makes
// stroke b and may disturb the page, the clock moves on, and b is written. The page text and the
// number of open entries then show whether b joined.
TEST_F(PageGroupingTest, ASecondStrokeJoinsOnlyWhenCloseInTimeLookAndPlace)
{
    // The first stroke is 10 wide and 40 high at x 100; each case writes a
    // second one after it.
    struct Case {
        const char* name;
        // Runs after a is on the page and before the clock moves, so it can also change what a,
        // its pointer or its selection looks like by then.
        std::function<CComPtr<IAnnotation4Base>(PageGroupingTest&)> second;
        // Milliseconds between writing a and writing b.
        uint32_t after;
        // The pointer that writes b; a is written by first in each case.
        POINTER_ID pointer;
        bool joins;
        const char* pattern = nullptr; // of both strokes, unless the case changes it
        const char* page = nullptr; // the page after, when not "(a b)" or "a b"
    };
    const POINTER_ID first(0x105);
    // Gaps run from a's right edge at 110. Starting at 140 leaves 30 and at 169 leaves 59, both
    // under 40 + 20 = 60, while 190 leaves 80. The tall strokes start at 225 and 235, which leaves
    // 115 and 125 on either side of 100 + 20 = 120. The stroke "far below" is just 30 under a's
    // bottom edge at 140, yet stays out, so the sideways reach does not apply downwards.
    const std::vector<Case> cases = {
        { "3000 ms later", [](PageGroupingTest& t) { return t.Stroke("b", 120, 100, 130, 140); }, 3000, first,
            true },
        { "3001 ms later", [](PageGroupingTest& t) { return t.Stroke("b", 120, 100, 130, 140); }, 3001, first,
            false },
        { "same low pointer bits", [](PageGroupingTest& t) { return t.Stroke("b", 120, 100, 130, 140); }, 10,
            POINTER_ID(0x205), true },
        { "another pointer", [](PageGroupingTest& t) { return t.Stroke("b", 120, 100, 130, 140); }, 10,
            POINTER_ID(0x106), false },
        // A narrow stroke reaches 40 units, plus 20 of its own.
        { "30 units away", [](PageGroupingTest& t) { return t.Stroke("b", 140, 100, 150, 140); }, 10, first,
            true },
        { "59 units away", [](PageGroupingTest& t) { return t.Stroke("b", 169, 100, 179, 140); }, 10, first,
            true },
        { "80 units away", [](PageGroupingTest& t) { return t.Stroke("b", 190, 100, 200, 140); }, 10, first,
            false },
        // 20 wide and 200 high: half the height, 100, is the reach.
        { "tall stroke 115 away", [](PageGroupingTest& t) { return t.Stroke("b", 225, 0, 245, 200); }, 10,
            first, true },
        { "tall stroke 125 away", [](PageGroupingTest& t) { return t.Stroke("b", 235, 0, 255, 200); }, 10,
            first, false },
        { "far below", [](PageGroupingTest& t) { return t.Stroke("b", 100, 170, 110, 210); }, 10, first,
            false },
        { "another colour",
            [](PageGroupingTest& t) {
                CComPtr<IAnnotation4Base> b = t.Stroke("b", 120, 100, 130, 140);
                // Place and time would let b join, so the colour alone decides. The same holds for
                // the width and opacity cases that follow.
                b->PutProperty(CColorProp(PROPERTYID(1), 0x0000FFu));
                return b;
            },
            10, first, false },
        { "another width",
            [](PageGroupingTest& t) {
                CComPtr<IAnnotation4Base> b = t.Stroke("b", 120, 100, 130, 140);
                // Width 8 against the 3 that a was made with.
                b->PutProperty(CLongProp(PROPERTYID(3), 8));
                return b;
            },
            10, first, false },
        { "another opacity",
            [](PageGroupingTest& t) {
                CComPtr<IAnnotation4Base> b = t.Stroke("b", 120, 100, 130, 140);
                // Opacity 128 against 255.
                b->PutProperty(CLongProp(PROPERTYID(4), 128));
                return b;
            },
            10, first, false },
        { "another type",
            [](PageGroupingTest& t) { return t.Stroke("b", 120, 100, 130, 140, ANNOTATION_HILIGHTER); }, 10,
            first, false },
        { "input changed",
            [](PageGroupingTest& t) {
                // The pointer number stays the same but now belongs to input 2, so a match of the
                // number is not enough. The loop sets the input back for the next case.
                t.tools->SetInputForPointer(POINTER_ID(0x105), INPUT_ID(2));
                return t.Stroke("b", 120, 100, 130, 140);
            },
            10, first, false },
        { "first stroke selected",
            [](PageGroupingTest& t) {
                // The selection is made by pointer 0x106, not by the writer, so a selection by
                // another user also keeps the stroke from being drawn into a group.
                t.controller->AddSelection(t.lastId, POINTER_ID(0x106), SELECTION_ID(), true);
                EXPECT_TRUE(t.controller->GetAllUsersPageSelection()->IsSelected(t.lastId));
                return t.Stroke("b", 120, 100, 130, 140);
            },
            10, first, false },
        { "first stroke being dragged",
            [](PageGroupingTest& t) {
                // Here too the other pointer holds the stroke.
                t.controller->SetAnnotationIsBeingManipulated(POINTER_ID(0x106), t.strokes.front().second);
                return t.Stroke("b", 120, 100, 130, 140);
            },
            10, first, false },
        { "same pen pattern", [](PageGroupingTest& t) { return t.Stroke("b", 120, 100, 130, 140); }, 10,
            first, true, "dots" },
        { "another pen pattern",
            [](PageGroupingTest& t) {
                // Differs from "dots" in the case of one letter, so the patterns are compared
                // case-sensitively.
                t.pattern = "Dots";
                return t.Stroke("b", 120, 100, 130, 140);
            },
            10, first, false, "dots" },
        { "first stroke taken off",
            [](PageGroupingTest& t) {
                // The page ends as "b" alone. The entry of a is not dropped with it, so two
                // entries remain afterwards.
                t.controller->RemoveFromForeground(t.lastId, POINTER_ID(0x105));
                return t.Stroke("b", 120, 100, 130, 140);
            },
            10, first, false, nullptr, "b" },
        { "first stroke moved",
            [](PageGroupingTest& t) {
                // The move is 5 units down, far too little to put b out of reach. It is the change
                // of place since writing that ends the joining.
                t.strokes.front().second->put_RawPosition(100, 105, 110, 145, false);
                return t.Stroke("b", 120, 100, 130, 140);
            },
            10, first, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case functions take the fixture as an argument, and the alias lets the loop use the
        // same name for it.
        PageGroupingTest& t = *this;
        t.events.clear();
        // Cleared so that front() is this case's a and old strokes cannot answer to the names a
        // and b.
        t.strokes.clear();
        t.names.clear();
        t.model = boost::shared_ptr<CScrivPageModel>(
            new CScrivPageModel(t.document.get(), PAGE_ID(L"page2.svg"), CAtlString(L"Cases")));
        // A new controller starts without entries, so nothing of the previous case can be joined.
        t.controller = boost::make_shared<CScrivPageController>(t.document.get(), t.model);
        // The clock set in the constructor belongs to the controller just replaced; the new one
        // needs its own.
        t.controller->SetWritingClock([&t] { return t.now; });
        t.now = 5000;
        // Set before a is made, so both strokes carry the pattern unless the case changes it in
        // between.
        t.pattern = c.pattern;
        // Takes back what the "input changed" case did.
        t.tools->SetInputForPointer(POINTER_ID(0x105), INPUT_ID(1));
        ASSERT_EQ(S_OK, t.Write(t.Stroke("a", 100, 100, 110, 140), "a", first));
        CComPtr<IAnnotation4Base> second = c.second(t);
        ASSERT_TRUE(second);
        t.now += c.after;
        ASSERT_EQ(S_OK, t.Write(second, "b", c.pointer));
        // An explicit page text wins; otherwise joins picks between one group and two loose
        // strokes.
        EXPECT_EQ(c.page ? c.page : c.joins ? "(a b)" : "a b", t.Page());
        // An entry too old to join is gone as well.
        EXPECT_EQ(c.joins || c.after > 3000 ? 1u : 2u, t.controller->GetAutoGroups().size());
    }
}

// Follows one entry from a single stroke to a group of three and checks the exact events at each
// stage.
TEST_F(PageGroupingTest, TheSecondStrokeTurnsTheHolderIntoAGroupOnThePage)
{
    ASSERT_EQ(S_OK, Write(Stroke("a", 100, 100, 110, 140), "a"));
    // The first stroke is its own "Writing" step.
    EXPECT_EQ((GroupingLines { "command 19", "added a 261", "inserted a", "command done" }), events);
    ASSERT_EQ(1u, controller->GetAutoGroups().size());
    // Keys start at 0 on a controller without entries.
    EXPECT_EQ(0, controller->GetAutoGroups().begin()->first);
    // The entry keeps the low 8 bits of the pointer: 0x105 becomes 5. That is why 0x205 can
    // continue the same writing.
    EXPECT_EQ(5, controller->GetAutoGroups().begin()->second.pointer);
    // A holder is no page object yet.
    EXPECT_EQ("a", Page());
    events.clear();

    now += 500;
    ASSERT_EQ(S_OK, Write(Stroke("b", 120, 100, 130, 140), "b"));
    // No command line appears, so joining opens no step of its own. The loose stroke leaves the
    // page, the group takes its place, and a comes back as a member, which is why its second event
    // is marked so.
    EXPECT_EQ((GroupingLines {
                  "deleted a 261", "added group 261", "added a member 261", "inserted none", "inserted b" }),
        events);
    EXPECT_EQ("(a b)", Page());
    // The entry's time moves on to the newest stroke.
    EXPECT_EQ(now, controller->GetAutoGroups().begin()->second.time);
    events.clear();

    // 2999 ms after b is 3499 ms after a. The stroke still joins, so the 3000 ms limit runs from
    // the last stroke and not from the first.
    now += 2999;
    ASSERT_EQ(S_OK, Write(Stroke("c", 140, 100, 150, 140), "c"));
    // Once the group is on the page a further stroke is added inside it, without any object being
    // deleted or added on the page.
    EXPECT_EQ((GroupingLines { "inserted none", "inserted c" }), events);
    EXPECT_EQ("(a b c)", Page());
}

// Writes 21 strokes into one group, enough to pass the renewal at 10 and at 20 members and to see
// the group stay the same object in between.
TEST_F(PageGroupingTest, EveryTenthMemberRenewsTheGroupObjectKeepingTheOrder)
{
    std::string expected;
    CComPtr<IAnnotation4List> group;
    for (int i = 0; i < 21; ++i) {
        const std::string name = "s" + std::to_string(i);
        now += 100;
        events.clear();
        // Each stroke is 10 wide and starts 15 after the one before, which leaves gaps of 5, well
        // within reach.
        ASSERT_EQ(S_OK, Write(Stroke(name, 100 + 15 * i, 100, 110 + 15 * i, 140), name.c_str()));
        expected += (i ? " " : "") + name;
        ASSERT_EQ(1u, controller->GetAutoGroups().size());
        // Between strokes the entry gives access to the group object itself, so its identity can
        // be compared from one stroke to the next.
        CComPtr<IAnnotation4List> current = controller->GetAutoGroups().begin()->second.group;
        const int members = i + 1;
        const auto command = std::find(events.begin(), events.end(), "command 19");
        if (members % 10 == 0) {
            // The old group leaves and the new one comes inside one step.
            EXPECT_NE(current, group);
            // Collects the events from the start of the command and skips the member lines, of
            // which there is one or more for each stroke moved over.
            GroupingLines step;
            for (auto event = command; event != events.end(); ++event) {
                if (event->find(" member ") == std::string::npos)
                    step.push_back(*event);
            }
            EXPECT_EQ(
                (GroupingLines { "command 19", "deleted group 261", "added group 261", "command done" }),
                step);
        } else if (members > 2) {
            // The first two strokes are not checked: the first opens its own writing step, and the
            // second puts the group in place of the loose stroke.
            EXPECT_EQ(current, group) << members;
            EXPECT_EQ(events.end(), command) << members;
        }
        // Holding the old group also keeps its address taken, so a new group cannot compare equal
        // to it by chance.
        group = current;
    }
    EXPECT_EQ("(" + expected + ")", Page());
    // The old group objects have left the page; one group holds all 21 strokes.
    EXPECT_EQ(1u, model->GetForegroundAnnotationCount());
}

// Covers a listener that calls back into the controller while a stroke is being added. The open
// entry disappears in the middle of the call, and the stroke must still end up in the group.
TEST_F(PageGroupingTest, AListenerThatEndsTheGroupsWhileAStrokeJoinsLeavesThePageWhole)
{
    for (int i = 0; i < 9; ++i) {
        now += 100;
        ASSERT_EQ(S_OK, Write(Stroke("s" + std::to_string(i), 100 + 15 * i, 100, 110 + 15 * i, 140), "s"));
    }
    // The tenth stroke would renew the group; the listener ends the entry first.
    document->GetNotifier()->AnnotationInserted +=
        [this](PAGE_ID, ANNOTATION_ID) { controller->ForceGroupableWritingFinish(POINTER_ID(0)); };
    now += 100;
    // Continues the row: 100 + 15 * 9 = 235.
    ASSERT_EQ(S_OK, Write(Stroke("s9", 235, 100, 245, 140), "s9"));
    EXPECT_EQ("(s0 s1 s2 s3 s4 s5 s6 s7 s8 s9)", Page());
    EXPECT_TRUE(controller->GetAutoGroups().empty());
}

// Open groups belong to a controller, not to the program: ending them in one lesson must leave the
// other's alone. Without the fixture, the test registers the annotation types itself.
TEST(PageGroupingLessonsTest, TwoLessonsKeepTheirOwnOpenGroups)
{
    RegisterInkAnnotations();
    undotest::UndoLesson first(1);
    undotest::UndoLesson second(1);
    // The cast reaches the class that has the writing clock and the list of open groups. A
    // controller of another kind would give null, which the loop asserts against.
    boost::shared_ptr<CScrivPageController> controllers[] = {
        boost::dynamic_pointer_cast<CScrivPageController>(first.Controller(0)),
        boost::dynamic_pointer_cast<CScrivPageController>(second.Controller(0)),
    };
    for (const auto& controller : controllers) {
        ASSERT_TRUE(controller);
        // A clock that stands still, so no entry can end by age and the eraser remains the one
        // cause.
        controller->SetWritingClock([] { return 1000u; });
        const ANNOTATION_ID id = controller->AddToMasterList(GroupingTestStroke(100, 100, 110, 140), true);
        ASSERT_EQ(S_OK, controller->AddGroupableWritingToPage(id, POINTER_ID(0)));
        EXPECT_EQ(1u, controller->GetAutoGroups().size());
    }
    // The eraser of one lesson ends only that lesson's handwriting.
    first.Manager().FinishCommand(
        first.Manager().StartCommand(UNDOREDO_ERASING, POINTER_ID(0), 0, L""), POINTER_ID(0));
    EXPECT_TRUE(controllers[0]->GetAutoGroups().empty());
    EXPECT_EQ(1u, controllers[1]->GetAutoGroups().size());
}

// The undo manager ends open handwriting before an eraser's step and
// before an undo, so that neither sees a stroke join afterwards.
TEST(PageGroupingUndoTest, ErasingAndUndoEndTheOpenGroups)
{
    RegisterInkAnnotations();
    undotest::UndoLesson lesson(1);
    boost::shared_ptr<CScrivPageController> controller
        = boost::dynamic_pointer_cast<CScrivPageController>(lesson.Controller(0));
    ASSERT_TRUE(controller);
    uint32_t now = 1000;
    controller->SetWritingClock([&now] { return now; });
    // Registers a stroke at the given left edge, moves the clock by 100 ms and writes it,
    // returning the result of the writing.
    auto write = [&](float left) {
        const ANNOTATION_ID id
            = controller->AddToMasterList(GroupingTestStroke(left, 100, left + 10, 140), true);
        now += 100;
        return controller->AddGroupableWritingToPage(id, POINTER_ID(0));
    };
    CUndoRedoManager& manager = lesson.Manager();
    struct Case {
        const char* name;
        // What happens after the stroke is written; entries is the number of open groups expected
        // afterwards.
        std::function<void()> between;
        size_t entries;
    };
    // The plain move step is the counterexample: it leaves the entry open, so it is the kind of
    // step that matters and not the start of just any command.
    const Case cases[] = {
        { "another step",
            [&] {
                // An empty step: the number StartCommand returns is handed straight to
                // FinishCommand, with nothing recorded in between.
                manager.FinishCommand(
                    manager.StartCommand(UNDOREDO_MOVE, POINTER_ID(0), 0, L""), POINTER_ID(0));
            },
            1 },
        { "erasing",
            [&] {
                manager.FinishCommand(
                    manager.StartCommand(UNDOREDO_ERASING, POINTER_ID(0), 0, L""), POINTER_ID(0));
            },
            0 },
        { "undo", [&] { manager.Undo(); }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The strokes of earlier cases stay on the page, but without entries they cannot be
        // joined, so each case starts with exactly one open group.
        controller->ClearAllAutoGroups();
        ASSERT_EQ(S_OK, write(100));
        c.between();
        EXPECT_EQ(c.entries, controller->GetAutoGroups().size());
    }
}

// A question and its choices take part in no group: asked to group them,
// the command makes nothing, records nothing and leaves the page unchanged.
TEST(PageGroupingUndoTest, AQuestionAndItsChoicesAreRefusedWithoutATrace)
{
    RegisterInkAnnotations();
    RegisterTextTableQuestionAnnotations();
    undotest::UndoLesson lesson(1);
    boost::shared_ptr<IScrivPageController> controller = lesson.Controller(0);
    CScrivPageModel* model = lesson.Model(0);
    // One question with two choices puts three objects on the page, which the count below
    // confirms.
    ASSERT_EQ(S_OK,
        controller->CreateQuestion(
            CAtlStringA("<question plaintext='Which?' format='choice' labelstyle='upper-alpha' "
                        "correct='1'>"
                        "<choice label='1' plaintext='Yes'/><choice label='2' "
                        "plaintext='No'/></question>"),
            nullptr, false));
    CAtlArray<ANNOTATION_ID> ids;
    model->GetAnnotationIDArray(ids);
    ASSERT_EQ(3u, ids.GetCount());
    // The page order and the size of the master list are noted before the attempt, to compare
    // afterwards.
    CAtlArray<ANNOTATION_ID> foreground;
    model->GetAnnotationIDArray(foreground);
    CAtlArray<CComPtr<IAnnotation4Base>> all;
    model->GetAllAnnotations(all);
    const size_t objects = all.GetCount();
    // Creating the question has itself changed the page. The dirty flag and the undo history are
    // cleared so that what they show later comes from the grouping.
    controller->ClearDirty();
    lesson.Manager().EmptyUndoRedoHistory(0);
    ASSERT_FALSE(lesson.Manager().CanUndo());

    CUndoRedoManager& manager = lesson.Manager();
    // The refused grouping runs inside a real command. Finishing a command in which nothing was
    // recorded must not leave an undo step.
    const int status = manager.StartCommand(UNDOREDO_GROUP, POINTER_ID(), 0, CAtlString());
    CAtlArray<ANNOTATION_ID> notGrouped;
    EXPECT_EQ(E_FAIL, controller->DoGroup(ids, notGrouped, POINTER_ID()));
    manager.FinishCommand(status, POINTER_ID());
    // Refused objects are reported back, so all three ids are listed.
    EXPECT_EQ(3u, notGrouped.GetCount());
    EXPECT_FALSE(manager.CanUndo());
    EXPECT_FALSE(controller->IsDirty());
    CAtlArray<ANNOTATION_ID> after;
    model->GetAnnotationIDArray(after);
    ASSERT_EQ(foreground.GetCount(), after.GetCount());
    // Compares position by position, so a changed order fails as well as a missing object.
    for (size_t i = 0; i < after.GetCount(); ++i)
        EXPECT_EQ(foreground[i], after[i]);
    // Emptied first, so that the count covers this reading alone.
    all.RemoveAll();
    model->GetAllAnnotations(all);
    EXPECT_EQ(objects, all.GetCount());
}

TEST_F(PageGroupingTest, EntriesEndByAgeOrWhenClearedAndKeysFillFromTheCount)
{
    ASSERT_EQ(S_OK, Write(Stroke("a", 100, 100, 110, 140), "a", POINTER_ID(1)));
    now += 2000;
    ASSERT_EQ(S_OK, Write(Stroke("b", 400, 100, 410, 140), "b", POINTER_ID(2)));
    // Lists the keys in the order in which the controller keeps its entries.
    auto keys = [this] {
        std::vector<int> list;
        for (const auto& entry : controller->GetAutoGroups())
            list.push_back(entry.first);
        return list;
    };
    EXPECT_EQ((std::vector<int> { 0, 1 }), keys());
    // The first entry is now too old and goes; one entry is left, under
    // key 1, so the new one takes 2.
    now += 1500;
    ASSERT_EQ(S_OK, Write(Stroke("c", 700, 100, 710, 140), "c", POINTER_ID(3)));
    // Key 0 is free again but is not reused.
    EXPECT_EQ((std::vector<int> { 1, 2 }), keys());

    // The clock may wrap between two strokes.
    now = 0xFFFFFF00u;
    // Ends the earlier entries, whose times would mean little after the jump of the clock.
    controller->ClearAllAutoGroups();
    ASSERT_EQ(S_OK, Write(Stroke("d", 100, 300, 110, 340), "d", POINTER_ID(1)));
    // Unsigned subtraction gives 0x100 - 0xFFFFFF00 = 0x200, or 512 ms, so e is in time to join d.
    // A signed or wider difference would make the entry look far too old or come from the future.
    now = 0x100u;
    ASSERT_EQ(S_OK, Write(Stroke("e", 120, 300, 130, 340), "e", POINTER_ID(1)));
    EXPECT_EQ("a b c (d e)", Page());

    events.clear();
    controller->ClearDirty();
    // Pointer 7 has written nothing here, yet the entry of pointer 1 ends too: the call ends the
    // open groups whichever pointer it names. It fires no event and does not make the page dirty.
    controller->ForceGroupableWritingFinish(POINTER_ID(7));
    EXPECT_TRUE(controller->GetAutoGroups().empty());
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(controller->IsDirty());
    // The clock has not moved and the gap to e is 10, so f would have joined if the entry were
    // still open.
    ASSERT_EQ(S_OK, Write(Stroke("f", 140, 300, 150, 340), "f", POINTER_ID(1)));
    EXPECT_EQ("a b c (d e) f", Page());
}

TEST_F(PageGroupingTest, AStrokeTheMasterListDoesNotHoldFails)
{
    // A failed call must leave no entry and fire no event, both for an id that was never given out
    // and for the "none" id.
    EXPECT_EQ(E_FAIL, controller->AddGroupableWritingToPage(ANNOTATION_ID(4242), POINTER_ID(1)));
    EXPECT_EQ(E_FAIL, controller->AddGroupableWritingToPage(ANNOTATION_ID(0xFFFFFFFFu), POINTER_ID(1)));
    EXPECT_TRUE(controller->GetAutoGroups().empty());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ("", Page());
}

TEST_F(PageGroupingTest, AGroupTakesTheGroupableObjectsAtThePlaceOfTheFirst)
{
    ListenToOrders();
    const ANNOTATION_ID x = Place("x", GroupingTestStroke(0, 0, 10, 10));
    const ANNOTATION_ID a = Place("a", GroupingTestStroke(0, 0, 10, 10));
    const ANNOTATION_ID compass = Place("compass", CreateAnnotationObject(ANNOTATION_COMPASS, nullptr));
    const ANNOTATION_ID b = Place("b", GroupingTestStroke(0, 0, 10, 10));
    Place("y", GroupingTestStroke(0, 0, 10, 10));
    // Placing the objects fires events and makes the page dirty; both are cleared so that the
    // checks see the grouping alone.
    events.clear();
    controller->ClearDirty();

    CAtlArray<ANNOTATION_ID> ids;
    // Mixes two strokes with an object that joins no group and an id the page does not know.
    for (ANNOTATION_ID id : { a, compass, ANNOTATION_ID(4242), b })
        ids.Add(id);
    CAtlArray<ANNOTATION_ID> notGrouped;
    notGrouped.Add(x); // kept: the list is added to
    const long group = controller->DoGroup(ids, notGrouped, POINTER_ID(3));
    ASSERT_NE(-1, group);
    EXPECT_EQ(ANNOTATION_COLLECTION, model->FindInMasterList(ANNOTATION_ID(group))->GetAnnotationType());
    // The compass is reported after the x already in the list. The unknown id 4242 is dropped
    // without being reported.
    EXPECT_EQ("x compass", Names(notGrouped));
    EXPECT_EQ("x (a b) compass y", Page());
    // The fifth list of the shuffle repeats the ids just as they were asked for, including the
    // compass and 4242. The group stands where a stood, and the compass moves behind it because b,
    // once above it, has left for the group.
    EXPECT_EQ((GroupingLines { "redraw", "redraw",
                  "shuffled [x a compass b y] [x group compass y] [] [group] [a compass 4242 b] 3" }),
        events);
    EXPECT_TRUE(controller->IsDirty());
}

TEST_F(PageGroupingTest, GroupingEdgeCases)
{
    ListenToOrders();
    CComPtr<IAnnotation4Base> graph = CreateAnnotationObject(ANNOTATION_2DGRAPH, nullptr);
    ASSERT_TRUE(graph);
    // A graph adopts shapes.
    CComPtr<IAnnotation4Base> c1 = CreateAnnotationObject(ANNOTATION_SHAPE, nullptr);
    CComPtr<IAnnotation4Base> c2 = CreateAnnotationObject(ANNOTATION_SHAPE, nullptr);
    CComPtr<IAnnotation4Parent> children = CAnnotationManipulator::MakeParent(graph);
    ASSERT_TRUE(children);
    // The index -1 appends, which gives the order c1, c2.
    children->InsertAnnotation2(c1, -1);
    children->InsertAnnotation2(c2, -1);
    ASSERT_EQ(2u, children->GetCount());
    // The children are not put on the page by Place; they come with their graph. They are listed
    // here so that Page can name them.
    strokes.emplace_back("c1", c1);
    strokes.emplace_back("c2", c2);
    const ANNOTATION_ID compass = Place("compass", CreateAnnotationObject(ANNOTATION_COMPASS, nullptr));
    const ANNOTATION_ID graphId = Place("graph", graph);
    const ANNOTATION_ID a = Place("a", GroupingTestStroke(0, 0, 10, 10));
    // The children stand on the page as objects of their own, right behind their graph.
    ASSERT_EQ("compass graph c1 c2 a", Page());

    // A graph brings its children into the group, right after it.
    CAtlArray<ANNOTATION_ID> ids;
    ids.Add(graphId);
    ids.Add(a);
    CAtlArray<ANNOTATION_ID> notGrouped;
    ASSERT_NE(-1, controller->DoGroup(ids, notGrouped, POINTER_ID(3)));
    EXPECT_EQ("compass (graph c1 c2 a)", Page());
    EXPECT_TRUE(notGrouped.IsEmpty());

    // Nothing can be grouped (alone, or with ids the page does not hold):
    // refused, and the page, its master list and its dirty flag stay.
    auto masterCount = [this] {
        CAtlArray<CComPtr<IAnnotation4Base>> all;
        model->GetAllAnnotations(all);
        return all.GetCount();
    };
    // Counted after the first grouping, so the objects made by it are included.
    const size_t objects = masterCount();
    for (const std::vector<ANNOTATION_ID>& asked : { std::vector<ANNOTATION_ID> { compass },
             std::vector<ANNOTATION_ID> { ANNOTATION_ID(4242), compass } }) {
        SCOPED_TRACE(asked.size());
        // An id the master list does not know is passed over, so both lists come down to the
        // compass alone, which gives E_FAIL. Ids of existing objects that are not on the page are
        // answered differently, as the next test shows.
        EXPECT_EQ(E_FAIL, GroupAfresh(asked, notGrouped));
        EXPECT_EQ("compass", Names(notGrouped));
        EXPECT_EQ("compass (graph c1 c2 a)", Page());
        EXPECT_EQ(objects, masterCount());
        EXPECT_TRUE(events.empty());
        EXPECT_FALSE(controller->IsDirty());
    }

    // No ids: no group, no change.
    EXPECT_EQ(-1, GroupAfresh({}, notGrouped));
    EXPECT_EQ("compass (graph c1 c2 a)", Page());
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(controller->IsDirty());
    // A graph and the children it adopted hold each other; the test lets
    // them go so that both are freed.
    children->RemoveAll();
}

// An object belongs to one group: ids of members of another group, or of
// objects not on the page, are refused and the page stays as it was.
TEST_F(PageGroupingTest, OnlyObjectsOnThePageAreGrouped)
{
    ListenToOrders();
    const ANNOTATION_ID x = Place("x", GroupingTestStroke(10, 10, 20, 20));
    const ANNOTATION_ID a = Place("a", GroupingTestStroke(30, 10, 40, 20));
    const ANNOTATION_ID b = Place("b", GroupingTestStroke(50, 10, 60, 20));
    const ANNOTATION_ID y = Place("y", GroupingTestStroke(70, 10, 80, 20));
    CAtlArray<ANNOTATION_ID> notGrouped;
    CAtlArray<ANNOTATION_ID> ids;
    ids.Add(a);
    ids.Add(b);
    const ANNOTATION_ID first = ANNOTATION_ID(controller->DoGroup(ids, notGrouped, POINTER_ID(3)));
    ASSERT_EQ("x (a b) y", Page());
    // In the master list but not on the page, unlike the unknown id 4242 used elsewhere.
    const ANNOTATION_ID off = controller->AddToMasterList(Stroke("off", 0, 0, 5, 5), true);

    // The bad id stands first in one list and second in the others, so its position must not
    // matter. The good id beside it must not be grouped alone either.
    for (const std::vector<ANNOTATION_ID>& asked : { std::vector<ANNOTATION_ID> { a, y },
             std::vector<ANNOTATION_ID> { x, b }, std::vector<ANNOTATION_ID> { x, off } }) {
        SCOPED_TRACE(Name(asked[1]));
        // Such a list is refused as a whole, with E_INVALIDARG, and nothing is reported as not
        // grouped.
        EXPECT_EQ(E_INVALIDARG, GroupAfresh(asked, notGrouped));
        EXPECT_EQ("x (a b) y", Page());
        EXPECT_TRUE(events.empty());
        EXPECT_FALSE(controller->IsDirty());
        EXPECT_TRUE(notGrouped.IsEmpty());
    }
    RectF member;
    model->FindInMasterList(a)->get_RawPosition(&member);
    // The refusals have not moved the member: its left edge is still the 30 it was placed at.
    EXPECT_EQ(30, member.X);

    // The group itself is on the page, and so is y; x twice goes in once.
    ids.RemoveAll();
    for (ANNOTATION_ID id : { first, x, y, x })
        ids.Add(id);
    // Page names members by object, so the inner group needs an entry of its own to show as "(a
    // b)".
    strokes.emplace_back("(a b)", model->FindInMasterList(first));
    ASSERT_GE(controller->DoGroup(ids, notGrouped, POINTER_ID(3)), 0);
    // The members follow the order asked for and not the order on the page, where x was below the
    // inner group.
    EXPECT_EQ("((a b) x y)", Page());
    CComPtr<IAnnotation4List> outer
        = CAnnotationManipulator::MakeList(model->GetForegroundAnnotationByIndex(0));
    ASSERT_TRUE(outer);
    EXPECT_EQ(3u, outer->GetCount());
}

// A graph child that no longer joins groups (its answer changed since the
// graph took it) stays on the page beside the new group.
TEST_F(PageGroupingTest, AGraphChildTheGroupRefusesStaysOnThePage)
{
    // A shape whose answer to property 24, whether it can be grouped, can be changed by the test
    // at any time.
    class Switching : public CoAnnotationShape {
    public:
        Switching()
            : CoAnnotationShape(nullptr)
        {
        }
        HRESULT GetProperty(CAnnProp* property) override
        {
            if (property && int(property->m_ID) == 24) {
                static_cast<CBoolProp*>(property)->m_Value = groupable;
                return S_OK;
            }
            return CoAnnotationShape::GetProperty(property);
        }
        bool groupable = true;
    };
    CComPtr<IAnnotation4Base> graph = CreateAnnotationObject(ANNOTATION_2DGRAPH, nullptr);
    ASSERT_TRUE(graph);
    // The plain pointer is kept to reach the groupable flag; child holds the object and must
    // outlive its use.
    auto* switching = new Switching;
    CComPtr<IAnnotation4Base> child = editingtest::Own(static_cast<IAnnotation4Base*>(switching));
    CComPtr<IAnnotation4Parent> children = CAnnotationManipulator::MakeParent(graph);
    ASSERT_TRUE(children);
    ASSERT_EQ(S_OK, children->InsertAnnotation2(child, -1));
    // Switched after the graph has accepted the child and before the grouping. Set earlier, it
    // could influence whether the graph takes the child at all.
    switching->groupable = false;
    strokes.emplace_back("child", child);
    const ANNOTATION_ID graphId = Place("graph", graph);
    const ANNOTATION_ID a = Place("a", GroupingTestStroke(0, 0, 10, 10));
    ASSERT_EQ("graph child a", Page());
    CAtlArray<ANNOTATION_ID> ids;
    ids.Add(graphId);
    ids.Add(a);
    CAtlArray<ANNOTATION_ID> notGrouped;
    ASSERT_GE(controller->DoGroup(ids, notGrouped, POINTER_ID(3)), 0);
    EXPECT_EQ("(graph a) child", Page());
    // Ends the mutual hold between graph and child, as in the edge cases above.
    children->RemoveAll();
}

TEST_F(PageGroupingTest, UngroupingPutsTheMembersInThePlaceOfTheGroup)
{
    ListenToOrders();
    Place("x", GroupingTestStroke(0, 0, 10, 10));
    const ANNOTATION_ID a = Place("a", GroupingTestStroke(0, 0, 10, 10));
    const ANNOTATION_ID b = Place("b", GroupingTestStroke(0, 0, 10, 10));
    Place("y", GroupingTestStroke(0, 0, 10, 10));
    CAtlArray<ANNOTATION_ID> ids;
    ids.Add(a);
    ids.Add(b);
    CAtlArray<ANNOTATION_ID> notGrouped;
    const ANNOTATION_ID group = ANNOTATION_ID(controller->DoGroup(ids, notGrouped, POINTER_ID(3)));
    // Stored by id, so the event lines can still say "group" once the group has been dissolved.
    names[group] = "group";
    events.clear();

    CAtlArray<ANNOTATION_ID> members;
    // Fills members with the ids of the former members, in the order they had in the group.
    EXPECT_EQ(S_OK, controller->UngroupForegroundAnnotation(group, members, POINTER_ID(4)));
    EXPECT_EQ("a b", Names(members));
    EXPECT_EQ("x a b y", Page());
    EXPECT_EQ((GroupingLines { "whole page", "shuffled [x group y] [x a b y] [group] [] [a b] 4",
                  "removed [group]", "whole page", "whole page" }),
        events);

    // Off the page: refused, nothing fired.
    events.clear();
    members.RemoveAll();
    // A second attempt with the same id meets a group that is no longer on the page.
    EXPECT_EQ(E_INVALIDARG, controller->UngroupForegroundAnnotation(group, members, POINTER_ID(4)));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(members.IsEmpty());

    // Unknown: the model changes nothing, and the events come all the same.
    EXPECT_EQ(S_OK, controller->UngroupForegroundAnnotation(ANNOTATION_ID(4242), members, POINTER_ID(4)));
    // The shuffle shows the same page before and after and lists nothing as removed or added.
    EXPECT_EQ((GroupingLines { "whole page", "shuffled [x a b y] [x a b y] [] [] [] 4", "removed []",
                  "whole page", "whole page" }),
        events);
}

// What grouping a selection leaves and tells, step by step, and what undo
// and redo then leave: each grouped object's selection change comes before
// its redraws, in page order, and the selection ends holding the group and
// what stayed out of it.
struct GroupingSelectionCase {
    const char* name;
    // Strokes placed bottom first (n0, n1, ... past the names given);
    // those in selected are selected by the pen; those in grouped are
    // grouped (through the pen's selection when grouped is empty).
    std::vector<std::string> placed;
    // May hold "group", the name given to the group made from nested.
    std::vector<std::string> selected;
    std::vector<std::string> grouped;
    // Strokes locked against grouping, and those grouped beforehand.
    std::vector<std::string> locked;
    // Grouped before the selection is made and before anything is recorded.
    std::vector<std::string> nested;
    // The page expected afterwards, with nested groups in nested brackets.
    std::string page;
    // The names held by the selection afterwards, in its own order. The same text is expected for
    // the pen's selection and for that of all users.
    std::string selection;
    // The selection and shuffle lines in order; then every line, redraws
    // too, as their count and digest.
    GroupingLines told;
    // Counts area and redraw lines as well, which told leaves out.
    size_t lines;
    uint64_t digest;
};

// FNV-1a over the lines, each ended by a newline.
uint64_t GroupingDigest(const GroupingLines& lines)
{
    // The standard 64-bit starting value of FNV-1a; the multiplier below is its prime.
    uint64_t digest = 14695981039346656037ull;
    for (const std::string& line : lines) {
        // The newline keeps the borders between lines in the digest, so "ab", "c" and "a", "bc"
        // give different results.
        for (char c : line + "\n") {
            // The cast to an unsigned byte keeps a negative char from flipping the upper bits. XOR
            // before the multiplication is what makes this the 1a variant.
            digest ^= uint8_t(c);
            // Unsigned overflow wraps modulo 2^64, which the algorithm relies on.
            digest *= 1099511628211ull;
        }
    }
    return digest;
}

TEST(PageGroupingSelectionTest, GroupingASelectionTellsEachStepInPageOrder)
{
    RegisterInkAnnotations();
    const POINTER_ID pen(0x105);
    // Joins several lists into one, so that the largest case can be written without spelling out
    // 10,000 equal lines.
    auto lines = [](std::initializer_list<GroupingLines> parts) {
        GroupingLines all;
        for (const GroupingLines& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    std::vector<std::string> many;
    for (int i = 0; i < 10000; ++i)
        many.push_back("n" + std::to_string(i));
    const std::string manyPage = [&] {
        std::string text;
        for (const std::string& name : many)
            text += (text.empty() ? "(" : " ") + name;
        return text + ")";
    }();
    // Each grouped object that was selected gives one "selection" line before the shuffle.
    // Grouping through the selection ends with more of them, for the group taken in. The two cases
    // with a grouped list go through the controller with pointer 3: there the group is not
    // selected and no line follows the shuffle. The largest case has 10,000 + 1 + 1 = 10,002 lines
    // in told; the other 100,016 of its 110,018 are areas and redraws.
    const std::vector<GroupingSelectionCase> cases {
        { "all selected", { "a", "b", "c" }, { "a", "b", "c" }, {}, {}, {}, "(a b c)", "group",
            { "selection", "selection", "selection", "shuffled [a b c] [group] [] [group] [a b c] 261",
                "selection" },
            51, 15734387432471270765ull },
        { "some selected", { "a", "b", "c", "d" }, { "b", "d" }, {}, {}, {}, "a (b d) c", "group",
            { "selection", "selection", "shuffled [a b c d] [a group c] [] [group] [b d] 261", "selection" },
            40, 9533309314423383269ull },
        { "a locked one stays selected beside the group", { "a", "b", "c" }, { "a", "b", "c" }, {}, { "b" },
            {}, "(a c) b", "group b",
            { "selection", "selection", "shuffled [a b c] [group b] [] [group] [a c] 261", "selection",
                "selection", "selection", "selection" },
            65, 1656386341775737771ull },
        { "a group grouped again", { "a", "b", "c" }, { "group", "c" }, {}, {}, { "a", "b" }, "((a b) c)",
            "group",
            { "selection", "selection", "shuffled [group c] [group] [] [group] [group c] 261", "selection" },
            40, 7979005097974718753ull },
        { "the selection holds none of the grouped", { "a", "b", "c" }, { "c" }, { "a", "b" }, {}, {},
            "(a b) c", "c", { "shuffled [a b c] [group c] [] [group] [a b] 3" }, 5, 4340283501604068871ull },
        { "the selection holds some of the grouped", { "a", "b", "c" }, { "b", "c" }, { "a", "b" }, {}, {},
            "(a b) c", "c", { "selection", "shuffled [a b c] [group c] [] [group] [a b] 3" }, 22,
            4039349420512948415ull },
        { "10,000 selected", many, many, {}, {}, {}, manyPage, "group",
            lines({ GroupingLines(10000, "selection"), { "shuffled [] [group] [] [group] [] 261" },
                { "selection" } }),
            110018, 12900865826491611911ull },
    };
    for (const GroupingSelectionCase& one : cases) {
        SCOPED_TRACE(one.name);
        // A new lesson for each case, so ids, selections and undo history start afresh.
        undotest::UndoLesson lesson(1);
        const boost::shared_ptr<IScrivPageController> controller = lesson.Controller(0);
        CScrivPageModel* model = lesson.Model(0);
        std::map<ANNOTATION_ID, std::string> names;
        std::map<std::string, ANNOTATION_ID> ids;
        for (size_t i = 0; i < one.placed.size(); ++i) {
            // Lays the strokes out in rows of 700, 20 units apart, each 10 wide and high so that
            // none overlap. Stroke 705 lands at left 100, top 20.
            const float left = float(i % 700) * 20;
            const float top = float(i / 700) * 20;
            const ANNOTATION_ID id = controller->AddToMasterList(
                undotest::Stroke(
                    { PointF(left, top), PointF(left + 5, top + 5), PointF(left + 10, top + 10) }),
                true);
            controller->AddToForeground(id, 0xFFFFFFFFu, nullptr, POINTER_ID(0));
            names[id] = one.placed[i];
            ids[one.placed[i]] = id;
        }
        auto name = [&](ANNOTATION_ID id) {
            auto found = names.find(id);
            return found != names.end() ? found->second : std::to_string(int(id));
        };
        auto list = [&](const CAtlArray<ANNOTATION_ID>& given) {
            std::string text;
            for (size_t i = 0; i < given.GetCount(); ++i)
                text += (i ? " " : "") + name(given[i]);
            return text;
        };
        // A std::function, because a lambda held in auto cannot call itself. The recursion shows a
        // group within a group as "((a b) c)".
        std::function<std::string(IAnnotation4Base*)> shown = [&](IAnnotation4Base* object) {
            CComPtr<IAnnotation4List> members = object->GetAnnotationType() == ANNOTATION_COLLECTION
                ? CAnnotationManipulator::MakeList(object)
                : CComPtr<IAnnotation4List>();
            if (!members)
                return name(GetAnnotationIDForAnn(object));
            std::string text = "(";
            for (unsigned m = 0; m < members->GetCount(); ++m)
                text += (m ? " " : "") + shown(members->GetSubAnnotationByIndex(m));
            return text + ")";
        };
        auto page = [&] {
            std::string text;
            for (unsigned i = 0; i < model->GetForegroundAnnotationCount(); ++i)
                text += (i ? " " : "") + shown(model->GetForegroundAnnotationByIndex(i));
            return text;
        };
        if (!one.nested.empty()) {
            CAtlArray<ANNOTATION_ID> inner;
            for (const std::string& member : one.nested)
                inner.Add(ids[member]);
            CAtlArray<ANNOTATION_ID> notGrouped;
            const long group = controller->DoGroup(inner, notGrouped, POINTER_ID(0));
            ASSERT_GT(group, 0);
            // Entered in both tables, so that a case can select the inner group by name like any
            // stroke.
            names[ANNOTATION_ID(group)] = "group";
            ids["group"] = ANNOTATION_ID(group);
        }
        // Set before the selection is made; with this value in property 5 the stroke can be
        // selected but stays out of the group.
        for (const std::string& locked : one.locked)
            model->FindInMasterList(ids[locked])->PutProperty(CLongProp(PROPERTYID(5), 16));
        CAtlArray<ANNOTATION_ID> selected;
        for (const std::string& member : one.selected)
            selected.Add(ids[member]);
        const SELECTION_ID set = controller->MarqueeSelectBegin();
        controller->AddSelection(selected, pen, set, false);
        controller->MarqueeSelectEnd(set);
        // Taken after any inner group is made, since that is the state one undo must bring back.
        const std::string pageBefore = page();
        // Leaves the history empty, so the Undo calls below can reach nothing but the grouping.
        lesson.Manager().EmptyUndoRedoHistory(0);

        // Heard while the group is made; the shuffle's lines name every id
        // but the 10,000 strokes'.
        bool recording = false;
        GroupingLines events;
        CScrivletNotifier* notifier = lesson.document->GetNotifier();
        notifier->SelectionChanged += [&](PAGE_ID) {
            if (recording)
                events.push_back("selection");
        };
        notifier->PageAreaChanged += [&](PAGE_ID, tagRECT area) {
            if (recording)
                events.push_back(editingtest::AreaText(area));
        };
        notifier->PageRegionInvalidated += [&](PAGE_ID, CRect* area) {
            if (recording && area)
                events.push_back("redraw " + editingtest::RectText(*area));
        };
        // For the largest case the shuffle lines leave out the lists before and given, which would
        // name 10,000 strokes each.
        const bool big = one.placed.size() > 100;
        notifier->AnnotationsShuffled +=
            [&](PAGE_ID, const CAtlArray<ANNOTATION_ID>& before, const CAtlArray<ANNOTATION_ID>& after,
                const CAtlArray<ANNOTATION_ID>& removed, const CAtlArray<ANNOTATION_ID>& added,
                const CAtlArray<ANNOTATION_ID>& given, const POINTER_ID& by) {
                if (!recording)
                    return;
                // The new group needs its name before the line is built. emplace leaves existing
                // entries as they are, so an inner group and strokes keep theirs.
                for (size_t i = 0; i < added.GetCount(); ++i)
                    names.emplace(added[i], "group");
                events.push_back("shuffled [" + (big ? "" : list(before)) + "] [" + list(after) + "] ["
                    + list(removed) + "] [" + list(added) + "] [" + (big ? "" : list(given)) + "] "
                    + std::to_string(int(by.GetValue())));
            };

        // Switched on before the command starts, so events from its start and its finish count
        // towards the total and the digest.
        recording = true;
        const int status = lesson.Manager().StartCommand(UNDOREDO_GROUP, pen, 0, CAtlString());
        const boost::shared_ptr<IScrivPageSelection> selection = controller->GetPageSelection(pen);
        // An empty list means the pen's own selection does the grouping; otherwise the controller
        // groups the named ids under another pointer, whether they are selected or not.
        if (one.grouped.empty()) {
            EXPECT_EQ(S_OK, selection->DoGroup());
        } else {
            CAtlArray<ANNOTATION_ID> asked;
            for (const std::string& member : one.grouped)
                asked.Add(ids[member]);
            CAtlArray<ANNOTATION_ID> notGrouped;
            ASSERT_GT(controller->DoGroup(asked, notGrouped, POINTER_ID(3)), 0);
            EXPECT_TRUE(notGrouped.IsEmpty());
        }
        lesson.Manager().FinishCommand(status, pen);
        // Switched off before the undo rounds, whose events are not part of the expected lines.
        recording = false;
        const std::string pageAfter = page();
        EXPECT_EQ(one.page, pageAfter);
        CAtlArray<ANNOTATION_ID> held;
        controller->GetPageSelection(pen)->GetSelection(held);
        EXPECT_EQ(one.selection, list(held));
        // Read separately because the selection of all users must follow the pen's, without
        // keeping the grouped strokes.
        CAtlArray<ANNOTATION_ID> everyone;
        controller->GetAllUsersPageSelection()->GetSelection(everyone);
        EXPECT_EQ(one.selection, list(everyone));
        GroupingLines told;
        for (const std::string& line : events) {
            // rfind with position 0 matches at the start of the line only, so this drops the area
            // and redraw lines and keeps the rest in order.
            if (line.rfind("area", 0) != 0 && line.rfind("redraw", 0) != 0)
                told.push_back(line);
        }
        // Compared as a plain truth value, since a failing EXPECT_EQ would print both lists of
        // more than 10,000 lines.
        if (big)
            EXPECT_TRUE(one.told == told) << "the lines of 10,000 strokes differ";
        else
            EXPECT_EQ(one.told, told);
        EXPECT_EQ(one.lines, events.size());
        // Catches a changed order or rectangle among the lines that told leaves out, which the
        // count alone would miss.
        EXPECT_EQ(one.digest, GroupingDigest(events));

        // Undone and redone whole, twice (the controller's own grouping
        // records nothing; 10,000 strokes come back whole in the undo
        // round trips of their own).
        const int rounds = one.grouped.empty() && !big ? 2 : 0;
        // The second round shows that an undone and redone step can be undone again. Names are
        // looked up by id, so the strokes must come back with the ids they had for the texts to
        // match.
        for (int round = 0; round < rounds; ++round) {
            lesson.Manager().Undo();
            EXPECT_EQ(pageBefore, page()) << "undone";
            lesson.Manager().Redo();
            EXPECT_EQ(pageAfter, page()) << "redone";
        }
    }
}

} // namespace
