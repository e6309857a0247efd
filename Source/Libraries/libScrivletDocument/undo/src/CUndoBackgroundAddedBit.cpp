/*
 * Switches a page's protected repeating pattern between the object it had before the change and
 * the one it got. Undo and Redo make the same controller call and answer false without a
 * controller.
 */
#include "CUndoBackgroundAddedBit.h"

#include "IAnnotation4Base.h"
#include "IScrivPageController.h"

CUndoBackgroundAddedBit::CUndoBackgroundAddedBit(const boost::shared_ptr<IScrivPageController>& controller,
    CComPtr<IAnnotation4Base> before, CComPtr<IAnnotation4Base> after)
    : CUndoBitOnOnePage(controller)
    , m_after(after)
    , m_before(before)
{
}

CUndoBackgroundAddedBit::~CUndoBackgroundAddedBit() = default;

bool CUndoBackgroundAddedBit::Undo()
{
    if (!m_controller)
        return false;
    m_controller->SetProtectedRepeatingPattern(m_before);
    return true;
}

bool CUndoBackgroundAddedBit::Redo()
{
    if (!m_controller)
        return false;
    m_controller->SetProtectedRepeatingPattern(m_after);
    return true;
}
