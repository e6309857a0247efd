// Random sequences of edits, undos and redos made on a real lesson through
// its controllers and selections, as a host makes them. After every step
// the whole lesson is compared with what it must be: an undo gives back the
// lesson before the record's edit (or redo), a redo gives back the lesson
// the edit left. Every sequence ends with undo all, redo all and undo all.
// A failing sequence is shrunk to the shortest one that still fails and
// printed with its seed, so that it can be replayed by hand. Sequences that
// save also save at random points, reopen the file, compare the reopened
// lesson with what was saved, save it again byte for byte and go on with it.

#include "AnnotationFactory.h"
#include "CAnnotationInkbased.h"
#include "CAnnotationManipulator.h"
#include "CColorProp.h"
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "CUndoBit.h"
#include "CXMLAnnotationHelper.h"
#include "CZipArchive.h"
#include "CZipHelper.h"
#include "CoAnnotation3D.h"
#include "CoAnnotationFlash.h"
#include "CoAnnotationPen.h"
#include "GermanProcessLocale.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Table.h"
#include "IFlashPanel.h"
#include "IScrivPageSelection.h"
#include "MakeTestLesson.h"
#include "QuizLessonFile.h"
#include "RecordingObject3DPool.h"
#include "RegisterFlashAnnotations.h"
#include "RegisterInkAnnotations.h"
#include "RegisterMediaAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "Sanitized.h"
#include "TestBox.h"
#include "UndoRoundTripLesson.h"
#include "UndoTestObjects.h"
#include "externaldataconverter.h"
#include "tempfilemanager.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using undoroundtrip::GroupedLesson;
using undoroundtrip::LessonPicture;
using undoroundtrip::TakeLessonPicture;

// The pointer of edits that are not tied to one pen. Commands are opened and finished per pointer,
// so a kind's edit and its command have to name the same one.
const POINTER_ID kSequenceEveryone(0xFFFFFFFFu);
const POINTER_ID kSequencePen(3);
// Serves two ends: as a position it means above all other objects, and as an object id it is the
// -1 that stands for no object.
constexpr unsigned kSequenceTop = 0xFFFFFFFFu;

// A small generator of its own, so that a seed means the same sequence on
// every standard library.
class SequenceRandom {
public:
    // The constant is added because a state of zero would stay zero through the shifts below and
    // yield nothing but zeros; seed 0 would otherwise start there. The multiplication spreads
    // neighbouring seeds, such as 1 and 2, far apart.
    explicit SequenceRandom(uint64_t seed)
        : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull)
    {
    }
    // Three shifts with exclusive or over 64 bits, where bits pushed out are simply lost. The
    // answer is taken from bits 16 to 47 of the new state, so the full state never shows in a
    // single draw.
    uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return uint32_t(m_state >> 16);
    }
    // 0 <= answer < n; 0 for n 0.
    size_t Below(size_t n) { return n ? Next() % n : 0; }
    // Both ends can be drawn, in 10000 equal steps. Between(-40, 40) with a draw of 2500 gives -40
    // + 80 * 0.25 = -20.
    float Between(float low, float high) { return low + (high - low) * float(Next() % 10001) / 10000.0f; }

private:
    // The whole state: two generators made from the same seed give the same draws, which replaying
    // and shrinking rely on.
    uint64_t m_state;
};

// The 3-D engine of every sequence's models.
mosaiq::test::RecordingObject3DPool& SequenceModels()
{
    // One pool for the whole process, made at first use. The suite attaches its address to the 3-D
    // objects, and each lesson sets up its next model in it.
    static mosaiq::test::RecordingObject3DPool pool;
    return pool;
}

// The lesson a sequence runs on: two groups of three and two pages, the
// first two pages holding strokes, a text and a picture. A lesson that is
// saved holds pictures of the working set, which read back, and on its
// second page a Flash panel and a 3-D model too.
class SequenceLesson : public GroupedLesson {
public:
    // Fills the first two pages and then empties the history, so that the manager starts with no
    // records, as the lists kept by SequenceRun do.
    explicit SequenceLesson(bool saved = false)
        : saved(saved)
    {
        Place(0, undotest::Line(50, 100));
        Place(0, undotest::Line(80, 200, 0x0000FFu));
        Place(0, undotest::Text(*document, L"Brüche", 100, 300));
        Place(0, Picture(RectF(300, 120, 60, 40)));
        Place(0, undotest::Line(60, 420));
        Place(1, undotest::Line(100, 150));
        Place(1, undotest::Text(*document, L"Zähler", 150, 250));
        if (saved) {
            // Titled as the lesson's groups are: an untitled one reads back
            // as " ".
            for (size_t g = 0; g < groups.size(); ++g)
                document->GetGroupListModel()->GetGroup(groups[g])->SetTitle(
                    CAtlString((L"Kapitel " + std::to_wstring(g + 1)).c_str()));
            // Should the panel not be made, Place reports it as a failure of the test, and the
            // lesson is built without it.
            CComPtr<IAnnotation4Base> panel;
            CAnnotationManipulator::CreateVoteFeedbackAnnotation(document->GetTempFileManager(), &panel.p);
            if (panel)
                panel->put_RawPosition(RectF(420, 320, 200, 150));
            Place(1, panel);
            Place(1, Model());
        }
        Manager().EmptyUndoRedoHistory(0);
    }

    // Asked of the document at each call, because Reopened puts another document in its place. The
    // pointer belongs to the document and is null if its manager is of another class.
    CTempFileManager* WorkingSet()
    {
        return dynamic_cast<CTempFileManager*>(document->GetTempFileManager().get());
    }
    // A picture at the bounds: of the working set when the lesson is saved,
    // else a test box.
    CComPtr<IAnnotation4Base> Picture(RectF bounds)
    {
        if (!saved)
            return undotest::Box(bounds);
        // The running number gives each staged file a name of its own within the lesson.
        const QString file = Staged(QStringLiteral("picture%1.png").arg(++m_staged));
        QImage pixels(6, 4, QImage::Format_RGB32);
        // The red part follows the number, so neighbouring pictures differ in their bytes: the
        // first has 37, the seventh 259 % 256 = 3. A save that mixed up two pictures would thus
        // show.
        pixels.fill(QColor(int(m_staged * 37 % 256), 90, 160));
        CComPtr<IAnnotation4Base> picture;
        if (pixels.save(file, "PNG"))
            picture
                = WorkingSet()->HandleStagingAreaImage(COrvanFilePath(CAtlString(file.toUtf8().constData())));
        if (picture)
            picture->put_RawPosition(bounds);
        return picture;
    }
    // A 3-D model of the working set.
    CComPtr<IAnnotation4Base> Model()
    {
        // Pictures and models share one counter, so a saved lesson starts with picture1.png and
        // globe2.dae.
        const QString file = Staged(QStringLiteral("globe%1.dae").arg(++m_staged));
        QFile out(file);
        // The text is 10 bytes long, and a shorter write counts as failed. The answer is then
        // null, as for a model that could not be made.
        if (!out.open(QIODevice::WriteOnly) || out.write("<COLLADA/>") != 10)
            return {};
        // Closed first, so that the bytes are in the file before the working set is given its
        // path.
        out.close();
        // Tells the recording engine which folders and files the next model has. This has to be
        // done before the call below, which makes that model.
        mosaiq::test::RecordingObject3DPool::ModelSetup& next = SequenceModels().NextModel();
        next.folders = { CAtlString() };
        next.files = { CAtlString(file.toUtf8().constData()) };
        CComPtr<IAnnotation4Base> model
            = WorkingSet()->HandleOriginalColladaFiles(COrvanFilePath(CAtlString(file.toUtf8().constData())));
        if (model)
            model->put_RawPosition(RectF(100, 350, 160, 120));
        return model;
    }
    // Goes on with the lesson reopened from a save: the host's session
    // manager follows it, and nothing is left to undo.
    void Reopened(const boost::shared_ptr<CScrivletDocument>& lesson)
    {
        // The session manager is taken off the old document before the new one takes its place,
        // then tied to the new one from both sides.
        document->SetSVVoxtalManager(nullptr);
        document = lesson;
        // The reopened lesson numbers its objects anew, so the remembered id could name some other
        // object there.
        replacedTable = kSequenceTop;
        replacedCell = -1;
        document->SetSVVoxtalManager(&voting);
        voting.SetDocument(document);
    }

    void Place(size_t page, IAnnotation4Base* object)
    {
        // A non-fatal failure: the test fails, but the sequence goes on and the fault text it
        // returns says nothing of this.
        if (!object) {
            ADD_FAILURE() << "no object to place";
            return;
        }
        const boost::shared_ptr<IScrivPageController> controller = Controller(page);
        controller->AddToForeground(
            controller->AddToMasterList(object, true), kSequenceTop, nullptr, POINTER_ID());
    }
    // The pages as the lesson orders them now.
    std::vector<PAGE_ID> PageOrder()
    {
        // A copy of the order at this moment. Page edits add, delete and move pages, so a step has
        // to ask again rather than keep an earlier answer.
        CAtlArray<PAGE_ID> ids;
        PageList().GetPageIDs(ids);
        return std::vector<PAGE_ID>(ids.GetData(), ids.GetData() + ids.GetCount());
    }
    std::vector<tagGROUPID> GroupOrder()
    {
        // Asked of the model at each call for the same reason: group edits change both the number
        // and the order of the groups.
        const boost::shared_ptr<IGroupListModel> list = document->GetGroupListModel();
        std::vector<tagGROUPID> ids;
        for (unsigned g = 0; g < list->GetGroupCount(); ++g)
            ids.push_back(list->GetGroupFromIndex(g));
        return ids;
    }

    // Fixed when the lesson is made. It decides whether pictures are files of the working set or
    // plain boxes, and whether the second page has a panel and a model.
    const bool saved;
    // The table cell last given new content, which the next cell edit
    // takes.
    ANNOTATION_ID replacedTable = kSequenceTop;
    // Meaningful just as long as replacedTable names a table; -1 when no cell is remembered.
    int replacedCell = -1;

private:
    QString Staged(const QString& name)
    {
        const QString staging = QString(WorkingSet()->GetStagingAreaPath().GetDirectoryPathString());
        // Makes the staging folder with its parents if need be and does no harm when it is there
        // already.
        QDir().mkpath(staging);
        return staging + "/" + name;
    }

    // Counts the files staged by this lesson; it also goes on after a reopen, so names are not
    // used twice.
    int m_staged = 0;
};

// One step's view of the lesson: a page picked for it, its controller and
// what it shows.
struct SequenceStep {
    SequenceLesson& lesson;
    // Made from the action's own seed, so what a step draws does not depend on how many draws
    // earlier steps made.
    SequenceRandom& random;
    PAGE_ID page;
    boost::shared_ptr<IScrivPageController> controller;
    // Null when the page has no model of this class. Shown then answers an empty list, while Find
    // expects a model.
    CScrivPageModel* model = nullptr;

    std::vector<ANNOTATION_ID> Shown(const std::function<bool(IAnnotation4Base*)>& wanted = nullptr) const
    {
        // Goes through the objects in the order the page shows them, from the bottom up. Members
        // of a group are not met here, just the group object, so edits are made on whole groups.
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
        // With nothing to choose from, no number is drawn. How many draws a step makes thus
        // depends on the page, which is why each action has a seed of its own.
        return ids.empty() ? kSequenceTop : ids[random.Below(ids.size())];
    }
    // Distinct shown objects, at least `atLeast` when the page has them, in
    // page order.
    CAtlArray<ANNOTATION_ID>& PickSeveral(CAtlArray<ANNOTATION_ID>& out, size_t atLeast = 1) const
    {
        out.RemoveAll();
        const std::vector<ANNOTATION_ID> ids = Shown();
        // One toss of a coin per object, so that any subset of the page can come up.
        for (ANNOTATION_ID id : ids) {
            if (random.Below(2))
                out.Add(id);
        }
        // Fills up with the first objects not yet taken. If all coins fell against and atLeast is
        // 1, the answer is the bottom object. A page with too few objects still gives too few, so
        // callers that need two check the count.
        for (size_t i = 0; out.GetCount() < atLeast && i < ids.size(); ++i) {
            bool taken = false;
            for (size_t k = 0; k < out.GetCount(); ++k)
                taken |= out[k] == ids[i];
            if (!taken)
                out.Add(ids[i]);
        }
        return out;
    }
    // Looks among all registered objects of the page, shown or not, since registering and showing
    // are two separate steps.
    CComPtr<IAnnotation4Base> Find(ANNOTATION_ID id) const { return model->FindInMasterList(id); }
    boost::shared_ptr<IScrivPageSelection> Select(const CAtlArray<ANNOTATION_ID>& ids) const
    {
        const boost::shared_ptr<IScrivPageSelection> everyone = controller->GetAllUsersPageSelection();
        // Clears what an earlier step left selected, so that the edit reaches exactly the ids
        // given.
        everyone->UnselectAll(true);
        everyone->AddSelection(ids, SELECTION_ID(), false);
        return everyone;
    }
    // Keeps the low 24 bits, leaving the top byte of the colour zero.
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

bool SequenceIsModel(IAnnotation4Base* object)
{
    return object->GetAnnotationType() == ANNOTATION_3D;
}

CComPtr<IFlashPanel> SequencePanel(IAnnotation4Base* object)
{
    CComPtr<IFlashPanel> panel;
    // The result code is not looked at: an object without the interface leaves the pointer null,
    // and callers test that. A null object gives null as well, so the answer of Find can be passed
    // straight in.
    if (object)
        object->QueryInterface(UUID_IFlashPanel, reinterpret_cast<void**>(&panel.p));
    return panel;
}

std::string SequenceId(ANNOTATION_ID id)
{
    // Printed as a signed number, so that the id for no object reads as -1 in a report.
    return std::to_string(int(id));
}

std::string SequenceIds(const CAtlArray<ANNOTATION_ID>& ids)
{
    return "[" + undoroundtrip::IdsText(ids) + "]";
}

std::string SequenceNumber(float value)
{
    // QString::number writes a decimal point under any locale, so a report reads the same in the
    // runs with a German locale.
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
    // Also the key by which kinds are left out and by which the fixed sequences further down find
    // them, so renaming a kind means changing those lists too.
    const char* name;
    // The type and the pointer open the surrounding command. For a kind that opens its own
    // command, the run does not use either.
    tagUNDOREDOTYPE type;
    POINTER_ID pointer;
    bool opensOwnCommand;
    // Such a kind may be given any page of the lesson, while the others get one of the first two,
    // where the objects are. Options can also leave these kinds out together.
    bool lessonLevel; // an edit of pages or page groups
    // Has to take all its choices from the step's generator, or a failing sequence could not be
    // run again the same way.
    std::function<std::string(SequenceStep&)> run;
    // Comes last with a default, so that most entries need not mention it. Such a kind is filtered
    // out before any number is drawn, so adding one leaves the sequences of the runs without saves
    // as they were.
    bool savedOnly = false; // only in sequences that save (kinds added later)
};

using SequenceKindList = std::vector<SequenceKind>;

const SequenceKindList& SequenceKinds()
{
    using Step = SequenceStep;
    // Built once and shared. The order is part of what a seed means, because a sequence picks
    // kinds by their place in the list: putting one in the middle changes the random sequences,
    // though not the fixed ones, which go by name.
    static const SequenceKindList kinds = {
        { "add a stroke", UNDOREDO_PASTE, kSequenceEveryone, false, false,
            [](Step& s) {
                const float x = s.random.Between(0, 500);
                const float y = s.random.Between(0, 560);
                const ANNOTATION_ID id
                    = s.controller->AddToMasterList(undotest::Line(x, y, s.Colour()), true);
                s.controller->AddToForeground(id, kSequenceTop, nullptr, kSequenceEveryone);
                return "stroke " + SequenceId(id) + " at " + SequenceNumber(x) + "," + SequenceNumber(y);
            } },
        { "add a picture below the others by a pen", UNDOREDO_PASTE, kSequencePen, false, false,
            [](Step& s) {
                const RectF bounds(s.random.Between(0, 600), s.random.Between(0, 500), 40, 30);
                const ANNOTATION_ID id = s.controller->AddToMasterList(s.lesson.Picture(bounds), true);
                // Position 0 is the bottom of the page, the opposite end from kSequenceTop.
                s.controller->AddToForeground(id, 0, nullptr, kSequencePen);
                return "picture " + SequenceId(id);
            } },
        { "add below the page's bottom", UNDOREDO_PASTE, kSequenceEveryone, false, false,
            [](Step& s) {
                // The top lies between 20 above the page's end and 100 below it. With a height of
                // 80 the object reaches past the end in either case.
                const float top = float(s.model->GetPageHeight()) + s.random.Between(-20, 100);
                const ANNOTATION_ID id
                    = s.controller->AddToMasterList(s.lesson.Picture(RectF(100, top, 50, 80)), true);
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
                // The pattern shared by the kinds that take one object: an empty page yields the
                // -1 id, and the empty answer tells the run that there was nothing to do.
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
                // The position is read first so that width and height stay as they are; just the
                // corner is replaced.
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
                // The same offset is applied three times, so dx = 10 moves the objects by 30 in
                // all.
                const float dx = s.random.Between(-40, 40);
                const float dy = s.random.Between(-40, 40);
                // A drag comes in several small offsets, then settles.
                for (int part = 0; part < 3; ++part) {
                    for (size_t i = 0; i < ids.GetCount(); ++i)
                        s.controller->OffsetAnnotation(ids[i], dx, dy, 1.0f, kSequencePen);
                }
                // Ends the drag after the last offset, still inside the one command, so the whole
                // drag is undone as one edit.
                s.controller->PositionObjectsAtEndOfMove(PointF(0, 0), ids);
                return SequenceIds(ids) + " by 3x " + SequenceNumber(dx) + "," + SequenceNumber(dy);
            } },
        { "arrow keys", UNDOREDO_MOVE, kSequenceEveryone, false, false,
            [](Step& s) {
                CAtlArray<ANNOTATION_ID> ids;
                if (s.PickSeveral(ids).IsEmpty())
                    return std::string();
                // Each of -1, 0 and 1 can come up, and both may be 0. The keys then move nothing,
                // which the run accepts as long as the lesson is unchanged.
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
                // One factor for both sides, so the shape keeps its proportions. The corner stays
                // where it was.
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
                // Steps of five degrees from 0 to 355. The next kind draws any angle and hands
                // over a centre, where this one passes none.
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
                // An amount to turn by, added to the present angle, where the two kinds above set
                // the angle itself.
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
                // Called on the concrete controller class, hence the cast. The call opens its own
                // command, as the entry says.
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
                // Goes to the controller with the ids themselves, unlike forward and backward,
                // which act on the selection.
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
                // Asks for two objects at least and checks, as a page may hold fewer. A group can
                // be among them, which is how nested groups come about.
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
                // The centre lies on the middle line of the object, somewhere within its width, so
                // the circle touches the object's bounds whatever the radius. The object need not
                // be a stroke.
                const PointF centre(
                    bounds.X + s.random.Between(0, bounds.Width), bounds.Y + bounds.Height / 2);
                const float radius = s.random.Between(3, 60);
                s.controller->DoEraseCircleInForegroundList(centre, radius);
                // Belongs to the erasing and follows it inside the same command, so that whatever
                // it changes is undone along with it.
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
                // A size the editor offers: a file's sizes read back
                // snapped to these.
                static const int sizes[] = { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 };
                // Divides the bytes of the array by those of one element, so the draw follows the
                // list when a size is added.
                const int size = sizes[s.random.Below(sizeof sizes / sizeof sizes[0])];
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
                // The new text is registered but not put on the page by hand: the replacement
                // brings it in by its id, in place of the old one.
                s.controller->ReplaceAnnotation(id, other, kSequenceTop, true, kSequenceEveryone);
                return SequenceId(id) + " by " + SequenceId(other);
            } },
        { "replace by a picture", UNDOREDO_PASTE, kSequenceEveryone, false, false,
            [](Step& s) {
                const ANNOTATION_ID id = s.Pick();
                if (id == kSequenceTop)
                    return std::string();
                const ANNOTATION_ID other
                    = s.controller->AddToMasterList(s.lesson.Picture(RectF(20, 30, 40, 40)), true);
                s.controller->ReplaceAnnotation(id, other, kSequenceTop, true, kSequenceEveryone);
                return SequenceId(id) + " by " + SequenceId(other);
            } },
        { "mirror", UNDOREDO_MIRRORED, kSequenceEveryone, false, false,
            [](Step& s) {
                CAtlArray<ANNOTATION_ID> ids;
                if (s.PickSeveral(ids).IsEmpty())
                    return std::string();
                // Property 50 or 51 by the toss of a coin, so that both ways of mirroring are
                // tried over the sequences.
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
                // The draw is 0 to 3, so the default branch is the fourth way and is as likely as
                // the others.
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
                // Either 0 or 2, so a later step may take back the lock an earlier one set.
                const long flags = long(s.random.Below(2)) * 2;
                s.controller->PutAnnotationProperty(
                    id, CLongProp(PROPERTYID(5), flags), nullptr, kSequenceEveryone);
                return SequenceId(id) + " flags " + std::to_string(flags);
            } },
        { "add a table", UNDOREDO_INSERTTABLE, kSequenceEveryone, false, false,
            [](Step& s) {
                CComPtr<IAnnotation4Base> table
                    = CreateTableAnnotation(s.lesson.document->GetTempFileManager(), 2, 2);
                // A table that could not be made counts as nothing to do rather than as a fault.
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
                // One check covers two cases: no table on the page, where the id is -1 and nothing
                // is found, and an object that is no table.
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
                // Drawn without regard to how many pages the group has, so a position past its end
                // is tried as well.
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
                // The move needs the group the page is leaving, which is found by searching the
                // pages of each group. It keeps its default value if no group lists the page.
                tagGROUPID from;
                for (const tagGROUPID& group : groups) {
                    CAtlArray<PAGE_ID> pages;
                    list->GetGroup(group)->GetPageIDs(pages);
                    for (size_t i = 0; i < pages.GetCount(); ++i) {
                        if (pages[i] == s.page)
                            from = group;
                    }
                }
                // May be the group the page is in already, which makes this a move within the
                // group.
                const tagGROUPID to = groups[s.random.Below(groups.size())];
                const unsigned at = unsigned(s.random.Below(3));
                s.lesson.Pages().MovePage(s.page, from, to, at);
                return std::string(CAtlStringA(s.page.GetText()).GetString()) + " to group "
                    + std::string(CAtlStringA(to.GetText()).GetString()) + " at " + std::to_string(at);
            } },
        { "add a page group", UNDOREDO_ADDPAGEGROUP, kSequenceEveryone, false, true,
            [](Step& s) {
                // One more than the number of groups, so that a new group can also be put last:
                // with two groups the position is 0, 1 or 2.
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
                // Counts the group itself, so it may be sent to where it already is.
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
                // Reads the files into the lesson's working set first. The next call makes the
                // drop from what was read, inside a command that it opens itself with the type
                // given to it.
                converter.InitializeToTempFileManager(
                    s.lesson.document->GetTempFileManager(), files, nullptr, nullptr, none);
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
        { "replace a table cell", UNDOREDO_PASTE, kSequenceEveryone, false, false,
            [](Step& s) {
                const ANNOTATION_ID id = s.Pick(CAnnotationManipulator::IsTableAnnotation);
                CComPtr<IAnnotation4Table> table = CAnnotationManipulator::MakeTable(s.Find(id));
                if (!table || table->GetCellCount() <= 0)
                    return std::string();
                const int cell = int(s.random.Below(size_t(table->GetCellCount())));
                const ANNOTATION_ID text
                    = s.controller->AddToMasterList(undotest::Text(*s.lesson.document, L"Zelle", 0, 0), true);
                s.controller->ReplaceTableContent(id, text, cell, false, kSequenceEveryone);
                // Remembered for the kind that colours a cell, so that a cell given new content is
                // the next one edited.
                s.lesson.replacedTable = id;
                s.lesson.replacedCell = cell;
                return SequenceId(id) + " cell " + std::to_string(cell) + " by " + SequenceId(text);
            },
            true },
        { "colour a table cell's content", UNDOREDO_COLOR, kSequencePen, false, false,
            [](Step& s) {
                // Drawn even when a remembered table takes its place just below, so the later
                // draws of this step follow in the same way.
                ANNOTATION_ID id = s.Pick(CAnnotationManipulator::IsTableAnnotation);
                int cell = -1;
                // The cell given new content last, once.
                if (s.Find(s.lesson.replacedTable)) {
                    id = s.lesson.replacedTable;
                    cell = s.lesson.replacedCell;
                    // Forgotten after one use, so that later edits of this kind choose freely
                    // among tables and cells.
                    s.lesson.replacedTable = kSequenceTop;
                }
                CComPtr<IAnnotation4Table> table = CAnnotationManipulator::MakeTable(s.Find(id));
                if (!table || table->GetCellCount() <= 0)
                    return std::string();
                // Also catches a remembered cell that the table no longer has: cell 5 of a table
                // that is back to 4 cells is replaced by a random one.
                if (cell < 0 || cell >= table->GetCellCount())
                    cell = int(s.random.Below(size_t(table->GetCellCount())));
                IAnnotation4Base* content = nullptr;
                table->GetCellContent(cell, &content);
                // An empty cell has nothing to colour.
                if (!content)
                    return std::string();
                const unsigned colour = s.Colour();
                ANNOTATION_ID replacement = kSequenceTop;
                s.controller->PutAnnotationPropertyInTable(table, GetAnnotationIDForAnn(content),
                    CColorProp(PROPERTYID(1), colour), &replacement, kSequencePen);
                return SequenceId(id) + " cell " + std::to_string(cell) + " " + std::to_string(colour);
            },
            true },
        { "turn a 3-D model", UNDOREDO_3DROTATE, kSequenceEveryone, false, false,
            [](Step& s) {
                const ANNOTATION_ID id = s.Pick(SequenceIsModel);
                if (id == kSequenceTop)
                    return std::string();
                // Quarter turns about each axis: matrices that text holds exactly.
                static const char* const turns[] = { "0,1,0,-1,0,0,0,0,1", "1,0,0,0,0,1,0,-1,0",
                    "0,0,-1,0,1,0,1,0,0", "-1,0,0,0,-1,0,0,0,1" };
                // The bound must match the number of turns listed above.
                const char* turn = turns[s.random.Below(4)];
                s.controller->Put3DRotation(id, CAtlStringA(turn));
                return SequenceId(id) + " " + turn;
            },
            true },
        { "set a panel variable", UNDOREDO_PANELVARIABLECHANGE, kSequenceEveryone, false, false,
            [](Step& s) {
                const ANNOTATION_ID id
                    = s.Pick([](IAnnotation4Base* object) { return !!SequencePanel(object); });
                CComPtr<IFlashPanel> panel = SequencePanel(s.Find(id));
                if (!panel)
                    return std::string();
                // The panel's content reports a change through the host. A
                // variable the panel has: undone, one it lacked stays with
                // an empty value.
                const CAtlString name(L"anonymous");
                const CAtlString value(s.random.Below(2) ? L"yes" : L"no");
                // Read before the new value is set, because the notice below has to carry both and
                // the old one would be gone by then.
                const CAtlString old = panel->GetPanelVariable(name);
                panel->SetPanelVariable(name, value);
                s.lesson.document->GetNotifier()->PanelVariableChanged(s.page, id, name, old, value);
                return SequenceId(id) + " " + QString(name).toStdString() + "="
                    + QString(value).toStdString();
            },
            true },
    };
    return kinds;
}

// What a sequence is made of: an edit of a kind, an undo or a redo, each
// with the seed of its own choices.
struct SequenceAction {
    enum What { Edit, Undo, Redo, SaveAndReopen } what = Edit;
    // An index into the list of kinds given to SequenceRun, so it has a meaning with that same
    // list alone. Undo, redo and save ignore it.
    size_t kind = 0;
    // Starts the generator that picks the page and then everything within the edit.
    uint64_t seed = 0;
};

struct SequenceOptions {
    bool lessonLevel = true; // page and group edits among the kinds
    // Counts all actions, including undos and redos that later find nothing to do.
    size_t length = 30;
    bool saved = false; // saves and reopens among the actions
    std::set<std::string> leftOut; // kinds by name
};

// Kinds left out of the saving sequences but for the every-kind one, so
// that those run other sequences from the same seeds.
const std::set<std::string>& SequenceNotYetReadBack()
{
    // Names as in the list of kinds. A name that matches no kind leaves nothing out and is not
    // reported.
    static const std::set<std::string> kinds { "duplicate" };
    return kinds;
}

std::vector<SequenceAction> SequenceMake(
    const SequenceKindList& all, uint64_t seed, const SequenceOptions& options)
{
    SequenceRandom random(seed);
    std::vector<size_t> kinds;
    // The kinds are filtered before anything is drawn, so the same seed with other options gives
    // another sequence.
    for (size_t k = 0; k < all.size(); ++k) {
        if ((options.lessonLevel || !all[k].lessonLevel) && (options.saved || !all[k].savedOnly)
            && !options.leftOut.count(all[k].name))
            kinds.push_back(k);
    }
    std::vector<SequenceAction> actions;
    for (size_t i = 0; i < options.length; ++i) {
        SequenceAction action;
        // Of ten rolls, 0 to 6 are edits, 7 and 8 undos and 9 a redo. In a sequence that saves,
        // roll 6 becomes a save, which leaves six edits to one save.
        const size_t roll = random.Below(10);
        action.what = roll < 7 ? SequenceAction::Edit
            : roll < 9         ? SequenceAction::Undo
                               : SequenceAction::Redo;
        if (options.saved && roll == 6)
            action.what = SequenceAction::SaveAndReopen;
        // Kind and seed are drawn for undos, redos and saves as well, so each action uses up three
        // numbers whatever it is.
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
    // False for a record that was waiting when a newer edit came. Its redo is then not compared,
    // but gives new pictures against which its undo is checked.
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
        // Gathered for each page by itself, so the comparison below is between objects of one
        // page.
        std::set<ANNOTATION_ID> shown;
        std::set<ANNOTATION_ID> members;
        for (unsigned i = 0; i < model->GetForegroundAnnotationCount(); ++i) {
            CComPtr<IAnnotation4Base> object = model->GetForegroundAnnotationByIndex(i);
            if (!object)
                return "a shown id names no object";
            const ANNOTATION_ID id = GetAnnotationIDForAnn(object);
            // The second part of the answer is false when the id was in the set already.
            if (!shown.insert(id).second)
                return "object " + SequenceId(id) + " shown twice";
            if (object->HasAnnotationParent())
                return "object " + SequenceId(id) + " shown at the top and inside a group";
            // Collects the direct members of each group on the page. They are compared after the
            // loop, because a stray member may come before or after its group in the page's order.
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

// A page's text without its response panels: the host's, written with
// the page but never read back into it.
std::string SequenceWithoutPanels(std::string text)
{
    for (size_t at = text.find("<flashpanel"); at != std::string::npos; at = text.find("<flashpanel", at)) {
        const size_t close = text.find('>', at);
        if (close == std::string::npos)
            break;
        size_t end = close + 1;
        // An element closed in its own tag ends right there. Otherwise everything up to and
        // including the closing tag goes, whose length is the 13 added below; without a closing
        // tag the rest of the text goes.
        if (text[close - 1] != '/') {
            const size_t closing = text.find("</flashpanel>", close);
            end = closing == std::string::npos ? text.size() : closing + 13;
        }
        // The search goes on from the same place, where the text after the panel now stands, so
        // two panels in a row are both taken out.
        text.erase(at, end - at);
    }
    // A layer that held panels only is not written at all.
    static const std::string emptied = "<g class=\"foreground\"></g>";
    for (size_t at = text.find(emptied); at != std::string::npos; at = text.find(emptied, at))
        text.erase(at, emptied.size());
    return text;
}

bool SequenceEndsWith(const std::string& text, const std::string& end)
{
    // The length is compared first, as the subtraction would wrap round for a text shorter than
    // the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The lesson as its files hold it: the picture without the shown object
// ids, which a reopened lesson numbers anew, and as a reopen gives it back,
// without response panels or the place of a hidden shade.
LessonPicture SequenceWritten(CScrivletDocument& document)
{
    LessonPicture picture = TakeLessonPicture(document);
    std::vector<LessonPicture::Entry> kept;
    for (LessonPicture::Entry& entry : picture.entries) {
        // The gradebook is packed as it was unpacked, never written from
        // the lesson: a reopen gives back the file's.
        if (SequenceEndsWith(entry.first, " shown") || entry.first == "gradebook")
            continue;
        if (SequenceEndsWith(entry.first, " written"))
            entry.second = SequenceWithoutPanels(entry.second);
        // Emptied but kept, so that the entries of two pictures still stand side by side when they
        // are compared by index.
        if (SequenceEndsWith(entry.first, " panels"))
            entry.second.clear();
        // A hidden shade keeps no place in the file.
        const size_t hidden = entry.second.find(" shade 0 ");
        // Cuts off what follows the mark, so two hidden shades look alike wherever they last were.
        // A shown shade does not have the mark and keeps its place.
        if (SequenceEndsWith(entry.first, " look") && hidden != std::string::npos)
            entry.second = entry.second.substr(0, hidden) + " shade 0 hidden";
        kept.push_back(std::move(entry));
    }
    picture.entries.swap(kept);
    return picture;
}

// A turn by nothing, whatever its centre.
std::string SequenceWithoutIdleCentres(std::string text)
{
    static const std::string idle = "rotate(0.00,";
    for (size_t at = text.find(idle); at != std::string::npos; at = text.find(idle, at + 1)) {
        const size_t close = text.find(')', at);
        if (close == std::string::npos)
            break;
        // Starts at the comma, the last character of the searched text, and stops before the
        // bracket: "rotate(0.00,12.5,30)" becomes "rotate(0.00)". Without its comma the result is
        // not found again.
        text.erase(at + idle.size() - 1, close - (at + idle.size() - 1));
    }
    return text;
}

// Texts alike but for the last digits of their numbers (a reopened lesson
// reads coordinates into floats, a step off what it wrote) and for the
// centres of turns by nothing, which a reopened lesson takes anew.
bool SequenceNear(const std::string& written, const std::string& read)
{
    const std::string one = SequenceWithoutIdleCentres(written);
    const std::string other = SequenceWithoutIdleCentres(read);
    // Answers where the number starting at the position ends, or the position itself when there is
    // none. A minus sign counts when a digit follows it.
    const auto numberAt = [](const std::string& text, size_t at) {
        size_t end = at;
        if (end < text.size() && text[end] == '-')
            ++end;
        const size_t digits = end;
        while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.'))
            ++end;
        return end > digits && std::isdigit(static_cast<unsigned char>(text[digits])) ? end : at;
    };
    // Two positions, since the same value may be written at different lengths: passing "12.5" and
    // "12.50001" moves one by 4 and the other by 8.
    size_t i = 0, j = 0;
    while (i < one.size() && j < other.size()) {
        const size_t endOne = numberAt(one, i), endOther = numberAt(other, j);
        if (endOne != i && endOther != j) {
            // Parsed the same under every locale.
            const double a = QByteArray(one.data() + i, int(endOne - i)).toDouble();
            const double b = QByteArray(other.data() + j, int(endOther - j)).toDouble();
            // The allowed difference is 0.0001 for values up to 1 and grows with larger ones: at
            // 300 it is 0.03, so 300.00 and 300.02 are alike while 300.00 and 300.05 are not.
            if (std::fabs(a - b) > 1e-4 * std::max(1.0, std::fabs(a)))
                return false;
            i = endOne;
            j = endOther;
        } else if (one[i++] != other[j++]) {
            return false;
        }
    }
    // Both texts must be used up, or one that merely begins like the other would pass.
    return i == one.size() && j == other.size();
}

bool SequenceNear(const LessonPicture& one, const LessonPicture& other)
{
    if (one.entries.size() != other.entries.size())
        return false;
    // Entries are compared in pairs by their place, names exactly and contents nearly, so a
    // different order of entries counts as a difference too.
    for (size_t i = 0; i < one.entries.size(); ++i) {
        if (one.entries[i].first != other.entries[i].first
            || !SequenceNear(one.entries[i].second, other.entries[i].second))
            return false;
    }
    return true;
}

COrvanFilePath SequencePath(const QString& path)
{
    return COrvanFilePath(CAtlString(path.toUtf8().constData()));
}

// Every entry of a container by name, with its bytes.
std::map<std::string, std::string> SequenceEntries(const QString& container)
{
    std::map<std::string, std::string> entries;
    CZipArchive zip;
    // A container that cannot be read does not end the test by an exception but shows up as an
    // entry of its own.
    try {
        zip.Open(CZipString(container), CZipArchive::zipOpenReadOnly);
        for (ZIP_INDEX_TYPE i = 0; i < zip.GetCount(); ++i) {
            CZipFileHeader header;
            zip.GetFileInfo(header, i);
            if (!header.IsDirectory())
                entries[QString(header.GetFileName()).toStdString()];
        }
        // Closed before the entries are unpacked, since each call below opens the container again
        // by its path.
        zip.Close();
    } catch (...) {
        entries["<unreadable>"];
    }
    for (auto& entry : entries) {
        void* block = nullptr;
        unsigned long size = 0;
        // An entry that cannot be unpacked keeps its name with empty bytes.
        if (CZipHelper::UnzipToMemory(
                SequencePath(container), CAtlString(entry.first.c_str()), &block, &size)) {
            // The length is given because the bytes may contain zeros. The block is handed over to
            // the caller, who frees it.
            entry.second.assign(static_cast<const char*>(block), size);
            std::free(block);
        }
    }
    return entries;
}

// Runs the actions on a new lesson and answers the first fault found, ""
// when none. `log` gets what each action did.
std::string SequenceRun(const SequenceKindList& kinds, const std::vector<SequenceAction>& actions,
    std::vector<std::string>* log, bool saved = false)
{
    // Each run starts from a newly made lesson, so the same actions lead to the same end however
    // often they are run.
    SequenceLesson lesson(saved);
    // The lesson's, also after a reopen.
    const auto manager = [&lesson]() -> CUndoRedoManager& { return lesson.Manager(); };
    QTemporaryDir files;
    int saves = 0;
    // The two lists mirror the manager's stacks, with the back as the top. They hold what the
    // lesson has to look like around each record, and their lengths are compared with the
    // manager's after the steps.
    std::vector<SequenceEntry> undo;
    std::vector<SequenceEntry> redo;
    auto note = [&](const std::string& text) {
        // There is no log while sequences are merely tried out; just the final run for a report
        // passes one.
        if (log)
            log->push_back(text);
    };
    auto counts = [&]() -> std::string {
        // Catches records lost, added or moved to the wrong stack even when the lesson itself
        // looks right.
        if (manager().GetUndoCount() != undo.size() || manager().GetRedoCount() != redo.size())
            return "the manager holds " + std::to_string(manager().GetUndoCount()) + " undo and "
                + std::to_string(manager().GetRedoCount()) + " redo records, expected "
                + std::to_string(undo.size()) + " and " + std::to_string(redo.size());
        return std::string();
    };
    auto undoOne = [&]() -> std::string {
        const SequenceEntry entry = undo.back();
        undo.pop_back();
        manager().Undo();
        const LessonPicture now = TakeLessonPicture(*lesson.document);
        // Compared exactly, without the tolerance used for reopened lessons: an undo has to give
        // back the very same picture.
        if (now != entry.before)
            return "after undo the lesson differs:\n" + entry.before.Diff(now);
        // The entry moves over with both its pictures, so the redo of this record is checked
        // against the state the edit left.
        redo.push_back(entry);
        return std::string();
    };
    auto redoOne = [&]() -> std::string {
        SequenceEntry entry = redo.back();
        redo.pop_back();
        // Taken anew because the entry may be one without known pictures. The entry pushed below
        // is known in any case, so the next undo is checked against this state.
        const LessonPicture before = TakeLessonPicture(*lesson.document);
        manager().Redo();
        const LessonPicture now = TakeLessonPicture(*lesson.document);
        if (entry.known && now != entry.after)
            return "after redo the lesson differs:\n" + entry.after.Diff(now);
        undo.push_back(SequenceEntry { before, now, true });
        return std::string();
    };
    // Saved, reopened and compared with what was saved, then saved again:
    // every entry as the first save wrote it, response panels aside (by
    // design a reopen keeps none). The sequence goes on with the reopened
    // lesson, which has nothing to undo.
    auto saveAndReopen = [&]() -> std::string {
        // The counter goes up here, and the two further files of this round use the same number.
        const QString first = files.filePath(QStringLiteral("saved%1.scrivlet").arg(++saves));
        const QString again = files.filePath(QStringLiteral("again%1.scrivlet").arg(saves));
        const LessonPicture before = SequenceWritten(*lesson.document);
        const HRESULT written
            = lesson.document->SaveToScrivletFile(SequencePath(first), nullptr, false, false, false);
        if (written != S_OK)
            return "the save answered " + std::to_string(written);
        // Saving must not alter the lesson, so the picture is taken again before anything is
        // reopened.
        const LessonPicture after = SequenceWritten(*lesson.document);
        if (after != before)
            return "the save changed the lesson:\n" + before.Diff(after);
        // A second document on the same host. The sequence keeps the old one until all comparisons
        // have passed.
        const boost::shared_ptr<CScrivletDocument> reopened
            = CreateScrivletDocument(mosaiq::test::MakeTestLessonFolder(), COrvanDirectoryPath(),
                CAtlString(L"Untitled"), &lesson.host, COrvanFilePath(), COrvanFilePath(), 100);
        const HRESULT opened = reopened->OpenFile(SequencePath(first), nullptr, false);
        if (opened != S_OK)
            return "the saved lesson opened with " + std::to_string(opened);
        const LessonPicture back = SequenceWritten(*reopened);
        if (!SequenceNear(back, before))
            return "the reopened lesson differs from what was saved:\n" + before.Diff(back);
        // Asked before the reopened lesson is saved itself, so that the answer is about the
        // opening alone.
        if (reopened->IsDirty())
            return "the reopened lesson reads changed";
        const HRESULT rewritten
            = reopened->SaveToScrivletFile(SequencePath(again), nullptr, false, false, false);
        if (rewritten != S_OK)
            return "the reopened lesson's save answered " + std::to_string(rewritten);
        std::map<std::string, std::string> saved = SequenceEntries(first);
        // The reopened lesson has no response panels to write, so they are taken out of the first
        // save's pages before the two are compared.
        for (auto& entry : saved) {
            if (SequenceEndsWith(entry.first, ".svg"))
                entry.second = SequenceWithoutPanels(entry.second);
        }
        const QString third = files.filePath(QStringLiteral("third%1.scrivlet").arg(saves));
        // Saved twice without an edit between, to show that saving the reopened lesson gives the
        // same bytes again.
        if (reopened->SaveToScrivletFile(SequencePath(third), nullptr, false, false, false) != S_OK)
            return "the reopened lesson's second save failed";
        const std::map<std::string, std::string> resaved = SequenceEntries(again);
        const std::map<std::string, std::string> thrice = SequenceEntries(third);
        // The first save against the reopened lesson's: pages near, the
        // first preview aside; the reopened lesson's two saves byte for byte.
        const auto compare = [](const std::map<std::string, std::string>& one,
                                 const std::map<std::string, std::string>& other, bool whole) {
            for (const auto& entry : one) {
                const auto found = other.find(entry.first);
                if (found == other.end())
                    return "the lesson lacks " + entry.first;
                // Equal bytes pass at once. The tolerance for pages and for the preview applies to
                // the first comparison alone; with `whole` set, nothing but equal bytes will do.
                const bool alike = found->second == entry.second
                    || (!whole
                        && (entry.first == "preview.png"
                            || (SequenceEndsWith(entry.first, ".svg")
                                && SequenceNear(entry.second, found->second))));
                if (!alike)
                    return entry.first + " differs:\n  first " + entry.second.substr(0, 2000) + "\n  again "
                        + found->second.substr(0, 2000);
            }
            // The loop above finds entries that are missing or differ; this one finds those the
            // other container has in addition.
            for (const auto& entry : other) {
                if (!one.count(entry.first))
                    return "the lesson has " + entry.first + " besides";
            }
            return std::string();
        };
        const std::string differs = compare(saved, resaved, false);
        if (!differs.empty())
            return "saved again, " + differs;
        const std::string differsAgain = compare(resaved, thrice, true);
        if (!differsAgain.empty())
            return "the reopened lesson saved twice, " + differsAgain;
        // From here on the reopened lesson is the one edited. Its history is empty, so the
        // mirrored lists are emptied too, or the count check right after would fail.
        lesson.Reopened(reopened);
        undo.clear();
        redo.clear();
        return std::string();
    };
    auto checked = [&](const std::string& fault) -> std::string {
        // A fault already found is passed on first, as it is the more telling one. Otherwise the
        // pages' structure and then the number of records are looked at.
        if (!fault.empty())
            return fault;
        const std::string structure = SequenceStructureFault(lesson);
        if (!structure.empty())
            return structure;
        return counts();
    };

    for (const SequenceAction& action : actions) {
        std::string fault;
        if (action.what == SequenceAction::SaveAndReopen) {
            note("save and reopen");
            fault = checked(saveAndReopen());
        } else if (action.what == SequenceAction::Undo) {
            // Skipped without a line in the log. Shrinking takes out edits and can leave undos
            // behind that have nothing to undo.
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
            // A generator for this action alone: taking out other actions while shrinking does not
            // change what this one draws.
            SequenceRandom random(action.seed);
            // The first draw of an action is its page, which SequenceSavedSteps depends on when it
            // looks for seeds.
            const std::vector<PAGE_ID> pages = lesson.PageOrder();
            // Objects live on the first pages; page edits take any page.
            const PAGE_ID page
                = pages[random.Below(kind.lessonLevel ? pages.size() : std::min<size_t>(2, pages.size()))];
            // Both the host and the document are told the page, so that an edit which goes by the
            // current page works on the same one as the step.
            lesson.host.SetCurrentPageAnswer(page);
            lesson.document->GetDocUIState()->SetCurrentPage(page, false, false);
            SequenceStep step { lesson, random, page, lesson.Pages().GetPageController(page),
                dynamic_cast<CScrivPageModel*>(lesson.PageList().GetPageModel(page).get()) };
            const LessonPicture before = TakeLessonPicture(*lesson.document);
            // The count before the edit tells afterwards whether it left no record, one or more.
            const unsigned records = manager().GetUndoCount();
            // Noted before the edit, whose record may change what is waiting for a redo.
            const bool redoWaiting = !redo.empty();
            std::string what;
            if (kind.opensOwnCommand) {
                what = kind.run(step);
            } else {
                const int status = manager().StartCommand(kind.type, kind.pointer, 0, CAtlString());
                // The run ends here when the command does not open, as the edit would otherwise be
                // made outside of one.
                if (status != 5)
                    return "the command of " + std::string(kind.name) + " did not open";
                what = kind.run(step);
                manager().FinishCommand(status, kind.pointer);
            }
            const LessonPicture after = TakeLessonPicture(*lesson.document);
            if (what.empty())
                what = "nothing to do";
            note(std::string(kind.name) + " (choices " + std::to_string(action.seed) + "): " + what);
            // Allowed when the edit found nothing to do or had no effect, but then the lesson must
            // look as before: a change without a record could never be undone. The mirrored lists
            // stay as they are.
            if (manager().GetUndoCount() == records) {
                if (after != before)
                    return "the edit changed the lesson without a record:\n" + before.Diff(after);
                continue;
            }
            if (manager().GetUndoCount() != records + 1)
                return "the edit left " + std::to_string(manager().GetUndoCount() - records) + " records";
            // One edit, one record: the pictures on its two sides are what later undos and redos
            // are measured by.
            undo.push_back(SequenceEntry { before, after, true });
            // What a newer edit left waiting may still be redone, to an end
            // no picture foretells.
            if (redoWaiting)
                redo.assign(
                    manager().GetRedoCount(), SequenceEntry { LessonPicture(), LessonPicture(), false });
            fault = checked(std::string());
        }
        if (!fault.empty())
            return fault;
    }
    // The first pass undoes what is left, the second redoes all of it and the third undoes it
    // again, so each record is also undone after a redo. After a reopen, this covers the edits
    // made since.
    for (const char* phase : { "undo all", "redo all", "undo all again" }) {
        const bool undoing = phase[0] == 'u';
        note(phase);
        // Ends because undoOne and redoOne each take one entry off the list being emptied.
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
std::vector<SequenceAction> SequenceShrink(
    const SequenceKindList& kinds, std::vector<SequenceAction> actions, bool saved = false)
{
    // Tries to leave out long runs first and single actions last: for 30 actions the lengths are
    // 15, 7, 3 and 1. Each try is a whole run on a new lesson.
    for (size_t chunk = actions.size() / 2; chunk >= 1; chunk /= 2) {
        for (size_t at = 0; at + chunk <= actions.size();) {
            std::vector<SequenceAction> fewer(actions);
            fewer.erase(fewer.begin() + long(at), fewer.begin() + long(at + chunk));
            // If the shorter sequence still fails, it is kept and the position stays, since the
            // next actions have moved up to it. Any fault counts, so the one reported may differ
            // from the one first met.
            if (!SequenceRun(kinds, fewer, nullptr, saved).empty())
                actions.swap(fewer);
            else
                at += 1;
        }
        if (chunk == 1)
            break;
    }
    return actions;
}

std::string SequenceReport(const SequenceKindList& kinds, uint64_t seed,
    const std::vector<SequenceAction>& actions, bool saved = false)
{
    std::vector<std::string> log;
    // Runs the sequence once more to get the log. The run is repeatable, so the fault is the one
    // the shrinking ended with.
    const std::string fault = SequenceRun(kinds, actions, &log, saved);
    std::string text = "seed " + std::to_string(seed) + ", shortest failing sequence of "
        + std::to_string(actions.size()) + " actions:\n";
    // Numbers the lines of the log, not the actions: skipped undos have no line, and the closing
    // phases have one each.
    for (size_t i = 0; i < log.size(); ++i)
        text += "  " + std::to_string(i + 1) + ". " + log[i] + "\n";
    return text + fault;
}

class UndoRandomSequenceTest : public ::testing::Test {
protected:
    // The types have to be known before the first lesson is made. This runs once for the suite,
    // and the model engine is attached after the 3-D type is registered.
    static void SetUpTestSuite()
    {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
        RegisterMediaAnnotations();
        RegisterFlashAnnotations();
        RegisterAnnotation3D();
        AttachObject3DFactoryToAnnotation3D(&SequenceModels());
    }
    // Takes the pool off the 3-D objects again, so that nothing outside this suite goes on using
    // it.
    static void TearDownTestSuite() { AttachObject3DFactoryToAnnotation3D(nullptr); }
    // A fifth of the sequences under a sanitizer, where each takes many
    // times as long: the suite must end within its time there too.
    static unsigned Sequences(unsigned count)
    {
        // Never below 4: under a sanitizer 300 sequences become 60 and 40 become 8, while 16 and 8
        // both become 4.
        return mosaiq::test::kSanitized ? std::max(4u, count / 5) : count;
    }
    // Runs `count` sequences from `first` on; the report of the first that
    // fails, "" when none does.
    static std::string RunSequences(
        const SequenceKindList& kinds, uint64_t first, unsigned count, const SequenceOptions& options)
    {
        // Stops at the first failing seed. Sequences run without a log, and shrinking and
        // reporting are done for that one alone, since both run it again.
        for (uint64_t seed = first; seed < first + count; ++seed) {
            const std::vector<SequenceAction> actions = SequenceMake(kinds, seed, options);
            if (!SequenceRun(kinds, actions, nullptr, options.saved).empty())
                return SequenceReport(
                    kinds, seed, SequenceShrink(kinds, actions, options.saved), options.saved);
        }
        return std::string();
    }
};

TEST_F(UndoRandomSequenceTest, UndoAllAndRedoAllGiveTheLessonBack)
{
    const std::string report = RunSequences(SequenceKinds(), 1, Sequences(300), SequenceOptions());
    EXPECT_TRUE(report.empty()) << report;
}

// Numbers written into pages must not follow the locale.
TEST_F(UndoRandomSequenceTest, UndoAllAndRedoAllGiveTheLessonBackUnderADecimalComma)
{
    // Lives to the end of the test, so the sequences below run within its scope.
    const GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    if (!german.available())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // Seeds 5001 to 5040, apart from the 1 to 300 of the test above, so these are other sequences.
    const std::string report = RunSequences(SequenceKinds(), 5001, Sequences(40), SequenceOptions());
    EXPECT_TRUE(report.empty()) << report;
}

// Saved and reopened at random points: the reopened lesson is what was
// saved and saves again byte for byte, tables with cells replaced and then
// edited, 3-D models turned and panel variables set among the edits.
TEST_F(UndoRandomSequenceTest, SavedAndReopenedTheLessonIsWhatWasSaved)
{
    SequenceOptions options;
    // Brings in saves as actions, the kinds reserved for saving runs, and a lesson with real
    // pictures, a panel and a model.
    options.saved = true;
    options.leftOut = SequenceNotYetReadBack();
    const std::string report = RunSequences(SequenceKinds(), 9001, Sequences(16), options);
    EXPECT_TRUE(report.empty()) << report;
}

TEST_F(UndoRandomSequenceTest, SavedAndReopenedUnderADecimalComma)
{
    const GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    if (!german.available())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    SequenceOptions options;
    options.saved = true;
    options.leftOut = SequenceNotYetReadBack();
    const std::string report = RunSequences(SequenceKinds(), 9501, Sequences(8), options);
    EXPECT_TRUE(report.empty()) << report;
}

// Every kind, duplicates among them, saved and reopened at random points.
TEST_F(UndoRandomSequenceTest, SavedAndReopenedWithEveryKind)
{
    SequenceOptions options;
    options.saved = true;
    // The same first seeds as in the two tests above. With no kind left out the list to draw from
    // is longer, so the seeds make other sequences there.
    for (const uint64_t first : { 9001u, 9501u }) {
        const std::string report
            = RunSequences(SequenceKinds(), first, Sequences(first == 9001u ? 16 : 8), options);
        EXPECT_TRUE(report.empty()) << report;
    }
}

// Runs the named steps (null: save and reopen) of the kinds on a lesson
// that saves, each step's choices putting it on the second page, the
// model's and the panel's; the fault, with what each step did.
std::string SequenceSavedSteps(const std::vector<const char*>& steps, std::vector<std::string>& log,
    const SequenceKindList& kinds = SequenceKinds())
{
    std::vector<SequenceAction> actions;
    uint64_t seed = 11;
    for (const char* step : steps) {
        SequenceAction action;
        // A run draws the page first, and of two pages the answer 1 means the second. Seeds that
        // would give the first page are passed over.
        while (SequenceRandom(seed).Below(2) != 1)
            ++seed;
        // The next step starts its search one further on, so no two steps share a seed.
        action.seed = seed++;
        action.what = step ? SequenceAction::Edit : SequenceAction::SaveAndReopen;
        for (size_t k = 0; step && k < kinds.size(); ++k) {
            if (std::string(kinds[k].name) == step)
                action.kind = k;
        }
        // An unknown name would leave the index at 0, which is a valid kind. Comparing the names
        // again tells such a step from one that really wants the first kind.
        if (step && std::string(kinds[action.kind].name) != step)
            return std::string("no kind ") + step;
        actions.push_back(action);
    }
    const std::string fault = SequenceRun(kinds, actions, &log, true);
    std::string done;
    for (const std::string& line : log)
        done += "  " + line + "\n";
    if (!fault.empty())
        return done + fault;
    // These steps are meant to do something: one that found no table or no model would otherwise
    // pass without having tested anything.
    if (done.find("nothing to do") != std::string::npos)
        return "a step had nothing to do:\n" + done;
    return std::string();
}

// A table cell given new content, a 3-D model turned and a panel variable
// set, saved and reopened, edited again and saved again, then undone and
// redone whole.
TEST_F(UndoRandomSequenceTest, TablesModelsAndPanelsComeBackFromASave)
{
    // A reopen keeps no response panel: its variable is set before.
    std::vector<std::string> log;
    // The null steps save and reopen. The cell and the model are edited once before the first save
    // and once after it, the second time on objects that were read from the file.
    const std::string fault = SequenceSavedSteps(
        { "add a table", "replace a table cell", "set a panel variable", "turn a 3-D model", nullptr,
            "replace a table cell", "turn a 3-D model", nullptr },
        log);
    EXPECT_TRUE(fault.empty()) << fault;
}

// A 3-D model duplicated with a stroke between, the copy duplicated, the
// original deleted, saved and reopened between: each copy reads back where
// and as it was written, on a model folder of its own that outlives the
// original's, and the last copy is undone and redone whole.
TEST_F(UndoRandomSequenceTest, DuplicatedModelsComeBackOnFilesOfTheirOwn)
{
    using Step = SequenceStep;
    // A list of its own, so the steps below are looked up and run by places in this list, not in
    // the common one.
    SequenceKindList kinds;
    for (const SequenceKind& kind : SequenceKinds()) {
        if (std::string(kind.name) == "add a stroke")
            kinds.push_back(kind);
    }
    kinds.push_back(
        { "duplicate the newest model", UNDOREDO_CLONE, kSequenceEveryone, false, false, [](Step& s) {
             const std::vector<ANNOTATION_ID> models = s.Shown(SequenceIsModel);
             if (models.empty())
                 return std::string();
             CAtlArray<ANNOTATION_ID> ids;
             // The last model in the page's order. A copy is shown above what was there, and no
             // step here reorders the page, so that is the newest one.
             ids.Add(models.back());
             s.Select(ids)->DoClone(s.lesson.document->GetTempFileManager());
             return SequenceIds(ids);
         } });
    kinds.push_back(
        { "delete the oldest model", UNDOREDO_DELETE, kSequenceEveryone, false, false, [](Step& s) {
             const std::vector<ANNOTATION_ID> models = s.Shown(SequenceIsModel);
             if (models.empty())
                 return std::string();
             s.controller->RemoveFromForeground(models.front(), kSequenceEveryone);
             return SequenceId(models.front());
         } });
    // Records nothing: each model shown names a folder no other names,
    // holding its model file.
    kinds.push_back(
        { "check the models' files", UNDOREDO_CLONE, kSequenceEveryone, false, false, [](Step& s) {
             // Holds the folders met so far; a folder that is there already means two models share
             // their files.
             std::set<std::string> tokens;
             for (const ANNOTATION_ID id : s.Shown(SequenceIsModel)) {
                 CComPtr<IAnnotation4Base> model = s.Find(id);
                 // Property 160 names the model's folder under collada/ and property 156 the file
                 // in it, as the path put together below shows.
                 CStringProp token(PROPERTYID(160));
                 CStringProp name(PROPERTYID(156));
                 model->GetProperty(&token);
                 model->GetProperty(&name);
                 const std::string folder = CAtlStringA(token.m_Value).GetString();
                 EXPECT_TRUE(tokens.insert(folder).second) << "two models in " << folder;
                 const COrvanFilePath file
                     = s.lesson.document->GetTempFileManager()->CreateAbsoluteFilePathFromToken(
                         CAtlString(L"collada/") + token.m_Value + L"/" + name.m_Value);
                 QFile read(QString::fromUtf8(file.GetFilePathStringA_UTF8()));
                 // Compares with the very text that Model writes, so a file that is there but
                 // empty does not pass.
                 EXPECT_TRUE(read.open(QIODevice::ReadOnly) && read.readAll() == "<COLLADA/>")
                     << "no model file in " << folder;
             }
             // The number goes into the log, where the test reads it after the run.
             return std::to_string(tokens.size()) + " models";
         } });
    std::vector<std::string> log;
    // The models number 2 after the first copy, 3 after the second, 2 after the deletion and 3
    // after the last copy. That copy is made after the last save, so the closing undo and redo
    // phases act on it.
    const std::string fault = SequenceSavedSteps(
        { "add a stroke", "duplicate the newest model", "check the models' files", nullptr,
            "duplicate the newest model", "check the models' files", nullptr, "delete the oldest model",
            nullptr, "check the models' files", "duplicate the newest model", "check the models' files" },
        log, kinds);
    EXPECT_TRUE(fault.empty()) << fault;
    // The last check saw the two copies left and the copy of the last.
    std::string last;
    for (const std::string& line : log) {
        // Tests that the line begins with the name; later lines overwrite earlier ones, so the
        // last check's line remains.
        if (line.rfind("check the models' files", 0) == 0)
            last = line;
    }
    EXPECT_NE(std::string::npos, last.find(": 3 models")) << last;
}

// A Flash movie duplicated gets a folder of its own: when the copy's
// content writes its state with other resources, the source's resource
// files stay.
TEST_F(UndoRandomSequenceTest, ADuplicatedMovieKeepsItsOwnResources)
{
    SequenceLesson lesson(true);
    QTemporaryDir outside;
    // Makes the folder of the file if need be, and answers true when all bytes were written.
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(outside.path() + "/movie.swf", "FWS"));
    CAtlString token;
    // The working set takes its own copy of the movie and answers with the token by which the
    // lesson refers to it.
    ASSERT_EQ(
        S_OK, lesson.WorkingSet()->AddFlashFile(SequencePath(outside.path() + "/movie.swf"), token, true));
    // What the content keeps beside the movie.
    const QString folder
        = QFileInfo(lesson.WorkingSet()->GetPathNameForToken(token).GetFilePathStringA_UTF8()).absolutePath();
    // Written into the movie's folder in the working set, the one that a duplicate must not share.
    ASSERT_TRUE(write(folder + "/resources/drawn.png", "png"));
    // The movie is named by its token, and the resource by a path relative to the movie's folder.
    const std::string xml = "<flash xmlns:xlink=\"http://www.w3.org/1999/xlink\" x=\"10\" y=\"10\" "
                            "width=\"100\" height=\"80\" xlink:href=\""
        + std::string(CAtlStringA(token).GetString())
        + "\"><persistence><resource id=\"d\" type=\"image/png\" xlink:href=\"resources/drawn.png\"/>"
          "</persistence></flash>";
    IAnnotation4Base* made = nullptr;
    ASSERT_EQ(S_OK,
        CXMLAnnotationHelper::CreateAnnotationFromXMLText(
            xml.c_str(), lesson.document->GetTempFileManager().get(), &made, false));
    CComPtr<IAnnotation4Base> movie;
    // Takes over the reference that came with the new object, so none is left over when the test
    // ends.
    movie.Attach(made);
    const COrvanFilePath resource
        = lesson.WorkingSet()->GetPathNameForToken(token).GetDirectoryPath().CreateFilePath(
            CAtlString(L"resources/drawn.png"));
    // Checked now, so that finding the file at the end of the test means it survived and not that
    // it was never there.
    ASSERT_TRUE(resource.FileExists());

    const PAGE_ID page = lesson.PageOrder()[1];
    const boost::shared_ptr<IScrivPageController> controller = lesson.Pages().GetPageController(page);
    const ANNOTATION_ID id = controller->AddToMasterList(movie, true);
    controller->AddToForeground(id, kSequenceTop, nullptr, kSequenceEveryone);
    CAtlArray<ANNOTATION_ID> ids;
    ids.Add(id);
    const boost::shared_ptr<IScrivPageSelection> everyone = controller->GetAllUsersPageSelection();
    everyone->UnselectAll(true);
    everyone->AddSelection(ids, SELECTION_ID(), false);
    // The duplicate is made inside a command, as the sequences do it.
    const int status = lesson.Manager().StartCommand(UNDOREDO_CLONE, kSequenceEveryone, 0, CAtlString());
    everyone->DoClone(lesson.document->GetTempFileManager());
    lesson.Manager().FinishCommand(status, kSequenceEveryone);
    // After duplicating, the selection holds the copies instead of the sources, which is how the
    // test gets the copy's id.
    CAtlArray<ANNOTATION_ID> copies;
    everyone->GetSelection(copies);
    ASSERT_EQ(1u, copies.GetCount());
    // A plain pointer, usable because the page's list of registered objects keeps the copy alive.
    auto* copy = dynamic_cast<CoAnnotationFlash*>(
        lesson.PageList().GetPageModel(page)->FindInMasterList(copies[0]).p);
    ASSERT_TRUE(copy);
    CStringProp copyToken(PROPERTYID(37));
    copy->GetProperty(&copyToken);
    EXPECT_NE(token, copyToken.m_Value);
    // The copy lists its own copy of the resource.
    ASSERT_EQ(1u, copy->GetResources().m_paths.GetCount());
    // The copy must refer to a file at another path, and that file must exist: a new path without
    // a file would not do.
    const COrvanFilePath copied = copy->GetResources().m_paths[0];
    EXPECT_FALSE(copied.IsEqualPath(resource));
    EXPECT_TRUE(copied.FileExists());

    // The copy's content draws nothing more.
    copy->StorePersistanceData(CAtlString(L"state"), CAtlString());
    // The copy has just stored a state with no resources. What it cleans up then must be in its
    // own folder and not in the source's.
    EXPECT_TRUE(resource.FileExists());
}

// The same cell edited after it was given new content, then saved and
// reopened: the cell's own text style takes the new colour at the edit, as
// the reopen reads it.
TEST_F(UndoRandomSequenceTest, SavedTableCellEditsComeBack)
{
    std::vector<std::string> log;
    const std::string fault = SequenceSavedSteps(
        { "add a table", "replace a table cell", "colour a table cell's content", nullptr }, log);
    EXPECT_TRUE(fault.empty()) << fault;
    // The cell edited is the one just given new content.
    const auto cellOf = [&](size_t at) {
        // Looks past the "): " that ends the choices, because the name "replace a table cell" has
        // the word in it too. From "): 9 cell 2 by 12" it takes the 2. One digit is enough, as a
        // table of two by two has cells 0 to 3.
        const size_t what = at < log.size() ? log[at].find("): ") : std::string::npos;
        const size_t cell = what == std::string::npos ? what : log[at].find(" cell ", what);
        return cell == std::string::npos ? std::string("?") : log[at].substr(cell + 6, 1);
    };
    EXPECT_EQ(cellOf(1), cellOf(2));
}

// Sequences the check once found, each action by its kind and the seed of
// its choices, as a failure prints them.
TEST_F(UndoRandomSequenceTest, SequencesOnceFoundComeBack)
{
    // The seeds keep their meaning as long as a kind makes its draws in the same order. Changing
    // what a kind draws, or what is on the page, turns a row into another sequence.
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
            { { "delete a page group", 139925092u }, { "add a page", 1491104423u },
                { "add a stroke", 213849556u }, { nullptr, 0 }, { "add a stroke", 268456957u },
                { "duplicate", 3474473537u }, { "add a text", 4003900302u },
                { "font of a text", 4071635824u }, { "group", 1913677655u }, { "add a text", 2257298366u },
                { "group", 1167802265u }, { "rotate about another point", 3525278042u },
                { "delete a page", 153838675u }, { "erase across a stroke", 665784413u } } },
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
            // Found by name, so these rows survive changes to the order of the kinds.
            for (size_t k = 0; step.kind && k < SequenceKinds().size(); ++k) {
                if (std::string(SequenceKinds()[k].name) == step.kind)
                    action.kind = k;
            }
            // A renamed kind would otherwise be run as the first one in the list without notice.
            ASSERT_TRUE(!step.kind || std::string(SequenceKinds()[action.kind].name) == step.kind)
                << step.kind;
            actions.push_back(action);
        }
        const std::string fault = SequenceRun(SequenceKinds(), actions, nullptr);
        // The report, which runs the sequence again, is put together just when the check fails.
        // Its seed is given as 0 since no seed made these rows.
        EXPECT_TRUE(fault.empty()) << SequenceReport(SequenceKinds(), 0, actions);
    }
}

// A change recorded by hand that puts back nothing.
class SequenceForgetfulBit : public CUndoBit {
public:
    // Answers success without doing anything, so the manager moves the record on and the fault
    // shows in the lesson alone.
    bool Undo() override { return true; }
    bool Redo() override { return true; }
};

// The check itself: an edit whose undo forgets is found, and reported with
// the seed and the one action that shows it.
TEST_F(UndoRandomSequenceTest, AForgetfulUndoIsReportedWithItsSeedAndShortestSequence)
{
    // A copy with one kind added at the end; the common list stays as it is for the other tests.
    SequenceKindList kinds = SequenceKinds();
    kinds.push_back({ "rename, forgetting the old name", UNDOREDO_RENAMEPAGE, kSequenceEveryone, false, false,
        [](SequenceStep& s) {
            // Set on the model directly, past the controller, so that the forgetful bit is the one
            // change recorded and nothing puts the old name back.
            s.model->SetPageName(CAtlString(L"Vergessen"));
            s.lesson.Manager()
                .GetUndoRedoRecord(kSequenceEveryone)
                ->AddUndoBit(boost::make_shared<SequenceForgetfulBit>());
            return std::string("page");
        } });
    // Not reduced under a sanitizer, because one of these sequences has to contain the added kind;
    // the check below fails if none does.
    const std::string report = RunSequences(kinds, 1, 20, SequenceOptions());
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(0u, report.find("seed ")) << report;
    for (const char* part :
        { "shortest failing sequence of 1 actions", "1. rename, forgetting the old name (choices ",
            "2. undo all", "after undo the lesson differs", "name differs" })
        EXPECT_NE(std::string::npos, report.find(part)) << part << " not in\n" << report;
}

} // namespace
