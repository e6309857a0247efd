/*
 * Property holding a shape and its text rectangle. Clone and CopyFrom copy the pointer, so both
 * properties refer to the same shape object.
 */
#include "CTextShape.h"

CTextShape::CTextShape(PROPERTYID id)
    : CAnnProp(id)
{
}

CAnnProp* CTextShape::Clone() const
{
    CTextShape* copy = new CTextShape(m_ID);
    copy->m_pShape = m_pShape.p;
    copy->m_TextRect = m_TextRect;
    return copy;
}

void CTextShape::CopyFrom(const CAnnProp& other)
{
    const CTextShape& that = static_cast<const CTextShape&>(other);
    m_pShape = that.m_pShape.p;
    m_TextRect = that.m_TextRect;
}
