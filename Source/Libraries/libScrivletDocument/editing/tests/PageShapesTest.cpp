// Shapes divided into pieces that replace them on the page, one undo step
// per shape, and their measurement displays switched without an undo step.

#include "CScrivPageController.h"

#include "CLongProp.h"
#include "CScrivletNotifier.h"
#include "CoAnnotationShape.h"
#include "EditingTestPage.h"
#include "RegisterInkAnnotations.h"
#include "UndoTestLesson.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A circle, or an ellipse (which refuses division) when the sizes differ.
CComPtr<IAnnotation4Base> ShapesTestEllipse(CoAnnotationShape* shape, float width, float height)
{
    TiXmlDocument xml;
    CAtlStringA text;
    // The sizes are full extents but the XML wants radii: 100 by 60 is written as rx 50 and ry 30,
    // and equal sizes give the equal radii of a circle.
    text.Format("<ellipse cx=\"200\" cy=\"200\" rx=\"%g\" ry=\"%g\" stroke=\"#000000\" stroke-width=\"2\"/>",
        double(width / 2), double(height / 2));
    xml.Parse(text.GetString());
    CComPtr<IAnnotation4Base> owned;
    // The new shape is adopted before anything can fail, so the early return below releases it.
    // Attach adds no reference of its own, so callers must hand over the one they hold.
    owned.Attach(shape);
    if (!xml.RootElement() || FAILED(shape->LoadFromXML(xml.RootElement())))
        return {};
    shape->GenerateGUID();
    return owned;
}

// A circle that hands back one piece fewer than asked.
class ShapesTestShortCircle : public CoAnnotationShape {
public:
    ShapesTestShortCircle()
        : CoAnnotationShape(nullptr)
    {
    }
    void DivideShape(unsigned int parts, CAtlArray<CComPtr<IAnnotation4Base>>& pieces) override
    {
        // The real division runs first and only its result is shortened, so 3 parts come back as 2
        // pieces. An empty result is left alone, because GetCount() - 1 would wrap around at zero.
        CoAnnotationShape::DivideShape(parts, pieces);
        if (!pieces.IsEmpty())
            pieces.RemoveAt(pieces.GetCount() - 1);
    }
};

// Fixture around a lesson of one page. The notifier's recorded additions and deletions collect in
// changes, the undo events in lesson.events and the redraw requests in redraws; Place empties all
// three, so a test sees only what follows its last placed shape.
class PageShapesTest : public ::testing::Test, public editingtest::ObjectNames {
protected:
    PageShapesTest()
        : lesson(1)
    {
        RegisterInkAnnotations();
        // The cast gives null when the controller is of another class, which is why each test
        // begins with ASSERT_TRUE(controller): a constructor cannot use gtest's fatal assertions.
        controller = boost::dynamic_pointer_cast<CScrivPageController>(lesson.Controller(0));
        model = lesson.Model(0);
        CScrivletNotifier* notifier = lesson.document->GetNotifier();
        notifier->AnnotationAdded +=
            [this](PAGE_ID, ANNOTATION_ID id, unsigned, bool record, const POINTER_ID& pointer, bool) {
                // Events whose record flag is off are skipped, so changes holds only what is meant
                // to be recorded, with the pointer's number at the end of the line.
                if (record)
                    changes.push_back("added " + Name(id) + " " + std::to_string(int(pointer.GetValue())));
            };
        notifier->AnnotationDeleted +=
            [this](PAGE_ID, ANNOTATION_ID id, unsigned, bool record, const POINTER_ID& pointer, bool) {
                if (record)
                    changes.push_back("deleted " + Name(id) + " " + std::to_string(int(pointer.GetValue())));
            };
        notifier->PageRegionInvalidated += [this](PAGE_ID, CRect*) { ++redraws; };
    }

    // The name goes in before the shape reaches the foreground, so that events raised there can
    // already be read. The three logs are cleared last and the caller starts from nothing.
    ANNOTATION_ID Place(const char* name, const CComPtr<IAnnotation4Base>& shape)
    {
        const ANNOTATION_ID id = controller->AddToMasterList(shape, true);
        names[id] = name;
        controller->AddToForeground(id, 0xFFFFFFFFu, nullptr, POINTER_ID(0));
        changes.clear();
        lesson.events.clear();
        redraws = 0;
        return id;
    }
    // What a shape is divided into has no name of its own.
    std::string Name(ANNOTATION_ID id) const override
    {
        // Every id the test did not name reads the same, so pieces can be told apart by number and
        // place only: four of them give "piece piece piece piece".
        auto found = names.find(id);
        return found != names.end() ? found->second : "piece";
    }
    std::string Page() const { return OrderOf(model); }
    // The undo manager's commands as they start and finish.
    std::vector<std::string> Commands() const
    {
        std::vector<std::string> commands;
        for (const std::string& event : lesson.events) {
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test that does not scan the whole line.
            if (event.rfind("Command", 0) == 0)
                commands.push_back(event);
        }
        return commands;
    }

    undotest::UndoLesson lesson;
    boost::shared_ptr<CScrivPageController> controller;
    // Borrowed from the lesson, which must outlive its use; nothing here releases it.
    CScrivPageModel* model = nullptr;
    std::vector<std::string> changes;
    int redraws = 0;
};

using ShapesLines = std::vector<std::string>;

TEST_F(PageShapesTest, ACircleIsReplacedByItsPiecesInOneStepOfTheUnownedPointer)
{
    ASSERT_TRUE(controller);
    const ANNOTATION_ID circle = Place("circle", ShapesTestEllipse(new CoAnnotationShape(nullptr), 100, 100));
    CAtlArray<ANNOTATION_ID> ids;
    // No object has this id. The division has to pass over it, still handle the circle behind it
    // and return S_OK.
    ids.Add(ANNOTATION_ID(4242));
    ids.Add(circle);
    EXPECT_EQ(S_OK, controller->DivideShape(ids, 4));
    EXPECT_EQ("piece piece piece piece", Page());
    // All pieces are added before the circle goes, and each change carries pointer -1, although
    // Place used pointer 0.
    EXPECT_EQ((ShapesLines { "added piece -1", "added piece -1", "added piece -1", "added piece -1",
                  "deleted circle -1" }),
        changes);
    // Kept for undo.
    EXPECT_TRUE(model->FindInMasterList(circle));
    // Five changes stand between a single start and finish, so one undo takes them all back.
    EXPECT_EQ((ShapesLines { "CommandStarted 109", "CommandFinishing" }), Commands());
}

TEST_F(PageShapesTest, OnlyShapesThatGivePiecesAreTakenOff)
{
    ASSERT_TRUE(controller);
    const ANNOTATION_ID ellipse
        = Place("ellipse", ShapesTestEllipse(new CoAnnotationShape(nullptr), 100, 60));
    const ANNOTATION_ID circle = Place("circle", ShapesTestEllipse(new CoAnnotationShape(nullptr), 80, 80));
    // Asked for 3 parts this shape gives 2. With the two pieces of the divided circle, the last
    // case therefore ends with four pieces on the page.
    const ANNOTATION_ID shortCircle = Place("short", ShapesTestEllipse(new ShapesTestShortCircle, 80, 80));
    struct Case {
        const char* name;
        std::vector<ANNOTATION_ID> ids;
        unsigned parts;
        const char* page;
        bool commands;
    };
    // The cases share one page and build on each other, so their order matters: after the first,
    // the circle is gone and its two pieces stand behind the other shapes, which the next two
    // cases must leave as it is.
    const Case cases[] = {
        // The ellipse refuses; only the circle is divided.
        { "refusing beside a circle", { ellipse, circle }, 2, "ellipse short piece piece", true },
        // No piece to stand in for the shape: it stays, nothing is recorded.
        { "no pieces", { shortCircle }, 0, "ellipse short piece piece", false },
        { "too many pieces", { shortCircle }, CoAnnotationShape::MaxDivisionParts + 1,
            "ellipse short piece piece", false },
        // The pieces given are placed.
        { "fewer pieces", { shortCircle }, 3, "ellipse piece piece piece piece", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lesson.events.clear();
        CAtlArray<ANNOTATION_ID> ids;
        for (ANNOTATION_ID id : c.ids)
            ids.Add(id);
        // The result is S_OK even when no shape is divided; only the page and the commands tell
        // the cases apart.
        EXPECT_EQ(S_OK, controller->DivideShape(ids, c.parts));
        EXPECT_EQ(c.page, Page());
        const ShapesLines one { "CommandStarted 109", "CommandFinishing" };
        EXPECT_EQ(c.commands ? one : ShapesLines(), Commands());
    }
}

TEST_F(PageShapesTest, ADisplayToggledTwiceIsBackWithoutAnyTrace)
{
    ASSERT_TRUE(controller);
    CComPtr<IAnnotation4Base> circle = ShapesTestEllipse(new CoAnnotationShape(nullptr), 100, 100);
    const ANNOTATION_ID id = Place("circle", circle);
    // Placing the circle may have marked the page as changed. Clearing that here makes the check
    // at the end speak for the toggles alone.
    controller->ClearDirty();
    using Toggle = long (CScrivPageController::*)(CAtlArray<ANNOTATION_ID>&);
    using Read = bool (IAnnotation4Base::*)();
    // Each switch is paired with the question that reads it: toggle is called on the controller
    // with ids, read on the shape itself.
    struct Case {
        Toggle toggle;
        Read read;
    };
    const Case cases[] = {
        { &CScrivPageController::ToggleVertexDisplay, &IAnnotation4Base::IsVertexDisplayEnabled },
        { &CScrivPageController::ToggleSideLengthsDisplay, &IAnnotation4Base::IsSideLengthsDisplayEnabled },
        { &CScrivPageController::ToggleInteriorAngleDisplay,
            &IAnnotation4Base::IsInterialAngleDisplayEnabled },
        { &CScrivPageController::ToggleVertexPointDisplay, &IAnnotation4Base::IsVertexPointDisplayEnabled },
    };
    for (const Case& c : cases) {
        CAtlArray<ANNOTATION_ID> ids;
        ids.Add(id);
        ids.Add(ANNOTATION_ID(4242));
        // The starting state is read rather than assumed, so the test holds whether a display
        // begins on or off.
        const bool first = (circle.p->*c.read)();
        redraws = 0;
        // The controller is dereferenced first because boost's shared_ptr has no ->* operator.
        EXPECT_EQ(S_OK, ((*controller).*c.toggle)(ids));
        EXPECT_NE(first, (circle.p->*c.read)());
        EXPECT_EQ(S_OK, ((*controller).*c.toggle)(ids));
        EXPECT_EQ(first, (circle.p->*c.read)());
        // Drawn before and after each switch.
        EXPECT_EQ(4, redraws);
    }
    // Eight toggles later the page is not dirty, no change was recorded and the undo manager was
    // never called upon.
    EXPECT_FALSE(controller->IsDirty());
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(lesson.events.empty());
    EXPECT_EQ(0u, lesson.Manager().GetUndoCount());
}

} // namespace
