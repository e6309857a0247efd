#pragma once

// Refers to the caller's list of texts, which a get fills. The record never
// owns the list; clones refer to none.

#include "CAnnProp.h"
#include "CAtlArray.h"
#include "CAtlString.h"

class CStringArrayProp : public CAnnProp {
public:
    explicit CStringArrayProp(PROPERTYID id, CAtlArray<CAtlString>* array = nullptr)
        : CAnnProp(id)
        , m_pArray(array)
    {
    }

    CAnnProp* Clone() const override { return new CStringArrayProp(m_ID); }
    bool IsEqual(const CAnnProp& other) const override
    {
        return m_pArray == static_cast<const CStringArrayProp&>(other).m_pArray;
    }
    void SetInvalidValue() override { m_pArray = nullptr; }
    void CopyFrom(const CAnnProp& other) override
    {
        m_pArray = static_cast<const CStringArrayProp&>(other).m_pArray;
    }

    CAtlArray<CAtlString>* m_pArray;
};
