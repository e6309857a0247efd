#pragma once

// The root of the property records: a property code, and the five operations
// by which callers clone, compare, mark as mixed and copy a record's value
// without knowing its class. The value lives in the derived classes.

#include <cstdint>

// The property a record is about (codes 1 to 173 are in use).
enum PROPERTYID : int32_t {};

class CAnnProp {
public:
    explicit CAnnProp(PROPERTYID id)
        : m_ID(id)
    {
    }
    virtual ~CAnnProp() = default;
    // A new record of the same class; the caller deletes it.
    virtual CAnnProp* Clone() const = 0;
    // Whether the values are equal; the ids are not compared and other is
    // taken to be of the same class.
    virtual bool IsEqual(const CAnnProp& other) const = 0;
    // The class's "mixed values" marker.
    virtual void SetInvalidValue() = 0;
    // Takes other's value (same class); the id stays.
    virtual void CopyFrom(const CAnnProp& other) = 0;

    PROPERTYID m_ID;

protected:
    CAnnProp(const CAnnProp&) = default;
    CAnnProp& operator=(const CAnnProp&) = default;
};
