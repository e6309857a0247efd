/*
 * Carries an item's side as a property record whose code is fixed at 99, so cloning needs to pass
 * on only the value.
 */
#pragma once

// The side of a matching or ordering item; 0, no side, marks mixed values.

#include "CAnnProp.h"
#include "QuestionTypes.h"

class CPositionProp : public CAnnProp {
public:
    explicit CPositionProp(const E_POSITION& value = E_POSITION())
        : CAnnProp(PROPERTYID(99))
        , m_Value(value)
    {
    }

    CAnnProp* Clone() const override { return new CPositionProp(m_Value); }
    bool IsEqual(const CAnnProp& other) const override
    {
        // Unchecked cast: a record of another class must not be passed, so callers match the kinds
        // first.
        return m_Value == static_cast<const CPositionProp&>(other).m_Value;
    }
    void SetInvalidValue() override { m_Value = E_POSITION(0); }
    void CopyFrom(const CAnnProp& other) override
    {
        m_Value = static_cast<const CPositionProp&>(other).m_Value;
    }

    E_POSITION m_Value;
};
