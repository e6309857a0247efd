/*
 * Copies, compares and assigns a property record that carries one m_Show value, checking the id
 * before another record is cast to this type.
 */
#include "CTableShadeProp.h"

CAnnProp* CTableShadeProp::Clone() const
{
    CTableShadeProp* copy = new CTableShadeProp;
    copy->m_Show = m_Show;
    return copy;
}

bool CTableShadeProp::IsEqual(const CAnnProp& other) const
{
    return other.m_ID == m_ID && static_cast<const CTableShadeProp&>(other).m_Show == m_Show;
}

void CTableShadeProp::CopyFrom(const CAnnProp& other)
{
    if (&other == this)
        return;
    // A record with another id leaves this value empty, not unchanged.
    m_Show.clear();
    if (other.m_ID == m_ID)
        m_Show = static_cast<const CTableShadeProp&>(other).m_Show;
}
