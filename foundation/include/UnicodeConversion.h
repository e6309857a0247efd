#pragma once

// Converters between the three text forms of the system: UTF-32 in wchar_t
// (CAtlString), UTF-8 (CAtlStringA, files, the C library) and UTF-16 (Qt and
// ICU), plus the copy helpers and wide C library counterparts built on them.
// None of them looks at the process locale.

#include <cstddef>
#include <cstdint>

class CAtlString;

typedef uint32_t UTF32;
typedef uint16_t UTF16;
typedef uint8_t UTF8;

// Result codes of the converters.
enum ConversionResult {
    conversionOK = 0, // all of the source converted
    sourceExhausted = 1, // the source ends inside a multi-unit sequence
    targetExhausted = 2, // no room in the target for the next character
    sourceIllegal = 3 // an illegal value or sequence
};

enum ConversionFlags { strictConversion = 0, lenientConversion = 1 };

extern "C" {

// Both pointers are advanced in place and show on return how far the
// conversion went; the ends are exclusive.
int ConvertUTF8toUTF32(
    const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart, UTF32* targetEnd);
int ConvertUTF32toUTF8(
    const UTF32** sourceStart, const UTF32* sourceEnd, UTF8** targetStart, UTF8* targetEnd, int flags);
int ConvertUTF8toUTF16(
    const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart, UTF16* targetEnd, int flags);
int ConvertUTF16toUTF8(
    const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart, UTF8* targetEnd, int flags);
int ConvertUTF16toUTF32(
    const UTF16** sourceStart, const UTF16* sourceEnd, UTF32** targetStart, UTF32* targetEnd, int flags);
int ConvertUTF32toUTF16(
    const UTF32** sourceStart, const UTF32* sourceEnd, UTF16** targetStart, UTF16* targetEnd, int flags);

// True when the sequence starting at source lies before sourceEnd and is legal.
bool isLegalUTF8Sequence(const unsigned char* source, const unsigned char* sourceEnd);

} // extern "C"

// UTF-8 bytes the text up to its NUL needs; 0 for null. A surrogate code point
// makes it -1 in strict mode and counts three bytes in lenient mode.
int MultiByteLength(const wchar_t* text, int flags = strictConversion);

// Decodes at most n bytes of UTF-8 into at most n characters; no terminator.
// Returns the number of characters written.
int CAtoWCA32(const char* source, wchar_t* target, int n);
// Encodes at most n characters into at most n bytes, strictly; no terminator.
// Returns the number of bytes written.
int WCA32toCA(const wchar_t* source, char* target, int n);

// New NUL-terminated copies from malloc; the caller frees them with free().
char* makeCAfromWCA32(const wchar_t* text);
wchar_t* makeWCA32fromCA(const char* text);
unsigned short* makeUTF16fromUTF32(const wchar_t* text);
wchar_t* makeWCA32fromUTF16(const unsigned short* text);

// File-system names are bytes, not text. These convert them without loss:
// a byte that is not part of a valid UTF-8 sequence decodes to U+DC80..U+DCFF
// (0xDC00 plus the byte) and encodes back to that byte, as other file
// managers do, so a name read from disk names the same entry when it is
// converted back, and never decodes to "" or to a shorter name.
// Bytes the text needs; -1 when it holds a character no name can carry (a
// surrogate outside U+DC80..U+DCFF, or a value above U+10FFFF).
int FileSystemNameLength(const wchar_t* text);
// Writes the FileSystemNameLength bytes of text (no terminator); the count.
int EncodeFileSystemName(const wchar_t* text, char* target);
// Decodes length bytes into target, which holds at least length characters
// (no terminator); the number of characters written.
int DecodeFileSystemName(const char* name, size_t length, wchar_t* target);
// New NUL-terminated copies from malloc; null when the text cannot be a name.
char* makeFileSystemNameFromWCA32(const wchar_t* text);

wchar_t* AtlA2WHelper(wchar_t* target, const char* source, int n);
char* AtlW2AHelper(char* target, const wchar_t* source, int n);

// Wide counterparts of C library functions.
int _wtoi(const wchar_t* text);
float _wcstof(const wchar_t* text);
wchar_t* _itow(int value, wchar_t* buffer, int radix);
int _waccess(CAtlString path, int mode);
size_t ocslen(const wchar_t* text);
wchar_t* ocscpy(wchar_t* target, const wchar_t* source);
wchar_t* ocscat(wchar_t* target, const wchar_t* source);

// T, OLE and W text are all wchar_t here, so the ATL conversions are identities.
inline const wchar_t* T2COLE(const wchar_t* s)
{
    return s;
}
inline const wchar_t* OLE2CT(const wchar_t* s)
{
    return s;
}
inline wchar_t* T2OLE(wchar_t* s)
{
    return s;
}
inline const wchar_t* T2OLE(const wchar_t* s)
{
    return s;
}
inline wchar_t* OLE2T(wchar_t* s)
{
    return s;
}
inline const wchar_t* OLE2T(const wchar_t* s)
{
    return s;
}
inline wchar_t* W2OLE(wchar_t* s)
{
    return s;
}
inline const wchar_t* W2OLE(const wchar_t* s)
{
    return s;
}
inline wchar_t* OLE2W(wchar_t* s)
{
    return s;
}
inline const wchar_t* OLE2W(const wchar_t* s)
{
    return s;
}
inline const wchar_t* W2COLE(const wchar_t* s)
{
    return s;
}
inline const wchar_t* OLE2CW(const wchar_t* s)
{
    return s;
}
inline wchar_t* T2W(wchar_t* s)
{
    return s;
}
inline const wchar_t* T2W(const wchar_t* s)
{
    return s;
}
inline wchar_t* W2T(wchar_t* s)
{
    return s;
}
inline const wchar_t* W2T(const wchar_t* s)
{
    return s;
}
inline const wchar_t* T2CW(const wchar_t* s)
{
    return s;
}
inline const wchar_t* W2CT(const wchar_t* s)
{
    return s;
}
