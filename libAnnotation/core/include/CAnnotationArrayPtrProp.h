#pragma once

// Refers to the caller's list of page objects, which a get fills. The record
// never owns the list; clones refer to none.

#include "CAnnProp.h"
#include "CAnnotationArray.h"

class CAnnotationArrayPtrProp : public CAnnProp {
public:
    explicit CAnnotationArrayPtrProp(PROPERTYID id, CAnnotationArray* array = nullptr)
        : CAnnProp(id)
        , m_pArray(array)
    {
    }

    CAnnProp* Clone() const override { return new CAnnotationArrayPtrProp(m_ID); }
    bool IsEqual(const CAnnProp& other) const override
    {
        return m_pArray == static_cast<const CAnnotationArrayPtrProp&>(other).m_pArray;
    }
    void SetInvalidValue() override { m_pArray = nullptr; }
    void CopyFrom(const CAnnProp& other) override
    {
        m_pArray = static_cast<const CAnnotationArrayPtrProp&>(other).m_pArray;
    }

    CAnnotationArray* m_pArray;
};
