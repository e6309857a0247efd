// Random sequences of edits, undos and redos made on a real lesson through
// its controllers and selections, as a host makes them. After every step
// the whole lesson is compared with what it must be: an undo gives back the
// lesson before the record's edit (or redo), a redo gives back the lesson
// the edit left. Every sequence ends with undo all, redo all and undo all.
// A failing sequence is shrunk to the shortest one that still fails and
// printed with its seed, so that it can be replayed by hand.

#include "AnnotationFactory.h"
#include "CAnnotationInkbased.h"
#include "CAnnotationManipulator.h"
#include "CColorProp.h"
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CTextHelper.h"
#include "CUndoBit.h"
#include "CoAnnotationPen.h"
#include "GermanProcessLocale.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Table.h"
#include "IScrivPageSelection.h"
#include "QuizLessonFile.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "UndoRoundTripLesson.h"
#include "UndoTestObjects.h"
#include "externaldataconverter.h"

#include <QString>
#include <boost/make_shared.hpp>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using undoroundtrip::GroupedLesson;
using undoroundtrip::LessonPicture;
using undoroundtrip::TakeLessonPicture;

const POINTER_ID kSequenceEveryone(0xFFFFFFFFu);
const POINTER_ID kSequencePen(3);
constexpr unsigned kSequenceTop = 0xFFFFFFFFu;

// A small generator of its own, so that a seed means the same sequence on
// every standard library.
class SequenceRandom {
public:
    explicit SequenceRandom(uint64_t seed)
        : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull)
    {
    }
    uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return uint32_t(m_state >> 16);
    }
    // 0 <= answer < n; 0 for n 0.
    size_t Below(size_t n) { return n ? Next() % n : 0; }
    float Between(float low, float high) { return low + (high - low) * float(Next() % 10001) / 10000.0f; }

private:
    uint64_t m_state;
};

// The lesson a sequence runs on: two groups of three and two pages, the
// first two pages holding strokes, a text and a picture.
class SequenceLesson : public GroupedLesson {
public:
    SequenceLesson()
    {
        Place(0, undotest::Line(50, 100));
        Place(0, undotest::Line(80, 200, 0x0000FFu));
        Place(0, undotest::Text(*document, L"Brüche", 100, 300));
        Place(0, undotest::Box(RectF(300, 120, 60, 40)));
        Place(0, undotest::Line(60, 420));
        Place(1, undotest::Line(100, 150));
        Place(1, undotest::Text(*document, L"Zähler", 150, 250));
        Manager().EmptyUndoRedoHistory(0);
    }
    void Place(size_t page, IAnnotation4Base* object)
    {
        const boost::shared_ptr<IScrivPageController> controller = Controller(page);
        controller->AddToForeground(
            controller->AddToMasterList(object, true), kSequenceTop, nullptr, POINTER_ID());
    }
    // The pages as the lesson orders them now.
    std::vector<PAGE_ID> PageOrder()
    {
        CAtlArray<PAGE_ID> ids;
        PageList().GetPageIDs(ids);
        return std::vector<PAGE_ID>(ids.GetData(), ids.GetData() + ids.GetCount());
    }
    std::vector<tagGROUPID> GroupOrder()
    {
        const boost::shared_ptr<IGroupListModel> list = document->GetGroupListModel();
        std::vector<tagGROUPID> ids;
        for (unsigned g = 0; g < list->GetGroupCount(); ++g)
            ids.push_back(list->GetGroupFromIndex(g));
        return ids;
    }
};

// One step's view of the lesson: a page picked for it, its controller and
// what it shows.
struct SequenceStep {
    SequenceLesson& lesson;
    SequenceRandom& random;
    PAGE_ID page;
    boost::shared_ptr<IScrivPageController> controller;
    CScrivPageModel* model = nullptr;

    std::vector<ANNOTATION_ID> Shown(const std::function<bool(IAnnotation4Base*)>& wanted = nullptr) const
    {
        std::vector<ANNOTATION_ID> ids;
        for (unsigned i = 0; model && i < model->GetForegroundAnnotationCount(); ++i) {
            CComPtr<IAnnotation4Base> object = model->GetForegroundAnnotationByIndex(i);
            // An imported question's parts are left to the question tests:
            // a new look for the question or a choice is not undone whole
            // yet (its text is laid out anew).
            if (object
                && (object->GetAnnotationType() == ANNOTATION_QUESTION
                    || CAnnotationManipulator::IsChoiceOrSelectionAnnotation(object)))
                continue;
            if (object && (!wanted || wanted(object)))
                ids.push_back(GetAnnotationIDForAnn(object));
        }
        return ids;
    }
    // A shown object of the kind, or -1 when there is none.
    ANNOTATION_ID Pick(const std::function<bool(IAnnotation4Base*)>& wanted = nullptr) const
    {
        const std::vector<ANNOTATION_ID> ids = Shown(wanted);
        return ids.empty() ? kSequenceTop : ids[random.Below(ids.size())];
    }
    // Distinct shown objects, at least `atLeast` when the page has them, in
    // page order.
    CAtlArray<ANNOTATION_ID>& PickSeveral(CAtlArray<ANNOTATION_ID>& out, size_t atLeast = 1) const
    {
        out.RemoveAll();
        const std::vector<ANNOTATION_ID> ids = Shown();
        for (ANNOTATION_ID id : ids) {
            if (random.Below(2))
                out.Add(id);
        }
        for (size_t i = 0; out.GetCount() < atLeast && i < ids.size(); ++i) {
            bool taken = false;
            for (size_t k = 0; k < out.GetCount(); ++k)
                taken |= out[k] == ids[i];
            if (!taken)
                out.Add(ids[i]);
        }
        return out;
    }
    CComPtr<IAnnotation4Base> Find(ANNOTATION_ID id) const { return model->FindInMasterList(id); }
    boost::shared_ptr<IScrivPageSelection> Select(const CAtlArray<ANNOTATION_ID>& ids) const
    {
        const boost::shared_ptr<IScrivPageSelection> everyone = controller->GetAllUsersPageSelection();
        everyone->UnselectAll(true);
        everyone->AddSelection(ids, SELECTION_ID(), false);
        return everyone;
    }
    unsigned Colour() const { return unsigned(random.Next()) & 0x00FFFFFFu; }
};

bool SequenceIsGroup(IAnnotation4Base* object)
{
    return CAnnotationManipulator::IsCollectionAnnotation(object);
}

bool SequenceIsText(IAnnotation4Base* object)
{
    return CAnnotationManipulator::IsTextAnnotation(object);
}

std::string SequenceId(ANNOTATION_ID id)
{
    return std::to_string(int(id));
}

std::string SequenceIds(const CAtlArray<ANNOTATION_ID>& ids)
{
    return "[" + undoroundtrip::IdsText(ids) + "]";
}

std::string SequenceNumber(float value)
{
    return QString::number(double(value), 'f', 1).toStdString();
}

// A quiz lesson with its response metadata and gradebook, made anew for
// each drop: the same lesson dropped twice brings its objects' GUIDs twice,
// a fault of its own that these sequences are not about.
QString SequenceQuizLesson()
{
    return QuizLessonMadeFile(QString(mosaiq::test::MakeTestLessonFolder().GetDirectoryPathString()));
}

// One kind of edit. `run` makes it on the step's page and says what it did
// ("" when there was nothing to do it on). It runs inside a command of
// `type` opened as the host opens it, unless it opens its own.
struct SequenceKind {
    const char* name;
    tagUNDOREDOTYPE type;
    POINTER_ID pointer;
    bool opensOwnCommand;
    bool lessonLevel; // an edit of pages or page groups
    std::function<std::string(SequenceStep&)> run;
};

using SequenceKindList = std::vector<SequenceKind>;

const SequenceKindList& SequenceKinds()
{
    using Step = SequenceStep;
    static const SequenceKindList kinds = {
        { "add a stroke", UNDOREDO_PASTE, kSequenceEveryone, false, false,
            [](Step& s) {
                const float x = s.random.Between(0, 500);
                const float y = s.random.Between(0, 560);
                const ANNOTATION_ID id = s.controller->AddToMasterList(undotest::Line(x, y, s.Colour()), true);
                s.controller->AddToForeground(id, kSequenceTop, nullptr, kSequenceEveryone);
                return "stroke " + SequenceId(id) + " at " + SequenceNumber(x) + "," + SequenceNumber(y);
            } },
        { "add a picture below the others by a pen", UNDOREDO_PASTE, kSequencePen, false, false,
            [](Step& s) {
                const RectF bounds(s.random.Between(0, 600), s.random.Between(0, 500), 40, 30);
                const ANNOTATION_ID id = s.controller->AddToMasterList(undotest::Box(bounds), true);
                s.controller->AddToForeground(id, 0, nullptr, kSequencePen);
                return "picture " + SequenceId(id);
            } },
        { "add below the page's bottom", UNDOREDO_PASTE, kSequenceEveryone, false, false,
            [](Step& s) {
                const float top = float(s.model->GetPageHeight()) + s.random.Between(-20, 100);
                const ANNOTATION_ID id
                    = s.controller->AddToMasterList(undotest::Box(RectF(100, top, 50, 80)), true);
                s.controller->AddToForeground(id, kSequenceTop, nullptr, kSequenceEveryone);
                return "picture " + SequenceId(id) + " at " + SequenceNumber(top);
            } },
        { "add a text", UNDOREDO_PASTE, kSequenceEveryone, false, false,
            [](Step& s) {
                const ANNOTATION_ID id
                    = s.controller->AddToMasterList(undotest::Text(*s.lesson.document, L"Nenner",
                                                        s.random.Between(0, 400), s.random.Between(0, 500)),
                        true);
                s.controller->AddToForeground(id, kSequenceTop, nullptr, kSequenceEveryone);
                return "text " + SequenceId(id);
            } },
        { "delete", UNDOREDO_DELETE, kSequenceEveryone, false, false,
            [](Step& s) {
                const ANNOTATION_ID id = s.Pick();
                if (id == kSequenceTop)
                    return std::string();
                s.controller->RemoveFromForeground(id, kSequenceEveryone);
                return SequenceId(id);
            } },
        { "delete the selection", UNDOREDO_DELETE, kSequenceEveryone, false, false,
            [](Step& s) {
                CAtlArray<ANNOTATION_ID> ids;
                if (s.PickSeveral(ids).IsEmpty())
                    return std::string();
                s.Select(ids)->DoDelete();
                return SequenceIds(ids);
            } },
        { "move", UNDOREDO_MOVE, kSequencePen, false, false,
            [](Step& s) {
                const ANNOTATION_ID id = s.Pick();
                if (id == kSequenceTop)
                    return std::string();
                RectF bounds;
                s.Find(id)->get_RawPosition(&bounds);
                bounds.X = s.random.Between(0, 500);
                bounds.Y = s.random.Between(0, 500);
                s.controller->PutPosition(id, bounds, kSequencePen);
                return SequenceId(id) + " to " + SequenceNumber(bounds.X) + "," + SequenceNumber(bounds.Y);
            } },
        { "drag", UNDOREDO_MOVE, kSequencePen, false, false,
            [](Step& s) {
                CAtlArray<ANNOTATION_ID> ids;
                if (s.PickSeveral(ids).IsEmpty())
                    return std::string();
                const float dx = s.random.Between(-40, 40);
                const float dy = s.random.Between(-40, 40);
                // A drag comes in several small offsets, then settles.
                for (int part = 0; part < 3; ++part) {
                    for (size_t i = 0; i < ids.GetCount(); ++i)
                        s.controller->OffsetAnnotation(ids[i], dx, dy, 1.0f, kSequencePen);
                }
                s.controller->PositionObjectsAtEndOfMove(PointF(0, 0), ids);
                return SequenceIds(ids) + " by 3x " + SequenceNumber(dx) + "," + SequenceNumber(dy);
            } },
        { "arrow keys", UNDOREDO_MOVE, kSequenceEveryone, false, false,
            [](Step& s) {
                CAtlArray<ANNOTATION_ID> ids;
                if (s.PickSeveral(ids).IsEmpty())
                    return std::string();
                const int dx = int(s.random.Below(3)) - 1;
                const int dy = int(s.random.Below(3)) - 1;
                s.Select(ids)->DoTinyMoveWithArrowKeys(dx, dy);
                return SequenceIds(ids) + " by " + std::to_string(dx) + "," + std::to_string(dy);
            } },
        { "resize", UNDOREDO_RESIZE, kSequencePen, false, false,
            [](Step& s) {
                const ANNOTATION_ID id = s.Pick();
                if (id == kSequenceTop)
                    return std::string();
                RectF bounds;
                s.Find(id)->get_RawPosition(&bounds);
                const float scale = s.random.Between(0.5f, 2.0f);
                bounds.Width *= scale;
                bounds.Height *= scale;
                s.controller->PutPosition(id, bounds, kSequencePen);
                return SequenceId(id) + " by " + SequenceNumber(scale);
            } },
        { "rotate", UNDOREDO_ROTATE, kSequencePen, false, false,
            [](Step& s) {
                const ANNOTATION_ID id = s.Pick();
                if (id == kSequenceTop)
                    return std::string();
                const float angle = float(s.random.Below(72) * 5);
                s.controller->PutRotation(id, angle, kSequencePen, nullptr);
                return SequenceId(id) + " to " + SequenceNumber(angle);
            } },
        { "rotate about another point", UNDOREDO_ROTATE, kSequencePen, false, false,
            [](Step& s) {
                const ANNOTATION_ID id = s.Pick();
                if (id == kSequenceTop)
                    return std::string();
                const float angle = s.random.Between(-180, 180);
                PointF centre(s.random.Between(0, 600), s.random.Between(0, 600));
                s.controller->PutRotation(id, angle, kSequencePen, &centre);
                return SequenceId(id) + " to " + SequenceNumber(angle) + " about " + SequenceNumber(centre.X)
                    + "," + SequenceNumber(centre.Y);
            } },
        { "turn by", UNDOREDO_ROTATE, kSequenceEveryone, false, false,
            [](Step& s) {
                const ANNOTATION_ID id = s.Pick();
                if (id == kSequenceTop)
                    return std::string();
                const float delta = s.random.Between(-90, 90);
                s.controller->DeltaRotation(id, delta, kSequenceEveryone);
                return SequenceId(id) + " by " + SequenceNumber(delta);
            } },
        { "move the rotation point", UNDOREDO_MOVEROTATIONPOINT, kSequenceEveryone, true, false,
            [](Step& s) {
                const ANNOTATION_ID id = s.Pick();
                if (id == kSequenceTop)
                    return std::string();
                const PointF point(s.random.Between(0, 600), s.random.Between(0, 600));
                boost::dynamic_pointer_cast<CScrivPageController>(s.controller)
                    ->MoveRotationPoint(id, point, kSequenceEveryone);
                return SequenceId(id) + " to " + SequenceNumber(point.X) + "," + SequenceNumber(point.Y);
            } },
        { "forward", UNDOREDO_ORDER, kSequenceEveryone, false, false,
            [](Step& s) {
                CAtlArray<ANNOTATION_ID> ids;
                if (s.PickSeveral(ids).IsEmpty())
                    return std::string();
                s.Select(ids)->DoMoveForward();
                return SequenceIds(ids);
            } },
        { "backward", UNDOREDO_ORDER, kSequenceEveryone, false, false,
            [](Step& s) {
                CAtlArray<ANNOTATION_ID> ids;
                if (s.PickSeveral(ids).IsEmpty())
                    return std::string();
                s.Select(ids)->DoMoveBackward();
                return SequenceIds(ids);
            } },
        { "to the front", UNDOREDO_ORDER, kSequenceEveryone, false, false,
            [](Step& s) {
                CAtlArray<ANNOTATION_ID> ids;
                if (s.PickSeveral(ids).IsEmpty())
                    return std::string();
                s.controller->DoMoveToFront(ids);
                return SequenceIds(ids);
            } },
        { "to the back", UNDOREDO_ORDER, kSequenceEveryone, false, false,
            [](Step& s) {
                CAtlArray<ANNOTATION_ID> ids;
                if (s.PickSeveral(ids).IsEmpty())
                    return std::string();
                s.controller->DoMoveToBack(ids);
                return SequenceIds(ids);
            } },
        { "group", UNDOREDO_GROUP, kSequenceEveryone, false, false,
            [](Step& s) {
                CAtlArray<ANNOTATION_ID> ids;
                if (s.PickSeveral(ids, 2).GetCount() < 2)
                    return std::string();
                s.Select(ids)->DoGroup();
                return SequenceIds(ids);
            } },
        { "ungroup", UNDOREDO_UNGROUP, kSequenceEveryone, false, false,
            [](Step& s) {
                const ANNOTATION_ID group = s.Pick(SequenceIsGroup);
                if (group == kSequenceTop)
                    return std::string();
                CAtlArray<ANNOTATION_ID> members;
                s.controller->UngroupForegroundAnnotation(group, members, kSequenceEveryone);
                return SequenceId(group);
            } },
        { "erase across a stroke", UNDOREDO_ERASING, kSequenceEveryone, false, false,
            [](Step& s) {
                const ANNOTATION_ID id = s.Pick();
                if (id == kSequenceTop)
                    return std::string();
                RectF bounds;
                s.Find(id)->get_RawPosition(&bounds);
                const PointF centre(
                    bounds.X + s.random.Between(0, bounds.Width), bounds.Y + bounds.Height / 2);
                const float radius = s.random.Between(3, 60);
                s.controller->DoEraseCircleInForegroundList(centre, radius);
                s.controller->CleanupEraserMess(1.0f);
                return "at " + SequenceNumber(centre.X) + "," + SequenceNumber(centre.Y) + " radius "
                    + SequenceNumber(radius);
            } },
        { "clear the ink", UNDOREDO_CLEARPAGE, kSequenceEveryone, true, false,
            [](Step& s) {
                s.controller->ClearInk();
                return std::string("page");
            } },
        { "colour", UNDOREDO_COLOR, kSequencePen, false, false,
            [](Step& s) {
                const ANNOTATION_ID id = s.Pick();
                if (id == kSequenceTop)
                    return std::string();
                const unsigned colour = s.Colour();
                ANNOTATION_ID replacement = kSequenceTop;
                s.controller->PutAnnotationProperty(
                    id, CColorProp(PROPERTYID(1), colour), &replacement, kSequencePen);
                return SequenceId(id) + " " + std::to_string(colour);
            } },
        { "colour of the selection", UNDOREDO_COLOR, kSequenceEveryone, false, false,
            [](Step& s) {
                CAtlArray<ANNOTATION_ID> ids;
                if (s.PickSeveral(ids).IsEmpty())
                    return std::string();
                const unsigned colour = s.Colour();
                s.Select(ids)->DoPutSelectedItemsProperty(
                    CColorProp(PROPERTYID(1), colour), kSequenceEveryone);
                return SequenceIds(ids) + " " + std::to_string(colour);
            } },
        { "font of a text", UNDOREDO_TEXTFONTCHANGE, kSequencePen, false, false,
            [](Step& s) {
                const ANNOTATION_ID id = s.Pick(SequenceIsText);
                if (id == kSequenceTop)
                    return std::string();
                const int size = 12 + int(s.random.Below(30));
                CFontInfoProp font(
                    CFontInfo(CAtlString(L"Arial"), 1, size, s.random.Below(2) != 0, false, false, 0));
                ANNOTATION_ID replacement = kSequenceTop;
                s.controller->PutAnnotationProperty(id, font, &replacement, kSequencePen);
                return SequenceId(id) + " size " + std::to_string(size);
            } },
        { "replace a text by a text", UNDOREDO_PASTE, kSequenceEveryone, false, false,
            [](Step& s) {
                const ANNOTATION_ID id = s.Pick(SequenceIsText);
                if (id == kSequenceTop)
                    return std::string();
                const ANNOTATION_ID other = s.controller->AddToMasterList(
                    undotest::Text(*s.lesson.document, L"Quotient", 200, 200), true);
                s.controller->ReplaceAnnotation(id, other, kSequenceTop, true, kSequenceEveryone);
                return SequenceId(id) + " by " + SequenceId(other);
            } },
        { "replace by a picture", UNDOREDO_PASTE, kSequenceEveryone, false, false,
            [](Step& s) {
                const ANNOTATION_ID id = s.Pick();
                if (id == kSequenceTop)
                    return std::string();
                const ANNOTATION_ID other
                    = s.controller->AddToMasterList(undotest::Box(RectF(20, 30, 40, 40)), true);
                s.controller->ReplaceAnnotation(id, other, kSequenceTop, true, kSequenceEveryone);
                return SequenceId(id) + " by " + SequenceId(other);
            } },
        { "mirror", UNDOREDO_MIRRORED, kSequenceEveryone, false, false,
            [](Step& s) {
                CAtlArray<ANNOTATION_ID> ids;
                if (s.PickSeveral(ids).IsEmpty())
                    return std::string();
                s.controller->MirrorAnnotations(
                    ids, PROPERTYID(50 + int(s.random.Below(2))), kSequenceEveryone);
                return SequenceIds(ids);
            } },
        { "align", UNDOREDO_ALIGNANNOTATIONS, kSequenceEveryone, false, false,
            [](Step& s) {
                CAtlArray<ANNOTATION_ID> ids;
                if (s.PickSeveral(ids, 2).GetCount() < 2)
                    return std::string();
                const boost::shared_ptr<IScrivPageSelection> selection = s.Select(ids);
                switch (s.random.Below(4)) {
                case 0:
                    selection->DoVerticalAlignLeft();
                    return SequenceIds(ids) + " left";
                case 1:
                    selection->DoHorizontalAlignBottom();
                    return SequenceIds(ids) + " bottom";
                case 2:
                    selection->DoHorizontalDistribution();
                    return SequenceIds(ids) + " spread across";
                default:
                    selection->DoVerticalAlignCenter();
                    return SequenceIds(ids) + " centre";
                }
            } },
        { "duplicate", UNDOREDO_CLONE, kSequenceEveryone, false, false,
            [](Step& s) {
                CAtlArray<ANNOTATION_ID> ids;
                if (s.PickSeveral(ids).IsEmpty())
                    return std::string();
                s.Select(ids)->DoClone(s.lesson.document->GetTempFileManager());
                return SequenceIds(ids);
            } },
        { "lock in place", UNDOREDO_LOCKINPLACE, kSequenceEveryone, false, false,
            [](Step& s) {
                const ANNOTATION_ID id = s.Pick();
                if (id == kSequenceTop)
                    return std::string();
                const long flags = long(s.random.Below(2)) * 2;
                s.controller->PutAnnotationProperty(
                    id, CLongProp(PROPERTYID(5), flags), nullptr, kSequenceEveryone);
                return SequenceId(id) + " flags " + std::to_string(flags);
            } },
        { "add a table", UNDOREDO_INSERTTABLE, kSequenceEveryone, false, false,
            [](Step& s) {
                CComPtr<IAnnotation4Base> table
                    = CreateTableAnnotation(s.lesson.document->GetTempFileManager(), 2, 2);
                if (!table)
                    return std::string();
                table->put_RawPosition(RectF(s.random.Between(0, 400), s.random.Between(0, 400), 200, 100));
                const ANNOTATION_ID id = s.controller->AddToMasterList(table, true);
                s.controller->AddToForeground(id, kSequenceTop, nullptr, kSequenceEveryone);
                return "table " + SequenceId(id);
            } },
        { "insert a table row", UNDOREDO_INSERTROW, kSequenceEveryone, false, false,
            [](Step& s) {
                const ANNOTATION_ID id = s.Pick(CAnnotationManipulator::IsTableAnnotation);
                CComPtr<IAnnotation4Table> table = CAnnotationManipulator::MakeTable(s.Find(id));
                if (!table)
                    return std::string();
                CAtlArray<int> cells;
                cells.Add(0);
                s.controller->InsertTableRow(table, cells, false);
                return SequenceId(id);
            } },
        { "screen shade", UNDOREDO_SCREENSHADE, kSequenceEveryone, false, false,
            [](Step& s) {
                const int top = int(s.random.Below(300));
                s.controller->SetScreenShade(
                    CRect(0, top, 800, top + 200), unsigned(s.random.Below(2)), true);
                return "from " + std::to_string(top);
            } },
        { "page background", UNDOREDO_BACKGROUNDCOLOR, kSequenceEveryone, false, false,
            [](Step& s) {
                const unsigned colour = s.Colour();
                s.controller->SetBackgroundColor(colour);
                return std::to_string(colour);
            } },
        { "page name", UNDOREDO_RENAMEPAGE, kSequenceEveryone, false, true,
            [](Step& s) {
                const std::wstring name = L"Seite " + std::to_wstring(s.random.Below(100));
                s.controller->SetPageName(CAtlString(name.c_str()));
                return QString::fromStdWString(name).toStdString();
            } },
        { "add a page", UNDOREDO_ADDPAGE, kSequenceEveryone, false, true,
            [](Step& s) {
                const std::vector<tagGROUPID> groups = s.lesson.GroupOrder();
                const tagGROUPID group = groups[s.random.Below(groups.size())];
                const unsigned at = unsigned(s.random.Below(3));
                s.lesson.Pages().AddPageWithGroup(group, at, false);
                return "to group " + std::string(CAtlStringA(group.GetText()).GetString()) + " at "
                    + std::to_string(at);
            } },
        { "delete a page", UNDOREDO_DELETEPAGE, kSequenceEveryone, false, true,
            [](Step& s) {
                s.lesson.Pages().DeletePage(s.page);
                return std::string(CAtlStringA(s.page.GetText()).GetString());
            } },
        { "move a page", UNDOREDO_DRAGANDDROP, kSequenceEveryone, false, true,
            [](Step& s) {
                const std::vector<PAGE_ID> pages = s.lesson.PageOrder();
                const unsigned to = unsigned(s.random.Below(pages.size()));
                s.lesson.Pages().MovePage(s.page, to, false);
                return std::string(CAtlStringA(s.page.GetText()).GetString()) + " to " + std::to_string(to);
            } },
        { "move a page to a group", UNDOREDO_DRAGANDDROP, kSequenceEveryone, false, true,
            [](Step& s) {
                const std::vector<tagGROUPID> groups = s.lesson.GroupOrder();
                const boost::shared_ptr<IGroupListModel> list = s.lesson.document->GetGroupListModel();
                tagGROUPID from;
                for (const tagGROUPID& group : groups) {
                    CAtlArray<PAGE_ID> pages;
                    list->GetGroup(group)->GetPageIDs(pages);
                    for (size_t i = 0; i < pages.GetCount(); ++i) {
                        if (pages[i] == s.page)
                            from = group;
                    }
                }
                const tagGROUPID to = groups[s.random.Below(groups.size())];
                const unsigned at = unsigned(s.random.Below(3));
                s.lesson.Pages().MovePage(s.page, from, to, at);
                return std::string(CAtlStringA(s.page.GetText()).GetString()) + " to group "
                    + std::string(CAtlStringA(to.GetText()).GetString()) + " at " + std::to_string(at);
            } },
        { "add a page group", UNDOREDO_ADDPAGEGROUP, kSequenceEveryone, false, true,
            [](Step& s) {
                const int at = int(s.random.Below(s.lesson.GroupOrder().size() + 1));
                s.lesson.Groups().AddGroup(CAtlString(L"Neu"), at);
                return "at " + std::to_string(at);
            } },
        { "delete a page group", UNDOREDO_DELETEPAGEGROUP, kSequenceEveryone, false, true,
            [](Step& s) {
                const std::vector<tagGROUPID> groups = s.lesson.GroupOrder();
                const tagGROUPID group = groups[s.random.Below(groups.size())];
                s.lesson.Groups().DeleteGroup(group);
                return std::string(CAtlStringA(group.GetText()).GetString());
            } },
        { "move a page group", UNDOREDO_REORDERPAGEGROUP, kSequenceEveryone, false, true,
            [](Step& s) {
                const std::vector<tagGROUPID> groups = s.lesson.GroupOrder();
                const tagGROUPID group = groups[s.random.Below(groups.size())];
                const int to = int(s.random.Below(groups.size()));
                s.lesson.Groups().MoveGroup(group, to);
                return std::string(CAtlStringA(group.GetText()).GetString()) + " to " + std::to_string(to);
            } },
        { "drop a quiz lesson", UNDOREDO_DROP, kSequenceEveryone, true, true,
            [](Step& s) {
                const std::vector<tagGROUPID> groups = s.lesson.GroupOrder();
                const tagGROUPID group = groups[s.random.Below(groups.size())];
                const int at = int(s.random.Below(3));
                const bool keepCopy = s.random.Below(2) != 0;
                CExternalDataConverter converter(false, 0, 0);
                CAtlArray<COrvanFilePath> files;
                files.Add(WorkingSetTestLesson::PathOf(SequenceQuizLesson()));
                CAtlArray<CComPtr<IAnnotation4Base>> none;
                converter.InitializeToTempFileManager(s.lesson.document->GetTempFileManager(), files, nullptr, nullptr, none);
                converter.AddExternalDataToSidePageSorter(
                    UNDOREDO_DROP, PointF(0, 0), s.lesson.document, group, at, keepCopy, false);
                return "into group " + std::string(CAtlStringA(group.GetText()).GetString()) + " at "
                    + std::to_string(at) + (keepCopy ? " as a copy" : " merged");
            } },
        { "rename a page group", UNDOREDO_RENAMEGROUP, kSequenceEveryone, false, true,
            [](Step& s) {
                const std::vector<tagGROUPID> groups = s.lesson.GroupOrder();
                const tagGROUPID group = groups[s.random.Below(groups.size())];
                s.lesson.Groups().SetGroupTitle(CAtlString(L"Kapitel"), group);
                return std::string(CAtlStringA(group.GetText()).GetString());
            } },
    };
    return kinds;
}

// What a sequence is made of: an edit of a kind, an undo or a redo, each
// with the seed of its own choices.
struct SequenceAction {
    enum What { Edit, Undo, Redo } what = Edit;
    size_t kind = 0;
    uint64_t seed = 0;
};

struct SequenceOptions {
    bool lessonLevel = true; // page and group edits among the kinds
    size_t length = 30;
};

std::vector<SequenceAction> SequenceMake(
    const SequenceKindList& all, uint64_t seed, const SequenceOptions& options)
{
    SequenceRandom random(seed);
    std::vector<size_t> kinds;
    for (size_t k = 0; k < all.size(); ++k) {
        if (options.lessonLevel || !all[k].lessonLevel)
            kinds.push_back(k);
    }
    std::vector<SequenceAction> actions;
    for (size_t i = 0; i < options.length; ++i) {
        SequenceAction action;
        const size_t roll = random.Below(10);
        action.what = roll < 7 ? SequenceAction::Edit
            : roll < 9         ? SequenceAction::Undo
                               : SequenceAction::Redo;
        action.kind = kinds[random.Below(kinds.size())];
        action.seed = random.Next();
        actions.push_back(action);
    }
    return actions;
}

// What the lesson must be around one record: as before its edit (or its
// last redo) and after it. A redo record kept across a newer edit no
// longer has a known outcome; its pictures are taken when it is redone.
struct SequenceEntry {
    LessonPicture before;
    LessonPicture after;
    bool known = true;
};

// The page structure that no edit may break: each shown object registered
// and shown once, at the top level, and no group member shown beside its
// group.
std::string SequenceStructureFault(SequenceLesson& lesson)
{
    for (const PAGE_ID& page : lesson.PageOrder()) {
        auto* model = dynamic_cast<CScrivPageModel*>(lesson.PageList().GetPageModel(page).get());
        if (!model)
            return "a page without a model";
        std::set<ANNOTATION_ID> shown;
        std::set<ANNOTATION_ID> members;
        for (unsigned i = 0; i < model->GetForegroundAnnotationCount(); ++i) {
            CComPtr<IAnnotation4Base> object = model->GetForegroundAnnotationByIndex(i);
            if (!object)
                return "a shown id names no object";
            const ANNOTATION_ID id = GetAnnotationIDForAnn(object);
            if (!shown.insert(id).second)
                return "object " + SequenceId(id) + " shown twice";
            if (object->HasAnnotationParent())
                return "object " + SequenceId(id) + " shown at the top and inside a group";
            if (CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(object)) {
                for (unsigned m = 0; m < list->GetCount(); ++m)
                    members.insert(GetAnnotationIDForAnn(list->GetSubAnnotationByIndex(m)));
            }
        }
        for (ANNOTATION_ID id : members) {
            if (shown.count(id))
                return "object " + SequenceId(id) + " shown beside the group holding it";
        }
    }
    return std::string();
}

// Runs the actions on a new lesson and answers the first fault found, ""
// when none. `log` gets what each action did.
std::string SequenceRun(
    const SequenceKindList& kinds, const std::vector<SequenceAction>& actions, std::vector<std::string>* log)
{
    SequenceLesson lesson;
    CUndoRedoManager& manager = lesson.Manager();
    std::vector<SequenceEntry> undo;
    std::vector<SequenceEntry> redo;
    auto note = [&](const std::string& text) {
        if (log)
            log->push_back(text);
    };
    auto counts = [&]() -> std::string {
        if (manager.GetUndoCount() != undo.size() || manager.GetRedoCount() != redo.size())
            return "the manager holds " + std::to_string(manager.GetUndoCount()) + " undo and "
                + std::to_string(manager.GetRedoCount()) + " redo records, expected "
                + std::to_string(undo.size()) + " and " + std::to_string(redo.size());
        return std::string();
    };
    auto undoOne = [&]() -> std::string {
        const SequenceEntry entry = undo.back();
        undo.pop_back();
        manager.Undo();
        const LessonPicture now = TakeLessonPicture(*lesson.document);
        if (now != entry.before)
            return "after undo the lesson differs:\n" + entry.before.Diff(now);
        redo.push_back(entry);
        return std::string();
    };
    auto redoOne = [&]() -> std::string {
        SequenceEntry entry = redo.back();
        redo.pop_back();
        const LessonPicture before = TakeLessonPicture(*lesson.document);
        manager.Redo();
        const LessonPicture now = TakeLessonPicture(*lesson.document);
        if (entry.known && now != entry.after)
            return "after redo the lesson differs:\n" + entry.after.Diff(now);
        undo.push_back(SequenceEntry { before, now, true });
        return std::string();
    };
    auto checked = [&](const std::string& fault) -> std::string {
        if (!fault.empty())
            return fault;
        const std::string structure = SequenceStructureFault(lesson);
        if (!structure.empty())
            return structure;
        return counts();
    };

    for (const SequenceAction& action : actions) {
        std::string fault;
        if (action.what == SequenceAction::Undo) {
            if (undo.empty())
                continue;
            note("undo");
            fault = checked(undoOne());
        } else if (action.what == SequenceAction::Redo) {
            if (redo.empty())
                continue;
            note("redo");
            fault = checked(redoOne());
        } else {
            const SequenceKind& kind = kinds[action.kind];
            SequenceRandom random(action.seed);
            const std::vector<PAGE_ID> pages = lesson.PageOrder();
            // Objects live on the first pages; page edits take any page.
            const PAGE_ID page
                = pages[random.Below(kind.lessonLevel ? pages.size() : std::min<size_t>(2, pages.size()))];
            lesson.host.SetCurrentPageAnswer(page);
            lesson.document->GetDocUIState()->SetCurrentPage(page, false, false);
            SequenceStep step { lesson, random, page, lesson.Pages().GetPageController(page),
                dynamic_cast<CScrivPageModel*>(lesson.PageList().GetPageModel(page).get()) };
            const LessonPicture before = TakeLessonPicture(*lesson.document);
            const unsigned records = manager.GetUndoCount();
            const bool redoWaiting = !redo.empty();
            std::string what;
            if (kind.opensOwnCommand) {
                what = kind.run(step);
            } else {
                const int status = manager.StartCommand(kind.type, kind.pointer, 0, CAtlString());
                if (status != 5)
                    return "the command of " + std::string(kind.name) + " did not open";
                what = kind.run(step);
                manager.FinishCommand(status, kind.pointer);
            }
            const LessonPicture after = TakeLessonPicture(*lesson.document);
            if (what.empty())
                what = "nothing to do";
            note(std::string(kind.name) + " (choices " + std::to_string(action.seed) + "): " + what);
            if (manager.GetUndoCount() == records) {
                if (after != before)
                    return "the edit changed the lesson without a record:\n" + before.Diff(after);
                continue;
            }
            if (manager.GetUndoCount() != records + 1)
                return "the edit left " + std::to_string(manager.GetUndoCount() - records) + " records";
            undo.push_back(SequenceEntry { before, after, true });
            // What a newer edit left waiting may still be redone, to an end
            // no picture foretells.
            if (redoWaiting)
                redo.assign(
                    manager.GetRedoCount(), SequenceEntry { LessonPicture(), LessonPicture(), false });
            fault = checked(std::string());
        }
        if (!fault.empty())
            return fault;
    }
    for (const char* phase : { "undo all", "redo all", "undo all again" }) {
        const bool undoing = phase[0] == 'u';
        note(phase);
        while (undoing ? !undo.empty() : !redo.empty()) {
            const std::string fault = checked(undoing ? undoOne() : redoOne());
            if (!fault.empty())
                return std::string(phase) + ": " + fault;
        }
    }
    return std::string();
}

// The shortest sequence still failing that taking out single actions or
// runs of them finds.
std::vector<SequenceAction> SequenceShrink(const SequenceKindList& kinds, std::vector<SequenceAction> actions)
{
    for (size_t chunk = actions.size() / 2; chunk >= 1; chunk /= 2) {
        for (size_t at = 0; at + chunk <= actions.size();) {
            std::vector<SequenceAction> fewer(actions);
            fewer.erase(fewer.begin() + long(at), fewer.begin() + long(at + chunk));
            if (!SequenceRun(kinds, fewer, nullptr).empty())
                actions.swap(fewer);
            else
                at += 1;
        }
        if (chunk == 1)
            break;
    }
    return actions;
}

std::string SequenceReport(
    const SequenceKindList& kinds, uint64_t seed, const std::vector<SequenceAction>& actions)
{
    std::vector<std::string> log;
    const std::string fault = SequenceRun(kinds, actions, &log);
    std::string text = "seed " + std::to_string(seed) + ", shortest failing sequence of "
        + std::to_string(actions.size()) + " actions:\n";
    for (size_t i = 0; i < log.size(); ++i)
        text += "  " + std::to_string(i + 1) + ". " + log[i] + "\n";
    return text + fault;
}

class UndoRandomSequenceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
    }
    // Runs `count` sequences from `first` on; the report of the first that
    // fails, "" when none does.
    static std::string RunSequences(
        const SequenceKindList& kinds, uint64_t first, unsigned count, const SequenceOptions& options)
    {
        for (uint64_t seed = first; seed < first + count; ++seed) {
            const std::vector<SequenceAction> actions = SequenceMake(kinds, seed, options);
            if (!SequenceRun(kinds, actions, nullptr).empty())
                return SequenceReport(kinds, seed, SequenceShrink(kinds, actions));
        }
        return std::string();
    }
};

TEST_F(UndoRandomSequenceTest, UndoAllAndRedoAllGiveTheLessonBack)
{
    const std::string report = RunSequences(SequenceKinds(), 1, 300, SequenceOptions());
    EXPECT_TRUE(report.empty()) << report;
}

// Numbers written into pages must not follow the locale.
TEST_F(UndoRandomSequenceTest, UndoAllAndRedoAllGiveTheLessonBackUnderADecimalComma)
{
    const GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    if (!german.available())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    const std::string report = RunSequences(SequenceKinds(), 5001, 40, SequenceOptions());
    EXPECT_TRUE(report.empty()) << report;
}

// Sequences the check once found, each action by its kind and the seed of
// its choices, as a failure prints them.
TEST_F(UndoRandomSequenceTest, SequencesOnceFoundComeBack)
{
    struct Step {
        const char* kind; // null: undo
        uint64_t seed;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
    };
    const Row rows[] = {
        { "a table resized, then copied",
            { { "add a table", 1746347525u }, { "resize", 4235034468u }, { "duplicate", 1389558710u } } },
        { "a table resized", { { "add a table", 2060076708u }, { "resize", 4208614360u } } },
        { "a group with a turned stroke mirrored, a stroke added, the group's members erased",
            { { "add a picture below the others by a pen", 4259296714u },
                { "add a picture below the others by a pen", 1577019964u }, { "turn by", 4281353407u },
                { "group", 2677882221u }, { "mirror", 3558070989u }, { "add a stroke", 434649444u },
                { "erase across a stroke", 375002595u } } },
        { "nested groups turned about another point, then their members erased",
            { { "delete a page group", 139925092u }, { "add a page", 1491104423u }, { "add a stroke", 213849556u },
                { nullptr, 0 }, { "add a stroke", 268456957u }, { "duplicate", 3474473537u },
                { "add a text", 4003900302u }, { "font of a text", 4071635824u }, { "group", 1913677655u },
                { "add a text", 2257298366u }, { "group", 1167802265u },
                { "rotate about another point", 3525278042u }, { "delete a page", 153838675u },
                { "erase across a stroke", 665784413u } } },
        { "a group deleted and another moved, both undone, then the ink cleared",
            { { "delete a page group", 95179524u }, { "move a page group", 970645717u }, { nullptr, 0 },
                { nullptr, 0 }, { "clear the ink", 2381110599u } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<SequenceAction> actions;
        for (const Step& step : row.steps) {
            SequenceAction action;
            action.seed = step.seed;
            action.what = step.kind ? SequenceAction::Edit : SequenceAction::Undo;
            for (size_t k = 0; step.kind && k < SequenceKinds().size(); ++k) {
                if (std::string(SequenceKinds()[k].name) == step.kind)
                    action.kind = k;
            }
            ASSERT_TRUE(!step.kind || std::string(SequenceKinds()[action.kind].name) == step.kind)
                << step.kind;
            actions.push_back(action);
        }
        const std::string fault = SequenceRun(SequenceKinds(), actions, nullptr);
        EXPECT_TRUE(fault.empty()) << SequenceReport(SequenceKinds(), 0, actions);
    }
}

// A change recorded by hand that puts back nothing.
class SequenceForgetfulBit : public CUndoBit {
public:
    bool Undo() override { return true; }
    bool Redo() override { return true; }
};

// The check itself: an edit whose undo forgets is found, and reported with
// the seed and the one action that shows it.
TEST_F(UndoRandomSequenceTest, AForgetfulUndoIsReportedWithItsSeedAndShortestSequence)
{
    SequenceKindList kinds = SequenceKinds();
    kinds.push_back({ "rename, forgetting the old name", UNDOREDO_RENAMEPAGE, kSequenceEveryone, false, false,
        [](SequenceStep& s) {
            s.model->SetPageName(CAtlString(L"Vergessen"));
            s.lesson.Manager()
                .GetUndoRedoRecord(kSequenceEveryone)
                ->AddUndoBit(boost::make_shared<SequenceForgetfulBit>());
            return std::string("page");
        } });
    const std::string report = RunSequences(kinds, 1, 20, SequenceOptions());
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(0u, report.find("seed ")) << report;
    for (const char* part :
        { "shortest failing sequence of 1 actions", "1. rename, forgetting the old name (choices ",
            "2. undo all", "after undo the lesson differs", "name differs" })
        EXPECT_NE(std::string::npos, report.find(part)) << part << " not in\n" << report;
}

} // namespace
