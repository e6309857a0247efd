/*
 * Switches a page's background colour between old and new. With old A and new B, if the page is
 * given C after the undo, redo stores C and sets B, and the next undo brings back C.
 */
#include "CUndoPageBackgroundChangeBit.h"

#include "CScrivPageController.h"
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
    m_undone = true;
    return true;
}

bool CUndoPageBackgroundChangeBit::Redo()
{
    if (!m_controller)
        return false;
    // The colour the page has now (in the form SetBackgroundColor takes) is
    // what the next undo puts back.
    const auto page = boost::dynamic_pointer_cast<CScrivPageController>(m_controller);
    // Only the concrete controller can tell the colour; with another one the old colour stays as
    // recorded.
    if (page && m_undone)
        m_oldColour = page->GetBackgroundColorAsSet();
    m_controller->SetBackgroundColor(m_newColour);
    return true;
}
