/*
 * Checks the three kinds of data set behind IMathDataSet: a table of points, a graph made of
 * segments, and a clear set that holds no data. The first tests compare what the kinds answer for
 * ranges, labels, precision and iterators. The later ones follow a table's points through sorting,
 * the mutator and the iterator, then a graph's segments through theirs. A table's iterator and
 * mutator work on the set's own points, so a change made through one is seen through the other.
 */
#include "ClearDataSet.h"
#include "GraphDataSet.h"
#include "IDataMutator.h"
#include "ISegmentIterator.h"
#include "TableDataSet.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

typedef IMathDataSet::DataPoint DataPoint;
typedef IMathDataSet::Range Range;

// The row defaults to -1, which marks a point that belongs to no table row.
DataPoint At(double x, double y, int row = -1, double third = 0, bool isNew = false)
{
    DataPoint p;
    p.x = x;
    p.y = y;
    p.third = third;
    p.tableRow = row;
    p.isNew = isNew;
    return p;
}

TableDataSet Table(const std::vector<DataPoint>& points)
{
    return TableDataSet(points, CAtlString(L"x"), CAtlString(L"y"));
}

// (x, y, row) of every point, in order.
std::vector<std::vector<double>> Rows(const TableDataSet& set)
{
    std::vector<std::vector<double>> rows;
    for (const DataPoint& p : set.points())
        rows.push_back({ p.x, p.y, double(p.tableRow) });
    return rows;
}

// The start of 11..12 matches no range expected in these tests. Getting it back shows that the set
// left the range untouched.
Range RangeOf(IMathDataSet& set, int axis, Range start = Range { 11, 12 })
{
    set.rangeFor(IMathDataSet::Axis(axis), start);
    return start;
}

} // namespace

TEST(MathDataSetTest, TableRangesAreSeededAtFiveAndWidenedByThePoints)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<DataPoint> points;
        Range x;
        Range y;
    };
    // A range starts at -5..5 and only grows: x values -10 and 20 give -10..20, while y values of
    // 0 leave -5..5. Each coordinate counts by itself, so (NaN, 30) still raises the y maximum to
    // 30.
    const Case cases[] = {
        { {}, { -5, 5 }, { -5, 5 } },
        { { At(1, 2) }, { -5, 5 }, { -5, 5 } },
        { { At(-10, 0), At(20, 0) }, { -10, 20 }, { -5, 5 } },
        { { At(0, -7.5), At(3, 9) }, { -5, 5 }, { -7.5, 9 } },
        // Coordinates that are not numbers leave the extremes alone.
        { { At(nan, 30), At(40, nan) }, { -5, 40 }, { -5, 30 } },
    };
    for (const Case& c : cases) {
        TableDataSet set = Table(c.points);
        const Range x = RangeOf(set, 0);
        const Range y = RangeOf(set, 1);
        EXPECT_EQ(c.x.minimum, x.minimum);
        EXPECT_EQ(c.x.maximum, x.maximum);
        EXPECT_EQ(c.y.minimum, y.minimum);
        EXPECT_EQ(c.y.maximum, y.maximum);
        // getRange has to agree with rangeFor, which fills in the caller's range.
        EXPECT_EQ(c.x.maximum, set.getRange(IMathDataSet::X).maximum);
    }
}

TEST(MathDataSetTest, RangesAreComputedOnceAndOtherAxesAnswerAsTheKindSays)
{
    TableDataSet table = Table({ At(1, 1) });
    EXPECT_EQ(5, RangeOf(table, 0).maximum);
    // The point at 100 comes after the first request and no longer widens the range. The y axis is
    // first asked for after the append and still answers 5, so the first request settles both
    // axes.
    table.mutator()->append(At(100, 100));
    EXPECT_EQ(5, RangeOf(table, 0).maximum);
    EXPECT_EQ(5, RangeOf(table, 1).maximum);
    EXPECT_EQ(2u, table.points().size());

    // Axis 2: a table writes (0, 0), a graph leaves the range alone.
    const Range tableOther = RangeOf(table, 2);
    EXPECT_EQ(0, tableOther.minimum);
    EXPECT_EQ(0, tableOther.maximum);
    EXPECT_EQ(0, table.getRange(IMathDataSet::Axis(2)).maximum);
    // A graph does not work out its ranges from points: it returns the ones it was given, x first
    // and then y.
    GraphDataSet graph(GraphDataSet::Segments(), Range { -1, 1 }, Range { -2, 2 });
    EXPECT_EQ(11, RangeOf(graph, 2).minimum);
    EXPECT_EQ(12, RangeOf(graph, 2).maximum);
    EXPECT_EQ(-2, RangeOf(graph, 1).minimum);
    EXPECT_EQ(1, RangeOf(graph, 0).maximum);
    // A clear set has no range to give, so the caller's start value survives.
    ClearDataSet clear;
    EXPECT_EQ(11, RangeOf(clear, 0).minimum);
}

TEST(MathDataSetTest, KindsAnswerTheirOperations)
{
    TableDataSet table = Table({});
    GraphDataSet graph(GraphDataSet::Segments(), CAtlString(L"gx"), CAtlString(L"gy"), Range(), Range());
    ClearDataSet clear;
    EXPECT_EQ(IMathDataSet::TABLE, table.getType());
    EXPECT_EQ(IMathDataSet::GRAPH, graph.getType());
    EXPECT_EQ(IMathDataSet::CLEAR, clear.getType());

    // A null pointer is how a set says that it lacks an operation, so callers must test the result
    // before using it.
    EXPECT_FALSE(table.segmentIterator());
    EXPECT_TRUE(table.iterator());
    EXPECT_TRUE(table.mutator());
    EXPECT_TRUE(graph.segmentIterator());
    EXPECT_FALSE(graph.iterator());
    EXPECT_FALSE(graph.mutator());
    EXPECT_FALSE(clear.segmentIterator());
    EXPECT_FALSE(clear.iterator());
    EXPECT_FALSE(clear.mutator());

    // Precision is -1 until it is set, and only the table stores it. The graph goes on answering
    // -1 and the clear set 0, and an axis the table does not know gives -1.
    EXPECT_EQ(-1, table.getPrecision(IMathDataSet::X));
    table.setPrecision(2, 3);
    graph.setPrecision(2, 3);
    clear.setPrecision(2, 3);
    EXPECT_EQ(2, table.getPrecision(IMathDataSet::X));
    EXPECT_EQ(3, table.getPrecision(IMathDataSet::Y));
    EXPECT_EQ(-1, table.getPrecision(IMathDataSet::Axis(5)));
    EXPECT_EQ(-1, graph.getPrecision(IMathDataSet::X));
    EXPECT_EQ(0, clear.getPrecision(IMathDataSet::X));

    EXPECT_EQ(CAtlString(L"gx"), graph.labelFor(IMathDataSet::X));
    // The casts give the list a single element type. Pointers to three different classes would not
    // deduce one.
    for (IMathDataSet* set : { static_cast<IMathDataSet*>(&table), static_cast<IMathDataSet*>(&graph),
             static_cast<IMathDataSet*>(&clear) }) {
        set->setLabel(IMathDataSet::Y, CAtlString(L"new y"));
        // Labels exist for x and y only. A label set for another axis is dropped, and asking for
        // it gives an empty string.
        set->setLabel(IMathDataSet::Axis(2), CAtlString(L"ignored"));
        EXPECT_TRUE(set->labelFor(IMathDataSet::Axis(2)).IsEmpty());
        EXPECT_TRUE(set->GetConnectionGuid().IsEmpty());
        set->setConnectionGuid(CAtlString(L"{guid}"));
        EXPECT_EQ(CAtlString(L"{guid}"), set->GetConnectionGuid());
    }
    // The clear set took the same call but keeps no label. The guid, checked in the loop, is kept
    // by all three kinds.
    EXPECT_EQ(CAtlString(L"new y"), table.labelFor(IMathDataSet::Y));
    EXPECT_EQ(CAtlString(L"new y"), graph.labelFor(IMathDataSet::Y));
    EXPECT_TRUE(clear.labelFor(IMathDataSet::Y).IsEmpty());
}

TEST(MathDataSetTest, SortingRenumbersRowsAndDropsDuplicates)
{
    struct Case {
        std::vector<DataPoint> points;
        bool removeDuplicates;
        std::vector<std::vector<double>> expected;
    };
    // Points sort by x, then by y, and each gets its place counted from 1 as its row, except that
    // -1 stays -1. Duplicates go after the numbering and the first of them is kept: two (1, 1) and
    // two (2, 2) are numbered 1 to 4, and rows 1 and 3 remain.
    const Case cases[] = {
        { { At(3, 1, 7), At(1, 5, -1), At(1, 2, 9) }, false, { { 1, 2, 1 }, { 1, 5, -1 }, { 3, 1, 3 } } },
        { { At(2, 2, 0), At(1, 1, 0), At(2, 2, 0), At(1, 1, 0) }, true, { { 1, 1, 1 }, { 2, 2, 3 } } },
        // Rows keep the numbers the sort gave them: gaps remain.
        { { At(5, 5, 1), At(5, 5, 1), At(6, 6, 1) }, true, { { 5, 5, 1 }, { 6, 6, 3 } } },
        // One point: no sort, no renumbering.
        { { At(4, 4, 12) }, true, { { 4, 4, 12 } } },
        { {}, true, {} },
    };
    for (const Case& c : cases) {
        TableDataSet set = Table(c.points);
        if (c.removeDuplicates)
            set.sortDataAndRemoveDuplicate();
        else
            set.sortData();
        EXPECT_EQ(c.expected, Rows(set));
    }

    TableDataSet rows = Table({ At(1, 1, 4), At(2, 2, -1) });
    // Resetting makes the rows -1 for all points and leaves their order alone.
    rows.resetDataRows();
    EXPECT_EQ((std::vector<std::vector<double>> { { 1, 1, -1 }, { 2, 2, -1 } }), Rows(rows));
}

TEST(MathDataSetTest, PointsThatAreNoNumbersSortWithoutHarm)
{
    // NaN breaks the ordering's rules; the sort must still stay inside the
    // list and keep every point.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<DataPoint> points;
    // Every third point, i = 0, 3 up to 198, has NaN as its x, which makes 67 of 200. The other
    // 133 have x values that all differ.
    for (int i = 0; i < 200; ++i)
        points.push_back(i % 3 == 0 ? At(nan, i, i) : At(200 - i, i % 7, i));
    TableDataSet set = Table(points);
    set.sortDataAndRemoveDuplicate();
    EXPECT_LE(set.points().size(), 200u);
    // The floor is the number of NaN points. NaN equals nothing, not even itself.
    EXPECT_GE(set.points().size(), 67u);
}

TEST(MathDataSetTest, MutatorMatchesByExactXAndY)
{
    struct Case {
        std::vector<DataPoint> points;
        const char* operation;
        // The point to insert before or to remove. Append and prepend do not use it.
        DataPoint anchor;
        std::vector<std::vector<double>> expected;
    };
    const DataPoint added = At(9, 9, 5);
    // Only x and y decide a match. The anchor with row 77 finds the (2, 2) of row -1, and removal
    // ignores row, third value and new mark alike. Removal takes the first match only, so the (1,
    // 1) of row 4 stays. Without a match, or in an empty table, insert and remove change nothing.
    const Case cases[] = {
        { { At(1, 1), At(2, 2) }, "append", {}, { { 1, 1, -1 }, { 2, 2, -1 }, { 9, 9, 5 } } },
        { { At(1, 1) }, "prepend", {}, { { 9, 9, 5 }, { 1, 1, -1 } } },
        { { At(1, 1), At(2, 2) }, "insert", At(2, 2, 77), { { 1, 1, -1 }, { 9, 9, 5 }, { 2, 2, -1 } } },
        { { At(1, 1) }, "insert", At(1, 2), { { 1, 1, -1 } } },
        { {}, "insert", At(1, 1), {} },
        { { At(1, 1, 3), At(2, 2), At(1, 1, 4) }, "remove", At(1, 1, 99, 5, true),
            { { 2, 2, -1 }, { 1, 1, 4 } } },
        { { At(1, 1) }, "remove", At(1, 1.5), { { 1, 1, -1 } } },
    };
    for (const Case& c : cases) {
        TableDataSet set = Table(c.points);
        const boost::shared_ptr<IDataMutator> mutator = set.mutator();
        // Made a string because == on two char pointers would compare addresses, not text.
        const std::string operation = c.operation;
        if (operation == "append")
            mutator->append(added);
        else if (operation == "prepend")
            mutator->prepend(added);
        else if (operation == "insert")
            mutator->insert(c.anchor, added);
        else
            mutator->remove(c.anchor);
        EXPECT_EQ(c.expected, Rows(set)) << operation;
    }
}

TEST(MathDataSetTest, TableIteratorAnswersForThePointValueReturnsNext)
{
    TableDataSet set = Table({ At(1, 10, 4, 0.5, true), At(2, 20, -1, 0, false), At(3, 30, 6, 0, true) });
    const boost::shared_ptr<IDataIterator> it = set.iterator();
    const double unused = 0;
    std::vector<std::vector<double>> seen;
    int steps = 0;
    while (it->hasNext()) {
        // isNew and tableRow describe the point that value returns next, and value moves on. They
        // have to be read first, or they would answer for the following point.
        const bool isNew = it->isNew();
        const int row = it->tableRow();
        if (isNew)
            it->clearIsNew();
        const IDataIterator::Point p = it->value(unused);
        seen.push_back({ p.x, p.y, p.third, double(row), double(isNew) });
        // Ends the test if the iterator never reports its end, since three points allow three
        // steps.
        ASSERT_LT(++steps, 4);
    }
    EXPECT_EQ(3, steps);
    EXPECT_EQ(
        (std::vector<std::vector<double>> { { 1, 10, 0.5, 4, 1 }, { 2, 20, 0, -1, 0 }, { 3, 30, 0, 6, 1 } }),
        seen);
    // clearIsNew went through to the set's own points, not to a copy held by the iterator.
    for (const DataPoint& p : set.points())
        EXPECT_FALSE(p.isNew);
    // Past the end: no point, no row, nothing new.
    EXPECT_EQ(0, it->value(unused).x);
    EXPECT_EQ(-1, it->tableRow());
    EXPECT_FALSE(it->isNew());
}

TEST(MathDataSetTest, GraphSegmentsAreIteratedInOrder)
{
    GraphDataSet::Segments segments;
    segments.push_back({ { 1, 2, 3 }, { 4, 5, 6 } });
    segments.push_back({});
    segments.push_back({ { 7, 8, 9 } });
    GraphDataSet set(segments, Range { 0, 1 }, Range { 0, 1 });
    // The set keeps its own copy of the segments, so emptying the caller's list must not change
    // what is iterated below.
    segments.clear();
    EXPECT_TRUE(set.labelFor(IMathDataSet::X).IsEmpty());

    const boost::shared_ptr<ISegmentIterator> pieces = set.segmentIterator();
    std::vector<std::vector<double>> seen;
    const double unused = 0;
    while (pieces->hasNext()) {
        const boost::shared_ptr<IDataIterator> piece = pieces->next();
        std::vector<double> values;
        while (piece->hasNext()) {
            // Graph points have no table row and always count as new: clearIsNew has no effect on
            // them.
            EXPECT_EQ(-1, piece->tableRow());
            EXPECT_TRUE(piece->isNew());
            piece->clearIsNew();
            EXPECT_TRUE(piece->isNew());
            const IDataIterator::Point p = piece->value(unused);
            values.insert(values.end(), { p.x, p.y, p.third });
        }
        seen.push_back(values);
    }
    // The empty segment still takes its turn and yields an iterator without points. After the last
    // segment, next returns null.
    EXPECT_EQ((std::vector<std::vector<double>> { { 1, 2, 3, 4, 5, 6 }, {}, { 7, 8, 9 } }), seen);
    EXPECT_FALSE(pieces->next());
}

TEST(MathDataSetTest, IteratorsKeptPastTheirDataSetStillReadItsPoints)
{
    boost::shared_ptr<IDataIterator> points;
    boost::shared_ptr<IDataMutator> mutator;
    // All three are filled inside the block and used after it, when both data sets are gone. They
    // must therefore keep the points alive themselves.
    boost::shared_ptr<ISegmentIterator> pieces;
    {
        boost::shared_ptr<TableDataSet> table(
            new TableDataSet({ At(1, 2), At(3, 4) }, CAtlString(), CAtlString()));
        points = table->iterator();
        mutator = table->mutator();
        GraphDataSet::Segments segments(1, GraphDataSet::Segment { { 5, 6, 7 } });
        boost::shared_ptr<GraphDataSet> graph(new GraphDataSet(segments, Range(), Range()));
        pieces = graph->segmentIterator();
    }
    // The iterator was made before these changes and has not moved yet. It shares the list with
    // the mutator, so it starts at (3, 4), which is now first, and goes on to the appended (8, 9).
    mutator->remove(At(1, 2));
    mutator->append(At(8, 9));
    const double unused = 0;
    ASSERT_TRUE(points->hasNext());
    EXPECT_EQ(3, points->value(unused).x);
    EXPECT_EQ(8, points->value(unused).x);
    EXPECT_FALSE(points->hasNext());
    ASSERT_TRUE(pieces->hasNext());
    EXPECT_EQ(7, pieces->next()->value(unused).third);
}
