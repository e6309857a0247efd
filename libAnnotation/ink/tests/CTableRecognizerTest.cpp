/*
 * Checks how pen strokes become a table: AddLine sorts strokes into horizontal and vertical lines,
 * RemoveOutBoundaryLines and AdjustPoints tidy them, and CreateXML2 or CreateXML writes the cells
 * between them as text. The lines collect in the recognizer from call to call, so the tests use a
 * new one for each set of strokes. Most expectations compare cell positions as strings. The later
 * tests ask whether a drawn object lies on an existing grid, and whether CAnnotationManipulator
 * would accept an object as a table outline at all.
 */
#include "CTableRecognizer.h"

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CAtlStringA.h"
#include "CoAnnotationPen.h"
#include "CoAnnotationStraightLine.h"
#include "IAnnotation4List.h"
#include "InkStrokeTestSupport.h"
#include "RegisterInkAnnotations.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

typedef std::vector<PointF> TableRecognizerStroke;

// Appends without clearing, so each stroke needs an array of its own.
void TableRecognizerPoints(const TableRecognizerStroke& stroke, CAtlArray<tagPenPointF>& points)
{
    for (const PointF& p : stroke) {
        tagPenPointF pen;
        pen.x = p.X;
        pen.y = p.Y;
        pen.connected = 1;
        points.Add(pen);
    }
}

void TableRecognizerFeed(CTableRecognizer& recognizer, const std::vector<TableRecognizerStroke>& strokes)
{
    for (const TableRecognizerStroke& s : strokes) {
        CAtlArray<tagPenPointF> points;
        TableRecognizerPoints(s, points);
        recognizer.AddLine(points);
    }
}

// The cells of CreateXML2 as "x,y,w,h" in written order.
std::vector<std::string> TableRecognizerCells(CTableRecognizer& recognizer, bool prepare = true)
{
    // Stray lines are removed before the ends are adjusted, the order used throughout these tests.
    // Without prepare the lines are read as they stand, which the last test uses to see what
    // Recognize left behind.
    if (prepare) {
        recognizer.RemoveOutBoundaryLines();
        recognizer.AdjustPoints();
    }
    CAtlStringA xml;
    std::vector<std::string> cells;
    // A missing table comes back as an empty list rather than a failure, so a case can expect it
    // with {}.
    if (!recognizer.CreateXML2(xml))
        return cells;
    inktest::ParsedElements parsed(std::string(xml.GetString()));
    TiXmlElement* g = parsed.First();
    EXPECT_TRUE(g);
    // ASSERT cannot be used in a function that returns a value, hence the recorded failure and the
    // early return.
    if (!g)
        return cells;
    EXPECT_EQ("table", inktest::AttributeOf(g, "class"));
    // The attributes stay text, so their two decimals are part of what is compared.
    for (TiXmlElement* c = g->FirstChildElement(); c; c = c->NextSiblingElement())
        cells.push_back(inktest::AttributeOf(c, "x") + "," + inktest::AttributeOf(c, "y") + ","
            + inktest::AttributeOf(c, "width") + "," + inktest::AttributeOf(c, "height"));
    return cells;
}

// Three horizontal and three vertical lines 0..200 x 0..100.
const std::vector<TableRecognizerStroke> kTableGrid = {
    { { 0, 0 }, { 200, 0 } },
    { { 0, 50 }, { 200, 50 } },
    { { 0, 100 }, { 200, 100 } },
    { { 0, 0 }, { 0, 100 } },
    { { 100, 0 }, { 100, 100 } },
    { { 200, 0 }, { 200, 100 } },
};

// Row by row from the top and from left to right within a row, whatever the drawing order of the
// lines.
const std::vector<std::string> kTableGridCells = {
    "0.00,0.00,100.00,50.00",
    "100.00,0.00,100.00,50.00",
    "0.00,50.00,100.00,50.00",
    "100.00,50.00,100.00,50.00",
};

TEST(CTableRecognizerTest, FreeFunctions)
{
    EXPECT_EQ(-2, GetSmallOne(-2, 3));
    EXPECT_EQ(3, GetSmallOne(4, 3));
    EXPECT_EQ(-3, GetSmallOne(3, -3));
    struct Case {
        float value, a, b;
        bool expected;
    };
    // A value may lie less than 1 outside the range: -0.9 and 10.9 are in, -1 and 11 are out.
    // Reversed ends are not swapped, so 5 is not between 10 and 0, yet 10.5 passes because it is
    // 0.5 from the end 10.
    const Case cases[] = {
        { 5, 0, 10, true },
        { -0.9f, 0, 10, true },
        { -1, 0, 10, false },
        { 10.9f, 0, 10, true },
        { 11, 0, 10, false },
        { 5, 10, 0, false },
        { 10.5f, 10, 0, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, IsIntersected(c.value, c.a, c.b)) << c.value << " " << c.a << " " << c.b;
}

TEST(CTableRecognizerTest, StrokesToCells)
{
    struct Case {
        const char* name;
        std::vector<TableRecognizerStroke> strokes;
        std::vector<std::string> cells;
    };
    // One stroke can give several lines, as the closed rectangle stands for all four borders. A
    // slanted stroke is levelled to its middle: from y -30 to 30 it becomes a horizontal line at
    // 0, from 70 to 130 one at 100, and the steep ones from x -20 to 20 and 180 to 220 become
    // verticals at 0 and 200. That leaves one cell of 200 x 100.
    const Case cases[] = {
        { "a 2 x 2 grid", kTableGrid, kTableGridCells },
        { "drawn in another order",
            { kTableGrid[5], kTableGrid[2], kTableGrid[3], kTableGrid[0], kTableGrid[4], kTableGrid[1] },
            kTableGridCells },
        { "a rectangle and a cross",
            { { { 0, 0 }, { 200, 0 }, { 200, 100 }, { 0, 100 }, { 0, 0 } }, { { 100, 0 }, { 100, 100 } },
                { { 0, 50 }, { 200, 50 } } },
            kTableGridCells },
        { "an end 8 short is extended, an overshoot of 30 cut back",
            { { { 0, 0 }, { 200, 0 } }, { { 0, 50 }, { 192, 50 } }, { { 0, 100 }, { 230, 100 } },
                { { 0, 0 }, { 0, 100 } }, { { 100, 0 }, { 100, 100 } }, { { 200, 0 }, { 200, 100 } } },
            kTableGridCells },
        { "lines beside the grid removed",
            { kTableGrid[0], kTableGrid[1], kTableGrid[2], kTableGrid[3], kTableGrid[4], kTableGrid[5],
                { { 250, 30 }, { 400, 30 } }, { { 50, 150 }, { 50, 300 } } },
            kTableGridCells },
        { "a middle line stopping half way",
            { kTableGrid[0], kTableGrid[1], kTableGrid[2], kTableGrid[3], { { 100, 0 }, { 100, 50 } },
                kTableGrid[5] },
            { "0.00,0.00,100.00,50.00", "100.00,0.00,100.00,50.00", "0.00,50.00,200.00,50.00" } },
        { "diagonals count by their longer side",
            { { { 0, -30 }, { 200, 30 } }, { { 0, 70 }, { 200, 130 } }, { { -20, 0 }, { 20, 100 } },
                { { 180, 0 }, { 220, 100 } } },
            { "0.00,0.00,200.00,100.00" } },
        { "one point, a dot and a stroke that is not finite are ignored",
            { kTableGrid[0], kTableGrid[2], kTableGrid[3], kTableGrid[5], { { 50, 50 } },
                { { 60, 60 }, { 60, 60 } }, { { 100, 0 }, { NAN, 100 } }, { { 100, 0 }, { INFINITY, 100 } } },
            { "0.00,0.00,200.00,100.00" } },
        { "one line of a direction", { kTableGrid[0], kTableGrid[3], kTableGrid[4] }, {} },
    };
    // Where the middle vertical stops at y 50, the lower row stays a single cell 200 wide. The
    // ignored strokes would show as extra cells, since the ones that are not finite begin at x 100
    // inside the frame. A single horizontal line encloses nothing, however many verticals cross
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTableRecognizer recognizer(nullptr);
        TableRecognizerFeed(recognizer, c.strokes);
        EXPECT_EQ(c.cells, TableRecognizerCells(recognizer));
    }
}

TEST(CTableRecognizerTest, PiecesOfOneLineMerge)
{
    struct Case {
        const char* name;
        TableRecognizerStroke second;
        size_t lines;
    };
    // The first piece runs from y 0 to 50 at x 0. A merge needs an overlap, a small sideways
    // distance and a pair of ends within 10. From 45 to 100 the overlap is 5 and the ends 45 and
    // 50 are close. From 55 there is no overlap, although the gap is just 5. From -20 to 70 the
    // piece covers the first, but its ends are 20 away on both sides, so two lines remain.
    const Case cases[] = {
        { "overlapping, ends within 10", { { 5, 45 }, { 5, 100 } }, 1 },
        { "a gap, however small", { { 5, 55 }, { 5, 100 } }, 2 },
        { "too far to the side", { { 12, 45 }, { 12, 100 } }, 2 },
        { "overlapping, no end within 10", { { 3, -20 }, { 3, 70 } }, 2 },
        { "inside, an end within 10", { { 3, 5 }, { 3, 30 } }, 1 },
    };
    for (const Case& c : cases) {
        CTableRecognizer recognizer(nullptr);
        TableRecognizerFeed(recognizer, { { { 0, 0 }, { 0, 50 } }, c.second });
        ASSERT_EQ(c.lines, recognizer.GetVLines().GetCount()) << c.name;
        // A merged line keeps the x of the first piece, 0, and neither takes the 5 or 3 of the
        // second nor averages them. The lower end is checked apart from this, because it grows in
        // one merging case and not in the other.
        if (c.lines == 1) {
            EXPECT_EQ(0, recognizer.GetVLines()[0]->x) << c.name;
            EXPECT_EQ(0, recognizer.GetVLines()[0]->y1) << c.name;
        }
    }
    CTableRecognizer merged(nullptr);
    TableRecognizerFeed(merged, { { { 0, 0 }, { 0, 50 } }, { { 5, 45 }, { 5, 100 } } });
    EXPECT_EQ(100, merged.GetVLines()[0]->y2);
}

TEST(CTableRecognizerTest, BoundingBoxAndSorting)
{
    CTableRecognizer recognizer(nullptr);
    RectF box;
    // Without lines there is no box to work with, and both tidying steps report that by returning
    // false.
    EXPECT_FALSE(recognizer.GetBoundingBox(box));
    EXPECT_FALSE(recognizer.RemoveOutBoundaryLines());
    EXPECT_FALSE(recognizer.AdjustPoints());
    // Fed as right, bottom, left, top, so finding the left line and the top line at index 0 shows
    // that the lists are ordered by position and not by arrival.
    TableRecognizerFeed(recognizer, { kTableGrid[5], kTableGrid[2], kTableGrid[3], kTableGrid[0] });
    ASSERT_TRUE(recognizer.GetBoundingBox(box));
    EXPECT_EQ(RectF(0, 0, 200, 100), box);
    EXPECT_EQ(0, recognizer.GetVLines()[0]->x);
    EXPECT_EQ(0, recognizer.GetHLines()[0]->y);
    // The comparison has to accept an empty pointer and treats it as equal to anything; otherwise
    // the smaller x, here 0 against 200, comes first.
    boost::shared_ptr<CTableRecognizer::CVLine> none;
    EXPECT_EQ(0, CTableRecognizer::SortVLine(none, recognizer.GetVLines()[0]));
    EXPECT_EQ(-1, CTableRecognizer::SortVLine(recognizer.GetVLines()[0], recognizer.GetVLines()[1]));
    recognizer.Clear();
    EXPECT_EQ(0u, recognizer.GetVLines().GetCount());
    EXPECT_EQ(0u, recognizer.GetHLines().GetCount());
}

TEST(CTableRecognizerTest, GoldenTableText)
{
    CTableRecognizer recognizer(nullptr);
    TableRecognizerFeed(recognizer, { kTableGrid[0], kTableGrid[2], kTableGrid[3], kTableGrid[5] });
    recognizer.RemoveOutBoundaryLines();
    recognizer.AdjustPoints();
    CAtlStringA xml;
    ASSERT_TRUE(recognizer.CreateXML2(xml));
    // The exact text is fixed here, including the order of the attributes and the two decimals, so
    // a change in formatting fails this test even if the cells are right.
    EXPECT_EQ(std::string("<g class=\"table\"><svg class=\"cell\" st_cellshow=\"1\" x=\"0.00\" y=\"0.00\" "
                          "width=\"200.00\" height=\"100.00\"/></g>"),
        std::string(xml.GetString()))
        << xml.GetString();
    // Written from the same recognizer after CreateXML2, so the first call must leave the lines
    // usable. With a single cell both functions give identical text.
    CAtlStringA other;
    ASSERT_TRUE(recognizer.CreateXML(other));
    EXPECT_EQ(std::string(xml.GetString()), std::string(other.GetString()));
}

TEST(CTableRecognizerTest, TheOtherCellFinder)
{
    CTableRecognizer recognizer(nullptr);
    TableRecognizerFeed(recognizer, kTableGrid);
    recognizer.RemoveOutBoundaryLines();
    recognizer.AdjustPoints();
    CAtlStringA xml;
    ASSERT_TRUE(recognizer.CreateXML(xml));
    inktest::ParsedElements parsed(std::string(xml.GetString()));
    // Just the number of cells is compared for the full grid, which leaves their order in
    // CreateXML open.
    int cells = 0;
    for (TiXmlElement* c = parsed.First()->FirstChildElement(); c; c = c->NextSiblingElement())
        ++cells;
    EXPECT_EQ(4, cells);
}

TEST(CTableRecognizerTest, OutlineRows)
{
    CTableRecognizer recognizer(nullptr);
    TableRecognizerFeed(recognizer, kTableGrid);
    struct Case {
        const char* name;
        RectF box;
        bool expected;
    };
    // The boxes are given as x, y, width and height but passed on as two corners: { 99, 60, 2, 30
    // } becomes 99, 60 to 101, 90, which straddles the line at x 100. A tall box is matched
    // against the vertical lines and a wide one against the horizontal ones, and a small distance
    // from the line is allowed, as with y 50.5.
    const Case cases[] = {
        { "on the left edge", { 0, 10, 0, 30 }, true },
        { "on the middle line", { 99, 60, 2, 30 }, true },
        { "a vertical box between lines", { 50, 10, 0, 30 }, false },
        { "on the top edge", { 20, 0, 40, 0 }, true },
        { "a horizontal box near the middle", { 120, 50.5f, 40, 1 }, true },
        { "a horizontal box beside the grid", { 300, 0, 40, 0 }, false },
        { "a horizontal box between lines", { 20, 25, 40, 0 }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected,
            recognizer.IsIntersectWithOutline(
                c.box.X, c.box.Y, c.box.X + c.box.Width, c.box.Y + c.box.Height))
            << c.name;
}

CComPtr<IAnnotation4Base> TableRecognizerPen(const TableRecognizerStroke& stroke)
{
    // The result is not used. The call comes first so that anything it may set is overwritten by
    // the 0 that follows. The member is static, so the 0 also holds for tests that run later in
    // the same process.
    CAnnotationInkbased::IsAvgPointTurnedOn();
    CAnnotationInkbased::m_iAvgPoint = 0;
    CComPtr<IAnnotation4Base> pen = CoAnnotationPen::CreateInstance(nullptr);
    const IAnnotation4Base::Context none;
    pen->OnCreateButtonDown(none, stroke.front().X, stroke.front().Y, 0, 1);
    // The first point goes into the button press and the last into the release, so just the points
    // between them are moves. A stroke of two points has no move, and an empty one is not allowed
    // because of front() and back(). The redraw rectangle is received and dropped.
    for (size_t i = 1; i + 1 < stroke.size(); ++i) {
        tagRECT redraw;
        pen->OnCreateMouseMove(none, stroke[i].X, stroke[i].Y, 0, 1, &redraw);
    }
    pen->OnCreateButtonUp(none, stroke.back().X, stroke.back().Y, 1);
    return pen;
}

// Ink of the highlighter's type.
class TableRecognizerHighlighter : public CoAnnotationPen {
public:
    TableRecognizerHighlighter()
        : CoAnnotationPen(nullptr)
    {
    }
    // Nothing but the type differs from a pen, so a different answer for the same ink can come
    // only from the type.
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_HILIGHTER; }
};

TEST(CTableRecognizerTest, ObjectsOnTheOutline)
{
    RegisterInkAnnotations();
    CTableRecognizer recognizer(nullptr);
    TableRecognizerFeed(recognizer, kTableGrid);

    // This pen runs along the middle vertical line at x 100. The next one has the same length and
    // heights but stands at x 50, halfway between two lines.
    CComPtr<IAnnotation4Base> pen = TableRecognizerPen({ { 100, 10 }, { 100, 25 }, { 100, 40 } });
    EXPECT_TRUE(recognizer.CanBeRecognizeAsOutline(pen));
    CComPtr<IAnnotation4Base> inside = TableRecognizerPen({ { 50, 10 }, { 50, 25 }, { 50, 40 } });
    EXPECT_FALSE(recognizer.CanBeRecognizeAsOutline(inside));

    CComPtr<IAnnotation4Base> line = CoAnnotationStraightLine::CreateInstance(nullptr);
    CAtlArray<PointF> ends;
    ends.Add(PointF(10, 50));
    ends.Add(PointF(90, 50));
    line->InitializeAnnotationFromVectorList(ends);
    EXPECT_TRUE(recognizer.CanBeRecognizeAsOutline(line));

    // A highlighter is no outline, wherever it lies.
    CComPtr<IAnnotation4Base> marker;
    // Attach takes over the reference of the new object without adding one, so the smart pointer
    // alone releases it.
    marker.Attach(new TableRecognizerHighlighter);
    const IAnnotation4Base::Context context;
    // The same place as the accepted pen, x 100 from y 10 to 40, so position cannot be the reason
    // for the refusal.
    marker->OnCreateButtonDown(context, 100, 10, 0, 1);
    marker->OnCreateButtonUp(context, 100, 40, 1);
    EXPECT_FALSE(recognizer.CanBeRecognizeAsOutline(marker));
    CComPtr<IAnnotation4Base> none;
    EXPECT_FALSE(recognizer.CanBeRecognizeAsOutline(none));
}

TEST(CTableRecognizerTest, ToolboxOutlineRules)
{
    struct Case {
        const char* name;
        TableRecognizerStroke points;
        bool expected;
    };
    // The shorter side may be half of the longer one: 100 x 50 still passes and 100 x 60 does not.
    // A bent stroke passes if it is made of straight level and upright sides, as the rectangle is,
    // while the round stroke fails although its box is square.
    const Case cases[] = {
        { "horizontal", { { 0, 0 }, { 50, 0 }, { 100, 0 } }, true },
        { "100 x 60", { { 0, 0 }, { 50, 30 }, { 100, 60 } }, false },
        { "100 x 50", { { 0, 0 }, { 50, 25 }, { 100, 50 } }, true },
        { "one point", { { 3, 3 } }, false },
        { "a rectangle", { { 0, 0 }, { 200, 0 }, { 200, 100 }, { 0, 100 }, { 0, 0 } }, true },
        { "a circle-like stroke",
            { { 0, 50 }, { 15, 15 }, { 50, 0 }, { 85, 15 }, { 100, 50 }, { 85, 85 }, { 50, 100 }, { 15, 85 },
                { 0, 50 } },
            false },
    };
    for (const Case& c : cases) {
        CAtlArray<tagPenPointF> points;
        TableRecognizerPoints(c.points, points);
        EXPECT_EQ(c.expected, CAnnotationManipulator::CanBeTableOutLine(points)) << c.name;
    }

    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> pen = TableRecognizerPen({ { 0, 0 }, { 50, 0 }, { 100, 0 } });
    CComPtr<IAnnotation4Base> slanted = TableRecognizerPen({ { 0, 0 }, { 50, 30 }, { 100, 60 } });
    EXPECT_TRUE(CAnnotationManipulator::HasOnlyPenAnnotations(pen));
    EXPECT_TRUE(CAnnotationManipulator::CanRecognizedAsTableOutLine(pen));
    EXPECT_FALSE(CAnnotationManipulator::CanRecognizedAsTableOutLine(slanted));
    EXPECT_FALSE(CAnnotationManipulator::HasOnlyPenAnnotations(nullptr));
    EXPECT_FALSE(CAnnotationManipulator::CanRecognizedAsTableOutLine(nullptr));

    // Grouped pens: one outline stroke is enough.
    CComPtr<IAnnotation4List> group = CreateCollectionObject(nullptr);
    ASSERT_TRUE(group);
    // The base is obtained while the group is still empty; the checks below show that it sees
    // members inserted afterwards.
    CComPtr<IAnnotation4Base> groupBase = CAnnotationManipulator::MakeBase(group);
    group->InsertAnnotation(slanted, -1);
    EXPECT_TRUE(CAnnotationManipulator::HasOnlyPenAnnotations(groupBase));
    EXPECT_FALSE(CAnnotationManipulator::CanRecognizedAsTableOutLine(groupBase));
    // The slanted pen, 100 x 60, was not enough by itself. It stays in the group and does not
    // spoil the result once a level pen joins it.
    group->InsertAnnotation(pen, -1);
    EXPECT_TRUE(CAnnotationManipulator::CanRecognizedAsTableOutLine(groupBase));

    // A straight line counts, but is no pen ink.
    CComPtr<IAnnotation4Base> line = CoAnnotationStraightLine::CreateInstance(nullptr);
    CAtlArray<PointF> ends;
    ends.Add(PointF(0, 0));
    ends.Add(PointF(0, 80));
    line->InitializeAnnotationFromVectorList(ends);
    EXPECT_FALSE(CAnnotationManipulator::HasOnlyPenAnnotations(line));
    EXPECT_TRUE(CAnnotationManipulator::CanRecognizedAsTableOutLine(line));
    // The line would pass alone, and so would the level pen, but a group must consist of pens. One
    // straight line therefore makes the whole group fail.
    group->InsertAnnotation(line, -1);
    EXPECT_FALSE(CAnnotationManipulator::HasOnlyPenAnnotations(groupBase));
    EXPECT_FALSE(CAnnotationManipulator::CanRecognizedAsTableOutLine(groupBase));
}

// No table object is registered with the factory in this library: the
// cells are found, but no table results.
TEST(CTableRecognizerTest, RecognizeWithoutATableObject)
{
    // Recognize returns false both for no lines and for a full grid, so its result alone does not
    // tell the two apart. Reading the cells afterwards does, and it shows that Recognize keeps the
    // lines.
    CTableRecognizer recognizer(nullptr);
    EXPECT_FALSE(recognizer.Recognize());
    TableRecognizerFeed(recognizer, kTableGrid);
    EXPECT_FALSE(recognizer.Recognize());
    EXPECT_EQ(kTableGridCells, TableRecognizerCells(recognizer, false));
}

} // namespace
