/*
 * Holds a table as two lists of shared separator lines and one list of cells, each built from a
 * left, top, right and bottom line. Resizing and shifting write new positions into the lines,
 * after which the cell contents have to be laid out again to match. Many lookups work by list
 * index, so the lists are meant to be kept in order: lines by position, cells by top edge and then
 * left edge. Sort restores that order, and the insert methods place a new item where it belongs.
 * Fill brushes are cached in two further lists, filled at the same index as the cell they come
 * from.
 */
#include "CTableData.h"

#include "CHorizontalSeperator.h"
#include "CTableCell.h"
#include "CVerticalSeperator.h"
#include "GXBrush.h"
#include "IAnnotation4Base.h"

#include <algorithm>
#include <vector>

// Shared by all tables. The constructor tests the row count, the column count and their product
// against it.
size_t CTableData::s_MaxCells = 10000;

namespace {

// qsort-style comparators of Sort: 0 for empty elements.
template <class Separator> int TableDataSortSeparators(const void* p, const void* q)
{
    const auto* a = static_cast<const boost::shared_ptr<Separator>*>(p);
    const auto* b = static_cast<const boost::shared_ptr<Separator>*>(q);
    if (!a || !b || !*a || !*b)
        return 0;
    if ((*a)->m_Position < (*b)->m_Position)
        return -1;
    if ((*b)->m_Position < (*a)->m_Position)
        return 1;
    return 0;
}

int sortcells(const void* p, const void* q)
{
    const auto* a = static_cast<const boost::shared_ptr<CTableCell>*>(p);
    const auto* b = static_cast<const boost::shared_ptr<CTableCell>*>(q);
    if (!a || !b || !*a || !*b)
        return 0;
    float ax, ay, aw, ah, bx, by, bw, bh;
    (*a)->QueryBoundingBox(ax, ay, aw, ah);
    (*b)->QueryBoundingBox(bx, by, bw, bh);
    // Cells are put in reading order: the top edge decides, and the left edge only breaks a tie
    // between equal tops.
    if (ay < by)
        return -1;
    if (by < ay)
        return 1;
    // Neither top is smaller here, so this fails only when one is not a number; such a pair then
    // counts as equal.
    if (ay == by) {
        if (ax < bx)
            return -1;
        if (bx < ax)
            return 1;
    }
    return 0;
}

// Sorts a list of shared pointers with a qsort comparator. Elements that
// compare equal keep their order: the comparators leave that unspecified.
template <typename T>
void TableDataSortList(CAtlArray<boost::shared_ptr<T>>& list, int (*compare)(const void*, const void*))
{
    // A list already in order (every read sorts twice) is left as it is,
    // rather than copied out and back pointer by pointer.
    bool sorted = true;
    // Looking at neighbours is enough: no element may be smaller than the one before it. The loop
    // ends at the first pair out of order.
    for (size_t i = 1; i < list.GetCount() && sorted; ++i)
        sorted = compare(&list[i], &list[i - 1]) >= 0;
    if (sorted)
        return;
    // The copies hold references of their own, so no line or cell is freed while the slots of the
    // list are overwritten below.
    std::vector<boost::shared_ptr<T>> items;
    items.reserve(list.GetCount());
    for (size_t i = 0; i < list.GetCount(); ++i)
        items.push_back(list[i]);
    std::stable_sort(
        items.begin(), items.end(), [compare](const boost::shared_ptr<T>& a, const boost::shared_ptr<T>& b) {
            return compare(&a, &b) < 0;
        });
    for (size_t i = 0; i < items.size(); ++i)
        list[i] = items[i];
}

// Distinct positions in list order: first occurrences kept, compared
// exactly.
template <typename T>
std::vector<float> TableDataDistinctPositions(const CAtlArray<boost::shared_ptr<T>>& list)
{
    // A row or column line may exist in several pieces at one position, and these must count once:
    // 0, 50, 50, 100 gives 0, 50, 100. The result keeps list order, so a caller that subtracts
    // neighbours needs a sorted list.
    std::vector<float> positions;
    for (size_t i = 0; i < list.GetCount(); ++i) {
        if (!list[i])
            continue;
        const float p = list[i]->m_Position;
        if (std::find(positions.begin(), positions.end(), p) == positions.end())
            positions.push_back(p);
    }
    return positions;
}

} // namespace

// Strict ordering for vertical pieces: those on the same X stay together and run from top to
// bottom, the shorter first when they start at the same height.
bool SEPCOORDVLESS(const SEPCOORDV& a, const SEPCOORDV& b)
{
    if (a.m_LineX != b.m_LineX)
        return a.m_LineX < b.m_LineX;
    if (a.m_TopY != b.m_TopY)
        return a.m_TopY < b.m_TopY;
    return a.m_BottomY < b.m_BottomY;
}

// The same ordering for horizontal pieces: by Y, then left end, then right end.
bool SEPCOORDHLESS(const SEPCOORDH& a, const SEPCOORDH& b)
{
    if (a.m_LineY != b.m_LineY)
        return a.m_LineY < b.m_LineY;
    if (a.m_LeftX != b.m_LeftX)
        return a.m_LeftX < b.m_LeftX;
    return a.m_RightX < b.m_RightX;
}

int CellRectCompare(const void* p, const void* q)
{
    const RectF& a = *static_cast<const RectF*>(p);
    const RectF& b = *static_cast<const RectF*>(q);
    if (a.Y != b.Y)
        return a.Y < b.Y ? -1 : 1;
    return b.X > a.X ? -1 : 1;
}

// X must match exactly, while Y may miss the piece by just under 0.05 at either end. A piece from
// 10 to 20 accepts y = 9.96 and y = 20.04 but not y = 20.06.
bool InCoordList(const CAtlArray<SEPCOORDV>& list, float x, float y)
{
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const SEPCOORDV& r = list[i];
        if (r.m_LineX == x && r.m_TopY < y + 0.05f && r.m_BottomY > y - 0.05f)
            return true;
    }
    return false;
}

size_t CTableData::GetMaxCells()
{
    return s_MaxCells;
}

void CTableData::SetMaxCells(size_t count)
{
    s_MaxCells = count;
}

CTableData::CTableData(ITempFileManager* workingSet, int width, int height, int rows, int columns)
    : m_TempFileManager(workingSet)
{
    if (rows <= 0 || columns <= 0)
        return;
    // Each count is tested before the product is formed. With the limit at 10000 the product is
    // then at most 100,000,000, which fits even a 32-bit size_t.
    if (size_t(rows) > s_MaxCells || size_t(columns) > s_MaxCells
        || size_t(rows) * size_t(columns) > s_MaxCells)
        return;
    // Integer division drops the remainder, so the grid can end short of the requested size: width
    // 100 with 3 columns gives lines at 0, 33, 66 and 99.
    const int rowHeight = height / rows;
    const int columnWidth = width / columns;

    // Vertical lines take their end bounds from horizontal ones and the other way round. The
    // horizontal lines are therefore created first without position or bounds, and get both once
    // the vertical lines exist.
    for (int j = 0; j <= rows; ++j) {
        boost::shared_ptr<CHorizontalSeperator> line(new CHorizontalSeperator);
        line->m_Thickness = 3;
        m_HorizontalSeperators.Add(line);
    }
    for (int i = 0; i <= columns; ++i) {
        boost::shared_ptr<CVerticalSeperator> line(new CVerticalSeperator(
            float(i * columnWidth), m_HorizontalSeperators[0], m_HorizontalSeperators[size_t(rows)]));
        line->m_Thickness = 3;
        m_VerticalSeperators.Add(line);
    }
    for (int j = 0; j <= rows; ++j) {
        CHorizontalSeperator& line = *m_HorizontalSeperators[size_t(j)];
        line.m_Position = float(j * rowHeight);
        line.SetStartBound(m_VerticalSeperators[0]);
        line.SetEndBound(m_VerticalSeperators[size_t(columns)]);
    }
    // Row by row, so the list starts out in the order Sort uses and cell (k, l) has index k *
    // columns + l.
    for (int k = 0; k < rows; ++k) {
        for (int l = 0; l < columns; ++l) {
            boost::shared_ptr<CTableCell> cell(
                new CTableCell(workingSet, m_VerticalSeperators[size_t(l)], m_HorizontalSeperators[size_t(k)],
                    m_VerticalSeperators[size_t(l + 1)], m_HorizontalSeperators[size_t(k + 1)]));
            m_Cells.Add(cell);
            InsertBrushCache(m_BrushConfigs.GetCount(), *cell);
        }
    }
}

CTableData::~CTableData()
{
    DeleteEverything();
}

void CTableData::DeleteEverything()
{
    m_Cells.RemoveAll();
    m_BrushConfigs.RemoveAll();
    m_Brushes.RemoveAll();
    m_VerticalSeperators.RemoveAll();
    m_HorizontalSeperators.RemoveAll();
}

// Enters the fill of a cell and the brush made from it at one index in both cache lists. An index
// at or past the end of the configurations appends to both.
void CTableData::InsertBrushCache(size_t index, const CTableCell& cell)
{
    const GXBrushConfigure fill = cell.GetFillBrush();
    boost::shared_ptr<GXBrush> brush(fill.GetBrush(fill.m_Transparency, false, nullptr));
    if (index >= m_BrushConfigs.GetCount()) {
        m_BrushConfigs.Add(fill);
        m_Brushes.Add(brush);
    } else {
        m_BrushConfigs.InsertAt(index, fill);
        // The clamp keeps the insertion within the brush list should it be shorter than the
        // configuration list.
        m_Brushes.InsertAt(std::min(index, m_Brushes.GetCount()), brush);
    }
}

// Rows are the gaps between distinct lines: three positions make two rows. A table without lines
// gives -1, not 0.
int CTableData::GetRawRows() const
{
    return int(TableDataDistinctPositions(m_HorizontalSeperators).size()) - 1;
}

int CTableData::GetRawColumns() const
{
    return int(TableDataDistinctPositions(m_VerticalSeperators).size()) - 1;
}

bool CTableData::GetCellBoundingBox(int index, float& x, float& y, float& width, float& height) const
{
    if (index < 0 || size_t(index) >= m_Cells.GetCount() || !m_Cells[size_t(index)])
        return false;
    m_Cells[size_t(index)]->QueryBoundingBox(x, y, width, height);
    return true;
}

// Measures a slot of the raw grid, whichever cell covers it; a cell spanning two columns still has
// two slots here. With row lines at 0, 40 and 90, row 1 has y = 40 and height 50. The outputs stay
// untouched on failure.
bool CTableData::GetGridBoundingBox(
    int row, int column, float& x, float& y, float& width, float& height) const
{
    const std::vector<float> ys = TableDataDistinctPositions(m_HorizontalSeperators);
    const std::vector<float> xs = TableDataDistinctPositions(m_VerticalSeperators);
    if (row < 0 || size_t(row) + 1 >= ys.size() || column < 0 || size_t(column) + 1 >= xs.size())
        return false;
    x = xs[size_t(column)];
    y = ys[size_t(row)];
    width = xs[size_t(column) + 1] - x;
    height = ys[size_t(row) + 1] - y;
    return true;
}

// The content argument may be null when the caller only asks whether the cell holds something. The
// pointer is handed out without adding a reference here.
bool CTableData::GetCellContent(int index, IAnnotation4Base** content) const
{
    if (index < 0 || size_t(index) >= m_Cells.GetCount() || !m_Cells[size_t(index)])
        return false;
    IAnnotation4Base* held = m_Cells[size_t(index)]->GetContent();
    if (!held)
        return false;
    if (content)
        *content = held;
    return true;
}

// Scans for the extremes, so it works on unsorted lists as well. An axis without lines keeps
// position 0 and size 0.
RectF CTableData::GetBoundingRect() const
{
    RectF r(0, 0, 0, 0);
    // Marks that a first value was seen. Starting the minimum at 0 instead would give X = 0 for
    // lines at 50 and 200.
    bool haveX = false;
    float minX = 0, maxX = 0;
    for (size_t i = 0; i < m_VerticalSeperators.GetCount(); ++i) {
        if (!m_VerticalSeperators[i])
            continue;
        const float x = m_VerticalSeperators[i]->m_Position;
        minX = haveX ? std::min(minX, x) : x;
        maxX = haveX ? std::max(maxX, x) : x;
        haveX = true;
    }
    bool haveY = false;
    float minY = 0, maxY = 0;
    for (size_t i = 0; i < m_HorizontalSeperators.GetCount(); ++i) {
        if (!m_HorizontalSeperators[i])
            continue;
        const float y = m_HorizontalSeperators[i]->m_Position;
        minY = haveY ? std::min(minY, y) : y;
        maxY = haveY ? std::max(maxY, y) : y;
        haveY = true;
    }
    if (haveX) {
        r.X = minX;
        r.Width = maxX - minX;
    }
    if (haveY) {
        r.Y = minY;
        r.Height = maxY - minY;
    }
    return r;
}

// Maps every line linearly from the old rectangle to the new one. Lines at 10, 60 and 110 moved to
// left 0 and right 200 have s = 2 and land on 0, 100 and 200.
void CTableData::SetBoundingRect(float left, float top, float right, float bottom)
{
    const RectF r = GetBoundingRect();
    // A table without extent on either axis can't be scaled, since the factors below divide by
    // both.
    if (r.Width == 0 || r.Height == 0)
        return;
    Sort();
    const float s = (right - left) / r.Width;
    const float t = (bottom - top) / r.Height;
    for (size_t i = 0; i < m_VerticalSeperators.GetCount(); ++i) {
        CVerticalSeperator& line = *m_VerticalSeperators[i];
        // The first entry is set to the new edge directly, which holds only because Sort has put
        // the leftmost line first.
        line.m_Position = i == 0 ? left : (line.m_Position - r.X) * s + left;
    }
    for (size_t i = 0; i < m_HorizontalSeperators.GetCount(); ++i) {
        CHorizontalSeperator& line = *m_HorizontalSeperators[i];
        line.m_Position = i == 0 ? top : (line.m_Position - r.Y) * t + top;
    }
    AdjustCellContent();
}

// Contents are moved by the same offset as the lines instead of being laid out again.
void CTableData::OffsetAllParts(float dx, float dy)
{
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (m_Cells[i] && m_Cells[i]->GetContent())
            m_Cells[i]->GetContent()->OffsetBoundingRect(dx, dy);
    }
    for (size_t i = 0; i < m_HorizontalSeperators.GetCount(); ++i)
        m_HorizontalSeperators[i]->m_Position += dy;
    for (size_t i = 0; i < m_VerticalSeperators.GetCount(); ++i)
        m_VerticalSeperators[i]->m_Position += dx;
}

// Moves the given line and all that follow it in the list, so rows below keep their height: moving
// the second of 0, 30, 60 by 10 gives 0, 40, 70. The choice goes by index, so an earlier piece at
// the same position stays put. Contents are not laid out here; that is up to the caller.
void CTableData::ShiftDown(boost::shared_ptr<CHorizontalSeperator> seperator, float dy)
{
    const int from = FindSeperatorIndex(seperator);
    if (from < 0)
        return;
    for (size_t i = size_t(from); i < m_HorizontalSeperators.GetCount(); ++i)
        m_HorizontalSeperators[i]->m_Position += dy;
}

void CTableData::ShiftRight(boost::shared_ptr<CVerticalSeperator> seperator, float dx)
{
    const int from = FindSeperatorIndex(seperator);
    if (from < 0)
        return;
    for (size_t i = size_t(from); i < m_VerticalSeperators.GetCount(); ++i)
        m_VerticalSeperators[i]->m_Position += dx;
}

// Cells may change places, so a cell index taken before this call can name another cell
// afterwards.
void CTableData::Sort()
{
    TableDataSortList(m_VerticalSeperators, TableDataSortSeparators<CVerticalSeperator>);
    TableDataSortList(m_HorizontalSeperators, TableDataSortSeparators<CHorizontalSeperator>);
    TableDataSortList(m_Cells, sortcells);
}

void CTableData::AdjustCells()
{
    Sort();
    AdjustCellContent();
}

void CTableData::AdjustCellContent()
{
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (m_Cells[i])
            m_Cells[i]->AdjustContentPosition();
    }
}

void CTableData::ApplyDefaultLineProperty()
{
    const CBasicLineProperty outline = m_TableProperty.GetOutLineProperty();
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (m_Cells[i])
            m_Cells[i]->SetOutLineProperty(outline);
    }
}

// The index is not tested here: the caller must pass that of an existing, non-empty element.
RectF CTableData::GetCellRect(int index) const
{
    float x, y, width, height;
    m_Cells.GetAt(size_t(index))->QueryBoundingBox(x, y, width, height);
    return RectF(x, y, width, height);
}

int CTableData::FindCell(PointF point) const
{
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (!m_Cells[i])
            continue;
        float x, y, width, height;
        m_Cells[i]->QueryBoundingBox(x, y, width, height);
        // Left and top edges belong to the cell, right and bottom ones do not. With cells from 0
        // to 50 and 50 to 100, x = 50 hits the second and x = 100 hits neither.
        if (x <= point.X && point.X < x + width && y <= point.Y && point.Y < y + height)
            return int(i);
    }
    return -1;
}

// Vertical lines are tried first, so they win where both kinds cross.
boost::shared_ptr<CSeperator> CTableData::HitTest(PointF point)
{
    for (size_t i = 0; i < m_VerticalSeperators.GetCount(); ++i) {
        if (m_VerticalSeperators[i] && m_VerticalSeperators[i]->PointOnLine(point))
            return m_VerticalSeperators[i];
    }
    for (size_t i = 0; i < m_HorizontalSeperators.GetCount(); ++i) {
        if (m_HorizontalSeperators[i] && m_HorizontalSeperators[i]->PointOnLine(point))
            return m_HorizontalSeperators[i];
    }
    return boost::shared_ptr<CSeperator>();
}

int CTableData::CountSelectedCells() const
{
    int count = 0;
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (m_Cells[i] && m_Cells[i]->IsSelected())
            ++count;
    }
    return count;
}

// Returns false in one case only: exactly one cell is selected and the point lies in it. A miss
// returns true with the index set to -1, so the result does not tell whether a cell was found.
bool CTableData::GetCellFromPoint(PointF point, int* index)
{
    const int found = FindCell(point);
    if (index)
        *index = found;
    if (CountSelectedCells() != 1 || found < 0)
        return true;
    return !m_Cells[size_t(found)]->IsSelected();
}

boost::shared_ptr<CTableCell> CTableData::GetCell(int index) const
{
    if (index < 0 || size_t(index) >= m_Cells.GetCount())
        return boost::shared_ptr<CTableCell>();
    return m_Cells[size_t(index)];
}

bool CTableData::CanSplit()
{
    return CountSelectedCells() == 1;
}

// Compares pointers, not positions, because several pieces can share one position and each has its
// own index.
int CTableData::FindSeperatorIndex(const boost::shared_ptr<CVerticalSeperator>& seperator) const
{
    if (!seperator)
        return -1;
    for (size_t i = 0; i < m_VerticalSeperators.GetCount(); ++i) {
        if (m_VerticalSeperators[i] == seperator)
            return int(i);
    }
    return -1;
}

int CTableData::FindSeperatorIndex(const boost::shared_ptr<CHorizontalSeperator>& seperator) const
{
    if (!seperator)
        return -1;
    for (size_t i = 0; i < m_HorizontalSeperators.GetCount(); ++i) {
        if (m_HorizontalSeperators[i] == seperator)
            return int(i);
    }
    return -1;
}

bool CTableData::GetCellLeftTopSeparatorIndex(unsigned cell, unsigned& column, unsigned& row)
{
    if (cell >= m_Cells.GetCount() || m_VerticalSeperators.IsEmpty() || !m_Cells[cell])
        return false;
    const int c = FindSeperatorIndex(m_Cells[cell]->m_LeftSeperator);
    if (c < 0)
        return false;
    // Written before the row is looked up, so a call that then returns false can still have
    // changed the column.
    column = unsigned(c);
    if (m_HorizontalSeperators.IsEmpty())
        return false;
    const int r = FindSeperatorIndex(m_Cells[cell]->m_TopSeperator);
    if (r < 0)
        return false;
    row = unsigned(r);
    return true;
}

bool CTableData::GetCellRightBottomSeparatorIndex(unsigned cell, unsigned& column, unsigned& row)
{
    if (cell >= m_Cells.GetCount() || m_VerticalSeperators.IsEmpty() || !m_Cells[cell])
        return false;
    const int c = FindSeperatorIndex(m_Cells[cell]->m_RightSeperator);
    if (c < 0)
        return false;
    column = unsigned(c);
    if (m_HorizontalSeperators.IsEmpty())
        return false;
    const int r = FindSeperatorIndex(m_Cells[cell]->m_BottomSeperator);
    if (r < 0)
        return false;
    row = unsigned(r);
    return true;
}

// Finds only the cell that starts at this crossing; a crossing inside a merged cell gives -1.
int CTableData::FindCellBySeparatorIndex(unsigned column, unsigned row)
{
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        unsigned c = 0, r = 0;
        if (GetCellLeftTopSeparatorIndex(unsigned(i), c, r) && c == column && r == row)
            return int(i);
    }
    return -1;
}

int CTableData::CheckLeftTopPointInCell(unsigned column, unsigned row)
{
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        unsigned c0 = 0, r0 = 0, c1 = 0, r1 = 0;
        if (!GetCellLeftTopSeparatorIndex(unsigned(i), c0, r0)
            || !GetCellRightBottomSeparatorIndex(unsigned(i), c1, r1))
            continue;
        if (c0 <= column && column < c1 && r0 <= row && row < r1)
            return int(i);
    }
    return -1;
}

void CTableData::InsertNewCell(boost::shared_ptr<CTableCell> cell)
{
    if (!cell)
        return;
    float nx, ny, nw, nh;
    cell->QueryBoundingBox(nx, ny, nw, nh);
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (!m_Cells[i])
            continue;
        float x, y, w, h;
        m_Cells[i]->QueryBoundingBox(x, y, w, h);
        // The first cell that comes later in reading order marks the place. A cell with the same
        // corner does not, so the new one goes behind it.
        if (y > ny || (y == ny && x > nx)) {
            m_Cells.InsertAt(i, cell);
            // The caches take the same index, or the brushes of all later cells would be off by
            // one.
            InsertBrushCache(i, *cell);
            return;
        }
    }
    m_Cells.Add(cell);
    InsertBrushCache(m_BrushConfigs.GetCount(), *cell);
}

void CTableData::InsertNewSeperator(boost::shared_ptr<CVerticalSeperator> seperator)
{
    if (!seperator)
        return;
    for (size_t i = 0; i < m_VerticalSeperators.GetCount(); ++i) {
        // Strictly greater, so a line at an occupied position goes behind those already there: 50
        // put into 0, 50, 100 gets index 2.
        if (m_VerticalSeperators[i] && m_VerticalSeperators[i]->m_Position > seperator->m_Position) {
            m_VerticalSeperators.InsertAt(i, seperator);
            return;
        }
    }
    m_VerticalSeperators.Add(seperator);
}

void CTableData::InsertNewSeperator(boost::shared_ptr<CHorizontalSeperator> seperator)
{
    if (!seperator)
        return;
    for (size_t i = 0; i < m_HorizontalSeperators.GetCount(); ++i) {
        // Equal positions again go in front of the new line, so a ShiftDown starting from it
        // leaves those older pieces where they are.
        if (m_HorizontalSeperators[i] && m_HorizontalSeperators[i]->m_Position > seperator->m_Position) {
            m_HorizontalSeperators.InsertAt(i, seperator);
            return;
        }
    }
    // A separator below every other is appended, as a vertical one is.
    m_HorizontalSeperators.Add(seperator);
}
