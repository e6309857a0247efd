#include "CUndoPageBackgroundChangeBit.h"

#include "IScrivPageController.h"

CUndoPageBackgroundChangeBit::CUndoPageBackgroundChangeBit(
    const boost::shared_ptr<IScrivPageController>& controller, unsigned oldColour, unsigned newColour)
    : CUndoBitOnOnePage(controller)
    , m_oldColour(oldColour)
    , m_newColour(newColour)
{
}

CUndoPageBackgroundChangeBit::~CUndoPageBackgroundChangeBit() = default;

bool CUndoPageBackgroundChangeBit::Undo()
{
    if (!m_controller)
        return false;
    m_controller->SetBackgroundColor(m_oldColour);
    return true;
}

bool CUndoPageBackgroundChangeBit::Redo()
{
    if (!m_controller)
        return false;
    m_controller->SetBackgroundColor(m_newColour);
    return true;
}
