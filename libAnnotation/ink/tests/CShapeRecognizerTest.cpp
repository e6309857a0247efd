/*
 * Feeds pen strokes to CShapeRecognizer and checks the shape it reports, the trimmed outline it
 * keeps and the convex hull it builds. Strokes come from recorded text files or from corner lists
 * that the helpers turn into points, and the recognizer takes them in its constructor. From then
 * on the outline is in unit coordinates, and GetRawSize gives the offset and size that lead back
 * to stroke coordinates. The hull tests call Sort, then ConvexHull, then read or draw the result.
 * The corner and line tests also call CGestureTriangle and CGestureLine directly.
 */
#include "CShapeRecognizer.h"
#include "CGestureLine.h"
#include "CGestureTriangle.h"
#include "GXTestCanvas.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

typedef CShapeRecognizer R;

void AddPoint(CAtlArray<tagPenPointF>& stroke, float x, float y)
{
    tagPenPointF p;
    p.x = x;
    p.y = y;
    p.connected = 1;
    stroke.Add(p);
}

// A checked-in stroke (tests/strokes, made by make_strokes.py).
void LoadStroke(const std::string& name, CAtlArray<tagPenPointF>& stroke)
{
    std::ifstream in(std::string(INK_STROKES_DIR) + "/" + name + ".txt");
    // An ASSERT needs a void function, which is why the stroke is an output parameter. A failure
    // leaves just LoadStroke: the caller goes on with the stroke as it is, empty if the file did
    // not open.
    ASSERT_TRUE(in) << name;
    // A new stream takes the global locale, which may expect a decimal comma. The classic locale
    // reads the files the same way everywhere.
    in.imbue(std::locale::classic());
    float x;
    float y;
    // Reading ends at the first pair that does not parse, so stray text shortens the stroke
    // without an error as long as three points were read before it.
    while (in >> x >> y)
        AddPoint(stroke, x, y);
    ASSERT_GT(stroke.GetCount(), 2u) << name;
}

// Adds the start and the inner points of each segment but not its end, which the next segment adds
// as its own start. A corner is thus stored once, and the last one follows after the loop. The
// list must hold at least one corner, since back() is called on it. Points are appended to what
// the stroke already holds.
void Polyline(CAtlArray<tagPenPointF>& stroke, std::initializer_list<PointF> corners, float step)
{
    std::vector<PointF> c(corners);
    for (size_t i = 0; i + 1 < c.size(); ++i) {
        const float length = std::hypot(c[i + 1].X - c[i].X, c[i + 1].Y - c[i].Y);
        // Rounded down, so a length of 94.3 with step 10 gives 9 points about 10.5 apart. A
        // segment shorter than the step still gives its start point, so a large step adds the bare
        // corners.
        const int n = std::max(1, int(length / step));
        for (int k = 0; k < n; ++k) {
            const float t = float(k) / n;
            AddPoint(stroke, c[i].X + (c[i + 1].X - c[i].X) * t, c[i].Y + (c[i + 1].Y - c[i].Y) * t);
        }
    }
    AddPoint(stroke, c.back().X, c.back().Y);
}

int RecognizeFile(const std::string& name)
{
    CAtlArray<tagPenPointF> stroke;
    LoadStroke(name, stroke);
    R recognizer(stroke);
    return recognizer.Recognize();
}

TEST(CShapeRecognizerTest, CheckedInStrokes)
{
    struct Case {
        const char* file;
        int shape;
    };
    // Drawing direction and starting point are part of the expectation. The convex arc is
    // recognised both ways, but the left arc drawn upwards gives no shape, and the triangle begun
    // at its apex ends as a polygon for the reason checked in TrianglesByTheirCorners.
    const Case cases[] = {
        { "circle_overshoot", R::SHAPE_CIRCLE },
        { "ellipse", R::SHAPE_CIRCLE },
        { "square", R::SHAPE_SQUARE },
        { "rectangle", R::SHAPE_SQUARE },
        { "triangle_from_corner", R::SHAPE_TRIANGLE },
        { "triangle_from_apex", R::SHAPE_POLYGON },
        { "blob", R::SHAPE_POLYGON },
        { "arc_convex_left_to_right", R::SHAPE_ARC_CONVEX },
        { "arc_convex_right_to_left", R::SHAPE_ARC_CONVEX },
        { "arc_concave", R::SHAPE_ARC_CONCAVE },
        { "arc_left", R::SHAPE_ARC_LEFT },
        { "arc_left_upwards", R::SHAPE_NONE },
        { "arc_right", R::SHAPE_ARC_RIGHT },
        { "zigzag", R::SHAPE_LINE },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shape, RecognizeFile(c.file)) << c.file;
}

TEST(CShapeRecognizerTest, CloseCutsTheOvershootAtThePointNearestTheStart)
{
    CAtlArray<tagPenPointF> stroke;
    // The full turn of 360 degrees is step 90 and the stroke ends at step 94, which makes the four
    // surplus points.
    LoadStroke("circle_overshoot", stroke);
    const R recognizer(stroke);
    const CAtlArray<PointF>& shape = recognizer.ReturnShape();
    // 376 degrees drawn in steps of 4: the four points past the start go.
    EXPECT_EQ(stroke.GetCount() - 4, shape.GetCount());
    // The new end is the tail point nearest to the start.
    const PointF start(stroke[0].x, stroke[0].y);
    const RectF raw = recognizer.GetRawSize();
    const PointF end(raw.X + shape[shape.GetCount() - 1].X * raw.Width,
        raw.Y + shape[shape.GetCount() - 1].Y * raw.Height);
    // The last 12 points are seven before the new end, that end itself and the four cut ones, so
    // the minimum is sought on both sides of the cut. The unsigned index needs a stroke of at
    // least 12 points.
    float nearest = std::numeric_limits<float>::max();
    for (size_t i = stroke.GetCount() - 12; i < stroke.GetCount(); ++i)
        nearest = std::min(nearest, std::hypot(stroke[i].x - start.X, stroke[i].y - start.Y));
    EXPECT_NEAR(nearest, std::hypot(end.X - start.X, end.Y - start.Y), 1e-3);
    // The raw size is that of the trimmed stroke: a circle of radius 100.
    EXPECT_NEAR(200, raw.Width, 2);
    EXPECT_NEAR(200, raw.Height, 2);
}

TEST(CShapeRecognizerTest, CloseLooksOnlyAtTheTailNearTheEnd)
{
    // The walk stops at a point farther than 17.5 % of the larger side from
    // the end: the point (1, 0) next to the start lies beyond that, so
    // nothing is cut.
    CAtlArray<tagPenPointF> stroke;
    // The steps give 2 + 3 + 2 = 7 points in a box of 100 x 100, so the reach is 17.5. From the
    // end (0, 20) the point (0, 30) is 10 away and within reach, while (0, 100) is 80 away and
    // stops the walk. Of the two candidates the end itself is nearer to the start, 20 against 30,
    // so it stays.
    Polyline(stroke, { { 0, 0 }, { 1, 0 } }, 1);
    Polyline(stroke, { { 100, 0 }, { 100, 100 }, { 0, 100 } }, 200);
    Polyline(stroke, { { 0, 30 }, { 0, 20 } }, 20);
    ASSERT_EQ(7u, stroke.GetCount());
    R recognizer(stroke);
    EXPECT_EQ(7u, recognizer.ReturnShape().GetCount());

    // Within reach, ties go to the earliest point.
    CAtlArray<tagPenPointF> tie;
    // The end (10, 0) is 10 from the start, while (5, 5) and (5, -5) are both 7.07 from it. The
    // earlier of the two, index 3, becomes the new end.
    AddPoint(tie, 0, 0);
    AddPoint(tie, 100, 0);
    AddPoint(tie, 100, 100);
    AddPoint(tie, 5, 5);
    AddPoint(tie, 5, -5);
    AddPoint(tie, 10, 0);
    R cut(tie);
    ASSERT_EQ(4u, cut.ReturnShape().GetCount());
    // The box is taken after the cut: without (5, -5) it is 100 x 100 from (0, 0), so (5, 5)
    // becomes 0.05, 0.05. With the uncut box, 105 high from -5, y would be 10 / 105, about 0.095.
    EXPECT_EQ(PointF(0.05f, 0.05f), cut.ReturnShape()[3]);
}

TEST(CShapeRecognizerTest, SizesAtTheEdgeOfTheTests)
{
    struct Case {
        const char* name;
        std::vector<PointF> corners;
        int shape;
    };
    // Neighbouring cases bracket a limit: 4 x 5 fails where 5 x 5 passes, and a height of 19 on
    // 100 is a line where 20 is an arc. Since y grows downwards, the arc with its ends at y 20 and
    // its middle at y 0 bulges upwards and counts as convex.
    const Case cases[] = {
        { "closed 4 x 5 is too small", { { 0, 0 }, { 4, 0 }, { 4, 5 }, { 0, 5 }, { 0, 0 } }, R::SHAPE_NONE },
        { "closed 5 x 5 is a square", { { 0, 0 }, { 5, 0 }, { 5, 5 }, { 0, 5 }, { 0, 0 } }, R::SHAPE_SQUARE },
        // An arc 100 long and 19 high is a line, whatever its form.
        { "open 100 x 19", { { 0, 19 }, { 50, 0 }, { 100, 19 } }, R::SHAPE_LINE },
        { "open 100 x 20 arc", { { 0, 20 }, { 50, 0 }, { 100, 20 } }, R::SHAPE_ARC_CONVEX },
        { "zigzag 15 wide", { { 0, 0 }, { 15, 20 }, { 0, 40 }, { 15, 60 }, { 0, 80 }, { 15, 100 } },
            R::SHAPE_LINE },
        { "falling diagonal", { { 0, 0 }, { 100, 100 } }, R::SHAPE_LINE },
        { "rising diagonal", { { 0, 100 }, { 100, 0 } }, R::SHAPE_LINE },
        { "a hook is no line", { { 0, 0 }, { 100, 100 }, { 100, 0 } }, R::SHAPE_NONE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAtlArray<tagPenPointF> stroke;
        for (size_t i = 0; i + 1 < c.corners.size(); ++i) {
            const PointF& a = c.corners[i];
            const PointF& b = c.corners[i + 1];
            for (int k = 0; k < 10; ++k)
                AddPoint(stroke, a.X + (b.X - a.X) * k / 10, a.Y + (b.Y - a.Y) * k / 10);
        }
        AddPoint(stroke, c.corners.back().X, c.corners.back().Y);
        R recognizer(stroke);
        EXPECT_EQ(c.shape, recognizer.Recognize());
    }
}

TEST(CShapeRecognizerTest, EnclosedUpToEightTenths)
{
    // A stroke 100 x 100 whose ends lie 80 or 81 apart across the top.
    for (const float gap : { 80.0f, 81.0f }) {
        CAtlArray<tagPenPointF> stroke;
        AddPoint(stroke, 0, 0);
        AddPoint(stroke, 50, 100);
        AddPoint(stroke, 100, 60);
        AddPoint(stroke, gap, 0);
        // Both sides of the box are 100, so the gaps are 0.8 and 0.81 of it. The limit itself
        // still counts as enclosed.
        R recognizer(stroke);
        EXPECT_EQ(gap == 80.0f, recognizer.IsEnclosed()) << gap;
    }
}

TEST(CShapeRecognizerTest, TrianglesByTheirCorners)
{
    CAtlArray<tagPenPointF> fromCorner;
    LoadStroke("triangle_from_corner", fromCorner);
    R corner(fromCorner);
    ASSERT_EQ(R::SHAPE_TRIANGLE, corner.Recognize());
    // Recognize fills m_Corners, so it has to run first. The count is asserted because the loop
    // below indexes three entries.
    ASSERT_EQ(3u, corner.m_Corners.GetCount());
    // Lower left (the start), the apex, lower right, in unit coordinates.
    const PointF expected[] = { { 0, 1 }, { 0.5f, 0 }, { 1, 1 } };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(expected[i].X, corner.m_Corners[i].X, 0.05) << i;
        EXPECT_NEAR(expected[i].Y, corner.m_Corners[i].Y, 0.05) << i;
    }

    // From the apex, the level base leaves the lower left corner at the
    // starting reference angle 0: no corner there.
    CAtlArray<tagPenPointF> fromApex;
    LoadStroke("triangle_from_apex", fromApex);
    R apex(fromApex);
    EXPECT_EQ(R::SHAPE_POLYGON, apex.Recognize());
    EXPECT_EQ(2u, apex.m_Corners.GetCount());
}

TEST(CShapeRecognizerTest, ASquareLeavesTheCornersUntouched)
{
    CAtlArray<tagPenPointF> stroke;
    LoadStroke("square", stroke);
    R recognizer(stroke);
    EXPECT_EQ(R::SHAPE_SQUARE, recognizer.Recognize());
    // Empty corners do not mean that nothing was recognised: a square is accepted without storing
    // them.
    EXPECT_TRUE(recognizer.m_Corners.IsEmpty());
}

TEST(CShapeRecognizerTest, DetectCornersNeedsThreePoints)
{
    CAtlArray<tagPenPointF> stroke;
    Polyline(stroke, { { 0, 0 }, { 100, 0 }, { 50, 80 }, { 0, 0 } }, 10);
    // The owner holds a proper triangle but does not run Recognize itself, so anything in its
    // m_Corners could come only from the two-point call below. It is declared before the
    // CGestureTriangle that points to it and so outlives it.
    R owner(stroke);
    CGestureTriangle triangle(&owner);
    CAtlArray<PointF> two;
    two.Add(PointF(0, 0));
    two.Add(PointF(1, 1));
    triangle.DetectCorners(two);
    EXPECT_TRUE(triangle.GetCorners().IsEmpty());
    EXPECT_FALSE(triangle.Recognize(two));
    EXPECT_TRUE(owner.m_Corners.IsEmpty());
}

TEST(CShapeRecognizerTest, LineTestHasNoExemptPoints)
{
    // From the top-left corner the falling diagonal is tested. A point on
    // the top edge far from it counts like any other.
    CAtlArray<PointF> points;
    points.Add(PointF(0, 0));
    points.Add(PointF(0.5f, 0.5f));
    points.Add(PointF(1, 1));
    EXPECT_TRUE(CGestureLine::LineTest(points));
    points.Add(PointF(0.9f, 0)); // |x - y| = x = 0.9
    EXPECT_FALSE(CGestureLine::LineTest(points));

    // At x 0.5 the rising diagonal lies at y 0.5, which gives the distances 0.25 and 0.4 noted
    // below. The first passes and the second fails, so the limit lies between them.
    CAtlArray<PointF> rising;
    rising.Add(PointF(0, 1));
    rising.Add(PointF(0.5f, 0.75f)); // 0.25 off
    rising.Add(PointF(1, 0));
    EXPECT_TRUE(CGestureLine::LineTest(rising));
    rising.Add(PointF(0.5f, 0.1f)); // 0.4 off
    EXPECT_FALSE(CGestureLine::LineTest(rising));
}

TEST(CShapeRecognizerTest, StrokesWithoutAnyShape)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Both x values made from this are finite, but the width is max minus -max, which overflows to
    // infinity. A check of the single coordinates would not notice it.
    const float huge = std::numeric_limits<float>::max();
    struct Case {
        const char* name;
        std::vector<PointF> points;
    };
    const Case cases[] = {
        { "no points", {} },
        { "a NaN", { { 0, 0 }, { nan, 50 }, { 100, 100 } } },
        { "an infinity", { { 0, 0 }, { 100, inf }, { 100, 0 } } },
        { "a width beyond the float range", { { -huge, 0 }, { huge, 100 }, { -huge, 50 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAtlArray<tagPenPointF> stroke;
        for (const PointF& p : c.points)
            AddPoint(stroke, p.X, p.Y);
        R recognizer(stroke);
        EXPECT_EQ(R::SHAPE_NONE, recognizer.Recognize());
        EXPECT_EQ(RectF(0, 0, 0, 0), recognizer.GetRawSize());
        EXPECT_TRUE(recognizer.ReturnShape().IsEmpty());
    }

    // A single point is a closed stroke too small for anything.
    CAtlArray<tagPenPointF> one;
    // Unlike the refused strokes above, the box keeps its position (5, 5), with zero width and
    // height.
    AddPoint(one, 5, 5);
    R dot(one);
    EXPECT_EQ(R::SHAPE_NONE, dot.Recognize());
    EXPECT_EQ(RectF(5, 5, 0, 0), dot.GetRawSize());
}

// Sorting and the hull

std::vector<PointF> HullOf(std::initializer_list<PointF> points)
{
    CAtlArray<tagPenPointF> stroke;
    for (const PointF& p : points)
        AddPoint(stroke, p.X, p.Y);
    R recognizer(stroke);
    recognizer.Sort();
    EXPECT_TRUE(recognizer.ValidateSort());
    const size_t n = recognizer.ConvexHull();
    EXPECT_EQ(n, recognizer.GetHull().GetCount());
    std::vector<PointF> hull;
    const RectF raw = recognizer.GetRawSize();
    // A zero side is replaced by 1 so that a wrong unit coordinate still shows. With "all x equal"
    // the width is 0, and x comes back as 5 only if the unit x is near 0; multiplying by 0 would
    // give 5 for any value.
    const float w = raw.Width == 0 ? 1 : raw.Width;
    const float h = raw.Height == 0 ? 1 : raw.Height;
    for (size_t i = 0; i < n; ++i) {
        // The vertices are copied as values, because GetHull holds pointers and the recognizer
        // ends with this function. Rounding takes out the float error of the scaling, so the table
        // can compare whole coordinates exactly.
        const PointF& p = *recognizer.GetHull()[i];
        hull.push_back(PointF(std::round(raw.X + p.X * w), std::round(raw.Y + p.Y * h)));
    }
    return hull;
}

TEST(CShapeRecognizerTest, SortOrdersByXThenY)
{
    CAtlArray<tagPenPointF> stroke;
    for (const PointF& p : { PointF(10, 100), PointF(0, 50), PointF(10, 0), PointF(0, 50), PointF(5, 70) })
        AddPoint(stroke, p.X, p.Y);
    R recognizer(stroke);
    recognizer.Sort();
    // The entries point into the outline, so comparing addresses tells the two equal points apart.
    // The indexes also rely on nothing being cut: the point before the end is hypot(5, 20) = 20.6
    // away, beyond the reach of 17.5.
    const CAtlArray<PointF*>& sorted = recognizer.GetSorted();
    ASSERT_EQ(5u, sorted.GetCount());
    EXPECT_TRUE(recognizer.ValidateSort());
    const CAtlArray<PointF>& shape = recognizer.ReturnShape();
    // The equal points: the later one first.
    EXPECT_EQ(&shape[3], sorted[0]);
    EXPECT_EQ(&shape[1], sorted[1]);
    EXPECT_EQ(&shape[4], sorted[2]);
    EXPECT_EQ(&shape[2], sorted[3]);
    EXPECT_EQ(&shape[0], sorted[4]);
    // A second sort replaces the first rather than adding to it.
    recognizer.Sort();
    EXPECT_EQ(5u, recognizer.GetSorted().GetCount());
}

TEST(CShapeRecognizerTest, HullTable)
{
    struct Case {
        const char* name;
        std::vector<PointF> hull;
        std::vector<PointF> expected;
    };
    // The hulls start at the leftmost point, the smaller y first among equal x, and run clockwise
    // on screen. The first vertex is repeated at the end, so a triangle has four entries and a
    // single point two. The HullOf calls run while the table is built, before the loop traces the
    // case names.
    const Case cases[] = {
        { "square with inner points",
            HullOf({ { 0, 0 }, { 50, 50 }, { 100, 0 }, { 30, 70 }, { 100, 100 }, { 0, 100 }, { 50, 10 },
                { 0, 1 } }),
            { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 }, { 0, 0 } } },
        { "points on the edges are left out",
            HullOf({ { 0, 0 }, { 50, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } }),
            { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 }, { 0, 0 } } },
        { "a triangle", HullOf({ { 0, 100 }, { 50, 0 }, { 100, 100 }, { 50, 60 }, { 40, 100 } }),
            { { 0, 100 }, { 50, 0 }, { 100, 100 }, { 0, 100 } } },
        { "all x equal", HullOf({ { 5, 30 }, { 5, 10 }, { 5, 20 } }), { { 5, 10 }, { 5, 30 }, { 5, 10 } } },
        { "one point", HullOf({ { 5, 5 } }), { { 5, 5 }, { 5, 5 } } },
        { "no points", HullOf({}), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.expected.size(), c.hull.size());
        for (size_t i = 0; i < c.hull.size(); ++i)
            EXPECT_EQ(c.expected[i], c.hull[i]) << "vertex " << i;
    }
}

TEST(CShapeRecognizerTest, DrawHullInYellowThreeWide)
{
    CAtlArray<tagPenPointF> stroke;
    Polyline(stroke, { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 }, { 0, 0 } }, 10);
    R recognizer(stroke);
    recognizer.Sort();
    // Four corners and the repeated first one; the points along the edges drop out.
    ASSERT_EQ(5u, recognizer.ConvexHull());

    // The hull is in unit coordinates: drawn unscaled at (20, 20) it covers
    // the unit square and the pen's 1.5 on each side, in pure yellow.
    mosaiq::test::GXTestCanvas canvas(40, 40);
    canvas.gc->TranslateTransform(20, 20);
    recognizer.DrawHull(*canvas.gc);
    const QImage image = canvas.finish();
    // Around the unit square from 20 to 21 the pen reaches from 18.5 to 22.5 and so touches pixels
    // 18 to 22, five each way.
    const QRect ink = mosaiq::test::inkBounds(image, qRgb(255, 255, 255));
    EXPECT_TRUE(QRect(18, 18, 5, 5).contains(ink))
        << mosaiq::test::pixelMap(image, qRgb(255, 255, 255)).toStdString();
    EXPECT_GE(ink.width(), 3);
    // Equal counts mean that no inked pixel is a blend of yellow and white, so the edges are drawn
    // without smoothing.
    EXPECT_EQ(
        mosaiq::test::countInk(image, qRgb(255, 255, 255)), mosaiq::test::countPixels(image, 0xFFFFFF00u));

    // Without a hull nothing is drawn.
    R empty(stroke);
    mosaiq::test::GXTestCanvas blank(40, 40);
    empty.DrawHull(*blank.gc);
    EXPECT_EQ(0, mosaiq::test::countInk(blank.finish(), qRgb(255, 255, 255)));
}

} // namespace
