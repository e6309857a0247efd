#pragma once

// A text object's formatted text (code 25). The record itself owns nothing:
// reading code 25 from a text hands the caller a copy that the caller frees.

#include "CAnnProp.h"

class CTextProperties;

class CTextPropertiesPtr : public CAnnProp {
public:
    explicit CTextPropertiesPtr(CTextProperties* properties = nullptr)
        : CAnnProp(PROPERTYID(25))
        , m_pTextProperties(properties)
    {
    }

    CAnnProp* Clone() const override { return new CTextPropertiesPtr(m_pTextProperties); }
    bool IsEqual(const CAnnProp& other) const override
    {
        return m_pTextProperties == static_cast<const CTextPropertiesPtr&>(other).m_pTextProperties;
    }
    void SetInvalidValue() override { m_pTextProperties = nullptr; }
    void CopyFrom(const CAnnProp& other) override
    {
        m_pTextProperties = static_cast<const CTextPropertiesPtr&>(other).m_pTextProperties;
    }

    CTextProperties* m_pTextProperties;
};
