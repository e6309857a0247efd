/*
 * Runs a callback for a parameter's value, at most once per caller-owned flag: a later use skips
 * the callback, returns true and leaves its message in GetError.
 */
#include "CValueActionParameter.h"

CValueActionParameter::CValueActionParameter(bool& done)
    : m_done(done)
{
}

void CValueActionParameter::Initialize(Callback callback)
{
    m_callback = std::move(callback);
}

bool CValueActionParameter::Parse(CAtlString name, CAtlString value)
{
    if (!m_callback)
        return false;
    if (m_done) {
        m_error = CAtlString(L"Illegal: \"") + name + L'"';
        return true;
    }
    m_done = true;
    return m_callback(value);
}

CAtlString CValueActionParameter::GetError()
{
    return m_error;
}
