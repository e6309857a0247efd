/*
 * Passes a cell pointer and its index together through the general property interface, so both are
 * compared, reset and copied as a pair.
 */
#pragma once

// Refers to one table cell's properties and its index (code 84), without
// owning them.

#include "CAnnProp.h"

#include <cstdint>

class CBasicCellProperty;

class CTableCellProperties : public CAnnProp {
public:
    explicit CTableCellProperties(CBasicCellProperty* cell = nullptr, int32_t index = -1)
        : CAnnProp(PROPERTYID(84))
        , m_pCellProperty(cell)
        , m_nCellIndex(index)
    {
    }

    // The clone points at the same cell object, which must therefore outlive every record that is
    // still used to reach it.
    CAnnProp* Clone() const override { return new CTableCellProperties(m_pCellProperty, m_nCellIndex); }
    bool IsEqual(const CAnnProp& other) const override
    {
        const CTableCellProperties& that = static_cast<const CTableCellProperties&>(other);
        // Compares the address, not the cell's contents: the same pointer with indexes 2 and 3 is
        // unequal.
        return m_pCellProperty == that.m_pCellProperty && m_nCellIndex == that.m_nCellIndex;
    }
    void SetInvalidValue() override
    {
        m_pCellProperty = nullptr;
        // Together with the null pointer this restores the default-constructed state.
        m_nCellIndex = -1;
    }
    void CopyFrom(const CAnnProp& other) override
    {
        const CTableCellProperties& that = static_cast<const CTableCellProperties&>(other);
        m_pCellProperty = that.m_pCellProperty;
        m_nCellIndex = that.m_nCellIndex;
    }

    CBasicCellProperty* m_pCellProperty;
    int32_t m_nCellIndex;
};
