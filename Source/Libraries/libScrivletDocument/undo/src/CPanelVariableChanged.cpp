/*
 * Puts one named variable of a Flash panel back to its old value on undo and to its new one on
 * redo; without a panel both answer false and change nothing.
 */
#include "CPanelVariableChanged.h"

#include "IFlashPanel.h"

CPanelVariableChanged::CPanelVariableChanged(CComPtr<IFlashPanel> panel, const CAtlString& name,
    const CAtlString& oldValue, const CAtlString& newValue)
    : m_panel(panel)
    , m_name(name)
    , m_oldValue(oldValue)
    , m_newValue(newValue)
{
}

CPanelVariableChanged::~CPanelVariableChanged() = default;

bool CPanelVariableChanged::Undo()
{
    if (!m_panel)
        return false;
    m_panel->SetPanelVariable(m_name, m_oldValue);
    return true;
}

bool CPanelVariableChanged::Redo()
{
    if (!m_panel)
        return false;
    m_panel->SetPanelVariable(m_name, m_newValue);
    return true;
}
