/*
 * Switches a page's background brush between old and new. A redo that follows an undo first stores
 * the brush the page has at that moment, so a fill set in between is not lost to the next undo.
 */
#include "CUndoPageBackgroundBrushChangeBit.h"

#include "IScrivPageController.h"

CUndoPageBackgroundBrushChangeBit::CUndoPageBackgroundBrushChangeBit(
    const boost::shared_ptr<IScrivPageController>& controller, const GXBrushConfigure& oldBrush,
    const GXBrushConfigure& newBrush)
    : CUndoBitOnOnePage(controller)
    , m_oldBrush(oldBrush)
    , m_newBrush(newBrush)
{
}

CUndoPageBackgroundBrushChangeBit::~CUndoPageBackgroundBrushChangeBit() = default;

bool CUndoPageBackgroundBrushChangeBit::Undo()
{
    if (!m_controller)
        return false;
    m_controller->SetBackgroundBrush(m_oldBrush);
    // Stays set from here on, so each later redo reads the brush afresh.
    m_undone = true;
    return true;
}

bool CUndoPageBackgroundBrushChangeBit::Redo()
{
    if (!m_controller)
        return false;
    // The fill the page has now is what the next undo puts back.
    if (m_undone)
        m_oldBrush = m_controller->GetBackgroundBrush();
    m_controller->SetBackgroundBrush(m_newBrush);
    return true;
}
