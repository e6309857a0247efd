// The table model: the regular grid, the raw grid, geometry, hit tests,
// separator indices, insertion and the order functions.

#include "CTableData.h"

#include "CHorizontalSeperator.h"
#include "CTableCell.h"
#include "CVerticalSeperator.h"
#include "TestBox.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Compares field by field with gtest's float tolerance of 4 ULPs, so rounding in scaled
// coordinates does not fail a test. The checks are non-fatal and report a line inside this helper,
// which is why the looping callers add SCOPED_TRACE.
void CTableDataTestExpectRect(const RectF& expected, const RectF& actual)
{
    EXPECT_FLOAT_EQ(expected.X, actual.X);
    EXPECT_FLOAT_EQ(expected.Y, actual.Y);
    EXPECT_FLOAT_EQ(expected.Width, actual.Width);
    EXPECT_FLOAT_EQ(expected.Height, actual.Height);
}

struct CTableDataTestEmptyCase {
    int rows;
    int columns;
};

TEST(CTableDataGridTest, NoRowsOrColumnsIsEmpty)
{
    // Zero or negative counts give an empty table, and so does 20000 x 20000: its 400,000,000
    // cells still fit in an int, but the constructor is expected to build nothing for them instead
    // of a partial grid.
    const CTableDataTestEmptyCase cases[] = { { 0, 3 }, { 2, 0 }, { 0, 0 }, { -1, 4 }, { 20000, 20000 } };
    for (const CTableDataTestEmptyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns);
        CTableData table(nullptr, 560, 80, c.rows, c.columns);
        // An empty table reports -1 and not 0, because the raw count is the number of distinct
        // line positions minus one, and here there are no lines.
        EXPECT_EQ(-1, table.GetRawRows());
        EXPECT_EQ(-1, table.GetRawColumns());
        CTableDataTestExpectRect(RectF(0, 0, 0, 0), table.GetBoundingRect());
        EXPECT_EQ(-1, table.FindCell(PointF(0, 0)));
        float x, y, w, h;
        EXPECT_FALSE(table.GetGridBoundingBox(0, 0, x, y, w, h));
        EXPECT_EQ(0, table.GetCellCount());
        EXPECT_FALSE(table.GetCell(0));
    }
}

TEST(CTableDataGridTest, RegularGridOfTwoRowsAndThreeColumns)
{
    CTableData table(nullptr, 560, 80, 2, 3);
    ASSERT_EQ(4u, table.m_VerticalSeperators.GetCount());
    ASSERT_EQ(3u, table.m_HorizontalSeperators.GetCount());
    for (size_t i = 0; i < 4; ++i) {
        // Column width is truncated to a whole number: 560 / 3 gives 186, so the lines lie at 0,
        // 186, 372 and 558 and the table ends up 558 wide, not 560.
        EXPECT_EQ(float(186 * i), table.m_VerticalSeperators[i]->m_Position);
        // The bounds are compared as pointers: each vertical line must refer to the very objects
        // that are the first and last horizontal lines, not merely to equal positions.
        EXPECT_EQ(table.m_HorizontalSeperators[0], table.m_VerticalSeperators[i]->GetStartBound());
        EXPECT_EQ(table.m_HorizontalSeperators[2], table.m_VerticalSeperators[i]->GetEndBound());
        EXPECT_EQ(3.0f, table.m_VerticalSeperators[i]->m_Thickness);
    }
    for (size_t j = 0; j < 3; ++j) {
        EXPECT_EQ(float(40 * j), table.m_HorizontalSeperators[j]->m_Position);
        EXPECT_EQ(table.m_VerticalSeperators[0], table.m_HorizontalSeperators[j]->GetStartBound());
        EXPECT_EQ(table.m_VerticalSeperators[3], table.m_HorizontalSeperators[j]->GetEndBound());
    }
    CTableDataTestExpectRect(RectF(0, 0, 558, 80), table.GetBoundingRect());
    ASSERT_EQ(6, table.GetCellCount());
    EXPECT_EQ(6u, table.m_BrushConfigs.GetCount());
    EXPECT_EQ(6u, table.m_Brushes.GetCount());
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const boost::shared_ptr<CTableCell> cell = table.GetCell(i);
        EXPECT_EQ(table.m_VerticalSeperators[size_t(i % 3)], cell->m_LeftSeperator);
        EXPECT_EQ(table.m_VerticalSeperators[size_t(i % 3 + 1)], cell->m_RightSeperator);
        EXPECT_EQ(table.m_HorizontalSeperators[size_t(i / 3)], cell->m_TopSeperator);
        EXPECT_EQ(table.m_HorizontalSeperators[size_t(i / 3 + 1)], cell->m_BottomSeperator);
        CTableDataTestExpectRect(
            RectF(float(186 * (i % 3)), float(40 * (i / 3)), 186, 40), table.GetCellRect(i));
        EXPECT_TRUE(table.m_Brushes[size_t(i)]);
        // m_BrushConfigs and m_Brushes run parallel to the cell list: entry i belongs to cell i.
        EXPECT_EQ(cell->GetFillBrush(), table.m_BrushConfigs[size_t(i)]);
    }
    EXPECT_EQ(2, table.GetRawRows());
    EXPECT_EQ(3, table.GetRawColumns());
    float x, y, w, h;
    // The arguments are row first, then column: row 1, column 2 starts at x = 2 * 186 = 372 and y
    // = 40. Swapping them would ask for row 2, which this grid does not have.
    ASSERT_TRUE(table.GetGridBoundingBox(1, 2, x, y, w, h));
    CTableDataTestExpectRect(RectF(372, 40, 186, 40), RectF(x, y, w, h));
    EXPECT_FALSE(table.GetGridBoundingBox(2, 0, x, y, w, h));
    EXPECT_FALSE(table.GetGridBoundingBox(0, 3, x, y, w, h));
    EXPECT_FALSE(table.GetGridBoundingBox(-1, 0, x, y, w, h));
    EXPECT_FALSE(table.GetCellBoundingBox(6, x, y, w, h));
    EXPECT_FALSE(table.GetCellBoundingBox(-1, x, y, w, h));
    // A bad index makes GetCellRect throw, while GetCellBoundingBox returns false for the same
    // index, so callers have to handle the two differently.
    EXPECT_THROW(table.GetCellRect(6), std::exception);

    table.DeleteEverything();
    EXPECT_EQ(0, table.GetCellCount());
    EXPECT_TRUE(table.m_VerticalSeperators.IsEmpty());
    EXPECT_TRUE(table.m_Brushes.IsEmpty());
}

struct CTableDataTestPointCase {
    float x;
    float y;
    int cell;
};

TEST(CTableDataGridTest, PointsOnEdgesGoRightAndDown)
{
    CTableData table(nullptr, 560, 80, 2, 3);
    // Each cell owns its left and top edge but not its right and bottom one. x = 186 is already
    // cell 1 while 185.9 is still cell 0, and the outer edges at 558 and 80 belong to no cell.
    const CTableDataTestPointCase cases[] = {
        { 0, 0, 0 },
        { 186, 10, 1 },
        { 185.9f, 10, 0 },
        { 10, 40, 3 },
        { 186, 40, 4 },
        { 558, 10, -1 },
        { 10, 80, -1 },
        { -0.1f, 10, -1 },
    };
    for (const CTableDataTestPointCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(c.cell, table.FindCell(PointF(c.x, c.y)));
    }
    // Grid lines under the pointer: vertical ones first.
    EXPECT_EQ(table.m_VerticalSeperators[1], table.HitTest(PointF(190, 40)));
    EXPECT_EQ(table.m_HorizontalSeperators[1], table.HitTest(PointF(100, 45)));
    EXPECT_FALSE(table.HitTest(PointF(100, 20)));
}

TEST(CTableDataGridTest, RawRowsCountDistinctPositionsExactly)
{
    CTableData table(nullptr, 100, 100, 1, 1);
    boost::shared_ptr<CHorizontalSeperator> close(
        new CHorizontalSeperator(100.00001f, table.m_VerticalSeperators[0], table.m_VerticalSeperators[1]));
    // Floats near 100 are about 0.0000076 apart, so 100.00001f rounds to the next value above 100.
    // Were it to round to 100 itself, the count below would prove nothing.
    ASSERT_NE(100.0f, close->m_Position);
    table.InsertNewSeperator(close);
    // The distinct positions are 0, 100 and the float just above 100, so three positions make two
    // raw rows. No tolerance merges the close pair.
    EXPECT_EQ(2, table.GetRawRows());
    // A piece of a cut line has exactly the position of the others.
    table.InsertNewSeperator(boost::shared_ptr<CHorizontalSeperator>(
        new CHorizontalSeperator(0, table.m_VerticalSeperators[0], table.m_VerticalSeperators[1])));
    EXPECT_EQ(2, table.GetRawRows());
    table.InsertNewSeperator(boost::shared_ptr<CVerticalSeperator>(
        new CVerticalSeperator(100, table.m_HorizontalSeperators[0], table.m_HorizontalSeperators[1])));
    EXPECT_EQ(1, table.GetRawColumns());
}

TEST(CTableDataGridTest, SetBoundingRectScalesAndKeepsDegenerateTables)
{
    CTableData table(nullptr, 400, 100, 1, 4);
    // The arguments are left, top, right and bottom, not a width and height. Going from 400 to 200
    // wide halves the line spacing from 100 to 50.
    table.SetBoundingRect(0, 0, 200, 100);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(float(50 * i), table.m_VerticalSeperators[i]->m_Position);
    CTableDataTestExpectRect(RectF(0, 0, 200, 100), table.GetBoundingRect());
    table.SetBoundingRect(10, 20, 50, 220);
    CTableDataTestExpectRect(RectF(10, 20, 40, 200), table.GetBoundingRect());
    // Positions scale relative to the old origin and are then moved: 10 + 50 * 40 / 200 = 20.
    EXPECT_FLOAT_EQ(20, table.m_VerticalSeperators[1]->m_Position);

    // With a height of 0 there is no vertical scale factor to compute. The whole call then leaves
    // the table as it was, including the width, which could have been scaled.
    CTableData flat(nullptr, 400, 0, 1, 4);
    flat.SetBoundingRect(0, 0, 200, 100);
    CTableDataTestExpectRect(RectF(0, 0, 400, 0), flat.GetBoundingRect());
}

TEST(CTableDataGridTest, MovingPartsAndContent)
{
    CTableData table(nullptr, 200, 80, 2, 2);
    TestBox* box = new TestBox(ANNOTATION_SHAPE);
    box->put_RawPosition(RectF(0, 0, 10, 10));
    CComPtr<IAnnotation4Base> content;
    // Attach takes the pointer without adding a reference, so content owns the box from here on
    // and box must not be released separately.
    content.Attach(box);
    table.GetCell(3)->SetContent(content);
    // The square 10 x 10 content grows to the cell height of 40, keeps its proportions and is
    // centred in the 100 wide cell: x = 100 + (100 - 40) / 2 = 130.
    table.AdjustCells();
    RectF fitted;
    content->get_RawPosition(&fitted);
    CTableDataTestExpectRect(RectF(130, 40, 40, 40), fitted);
    IAnnotation4Base* borrowed = nullptr;
    EXPECT_TRUE(table.GetCellContent(3, &borrowed));
    EXPECT_EQ(content.p, borrowed);
    // False covers both a cell without content (0) and an index past the last cell (4).
    EXPECT_FALSE(table.GetCellContent(0, &borrowed));
    EXPECT_FALSE(table.GetCellContent(4, &borrowed));

    table.OffsetAllParts(5, 7);
    CTableDataTestExpectRect(RectF(5, 7, 200, 80), table.GetBoundingRect());
    content->get_RawPosition(&fitted);
    CTableDataTestExpectRect(RectF(135, 47, 40, 40), fitted);

    table.ShiftDown(table.m_HorizontalSeperators[1], 10);
    EXPECT_FLOAT_EQ(7, table.m_HorizontalSeperators[0]->m_Position);
    EXPECT_FLOAT_EQ(57, table.m_HorizontalSeperators[1]->m_Position);
    EXPECT_FLOAT_EQ(97, table.m_HorizontalSeperators[2]->m_Position);
    table.ShiftRight(table.m_VerticalSeperators[2], -5);
    EXPECT_FLOAT_EQ(200, table.m_VerticalSeperators[2]->m_Position);
    // A line not in the list moves nothing.
    table.ShiftRight(boost::shared_ptr<CVerticalSeperator>(new CVerticalSeperator), 50);
    table.ShiftDown(boost::shared_ptr<CHorizontalSeperator>(), 50);
    CTableDataTestExpectRect(RectF(5, 7, 195, 90), table.GetBoundingRect());
}

TEST(CTableDataGridTest, SelectionDecidesSplitAndPointQueries)
{
    CTableData table(nullptr, 200, 80, 2, 2);
    // Starts at -2, which is neither a cell index nor the -1 for "no cell", so the checks show
    // that the call really wrote its result.
    int index = -2;
    EXPECT_TRUE(table.GetCellFromPoint(PointF(150, 10), &index));
    EXPECT_EQ(1, index);
    EXPECT_FALSE(table.CanSplit());
    table.GetCell(1)->SetSelected(true);
    EXPECT_TRUE(table.CanSplit());
    // The query fails when the point hits the one selected cell. A point outside the table still
    // succeeds, with index -1, and once two cells are selected the same point succeeds again.
    // CanSplit likewise needs exactly one selected cell.
    EXPECT_FALSE(table.GetCellFromPoint(PointF(150, 10), &index));
    EXPECT_TRUE(table.GetCellFromPoint(PointF(10, 10), &index));
    EXPECT_EQ(0, index);
    EXPECT_TRUE(table.GetCellFromPoint(PointF(500, 10), &index));
    EXPECT_EQ(-1, index);
    table.GetCell(0)->SetSelected(true);
    EXPECT_FALSE(table.CanSplit());
    EXPECT_TRUE(table.GetCellFromPoint(PointF(150, 10), &index));
}

// A 2 x 2 grid whose left column is one merged cell and whose lower right
// cell was removed.
void CTableDataTestMergeAndRemove(CTableData& table)
{
    boost::shared_ptr<CTableCell> merged(new CTableCell(nullptr, table.m_VerticalSeperators[0],
        table.m_HorizontalSeperators[0], table.m_VerticalSeperators[1], table.m_HorizontalSeperators[2]));
    // Removal runs from the highest index down so that the remaining indices stay valid. Only the
    // upper right cell is left, and the ordered insertion then puts the merged cell in front of
    // it, at index 0.
    table.m_Cells.RemoveAt(3);
    table.m_Cells.RemoveAt(2);
    table.m_Cells.RemoveAt(0);
    table.InsertNewCell(merged);
}

TEST(CTableDataGridTest, SeparatorIndicesOfMergedAndRemovedSlots)
{
    CTableData table(nullptr, 200, 80, 2, 2);
    CTableDataTestMergeAndRemove(table);
    ASSERT_EQ(2, table.GetCellCount());
    unsigned column = 9, row = 9;
    ASSERT_TRUE(table.GetCellRightBottomSeparatorIndex(0, column, row));
    EXPECT_EQ(1u, column);
    EXPECT_EQ(2u, row);
    ASSERT_TRUE(table.GetCellLeftTopSeparatorIndex(1, column, row));
    EXPECT_EQ(1u, column);
    EXPECT_EQ(0u, row);
    EXPECT_FALSE(table.GetCellLeftTopSeparatorIndex(2, column, row));

    // The arguments are column, then row. Slot (0, 1) is covered by the merged cell, so it yields
    // cell 0, whereas slot (1, 1) lost its cell and yields -1.
    EXPECT_EQ(0, table.CheckLeftTopPointInCell(0, 0));
    EXPECT_EQ(0, table.CheckLeftTopPointInCell(0, 1));
    EXPECT_EQ(1, table.CheckLeftTopPointInCell(1, 0));
    EXPECT_EQ(-1, table.CheckLeftTopPointInCell(1, 1));
    // 0u - 1u wraps to the largest unsigned value, as happens when a caller steps left from column
    // 0. It must give -1 and not index the line list.
    EXPECT_EQ(-1, table.CheckLeftTopPointInCell(0u - 1u, 0));
    EXPECT_EQ(-1, table.CheckLeftTopPointInCell(2, 0));
    EXPECT_EQ(0, table.FindCellBySeparatorIndex(0, 0));
    // Unlike the slot check above, this lookup matches only the cell whose own left and top lines
    // have these indices. The merged cell starts at row 0, so (0, 1) finds nothing.
    EXPECT_EQ(-1, table.FindCellBySeparatorIndex(0, 1));
    EXPECT_EQ(1, table.FindCellBySeparatorIndex(1, 0));

    // A cell whose line is not in the list has no indices.
    boost::shared_ptr<CTableCell> stray(
        new CTableCell(nullptr, boost::shared_ptr<CVerticalSeperator>(new CVerticalSeperator),
            table.m_HorizontalSeperators[0], table.m_VerticalSeperators[1], table.m_HorizontalSeperators[1]));
    // Add appends without ordering, which fixes the stray cell at index 2. Its top line is in the
    // list, but the unknown left line alone is enough to make the lookup fail.
    table.m_Cells.Add(stray);
    EXPECT_FALSE(table.GetCellLeftTopSeparatorIndex(2, column, row));
}

TEST(CTableDataGridTest, InsertionKeepsOrder)
{
    CTableData table(nullptr, 200, 80, 2, 2);
    boost::shared_ptr<CVerticalSeperator> again(
        new CVerticalSeperator(100, table.m_HorizontalSeperators[0], table.m_HorizontalSeperators[2]));
    table.InsertNewSeperator(again);
    ASSERT_EQ(4u, table.m_VerticalSeperators.GetCount());
    // A line at an already used position goes after the existing one: 0, 100, 100 (new), 200.
    // Equal positions are kept, not merged.
    EXPECT_EQ(again, table.m_VerticalSeperators[2]);
    boost::shared_ptr<CVerticalSeperator> last(
        new CVerticalSeperator(900, table.m_HorizontalSeperators[0], table.m_HorizontalSeperators[2]));
    table.InsertNewSeperator(last);
    EXPECT_EQ(last, table.m_VerticalSeperators[4]);
    boost::shared_ptr<CHorizontalSeperator> lowest(
        new CHorizontalSeperator(500, table.m_VerticalSeperators[0], table.m_VerticalSeperators[1]));
    table.InsertNewSeperator(lowest);
    EXPECT_EQ(lowest, table.m_HorizontalSeperators[3]);
    boost::shared_ptr<CHorizontalSeperator> middle(
        new CHorizontalSeperator(40, table.m_VerticalSeperators[0], table.m_VerticalSeperators[1]));
    table.InsertNewSeperator(middle);
    EXPECT_EQ(middle, table.m_HorizontalSeperators[2]);

    // Cells go before the first lower cell, or the first to their right on
    // the same row; the drawing caches follow.
    boost::shared_ptr<CTableCell> cell(new CTableCell(nullptr, 50, 40, 60, 80));
    cell->GetProperty()->SetSolidFillBackground(0x0000FFu);
    table.InsertNewCell(cell);
    // The new cell starts at (50, 40), between the lower cells at x = 0 and x = 100, so it takes
    // index 3 and pushes the last one to 4.
    EXPECT_EQ(cell, table.GetCell(3));
    EXPECT_EQ(cell->GetFillBrush(), table.m_BrushConfigs[3]);
    EXPECT_EQ(5u, table.m_Brushes.GetCount());
    boost::shared_ptr<CTableCell> below(new CTableCell(nullptr, 0, 300, 10, 310));
    table.InsertNewCell(below);
    EXPECT_EQ(below, table.GetCell(5));
}

TEST(CTableDataGridTest, SortOrdersCellsAndLines)
{
    CTableData table(nullptr, 200, 80, 2, 2);
    // Only list entries are swapped, not positions. Cells hold pointers to their lines, so their
    // rectangles stay correct and Sort has to restore nothing but the order of the three lists.
    std::swap(table.m_Cells[0], table.m_Cells[3]);
    std::swap(table.m_VerticalSeperators[0], table.m_VerticalSeperators[2]);
    std::swap(table.m_HorizontalSeperators[1], table.m_HorizontalSeperators[2]);
    table.Sort();
    for (int i = 0; i < 4; ++i)
        CTableDataTestExpectRect(
            RectF(float(100 * (i % 2)), float(40 * (i / 2)), 100, 40), table.GetCellRect(i));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(float(100 * i), table.m_VerticalSeperators[i]->m_Position);
        EXPECT_EQ(float(40 * i), table.m_HorizontalSeperators[i]->m_Position);
    }
}

TEST(CTableDataOrderTest, RecordOrdersAndCellRectangles)
{
    EXPECT_TRUE(SEPCOORDVLESS(SEPCOORDV { 1, 5, 5 }, SEPCOORDV { 2, 0, 0 }));
    EXPECT_TRUE(SEPCOORDVLESS(SEPCOORDV { 1, 0, 9 }, SEPCOORDV { 1, 1, 0 }));
    EXPECT_TRUE(SEPCOORDVLESS(SEPCOORDV { 1, 1, 2 }, SEPCOORDV { 1, 1, 3 }));
    // Equal records must not compare as less in either direction, as sort algorithms require of a
    // strict ordering. The fields are compared in turn, a later one deciding only when the earlier
    // ones are equal.
    EXPECT_FALSE(SEPCOORDVLESS(SEPCOORDV { 1, 1, 3 }, SEPCOORDV { 1, 1, 3 }));
    EXPECT_TRUE(SEPCOORDHLESS(SEPCOORDH { 0, 7, 1 }, SEPCOORDH { 0, 7, 2 }));
    EXPECT_FALSE(SEPCOORDHLESS(SEPCOORDH { 3, 0, 0 }, SEPCOORDH { 2, 9, 9 }));

    const RectF a(10, 20, 5, 5);
    const RectF same(10, 20, 5, 5);
    // Equal corners give 1 in both argument orders, never 0, so a result of 1 does not prove that
    // the first rectangle comes later.
    EXPECT_EQ(1, CellRectCompare(&a, &same));
    EXPECT_EQ(1, CellRectCompare(&same, &a));
    const RectF right(30, 20, 5, 5);
    const RectF lower(0, 21, 5, 5);
    EXPECT_EQ(-1, CellRectCompare(&a, &right));
    EXPECT_EQ(1, CellRectCompare(&right, &a));
    // The top edge is compared before the left one: lower has the smaller X, 0 against 10, but its
    // Y of 21 against 20 places it second.
    EXPECT_EQ(-1, CellRectCompare(&a, &lower));
    EXPECT_EQ(1, CellRectCompare(&lower, &a));

    CAtlArray<SEPCOORDV> list;
    // The record is a line at position 10 that spans 0 to 40. The position must match exactly, so
    // 10.001 fails, while the span has a little slack at both ends: 0.04 beyond it is accepted and
    // 0.06 is not.
    list.Add(SEPCOORDV { 10, 0, 40 });
    EXPECT_TRUE(InCoordList(list, 10, 40.04f));
    EXPECT_FALSE(InCoordList(list, 10, 40.06f));
    EXPECT_FALSE(InCoordList(list, 10.001f, 20));
    EXPECT_TRUE(InCoordList(list, 10, -0.04f));
}

} // namespace
