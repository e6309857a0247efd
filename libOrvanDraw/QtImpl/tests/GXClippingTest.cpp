/*
 * Tests clipping from its smallest parts upward: classifying a point against a window, clipping a
 * line, deciding the side of an edge, one polygon pass against one edge, and the clip against a
 * whole rectangle. The code under test exists for float and for double points, and the families
 * table lets the rectangle tests run the same input through both. Tables fix exact results for
 * small shapes. Two larger tests then check properties instead: random polygons must end inside
 * the window, and a long zigzag must fill the same pixels as Qt's own clipping.
 */
#include "GXClipping.h"

#include "GXQtConversions.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <random>

namespace {

// The rectangle clip of either family, on doubles (the float family's
// results widen exactly).
typedef HRESULT (*RectClip)(const QPointF* in, int count, const RectF& rect, QPolygonF& out);

// Narrows the points to float, clips, and widens the result again, so both families can be
// compared in one type. The output starts with a stray point at (-7, -7), which would show up if
// the clip failed to empty it. A null input is passed on as an explicit nullptr, because data() of
// an empty vector need not be null.
HRESULT clipFloat(const QPointF* in, int count, const RectF& rect, QPolygonF& out)
{
    // One spare element keeps the array non-null for a count of 0.
    std::vector<PointF> points(in ? std::max(count, 0) + 1 : 0);
    ConvertQPointFtoPointF(in, count, points.data());
    std::vector<PointF> clipped = { PointF(-7, -7) };
    const HRESULT hr = GXPolygonClip(in ? points.data() : nullptr, clipped, count, rect);
    out.clear();
    for (const PointF& p : clipped)
        out << QPointF(p.X, p.Y);
    return hr;
}

HRESULT clipDouble(const QPointF* in, int count, const RectF& rect, QPolygonF& out)
{
    out = QPolygonF(QVector<QPointF> { QPointF(-7, -7) });
    return GXPolygonClip(in, out, count, rect);
}

struct Family {
    const char* name;
    RectClip clip;
} const families[] = { { "float", clipFloat }, { "double", clipDouble } };

bool inClosedRect(const QPointF& p, const RectF& r)
{
    return p.x() >= r.GetLeft() && p.x() <= r.GetRight() && p.y() >= r.GetTop() && p.y() <= r.GetBottom();
}

} // namespace

// The code is a sum of bits: 1 for below the bottom, 2 above the top, 4 left and 8 right. The
// point (15, 15) is right and below, so 8 + 1 = 9. A point on the border counts as inside and
// gives 0.
TEST(GXClippingTest, Outcodes)
{
    struct Case {
        float x, y;
        int code;
    } cases[] = {
        { 5, 5, 0 },
        { 0, 0, 0 },
        { 10, 10, 0 },
        { 0, 7, 0 },
        { 15, 15, 0x9 },
        { -1, -1, 0x6 },
        { 15, -5, 0xA },
        { -5, 15, 0x5 },
        { 5, 11, 0x1 },
        { 5, -1, 0x2 },
        { -1, 5, 0x4 },
        { 11, 5, 0x8 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GXComputeOutcode(0, 0, 10, 10, c.x, c.y), c.code) << c.x << "," << c.y;
}

// The clipped ends keep the direction of the input: from (15, 5) to (-5, 5) the result starts at
// (10, 5). The line from (-5, 8) to (3, 16) has one end left and one below, so the outcodes share
// no bit and cannot reject it. It fails because it meets x = 0 at y = 13, past the bottom.
TEST(GXClippingTest, ClipLine)
{
    struct Case {
        PointF p1, p2;
        bool visible;
        PointF out1, out2;
    } cases[] = {
        { { -5, 5 }, { 15, 5 }, true, { 0, 5 }, { 10, 5 } },
        { { 15, 5 }, { -5, 5 }, true, { 10, 5 }, { 0, 5 } },
        { { -5, -5 }, { -1, 20 }, false, {}, {} },
        { { 2, 3 }, { 7, 8 }, true, { 2, 3 }, { 7, 8 } },
        { { 5, -5 }, { 5, 15 }, true, { 5, 0 }, { 5, 10 } },
        { { -5, -5 }, { 15, 15 }, true, { 0, 0 }, { 10, 10 } },
        { { -5, 15 }, { 15, -5 }, true, { 0, 10 }, { 10, 0 } },
        { { 5, 5 }, { 5, 25 }, true, { 5, 5 }, { 5, 10 } },
        // Both ends outside, the line passing beyond a corner.
        { { -5, 8 }, { 3, 16 }, false, {}, {} },
        { { 20, 0 }, { 30, 5 }, false, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p1.X << "," << c.p1.Y << " - " << c.p2.X << "," << c.p2.Y);
        PointF out1, out2;
        ASSERT_EQ(GXClipLine(0, 0, 10, 10, &c.p1, &c.p2, &out1, &out2), c.visible);
        if (c.visible) {
            EXPECT_EQ(out1, c.out1);
            EXPECT_EQ(out2, c.out2);
        }
    }

    const PointF a(2, 2), b(8, 8);
    PointF out1, out2;
    // An inverted rectangle has no inside; with a NaN end it used to spin.
    EXPECT_FALSE(GXClipLine(10, 10, 0, 0, &a, &b, &out1, &out2));
    // Comparisons with NaN are false, so such an end is never found to be beyond a border.
    const PointF nan(NAN, NAN);
    EXPECT_FALSE(GXClipLine(0, 10, 10, 0, &nan, &b, &out1, &out2));
    EXPECT_FALSE(GXClipLine(NAN, 0, 10, 10, &a, &b, &out1, &out2));
    // Ends whose precision is lost against a huge window bounce between two
    // borders; the segment counts as not visible instead of hanging.
    const PointF far(6.89752e+26f, 3.25307f), near(10, -0.0f);
    EXPECT_FALSE(GXClipLine(28.4514f, 5.91398e-25f, 7.73064e+24f, 85.5754f, &far, &near, &out1, &out2));
    // Ends near the float limit: their differences overflow and the crossing
    // is NaN. It used to count as inside and leave an end far outside.
    const PointF left(-3e38f, 0), right(3e38f, -16777216.0f);
    EXPECT_FALSE(GXClipLine(-1e30f, -1e30f, 1e30f, 1e30f, &left, &right, &out1, &out2));
    // A null pointer, even for the last output, gives false instead of being dereferenced.
    EXPECT_FALSE(GXClipLine(0, 0, 10, 10, nullptr, &b, &out1, &out2));
    EXPECT_FALSE(GXClipLine(0, 0, 10, 10, &a, &b, &out1, nullptr));
}

// The edge stands for the endless line through its two points, so (20, 1) is judged although the
// edge stops at x = 10. A point on the line is inside for either side. On the level edge a NaN in
// x does not matter, while a NaN in y puts the point outside.
TEST(GXClippingTest, InsideEdge)
{
    struct Case {
        PointF e0, e1;
        bool rightSide;
        PointF p;
        bool inside;
    } cases[] = {
        // Left to right: the right-hand side on screen is below.
        { { 0, 0 }, { 10, 0 }, true, { 5, 1 }, true },
        { { 0, 0 }, { 10, 0 }, true, { 5, -1 }, false },
        { { 0, 0 }, { 10, 0 }, true, { 5, 0 }, true },
        { { 0, 0 }, { 10, 0 }, false, { 5, 1 }, false },
        { { 0, 0 }, { 10, 0 }, false, { 5, -1 }, true },
        { { 0, 0 }, { 10, 0 }, false, { 5, 0 }, true },
        { { 10, 0 }, { 0, 0 }, true, { 5, -1 }, true },
        // A slightly sloped edge behaves the same, also beyond its ends.
        { { 0, 0 }, { 10, 0.001f }, true, { 5, 1 }, true },
        { { 0, 0 }, { 10, 0.001f }, true, { 5, -1 }, false },
        { { 0, 0 }, { 10, 0.001f }, true, { 20, 1 }, true },
        { { 0, 0 }, { 10, 0.001f }, true, { -20, -1 }, false },
        { { 0, 0 }, { 10, 0.001f }, false, { 5, -1 }, true },
        // Downward: the right-hand side is to the left.
        { { 0, 0 }, { 0, 10 }, true, { -1, 5 }, true },
        { { 0, 0 }, { 0, 10 }, true, { 1, 5 }, false },
        { { 0, 0 }, { 0, 10 }, false, { 1, 5 }, true },
        { { 0, 10 }, { 0, 0 }, true, { 1, 5 }, true },
        { { 0, 10 }, { 0, 0 }, false, { -1, 5 }, true },
        { { 0, 0 }, { 10, 10 }, true, { 0, 5 }, true },
        { { 0, 0 }, { 10, 10 }, true, { 5, 0 }, false },
        // A degenerate edge has no inside.
        { { 3, 3 }, { 3, 3 }, true, { 3, 3 }, false },
        { { 3, 3 }, { 3, 3 }, false, { 0, 0 }, false },
        { { 0, 0 }, { 10, 0 }, true, { NAN, 1 }, true },
        { { 0, 0 }, { 10, 0 }, true, { 1, NAN }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.e0.X << "," << c.e0.Y << " -> " << c.e1.X << "," << c.e1.Y
                                        << (c.rightSide ? " right " : " left ") << c.p.X << "," << c.p.Y);
        EXPECT_EQ(InsideEdge(c.p, c.e0, c.e1, c.rightSide), c.inside);
        EXPECT_EQ(InsideEdge_Qt(
                      QPointF(c.p.X, c.p.Y), QPointF(c.e0.X, c.e0.Y), QPointF(c.e1.X, c.e1.Y), c.rightSide),
            c.inside);
    }
}

TEST(GXClippingTest, OneEdgePass)
{
    const PointF square[] = { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    const PointF e0(5, 0), e1(5, 10);
    // Twice the four input points: a segment adds at most two points, the crossing and its end, so
    // a pass can need up to 2 * count elements.
    PointF out[8];
    int count = -1;
    ASSERT_EQ(GXPolygonClip(square, out, 4, &count, e0, e1, true), S_OK);
    // The edge runs down at x = 5, so its right-hand side is x <= 5. The closing segment comes
    // first and gives (0, 0). The top side then leaves at (5, 0), the right side adds nothing, and
    // the bottom returns through (5, 10) to (0, 10).
    ASSERT_EQ(count, 4);
    const PointF expected[] = { { 0, 0 }, { 5, 0 }, { 5, 10 }, { 0, 10 } };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;

    QPointF wide[4], wideOut[8];
    ConvertPointFtoQPointF(square, 4, wide);
    ASSERT_EQ(GXPolygonClip(wide, wideOut, 4, &count, QPointF(5, 0), QPointF(5, 10), true), S_OK);
    ASSERT_EQ(count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(wideOut[i], QPointF(expected[i].X, expected[i].Y)) << i;

    // A point alternating across the line gives a crossing per segment.
    const PointF zigzag[] = { { 0, 0 }, { 10, 1 }, { 0, 2 }, { 10, 3 } };
    // All four segments cross, the closing one included, and the two points at x = 0 are kept: 4 +
    // 2 = 6.
    ASSERT_EQ(GXPolygonClip(zigzag, out, 4, &count, e0, e1, true), S_OK);
    EXPECT_EQ(count, 6);

    struct Case {
        const PointF* in;
        PointF* out;
        int count;
        PointF e1;
        HRESULT result;
    } cases[] = {
        { square, out, 0, e1, S_OK },
        { square, out, 4, e0, S_OK }, // degenerate edge: emptied
        { square, out, -1, e1, E_INVALIDARG },
        { square, out, INT_MAX / 2 + 1, e1, E_INVALIDARG },
        { nullptr, out, 4, e1, E_INVALIDARG },
        { square, nullptr, 4, e1, E_INVALIDARG },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Starts at a value no case expects, so the check for 0 proves that the count is written
        // on failure too. The case with INT_MAX / 2 + 1 must be refused before any point is read,
        // since the array holds four; twice that count would overflow an int.
        count = 99;
        EXPECT_EQ(GXPolygonClip(c.in, c.out, c.count, &count, e0, c.e1, true), c.result);
        EXPECT_EQ(count, 0);
    }
    EXPECT_EQ(GXPolygonClip(square, out, 4, nullptr, e0, e1, true), E_INVALIDARG);
    EXPECT_EQ(GXPolygonClip(wide, wideOut, -3, &count, QPointF(5, 0), QPointF(5, 10), true), E_INVALIDARG);
}

// The expected lists fix the starting point and the order as well as the shape. In the triangle
// case the slanted sides meet x = 0 and x = 10 at y = 15, below the window, so the lower points of
// the result are the window's own corners (0, 10) and (10, 10).
TEST(GXClippingTest, RectangleClip)
{
    const RectF window(0, 0, 10, 10);
    struct Case {
        const char* name;
        QVector<QPointF> in;
        RectF rect;
        QVector<QPointF> expected;
    } cases[] = {
        { "inside comes back unchanged", { { 2, 2 }, { 8, 3 }, { 5, 9 }, { 1, 6 } }, window,
            { { 2, 2 }, { 8, 3 }, { 5, 9 }, { 1, 6 } } },
        { "on the border stays", { { 0, 0 }, { 10, 0 }, { 10, 10 } }, window,
            { { 0, 0 }, { 10, 0 }, { 10, 10 } } },
        { "wholly outside", { { 20, 0 }, { 30, 0 }, { 25, 10 } }, window, {} },
        { "triangle across two sides", { { -10, 5 }, { 20, 5 }, { 5, 20 } }, window,
            { { 0, 10 }, { 0, 5 }, { 10, 5 }, { 10, 10 } } },
        { "window inside the polygon", { { -5, -5 }, { 15, -5 }, { 15, 15 }, { -5, 15 } }, window,
            { { 0, 10 }, { 0, 0 }, { 10, 0 }, { 10, 10 } } },
        { "one point", { { 3, 3 } }, window, { { 3, 3 } } },
        { "no points", {}, window, {} },
        { "zero width", { { 2, 2 }, { 8, 3 }, { 5, 9 } }, RectF(0, 0, 0, 10), {} },
        { "negative width", { { 2, 2 }, { 8, 3 }, { 5, 9 } }, RectF(10, 0, -10, 10), {} },
        { "negative width and height", { { 2, 2 }, { 8, 3 }, { 5, 9 } }, RectF(10, 10, -10, -10),
            { { 2, 2 }, { 8, 3 }, { 5, 9 } } },
    };
    for (const Family& family : families) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << family.name << ": " << c.name);
            QPolygonF out;
            // Gives the empty case a valid address, so that it tests a count of 0 and not the
            // refusal of a null array.
            const QPointF none;
            EXPECT_EQ(family.clip(c.in.isEmpty() ? &none : c.in.constData(), c.in.size(), c.rect, out), S_OK);
            EXPECT_EQ(static_cast<const QVector<QPointF>&>(out), c.expected);
        }
        QPolygonF out;
        const QVector<QPointF> triangle = { { 2, 2 }, { 8, 3 }, { 5, 9 } };
        EXPECT_EQ(family.clip(triangle.constData(), -1, window, out), E_INVALIDARG) << family.name;
        // A refused call must empty the output as well, which includes the stray point both
        // wrappers put there.
        EXPECT_TRUE(out.isEmpty()) << family.name;
        EXPECT_EQ(family.clip(nullptr, 3, window, out), E_INVALIDARG) << family.name;
        EXPECT_TRUE(out.isEmpty()) << family.name;
    }
}

TEST(GXClippingTest, IntersectionRoundsItsParameterToFloat)
{
    // t = 2/3 rounded to float overshoots the line by about 6e-7 ...
    const QPointF crossing
        = FindIntersection_Qt(QPointF(-10, 5), QPointF(20, 5), QPointF(10, 0), QPointF(10, 10));
    EXPECT_EQ(crossing.x(), -10 + double(2.0f / 3.0f) * 30);
    EXPECT_GT(crossing.x(), 10);
    EXPECT_EQ(crossing.y(), 5);

    // ... while a pass keeps the point on the edge.
    const QPointF segment[] = { { -10, 5 }, { 20, 5 } };
    QPointF out[4];
    int count = 0;
    // Two points still form a closed outline. The way back from (20, 5) to (-10, 5) is handled
    // first and gives the crossing and (-10, 5); the way out then gives the same crossing again,
    // hence three points.
    ASSERT_EQ(GXPolygonClip(segment, out, 2, &count, QPointF(10, 0), QPointF(10, 10), true), S_OK);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(out[0], QPointF(10, 5));
    EXPECT_EQ(out[1], QPointF(-10, 5));
    EXPECT_EQ(out[2], QPointF(10, 5));
}

TEST(GXClippingTest, EveryPointLiesInTheClosedRectangle)
{
    std::mt19937 random(115);
    std::uniform_real_distribution<float> coordinate(-60, 70);
    std::uniform_real_distribution<float> size(0.5f, 40);
    for (int round = 0; round < 3000; ++round) {
        // The size is at least 0.5, so the window is never empty or inverted. The fixed seed lets
        // a failing round be repeated.
        const RectF rect(coordinate(random), coordinate(random), size(random), size(random));
        QPolygonF polygon;
        const int n = 3 + round % 20;
        for (int i = 0; i < n; ++i)
            polygon << QPointF(coordinate(random), coordinate(random));
        for (const Family& family : families) {
            QPolygonF out;
            // The coordinates were drawn as floats, so the float family gets exactly the same
            // polygon as the double one.
            ASSERT_EQ(family.clip(polygon.constData(), n, rect, out), S_OK);
            for (const QPointF& p : out) {
                ASSERT_TRUE(inClosedRect(p, rect))
                    << family.name << " round " << round << ": " << p.x() << "," << p.y();
            }
        }
    }
}

// A zigzag that crosses the window again and again, each turn outside a
// corner, clips to far more points than it has; the whole clipped polygon
// must come back and fill exactly what the zigzag fills inside the window.
TEST(GXClippingTest, ZigzagComesBackWhole)
{
    // The window spans 10 to 90 both ways. Every group of four points shifts the turns by 0 to 4
    // units, so neighbouring strokes do not coincide: point 5 belongs to group 1 and turn 1, which
    // gives (52 + 1, 539 + 1) = (53, 540).
    const RectF window(10, 10, 80, 80);
    const QPointF turns[] = { { -4, -101 }, { 52, 539 }, { 1, -13 }, { 427, 492 } };
    QPolygonF zigzag;
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        const double shift = (i / 4) % 5;
        const QPointF& turn = turns[i % 4];
        zigzag << (i % 2 == 0 ? turn + QPointF(-shift, shift) : turn + QPointF(shift, shift));
    }

    for (const Family& family : families) {
        QPolygonF clipped;
        ASSERT_EQ(family.clip(zigzag.constData(), n, window, clipped), S_OK);
        // More than 8000 points come from 4000, so a result buffer of twice the input, enough for
        // one pass, would be too small for the whole clip.
        EXPECT_GT(clipped.size(), 2 * n) << family.name;
        for (const QPointF& p : clipped)
            ASSERT_TRUE(inClosedRect(p, window)) << family.name << ": " << p.x() << "," << p.y();

        // Odd-even filling depends on the number of crossings and winding on their direction too,
        // so a lost or reversed stroke can show under one rule alone.
        for (Qt::FillRule rule : { Qt::OddEvenFill, Qt::WindingFill }) {
            QImage expected(100, 100, QImage::Format_ARGB32);
            expected.fill(Qt::transparent);
            QImage actual = expected;
            {
                QPainter painter(&expected);
                // No outline may be drawn: the clipped polygon has sides along the window border
                // that the zigzag lacks, and a pen would paint them in one image only.
                painter.setPen(Qt::NoPen);
                painter.setBrush(Qt::black);
                painter.setClipRect(QRectF(10, 10, 80, 80));
                painter.drawPolygon(zigzag, rule);
            }
            {
                QPainter painter(&actual);
                painter.setPen(Qt::NoPen);
                painter.setBrush(Qt::black);
                painter.drawPolygon(clipped, rule);
            }
            int differing = 0;
            for (int y = 0; y < 100; ++y) {
                for (int x = 0; x < 100; ++x)
                    differing += expected.pixel(x, y) != actual.pixel(x, y);
            }
            EXPECT_EQ(differing, 0) << family.name << " fill rule " << rule;
        }
    }
}
