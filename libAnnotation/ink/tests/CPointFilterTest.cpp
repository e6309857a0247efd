/*
 * Checks the single filters: how they link to neighbours, collect or pass on points, keep
 * parameters, and shape a stroke. A filter without a next one collects its output in its own
 * buffer; with a next one it sends each point on with its type. Recorded is used for the second
 * situation, and its recorder gives the points and types that arrived. The moving average replaces
 * each move by three points, while the collinear filter leaves out points that add no visible
 * turn. A filter must be owned by a shared pointer before it is linked, and a disabled one passes
 * its input on unchanged.
 */
#include "CCollinearFilter.h"
#include "CMovingExpAverageFilter.h"
#include "RecordingFilter.h"

#include <boost/make_shared.hpp>
#include <boost/smart_ptr/bad_weak_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <gtest/gtest.h>
#include <vector>

namespace {

typedef boost::shared_ptr<IPointFilter> FilterPtr;

std::vector<PointF> Points(std::initializer_list<PointF> points)
{
    return std::vector<PointF>(points);
}

// Compares with a tolerance, as the averaged points are rounded floats. The size check comes first
// so the loop cannot index past the shorter list; on failure it leaves this helper, not the test
// that called it.
void ExpectNear(const std::vector<PointF>& expected, const std::vector<PointF>& actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(expected[i].X, actual[i].X, 1e-5) << "point " << i;
        EXPECT_NEAR(expected[i].Y, actual[i].Y, 1e-5) << "point " << i;
    }
}

// Links

TEST(IPointFilterTest, LinkingSetsBothDirections)
{
    const FilterPtr a = boost::make_shared<IPointFilter>();
    const FilterPtr b = boost::make_shared<IPointFilter>();
    // One call sets both sides: a's next link and b's previous link. The second half of the test
    // does the same through SetPreviousFilter.
    a->SetNextFilter(b);
    EXPECT_EQ(b, a->GetNextFilter());
    EXPECT_EQ(a, b->GetPreviousFilter());

    const FilterPtr c = boost::make_shared<IPointFilter>();
    c->SetPreviousFilter(b);
    EXPECT_EQ(c, b->GetNextFilter());
    EXPECT_EQ(b, c->GetPreviousFilter());

    // Dropping a link drops only that side.
    a->SetNextFilter(FilterPtr());
    EXPECT_FALSE(a->GetNextFilter());
    EXPECT_EQ(a, b->GetPreviousFilter());
    // b and c still hold each other by shared pointers. Without these calls neither count would
    // reach zero and both filters would leak.
    b->SetPreviousFilter(FilterPtr());
    b->SetNextFilter(FilterPtr());
    c->SetPreviousFilter(FilterPtr());
}

TEST(IPointFilterTest, ReplacingALinkReleasesTheOldNeighbour)
{
    const FilterPtr a = boost::make_shared<IPointFilter>();
    boost::weak_ptr<IPointFilter> old;
    {
        const FilterPtr b = boost::make_shared<IPointFilter>();
        old = b;
        a->SetNextFilter(b);
    }
    // The local pointer is gone, so a's next link alone keeps b alive.
    EXPECT_FALSE(old.expired());
    // b still links back to a; replacing a's link drops a's hold on b, and
    // with it the last hold: b goes and with it its link back.
    const FilterPtr c = boost::make_shared<IPointFilter>();
    a->SetNextFilter(c);
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(2, a.use_count()); // ours and c's link back; b's went with b
    // Breaks the ring of shared pointers between a and c, so that both are freed at the end of the
    // test.
    a->SetNextFilter(FilterPtr());
    c->SetPreviousFilter(FilterPtr());
}

TEST(IPointFilterTest, AFilterNotOwnedBySharedPointerCannotBeLinked)
{
    // Lives on the stack. Linking must give the neighbour a shared pointer back to this filter,
    // and none can be had for an object that no shared pointer owns.
    IPointFilter loose;
    const FilterPtr next = boost::make_shared<IPointFilter>();
    EXPECT_THROW(loose.SetNextFilter(next), boost::bad_weak_ptr);
}

// Output

TEST(IPointFilterTest, TheLastFilterCollectsEveryTypeAndStartClears)
{
    const FilterPtr f = boost::make_shared<IPointFilter>();
    // Collected before the stroke starts. It is absent from the expected list, which shows that
    // StartFilter empties the buffer first.
    f->MoveFilter(5, 5);
    f->StartFilter(1, 2);
    f->MoveFilter(3, 4);
    f->EndFilter(5, 6);
    f->OutputPoint(7, 8, IPointFilter::PointFilterOutputType(3)); // not a type: nothing
    ExpectNear(Points({ PointF(1, 2), PointF(3, 4), PointF(5, 6) }), f->GetOutputBuffer());
    f->ClearOutputBuffer();
    EXPECT_TRUE(f->GetOutputBuffer().empty());
}

TEST(IPointFilterTest, AFilterWithANextOnePassesPointsOnByType)
{
    Recorded<IPointFilter> r;
    r.filter->StartFilter(1, 2);
    r.filter->MoveFilter(3, 4);
    r.filter->EndFilter(5, 6);
    // The extra parentheses are needed because the preprocessor would split the braced list at its
    // commas into several macro arguments.
    EXPECT_EQ((std::vector<Emitted> { Start(1, 2), Move(3, 4), End(5, 6) }), r.recorder->received);
    EXPECT_TRUE(r.filter->GetOutputBuffer().empty());
}

TEST(IPointFilterTest, ParametersByName)
{
    // A filter on the stack will do here, since it is never linked.
    IPointFilter f;
    // An unknown name gives null, so a caller must test the pointer before using it.
    EXPECT_EQ(nullptr, f.GetFilterParameter("width"));
    f.SetFilterParameter("width", CPointFilterParameter(4, 0, 10));
    ASSERT_NE(nullptr, f.GetFilterParameter("width"));
    EXPECT_EQ(4, f.GetFilterParameter("width")->GetIntValue());
    // Assignment through the parameter's operator=, into the same entry.
    f.SetFilterParameter("width", CPointFilterParameter(2.5f, 0.0f, 3.0f));
    // The entry now holds the float 2.5, which reads as the int 3. The old int extents [0, 10]
    // went with the assignment, and the map still has one entry.
    EXPECT_EQ(3, f.GetFilterParameter("width")->GetIntValue());
    EXPECT_EQ(1u, f.GetFilterParameterMap().size());
}

// Moving average

TEST(CMovingExpAverageFilterTest, AMoveEmitsThreeWeightedPoints)
{
    Recorded<CMovingExpAverageFilter> r;
    r.filter->StartFilter(0, 0);
    r.filter->MoveFilter(9, 0);
    // One point for the start and three for the move.
    ASSERT_EQ(4u, r.recorder->received.size());
    EXPECT_EQ(Start(0, 0), r.recorder->received[0]);
    EXPECT_EQ(Move(0, 0), r.recorder->received[1]);
    EXPECT_EQ(Move(1, 0), r.recorder->received[2]);
    // The third point is checked piece by piece because 8/3 has no exact float, so X needs a
    // comparison that allows for rounding.
    EXPECT_EQ(IPointFilter::POINT_FILTER_OUTPUT_MOVE, r.recorder->received[3].type);
    EXPECT_FLOAT_EQ(8.0f / 3, r.recorder->received[3].point.X);
    EXPECT_EQ(0, r.recorder->received[3].point.Y);
}

TEST(CMovingExpAverageFilterTest, AsTheLastFilterTheEndReplacesTheThirdPoint)
{
    const boost::shared_ptr<CMovingExpAverageFilter> f = boost::make_shared<CMovingExpAverageFilter>();
    f->StartFilter(0, 0);
    ExpectNear(Points({ PointF(0, 0) }), f->GetOutputBuffer());
    f->MoveFilter(9, 0);
    // Three points, not four: the start point taken above is no longer in the buffer. This
    // filter's buffer holds the output of the latest call, so a caller must take the points after
    // each call.
    ExpectNear(Points({ PointF(0, 0), PointF(1, 0), PointF(8.0f / 3, 0) }), f->GetOutputBuffer());
    // s = 8/3, r = 9: q1 = (9 + 16/3) / 3, q2 = (32/3 + 36 + 9) / 9, q3
    // replaced by the pen's last position.
    f->EndFilter(9, 0);
    ExpectNear(Points({ PointF(43.0f / 9, 0), PointF(167.0f / 27, 0), PointF(9, 0) }), f->GetOutputBuffer());
}

TEST(CMovingExpAverageFilterTest, WithANextFilterTheRawEndFollowsTheThreePoints)
{
    Recorded<CMovingExpAverageFilter> r;
    r.filter->StartFilter(0, 0);
    r.filter->EndFilter(9, 9);
    // The start, three averaged points as for a move to (9, 9), then the pen's last position. With
    // a next filter the end is added rather than put in place of the third point.
    ASSERT_EQ(5u, r.recorder->received.size());
    EXPECT_EQ(Move(0, 0), r.recorder->received[1]);
    EXPECT_EQ(Move(1, 1), r.recorder->received[2]);
    EXPECT_EQ(End(9, 9), r.recorder->received[4]);
}

TEST(CMovingExpAverageFilterTest, StartResetsTheAverage)
{
    Recorded<CMovingExpAverageFilter> r;
    // Leaves an average far from the origin. If it carried over, the second stroke would begin
    // near these points and not with the (0, 0) and (1, 0) expected below.
    r.filter->StartFilter(100, 100);
    r.filter->MoveFilter(200, 100);
    // Drops the first stroke's output, so that the indexes below count from the second start.
    r.recorder->received.clear();
    r.filter->StartFilter(0, 0);
    r.filter->MoveFilter(9, 0);
    EXPECT_EQ(Move(0, 0), r.recorder->received[1]);
    EXPECT_EQ(Move(1, 0), r.recorder->received[2]);
}

// Collinear

struct CollinearCase {
    const char* name;
    std::vector<PointF> stroke; // start, moves, end
    // Each point here is also one of the stroke's own: the filter chooses among its input points
    // and computes no new positions.
    std::vector<Emitted> expected;
};

// Feeds the first point as the start, the last as the end and those between as moves. The stroke
// must not be empty, since front and back are read without a check.
std::vector<Emitted> RunCollinear(const std::vector<PointF>& stroke)
{
    Recorded<CCollinearFilter> r;
    r.filter->StartFilter(stroke.front().X, stroke.front().Y);
    // Written as i + 1 < size so that no unsigned subtraction can wrap. A stroke of two points
    // gives no moves.
    for (size_t i = 1; i + 1 < stroke.size(); ++i)
        r.filter->MoveFilter(stroke[i].X, stroke[i].Y);
    r.filter->EndFilter(stroke.back().X, stroke.back().Y);
    return r.recorder->received;
}

TEST(CCollinearFilterTest, Table)
{
    // The points (0, 0) to (12, 0), one unit apart. At x = 6 the segment from 0 would exceed 5
    // units, so the point before it, 5, is kept. From there x = 11 is too far in turn, so 10 is
    // kept, and the end follows at 12.
    std::vector<PointF> longLine;
    for (int x = 0; x <= 12; ++x)
        longLine.push_back(PointF(float(x), 0));
    // A turn is judged by the cosine between the directions back and ahead at a point: -1 is
    // straight on and 0 is a right angle. With the default threshold of -0.975, the slight bend at
    // -0.995 counts as straight and the right angle does not.
    const CollinearCase cases[] = {
        { "a straight run keeps its ends", { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 } },
            { Start(0, 0), End(4, 0) } },
        { "a right angle survives", { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 } },
            { Start(0, 0), Move(1, 0), End(1, 3) } },
        { "a long line is cut past 5 units", longLine, { Start(0, 0), Move(5, 0), Move(10, 0), End(12, 0) } },
        { "a long line on y too", { { 0, 0 }, { 0, 3 }, { 0, 6 }, { 0, 7 } },
            { Start(0, 0), Move(0, 3), End(0, 7) } },
        { "start then end", { { 0, 0 }, { 7, 7 } }, { Start(0, 0), End(7, 7) } },
        // A slight turn (cos about -0.995) is dropped inside the box.
        { "a slight bend is dropped", { { 0, 0 }, { 1, 0 }, { 2, 0.1f }, { 3, 0.2f } },
            { Start(0, 0), End(3, 0.2f) } },
        // A first move onto the anchor gives no direction; the next point
        // sets it, so the right angle after it still counts.
        { "a repeated start point", { { 0, 0 }, { 0, 0 }, { 1, 0 }, { 1, 1 }, { 1, 2 } },
            { Start(0, 0), Move(1, 0), End(1, 2) } },
    };
    for (const CollinearCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, RunCollinear(c.stroke));
    }
}

TEST(CCollinearFilterTest, DefinesItsTwoParameters)
{
    EXPECT_EQ("Maximum cos(theta) Value", CCollinearFilter::COLLINEAR_FILTER_PARAM_COSTHETA_THRESHOLD);
    EXPECT_EQ("Maximum Segment Length", CCollinearFilter::COLLINEAR_FILTER_PARAM_SEGMENT_LENGTH_THRESHOLD);
    CCollinearFilter f;
    const CPointFilterParameter* cosine
        = f.GetFilterParameter(CCollinearFilter::COLLINEAR_FILTER_PARAM_COSTHETA_THRESHOLD);
    const CPointFilterParameter* length
        = f.GetFilterParameter(CCollinearFilter::COLLINEAR_FILTER_PARAM_SEGMENT_LENGTH_THRESHOLD);
    // Stops the test if either name is unknown, as both pointers are followed below.
    ASSERT_TRUE(cosine && length);
    EXPECT_EQ(CPointFilterParameter(-0.975f, -1.0f, 1.0f), *cosine);
    // Checked separately, because the comparison above covers only type and value.
    EXPECT_EQ(-1.0f, cosine->GetMinFloatValue());
    EXPECT_EQ(1.0f, cosine->GetMaxFloatValue());
    EXPECT_EQ(5.0f, length->GetFloatValue());
    EXPECT_EQ(0.0f, length->GetMinFloatValue());
    EXPECT_EQ(100.0f, length->GetMaxFloatValue());
}

TEST(CCollinearFilterTest, ParametersAreReadAtEachStart)
{
    Recorded<CCollinearFilter> r;
    // Draws the same 12 unit line as a stroke of its own and returns how many points came out.
    // Clearing the recorder first keeps earlier strokes out of the count.
    const auto drawLine = [&r] {
        r.recorder->received.clear();
        r.filter->StartFilter(0, 0);
        for (int x = 1; x < 12; ++x)
            r.filter->MoveFilter(float(x), 0);
        r.filter->EndFilter(12, 0);
        return r.recorder->received.size();
    };
    // Starts the stroke before the parameter changes, so the filter has already read the old
    // threshold.
    r.filter->StartFilter(0, 0);
    r.filter->SetFilterParameter(CCollinearFilter::COLLINEAR_FILTER_PARAM_SEGMENT_LENGTH_THRESHOLD,
        CPointFilterParameter(50.0f, 0.0f, 100.0f));
    // The stroke under way keeps its threshold of 5.
    for (int x = 1; x < 12; ++x)
        r.filter->MoveFilter(float(x), 0);
    r.filter->EndFilter(12, 0);
    // The start, the cuts at 5 and 10, and the end. A threshold of 50 would have left just the two
    // ends.
    EXPECT_EQ(4u, r.recorder->received.size());
    // The next stroke uses 50.
    EXPECT_EQ(2u, drawLine());
}

TEST(CCollinearFilterTest, AsTheLastFilterItCollectsWhatItEmits)
{
    const boost::shared_ptr<CCollinearFilter> f = boost::make_shared<CCollinearFilter>();
    f->StartFilter(0, 0);
    f->MoveFilter(1, 0);
    f->MoveFilter(1, 1);
    f->EndFilter(1, 2);
    // The corner at (1, 0) stays, while (1, 1) lies straight between it and the end and is left
    // out. Unlike the moving average, this filter keeps its points in the buffer until the stroke
    // is over.
    ExpectNear(Points({ PointF(0, 0), PointF(1, 0), PointF(1, 2) }), f->GetOutputBuffer());
}

// Disabled filters

template <class Filter> std::vector<Emitted> RunDisabled()
{
    // The stroke is chosen so that either filter would change it if it were enabled: the average
    // makes three points of a move, and the collinear filter drops (1, 0), which lies straight
    // between its neighbours.
    Recorded<Filter> r;
    r.filter->SetEnabled(false);
    EXPECT_FALSE(r.filter->IsEnabled());
    r.filter->StartFilter(0, 0);
    r.filter->MoveFilter(1, 0);
    r.filter->MoveFilter(2, 0);
    r.filter->MoveFilter(9, 5);
    r.filter->EndFilter(3, 3);
    return r.recorder->received;
}

TEST(PointFilterTest, DisabledFiltersPassEveryPointThrough)
{
    // The same points with the same types and in the same order as RunDisabled feeds them.
    const std::vector<Emitted> unchanged = { Start(0, 0), Move(1, 0), Move(2, 0), Move(9, 5), End(3, 3) };
    EXPECT_EQ(unchanged, RunDisabled<CMovingExpAverageFilter>());
    EXPECT_EQ(unchanged, RunDisabled<CCollinearFilter>());
}

} // namespace
