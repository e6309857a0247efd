#pragma once

// A fill style (code 81) carried by value.

#include "CAnnProp.h"
#include "GXBrushConfigure.h"

class CBrushConfigureProp : public CAnnProp {
public:
    CBrushConfigureProp()
        : CAnnProp(PROPERTYID(81))
    {
    }
    explicit CBrushConfigureProp(const GXBrushConfigure& value)
        : CAnnProp(PROPERTYID(81))
        , m_Value(value)
    {
    }

    CAnnProp* Clone() const override { return new CBrushConfigureProp(*this); }
    bool IsEqual(const CAnnProp& other) const override
    {
        return m_Value.IsSame(static_cast<const CBrushConfigureProp&>(other).m_Value);
    }
    // A style no object holds: no kind and no identifier.
    void SetInvalidValue() override
    {
        m_Value = GXBrushConfigure();
        m_Value.m_BrushType = -1;
    }
    void CopyFrom(const CAnnProp& other) override
    {
        m_Value = static_cast<const CBrushConfigureProp&>(other).m_Value;
    }

    GXBrushConfigure m_Value;
};
