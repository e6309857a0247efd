/*
 * Checks the rectangle functions on tagRECT, MulDiv, and the arithmetic of CPoint, CSize and
 * CRect. Besides plain results, the cases pin the edges that callers depend on: rounding, right
 * and bottom edges that lie outside the rectangle, empty rectangles, null arguments, and what the
 * output holds after a FALSE result. Expected rectangles are given as left, top, right, bottom.
 */
#include "WinGeometry.h"

#include "CPoint.h"
#include "CRect.h"
#include "CSize.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

void expectRect(const tagRECT& rect, int l, int t, int r, int b)
{
    EXPECT_EQ(rect.left, l);
    EXPECT_EQ(rect.top, t);
    EXPECT_EQ(rect.right, r);
    EXPECT_EQ(rect.bottom, b);
}

TEST(WinGeometryTest, MulDivRoundsHalfAwayFromZero)
{
    // 7 * 3 / 2 is 10.5 and gives 11, and the negative form gives -11. INT_MAX * 2 / 2 must give
    // INT_MAX, so the product needs more than 32 bits. A zero divisor or a quotient too large for
    // an int gives -1, and so does a quotient of INT_MIN.
    struct Case {
        int a, b, c, expected;
    } cases[] = {
        { 7, 3, 2, 11 },
        { -7, 3, 2, -11 },
        { 7, -3, 2, -11 },
        { -7, -3, 2, 11 },
        { 7, 3, -2, -11 },
        { -7, 3, -2, 11 },
        { 7, -3, -2, 11 },
        { -7, -3, -2, -11 },
        { 10, 1, 3, 3 },
        { 11, 1, 3, 4 },
        { -11, 1, 3, -4 },
        { 0, -5, 3, 0 },
        { 5, 1, 0, -1 },
        { 1, INT_MIN, 1, -1 },
        { INT_MAX, 2, 2, INT_MAX },
        { INT_MAX, 2, 1, -1 },
        { -INT_MAX, 1, 1, -INT_MAX },
        { 65536, 65536, 65536, 65536 },
        { INT_MIN, 1, -2, 1073741824 },
        { 3, 1, INT_MIN, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "MulDiv(" << c.a << ", " << c.b << ", " << c.c << ")");
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected);
    }
}

TEST(WinGeometryTest, RectFunctions)
{
    tagRECT a = { 0, 0, 10, 10 };
    // Touches a along x = 10 but shares no area with it, so the intersection is empty and the
    // output is zeroed.
    tagRECT b = { 10, 0, 20, 10 };
    tagRECT out = { 1, 2, 3, 4 };
    EXPECT_FALSE(IntersectRect(&out, &a, &b));
    expectRect(out, 0, 0, 0, 0);
    tagRECT c = { 5, 5, 15, 15 };
    EXPECT_TRUE(IntersectRect(&out, &a, &c));
    expectRect(out, 5, 5, 10, 10);
    // Known values again, to show that a null source leaves the output alone instead of zeroing
    // it.
    out = { 1, 2, 3, 4 };
    EXPECT_FALSE(IntersectRect(&out, nullptr, &c));
    expectRect(out, 1, 2, 3, 4);

    EXPECT_TRUE(PtInRect(&a, { 0, 0 }));
    EXPECT_FALSE(PtInRect(&a, { 10, 5 }));
    EXPECT_FALSE(PtInRect(nullptr, { 0, 0 }));
    EXPECT_TRUE(IsRectEmpty(nullptr));

    tagRECT zero = { 0, 0, 0, 0 };
    tagRECT small = { 5, 5, 6, 6 };
    // An empty rectangle adds nothing to a union; if its corner at 0, 0 counted, the result would
    // be 0, 0, 6, 6.
    EXPECT_TRUE(UnionRect(&out, &zero, &small));
    expectRect(out, 5, 5, 6, 6);
    EXPECT_TRUE(UnionRect(&out, &small, &zero));
    expectRect(out, 5, 5, 6, 6);
    EXPECT_FALSE(UnionRect(&out, &zero, &zero));
    expectRect(out, 0, 0, 0, 0);
    EXPECT_TRUE(UnionRect(&out, &a, &c));
    expectRect(out, 0, 0, 15, 15);

    EXPECT_FALSE(SetRect(nullptr, 1, 2, 3, 4));
    EXPECT_FALSE(CopyRect(&out, nullptr));
    EXPECT_FALSE(EqualRect(&a, nullptr));
    EXPECT_FALSE(OffsetRect(nullptr, 1, 1));
    EXPECT_FALSE(InflateRect(nullptr, 1, 1));
}

TEST(WinGeometryTest, SubtractRect)
{
    const tagRECT a = { 0, 0, 10, 10 };
    // The result has to be one rectangle, so b cuts something off only when it spans a fully in
    // one direction. { -1, 0, 11, 3 } covers the whole width and takes the top three rows, leaving
    // { 0, 3, 10, 10 }. A corner or a hole leaves a whole.
    struct Case {
        tagRECT b;
        BOOL result;
        tagRECT expected;
    } cases[] = {
        { { 0, 0, 5, 10 }, TRUE, { 5, 0, 10, 10 } },
        { { 5, -5, 20, 20 }, TRUE, { 0, 0, 5, 10 } },
        { { -1, 0, 11, 3 }, TRUE, { 0, 3, 10, 10 } },
        { { 0, 7, 10, 10 }, TRUE, { 0, 0, 10, 7 } },
        { { 2, 2, 4, 4 }, TRUE, { 0, 0, 10, 10 } },
        { { 5, 5, 20, 20 }, TRUE, { 0, 0, 10, 10 } },
        { { 20, 20, 30, 30 }, TRUE, { 0, 0, 10, 10 } },
        { { -1, -1, 11, 11 }, FALSE, { 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.b.left << "," << c.b.top << "," << c.b.right << "," << c.b.bottom);
        tagRECT out;
        EXPECT_EQ(SubtractRect(&out, &a, &c.b), c.result);
        expectRect(out, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom);
    }
}

TEST(WinGeometryTest, Classes)
{
    // The low word is x and the high word is y, both read as signed 16-bit values: 0x0001 is 1 and
    // 0xFFFF is -1.
    const CPoint fromValue(DWORD(0xFFFF0001u));
    EXPECT_EQ(fromValue, CPoint(1, -1));
    const CSize sizeFromValue(DWORD(0x8000FFFFu));
    EXPECT_EQ(sizeFromValue, CSize(-1, -32768));

    // The middle of -3 and 0 is -1.5, which is cut towards zero.
    EXPECT_EQ(CRect(-3, -3, 0, 0).CenterPoint(), CPoint(-1, -1));
    CRect r(10, 10, 0, 0);
    r.NormalizeRect();
    EXPECT_EQ(r, CRect(0, 0, 10, 10));
    EXPECT_EQ(r.Width(), 10);
    EXPECT_EQ(r.SizeF(), CSize(10, 10));

    r.TopLeft() = CPoint(2, 3);
    EXPECT_EQ(r, CRect(2, 3, 10, 10));
    // Moving keeps the size: 10 - 2 = 8 wide and 10 - 3 = 7 high.
    r.MoveToXY(0, 0);
    EXPECT_EQ(r, CRect(0, 0, 8, 7));

    const tagRECT margins = { 1, 2, 3, 4 };
    // Adding a rectangle moves the edges outwards by its four values: 0 - 1, 0 - 2, 8 + 3, 7 + 4.
    EXPECT_EQ(r + &margins, CRect(-1, -2, 11, 11));
    EXPECT_EQ((r + &margins) - &margins, r);
    EXPECT_EQ(r + CPoint(1, 1), CRect(1, 1, 9, 8));
    EXPECT_EQ(r - CSize(1, 1), CRect(-1, -1, 7, 6));
    EXPECT_EQ(CPoint(1, 2) + static_cast<const tagRECT*>(r), CRect(1, 2, 9, 9));
    EXPECT_EQ(CSize(1, 2) + CPoint(3, 4), CPoint(4, 6));

    CRect both(0, 0, 10, 10);
    both &= CRect(5, 5, 20, 20);
    EXPECT_EQ(both, CRect(5, 5, 10, 10));
    EXPECT_EQ(both | CRect(0, 0, 1, 1), CRect(0, 0, 10, 10));
    EXPECT_TRUE(CRect(0, 0, 0, 0).IsRectNull());
    // Halves round away from zero here too: -10.5 gives -11 and 4.5 gives 5.
    EXPECT_EQ(CRect(-7, 7, 3, 0).MulDiv(3, 2), CRect(-11, 11, 5, 0));
}

} // namespace
