// Structure edits of the table model: merging and splitting, rows and
// columns, line moves and joins, removing cells; checked by cell
// rectangles, line positions and bounds, and the model's invariants.

#include "CColorProp.h"
#include "CHorizontalSeperator.h"
#include "CLongProp.h"
#include "CTableCell.h"
#include "CTableData.h"
#include "CTableSnapshot.h"
#include "CTextHelper.h"
#include "CVerticalSeperator.h"
#include "CoAnnotationText.h"
#include "RegisterTextTableQuestionAnnotations.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// A list argument built in place (the array cannot be copied).
struct CTableDataStructureList {
    // Not marked explicit, so a bare brace list converts where a list parameter is expected:
    // CTableDataStructureSelect(table, { 4, 8 }) builds a temporary list. The items keep the order
    // they are written in, which matters to the tests that pass descending or repeated indexes.
    CTableDataStructureList(std::initializer_list<int> items)
    {
        for (int i : items)
            list.Add(i);
    }
    // Hands out a reference to the member, not a copy, so the wrapper must outlive its use. A
    // temporary lasts to the end of the full call expression, which is long enough for passing it
    // to a table method.
    operator const CAtlArray<int>&() const { return list; }
    CAtlArray<int> list;
};

// Merging and the deletion of rows and columns accept a list only when it is also the current
// selection, so tests call this with the same list first. Inserting and removing cells is also
// tested without it.
void CTableDataStructureSelect(CTableData& table, const CTableDataStructureList& cells)
{
    table.SelectCells(cells);
}

// Gives the positions in list order, unsorted and with duplicates kept. Comparing the result with
// a literal therefore checks three things at once: the positions, the order of the list and the
// number of lines. A line cut into two pieces shows as the same number twice.
std::vector<float> CTableDataStructureRows(const CTableData& table)
{
    std::vector<float> out;
    for (size_t i = 0; i < table.m_HorizontalSeperators.GetCount(); ++i)
        out.push_back(table.m_HorizontalSeperators[i]->m_Position);
    return out;
}

std::vector<float> CTableDataStructureColumns(const CTableData& table)
{
    std::vector<float> out;
    for (size_t i = 0; i < table.m_VerticalSeperators.GetCount(); ++i)
        out.push_back(table.m_VerticalSeperators[i]->m_Position);
    return out;
}

// The index is streamed into each expectation because many callers run in a loop, where the line
// of the failure alone would not tell which cell was wrong.
void CTableDataStructureExpectRect(const CTableData& table, int index, float x, float y, float w, float h)
{
    const RectF r = table.GetCellRect(index);
    EXPECT_FLOAT_EQ(x, r.X) << index;
    EXPECT_FLOAT_EQ(y, r.Y) << index;
    EXPECT_FLOAT_EQ(w, r.Width) << index;
    EXPECT_FLOAT_EQ(h, r.Height) << index;
}

// Compares pointers, not positions. Two pieces of a cut line can lie at the same position and are
// still different objects, so a cell or bound that refers to a stale twin of a listed line is
// caught.
template <typename T>
bool CTableDataStructureListed(const CAtlArray<boost::shared_ptr<T>>& list, const boost::shared_ptr<T>& line)
{
    for (size_t i = 0; i < list.GetCount(); ++i) {
        if (list[i] == line)
            return true;
    }
    return false;
}

// The invariants every edit keeps: each side of each cell in the lists,
// every line bounded by listed lines, both lists in order, no two cells overlapping, one cache
// entry per cell.
::testing::AssertionResult CTableDataStructureConsistent(const CTableData& table)
{
    // The brush arrays run parallel to the cells and are addressed by the same index. An edit that
    // adds or drops a cell has to change all three, or a cell would be drawn with its neighbour's
    // fill.
    if (table.m_BrushConfigs.GetCount() != table.m_Cells.GetCount()
        || table.m_Brushes.GetCount() != table.m_Cells.GetCount())
        return ::testing::AssertionFailure() << "drawing caches out of step";
    for (size_t i = 0; i < table.m_VerticalSeperators.GetCount(); ++i) {
        const CVerticalSeperator& v = *table.m_VerticalSeperators[i];
        // A null bound fails here as well, because it equals no listed line. This runs before
        // anything reads a position through a bound.
        if (!CTableDataStructureListed(table.m_HorizontalSeperators, v.GetStartBound())
            || !CTableDataStructureListed(table.m_HorizontalSeperators, v.GetEndBound()))
            return ::testing::AssertionFailure() << "vertical line " << i << " unbounded";
    }
    for (size_t i = 0; i < table.m_HorizontalSeperators.GetCount(); ++i) {
        const CHorizontalSeperator& h = *table.m_HorizontalSeperators[i];
        if (!CTableDataStructureListed(table.m_VerticalSeperators, h.GetStartBound())
            || !CTableDataStructureListed(table.m_VerticalSeperators, h.GetEndBound()))
            return ::testing::AssertionFailure() << "horizontal line " << i << " unbounded";
    }
    for (size_t i = 1; i < table.m_HorizontalSeperators.GetCount(); ++i) {
        // Written as a negated comparison so that a NaN position fails too: each comparison with
        // NaN is false. Equal neighbours pass, since the pieces of a cut line share one position.
        if (!(table.m_HorizontalSeperators[i - 1]->m_Position <= table.m_HorizontalSeperators[i]->m_Position))
            return ::testing::AssertionFailure() << "horizontal line " << i << " out of order";
    }
    for (size_t i = 1; i < table.m_VerticalSeperators.GetCount(); ++i) {
        if (!(table.m_VerticalSeperators[i - 1]->m_Position <= table.m_VerticalSeperators[i]->m_Position))
            return ::testing::AssertionFailure() << "vertical line " << i << " out of order";
    }
    for (int i = 0; i < table.GetCellCount(); ++i) {
        const CTableCell& cell = *table.GetCell(i);
        if (!CTableDataStructureListed(table.m_VerticalSeperators, cell.m_LeftSeperator)
            || !CTableDataStructureListed(table.m_VerticalSeperators, cell.m_RightSeperator)
            || !CTableDataStructureListed(table.m_HorizontalSeperators, cell.m_TopSeperator)
            || !CTableDataStructureListed(table.m_HorizontalSeperators, cell.m_BottomSeperator))
            return ::testing::AssertionFailure() << "cell " << i << " has a side outside the lists";
        const RectF a = table.GetCellRect(i);
        // The negated form again rejects NaN along with zero and negative sizes. A negative size
        // means that a line was moved past the opposite side of the cell.
        if (!(a.Width > 0) || !(a.Height > 0))
            return ::testing::AssertionFailure() << "cell " << i << " is empty";
        // Starting at i + 1 looks at each pair once and keeps a cell from being compared with
        // itself.
        for (int j = i + 1; j < table.GetCellCount(); ++j) {
            const RectF b = table.GetCellRect(j);
            // The shared width is the smaller right edge minus the larger left edge. Cells at
            // 0..100 and 100..200 give 100 - 100 = 0, and cells lying apart give a negative
            // number.
            const float w = std::min(a.X + a.Width, b.X + b.Width) - std::max(a.X, b.X);
            const float h = std::min(a.Y + a.Height, b.Y + b.Height) - std::max(a.Y, b.Y);
            // Both extents must be above the tolerance, because neighbours in a row share their
            // full height with a width of zero. The 0.01 absorbs float rounding, so an overlap no
            // larger than that goes unreported.
            if (w > 0.01f && h > 0.01f)
                return ::testing::AssertionFailure() << "cells " << i << " and " << j << " overlap";
        }
    }
    return ::testing::AssertionSuccess();
}

CComPtr<IAnnotation4Base> CTableDataStructureText(const wchar_t* words, long identifier)
{
    RegisterTextTableQuestionAnnotations();
    CComPtr<IAnnotation4Base> object = CoAnnotationText::CreateInstance(nullptr);
    CAtlString text(words);
    CFontInfo font(CAtlString(L"Arial"), 0, 12, false, false, false, 0);
    CTextHelper::SetText(object, text, &font, 0, 1000, false);
    // The number is stored as a property of the content object and read back by
    // CTableDataStructureIdentifier. It lets a test recognise a content without relying on the
    // object's address.
    object->PutProperty(CLongProp(PROPERTYID(7), identifier));
    return object;
}

long CTableDataStructureIdentifier(IAnnotation4Base* object)
{
    // Starts at -1, and a null object or a failed read returns -1 as well. A test must therefore
    // give its contents other numbers, or a missing content would look like a match.
    CLongProp identifier(PROPERTYID(7), -1);
    if (!object || FAILED(object->GetProperty(&identifier)))
        return -1;
    return long(identifier.m_Value);
}

// Removes a cell without rebuilding anything, to make islands.
void CTableDataStructureDropCell(CTableData& table, size_t index)
{
    // The same index goes from all three parallel arrays, which keeps the counts in step. The line
    // lists stay as they are, and the cells behind the index move down by one, so several cells
    // are dropped from the highest index to the lowest.
    table.m_Cells.RemoveAt(index);
    table.m_BrushConfigs.RemoveAt(index);
    table.m_Brushes.RemoveAt(index);
}

// ---- merging and splitting

TEST(CTableDataStructureMerge, RectangleTestCases)
{
    struct Case {
        const char* name;
        std::initializer_list<int> cells;
        bool rectangular;
    };
    // Cells are numbered row by row, so in a 3 x 3 table 0..2 is the top row and 4 the centre. The
    // arrays behind the cell lists live as long as this array, because initialising the members
    // extends their lifetime. A single cell counts as no area: there is nothing to merge.
    const Case cases[] = {
        { "one cell", { 4 }, false },
        { "two of a row", { 0, 1 }, true },
        { "2 x 2 block", { 4, 5, 7, 8 }, true },
        { "L shape", { 0, 1, 3 }, false },
        { "ring round an unselected cell", { 0, 1, 2, 3, 5, 6, 7, 8 }, false },
        { "diagonal", { 0, 4 }, false },
    };
    for (const Case& c : cases) {
        CTableData table(nullptr, 300, 90, 3, 3);
        const CTableDataStructureList list(c.cells);
        CTableDataStructureSelect(table, list);
        EXPECT_EQ(c.rectangular, table.IsRectangularArea(list)) << c.name;
        EXPECT_EQ(c.rectangular, table.CanMergeCells(list)) << c.name;
        // A list that is not the selection is never merged.
        table.UnselectAll();
        EXPECT_FALSE(table.IsRectangularArea(list)) << c.name;
    }
}

TEST(CTableDataStructureMerge, InnerBlockCutsCrossingLines)
{
    // Four by four cells of 100 x 40; the middle 2 x 2 block is merged.
    CTableData table(nullptr, 400, 160, 4, 4);
    // Contents go into the top left cell of the block and into its bottom right one, to show which
    // of them survives: the merged cell keeps the content of cell 5.
    table.GetCell(5)->SetContent(CTableDataStructureText(L"oben links", 5));
    table.GetCell(10)->SetContent(CTableDataStructureText(L"weg", 10));
    IAnnotation4Base* kept = table.GetCell(5)->GetContent();
    // Holding the line object itself allows a check after the merge of which piece is the old
    // object and which is a new one.
    const boost::shared_ptr<CVerticalSeperator> middle = table.m_VerticalSeperators[2];
    const CTableDataStructureList list { 5, 6, 9, 10 };
    CTableDataStructureSelect(table, list);
    table.MergeCells(list);

    // Sixteen cells lose the four of the block and gain the merged one: 16 - 4 + 1 = 13. The
    // merged cell stays at index 5, the lowest index of the list.
    ASSERT_EQ(13, table.GetCellCount());
    CTableDataStructureExpectRect(table, 5, 100, 40, 200, 80);
    EXPECT_EQ(kept, table.GetCell(5)->GetContent());
    EXPECT_TRUE(table.GetCell(5)->IsSelected());
    // x = 200 is cut into 0..40 and a new part 120..160; y = 80 into
    // 0..100 and 300..400.
    EXPECT_EQ((std::vector<float> { 0, 100, 200, 200, 300, 400 }), CTableDataStructureColumns(table));
    EXPECT_EQ((std::vector<float> { 0, 40, 80, 80, 120, 160 }), CTableDataStructureRows(table));
    // The old object keeps the upper piece, 0..40, and so the cells above the block need no new
    // side. The piece below the block is a new object that follows it in the list.
    EXPECT_FLOAT_EQ(40, middle->GetEndBound()->m_Position);
    const boost::shared_ptr<CVerticalSeperator> below = table.m_VerticalSeperators[3];
    EXPECT_NE(middle, below);
    EXPECT_FLOAT_EQ(120, below->GetStartBound()->m_Position);
    EXPECT_FLOAT_EQ(160, below->GetEndBound()->m_Position);
    // This was cell 14. Cells 6, 9 and 10 left the list in front of it, so it is now 14 - 3 = 11.
    // Its left side has to be switched to the new piece, since the old object ends above the
    // block.
    EXPECT_EQ(below, table.GetCell(11)->m_LeftSeperator); // the cell under the block, right half
    EXPECT_EQ(middle, table.GetCell(2)->m_LeftSeperator);
    EXPECT_FLOAT_EQ(100, table.m_HorizontalSeperators[2]->GetEndBound()->m_Position);
    EXPECT_FLOAT_EQ(300, table.m_HorizontalSeperators[3]->GetStartBound()->m_Position);
    EXPECT_FLOAT_EQ(400, table.m_HorizontalSeperators[3]->GetEndBound()->m_Position);
    EXPECT_TRUE(CTableDataStructureConsistent(table));
    EXPECT_TRUE(table.IsCellUnited());
}

// The block reaches the right and bottom edges, so the inner lines x = 200 and y = 60 have nothing
// to continue beyond it. They are shortened to end at the block's top and left side, and no second
// piece is made.
TEST(CTableDataStructureMerge, BottomRightBlockMakesNoNewLine)
{
    CTableData table(nullptr, 300, 90, 3, 3);
    const CTableDataStructureList list { 4, 5, 7, 8 };
    CTableDataStructureSelect(table, list);
    table.MergeCells(list);
    ASSERT_EQ(6, table.GetCellCount());
    EXPECT_EQ((std::vector<float> { 0, 100, 200, 300 }), CTableDataStructureColumns(table));
    EXPECT_EQ((std::vector<float> { 0, 30, 60, 90 }), CTableDataStructureRows(table));
    EXPECT_FLOAT_EQ(30, table.m_VerticalSeperators[2]->GetEndBound()->m_Position);
    EXPECT_FLOAT_EQ(100, table.m_HorizontalSeperators[2]->GetEndBound()->m_Position);
    CTableDataStructureExpectRect(table, 4, 100, 30, 200, 60);
    EXPECT_TRUE(CTableDataStructureConsistent(table));
}

TEST(CTableDataStructureMerge, LineEndingAtADroppedLineIsRebound)
{
    // The right column merged first, so y = 40 ends at x = 200; then the
    // two right columns: x = 200 goes, y = 40 must end at x = 100.
    CTableData table(nullptr, 300, 80, 2, 3);
    const CTableDataStructureList right { 2, 5 };
    CTableDataStructureSelect(table, right);
    table.MergeCells(right);
    ASSERT_FLOAT_EQ(200, table.m_HorizontalSeperators[1]->GetEndBound()->m_Position);
    // The first merge put the right column into cell 2 and removed cell 5. What remains of the two
    // right columns is therefore cells 1 and 4, each half the table's height, and cell 2 over the
    // full height.
    const CTableDataStructureList block { 1, 2, 4 };
    CTableDataStructureSelect(table, block);
    table.MergeCells(block);
    ASSERT_EQ(3, table.GetCellCount());
    // Asserted rather than expected, because the next line reads through this bound and a null
    // pointer would end the whole test program.
    ASSERT_TRUE(table.m_HorizontalSeperators[1]->GetEndBound());
    EXPECT_FLOAT_EQ(100, table.m_HorizontalSeperators[1]->GetEndBound()->m_Position);
    EXPECT_TRUE(CTableDataStructureConsistent(table));
}

TEST(CTableDataStructureMerge, NotchSmallerThanAHitIsNoRectangle)
{
    // An L of two cells in a 10 x 11 box: the missing corner is about
    // 5 x 5, within a line's hit slack of the box's corners.
    CTableData table(nullptr, 10, 11, 2, 1);
    // The two rows are 5.5 high. Splitting the upper one gives cells of 5 x 5.5, and removing the
    // right one leaves cell 0 above the left half of a cell 10 wide.
    table.SplitCell(0, 1, 2);
    const CTableDataStructureList corner { 1 };
    ASSERT_TRUE(table.CanRemoveCells(corner));
    table.RemoveCells(corner);
    ASSERT_EQ(2, table.GetCellCount());
    const CTableDataStructureList both { 0, 1 };
    CTableDataStructureSelect(table, both);
    // The box of the two cells is 10 x 11 but the cells cover only part of it. A test based on
    // looking for lines near the box's corners would find some and take the L for a rectangle, and
    // merging would then claim the empty corner.
    EXPECT_FALSE(table.IsRectangularArea(both));
    const RectF top = table.GetCellRect(0);
    EXPECT_FLOAT_EQ(5, top.Width);
    table.MergeCells(both);
    EXPECT_EQ(2, table.GetCellCount());
    CTableDataStructureExpectRect(table, 0, top.X, top.Y, top.Width, top.Height);
    EXPECT_TRUE(CTableDataStructureConsistent(table));
}

// Calls the merge without asking CanMergeCells first. The method has to refuse an L shape by
// itself, leaving the nine cells and the four vertical lines of three columns.
TEST(CTableDataStructureMerge, RefusedMergeChangesNothing)
{
    CTableData table(nullptr, 300, 90, 3, 3);
    const CTableDataStructureList list { 0, 1, 3 };
    CTableDataStructureSelect(table, list);
    table.MergeCells(list);
    EXPECT_EQ(9, table.GetCellCount());
    EXPECT_EQ(4u, table.m_VerticalSeperators.GetCount());
}

TEST(CTableDataStructureSplit, ThreeRowsTwoColumns)
{
    CTableData table(nullptr, 100, 60, 1, 1);
    // Moves the table off the origin, so a split that computed its new lines from zero instead of
    // from the cell's own edges would give wrong positions.
    table.OffsetAllParts(10, 20);
    CTableDataStructureSelect(table, { 0 });
    table.PutProperty(CColorProp(PROPERTYID(2), 0x000000FFu), true);
    // The colour is read back from the brush instead of being compared with the number passed in,
    // so the test does not depend on how the property's value is converted.
    const uint32_t red = table.GetCell(0)->GetFillBrush().m_SolidBrush.m_Color.GetValue();
    table.GetCell(0)->SetContent(CTableDataStructureText(L"Inhalt", 1));
    // The counts are rows first, then columns. The cell spans 10..110 by 20..80, so two columns
    // put a line at 60 and three rows put lines at 40 and 60.
    table.SplitCell(0, 3, 2);

    ASSERT_EQ(6, table.GetCellCount());
    EXPECT_EQ((std::vector<float> { 10, 60, 110 }), CTableDataStructureColumns(table));
    EXPECT_EQ((std::vector<float> { 20, 40, 60, 80 }), CTableDataStructureRows(table));
    const CVerticalSeperator& v = *table.m_VerticalSeperators[1];
    EXPECT_FLOAT_EQ(20, v.GetStartBound()->m_Position);
    EXPECT_FLOAT_EQ(80, v.GetEndBound()->m_Position);
    for (size_t i : { 1u, 2u }) {
        EXPECT_FLOAT_EQ(10, table.m_HorizontalSeperators[i]->GetStartBound()->m_Position);
        EXPECT_FLOAT_EQ(110, table.m_HorizontalSeperators[i]->GetEndBound()->m_Position);
    }
    int empty = 0;
    for (int i = 0; i < 6; ++i) {
        // The new cells take over the selection and the fill of the cell that was split. The
        // content is not copied: it stays in the first cell, so five of the six are empty.
        EXPECT_TRUE(table.GetCell(i)->IsSelected()) << i;
        EXPECT_EQ(red, table.GetCell(i)->GetFillBrush().m_SolidBrush.m_Color.GetValue()) << i;
        empty += table.GetCell(i)->GetContent() ? 0 : 1;
        // The new cells are numbered row by row. For i = 3 the column is 3 % 2 = 1 and the row 3 /
        // 2 = 1, which gives x = 60 and y = 40.
        CTableDataStructureExpectRect(table, i, 10 + 50 * (i % 2), 20 + 20 * (i / 2), 50, 20);
    }
    EXPECT_EQ(5, empty);
    EXPECT_EQ(1, CTableDataStructureIdentifier(table.GetCell(0)->GetContent()));
    EXPECT_TRUE(CTableDataStructureConsistent(table));
}

TEST(CTableDataStructureSplit, CountsAndIndices)
{
    CTableData table(nullptr, 300, 90, 3, 3);
    CTableDataStructureSelect(table, { 2, 5 });
    // One by one is a valid split that adds no line and no cell, yet it still replaces the
    // selection: cells 2 and 5 are given up and cell 4 alone is selected.
    table.SplitCell(4, 1, 1);
    EXPECT_EQ(9, table.GetCellCount());
    EXPECT_EQ(1, table.GetSelCount());
    EXPECT_TRUE(table.GetCell(4)->IsSelected());

    // Besides zero and negative counts, this tries products that do not fit into 32 bits: 100000 x
    // 100000 is ten thousand million. The counts must be refused before any cell is created,
    // without an exception and without touching the selection.
    for (const std::pair<int, int>& counts :
        { std::make_pair(0, 2), std::make_pair(2, 0), std::make_pair(-1, 3), std::make_pair(100000, 100000),
            std::make_pair(std::numeric_limits<int>::max(), 2) }) {
        table.SplitCell(4, counts.first, counts.second);
        EXPECT_EQ(9, table.GetCellCount()) << counts.first << " x " << counts.second;
        EXPECT_EQ(1, table.GetSelCount());
    }
    // An index outside the table throws before the selection changes.
    EXPECT_THROW(table.SplitCell(9, 2, 2), std::out_of_range);
    EXPECT_THROW(table.SplitCell(-1, 2, 2), std::out_of_range);
    // Still the one cell selected by the 1 x 1 split, which shows that the index is checked before
    // the old selection is cleared.
    EXPECT_EQ(1, table.GetSelCount());
    EXPECT_EQ(4u, table.m_VerticalSeperators.GetCount());
}

TEST(CTableDataStructureSplit, NewLineContinuingAnotherIsJoined)
{
    // Two cells side by side; each split into two rows, the second one's
    // line at 4 units from the first's: one line, the later one's y.
    CTableData table(nullptr, 200, 60, 1, 2);
    table.SplitCell(0, 2, 1);
    ASSERT_EQ(3u, table.m_HorizontalSeperators.GetCount());
    // Writes the position straight into the line, past the table's own move. The two cells of the
    // left column share this object, so one assignment changes the height of both.
    table.m_HorizontalSeperators[1]->m_Position = 26;
    table.SplitCell(1, 2, 1);
    ASSERT_EQ(3u, table.m_HorizontalSeperators.GetCount());
    const boost::shared_ptr<CHorizontalSeperator> survivor = table.m_HorizontalSeperators[1];
    // The lines at 26 and 30 are 4 apart and meet end to end at x = 100, so they become one line
    // over 0..200. It takes the position of the later line, and the left cells follow it from 26
    // to 30.
    EXPECT_FLOAT_EQ(30, survivor->m_Position);
    EXPECT_FLOAT_EQ(0, survivor->GetStartBound()->m_Position);
    EXPECT_FLOAT_EQ(200, survivor->GetEndBound()->m_Position);
    int users = 0;
    for (int i = 0; i < table.GetCellCount(); ++i)
        users += (table.GetCell(i)->m_TopSeperator == survivor)
            + (table.GetCell(i)->m_BottomSeperator == survivor);
    // Four cells, and each uses the joined line on one side: the two upper ones as their bottom,
    // the two lower ones as their top. A smaller number would mean that some cell still refers to
    // the line that was dropped.
    EXPECT_EQ(4, users);
    EXPECT_TRUE(CTableDataStructureConsistent(table));

    // Five apart: never joined.
    CTableData apart(nullptr, 200, 60, 1, 2);
    apart.SplitCell(0, 2, 1);
    apart.m_HorizontalSeperators[1]->m_Position = 25;
    apart.SplitCell(1, 2, 1);
    // The lines at 25 and 30 both remain beside the edges at 0 and 60, which makes four. The pair
    // of tests fixes the limit of joining between 4 and 5 units.
    EXPECT_EQ(4u, apart.m_HorizontalSeperators.GetCount());
    EXPECT_TRUE(CTableDataStructureConsistent(apart));
}

TEST(CTableDataStructureSplit, NoJoinAcrossAThinRow)
{
    // Rows 4 high: the lower left cell split at y = 6, then the upper
    // right one at y = 2. The two lines meet end to end less than the join
    // distance apart, but y = 4 lies between them: joining would turn the
    // lower half of the right cell inside out over the cell below it.
    CTableData table(nullptr, 200, 8, 2, 2);
    table.SplitCell(2, 2, 1);
    table.SplitCell(1, 2, 1);
    EXPECT_EQ((std::vector<float> { 0, 2, 4, 6, 8 }), CTableDataStructureRows(table));
    ASSERT_EQ(6, table.GetCellCount());
    // The upper right cell keeps index 1 for its upper half and the new lower half follows as cell
    // 2. Both are 2 high; with the lines joined at 2 or 6 one side of the table would lose this
    // order.
    CTableDataStructureExpectRect(table, 1, 100, 0, 100, 2);
    CTableDataStructureExpectRect(table, 2, 100, 2, 100, 2);
    EXPECT_TRUE(CTableDataStructureConsistent(table));

    // The same across columns 4 wide.
    CTableData columns(nullptr, 8, 200, 2, 2);
    columns.SplitCell(1, 1, 2);
    // Index 3 is the lower left cell here. It was cell 2 until the split of the upper right cell
    // inserted a new cell before it.
    columns.SplitCell(3, 1, 2);
    EXPECT_EQ((std::vector<float> { 0, 2, 4, 6, 8 }), CTableDataStructureColumns(columns));
    EXPECT_TRUE(CTableDataStructureConsistent(columns));

    // Inserting a row under the upper right cell splits it the same way.
    CTableData rows(nullptr, 200, 8, 2, 2);
    rows.SplitCell(2, 2, 1);
    const CTableDataStructureList right { 1 };
    CTableDataStructureSelect(rows, right);
    ASSERT_TRUE(rows.CanInsertRow(right));
    rows.InsertRow(right);
    EXPECT_EQ(6, rows.GetCellCount());
    EXPECT_TRUE(CTableDataStructureConsistent(rows));
}

TEST(CTableDataStructureMerge, SingleBlockAndUnited)
{
    CTableData table(nullptr, 300, 90, 3, 3);
    EXPECT_TRUE(table.IsCellUnited());
    EXPECT_FALSE(table.IsSingleBlock(CTableDataStructureList {}));
    EXPECT_TRUE(table.IsSingleBlock(CTableDataStructureList { 8 }));
    // A block need not be a rectangle. These cells form a chain in which each shares a side with
    // the next: 0, 1, 2 along the top, 5 and 8 down the right, then 7. Cells 0 and 2 alone are
    // parted by cell 1.
    EXPECT_TRUE(table.IsSingleBlock(CTableDataStructureList { 0, 1, 2, 5, 8, 7 }));
    EXPECT_FALSE(table.IsSingleBlock(CTableDataStructureList { 0, 2 }));
    EXPECT_THROW(table.IsSingleBlock(CTableDataStructureList { 0, 9 }), std::out_of_range);

    // Two islands.
    CTableData row(nullptr, 300, 30, 1, 3);
    CTableDataStructureDropCell(row, 1);
    EXPECT_FALSE(row.IsCellUnited());
    // Corner contact across a shared line object counts as joined.
    CTableData corner(nullptr, 200, 60, 2, 2);
    // Cell 2 goes before cell 1, because dropping the lower index first would shift the other one.
    // Cells 0 and 3 of the original table are left, touching at the centre point.
    CTableDataStructureDropCell(corner, 2);
    CTableDataStructureDropCell(corner, 1);
    EXPECT_TRUE(corner.IsCellUnited());
    CTableData none(nullptr, 0, 0, 0, 0);
    // A table without cells is not united, so a caller cannot read a false answer as proof of
    // several islands.
    EXPECT_FALSE(none.IsCellUnited());
}

TEST(CTableDataStructureMerge, BoundsOfListAndSelection)
{
    CTableData table(nullptr, 300, 90, 3, 3);
    boost::shared_ptr<CVerticalSeperator> l, r;
    boost::shared_ptr<CHorizontalSeperator> t, b;
    // With an empty list, or with nothing selected, the output pointers are left null.
    // FindCellBounds reports this by its result, while for FindSelectionBounds a caller has to
    // look at the pointers.
    EXPECT_FALSE(table.FindCellBounds(CTableDataStructureList {}, &l, &t, &r, &b));
    EXPECT_FALSE(l);
    table.FindSelectionBounds(&l, &t, &r, &b);
    EXPECT_FALSE(l);
    // The bounds come from different cells: the left side from cell 3, the top from cell 1, the
    // right from 1 and 4, the bottom from 3 and 4. The results are the table's own line objects,
    // compared by pointer.
    ASSERT_TRUE(table.FindCellBounds(CTableDataStructureList { 1, 3, 4 }, &l, &t, &r, &b));
    EXPECT_EQ(table.m_VerticalSeperators[0], l);
    EXPECT_EQ(table.m_HorizontalSeperators[0], t);
    EXPECT_EQ(table.m_VerticalSeperators[2], r);
    EXPECT_EQ(table.m_HorizontalSeperators[2], b);
    // The box of cells 4 and 8 also encloses 5 and 7, which are not selected. The bounds say
    // nothing about whether the cells fill the box.
    CTableDataStructureSelect(table, { 4, 8 });
    table.FindSelectionBounds(&l, &t, &r, &b);
    EXPECT_EQ(table.m_VerticalSeperators[1], l);
    EXPECT_EQ(table.m_HorizontalSeperators[1], t);
    EXPECT_EQ(table.m_VerticalSeperators[3], r);
    EXPECT_EQ(table.m_HorizontalSeperators[3], b);
}

TEST(CTableDataStructureMerge, RestoreSnapshotTakenBeforeMerge)
{
    CTableData table(nullptr, 300, 80, 2, 3);
    table.GetCell(0)->SetContent(CTableDataStructureText(L"Apfel", 101));
    table.GetCell(1)->SetContent(CTableDataStructureText(L"Birne", 102));
    CTableDataStructureSelect(table, { 4 });
    table.PutProperty(CColorProp(PROPERTYID(2), 0x000000FFu), true);
    const uint32_t red = table.GetCell(4)->GetFillBrush().m_SolidBrush.m_Color.GetValue();
    // The selection was needed only to direct the colour at cell 4. It is cleared so that the
    // snapshot is taken with nothing selected.
    table.UnselectAll();
    std::vector<RectF> rects;
    for (int i = 0; i < table.GetCellCount(); ++i)
        rects.push_back(table.GetCellRect(i));
    CTableSnapshot* snapshot = table.GetTableSnapshot();
    ASSERT_TRUE(snapshot);

    const CTableDataStructureList list { 0, 1, 3, 4 };
    CTableDataStructureSelect(table, list);
    table.MergeCells(list);
    ASSERT_EQ(3, table.GetCellCount());

    table.RestoreTableSnapshot(snapshot);
    // The caller gives back the reference obtained from GetTableSnapshot. This comes after the
    // restore, which still needs the snapshot.
    snapshot->Release();
    ASSERT_EQ(6, table.GetCellCount());
    for (int i = 0; i < 6; ++i) {
        const RectF r = table.GetCellRect(i);
        // Compared with == on purpose, not within a few units of rounding: a restore has to bring
        // back the very same floats, or repeated undo steps would make the lines drift.
        EXPECT_TRUE(r.X == rects[size_t(i)].X && r.Y == rects[size_t(i)].Y
            && r.Width == rects[size_t(i)].Width && r.Height == rects[size_t(i)].Height)
            << i;
    }
    // Checked by number rather than by pointer, so it does not matter whether the restore returns
    // the same content object or an equal one.
    EXPECT_EQ(101, CTableDataStructureIdentifier(table.GetCell(0)->GetContent()));
    EXPECT_EQ(102, CTableDataStructureIdentifier(table.GetCell(1)->GetContent()));
    EXPECT_EQ(red, table.GetCell(4)->GetFillBrush().m_SolidBrush.m_Color.GetValue());
    // The table's parallel brush array must be restored as well as the brush of the cell. If only
    // the cell had its colour back, the count check would pass while the two disagree.
    EXPECT_EQ(red, table.m_BrushConfigs[4].m_SolidBrush.m_Color.GetValue());
    EXPECT_TRUE(CTableDataStructureConsistent(table));
}

// Under LeakSanitizer a node kept alive by a cycle shows as a leak at exit.
TEST(CTableDataStructureMerge, ManyConnectivityWalksOnTenByTen)
{
    CTableData table(nullptr, 1000, 1000, 10, 10);
    // The type has no default constructor, so the empty braces call the list constructor with no
    // items. The loop below then fills the array directly.
    CTableDataStructureList all {};
    for (int i = 0; i < 100; ++i)
        all.list.Add(i);
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(table.IsSingleBlock(all));
}

// ---- rows and columns

TEST(CTableDataStructureRows, PredicatesOfTheMiddleRowAndColumn)
{
    CTableData table(nullptr, 300, 60, 3, 3);
    const CTableDataStructureList row { 3, 4, 5 };
    CTableDataStructureSelect(table, row);
    EXPECT_TRUE(table.IsRow(row));
    EXPECT_TRUE(table.CanInsertRow(row));
    EXPECT_TRUE(table.CanDeleteRow(row));
    EXPECT_FALSE(table.IsColumn(row));
    const CTableDataStructureList two { 3, 4 };
    CTableDataStructureSelect(table, two);
    // Inserting asks for less than being a row: two neighbours of a row of three are enough to
    // insert beside them, while IsRow wants the full width of the table.
    EXPECT_TRUE(table.CanInsertRow(two));
    EXPECT_FALSE(table.IsRow(two));
    const CTableDataStructureList column { 1, 4, 7 };
    CTableDataStructureSelect(table, column);
    EXPECT_TRUE(table.IsColumn(column));
    EXPECT_TRUE(table.CanInsertColumn(column));
    EXPECT_TRUE(table.CanDeleteColumn(column));
    EXPECT_FALSE(table.IsRow(column));
    // An index outside the table makes the insert predicate throw. With this same list IsRow
    // answers false a few lines below, so code calling the predicates cannot expect one behaviour
    // from all of them.
    EXPECT_THROW(table.CanInsertRow(CTableDataStructureList { 3, 40 }), std::out_of_range);
    EXPECT_THROW(table.IsColumn(CTableDataStructureList { 40 }), std::out_of_range);
    // The operations never throw for a list that is not the selection.
    EXPECT_FALSE(table.IsRow(CTableDataStructureList { 3, 40 }));
    table.DeleteRow(CTableDataStructureList { 3, 40 });
    table.DeleteColumn(CTableDataStructureList { 40 });
    EXPECT_EQ(9, table.GetCellCount());

    CTableData oneRow(nullptr, 300, 20, 1, 3);
    const CTableDataStructureList whole { 0, 1, 2 };
    CTableDataStructureSelect(oneRow, whole);
    // The only row of a table does not count as a row even when it is fully selected, and the same
    // holds for a single column. No row can be deleted here, and inserting by row is not offered
    // either.
    EXPECT_FALSE(oneRow.IsRow(whole));
    EXPECT_FALSE(oneRow.CanInsertRow(whole));
    CTableData oneColumn(nullptr, 100, 60, 3, 1);
    const CTableDataStructureList tall { 0, 1, 2 };
    CTableDataStructureSelect(oneColumn, tall);
    EXPECT_FALSE(oneColumn.IsColumn(tall));
    EXPECT_FALSE(oneColumn.CanInsertColumn(tall));
}

TEST(CTableDataStructureRows, InsertRowGrowsTheTable)
{
    CTableData table(nullptr, 300, 60, 3, 3);
    const CTableDataStructureList row { 3, 4, 5 };
    CTableDataStructureSelect(table, row);
    table.InsertRow(row);
    // The table grows by the height of the chosen row, 20. The bottom edge moves from 60 to 80,
    // and the new row takes its place directly below the old one. The cells of the row following
    // it move from y = 40 to y = 60.
    EXPECT_EQ((std::vector<float> { 0, 20, 40, 60, 80 }), CTableDataStructureRows(table));
    EXPECT_EQ(12, table.GetCellCount());
    // No cell is left selected after an insertion, so the caller has to select again before an
    // operation that compares its list with the selection.
    EXPECT_EQ(0, table.GetSelCount());
    CTableDataStructureExpectRect(table, 3, 0, 20, 100, 20);
    CTableDataStructureExpectRect(table, 6, 0, 40, 100, 20);
    CTableDataStructureExpectRect(table, 9, 0, 60, 100, 20);
    EXPECT_FLOAT_EQ(80, table.GetBoundingRect().Height);
    EXPECT_TRUE(CTableDataStructureConsistent(table));
}

TEST(CTableDataStructureRows, InsertColumnGrowsTheTable)
{
    CTableData table(nullptr, 300, 60, 3, 3);
    // Called without a selection: the list alone decides where the column goes. The table widens
    // by the width of the chosen column, from 300 to 400.
    table.InsertColumn(CTableDataStructureList { 1, 4, 7 });
    EXPECT_EQ((std::vector<float> { 0, 100, 200, 300, 400 }), CTableDataStructureColumns(table));
    EXPECT_EQ(12, table.GetCellCount());
    EXPECT_FLOAT_EQ(400, table.GetBoundingRect().Width);
    EXPECT_TRUE(CTableDataStructureConsistent(table));
}

TEST(CTableDataStructureRows, BadInsertListsChangeNothing)
{
    CTableData table(nullptr, 300, 60, 3, 3);
    // An acceptable list has strictly rising indexes inside the table. The bad ones are empty,
    // falling, repeated, too high and negative, and each is ignored without an exception, unlike
    // in CanInsertRow. The elements are built in place, since the array inside cannot be copied.
    for (const CTableDataStructureList& bad :
        { CTableDataStructureList {}, CTableDataStructureList { 4, 3 }, CTableDataStructureList { 3, 3 },
            CTableDataStructureList { 3, 99 }, CTableDataStructureList { -1 } }) {
        table.InsertRow(bad);
        table.InsertColumn(bad);
        EXPECT_EQ(9, table.GetCellCount());
    }
    // Indexes just outside the range 0..8 at either end. These two methods also ignore them
    // instead of throwing.
    table.DoubleCellHeight(-1);
    table.DoubleCellWidth(9);
    EXPECT_EQ((std::vector<float> { 0, 20, 40, 60 }), CTableDataStructureRows(table));
}

TEST(CTableDataStructureRows, DeleteTopRowKeepsTheTopEdge)
{
    CTableData table(nullptr, 300, 60, 3, 3);
    table.OffsetAllParts(0, 10);
    const CTableDataStructureList row { 0, 1, 2 };
    CTableDataStructureSelect(table, row);
    ASSERT_TRUE(table.CanDeleteRow(row));
    table.DeleteRow(row);
    // The rows began as 10, 30, 50, 70. The line at 30 is dropped and the second row is extended
    // up to the edge at 10, so it becomes 40 high and the table keeps its height of 60.
    EXPECT_EQ((std::vector<float> { 10, 50, 70 }), CTableDataStructureRows(table));
    ASSERT_EQ(6, table.GetCellCount());
    CTableDataStructureExpectRect(table, 0, 0, 10, 100, 40);
    EXPECT_TRUE(CTableDataStructureConsistent(table));
}

TEST(CTableDataStructureRows, DeleteLeftColumnNarrowsFromTheLeft)
{
    CTableData table(nullptr, 300, 60, 3, 3);
    const CTableDataStructureList column { 0, 3, 6 };
    CTableDataStructureSelect(table, column);
    table.DeleteColumn(column);
    // Columns behave differently from rows: the neighbour is not widened. The left edge itself
    // goes, and the table now starts at 100 and is 200 wide.
    EXPECT_EQ((std::vector<float> { 100, 200, 300 }), CTableDataStructureColumns(table));
    EXPECT_EQ(6, table.GetCellCount());
    EXPECT_FLOAT_EQ(100, table.GetBoundingRect().X);
    EXPECT_FLOAT_EQ(200, table.GetBoundingRect().Width);
    EXPECT_TRUE(CTableDataStructureConsistent(table));
    // Not the selection: nothing.
    table.UnselectAll();
    // In the remaining table of two columns these cells are exactly the left one. The list is
    // refused only because it is no longer the selection.
    table.DeleteColumn(CTableDataStructureList { 0, 2, 4 });
    EXPECT_EQ(6, table.GetCellCount());
}

TEST(CTableDataStructureRows, DeleteRefusedBesideANotch)
{
    // The bottom-left cell removed: the right column is a column, but
    // deleting it would leave the right edge ending at a removed line.
    CTableData table(nullptr, 560, 80, 2, 2);
    // Cell 2 is the bottom left one. The former cell 3 moves down to index 2, so the right column
    // is made of cells 1 and 2.
    table.RemoveCells(CTableDataStructureList { 2 });
    const CTableDataStructureList column { 1, 2 };
    CTableDataStructureSelect(table, column);
    // Confirms that the shape is not the reason for the refusal that follows. Callers that offer
    // deletion need CanDeleteColumn; IsColumn alone is not enough.
    ASSERT_TRUE(table.IsColumn(column));
    EXPECT_FALSE(table.CanDeleteColumn(column));
    table.DeleteColumn(column);
    EXPECT_EQ(3, table.GetCellCount());
    EXPECT_TRUE(CTableDataStructureConsistent(table));

    CTableData rows(nullptr, 300, 80, 2, 2);
    rows.RemoveCells(CTableDataStructureList { 1 });
    const CTableDataStructureList row { 1, 2 };
    CTableDataStructureSelect(rows, row);
    ASSERT_TRUE(rows.IsRow(row));
    EXPECT_FALSE(rows.CanDeleteRow(row));
    // The operation must refuse by itself too, for callers that did not ask CanDeleteRow.
    rows.DeleteRow(row);
    EXPECT_EQ(3, rows.GetCellCount());
    EXPECT_TRUE(CTableDataStructureConsistent(rows));
}

TEST(CTableDataStructureRows, DeleteMiddleRowDropsItsOwnLines)
{
    CTableData table(nullptr, 300, 60, 3, 3);
    table.SplitCell(4, 1, 2); // a line at x = 150 bounding only the middle row
    ASSERT_EQ(5u, table.m_VerticalSeperators.GetCount());
    // The split put a new cell at index 5, so the middle row has four cells, 3 to 6. The list has
    // to name all of them to count as the whole row.
    const CTableDataStructureList row { 3, 4, 5, 6 };
    CTableDataStructureSelect(table, row);
    ASSERT_TRUE(table.IsRow(row));
    table.DeleteRow(row);
    EXPECT_EQ((std::vector<float> { 0, 100, 200, 300 }), CTableDataStructureColumns(table));
    // The line at 20 goes and the row above is extended down to 40. The line at 150 bounded cells
    // of the deleted row only and must vanish with it, otherwise it would remain without any cell.
    EXPECT_EQ((std::vector<float> { 0, 40, 60 }), CTableDataStructureRows(table));
    CTableDataStructureExpectRect(table, 0, 0, 0, 100, 40);
    EXPECT_TRUE(CTableDataStructureConsistent(table));
}

TEST(CTableDataStructureRows, CannotDeleteOverRemovedCellsOrIntoIslands)
{
    CTableData table(nullptr, 300, 60, 3, 3);
    table.RemoveCells(CTableDataStructureList { 2 });
    ASSERT_EQ(8, table.GetCellCount());
    // With cell 2 gone from the top row, the middle row has moved to indexes 2..4. Its right cell
    // has no cell above it that could be extended over the space.
    const CTableDataStructureList row { 2, 3, 4 };
    CTableDataStructureSelect(table, row);
    ASSERT_TRUE(table.IsRow(row));
    EXPECT_FALSE(table.CanDeleteRow(row));

    CTableData bridge(nullptr, 300, 40, 2, 3);
    // Removes the bottom middle cell, so the two outer cells of the lower row hang together only
    // through the top row. Deleting that would leave two islands.
    bridge.RemoveCells(CTableDataStructureList { 4 });
    const CTableDataStructureList top { 0, 1, 2 };
    CTableDataStructureSelect(bridge, top);
    ASSERT_TRUE(bridge.IsRow(top));
    EXPECT_FALSE(bridge.CanDeleteRow(top));
}

// ---- lines

TEST(CTableDataStructureLines, DragLimits)
{
    CTableData table(nullptr, 300, 90, 3, 3);
    PointF first, second, minimum, maximum;
    ASSERT_EQ(S_OK, table.GetSeperatorLimits(PointF(100, 45), first, second, minimum, maximum));
    // A dragged line keeps 20 units away from the neighbouring lines at 0 and 200, which gives
    // 20..180. The other coordinate stays that of the grabbed point, while first and second are
    // the ends of the line.
    EXPECT_FLOAT_EQ(20, minimum.X);
    EXPECT_FLOAT_EQ(180, maximum.X);
    EXPECT_FLOAT_EQ(45, minimum.Y);
    EXPECT_FLOAT_EQ(0, first.Y);
    EXPECT_FLOAT_EQ(90, second.Y);
    ASSERT_EQ(S_OK, table.GetSeperatorLimits(PointF(0, 45), first, second, minimum, maximum));
    // The left edge has no neighbour on its outer side, so there the reach of 300 applies: 0 -
    // 300. On the inner side the limit is 100 - 20 = 80.
    EXPECT_FLOAT_EQ(-300, minimum.X);
    EXPECT_FLOAT_EQ(80, maximum.X);
    ASSERT_EQ(S_OK, table.GetSeperatorLimits(PointF(150, 30), first, second, minimum, maximum));
    EXPECT_FLOAT_EQ(20, minimum.Y);
    EXPECT_FLOAT_EQ(40, maximum.Y);
    EXPECT_FLOAT_EQ(150, minimum.X);

    // A tall table: only the ±300 reach applies.
    CTableData tall(nullptr, 100, 2000, 2, 1);
    ASSERT_EQ(S_OK, tall.GetSeperatorLimits(PointF(50, 1000), first, second, minimum, maximum));
    // The neighbouring lines lie at 0 and 2000 and would allow 20..1980. The reach of 300 around
    // the line at 1000 is narrower and decides.
    EXPECT_FLOAT_EQ(700, minimum.Y);
    EXPECT_FLOAT_EQ(1300, maximum.Y);

    // A marker value: after the failed calls it must still be there, which shows that the output
    // was not written. The point (50, 15) lies in the middle of a cell, away from all lines.
    minimum = PointF(-7, -7);
    EXPECT_EQ(E_INVALIDARG, table.GetSeperatorLimits(PointF(50, 15), first, second, minimum, maximum));
    EXPECT_EQ(E_INVALIDARG,
        table.GetSeperatorLimits(
            PointF(std::numeric_limits<float>::quiet_NaN(), 0), first, second, minimum, maximum));
    EXPECT_FLOAT_EQ(-7, minimum.X);
}

TEST(CTableDataStructureLines, DragBottomLineOfARowDown)
{
    CTableData table(nullptr, 300, 90, 3, 3);
    table.MoveSeperator(PointF(150, 30), PointF(150, 45));
    // Moving an inner horizontal line by 15 moves the lines below it by the same amount. The rows
    // under it keep their height and the table grows from 90 to 105.
    EXPECT_EQ((std::vector<float> { 0, 45, 75, 105 }), CTableDataStructureRows(table));
    table.MoveSeperator(PointF(100, 10), PointF(120, 10));
    // For a vertical line nothing else moves. The column on the left gains the 20 units that the
    // one on the right loses, and the table keeps its width.
    EXPECT_EQ((std::vector<float> { 0, 120, 200, 300 }), CTableDataStructureColumns(table));
    EXPECT_TRUE(CTableDataStructureConsistent(table));

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One coordinate that is not finite is enough to ignore the whole move, even when it lies
    // along the dragged line. With the target (nan, 10) the horizontal line has a usable y and
    // still has to stay.
    for (const PointF& to : { PointF(150, inf), PointF(nan, 10), PointF(-inf, 45) }) {
        table.MoveSeperator(PointF(150, 45), to);
        table.MoveSeperator(PointF(120, 10), to);
    }
    table.MoveSeperator(PointF(nan, nan), PointF(0, 0));
    EXPECT_EQ((std::vector<float> { 0, 45, 75, 105 }), CTableDataStructureRows(table));
    EXPECT_EQ((std::vector<float> { 0, 120, 200, 300 }), CTableDataStructureColumns(table));
}

TEST(CTableDataStructureLines, MoveThatTurnsACellInsideOutIsUndone)
{
    // Unclamped drags past a neighbouring line, and a cut line dragged
    // above its collinear partner's row.
    CTableData table(nullptr, 300, 60, 2, 1);
    table.SplitCell(0, 1, 2);
    const std::vector<float> columns = CTableDataStructureColumns(table);
    // MoveSeperator does not limit the target itself, so a caller that wants clamping takes it
    // from GetSeperatorLimits. Here the inner line at 150 is sent past the right edge at 300, and
    // then the right edge past the left one.
    table.MoveSeperator(PointF(150, 15), PointF(350, 15));
    table.MoveSeperator(PointF(300, 45), PointF(-10, 45));
    EXPECT_EQ(columns, CTableDataStructureColumns(table));

    CTableData rows(nullptr, 300, 90, 3, 3);
    const CTableDataStructureList tall { 1, 4 };
    CTableDataStructureSelect(rows, tall);
    rows.MergeCells(tall); // y = 30 cut in two
    // Five lines: 0, the two pieces of 30 left and right of the merged cell, 60 and 90. The drag
    // takes the right piece above the top edge, which would give the top right cell a negative
    // height.
    ASSERT_EQ(5u, rows.m_HorizontalSeperators.GetCount());
    const std::vector<float> before = CTableDataStructureRows(rows);
    rows.MoveSeperator(PointF(250, 30), PointF(250, -40));
    EXPECT_EQ(before, CTableDataStructureRows(rows));
    EXPECT_TRUE(CTableDataStructureConsistent(rows));
}

TEST(CTableDataStructureLines, DraggedPartialLineJoinsItsContinuation)
{
    // Two rows: the upper split in two columns, the lower in three.
    CTableData table(nullptr, 300, 60, 2, 1);
    // The lower cell is split first, because splitting cell 0 would move it to another index. The
    // lower row gets lines at 100 and 200, the upper one a line at 150.
    table.SplitCell(1, 1, 3);
    table.SplitCell(0, 1, 2);
    ASSERT_EQ(5u, table.m_VerticalSeperators.GetCount());
    // Stops 3 units short of the line at 200 in the lower row. The two meet at y = 30, so they
    // become one line, which takes the position of the line at rest and not that of the drop.
    table.MoveSeperator(PointF(150, 15), PointF(197, 15));
    ASSERT_EQ(4u, table.m_VerticalSeperators.GetCount());
    const boost::shared_ptr<CVerticalSeperator> survivor = table.m_VerticalSeperators[2];
    EXPECT_FLOAT_EQ(200, survivor->m_Position);
    EXPECT_FLOAT_EQ(0, survivor->GetStartBound()->m_Position);
    EXPECT_FLOAT_EQ(60, survivor->GetEndBound()->m_Position);
    EXPECT_EQ(survivor, table.GetCell(0)->m_RightSeperator);
    EXPECT_TRUE(CTableDataStructureConsistent(table));
}

TEST(CTableDataStructureLines, EvenSpacing)
{
    CTableData table(nullptr, 300, 90, 3, 3);
    table.m_HorizontalSeperators[1]->m_Position = 10;
    table.m_HorizontalSeperators[2]->m_Position = 50;
    EXPECT_FALSE(table.IsAllCellsSameHeight());
    EXPECT_TRUE(table.IsAllCellsSameWidth());
    table.MakeAllCellsSameHeight();
    // The outer edges stay at 0 and 90, and the three rows share the distance: 90 / 3 = 30. The
    // lines are shared by their cells, so moving them is enough to resize all rows.
    EXPECT_EQ((std::vector<float> { 0, 30, 60, 90 }), CTableDataStructureRows(table));
    EXPECT_TRUE(table.IsAllCellsSameHeight());

    table.m_VerticalSeperators[1]->m_Position = 50;
    table.m_HorizontalSeperators[2]->m_Position = 70;
    table.MakeAllCellsSameSize();
    EXPECT_EQ((std::vector<float> { 0, 100, 200, 300 }), CTableDataStructureColumns(table));
    EXPECT_EQ((std::vector<float> { 0, 30, 60, 90 }), CTableDataStructureRows(table));

    // The largest float is finite and would pass a check of the distance alone, but a line two
    // steps along would lie at twice that value, which overflows to infinity. The resulting
    // positions have to be usable too, or nothing may change.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
             std::numeric_limits<float>::max() }) {
        table.SetHorizontalLineSameDistance(bad, true);
        table.SetVerticalLineSameDistance(bad, true);
    }
    EXPECT_EQ((std::vector<float> { 0, 30, 60, 90 }), CTableDataStructureRows(table));
    EXPECT_EQ((std::vector<float> { 0, 100, 200, 300 }), CTableDataStructureColumns(table));

    // A table of one cell has no inner line to place, so both edges stay where they are. A table
    // without cells must not crash and reports no equal heights.
    CTableData one(nullptr, 120, 45, 1, 1);
    one.MakeAllCellsSameSize();
    one.MakeAllCellsSameHeight();
    EXPECT_EQ((std::vector<float> { 0, 45 }), CTableDataStructureRows(one));
    EXPECT_EQ((std::vector<float> { 0, 120 }), CTableDataStructureColumns(one));
    CTableData none(nullptr, 0, 0, 0, 0);
    EXPECT_FALSE(none.IsAllCellsSameHeight());
}

TEST(CTableDataStructureLines, EvenSpacingThatPartsOverlappingLinesIsUndone)
{
    // Top row split at 100, bottom row at 150; the top right cell ends at
    // a second line at y = 30 over its own width. Spacing by list order
    // parts the two: the top right cell would reach down over the bottom
    // right one, though neither turns inside out.
    CTableData table(nullptr, 200, 60, 2, 1);
    table.SplitCell(0, 1, 2);
    // Four columns in the lower row put lines at 50, 100 and 150. Merging the first three cells
    // then leaves only the one at 150, so the lower row is divided at another place than the upper
    // one.
    table.SplitCell(2, 1, 4);
    const CTableDataStructureList left { 2, 3, 4 };
    CTableDataStructureSelect(table, left);
    table.MergeCells(left);
    ASSERT_EQ(4, table.GetCellCount());
    CTableDataStructureExpectRect(table, 2, 0, 30, 150, 30);
    const boost::shared_ptr<CHorizontalSeperator> second(
        new CHorizontalSeperator(30, table.GetCell(1)->m_LeftSeperator, table.GetCell(1)->m_RightSeperator));
    // The new line must be in the list before it can serve as a side: a cell whose side is not
    // listed breaks the invariant. It lies at the same height as the long line, so the table is
    // still consistent.
    table.InsertNewSeperator(second);
    table.GetCell(1)->m_BottomSeperator = second;
    ASSERT_TRUE(CTableDataStructureConsistent(table));

    const std::vector<float> rows = CTableDataStructureRows(table);
    // By list order the four lines at 0, 30, 30 and 60 have three gaps and would go to 0, 20, 40
    // and 60. The two lines at 30 would part by 20 units, and the check for overlapping cells must
    // take the change back.
    table.MakeAllCellsSameHeight();
    EXPECT_EQ(rows, CTableDataStructureRows(table));
    EXPECT_TRUE(CTableDataStructureConsistent(table));
}

TEST(CTableDataStructureLines, ReplaceAndRemoveLines)
{
    CTableData table(nullptr, 300, 90, 3, 3);
    const boost::shared_ptr<CVerticalSeperator> old = table.m_VerticalSeperators[1];
    const boost::shared_ptr<CVerticalSeperator> stranger(new CVerticalSeperator);
    // Removing a line that the table does not hold is ignored.
    table.RemoveSeperator(stranger);
    EXPECT_EQ(4u, table.m_VerticalSeperators.GetCount());
    boost::shared_ptr<CVerticalSeperator> copy(
        new CVerticalSeperator(100, old->GetStartBound(), old->GetEndBound()));
    // Switches the cells from the old line to the copy but leaves the list alone. That is why the
    // count falls to 3 once the old line is removed, and why the copy has to be inserted
    // separately.
    table.ReplaceVerticalLine(old, copy);
    for (int i : { 0, 3, 6 })
        EXPECT_EQ(copy, table.GetCell(i)->m_RightSeperator) << i;
    for (int i : { 1, 4, 7 })
        EXPECT_EQ(copy, table.GetCell(i)->m_LeftSeperator) << i;
    table.RemoveSeperator(old);
    EXPECT_EQ(3u, table.m_VerticalSeperators.GetCount());
    table.InsertNewSeperator(copy);
    EXPECT_TRUE(CTableDataStructureConsistent(table));
}

// ---- removing cells

TEST(CTableDataStructureRemove, HoleKeepsSingleInnerLines)
{
    CTableData table(nullptr, 300, 90, 3, 3);
    const CTableDataStructureList hole { 4 };
    ASSERT_TRUE(table.CanRemoveCells(hole));
    table.RemoveCells(hole);
    EXPECT_EQ(8, table.GetCellCount());
    EXPECT_EQ((std::vector<float> { 0, 100, 200, 300 }), CTableDataStructureColumns(table));
    EXPECT_EQ((std::vector<float> { 0, 30, 60, 90 }), CTableDataStructureRows(table));
    // Each line around the hole is still needed over its full length by the cells beside, above
    // and below it. It must remain one object from edge to edge instead of being cut at the hole.
    for (size_t i : { 1u, 2u }) {
        EXPECT_FLOAT_EQ(0, table.m_VerticalSeperators[i]->GetStartBound()->m_Position);
        EXPECT_FLOAT_EQ(90, table.m_VerticalSeperators[i]->GetEndBound()->m_Position);
        EXPECT_FLOAT_EQ(0, table.m_HorizontalSeperators[i]->GetStartBound()->m_Position);
        EXPECT_FLOAT_EQ(300, table.m_HorizontalSeperators[i]->GetEndBound()->m_Position);
    }
    EXPECT_TRUE(CTableDataStructureConsistent(table));
}

TEST(CTableDataStructureRemove, LShapeShortensTheEdges)
{
    CTableData table(nullptr, 200, 60, 2, 2);
    table.RemoveCells(CTableDataStructureList { 1 });
    ASSERT_EQ(3, table.GetCellCount());
    const CHorizontalSeperator& top = *table.m_HorizontalSeperators[0];
    EXPECT_FLOAT_EQ(0, top.GetStartBound()->m_Position);
    // The top right cell is gone, so the top edge ends at the middle line instead of at 200. The
    // right edge likewise begins at y = 30, where the remaining right cell starts.
    EXPECT_FLOAT_EQ(100, top.GetEndBound()->m_Position);
    const CVerticalSeperator& right = *table.m_VerticalSeperators[table.m_VerticalSeperators.GetCount() - 1];
    EXPECT_FLOAT_EQ(200, right.m_Position);
    EXPECT_FLOAT_EQ(30, right.GetStartBound()->m_Position);
    EXPECT_FLOAT_EQ(60, right.GetEndBound()->m_Position);
    EXPECT_TRUE(CTableDataStructureConsistent(table));
}

TEST(CTableDataStructureRemove, RefusedListsChangeNothing)
{
    struct Case {
        const char* name;
        int rows, columns;
        std::initializer_list<int> cells;
    };
    const Case cases[] = {
        { "middle of one row", 1, 3, { 1 } },
        { "every cell", 2, 2, { 0, 1, 2, 3 } },
        { "empty", 2, 2, {} },
        { "out of order", 3, 3, { 5, 3 } },
        { "twice", 3, 3, { 3, 3 } },
        { "outside", 3, 3, { 3, 99 } },
        { "negative", 3, 3, { -1 } },
    };
    for (const Case& c : cases) {
        CTableData table(nullptr, 300, 90, c.rows, c.columns);
        const CTableDataStructureList list(c.cells);
        // Only the well-formed lists are put to CanRemoveCells. The four malformed ones go
        // straight to RemoveCells, which has to leave the table as it was.
        if (c.name != std::string("out of order") && c.name != std::string("twice")
            && c.name != std::string("outside") && c.name != std::string("negative")) {
            EXPECT_FALSE(table.CanRemoveCells(list)) << c.name;
        }
        const std::vector<float> columns = CTableDataStructureColumns(table);
        table.RemoveCells(list);
        EXPECT_EQ(c.rows * c.columns, table.GetCellCount()) << c.name;
        EXPECT_EQ(columns, CTableDataStructureColumns(table)) << c.name;
    }
}

TEST(CTableDataStructureRemove, EdgesTouchingOverlappingAndApart)
{
    // Top middle removed: the top edge falls into two lines with a gap;
    // y = 30 (bottoms of two cells, the whole top of the next row) is one.
    CTableData table(nullptr, 300, 90, 3, 3);
    table.RemoveCells(CTableDataStructureList { 1 });
    ASSERT_EQ(8, table.GetCellCount());
    // The zero appears twice: the top edge is now 0..100 and 200..300. These pieces do not touch
    // and must not be joined across the gap, although they lie at the same height.
    EXPECT_EQ((std::vector<float> { 0, 0, 30, 60, 90 }), CTableDataStructureRows(table));
    EXPECT_FLOAT_EQ(100, table.m_HorizontalSeperators[0]->GetEndBound()->m_Position);
    EXPECT_FLOAT_EQ(200, table.m_HorizontalSeperators[1]->GetStartBound()->m_Position);
    EXPECT_FLOAT_EQ(0, table.m_HorizontalSeperators[2]->GetStartBound()->m_Position);
    EXPECT_FLOAT_EQ(300, table.m_HorizontalSeperators[2]->GetEndBound()->m_Position);
    EXPECT_TRUE(CTableDataStructureConsistent(table));
}

TEST(CTableDataStructureRemove, RowThinnerThanTheRebuildToleranceIsKept)
{
    // The right column's lower row is 0.005 high: rebuilt from rectangles,
    // its edges would meet as one line. The removal is refused.
    CTableData table(nullptr, 20, 10, 1, 2);
    table.SplitCell(1, 2, 1);
    ASSERT_EQ(3u, table.m_HorizontalSeperators.GetCount());
    // Set directly, since a drag would keep its distance from the bottom edge at 10. The lower
    // right cell is left with a height of 0.005.
    table.m_HorizontalSeperators[1]->m_Position = 9.995f;
    ASSERT_TRUE(CTableDataStructureConsistent(table));
    const CTableDataStructureList left { 0 };
    // The predicate agrees and the removal still changes nothing. A caller must therefore not
    // count on the cell being gone after CanRemoveCells said yes.
    ASSERT_TRUE(table.CanRemoveCells(left));
    table.RemoveCells(left);
    EXPECT_EQ(3, table.GetCellCount());
    EXPECT_EQ((std::vector<float> { 0, 9.995f, 10 }), CTableDataStructureRows(table));
    EXPECT_TRUE(CTableDataStructureConsistent(table));
}

TEST(CTableDataStructureRemove, PartialLinesFuse)
{
    // The middle line of a 2 x 2 table made of two objects side by side.
    CTableData table(nullptr, 200, 60, 2, 2);
    const boost::shared_ptr<CHorizontalSeperator> whole = table.m_HorizontalSeperators[1];
    boost::shared_ptr<CHorizontalSeperator> left(
        new CHorizontalSeperator(30, table.m_VerticalSeperators[0], table.m_VerticalSeperators[1]));
    boost::shared_ptr<CHorizontalSeperator> right(
        new CHorizontalSeperator(30, table.m_VerticalSeperators[1], table.m_VerticalSeperators[2]));
    // The cells are moved to the two halves before the whole line is taken out, so that no cell
    // ends up with a side outside the list. Each half serves the cell above it and the cell below
    // it.
    table.GetCell(0)->m_BottomSeperator = left;
    table.GetCell(2)->m_TopSeperator = left;
    table.GetCell(1)->m_BottomSeperator = right;
    table.GetCell(3)->m_TopSeperator = right;
    table.RemoveSeperator(whole);
    table.InsertNewSeperator(left);
    table.InsertNewSeperator(right);
    ASSERT_TRUE(CTableDataStructureConsistent(table));

    table.RemoveCells(CTableDataStructureList { 0 });
    ASSERT_EQ(3, table.GetCellCount());
    // The two halves touch at x = 100 and come out as one line at 30 from 0 to 200. The removed
    // cell lay above the left half, which cell 2 still needs as its top.
    EXPECT_EQ((std::vector<float> { 0, 30, 60 }), CTableDataStructureRows(table));
    EXPECT_FLOAT_EQ(0, table.m_HorizontalSeperators[1]->GetStartBound()->m_Position);
    EXPECT_FLOAT_EQ(200, table.m_HorizontalSeperators[1]->GetEndBound()->m_Position);
    EXPECT_TRUE(CTableDataStructureConsistent(table));
}

TEST(CTableDataStructureRemove, ReadCellWithNegativeSizeGivesForwardLines)
{
    // A cell written with a negative width and height: its lines must run
    // forwards, or joining takes parallel lines for continuations.
    TiXmlDocument document;
    document.Parse(
        "<g class=\"table\"><svg class=\"cell\" x=\"100\" y=\"0\" width=\"-100\" height=\"-10\"/></g>");
    // Starts without cells or lines, so what is checked below comes from the XML alone.
    CTableData table(nullptr, 0, 0, 0, 0);
    ASSERT_EQ(S_OK, table.LoadFromXML(document.RootElement(), nullptr));
    // The corner at 100 with a width of -100 becomes 0..100, and the top at 0 with a height of -10
    // becomes -10..0. The rectangle is the same area, written with positive sizes.
    CTableDataStructureExpectRect(table, 0, 0, -10, 100, 10);
    for (size_t i = 0; i < table.m_VerticalSeperators.GetCount(); ++i)
        EXPECT_LT(table.m_VerticalSeperators[i]->GetStartBound()->m_Position,
            table.m_VerticalSeperators[i]->GetEndBound()->m_Position);
    for (size_t i = 0; i < table.m_HorizontalSeperators.GetCount(); ++i)
        EXPECT_LT(table.m_HorizontalSeperators[i]->GetStartBound()->m_Position,
            table.m_HorizontalSeperators[i]->GetEndBound()->m_Position);
    table.SplitCell(0, 2, 3);
    EXPECT_EQ(6, table.GetCellCount());
    EXPECT_TRUE(CTableDataStructureConsistent(table));
}

TEST(CTableDataStructureLines, RowRefitAfterColumnDragKeepsLinesInOrder)
{
    // A tall cell beside two short ones and a hole: refitting its row to its
    // text after the column line moves would lift its bottom line above
    // lines listed before it.
    TiXmlDocument document;
    document.Parse("<g class=\"table\"><svg class=\"cell\" x=\"0\" y=\"0\" width=\"100\" height=\"300\"/>"
                   "<svg class=\"cell\" x=\"100\" y=\"0\" width=\"100\" height=\"100\"/>"
                   "<svg class=\"cell\" x=\"100\" y=\"100\" width=\"100\" height=\"100\"/></g>");
    CTableData table(nullptr, 0, 0, 0, 0);
    ASSERT_EQ(S_OK, table.LoadFromXML(document.RootElement(), nullptr));
    ASSERT_EQ(3, table.GetCellCount());
    table.GetCell(0)->SetContent(CTableDataStructureText(L"kurz", 1));
    table.MoveSeperator(PointF(100, 50), PointF(80, 50));
    EXPECT_EQ((std::vector<float> { 0, 80, 200 }), CTableDataStructureColumns(table));
    const std::vector<float> rows = CTableDataStructureRows(table);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    // The bottom line of the tall cell stays at 300, although its short text would need less.
    // Pulled up, it would pass the lines at 100 and 200 that belong to the right cells.
    EXPECT_EQ((std::vector<float> { 0, 100, 200, 300 }), rows);
    EXPECT_TRUE(CTableDataStructureConsistent(table));
}

TEST(CTableDataStructureRows, DeleteColumnOverASplitEdgeIsUndone)
{
    // Two cells of one line of text, the right one taller: refitting both
    // rows after a column drag leaves the bottom edge as two pieces meeting
    // end to end, and the right edge ends at the right piece.
    TiXmlDocument document;
    document.Parse("<g class=\"table\"><svg class=\"cell\" x=\"0\" y=\"0\" width=\"100\" height=\"200\"/>"
                   "<svg class=\"cell\" x=\"100\" y=\"0\" width=\"100\" height=\"300\"/></g>");
    CTableData table(nullptr, 0, 0, 0, 0);
    ASSERT_EQ(S_OK, table.LoadFromXML(document.RootElement(), nullptr));
    table.GetCell(0)->SetContent(CTableDataStructureText(L"kurz", 1));
    // The same word in both cells makes both rows shrink to one height. The different numbers only
    // tell the contents apart.
    table.GetCell(1)->SetContent(CTableDataStructureText(L"kurz", 2));
    table.MoveSeperator(PointF(100, 50), PointF(90, 50));
    ASSERT_EQ(3u, table.m_HorizontalSeperators.GetCount());
    // Exact equality is needed here: the two pieces must lie at one position for the case to
    // arise. The assertion guards the setup, not the result.
    ASSERT_EQ(table.m_HorizontalSeperators[1]->m_Position, table.m_HorizontalSeperators[2]->m_Position);
    ASSERT_TRUE(CTableDataStructureConsistent(table));

    const CTableDataStructureList right { 1 };
    CTableDataStructureSelect(table, right);
    // Another case where the predicate agrees but the edit is taken back. DeleteColumn has to
    // leave both cells and all three column lines in place.
    ASSERT_TRUE(table.CanDeleteColumn(right));
    table.DeleteColumn(right);
    EXPECT_EQ(2, table.GetCellCount());
    EXPECT_EQ((std::vector<float> { 0, 90, 200 }), CTableDataStructureColumns(table));
    EXPECT_TRUE(CTableDataStructureConsistent(table));
}

// ---- random edits

// Selects the cells sharing cell i's top and bottom (or left and right).
void CTableDataStructureBand(CTableData& table, int i, bool row, CAtlArray<int>& out)
{
    // Compares the line objects, so a cell at the same height that is bounded by another piece of
    // a cut line is not taken in. The list rises in index order and holds at least cell i itself.
    const CTableCell& cell = *table.GetCell(i);
    for (int k = 0; k < table.GetCellCount(); ++k) {
        const CTableCell& other = *table.GetCell(k);
        if (row ? (other.m_TopSeperator == cell.m_TopSeperator
                && other.m_BottomSeperator == cell.m_BottomSeperator)
                : (other.m_LeftSeperator == cell.m_LeftSeperator
                    && other.m_RightSeperator == cell.m_RightSeperator))
            out.Add(k);
    }
    table.SelectCells(out);
}

TEST(CTableDataStructureRandom, EditsKeepTheInvariants)
{
    // The seed is fixed, and the sequence of this generator is laid down by the standard. The
    // numbers are reduced with % because the library's distributions may differ between
    // implementations, and a failure should be repeatable everywhere.
    std::mt19937 random(20261217);
    for (int round = 0; round < 300; ++round) {
        const int rows = 1 + int(random() % 6);
        const int columns = 1 + int(random() % 6);
        // Cells start out 60 wide and 40 high. The height is not above 40, so splitting a cell or
        // inserting a row becomes possible only after other edits have made a cell taller.
        CTableData table(nullptr, 60 * columns, 40 * rows, rows, columns);
        for (int step = 0; step < 40 && table.GetCellCount() > 0; ++step) {
            // Both indexes are drawn in each step, also when the operation uses only i, and they
            // are drawn in separate statements to fix their order.
            const int i = int(random() % unsigned(table.GetCellCount()));
            const int j = int(random() % unsigned(table.GetCellCount()));
            // Nine values for eight operations: 6 and 7 both drag a line, which makes that twice
            // as likely, and 8 falls through to the default, which removes a cell.
            const int op = int(random() % 9);
            switch (op) {
            case 0: { // merge the cells inside two cells' box
                const RectF a = table.GetCellRect(i);
                const RectF b = table.GetCellRect(j);
                const float x0 = std::min(a.X, b.X), y0 = std::min(a.Y, b.Y);
                const float x1 = std::max(a.X + a.Width, b.X + b.Width);
                const float y1 = std::max(a.Y + a.Height, b.Y + b.Height);
                CAtlArray<int> list;
                for (int k = 0; k < table.GetCellCount(); ++k) {
                    const RectF r = table.GetCellRect(k);
                    // Takes the cells that lie entirely inside the box. Cells crossing its border
                    // are left out, and then CanMergeCells has to refuse the ragged rest. The
                    // exact comparison works for the two corner cells because their edges are
                    // computed by the same sums.
                    if (r.X >= x0 && r.Y >= y0 && r.X + r.Width <= x1 && r.Y + r.Height <= y1)
                        list.Add(k);
                }
                table.SelectCells(list);
                if (table.CanMergeCells(list))
                    table.MergeCells(list);
                break;
            }
            case 1: {
                // Drawn in a fixed order: compilers order a call's arguments
                // differently, and the seed must give the same edits.
                if (table.GetCellRect(i).Width > 40 && table.GetCellRect(i).Height > 40) {
                    // One or two parts in each direction, so a split into 1 x 1 occurs too. The
                    // size check above leaves each half larger than 20 units.
                    const int splitRows = 1 + int(random() % 2);
                    const int splitColumns = 1 + int(random() % 2);
                    table.SplitCell(i, splitRows, splitColumns);
                }
                break;
            }
            case 2: {
                CAtlArray<int> list;
                // Besides filling the list this selects its cells, which the deleting operations
                // below rely on.
                CTableDataStructureBand(table, i, true, list);
                if (table.CanInsertRow(list) && table.GetCellRect(i).Height > 40)
                    table.InsertRow(list);
                break;
            }
            case 3: {
                CAtlArray<int> list;
                CTableDataStructureBand(table, i, false, list);
                if (table.CanInsertColumn(list) && table.GetCellRect(i).Width > 40)
                    table.InsertColumn(list);
                break;
            }
            case 4: {
                CAtlArray<int> list;
                CTableDataStructureBand(table, i, true, list);
                if (table.CanDeleteRow(list))
                    table.DeleteRow(list);
                break;
            }
            case 5: {
                CAtlArray<int> list;
                CTableDataStructureBand(table, i, false, list);
                if (table.CanDeleteColumn(list))
                    table.DeleteColumn(list);
                break;
            }
            case 6:
            case 7: { // drag a side of a cell within its limits
                const RectF r = table.GetCellRect(i);
                const bool vertical = random() % 2 == 0;
                // Grabs the middle of the right or the bottom side. The edges of the table are
                // reached this way too, except for the left and top ones.
                const PointF grab = vertical ? PointF(r.X + r.Width, r.Y + r.Height / 2)
                                             : PointF(r.X + r.Width / 2, r.Y + r.Height);
                PointF first, second, minimum, maximum;
                // Leaves the switch and not the loop, so the invariants are checked after this
                // step as well.
                if (table.GetSeperatorLimits(grab, first, second, minimum, maximum) != S_OK)
                    break;
                // Runs from 0 to 1 in thousandths with both ends included, so a line is also
                // dragged exactly to its limits.
                const float t = float(random() % 1001) / 1000.0f;
                const PointF to(
                    minimum.X + (maximum.X - minimum.X) * t, minimum.Y + (maximum.Y - minimum.Y) * t);
                table.MoveSeperator(grab, to);
                break;
            }
            default: {
                CAtlArray<int> list;
                list.Add(i);
                if (table.CanRemoveCells(list))
                    table.RemoveCells(list);
                break;
            }
            }
            // Checked after each single edit, so the failure names the step that broke the table.
            // With the fixed seed, round and step are enough to reach the same state again.
            ASSERT_TRUE(CTableDataStructureConsistent(table))
                << "round " << round << " step " << step << " op " << op;
            // The line and cell checks would accept a table that has fallen into islands, so the
            // connection of the cells is tested separately.
            ASSERT_TRUE(table.IsCellUnited()) << "round " << round << " step " << step << " op " << op;
        }
    }
}

} // namespace
