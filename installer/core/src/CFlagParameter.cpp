/*
 * Sets the caller's bool to true when parsed, whatever the arguments hold.
 */
#include "CFlagParameter.h"

CFlagParameter::CFlagParameter(bool& target)
    : m_target(target)
{
}

bool CFlagParameter::Parse(CAtlString, CAtlString)
{
    m_target = true;
    return true;
}

CAtlString CFlagParameter::GetError()
{
    return CAtlString();
}
