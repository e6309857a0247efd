// The table model's selection, arrow-key moves, drop target and shading.

#include "CTableData.h"

#include "CHorizontalSeperator.h"
#include "CLongProp.h"
#include "CTableCell.h"
#include "CTextHelper.h"
#include "CVerticalSeperator.h"
#include "CoAnnotationText.h"
#include "RegisterTextTableQuestionAnnotations.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Drives the table's selection and the questions that depend on cell geometry: moves, neighbours,
// hits under a rectangle, the drop target and the show state. Tables are regular grids built by
// the constructor, loaded from rectangles as XML, or assembled from separator lines where the
// layout is irregular. Cells are numbered from 0, row by row in the grids, and the helpers turn
// index lists into vectors for comparison. A move or query that finds nothing reports that through
// its result and leaves the selection alone.
struct CTableDataSelectionTestRect {
    float x, y, width, height;
};

// A model read from cell rectangles (the page form rebuilds the lines).
void CTableDataSelectionTestLoad(CTableData& table, const std::vector<CTableDataSelectionTestRect>& cells)
{
    std::string text = "<g class=\"table\">";
    for (const CTableDataSelectionTestRect& r : cells) {
        // Values like 200.000 keep the element at about a hundred characters, well within the
        // buffer. Longer output would be cut off and leave broken XML.
        char cell[200];
        std::snprintf(cell, sizeof cell,
            "<svg class=\"cell\" x=\"%.3f\" y=\"%.3f\" width=\"%.3f\" height=\"%.3f\"><st_cellset/></svg>",
            r.x, r.y, r.width, r.height);
        text += cell;
    }
    text += "</g>";
    TiXmlDocument document;
    document.Parse(text.c_str());
    // A failed assertion leaves only this helper and not the test that called it, so a caller
    // should check the cell count before it uses the cells.
    ASSERT_EQ(S_OK, table.LoadFromXML(document.RootElement(), nullptr));
}

std::vector<int> CTableDataSelectionTestSelected(CTableData& table)
{
    CAtlArray<int> list;
    table.GetAllSelectCellsIndex(list);
    return std::vector<int>(list.GetData(), list.GetData() + list.GetCount());
}

void CTableDataSelectionTestSelect(CTableData& table, std::vector<int> indices)
{
    CAtlArray<int> list;
    for (int i : indices)
        list.Add(i);
    table.SelectCells(list);
}

// The identifier is stored under code 7, so a test can recognise the object when the table reports
// it.
CComPtr<IAnnotation4Base> CTableDataSelectionTestText(const wchar_t* words, long identifier)
{
    RegisterTextTableQuestionAnnotations();
    CComPtr<IAnnotation4Base> object = CoAnnotationText::CreateInstance(nullptr);
    CAtlString text(words);
    CFontInfo font(CAtlString(L"Arial"), 0, 12, false, false, false, 0);
    CTextHelper::SetText(object, text, &font, 0, 1000, false);
    object->PutProperty(CLongProp(PROPERTYID(7), identifier));
    return object;
}

TEST(CTableDataSelectionTest, SelectingIgnoresIndicesThatNameNoCell)
{
    CTableData table(nullptr, 300, 90, 3, 3);
    EXPECT_FALSE(table.IsAllCellSelected());
    // The list holds 4 twice and three indices outside 0 to 8. What remains is 1 and 4, in
    // ascending order and counted once each.
    CTableDataSelectionTestSelect(table, { 4, -1, 9, 1, 1000, 4 });
    EXPECT_EQ((std::vector<int> { 1, 4 }), CTableDataSelectionTestSelected(table));
    EXPECT_EQ(2, table.GetSelCount());
    // GetSelItem counts positions within the selection, not cells: position 1 of the selection 1
    // and 4 is cell 4. Positions outside it give null, or -1 from GetSelItemIndex.
    EXPECT_EQ(table.GetCell(4), table.GetSelItem(1));
    EXPECT_FALSE(table.GetSelItem(2));
    EXPECT_FALSE(table.GetSelItem(-1));
    EXPECT_EQ(1, table.GetSelItemIndex(0));
    EXPECT_EQ(-1, table.GetSelItemIndex(2));
    EXPECT_TRUE(table.IsSelectedCell(4));
    EXPECT_FALSE(table.IsSelectedCell(0));
    // Unlike the position queries, a cell index out of range throws here.
    EXPECT_THROW(table.IsSelectedCell(9), std::exception);
    EXPECT_THROW(table.IsSelectedCell(-1), std::exception);

    // A new selection replaces the old one.
    CTableDataSelectionTestSelect(table, { 0 });
    EXPECT_EQ((std::vector<int> { 0 }), CTableDataSelectionTestSelected(table));
    CTableDataSelectionTestSelect(table, { 0, 1, 2, 3, 4, 5, 6, 7, 8 });
    EXPECT_TRUE(table.IsAllCellSelected());
    table.UnselectAll();
    EXPECT_EQ(0, table.GetSelCount());

    CTableData empty(nullptr, 0, 0, 0, 0);
    // With no cells there is none that is not selected, so the answer is true.
    EXPECT_TRUE(empty.IsAllCellSelected());
}

// One move: the selection before it, the member function to call, its expected result and the
// selection after it.
struct CTableDataSelectionTestMove {
    const char* name;
    std::vector<int> selected;
    bool (CTableData::*move)();
    bool moved;
    std::vector<int> after;
};

TEST(CTableDataSelectionTest, MovesInAThreeByThreeGrid)
{
    // Next starts from the last selected cell and previous from the first: with 2 and 5 selected
    // they reach 6 and 1. Both wrap around the ends of the table. Up and down also start from the
    // first and the last cell, so 4 and 8 go up to 1, but they stop at the border and keep the
    // selection.
    const CTableDataSelectionTestMove cases[] = {
        { "next from the last wraps", { 8 }, &CTableData::MoveNext, true, { 0 } },
        { "previous from the first wraps", { 0 }, &CTableData::MovePrev, true, { 8 } },
        { "next after 2 and 5", { 2, 5 }, &CTableData::MoveNext, true, { 6 } },
        { "previous before 2 and 5", { 2, 5 }, &CTableData::MovePrev, true, { 1 } },
        { "up from cell 0", { 0 }, &CTableData::MoveUp, false, { 0 } },
        { "up from the top row", { 2 }, &CTableData::MoveUp, false, { 2 } },
        { "up in the grid", { 7 }, &CTableData::MoveUp, true, { 4 } },
        { "up from the first of several", { 4, 8 }, &CTableData::MoveUp, true, { 1 } },
        { "down in the grid", { 1 }, &CTableData::MoveDown, true, { 4 } },
        { "down from the last of several", { 0, 4 }, &CTableData::MoveDown, true, { 7 } },
        { "down from the bottom row", { 6 }, &CTableData::MoveDown, false, { 6 } },
        { "next with none", {}, &CTableData::MoveNext, false, {} },
        { "previous with none", {}, &CTableData::MovePrev, false, {} },
        { "up with none", {}, &CTableData::MoveUp, false, {} },
        { "down with none", {}, &CTableData::MoveDown, false, {} },
    };
    for (const CTableDataSelectionTestMove& c : cases) {
        SCOPED_TRACE(c.name);
        CTableData table(nullptr, 300, 90, 3, 3);
        CTableDataSelectionTestSelect(table, c.selected);
        // The parentheses are needed because a call binds tighter than the member pointer
        // operator.
        EXPECT_EQ(c.moved, (table.*c.move)());
        EXPECT_EQ(c.after, CTableDataSelectionTestSelected(table));
    }
}

TEST(CTableDataSelectionTest, UpAndDownThroughMergedAndWideCells)
{
    // Row 0: one cell over both columns; row 1: two cells; row 2: one wide
    // cell under both.
    CTableData table(nullptr, 0, 0, 0, 0);
    // Two columns of 100 and three rows of 40, with cells 0 and 3 spanning both columns.
    CTableDataSelectionTestLoad(
        table, { { 0, 0, 200, 40 }, { 0, 40, 100, 40 }, { 100, 40, 100, 40 }, { 0, 80, 200, 40 } });
    ASSERT_EQ(4, table.GetCellCount());
    EXPECT_EQ(0, table.GetMoveUpCell(1));
    EXPECT_EQ(0, table.GetMoveUpCell(2));
    // Both cells above are 50 away from the wide cell's centre: the first.
    EXPECT_EQ(1, table.GetMoveUpCell(3));
    // Cell 0 has its centre at x = 100, while the cells below have theirs at 50 and 150. The tie
    // goes to the first one, as it does on the way up.
    EXPECT_EQ(1, table.GetMoveDownCell(0));
    EXPECT_EQ(3, table.GetMoveDownCell(2));
    EXPECT_EQ(-1, table.GetMoveDownCell(3));
    EXPECT_EQ(-1, table.GetMoveUpCell(0));
    // Index 4 is one past the last cell. Bad indices give -1, the same answer as a cell at the
    // border.
    EXPECT_EQ(-1, table.GetMoveUpCell(4));
    EXPECT_EQ(-1, table.GetMoveDownCell(-1));

    // Two moves in a row show that the second starts from the cell the first one selected.
    CTableDataSelectionTestSelect(table, { 3 });
    EXPECT_TRUE(table.MoveUp());
    EXPECT_EQ((std::vector<int> { 1 }), CTableDataSelectionTestSelected(table));
    EXPECT_TRUE(table.MoveUp());
    EXPECT_EQ((std::vector<int> { 0 }), CTableDataSelectionTestSelected(table));
}

TEST(CTableDataSelectionTest, UpAndDownFallBackToACellBeside)
{
    // A at (0, 0, 100, 40) and B at (100, 20, 100, 40) share only the line
    // x = 100; no cell shares the top or bottom line of either.
    CTableData table(nullptr, 0, 0, 0, 0);
    // The lines are built by hand because a regular grid cannot give this shape. Cells share their
    // separators through the pointers.
    boost::shared_ptr<CHorizontalSeperator> y0(new CHorizontalSeperator), y20(new CHorizontalSeperator),
        y40(new CHorizontalSeperator), y60(new CHorizontalSeperator);
    y0->m_Position = 0;
    y20->m_Position = 20;
    y40->m_Position = 40;
    y60->m_Position = 60;
    // The line at x = 100 runs from 0 to 60, so it covers the side of both cells.
    boost::shared_ptr<CVerticalSeperator> x0(new CVerticalSeperator(0, y0, y40)),
        x100(new CVerticalSeperator(100, y0, y60)), x200(new CVerticalSeperator(200, y20, y60));
    // The right cell is inserted first. The table orders its cells itself, so the left one,
    // starting at x = 0, must still become cell 0.
    table.InsertNewCell(boost::shared_ptr<CTableCell>(new CTableCell(nullptr, x100, y20, x200, y60)));
    table.InsertNewCell(boost::shared_ptr<CTableCell>(new CTableCell(nullptr, x0, y0, x100, y40)));
    ASSERT_EQ(2, table.GetCellCount());
    EXPECT_EQ(0.0f, table.GetCellRect(0).X);
    // With nothing directly above or below, the cell beside counts by its height: cell 0 starts at
    // y = 0 and lies above cell 1, which starts at 20. The opposite directions find nothing.
    EXPECT_EQ(0, table.GetMoveUpCell(1));
    EXPECT_EQ(1, table.GetMoveDownCell(0));
    EXPECT_EQ(-1, table.GetMoveUpCell(0));
    EXPECT_EQ(-1, table.GetMoveDownCell(1));
}

TEST(CTableDataSelectionTest, NeighboursShareTheLineAndMeetAlongIt)
{
    CTableData table(nullptr, 300, 90, 3, 3);
    // The four queries share one array and append to it, so the result shows them one after
    // another.
    CAtlArray<int> out;
    EXPECT_TRUE(table.QueryUpperNeighbors(4, out));
    EXPECT_TRUE(table.QueryLowerNeighbors(4, out));
    EXPECT_TRUE(table.QueryLeftNeighbors(4, out));
    EXPECT_TRUE(table.QueryRightNeighbors(4, out));
    // The regular grid's lines span the table, so the diagonal cells touch
    // at their corners along the shared line: they count too.
    std::vector<int> got(out.GetData(), out.GetData() + out.GetCount());
    // Three cells for each side of the middle cell: above, below, left and right. Corner cells
    // such as 0 appear twice, once for each line they share.
    EXPECT_EQ((std::vector<int> { 0, 1, 2, 6, 7, 8, 0, 3, 6, 2, 5, 8 }), got);
    out.RemoveAll();
    // Cell 1 is in the top row and so has no upper neighbour. This and the bad indices return
    // false and add nothing.
    EXPECT_FALSE(table.QueryUpperNeighbors(1, out));
    EXPECT_FALSE(table.QueryLeftNeighbors(9, out));
    EXPECT_FALSE(table.QueryRightNeighbors(-1, out));
    EXPECT_TRUE(out.IsEmpty());
}

TEST(CTableDataSelectionTest, CellsUnderARectangle)
{
    CTableData table(nullptr, 300, 90, 3, 3); // cells 100 x 30
    // Cells hit by a rectangle must overlap it; a common edge does not count. The rectangle at
    // (90, 20) with size 20 x 20 reaches to (110, 40) and crosses both x = 100 and y = 30, so it
    // hits four cells. A width of 0 is widened to 1, which moves the rectangle on the line x = 100
    // into cell 4.
    struct Case {
        const char* name;
        RectF rect;
        std::vector<int> hit;
    } const cases[] = {
        { "zero size inside a cell counts as 1 x 1", RectF(150, 45, 0, 0), { 4 } },
        { "touching an edge only", RectF(100, 30, 0, 30), { 4 } },
        { "right edge touching the next cell", RectF(0, 0, 100, 30), { 0 } },
        { "over four cells", RectF(90, 20, 20, 20), { 0, 1, 3, 4 } },
        { "outside", RectF(400, 400, 10, 10), {} },
        { "not a number", RectF(std::nanf(""), 0, 10, 10), {} },
        { "size not a number counts as 1 x 1", RectF(150, 45, std::nanf(""), std::nanf("")), { 4 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAtlArray<int> out;
        const bool differs = table.GetCells(c.rect, out);
        EXPECT_EQ(c.hit, std::vector<int>(out.GetData(), out.GetData() + out.GetCount()));
        // The result tells whether the hit cells differ from the selection. Nothing is selected in
        // these tables, so it is true exactly when something was hit.
        EXPECT_EQ(!c.hit.empty(), differs);
    }
    // The same set as the selection: no difference, and the selection stays.
    CTableDataSelectionTestSelect(table, { 0, 1, 3, 4 });
    CAtlArray<int> out;
    EXPECT_FALSE(table.GetCells(RectF(90, 20, 20, 20), out));
    // GetCells only reports; selecting the cells is left to the caller.
    EXPECT_EQ(4, table.GetSelCount());
    CTableData empty(nullptr, 0, 0, 0, 0);
    EXPECT_FALSE(empty.GetCells(RectF(0, 0, 10, 10), out));
}

TEST(CTableDataSelectionTest, DropTargetReportsChangesOnly)
{
    CTableData table(nullptr, 300, 90, 3, 3);
    // The result is true only when the target cell changes, so that a caller can redraw just then.
    // (150, 45) lies in cell 4 and (160, 50) does too, which gives false.
    EXPECT_TRUE(table.ShowDropFeedback(PointF(150, 45)));
    EXPECT_EQ(4, table.m_DropFeedbackCell);
    EXPECT_FALSE(table.ShowDropFeedback(PointF(160, 50)));
    // Leaving the table is a change as well and sets the target to -1. A second point outside is
    // no further change.
    EXPECT_TRUE(table.ShowDropFeedback(PointF(500, 45)));
    EXPECT_EQ(-1, table.m_DropFeedbackCell);
    EXPECT_FALSE(table.ShowDropFeedback(PointF(-5, -5)));
    // The table's top left corner belongs to cell 0.
    EXPECT_TRUE(table.ShowDropFeedback(PointF(0, 0)));
    table.HideDropFeedback();
    EXPECT_EQ(-1, table.m_DropFeedbackCell);
}

TEST(CTableDataSelectionTest, ShowStates)
{
    CTableData table(nullptr, 300, 30, 1, 3);
    TABLE_SHOW_STATE state = TABLE_SHOW_NONE;
    table.QueryShowState(state);
    EXPECT_EQ(TABLE_SHOW_ALL_SHOWN, state);
    // With no cell selected the query still returns true but sets the state back to none.
    EXPECT_TRUE(table.QuerySelCellsShowState(state));
    EXPECT_EQ(TABLE_SHOW_NONE, state);

    CTableDataSelectionTestSelect(table, { 0, 2 });
    // Cells 0 and 2 become shaded while cell 1 stays shown, so the whole table is mixed although
    // the selection is uniform.
    table.SetSelCellsShow(false);
    table.QueryShowState(state);
    EXPECT_EQ(TABLE_SHOW_MIXED, state);
    EXPECT_TRUE(table.QuerySelCellsShowState(state));
    EXPECT_EQ(TABLE_SHOW_ALL_SHADED, state);
    // Cell 1 is shown and cell 2 shaded, so this selection is mixed.
    CTableDataSelectionTestSelect(table, { 1, 2 });
    EXPECT_TRUE(table.QuerySelCellsShowState(state));
    EXPECT_EQ(TABLE_SHOW_MIXED, state);

    // x = 250 falls in cell 2, which covers 200 to 300. The point queries do not look at the
    // selection.
    EXPECT_TRUE(table.QueryShowStateAtPoint(PointF(250, 10), state));
    EXPECT_EQ(TABLE_SHOW_ALL_SHADED, state);
    table.SetShowAtPoint(PointF(250, 10));
    EXPECT_TRUE(table.QueryShowStateAtPoint(PointF(250, 10), state));
    EXPECT_EQ(TABLE_SHOW_ALL_SHOWN, state);
    // Below the table there is no cell: the result is false and the state is set to none instead
    // of keeping its old value.
    EXPECT_FALSE(table.QueryShowStateAtPoint(PointF(250, 100), state));
    EXPECT_EQ(TABLE_SHOW_NONE, state);
    table.SetShowAtPoint(PointF(250, 100));

    // SetShow changes the whole table regardless of the selection, which is still 1 and 2.
    table.SetShow(false);
    table.QueryShowState(state);
    EXPECT_EQ(TABLE_SHOW_ALL_SHADED, state);
    table.SetShow(true);
    table.QueryShowState(state);
    EXPECT_EQ(TABLE_SHOW_ALL_SHOWN, state);

    CTableData empty(nullptr, 0, 0, 0, 0);
    empty.QueryShowState(state);
    // A table without cells counts as fully shaded, not as none.
    EXPECT_EQ(TABLE_SHOW_ALL_SHADED, state);
}

TEST(CTableDataSelectionTest, IdentifiersOfSelectedContentsAndCellQueries)
{
    CTableData table(nullptr, 300, 30, 1, 3);
    // Cell 1 stays empty on purpose, to see how the queries treat a cell without content.
    table.GetCell(0)->SetContent(CTableDataSelectionTestText(L"eins", 41));
    table.GetCell(2)->SetContent(CTableDataSelectionTestText(L"drei", 43));
    CTableDataSelectionTestSelect(table, { 0, 1, 2 });
    CAtlArray<ANNOTATION_ID> ids;
    ids.Add(7); // not cleared first
    // The identifiers are appended after the 7 in the order of the cells. The empty cell 1 adds no
    // entry, so the list grows by two.
    table.GetSelectedAnnotationIDs(ids);
    ASSERT_EQ(3u, ids.GetCount());
    EXPECT_EQ(7u, ids[0]);
    EXPECT_EQ(41u, ids[1]);
    EXPECT_EQ(43u, ids[2]);

    EXPECT_TRUE(table.IsTextContent(0));
    EXPECT_FALSE(table.IsTextContent(1));
    // Index 3 is past the last cell and is answered like an empty cell, without an exception.
    EXPECT_FALSE(table.IsTextContent(3));
    EXPECT_FALSE(table.IsTextInShapeContent(0));
    EXPECT_FALSE(table.IsTextInShapeContent(-1));
    // Text content has type 1; an empty cell and a bad index both give -1.
    EXPECT_EQ(1, table.GetCellContentType(0));
    EXPECT_EQ(-1, table.GetCellContentType(1));
    EXPECT_EQ(-1, table.GetCellContentType(3));
    CAtlString link, sound;
    ANNOTATION_ID id = 0;
    // A text without a link gives false, and so does an index that names no cell.
    EXPECT_FALSE(table.QueryCellLink(0, link, sound, id));
    EXPECT_FALSE(table.QueryCellLink(5, link, sound, id));
}

} // namespace
