#pragma once

// One row of query results: binding names in order, each bound to a node
// (possibly an empty pointer). A copy shares the nodes.

#include "Voxtal/RDFNode.h"

#include <boost/shared_ptr.hpp>
#include <map>

namespace Voxtal {

class RDF::Result {
public:
    using Bindings = std::map<StringBuffer, boost::shared_ptr<Node>>;

    Result();
    Result(const Result& other);
    Result& operator=(const Result& other);

    Bindings::const_iterator begin() const { return m_bindings.begin(); }
    Bindings::const_iterator end() const { return m_bindings.end(); }

    // A missing name is added with an empty node pointer.
    boost::shared_ptr<Node>& operator[](const char16_t* name);
    // The name at a position in name order; empty past the end.
    StringBuffer operator()(int index) const;
    bool Contains(const char16_t* name) const;
    void Remove(const char16_t* name);
    void RemoveAt(int index);
    void Clear();

private:
    Bindings m_bindings;
    int m_length = 0;

public:
    const int* const Length;
};

} // namespace Voxtal
