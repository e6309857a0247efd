#pragma once

// Inside the library only: the pretty-printed UTF-8 of a document with each
// element's attributes in ranked order, written straight from the DOM. The
// bytes are those of Xerces' printer (pretty print, UTF-8, whitespace kept)
// followed by XmlPrintedAttributes::Reorder, declaration included as Xerces
// always writes it, without the formatter's
// character-by-character transcoding and the second pass over the text.

#include "Voxtal/XmlSchema.h"

#include <string>

namespace Voxtal::XmlDirectPrinter {

// False, with out unspecified, when the document holds anything printed
// differently or refused by Xerces (a document type, entity references,
// characters XML 1.0 cannot carry, "]]>" inside CDATA, very deep nesting):
// the caller then prints with Xerces.
bool Print(xercesc::DOMDocument* document, bool declaration, const XmlSchema::AttributeRank& rank,
    std::string& out);

} // namespace Voxtal::XmlDirectPrinter
