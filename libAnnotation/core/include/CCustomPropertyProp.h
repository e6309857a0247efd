#pragma once

// A custom property (code 72): its name and its value as two texts. A get
// reads the value of the name the record carries.

#include "CAnnProp.h"
#include "CAtlString.h"

class CCustomPropertyProp : public CAnnProp {
public:
    explicit CCustomPropertyProp(
        PROPERTYID id, const CAtlString& name = CAtlString(), const CAtlString& value = CAtlString())
        : CAnnProp(id)
        , m_Name(name)
        , m_Value(value)
    {
    }

    CAnnProp* Clone() const override { return new CCustomPropertyProp(m_ID, m_Name, m_Value); }
    bool IsEqual(const CAnnProp& other) const override
    {
        const CCustomPropertyProp& that = static_cast<const CCustomPropertyProp&>(other);
        return m_Name.Compare(that.m_Name) == 0 && m_Value.Compare(that.m_Value) == 0;
    }
    void SetInvalidValue() override { m_Value = L"?"; }
    void CopyFrom(const CAnnProp& other) override
    {
        const CCustomPropertyProp& that = static_cast<const CCustomPropertyProp&>(other);
        m_Name = that.m_Name;
        m_Value = that.m_Value;
    }

    CAtlString m_Name;
    CAtlString m_Value;
};
