#pragma once

// Property 88 of a table: per cell, in cell order, whether it is shown.

#include "CAnnProp.h"

#include <vector>

class CTableShadeProp : public CAnnProp {
public:
    CTableShadeProp()
        : CAnnProp(PROPERTYID(88))
    {
    }

    CAnnProp* Clone() const override;
    bool IsEqual(const CAnnProp& other) const override;
    void SetInvalidValue() override { m_Show.clear(); }
    void CopyFrom(const CAnnProp& other) override;

    std::vector<bool> m_Show;
};
