#pragma once

// Property 87 of a table: whether the cell at an index holds plain text (a
// text object that is not text in a shape).

#include "CAnnProp.h"

#include <cstdint>

class CTableCellTextProp : public CAnnProp {
public:
    explicit CTableCellTextProp(int32_t index = -1, bool plainText = false)
        : CAnnProp(PROPERTYID(87))
        , m_nCellIndex(index)
        , m_bPlainText(plainText)
    {
    }

    CAnnProp* Clone() const override { return new CTableCellTextProp(m_nCellIndex, m_bPlainText); }
    bool IsEqual(const CAnnProp& other) const override
    {
        const CTableCellTextProp* that = dynamic_cast<const CTableCellTextProp*>(&other);
        return that && m_nCellIndex == that->m_nCellIndex && m_bPlainText == that->m_bPlainText;
    }
    void SetInvalidValue() override { m_bPlainText = false; }
    void CopyFrom(const CAnnProp& other) override
    {
        if (const CTableCellTextProp* that = dynamic_cast<const CTableCellTextProp*>(&other)) {
            m_nCellIndex = that->m_nCellIndex;
            m_bPlainText = that->m_bPlainText;
        }
    }

    int32_t m_nCellIndex;
    bool m_bPlainText;
};
