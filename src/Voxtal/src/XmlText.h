#pragma once

// Text on its way into a DOM document. Xerces writes characters that XML 1.0
// cannot carry raw into CDATA (the file no longer parses) and throws on them
// in text half way through printing, so every text the library puts into a
// document passes through here first.

#include "Voxtal/StringBuffer.h"

namespace Voxtal {

// C0 controls other than tab, LF and CR, lone surrogates, U+FFFE and U+FFFF
// replaced by U+FFFD; null gives the empty text.
StringBuffer XmlCarriable(const char16_t* text);

} // namespace Voxtal
