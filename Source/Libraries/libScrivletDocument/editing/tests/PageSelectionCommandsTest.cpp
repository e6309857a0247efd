// The commands of a selection: what reaches the page controller, how the
// selection follows replaced and grouped objects, property reads and writes
// (objects and background), web objects' developer actions, and a property
// change on one pointer's set while another pointer selects.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CBrushConfigureProp.h"
#include "CColorProp.h"
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CMetaProp.h"
#include "CScrivPageController.h"
#include "CScrivPageSelection.h"
#include "CScrivletNotifier.h"
#include "CTextHelper.h"
#include "EditingTestModel3D.h"
#include "EditingTestPage.h"
#include "IAnnotation3D.h"
#include "IAnnotationBrowserHost.h"
#include "IDocumentUIState.h"
#include "RecordingBrowserDelegate.h"
#include "RegisterInkAnnotations.h"
#include "RegisterMediaAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "SavedEnvironmentVariable.h"
#include "TestBox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Pointer ids for two independent selections. The tests select with the pen, and where they need
// an empty set they ask for the mouse's, which has selected nothing by then.
const POINTER_ID kCommandsPen(1);
const POINTER_ID kCommandsMouse(3);
// The id that stands for no object. Converted to int on the platforms in use it prints as -1,
// which is why an empty set's conversion is expected as "convert -1".
const ANNOTATION_ID kCommandsNoId = 0xFFFFFFFFu;

// The controller with the calls a command makes written down as lines.
class CommandsController : public CScrivPageController {
public:
    using CScrivPageController::CScrivPageController;

    // The line is written before the base call, because the ids go on by non-const reference and
    // the base could change the array. The base then does the real move, so a test sees both the
    // arguments and their effect on the page.
    long DoMoveForward(CAtlArray<ANNOTATION_ID>& ids, int first) override
    {
        lines.push_back("forward " + std::to_string(ids.GetCount()) + " from " + std::to_string(first));
        return CScrivPageController::DoMoveForward(ids, first);
    }
    long DoMoveBackward(CAtlArray<ANNOTATION_ID>& ids, int first) override
    {
        lines.push_back("backward " + std::to_string(ids.GetCount()) + " from " + std::to_string(first));
        return CScrivPageController::DoMoveBackward(ids, first);
    }
    // Records the step, the zoom and the pointer but not the object's id, so moving two objects
    // alike gives two equal lines. The arrow key test relies on that.
    long OffsetAnnotation(
        ANNOTATION_ID id, float dx, float dy, float zoom, const POINTER_ID& pointer) override
    {
        lines.push_back("offset " + editingtest::Number(dx) + " " + editingtest::Number(dy) + " at "
            + editingtest::Number(zoom) + " by " + std::to_string(int(pointer.GetValue())));
        return CScrivPageController::OffsetAnnotation(id, dx, dy, zoom, pointer);
    }
    // Declaring this one form hides the base class's other AddSelection forms. Tests therefore
    // write CScrivPageController::AddSelection, which both reaches the form taking an array and
    // skips this recording when the call is just setup.
    void AddSelection(ANNOTATION_ID id, POINTER_ID pointer, SELECTION_ID set, bool first) override
    {
        lines.push_back("add in " + std::to_string(set.GetValue()));
        CScrivPageController::AddSelection(id, pointer, set, first);
    }
    // Unlike the other overrides this one never calls the base. It makes no object and returns
    // whatever id the test stored in converted, so the test decides whether a conversion produced
    // something.
    ANNOTATION_ID DoConvertToQuestionChoice(ANNOTATION_ID id) override
    {
        lines.push_back("convert " + std::to_string(int(id)));
        return converted;
    }

    std::vector<std::string> lines;
    // Starts as no id, so a conversion reports that nothing was made until a test stores an id
    // here.
    ANNOTATION_ID converted = kCommandsNoId;
};

// A 3-D model that writes down what it is asked to do.
class CommandsTestModel : public editingtest::Model3D {
public:
    // Answers true, as a model whose rotation was reset. The 3-D test then expects a repaint after
    // this command and none after the two animation commands.
    bool OnRotateReset() override
    {
        calls.push_back("reset rotation");
        return true;
    }
    void OnPlayPauseAnimation() override { calls.push_back("play"); }
    void OnResetAnimation() override { calls.push_back("reset animation"); }
    // Lets the model be disguised, which sets it apart from the plain box selected beside it in
    // the 3-D test.
    bool CanDisguise() const override { return true; }
    std::vector<std::string> calls;
};

// Shared setup for the tests: a page driven by the recording controller, helpers that make, place
// and select objects, and listeners that turn the document's notifications into a counter and a
// list of text events. Select clears all these records last, so a test that calls it sees just
// what its own commands cause.
class PageSelectionCommandsTest : public ::testing::Test,
                                  public editingtest::Tools,
                                  public editingtest::Page<CommandsController> {
public:
    // The object kinds are registered before a test creates any. The listeners capture this
    // fixture. Selection changes are counted at all times, while area and thumbnail events are
    // stored just while recording is on.
    PageSelectionCommandsTest()
        : Page(L"Commanding")
    {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
        RegisterMediaAnnotations();
        document->GetNotifier()->SelectionChanged += [this](PAGE_ID) { ++notifications; };
        document->GetNotifier()->PageAreaChanged += [this](PAGE_ID, tagRECT area) {
            if (recording)
                events.push_back(editingtest::AreaText(area));
        };
        document->GetNotifier()->PageThumbnailInvalidated += [this](PAGE_ID) {
            if (recording)
                events.push_back("thumbnail");
        };
    }

    // A box 40 wide and 30 high whose top is at 10. Box(10) spans 10 to 50 and Box(60) spans 60 to
    // 100, so these two do not overlap. The opacity, property 4 here, is written explicitly, so a
    // later read of 255 means that nothing changed it.
    static CComPtr<IAnnotation4Base> Box(float left, long opacity = 255)
    {
        CComPtr<IAnnotation4Base> box = editingtest::Own(new TestBox(ANNOTATION_PEN));
        box->put_RawPosition(left, 10, left + 40, 40, true);
        box->PutProperty(CLongProp(PROPERTYID(4), opacity));
        return box;
    }
    CComPtr<IAnnotation4Base> Text(const wchar_t* words)
    {
        CAtlString text(words);
        CFontInfo font(CAtlString(L"Arial"), 1, 20, false, false, false, 0);
        CComPtr<IAnnotation4Base> object = CTextHelper::CreateTextAnnotation(
            text, &font, document->GetTempFileManager().get(), 400, 0, false);
        // EXPECT is used because an ASSERT returns without a value and does not compile in a
        // function that returns an object. After a failure the caller gets the empty pointer.
        EXPECT_TRUE(object);
        return object;
    }
    // Places the objects on top, in order, and selects them as one set of
    // the pen.
    boost::shared_ptr<IScrivPageSelection> Select(const std::vector<CComPtr<IAnnotation4Base>>& objects)
    {
        CAtlArray<ANNOTATION_ID> ids;
        // Names start again at o0 in each call, so Selected gives "o0 o1" for the first two
        // objects of a call.
        for (size_t i = 0; i < objects.size(); ++i)
            ids.Add(Place(objects[i], "o" + std::to_string(i)));
        // With no objects no marquee set is opened, and the pen's selection comes back as it
        // stands. The background test uses this to get an empty one.
        if (!ids.IsEmpty()) {
            // The marquee gives one set id that covers all the objects. It is passed to the add
            // and then closed with the same id, so the objects count as one selection and not as
            // several.
            const SELECTION_ID set = controller->MarqueeSelectBegin();
            controller->CScrivPageController::AddSelection(ids, kCommandsPen, set, false);
            controller->MarqueeSelectEnd(set);
        }
        // Placing and selecting cause calls and events of their own. Clearing after them lets a
        // test compare lines and events exactly, without allowing for the setup.
        controller->lines.clear();
        events.clear();
        notifications = 0;
        return controller->GetPageSelection(kCommandsPen);
    }
    std::string Selected(IScrivPageSelection& selection)
    {
        CAtlArray<ANNOTATION_ID> ids;
        selection.GetSelection(ids);
        return Names(ids);
    }
    // Starts from -99, a value no test here expects, so an object that leaves the property
    // unanswered shows up as a failed comparison and not as a believable number. The result code
    // is not looked at.
    static long Long(IAnnotation4Base* object, int code)
    {
        CLongProp value(PROPERTYID(code), -99);
        object->GetProperty(&value);
        return long(value.m_Value);
    }

    // Atomic because the listener may run on either of the two threads in the last test, where
    // counting goes on while event recording is off.
    std::atomic<int> notifications { 0 };
    // Off while two threads work on the page.
    std::atomic<bool> recording { true };
};

TEST_F(PageSelectionCommandsTest, ArrangingOneObjectIsRefusedAndMovesNothing)
{
    using Command = long (IScrivPageSelection::*)();
    // All eight arranging commands have the same signature, so one loop can call them through
    // member pointers. Aligning and distributing need something to line up with, so one object
    // alone must be refused by each of them.
    const Command commands[]
        = { &IScrivPageSelection::DoVerticalAlignLeft, &IScrivPageSelection::DoVerticalAlignRight,
              &IScrivPageSelection::DoVerticalAlignCenter, &IScrivPageSelection::DoHorizontalAlignTop,
              &IScrivPageSelection::DoHorizontalAlignCenter, &IScrivPageSelection::DoHorizontalAlignBottom,
              &IScrivPageSelection::DoHorizontalDistribution, &IScrivPageSelection::DoVerticalDistribution };
    CComPtr<IAnnotation4Base> lone = Box(100);
    Place(Box(300), "unselected");
    const boost::shared_ptr<IScrivPageSelection> selection = Select({ lone });
    // The redraw rectangle is compared after each command, so the command that moved the object is
    // the one that fails. The empty event list after the loop also shows that no repaint was asked
    // for.
    const tagRECT before = lone->get_RedrawRect(false, 1.0f);
    for (Command command : commands) {
        EXPECT_EQ(E_INVALIDARG, ((*selection).*command)());
        EXPECT_EQ(editingtest::RectText(before), editingtest::RectText(lone->get_RedrawRect(false, 1.0f)));
    }
    EXPECT_TRUE(events.empty());

    // Two objects reach the controller.
    CComPtr<IAnnotation4Base> second = Box(220);
    // Select puts the second box in a set of its own. The first box is then added under that box's
    // set id, so the command finds two objects in one set.
    const boost::shared_ptr<IScrivPageSelection> both = Select({ second });
    controller->CScrivPageController::AddSelection(GetAnnotationIDForAnn(lone), kCommandsPen,
        controller->FindSelectionSetID(GetAnnotationIDForAnn(second)), false);
    EXPECT_EQ(S_OK, both->DoVerticalAlignLeft());
    RectF left;
    RectF right;
    lone->get_RawPosition(&left);
    second->get_RawPosition(&right);
    // The boxes start at 100 and 220. Equal left edges prove the alignment reached the controller
    // without fixing which edge it lines up on.
    EXPECT_EQ(left.X, right.X);
}

TEST_F(PageSelectionCommandsTest, MovesPassTheFirstEntryThatCanStillMove)
{
    // The number after "from" is an index into the ids passed, where a is 0 and b is 1, and -1
    // means that no entry can move. With b on top nothing can go forward, hence -1. With a cover
    // above, b is right under it and can pass it, hence 1. The floor lies below a in both cases,
    // so moving backward starts at 0.
    const struct {
        const char* name;
        bool coverOnTop;
        const char* forward;
        const char* backward;
    } cases[] = {
        { "already at the top", false, "forward 2 from -1", "backward 2 from 0" },
        { "below another object", true, "forward 2 from 1", "backward 2 from 0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewPage();
        Place(Box(0), "floor");
        CComPtr<IAnnotation4Base> a = Box(50);
        CComPtr<IAnnotation4Base> b = Box(100);
        Place(a, "a");
        Place(b, "b");
        if (c.coverOnTop)
            Place(Box(150), "cover");
        CAtlArray<ANNOTATION_ID> ids;
        ids.Add(GetAnnotationIDForAnn(a));
        ids.Add(GetAnnotationIDForAnn(b));
        // Adds a and b in their stacking order through the base class, so the recorded index can
        // be read against the order of ids.
        controller->CScrivPageController::AddSelection(ids, kCommandsPen, SELECTION_ID(), false);
        const boost::shared_ptr<IScrivPageSelection> selection = controller->GetPageSelection(kCommandsPen);
        controller->lines.clear();
        selection->DoMoveForward();
        ASSERT_FALSE(controller->lines.empty());
        EXPECT_EQ(c.forward, controller->lines.front());
        controller->lines.clear();
        // Runs on the page the forward move left behind, since the recording controller really
        // moves the objects. The floor is still beneath a, so the expected index stays 0.
        selection->DoMoveBackward();
        ASSERT_FALSE(controller->lines.empty());
        EXPECT_EQ(c.backward, controller->lines.front());
    }
}

TEST_F(PageSelectionCommandsTest, ReadingAPropertyOfSeveralObjectsMarksDifferences)
{
    // Differing values give S_FALSE and a value of 0, even though two of the three agree. Equal
    // values, or a single object, give S_OK and the shared value.
    const struct {
        std::vector<long> opacities;
        HRESULT result;
        long value;
    } cases[] = {
        { { 50, 50, 80 }, S_FALSE, 0 },
        { { 50, 50, 50 }, S_OK, 50 },
        { { 120 }, S_OK, 120 },
    };
    for (const auto& c : cases) {
        NewPage();
        std::vector<CComPtr<IAnnotation4Base>> objects;
        for (long opacity : c.opacities)
            objects.push_back(Box(10, opacity));
        const boost::shared_ptr<IScrivPageSelection> selection = Select(objects);
        // Starts at 7, which no case expects, so the 0 for mixed values is known to be written by
        // the call and not left over.
        CLongProp opacity(PROPERTYID(4), 7);
        EXPECT_EQ(c.result, selection->GetSelectedItemsProperty(&opacity));
        EXPECT_EQ(c.value, long(opacity.m_Value));
    }

    // A code the object does not know: refused, and the record is untouched.
    NewPage();
    const boost::shared_ptr<IScrivPageSelection> one = Select({ Box(10) });
    CLongProp unknown(PROPERTYID(148), 7);
    EXPECT_EQ(E_NOTIMPL, one->GetSelectedItemsProperty(&unknown));
    EXPECT_EQ(7, long(unknown.m_Value));
    // By id: a missing object answers 1.
    CLongProp byId(PROPERTYID(4), 7);
    EXPECT_EQ(S_OK, one->GetAnnotationProperty(one->GetIDAt(0), &byId));
    EXPECT_EQ(255, long(byId.m_Value));
    // An id 50 above the one object's belongs to nothing on this fresh page, so it serves as the
    // missing object. The answer is S_FALSE, not an error code.
    EXPECT_EQ(S_FALSE, one->GetAnnotationProperty(one->GetIDAt(0) + 50, &byId));
    // An empty set while a tool is busy is no background either.
    tools->SetToolState(1);
    const boost::shared_ptr<IScrivPageSelection> none = controller->GetPageSelection(kCommandsMouse);
    EXPECT_EQ(E_UNEXPECTED, none->GetSelectedItemsProperty(&byId));
}

TEST_F(PageSelectionCommandsTest, TheSelectedBackgroundTakesColourAndFillOnly)
{
    // The box is placed after the empty selection is taken, so the page holds an object that the
    // background commands must leave alone.
    const boost::shared_ptr<IScrivPageSelection> selection = Select({});
    Place(Box(10), "unselected");
    ASSERT_TRUE(selection->IsBackgroundSelected());

    CLongProp opacity(PROPERTYID(4), 7);
    EXPECT_EQ(E_NOTIMPL, selection->GetSelectedItemsProperty(&opacity));
    EXPECT_EQ(7, long(opacity.m_Value));
    CBrushConfigureProp brush;
    // Makes the brush invalid first, so it can match the page's background brush just by being
    // filled in by the call.
    brush.SetInvalidValue();
    EXPECT_EQ(S_OK, selection->GetSelectedItemsProperty(&brush));
    EXPECT_TRUE(brush.m_Value.IsSame(controller->GetBackgroundBrush()));

    EXPECT_EQ(
        S_OK, selection->DoPutSelectedItemsProperty(CColorProp(PROPERTYID(2), 0x00336699u), POINTER_ID()));
    // The model answers 0xAARRGGBB for the 0x00BBGGRR it was given.
    EXPECT_EQ(0x996633u, model->GetBackgroundColor() & 0xFFFFFFu);
    EXPECT_EQ(0u, selection->GetCount());
    // The unselected box still has its full opacity, and the count above stays at 0: writing to
    // the background selects nothing.
    EXPECT_EQ(255, Long(model->GetForegroundAnnotationByIndex(0), 4));
}

TEST_F(PageSelectionCommandsTest, TextRecordsGoOnePerTextObjectOrNotAtAll)
{
    CComPtr<IAnnotation4Base> first = Text(L"one");
    CComPtr<IAnnotation4Base> second = Text(L"two");
    CComPtr<IAnnotation4Base> third = Text(L"three");
    // The box sits between the texts on purpose. Records are matched to text objects in order and
    // the box uses none up, so the second record must land on the text at index 2.
    const boost::shared_ptr<IScrivPageSelection> selection = Select({ first, Box(10), second, third });
    std::vector<CLongProp> opacities
        = { CLongProp(PROPERTYID(4), 10), CLongProp(PROPERTYID(4), 20), CLongProp(PROPERTYID(4), 30) };
    // The array holds pointers into opacities, so that vector must not grow or move while records
    // is in use.
    CAtlArray<CAnnProp*> records;
    records.Add(&opacities[0]);
    records.Add(&opacities[1]);
    const std::vector<long> before = { Long(first, 4), Long(second, 4), Long(third, 4) };
    // Two records for three texts do not match, so not even the first two texts are changed. The
    // call still answers S_OK, so a caller cannot tell from the result that nothing was written.
    EXPECT_EQ(S_OK, selection->DoPutSelectedItemsTextProperties(records, POINTER_ID()));
    EXPECT_EQ(before, std::vector<long>({ Long(first, 4), Long(second, 4), Long(third, 4) }));

    records.Add(&opacities[2]);
    EXPECT_EQ(S_OK, selection->DoPutSelectedItemsTextProperties(records, POINTER_ID()));
    EXPECT_EQ(10, Long(first, 4));
    EXPECT_EQ(20, Long(second, 4));
    EXPECT_EQ(30, Long(third, 4));
    EXPECT_EQ(255, Long(selection->GetAt(1), 4));
}

TEST_F(PageSelectionCommandsTest, AReplacedTextStaysSelected)
{
    const struct {
        const char* name;
        bool list;
        bool underOldSet;
    } cases[] = {
        { "list form keeps the set", true, true },
        { "single form asks for a set", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewPage();
        CComPtr<IAnnotation4Base> text = Text(L"Hello");
        const boost::shared_ptr<IScrivPageSelection> selection = Select({ Box(10), text });
        const ANNOTATION_ID id = GetAnnotationIDForAnn(text);
        // Read before the command, because the command takes the old object out and adds the copy
        // again. The list form must add it under this same set.
        const SELECTION_ID set = controller->FindSelectionSetID(id);
        // Differs from the font Text gives its objects, so the text is really replaced. A text is
        // swapped for a copy here, unlike the opacity writes in the test above, which are read
        // back from the same object.
        CFontInfoProp font(CFontInfo(CAtlString(L"Arial"), 1, 40, true, false, false, 0));
        if (c.list) {
            CAtlArray<CAnnProp*> records;
            records.Add(&font);
            EXPECT_EQ(S_OK, selection->DoPutSelectedItemsProperties(records, POINTER_ID()));
        } else {
            EXPECT_EQ(S_OK, selection->DoPutSelectedItemsProperty(font, POINTER_ID()));
        }
        // The copy has the old id, on another object.
        CComPtr<IAnnotation4Base> copy = model->FindInMasterList(id);
        ASSERT_TRUE(copy);
        // The variable text still holds the old object, so its address cannot be reused and a
        // different pointer really means a different object.
        EXPECT_NE(text.p, copy.p);
        EXPECT_TRUE(selection->IsSelected(id));
        EXPECT_EQ(2u, selection->GetCount());
        // The list form passes the old set's id on. The single form passes -1, naming no set, and
        // leaves the choice to the controller.
        const std::string expected = "add in " + std::to_string(c.underOldSet ? set.GetValue() : -1);
        // Exactly one line: the replaced text is added again, while the box, which stays the same
        // object, is not.
        EXPECT_EQ(std::vector<std::string>({ expected }), controller->lines);
        EXPECT_GE(notifications, 1);
    }
}

TEST_F(PageSelectionCommandsTest, LinkPropertiesMakeTheWholeObjectLaunch)
{
    const boost::shared_ptr<IScrivPageSelection> selection = Select({ Box(10), Box(60) });
    EXPECT_FALSE(selection->HasLinkAndObjectLaunchAnns());
    EXPECT_EQ(S_OK,
        selection->DoPutSelectedItemsLinkProperties(CAtlString(L"https://orvan.example/"), 1, POINTER_ID()));
    EXPECT_TRUE(selection->HasLinkAndObjectLaunchAnns());
    // Property 11 now reads 1, the number passed to the command, and it is read from the second
    // object to show that the change does not stop at the first.
    EXPECT_EQ(1, Long(selection->GetAt(1), 11));
}

TEST_F(PageSelectionCommandsTest, ArrowKeysMoveAtTheDocumentsZoom)
{
    // The percentage is divided by 100, so 200 gives 2. Zero and negative ratios end at 0.01 and
    // not at 0 or below, which matters if a step is divided by the zoom.
    const struct {
        int percent;
        const char* scale;
    } cases[] = { { 200, "2" }, { 100, "1" }, { 0, "0.01" }, { -5, "0.01" } };
    const boost::shared_ptr<IScrivPageSelection> selection = Select({ Box(10), Box(60) });
    for (const auto& c : cases) {
        document->GetDocUIState()->SetGlobalZoomRatio(c.percent);
        controller->lines.clear();
        EXPECT_EQ(S_OK, selection->DoTinyMoveWithArrowKeys(1, 0));
        // One equal line is expected for each of the two objects. The -1 is the pointer: a key
        // press belongs to neither pen nor mouse.
        const std::string line = std::string("offset 1 0 at ") + c.scale + " by -1";
        EXPECT_EQ(std::vector<std::string>({ line, line }), controller->lines) << c.percent;
    }

    // A set that may not move, and an empty one, refuse.
    selection->GetAt(0)->PutProperty(CLongProp(PROPERTYID(5), 2));
    controller->lines.clear();
    EXPECT_EQ(E_FAIL, selection->DoTinyMoveWithArrowKeys(1, 0));
    EXPECT_EQ(E_FAIL, controller->GetPageSelection(kCommandsMouse)->DoTinyMoveWithArrowKeys(1, 0));
    // Covers both refusals: neither the locked set nor the empty one got as far as the controller.
    EXPECT_TRUE(controller->lines.empty());
}

TEST_F(PageSelectionCommandsTest, GroupingReselectsTheGroupAndUngroupingItsMembers)
{
    const boost::shared_ptr<IScrivPageSelection> lone = Select({ Box(10) });
    EXPECT_EQ(E_INVALIDARG, lone->DoGroup());

    NewPage();
    // The returned selection is dropped on purpose. Grouping empties the pen's set and selects the
    // group, so the selection has to be fetched again before it is read.
    EXPECT_EQ(S_OK, Select({ Box(10), Box(60) })->DoGroup());
    // An emptied pointer's set is made anew when it selects again.
    boost::shared_ptr<IScrivPageSelection> selection = controller->GetPageSelection(kCommandsPen);
    ASSERT_EQ(1u, selection->GetCount());
    CComPtr<IAnnotation4Base> group = selection->GetAt(0);
    EXPECT_EQ(ANNOTATION_COLLECTION, group->GetAnnotationType());

    // Locked against grouping: nothing happens.
    group->PutProperty(CLongProp(PROPERTYID(5), 16));
    // The refusal answers S_OK, so the test proves it by the group still being selected and still
    // on the page.
    EXPECT_EQ(S_OK, selection->DoUngroup());
    EXPECT_EQ(group.p, selection->GetAt(0).p);
    EXPECT_TRUE(model->IsInForegroundList(GetAnnotationIDForAnn(group)));

    // Writes 8 over the earlier 16, so the lock against grouping is gone and ungrouping can go
    // through.
    group->PutProperty(CLongProp(PROPERTYID(5), 8));
    // Looked up while the group still exists. After ungrouping its id is off the page, and the
    // members must be added under this set.
    const SELECTION_ID set = controller->FindSelectionSetID(GetAnnotationIDForAnn(group));
    controller->lines.clear();
    EXPECT_EQ(S_OK, selection->DoUngroup());
    selection = controller->GetPageSelection(kCommandsPen);
    EXPECT_EQ(2u, selection->GetCount());
    EXPECT_FALSE(model->IsInForegroundList(GetAnnotationIDForAnn(group)));
    const std::string line = "add in " + std::to_string(set.GetValue());
    // Two members give two equal lines, both under the group's former set, so they stay selected
    // together.
    EXPECT_EQ(std::vector<std::string>({ line, line }), controller->lines);

    EXPECT_EQ(E_FAIL, controller->GetPageSelection(kCommandsMouse)->DoUngroup());
}

// Grouping does what CanGroup offers: no group when it answers false, and
// only the objects it counts go in.
TEST_F(PageSelectionCommandsTest, GroupingAnswersAsCanGroupDoes)
{
    // One of two locked against grouping: no group, the page as it was.
    boost::shared_ptr<IScrivPageSelection> selection = Select({ Box(10), Box(60) });
    selection->GetAt(1)->PutProperty(CLongProp(PROPERTYID(5), 16));
    const std::vector<ANNOTATION_ID> page = Foreground();
    EXPECT_FALSE(selection->CanGroup());
    EXPECT_EQ(E_INVALIDARG, selection->DoGroup());
    // The whole foreground order is compared, not just its size, so a refused grouping that took
    // objects out and put them back elsewhere would fail too.
    EXPECT_EQ(page, Foreground());
    EXPECT_EQ(2u, selection->GetCount());

    // A selected object that another command put into a group since is a
    // member now: it does not count, and it stays in its one group.
    NewPage();
    selection = Select({ Box(10), Box(60), Box(110) });
    const ANNOTATION_ID member = selection->GetIDAt(0);
    CAtlArray<ANNOTATION_ID> ids;
    ids.Add(member);
    Place(Box(160), "other");
    ids.Add(Foreground().back());
    CAtlArray<ANNOTATION_ID> notGrouped;
    // Groups the first selected object with the extra box on the mouse's behalf, behind the pen's
    // back. The return value is the new group's id. Four objects become three: the group and the
    // two other selected boxes.
    const ANNOTATION_ID first = ANNOTATION_ID(controller->DoGroup(ids, notGrouped, kCommandsMouse));
    ASSERT_EQ(3u, Foreground().size());
    // The pen's selection still lists the member although it is no longer directly on the page.
    // This is the stale entry that CanGroup and DoGroup have to leave out.
    ASSERT_TRUE(selection->IsSelected(member));
    EXPECT_TRUE(selection->CanGroup());
    EXPECT_EQ(S_OK, selection->DoGroup());
    const std::vector<ANNOTATION_ID> now = Foreground();
    ASSERT_EQ(2u, now.size());
    EXPECT_EQ(first, now[0]);
    // Both groups must have two members. Had the stale member been taken again, the new group
    // would have three, or the first would have lost one.
    EXPECT_EQ(2u, CAnnotationManipulator::MakeList(model->FindInMasterList(first))->GetCount());
    EXPECT_EQ(2u, CAnnotationManipulator::MakeList(model->FindInMasterList(now[1]))->GetCount());

    // Now only the new group is selected: nothing left to group with.
    selection = controller->GetPageSelection(kCommandsPen);
    ASSERT_EQ(1u, selection->GetCount());
    EXPECT_FALSE(selection->CanGroup());
    EXPECT_EQ(E_INVALIDARG, selection->DoGroup());
    EXPECT_EQ(now, Foreground());
}

TEST_F(PageSelectionCommandsTest, AConvertedChoiceReplacesTheSelection)
{
    CComPtr<IAnnotation4Base> choice = Box(200);
    // Registered but not placed, so the object has an id while the page does not show it yet.
    const ANNOTATION_ID choiceId = Register(choice, "choice");
    const boost::shared_ptr<IScrivPageSelection> selection = Select({ Box(10), Box(60) });
    const std::string first = "convert " + std::to_string(int(selection->GetIDAt(0)));

    // Nothing made: the selection stays.
    EXPECT_EQ(S_OK, selection->DoConvertToQuestionChoice());
    // Two objects are selected but one line appears: just the first object's id is offered for
    // conversion.
    EXPECT_EQ(std::vector<std::string>({ first }), controller->lines);
    EXPECT_EQ("o0 o1", Selected(*selection));

    // The recording controller makes nothing itself, so the choice must already be on the page
    // when its id is returned as the result.
    model->AddToForeground(choiceId, 0xFFFFFFFFu);
    controller->converted = choiceId;
    EXPECT_EQ(S_OK, selection->DoConvertToQuestionChoice());
    EXPECT_EQ("choice", Selected(*controller->GetPageSelection(kCommandsPen)));

    // An empty set asks with no id.
    controller->lines.clear();
    controller->converted = kCommandsNoId;
    EXPECT_EQ(S_OK, controller->GetPageSelection(kCommandsMouse)->DoConvertToQuestionChoice());
    EXPECT_EQ(std::vector<std::string>({ "convert -1" }), controller->lines);
}

TEST_F(PageSelectionCommandsTest, ThreeDimensionalCommandsReachTheModels)
{
    // The plain pointer gives access to calls, while held keeps the object alive until the
    // comparison is done.
    auto* model3d = new CommandsTestModel;
    CComPtr<IAnnotation4Base> held = editingtest::Own(model3d);
    const boost::shared_ptr<IScrivPageSelection> selection = Select({ Box(10), held });
    selection->DoResetAnimation();
    selection->DoPlayPauseAnimation();
    // Checked between the commands, so the events compared below can have come from the rotation
    // reset alone.
    EXPECT_TRUE(events.empty());
    selection->DoAnn3DResetRotation();
    EXPECT_EQ(std::vector<std::string>({ "reset animation", "play", "reset rotation" }), model3d->calls);
    EXPECT_EQ(std::vector<std::string>({ "area 0 0 800 6000", "thumbnail" }), events);

    // Only the model can be disguised.
    EXPECT_TRUE(selection->CanDisguiseSelection());
    selection->DoAnnotationDisguise(true);
    EXPECT_TRUE(held->IsDisguised());
    // The box at index 0 is skipped without an error, and the selection still counts as disguised
    // because of the model.
    EXPECT_FALSE(selection->GetAt(0)->IsDisguised());
    EXPECT_TRUE(selection->IsDisguisedSelection());
    selection->DoAnnotationDisguise(false);
    EXPECT_FALSE(selection->IsDisguisedSelection());
}

// Adds a web object whose browser is a recording delegate, so tests can set its current address
// and run developer actions without a real browser view.
class PageSelectionCommandsWebTest : public PageSelectionCommandsTest {
public:
    PageSelectionCommandsWebTest()
        : view(boost::make_shared<mosaiq::test::RecordingBrowserDelegate>())
    {
        web = CreateAnnotationObject(ANNOTATION_URL, nullptr);
        web->put_RawPosition(10, 10, 410, 310, true);
        EXPECT_TRUE(CAnnotationManipulator::MakeBrowserHost(web)->SetBrowserDelegate(view));
    }
    // Detaches the delegate while this class's members still exist. The base class, which holds
    // the page and any web object placed on it, is destroyed after them.
    ~PageSelectionCommandsWebTest() override
    {
        if (web)
            CAnnotationManipulator::MakeBrowserHost(web)->SetBrowserDelegate(nullptr);
    }
    // The setting is read by name: the outer record carries "chrome" and the inner bool receives
    // the answer. The cast holds because the inner record was created here as a CBoolProp.
    bool Chrome()
    {
        CMetaProp chrome(CAtlString(L"chrome"), new CBoolProp(PROPERTYID(171), false));
        EXPECT_EQ(S_OK, web->GetProperty(&chrome));
        return static_cast<CBoolProp*>(chrome.m_pValue)->m_Value;
    }

    boost::shared_ptr<mosaiq::test::RecordingBrowserDelegate> view;
    CComPtr<IAnnotation4Base> web;
};

TEST_F(PageSelectionCommandsWebTest, ChromeTwiceIsAsBeforeAndFiresNothing)
{
    const boost::shared_ptr<IScrivPageSelection> selection = Select({ web });
    // A lone web object accepts even a name that means nothing, so a true answer does not promise
    // that the action exists.
    EXPECT_TRUE(selection->CanDoDeveloperAction(CAtlString(L"anything")));
    const bool before = Chrome();
    selection->DoDeveloperAction(CAtlString(L"chrome"));
    EXPECT_EQ(!before, Chrome());
    selection->DoDeveloperAction(CAtlString(L"chrome"));
    EXPECT_EQ(before, Chrome());
    EXPECT_TRUE(Changes().empty());

    // Beside another object the web object takes no developer action.
    controller->CScrivPageController::AddSelection(Place(Box(10), "box"), kCommandsPen,
        controller->FindSelectionSetID(GetAnnotationIDForAnn(web)), false);
    // Both the question and the action are tested. The setting stays as it was, so the action
    // itself checks the selection and does not depend on the caller asking first.
    EXPECT_FALSE(selection->CanDoDeveloperAction(CAtlString(L"chrome")));
    selection->DoDeveloperAction(CAtlString(L"chrome"));
    EXPECT_EQ(before, Chrome());
}

using CommandsSavedVariable = mosaiq::test::SavedEnvironmentVariable;

TEST_F(PageSelectionCommandsWebTest, OnlyWebAndFileAddressesReachTheDesktopBrowser)
{
    // Both variables are saved before they are changed below, and put back when these objects go
    // out of scope, so later tests in the process find their old environment.
    CommandsSavedVariable path("PATH");
    CommandsSavedVariable session("DESKTOP_SESSION");
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString bin = root.path() + "/bin";
    const QString records = root.path() + "/records";
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(records));
    // Every browser name the launcher tries; each run leaves one record,
    // written aside and moved into place.
    for (const char* name : { "firefox", "mozilla", "netscape", "opera", "konqueror" }) {
        QFile stub(bin + "/" + name);
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        // The script names mktemp and mv by full path because PATH will hold just the stub
        // directory. It writes its own name and then each argument in brackets on a line of its
        // own, so an address split in two would show as two lines. Passing both values to one arg
        // call keeps a percent sign in the directory name from being taken for a placeholder.
        stub.write(QString("#!/bin/sh\n"
                           "f=$(/bin/mktemp '%1/run.XXXXXX') || exit 1\n"
                           "{ echo %2; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > \"$f\"\n"
                           "/bin/mv \"$f\" \"$f.done\"\n")
                       .arg(records, name)
                       .toUtf8());
        stub.close();
        // A freshly written file is not executable, and without these permissions the launcher
        // could not start the stub.
        stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }
    // With nothing but the stub directory on the path, a lookup by name cannot find an installed
    // browser. The session variable is cleared so the outcome does not depend on the desktop the
    // test runs under.
    qputenv("PATH", QFile::encodeName(bin));
    qunsetenv("DESKTOP_SESSION");

    const boost::shared_ptr<IScrivPageSelection> selection = Select({ web });
    const struct {
        const char* address;
        bool started;
    } cases[] = {
        { "https://orvan.example/w", true },
        { "file:///tmp/lesson%20notes.html", true },
        { "javascript:alert(1)", false },
        { "-x", false },
    };
    const std::string last = "https://orvan.example/last";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // Removes finished and unfinished records of the case before, so the count starts from
        // zero for each address.
        for (const QString& old : QDir(records).entryList(QDir::Files))
            QFile::remove(records + "/" + old);
        view->currentUrl = c.address;
        selection->DoDeveloperAction(CAtlString(L"launchExternalWidget"));
        // A known address after it: once its run is recorded, the first
        // one's would be too.
        view->currentUrl = last;
        selection->DoDeveloperAction(CAtlString(L"launchExternalWidget"));
        // The known address always starts one run, and an accepted address adds another. For "-x"
        // just the known one is expected.
        const int expected = c.started ? 2 : 1;
        QElapsedTimer timer;
        timer.start();
        QStringList done;
        // The browser runs as a separate process, so its record appears some time after the call.
        // The loop checks every 10 ms and gives up after 10 s, leaving the comparison below to
        // report the failure.
        while (timer.elapsed() < 10000) {
            done = QDir(records).entryList({ "*.done" }, QDir::Files);
            if (done.size() >= expected)
                break;
            QThread::msleep(10);
        }
        // Reaching the expected count does not rule out one run too many. This short wait and the
        // second listing give an unwanted run time to show up.
        QThread::msleep(100);
        done = QDir(records).entryList({ "*.done" }, QDir::Files);
        // A multiset, because the two runs can finish in either order while a run recorded twice
        // must still count as two.
        std::multiset<std::string> runs;
        for (const QString& name : done) {
            QFile record(records + "/" + name);
            EXPECT_TRUE(record.open(QIODevice::ReadOnly));
            runs.insert(record.readAll().toStdString());
        }
        // The name is firefox in each case, though five stubs exist, so one launch starts one
        // browser and not all of them. The file address must arrive with its %20 still encoded.
        std::multiset<std::string> wanted = { "firefox\n[" + last + "]\n" };
        if (c.started)
            wanted.insert("firefox\n[" + std::string(c.address) + "]\n");
        EXPECT_EQ(wanted, runs);
    }
}

TEST_F(PageSelectionCommandsTest, APropertyChangeAndAnotherPointersSelectingDoNotBlockEachOther)
{
    std::vector<ANNOTATION_ID> own;
    std::vector<ANNOTATION_ID> others;
    for (int i = 0; i < 8; ++i)
        own.push_back(Place(Box(float(10 * i)), "own" + std::to_string(i)));
    for (int i = 0; i < 8; ++i)
        others.push_back(Place(Box(float(10 * i)), "other" + std::to_string(i)));
    // The pen selects its eight objects before the threads start and keeps them throughout. The
    // mouse works on eight others, so the threads share the page and the controller but no object.
    for (ANNOTATION_ID id : own)
        controller->CScrivPageController::AddSelection(id, kCommandsPen, SELECTION_ID(), false);
    const boost::shared_ptr<IScrivPageSelection> pen = controller->GetPageSelection(kCommandsPen);
    const boost::shared_ptr<IScrivPageSelection> mouse = controller->GetPageSelection(kCommandsMouse);
    // The event list has no lock, so the listeners must stop adding to it before two threads can
    // trigger them.
    recording = false;
    std::mutex mutex;
    std::condition_variable finished;
    int running = 2;
    // Counts down under the lock, so the waiting thread cannot miss the change between testing the
    // count and going to sleep.
    auto done = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        --running;
        finished.notify_all();
    };
    std::thread changing([&] {
        // Values run from 100 to 199 and repeat. The last round is 299, and 100 + 299 % 100 is
        // 199, the value expected at the end.
        for (int round = 0; round < 300; ++round)
            pen->DoPutSelectedItemsProperty(CLongProp(PROPERTYID(4), 100 + round % 100), POINTER_ID());
        done();
    });
    std::thread selecting([&] {
        for (int round = 0; round < 300; ++round) {
            mouse->AddSelection(others[size_t(round) % others.size()], SELECTION_ID());
            // Clears the mouse's selection after every third add, so adding and removing both run
            // against the property changes.
            if (round % 3 == 2)
                mouse->UnselectAll(true);
        }
        done();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is tested before waiting and after each wake-up, so threads that finished
        // early or a spurious wake-up do no harm.
        if (!finished.wait_for(lock, std::chrono::seconds(60), [&] { return running == 0; })) {
            ADD_FAILURE() << "deadlock: still waiting after 60 s";
            // Blocked threads can never be joined, and destroying a running std::thread ends the
            // program anyway. So the process leaves at once, and since _Exit need not flush open
            // streams, the failure message is flushed first.
            std::fflush(nullptr);
            std::_Exit(1);
        }
    }
    // Both threads use locals of this test by reference, so they must be joined before it ends,
    // and before the results are read.
    changing.join();
    selecting.join();
    // The mouse's adding and clearing has not touched the pen's set: all eight objects are still
    // selected and carry the last value written.
    EXPECT_EQ(8u, pen->GetCount());
    for (ANNOTATION_ID id : own)
        EXPECT_EQ(199, Long(model->FindInMasterList(id), 4));
}

} // namespace
