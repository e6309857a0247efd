#pragma once

// Wide text made safe to put between quotes or tags of XML written by hand.

#include "CAtlString.h"

// The text with & < > " ' as the five predefined entities, over its whole
// length. Everything else, non-ASCII and control characters included, is
// kept as it is, as the XML writer (IORVANXMLWriter.h) keeps it.
CAtlString XmlEscape(const CAtlString& text);
