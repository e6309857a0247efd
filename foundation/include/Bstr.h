#pragma once

// Length-prefixed wide strings: a BSTR points behind a 32-bit byte count and
// ends in a 0 character. Allocation failures throw std::bad_alloc.

#include "WinTypes.h"

typedef wchar_t* BSTR;

// A new BSTR of n characters copied from text (zeroed when text is null).
BSTR SysAllocStringLen(const wchar_t* text, unsigned int n);
// Null for null text; A2WBSTR and A2BSTR below as well.
BSTR SysAllocString(const wchar_t* text);
// A new BSTR holding n raw bytes; its prefix is n.
BSTR SysAllocStringByteLen(const char* bytes, unsigned int n);
void SysFreeString(BSTR text);
// Both return 0 for a null target, else replace *target with a new copy and
// return 1. text may point into the old string.
int SysReAllocString(BSTR* target, const wchar_t* text);
int SysReAllocStringLen(BSTR* target, const wchar_t* text, unsigned int n);
unsigned int SysStringByteLen(BSTR text);
unsigned int SysStringLen(BSTR text);

inline BSTR OLE2BSTR(const wchar_t* text)
{
    return SysAllocString(text);
}
inline BSTR T2BSTR(const wchar_t* text)
{
    return SysAllocString(text);
}
inline BSTR W2BSTR(const wchar_t* text)
{
    return SysAllocString(text);
}
// The characters decoded from the first n bytes of UTF-8.
BSTR A2WBSTR(const char* text, int n);
BSTR A2WBSTR(const char* text);
BSTR A2BSTR(const char* text);
