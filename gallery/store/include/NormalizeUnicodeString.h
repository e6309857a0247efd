#pragma once

#include "CAtlString.h"

// The text in Unicode normalisation form C. Text that is already in that
// form, and text the normaliser cannot take (surrogate code points, values
// beyond U+10FFFF), comes back unchanged and shares the caller's buffer.
CAtlString NormalizeUnicodeString(const CAtlString& text);
