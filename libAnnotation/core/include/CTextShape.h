#pragma once

// Text in a shape: the shape that frames a text object and the text's area
// inside it, in fractions of the shape's width and height (the whole shape
// by default). Two such records are never equal.

#include "CAnnProp.h"
#include "IAnnotation4Base.h"

class CTextShape : public CAnnProp {
public:
    explicit CTextShape(PROPERTYID id = PROPERTYID(26));

    CAnnProp* Clone() const override;
    bool IsEqual(const CAnnProp& other) const override { return false; }
    // Drops the shape; the area stays.
    void SetInvalidValue() override { m_pShape.Release(); }
    void CopyFrom(const CAnnProp& other) override;

    CComPtr<IAnnotation4Base> m_pShape;
    RectF m_TextRect { 0, 0, 1, 1 };
};
