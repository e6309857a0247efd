/*
 * Carries one CAtlString text under a caller-chosen property identifier; the 8-bit counterpart is
 * CStringAProp.
 */
#pragma once

// A text property value; "?" marks mixed values.

#include "CAnnProp.h"
#include "CAtlString.h"

class CStringProp : public CAnnProp {
public:
    explicit CStringProp(PROPERTYID id, const CAtlString& value = CAtlString())
        : CAnnProp(id)
        , m_Value(value)
    {
    }

    CAnnProp* Clone() const override { return new CStringProp(m_ID, m_Value); }
    bool IsEqual(const CAnnProp& other) const override
    {
        // Case matters here; other must be a CStringProp, since the cast is unchecked.
        return m_Value.Compare(static_cast<const CStringProp&>(other).m_Value) == 0;
    }
    void SetInvalidValue() override { m_Value = CAtlString(L"?"); }
    void CopyFrom(const CAnnProp& other) override
    {
        // The identifier stays as it was, only the text changes.
        m_Value = static_cast<const CStringProp&>(other).m_Value;
    }

    CAtlString m_Value;
};
