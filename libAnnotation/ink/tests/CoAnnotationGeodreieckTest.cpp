/*
 * Checks the set-square measuring tool from creation to drawing. Most tests use GeodreieckFixture,
 * give points in the set square's own units and let Page turn them into page points. A press picks
 * moving, resizing or rotating, OnMouseMove carries it out and OnLButtonUp ends it. Separately,
 * StartConstrainPoint arms an edge that ConstrainPoint and ConstrainPointEnd then pull stroke
 * points onto. What the host would be told is recorded in the fixture's redraws and in ToolEvents.
 */
#include "CoAnnotationGeodreieck.h"

#include "AnnotationFactory.h"
#include "CBoolProp.h"
#include "CColorProp.h"
#include "CDashStyleProp.h"
#include "CEventNotifier.h"
#include "CLongProp.h"
#include "COrvanGeometry.h"
#include "CStringProp.h"
#include "CoAnnotationShape.h"
#include "CommaLocale.h"
#include "GXTestCanvas.h"
#include "IRedrawAdvise.h"
#include "InkStrokeTestSupport.h"
#include "MeasuringToolShapes.h"
#include "MeasuringToolTestSupport.h"
#include "RecordingResource.h"
#include "RegisterInkAnnotations.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// A set square of 440 x 220 at (0, 0), turned by angle about (220, 220).
struct GeodreieckFixture : inktest::ToolFixture<CoAnnotationGeodreieck> {
    explicit GeodreieckFixture(float angle = 0)
        : ToolFixture(CoAnnotationGeodreieck::CreateInstance(nullptr, true), angle)
    {
    }
    // The page point of set-square units (u, v).
    PointF Page(float u, float v) const
    {
        // The origin is the midpoint of the longest side, page point (220, 220), and v grows
        // upwards while page y grows downwards. The corners are (-220, 0), (220, 0) and (0, 220),
        // so a leg is where |u| + v = 220. The mapping knows only the starting place and angle;
        // after the tool has been moved it no longer gives the tool's own units.
        PointF p(u + 220, 220 - v);
        COrvanGeometry::RotatePointAroundPoint(p, PointF(220, 220), angle);
        return p;
    }
    // Returns true when the tool refuses the press, so tests that go on to drag assert false
    // first.
    bool Press(float u, float v, tagINTERACTION_TYPE& interaction)
    {
        return PressAt(Page(u, v), interaction);
    }
};

// The default tolerance absorbs the rounding of the rotation; a tolerance of 0 is passed where a
// point must come back untouched.
void ExpectNearPoint(PointF expected, PointF actual, float tolerance = 0.01f)
{
    EXPECT_NEAR(expected.X, actual.X, tolerance);
    EXPECT_NEAR(expected.Y, actual.Y, tolerance);
}

TEST(CoAnnotationGeodreieckTest, ANewSetSquare)
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> made = CreateGeodreieckAnnotation(boost::shared_ptr<ITempFileManager>(), false);
    ASSERT_TRUE(made);
    EXPECT_EQ(ANNOTATION_GEODREIECK, made->GetAnnotationType());
    RectF r;
    made->get_RawPosition(&r);
    EXPECT_FLOAT_EQ(440, r.Width);
    EXPECT_FLOAT_EQ(220, r.Height);
    // The centre is the midpoint of the longest side, at the bottom edge of the rectangle, and not
    // the rectangle's own centre (220, 110). Turning and resizing keep this point fixed.
    ExpectNearPoint(PointF(220, 220), made->GetCenterPoint());
    // Holds the opposite of the expected answer before each read: true here, and false again when
    // the second object is asked. A getter that reports success without writing is caught both
    // times. The two ways of creating the tool differ in this property.
    CBoolProp semi(PROPERTYID(116), true);
    EXPECT_EQ(S_OK, made->GetProperty(&semi));
    EXPECT_FALSE(semi.m_Value);
    CComPtr<IAnnotation4Base> byType = CreateAnnotationObject(ANNOTATION_GEODREIECK, nullptr);
    ASSERT_TRUE(byType);
    EXPECT_EQ(S_OK, byType->GetProperty(&semi));
    EXPECT_TRUE(semi.m_Value);
    EXPECT_FALSE(made->AllowRotate());
    EXPECT_FALSE(made->AllowResize());
    EXPECT_FALSE(made->ShouldDrawSelectionRectangle());
    EXPECT_FALSE(made->CanBeDroppedIntoTable());
    inktest::ExpectToolFlags(made);

    inktest::ExpectHostValuesKept(made);
}

TEST(CoAnnotationGeodreieckTest, Interfaces)
{
    GeodreieckFixture f;
    void* found = nullptr;
    // A successful query hands out a counted reference, which each block gives back with Release
    // through the interface type it asked for. The void pointer must equal the cast one, since an
    // object with several bases has a different address for each.
    ASSERT_EQ(S_OK, f.object->QueryInterface(UUID_IAnnotation4Constraining, &found));
    ASSERT_TRUE(found);
    EXPECT_EQ(static_cast<IAnnotation4Constraining*>(f.tool), found);
    static_cast<IAnnotation4Constraining*>(found)->Release();
    ASSERT_EQ(S_OK, f.object->QueryInterface(UUID_IAnnotation4ActiveContent, &found));
    static_cast<IAnnotation4ActiveContent*>(found)->Release();

    CComPtr<IAnnotation4Base> shape = CoAnnotationShape::CreateInstance(nullptr);
    // Starts as a non-null value so that the check below proves that a refused query clears the
    // pointer.
    found = &f;
    EXPECT_EQ(E_NOINTERFACE, shape->QueryInterface(UUID_IAnnotation4Constraining, &found));
    EXPECT_EQ(nullptr, found);
}

TEST(CoAnnotationGeodreieckTest, PressesAndLocks)
{
    struct Case {
        const char* name;
        float u, v;
        long lock;
        bool refused;
        tagINTERACTION_TYPE interaction;
    };
    // The distance from the centre and the legs decide. At 100 the press is on the disc and at 120
    // on the ring. (150, 50) lies beyond the ring but inside the leg, as 150 + 50 = 200 is below
    // 220, while (150, 100) sums to 250 and is outside. Lock 4 stops resizing and lock 8 rotation;
    // lock 2 does not stop a move.
    const Case cases[] = {
        { "disc moves under lock 2", 0, 100, 2, false, INTERACTION_MOVE },
        { "ring resizes", 0, 120, 0, false, INTERACTION_RESIZE },
        { "ring refused under lock 4", 0, 120, 4, true, INTERACTION_NONE },
        { "outside the right leg", 150, 100, 0, true, INTERACTION_NONE },
        { "under the right leg rotates", 150, 50, 0, false, INTERACTION_ROTATE },
        { "rotation refused under lock 8", 150, 50, 8, true, INTERACTION_NONE },
    };
    // Repeating the table at 30 degrees shows that a press is judged in the tool's own turned
    // frame and not by its upright rectangle.
    for (float angle : { 0.0f, 30.0f }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << angle);
            GeodreieckFixture f(angle);
            f.object->PutProperty(CLongProp(PROPERTYID(5), c.lock));
            // Left unset on purpose of the table: a refused press must also write it, as
            // INTERACTION_NONE.
            tagINTERACTION_TYPE interaction;
            EXPECT_EQ(c.refused, f.Press(c.u, c.v, interaction));
            EXPECT_EQ(c.interaction, interaction);
        }
    }
}

TEST(CoAnnotationGeodreieckTest, DragsAndEvents)
{
    inktest::ToolEvents events;
    // References into the recorder, so clearing them between passes clears what the events have
    // stored.
    std::vector<float>& angles = events.angles;
    std::vector<std::pair<float, float>>& sizes = events.sizes;

    for (float angle : { 0.0f, 30.0f }) {
        SCOPED_TRACE(angle);
        angles.clear();
        sizes.clear();
        // A quarter of the grab distance: a quarter of the size, about the
        // same midpoint; less than 60 wide gives 60 x 30.
        GeodreieckFixture f(angle);
        tagINTERACTION_TYPE interaction;
        ASSERT_FALSE(f.Press(0, 120, interaction));
        // The pointer goes from 120 to 30 units off the centre, a factor of 0.25, so 440 x 220
        // becomes 110 x 55.
        f.tool->OnMouseMove(0, f.Page(0, 30), 1);
        RectF r = f.Rect();
        EXPECT_NEAR(110, r.Width, 0.01f);
        EXPECT_NEAR(55, r.Height, 0.01f);
        ExpectNearPoint(PointF(220, 220), f.object->GetCenterPoint());
        ASSERT_EQ(1u, sizes.size());
        EXPECT_NEAR(110, sizes[0].first, 0.01f);
        EXPECT_NEAR(55, sizes[0].second, 0.01f);
        // With the pointer on the centre the factor would be 0; the smallest size takes over. This
        // move reports a size too, which makes two events for two moves.
        f.tool->OnMouseMove(0, f.object->GetCenterPoint(), 1);
        r = f.Rect();
        EXPECT_FLOAT_EQ(60, r.Width);
        EXPECT_FLOAT_EQ(30, r.Height);
        ExpectNearPoint(PointF(220, 220), f.object->GetCenterPoint());
        EXPECT_EQ(2u, sizes.size());
        EXPECT_FALSE(f.redraws.rects.empty());
        f.tool->OnLButtonUp(0, PointF(), 1);
        EXPECT_FALSE(f.tool->IsDragging());
        EXPECT_TRUE(angles.empty());
    }

    // Turning: snapped, fired on every move.
    GeodreieckFixture turn;
    tagINTERACTION_TYPE interaction;
    ASSERT_FALSE(turn.Press(150, 50, interaction));
    // The direction of the grabbed point in page terms, where v = 50 is y = -50: about -18.4
    // degrees. 57.295776 is the number of degrees in a radian.
    const float grab = std::atan2(-50.0f, 150.0f) * 57.295776f;
    // Only the direction matters for turning: this point is 100 from the centre, while the grab
    // was about 158 away. Adding 45 turns the tool by 45 degrees.
    PointF to(220 + 100 * std::cos((grab + 45) / 57.295776f), 220 + 100 * std::sin((grab + 45) / 57.295776f));
    turn.tool->OnMouseMove(0, to, 1);
    turn.tool->OnMouseMove(0, to, 1);
    ASSERT_EQ(2u, angles.size());
    EXPECT_NEAR(45, angles[0], 0.01f);
    EXPECT_NEAR(45, turn.object->get_Rotation(), 0.01f);
    // Measured from the grab and not from the last position, so one degree past it snaps to 0 and
    // the tool goes back from 45.
    to = PointF(220 + 100 * std::cos((grab + 1) / 57.295776f), 220 + 100 * std::sin((grab + 1) / 57.295776f));
    turn.tool->OnMouseMove(0, to, 1);
    EXPECT_EQ(0, angles.back());

    // Moving fires nothing.
    angles.clear();
    sizes.clear();
    GeodreieckFixture move;
    ASSERT_FALSE(move.Press(0, 50, interaction));
    // Page(0, 50) is (220, 170), so the pointer goes to (230, 175) and the rectangle follows by
    // the same (10, 5).
    move.tool->OnMouseMove(0, PointF(move.Page(0, 50).X + 10, move.Page(0, 50).Y + 5), 1);
    EXPECT_FLOAT_EQ(10, move.Rect().X);
    EXPECT_FLOAT_EQ(5, move.Rect().Y);
    EXPECT_TRUE(angles.empty());
    EXPECT_TRUE(sizes.empty());
}

TEST(CoAnnotationGeodreieckTest, OutOfScopeStillMovesButTellsNoHost)
{
    GeodreieckFixture f;
    // Called before the press, so the whole drag runs out of scope. The rectangle still moves from
    // x = 0 to 20, the way from 220 to 240, but no redraw request may reach the host.
    f.tool->GoingOutOfScope();
    tagINTERACTION_TYPE interaction;
    ASSERT_FALSE(f.Press(0, 50, interaction));
    f.tool->OnMouseMove(0, PointF(240, 180), 1);
    f.tool->OnLButtonUp(0, PointF(240, 180), 1);
    EXPECT_FLOAT_EQ(20, f.Rect().X);
    EXPECT_TRUE(f.redraws.ids.empty());
    EXPECT_TRUE(f.redraws.rects.empty());
}

TEST(CoAnnotationGeodreieckTest, GuidedStrokes)
{
    for (float angle : { 0.0f, 30.0f }) {
        SCOPED_TRACE(angle);
        {
            // 5 units outside the left leg (v = 120 at u = -100).
            GeodreieckFixture f(angle);
            PointF p = f.Page(-100, 125);
            // The call changes the point it is given. It is shifted along v only, at the same u:
            // (-100, 125) lands on (-100, 120) and not on the nearest point of the leg.
            ASSERT_EQ(1, f.tool->StartConstrainPoint(p));
            EXPECT_EQ(1, f.tool->GetGuidedEdge());
            ExpectNearPoint(f.Page(-100, 120), p);
            // Once an edge is held, a point is moved onto it from either side and from further
            // away: 150 is 10 below the leg, which passes v = 160 at u = -60.
            PointF next = f.Page(-60, 150);
            EXPECT_EQ(1, f.tool->ConstrainPoint(next));
            ExpectNearPoint(f.Page(-60, 160), next);
            PointF last = f.Page(-30, 170);
            EXPECT_EQ(1, f.tool->ConstrainPointEnd(last));
            ExpectNearPoint(f.Page(-30, 190), last);
            EXPECT_FALSE(f.tool->IsConstraining());
        }
        {
            GeodreieckFixture f(angle);
            // 10 units above the leg is too far to start guiding, where 5 was near enough. The
            // point must then come back unchanged, hence the tolerance of 0.
            PointF p = f.Page(-100, 130);
            const PointF before = p;
            EXPECT_EQ(0, f.tool->StartConstrainPoint(p));
            ExpectNearPoint(before, p, 0);
        }
        {
            // The hypotenuse and the right leg.
            GeodreieckFixture f(angle);
            // Starting inside the set square works as well: 6 units above the longest side is
            // pulled down to v = 0.
            PointF p = f.Page(50, 6);
            ASSERT_EQ(1, f.tool->StartConstrainPoint(p));
            ExpectNearPoint(f.Page(50, 0), p);
            GeodreieckFixture g(angle);
            // The right leg passes v = 120 at u = 100, so this point starts 3 units inside it. It
            // is edge 2, where the left leg was edge 1.
            PointF q = g.Page(100, 117);
            ASSERT_EQ(1, g.tool->StartConstrainPoint(q));
            EXPECT_EQ(2, g.tool->GetGuidedEdge());
            ExpectNearPoint(g.Page(100, 120), q);
            // On the line of the longest side but past its end at u = 220, so the edge does not
            // catch the point.
            PointF beyond = g.Page(300, 0);
            EXPECT_EQ(0, GeodreieckFixture(angle).tool->StartConstrainPoint(beyond));
        }
    }
    // Without guiding the end of a stroke is a pointer-up.
    GeodreieckFixture f;
    tagINTERACTION_TYPE interaction;
    ASSERT_FALSE(f.Press(0, 50, interaction));
    // A press at (220, 170) is still being dragged, so the unguided point acts as a pointer move
    // of 10 to the right, and ConstrainPointEnd then ends that drag.
    PointF p(230, 170);
    EXPECT_EQ(1, f.tool->ConstrainPoint(p));
    EXPECT_FLOAT_EQ(10, f.Rect().X);
    EXPECT_EQ(1, f.tool->ConstrainPointEnd(p));
    EXPECT_FALSE(f.tool->IsDragging());
    // The overload for whole-number points does no guiding and answers 0.
    tagPOINT integer = { 5, 5 };
    EXPECT_EQ(0, f.tool->ConstrainPoint(integer));
}

TEST(CoAnnotationGeodreieckTest, DrawingToolsGetAZeroSizeArc)
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> pen = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
    ASSERT_TRUE(pen);
    // Colour, width and dash style are set on the pen so that the checks below can show the new
    // arc taking them over.
    pen->PutProperty(CColorProp(PROPERTYID(1), 0x000000FFu));
    pen->PutProperty(CLongProp(PROPERTYID(3), 7));
    pen->PutProperty(CDashStyleProp(PROPERTYID(21), GXDashStyleDash));

    GeodreieckFixture f;
    f.object->OffsetBoundingRect(10.5f, 20.25f);
    // The offset puts the centre at (230.5, 240.25), so this point is 50 units above it, on the
    // disc.
    PointF at(230.5f, 240.25f - 50);
    // Starts as a move so that the reset to INTERACTION_NONE can be seen.
    tagINTERACTION_TYPE interaction = INTERACTION_MOVE;
    CURSORACTION cursor = CURSORACTION_NONE;
    CComPtr<IAnnotation4Base> arc = f.tool->CreateAnnotation(at, pen, interaction, cursor);
    ASSERT_TRUE(arc);
    EXPECT_EQ(INTERACTION_NONE, interaction);
    EXPECT_FALSE(f.tool->IsConstraining());
    // The helper's fatal checks only leave the helper itself; the wrapper stops this test too,
    // before the arc is cast to a shape below.
    ASSERT_NO_FATAL_FAILURE(inktest::ExpectHalfTurnArc(arc));
    CoAnnotationShape* shape = static_cast<CoAnnotationShape*>(arc.p);
    // The arc starts at the top left corner of the set square's rectangle, which the offset moved
    // to (10.5, 20.25), and has no width yet.
    EXPECT_FLOAT_EQ(10.5f, shape->GetPie()->m_EllipseRect.X);
    EXPECT_FLOAT_EQ(20.25f, shape->GetPie()->m_EllipseRect.Y);
    EXPECT_FLOAT_EQ(0, shape->GetPie()->m_EllipseRect.Width);
    CColorProp colour(PROPERTYID(1), 0);
    arc->GetProperty(&colour);
    EXPECT_EQ(0x000000FFu, colour.m_Value);
    EXPECT_EQ(7, shape->GetLineWidth());
    EXPECT_EQ(GXDashStyleDash, shape->GetDashStyle());
    EXPECT_NE(CAtlString(), shape->GetId());

    // In the hypotenuse band: nothing, and guiding is armed.
    PointF band(230.5f, 240.25f - 5);
    EXPECT_FALSE(f.tool->CreateAnnotation(band, pen, interaction, cursor));
    EXPECT_TRUE(f.tool->IsConstraining());
    // No drawing tool: nothing, nothing armed.
    GeodreieckFixture g;
    // The same distance from the edge as the band above, so the missing drawing tool alone
    // accounts for guiding staying off.
    PointF free = g.Page(0, 5);
    EXPECT_FALSE(g.tool->CreateAnnotation(free, nullptr, interaction, cursor));
    EXPECT_FALSE(g.tool->IsConstraining());
}

// The arc's text is written by the set square itself: under a decimal-comma
// locale its rectangle must still read back.
TEST(CoAnnotationGeodreieckTest, ZeroSizeArcUnderACommaLocale)
{
    // Must be in force before the arc is created, because the text is written and read back inside
    // CreateAnnotation.
    CommaLocale comma;
    if (!comma.available())
        GTEST_SKIP() << "no decimal-comma locale";
    // A plain shape can serve as the drawing tool, so this test needs no registered factory.
    CComPtr<IAnnotation4Base> pen = CoAnnotationShape::CreateInstance(nullptr);
    GeodreieckFixture f;
    f.object->OffsetBoundingRect(10.5f, 20.25f);
    PointF at(230.5f, 240.25f - 50);
    tagINTERACTION_TYPE interaction;
    CURSORACTION cursor;
    CComPtr<IAnnotation4Base> arc = f.tool->CreateAnnotation(at, pen, interaction, cursor);
    ASSERT_TRUE(arc);
    const CPie* pie = inktest::ArcPie(arc);
    ASSERT_TRUE(pie);
    EXPECT_FLOAT_EQ(10.5f, pie->m_EllipseRect.X);
    EXPECT_FLOAT_EQ(20.25f, pie->m_EllipseRect.Y);
    EXPECT_FLOAT_EQ(180, pie->m_fStartAngle);
}

TEST(CoAnnotationGeodreieckTest, HitTests)
{
    struct Case {
        float u, v;
        long lock;
        HITTEST body;
        HITTEST area;
    };
    // The body test stops at the edges, while the constrainable area reaches a little beyond: 5
    // below the longest side is inside it and 15 is not. (150, 75) is 5 outside the right leg, as
    // 150 + 75 = 225. The ring and the rotating part answer 0x200, but fall back to the plain body
    // when lock 4 or 8 forbids their action.
    const Case cases[] = {
        { 0, -5, 0, HITTEST_NONE, HITTEST_CONSTRAINABLE_AREA },
        { 0, -15, 0, HITTEST_NONE, HITTEST_NONE },
        { 0, 5, 0, HITTEST_BODY, HITTEST_CONSTRAINABLE_AREA },
        { 0, 100, 0, HITTEST_BODY, HITTEST_CONSTRAINABLE_BODY },
        { 0, 120, 0, 0x200, HITTEST_CONSTRAINABLE_AREA },
        { 0, 120, 4, HITTEST_BODY, HITTEST_CONSTRAINABLE_AREA },
        { 150, 50, 0, 0x200, HITTEST_CONSTRAINABLE_AREA },
        { 150, 50, 8, HITTEST_BODY, HITTEST_CONSTRAINABLE_AREA },
        { 150, 75, 0, HITTEST_NONE, HITTEST_CONSTRAINABLE_AREA },
        { 150, 100, 0, HITTEST_NONE, HITTEST_NONE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << "," << c.v << " lock " << c.lock);
        GeodreieckFixture f;
        f.object->PutProperty(CLongProp(PROPERTYID(5), c.lock));
        EXPECT_EQ(c.body, f.object->HitTestBody(f.Page(c.u, c.v), 1, HITTEST_BODY));
        // The last argument is a mask of wanted results. The wide one lets both the edge area and
        // the disc through; in the next check only the disc can answer.
        EXPECT_EQ(c.area, f.object->HitTestContrainableArea(f.Page(c.u, c.v), 1, HITTEST_CONSTRAINABLE));
        // Without the code in the mask: 1.
        EXPECT_EQ(c.area == HITTEST_CONSTRAINABLE_BODY ? HITTEST_CONSTRAINABLE_BODY : HITTEST_NONE,
            f.object->HitTestContrainableArea(f.Page(c.u, c.v), 1, HITTEST_CONSTRAINABLE_BODY));
    }
    GeodreieckFixture f;
    // Gestures are wanted on the disc, where a press moves the tool, and not on the ring, where it
    // resizes.
    EXPECT_EQ(8u, f.object->GesturesWanted(f.Page(0, 100), 1));
    EXPECT_EQ(0u, f.object->GesturesWanted(f.Page(0, 120), 1));
    // On the centre line, 220 - 94 = 126 units above the midpoint, which is within the ring.
    ExpectNearPoint(PointF(220, 94), f.object->GetContextButtonLocation(1));
}

TEST(CoAnnotationGeodreieckTest, CursorsAndKeys)
{
    // The resource pointer is shared by the whole process, so it is kept here and put back after
    // the cursor checks.
    const boost::shared_ptr<IAnnotationResource> saved = pAnnotationResource_G;
    {
        GeodreieckFixture f;
        pAnnotationResource_G.reset();
        // With no resource to load a cursor from, the call answers true; with one it answers
        // false, even on the disc where it sets nothing.
        EXPECT_TRUE(f.tool->SetCursor(tagPOINT { 220, 100 }, 1));
    }
    const boost::shared_ptr<RecordingResource> resource(new RecordingResource);
    pAnnotationResource_G = resource;
    struct Case {
        int x, y;
        std::vector<int> expected;
    };
    // About the centre (220, 220): the ring lies 112 to 131 away.
    const Case cases[] = {
        { 220, 120, {} },
        { 220, 60, { 16 } },
        { 340, 200, { 18 } },
        { 225, 100, { 19 } },
        { 135, 135, { 15 } },
        { 305, 135, { 23 } },
    };
    // The disc, 100 from the centre, sets no cursor, and the part 160 away gets 16. On the ring
    // the cursor depends on the direction: 18 near the horizontal, 19 near the vertical, 15
    // towards the upper left and 23 towards the upper right.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        GeodreieckFixture f;
        resource->cursors().clear();
        EXPECT_FALSE(f.tool->SetCursor(tagPOINT { c.x, c.y }, 1));
        EXPECT_EQ(c.expected, resource->cursors());
    }
    GeodreieckFixture f;
    tagINTERACTION_TYPE interaction;
    ASSERT_FALSE(f.Press(150, 50, interaction));
    resource->cursors().clear();
    // This point is on the disc, which sets no cursor when idle. While a rotation is under way its
    // cursor stays, wherever the pointer is.
    EXPECT_FALSE(f.tool->SetCursor(tagPOINT { 220, 120 }, 1));
    EXPECT_EQ(std::vector<int> { 16 }, resource->cursors());
    pAnnotationResource_G = saved;

    // Layout keys: a change asks for a redraw, the answer is always 1.
    GeodreieckFixture k;
    EXPECT_TRUE(k.tool->OnKeyUp(0x01000031u, 0));
    EXPECT_EQ(2, k.tool->GetGripLayout());
    EXPECT_EQ(1u, k.redraws.ids.size());
    // The same key again leaves the layout as it is, so the number of redraw requests stays at 1.
    EXPECT_TRUE(k.tool->OnKeyUp(0x01000031u, 0));
    EXPECT_EQ(1u, k.redraws.ids.size());
    EXPECT_TRUE(k.tool->OnKeyUp(0x01000034u, 0));
    EXPECT_EQ(4, k.tool->GetGripLayout());
    EXPECT_TRUE(k.tool->OnKeyUp('A', 0));
    EXPECT_EQ(4, k.tool->GetGripLayout());
}

TEST(CoAnnotationGeodreieckTest, StoredForm)
{
    RegisterInkAnnotations();
    GeodreieckFixture f;
    // The arguments are edges: 230.5 - 10.5 = 220 wide and 130 - 20 = 110 high, half the original
    // size.
    f.object->put_RawPosition(10.5f, 20, 230.5f, 130, true);
    const std::string saved = inktest::SavedText(f.object);
    inktest::ParsedElements e(saved);
    ASSERT_TRUE(e.First());
    EXPECT_EQ(std::string("geodreieck"), e.First()->Value());
    EXPECT_EQ("10.50", inktest::AttributeOf(e.First(), "pointx"));
    EXPECT_EQ("220.00", inktest::AttributeOf(e.First(), "width"));
    CComPtr<IAnnotation4Base> back = inktest::ReadObject(saved);
    ASSERT_TRUE(back);
    EXPECT_EQ(ANNOTATION_GEODREIECK, back->GetAnnotationType());
    RectF r;
    back->get_RawPosition(&r);
    EXPECT_FLOAT_EQ(10.5f, r.X);
    EXPECT_FLOAT_EQ(110, r.Height);

    struct Case {
        const char* xml;
        HRESULT expected;
    };
    // Sizes must be finite and above zero, and an empty value fails differently from a missing
    // one. The last two rows look valid at first: at 1e30 a float cannot hold the extra 0.25, so
    // both edges would coincide, and 0.004 would be written as 0.00 with two decimals.
    const Case bad[] = {
        { "<geodreieck pointx=\"1\" pointy=\"2\" width=\"300\"/>", E_INVALIDARG },
        { "<geodreieck pointx=\"1\" pointy=\"2\" width=\"\" height=\"5\"/>", E_FAIL },
        { "<geodreieck pointx=\"1\" pointy=\"2\" width=\"0\" height=\"5\"/>", E_INVALIDARG },
        { "<geodreieck pointx=\"1\" pointy=\"2\" width=\"300\" height=\"-5\"/>", E_INVALIDARG },
        { "<geodreieck pointx=\"1\" pointy=\"2\" width=\"nan\" height=\"5\"/>", E_INVALIDARG },
        { "<geodreieck pointx=\"inf\" pointy=\"2\" width=\"30\" height=\"5\"/>", E_INVALIDARG },
        { "<geodreieck pointx=\"1e30\" pointy=\"2\" width=\"0.25\" height=\"5\"/>", E_INVALIDARG },
        { "<geodreieck pointx=\"0\" pointy=\"2\" width=\"0.004\" height=\"5\"/>", E_INVALIDARG },
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.xml);
        GeodreieckFixture g;
        TiXmlDocument document;
        document.Parse(c.xml);
        // Loads into a tool that already has a size, so the checks below show that a refused
        // element changes neither its place nor its size.
        EXPECT_EQ(c.expected, g.object->LoadFromXML(document.RootElement()));
        RectF kept = g.Rect();
        EXPECT_FLOAT_EQ(0, kept.X);
        EXPECT_FLOAT_EQ(440, kept.Width);
        EXPECT_FLOAT_EQ(220, kept.Height);
    }

    // A link in the web export: its start and its end, so the page parses.
    GeodreieckFixture linked;
    inktest::ExpectLinkedWebExportParses(linked.object, linked.tool);
}

TEST(CoAnnotationGeodreieckTest, ArrowOutline)
{
    // The outline is symmetric about the x axis, with its tip at index 3 and its two rear corners
    // at indexes 0 and 6. The loop then keeps each point between the rear edge at 0 and the tip at
    // 18.
    EXPECT_FLOAT_EQ(18, g_ptsArrow[3].X);
    EXPECT_FLOAT_EQ(0, g_ptsArrow[3].Y);
    EXPECT_FLOAT_EQ(0, g_ptsArrow[0].X);
    EXPECT_FLOAT_EQ(3, g_ptsArrow[0].Y);
    EXPECT_FLOAT_EQ(0, g_ptsArrow[6].X);
    EXPECT_FLOAT_EQ(-3, g_ptsArrow[6].Y);
    for (const PointF& p : g_ptsArrow) {
        EXPECT_GE(p.X, 0);
        EXPECT_LE(p.X, 18);
    }
}

// A set square read with an absurd aspect draws no text: Qt's glyph cache
// crashes on text stretched that far along one axis.
TEST(CoAnnotationGeodreieckTest, NoTextWhenStretchedBeyondReading)
{
    struct Case {
        float width, height;
        bool text;
    };
    // The distortion counts and not the size: 2000000 x 1000000 keeps the normal 2 to 1 and has
    // text. 44000 x 220 is stretched a hundredfold along x and still has it, while 100000 x 3 and
    // its counterpart do not.
    const Case cases[] = { { 440, 220, true }, { 100000, 3, false }, { 3, 100000, false },
        { 44000, 220, true }, { 2000000, 1000000, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        GeodreieckFixture f;
        f.object->put_RawPosition(0, 0, c.width, c.height, true);
        // The first drawing goes to a real picture so that text would really be rendered. The
        // recorder in the second can count text calls but draws no glyphs.
        mosaiq::test::GXTestCanvas canvas(64, 64);
        ASSERT_EQ(S_OK, f.object->DrawAnnotation(canvas.gc, RectF(0, 0, 64, 64), true, 1));
        canvas.finish();
        inktest::RecordedContext recorded;
        f.object->DrawAnnotation(recorded.gc, RectF(0, 0, 64, 64), true, 1);
        int texts = 0;
        for (const mosaiq::test::PaintRecord& r : recorded.device.engine().draws())
            texts += r.kind == mosaiq::test::PaintRecord::Text;
        EXPECT_EQ(c.text, texts > 0);
    }
}

// The drawing: its texts and the readout of the rotation.
TEST(CoAnnotationGeodreieckTest, Drawing)
{
    // The angle has a fraction to test the readout: 360 - 300.7 is 59.3, yet 60 is expected, so
    // the value is not rounded to the nearest degree.
    GeodreieckFixture f(300.7f);
    inktest::RecordedContext recorded;
    ASSERT_EQ(S_OK, f.object->DrawAnnotation(recorded.gc, RectF(0, 0, 400, 400), true, 1));
    std::vector<QString> texts;
    for (const mosaiq::test::PaintRecord& r : recorded.device.engine().draws())
        if (r.kind == mosaiq::test::PaintRecord::Text)
            texts.push_back(r.text);
    // Looks for exact texts in no particular order, so the drawing sequence may change without
    // breaking the checks.
    auto has
        = [&](const QString& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    EXPECT_TRUE(has(QString::fromUtf8("60\u00B0")));
    EXPECT_TRUE(has("ORVAN Geodreieck"));
    EXPECT_TRUE(has(QString::fromUtf8("by MERVOL\u2122")));
    EXPECT_TRUE(has("170"));
    EXPECT_TRUE(has("7"));
    EXPECT_TRUE(recorded.painter->worldTransform().isIdentity());

    // A picture to look at (SHAPE_PICTURE_DIR keeps it).
    for (float angle : { 0.0f, 30.0f }) {
        GeodreieckFixture g(angle);
        tagINTERACTION_TYPE interaction;
        // The press is not released, so the picture shows the tool in the middle of a rotation.
        ASSERT_FALSE(g.Press(150, 50, interaction));
        // 880 x 440 keeps the normal 2 to 1 shape and leaves a margin of 20 on the 920 x 480
        // canvas for the upright case.
        g.object->put_RawPosition(20, 20, 900, 460, true);
        mosaiq::test::GXTestCanvas canvas(920, 480);
        ASSERT_EQ(S_OK, g.object->DrawAnnotation(canvas.gc, RectF(0, 0, 920, 480), false, 1));
        const QImage picture = canvas.finish();
        if (const char* keep = std::getenv("SHAPE_PICTURE_DIR"))
            picture.save(QDir(keep).filePath(QString("geodreieck-%1.png").arg(angle)));
        // A loose lower limit on painted pixels: it catches an empty or nearly empty picture
        // without fixing the exact look.
        EXPECT_GT(mosaiq::test::countInk(picture, 0xFFFFFFFFu), 10000);
    }
}

} // namespace
