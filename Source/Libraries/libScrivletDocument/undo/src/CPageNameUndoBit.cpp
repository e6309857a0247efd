/*
 * Sets a page's old name on undo and its new one on redo, noting the current name first when an
 * undo has run.
 */
#include "CPageNameUndoBit.h"

#include "CScrivPageController.h"
#include "IScrivPageController.h"

CPageNameUndoBit::CPageNameUndoBit(const boost::shared_ptr<IScrivPageController>& controller,
    const CAtlString& oldName, const CAtlString& newName)
    : CUndoBitOnOnePage(controller)
    , m_oldName(oldName)
    , m_newName(newName)
{
}

CPageNameUndoBit::~CPageNameUndoBit() = default;

bool CPageNameUndoBit::Undo()
{
    if (!m_controller)
        return false;
    m_controller->SetPageName(m_oldName);
    m_undone = true;
    return true;
}

bool CPageNameUndoBit::Redo()
{
    if (!m_controller)
        return false;
    // The name the page has now is what the next undo puts back.
    const auto page = boost::dynamic_pointer_cast<CScrivPageController>(m_controller);
    // Before the first undo the page may already bear the new name, and noting that would lose the
    // old one.
    if (page && m_undone)
        m_oldName = page->GetPageName();
    m_controller->SetPageName(m_newName);
    return true;
}
