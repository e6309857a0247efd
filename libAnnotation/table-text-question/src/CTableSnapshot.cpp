/*
 * Takes a copy of a table's grid and puts it back later. GetTableSnapshot hands the table's arrays
 * to the constructor, and RestoreTableSnapshot empties the table and fills it again from the
 * snapshot. Both go through CopyGrid, which clones the cells and separators and then links the
 * clones to each other. Brushes are shared by pointer, while their configurations are copied. The
 * snapshot is reference counted and deletes itself when Release brings the count to zero.
 */
#include "CTableSnapshot.h"

#include "CHorizontalSeperator.h"
#include "CTableCell.h"
#include "CTableData.h"
#include "CVerticalSeperator.h"
#include "GXBrush.h"
#include "Guid.h"

#include <unordered_map>

namespace {

// The copy standing for an original separator; the original itself when it
// is not one of the copied lists (a cell left without a line keeps none).
template <typename T>
boost::shared_ptr<T> TableSnapshotCopyOf(
    const std::unordered_map<const T*, boost::shared_ptr<T>>& copies, const boost::shared_ptr<T>& original)
{
    if (!original)
        return original;
    const auto found = copies.find(original.get());
    return found == copies.end() ? original : found->second;
}

} // namespace

CTableSnapshot::CTableSnapshot(const CAtlArray<boost::shared_ptr<CTableCell>>& cells,
    const CAtlArray<boost::shared_ptr<CHorizontalSeperator>>& horizontal,
    const CAtlArray<boost::shared_ptr<CVerticalSeperator>>& vertical,
    const CAtlArray<GXBrushConfigure>& brushConfigs, const CAtlArray<boost::shared_ptr<GXBrush>>& brushes)
{
    // The configurations set the length of both arrays: with three configurations and two brushes,
    // the third slot gets an empty pointer, so an index always means the same brush in both.
    for (size_t i = 0; i < brushConfigs.GetCount(); ++i) {
        m_BrushConfigs.Add(brushConfigs[i]);
        m_Brushes.Add(i < brushes.GetCount() ? brushes[i] : boost::shared_ptr<GXBrush>());
    }
    CopyGrid(cells, horizontal, vertical, m_Cells, m_HorizontalSeperators, m_VerticalSeperators);
}

CTableSnapshot::~CTableSnapshot() = default;

void CTableSnapshot::CopyGrid(const CAtlArray<boost::shared_ptr<CTableCell>>& cells,
    const CAtlArray<boost::shared_ptr<CHorizontalSeperator>>& horizontal,
    const CAtlArray<boost::shared_ptr<CVerticalSeperator>>& vertical,
    CAtlArray<boost::shared_ptr<CTableCell>>& cellCopies,
    CAtlArray<boost::shared_ptr<CHorizontalSeperator>>& horizontalCopies,
    CAtlArray<boost::shared_ptr<CVerticalSeperator>>& verticalCopies)
{
    // The output arrays may already hold entries; only those added from here on are relinked
    // below.
    const size_t firstCell = cellCopies.GetCount();
    for (size_t i = 0; i < cells.GetCount(); ++i) {
        // Null cells are dropped, so a copy can have a lower index than its original. The clone's
        // separator pointers still name the originals, which is what the lookups below depend on.
        if (cells[i])
            cellCopies.Add(cells[i]->Clone(true));
    }
    // Identity maps instead of a scan per line: the same links, in linear
    // time for large grids.
    std::unordered_map<const CVerticalSeperator*, boost::shared_ptr<CVerticalSeperator>> verticalMap;
    std::unordered_map<const CHorizontalSeperator*, boost::shared_ptr<CHorizontalSeperator>> horizontalMap;
    const size_t firstVertical = verticalCopies.GetCount();
    for (size_t i = 0; i < vertical.GetCount(); ++i) {
        if (!vertical[i])
            continue;
        const boost::shared_ptr<CVerticalSeperator> copy = vertical[i]->Clone();
        // The key is the original's address, which stays valid because the source array holds the
        // object for the whole call.
        verticalMap.emplace(vertical[i].get(), copy);
        verticalCopies.Add(copy);
    }
    const size_t firstHorizontal = horizontalCopies.GetCount();
    for (size_t i = 0; i < horizontal.GetCount(); ++i) {
        if (!horizontal[i])
            continue;
        const boost::shared_ptr<CHorizontalSeperator> copy = horizontal[i]->Clone();
        horizontalMap.emplace(horizontal[i].get(), copy);
        horizontalCopies.Add(copy);
    }
    // Relinking waits until both maps are complete: a cell refers to both kinds of line, and each
    // kind of line is bounded by the other.
    for (size_t i = firstCell; i < cellCopies.GetCount(); ++i) {
        CTableCell& cell = *cellCopies[i];
        cell.m_TopSeperator = TableSnapshotCopyOf(horizontalMap, cell.m_TopSeperator);
        cell.m_BottomSeperator = TableSnapshotCopyOf(horizontalMap, cell.m_BottomSeperator);
        cell.m_LeftSeperator = TableSnapshotCopyOf(verticalMap, cell.m_LeftSeperator);
        cell.m_RightSeperator = TableSnapshotCopyOf(verticalMap, cell.m_RightSeperator);
    }
    // Clone copies the bounds as they are, so until this loop a copied vertical line still ends at
    // the original horizontal ones.
    for (size_t i = firstVertical; i < verticalCopies.GetCount(); ++i) {
        CVerticalSeperator& line = *verticalCopies[i];
        line.SetStartBound(TableSnapshotCopyOf(horizontalMap, line.GetStartBound()));
        line.SetEndBound(TableSnapshotCopyOf(horizontalMap, line.GetEndBound()));
    }
    for (size_t i = firstHorizontal; i < horizontalCopies.GetCount(); ++i) {
        CHorizontalSeperator& line = *horizontalCopies[i];
        line.SetStartBound(TableSnapshotCopyOf(verticalMap, line.GetStartBound()));
        line.SetEndBound(TableSnapshotCopyOf(verticalMap, line.GetEndBound()));
    }
}

HRESULT CTableSnapshot::QueryInterface(const _GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (InlineIsEqualGUID(iid, IID_IUnknown)) {
        *object = static_cast<IUnknown*>(this);
        // The reference added here belongs to the caller, who must Release it.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CTableSnapshot::AddRef()
{
    return ULONG(++m_RefCount);
}

ULONG CTableSnapshot::Release()
{
    // The count is kept in a local because the member no longer exists after the delete.
    const int32_t count = --m_RefCount;
    if (count == 0)
        delete this;
    return ULONG(count);
}

CTableSnapshot* CTableData::GetTableSnapshot()
{
    return new CTableSnapshot(
        m_Cells, m_HorizontalSeperators, m_VerticalSeperators, m_BrushConfigs, m_Brushes);
}

void CTableData::RestoreTableSnapshot(CTableSnapshot* snapshot)
{
    if (!snapshot)
        return;
    // The table is emptied first because CopyGrid and the brush loop append to its arrays and do
    // not replace what is there.
    DeleteEverything();
    // Separators of the model's own, so that a later line move cannot reach
    // into the snapshot (and through it into the undo history).
    CTableSnapshot::CopyGrid(snapshot->m_Cells, snapshot->m_HorizontalSeperators,
        snapshot->m_VerticalSeperators, m_Cells, m_HorizontalSeperators, m_VerticalSeperators);
    for (size_t i = 0; i < snapshot->m_Brushes.GetCount(); ++i)
        m_Brushes.Add(snapshot->m_Brushes[i]);
    m_BrushConfigs.SetCount(snapshot->m_BrushConfigs.GetCount());
    for (size_t i = 0; i < snapshot->m_BrushConfigs.GetCount(); ++i)
        m_BrushConfigs[i] = snapshot->m_BrushConfigs[i];
    // Runs last, when the cells, their lines and the brushes are all back in place.
    MoveCellContents();
}
