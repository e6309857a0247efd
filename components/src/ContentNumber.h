#pragma once

// Integers in content commands: the first text (or CDATA) child of an
// element read as strtol does in base 10 (leading white space and a sign
// accepted, reading stops at the first other character, no digits give 0).
// Beyond the long range strtol saturates; the int keeps the low 32 bits.

class TiXmlElement;

namespace ContentNumber {

// 0 for a null element, one without children or one whose first child is
// not text.
int read(const TiXmlElement* element);

} // namespace ContentNumber
