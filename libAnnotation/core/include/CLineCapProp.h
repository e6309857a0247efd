/*
 * Carries one line-end value under a caller-chosen property identifier, so code holding only a
 * CAnnProp can clone, compare, reset or copy it.
 */
#pragma once

// A line-end property value; 255, no cap at all, marks mixed values.

#include "CAnnProp.h"
#include "GXEnums.h"

class CLineCapProp : public CAnnProp {
public:
    explicit CLineCapProp(PROPERTYID id, const eGXLineCap& value = eGXLineCap())
        : CAnnProp(id)
        , m_Value(value)
    {
    }

    CAnnProp* Clone() const override { return new CLineCapProp(m_ID, m_Value); }
    bool IsEqual(const CAnnProp& other) const override
    {
        // The cast is unchecked: other must really be a CLineCapProp.
        return m_Value == static_cast<const CLineCapProp&>(other).m_Value;
    }
    void SetInvalidValue() override { m_Value = eGXLineCap(255); }
    void CopyFrom(const CAnnProp& other) override
    {
        // Only the value is taken; this record keeps its own identifier.
        m_Value = static_cast<const CLineCapProp&>(other).m_Value;
    }

    eGXLineCap m_Value;
};
