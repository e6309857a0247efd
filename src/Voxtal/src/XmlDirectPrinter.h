#pragma once

// Inside the library only: the pretty-printed UTF-8 of a DOM document with
// each element's attributes in ranked order, written by XmlPrettyWriter:
// the bytes of Xerces' printer followed by XmlPrintedAttributes::Reorder;
// or in the DOM's order, the bytes of Xerces' printer alone.

#include "Voxtal/XmlSchema.h"

#include <string>

namespace Voxtal::XmlDirectPrinter {

// False, with out unspecified, when the document holds anything printed
// differently or refused by Xerces (a document type, entity references,
// see XmlPrettyWriter::Refused): the caller then prints with Xerces.
bool Print(xercesc::DOMDocument* document, const XmlSchema::AttributeRank& rank, std::string& out);
// The same with each element's attributes in the DOM's order: Xerces' own
// bytes.
bool PrintInDomOrder(xercesc::DOMDocument* document, std::string& out);

} // namespace Voxtal::XmlDirectPrinter
