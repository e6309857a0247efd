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
    return true;
}

bool CUndoPageBackgroundBrushChangeBit::Redo()
{
    if (!m_controller)
        return false;
    m_controller->SetBackgroundBrush(m_newBrush);
    return true;
}
