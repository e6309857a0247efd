#pragma once

// The shape that carries the text of a text-in-shape object, and 16 bytes of
// placement data copied as they are. Two such records are never equal.

#include "CAnnProp.h"
#include "IAnnotation4Base.h"

#include <cstdint>

class CTextShape : public CAnnProp {
public:
    explicit CTextShape(PROPERTYID id = PROPERTYID(26));

    CAnnProp* Clone() const override;
    bool IsEqual(const CAnnProp& other) const override { return false; }
    void SetInvalidValue() override { m_pShape.Release(); }
    void CopyFrom(const CAnnProp& other) override;

    CComPtr<IAnnotation4Base> m_pShape;
    uint8_t m_Placement[16] = {};
};
