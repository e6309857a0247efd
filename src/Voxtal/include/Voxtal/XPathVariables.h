#pragma once

// An ordered table of unique name/value texts: the variables of an XPath
// expression, or namespace bindings from prefix to URI (the empty prefix for
// the default namespace). Names compare exactly; null texts are empty.

#include "Voxtal/StringBuffer.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace Voxtal {

class XPathVariables {
public:
    struct Entry {
        Entry(const char16_t* key, const char16_t* value);
        StringBuffer Key;
        StringBuffer Value;
    };

    XPathVariables();
    XPathVariables(const XPathVariables& other);
    // (name, value, name, value, ...): the first pair is always added; the
    // rest end at the first null name or null value.
    template <typename... Rest>
    XPathVariables(const char16_t* name, const char16_t* value, Rest... rest)
        : XPathVariables()
    {
        SetValue(name, value);
        AddPairs({ static_cast<const char16_t*>(rest)... });
    }
    // Every entry of base, then the pairs as above.
    template <typename... Rest>
    XPathVariables(const XPathVariables& base, const char16_t* name, const char16_t* value, Rest... rest)
        : XPathVariables(base)
    {
        SetValue(name, value);
        AddPairs({ static_cast<const char16_t*>(rest)... });
    }
    virtual ~XPathVariables();

    XPathVariables& operator=(const XPathVariables& other);
    // This table's entries, then the other's: a shared name keeps its place
    // and takes the right-hand value.
    XPathVariables operator+(const XPathVariables& other) const;

    // The value of name, or the empty text.
    const char16_t* operator[](const char16_t* name) const;
    // The value of name, appended with an empty value when missing.
    StringBuffer& operator[](const char16_t* name);
    // Outside the table, one shared entry with empty key and value.
    const Entry& operator()(int index) const;

    bool Contains(const char16_t* name) const;
    StringBuffer GetValue(const char16_t* name, const char16_t* defaultValue) const;
    // The key of the first entry whose value is exactly value; the empty text
    // for a null or empty value.
    const char16_t* GetKey(const char16_t* value) const;
    void SetValue(const char16_t* name, const char16_t* value);
    void Clear();

    // The empty table, for expressions without variables.
    static const XPathVariables Empty;

private:
    Entry* Find(const char16_t* name) const;
    void AddPairs(std::initializer_list<const char16_t*> pairs);

    int m_count = 0;
    std::vector<std::unique_ptr<Entry>> m_entries;

public:
    const int* const Count;
};

} // namespace Voxtal
