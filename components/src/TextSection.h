#pragma once

// Free text inside a content message: a CDATA section, or escaped element
// text when the text holds "]]>". A section cannot hold that sequence, and
// splitting it into two sections leaves two text nodes, of which the
// content's readers take the first only; escaped text reads back whole.

#include "CAtlStringA.h"

class IORVANXMLWriter;

namespace TextSection {

// utf8 is written as it is: UTF-8 already.
void write(IORVANXMLWriter& writer, const CAtlStringA& utf8);

} // namespace TextSection
