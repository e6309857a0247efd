#pragma once

// Property 83 of a table: one record per cell and the common record.

#include "CAnnProp.h"
#include "CBasicCellProperty.h"

#include <vector>

class CTableBasicProperties : public CAnnProp {
public:
    CTableBasicProperties();
    ~CTableBasicProperties() override;
    CTableBasicProperties(const CTableBasicProperties&) = delete;
    CTableBasicProperties& operator=(const CTableBasicProperties&) = delete;

    CAnnProp* Clone() const override;
    // False for records of other codes.
    bool IsEqual(const CAnnProp& other) const override;
    void SetInvalidValue() override { Clear(); }
    // Records of other codes change nothing.
    void CopyFrom(const CAnnProp& other) override;
    // Deletes the per-cell records; the common record stays.
    void Clear();

    std::vector<CBasicCellProperty*> m_CellProperties;
    CBasicCellProperty m_CommonProperty;
};
