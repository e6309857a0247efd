#pragma once

// An ordered list of texts that owns copies of them. Indexing outside the
// list never fails: the const form gives the empty text, the writable form
// the list's own scratch item, emptied at each such access.

#include "Voxtal/StringBuffer.h"

#include <vector>

namespace Voxtal {

class StringList {
public:
    // Bits of Sort's flags; 0 sorts ascending ignoring case.
    enum SortFlags { Descending = 1, CaseSensitive = 2, Numeric = 4 };

    StringList();
    StringList(const StringList& other);
    StringList& operator=(const StringList& other);
    virtual ~StringList();

    // Appends a copy (null = empty) and returns its index.
    int Add(const char16_t* text);
    // Outside the list nothing changes.
    void RemoveAt(int index);
    void RemoveAll();

    StringBuffer& operator[](int index);
    const char16_t* operator[](int index) const;

    // Stable: items that compare equal keep their order. Numeric order puts
    // numbers first by value, then empty texts, then other texts by code
    // unit; the case-sensitive bit does not apply to it.
    void Sort(int flags);

private:
    std::vector<StringBuffer> m_items;
    int m_count = 0;
    StringBuffer m_scratch;

public:
    const int* const Count;
};

} // namespace Voxtal
