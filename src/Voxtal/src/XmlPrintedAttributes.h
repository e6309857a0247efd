#pragma once

// Inside the library only: puts the attributes of printed start tags in the
// order a caller ranks them. Xerces keeps an element's attributes sorted by
// name, so its printer cannot write them in the order they were set.

#include "Voxtal/XmlSchema.h"

#include <string>

namespace Voxtal::XmlPrintedAttributes {

// Rewrites the start tags of text, the pretty-printed UTF-8 of root as
// Xerces wrote it, with each element's attributes ordered by rank. False,
// with text unchanged, when the tags and the elements do not line up.
bool Reorder(xercesc::DOMNode* root, std::string& text, const XmlSchema::AttributeRank& rank);

} // namespace Voxtal::XmlPrintedAttributes
