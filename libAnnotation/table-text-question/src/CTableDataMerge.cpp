// Merging and splitting cells, and the bounds, rectangle and connectivity
// tests behind them.

#include "CTableData.h"

#include "CBasicCellProperty.h"
#include "CHorizontalSeperator.h"
#include "CIndexUnit.h"
#include "CTableCell.h"
#include "CVerticalSeperator.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// The line runs at least from low to high.
template <typename T> bool TableDataMergeReaches(const T& line, float low, float high)
{
    // A line with a missing bound reaches nowhere. The comparison has no tolerance, unlike the
    // point test used before it in IsRectangularArea.
    const auto start = line.GetStartBound();
    const auto end = line.GetEndBound();
    return start && end && start->m_Position <= low && high <= end->m_Position;
}

// Removes the elements whose flag is set, keeping the order; elements past
// the flags stay.
template <typename A> void TableDataMergeCompact(A& list, const std::vector<char>& dropped)
{
    // kept trails i once something is dropped, and survivors move down into the gap: flags 0, 1, 0
    // on A, B, C copy C to position 1 and cut the count to 2. The loop runs over the list's own
    // count, so a list shorter than the flags works too.
    size_t kept = 0;
    for (size_t i = 0; i < list.GetCount(); ++i) {
        if (i < dropped.size() && dropped[i])
            continue;
        if (kept != i)
            list[kept] = list[i];
        ++kept;
    }
    list.SetCount(kept);
}

} // namespace

// True only when the list holds exactly the selected indices in ascending order. With cells 1 and
// 4 selected, {1, 4} passes, while {4, 1}, {1} and {1, 4, 4} fail.
bool CTableData::IsListTheSelection(const CAtlArray<int>& list) const
{
    size_t next = 0;
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (!m_Cells[i] || !m_Cells[i]->IsSelected())
            continue;
        if (next >= list.GetCount() || list[next] != int(i))
            return false;
        ++next;
    }
    return next == list.GetCount();
}

// The two brush lists run parallel to the cells and may be shorter, so each is tested against its
// own count. Removing the same index from all three keeps later records with their cells.
void CTableData::RemoveCellAt(size_t index)
{
    if (index < m_BrushConfigs.GetCount())
        m_BrushConfigs.RemoveAt(index);
    if (index < m_Brushes.GetCount())
        m_Brushes.RemoveAt(index);
    m_Cells.RemoveAt(index);
}

// Indices are gathered in ascending order, the order FindCellBounds relies on. With nothing
// selected the outputs are left as they were.
void CTableData::FindSelectionBounds(boost::shared_ptr<CVerticalSeperator>* left,
    boost::shared_ptr<CHorizontalSeperator>* top, boost::shared_ptr<CVerticalSeperator>* right,
    boost::shared_ptr<CHorizontalSeperator>* bottom) const
{
    CAtlArray<int> selected;
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (m_Cells[i] && m_Cells[i]->IsSelected())
            selected.Add(int(i));
    }
    FindCellBounds(selected, left, top, right, bottom);
}

// Starts from the first cell's left and top and the last cell's right and bottom, then widens
// left, right and bottom over the rest. The top is not compared, so the list must begin with a
// cell of the topmost row. Outputs passed as null are skipped, and an empty list returns false
// without writing any.
bool CTableData::FindCellBounds(const CAtlArray<int>& list, boost::shared_ptr<CVerticalSeperator>* left,
    boost::shared_ptr<CHorizontalSeperator>* top, boost::shared_ptr<CVerticalSeperator>* right,
    boost::shared_ptr<CHorizontalSeperator>* bottom) const
{
    if (list.IsEmpty())
        return false;
    const CTableCell& first = *m_Cells.GetAt(size_t(list[0]));
    const CTableCell& last = *m_Cells.GetAt(size_t(list[list.GetCount() - 1]));
    boost::shared_ptr<CVerticalSeperator> l = first.m_LeftSeperator;
    boost::shared_ptr<CHorizontalSeperator> t = first.m_TopSeperator;
    boost::shared_ptr<CVerticalSeperator> r = last.m_RightSeperator;
    boost::shared_ptr<CHorizontalSeperator> b = last.m_BottomSeperator;
    for (size_t i = 1; i < list.GetCount(); ++i) {
        const CTableCell& cell = *m_Cells.GetAt(size_t(list[i]));
        if (cell.m_RightSeperator->m_Position > r->m_Position)
            r = cell.m_RightSeperator;
        if (cell.m_BottomSeperator->m_Position > b->m_Position)
            b = cell.m_BottomSeperator;
        if (l->m_Position > cell.m_LeftSeperator->m_Position)
            l = cell.m_LeftSeperator;
    }
    if (left)
        *left = l;
    if (top)
        *top = t;
    if (right)
        *right = r;
    if (bottom)
        *bottom = b;
    return true;
}

bool CTableData::IsRectangularArea(const CAtlArray<int>& list) const
{
    // A merge needs at least two cells, and the bounds below come from the selection rather than
    // from the list, so the two must agree.
    if (list.GetCount() < 2 || !IsListTheSelection(list))
        return false;
    boost::shared_ptr<CVerticalSeperator> L, R;
    boost::shared_ptr<CHorizontalSeperator> T, B;
    FindSelectionBounds(&L, &T, &R, &B);
    const float x0 = L->m_Position, y0 = T->m_Position, x1 = R->m_Position, y1 = B->m_Position;
    // Each of the four outer lines must contain both corners at its ends, which refuses a
    // selection whose border has a step in it.
    if (!L->PointOnLine(PointF(x0, y0)) || !L->PointOnLine(PointF(x0, y1)) || !T->PointOnLine(PointF(x0, y0))
        || !T->PointOnLine(PointF(x1, y0)) || !R->PointOnLine(PointF(x1, y0))
        || !R->PointOnLine(PointF(x1, y1)) || !B->PointOnLine(PointF(x0, y1))
        || !B->PointOnLine(PointF(x1, y1)))
        return false;
    // The point test allows a hit's slack: with cells smaller than that, a
    // side that stops short of a corner (a notch) still passes, and the
    // merge would drop the line it ends at. Each side must really reach.
    if (!TableDataMergeReaches(*L, y0, y1) || !TableDataMergeReaches(*R, y0, y1)
        || !TableDataMergeReaches(*T, x0, x1) || !TableDataMergeReaches(*B, x0, x1))
        return false;
    // Each cell must lie within the bounds. This also refuses a cell above the first one, which
    // FindCellBounds does not look for.
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const RectF r = GetCellRect(list[i]);
        if (x0 > r.X || y0 > r.Y || r.X + r.Width > x1 || r.Y + r.Height > y1)
            return false;
    }
    // Counts all cells inside the bounds, selected or not. Three selected cells of a 2 by 2 block
    // whose bounds enclose all four give 4 > 3, so the area is refused.
    size_t inside = 0;
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        const RectF r = GetCellRect(int(i));
        if (r.Y >= y0 && y1 >= r.Y + r.Height && r.X >= x0 && x1 >= r.X + r.Width)
            ++inside;
    }
    return inside <= list.GetCount();
}

// Walks from the first cell to the first unvisited neighbour, and back to the parent when there is
// none. If it is stuck at the root with cells left over, the list falls into separate parts. Three
// cells in a row give 0, 1, 2 and true; the outer two alone give false.
bool CTableData::IsSingleBlock(const CAtlArray<int>& list) const
{
    if (list.IsEmpty())
        return false;
    // The results are not used: GetAt throws for an index beyond the count, so a bad list ends
    // here before the search begins.
    for (size_t i = 0; i < list.GetCount(); ++i)
        m_Cells.GetAt(size_t(list[i]));
    // The first index becomes the root, so only the others wait to be visited. The test for an
    // empty list above keeps the + 1 within the data.
    std::vector<int> unvisited(list.GetData() + 1, list.GetData() + list.GetCount());
    if (unvisited.empty())
        return true;

    // Every node is kept here too, so that the tree is taken down flat
    // rather than by recursion through the children.
    std::vector<boost::shared_ptr<CIndexUnit>> nodes;
    boost::shared_ptr<CIndexUnit> root(new CIndexUnit);
    root->m_Index = list[0];
    nodes.push_back(root);
    CIndexUnit* current = root.get();
    bool united = true;
    while (!unvisited.empty()) {
        const boost::shared_ptr<CTableCell>& cell = m_Cells[size_t(current->m_Index)];
        size_t found = unvisited.size();
        for (size_t k = 0; k < unvisited.size(); ++k) {
            if (cell->IsMyNeighbor(m_Cells[size_t(unvisited[k])])) {
                found = k;
                break;
            }
        }
        if (found < unvisited.size()) {
            boost::shared_ptr<CIndexUnit> child(new CIndexUnit);
            child->m_Index = unvisited[found];
            child->m_Parent = current;
            current->m_Children.Add(child);
            nodes.push_back(child);
            // A visited cell leaves the list for good, so each step either shortens the list or
            // climbs towards the root, and the loop ends.
            unvisited.erase(unvisited.begin() + std::ptrdiff_t(found));
            current = child.get();
        } else if (current->m_Parent) {
            current = current->m_Parent;
        } else {
            united = false;
            break;
        }
    }
    for (const boost::shared_ptr<CIndexUnit>& node : nodes)
        node->m_Children.RemoveAll();
    return united;
}

// An empty table is not united, because IsSingleBlock refuses an empty list.
bool CTableData::IsCellUnited() const
{
    CAtlArray<int> all;
    for (size_t i = 0; i < m_Cells.GetCount(); ++i)
        all.Add(int(i));
    return IsSingleBlock(all);
}

// MergeCells repeats the rectangle test but not the connectivity test, so a caller that needs both
// asks here first.
bool CTableData::CanMergeCells(const CAtlArray<int>& list) const
{
    return IsRectangularArea(list) && IsSingleBlock(list);
}

// Keeps the first selected cell and stretches it over the area, drops the other selected cells,
// then removes, shortens or divides the separators that ran through the area. Vertical lines are
// fitted before horizontal ones. A list that is not a rectangular selection changes nothing.
void CTableData::MergeCells(const CAtlArray<int>& list)
{
    if (!IsRectangularArea(list))
        return;
    boost::shared_ptr<CVerticalSeperator> L, R;
    boost::shared_ptr<CHorizontalSeperator> T, B;
    // The bounds are taken before any cell changes, and these pointers keep the four outer lines
    // alive throughout.
    FindSelectionBounds(&L, &T, &R, &B);

    // This must be the same cell that the pass below spares, or the stretched cell would be
    // dropped. Only its right and bottom sides move.
    const boost::shared_ptr<CTableCell> merged = GetSelItem(0);
    merged->m_RightSeperator = R;
    merged->m_BottomSeperator = B;
    // Every selected cell but the first goes, in one pass over the lists:
    // removing them one by one moved every later look record each time.
    std::vector<char> dropped(m_Cells.GetCount(), 0);
    bool first = true;
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (!m_Cells[i]->IsSelected())
            continue;
        if (!first)
            dropped[i] = 1;
        first = false;
    }
    // All three lists are compacted with the same flags, so index i still names one cell and its
    // brush records afterwards.
    TableDataMergeCompact(m_Cells, dropped);
    TableDataMergeCompact(m_BrushConfigs, dropped);
    TableDataMergeCompact(m_Brushes, dropped);

    const float x0 = L->m_Position, y0 = T->m_Position, x1 = R->m_Position, y1 = B->m_Position;
    // The edges count as inside, so a line that ends exactly on the border of the area is treated
    // as ending within it.
    const auto insideY = [y0, y1](float v) { return y0 <= v && v <= y1; };
    const auto insideX = [x0, x1](float v) { return x0 <= v && v <= x1; };
    // Bounds are weak: lines dropped from the list stay alive until the
    // other direction has been fitted to the merged cell.
    std::vector<boost::shared_ptr<CVerticalSeperator>> droppedVerticals;
    for (size_t i = 0; i < m_VerticalSeperators.GetCount();) {
        const boost::shared_ptr<CVerticalSeperator> v = m_VerticalSeperators[i];
        // The test is strict because lines at x0 and x1 are the sides of the merged cell and must
        // stay. A line with a missing bound is left alone.
        if (!(x0 < v->m_Position && v->m_Position < x1) || !v->GetStartBound() || !v->GetEndBound()) {
            ++i;
            continue;
        }
        const float s = v->GetStartBound()->m_Position;
        const float e = v->GetEndBound()->m_Position;
        // The line lies wholly within the area and goes. The index is not advanced, as the next
        // line has moved into this place.
        if (insideY(s) && insideY(e)) {
            droppedVerticals.push_back(v);
            m_VerticalSeperators.RemoveAt(i);
            continue;
        }
        // The line starts inside and leaves through the bottom, so it now starts at B: with the
        // area from 0 to 40, a line from 20 to 100 becomes 40 to 100. The next branch does the
        // same at the top.
        if (insideY(s)) {
            v->SetStartBound(B);
        } else if (insideY(e)) {
            v->SetEndBound(T);
        } else if (s < y0 && e > y1) {
            // The line passes right through and is divided: with the area from 20 to 40, a line
            // from 0 to 100 becomes 0 to 20 and 40 to 100. The lower piece is built first because
            // it takes over the old end bound, which is then replaced by T.
            boost::shared_ptr<CVerticalSeperator> below(
                new CVerticalSeperator(v->m_Position, B, v->GetEndBound()));
            below->m_Thickness = 3;
            v->SetEndBound(T);
            for (size_t h = 0; h < m_HorizontalSeperators.GetCount(); ++h) {
                CHorizontalSeperator& line = *m_HorizontalSeperators[h];
                // Horizontal lines at or below the area that ended on the old line now belong to
                // its lower piece; those above keep the old one.
                if (line.m_Position < y1)
                    continue;
                if (line.GetStartBound() == v)
                    line.SetStartBound(below);
                if (line.GetEndBound() == v)
                    line.SetEndBound(below);
            }
            for (size_t c = 0; c < m_Cells.GetCount(); ++c) {
                CTableCell& cell = *m_Cells[c];
                // Cells are moved over by the same rule, judged by their top, so no cell below the
                // area refers to the shortened line.
                if (cell.m_TopSeperator->m_Position < y1)
                    continue;
                if (cell.m_LeftSeperator == v)
                    cell.m_LeftSeperator = below;
                if (cell.m_RightSeperator == v)
                    cell.m_RightSeperator = below;
            }
            // The list grows while it is walked. If the loop meets either piece again, one end
            // lies on the border of the area, so it only gets the same bound a second time.
            InsertNewSeperator(below);
        }
        ++i;
    }
    // The same fitting with the directions exchanged: L and R now take the place of T and B.
    for (size_t i = 0; i < m_HorizontalSeperators.GetCount();) {
        const boost::shared_ptr<CHorizontalSeperator> h = m_HorizontalSeperators[i];
        // Lines that end on a vertical dropped above still find their bound, since
        // droppedVerticals holds it. Had it expired, this test would skip the line and leave it
        // inside the merged cell.
        if (!(y0 < h->m_Position && h->m_Position < y1) || !h->GetStartBound() || !h->GetEndBound()) {
            ++i;
            continue;
        }
        const float s = h->GetStartBound()->m_Position;
        const float e = h->GetEndBound()->m_Position;
        if (insideX(s) && insideX(e)) {
            m_HorizontalSeperators.RemoveAt(i);
            continue;
        }
        if (insideX(s)) {
            h->SetStartBound(R);
        } else if (insideX(e)) {
            h->SetEndBound(L);
        } else if (s < x0 && e > x1) {
            // A line crossing the whole width is divided into a left piece ending at L and a right
            // piece starting at R, which again takes the old end bound before it is replaced.
            boost::shared_ptr<CHorizontalSeperator> right(
                new CHorizontalSeperator(h->m_Position, R, h->GetEndBound()));
            right->m_Thickness = 3;
            h->SetEndBound(L);
            for (size_t v = 0; v < m_VerticalSeperators.GetCount(); ++v) {
                CVerticalSeperator& line = *m_VerticalSeperators[v];
                if (line.m_Position < x1)
                    continue;
                if (line.GetStartBound() == h)
                    line.SetStartBound(right);
                if (line.GetEndBound() == h)
                    line.SetEndBound(right);
            }
            for (size_t c = 0; c < m_Cells.GetCount(); ++c) {
                CTableCell& cell = *m_Cells[c];
                // Here the left side decides: cells at or beyond x1 change to the right piece,
                // cells left of the area keep the old line.
                if (cell.m_LeftSeperator->m_Position < x1)
                    continue;
                if (cell.m_TopSeperator == h)
                    cell.m_TopSeperator = right;
                if (cell.m_BottomSeperator == h)
                    cell.m_BottomSeperator = right;
            }
            InsertNewSeperator(right);
        }
        ++i;
    }
    AdjustCells();
}

// Divides one cell into equal parts. The cell itself becomes the top left part and keeps its
// content, the others are new, and all parts end up selected. Counts below 1 change nothing; 1 by
// 1 only makes the cell the sole selection.
void CTableData::SplitCell(int index, int rows, int columns)
{
    if (rows < 1 || columns < 1)
        return;
    // Checked before anything changes: the selection stays for a bad index.
    const boost::shared_ptr<CTableCell> cell = m_Cells.GetAt(size_t(index));
    // Bounding each factor first keeps the product small. The split adds rows times columns less
    // one cells, and the min stops the subtraction from wrapping when the table is already over
    // the limit. With a limit of 1000 and 990 cells, 2 by 5 adds 9 and fits, 3 by 4 adds 11 and is
    // refused.
    if (size_t(rows) > s_MaxCells || size_t(columns) > s_MaxCells
        || size_t(rows) * size_t(columns) - 1 > s_MaxCells - std::min(s_MaxCells, m_Cells.GetCount()))
        return;
    const RectF r = GetCellRect(index);
    const float columnWidth = r.Width / float(columns);
    const float rowHeight = r.Height / float(rows);
    // Far from the origin, or for a very thin cell, single precision may
    // not hold that many distinct lines: such a split would make cells
    // without width or height.
    for (int j = 1; j <= columns; ++j) {
        // These are the same expressions that place the lines below and must stay so. X 10, width
        // 30 and 3 columns give 10, 20, 30 and the real right side, 40. The negated comparison
        // also refuses values that are not numbers.
        const float previous = j == 1 ? r.X : float(j - 1) * columnWidth + r.X;
        const float here = j == columns ? cell->m_RightSeperator->m_Position : float(j) * columnWidth + r.X;
        if (!(previous < here))
            return;
    }
    for (int i = 1; i <= rows; ++i) {
        const float previous = i == 1 ? r.Y : float(i - 1) * rowHeight + r.Y;
        const float here = i == rows ? cell->m_BottomSeperator->m_Position : float(i) * rowHeight + r.Y;
        if (!(previous < here))
            return;
    }
    // All refusals lie above this point, so a split that cannot be done leaves selection and table
    // untouched.
    UnselectAll();

    // Each list starts with the two outer sides, and new lines are inserted between them in order.
    // Column c then lies between entries c and c + 1, and rows work the same way.
    std::vector<boost::shared_ptr<CVerticalSeperator>> verticals { cell->m_LeftSeperator,
        cell->m_RightSeperator };
    std::vector<boost::shared_ptr<CHorizontalSeperator>> horizontals { cell->m_TopSeperator,
        cell->m_BottomSeperator };
    for (int j = 1; j < columns; ++j) {
        // The new lines are bounded by the cell's own sides, so they must be made before the loop
        // below gives the cell its smaller right and bottom.
        boost::shared_ptr<CVerticalSeperator> line(new CVerticalSeperator(
            float(j) * columnWidth + r.X, cell->m_TopSeperator, cell->m_BottomSeperator));
        line->m_Thickness = 3;
        InsertNewSeperator(line);
        verticals.insert(verticals.begin() + j, line);
    }
    for (int i = 1; i < rows; ++i) {
        boost::shared_ptr<CHorizontalSeperator> line(new CHorizontalSeperator(
            float(i) * rowHeight + r.Y, cell->m_LeftSeperator, cell->m_RightSeperator));
        line->m_Thickness = 3;
        InsertNewSeperator(line);
        horizontals.insert(horizontals.begin() + i, line);
    }
    for (int c = 0; c < columns; ++c) {
        for (int w = 0; w < rows; ++w) {
            if (c == 0 && w == 0) {
                // With a single column or row, entry 1 is the old outer side, so the cell keeps
                // its extent in that direction. The other parts read their sides from the lists,
                // so changing the cell first does not disturb them.
                cell->m_RightSeperator = verticals[1];
                cell->m_BottomSeperator = horizontals[1];
                cell->SetSelected(true);
                continue;
            }
            boost::shared_ptr<CTableCell> part(new CTableCell(m_TempFileManager, verticals[size_t(c)],
                horizontals[size_t(w)], verticals[size_t(c + 1)], horizontals[size_t(w + 1)]));
            // The new part takes over the cell's look; the content is not handed on.
            part->PutProperty(cell->GetProperty(), false);
            part->SetContentProperty(false);
            InsertNewCell(part);
            part->SetSelected(true);
        }
    }
    CombineRelatedSeperators();
    AdjustCells();
}
