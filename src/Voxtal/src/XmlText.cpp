/*
 * Copies UTF-16 text unit by unit into a form that XML can hold. A complete surrogate pair is
 * copied whole, and a unit that is not allowed is replaced one for one, so the length stays the
 * same.
 */
#include "XmlText.h"

#include <unicode/utf16.h>

namespace Voxtal {

namespace {

bool IsXmlChar(char16_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (U16_IS_SURROGATE(c))
        return false;
    return c != 0xFFFE && c != 0xFFFF;
}

} // namespace

StringBuffer XmlCarriable(const char16_t* text)
{
    StringBuffer result;
    if (!text)
        return result;
    for (const char16_t* p = text; *p; ++p) {
        const char16_t unit = *p;
        if (U16_IS_LEAD(unit) && U16_IS_TRAIL(p[1])) {
            result.append(unit);
            result.append(*++p);
        } else {
            result.append(IsXmlChar(unit) ? unit : char16_t(0xFFFD));
        }
    }
    return result;
}

} // namespace Voxtal
