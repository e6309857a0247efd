#pragma once

// A variable of a Flash panel changed.

#include "CUndoBit.h"

class CPanelVariableChanged : public CUndoBit {
public:
    CPanelVariableChanged(CComPtr<IFlashPanel> panel, const CAtlString& name, const CAtlString& oldValue,
        const CAtlString& newValue);
    ~CPanelVariableChanged() override;

    // False without a panel.
    bool Undo() override;
    bool Redo() override;

protected:
    CComPtr<IFlashPanel> m_panel;
    CAtlString m_name;
    CAtlString m_oldValue;
    CAtlString m_newValue;
};
