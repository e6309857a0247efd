#pragma once

// The UTF-8 decoder in its forms: the plain reference and the fast ones that
// ConvertUTF8toUTF32 chooses from. All give the same results for every
// input; the tests hold them side by side.

#include "UnicodeConversion.h"

namespace unicodekernels {

int convertUtf8ToUtf32Scalar(
    const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart, UTF32* targetEnd);
// The widest form below the processor has.
int convertUtf8ToUtf32Fast(
    const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart, UTF32* targetEnd);
// ASCII runs sixteen bytes at a time (SSE2, 32 with AVX2), other sequences
// one by one.
int convertUtf8ToUtf32Sse2(
    const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart, UTF32* targetEnd);
// Mixed text 32 bytes at a time, ASCII and two- and three-byte sequences;
// only where avx2FormAvailable().
int convertUtf8ToUtf32Avx2(
    const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart, UTF32* targetEnd);
bool avx2FormAvailable();
// Mixed text sixteen bytes at a time; only where avx512FormAvailable().
int convertUtf8ToUtf32Avx512(
    const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart, UTF32* targetEnd);
bool avx512FormAvailable();

} // namespace unicodekernels
