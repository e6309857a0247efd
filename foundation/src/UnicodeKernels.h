#pragma once

// The UTF-8 decoder in two forms: the plain reference and the fast one that
// ConvertUTF8toUTF32 uses. Both give the same results for every input; the
// tests hold them side by side.

#include "UnicodeConversion.h"

namespace unicodekernels {

int convertUtf8ToUtf32Scalar(
    const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart, UTF32* targetEnd);
int convertUtf8ToUtf32Fast(
    const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart, UTF32* targetEnd);

} // namespace unicodekernels
