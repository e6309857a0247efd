#include "CPageNameUndoBit.h"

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
    return true;
}

bool CPageNameUndoBit::Redo()
{
    if (!m_controller)
        return false;
    m_controller->SetPageName(m_newName);
    return true;
}
