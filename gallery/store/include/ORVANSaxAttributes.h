#pragma once

// The attributes of the start tag being reported: name and value spans in
// two arrays of a capacity fixed at construction. Copies share the arrays.
// The reader refills one object at every start tag, so a handler reads it
// during the call and never keeps it.

#include "ORVANSaxString.h"

#include <memory>

class ORVANSaxAttributes {
public:
    explicit ORVANSaxAttributes(unsigned long capacity);

    unsigned long GetCount() const { return m_count; }
    unsigned long GetCapacity() const { return m_capacity; }
    // Attribute i (i < GetCount()); one written without "=" has the empty value.
    const ORVANSaxString& GetNameAt(unsigned long i) const { return m_names[i]; }
    const ORVANSaxString& GetValueAt(unsigned long i) const { return m_values[i]; }

    // The first attribute named exactly name (bytes, case-sensitive), or
    // GetCount() when there is none.
    unsigned long IndexOf(const char* name) const;
    // Its value, or EmptyORVANSaxString.
    const ORVANSaxString& GetValue(const char* name) const;

    // For the reader: forgets every attribute; Add stores one and answers
    // the new count, or 0 when the arrays are full.
    void Clear() { m_count = 0; }
    unsigned long Add(const ORVANSaxString& name, const ORVANSaxString& value);

private:
    unsigned long m_count = 0;
    unsigned long m_capacity = 0;
    std::shared_ptr<ORVANSaxString[]> m_names;
    std::shared_ptr<ORVANSaxString[]> m_values;
};
