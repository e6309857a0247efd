// Rows and columns: recognising them, inserting next to a run of cells and
// deleting a selected one.

#include "CTableData.h"

#include "CHorizontalSeperator.h"
#include "CTableCell.h"
#include "CTableDataSaved.h"
#include "CVerticalSeperator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Cut lines of neighbouring cells this close count as one.
constexpr float kTableDataRowsTolerance = 0.011f;

// Strictly ascending and inside the table.
bool TableDataRowsValidList(const CAtlArray<int>& list, size_t count)
{
    // Strict ascent also rules out duplicates: {2, 2} fails at the second entry. An empty list
    // passes, so callers test for that themselves.
    for (size_t i = 0; i < list.GetCount(); ++i) {
        if (list[i] < 0 || size_t(list[i]) >= count || (i > 0 && list[i] <= list[i - 1]))
            return false;
    }
    return true;
}

// The complement of a list: every other cell index, ascending.
void TableDataRowsComplement(const CAtlArray<int>& list, size_t count, CAtlArray<int>& rest)
{
    // Indexes outside the table are skipped, not refused, so this can run before the list is known
    // to be good. The result is appended to rest, which must come in empty. With count 5 and list
    // {1, 3}, rest becomes {0, 2, 4}.
    std::vector<char> listed(count, 0);
    for (size_t i = 0; i < list.GetCount(); ++i) {
        if (list[i] >= 0 && size_t(list[i]) < count)
            listed[size_t(list[i])] = 1;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!listed[i])
            rest.Add(int(i));
    }
}

} // namespace

// Lines are compared by identity, not by position: two separate lines at the same height do not
// make one row. The list must run from left to right, as the walk hands each cell's right line on
// to the next.
bool CTableData::IsRow(const CAtlArray<int>& list) const
{
    // Two horizontal lines are just the top and bottom edges, so a table with a single row has no
    // row to recognise here.
    if (m_HorizontalSeperators.GetCount() == 2 || list.IsEmpty() || m_VerticalSeperators.IsEmpty())
        return false;
    // The row is read from the selection: another list is no row.
    if (!IsListTheSelection(list))
        return false;
    if (m_Cells.GetAt(size_t(list[list.GetCount() - 1]))->m_RightSeperator
        != m_VerticalSeperators[m_VerticalSeperators.GetCount() - 1])
        return false;
    const boost::shared_ptr<CTableCell> first = GetSelItem(0);
    const boost::shared_ptr<CHorizontalSeperator> top = first->m_TopSeperator;
    const boost::shared_ptr<CHorizontalSeperator> bottom = first->m_BottomSeperator;
    // Starting at the first vertical line and, by the test above, ending at the last one, an
    // unbroken chain must span the full width. Cells with sides (V0, V1) and (V2, V3) fail at the
    // second cell, because V1 is not V2.
    boost::shared_ptr<CVerticalSeperator> left = m_VerticalSeperators[0];
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const CTableCell& cell = *m_Cells.GetAt(size_t(list[i]));
        if (cell.m_TopSeperator != top || cell.m_BottomSeperator != bottom || cell.m_LeftSeperator != left)
            return false;
        left = cell.m_RightSeperator;
    }
    return true;
}

// The same chain walk as IsRow, turned to run from top to bottom. It reads the list alone and does
// not ask whether it is the selection, so a caller that goes on to work by selection has to check
// that itself. The indexes must name existing cells.
bool CTableData::IsColumn(const CAtlArray<int>& list) const
{
    if (m_VerticalSeperators.GetCount() == 2 || list.IsEmpty() || m_HorizontalSeperators.IsEmpty())
        return false;
    if (m_Cells.GetAt(size_t(list[list.GetCount() - 1]))->m_BottomSeperator
        != m_HorizontalSeperators[m_HorizontalSeperators.GetCount() - 1])
        return false;
    const CTableCell& first = *m_Cells.GetAt(size_t(list[0]));
    const boost::shared_ptr<CVerticalSeperator> left = first.m_LeftSeperator;
    const boost::shared_ptr<CVerticalSeperator> right = first.m_RightSeperator;
    boost::shared_ptr<CHorizontalSeperator> top = m_HorizontalSeperators[0];
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const CTableCell& cell = *m_Cells.GetAt(size_t(list[i]));
        if (cell.m_LeftSeperator != left || cell.m_RightSeperator != right || cell.m_TopSeperator != top)
            return false;
        top = cell.m_BottomSeperator;
    }
    return true;
}

// Looser than IsRow: the run needs a common top and bottom line and no gaps, but it may start and
// stop at any vertical line, and the selection plays no part.
bool CTableData::CanInsertRow(const CAtlArray<int>& list) const
{
    if (m_HorizontalSeperators.GetCount() == 2 || list.IsEmpty() || m_VerticalSeperators.IsEmpty())
        return false;
    const CTableCell& first = *m_Cells.GetAt(size_t(list[0]));
    boost::shared_ptr<CVerticalSeperator> left = first.m_LeftSeperator;
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const CTableCell& cell = *m_Cells.GetAt(size_t(list[i]));
        if (cell.m_TopSeperator != first.m_TopSeperator || cell.m_BottomSeperator != first.m_BottomSeperator
            || cell.m_LeftSeperator != left)
            return false;
        left = cell.m_RightSeperator;
    }
    return true;
}

// The run may cover part of the table's height, but its cells must share both side lines and
// follow each other downwards without a gap.
bool CTableData::CanInsertColumn(const CAtlArray<int>& list) const
{
    if (m_VerticalSeperators.GetCount() == 2 || list.IsEmpty() || m_HorizontalSeperators.IsEmpty())
        return false;
    const CTableCell& first = *m_Cells.GetAt(size_t(list[0]));
    boost::shared_ptr<CHorizontalSeperator> top = first.m_TopSeperator;
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const CTableCell& cell = *m_Cells.GetAt(size_t(list[i]));
        if (cell.m_LeftSeperator != first.m_LeftSeperator || cell.m_RightSeperator != first.m_RightSeperator
            || cell.m_TopSeperator != top)
            return false;
        top = cell.m_BottomSeperator;
    }
    return true;
}

void CTableData::InsertRow(const CAtlArray<int>& list)
{
    // Each listed cell is split in two and so adds one cell. The min keeps the unsigned
    // subtraction from wrapping round when the table is already over the limit. With a limit of
    // 100 and 98 cells, a list of three is refused since there is room for two.
    if (list.IsEmpty() || !TableDataRowsValidList(list, m_Cells.GetCount())
        || list.GetCount() > s_MaxCells - std::min(s_MaxCells, m_Cells.GetCount()))
        return;
    // Doubling moves every line after the cut in list order, and a partial
    // line beside it may stay: undone when a cell would turn inside out.
    const CTableDataSaved saved(*this);
    // The record is taken before the split, so a restore also drops the added cells and brings
    // back the selection that the insertion clears.
    InsertRowUnchecked(list);
    if (!saved.StillSound(*this))
        saved.Restore(*this);
}

// Splits the cells first and then doubles both halves, which gives each the original height: a
// cell 40 high split evenly into 20 and 20 ends as 40 and 40, with the lines below moved down by
// 40.
void CTableData::InsertRowUnchecked(const CAtlArray<int>& list)
{
    // The indexes are used as they stand, without the offset that the column version adds: this
    // counts on the lower halves landing behind the listed cells that are still to be split.
    for (size_t i = 0; i < list.GetCount(); ++i)
        SplitCell(list[i], 2, 1);
    UnselectAll();
    const int f = list[0];
    const int l = list[list.GetCount() - 1];
    const auto bottomOf = [this](int i) {
        const RectF r = GetCellRect(i);
        return r.Y + r.Height;
    };
    // From here f and l name upper halves, so bottomOf gives the new cut. If the cell listed just
    // before the run already ends at that height, the cut lines up with an existing line and the
    // heights stay as split. A cut at 120 and a neighbour's bottom at 120.005 count as the same.
    if (f - 1 >= 0 && std::fabs(bottomOf(f) - bottomOf(f - 1)) < kTableDataRowsTolerance)
        return;
    if (l + 1 < GetCellCount() && std::fabs(bottomOf(l) - bottomOf(l + 1)) < kTableDataRowsTolerance)
        return;
    // The upper half grows first, and the cell below is looked up only afterwards. If that lookup
    // yields an index outside the table, DoubleCellHeight ignores it.
    DoubleCellHeight(f);
    DoubleCellHeight(GetMoveDownCell(f));
}

void CTableData::InsertColumn(const CAtlArray<int>& list)
{
    // Same room calculation as in InsertRow: one more cell for each listed one.
    if (list.IsEmpty() || !TableDataRowsValidList(list, m_Cells.GetCount())
        || list.GetCount() > s_MaxCells - std::min(s_MaxCells, m_Cells.GetCount()))
        return;
    const CTableDataSaved saved(*this);
    InsertColumnUnchecked(list);
    if (!saved.StillSound(*this))
        saved.Restore(*this);
}

void CTableData::InsertColumnUnchecked(const CAtlArray<int>& list)
{
    // Each right half lands directly behind its left half, so every earlier split pushes the
    // remaining cells one index on. For the list {2, 5}, the calls split 2 and then 6.
    for (size_t i = 0; i < list.GetCount(); ++i)
        SplitCell(list[i] + int(i), 1, 2);
    UnselectAll();
    const auto rightOf = [this](int i) {
        const RectF r = GetCellRect(i);
        return r.X + r.Width;
    };
    const int f = list[0];
    // The neighbours that matter for a column lie above its first cell and below its last. Either
    // may not exist, hence the range tests before its rectangle is read.
    const int u = GetMoveUpCell(f);
    if (u >= 0 && u < GetCellCount() && std::fabs(rightOf(f) - rightOf(u)) < kTableDataRowsTolerance)
        return;
    // The last listed cell has been shifted by all the splits before it: for {2, 5} its left half
    // is now at 5 + 1 = 6.
    const int c = list[list.GetCount() - 1] + int(list.GetCount() - 1);
    const int d = GetMoveDownCell(c);
    if (d >= 0 && d < GetCellCount() && std::fabs(rightOf(c) - rightOf(d)) < kTableDataRowsTolerance)
        return;
    // The right half of the first cell is at f + 1, and widening moves lines without changing
    // indexes, so both calls find the intended halves.
    DoubleCellWidth(f);
    DoubleCellWidth(f + 1);
}

void CTableData::DoubleCellHeight(int index)
{
    if (index < 0 || index >= GetCellCount())
        return;
    // This record is separate from the one InsertRow holds: a doubling that fails is undone on its
    // own, while InsertRow still judges the whole insertion afterwards.
    const CTableDataSaved saved(*this);
    // Moving the bottom line down by the cell's own height doubles it: a cell from 10 to 30 ends
    // at 50.
    ShiftDown(m_Cells[size_t(index)]->m_BottomSeperator, GetCellRect(index).Height);
    if (!saved.StillSound(*this)) {
        saved.Restore(*this);
        return;
    }
    AdjustCells();
}

void CTableData::DoubleCellWidth(int index)
{
    if (index < 0 || index >= GetCellCount())
        return;
    const CTableDataSaved saved(*this);
    // The width is read before the shift, so the right line moves by the old width.
    ShiftRight(m_Cells[size_t(index)]->m_RightSeperator, GetCellRect(index).Width);
    if (!saved.StillSound(*this)) {
        saved.Restore(*this);
        return;
    }
    AdjustCells();
}

bool CTableData::CanDeleteRow(const CAtlArray<int>& list) const
{
    // IsRow must have accepted the list before list[0] is read below; it also turns down an empty
    // list.
    const bool row = IsRow(list);
    CAtlArray<int> rest;
    TableDataRowsComplement(list, m_Cells.GetCount(), rest);
    if (!row || rest.IsEmpty())
        return false;
    const CTableCell& first = *m_Cells[size_t(list[0])];
    const float xa = first.m_LeftSeperator->m_Position;
    const float xb = m_Cells[size_t(list[list.GetCount() - 1])]->m_RightSeperator->m_Position;
    // Some cells beside the row, along the shared line, must cover both ends.
    const auto covered = [&](bool above, const boost::shared_ptr<CHorizontalSeperator>& line) {
        // The two ends may be covered by different cells, and touching an end is enough. For a row
        // from 0 to 100, neighbours at 0 to 60 and 60 to 100 set a and b in turn. A neighbour
        // counts only if it uses the very same line object as the row.
        bool a = false, b = false;
        for (size_t i = 0; i < rest.GetCount() && !(a && b); ++i) {
            const CTableCell& cell = *m_Cells[size_t(rest[i])];
            if ((above ? cell.m_BottomSeperator : cell.m_TopSeperator) != line)
                continue;
            const float from = cell.m_LeftSeperator->m_Position;
            const float to = cell.m_RightSeperator->m_Position;
            a = a || (from <= xa && xa <= to);
            b = b || (from <= xb && xb <= to);
        }
        return a && b;
    };
    // Beyond an outer edge of the table there are no cells to cover the row's ends, so that side
    // is not tested.
    const bool atTop = first.m_TopSeperator == m_HorizontalSeperators[0];
    const bool atBottom
        = first.m_BottomSeperator == m_HorizontalSeperators[m_HorizontalSeperators.GetCount() - 1];
    if (!atTop && !covered(true, first.m_TopSeperator))
        return false;
    if (!atBottom && !covered(false, first.m_BottomSeperator))
        return false;
    if (!atTop && !atBottom)
        return true;
    // A row at the top or bottom has been checked on one side at most, so the remaining cells must
    // also form a single block.
    return IsSingleBlock(rest);
}

bool CTableData::CanDeleteColumn(const CAtlArray<int>& list) const
{
    const bool column = IsColumn(list);
    CAtlArray<int> rest;
    TableDataRowsComplement(list, m_Cells.GetCount(), rest);
    if (!column || rest.IsEmpty())
        return false;
    const CTableCell& first = *m_Cells[size_t(list[0])];
    const float ya = first.m_TopSeperator->m_Position;
    const float yb = m_Cells[size_t(list[list.GetCount() - 1])]->m_BottomSeperator->m_Position;
    // With before set, the cells to the left of the column are examined through their right sides;
    // otherwise those to its right through their left sides. Both the top and the bottom end of
    // the column must be covered.
    const auto covered = [&](bool before, const boost::shared_ptr<CVerticalSeperator>& line) {
        bool a = false, b = false;
        for (size_t i = 0; i < rest.GetCount() && !(a && b); ++i) {
            const CTableCell& cell = *m_Cells[size_t(rest[i])];
            if ((before ? cell.m_RightSeperator : cell.m_LeftSeperator) != line)
                continue;
            const float from = cell.m_TopSeperator->m_Position;
            const float to = cell.m_BottomSeperator->m_Position;
            a = a || (from <= ya && ya <= to);
            b = b || (from <= yb && yb <= to);
        }
        return a && b;
    };
    const bool atLeft = first.m_LeftSeperator == m_VerticalSeperators[0];
    const bool atRight = first.m_RightSeperator == m_VerticalSeperators[m_VerticalSeperators.GetCount() - 1];
    if (!atLeft && !covered(true, first.m_LeftSeperator))
        return false;
    if (!atRight && !covered(false, first.m_RightSeperator))
        return false;
    if (!atLeft && !atRight)
        return true;
    return IsSingleBlock(rest);
}

// Deleting a row or column the predicate refuses (a notch beside it) would
// leave lines ending at a removed line: both ask it first. An edge split in
// pieces that meet end to end (left so by a refit of row heights) passes
// the predicate, yet a line may end at the piece dropped with the row or
// column: such a deletion is undone.
void CTableData::DeleteRow(const CAtlArray<int>& list)
{
    // The removal below goes by the selected flag and not by the list, so the two must agree;
    // IsRow makes sure of that.
    if (!IsRow(list) || !CanDeleteRow(list))
        return;
    const CTableDataSaved saved(*this);
    const float y0 = GetBoundingRect().Y;
    const boost::shared_ptr<CTableCell> first = GetSelItem(0);
    // These pointers keep both lines alive after they leave the list. Bounds are weak, so without
    // an owner the comparisons with T further down would no longer find it.
    const boost::shared_ptr<CHorizontalSeperator> T = first->m_TopSeperator;
    const boost::shared_ptr<CHorizontalSeperator> B = first->m_BottomSeperator;
    // T is dropped and B stays, so everything left that refers to T has to be moved over to B.
    const int t = FindSeperatorIndex(T);
    if (t >= 0)
        m_HorizontalSeperators.RemoveAt(size_t(t));
    // The index stays put after a removal, because the next cell has moved into the freed place.
    for (size_t i = 0; i < m_Cells.GetCount();) {
        if (m_Cells[i]->IsSelected()) {
            RemoveCellAt(i);
            continue;
        }
        // Cells above the row stretch down over the gap: with a cell from 0 to 20 and a row from
        // 20 to 50, the cell ends up from 0 to 50. Cells below already start at B and need no
        // change.
        if (m_Cells[i]->m_BottomSeperator == T)
            m_Cells[i]->m_BottomSeperator = B;
        ++i;
    }
    for (size_t i = 0; i < m_VerticalSeperators.GetCount();) {
        CVerticalSeperator& line = *m_VerticalSeperators[i];
        // Pieces that lie wholly within the row go. This must be tested before the bounds are
        // changed, or such a piece would be left starting and ending at B with no length.
        if (line.GetStartBound() == T && line.GetEndBound() == B) {
            m_VerticalSeperators.RemoveAt(i);
            continue;
        }
        if (line.GetEndBound() == T)
            line.SetEndBound(B);
        if (line.GetStartBound() == T)
            line.SetStartBound(B);
        ++i;
    }
    // After the top row is deleted, B is the first line and is pulled up to the old top edge. With
    // rows at 0 to 30 and 30 to 60, the line moves from 30 to 0 and the second row then fills 0 to
    // 60.
    if (!m_HorizontalSeperators.IsEmpty() && m_HorizontalSeperators[0]->m_Position > y0)
        m_HorizontalSeperators[0]->m_Position = y0;
    if (!CTableDataSaved::LinesBounded(*this))
        saved.Restore(*this);
    AdjustCells();
}

void CTableData::DeleteColumn(const CAtlArray<int>& list)
{
    // IsColumn does not look at the selection, so it is compared here first: GetSelItem and the
    // removal loop below both work on selected cells.
    if (!IsListTheSelection(list) || !IsColumn(list) || !CanDeleteColumn(list))
        return;
    const CTableDataSaved saved(*this);
    const boost::shared_ptr<CTableCell> first = GetSelItem(0);
    const boost::shared_ptr<CVerticalSeperator> L = first->m_LeftSeperator;
    const boost::shared_ptr<CVerticalSeperator> R = first->m_RightSeperator;
    // L is dropped and R stays, so cells to the left of the column widen over it: one from 0 to 40
    // beside a column from 40 to 70 ends at 70.
    const int l = FindSeperatorIndex(L);
    if (l >= 0)
        m_VerticalSeperators.RemoveAt(size_t(l));
    for (size_t i = 0; i < m_Cells.GetCount();) {
        if (m_Cells[i]->IsSelected()) {
            RemoveCellAt(i);
            continue;
        }
        if (m_Cells[i]->m_RightSeperator == L)
            m_Cells[i]->m_RightSeperator = R;
        ++i;
    }
    for (size_t i = 0; i < m_HorizontalSeperators.GetCount();) {
        CHorizontalSeperator& line = *m_HorizontalSeperators[i];
        // Pieces no longer than the column's width go first, for the same reason as in DeleteRow;
        // longer ones are cut or extended to R.
        if (line.GetStartBound() == L && line.GetEndBound() == R) {
            m_HorizontalSeperators.RemoveAt(i);
            continue;
        }
        if (line.GetEndBound() == L)
            line.SetEndBound(R);
        if (line.GetStartBound() == L)
            line.SetStartBound(R);
        ++i;
    }
    // A horizontal line still bound to L fails this test, as L is no longer listed even though it
    // is still alive. The restore then puts back the line, the cells and the changed bounds, and
    // AdjustCells runs in either case.
    if (!CTableDataSaved::LinesBounded(*this))
        saved.Restore(*this);
    AdjustCells();
}
