/*
 * Carries one point under a caller-chosen property identifier and offers it through the general
 * CAnnProp operations.
 */
#pragma once

// A point property value; (0, 0) marks mixed values.

#include "CAnnProp.h"
#include "PointF.h"

class CPointFProp : public CAnnProp {
public:
    explicit CPointFProp(PROPERTYID id, const PointF& value = PointF())
        : CAnnProp(id)
        , m_Value(value)
    {
    }

    CAnnProp* Clone() const override { return new CPointFProp(m_ID, m_Value); }
    bool IsEqual(const CAnnProp& other) const override
    {
        // Unchecked cast, so other must be a CPointFProp; identifiers are not compared.
        return m_Value == static_cast<const CPointFProp&>(other).m_Value;
    }
    // A genuine point at the origin looks the same as this marker.
    void SetInvalidValue() override { m_Value = PointF(0, 0); }
    void CopyFrom(const CAnnProp& other) override
    {
        m_Value = static_cast<const CPointFProp&>(other).m_Value;
    }

    PointF m_Value;
};
