/*
 * Stores the value unchecked in the caller's string; a repeat overwrites it.
 */
#include "CPathParameter.h"

CPathParameter::CPathParameter(CAtlString& target)
    : m_target(target)
{
}

bool CPathParameter::Parse(CAtlString, CAtlString value)
{
    m_target = value;
    return true;
}

CAtlString CPathParameter::GetError()
{
    return CAtlString();
}
