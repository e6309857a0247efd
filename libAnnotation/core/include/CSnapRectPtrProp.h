#pragma once

// Refers to the snap target of a matching or ordering item (code 97),
// without owning it.

#include "CAnnProp.h"

class CSnapRect;

class CSnapRectPtrProp : public CAnnProp {
public:
    explicit CSnapRectPtrProp(CSnapRect* target = nullptr)
        : CAnnProp(PROPERTYID(97))
        , m_pSnapRect(target)
    {
    }

    CAnnProp* Clone() const override { return new CSnapRectPtrProp(m_pSnapRect); }
    bool IsEqual(const CAnnProp& other) const override
    {
        return m_pSnapRect == static_cast<const CSnapRectPtrProp&>(other).m_pSnapRect;
    }
    void SetInvalidValue() override { m_pSnapRect = nullptr; }
    void CopyFrom(const CAnnProp& other) override
    {
        m_pSnapRect = static_cast<const CSnapRectPtrProp&>(other).m_pSnapRect;
    }

    CSnapRect* m_pSnapRect;
};
