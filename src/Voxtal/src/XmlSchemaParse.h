#pragma once

// Inside the library only: the parser settings XmlSchema reads documents
// with, shared with the compact document so that both accept and refuse the
// same input.

#include "Voxtal/XmlSchema.h"

#include <cstddef>

XERCES_CPP_NAMESPACE_BEGIN
class SecurityManager;
XERCES_CPP_NAMESPACE_END

namespace Voxtal::XmlSchemaParse {

// The entity expansion limit every parser of the library gets.
const xercesc::SecurityManager& ParserSecurity();
// False, with the reason in the log, for entities that would expand the
// document beyond the library's caps.
bool ExpansionFits(const unsigned char* data, size_t length, const char16_t* path);
// The DOM of the bytes as DocFromFile builds it; id names the input.
XmlSchema::Doc DocFromMemory(const unsigned char* data, size_t length, const char* id);

} // namespace Voxtal::XmlSchemaParse
