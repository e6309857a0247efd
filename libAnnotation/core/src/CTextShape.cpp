#include "CTextShape.h"

#include <cstring>

CTextShape::CTextShape(PROPERTYID id)
    : CAnnProp(id)
{
}

CAnnProp* CTextShape::Clone() const
{
    CTextShape* copy = new CTextShape(m_ID);
    copy->m_pShape = m_pShape.p;
    std::memcpy(copy->m_Placement, m_Placement, sizeof m_Placement);
    return copy;
}

void CTextShape::CopyFrom(const CAnnProp& other)
{
    const CTextShape& that = static_cast<const CTextShape&>(other);
    m_pShape = that.m_pShape.p;
    std::memmove(m_Placement, that.m_Placement, sizeof m_Placement);
}
