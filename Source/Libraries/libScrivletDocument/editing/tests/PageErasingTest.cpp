// The eraser of a page on real strokes (what each eraser shape repaints,
// the pieces that take an erased stroke's place, groups rebuilt from what
// remains) and clearing a page in one undoable command.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CLongProp.h"
#include "CScrivPageController.h"
#include "CScrivPageModel.h"
#include "CScrivletNotifier.h"
#include "CVoxtalPageAttr.h"
#include "EditingTestPage.h"
#include "GXRegion.h"
#include "IAnnotation4List.h"
#include "IPageListController.h"
#include "MakeTestLesson.h"
#include "RecordingDocumentParent.h"
#include "RegisterInkAnnotations.h"
#include "TestBox.h"
#include "pagelistmodel.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using EraseLines = std::vector<std::string>;

// An object that answers erased, with one new piece, every time it is asked.
class ErasingTestStubborn : public TestBox {
public:
    // Each call makes a fresh piece, so asking the same object twice would leave two pieces. That
    // makes a second visit by the eraser's walk visible. Attach takes over the new box without
    // adding a reference, and the array then gets it through the smart pointer.
    HRESULT RestoreFromErasing(bool* restored, CAnnotationArray& pieces) override
    {
        *restored = true;
        CComPtr<IAnnotation4Base> piece;
        piece.Attach(new TestBox(ANNOTATION_SHAPE));
        pieces.Add(piece);
        return S_OK;
    }
};

class PageErasingTest : public ::testing::Test, public editingtest::Tools, public editingtest::ObjectNames {
protected:
    // The ink kinds are registered before a test can create a pen object, and the handlers are
    // hooked up after the page is added, so adding it leaves nothing in the recorded events. The
    // handlers capture this and write to two logs: heard for what happens to objects and commands,
    // areas for repaint requests. The order between the two logs is therefore not recorded.
    PageErasingTest()
        : document(mosaiq::test::MakeTestLesson(&host))
    {
        RegisterInkAnnotations();
        CPageListModel& list = *boost::dynamic_pointer_cast<CPageListModel>(document->GetPageListModel());
        page = list.AddPage(0xFFFFFFFFu);
        host.SetCurrentPageAnswer(page);
        controller = boost::dynamic_pointer_cast<CScrivPageController>(
            document->GetPageListController()->GetPageController(page));
        // A plain pointer taken from a shared one: the fixture does not own the page model and
        // relies on the document to keep it.
        model = dynamic_cast<CScrivPageModel*>(document->GetPageListModel()->GetPageModel(page).get());
        CScrivletNotifier* notifier = document->GetNotifier();
        notifier->AnnotationInserted += [this](PAGE_ID, ANNOTATION_ID id) {
            heard.push_back({ "inserted", { id } });
        };
        notifier->AnnotationRemoved += [this](PAGE_ID, ANNOTATION_ID id) {
            heard.push_back({ "removed", { id } });
        };
        // The third value marks a list event, which Heard writes with brackets. So "removed [s]"
        // comes from here and "removed s" from the single-object handler above.
        notifier->AnnotationsRemoved += [this](PAGE_ID, CAtlArray<ANNOTATION_ID>& ids) {
            heard.push_back({ "removed", Ids(ids), true });
        };
        // One erase event becomes two entries, the ids before and the ids after, so a test can
        // read both orders as text. Of the place records just the two counts are kept.
        notifier->AnnotationsErased +=
            [this](PAGE_ID, const CAtlArray<ANNOTATION_ID>& before, const CAtlArray<ANNOTATION_ID>& after,
                const CAtlArray<tagErasedAnnotationInfo>& recordsBefore,
                const CAtlArray<tagErasedAnnotationInfo>& recordsAfter) {
                heard.push_back({ "erased", Ids(before), true });
                heard.push_back({ "into", Ids(after), true });
                erasedRecords = { recordsBefore.GetCount(), recordsAfter.GetCount() };
            };
        notifier->PageAreaChanged +=
            [this](PAGE_ID, tagRECT area) { areas.push_back(editingtest::AreaText(area)); };
        notifier->PageRegionInvalidated +=
            [this](PAGE_ID, CRect* area) { areas.push_back(area ? "region" : "region null"); };
        notifier->PageCleared += [this](PAGE_ID) { heard.push_back({ "cleared", {} }); };
        notifier->CommandStarted += [this](tagUNDOREDOTYPE type) {
            heard.push_back({ "command " + std::to_string(int(type)), {} });
        };
        notifier->CommandFinishing += [this]() { heard.push_back({ "finishing", {} }); };
    }

    // An empty array gives an empty range, hence an empty vector.
    static std::vector<ANNOTATION_ID> Ids(const CAtlArray<ANNOTATION_ID>& ids)
    {
        return std::vector<ANNOTATION_ID>(ids.GetData(), ids.GetData() + ids.GetCount());
    }
    // A pen stroke along y from left to left + 200, a point every 10.
    CComPtr<IAnnotation4Base> Stroke(float y, float left = 0)
    {
        CComPtr<IAnnotation4Base> stroke = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
        CAtlArray<PointF> points;
        // Both ends are included, so a stroke has 21 points and spans 200 units at one height.
        for (int x = 0; x <= 200; x += 10)
            points.Add(PointF(left + float(x), y));
        stroke->InitializeAnnotationFromVectorList(points);
        return stroke;
    }
    // The master list hands out the id, so it comes first; the name is tied to the id before the
    // object goes onto the page. Later calls land above earlier ones, which is why the expected
    // texts list objects in the order they were shown.
    ANNOTATION_ID Show(IAnnotation4Base* object, const std::string& name)
    {
        const ANNOTATION_ID id = controller->AddToMasterList(object, true);
        names[id] = name;
        EXPECT_EQ(S_OK, controller->AddToForeground(id, 0xFFFFFFFFu, nullptr, POINTER_ID(0)));
        return id;
    }
    // Reads the page as it is now, bottom first. Pieces made by the eraser have no name until
    // NameNew has run, so call that first when new objects are expected.
    std::string Shown()
    {
        CAtlArray<ANNOTATION_ID> ids;
        for (unsigned i = 0; i < model->GetForegroundAnnotationCount(); ++i)
            ids.Add(GetAnnotationIDForAnn(model->GetForegroundAnnotationByIndex(i)));
        return Names(ids);
    }
    // Names each object shown that has none yet, bottom first.
    void NameNew(const std::string& prefix)
    {
        // The count starts again at 1 on each call, so a second call with the same prefix would
        // give a name that is already in use.
        int n = 0;
        for (unsigned i = 0; i < model->GetForegroundAnnotationCount(); ++i) {
            const ANNOTATION_ID id = GetAnnotationIDForAnn(model->GetForegroundAnnotationByIndex(i));
            if (!names.count(id))
                names[id] = prefix + std::to_string(++n);
        }
    }
    // Names are kept, since objects already shown still need them, and so is erasedRecords, which
    // the next erase event overwrites.
    void Forget()
    {
        heard.clear();
        areas.clear();
    }
    // Ids are turned into names here and not when the event arrives, because a piece is announced
    // before NameNew can name it. A list prints as "removed [a b]" or, when empty, "into []"; a
    // single id prints as "removed a"; an event without ids prints its kind alone, as in
    // "cleared".
    EraseLines Heard() const
    {
        EraseLines lines;
        for (const Event& event : heard) {
            CAtlArray<ANNOTATION_ID> ids;
            for (ANNOTATION_ID id : event.ids)
                ids.Add(id);
            lines.push_back(event.kind
                + (event.list           ? " [" + Names(ids) + "]"
                        : ids.IsEmpty() ? ""
                                        : " " + Names(ids)));
        }
        return lines;
    }
    // Looks in the master list, which also holds objects that are no longer shown.
    CComPtr<IAnnotation4Base> Find(ANNOTATION_ID id) { return model->FindInMasterList(id); }

    struct Event {
        std::string kind;
        std::vector<ANNOTATION_ID> ids;
        // Needed to tell an empty list, written "[]", from an event that has no ids.
        bool list = false;
    };
    // Declared before the document because members are built in this order: the document's
    // initialiser takes the host's address, and the host must also outlive the document.
    mosaiq::test::RecordingDocumentParent host;
    boost::shared_ptr<CScrivletDocument> document;
    PAGE_ID page;
    boost::shared_ptr<CScrivPageController> controller;
    CScrivPageModel* model = nullptr;
    std::vector<Event> heard;
    EraseLines areas;
    // Record counts, before and after, of the latest erase event.
    std::pair<size_t, size_t> erasedRecords;
};

// Each eraser shape, over the stroke and away from it.
TEST_F(PageErasingTest, EraserShapesRepaintWhatTheyTouch)
{
    enum Shape { Circle, Polygon, Region };
    struct Case {
        const char* name;
        Shape shape;
        // The eraser's centre. The stroke runs from 0 to 200 at height 100, so 100 is its middle
        // and 500 lies 300 beyond its end.
        float x;
        bool touches;
    };
    const std::vector<Case> cases = {
        { "circle on the stroke", Circle, 100, true },
        { "circle beside it", Circle, 500, false },
        { "polygon on the stroke", Polygon, 100, true },
        { "polygon beside it", Polygon, 500, false },
        { "region on the stroke", Region, 100, true },
        { "region beside it", Region, 500, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<IAnnotation4Base> stroke = Stroke(100);
        const ANNOTATION_ID id = Show(stroke, "s");
        Forget();
        // Showing the stroke may leave the page dirty, so the mark is cleared to make sure the
        // later check sees the eraser's own doing.
        controller->ClearDirty();
        // For x = 100 this is the rectangle from 95 to 105 across and 90 to 110 down, which
        // crosses the stroke. The region below covers the same rectangle.
        const PointF corners[4]
            = { PointF(c.x - 5, 90), PointF(c.x + 5, 90), PointF(c.x + 5, 110), PointF(c.x - 5, 110) };
        GXRegion region(RectF(c.x - 5, 90, 10, 20));
        switch (c.shape) {
        case Circle:
            EXPECT_EQ(0, controller->DoEraseCircleInForegroundList(PointF(c.x, 100), 6));
            break;
        case Polygon:
            EXPECT_EQ(0, controller->DoErasePolygonInForegroundList(corners));
            break;
        case Region:
            EXPECT_EQ(0, controller->DoEraseRegionInForegroundList(region));
            break;
        }
        // Expected in the missing cases too: using the eraser marks the page dirty whether or not
        // it touches anything.
        EXPECT_TRUE(controller->IsDirty());
        // Nothing changes on the page until the stroke ends.
        EXPECT_EQ("s", Shown());
        if (!c.touches) {
            EXPECT_TRUE(areas.empty());
        } else if (c.shape == Region) {
            // A region that hits asks for this fixed area and then sends a null region, while a
            // circle or polygon that hits asks for one area of its own.
            EXPECT_EQ((EraseLines { "area 0 0 800 6000", "region null" }), areas);
        } else {
            ASSERT_EQ(1u, areas.size());
            EXPECT_NE("area 0 0 800 6000", areas[0]);
        }
        // Ends the eraser stroke. Up to here the cut is known to the stroke alone; now its pieces
        // go onto the page and the stroke comes off. Where nothing was touched this must stay
        // silent.
        controller->CleanupEraserMess(1.0f);
        if (!c.touches) {
            EXPECT_TRUE(heard.empty());
            EXPECT_TRUE(areas.empty());
        } else {
            EXPECT_FALSE(model->IsInForegroundList(id));
            NameNew("p");
            EXPECT_EQ("p1 p2", Shown());
        }
        // The next case starts from an empty page, otherwise its Shown would also list the pieces
        // left by this one.
        model->EmptyModel();
        names.clear();
    }
}

TEST_F(PageErasingTest, AStrokeCutInThreeLeavesItsPiecesInItsPlace)
{
    Show(Stroke(10), "a");
    const ANNOTATION_ID s = Show(Stroke(100), "s");
    Show(Stroke(300), "b");
    // Two cuts gather before one cleanup. With radius 6 they leave roughly 0 to 54, 66 to 134 and
    // 146 to 200, three pieces. The strokes at heights 10 and 300 are out of reach.
    controller->DoEraseCircleInForegroundList(PointF(60, 100), 6);
    controller->DoEraseCircleInForegroundList(PointF(140, 100), 6);
    Forget();
    controller->CleanupEraserMess(1.0f);
    NameNew("p");
    EXPECT_EQ("a p1 p2 p3 b", Shown());
    // The pieces go in before the stroke comes out, and one erase event closes the change with the
    // ids on both sides.
    EXPECT_EQ((EraseLines { "inserted p1", "inserted p2", "inserted p3", "removed s", "removed [s]",
                  "erased [s]", "into [p1 p2 p3]" }),
        Heard());
    // The stroke stays in the master list for undo.
    EXPECT_TRUE(Find(s));
}

TEST_F(PageErasingTest, AStrokeErasedAwayIsTakenOutWithNoReplacement)
{
    Show(Stroke(10), "a");
    Show(Stroke(100), "s");
    // The farthest stroke end, at (0, 10), is about 135 from the centre, so radius 400 swallows
    // both strokes whole and no piece remains.
    controller->DoEraseCircleInForegroundList(PointF(100, 100), 400);
    Forget();
    controller->CleanupEraserMess(1.0f);
    EXPECT_EQ("", Shown());
    // The strokes are taken out one after the other, yet a single erase event reports both.
    EXPECT_EQ(
        (EraseLines { "removed a", "removed [a]", "removed s", "removed [s]", "erased [a s]", "into []" }),
        Heard());
}

TEST_F(PageErasingTest, AGroupLosingOneStrokeIsRebuiltOnceAroundTheOther)
{
    CComPtr<IAnnotation4Base> kept = Stroke(10);
    CComPtr<IAnnotation4Base> lost = Stroke(300, 400);
    CComPtr<IAnnotation4Base> group = editingtest::Group({ kept, lost });
    const ANNOTATION_ID g = Show(group, "group");
    Show(Stroke(600), "after");
    // The circle covers 350 to 650 at height 300, so it swallows the lost stroke, which runs from
    // 400 to 600. The nearest end of the kept one, at (200, 10), is more than 400 away.
    controller->DoEraseCircleInForegroundList(PointF(500, 300), 150);
    Forget();
    controller->CleanupEraserMess(1.0f);
    NameNew("rebuilt");
    EXPECT_EQ("rebuilt1 after", Shown());
    // Unlike a lone stroke, the group leaves without a list event.
    EXPECT_EQ(
        (EraseLines { "inserted rebuilt1", "removed group", "erased [group]", "into [rebuilt1]" }), Heard());
    CComPtr<IAnnotation4List> rebuilt
        = CAnnotationManipulator::MakeList(model->GetForegroundAnnotationByIndex(0));
    ASSERT_TRUE(rebuilt);
    ASSERT_EQ(1u, rebuilt->GetCount());
    // Compares the pointers: the untouched child moves into the rebuilt group as the same object,
    // not as a copy.
    EXPECT_EQ(kept.p, rebuilt->GetSubAnnotationByIndex(0).p);
    // One record per child, before and after placing.
    EXPECT_EQ(std::make_pair(size_t(1), size_t(1)), erasedRecords);
    EXPECT_FALSE(model->IsInForegroundList(g));
}

// The rebuilt group stands before the old one until the walk ends: the
// walk must not rebuild the old one again.
TEST_F(PageErasingTest, AGroupIsRebuiltOnceWhileItsOldSelfWaitsToBeTakenOut)
{
    CComPtr<IAnnotation4Base> stubborn;
    stubborn.Attach(new ErasingTestStubborn);
    // No eraser call is needed, since the stubborn child reports itself erased as soon as the
    // cleanup asks. A second rebuilding would show up as "rebuilt2".
    Show(editingtest::Group({ Stroke(10), stubborn }), "group");
    Forget();
    controller->CleanupEraserMess(1.0f);
    NameNew("rebuilt");
    EXPECT_EQ("rebuilt1", Shown());
    EXPECT_EQ(
        (EraseLines { "inserted rebuilt1", "removed group", "erased [group]", "into [rebuilt1]" }), Heard());
}

TEST_F(PageErasingTest, LockedObjectsAreNotErased)
{
    CComPtr<IAnnotation4Base> stroke = Stroke(100);
    // Property 5 set to 1 is what locks an object in these tests. The same stroke without it would
    // be cut by the circle below.
    stroke->PutProperty(CLongProp(PROPERTYID(5), 1));
    Show(stroke, "locked");
    Forget();
    controller->DoEraseCircleInForegroundList(PointF(100, 100), 50);
    controller->CleanupEraserMess(1.0f);
    EXPECT_EQ("locked", Shown());
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(areas.empty());
}

TEST_F(PageErasingTest, PuttingAnErasedStateBackRestoresOrderAndPlaces)
{
    const ANNOTATION_ID a = Show(Stroke(10), "a");
    const ANNOTATION_ID b = Show(Stroke(100), "b");
    RectF before;
    Find(a)->get_RawPosition(&before);
    tagErasedAnnotationInfo record;
    record.id = a;
    record.rotation = 0;
    record.position = before;
    // Moves the object by 50 both ways directly, so that putting the record back has a visible
    // effect.
    Find(a)->put_RawPosition(RectF(before.X + 50, before.Y + 50, before.Width, before.Height));
    CAtlArray<ANNOTATION_ID> order;
    order.Add(b);
    order.Add(a);
    CAtlArray<tagErasedAnnotationInfo> records;
    records.Add(record);
    // A record for an id that no object here has. The call must pass over it and still succeed.
    tagErasedAnnotationInfo missing = record;
    missing.id = 9999;
    records.Add(missing);
    Forget();
    EXPECT_EQ(S_OK, controller->PutAnnotationsErased(order, records));
    EXPECT_EQ("b a", Shown());
    RectF after;
    Find(a)->get_RawPosition(&after);
    EXPECT_EQ(before.X, after.X);
    EXPECT_EQ(before.Y, after.Y);
    // Here the lists are the page's whole order before and after, not just the objects that have
    // records.
    EXPECT_EQ((EraseLines { "erased [a b]", "into [b a]" }), Heard());
    // The record without an object is still counted among the two after.
    EXPECT_EQ(std::make_pair(size_t(0), size_t(2)), erasedRecords);
    EXPECT_EQ((EraseLines { "area 0 0 800 6000", "region null" }), areas);
}

TEST_F(PageErasingTest, ClearingInkTakesUnlockedInkInOneCommand)
{
    Show(Stroke(10), "ink");
    CComPtr<IAnnotation4Base> locked = Stroke(100);
    locked->PutProperty(CLongProp(PROPERTYID(5), 1));
    Show(locked, "locked");
    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox(ANNOTATION_SHAPE));
    Show(box, "shape");
    // A group made of strokes alone counts as ink and goes as one object, while the shape stays.
    Show(editingtest::Group({ Stroke(200), Stroke(300) }), "inkGroup");
    Forget();
    controller->ClearInk();
    EXPECT_EQ("locked shape", Shown());
    // One list event between the start and the finish of a single command, so one undo step covers
    // both objects.
    EXPECT_EQ((EraseLines { "command 115", "removed [ink inkGroup]", "finishing" }), Heard());

    // Nothing left to clear: no events.
    Forget();
    controller->ClearInk();
    EXPECT_TRUE(heard.empty());
}

TEST_F(PageErasingTest, ClearingAPageKeepsLockedObjectsExceptOnATitlePage)
{
    for (int kind : { 1, 0 }) {
        SCOPED_TRACE(kind == 0 ? "title page" : "plain page");
        model->EmptyModel();
        names.clear();
        // The kind decides whether locked objects survive: 1 keeps them, 0 does not.
        model->GetVoxtalPageAttr()->m_kind = kind;
        Forget();
        // With nothing on the page not even a command starts, so no empty undo step is left
        // behind.
        controller->ClearAllExceptTemplateAndLocked();
        EXPECT_TRUE(heard.empty());

        CComPtr<IAnnotation4Base> locked = Stroke(10);
        locked->PutProperty(CLongProp(PROPERTYID(5), 1));
        Show(locked, "locked");
        Show(Stroke(100), "a");
        Show(Stroke(200), "b");
        Forget();
        controller->ClearAllExceptTemplateAndLocked();
        EXPECT_EQ(kind == 0 ? "" : "locked", Shown());
        // The events are the same for both kinds: the list names a and b, also where the locked
        // stroke has left the page.
        EXPECT_EQ((EraseLines { "command 14", "removed [a b]", "cleared", "finishing" }), Heard());
    }
}

} // namespace
