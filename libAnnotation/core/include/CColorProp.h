/*
 * Carries a 32-bit colour under a property id, with cloning, comparing and copying reached through
 * CAnnProp.
 */
#pragma once

// A colour property value (32 bits); 0xFFFFFFFE, the unset colour, marks mixed values.

#include "CAnnProp.h"

#include <cstdint>

class CColorProp : public CAnnProp {
public:
    explicit CColorProp(PROPERTYID id, const uint32_t& value = uint32_t())
        : CAnnProp(id)
        , m_Value(value)
    {
    }

    CAnnProp* Clone() const override { return new CColorProp(m_ID, m_Value); }
    bool IsEqual(const CAnnProp& other) const override
    {
        return m_Value == static_cast<const CColorProp&>(other).m_Value;
    }
    // This is stored as an ordinary value with no separate flag, so two records marked this way
    // compare equal.
    void SetInvalidValue() override { m_Value = 0xFFFFFFFEu; }
    void CopyFrom(const CAnnProp& other) override { m_Value = static_cast<const CColorProp&>(other).m_Value; }

    uint32_t m_Value;
};
