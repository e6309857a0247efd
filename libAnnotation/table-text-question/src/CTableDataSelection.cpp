// The table model's selection, arrow-key moves, drop target and shading.

#include "CTableData.h"

#include "CAtlString.h"
#include "CHorizontalSeperator.h"
#include "CLongProp.h"
#include "CTableCell.h"
#include "CVerticalSeperator.h"
#include "IAnnotation4Base.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Closed ranges [a, a + aLength] and [b, b + bLength] meet, touching ends
// included.
bool TableDataSelectionSpansMeet(float a, float aLength, float b, float bLength)
{
    // There is no tolerance, so ranges that touch at one value meet: for [0, 10] and [10, 15] the
    // tests are 0 <= 15 and 10 <= 10.
    return a <= b + bLength && b <= a + aLength;
}

// The side of a cell on which neighbours are sought. It decides which pair of lines is compared
// and along which axis the extents must meet.
enum TableDataSelectionSide {
    TableDataSelectionUpper,
    TableDataSelectionLower,
    TableDataSelectionLeft,
    TableDataSelectionRight
};

// Neighbours are found by identity: the other cell must hold the very same separator object on its
// facing side. Two separate lines at equal positions do not make neighbours. Indices are appended
// to out, which is not cleared, and the result tells whether this call added any.
bool TableDataSelectionNeighbors(const CAtlArray<boost::shared_ptr<CTableCell>>& cells, int index,
    TableDataSelectionSide side, CAtlArray<int>& out)
{
    if (index < 0 || size_t(index) >= cells.GetCount() || !cells[size_t(index)])
        return false;
    const CTableCell& cell = *cells[size_t(index)];
    float x, y, w, h;
    cell.QueryBoundingBox(x, y, w, h);
    bool found = false;
    for (size_t i = 0; i < cells.GetCount(); ++i) {
        if (int(i) == index || !cells[i])
            continue;
        const CTableCell& other = *cells[i];
        float ox, oy, ow, oh;
        other.QueryBoundingBox(ox, oy, ow, oh);
        bool shared = false;
        bool meet = false;
        switch (side) {
        case TableDataSelectionUpper:
            // The cell's own line is tested first, because two cells without a line there would
            // otherwise compare equal as null pointers.
            shared = cell.m_TopSeperator && other.m_BottomSeperator == cell.m_TopSeperator;
            meet = TableDataSelectionSpansMeet(x, w, ox, ow);
            break;
        case TableDataSelectionLower:
            shared = cell.m_BottomSeperator && other.m_TopSeperator == cell.m_BottomSeperator;
            meet = TableDataSelectionSpansMeet(x, w, ox, ow);
            break;
        case TableDataSelectionLeft:
            shared = cell.m_LeftSeperator && other.m_RightSeperator == cell.m_LeftSeperator;
            meet = TableDataSelectionSpansMeet(y, h, oy, oh);
            break;
        case TableDataSelectionRight:
            shared = cell.m_RightSeperator && other.m_LeftSeperator == cell.m_RightSeperator;
            meet = TableDataSelectionSpansMeet(y, h, oy, oh);
            break;
        }
        // Sharing the line is not enough, since one line can border many cells along its length;
        // the extents must meet as well. Touching ends count, so a cell that meets this one only
        // at a corner is a neighbour too.
        if (shared && meet) {
            out.Add(int(i));
            found = true;
        }
    }
    return found;
}

// Of the candidates, the one whose centre x is closest to centreX; the
// first wins a tie. -1 for none.
int TableDataSelectionClosestInX(
    const CAtlArray<boost::shared_ptr<CTableCell>>& cells, const CAtlArray<int>& candidates, float centreX)
{
    int best = -1;
    float bestDistance = 0;
    for (size_t i = 0; i < candidates.GetCount(); ++i) {
        // Candidates are used unchecked: they must come from a neighbour query, which skips null
        // entries and yields valid indices only.
        const float d = std::fabs(cells[size_t(candidates[i])]->GetBoundingBoxCenter().X - centreX);
        // The test for best < 0 lets the first candidate in whatever its distance, as the initial
        // bestDistance of 0 means nothing. With centres at 40 and 60 and centreX 50, the one
        // listed first stays.
        if (best < 0 || d < bestDistance) {
            best = candidates[i];
            bestDistance = d;
        }
    }
    return best;
}

// The cell a move up (or down) goes to: of the cells sharing the top (or
// bottom) line, the one closest in x; else, of the cells beside this one,
// left side first, those reaching higher (or lower).
int TableDataSelectionVerticalMove(
    const CTableData& table, const CAtlArray<boost::shared_ptr<CTableCell>>& cells, int index, bool up)
{
    if (index < 0 || size_t(index) >= cells.GetCount() || !cells[size_t(index)])
        return -1;
    const CTableCell& cell = *cells[size_t(index)];
    const PointF c = cell.GetBoundingBoxCenter();
    float x, y, w, h;
    cell.QueryBoundingBox(x, y, w, h);
    // Y grows downwards, so further up means a smaller value. The comparison is strict: an equal
    // edge is not beyond.
    const auto beyond = [up](float a, float b) { return up ? a < b : a > b; };

    CAtlArray<int> list;
    if (up ? table.QueryUpperNeighbors(index, list) : table.QueryLowerNeighbors(index, list))
        return TableDataSelectionClosestInX(cells, list, c.X);
    // No cell shares that line: a cell further that way beside this one.
    for (int side = 0; side < 2; ++side) {
        // The queries append, so without this the left neighbours would be judged again with the
        // right ones.
        list.RemoveAll();
        if (side == 0)
            table.QueryLeftNeighbors(index, list);
        else
            table.QueryRightNeighbors(index, list);
        CAtlArray<int> further;
        for (size_t i = 0; i < list.GetCount(); ++i) {
            const CTableCell& other = *cells[size_t(list[i])];
            float ox, oy, ow, oh;
            other.QueryBoundingBox(ox, oy, ow, oh);
            // Centre, top and bottom must all lie beyond. Moving up from a cell spanning y 40 to
            // 80, a neighbour spanning 0 to 60 qualifies (30 < 60, 0 < 40, 60 < 80), but one
            // spanning 0 to 80 does not, because its bottom is level.
            if (beyond(other.GetBoundingBoxCenter().Y, c.Y) && beyond(oy, y) && beyond(oy + oh, y + h))
                further.Add(list[i]);
        }
        if (!further.IsEmpty())
            return TableDataSelectionClosestInX(cells, further, c.X);
    }
    return -1;
}

} // namespace

void CTableData::UnselectAll()
{
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (m_Cells[i])
            m_Cells[i]->SetSelected(false);
    }
}

// Replaces the selection instead of adding to it. Indices out of range or of null entries are
// skipped, duplicates do no harm, and an empty list leaves nothing selected.
void CTableData::SelectCells(const CAtlArray<int>& list)
{
    UnselectAll();
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const int index = list[i];
        if (index >= 0 && size_t(index) < m_Cells.GetCount() && m_Cells[size_t(index)])
            m_Cells[size_t(index)]->SetSelected(true);
    }
}

// Null entries are ignored, so a table without cells counts as fully selected.
bool CTableData::IsAllCellSelected()
{
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (m_Cells[i] && !m_Cells[i]->IsSelected())
            return false;
    }
    return true;
}

// The caller must pass the index of an existing cell; unlike in SelectCells, it is not checked
// here.
bool CTableData::IsSelectedCell(int index)
{
    return m_Cells.GetAt(size_t(index))->IsSelected();
}

int CTableData::GetSelCount() const
{
    return CountSelectedCells();
}

boost::shared_ptr<CTableCell> CTableData::GetSelItem(int n) const
{
    if (n < 0)
        return boost::shared_ptr<CTableCell>();
    int seen = 0;
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        // The order of the tests matters: seen advances only on selected cells, so n counts within
        // the selection. With cells 2, 5 and 7 selected, n = 1 gives cell 5.
        if (m_Cells[i] && m_Cells[i]->IsSelected() && seen++ == n)
            return m_Cells[i];
    }
    return boost::shared_ptr<CTableCell>();
}

// Numbers the selection as GetSelItem does, in list order, but returns the position in m_Cells.
// The moves below use 0 for the first selected cell and the count less 1 for the last.
int CTableData::GetSelItemIndex(int n)
{
    if (n < 0)
        return -1;
    int seen = 0;
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (m_Cells[i] && m_Cells[i]->IsSelected() && seen++ == n)
            return int(i);
    }
    return -1;
}

void CTableData::GetAllSelectCellsIndex(CAtlArray<int>& out)
{
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (m_Cells[i] && m_Cells[i]->IsSelected())
            out.Add(int(i));
    }
}

// Selected cells without content are left out, so the result can be shorter than the selection and
// its positions need not match those of GetSelItem.
void CTableData::GetSelectedAnnotationIDs(CAtlArray<ANNOTATION_ID>& out)
{
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (!m_Cells[i] || !m_Cells[i]->IsSelected() || !m_Cells[i]->GetContent())
            continue;
        CLongProp identifier(PROPERTYID(7), -1);
        // Content that cannot report its identifier still gets an entry, with -1, whatever the
        // failed call left in the value.
        if (FAILED(m_Cells[i]->GetContent()->GetProperty(&identifier)))
            identifier.m_Value = -1;
        out.Add(ANNOTATION_ID(identifier.m_Value));
    }
}

// Appends the cells under the rectangle without selecting them. The result is not whether anything
// was hit, but whether the hits differ from the current selection: if A alone is selected and the
// rectangle covers A and B, it is true; once both are selected, it is false.
bool CTableData::GetCells(const RectF& rect, CAtlArray<int>& out)
{
    if (m_Cells.IsEmpty())
        return false;
    // A bare click becomes a rectangle one unit wide and high, so it can overlap a cell. Negative
    // and NaN sizes fail the comparison and become 1 too.
    const float width = rect.Width >= 1 ? rect.Width : 1.0f;
    const float height = rect.Height >= 1 ? rect.Height : 1.0f;
    // A rectangle at no real place hits nothing.
    const bool placed = std::isfinite(rect.X) && std::isfinite(rect.Y);
    bool differs = false;
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (!m_Cells[i])
            continue;
        float x, y, w, h;
        m_Cells[i]->QueryBoundingBox(x, y, w, h);
        // The overlap is zero for edges that only touch and negative for spans apart. A cell from
        // 0 to 100 and a rectangle starting at 100 give 0, which is no hit.
        const float overlapX = std::min(x + w, rect.X + width) - std::max(x, rect.X);
        const float overlapY = std::min(y + h, rect.Y + height) - std::max(y, rect.Y);
        const bool hit = placed && overlapX > FLT_EPSILON && overlapY > FLT_EPSILON;
        if (hit)
            out.Add(int(i));
        // Cells that are not hit are compared too, so a selected cell outside the rectangle also
        // counts as a difference.
        if (hit != m_Cells[i]->IsSelected())
            differs = true;
    }
    return differs;
}

// True only when the target cell has changed since the last call, so repeated calls within one
// cell report nothing new.
bool CTableData::ShowDropFeedback(PointF point)
{
    const int cell = FindCell(point);
    if (cell == m_DropFeedbackCell)
        return false;
    m_DropFeedbackCell = cell;
    return true;
}

void CTableData::HideDropFeedback()
{
    m_DropFeedbackCell = -1;
}

bool CTableData::QueryUpperNeighbors(int index, CAtlArray<int>& out) const
{
    return TableDataSelectionNeighbors(m_Cells, index, TableDataSelectionUpper, out);
}

bool CTableData::QueryLowerNeighbors(int index, CAtlArray<int>& out) const
{
    return TableDataSelectionNeighbors(m_Cells, index, TableDataSelectionLower, out);
}

bool CTableData::QueryLeftNeighbors(int index, CAtlArray<int>& out) const
{
    return TableDataSelectionNeighbors(m_Cells, index, TableDataSelectionLeft, out);
}

bool CTableData::QueryRightNeighbors(int index, CAtlArray<int>& out) const
{
    return TableDataSelectionNeighbors(m_Cells, index, TableDataSelectionRight, out);
}

int CTableData::GetMoveUpCell(int index) const
{
    return TableDataSelectionVerticalMove(*this, m_Cells, index, true);
}

int CTableData::GetMoveDownCell(int index) const
{
    return TableDataSelectionVerticalMove(*this, m_Cells, index, false);
}

// Starts from the first selected cell and, on success, reduces the selection to the target alone.
bool CTableData::MoveUp()
{
    const int count = GetSelCount();
    if (count == 0)
        return false;
    const int i = GetSelItemIndex(0);
    // Cell 0 is never moved up from; its neighbours are not even queried.
    if (i <= 0)
        return false;
    const int t = GetMoveUpCell(i);
    if (t < 0)
        return false;
    // The old selection is cleared only after a target is known, so a failed move leaves it as it
    // was.
    UnselectAll();
    m_Cells[size_t(t)]->SetSelected(true);
    return true;
}

// The counterpart of MoveUp starts from the last selected cell, so a multiple selection is left at
// its lower end in list order.
bool CTableData::MoveDown()
{
    const int count = GetSelCount();
    if (count == 0)
        return false;
    const int i = GetSelItemIndex(count - 1);
    const int t = GetMoveDownCell(i);
    if (t < 0)
        return false;
    UnselectAll();
    m_Cells[size_t(t)]->SetSelected(true);
    return true;
}

bool CTableData::MoveNext()
{
    const int count = GetSelCount();
    if (count == 0)
        return false;
    const int i = GetSelItemIndex(count - 1);
    // Steps follow list order, not geometry, and wrap: with 6 cells, 5 is followed by 0. A single
    // cell is followed by itself, and the move still succeeds.
    const int next = size_t(i) + 1 >= m_Cells.GetCount() ? 0 : i + 1;
    UnselectAll();
    m_Cells[size_t(next)]->SetSelected(true);
    return true;
}

bool CTableData::MovePrev()
{
    const int count = GetSelCount();
    if (count == 0)
        return false;
    const int i = GetSelItemIndex(0);
    // Wraps the other way, from cell 0 to the last one, starting at the first selected cell.
    const int previous = i == 0 ? int(m_Cells.GetCount()) - 1 : i - 1;
    UnselectAll();
    m_Cells[size_t(previous)]->SetSelected(true);
    return true;
}

bool CTableData::IsTextContent(int index) const
{
    const boost::shared_ptr<CTableCell> cell = GetCell(index);
    return cell && cell->IsTextContent();
}

bool CTableData::IsTextInShapeContent(int index) const
{
    const boost::shared_ptr<CTableCell> cell = GetCell(index);
    return cell && cell->IsTextInShapeContent();
}

int CTableData::GetCellContentType(int index) const
{
    const boost::shared_ptr<CTableCell> cell = GetCell(index);
    return cell ? cell->GetCellContentType() : -1;
}

// When there is no such cell the result is false and the output arguments are left untouched.
bool CTableData::QueryCellLink(int index, CAtlString& link, CAtlString& sound, ANNOTATION_ID& id) const
{
    const boost::shared_ptr<CTableCell> cell = GetCell(index);
    return cell && cell->QueryCellLink(link, sound, id);
}

void CTableData::SetShow(bool shown)
{
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (m_Cells[i])
            m_Cells[i]->SetShow(shown);
    }
}

void CTableData::SetSelCellsShow(bool shown)
{
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (m_Cells[i] && m_Cells[i]->IsSelected())
            m_Cells[i]->SetShow(shown);
    }
}

// The first cell sets the reference, and the first one that differs settles the answer as mixed.
void CTableData::QueryShowState(TABLE_SHOW_STATE& state) const
{
    bool any = false;
    bool first = true;
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (!m_Cells[i])
            continue;
        const bool shown = m_Cells[i]->GetShow();
        if (!any) {
            any = true;
            first = shown;
        } else if (shown != first) {
            state = TABLE_SHOW_MIXED;
            return;
        }
    }
    // A table without cells is reported as shaded, not as TABLE_SHOW_NONE.
    state = any && first ? TABLE_SHOW_ALL_SHOWN : TABLE_SHOW_ALL_SHADED;
}

// The result is true even for an empty selection; that case shows only in state, as
// TABLE_SHOW_NONE.
bool CTableData::QuerySelCellsShowState(TABLE_SHOW_STATE& state) const
{
    bool any = false;
    bool first = true;
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (!m_Cells[i] || !m_Cells[i]->IsSelected())
            continue;
        const bool shown = m_Cells[i]->GetShow();
        if (!any) {
            any = true;
            first = shown;
        } else if (shown != first) {
            state = TABLE_SHOW_MIXED;
            return true;
        }
    }
    if (!any)
        state = TABLE_SHOW_NONE;
    else
        state = first ? TABLE_SHOW_ALL_SHOWN : TABLE_SHOW_ALL_SHADED;
    return true;
}

bool CTableData::QueryShowStateAtPoint(PointF point, TABLE_SHOW_STATE& state) const
{
    const int cell = FindCell(point);
    if (cell < 0) {
        state = TABLE_SHOW_NONE;
        return false;
    }
    state = m_Cells[size_t(cell)]->GetShow() ? TABLE_SHOW_ALL_SHOWN : TABLE_SHOW_ALL_SHADED;
    return true;
}

// Only ever reveals: a cell already shown stays shown, and a point outside the cells changes
// nothing.
void CTableData::SetShowAtPoint(PointF point)
{
    const int cell = FindCell(point);
    if (cell >= 0)
        m_Cells[size_t(cell)]->SetShow(true);
}
