/*
 * Pairs an eGXDashStyle with a property id behind the CAnnProp interface.
 */
#pragma once

// A dash-style property value; 5, the custom style, marks mixed values.

#include "CAnnProp.h"
#include "GXEnums.h"

class CDashStyleProp : public CAnnProp {
public:
    // With no value given, eGXDashStyle() yields the style numbered 0.
    explicit CDashStyleProp(PROPERTYID id, const eGXDashStyle& value = eGXDashStyle())
        : CAnnProp(id)
        , m_Value(value)
    {
    }

    CAnnProp* Clone() const override { return new CDashStyleProp(m_ID, m_Value); }
    bool IsEqual(const CAnnProp& other) const override
    {
        return m_Value == static_cast<const CDashStyleProp&>(other).m_Value;
    }
    void SetInvalidValue() override { m_Value = eGXDashStyle(5); }
    void CopyFrom(const CAnnProp& other) override
    {
        // Only the style is taken over and m_ID stays; other must be a CDashStyleProp, as the cast
        // is unchecked.
        m_Value = static_cast<const CDashStyleProp&>(other).m_Value;
    }

    eGXDashStyle m_Value;
};
