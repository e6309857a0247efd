#include "CScreenShadeUndoBit.h"

#include "CScrivPageController.h"
#include "IScrivPageController.h"

CScreenShadeUndoBit::CScreenShadeUndoBit(const boost::shared_ptr<IScrivPageController>& controller,
    CRect oldRect, unsigned oldState, CRect newRect, unsigned newState)
    : CUndoBitOnOnePage(controller)
    , m_oldRect(oldRect)
    , m_oldState(oldState)
    , m_newRect(newRect)
    , m_newState(newState)
{
}

CScreenShadeUndoBit::~CScreenShadeUndoBit() = default;

// Both ways tell the page's viewers, which redraw the shade.
bool CScreenShadeUndoBit::Undo()
{
    if (!m_controller)
        return false;
    m_controller->SetScreenShade(m_oldRect, m_oldState, true);
    m_undone = true;
    return true;
}

bool CScreenShadeUndoBit::Redo()
{
    if (!m_controller)
        return false;
    // The shade the page shows now is what the next undo puts back.
    const auto page = boost::dynamic_pointer_cast<CScrivPageController>(m_controller);
    if (page && m_undone)
        m_oldState = page->GetScreenShade(m_oldRect);
    m_controller->SetScreenShade(m_newRect, m_newState, true);
    return true;
}
