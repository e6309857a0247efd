#pragma once

// A named property of any record class (code 171). The meta record owns its
// value record, which carries the same code.

#include "CAnnProp.h"
#include "CAtlString.h"

class CMetaProp : public CAnnProp {
public:
    CMetaProp();
    // Takes ownership of value.
    CMetaProp(const CAtlString& name, CAnnProp* value);
    CMetaProp(const CMetaProp& other);
    CMetaProp& operator=(const CMetaProp& other);
    ~CMetaProp() override;

    CAnnProp* Clone() const override;
    // Names first; then the values by their own comparison. Two records
    // without a value are equal, one with and one without are not.
    bool IsEqual(const CAnnProp& other) const override;
    // Empty name, and the value record is deleted.
    void SetInvalidValue() override;
    void CopyFrom(const CAnnProp& other) override;

    CAtlString m_Name;
    CAnnProp* m_pValue = nullptr;
};
