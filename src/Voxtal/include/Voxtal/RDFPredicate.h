#pragma once

// A predicate URI from a prefixed name: the namespace bound to the prefix
// (the empty prefix's without a colon; empty when unbound), then the local
// name.

#include "Voxtal/RDF.h"
#include "Voxtal/StringBuffer.h"

namespace Voxtal {

class XPathVariables;

class RDF::Predicate : public StringBuffer {
public:
    Predicate(const char16_t* name, const XPathVariables& bindings);
    operator const char16_t*() const { return StringBuffer::operator const char16_t*(); }
};

} // namespace Voxtal
