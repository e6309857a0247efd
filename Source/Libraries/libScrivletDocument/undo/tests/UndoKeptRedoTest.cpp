// A redo record kept while a newer edit was made (the newer edit concerns
// other objects, or only some of its own): redoing it and undoing again must
// give back the lesson the newer edit left, and a record whose objects the
// newer edit consumed, or that was made on a record dropped so, is dropped
// too.

#include "CAnnotationInkbased.h"
#include "CAnnotationManipulator.h"
#include "CColorProp.h"
#include "CFontInfoProp.h"
#include "CTextHelper.h"
#include "CoAnnotationPen.h"
#include "IAnnotation4List.h"
#include "IScrivPageSelection.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "UndoRoundTripLesson.h"
#include "UndoTestObjects.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

using undoroundtrip::Edit;
using undoroundtrip::LessonPicture;
using undoroundtrip::RoundTripFixture;
using undoroundtrip::RoundTripLesson;
using undoroundtrip::SamePicture;
using undoroundtrip::TakePicture;

// Drives a CUndoRedoManager through tables of edit pairs and compares pictures of the lesson
// between the steps. Each row starts on a freshly built lesson, runs its first edits in commands,
// undoes them and then runs the newer edit. Where the waiting record must stay, KeptRedoComesBack
// walks undo and redo over both records; where it must go, the test expects CanRedo to be false
// and a further Redo to change nothing. One fixture serves edits to objects on a page, the other
// edits to pages and groups. The edits are lambdas that run only after the row's Reset, so they
// meet the current lesson.
const POINTER_ID kKeptEveryone(0xFFFFFFFFu);
const POINTER_ID kKeptPen(3);

// The first edit is made and undone, the newer one made; the kept record
// is redone, then both undone and redone twice: each undo gives back the
// lesson before what it undoes, each redo the lesson its first redo left.
void KeptRedoComesBack(CUndoRedoManager& manager, const std::function<LessonPicture()>& picture,
    const std::function<void(const Edit&)>& run, const Edit& first, const std::function<Edit()>& newer)
{
    // The ASSERT macros below leave this helper only, not the calling test, so after a failed
    // precondition the caller still goes on to its next check and its next row.
    run(first);
    // Exactly one record is needed: the single Undo that follows has to take back the whole edit,
    // or beforeNewer would be a half undone lesson.
    ASSERT_EQ(1u, manager.GetUndoCount());
    manager.Undo();
    const LessonPicture beforeNewer = picture();
    // newer is a factory, called only now, so the edit is built from the lesson as it stands once
    // the first edit is undone.
    run(newer());
    // The undone first edit no longer counts here, so the 1 is the newer edit alone. The two Undo
    // calls in each round rely on this to reach beforeNewer.
    ASSERT_EQ(1u, manager.GetUndoCount());
    ASSERT_TRUE(manager.CanRedo()) << "the kept record was dropped";
    const LessonPicture afterNewer = picture();
    // The kept record now lies above the newer edit on the undo stack although its edit was made
    // first. Undo therefore meets the kept record before the newer one.
    manager.Redo();
    const LessonPicture afterKept = picture();
    // The first round undoes what the kept record's first redo did; the second undoes what the
    // redos of round one did. A record that spoils its own data when undone or redone shows up
    // only in the second round.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        manager.Undo();
        EXPECT_TRUE(SamePicture(afterNewer, picture())) << "kept record undone";
        manager.Undo();
        EXPECT_TRUE(SamePicture(beforeNewer, picture())) << "newer edit undone";
        manager.Redo();
        EXPECT_TRUE(SamePicture(afterNewer, picture())) << "newer edit redone";
        manager.Redo();
        EXPECT_TRUE(SamePicture(afterKept, picture())) << "kept record redone";
    }
}

// Runs the edit as the host does: in a command of its own unless it opens one.
void KeptRun(CUndoRedoManager& manager, const Edit& edit)
{
    // With a command already open around it, such an edit would not be tested the way the host
    // runs it, so it starts and finishes its command itself.
    if (edit.opensOwnCommand) {
        edit.run();
        return;
    }
    const int status = manager.StartCommand(edit.type, edit.pointer, 0, CAtlString());
    // A refused command ends here, before the edit runs, so nothing is changed outside a command.
    // The same status is handed to FinishCommand to close what was opened.
    ASSERT_EQ(5, status);
    edit.run();
    manager.FinishCommand(status, edit.pointer);
}

// A page of strokes a, b, c (bottom first) and a text t above them.
class UndoKeptRedoTest : public RoundTripFixture {
protected:
    // Also called at the start of every table row, so no undo or redo record of one row can leak
    // into the next.
    void SetUp() override { Reset(); }
    void Reset()
    {
        NewLesson(1);
        // Placing order is stacking order. The row that cuts a relies on a being at the bottom,
        // where it looks for a piece at index 0.
        a = lesson->Place(undotest::Line(0, 100));
        b = lesson->Place(undotest::Line(30, 200));
        c = lesson->Place(undotest::Line(60, 300));
        t = lesson->Place(undotest::Text(*lesson->document, L"Brüche", 100, 400));
    }
    CUndoRedoManager& Manager() { return lesson->Manager(); }
    // Fills the one shared array and returns a reference to it, so the result is good only until
    // the next call. Use it directly as an argument and do not hold two results at once.
    CAtlArray<ANNOTATION_ID>& Ids(std::initializer_list<ANNOTATION_ID> values)
    {
        ids.RemoveAll();
        for (ANNOTATION_ID value : values)
            ids.Add(value);
        return ids;
    }
    void Run(const Edit& edit) { KeptRun(Manager(), edit); }
    // Each object shown once, at the top level, and no member of a shown
    // group shown beside it.
    ::testing::AssertionResult PageIsWhole()
    {
        CScrivPageModel* model = lesson->Model();
        std::set<ANNOTATION_ID> shown;
        std::set<ANNOTATION_ID> members;
        // Members are gathered during the walk and compared only after it, because a stray member
        // may stand before its group as well as behind it.
        for (unsigned i = 0; i < model->GetForegroundAnnotationCount(); ++i) {
            CComPtr<IAnnotation4Base> object = model->GetForegroundAnnotationByIndex(i);
            const ANNOTATION_ID id = GetAnnotationIDForAnn(object);
            // insert reports false in second when the id was already there, which means the same
            // object stands twice at the top level.
            if (!shown.insert(id).second)
                return ::testing::AssertionFailure() << id << " shown twice";
            // The pointer is null for an object that is not a list, so strokes and texts add no
            // members.
            if (CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(object)) {
                for (unsigned m = 0; m < list->GetCount(); ++m)
                    members.insert(GetAnnotationIDForAnn(list->GetSubAnnotationByIndex(m)));
            }
        }
        for (ANNOTATION_ID id : members) {
            if (shown.count(id))
                return ::testing::AssertionFailure() << id << " shown beside its group";
        }
        return ::testing::AssertionSuccess();
    }

    // Set anew by each Reset. The row lambdas reach them through the fixture instead of copying
    // them, which matters because the tables are built before the rows' own Reset calls.
    ANNOTATION_ID a = 0, b = 0, c = 0, t = 0;
    CAtlArray<ANNOTATION_ID> ids;
};

TEST_F(UndoKeptRedoTest, RedoingAKeptRecordAndUndoingItGivesBackTheNewerEdit)
{
    struct Row {
        const char* name;
        std::function<Edit()> first;
        std::function<Edit()> newer;
    };
    const Row rows[] = {
        { "a grouping kept over an object added",
            [&] {
                return Edit { UNDOREDO_GROUP, kKeptEveryone, [&] {
                                 CAtlArray<ANNOTATION_ID> notGrouped;
                                 // b lies between a and c, so one group cannot keep both their
                                 // places in the stack. Undoing has to put a back below b and c
                                 // above it, with the newer stroke still present.
                                 controller->DoGroup(Ids({ a, c }), notGrouped, kKeptEveryone);
                             } };
            },
            [&] {
                return Edit { UNDOREDO_PASTE, kKeptEveryone, [&] {
                                 const ANNOTATION_ID id
                                     = controller->AddToMasterList(undotest::Line(300, 50), true);
                                 controller->AddToForeground(id, 0xFFFFFFFFu, nullptr, kKeptEveryone);
                             } };
            } },
        { "a mirroring kept over one of more objects",
            [&] {
                return Edit { UNDOREDO_MIRRORED, kKeptEveryone,
                    [&] { controller->MirrorAnnotations(Ids({ b }), PROPERTYID(50), kKeptEveryone); } };
            },
            [&] {
                return Edit { UNDOREDO_MIRRORED, kKeptEveryone, [&] {
                                 // The newer edit covers b, which the kept record names, and c,
                                 // which it does not. Undoing the kept record must leave both
                                 // mirrored, as the newer edit left them.
                                 controller->MirrorAnnotations(Ids({ b, c }), PROPERTYID(50), kKeptEveryone);
                             } };
            } },
        { "a colour kept over another colour of the object",
            [&] {
                return Edit { UNDOREDO_COLOR, kKeptPen, [&] {
                                 // Traced: b goes to 0x0000FF, back, then to 0x00FF00. Redoing and
                                 // undoing this record must end at 0x00FF00; giving back the
                                 // colour b had when the record was first made would lose the
                                 // newer edit.
                                 controller->PutAnnotationProperty(
                                     b, CColorProp(PROPERTYID(1), 0x0000FFu), nullptr, kKeptPen);
                             } };
            },
            [&] {
                return Edit { UNDOREDO_COLOR, kKeptEveryone, [&] {
                                 const boost::shared_ptr<IScrivPageSelection> everyone
                                     = controller->GetAllUsersPageSelection();
                                 // The newer colour goes through the selection of all users while
                                 // the first is set directly on b by one pointer, so the two
                                 // records come from different routes and different pointers.
                                 everyone->AddSelection(Ids({ b }), SELECTION_ID(), false);
                                 everyone->DoPutSelectedItemsProperty(
                                     CColorProp(PROPERTYID(1), 0x00FF00u), kKeptEveryone);
                             } };
            } },
        { "a page colour kept over another page colour",
            [&] {
                return Edit { UNDOREDO_BACKGROUNDCOLOR, kKeptEveryone,
                    [&] { controller->SetBackgroundColor(0x5562FBu); } };
            },
            [&] {
                return Edit { UNDOREDO_BACKGROUNDCOLOR, kKeptEveryone,
                    [&] { controller->SetBackgroundColor(0xFB6255u); } };
            } },
        { "a rotation kept over the rotation point moved",
            [&] {
                return Edit { UNDOREDO_ROTATE, kKeptPen,
                    [&] { controller->PutRotation(b, 310, kKeptPen, nullptr); } };
            },
            [&] {
                // The trailing true marks an edit that opens its own command, so KeptRun calls it
                // without StartCommand and FinishCommand.
                return Edit { UNDOREDO_MOVEROTATIONPOINT, kKeptEveryone,
                    [&] { controller->MoveRotationPoint(b, PointF(182, 98.5f), kKeptEveryone); }, true };
            } },
        { "an erasing kept over another object erased",
            [&] {
                return Edit { UNDOREDO_ERASING, kKeptEveryone, [&] {
                                 // This circle lies at height 200, on b, and the newer one at 300,
                                 // on c. The sizes 20 and 6 are far below the 100 between the
                                 // strokes, so neither erasing touches the other's object.
                                 controller->DoEraseCircleInForegroundList(PointF(130, 200), 20);
                                 controller->CleanupEraserMess(1.0f);
                             } };
            },
            [&] {
                return Edit { UNDOREDO_ERASING, kKeptEveryone, [&] {
                                 controller->DoEraseCircleInForegroundList(PointF(160, 300), 6);
                                 controller->CleanupEraserMess(1.0f);
                             } };
            } },
        { "an object added kept over the page grown by another",
            [&] {
                return Edit { UNDOREDO_PASTE, kKeptEveryone, [&] {
                                 const ANNOTATION_ID id
                                     = controller->AddToMasterList(undotest::Line(40, 350), true);
                                 controller->AddToForeground(id, 0xFFFFFFFFu, nullptr, kKeptEveryone);
                             } };
            },
            [&] {
                return Edit { UNDOREDO_PASTE, kKeptEveryone, [&] {
                                 // The box reaches down to 650 + 80 = 730, well below the strokes
                                 // and the text placed from 100 to 400.
                                 const ANNOTATION_ID id = controller->AddToMasterList(
                                     undotest::Box(RectF(100, 650, 50, 80)), true);
                                 controller->AddToForeground(id, 0xFFFFFFFFu, nullptr, kKeptEveryone);
                             } };
            } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        KeptRedoComesBack(
            Manager(), [&] { return TakePicture(*lesson->document); }, [&](const Edit& edit) { Run(edit); },
            row.first(), row.newer);
        EXPECT_TRUE(PageIsWhole());
    }
}

// What a newer edit consumes takes the records naming it off the redo stack,
// and with them the later records made on what those did.
TEST_F(UndoKeptRedoTest, ARecordNamingWhatTheNewerEditConsumedGoes)
{
    struct Row {
        const char* name;
        // Must leave at least one record waiting for redo; the test asserts this before it runs
        // the newer edit.
        std::function<void()> before; // edits, undone again
        std::function<Edit()> newer;
    };
    const Row rows[] = {
        { "a font change of a text, then the text grouped",
            [&] {
                Run(Edit { UNDOREDO_TEXTFONTCHANGE, kKeptPen, [&] {
                              CFontInfoProp font(
                                  CFontInfo(CAtlString(L"Arial"), 1, 40, true, false, false, 0));
                              ANNOTATION_ID newId = 0;
                              controller->PutAnnotationProperty(t, font, &newId, kKeptPen);
                          } });
                Manager().Undo();
            },
            [&] {
                return Edit { UNDOREDO_GROUP, kKeptEveryone, [&] {
                                 CAtlArray<ANNOTATION_ID> notGrouped;
                                 controller->DoGroup(Ids({ a, t }), notGrouped, kKeptEveryone);
                             } };
            } },
        { "a text replaced and its replacement deleted, then the text moved back",
            [&] {
                // Created ahead of both commands, because the replacement and the deletion each
                // need its id.
                const ANNOTATION_ID other = controller->AddToMasterList(
                    undotest::Text(*lesson->document, L"Nenner", 100, 450), true);
                Run(Edit { UNDOREDO_PASTE, kKeptEveryone, [&, other] {
                              controller->ReplaceAnnotation(t, other, 0xFFFFFFFFu, true, kKeptEveryone);
                          } });
                Run(Edit { UNDOREDO_DELETE, kKeptEveryone,
                    [&, other] { controller->RemoveFromForeground(other, kKeptEveryone); } });
                // Two undos, newest first: the deletion, then the replacement. The deletion names
                // only the replacement, not t, so it has to go because it builds on the dropped
                // replacement record.
                Manager().Undo();
                Manager().Undo();
            },
            [&] {
                return Edit { UNDOREDO_ORDER, kKeptEveryone, [&] { controller->DoMoveToBack(Ids({ t })); } };
            } },
        { "a stroke cut and a piece deleted, then the stroke moved",
            [&] {
                Run(Edit { UNDOREDO_ERASING, kKeptEveryone, [&] {
                              controller->DoEraseCircleInForegroundList(PointF(100, 100), 6);
                              controller->CleanupEraserMess(1.0f);
                          } });
                // a was the bottom object, so after the cut the bottom one is expected to be a
                // piece of it. The check below makes sure it is a new object and not a itself.
                const ANNOTATION_ID piece
                    = GetAnnotationIDForAnn(lesson->Model()->GetForegroundAnnotationByIndex(0));
                ASSERT_NE(a, piece);
                Run(Edit { UNDOREDO_DELETE, kKeptEveryone,
                    [&, piece] { controller->RemoveFromForeground(piece, kKeptEveryone); } });
                Manager().Undo();
                Manager().Undo();
            },
            [&] {
                // Moves a, which the cut record names. The deletion record names only the piece
                // and must fall along with the cut.
                return Edit { UNDOREDO_MOVE, kKeptPen,
                    [&] { controller->PutPosition(a, RectF(20, 500, 200, 4), kKeptPen); } };
            } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        row.before();
        ASSERT_TRUE(Manager().CanRedo());
        Run(row.newer());
        const LessonPicture afterNewer = TakePicture(*lesson->document);
        EXPECT_FALSE(Manager().CanRedo());
        // Called on purpose with nothing to redo: it must leave the picture as the newer edit made
        // it.
        Manager().Redo();
        EXPECT_TRUE(PageIsWhole());
        EXPECT_TRUE(SamePicture(afterNewer, TakePicture(*lesson->document)));
    }
}

// The same on a lesson of two groups of pages.
class UndoKeptPageRedoTest : public ::testing::Test {
protected:
    // The new lesson is fully built before the assignment destroys the old one, so two lessons
    // exist for a moment.
    void Reset() { lesson = std::make_unique<undoroundtrip::GroupedLesson>(); }
    void SetUp() override { Reset(); }
    CUndoRedoManager& Manager() { return lesson->Manager(); }
    LessonPicture Picture() { return undoroundtrip::TakeLessonPicture(*lesson->document); }

    std::unique_ptr<undoroundtrip::GroupedLesson> lesson;
};

TEST_F(UndoKeptPageRedoTest, RedoingAKeptRecordAndUndoingItGivesBackTheNewerEdit)
{
    using Lesson = undoroundtrip::GroupedLesson;
    struct Row {
        const char* name;
        std::function<void(Lesson&)> first;
        std::function<void(Lesson&)> newer;
    };
    const Row rows[] = {
        { "a page name kept over another name of the page",
            [](Lesson& l) { l.Controller(1)->SetPageName(CAtlString(L"Alt")); },
            [](Lesson& l) { l.Controller(1)->SetPageName(CAtlString(L"Neu")); } },
        { "a group title kept over another title of the group",
            [](Lesson& l) { l.Groups().SetGroupTitle(CAtlString(L"Alt"), l.groups[0]); },
            [](Lesson& l) { l.Groups().SetGroupTitle(CAtlString(L"Neu"), l.groups[0]); } },
        { "a page fill kept over another fill",
            [](Lesson& l) { l.Controller(1)->SetBackgroundBrush(undotest::SolidFill(0xFFC04020u)); },
            [](Lesson& l) {
                // Solid first, gradient second: undoing the kept record must bring back another
                // kind of fill, not just another colour.
                l.Controller(1)->SetBackgroundBrush(undotest::GradientFill(0xFF2040C0u, 0xFFC02040u));
            } },
        { "a page script kept over another script",
            [](Lesson& l) { l.Controller(0)->SetPageScript(CAtlString(L"<recording steps='1'/>")); },
            [](Lesson& l) { l.Controller(0)->SetPageScript(CAtlString(L"<recording steps='2'/>")); } },
        { "a screen shade kept over another shade",
            [](Lesson& l) { l.Controller(0)->SetScreenShade(CRect(0, 100, 800, 300), 1, true); },
            [](Lesson& l) { l.Controller(0)->SetScreenShade(CRect(0, 200, 800, 500), 0, true); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        // Bound after Reset, which replaces the lesson object; a reference taken earlier would
        // dangle.
        Lesson& l = *lesson;
        KeptRedoComesBack(
            Manager(), [&] { return Picture(); }, [&](const Edit& edit) { KeptRun(Manager(), edit); },
            Edit { UNDOREDO_RENAMEPAGE, POINTER_ID(), [&] { row.first(l); } },
            [&] {
                // All rows run under this one command type, whether they change a name, a title, a
                // fill, a script or a shade.
                return Edit { UNDOREDO_RENAMEPAGE, POINTER_ID(), [&] { row.newer(l); } };
            });
    }
}

// Pages and groups stand at positions any other change of the page list or
// the groups moves: such a change takes the waiting records of the others.
TEST_F(UndoKeptPageRedoTest, AWaitingPageListRecordGoesWithANewerPageListChange)
{
    using Lesson = undoroundtrip::GroupedLesson;
    struct Row {
        const char* name;
        std::function<void(Lesson&)> first;
        std::function<void(Lesson&)> newer;
    };
    // Example of the shift: once a page further forward is deleted, the page at position 4 stands
    // at 3, and a record still holding 4 would reach its neighbour. The group moved twice shows
    // that even an identical newer change takes the waiting record.
    const Row rows[] = {
        { "a page deleted, then another", [](Lesson& l) { l.Pages().DeletePage(l.pages[4]); },
            [](Lesson& l) { l.Pages().DeletePage(l.pages[0]); } },
        { "a page moved, then another page deleted",
            [](Lesson& l) { l.Pages().MovePage(l.pages[1], 3, false); },
            [](Lesson& l) { l.Pages().DeletePage(l.pages[0]); } },
        { "a group moved, then moved again", [](Lesson& l) { l.Groups().MoveGroup(l.groups[1], 0); },
            [](Lesson& l) { l.Groups().MoveGroup(l.groups[1], 0); } },
        { "a group deleted, then a group added", [](Lesson& l) { l.Groups().DeleteGroup(l.groups[1]); },
            [](Lesson& l) { l.Groups().AddGroup(CAtlString(L"Neu"), 1); } },
        { "a page added, then a group deleted",
            [](Lesson& l) { l.Pages().AddPageWithGroup(l.groups[1], 2, false); },
            [](Lesson& l) { l.Groups().DeleteGroup(l.groups[1]); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        Lesson& l = *lesson;
        KeptRun(Manager(), Edit { UNDOREDO_DRAGANDDROP, POINTER_ID(), [&] { row.first(l); } });
        // Leaves the first change as the only record waiting, so CanRedo turning false after the
        // newer change means that this very record was dropped.
        Manager().Undo();
        KeptRun(Manager(), Edit { UNDOREDO_DRAGANDDROP, POINTER_ID(), [&] { row.newer(l); } });
        const LessonPicture afterNewer = Picture();
        EXPECT_FALSE(Manager().CanRedo());
        Manager().Redo();
        EXPECT_TRUE(SamePicture(afterNewer, Picture()));
    }
}

} // namespace
