/*
 * Collects every value given for a repeatable parameter, in order, in the caller's vector, which
 * must outlive this object.
 */
#include "CMultiValueParameter.h"

CMultiValueParameter::CMultiValueParameter(std::vector<CAtlString>& target)
    : m_target(target)
{
}

bool CMultiValueParameter::Parse(CAtlString, CAtlString value)
{
    m_target.push_back(value);
    return true;
}

CAtlString CMultiValueParameter::GetError()
{
    return CAtlString();
}
