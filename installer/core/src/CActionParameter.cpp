/*
 * Turns an action word of the command line into the run's action: each instance holds its own
 * action and GUI mode and writes them through references that other action words can share.
 */
#include "CActionParameter.h"

CActionParameter::CActionParameter(CmdLineAction& target, bool& actionChosen, bool& guiMode)
    : m_target(target)
    , m_actionChosen(actionChosen)
    , m_guiMode(guiMode)
{
}

void CActionParameter::Initialize(CmdLineAction action, bool guiValue)
{
    m_action = std::move(action);
    m_guiValue = guiValue;
}

void CActionParameter::SetExclusive(bool exclusive)
{
    m_exclusive = exclusive;
}

bool CActionParameter::Parse(CAtlString name, CAtlString)
{
    // With "installall" then "uninstall", the second changes nothing but its own m_error, and
    // parsing goes on.
    if (m_exclusive && m_actionChosen) {
        // The first action stays; the conflict is reported after parsing.
        m_error = CAtlString(L"Illegal: \"") + name + L'"';
        return true;
    }
    m_target = m_action;
    m_chosen = true;
    m_actionChosen = true;
    m_guiMode = m_guiValue;
    return true;
}

CAtlString CActionParameter::GetError()
{
    return m_error;
}
