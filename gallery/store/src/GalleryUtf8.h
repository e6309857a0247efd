#pragma once

// The gallery's UTF-8 codec and its Unicode normalisation, for the facade's
// text functions.
//
// Encoder: one byte below U+0080, two below U+0800, three for the rest of
// the Basic Multilingual Plane (surrogate code points included), four for
// U+10000 to U+10FFFF. Values beyond U+10FFFF are written as U+FFFD.
//
// Decoder, over zero-terminated input: ASCII as it is; a two-byte lead with
// a continuation byte gives its character (without one, the lead alone is
// dropped); a three-byte lead with two continuation bytes, or a four-byte
// lead with three that give U+10000 to U+10FFFF, gives its character; any
// other byte is dropped together with the continuation bytes after it.

#include <cstddef>

class CAtlString;

namespace GalleryUtf8 {

// Bytes that Encode writes for n characters.
size_t EncodedLength(const wchar_t* text, size_t n);
// Writes the bytes, no terminator; returns the end.
char* Encode(const wchar_t* text, size_t n, char* out);

// At least as many characters as Decode writes, without the terminator.
size_t DecodedCapacity(const char* text);
// Writes the characters, no terminator; returns how many.
size_t Decode(const char* text, wchar_t* out);

// When the n characters are not in normalisation form C, stores that form
// in normalized and returns true. False, with normalized untouched, for
// text already in that form and for text the normaliser cannot take.
bool NormalizeNfc(const wchar_t* text, size_t n, CAtlString& normalized);

} // namespace GalleryUtf8
