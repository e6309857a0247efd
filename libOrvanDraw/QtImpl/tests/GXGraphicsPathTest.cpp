/*
 * Checks the path wrapper through the QPainterPath inside it: each test builds a GXGraphicsPath,
 * calls its adding methods, then reads elements, bounds or fill rule back through GetRawPath().
 * Element order matters here, because a move starts a new subpath while a line carries on the
 * current one. The tests share no paths, so they can run in any order.
 */
#include "GXGraphicsPath.h"

#include "MessageCatcher.h"

#include <QPainterPath>
#include <climits>
#include <gtest/gtest.h>

namespace {

QPointF elementAt(const QPainterPath& path, int i)
{
    const QPainterPath::Element e = path.elementAt(i);
    return QPointF(e.x, e.y);
}

void expectNear(const QPointF& actual, const QPointF& expected)
{
    // Arc ends come out of floating-point arithmetic, so they are compared within 1e-4 and not for
    // equality.
    EXPECT_NEAR(actual.x(), expected.x(), 1e-4) << "x";
    EXPECT_NEAR(actual.y(), expected.y(), 1e-4) << "y";
}

} // namespace

TEST(GXGraphicsPathTest, ArcsTurnClockwiseOnScreen)
{
    GXGraphicsPath path;
    // The box has its centre at (50, 50). Angle 0 is its right-hand end, (100, 50), and a sweep of
    // 90 goes down to (50, 100) because y grows downwards. QPainterPath::arcTo counts angles the
    // other way round.
    EXPECT_EQ(path.AddArc(0, 0, 100, 100, 0, 90), S_OK);
    const QPainterPath& raw = *path.GetRawPath();
    ASSERT_GT(raw.elementCount(), 1);
    EXPECT_TRUE(raw.elementAt(0).isMoveTo());
    expectNear(elementAt(raw, 0), QPointF(100, 50));
    expectNear(raw.currentPosition(), QPointF(50, 100));

    // Counter-clockwise for a negative sweep.
    GXGraphicsPath back;
    back.AddArc(0, 0, 100, 100, 0, -90);
    expectNear(back.GetRawPath()->currentPosition(), QPointF(50, 0));
}

TEST(GXGraphicsPathTest, ArcOnANonEmptyPathIsJoinedByALine)
{
    GXGraphicsPath path;
    path.AddLine(0.0f, 0.0f, 10.0f, 0.0f);
    path.AddArc(0, 0, 100, 100, 0, 90);
    const QPainterPath& raw = *path.GetRawPath();
    // Element 0 is the move to (0, 0), 1 the line to (10, 0) and 2 the joining line to the start
    // of the arc. A move there would split the path into two subpaths.
    ASSERT_GE(raw.elementCount(), 3);
    EXPECT_TRUE(raw.elementAt(2).isLineTo());
    expectNear(elementAt(raw, 2), QPointF(100, 50));
    EXPECT_EQ(raw.toSubpathPolygons().size(), 1);

    // AppendArc never moves: on an empty path it starts from the origin.
    GXGraphicsPath appended;
    appended.AppendArc(0, 0, 100, 100, 90, 90);
    expectNear(elementAt(*appended.GetRawPath(), 0), QPointF(0, 0));
    expectNear(elementAt(*appended.GetRawPath(), 1), QPointF(50, 100));
    expectNear(appended.GetRawPath()->currentPosition(), QPointF(0, 50));
}

TEST(GXGraphicsPathTest, PointArrays)
{
    const PointF points[] = { { 1, 2 }, { 3, 4 }, { 5, 6 } };
    // A null array is refused even with a count of 0, whereas a real array with a count of 0 is a
    // valid call that adds nothing.
    struct Case {
        const PointF* points;
        int count;
        HRESULT result;
        int elements;
    } cases[] = {
        { points, 3, S_OK, 3 },
        { points, 1, S_OK, 1 },
        { points, 0, S_OK, 0 },
        { points, -1, E_INVALIDARG, 0 },
        { points, INT_MIN, E_INVALIDARG, 0 },
        { nullptr, 2, E_INVALIDARG, 0 },
        { nullptr, 0, E_INVALIDARG, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        GXGraphicsPath lines;
        EXPECT_EQ(lines.AddLines(c.points, c.count), c.result);
        EXPECT_EQ(lines.GetRawPath()->elementCount(), c.elements);
        if (c.elements > 0) {
            EXPECT_TRUE(lines.GetRawPath()->elementAt(0).isMoveTo());
            EXPECT_EQ(
                lines.GetRawPath()->currentPosition(), QPointF(points[c.count - 1].X, points[c.count - 1].Y));
        }

        GXGraphicsPath polygon;
        EXPECT_EQ(polygon.AddPolygon(c.points, c.count), c.result);
        // The polygon holds as many elements as the open lines, 3 for 3 points: no closing line is
        // stored.
        EXPECT_EQ(polygon.GetRawPath()->elementCount(), c.elements);
    }

    // A polygon is filled as closed.
    GXGraphicsPath triangle;
    const PointF corners[] = { { 0, 0 }, { 10, 0 }, { 0, 10 } };
    triangle.AddPolygon(corners, 3);
    // The slanted side is x + y = 10, so (2, 2) with a sum of 4 lies inside and (8, 8) with 16
    // outside.
    EXPECT_TRUE(triangle.GetRawPath()->contains(QPointF(2, 2)));
    EXPECT_FALSE(triangle.GetRawPath()->contains(QPointF(8, 8)));
}

TEST(GXGraphicsPathTest, ShapesAndLines)
{
    GXGraphicsPath ellipse;
    ellipse.AddEllipse(0, 0, 20, 10);
    // One move and four curves of three elements each: 1 + 4 * 3 = 13.
    EXPECT_EQ(ellipse.GetRawPath()->elementCount(), 13);
    EXPECT_EQ(ellipse.GetBounds(), RectF(0, 0, 20, 10));

    GXGraphicsPath rectangle;
    rectangle.AddRectangle(RectF(1, 2, 3, 4));
    EXPECT_EQ(rectangle.GetBounds(), RectF(1, 2, 3, 4));
    EXPECT_EQ(rectangle.GetRawPath()->toSubpathPolygons().first().size(), 5); // closed

    // AddLine starts a subpath; AppendLine continues the current one.
    GXGraphicsPath lines;
    lines.AddLine(0, 0, 10, 0);
    lines.AddLine(0.5f, 5.5f, 10.5f, 5.5f);
    lines.AppendLine(20, 20, 30, 20);
    const QList<QPolygonF> subpaths = lines.GetRawPath()->toSubpathPolygons();
    ASSERT_EQ(subpaths.size(), 2);
    EXPECT_EQ(
        subpaths[1], QPolygonF(QVector<QPointF> { { 0.5, 5.5 }, { 10.5, 5.5 }, { 20, 20 }, { 30, 20 } }));
    EXPECT_EQ(lines.GetBounds(), RectF(0, 0, 30, 20));
}

TEST(GXGraphicsPathTest, FillModeAndReset)
{
    struct Case {
        int mode;
        Qt::FillRule rule;
        bool warns;
    } cases[] = {
        { 1, Qt::WindingFill, false },
        { 0, Qt::OddEvenFill, false },
        { 2, Qt::OddEvenFill, true },
        { -7, Qt::OddEvenFill, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        GXGraphicsPath path;
        // Starting from winding shows that 0 and the invalid modes really switch the rule, since
        // odd-even is also the default of QPainterPath. The catcher comes after this call, so it
        // records only the one under test.
        path.SetFillMode(GXFillModeWinding);
        MessageCatcher catcher;
        EXPECT_EQ(path.SetFillMode(eGXFillMode(c.mode)), S_OK);
        EXPECT_EQ(path.GetRawPath()->fillRule(), c.rule);
        if (!c.warns) {
            EXPECT_TRUE(catcher.warnings().isEmpty());
            continue;
        }
        ASSERT_EQ(catcher.warnings().size(), 1);
        const QString expected
            = QStringLiteral("] GXGraphicsPath::SetFillMode: invalid fillMode=%1, will choose 0 instead")
                  .arg(c.mode);
        // Start and end are compared apart, which leaves the text between them free to change when
        // code moves within GXGraphicsPath.cpp.
        EXPECT_TRUE(catcher.warnings()[0].startsWith("[GXGraphicsPath.cpp:"))
            << catcher.warnings()[0].toStdString();
        EXPECT_TRUE(catcher.warnings()[0].endsWith(expected)) << catcher.warnings()[0].toStdString();
    }

    GXGraphicsPath path;
    path.AddEllipse(0, 0, 5, 5);
    path.SetFillMode(GXFillModeWinding);
    // Reset drops the fill rule along with the elements, so a reused path must have its mode set
    // again.
    EXPECT_EQ(path.Reset(), S_OK);
    EXPECT_TRUE(path.GetRawPath()->isEmpty());
    EXPECT_EQ(path.GetRawPath()->fillRule(), Qt::OddEvenFill);
}

TEST(GXGraphicsPathTest, CopiesTheGivenPath)
{
    QPainterPath source;
    source.addRect(0, 0, 4, 4);
    GXGraphicsPath copy(&source);
    // Had the wrapper kept the pointer, this second rectangle would stretch the bounds to (0, 0,
    // 14, 14).
    source.addRect(10, 10, 4, 4);
    EXPECT_EQ(copy.GetBounds(), RectF(0, 0, 4, 4));
    EXPECT_TRUE(GXGraphicsPath(nullptr).GetRawPath()->isEmpty());
}
