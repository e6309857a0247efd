#pragma once

// The content of an ordering piece's partner (code 100), with a reference
// held by the record; empty when the piece has no partner.

#include "CAnnProp.h"
#include "CComPtr.h"
#include "IAnnotation4Base.h"

class COrderingPartnerProp : public CAnnProp {
public:
    COrderingPartnerProp()
        : CAnnProp(PROPERTYID(100))
    {
    }

    CAnnProp* Clone() const override
    {
        COrderingPartnerProp* copy = new COrderingPartnerProp;
        copy->m_pObject = m_pObject;
        return copy;
    }
    bool IsEqual(const CAnnProp& other) const override
    {
        return m_pObject.p == static_cast<const COrderingPartnerProp&>(other).m_pObject.p;
    }
    void SetInvalidValue() override { m_pObject.Release(); }
    void CopyFrom(const CAnnProp& other) override
    {
        m_pObject = static_cast<const COrderingPartnerProp&>(other).m_pObject;
    }

    CComPtr<IAnnotation4Base> m_pObject;
};
