#pragma once

// Chooses the action that the program runs. All action parameters of one
// table share the caller's action, its chosen flag and its GUI-mode flag; an
// exclusive parameter refuses to replace an action chosen before it.

#include "CmdLineAction.h"
#include "ICmdLineParam.h"

class CActionParameter : public virtual ICmdLineParam {
public:
    CActionParameter(CmdLineAction& target, bool& actionChosen, bool& guiMode);

    void Initialize(CmdLineAction action, bool guiValue);
    void SetExclusive(bool exclusive);

    bool Parse(CAtlString name, CAtlString value) override;
    CAtlString GetError() override;
    // This parameter's action was taken (a refused repeat does not count).
    bool IsChosen() const { return m_chosen; }

private:
    CmdLineAction& m_target;
    bool& m_actionChosen;
    bool& m_guiMode;
    bool m_guiValue = false;
    bool m_exclusive = true;
    bool m_chosen = false;
    CmdLineAction m_action;
    CAtlString m_error;
};
