/*
 * Runs the point filter over paths written as short strings and checks which points it drops and
 * which it keeps. Path tests turn text into commands, filter them and print the outcome back to
 * text, so each table row reads as input against expected output. Two limits decide a merge: the
 * cosine at the middle point (a straight run gives -1, a right angle 0) and a box that is a
 * fraction of the given size. Other tests feed plain points, pen points and non-finite coordinates
 * through the same filter. Output arrays start with a stale entry where replacing, not appending,
 * has to be proved.
 */
#include "CWhittlePointFilter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

CGraphicsPathCommand Command(char letter, float x = 0, float y = 0)
{
    CGraphicsPathCommand c;
    c.SetCommand(letter);
    c.SetPoint(PointF(x, y));
    return c;
}

// "M0 0 L1 0 Z" and back, for readable tables.
void Parse(const std::string& text, CAtlArray<CGraphicsPathCommand>& path)
{
    // Each turn handles one letter and the numbers up to the next one. In "M0 0 L1 0 Z" the
    // letters sit at 0, 5 and 10. The search starts one past the current letter, so the loop moves
    // on even when a close has no numbers.
    size_t at = 0;
    while (at < text.size()) {
        const char letter = text[at];
        size_t next = text.find_first_of("MLZQ", at + 1);
        if (next == std::string::npos)
            next = text.size();
        if (letter == 'Z') {
            path.Add(Command('Z'));
        } else {
            float x = 0;
            float y = 0;
            // The scan stops after two numbers, so a trailing blank and the next letter do no
            // harm. Without numbers the point stays at (0, 0).
            std::sscanf(text.c_str() + at + 1, "%f %f", &x, &y);
            CGraphicsPathCommand c;
            // A Q in the text is stored as a line to its first pair; no curve command reaches the
            // filter from here.
            c.SetCommand(letter == 'Q' ? 'L' : letter);
            c.SetPoint(PointF(x, y));
            path.Add(c);
        }
        at = next;
    }
}

std::string Print(const CAtlArray<CGraphicsPathCommand>& path)
{
    std::string text;
    for (size_t i = 0; i < path.GetCount(); ++i) {
        if (!text.empty())
            text += ' ';
        PointF p;
        // A command that refuses to give a point is printed as a close, so the coordinates that
        // Command sets on a Z never show up in the text.
        if (FAILED(path[i].GetPoint(p))) {
            text += 'Z';
            continue;
        }
        char buffer[64];
        // %g rounds to six significant digits and drops trailing zeros, so the float nearest to
        // 9.92 prints as 9.92 and the tables can use short numbers.
        std::snprintf(buffer, sizeof buffer, "%c%g %g", path[i].GetCommand(), double(p.X), double(p.Y));
        text += buffer;
    }
    return text;
}

struct Outcome {
    HRESULT result;
    std::string path;
};

// Returns the text of the output even when the filter fails, which lets the refused rows check
// that the stale point was cleared.
Outcome Filter(const std::string& input, SizeF size, float threshold, float fraction)
{
    CAtlArray<CGraphicsPathCommand> path;
    Parse(input, path);
    CAtlArray<CGraphicsPathCommand> result;
    result.Add(Command('M', 99, 99)); // replaced, never appended to
    CWhittlePointFilter filter;
    const HRESULT hr = filter.FilterPath(path, result, size, threshold, fraction);
    return { hr, Print(result) };
}

TEST(CWhittlePointFilterTest, FilterPathTable)
{
    struct Case {
        const char* name;
        const char* input;
        SizeF size;
        float threshold;
        float fraction;
        HRESULT result;
        const char* expected;
    };
    // With a fraction of 0.5 this gives a box of 500 units, far larger than the small shapes
    // below, so in those rows the angle alone decides.
    const SizeF big(1000, 1000);
    // The exact line merges up to (301, 301) although its size of (1, 1) gives a box of only 0.5
    // units: the box limits slight turns, not straight runs. The coinciding pair is 0.00005 apart
    // and collapses to its first point. Refused rows expect an empty path.
    const Case cases[] = {
        { "empty path", "", big, -0.4f, 0.5f, S_OK, "" },
        { "one point", "M3 4", big, -0.4f, 0.5f, S_OK, "M3 4" },
        { "two points", "M0 0 L5 5", big, -0.4f, 0.5f, S_OK, "M0 0 L5 5" },
        { "two coinciding points", "M1 1 L1.00005 1", big, -0.4f, 0.5f, S_OK, "M1 1" },
        { "exact line of any length", "M0 0 L1 1 L2 2 L300 300 L301 301", SizeF(1, 1), -0.4f, 0.5f, S_OK,
            "M0 0 L301 301" },
        { "right angle survives", "M0 0 L10 0 L10 10", big, -0.4f, 0.5f, S_OK, "M0 0 L10 0 L10 10" },
        // cos of the 10-degree turn is about -0.985: below -0.4, merged
        // while inside the box of 0.5 x 20 = 10 units.
        { "slight turn merged inside the box", "M0 0 L5 0 L9.92 0.87", SizeF(20, 20), -0.4f, 0.5f, S_OK,
            "M0 0 L9.92 0.87" },
        { "slight turn emitted once the box is left on x", "M0 0 L5 0 L9.92 0.87 L14.84 1.74", SizeF(20, 20),
            -0.4f, 0.5f, S_OK, "M0 0 L9.92 0.87 L14.84 1.74" },
        { "box left on y only", "M0 0 L0 5 L0.87 9.92 L1.74 14.84", SizeF(100, 20), -0.4f, 0.5f, S_OK,
            "M0 0 L0.87 9.92 L1.74 14.84" },
        { "two polygons", "M0 0 L10 0 L10 10 L0 10 Z M50 50 L60 50 L60 60", big, -0.4f, 0.5f, S_OK,
            "M0 0 L10 0 L10 10 L0 10 Z M50 50 L60 50 L60 60" },
        { "points between corners merged", "M0 0 L5 0 L10 0 L10 5 L10 10 Z", big, -0.4f, 0.5f, S_OK,
            "M0 0 L10 0 L10 10 Z" },
        { "repeated first point", "M0 0 L0 0 L10 0 L10 10", big, -0.4f, 0.5f, S_OK, "M0 0 L10 0 L10 10" },
        { "a line after a close starts a polygon", "M0 0 L5 0 Z L1 1 L2 2", big, -0.4f, 0.5f, S_OK,
            "M0 0 L5 0 Z L1 1 L2 2" },
        { "threshold above 1", "M0 0 L1 1", big, 1.01f, 0.5f, E_INVALIDARG, "" },
        { "threshold below -1", "M0 0 L1 1", big, -1.01f, 0.5f, E_INVALIDARG, "" },
        { "fraction above 1", "M0 0 L1 1", big, -0.4f, 1.5f, E_INVALIDARG, "" },
        { "fraction below 0", "M0 0 L1 1", big, -0.4f, -0.1f, E_INVALIDARG, "" },
        { "NaN threshold", "M0 0 L1 1", big, std::numeric_limits<float>::quiet_NaN(), 0.5f, E_INVALIDARG,
            "" },
        { "not starting with a move", "L0 0 L1 1", big, -0.4f, 0.5f, E_INVALIDARG, "" },
        { "starting with a close", "Z M0 0", big, -0.4f, 0.5f, E_INVALIDARG, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = Filter(c.input, c.size, c.threshold, c.fraction);
        EXPECT_EQ(c.result, out.result);
        // One side is a std::string, so this compares the characters, not the pointers.
        EXPECT_EQ(c.expected, out.path);
    }
}

TEST(CWhittlePointFilterTest, ASizeOfZeroStandsForThePathsBounds)
{
    // The bounds are 20 x 20, so the box is 10 x 10: with the size given as
    // (0, 0) the slight turn at (5, 0) merges as with (20, 20), and with a
    // tiny size it does not.
    const char* input = "M0 0 L5 0 L9.92 0.87 L20 20";
    EXPECT_EQ("M0 0 L9.92 0.87 L20 20", Filter(input, SizeF(0, 0), -0.4f, 0.5f).path);
    EXPECT_EQ("M0 0 L9.92 0.87 L20 20", Filter(input, SizeF(20, 20), -0.4f, 0.5f).path);
    // The box is now 0.5 x 0.5 units, and (9.92, 0.87) lies far outside it as seen from the start,
    // so the turn at (5, 0) has to be kept.
    EXPECT_EQ("M0 0 L5 0 L9.92 0.87 L20 20", Filter(input, SizeF(1, 1), -0.4f, 0.5f).path);
    // A size of zero on one axis only is taken as it is: no merge leaves a
    // box of zero height.
    EXPECT_EQ("M0 0 L5 0 L9.92 0.87 L20 20", Filter(input, SizeF(20, 0), -0.4f, 0.5f).path);
}

TEST(CWhittlePointFilterTest, FilterPointsAndPenPoints)
{
    CAtlArray<PointF> points;
    CAtlArray<tagPenPointF> pen;
    // The points (5, 0), (10, 5) and (5, 10) lie exactly on a side and must go. The last point (0,
    // 10) stays as the end of the run, since nothing closes the square. Seven points become four.
    const PointF square[] = { { 0, 0 }, { 5, 0 }, { 10, 0 }, { 10, 5 }, { 10, 10 }, { 5, 10 }, { 0, 10 } };
    for (const PointF& p : square) {
        points.Add(p);
        tagPenPointF pp;
        pp.x = p.X;
        pp.y = p.Y;
        // All the pen points are marked connected, so the pen input describes the same single run
        // as the plain points and must give the same corners.
        pp.connected = 1;
        pen.Add(pp);
    }
    CWhittlePointFilter filter;
    CAtlArray<PointF> fromPoints;
    fromPoints.Add(PointF(99, 99));
    ASSERT_EQ(S_OK, filter.FilterPoints(points, fromPoints, SizeF(0, 0), -0.4f, 0.5f));
    const PointF expected[] = { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    // Stops the test before the loop indexes past a shorter result. A count of five would mean the
    // stale (99, 99) had been kept.
    ASSERT_EQ(4u, fromPoints.GetCount());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], fromPoints[i]);

    CAtlArray<PointF> fromPen;
    ASSERT_EQ(S_OK, filter.FilterPenPoints(pen, fromPen, SizeF(0, 0), -0.4f, 0.5f));
    ASSERT_EQ(4u, fromPen.GetCount());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], fromPen[i]);

    CAtlArray<PointF> refused;
    refused.Add(PointF(1, 1));
    // A threshold of 2 is outside -1 to 1. The call must fail and still empty the output, so a
    // caller cannot take old points for a result.
    EXPECT_EQ(E_INVALIDARG, filter.FilterPoints(points, refused, SizeF(0, 0), 2, 0.5f));
    EXPECT_TRUE(refused.IsEmpty());

    CAtlArray<PointF> none;
    CAtlArray<PointF> noneOut;
    EXPECT_EQ(S_OK, filter.FilterPoints(none, noneOut, SizeF(0, 0), -0.4f, 0.5f));
    EXPECT_TRUE(noneOut.IsEmpty());
}

TEST(CWhittlePointFilterTest, NonFiniteCoordinatesDoNotBreakTheWalk)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    CAtlArray<CGraphicsPathCommand> path;
    path.Add(Command('M', 0, 0));
    path.Add(Command('L', nan, 1));
    path.Add(Command('L', inf, -inf));
    path.Add(Command('L', 3, 3));
    CAtlArray<CGraphicsPathCommand> result;
    CWhittlePointFilter filter;
    // The size of (0, 0) asks for the path's own bounds, so the NaN and the infinities reach that
    // calculation as well as the angles.
    EXPECT_EQ(S_OK, filter.FilterPath(path, result, SizeF(0, 0), -0.4f, 0.5f));
    // Which points survive is left open. The filter only has to succeed, keep at least one point
    // and return no more than the four it was given.
    EXPECT_GE(result.GetCount(), 1u);
    EXPECT_LE(result.GetCount(), path.GetCount());
}

} // namespace
