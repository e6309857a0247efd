#pragma once

// A 64-bit integer property value. Mixed values read as 0, except for the
// lock flags (code 5), where 0 means "no lock" and all bits set stands for
// mixed.

#include "CAnnProp.h"

#include <cstdint>

class CLongProp : public CAnnProp {
public:
    explicit CLongProp(PROPERTYID id, int64_t value = 0)
        : CAnnProp(id)
        , m_Value(value)
    {
    }

    CAnnProp* Clone() const override { return new CLongProp(m_ID, m_Value); }
    bool IsEqual(const CAnnProp& other) const override
    {
        return m_Value == static_cast<const CLongProp&>(other).m_Value;
    }
    void SetInvalidValue() override { m_Value = m_ID == 5 ? -1 : 0; }
    void CopyFrom(const CAnnProp& other) override { m_Value = static_cast<const CLongProp&>(other).m_Value; }

    int64_t m_Value;
};
