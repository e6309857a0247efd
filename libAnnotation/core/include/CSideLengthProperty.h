#pragma once

// The text object that edits one side-length label of a shape (code 149) and
// a page point packed into 64 bits. Only the text objects are compared.

#include "CAnnProp.h"
#include "IAnnotation4Base.h"

#include <cstdint>

class CSideLengthProperty : public CAnnProp {
public:
    CSideLengthProperty()
        : CAnnProp(PROPERTYID(149))
    {
    }

    // The clone refers to no text object and no point.
    CAnnProp* Clone() const override { return new CSideLengthProperty; }
    bool IsEqual(const CAnnProp& other) const override
    {
        return m_pText.p == static_cast<const CSideLengthProperty&>(other).m_pText.p;
    }
    void SetInvalidValue() override { m_pText.Release(); }
    // Takes the other's text object only; the point stays.
    void CopyFrom(const CAnnProp& other) override
    {
        m_pText = static_cast<const CSideLengthProperty&>(other).m_pText.p;
    }

    CComPtr<IAnnotation4Base> m_pText;
    uint64_t m_Point = 0;
};
