// The undo manager's recording of the document's change events: which
// open command an event lands in, which events a cancelled page keeps out,
// what each event drops from the redo stack, and that a manager that is
// gone hears nothing.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CLongProp.h"
#include "CQuestionUtilities.h"
#include "CScrivPageController.h"
#include "CStringAProp.h"
#include "CUndoRedoThemeInfo.h"
#include "CoAnnotationTable.h"
#include "GXBrushConfigure.h"
#include "IAnnotation4List.h"
#include "IFlashPanel.h"
#include "IGroupListController.h"
#include "MoveMultiplePageRecord.h"
#include "PageDeleteRecord.h"
#include "PointF.h"
#include "RecordingSVManager.h"
#include "RectF.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "UndoTestLesson.h"
#include "Voxtal/StringList.h"
#include "tagErasedAnnotationInfo.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using undotest::Text;
using undotest::UndoLesson;

// Commands opened under this pointer collect the events that carry no pointer of their own. The
// two pens exist so that an event of one can be shown to stay out of a command open for the other.
const POINTER_ID kEventTestAllUsers(-1);
const POINTER_ID kEventTestPen(3);
// No test opens a command for this pen; its events stand for those of a user who has nothing open.
const POINTER_ID kEventTestOtherPen(5);

// A page object that is also a results panel.
class EventTestPanelBox : public TestBox, public IFlashPanel {
public:
    // The panel interface is answered here and the rest is left to TestBox. The cast matters: the
    // IFlashPanel part of the object has its own address and method table, so a plain pointer to
    // the object would make the caller run the wrong methods. The reference is taken before
    // returning because under COM rules the caller releases what it gets.
    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        if (iid == UUID_IFlashPanel) {
            *object = static_cast<IFlashPanel*>(this);
            TestBox::AddRef();
            return S_OK;
        }
        return TestBox::QueryInterface(iid, object);
    }
    // Both bases bring in reference counting. Sending the calls to TestBox gives the object one
    // count, whichever interface it is held through; two counts would let one holder destroy it
    // under another.
    ULONG AddRef() override { return TestBox::AddRef(); }
    ULONG Release() override { return TestBox::Release(); }
    void RegisterFlashPanelCallback(IFlashPanelCallback*) override { }
    // Keeps the last value written for each name, so a test can see what a replay wrote to the
    // panel.
    void SetPanelVariable(const CAtlString& name, const CAtlString& value) override
    {
        variables[Text(name)] = Text(value);
    }
    // Answers empty whatever was set. Tests read the variables map directly instead.
    CAtlString GetPanelVariable(const CAtlString&) override { return CAtlString(); }
    CAtlString GetPanelType() override { return CAtlString(); }
    CAtlString GetPanelState() override { return CAtlString(); }

    std::map<std::string, std::string> variables;
};

// An array that can be written as a literal inside an event call. With no items it is the empty
// list, which is how EventTestIds() is used for the arguments that name no objects.
template <class T> struct EventTestList : CAtlArray<T> {
    EventTestList(std::initializer_list<T> items = {})
    {
        for (const T& item : items)
            this->Add(item);
    }
};
using EventTestIds = EventTestList<ANNOTATION_ID>;

// A lesson of two pages with a box and a panel on the first, and the
// session manager its votes run through.
struct EventTestLesson {
    // The members are built before this body runs, so the two-page lesson already exists when the
    // objects are placed. No command is open yet, so placing them leaves nothing to undo, which
    // the first test depends on when it checks CanUndo.
    EventTestLesson()
    {
        box = Place(0);
        panel = Place(0, new EventTestPanelBox());
        guid = lesson.Model(0)->GetXmlId();
    }

    // Puts an object on a page and returns its id. The caller hands over one reference, so pass a
    // new object or the result of Detach(); passing a pointer that something else still owns would
    // release it once too often. Without an object a fresh TestBox is made.
    ANNOTATION_ID Place(size_t page, IAnnotation4Base* object = nullptr)
    {
        CComPtr<IAnnotation4Base> owned;
        owned.Attach(object ? object : new TestBox());
        owned->put_RawPosition(10, 10, 60, 60, true);
        const boost::shared_ptr<IScrivPageController> controller = lesson.Controller(page);
        // The master list comes first because it gives out the id that the foreground call needs.
        const ANNOTATION_ID id = controller->AddToMasterList(owned, true);
        // An EXPECT is used because the ASSERT forms of GoogleTest return without a value and so
        // do not compile in a function that returns one.
        EXPECT_EQ(S_OK, controller->AddToForeground(id, 0xFFFFFFFFu, nullptr, POINTER_ID()));
        return id;
    }
    CUndoRedoManager& Manager() { return lesson.Manager(); }
    CScrivletNotifier& Hub() { return *lesson.document->GetNotifier(); }
    // Counts the bits in the command open for the pointer. Zero means either an empty command or
    // none open at all, so a caller that must tell these apart has to look at the record itself.
    size_t Bits(const POINTER_ID& pointer)
    {
        const boost::shared_ptr<CUndoRedoRecord> record = Manager().GetUndoRedoRecord(pointer);
        return record ? record->GetUndoBitCount() : 0;
    }

    UndoLesson lesson { 2 };
    mosaiq::test::RecordingSVManager sv;
    ANNOTATION_ID box;
    ANNOTATION_ID panel;
    CAtlString guid;
};

// Which open command an event belongs to.
enum class EventTestRecord { Pointer, AllUsers };

// One event with what the tests expect of it. A new event of the manager is covered by several
// tests at once by adding one row, as they all loop over the same table.
struct EventTestRow {
    const char* name;
    EventTestRecord record;
    // Whether a page whose recording was cancelled keeps it out.
    bool guarded;
    // Whether it names a page object or page that must be in the lesson.
    bool needsPage;
    // Fires the event at the given page and pointer. Rows of the all-users kind ignore the
    // pointer, since their events have no argument for it; rows whose event names no page ignore
    // the page in the same way.
    std::function<void(EventTestLesson&, const PAGE_ID&, const POINTER_ID&)> fire;
};

// Every recorded event, fired with values that make a bit.
std::vector<EventTestRow> EventTestRows()
{
    using L = EventTestLesson;
    // The columns after the name are the command, then guarded, then needsPage. PageRenamed with
    // A, false, true therefore lands in the all-users command, is still recorded on a cancelled
    // page, and makes no bit for a page that the lesson lacks.
    const auto P = EventTestRecord::Pointer;
    const auto A = EventTestRecord::AllUsers;
    return {
        { "AnnotationDeleted", P, true, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID& pointer) {
                // The first true asks for the deletion to be recorded. With false in that place no
                // bit is made, as EventsThatRecordNothingDropNothing checks.
                l.Hub().AnnotationDeleted(page, l.box, 0, true, pointer, true);
            } },
        { "AnnotationAdded", P, true, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID& pointer) {
                l.Hub().AnnotationAdded(page, l.box, 0, true, pointer, false);
            } },
        { "AnnotationMoved", P, true, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID& pointer) {
                l.Hub().AnnotationMoved(page, l.box, RectF(10, 10, 50, 50), RectF(20, 20, 50, 50), pointer);
            } },
        { "AnnotationRotated", P, true, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID& pointer) {
                l.Hub().AnnotationRotated(page, l.box, 0.f, 90.f, pointer, nullptr);
            } },
        { "Annotation3DRotate", P, true, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID& pointer) {
                l.Hub().Annotation3DRotate(page, l.box, CAtlStringA("0 0 0"), CAtlStringA("0 90 0"), pointer);
            } },
        { "AnnotationRotationPointMoved", A, true, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID&) {
                l.Hub().AnnotationRotationPointMoved(page, l.box, PointF(1, 1), PointF(2, 2));
            } },
        { "WidgetActionAdded", P, true, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID& pointer) {
                l.Hub().WidgetActionAdded(page, pointer, l.box, CAtlString(L"show"), 1);
            } },
        { "AnnotationsShuffled", P, true, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID& pointer) {
                l.Hub().AnnotationsShuffled(page, EventTestIds { l.box, l.panel },
                    EventTestIds { l.panel, l.box }, EventTestIds(), EventTestIds(), EventTestIds { l.box },
                    pointer);
            } },
        { "AnnotationsErased", A, true, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID&) {
                l.Hub().AnnotationsErased(page, EventTestIds { l.box }, EventTestIds { l.box },
                    EventTestList<tagErasedAnnotationInfo>(), EventTestList<tagErasedAnnotationInfo>());
            } },
        { "PropertyChanged", P, true, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID& pointer) {
                // Both values have to be given, since a null on either side records nothing.
                const CLongProp before(PROPERTYID(1), 0), after(PROPERTYID(1), 255);
                l.Hub().PropertyChanged(page, l.box, &before, &after, pointer);
            } },
        { "AnnotationReplaced", P, true, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID& pointer) {
                l.Hub().AnnotationReplaced(page, l.box, l.panel, ANNOTATION_ID(-1), pointer);
            } },
        { "AttachmentAdded", P, false, false,
            [](L& l, const PAGE_ID&, const POINTER_ID& pointer) {
                l.Hub().AttachmentAdded(tagATTACHMENT_ID(L"attachments/notes.txt"), pointer);
            } },
        { "AttachmentDeleted", P, false, false,
            [](L& l, const PAGE_ID&, const POINTER_ID& pointer) {
                l.Hub().AttachmentDeleted(tagATTACHMENT_ID(L"attachments/notes.txt"), pointer);
            } },
        { "TableCellColorChanged", A, true, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID&) {
                l.Hub().TableCellColorChanged(page, l.box, 0, 0xFFFFFFu, 0xFF0000u);
            } },
        { "TableCellLayoutChanged", P, true, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID& pointer) {
                // The layouts may be null here; the event still makes its bit.
                l.Hub().TableCellLayoutChanged(page, l.box, nullptr, nullptr, pointer);
            } },
        { "TableAnnotationReplaced", P, true, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID& pointer) {
                l.Hub().TableAnnotationReplaced(page, 0, true, ANNOTATION_ID(-1), l.panel, l.box, pointer);
            } },
        { "CurrentPageChanged", A, false, false,
            [](L& l, const PAGE_ID& page, const POINTER_ID&) {
                // One page is fixed and the other is the page under test, so when the test passes
                // a missing page, one of the two is still in the lesson.
                l.Hub().CurrentPageChanged(l.lesson.pages[1], page);
            } },
        { "PageAdded", A, false, false,
            [](L& l, const PAGE_ID& page, const POINTER_ID&) { l.Hub().PageAdded(page, 0); } },
        { "PageDeleted", A, false, false,
            [](L& l, const PAGE_ID& page, const POINTER_ID&) {
                l.Hub().PageDeleted(tagGROUPID(), page, 0);
            } },
        { "PagesReordered", A, false, false,
            [](L& l, const PAGE_ID& page, const POINTER_ID&) {
                l.Hub().PagesReordered(page, tagGROUPID(), 0, tagGROUPID(), 1);
            } },
        { "PageRenamed", A, false, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID&) {
                l.Hub().PageRenamed(page, CAtlString(L"before"), CAtlString(L"after"));
            } },
        { "ScreenShadeChanged", A, true, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID&) {
                l.Hub().ScreenShadeChanged(page, tagRECT { 0, 0, 10, 10 }, 0, tagRECT { 0, 0, 20, 20 }, 1);
            } },
        { "PageBackgroundChanged", A, true, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID&) {
                l.Hub().PageBackgroundChanged(page, 0xFFFFFFu, 0x00FF00u);
            } },
        { "PageRecordingChanged", A, true, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID&) {
                l.Hub().PageRecordingChanged(page, CAtlString(), CAtlString(L"script"));
            } },
        { "PageRdfDeleted", A, false, false,
            [](L& l, const PAGE_ID& page, const POINTER_ID&) { l.Hub().PageRdfDeleted(page); } },
        { "PageRdfAdded", A, false, false,
            [](L& l, const PAGE_ID& page, const POINTER_ID&) { l.Hub().PageRdfAdded(page); } },
        { "AddCurrentVote", A, true, false,
            [](L& l, const PAGE_ID& page, const POINTER_ID&) {
                // A real session manager has to be passed, because a vote event with a null one
                // records nothing. The same holds for FinishVoting below.
                l.Hub().AddCurrentVote(&l.sv, CAtlStringA("vote-1"), page);
            } },
        { "FinishVoting", A, true, false,
            [](L& l, const PAGE_ID& page, const POINTER_ID&) {
                l.Hub().FinishVoting(&l.sv, CAtlStringA("vote-1"), page);
            } },
        { "ClearVoteResults", A, false, false,
            [](L& l, const PAGE_ID&, const POINTER_ID&) {
                l.Hub().ClearVoteResults(CAtlString(L"assessment-1"), CAtlString(L"<submissions/>"));
            } },
        { "SVRdfUpdated", A, false, false,
            [](L& l, const PAGE_ID&, const POINTER_ID&) {
                // The buffer is a named local because text points into it and must stay valid
                // through the call. The subject is the first page's own id, yet the row is not
                // guarded: cancelling that page does not keep this event out.
                const Voxtal::StringBuffer subject(l.guid);
                const char16_t* text = subject;
                l.Hub().SVRdfUpdated(1, text, Voxtal::StringList(), Voxtal::StringList());
            } },
        { "PanelVariableChanged", A, true, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID&) {
                // The object has to be a panel and has to be on the named page. With the plain
                // box, or with the other page, no bit would be made.
                l.Hub().PanelVariableChanged(
                    page, l.panel, CAtlString(L"showanonymous"), CAtlString(L"no"), CAtlString(L"yes"));
            } },
        { "ResponseQuestionPropertyChanged", A, false, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID&) {
                // Null values are enough for a bit here, unlike with PropertyChanged. What counts
                // is that the object is on the named page.
                l.Hub().ResponseQuestionPropertyChanged(page, l.box, nullptr, nullptr);
            } },
        { "BackgroundBrushChanged", P, false, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID& pointer) {
                l.Hub().BackgroundBrushChanged(page, GXBrushConfigure(), GXBrushConfigure(), pointer);
            } },
        { "BackgroundAdded", A, false, true,
            [](L& l, const PAGE_ID& page, const POINTER_ID&) {
                // Null backgrounds on both sides still count as a recorded change.
                l.Hub().BackgroundAdded(page, CComPtr<IAnnotation4Base>(), CComPtr<IAnnotation4Base>());
            } },
        { "ScrivletThemeApplied", A, false, false,
            [](L& l, const PAGE_ID&, const POINTER_ID&) {
                CUndoRedoThemeInfo info;
                l.Hub().ScrivletThemeApplied(info);
            } },
        { "ScrivletThemeDeleted", A, false, false,
            [](L& l, const PAGE_ID&, const POINTER_ID&) {
                CUndoRedoThemeInfo info;
                l.Hub().ScrivletThemeDeleted(info);
            } },
        { "AddPageGroup", A, false, false,
            [](L& l, const PAGE_ID&, const POINTER_ID&) {
                l.Hub().AddPageGroup(tagGROUPID(L"group-1"), 0);
            } },
        { "DeletePageGroup", A, false, false,
            [](L& l, const PAGE_ID&, const POINTER_ID&) {
                l.Hub().DeletePageGroup(tagGROUPID(L"group-1"), 0);
            } },
        { "ReorderPageGroup", A, false, false,
            [](L& l, const PAGE_ID&, const POINTER_ID&) {
                l.Hub().ReorderPageGroup(tagGROUPID(L"group-1"), 0, 1);
            } },
        { "MoveMultiplePages", A, false, false,
            [](L& l, const PAGE_ID& page, const POINTER_ID&) {
                // The record carries nothing but its page, which is enough for the command to take
                // one bit.
                auto record = boost::make_shared<MoveMultiplePageRecord>();
                record->page = page;
                l.Hub().MoveMultiplePages(
                    EventTestList<boost::shared_ptr<MoveMultiplePageRecord>> { record });
            } },
        { "DeleteMultiplePages", A, false, false,
            [](L& l, const PAGE_ID& page, const POINTER_ID&) {
                auto record = boost::make_shared<PageDeleteRecord>();
                record->page = page;
                l.Hub().DeleteMultiplePages(EventTestList<boost::shared_ptr<PageDeleteRecord>> { record });
            } },
        { "GroupRenamed", A, false, false,
            [](L& l, const PAGE_ID&, const POINTER_ID&) {
                l.Hub().GroupRenamed(tagGROUPID(L"group-1"), CAtlString(L"before"), CAtlString(L"after"));
            } },
    };
}

// A command open for a pen records only what that pen does; the all-users
// command records what belongs to no pen. A cancelled page keeps its
// guarded events out but not the others.
TEST(UndoEventRecordingTest, EachEventLandsInTheCommandOfItsPointer)
{
    // A new lesson for each row keeps open commands and the cancelled page of one event from
    // affecting the next.
    for (const EventTestRow& row : EventTestRows()) {
        SCOPED_TRACE(row.name);
        EventTestLesson l;
        const PAGE_ID page = l.lesson.pages[0];
        const bool byPointer = row.record == EventTestRecord::Pointer;
        CUndoRedoManager& manager = l.Manager();

        // Outside any command nothing is recorded.
        row.fire(l, page, kEventTestPen);
        EXPECT_FALSE(manager.CanUndo());

        // A successful start is expected to return 5 throughout these tests, also while another
        // pointer's command is open. Where a command is finished, that value is handed back to
        // FinishCommand.
        ASSERT_EQ(5, manager.StartCommand(UNDOREDO_MOVE, kEventTestPen, 0, CAtlString()));
        // The other pen goes first, while the count is still zero. An all-users event records
        // nothing in this step or the next, as no all-users command is open yet and the pen's
        // command must not take it instead.
        row.fire(l, page, kEventTestOtherPen);
        EXPECT_EQ(0u, l.Bits(kEventTestPen)) << "another pen's event";
        row.fire(l, page, kEventTestPen);
        EXPECT_EQ(byPointer ? 1u : 0u, l.Bits(kEventTestPen)) << "the pen's own event";

        // Both commands are now open together. A pen event raises the pen's count from 1 to 2 and
        // leaves the all-users count at 0; an all-users event leaves the pen at 0 and makes the
        // other count 1.
        ASSERT_EQ(5, manager.StartCommand(UNDOREDO_MOVE, kEventTestAllUsers, 0, CAtlString()));
        row.fire(l, page, kEventTestPen);
        EXPECT_EQ(byPointer ? 2u : 0u, l.Bits(kEventTestPen));
        EXPECT_EQ(byPointer ? 0u : 1u, l.Bits(kEventTestAllUsers)) << "with a command for all users";

        // Cancelling the page's recording stops later guarded events but keeps the bits already
        // made. A guarded pen event therefore stays at 2 and a guarded all-users event at 1, while
        // unguarded ones go on to 3 and 2.
        manager.CancelPageUndoRedoOperation(page);
        row.fire(l, page, byPointer ? kEventTestPen : kEventTestAllUsers);
        const size_t after = l.Bits(byPointer ? kEventTestPen : kEventTestAllUsers);
        EXPECT_EQ(row.guarded ? (byPointer ? 2u : 1u) : (byPointer ? 3u : 2u), after)
            << "on a cancelled page";
    }
}

// Events naming a page the lesson does not have make no bit that needs
// the page; what they do record replays without harm.
TEST(UndoEventRecordingTest, PagesOutsideTheLessonRecordNothingThatNeedsThem)
{
    // An id that neither of the lesson's two pages has.
    const PAGE_ID missing(L"missing.svg");
    for (const EventTestRow& row : EventTestRows()) {
        SCOPED_TRACE(row.name);
        EventTestLesson l;
        CUndoRedoManager& manager = l.Manager();
        // The command is opened for the pointer the event belongs to, so a count of zero can only
        // come from the missing page and not from a command that does not match.
        const POINTER_ID pointer
            = row.record == EventTestRecord::Pointer ? kEventTestPen : kEventTestAllUsers;
        const int status = manager.StartCommand(UNDOREDO_MOVE, pointer, 0, CAtlString());
        ASSERT_EQ(5, status);
        row.fire(l, missing, pointer);
        const size_t bits = l.Bits(pointer);
        // Only rows that need the page have a fixed result. The others may record or not, and the
        // checks below hold in both cases.
        if (row.needsPage) {
            EXPECT_EQ(0u, bits);
        }
        // A command that finishes without bits leaves nothing to undo, so CanUndo has to agree
        // with the count taken before finishing.
        manager.FinishCommand(status, pointer);
        EXPECT_EQ(bits > 0, manager.CanUndo());
        // Both calls are made even when the stacks are empty, where they must do nothing. The page
        // count then shows that replaying a page event for an unknown page neither added nor
        // removed a page.
        manager.Undo();
        manager.Redo();
        EXPECT_EQ(2u, l.lesson.document->GetPageListModel()->GetNumberOfPages());
    }
}

// The manager joins each of its events once, and no other event.
TEST(UndoEventRecordingTest, AManagerJoinsEachRecordedEventOnce)
{
    EventTestLesson l;
    CScrivletNotifier& hub = l.Hub();
    // Every event has its own type, so each is wrapped in a function that reads its connection
    // number. The field joins says by how much one new manager must raise that number.
    struct Member {
        const char* name;
        std::function<int()> last;
        int joins;
    };
    // The rows with 0 are events the manager must leave alone. The list is a selection:
    // AnnotationMoved, for example, is not in it and is covered by the tests that count bits.
    std::vector<Member> members = {
        { "AnnotationDeleted", [&] { return hub.AnnotationDeleted.getLastConnection(); }, 1 },
        { "AnnotationAdded", [&] { return hub.AnnotationAdded.getLastConnection(); }, 1 },
        { "AnnotationAdding", [&] { return hub.AnnotationAdding.getLastConnection(); }, 0 },
        { "PropertyChanged", [&] { return hub.PropertyChanged.getLastConnection(); }, 1 },
        { "AttachmentDeleted", [&] { return hub.AttachmentDeleted.getLastConnection(); }, 1 },
        { "CurrentPageChanging", [&] { return hub.CurrentPageChanging.getLastConnection(); }, 0 },
        { "CurrentPageChanged", [&] { return hub.CurrentPageChanged.getLastConnection(); }, 1 },
        { "PageCleared", [&] { return hub.PageCleared.getLastConnection(); }, 0 },
        { "PageRdfDeleted", [&] { return hub.PageRdfDeleted.getLastConnection(); }, 1 },
        { "PageRdfAdded", [&] { return hub.PageRdfAdded.getLastConnection(); }, 1 },
        { "SelectionChanged", [&] { return hub.SelectionChanged.getLastConnection(); }, 0 },
        { "ResponseUndoRedoApplied", [&] { return hub.ResponseUndoRedoApplied.getLastConnection(); }, 0 },
        { "AddCurrentVote", [&] { return hub.AddCurrentVote.getLastConnection(); }, 1 },
        { "SVRdfUpdated", [&] { return hub.SVRdfUpdated.getLastConnection(); }, 1 },
        { "PanelVariableChanged", [&] { return hub.PanelVariableChanged.getLastConnection(); }, 1 },
        { "BackgroundAdded", [&] { return hub.BackgroundAdded.getLastConnection(); }, 1 },
        { "ScrivletThemeDeleted", [&] { return hub.ScrivletThemeDeleted.getLastConnection(); }, 1 },
        { "CommandStarted", [&] { return hub.CommandStarted.getLastConnection(); }, 0 },
        { "SecondAnnotationPtrNotification",
            [&] { return hub.SecondAnnotationPtrNotification.getLastConnection(); }, 0 },
        { "GroupRenamed", [&] { return hub.GroupRenamed.getLastConnection(); }, 1 },
        { "AnnotationSnapped", [&] { return hub.AnnotationSnapped.getLastConnection(); }, 0 },
    };
    // The numbers are read before the second manager exists, so connections made earlier by the
    // document's own manager cancel out. If an event stood at 3 and joins is 1, 4 is expected; a
    // double join would give 5 and a forgotten one 3.
    std::vector<int> before;
    for (const Member& member : members)
        before.push_back(member.last());
    CUndoRedoManager second(l.lesson.document.get());
    for (size_t i = 0; i < members.size(); ++i)
        EXPECT_EQ(before[i] + members[i].joins, members[i].last()) << members[i].name;
}

// A manager that is gone is reached by no event; the document's own
// manager keeps recording.
TEST(UndoEventRecordingTest, NoHandlerOfADestroyedManagerIsReached)
{
    EventTestLesson l;
    // Held by pointer so that it can be destroyed in the middle of the test while the document and
    // its own manager live on.
    auto second = std::make_unique<CUndoRedoManager>(l.lesson.document.get());
    ASSERT_EQ(5, second->StartCommand(UNDOREDO_MOVE, kEventTestPen, 0, CAtlString()));
    ASSERT_EQ(5, second->StartCommand(UNDOREDO_MOVE, kEventTestAllUsers, 0, CAtlString()));
    // These shared references keep the two records alive after their manager is gone, which is
    // what makes it possible to see whether a late event still reaches them.
    const boost::shared_ptr<CUndoRedoRecord> pen = second->GetUndoRedoRecord(kEventTestPen);
    const boost::shared_ptr<CUndoRedoRecord> allUsers = second->GetUndoRedoRecord(kEventTestAllUsers);
    // The rows are kept so that the same events are fired before and after the manager is
    // destroyed.
    const std::vector<EventTestRow> rows = EventTestRows();
    for (const EventTestRow& row : rows)
        row.fire(l, l.lesson.pages[0], kEventTestPen);
    // Each row must make exactly one bit, in one record or the other, so the two counts add up to
    // the number of rows. The document's own manager hears these events too but has no command
    // open.
    EXPECT_EQ(rows.size(), pen->GetUndoBitCount() + allUsers->GetUndoBitCount());

    second.reset();
    // Taken after the destruction, so the comparison below measures the later events and nothing
    // that the destructor may do to the records.
    const size_t penBits = pen->GetUndoBitCount(), allUsersBits = allUsers->GetUndoBitCount();
    // The document's manager opens a command for all users but none for the pen. Of the events
    // fired again it can record just the all-users ones, so its count has to match what the
    // destroyed manager had collected for them.
    ASSERT_EQ(5, l.Manager().StartCommand(UNDOREDO_MOVE, kEventTestAllUsers, 0, CAtlString()));
    for (const EventTestRow& row : rows)
        row.fire(l, l.lesson.pages[0], kEventTestPen);
    EXPECT_EQ(penBits, pen->GetUndoBitCount());
    EXPECT_EQ(allUsersBits, allUsers->GetUndoBitCount());
    EXPECT_EQ(allUsersBits, l.Bits(kEventTestAllUsers));
}

// Reads the position from the first page's model. The result of the lookup is used unchecked, so
// the id must belong to an object of that page.
RectF EventTestPosition(EventTestLesson& l, ANNOTATION_ID id)
{
    RectF position;
    l.lesson.Model(0)->FindInMasterList(id)->get_RawPosition(&position);
    return position;
}

// Two lessons open at once: each manager hears only its own lesson.
TEST(UndoEventRecordingTest, TwoLessonsRecordOnlyTheirOwnChanges)
{
    EventTestLesson first, second;
    ASSERT_EQ(5, first.Manager().StartCommand(UNDOREDO_MOVE, kEventTestAllUsers, 0, CAtlString()));
    ASSERT_EQ(5, second.Manager().StartCommand(UNDOREDO_MOVE, kEventTestAllUsers, 0, CAtlString()));
    // A real move through the controller, unlike the renames below, which are only reported on the
    // hub.
    ASSERT_EQ(S_OK,
        second.lesson.Controller(0)->PutPosition(second.box, RectF(100, 100, 50, 50), kEventTestAllUsers));
    // The renames follow on from each other but are not merged, so they make two bits. With
    // different counts in the two lessons a crossed event shows: if each manager heard both, each
    // would have 3 instead of 2 and 1.
    first.Hub().PageRenamed(first.lesson.pages[0], CAtlString(L"a"), CAtlString(L"b"));
    first.Hub().PageRenamed(first.lesson.pages[0], CAtlString(L"b"), CAtlString(L"c"));
    EXPECT_EQ(2u, first.Bits(kEventTestAllUsers));
    EXPECT_EQ(1u, second.Bits(kEventTestAllUsers));
}

// The changes that replaying fires while a command is open: a rolled-back
// command's own undo, or an undo made inside another command.
TEST(UndoEventRecordingTest, ReplaysInsideOpenCommandsStayConsistent)
{
    EventTestLesson l;
    CUndoRedoManager& manager = l.Manager();
    const boost::shared_ptr<IScrivPageController> controller = l.lesson.Controller(0);
    // Taken before the first move, as the position that each rollback and undo has to restore.
    const RectF start = EventTestPosition(l, l.box);
    // Same size in another place, with a different X. The checks compare X alone: 10, where Place
    // put the box, against 200.
    const RectF moved(200, 150, start.Width, start.Height);

    // Rolled back by a listener of its finishing.
    const int listener = l.Hub().CommandFinishing.addEventListener(
        [&] { manager.CancelCommand(CMD_CANCEL_REASON(1)); }, ListenerPriority::PRIORITY_DEFAULT);
    int status = manager.StartCommand(UNDOREDO_MOVE, kEventTestAllUsers, 0, CAtlString());
    ASSERT_EQ(S_OK, controller->PutPosition(l.box, moved, kEventTestAllUsers));
    manager.FinishCommand(status, kEventTestAllUsers);
    l.Hub().CommandFinishing.removeEventListener(listener);
    // The box is back, both stacks are empty and no record is left open. So the move that the
    // rollback itself made was not kept as a change of its own.
    EXPECT_EQ(start.X, EventTestPosition(l, l.box).X);
    EXPECT_FALSE(manager.CanUndo());
    EXPECT_FALSE(manager.CanRedo());
    EXPECT_FALSE(manager.GetUndoRedoRecord(kEventTestAllUsers));

    // An undo inside another command becomes part of that command.
    status = manager.StartCommand(UNDOREDO_MOVE, kEventTestAllUsers, 0, CAtlString());
    ASSERT_EQ(S_OK, controller->PutPosition(l.box, moved, kEventTestAllUsers));
    manager.FinishCommand(status, kEventTestAllUsers);
    // The outer command is opened before the undo. Undoing the finished command moves the box from
    // 200 back to 10, and that move is reported like any other, so it becomes the one bit of the
    // outer command.
    status = manager.StartCommand(UNDOREDO_MOVE, kEventTestAllUsers, 0, CAtlString());
    manager.Undo();
    EXPECT_EQ(start.X, EventTestPosition(l, l.box).X);
    EXPECT_EQ(1u, l.Bits(kEventTestAllUsers));
    manager.FinishCommand(status, kEventTestAllUsers);
    // Undoing the outer command reverses the undo it contains, which brings the box to 200 again.
    manager.Undo();
    EXPECT_EQ(moved.X, EventTestPosition(l, l.box).X);
}

// A lesson with finished commands on the redo stack, each a change of the
// given objects under a name, for the pruning of the handlers.
class UndoEventPruningTest : public ::testing::Test {
protected:
    // One command for the redo stack. Its name serves as the label that the tests compare, so the
    // names within a list should differ.
    struct Past {
        const char* name;
        tagUNDOREDOTYPE type;
        // What the made bit claims to touch. The objects need not exist in the lesson; the table
        // test uses made-up ids.
        std::vector<ANNOTATION_ID> ids;
        // Passed to StartCommand. The table test uses 1 to make a command of the table class.
        unsigned flags = 0;
        // A change of pages or groups instead of the objects.
        std::function<boost::shared_ptr<CUndoBit>()> bit = nullptr;
    };

    // Finishes the commands in order, then undoes them all.
    void PutOnRedo(const std::vector<Past>& past)
    {
        // Undoing runs backwards, so the first command given ends on top of the redo stack. For
        // commands a and b, b is undone first and a second, and the next redo is a. The undo stack
        // has to be empty on entry, because the loop at the end undoes whatever else is there too.
        CUndoRedoManager& manager = l.Manager();
        for (const Past& command : past) {
            const int status
                = manager.StartCommand(command.type, kEventTestAllUsers, command.flags, CAtlString());
            // A failed ASSERT leaves this helper but not the test that called it, which would go
            // on with a shorter redo stack.
            ASSERT_EQ(5, status);
            CAtlArray<ANNOTATION_ID> ids;
            for (ANNOTATION_ID id : command.ids)
                ids.Add(id);
            // The bit goes straight into the record without an event, so building the stack cannot
            // trigger the pruning under test. A factory in the entry takes the place of the
            // default bit, which is tied to the first page's controller.
            manager.GetUndoRedoRecord(kEventTestAllUsers)
                ->AddUndoBit(command.bit
                        ? command.bit()
                        : boost::make_shared<undotest::TestBit>(l.lesson.log, command.name,
                            l.lesson.Controller(0), ids, nullptr, CAtlString(), CAtlString()));
            // The custom name is the string RedoNames reads back. It has to be set while the
            // command is open.
            manager.RenameCommand(
                CAtlString(QString::fromUtf8(command.name).toStdWString().c_str()), kEventTestAllUsers);
            manager.FinishCommand(status, kEventTestAllUsers);
        }
        while (manager.CanUndo())
            manager.Undo();
    }
    // The names on the redo stack, top first (the order PutOnRedo was
    // given); the stack is left as found.
    std::vector<std::string> RedoNames()
    {
        // Replays the whole stack to read it. Each name is taken before its redo, because the redo
        // moves that command to the undo stack. As many undos follow as names were read, so older
        // entries of the undo stack stay where they are.
        CUndoRedoManager& manager = l.Manager();
        std::vector<std::string> names;
        while (manager.CanRedo()) {
            names.push_back(Text(manager.GetCustomRedoString()));
            manager.Redo(false);
        }
        for (size_t i = 0; i < names.size(); ++i)
            manager.Undo();
        return names;
    }
    // The object's property changed inside a command of its own.
    void ChangeProperty(
        ANNOTATION_ID id, int code, int64_t value, const POINTER_ID& pointer = kEventTestAllUsers)
    {
        // Just reports a change from 0 to the value; the object itself is not written. The caller
        // opens the command, and without one for this pointer the event records nothing.
        const CLongProp before(PROPERTYID(code), 0), after(PROPERTYID(code), value);
        l.Hub().PropertyChanged(l.lesson.pages[0], id, &before, &after, pointer);
    }

    // GoogleTest builds a new fixture for each test, so every test starts with its own lesson and
    // empty history.
    EventTestLesson l;
};

// Deleting an object drops the redo records touching it; a yes/no choice
// takes its sibling along, a group its direct members.
TEST_F(UndoEventPruningTest, DeletionDropsTheRedoRecordsOfWhatGoesWithTheObject)
{
    RegisterTextTableQuestionAnnotations();
    // Makes one answer of a yes/no question. The label in property 76 tells the two apart, 1 for
    // yes and 2 for no. The object is returned detached because Place takes over the reference.
    const auto choice = [](int label) {
        CComPtr<IAnnotation4Base> made = CreateAnnotationObject(ANNOTATION_QUESTIONCHOICE, nullptr);
        const std::string record = "<choicetext label='" + std::to_string(label) + "'/>";
        made->PutProperty(CStringAProp(PROPERTYID(76), CAtlStringA(record.c_str())));
        return made.Detach();
    };
    // The question has to be on the page with its choices for them to count as siblings. Its id is
    // dropped since no row deletes the question itself.
    l.Place(0,
        CQuestionUtilities::CreateQuestionAnnotation(
            L"1.", 60, L"Is it?", 600, "choice", "yes/no", "1", "1", "", "", L"", nullptr, nullptr)
            .Detach());
    const ANNOTATION_ID yes = l.Place(0, choice(1)), no = l.Place(0, choice(2));

    // The members go into the group before the group is placed. They are not placed themselves, so
    // deleting the group has to find them through its list.
    CComPtr<IAnnotation4Base> first, second, group;
    first.Attach(new TestBox());
    second.Attach(new TestBox());
    group = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
    CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(group);
    list->InsertAnnotation2(first, -1);
    list->InsertAnnotation2(second, -1);
    // Detach gives the group's reference to Place and leaves the local pointer null, so from here
    // on the group is known by its id.
    const ANNOTATION_ID groupId = l.Place(0, group.Detach());
    const ANNOTATION_ID firstId = GetAnnotationIDForAnn(first), secondId = GetAnnotationIDForAnn(second);

    struct Row {
        const char* name;
        ANNOTATION_ID deleted;
        std::vector<std::string> left;
    };
    // The expected names are in redo order, top first. Deleting yes takes yes and no and leaves
    // four; deleting the group takes the group and both members and leaves three; deleting the box
    // takes just its own record.
    const Row rows[] = {
        { "yes of a yes/no question", yes, { "second member", "first member", "group", "box" } },
        { "a group", groupId, { "yes", "no", "box" } },
        { "the box alone", l.box, { "yes", "no", "second member", "first member", "group" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PutOnRedo({ { "yes", UNDOREDO_MOVE, { yes } }, { "no", UNDOREDO_MOVE, { no } },
            { "second member", UNDOREDO_MOVE, { secondId } }, { "first member", UNDOREDO_MOVE, { firstId } },
            { "group", UNDOREDO_MOVE, { groupId } }, { "box", UNDOREDO_MOVE, { l.box } } });
        // Opening a command leaves the redo stack alone, so whatever is missing afterwards was
        // dropped by the event.
        ASSERT_EQ(5, l.Manager().StartCommand(UNDOREDO_DELETE, kEventTestPen, 0, CAtlString()));
        l.Hub().AnnotationDeleted(l.lesson.pages[0], row.deleted, 0, true, kEventTestPen, true);
        EXPECT_EQ(row.left, RedoNames());
        // One bit, even where the deletion dropped records of several objects. The replays made by
        // RedoNames while the command is open add none.
        EXPECT_EQ(1u, l.Bits(kEventTestPen));
        // The open command and the surviving redo records both have to go, or the next row would
        // start with leftovers that PutOnRedo and the expected names do not allow for.
        l.Manager().CancelCommand(kEventTestPen);
        l.Manager().EmptyUndoRedoHistory(0);
    }
}

// Each pruning event drops the redo records of what it changes: objects,
// an object and its group, pages by GUID (with the objects on them), or a
// group of pages.
TEST_F(UndoEventPruningTest, EachEventDropsTheRedoRecordsItConcerns)
{
    CScrivletDocument* document = l.lesson.document.get();
    const tagGROUPID group = document->GetGroupListController()->AddGroup(CAtlString(L"empty"), 0);
    // An object on the second page, so that the page events can be seen to take the objects on
    // their page and to leave those of the other.
    const ANNOTATION_ID onSecond = l.Place(1);
    const PAGE_ID first = l.lesson.pages[0], second = l.lesson.pages[1];
    // The order here is the order of the expected names below. The last four entries bring their
    // own bit, because the default one can only describe objects of the first page.
    const std::vector<Past> past = {
        { "box", UNDOREDO_MOVE, { l.box } },
        { "panel", UNDOREDO_MOVE, { l.panel } },
        { "on second", UNDOREDO_MOVE, {}, 0,
            [&] {
                return boost::make_shared<undotest::TestBit>(l.lesson.log, "on second",
                    l.lesson.Controller(1), EventTestIds { onSecond }, nullptr, CAtlString(), CAtlString());
            } },
        { "first page", UNDOREDO_RENAMEPAGE, {}, 0,
            [&] { return boost::make_shared<undotest::TestPageBit>(document, first); } },
        { "second page", UNDOREDO_RENAMEPAGE, {}, 0,
            [&] { return boost::make_shared<undotest::TestPageBit>(document, second); } },
        { "group", UNDOREDO_RENAMEPAGE, {}, 0,
            [&] {
                return boost::make_shared<undotest::TestPageBit>(document->GetGroupListController(), group);
            } },
    };
    // Two properties with opposite results: changing property 6 drops the object's redo records,
    // changing property 1 keeps them, although both are recorded.
    const CLongProp before(PROPERTYID(6), 0), after(PROPERTYID(6), 1);
    const CLongProp colourBefore(PROPERTYID(1), 0), colourAfter(PROPERTYID(1), 1);
    const auto allUsers = kEventTestAllUsers;
    struct Row {
        const char* name;
        std::function<void()> fire;
        std::vector<std::string> left;
    };
    // Each list is the full stack less what the event concerns. Deleting the first page, for
    // example, drops its own record and those of the box and the panel on it, and leaves "on
    // second", "second page" and "group".
    const Row rows[] = {
        { "move", [&] { l.Hub().AnnotationMoved(first, l.box, RectF(), RectF(0, 0, 1, 1), allUsers); },
            { "panel", "on second", "first page", "second page", "group" } },
        { "rotation", [&] { l.Hub().AnnotationRotated(first, l.box, 0.f, 1.f, allUsers, nullptr); },
            { "panel", "on second", "first page", "second page", "group" } },
        { "geometry property", [&] { l.Hub().PropertyChanged(first, l.box, &before, &after, allUsers); },
            { "panel", "on second", "first page", "second page", "group" } },
        { "colour property",
            [&] { l.Hub().PropertyChanged(first, l.box, &colourBefore, &colourAfter, allUsers); },
            { "box", "panel", "on second", "first page", "second page", "group" } },
        { "reorder",
            [&] {
                // Both objects are named in the old and new order, so the records of both go, even
                // though no object was itself changed.
                l.Hub().AnnotationsShuffled(first, EventTestIds { l.box, l.panel },
                    EventTestIds { l.panel, l.box }, EventTestIds(), EventTestIds(), EventTestIds(),
                    allUsers);
            },
            { "on second", "first page", "second page", "group" } },
        { "erasing",
            [&] {
                l.Hub().AnnotationsErased(first, EventTestIds { l.panel }, EventTestIds(),
                    EventTestList<tagErasedAnnotationInfo>(), EventTestList<tagErasedAnnotationInfo>());
            },
            { "box", "on second", "first page", "second page", "group" } },
        { "replacement",
            [&] { l.Hub().AnnotationReplaced(first, l.box, l.panel, ANNOTATION_ID(-1), allUsers); },
            { "panel", "on second", "first page", "second page", "group" } },
        { "page deleted", [&] { l.Hub().PageDeleted(tagGROUPID(), first, 0); },
            { "on second", "second page", "group" } },
        { "page statements deleted", [&] { l.Hub().PageRdfDeleted(second); },
            { "box", "panel", "first page", "group" } },
        { "several pages deleted",
            [&] {
                // The page to delete stands between an unknown page and a null record. Both must
                // be passed over without hiding the valid one: the second page and the object on
                // it lose their records, and the command still gets one bit.
                auto record = boost::make_shared<PageDeleteRecord>();
                record->page = second;
                auto unknown = boost::make_shared<PageDeleteRecord>();
                unknown->page = PAGE_ID(L"missing.svg");
                l.Hub().DeleteMultiplePages(
                    EventTestList<boost::shared_ptr<PageDeleteRecord>> { unknown, record, nullptr });
            },
            { "box", "panel", "first page", "group" } },
        { "group deleted", [&] { l.Hub().DeletePageGroup(group, 0); },
            { "box", "panel", "on second", "first page", "second page" } },
        { "object added", [&] { l.Hub().AnnotationAdded(first, l.box, 0, true, allUsers, false); },
            { "box", "panel", "on second", "first page", "second page", "group" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The stack is built again for each row, since the row before has pruned and then emptied
        // it.
        PutOnRedo(past);
        ASSERT_EQ(5, l.Manager().StartCommand(UNDOREDO_MOVE, kEventTestAllUsers, 0, CAtlString()));
        row.fire();
        EXPECT_EQ(1u, l.Bits(kEventTestAllUsers));
        EXPECT_EQ(row.left, RedoNames());
        l.Manager().CancelCommand(kEventTestAllUsers);
        l.Manager().EmptyUndoRedoHistory(0);
    }
}

// Lock flags: 2 locks the object fully and drops every redo record that
// touches it; otherwise moves survive, and rotations unless bit 8 is set.
TEST_F(UndoEventPruningTest, LockFlagsKeepTheMovesAndRotationsTheyAllow)
{
    // A second object whose record has to survive every row, the full lock included, which shows
    // that the pruning is limited to the locked object.
    const ANNOTATION_ID other = l.Place(0);
    struct Row {
        int64_t flags;
        std::vector<std::string> left;
    };
    // With 1 the colour change goes and the move, drag and rotation stay. With 9, which is 8 + 1,
    // the rotation goes as well. With 2 nothing of the locked object is left.
    const Row rows[] = {
        { 2, { "other" } },
        { 1, { "other", "move", "drag", "rotate" } },
        { 9, { "other", "move", "drag" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        PutOnRedo({ { "other", UNDOREDO_COLOR, { other } }, { "move", UNDOREDO_MOVE, { l.box } },
            { "drag", UNDOREDO_DRAGANDDROP, { l.box } }, { "color", UNDOREDO_COLOR, { l.box } },
            { "rotate", UNDOREDO_ROTATE, { l.box } } });
        ASSERT_EQ(5, l.Manager().StartCommand(UNDOREDO_LOCKINPLACE, kEventTestAllUsers, 0, CAtlString()));
        // Property 5 carries the lock flags. The value before is 0, so each row is a change from
        // unlocked.
        ChangeProperty(l.box, 5, row.flags);
        EXPECT_EQ(row.left, RedoNames());
        EXPECT_EQ(1u, l.Bits(kEventTestAllUsers));
        l.Manager().CancelCommand(kEventTestAllUsers);
        l.Manager().EmptyUndoRedoHistory(0);
    }
}

// A property of a table turns the command into a table command and drops
// the table commands waiting on the redo stack; a cell colour only marks
// the command.
TEST_F(UndoEventPruningTest, TableChangesMakeTableCommands)
{
    RegisterTextTableQuestionAnnotations();
    // A real table is needed, because the property change in the first row is handled by the kind
    // of object it names; the plain box at the end gives the contrast.
    const ANNOTATION_ID table = l.Place(0, CoAnnotationTable::CreateSizedInstance(nullptr, 2, 2).Detach());
    const PAGE_ID page = l.lesson.pages[0];
    struct Row {
        const char* name;
        std::function<void()> fire;
        std::vector<std::string> left;
    };
    const Row rows[] = {
        { "table property", [&] { ChangeProperty(table, 1, 255); }, { "plain" } },
        { "cell colour", [&] { l.Hub().TableCellColorChanged(page, table, 0, 0, 0xFFu); },
            { "table", "plain" } },
        { "cell layout",
            [&] { l.Hub().TableCellLayoutChanged(page, table, nullptr, nullptr, kEventTestAllUsers); },
            { "plain" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The two commands touch made-up objects and differ in the flag 1 of the first. What is
        // dropped is therefore decided by the class of the command and not by the table that was
        // changed.
        PutOnRedo({ { "table", UNDOREDO_COLOR, { ANNOTATION_ID(4000) }, 1 },
            { "plain", UNDOREDO_COLOR, { ANNOTATION_ID(4001) } } });
        // Opened with flags 0, so the class of 1 found below was set by the event. All three
        // events set it, but the cell colour leaves the waiting table command on the redo stack.
        ASSERT_EQ(5, l.Manager().StartCommand(UNDOREDO_COLOR, kEventTestAllUsers, 0, CAtlString()));
        row.fire();
        EXPECT_EQ(1, l.Manager().GetUndoRedoRecord(kEventTestAllUsers)->GetRedoClass());
        EXPECT_EQ(row.left, RedoNames());
        l.Manager().CancelCommand(kEventTestAllUsers);
        l.Manager().EmptyUndoRedoHistory(0);
    }
    // A plain object's property leaves the command as it was.
    PutOnRedo({ { "table", UNDOREDO_COLOR, { ANNOTATION_ID(4000) }, 1 } });
    // The counterpart to the rows above: the same property on the box keeps the class at 0, and
    // the table command stays on the redo stack.
    ASSERT_EQ(5, l.Manager().StartCommand(UNDOREDO_COLOR, kEventTestAllUsers, 0, CAtlString()));
    ChangeProperty(l.box, 1, 255);
    EXPECT_EQ(0, l.Manager().GetUndoRedoRecord(kEventTestAllUsers)->GetRedoClass());
    EXPECT_EQ(std::vector<std::string> { "table" }, RedoNames());
}

// Without an open command, or with a change that lacks a value, nothing
// is recorded and nothing is dropped.
TEST_F(UndoEventPruningTest, EventsThatRecordNothingDropNothing)
{
    const PAGE_ID page = l.lesson.pages[0];
    // The value 2 is the full lock, which would drop the box's record if the event were recorded,
    // so its survival shows that the missing value was noticed first.
    const CLongProp lock(PROPERTYID(5), 2);
    struct Row {
        const char* name;
        // Whether a command is open when the event fires. The closed rows lack a command; the open
        // ones have it and fail for want of something in the event itself.
        bool open;
        std::function<void()> fire;
    };
    const Row rows[] = {
        { "deletion, no command", false,
            [&] { l.Hub().AnnotationDeleted(page, l.box, 0, true, kEventTestAllUsers, true); } },
        { "lock, no command", false, [&] { ChangeProperty(l.box, 5, 2); } },
        { "page deletion, no command", false, [&] { l.Hub().PageDeleted(tagGROUPID(), page, 0); } },
        { "reorder, no command", false,
            [&] {
                l.Hub().AnnotationsShuffled(page, EventTestIds { l.box }, EventTestIds { l.box },
                    EventTestIds(), EventTestIds(), EventTestIds(), kEventTestAllUsers);
            } },
        { "deletion of a member, record false", true,
            [&] { l.Hub().AnnotationDeleted(page, l.box, 0, false, kEventTestAllUsers, true); } },
        { "lock without the value before", true,
            [&] { l.Hub().PropertyChanged(page, l.box, nullptr, &lock, kEventTestAllUsers); } },
        { "lock without the value after", true,
            [&] { l.Hub().PropertyChanged(page, l.box, &lock, nullptr, kEventTestAllUsers); } },
        { "vote without a session manager", true,
            [&] { l.Hub().AddCurrentVote(nullptr, CAtlStringA("vote-1"), page); } },
        { "finished vote without a session manager", true,
            [&] { l.Hub().FinishVoting(nullptr, CAtlStringA("vote-1"), page); } },
        { "panel variable of an object that is no panel", true,
            [&] {
                // The box is on the page but has no panel interface, so there is nothing a replay
                // could write the variable to.
                l.Hub().PanelVariableChanged(
                    page, l.box, CAtlString(L"a"), CAtlString(L"b"), CAtlString(L"c"));
            } },
        { "panel variable of an object of another page", true,
            [&] {
                // The object is a panel, but the page named is not the one it lies on.
                l.Hub().PanelVariableChanged(
                    l.lesson.pages[1], l.panel, CAtlString(L"a"), CAtlString(L"b"), CAtlString(L"c"));
            } },
        { "question of another page", true,
            [&] { l.Hub().ResponseQuestionPropertyChanged(l.lesson.pages[1], l.box, nullptr, nullptr); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PutOnRedo({ { "box", UNDOREDO_MOVE, { l.box } } });
        if (row.open) {
            ASSERT_EQ(5, l.Manager().StartCommand(UNDOREDO_DELETE, kEventTestAllUsers, 0, CAtlString()));
        }
        row.fire();
        // For the closed rows this holds because no record exists; for the open ones the record is
        // there and empty.
        EXPECT_EQ(0u, l.Bits(kEventTestAllUsers));
        EXPECT_EQ(std::vector<std::string> { "box" }, RedoNames());
        if (row.open)
            l.Manager().CancelCommand(kEventTestAllUsers);
        l.Manager().EmptyUndoRedoHistory(0);
    }
}

// A panel's variable rewritten inside a command goes back with undo and
// comes again with redo.
TEST_F(UndoEventPruningTest, PanelVariableChangesReplay)
{
    // The object is fetched from the page and cast to the test's own class to reach its variables.
    // The inner cast turns the smart pointer into the plain pointer that dynamic_cast needs.
    CComPtr<IAnnotation4Base> object = l.lesson.Model(0)->FindInMasterList(l.panel);
    auto* panel = dynamic_cast<EventTestPanelBox*>(static_cast<IAnnotation4Base*>(object));
    ASSERT_TRUE(panel);
    CUndoRedoManager& manager = l.Manager();
    const int status = manager.StartCommand(UNDOREDO_PROPERTYCHANGES, kEventTestAllUsers, 0, CAtlString());
    ASSERT_EQ(5, status);
    // Setting the value and reporting it are separate steps, as the event does not write to the
    // panel. The "no" that undo puts back comes from the event's value before; the panel itself
    // had not held it.
    panel->SetPanelVariable(CAtlString(L"showanonymous"), CAtlString(L"yes"));
    l.Hub().PanelVariableChanged(
        l.lesson.pages[0], l.panel, CAtlString(L"showanonymous"), CAtlString(L"no"), CAtlString(L"yes"));
    manager.FinishCommand(status, kEventTestAllUsers);
    manager.Undo();
    EXPECT_EQ("no", panel->variables["showanonymous"]);
    manager.Redo();
    EXPECT_EQ("yes", panel->variables["showanonymous"]);
}

// A group put on the page in one command is one change: its members,
// reported after it, add nothing, and undo and redo take the whole group.
TEST_F(UndoEventPruningTest, AGroupAddedInOneCommandIsOneChange)
{
    // A group with two members, built before the command opens, so the command sees only its
    // arrival on the page.
    CComPtr<IAnnotation4Base> first, second, group;
    first.Attach(new TestBox());
    second.Attach(new TestBox());
    group = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
    CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(group);
    list->InsertAnnotation2(first, -1);
    list->InsertAnnotation2(second, -1);
    const boost::shared_ptr<IScrivPageController> controller = l.lesson.Controller(0);
    CUndoRedoManager& manager = l.Manager();
    const int status = manager.StartCommand(UNDOREDO_PASTE, kEventTestAllUsers, 0, CAtlString());
    ASSERT_EQ(5, status);
    // The test keeps its own reference to the group here, where Place would have given it away.
    // Adding for all users sends the event into the open command.
    const ANNOTATION_ID id = controller->AddToMasterList(group, true);
    ASSERT_EQ(S_OK, controller->AddToForeground(id, 0xFFFFFFFFu, nullptr, kEventTestAllUsers));
    // Three objects arrive but one bit is made. A bit for each member would have the undo handle
    // the members apart from their group.
    EXPECT_EQ(1u, l.Bits(kEventTestAllUsers));
    manager.FinishCommand(status, kEventTestAllUsers);
    // Counted while the group is shown. The group is a single foreground entry, so undo has to
    // lower the count by exactly one and redo has to restore it.
    const unsigned shown = l.lesson.Model(0)->GetForegroundAnnotationCount();
    manager.Undo();
    EXPECT_EQ(shown - 1, l.lesson.Model(0)->GetForegroundAnnotationCount());
    manager.Redo();
    EXPECT_EQ(shown, l.lesson.Model(0)->GetForegroundAnnotationCount());
}

} // namespace
