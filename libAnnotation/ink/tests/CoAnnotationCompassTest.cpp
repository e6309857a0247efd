/*
 * Puts the compass tool through presses, drags, arc drawing, hit tests, cursors, storage and
 * painting. The fixture builds a compass in a known box, and its helpers turn offsets along the
 * hinge, a leg or the pencil into page points, so one table of places serves for different
 * openings, rotations and mirrorings. Those points feed the press, move and draw calls, and the
 * tests compare the resulting state, events, redraws or paint records. A drag must be started
 * before the moves it governs, and ConstrainPointEnd closes the stroke that CreateAnnotation
 * began. Expected sizes follow from two legs of 140: the radius is 280 times the sine of the
 * opening.
 */
#include "CoAnnotationCompass.h"

#include "AnnotationFactory.h"
#include "CBoolProp.h"
#include "CColorProp.h"
#include "CDashStyleProp.h"
#include "CEventNotifier.h"
#include "CLongProp.h"
#include "COrvanGeometry.h"
#include "CoAnnotationShape.h"
#include "CommaLocale.h"
#include "GXImage.h"
#include "GXTestCanvas.h"
#include "IRedrawAdvise.h"
#include "InkStrokeTestSupport.h"
#include "MeasuringToolTestSupport.h"
#include "RecordingResource.h"
#include "RegisterInkAnnotations.h"

#include <QPixmap>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// 180 / pi: dividing degrees by it gives radians, multiplying radians by it gives degrees.
constexpr double kCompassTestDegrees = 57.29577951308232;

using CompassImageResource = inktest::FlipButtonResource;

using CompassProviderScope = inktest::ResourceProviderScope;

using CompassPrintContext = inktest::PrintContext;

using CompassEvents = inktest::ToolEvents;

// Turns p about the origin. With y growing down the page a positive angle runs clockwise: (0, 40)
// turned by -30 becomes (20, 34.6), to the right of the vertical.
PointF CompassTestTurn(PointF p, double degrees)
{
    const double c = std::cos(degrees / kCompassTestDegrees);
    const double s = std::sin(degrees / kCompassTestDegrees);
    return PointF(float(p.X * c - p.Y * s), float(p.X * s + p.Y * c));
}

// Opened and flipped before it is turned, as the fixture needs it.
CComPtr<IAnnotation4Base> CompassTestMade(int opening, bool flipped)
{
    CComPtr<IAnnotation4Base> made(CoAnnotationCompass::CreateInstance(nullptr));
    made->PutProperty(CLongProp(PROPERTYID(142), opening));
    made->PutProperty(CLongProp(PROPERTYID(143), flipped ? 1 : 0));
    return made;
}

// A compass of 560 x 240 at (0, 0): N = (280, 240).
struct CompassFixture : inktest::ToolFixture<CoAnnotationCompass> {
    // The base receives a compass that already has its opening and flip, and applies the angle
    // itself. `compass` copies the base's `tool`, which is set by then because a base is
    // constructed before the members.
    explicit CompassFixture(int opening = 0, float angle = 0, bool flipped = false)
        : ToolFixture(CompassTestMade(opening, flipped), angle)
        , compass(tool)
    {
    }
    // A point of the own frame onto the page.
    PointF Page(PointF own)
    {
        // N is the pivot of both the mirroring and the rotation, so it stays where it is under
        // either.
        const PointF n = object->GetCenterPoint();
        // Mirroring has to come before the rotation: done afterwards, it would also reverse the
        // direction of the turn. Unturned, an own x of 420 lands on 2 * 280 - 420 = 140.
        if (compass->IsFlipped())
            own.X = 2 * n.X - own.X;
        COrvanGeometry::RotatePointAroundPoint(own, n, object->get_Rotation());
        return own;
    }
    // Offsets from the hinge.
    PointF FromHinge(float dx, float dy)
    {
        // The hinge is given in the own frame, without flip or rotation, so the offset is added
        // first and Page converts the sum. On a closed compass (0, -90) from the hinge at (280,
        // 100) is (280, 10), the centre of the rotation handle.
        const PointF h = compass->GetHinge();
        return Page(PointF(h.X + dx, h.Y + dy));
    }
    // Pen-leg coordinates.
    PointF OnPenLeg(float u, float v)
    {
        const PointF h = compass->GetHinge();
        // v runs down the leg and u across it. The pen leg swings by the opening to the side of
        // positive x: at 30 degrees (10, 40) lies about (28.7, 29.6) from the hinge.
        const PointF d = CompassTestTurn(PointF(u, v), -compass->GetSeparationAngle());
        return Page(PointF(h.X + d.X, h.Y + d.Y));
    }
    // Needle-leg coordinates.
    PointF OnNeedleLeg(float u, float v)
    {
        const PointF h = compass->GetHinge();
        // The opposite sign to the pen leg: both legs leave the vertical by the same angle, so the
        // needle stays on N while the hinge shifts sideways.
        const PointF d = CompassTestTurn(PointF(u, v), compass->GetSeparationAngle());
        return Page(PointF(h.X + d.X, h.Y + d.Y));
    }
    // Pencil coordinates.
    PointF OnPencil(float u, float v)
    {
        const PointF t = compass->GetPencilTip();
        // The pencil is held 28 degrees off its leg, so it stands upright at an opening of 28. At
        // 30 it is turned by -2 degrees, on a closed compass by +28. A negative v goes up from the
        // tip.
        const PointF d = CompassTestTurn(PointF(u, v), -(compass->GetSeparationAngle() - 28.0));
        return Page(PointF(t.X + d.X, t.Y + d.Y));
    }
    // False means that the press was taken and true that it was refused, so the tests assert on
    // false before they go on to move.
    bool Press(PointF page, tagINTERACTION_TYPE& interaction) { return PressAt(page, interaction); }
    CoAnnotationCompass* const compass;
};

TEST(CoAnnotationCompassTest, AFreshCompass)
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> made = CreateCompassAnnotation(boost::shared_ptr<ITempFileManager>());
    ASSERT_TRUE(made);
    EXPECT_EQ(ANNOTATION_COMPASS, made->GetAnnotationType());
    CoAnnotationCompass* compass = static_cast<CoAnnotationCompass*>(static_cast<CAnnotationBase*>(made.p));
    RectF r;
    made->get_RawPosition(&r);
    EXPECT_FLOAT_EQ(560, r.Width);
    EXPECT_FLOAT_EQ(240, r.Height);
    EXPECT_EQ(0, compass->GetSeparationAngle());
    const PointF n = made->GetCenterPoint();
    EXPECT_FLOAT_EQ(280, n.X);
    EXPECT_FLOAT_EQ(240, n.Y);
    EXPECT_NEAR(100, compass->GetHinge().Y, 1e-4f); // 140 above N
    // The rotation handle's centre, 230 above N, is the handle region.
    EXPECT_EQ(CoAnnotationCompass::RegionRotationHandle, compass->RegionAt(PointF(280, 10)));
    // The property objects here start with values other than the expected ones (0, 0 and true), so
    // a getter that left them untouched would fail the test.
    CColorProp colour(PROPERTYID(1), 0);
    made->GetProperty(&colour);
    EXPECT_EQ(0xFF0000u, colour.m_Value);
    CLongProp width(PROPERTYID(3), 0);
    made->GetProperty(&width);
    EXPECT_EQ(2, width.m_Value);
    CBoolProp group(PROPERTYID(24), true);
    EXPECT_EQ(S_OK, made->GetProperty(&group));
    EXPECT_FALSE(group.m_Value);
    EXPECT_FALSE(made->AllowResize());
    EXPECT_FALSE(made->AllowRotate());
    EXPECT_FALSE(made->ShouldDrawSelectionRectangle());
    EXPECT_FALSE(made->CanBeDroppedIntoTable());
    void* found = nullptr;
    // A successful QueryInterface hands out a counted reference through the void pointer. It is
    // cast to the very interface that was asked for and released at once, or the compass would
    // outlive the test.
    ASSERT_EQ(S_OK, made->QueryInterface(UUID_IAnnotation4Constraining, &found));
    static_cast<IAnnotation4Constraining*>(found)->Release();
    ASSERT_EQ(S_OK, made->QueryInterface(UUID_IAnnotation4ActiveContent, &found));
    static_cast<IAnnotation4ActiveContent*>(found)->Release();
    // The context button: 50 above the hinge.
    const PointF button = made->GetContextButtonLocation(1);
    EXPECT_NEAR(280, button.X, 1e-4f);
    EXPECT_NEAR(50, button.Y, 1e-4f);

    // The right leg's outline closes along its top edge.
    EXPECT_FLOAT_EQ(0, CoAnnotationCompass::m_ptsRightLeg[0].X);
    EXPECT_FLOAT_EQ(0, CoAnnotationCompass::m_ptsRightLeg[0].Y);
    EXPECT_FLOAT_EQ(20, CoAnnotationCompass::m_ptsRightLeg[14].X);
    EXPECT_FLOAT_EQ(0, CoAnnotationCompass::m_ptsRightLeg[14].Y);
    EXPECT_FLOAT_EQ(27.5f, CoAnnotationCompass::m_ptsCap[0].X);
}

TEST(CoAnnotationCompassTest, Opening)
{
    CompassEvents events;
    struct Case {
        const char* name;
        float g; // the pointer's distance to the side of N
        int opening;
        bool flips;
    };
    // A grab at (10, 40) on the pen leg: t = g - 10 over k = 180.
    const Case cases[] = {
        { "a little", 60, int(std::asin(50.0 / 180.0) * kCompassTestDegrees), false },
        { "to the far side stops at 90", 400, 90, false },
        { "just across the grab closes", 0, 0, false },
        { "past the needle point closes and flips", -40, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder lives for the whole test, so it is emptied for each case; otherwise the
        // count of two below would grow from case to case.
        events.sizes.clear();
        CompassFixture f;
        tagINTERACTION_TYPE interaction;
        ASSERT_FALSE(f.Press(f.OnPenLeg(10, 40), interaction));
        EXPECT_EQ(INTERACTION_OPEN, interaction);
        // k is 180 because the hinge moves 140 * sin(opening) to the side and the grabbed point
        // lies another 40 down the leg. With g = 60, asin(50 / 180) is 16.1 degrees, cut to 16;
        // with g = 400 the quotient exceeds 1 and the opening stops at 90.
        const PointF to(280 + c.g, 170);
        f.compass->OnMouseMove(0, to, 1);
        EXPECT_EQ(c.opening, f.compass->GetSeparationAngle());
        // The radius follows the whole-degree opening and not the pointer: 16 degrees give 280 *
        // sin(16) = 77.2.
        EXPECT_NEAR(280 * std::sin(c.opening / kCompassTestDegrees), f.compass->GetRadius(), 1e-3f);
        EXPECT_EQ(c.flips, f.compass->IsFlipped());
        // The negated grab offsets, then the pointer.
        ASSERT_EQ(2u, events.sizes.size());
        EXPECT_NEAR(-10, events.sizes[0].first, 1e-4f);
        EXPECT_NEAR(-40, events.sizes[0].second, 1e-4f);
        EXPECT_FLOAT_EQ(to.X, events.sizes[1].first);
        EXPECT_FLOAT_EQ(to.Y, events.sizes[1].second);
        EXPECT_FALSE(f.redraws.rects.empty());
    }
    // Flags of all ones: the opening changes, nothing is told.
    events.sizes.clear();
    CompassFixture f;
    // Sets up by hand the state a press at (10, 40) on the pen leg would leave, so the same grab
    // offsets enter the arithmetic of the move.
    f.compass->SetDragValue(PointF(10, 40));
    f.compass->SetDragFlag(true);
    EXPECT_TRUE(f.compass->GetDragFlag());
    f.compass->OnMouseMove(0xFFFFFFFFu, PointF(280 + 100, 170), 1);
    // asin(90 / 180) is exactly 30 degrees on paper but may come out a hair below in floating
    // point, and int() would cut that to 29; the small addition prevents it.
    EXPECT_EQ(int(std::asin(90.0 / 180.0) * kCompassTestDegrees + 1e-9), f.compass->GetSeparationAngle());
    EXPECT_TRUE(events.sizes.empty());
    // Whole degrees all along the way.
    for (float g = -5; g < 200; g += 7.3f) {
        f.compass->OnMouseMove(0xFFFFFFFFu, PointF(280 + g, 170), 1);
        EXPECT_FLOAT_EQ(float(280 * std::sin(f.compass->GetSeparationAngle() / kCompassTestDegrees)),
            f.compass->GetRadius());
    }
}

TEST(CoAnnotationCompassTest, PressesAndLocks)
{
    struct Case {
        const char* name;
        // A function of the fixture instead of a fixed point, because the place on the page
        // depends on the opening, the rotation and the mirroring.
        PointF (*where)(CompassFixture&);
        long lock;
        bool refused;
        tagINTERACTION_TYPE interaction;
    };
    const Case cases[] = {
        { "head moves", [](CompassFixture& f) { return f.FromHinge(0, -20); }, 0, false, INTERACTION_MOVE },
        { "head under lock 2", [](CompassFixture& f) { return f.FromHinge(0, -20); }, 2, true,
            INTERACTION_NONE },
        { "stem moves", [](CompassFixture& f) { return f.FromHinge(0, -50); }, 0, false, INTERACTION_MOVE },
        { "needle leg moves", [](CompassFixture& f) { return f.OnNeedleLeg(-10, 60); }, 0, false,
            INTERACTION_MOVE },
        { "rotation handle turns", [](CompassFixture& f) { return f.FromHinge(0, -90); }, 0, false,
            INTERACTION_ROTATE },
        { "grip opens", [](CompassFixture& f) { return f.OnPenLeg(10, 40); }, 0, false, INTERACTION_OPEN },
        { "pencil band opens", [](CompassFixture& f) { return f.OnPencil(0, -48); }, 0, false,
            INTERACTION_OPEN },
        { "pencil draws", [](CompassFixture& f) { return f.OnPencil(0, -20); }, 0, false,
            INTERACTION_ROTATE },
        { "nothing", [](CompassFixture& f) { return f.FromHinge(-200, 50); }, 0, true, INTERACTION_NONE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Open, turned and mirrored at once, so a press that undoes only one of these
        // transformations would miss its region.
        CompassFixture f(30, 45, true);
        f.object->PutProperty(CLongProp(PROPERTYID(5), c.lock));
        const PointF at = c.where(f);
        tagINTERACTION_TYPE interaction;
        EXPECT_EQ(c.refused, f.Press(at, interaction));
        EXPECT_EQ(c.interaction, interaction);
        // A small move after every press, including the refused ones: without a drag it must leave
        // position, opening and rotation as they were.
        f.compass->OnMouseMove(0, PointF(at.X + 5, at.Y + 3), 1);
        if (c.refused) {
            EXPECT_FLOAT_EQ(0, f.Rect().X);
            EXPECT_EQ(30, f.compass->GetSeparationAngle());
            EXPECT_FLOAT_EQ(45, f.object->get_Rotation());
        }
        // Releasing the button must end whatever drag the press began, and do no harm where none
        // was begun.
        f.compass->OnLButtonUp(0, PointF(), 1);
        EXPECT_FALSE(f.compass->IsDragging());
    }
    // The flip button: a one-shot flip.
    CompassFixture f(30);
    tagINTERACTION_TYPE interaction;
    // This press does its whole work on the way down: the flip is done when it returns, and no
    // drag is left for later moves to continue.
    ASSERT_FALSE(f.Press(f.OnPenLeg(50, 45), interaction));
    EXPECT_EQ(INTERACTION_MIRROR, interaction);
    EXPECT_TRUE(f.compass->IsFlipped());
    EXPECT_FALSE(f.compass->IsDragging());
}

TEST(CoAnnotationCompassTest, TurningSnapsAndTellsOnlyChanges)
{
    CompassEvents events;
    // Turned by 90, the handle points to the right, with its centre at (280 + 230, 240). The first
    // move goes 5 below that, about 1.2 degrees further round, which is close enough to snap back.
    CompassFixture f(0, 90);
    tagINTERACTION_TYPE interaction;
    ASSERT_FALSE(f.Press(f.FromHinge(0, -90), interaction));
    ASSERT_TRUE(f.compass->IsRotating());
    // Snaps back onto 90: nothing changes, nothing is told.
    f.compass->OnMouseMove(0, PointF(280 + 230, 245), 1);
    EXPECT_FLOAT_EQ(90, f.object->get_Rotation());
    EXPECT_TRUE(events.angles.empty());
    EXPECT_TRUE(f.redraws.rects.empty());
    // 30 degrees further.
    const PointF n = f.object->GetCenterPoint();
    // At rotation 0 the handle points straight up, which is -90 degrees in page angles. A pointer
    // at page angle 30 therefore stands for a rotation of 30 + 90 = 120.
    const PointF to(n.X + 230 * float(std::cos(30 / kCompassTestDegrees)),
        n.Y + 230 * float(std::sin(30 / kCompassTestDegrees)));
    f.compass->OnMouseMove(0, to, 1);
    EXPECT_NEAR(120, f.object->get_Rotation(), 0.01f);
    ASSERT_EQ(1u, events.angles.size());
    EXPECT_NEAR(120, events.angles[0], 0.01f);
    EXPECT_EQ(1u, f.redraws.rects.size());
}

// The pencil drawn round from a stroke that starts on it.
TEST(CoAnnotationCompassTest, DrawingTracksTheSweep)
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> pen = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
    // A rotation of 350 lies just below the wrap at 360, so the first steps already have to carry
    // the sweep across it. The opening of 30 gives a radius of 140.
    CompassFixture f(30, 350);
    PointF start = f.OnPencil(0, -20);
    // The pointer's angle about N at the press, unturned.
    const PointF n = f.object->GetCenterPoint();
    // Work on a copy and before CreateAnnotation: that call takes `start` by reference and moves
    // it onto the pencil tip, after which the pointer's angle at the press could no longer be read
    // from it.
    PointF unturned = start;
    COrvanGeometry::RotatePointAroundPoint(unturned, n, -350);
    const double grab = std::atan2(unturned.Y - n.Y, unturned.X - n.X) * kCompassTestDegrees;
    tagINTERACTION_TYPE interaction;
    CURSORACTION cursor;
    CComPtr<IAnnotation4Base> arc = f.compass->CreateAnnotation(start, pen, interaction, cursor);
    ASSERT_TRUE(arc);
    ASSERT_TRUE(f.compass->IsDrawing());
    EXPECT_EQ(arc.p, f.compass->GetArcInProgress().p);
    EXPECT_EQ(350, f.compass->GetArcStart());
    // Places the pointer where the compass has to stand at `rotation`: the angle of the press
    // about N is added, since the compass keeps that angle to the pointer. The distance of 150
    // deliberately differs from the radius of 140, so the returned point shows whether it was put
    // on the tip.
    auto turnTo = [&](double rotation) {
        PointF p(n.X + 150 * float(std::cos((rotation + grab) / kCompassTestDegrees)),
            n.Y + 150 * float(std::sin((rotation + grab) / kCompassTestDegrees)));
        f.compass->ConstrainPoint(p);
        return p;
    };
    // Half degrees: the sweep counts whole ones.
    turnTo(5.5);
    // From 350 on to 20.5 is 30.5 degrees, counted as 30. The start stays at 350 while the pencil
    // moves forward.
    turnTo(20.5);
    EXPECT_EQ(350, f.compass->GetArcStart());
    EXPECT_EQ(30, f.compass->GetArcSweep());
    EXPECT_FLOAT_EQ(30, f.compass->GetDrawnDegrees());
    // Read as 40 degrees back, not 320 forward. Going behind the first start moves the start to
    // 340, and the sweep becomes the whole span covered, 340 to 380, which is 40.
    turnTo(340.5);
    EXPECT_EQ(340, f.compass->GetArcStart());
    EXPECT_EQ(40, f.compass->GetArcSweep());
    // More than a full turn in steps of at most 90 degrees, so the direction of each step stays
    // clear. The sweep must stop growing instead of counting a second round.
    for (double r : { 60.5, 150.5, 240.5, 320.5, 339.5, 30.5, 120.5 }) {
        const PointF p = turnTo(r);
        EXPECT_LE(f.compass->GetArcSweep(), 360);
        // Every point given back is the pencil tip, r from N.
        EXPECT_NEAR(f.compass->GetRadius(), std::hypot(p.X - n.X, p.Y - n.Y), 0.01f);
    }
    // Round past the start: all but the degree the start was met in.
    EXPECT_EQ(359, f.compass->GetArcSweep());
    PointF end = turnTo(130);
    // Ending the stroke clears the arc in progress but keeps it as the last arc, so it can still
    // be reached after drawing has stopped.
    EXPECT_EQ(1, f.compass->ConstrainPointEnd(end));
    EXPECT_FALSE(f.compass->IsDrawing());
    EXPECT_FALSE(f.compass->GetArcInProgress());
    EXPECT_EQ(arc.p, f.compass->GetLastArc().p);
}

TEST(CoAnnotationCompassTest, ConstrainedStrokeOnATurnedMirroredCompass)
{
    CompassFixture f(40, 45, true);
    CComPtr<IAnnotation4Base> tool = CoAnnotationShape::CreateInstance(nullptr);
    PointF start = f.OnPencil(0, -10);
    tagINTERACTION_TYPE interaction;
    CURSORACTION cursor;
    CComPtr<IAnnotation4Base> arc = f.compass->CreateAnnotation(start, tool, interaction, cursor);
    ASSERT_TRUE(arc);
    const PointF n = f.object->GetCenterPoint();
    // At an opening of 40 this is 280 * sin(40), about 180.
    const float r = f.compass->GetRadius();
    EXPECT_NEAR(r, std::hypot(start.X - n.X, start.Y - n.Y), 0.01f);
    for (int i = 0; i < 12; ++i) {
        // The pointer stays 100 from N, well inside the radius of about 180, so each point has to
        // be moved outwards. Twelve steps of half a radian cover most of a turn.
        PointF p(n.X + 100 * float(std::cos(i * 0.5)), n.Y + 100 * float(std::sin(i * 0.5)));
        EXPECT_EQ(1, f.compass->ConstrainPoint(p));
        // The tip is read after the call because ConstrainPoint turns the compass first; the point
        // it hands back must be the tip in its new place, mirrored and turned.
        const PointF tip = f.compass->GetPencilTipOnPage();
        EXPECT_NEAR(tip.X, p.X, 0.01f);
        EXPECT_NEAR(tip.Y, p.Y, 0.01f);
        EXPECT_NEAR(r, std::hypot(p.X - n.X, p.Y - n.Y), 0.01f);
    }
    // The two other guiding calls answer 0 and change nothing.
    PointF first(5, 6);
    EXPECT_EQ(0, f.compass->StartConstrainPoint(first));
    EXPECT_FLOAT_EQ(5, first.X);
    tagPOINT whole = { 7, 8 };
    EXPECT_EQ(0, f.compass->ConstrainPoint(whole));
    EXPECT_EQ(7, whole.x);
}

TEST(CoAnnotationCompassTest, ArcsOfDrawingTools)
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> pen = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
    pen->PutProperty(CColorProp(PROPERTYID(1), 0x0000FF00u));
    pen->PutProperty(CLongProp(PROPERTYID(3), 6));
    pen->PutProperty(CDashStyleProp(PROPERTYID(21), GXDashStyleDot));
    // Off the pencil: radius 0 about N, nothing started.
    CompassFixture f(30);
    // The head is no place to draw from. CreateAnnotation still returns an arc here, but an empty
    // one on N, and starts no drag; the copy below shows that the point is left alone.
    PointF head = f.FromHinge(0, -20);
    const PointF before = head;
    tagINTERACTION_TYPE interaction = INTERACTION_NONE;
    CURSORACTION cursor = CURSORACTION_NONE;
    CComPtr<IAnnotation4Base> arc = f.compass->CreateAnnotation(head, pen, interaction, cursor);
    ASSERT_TRUE(arc);
    const CPie* pie = inktest::ArcPie(arc);
    ASSERT_TRUE(pie);
    EXPECT_FLOAT_EQ(280, pie->m_EllipseRect.X);
    EXPECT_FLOAT_EQ(240, pie->m_EllipseRect.Y);
    EXPECT_FLOAT_EQ(0, pie->m_EllipseRect.Width);
    EXPECT_FLOAT_EQ(180, pie->m_fStartAngle);
    EXPECT_FALSE(f.compass->IsDragging());
    EXPECT_FALSE(f.compass->GetArcInProgress());
    EXPECT_EQ(arc.p, f.compass->GetLastArc().p);
    EXPECT_FLOAT_EQ(before.X, head.X);
    CColorProp colour(PROPERTYID(1), 0);
    arc->GetProperty(&colour);
    // Colour, width and dash style must come from the pen and not from the compass, whose own
    // defaults are 0xFF0000 and 2.
    EXPECT_EQ(0x0000FF00u, colour.m_Value);
    EXPECT_EQ(6, static_cast<CoAnnotationShape*>(arc.p)->GetLineWidth());
    EXPECT_EQ(GXDashStyleDot, static_cast<CoAnnotationShape*>(arc.p)->GetDashStyle());

    // On the pencil without a tool: the compass's own colour and width, a
    // half circle of radius r about N, drawing started, the point on the tip.
    CompassFixture g(30);
    // Changed from the default of 2, so that the width of 5 on the arc can only have come from
    // this compass.
    g.object->PutProperty(CLongProp(PROPERTYID(3), 5));
    PointF on = g.OnPencil(0, -20);
    CComPtr<IAnnotation4Base> own = g.compass->CreateAnnotation(on, nullptr, interaction, cursor);
    ASSERT_TRUE(own);
    const CPie* round = inktest::ArcPie(own);
    ASSERT_TRUE(round);
    // An opening of 30 gives r = 280 * sin(30) = 140: the box runs from 140 to 420 around N at
    // 280.
    EXPECT_NEAR(280 - 140, round->m_EllipseRect.X, 0.01f);
    EXPECT_NEAR(280, round->m_EllipseRect.Width, 0.01f);
    EXPECT_TRUE(g.compass->IsDrawing());
    EXPECT_EQ(INTERACTION_ROTATE, interaction);
    // The pressed point lay 20 up the pencil. It comes back as the tip itself, (280 + 140, 240),
    // so the stroke begins on the circle.
    EXPECT_NEAR(420, on.X, 0.01f);
    EXPECT_NEAR(240, on.Y, 0.01f);
    own->GetProperty(&colour);
    EXPECT_EQ(0xFF0000u, colour.m_Value);
    EXPECT_EQ(5, static_cast<CoAnnotationShape*>(own.p)->GetLineWidth());
}

// The arc's text is written by the compass: under a decimal-comma locale
// its numbers must still read back.
TEST(CoAnnotationCompassTest, ArcUnderACommaLocale)
{
    CommaLocale comma;
    // Needs a suitable locale on the machine; without one the test would run under a decimal point
    // and prove nothing, so it is skipped.
    if (!comma.available())
        GTEST_SKIP() << "no decimal-comma locale";
    CompassFixture f(30);
    // The fractions make a misread number visible: 140.25 cut off at its comma would come back as
    // 140, which is outside the tolerance of 0.01.
    f.object->OffsetBoundingRect(0.25f, 0.5f);
    PointF on = f.OnPencil(0, -20);
    tagINTERACTION_TYPE interaction;
    CURSORACTION cursor;
    CComPtr<IAnnotation4Base> arc = f.compass->CreateAnnotation(on, nullptr, interaction, cursor);
    ASSERT_TRUE(arc);
    const CPie* pie = inktest::ArcPie(arc);
    ASSERT_TRUE(pie);
    // The unshifted circle has its box at (280 - 140, 240 - 140) = (140, 100); the shift adds 0.25
    // and 0.5.
    EXPECT_NEAR(140.25f, pie->m_EllipseRect.X, 0.01f);
    EXPECT_NEAR(100.5f, pie->m_EllipseRect.Y, 0.01f);
}

TEST(CoAnnotationCompassTest, HitTests)
{
    struct Case {
        const char* name;
        PointF (*where)(CompassFixture&);
        long lock;
        // What the plain body test answers, followed by the answer of the constrainable test at
        // the same point. A lock turns an active region back into body in both; it does not make
        // it empty.
        HITTEST body;
        HITTEST area;
    };
    const Case cases[] = {
        { "head", [](CompassFixture& f) { return f.FromHinge(0, -20); }, 0, HITTEST_BODY,
            HITTEST_CONSTRAINABLE_BODY },
        { "handle", [](CompassFixture& f) { return f.FromHinge(0, -90); }, 0, 0x200,
            HITTEST_CONSTRAINABLE_AREA },
        { "handle, larger box", [](CompassFixture& f) { return f.FromHinge(11, -101); }, 0, 0x200,
            HITTEST_CONSTRAINABLE_AREA },
        { "handle under lock 8", [](CompassFixture& f) { return f.FromHinge(0, -90); }, 8, HITTEST_BODY,
            HITTEST_CONSTRAINABLE_BODY },
        { "grip", [](CompassFixture& f) { return f.OnPenLeg(10, 40); }, 0, 0x200,
            HITTEST_CONSTRAINABLE_AREA },
        { "grip under lock 16", [](CompassFixture& f) { return f.OnPenLeg(10, 40); }, 0x10, HITTEST_BODY,
            HITTEST_CONSTRAINABLE_BODY },
        { "pencil", [](CompassFixture& f) { return f.OnPencil(0, -20); }, 0, 0x200,
            HITTEST_CONSTRAINABLE_AREA },
        { "pencil under lock 8", [](CompassFixture& f) { return f.OnPencil(0, -20); }, 8, HITTEST_BODY,
            HITTEST_CONSTRAINABLE_BODY },
        { "beside", [](CompassFixture& f) { return f.FromHinge(-200, 50); }, 0, HITTEST_NONE, HITTEST_NONE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompassFixture f(30);
        f.object->PutProperty(CLongProp(PROPERTYID(5), c.lock));
        const PointF p = c.where(f);
        EXPECT_EQ(c.body, f.object->HitTestBody(p, 1, 0x200));
        EXPECT_EQ(c.area, f.object->HitTestContrainableArea(p, 1, HITTEST_CONSTRAINABLE));
        // The gesture answer is tied to the body result: 2 where the point counts as plain body, 0
        // on an active region and beside the compass. A lock that turns a region into body thus
        // changes this answer too.
        EXPECT_EQ(c.body == HITTEST_BODY ? 2u : 0u, f.object->GesturesWanted(p, 1));
        // Mirrored, the regions follow the picture to the other side.
        CompassFixture m(30, 0, true);
        m.object->PutProperty(CLongProp(PROPERTYID(5), c.lock));
        const PointF q = c.where(m);
        EXPECT_EQ(c.body, m.object->HitTestBody(q, 1, 0x200));
        EXPECT_EQ(c.area, m.object->HitTestContrainableArea(q, 1, HITTEST_CONSTRAINABLE));
    }
    // The grip's place unmirrored is nothing on a mirrored compass.
    CompassFixture plain(30);
    // At an opening of 30 this is about (378.7, 148.4). The mirrored grip lies at 560 - 378.7 =
    // 181.3, so the old place is empty.
    const PointF grip = plain.OnPenLeg(10, 40);
    CompassFixture mirrored(30, 0, true);
    EXPECT_EQ(HITTEST_NONE, mirrored.object->HitTestBody(grip, 1, 0x200));
}

TEST(CoAnnotationCompassTest, Cursors)
{
    {
        // Without a resource provider there is nobody to ask for a cursor, and SetCursor answers
        // true; with one it answers false, even where it requests no cursor.
        CompassProviderScope none { boost::shared_ptr<IAnnotationResource>() };
        CompassFixture f;
        EXPECT_TRUE(f.compass->SetCursor(tagPOINT { 280, 10 }, 1));
    }
    const boost::shared_ptr<RecordingResource> resource(new RecordingResource);
    CompassProviderScope scope(resource);
    struct Case {
        const char* name;
        float angle;
        PointF (*where)(CompassFixture&);
        // The cursor numbers requested from the provider, in order. An empty list means that none
        // was asked for, as over the head and the stem. On the grip the number changes with the
        // rotation, so that part is tested at four angles.
        std::vector<int> expected;
    };
    const Case cases[] = {
        { "handle", 0, [](CompassFixture& f) { return f.FromHinge(0, -90); }, { 16 } },
        { "head", 0, [](CompassFixture& f) { return f.FromHinge(0, -20); }, {} },
        { "stem", 0, [](CompassFixture& f) { return f.FromHinge(0, -50); }, {} },
        { "grip at 0", 0, [](CompassFixture& f) { return f.OnPenLeg(10, 40); }, { 18 } },
        { "grip at 30", 30, [](CompassFixture& f) { return f.OnPenLeg(10, 40); }, { 15 } },
        { "grip at 80", 80, [](CompassFixture& f) { return f.OnPenLeg(10, 40); }, { 19 } },
        { "grip at 120", 120, [](CompassFixture& f) { return f.OnPenLeg(10, 40); }, { 23 } },
        { "pencil", 0, [](CompassFixture& f) { return f.OnPencil(0, -20); }, { 11 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompassFixture f(30, c.angle);
        const PointF p = c.where(f);
        resource->cursors().clear();
        // SetCursor takes whole page coordinates, so the place is rounded. This can shift it by up
        // to half a unit each way, which is why the places lie well inside their regions.
        EXPECT_FALSE(f.compass->SetCursor(tagPOINT { LONG(std::lround(p.X)), LONG(std::lround(p.Y)) }, 1));
        EXPECT_EQ(c.expected, resource->cursors());
    }
    CompassFixture f(30);
    tagINTERACTION_TYPE interaction;
    ASSERT_FALSE(f.Press(f.FromHinge(0, -90), interaction));
    resource->cursors().clear();
    // (0, 0) is far from the handle, yet its cursor must stay: while a drag is running, the drag
    // decides and not the region under the pointer.
    f.compass->SetCursor(tagPOINT { 0, 0 }, 1);
    EXPECT_EQ(std::vector<int> { 16 }, resource->cursors());
}

TEST(CoAnnotationCompassTest, StoredForm)
{
    RegisterInkAnnotations();
    CompassFixture f(37, 20, true);
    // Edges, not sizes: 10.5 to 570.5 and 20 to 260 keep the compass at 560 x 240. The half in x
    // shows that fractions survive and that two decimals are written.
    f.object->put_RawPosition(10.5f, 20, 570.5f, 260, true);
    const std::string saved = inktest::SavedText(f.object);
    inktest::ParsedElements e(saved);
    ASSERT_TRUE(e.First());
    EXPECT_EQ(std::string("compass"), e.First()->Value());
    EXPECT_EQ("10.50", inktest::AttributeOf(e.First(), "pointx"));
    EXPECT_EQ("37.00", inktest::AttributeOf(e.First(), "separation-angle"));
    EXPECT_EQ("1", inktest::AttributeOf(e.First(), "flipped"));
    CComPtr<IAnnotation4Base> back = inktest::ReadObject(saved);
    ASSERT_TRUE(back);
    // ASSERT and not EXPECT, because the static casts below are unchecked and must not be reached
    // with an object of another type.
    ASSERT_EQ(ANNOTATION_COMPASS, back->GetAnnotationType());
    CoAnnotationCompass* read = static_cast<CoAnnotationCompass*>(static_cast<CAnnotationBase*>(back.p));
    EXPECT_EQ(37, read->GetSeparationAngle());
    EXPECT_TRUE(read->IsFlipped());
    EXPECT_NEAR(20, back->get_Rotation(), 0.01f);
    // Saving the object that was read must give the same text again, which also covers the
    // attributes that are not compared one by one.
    EXPECT_EQ(saved, inktest::SavedText(back));

    struct Case {
        const char* xml;
        HRESULT expected;
    };
    // Three kinds of bad input: a missing attribute and a number that is not finite give
    // E_INVALIDARG, an empty value gives E_FAIL.
    const Case bad[] = {
        { "<compass pointx=\"1\" pointy=\"2\" width=\"500\" height=\"200\"/>", E_INVALIDARG },
        { "<compass pointy=\"2\" width=\"500\" height=\"200\" separation-angle=\"10\"/>", E_INVALIDARG },
        { "<compass pointx=\"1\" pointy=\"2\" width=\"\" height=\"200\" separation-angle=\"10\"/>", E_FAIL },
        { "<compass pointx=\"nan\" pointy=\"2\" width=\"500\" height=\"200\" separation-angle=\"10\"/>",
            E_INVALIDARG },
        { "<compass pointx=\"1\" pointy=\"2\" width=\"inf\" height=\"200\" separation-angle=\"10\"/>",
            E_INVALIDARG },
        { "<compass pointx=\"1\" pointy=\"2\" width=\"500\" height=\"200\" separation-angle=\"-inf\"/>",
            E_INVALIDARG },
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.xml);
        // The opening of 25 and the width of 560 differ from the 10 and 500 in the texts, so a
        // load that stored some values before it failed would show up below.
        CompassFixture g(25);
        TiXmlDocument document;
        document.Parse(c.xml);
        EXPECT_EQ(c.expected, g.object->LoadFromXML(document.RootElement()));
        EXPECT_EQ(25, g.compass->GetSeparationAngle());
        EXPECT_FLOAT_EQ(560, g.Rect().Width);
    }
}

// Tally of one drawing by kind of paint record. Filled polygons and paths are told apart by brush
// colour; texts keep the transform they were drawn under, with both lists in the same order.
struct CompassDrawn {
    int ellipses = 0;
    int images = 0;
    int highlights = 0;
    int arrows = 0;
    int shapes = 0;
    std::vector<QString> texts;
    std::vector<QTransform> textTransforms;
};

CompassDrawn RecordCompass(IAnnotation4Base* object, bool print = false)
{
    inktest::RecordedContext recorded;
    boost::shared_ptr<GXGraphicsContext> gc = recorded.gc;
    // The print context wraps the same painter, so its output reaches the same recording engine
    // and can be counted like a screen drawing.
    if (print)
        gc.reset(new CompassPrintContext(recorded.painter));
    EXPECT_EQ(S_OK, object->DrawAnnotation(gc, RectF(0, 0, 400, 400), true, 1));
    // Drawing turns and mirrors the painter, and it must put the transform back, or whatever is
    // drawn next would be displaced.
    EXPECT_TRUE(recorded.painter->worldTransform().isIdentity());
    CompassDrawn drawn;
    for (const mosaiq::test::PaintRecord& r : recorded.device.engine().draws()) {
        switch (r.kind) {
        case mosaiq::test::PaintRecord::Ellipse:
            ++drawn.ellipses;
            break;
        case mosaiq::test::PaintRecord::Pixmap:
        case mosaiq::test::PaintRecord::Image:
            ++drawn.images;
            break;
        case mosaiq::test::PaintRecord::Polygon:
        case mosaiq::test::PaintRecord::Path:
            // Highlight and arrows share one blue and differ only in alpha, 0x30 against 0x60, so
            // the comparison has to include the alpha.
            if (r.brush.color() == QColor(0, 0, 0xFF, 0x30))
                ++drawn.highlights;
            else if (r.brush.color() == QColor(0, 0, 0xFF, 0x60))
                ++drawn.arrows;
            else
                ++drawn.shapes;
            break;
        case mosaiq::test::PaintRecord::Text:
            drawn.texts.push_back(r.text);
            drawn.textTransforms.push_back(r.transform);
            break;
        default:
            break;
        }
    }
    return drawn;
}

TEST(CoAnnotationCompassTest, Drawing)
{
    const boost::shared_ptr<CompassImageResource> withImage(new CompassImageResource);
    const boost::shared_ptr<RecordingResource> withoutImage(new RecordingResource);
    struct Case {
        const char* name;
        boost::shared_ptr<IAnnotationResource> provider;
        bool print;
        int press; // 0 none, 1 turn, 2 open
        // On screen two ellipses are the base count and the grey flip button adds a third; a
        // host's picture counts as an image instead. Arrows appear during either drag, the
        // highlight only while opening. In print all four are 0, even with a press still active.
        int ellipses, images, highlights, arrows;
    };
    const Case cases[] = {
        { "host's flip button", withImage, false, 0, 2, 1, 0, 0 },
        { "grey flip button without a provider", nullptr, false, 0, 3, 0, 0, 0 },
        { "a provider without the picture: none", withoutImage, false, 0, 2, 0, 0, 0 },
        { "turning", withImage, false, 1, 2, 1, 0, 2 },
        { "opening", withImage, false, 2, 2, 1, 1, 2 },
        { "printed while opening", withImage, true, 2, 0, 0, 0, 0 },
        { "printed without a provider", nullptr, true, 1, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompassProviderScope scope(c.provider);
        // Turned by 200 and mirrored, so a text that merely followed the compass would come out
        // upside down or reversed.
        CompassFixture f(30, 200, true);
        tagINTERACTION_TYPE interaction;
        if (c.press == 1) {
            ASSERT_FALSE(f.Press(f.FromHinge(0, -90), interaction));
        }
        if (c.press == 2) {
            ASSERT_FALSE(f.Press(f.OnPenLeg(10, 40), interaction));
        }
        const CompassDrawn drawn = RecordCompass(f.object, c.print);
        EXPECT_EQ(c.ellipses, drawn.ellipses);
        EXPECT_EQ(c.images, drawn.images);
        EXPECT_EQ(c.highlights, drawn.highlights);
        EXPECT_EQ(c.arrows, drawn.arrows);
        // Legs, pencil, holder, head and handle stay in print.
        EXPECT_GE(drawn.shapes, 6);
        // The two numbers, upright and unmirrored on a turned mirrored compass.
        ASSERT_EQ(2u, drawn.texts.size());
        // Neither the rotation of 200 nor the opening of 30: nothing has been drawn yet, so the
        // degrees stand at 0.
        EXPECT_EQ(QString::fromUtf8("0\u00B0"), drawn.texts[0]);
        // The radius, 280 * sin(30).
        EXPECT_EQ(QString("140"), drawn.texts[1]);
        for (const QTransform& t : drawn.textTransforms) {
            // Zero off the diagonal excludes a slant, but half a turn or a mirroring would pass
            // this too; the positive diagonal below rules those out.
            EXPECT_NEAR(0, t.m12(), 1e-4);
            EXPECT_NEAR(0, t.m21(), 1e-4);
            EXPECT_GT(t.m11(), 0);
            EXPECT_GT(t.m22(), 0);
        }
    }
}

// The pencil's band shows the arc colour at once.
TEST(CoAnnotationCompassTest, BandFollowsTheColour)
{
    CompassProviderScope scope { boost::shared_ptr<IAnnotationResource>() };
    CompassFixture f;
    // Closed, the tip lies on N at (280, 240) and the pencil leans by 28 degrees, so 20 up from
    // the tip is about (289.4, 222.3). The compass is unturned at the origin, so page points serve
    // as pixels.
    const PointF band = f.OnPencil(0, -20);
    // The lowest byte is red and the third is blue. The compass starts out blue (0xFF0000), so
    // with red first both assignments are real changes.
    for (uint32_t colour : { 0x000000FFu, 0x00FF0000u }) {
        f.object->PutProperty(CColorProp(PROPERTYID(1), colour));
        mosaiq::test::GXTestCanvas canvas(600, 300);
        ASSERT_EQ(S_OK, f.object->DrawAnnotation(canvas.gc, RectF(0, 0, 600, 300), false, 1));
        const QImage picture = canvas.finish();
        const QRgb pixel = picture.pixel(int(band.X), int(band.Y));
        SCOPED_TRACE(testing::Message() << std::hex << pixel);
        // The limits leave room for blending at the band's edges while still telling the two
        // colours clearly apart.
        if (colour == 0x000000FFu) {
            EXPECT_GT(qRed(pixel), 200);
            EXPECT_LT(qBlue(pixel), 60);
        } else {
            EXPECT_GT(qBlue(pixel), 200);
            EXPECT_LT(qRed(pixel), 60);
        }
    }
    // One redraw request for each of the two colour changes; drawing itself adds none.
    EXPECT_EQ(2u, f.redraws.ids.size());
}

TEST(CoAnnotationCompassTest, Geometry)
{
    // Flat: the pencil tip 280 to the side of N, on its horizontal.
    CompassFixture flat(90);
    // At 90 degrees both legs lie flat, the hinge halfway between needle and pencil: 280 + 2 * 140
    // = 560, at the height of N.
    EXPECT_NEAR(560, flat.compass->GetPencilTip().X, 1e-3f);
    EXPECT_NEAR(240, flat.compass->GetPencilTip().Y, 1e-3f);
    EXPECT_NEAR(280, flat.compass->GetRadius(), 1e-3f);
    // Closed: the legs side by side below the hinge.
    CompassFixture closed;
    // With the hinge at (280, 100) the two points lie 5 to either side of the line between the
    // legs: the needle leg on the left, the grip 40 down on the right.
    EXPECT_EQ(CoAnnotationCompass::RegionNeedleLeg, closed.compass->RegionAt(PointF(275, 200)));
    EXPECT_EQ(CoAnnotationCompass::RegionOpeningGrip, closed.compass->RegionAt(PointF(285, 140)));
    // Mirrored: the pencil tip on the other side, on the page.
    CompassFixture mirrored(30, 0, true);
    // GetPencilTip would still answer for the unmirrored frame, 280 + 140 = 420; the page version
    // reflects it about N to 140.
    EXPECT_NEAR(140, mirrored.compass->GetPencilTipOnPage().X, 1e-3f);
    // The context button follows the hinge, which is mirrored as well: 280 - 140 * sin(30) = 210.
    EXPECT_NEAR(280 - 140 * std::sin(30 / kCompassTestDegrees),
        mirrored.object->GetContextButtonLocation(1).X, 1e-3f);
}

} // namespace
