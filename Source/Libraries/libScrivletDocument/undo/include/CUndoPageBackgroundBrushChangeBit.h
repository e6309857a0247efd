/*
 * Keeps the brush of each side as a member of its own, not a reference to the caller's, which is
 * why the full brush definition is included.
 */
#pragma once

// The page's background brush was changed.

#include "CUndoBitOnOnePage.h"
#include "GXBrushConfigure.h"

class CUndoPageBackgroundBrushChangeBit : public CUndoBitOnOnePage {
public:
    CUndoPageBackgroundBrushChangeBit(const boost::shared_ptr<IScrivPageController>& controller,
        const GXBrushConfigure& oldBrush, const GXBrushConfigure& newBrush);
    ~CUndoPageBackgroundBrushChangeBit() override;

    bool Undo() override;
    bool Redo() override;

protected:
    GXBrushConfigure m_oldBrush;
    GXBrushConfigure m_newBrush;

private:
    bool m_undone = false;
};
