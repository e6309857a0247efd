#pragma once

// Win32 shell path functions, the lstr string functions and the code-page
// conversions over UTF-32 wchar_t text. "/" is the only separator, also in
// the functions named after the backslash. Buffers belong to the caller;
// nothing here sets the last-error value.

#include "WinTypes.h"

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_MACCP = 2;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x1;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;
constexpr DWORD WC_COMPOSITECHECK = 0x200;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;

// Extensions: the last "." after the last "/".
int GetExtensionIndex(const wchar_t* path);
int GetExtensionIndexA(const char* path);
// Points at the extension's ".", null when there is none.
wchar_t* PathFindExtension(const wchar_t* path);
// The new extension comes without its "."; false without an extension or
// when the result would not fit MAX_PATH.
BOOL PathRenameExtension(wchar_t* path, const wchar_t* extension);
void PathRemoveExtension(wchar_t* path);
void PathRemoveExtensionA(char* path);

// File-system queries.
BOOL PathFileExists(const wchar_t* path);
BOOL PathIsDirectory(const wchar_t* path);
// The owner's execute bit decides, not the name.
BOOL PathIsExe(const wchar_t* path);

// Separators and names.
wchar_t* PathAddBackslash(wchar_t* path);
wchar_t* PathRemoveBackslash(wchar_t* path);
wchar_t* PathFindFileName(const wchar_t* path);
char* PathFindFileNameA(const char* path);
// The buffer holds MAX_PATH + 1 characters.
BOOL PathAppend(wchar_t* path, const wchar_t* more);
BOOL PathRemoveFileSpec(wchar_t* path);
// The destination has room for the source's length plus one.
BOOL PathCanonicalize(wchar_t* destination, const wchar_t* source);

// Strings.
wchar_t* lstrcpy(wchar_t* destination, const wchar_t* source);
// Writes at most n characters, the terminator included, as Win32 does.
wchar_t* lstrcpyn(wchar_t* destination, const wchar_t* source, int n);
int lstrlen(const wchar_t* text);
wchar_t* lstrcat(wchar_t* destination, const wchar_t* source);
// Null sorts after every text; case folding follows the global locale.
int lstrcmpi(const wchar_t* a, const wchar_t* b);
void ZeroMemory(void* pointer, size_t count);

// CP_UTF8 and CP_ACP convert strict UTF-8 whatever the process locale; other
// code pages use the C library's current locale. A size of 0 asks for the
// count needed, terminator included; otherwise the result is the count
// written without terminator, never more than the size, and -1 for invalid
// text. The flags and the default character are ignored.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* source, int sourceLength,
    wchar_t* destination, int destinationSize);
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* source, int sourceLength,
    char* destination, int destinationSize, const char* defaultChar, bool* usedDefaultChar);
