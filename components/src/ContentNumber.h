#pragma once

// Integers in content commands, read as strtol does in base 10: leading
// white space and a sign accepted, reading stops at the first other
// character, no digits give 0. Beyond the 64-bit range strtol saturates at
// its limits; the int keeps the low 32 bits of that.

class TiXmlElement;

namespace ContentNumber {

// 0 for a null text.
int parse(const char* text);
// The first child of element when it is text (or CDATA); 0 for a null
// element, one without children or one whose first child is not text.
int read(const TiXmlElement* element);

} // namespace ContentNumber
