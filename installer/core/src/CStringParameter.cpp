/*
 * Copies the value into the caller's string, where the last one given wins.
 */
#include "CStringParameter.h"

CStringParameter::CStringParameter(CAtlString& target)
    : m_target(target)
{
}

bool CStringParameter::Parse(CAtlString, CAtlString value)
{
    m_target = value;
    return true;
}

CAtlString CStringParameter::GetError()
{
    return CAtlString();
}
