/*
 * Drives a shape through what a user does to it: drawing it with press, move and release, hitting
 * it, picking and dragging a vertex, and finding the rectangles to redraw. Shapes start from XML
 * or a point list, and a rotation leaves their stored coordinates unchanged. Creation depends on
 * time as well as distance, so the fixture supplies a clock that the tests can advance between
 * press and release. Vertex editing is stateful: the vertices must be shown and one picked by a
 * hit before MoveVertex has anything to move.
 */
#include "CAnnotationClock.h"
#include "CColorProp.h"
#include "CLongProp.h"
#include "CStringProp.h"
#include "CoAnnotationShape.h"
#include "GXBrushHelper.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <tinyxml.h>
#include <vector>

namespace {

constexpr unsigned int ShapeEditingShift = 4;
// The mask names the answers the caller wants. With HITTEST_BODY alone, a point inside an unfilled
// shape is reported as body rather than interior.
const unsigned long long ShapeEditingBodyAndInterior = HITTEST_BODY | HITTEST_INTERIOR;

// Returns null when the XML has no root element or the shape refuses it, so callers assert before
// they use the result.
std::unique_ptr<CoAnnotationShape> ShapeEditingRead(const char* xml)
{
    std::unique_ptr<CoAnnotationShape> shape(new CoAnnotationShape(nullptr));
    TiXmlDocument document;
    document.Parse(xml);
    if (!document.RootElement() || FAILED(shape->LoadFromXML(document.RootElement())))
        return nullptr;
    return shape;
}

// An element read, then given the stroke width.
std::unique_ptr<CoAnnotationShape> ShapeEditingRead(const char* xml, long width)
{
    std::unique_ptr<CoAnnotationShape> shape = ShapeEditingRead(xml);
    if (shape)
        shape->PutProperty(CLongProp(PROPERTYID(3), width));
    return shape;
}

void ShapeEditingFill(CoAnnotationShape* shape)
{
    shape->PutProperty(CLongProp(PROPERTYID(172), GXBrushConfigure::Solid));
    shape->SetLegacyFillColor(0x000000FFu);
}

// Sets no stroke width, so these shapes keep the default; the figures below count on 3.
std::unique_ptr<CoAnnotationShape> ShapeEditingPolygon(std::initializer_list<PointF> points)
{
    std::unique_ptr<CoAnnotationShape> shape(new CoAnnotationShape(nullptr));
    CAtlArray<PointF> list;
    for (const PointF& p : points)
        list.Add(p);
    shape->InitializeAnnotationFromVectorList(list);
    return shape;
}

RectF ShapeEditingRect(IAnnotation4Base* shape)
{
    RectF r;
    shape->get_RawPosition(&r);
    return r;
}

std::vector<PointF> ShapeEditingOutline(CoAnnotationShape* shape)
{
    std::vector<PointF> out;
    for (int v = 0; v < shape->GetOutlinePointCount(0); ++v)
        out.push_back(shape->GetPoint(0, v, false, false));
    return out;
}

// A point on the circle of radius r about (50, 50) at the angle in degrees.
PointF ShapeEditingAt(float degrees, float r = 40)
{
    const double a = degrees * 3.14159265358979 / 180.0;
    return PointF(float(50 + r * std::cos(a)), float(50 + r * std::sin(a)));
}

// A point whose angle reads as the whole degree given: angles are
// truncated towards zero in the range -180 to 180.
PointF ShapeEditingAtWhole(float degrees)
{
    // The half degree keeps rounding in cos and sin from tipping the angle into a neighbouring
    // degree. 90 is placed at 90.5 and truncates to 90; 200 is placed at 199.5, which reads as
    // -160.5, truncates to -160 and is 200 again.
    return ShapeEditingAt(degrees < 180 ? degrees + 0.5f : degrees - 0.5f);
}

class CoAnnotationShapeEditingTest : public testing::Test {
protected:
    void SetUp() override
    {
        GXBrushHelper::BeginDocument();
        // Time stands still unless a test adds to m_tick, so the span between press and release is
        // exact.
        CAnnotationClock::SetTickSource([this] { return m_tick; });
    }
    // The tick source holds this fixture's address, so it has to be replaced before the fixture is
    // destroyed.
    void TearDown() override { CAnnotationClock::SetTickSource(boost::function<DWORD()>()); }

    DWORD m_tick = 100000;
    IAnnotation4Base::Context m_none;
};

// A quick press and release with little movement is a click and gets a default size; otherwise the
// release point sets the shape. A circle is drawn from its centre, a rectangle from the pressed
// corner.
TEST_F(CoAnnotationShapeEditingTest, ClicksAndDrags)
{
    struct Case {
        const char* name;
        long shapeName;
        PointF down;
        PointF move;
        PointF up;
        DWORD elapsed;
        RectF expected;
    };
    // The circle drag ends 30 below the centre, so the width is 60. The slow circle moves as
    // little as a click but takes 300, so it stays a drag with radius 1. The tall click is 1 x 2
    // at release: the longer side becomes 20 and the other 10. The last drag ends above its start,
    // so the top becomes 5 and the height stays positive.
    const Case cases[] = {
        // A click gives a circle as wide as the stroke (3).
        { "circle click", 0, { 50, 50 }, { 51, 51 }, { 51, 50 }, 100, { 0, 0, 3, 3 } },
        { "circle drag", 0, { 50, 50 }, { 70, 50 }, { 50, 80 }, 100, { 20, 20, 60, 60 } },
        { "slow circle", 0, { 50, 50 }, { 51, 50 }, { 51, 50 }, 300, { 49, 49, 2, 2 } },
        { "rectangle click", 3, { 10, 10 }, { 11, 11 }, { 11, 11 }, 150, { 10, 10, 20, 20 } },
        // The click keeps the proportions the rectangle had at release.
        { "tall rectangle click", 3, { 10, 10 }, { 11, 12 }, { 11, 12 }, 150, { 10, 10, 10, 20 } },
        { "rectangle drag", 3, { 10, 10 }, { 40, 30 }, { 70, 5 }, 150, { 10, 5, 60, 5 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CoAnnotationShape> shape = ShapeEditingPolygon({ { 0, 0 }, { 10, 0 }, { 10, 10 } });
        shape->SetShapeName(c.shapeName);
        shape->put_RawPosition(0, 0, 10, 10, true);
        EXPECT_EQ(S_OK, shape->OnCreateButtonDown(m_none, c.down.X, c.down.Y, 0, 1));
        EXPECT_TRUE(shape->IsCreating());
        tagRECT redraw {};
        EXPECT_EQ(S_OK, shape->OnCreateMouseMove(m_none, c.move.X, c.move.Y, 0, 1, &redraw));
        m_tick += c.elapsed;
        EXPECT_EQ(S_OK, shape->OnCreateButtonUp(m_none, c.up.X, c.up.Y, 1));
        EXPECT_FALSE(shape->IsCreating());
        const RectF r = ShapeEditingRect(shape.get());
        if (c.shapeName == 0 && c.elapsed <= 200) {
            // The click keeps the place of the rectangle as it was.
            EXPECT_NEAR(c.expected.Width, r.Width, 0.001f);
            EXPECT_NEAR(c.expected.Height, r.Height, 0.001f);
            continue;
        }
        EXPECT_NEAR(c.expected.X, r.X, 0.01f);
        EXPECT_NEAR(c.expected.Y, r.Y, 0.01f);
        EXPECT_NEAR(c.expected.Width, r.Width, 0.01f);
        EXPECT_NEAR(c.expected.Height, r.Height, 0.01f);
    }
}

TEST_F(CoAnnotationShapeEditingTest, ShiftKeepsTheAspect)
{
    // Aspect 2: a horizontal drag of 60 gives 60 x 30 whatever the vertical
    // movement, up or down with the pointer.
    struct Case {
        float y;
        float top;
    };
    // The sign of the vertical movement picks the side and its size is ignored: one unit up, at
    // 99, already puts the top at 100 - 30 = 70.
    for (const Case& c : { Case { 140, 100 }, Case { 101, 100 }, Case { 20, 70 }, Case { 99, 70 } }) {
        SCOPED_TRACE(c.y);
        std::unique_ptr<CoAnnotationShape> shape = ShapeEditingPolygon({ { 0, 0 }, { 40, 0 }, { 40, 20 } });
        shape->put_RawPosition(0, 0, 40, 20, true);
        shape->OnCreateButtonDown(m_none, 100, 100, 0, 1);
        // Before any move the press has already given the default size: the longer side becomes 20
        // and the aspect of 2 makes the other 10.
        const RectF start = ShapeEditingRect(shape.get());
        EXPECT_FLOAT_EQ(20, start.Width);
        EXPECT_FLOAT_EQ(10, start.Height);
        tagRECT redraw {};
        shape->OnCreateMouseMove(m_none, 160, c.y, ShapeEditingShift, 1, &redraw);
        m_tick += 500;
        // The release carries no key flags, so the aspect chosen during the move has to survive
        // it.
        shape->OnCreateButtonUp(m_none, 160, c.y, 1);
        const RectF r = ShapeEditingRect(shape.get());
        EXPECT_FLOAT_EQ(100, r.X);
        EXPECT_FLOAT_EQ(c.top, r.Y);
        EXPECT_FLOAT_EQ(60, r.Width);
        EXPECT_FLOAT_EQ(30, r.Height);
    }
}

TEST_F(CoAnnotationShapeEditingTest, MoveRedrawRectangles)
{
    std::unique_ptr<CoAnnotationShape> shape = ShapeEditingPolygon({ { 0, 0 }, { 10, 0 }, { 10, 10 } });
    shape->OnCreateButtonDown(m_none, 10, 10, 0, 1);
    EXPECT_EQ(E_INVALIDARG, shape->OnCreateMouseMove(m_none, 50, 50, 0, 1, nullptr));
    tagRECT redraw {};
    // The box runs from (10, 10) to (50.7, 40.2). Grown by 15 that gives -5 on the left and top,
    // and 65.7 and 55.2 on the right and bottom, which are cut to 65 and 55.
    shape->OnCreateMouseMove(m_none, 50.7f, 40.2f, 0, 1, &redraw);
    // The polygon kind grows by 5 x stroke (3).
    EXPECT_EQ(-5, redraw.left);
    EXPECT_EQ(-5, redraw.top);
    EXPECT_EQ(65, redraw.right);
    EXPECT_EQ(55, redraw.bottom);

    std::unique_ptr<CoAnnotationShape> circle = ShapeEditingPolygon({ { 0, 0 }, { 10, 0 }, { 10, 10 } });
    circle->SetShapeName(0);
    circle->OnCreateButtonDown(m_none, 100, 100, 0, 1);
    circle->OnCreateMouseMove(m_none, 130, 100, 0, 1, &redraw);
    // Both circles, grown by stroke + 4 (solid outline).
    EXPECT_EQ(63, redraw.left);
    EXPECT_EQ(137, redraw.right);
    // The circle shrinks to radius 10, yet the rectangle stays at 63 to 137: the larger circle
    // drawn before has to be erased as well.
    circle->OnCreateMouseMove(m_none, 110, 100, 0, 1, &redraw);
    EXPECT_EQ(63, redraw.left);
    EXPECT_EQ(137, redraw.bottom);
}

TEST_F(CoAnnotationShapeEditingTest, ArcDrags)
{
    struct Case {
        const char* name;
        float from;
        float to;
        std::vector<float> angles;
        int start;
        int sweep;
    };
    // The arc remembers how far the pointer has been. Going back to 150 leaves the sweep at 200;
    // going back beyond the start moves the start instead, so from 350 round to 200 the sweep is
    // 10 + 200 = 210. With limits of 0 to 180, a pointer at 270 stops the sweep at 180.
    const Case cases[] = {
        { "forward", 0, 360, { 0, 90, 200 }, 0, 200 },
        { "back does not shrink", 0, 360, { 0, 90, 200, 150 }, 0, 200 },
        { "back past the start", 0, 360, { 0, 90, 200, 150, 100, 40, 350 }, 350, 210 },
        { "limit", 0, 180, { 0, 90, 170, 270 }, 0, 180 },
        { "start at 30", 0, 360, { 30, 100 }, 30, 70 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CoAnnotationShape> arc = ShapeEditingRead(
            "<arc start-angle=\"0\" sweep-angle=\"90\" ellipsRectX=\"0\" ellipsRectY=\"0\" "
            "ellipsRectWidth=\"100\" ellipsRectHeight=\"100\" stroke-width=\"2\"/>",
            2);
        ASSERT_TRUE(arc);
        arc->SetShapeName(CoAnnotationShape::ShapeNameArc);
        arc->SetAngleLimits(c.from, c.to);
        const PointF first = ShapeEditingAtWhole(c.angles[0]);
        arc->OnCreateButtonDown(m_none, first.X, first.Y, 0, 1);
        tagRECT redraw {};
        for (size_t i = 1; i < c.angles.size(); ++i) {
            const PointF p = ShapeEditingAtWhole(c.angles[i]);
            arc->OnCreateMouseMove(m_none, p.X, p.Y, 0, 1, &redraw);
        }
        EXPECT_FLOAT_EQ(float(c.start), arc->GetPie()->m_fStartAngle);
        EXPECT_FLOAT_EQ(float(c.sweep), arc->GetPie()->m_fSweepAngle);
        // The invalid rectangle is the slice's box grown by the stroke.
        const RectF box = arc->GetPie()->m_BoundingRect;
        EXPECT_EQ(int(std::floor(box.X)) - 2, redraw.left);
        EXPECT_EQ(int(std::ceil(box.X + box.Width)) + 2, redraw.right);
        arc->OnCreateButtonUp(m_none, 0, 0, 1);
        EXPECT_EQ(CoAnnotationShape::KindArc, arc->GetKind());
        const RectF r = ShapeEditingRect(arc.get());
        EXPECT_FLOAT_EQ(box.Width, r.Width);
    }
}

TEST_F(CoAnnotationShapeEditingTest, AFullTurnBecomesAnEllipse)
{
    std::unique_ptr<CoAnnotationShape> arc
        = ShapeEditingRead("<arc start-angle=\"0\" sweep-angle=\"90\" ellipsRectX=\"0\" ellipsRectY=\"0\" "
                           "ellipsRectWidth=\"100\" ellipsRectHeight=\"100\" stroke-width=\"2\"/>",
            2);
    ASSERT_TRUE(arc);
    arc->SetShapeName(CoAnnotationShape::ShapeNameArc);
    const PointF first = ShapeEditingAtWhole(0);
    arc->OnCreateButtonDown(m_none, first.X, first.Y, 0, 1);
    tagRECT redraw {};
    // The pointer passes 350 and goes on to 10 and 40, so the path adds up to 400 degrees, more
    // than a full turn.
    for (float a : { 90.f, 170.f, 260.f, 350.f, 10.f, 40.f }) {
        const PointF p = ShapeEditingAtWhole(a);
        arc->OnCreateMouseMove(m_none, p.X, p.Y, 0, 1, &redraw);
    }
    arc->OnCreateButtonUp(m_none, 0, 0, 1);
    EXPECT_EQ(CoAnnotationShape::KindEllipse, arc->GetKind());
    // Code that reads GetPie must expect null once a full turn has been released.
    EXPECT_EQ(nullptr, arc->GetPie());
    const RectF r = ShapeEditingRect(arc.get());
    EXPECT_NEAR(0, r.X, 0.01f);
    // The pointer ran 40 from the centre, yet the width is 100: it supplies the angle, and the
    // size comes from the arc's rectangle.
    EXPECT_NEAR(100, r.Width, 0.01f);
    EXPECT_NEAR(100, r.Height, 0.01f);
}

TEST_F(CoAnnotationShapeEditingTest, EllipseBodyAndInterior)
{
    struct Case {
        const char* name;
        PointF point;
        bool filled;
        unsigned long long mask;
        HITTEST expected;
    };
    // The circle has radius 50 about (50, 50). A point 5 inside the edge still counts as body, one
    // 20 inside does not. (5, 5) is about 63.6 from the centre, so it lies outside the circle, but
    // it is within the bounding box and is expected to be body.
    const Case cases[] = {
        { "20 inside", { 80, 50 }, false, ShapeEditingBodyAndInterior, HITTEST_INTERIOR },
        { "20 inside, not wanted", { 80, 50 }, false, HITTEST_BODY, HITTEST_BODY },
        { "5 inside", { 95, 50 }, false, ShapeEditingBodyAndInterior, HITTEST_BODY },
        { "on the stroke", { 101, 50 }, false, ShapeEditingBodyAndInterior, HITTEST_BODY },
        { "filled centre", { 50, 50 }, true, ShapeEditingBodyAndInterior, HITTEST_BODY },
        { "corner outside", { 5, 5 }, false, ShapeEditingBodyAndInterior, HITTEST_BODY },
        { "far away", { 300, 300 }, false, ShapeEditingBodyAndInterior, HITTEST_NONE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CoAnnotationShape> circle
            = ShapeEditingRead("<ellipse cx=\"50\" cy=\"50\" rx=\"50\" ry=\"50\" stroke-width=\"3\"/>", 3);
        ASSERT_TRUE(circle);
        if (c.filled)
            ShapeEditingFill(circle.get());
        EXPECT_EQ(c.expected, circle->HitTestBody(c.point, 1, c.mask));
    }
}

TEST_F(CoAnnotationShapeEditingTest, PolygonBodyAndInterior)
{
    struct Case {
        const char* name;
        PointF point;
        bool filled;
        HITTEST expected;
    };
    const Case cases[] = {
        { "near an edge", { 50, 4 }, false, HITTEST_BODY },
        { "inside", { 50, 50 }, false, HITTEST_INTERIOR },
        { "inside, filled", { 50, 50 }, true, HITTEST_BODY },
        { "far away", { 300, 50 }, false, HITTEST_NONE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CoAnnotationShape> square
            = ShapeEditingPolygon({ { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } });
        if (c.filled)
            ShapeEditingFill(square.get());
        EXPECT_EQ(c.expected, square->HitTestBody(c.point, 1, ShapeEditingBodyAndInterior));
    }
    // A triangle: the corner of its box lies outside the grown outline.
    std::unique_ptr<CoAnnotationShape> triangle = ShapeEditingPolygon({ { 0, 0 }, { 100, 0 }, { 100, 100 } });
    // The third edge is the diagonal from (100, 100) to (0, 0). (70, 30) lies inside it; (20, 80)
    // lies about 42 beyond, in the empty half of the box. The second check leaves open whether
    // that is body or none.
    EXPECT_EQ(HITTEST_INTERIOR, triangle->HitTestBody(PointF(70, 30), 1, ShapeEditingBodyAndInterior));
    EXPECT_NE(HITTEST_INTERIOR, triangle->HitTestBody(PointF(20, 80), 1, ShapeEditingBodyAndInterior));
}

TEST_F(CoAnnotationShapeEditingTest, ArcsAndPies)
{
    std::unique_ptr<CoAnnotationShape> arc
        = ShapeEditingRead("<arc start-angle=\"0\" sweep-angle=\"90\" ellipsRectX=\"0\" ellipsRectY=\"0\" "
                           "ellipsRectWidth=\"100\" ellipsRectHeight=\"100\" stroke-width=\"2\"/>",
            2);
    ASSERT_TRUE(arc);
    EXPECT_EQ(HITTEST_BODY, arc->HitTestBody(ShapeEditingAt(45, 50), 1, ShapeEditingBodyAndInterior));
    EXPECT_EQ(HITTEST_NONE, arc->HitTestBody(PointF(400, 400), 1, ShapeEditingBodyAndInterior));
}

TEST_F(CoAnnotationShapeEditingTest, SelectionMarkFlipsOnBodyHits)
{
    std::unique_ptr<CoAnnotationShape> square
        = ShapeEditingPolygon({ { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } });
    EXPECT_EQ(int(HITTEST_BODY), square->ATSelectAnnotationIfHit(PointF(50, 2)));
    EXPECT_TRUE(square->IsSelectionMarked());
    // A miss leaves the mark as it was instead of clearing it; the next body hit turns it off.
    EXPECT_EQ(int(HITTEST_NONE), square->ATSelectAnnotationIfHit(PointF(500, 2)));
    EXPECT_TRUE(square->IsSelectionMarked());
    square->ATSelectAnnotationIfHit(PointF(0, 50));
    EXPECT_FALSE(square->IsSelectionMarked());
}

TEST_F(CoAnnotationShapeEditingTest, VertexPickAndMove)
{
    std::unique_ptr<CoAnnotationShape> square
        = ShapeEditingPolygon({ { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } });
    // Only with the vertices shown.
    EXPECT_EQ(HITTEST_NONE, square->HitTestAnnotationAgainstVertex(PointF(100, 0)));
    // With the vertices hidden nothing has been picked, so the move must leave the box 100 wide.
    square->MoveVertex(PointF(130, -20), false);
    EXPECT_FLOAT_EQ(100, ShapeEditingRect(square.get()).Width);
    square->ToggleVertexDisplay();
    // The pick reaches about 8 around the vertex at (100, 0): 8.1 away misses and 7.9 hits. The
    // hit also stores the outline and vertex that MoveVertex works on later.
    EXPECT_EQ(HITTEST_NONE, square->HitTestAnnotationAgainstVertex(PointF(108.1f, 0)));
    EXPECT_EQ(HITTEST_VERTEX, square->HitTestAnnotationAgainstVertex(PointF(107.9f, 0)));
    EXPECT_EQ(0, square->GetSelectedOutline());
    const std::vector<PointF> before = ShapeEditingOutline(square.get());
    ASSERT_EQ(4u, before.size());
    EXPECT_FLOAT_EQ(100, before[size_t(square->GetSelectedVertex())].X);
    EXPECT_FLOAT_EQ(0, before[size_t(square->GetSelectedVertex())].Y);

    // (101, 99) is about 1.4 from the vertex at (100, 100). (50, 50) lies on the line between the
    // other two vertices, which would flatten the triangle.
    struct Refusal {
        const char* name;
        PointF to;
    };
    // Next to another vertex, or the outline would lose its area.
    for (const Refusal& r :
        { Refusal { "near a vertex", { 101, 99 } }, Refusal { "onto the diagonal", { 50, 50 } } }) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<CoAnnotationShape> triangle
            = ShapeEditingPolygon({ { 0, 0 }, { 100, 0 }, { 100, 100 } });
        triangle->ToggleVertexDisplay();
        ASSERT_EQ(HITTEST_VERTEX, triangle->HitTestAnnotationAgainstVertex(PointF(100, 0)));
        triangle->MoveVertex(r.to, false);
        const std::vector<PointF> after = ShapeEditingOutline(triangle.get());
        ASSERT_EQ(3u, after.size());
        EXPECT_FLOAT_EQ(100, after[1].X);
        EXPECT_FLOAT_EQ(0, after[1].Y);
    }

    // An accepted move must clear the label, since the changed outline is no longer the equal part
    // it named.
    square->PutProperty(CStringProp(PROPERTYID(147), CAtlString(L"3")));
    // The vertex picked at (107.9, 0) is still selected. Moving it from (100, 0) to (130, -20)
    // stretches the box to 0..130 by -20..100, hence 130 x 120.
    square->MoveVertex(PointF(130, -20), false);
    const std::vector<PointF> after = ShapeEditingOutline(square.get());
    ASSERT_EQ(4u, after.size());
    const PointF moved = after[size_t(square->GetSelectedVertex())];
    EXPECT_NEAR(130, moved.X, 0.001f);
    EXPECT_NEAR(-20, moved.Y, 0.001f);
    const RectF r = ShapeEditingRect(square.get());
    EXPECT_NEAR(0, r.X, 0.001f);
    EXPECT_NEAR(-20, r.Y, 0.001f);
    EXPECT_NEAR(130, r.Width, 0.001f);
    EXPECT_NEAR(120, r.Height, 0.001f);
    EXPECT_TRUE(square->GetDivisionLabel().IsEmpty());
}

TEST_F(CoAnnotationShapeEditingTest, VertexPickOnATurnedShape)
{
    std::unique_ptr<CoAnnotationShape> square
        = ShapeEditingPolygon({ { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } });
    square->ToggleVertexDisplay();
    square->put_Rotation(90, nullptr);
    // (100, 0) turned a quarter about (50, 50) lies at (100, 100).
    EXPECT_EQ(HITTEST_VERTEX, square->HitTestAnnotationAgainstVertex(PointF(100, 100)));
    // The stored outline also has a vertex at (100, 100), so a pick that ignored the rotation
    // would select that one. GetPoint with false, false gives the stored position, which shows
    // that the vertex from (100, 0) was found.
    EXPECT_FLOAT_EQ(100, square->GetPoint(0, square->GetSelectedVertex(), false, false).X);
    EXPECT_FLOAT_EQ(0, square->GetPoint(0, square->GetSelectedVertex(), false, false).Y);
}

TEST_F(CoAnnotationShapeEditingTest, InnerPolygon)
{
    std::unique_ptr<CoAnnotationShape> square
        = ShapeEditingPolygon({ { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } });
    square->PutProperty(CLongProp(PROPERTYID(3), 10));
    CAtlArray<PointF> inner;
    // Half the stroke of 10 is taken off each side, so the corners lie at 5 and 95.
    square->CalculateInnerPolygon(0, inner);
    ASSERT_EQ(4u, inner.GetCount());
    for (size_t i = 0; i < inner.GetCount(); ++i) {
        EXPECT_TRUE(inner[i].X == 5 || inner[i].X == 95) << inner[i].X;
        EXPECT_TRUE(inner[i].Y == 5 || inner[i].Y == 95) << inner[i].Y;
    }
    square->PutProperty(CLongProp(PROPERTYID(3), 1));
    // A stroke of 1 gives no inset: the corner stays at 100, not 99.5. The count of 4 also shows
    // that earlier points are dropped from the array.
    square->CalculateInnerPolygon(0, inner);
    EXPECT_EQ(4u, inner.GetCount());
    EXPECT_FLOAT_EQ(100, inner[1].X);
    std::unique_ptr<CoAnnotationShape> line = ShapeEditingPolygon({ { 0, 0 }, { 100, 0 } });
    // Two points enclose no area, so the result is empty, even though the array still held four
    // points.
    line->CalculateInnerPolygon(0, inner);
    EXPECT_EQ(0u, inner.GetCount());
}

TEST_F(CoAnnotationShapeEditingTest, FitsInside)
{
    struct Case {
        const char* name;
        bool circle;
        RectF rect;
        bool fits;
    };
    // The corners of the rectangle decide for a circle: (25, 25) is about 35.4 from the centre and
    // inside the radius of 50, (10, 10) is about 56.6 away and outside. A rectangle starting 2
    // from the square's edge fails although it is inside the outline, because the stroke of 3
    // takes room.
    const Case cases[] = {
        { "square, well inside", false, { 20, 20, 60, 60 }, true },
        { "square, over the edge", false, { -10, 20, 60, 60 }, false },
        { "square, on the stroke", false, { 2, 20, 60, 60 }, false },
        { "circle, inscribed", true, { 25, 25, 50, 50 }, true },
        { "circle, corners out", true, { 10, 10, 80, 80 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CoAnnotationShape> shape = c.circle
            ? ShapeEditingRead("<ellipse cx=\"50\" cy=\"50\" rx=\"50\" ry=\"50\" stroke-width=\"3\"/>", 3)
            : ShapeEditingPolygon({ { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } });
        ASSERT_TRUE(shape);
        EXPECT_EQ(c.fits, FitsInside(shape.get(), c.rect));
    }
    // No shape means nothing fits, so null is answered with false.
    EXPECT_FALSE(FitsInside(nullptr, RectF(0, 0, 1, 1)));
}

TEST_F(CoAnnotationShapeEditingTest, RedrawRectangles)
{
    std::unique_ptr<CoAnnotationShape> ellipse
        = ShapeEditingRead("<ellipse cx=\"100\" cy=\"50\" rx=\"100\" ry=\"50\" stroke-width=\"4\"/>", 4);
    ASSERT_TRUE(ellipse);
    ellipse->put_Rotation(30, nullptr);
    // rx = sqrt(100^2 cos^2 30 + 50^2 sin^2 30), ry likewise.
    const float rx = std::sqrt(8125.0f);
    // rx is about 90.1 and ry about 66.1, and half the stroke of 4 adds 2 on each side. The turned
    // box would reach 100 cos 30 + 50 sin 30, about 111.6, so the rectangle follows the ellipse
    // itself and is tighter.
    const float ry = std::sqrt(4375.0f);
    const RectF r = ellipse->get_RedrawRectF(false);
    EXPECT_NEAR(100 - (rx + 2), r.X, 0.01f);
    EXPECT_NEAR(50 - (ry + 2), r.Y, 0.01f);
    EXPECT_NEAR(2 * rx + 4, r.Width, 0.01f);
    EXPECT_NEAR(2 * ry + 4, r.Height, 0.01f);

    std::unique_ptr<CoAnnotationShape> square
        = ShapeEditingPolygon({ { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } });
    const tagRECT plain = square->get_RedrawRect(false, 1);
    // Grown by 5 x stroke (3); right and bottom truncated + 2.
    EXPECT_EQ(-15, plain.left);
    EXPECT_EQ(-15, plain.top);
    EXPECT_EQ(117, plain.right);
    EXPECT_EQ(117, plain.bottom);
    const tagRECT handles = square->get_RedrawRect(true, 2);
    EXPECT_EQ(-22, handles.top);
    square->ToggleSideLengthsDisplay();
    // Showing the side lengths adds room for them outside the outline: 85 on each side of the
    // plain rectangle.
    const tagRECT measured = square->get_RedrawRect(false, 1);
    EXPECT_EQ(plain.left - 85, measured.left);
    EXPECT_EQ(plain.top - 85, measured.top);
    EXPECT_EQ(plain.right + 85, measured.right);
    EXPECT_EQ(plain.bottom + 85, measured.bottom);
}

} // namespace
