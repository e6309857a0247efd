#pragma once

// Wide text made safe to put between quotes or tags of XML written by hand.

#include "CAtlString.h"

// The text with & < > " ' as the five predefined entities, tab, line feed
// and carriage return as character references and any other control
// character (NUL included) as U+FFFD, over its whole length, as the XML
// writer (IORVANXMLWriter.h) writes attributes. Everything else, non-ASCII
// included, is kept as it is.
CAtlString XmlEscape(const CAtlString& text);
