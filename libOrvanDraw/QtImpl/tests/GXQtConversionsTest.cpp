/*
 * Checks the conversions between the GX drawing types and their Qt counterparts: colours, pen and
 * fill enums, points and rectangles. Enum values go in as plain integers, including ones outside
 * the mapped range, because the converters must give a defined Qt value for those too. Point
 * arrays and rectangles are tried with null pointers, non-positive counts, NaN and values too
 * large for an int. The expected rectangles rest on QRect's inclusive edges, where right is left +
 * width - 1.
 */
#include "GXQtConversions.h"

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

TEST(GXQtConversionsTest, ColorSurvivesTheRoundTrip)
{
    const uint32_t edges[] = { 0x00000000u, 0xFFFFFFFFu, 0xFF000000u, 0x00FFFFFFu, 0x80808080u, 0x7F7F7F7Fu,
        0x01010101u, 0xFEFEFEFEu, 0x12345678u };
    // Alpha, red and blue are checked one by one to catch swapped channels; green is covered by
    // the round trip.
    for (uint32_t value : edges) {
        const QColor qcolor = ConvertColorToQColor(Color(value));
        EXPECT_EQ(qcolor.alpha(), int(value >> 24)) << std::hex << value;
        EXPECT_EQ(qcolor.red(), int(value >> 16 & 0xFF)) << std::hex << value;
        EXPECT_EQ(qcolor.blue(), int(value & 0xFF)) << std::hex << value;
        EXPECT_EQ(ConvertQColorToColor(qcolor).GetValue(), value) << std::hex << value;
    }
    // The fixed seed gives the same million values on every run, and ASSERT stops at the first
    // mismatch instead of reporting a flood.
    std::mt19937 random(22);
    for (int i = 0; i < 1000000; ++i) {
        const uint32_t value = random();
        ASSERT_EQ(ConvertQColorToColor(ConvertColorToQColor(Color(value))).GetValue(), value)
            << std::hex << value;
    }
}

TEST(GXQtConversionsTest, AlphaFractionBecomesAByte)
{
    QColor color(255, 0, 0);
    color.setAlphaF(0.35f);
    // 0.35 of 255 is 89.25, which becomes 89, or 0x59.
    EXPECT_EQ(ConvertQColorToColor(color).GetValue(), 0x59FF0000u);
}

TEST(GXQtConversionsTest, LineCaps)
{
    // Only 1 and 2 have a cap of their own; the other values tried, negative ones included, fall
    // back to a flat cap.
    struct Case {
        int cap;
        Qt::PenCapStyle expected;
    } cases[] = {
        { 0, Qt::FlatCap },
        { 1, Qt::SquareCap },
        { 2, Qt::RoundCap },
        { 3, Qt::FlatCap },
        { 16, Qt::FlatCap },
        { 17, Qt::FlatCap },
        { 18, Qt::FlatCap },
        { 19, Qt::FlatCap },
        { 20, Qt::FlatCap },
        { 255, Qt::FlatCap },
        { -1, Qt::FlatCap },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConverteGXLineCaptoQtPenCapStyle(eGXLineCap(c.cap)), c.expected) << c.cap;
}

TEST(GXQtConversionsTest, DashStyles)
{
    // The fallback differs by value: 5 draws a solid line, whereas values outside 0 to 5 draw no
    // line at all.
    struct Case {
        int style;
        Qt::PenStyle expected;
    } cases[] = {
        { 0, Qt::SolidLine },
        { 1, Qt::DashLine },
        { 2, Qt::DotLine },
        { 3, Qt::DashDotLine },
        { 4, Qt::DashDotDotLine },
        { 5, Qt::SolidLine },
        { 6, Qt::NoPen },
        { 100, Qt::NoPen },
        { -1, Qt::NoPen },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConverteGXDashStyletoQtPenStyle(eGXDashStyle(c.style)), c.expected) << c.style;
}

TEST(GXQtConversionsTest, LineJoinsAndFillModes)
{
    // Unmapped joins become miter joins, and below, a fill mode other than 1 becomes odd-even.
    struct JoinCase {
        int join;
        Qt::PenJoinStyle expected;
    } joins[] = {
        { 0, Qt::MiterJoin },
        { 1, Qt::BevelJoin },
        { 2, Qt::RoundJoin },
        { 3, Qt::MiterJoin },
        { -5, Qt::MiterJoin },
    };
    for (const JoinCase& c : joins)
        EXPECT_EQ(ConverteGXLineJointoQtPenJoinStyle(eGXLineJoin(c.join)), c.expected) << c.join;

    struct FillCase {
        int mode;
        Qt::FillRule expected;
    } fills[] = {
        { 0, Qt::OddEvenFill },
        { 1, Qt::WindingFill },
        { 2, Qt::OddEvenFill },
        { -1, Qt::OddEvenFill },
    };
    for (const FillCase& c : fills)
        EXPECT_EQ(ConverteGXFillModetoQtFillRule(eGXFillMode(c.mode)), c.expected) << c.mode;
}

TEST(GXQtConversionsTest, PointsAreCopiedForThePositiveCountOnly)
{
    const PointF points[] = { { 1.5f, -2.25f }, { 1e30f, 0.1f } };
    QPointF wide[3] = { { 7, 7 }, { 7, 7 }, { 7, 7 } };
    ConvertPointFtoQPointF(points, 2, wide);
    EXPECT_EQ(wide[0], QPointF(1.5, -2.25));
    // Widening is exact, so the expected value is the float 0.1f as a double, not the double 0.1.
    // Narrowing it again must return the very same float.
    EXPECT_EQ(wide[1], QPointF(double(1e30f), double(0.1f)));
    EXPECT_EQ(wide[2], QPointF(7, 7));

    PointF narrow[2];
    ConvertQPointFtoPointF(wide, 2, narrow);
    EXPECT_EQ(narrow[0], points[0]);
    EXPECT_EQ(narrow[1], points[1]);

    QPointF untouched(7, 7);
    // None of these counts may write anything; INT_MIN would go wrong in code that negates the
    // count or converts it to unsigned.
    for (int count : { 0, -1, INT_MIN })
        ConvertPointFtoQPointF(points, count, &untouched);
    ConvertPointFtoQPointF(nullptr, 2, &untouched);
    EXPECT_EQ(untouched, QPointF(7, 7));
    // There is no result to compare: the call only has to return without writing through the null
    // pointer.
    ConvertQPointFtoPointF(wide, 2, nullptr);
}

TEST(GXQtConversionsTest, Rectangles)
{
    const QRectF wide = ConvertRectFtoQRectF(RectF(1.5f, 2, -3, 4));
    EXPECT_EQ(wide, QRectF(1.5, 2, -3, 4));
    // The negative width is kept, not normalised: right is 1.5 - 3 = -1.5.
    EXPECT_LT(wide.right(), wide.left());

    struct Case {
        RectF rect;
        int left, top, right, bottom;
    } cases[] = {
        { { 1.9f, 2.9f, 10.9f, 5.5f }, 1, 2, 10, 6 },
        // Toward zero, not down.
        { { -1.9f, -2.5f, 3.7f, 0.9f }, -1, -2, 1, -3 },
        // Values and edges beyond the int range are held to it.
        { { NAN, 0, 1e20f, -1e20f }, 0, 0, INT_MAX - 1, INT_MIN },
        { { 2e9f, -2e9f, 2e9f, -2e9f }, 2000000000, -2000000000, INT_MAX, INT_MIN },
    };
    for (const Case& c : cases) {
        // Position and size are truncated separately and the edges follow. In the first case, left
        // 1 and width 10 give right 10, top 2 and height 5 give bottom 6. In the second, height
        // 0.9 becomes 0, so bottom is -2 + 0 - 1 = -3.
        const QRect rect = ConvertRectFtoQRect(c.rect);
        EXPECT_EQ(rect.left(), c.left);
        EXPECT_EQ(rect.top(), c.top);
        EXPECT_EQ(rect.right(), c.right);
        EXPECT_EQ(rect.bottom(), c.bottom);
    }

    EXPECT_EQ(ConvertQRectToRectF(QRect(1, 2, 10, 5)), RectF(1, 2, 10, 5));
    EXPECT_EQ(ConvertQRectToRectF(QRect()), RectF(0, 0, 0, 0));
    // The width is INT_MAX - INT_MIN + 1 = 2^32, which no int holds, so it has to be computed in a
    // wider type.
    EXPECT_EQ(ConvertQRectToRectF(QRect(QPoint(INT_MIN, 0), QPoint(INT_MAX, 0))),
        RectF(float(INT_MIN), 0, 4294967296.0f, 1));
}
