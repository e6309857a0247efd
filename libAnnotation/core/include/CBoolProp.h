/*
 * Holds one bool under a property id, so that code knowing only CAnnProp can clone, compare and
 * copy it.
 */
#pragma once

// A yes-or-no property value; false marks mixed values.

#include "CAnnProp.h"

class CBoolProp : public CAnnProp {
public:
    explicit CBoolProp(PROPERTYID id, const bool& value = bool())
        : CAnnProp(id)
        , m_Value(value)
    {
    }

    CAnnProp* Clone() const override { return new CBoolProp(m_ID, m_Value); }
    bool IsEqual(const CAnnProp& other) const override
    {
        // The cast is unchecked, so other must be a CBoolProp; the ids are not compared.
        return m_Value == static_cast<const CBoolProp&>(other).m_Value;
    }
    void SetInvalidValue() override { m_Value = false; }
    void CopyFrom(const CAnnProp& other) override { m_Value = static_cast<const CBoolProp&>(other).m_Value; }

    bool m_Value;
};
