/*
 * Stores one float under a property id for code that works through CAnnProp.
 */
#pragma once

// A float property value; 0 marks mixed values.

#include "CAnnProp.h"

class CFloatProp : public CAnnProp {
public:
    explicit CFloatProp(PROPERTYID id, const float& value = float())
        : CAnnProp(id)
        , m_Value(value)
    {
    }

    CAnnProp* Clone() const override { return new CFloatProp(m_ID, m_Value); }
    bool IsEqual(const CAnnProp& other) const override
    {
        // The comparison is exact, with no tolerance: 0.0f equals -0.0f, and a NaN differs even
        // from itself.
        return m_Value == static_cast<const CFloatProp&>(other).m_Value;
    }
    void SetInvalidValue() override { m_Value = 0.0f; }
    void CopyFrom(const CAnnProp& other) override { m_Value = static_cast<const CFloatProp&>(other).m_Value; }

    float m_Value;
};
