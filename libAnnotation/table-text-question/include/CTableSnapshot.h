#pragma once

// A frozen copy of a table model's grid, cells and drawing caches, kept by
// undo records around structure edits. The cells and separators are copies
// linked only to one another; the fill brushes are shared (a changed fill
// gets a new brush, never an altered one). Reference counted, on one thread.

#include "CAtlArray.h"
#include "GXBrushConfigure.h"
#include "IUnknown.h"

#include <boost/shared_ptr.hpp>

class CHorizontalSeperator;
class CTableCell;
class CVerticalSeperator;
class GXBrush;

class CTableSnapshot : public IUnknown {
public:
    // One reference, for the caller.
    CTableSnapshot(const CAtlArray<boost::shared_ptr<CTableCell>>& cells,
        const CAtlArray<boost::shared_ptr<CHorizontalSeperator>>& horizontal,
        const CAtlArray<boost::shared_ptr<CVerticalSeperator>>& vertical,
        const CAtlArray<GXBrushConfigure>& brushConfigs,
        const CAtlArray<boost::shared_ptr<GXBrush>>& brushes);
    CTableSnapshot(const CTableSnapshot&) = delete;
    CTableSnapshot& operator=(const CTableSnapshot&) = delete;
    ~CTableSnapshot() override;

    // IID_IUnknown only.
    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override;
    // Deletes the snapshot at 0.
    ULONG Release() override;

    // New cells (contents copied with their identifiers, shown, unselected)
    // and new separators of the same positions, relinked among themselves
    // as the originals were.
    static void CopyGrid(const CAtlArray<boost::shared_ptr<CTableCell>>& cells,
        const CAtlArray<boost::shared_ptr<CHorizontalSeperator>>& horizontal,
        const CAtlArray<boost::shared_ptr<CVerticalSeperator>>& vertical,
        CAtlArray<boost::shared_ptr<CTableCell>>& cellCopies,
        CAtlArray<boost::shared_ptr<CHorizontalSeperator>>& horizontalCopies,
        CAtlArray<boost::shared_ptr<CVerticalSeperator>>& verticalCopies);

    int32_t m_RefCount = 1;
    CAtlArray<boost::shared_ptr<CVerticalSeperator>> m_VerticalSeperators;
    CAtlArray<boost::shared_ptr<CHorizontalSeperator>> m_HorizontalSeperators;
    CAtlArray<boost::shared_ptr<CTableCell>> m_Cells;
    CAtlArray<GXBrushConfigure> m_BrushConfigs;
    CAtlArray<boost::shared_ptr<GXBrush>> m_Brushes;
};
