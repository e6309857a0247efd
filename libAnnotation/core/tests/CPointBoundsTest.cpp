/*
 * Checks a bounding box that grows point by point, by union with another box, or from a path of
 * drawing commands. Rectangles are compared as left, top, width and height, so the last two
 * numbers are extents and not corners. Whether a box is empty is tested apart from its size,
 * because a single point already makes a box with zero extent.
 */
#include "CPointBounds.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace {

// An empty list of points yields a box that was never touched after construction.
CPointBounds BoundsOf(std::initializer_list<PointF> points)
{
    CPointBounds bounds;
    for (const PointF& p : points)
        bounds.AddPoint(p);
    return bounds;
}

TEST(CPointBoundsTest, EmptyResetsEverythingToZero)
{
    CPointBounds bounds = BoundsOf({ PointF(3, 4), PointF(-7, 9) });
    bounds.Empty();
    EXPECT_TRUE(bounds.IsEmpty());
    EXPECT_EQ(RectF(0, 0, 0, 0), bounds.GetRectF());
    EXPECT_EQ(SizeF(0, 0), bounds.GetSize());
    EXPECT_EQ(0, bounds.GetWidth());
    EXPECT_EQ(0, bounds.GetHeight());

    // The next point starts afresh rather than widening the old box.
    bounds.AddPoint(PointF(10, 20));
    // Zero width and height do not mean empty: one point has been taken, and its position is kept.
    EXPECT_FALSE(bounds.IsEmpty());
    EXPECT_EQ(RectF(10, 20, 0, 0), bounds.GetRectF());
}

TEST(CPointBoundsTest, SizeAndRectFollowThePoints)
{
    // x runs from -3 to 2 and y from -1 to 4, so both extents are 5; the origin lies inside and
    // adds nothing.
    const CPointBounds bounds = BoundsOf({ PointF(2, -1), PointF(-3, 4), PointF(0, 0) });
    EXPECT_EQ(SizeF(5, 5), bounds.GetSize());
    EXPECT_EQ(RectF(-3, -1, 5, 5), bounds.GetRectF());
}

TEST(CPointBoundsTest, UnionTable)
{
    struct Case {
        const char* name;
        std::vector<PointF> into;
        std::vector<PointF> other;
        bool empty;
        RectF expected;
    };
    // In the disjoint case x spans 0 to 6 and y spans -5 to 1, which gives the rectangle 0, -5, 6,
    // 6. The single points differ only in x, so the union is 14 wide and has no height.
    const Case cases[] = {
        { "both empty", {}, {}, true, RectF(0, 0, 0, 0) },
        { "empty argument changes nothing", { PointF(1, 2), PointF(3, 5) }, {}, false, RectF(1, 2, 2, 3) },
        { "into empty copies", {}, { PointF(-1, -2), PointF(4, 0) }, false, RectF(-1, -2, 5, 2) },
        { "disjoint boxes", { PointF(0, 0), PointF(1, 1) }, { PointF(5, -5), PointF(6, -4) }, false,
            RectF(0, -5, 6, 6) },
        { "inner box adds nothing", { PointF(0, 0), PointF(10, 10) }, { PointF(2, 2), PointF(3, 3) }, false,
            RectF(0, 0, 10, 10) },
        { "single points", { PointF(7, 7) }, { PointF(-7, 7) }, false, RectF(-7, 7, 14, 0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPointBounds into;
        for (const PointF& p : c.into)
            into.AddPoint(p);
        CPointBounds other;
        for (const PointF& p : c.other)
            other.AddPoint(p);
        // Union changes the box it is called on; an empty box on either side must not pull the
        // origin into the result.
        into.Union(other);
        EXPECT_EQ(c.empty, into.IsEmpty());
        EXPECT_EQ(c.expected, into.GetRectF());
    }
}

// A command of the smallest kind the path operations accept.
struct Command {
    char letter;
    PointF point;
    HRESULT failure;
    char GetCommand() const { return letter; }
    HRESULT GetPoint(PointF& out) const
    {
        // On failure the output is left untouched, so a caller must look at the result before
        // using the point.
        if (FAILED(failure))
            return failure;
        out = point;
        return S_OK;
    }
};

TEST(CPointBoundsTest, PathTakesMovesAndLinesAndSkipsCloses)
{
    CAtlArray<Command> path;
    // The points taken span -1 to 4 in x and -2 to 3 in y. Asking the close for its point would
    // turn the result into E_FAIL.
    path.Add({ 'M', PointF(1, 1), S_OK });
    path.Add({ 'L', PointF(4, -2), S_OK });
    path.Add({ 'Z', PointF(100, 100), E_FAIL }); // never asked for its point
    path.Add({ 'M', PointF(-1, 3), S_OK });
    CPointBounds bounds;
    EXPECT_EQ(S_OK, bounds.AddGraphicsPath(path));
    EXPECT_EQ(RectF(-1, -2, 5, 5), bounds.GetRectF());
}

TEST(CPointBoundsTest, OnlyClosesAddNothing)
{
    CAtlArray<Command> path;
    // These points could be read successfully, so a box that stays empty shows that closes are
    // skipped for their letter.
    path.Add({ 'Z', PointF(), S_OK });
    path.Add({ 'Z', PointF(), S_OK });
    CPointBounds bounds;
    EXPECT_EQ(S_OK, bounds.AddGraphicsPath(path));
    EXPECT_TRUE(bounds.IsEmpty());
}

TEST(CPointBoundsTest, PathStopsAtTheFirstFailure)
{
    CAtlArray<Command> path;
    path.Add({ 'M', PointF(1, 1), S_OK });
    path.Add({ 'L', PointF(), E_NOTIMPL });
    path.Add({ 'L', PointF(50, 50), S_OK });
    CPointBounds bounds;
    // The failing command's own code is passed on. The point before it stays in the box, and the
    // one after it is never reached.
    EXPECT_EQ(E_NOTIMPL, bounds.AddGraphicsPath(path));
    EXPECT_EQ(RectF(1, 1, 0, 0), bounds.GetRectF());
}

} // namespace
