/*
 * Carries one 8-bit text under a caller-chosen property identifier, behind the general CAnnProp
 * operations.
 */
#pragma once

// An 8-bit text property value; "?" marks mixed values.

#include "CAnnProp.h"
#include "CAtlStringA.h"

class CStringAProp : public CAnnProp {
public:
    explicit CStringAProp(PROPERTYID id, const CAtlStringA& value = CAtlStringA())
        : CAnnProp(id)
        , m_Value(value)
    {
    }

    CAnnProp* Clone() const override { return new CStringAProp(m_ID, m_Value); }
    bool IsEqual(const CAnnProp& other) const override
    {
        // Compare is case-sensitive, so "a" and "A" count as different values.
        return m_Value.Compare(static_cast<const CStringAProp&>(other).m_Value) == 0;
    }
    // A real text of "?" cannot be told from this marker.
    void SetInvalidValue() override { m_Value = CAtlStringA("?"); }
    void CopyFrom(const CAnnProp& other) override
    {
        m_Value = static_cast<const CStringAProp&>(other).m_Value;
    }

    CAtlStringA m_Value;
};
