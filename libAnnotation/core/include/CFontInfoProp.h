#pragma once

// A font held by value. Fonts of several objects are merged, not marked as mixed, so SetInvalidValue keeps
// the font.

#include "CAnnProp.h"
#include "CFontInfo.h"

class CFontInfoProp : public CAnnProp {
public:
    explicit CFontInfoProp(const CFontInfo& value = CFontInfo())
        : CAnnProp(PROPERTYID(28))
        , m_Value(value)
    {
    }

    CAnnProp* Clone() const override { return new CFontInfoProp(m_Value); }
    bool IsEqual(const CAnnProp& other) const override
    {
        return m_Value.IsEqual(&static_cast<const CFontInfoProp&>(other).m_Value);
    }
    void SetInvalidValue() override { }
    void CopyFrom(const CAnnProp& other) override
    {
        m_Value = static_cast<const CFontInfoProp&>(other).m_Value;
    }

    CFontInfo m_Value;
};
