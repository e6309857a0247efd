// Removing cells: the rest keep their places and the grid lines are rebuilt
// from their rectangles, as a read builds them.

#include "CTableData.h"

#include "CHorizontalSeperator.h"
#include "CTableCell.h"
#include "CTableDataSaved.h"
#include "CVerticalSeperator.h"

#include <vector>

namespace {

template <typename T>
bool TableDataRemoveListed(const CAtlArray<boost::shared_ptr<T>>& list, const boost::shared_ptr<T>& line)
{
    for (size_t i = 0; i < list.GetCount(); ++i) {
        if (list[i] == line)
            return true;
    }
    return false;
}

// Every side of every cell is one of the listed lines.
bool TableDataRemoveSidesListed(const CTableData& table)
{
    for (size_t i = 0; i < table.m_Cells.GetCount(); ++i) {
        const CTableCell& cell = *table.m_Cells[i];
        if (!TableDataRemoveListed(table.m_VerticalSeperators, cell.m_LeftSeperator)
            || !TableDataRemoveListed(table.m_VerticalSeperators, cell.m_RightSeperator)
            || !TableDataRemoveListed(table.m_HorizontalSeperators, cell.m_TopSeperator)
            || !TableDataRemoveListed(table.m_HorizontalSeperators, cell.m_BottomSeperator))
            return false;
    }
    return true;
}

} // namespace

bool CTableData::CanRemoveCells(const CAtlArray<int>& list) const
{
    if (list.IsEmpty())
        return false;
    std::vector<char> listed(m_Cells.GetCount(), 0);
    for (size_t i = 0; i < list.GetCount(); ++i) {
        if (list[i] >= 0 && size_t(list[i]) < m_Cells.GetCount())
            listed[size_t(list[i])] = 1;
    }
    CAtlArray<int> rest;
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (!listed[i])
            rest.Add(int(i));
    }
    if (rest.IsEmpty())
        return false;
    return IsSingleBlock(rest);
}

void CTableData::RemoveCells(const CAtlArray<int>& list)
{
    // A list out of order or naming no cell would remove the wrong cells.
    for (size_t i = 0; i < list.GetCount(); ++i) {
        if (list[i] < 0 || size_t(list[i]) >= m_Cells.GetCount() || (i > 0 && list[i] <= list[i - 1]))
            return;
    }
    if (!CanRemoveCells(list))
        return;
    // The rebuild joins edges closer than a read's tolerance: rows or
    // columns thinner than that would collapse or lose a side.
    const CTableDataSaved saved(*this);
    for (size_t i = list.GetCount(); i-- > 0;)
        RemoveCellAt(size_t(list[i]));

    std::vector<SEPCOORDV> verticals;
    std::vector<SEPCOORDH> horizontals;
    verticals.reserve(m_Cells.GetCount() * 2);
    horizontals.reserve(m_Cells.GetCount() * 2);
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        CTableCell& cell = *m_Cells[i];
        cell.SetBoundingBoxBySeperator();
        float x, y, w, h;
        cell.QueryBoundingBox(x, y, w, h);
        verticals.push_back(SEPCOORDV { x, y, y + h });
        verticals.push_back(SEPCOORDV { x + w, y, y + h });
        horizontals.push_back(SEPCOORDH { y, x, x + w });
        horizontals.push_back(SEPCOORDH { y + h, x, x + w });
    }
    RebuildSeperatorsFromRecords(verticals, horizontals, false);
    const bool listed = TableDataRemoveSidesListed(*this);
    if (listed) {
        for (size_t i = 0; i < m_Cells.GetCount(); ++i)
            m_Cells[i]->SetBoundingBoxBySeperator();
    }
    if (!listed || !saved.StillSound(*this)) {
        saved.Restore(*this);
        for (size_t i = 0; i < m_Cells.GetCount(); ++i)
            m_Cells[i]->SetBoundingBoxBySeperator();
        AdjustCells();
        return;
    }
    for (size_t i = 0; i < m_Cells.GetCount(); ++i)
        m_Cells[i]->SetContentProperty(false);
    AdjustCells();
}
