#pragma once

// The zip kit's window on the operating system: file-system hooks taking wide
// paths (handed to the C library as UTF-8), the conversion of stored entry
// names, and the OEM code pages used for names that are not UTF-8.

#include "CZipAutoBuffer.h"
#include "CZipException.h"
#include "ZipTypes.h"

#include <cstdint>

namespace ZipPlatform {

// Picks the code page for a stored name that is not UTF-8: context, name
// bytes, byte count, code page out (preset to 0).
typedef void (*OEMCPLookupProc)(void* context, const char* bytes, int count, int* codePage);

// File-system hooks.
int FileExists(const wchar_t* path); // 0 absent, -1 directory, 1 anything else
bool DirectoryExists(const wchar_t* path);
bool GetCurrentDirectory(CZipString& path);
bool ChangeDirectory(const wchar_t* path);
bool ForceDirectory(const wchar_t* path);
bool CreateDirectory(const wchar_t* path);
bool RemoveFile(const wchar_t* path, bool throwOnFailure = true);
bool RenameFile(const wchar_t* from, const wchar_t* to, bool throwOnFailure = true);
bool GetFileAttr(const wchar_t* path, unsigned int& attributes);
bool SetFileAttr(const wchar_t* path, unsigned int attributes);
bool SetExeAttr(const wchar_t* path);
bool IsDirectory(unsigned int attributes);
bool GetFileModTime(const wchar_t* path, long& time);
bool SetFileModTime(const wchar_t* path, long time);
bool GetFileSize(const wchar_t* path, unsigned int& size);
uint64_t GetDeviceFreeSpace(const wchar_t* path);
CZipString GetTmpFileName(const wchar_t* directory = nullptr, unsigned int spaceNeeded = 0);
// open(2) with the given flags and permissions 0644; the descriptor or -1.
int OpenFile(const wchar_t* path, unsigned int flags, int shareMode);
bool TruncateFile(int fd, unsigned long length);
bool FlushFile(int fd);
int GetFileSystemHandle(int fd);
bool IsDriveRemovable(const wchar_t* path);
bool SetVolLabel(const wchar_t* volume, const wchar_t* label);
void AnsiOem(CZipAutoBuffer& buffer, bool ansiToOem);
int GetSystemID();
bool GetSystemCaseSensitivity();
unsigned int GetDefaultAttributes();
unsigned int GetDefaultDirAttributes();

// Entry names. The code-page arguments are ignored: names are written as
// UTF-8 in form C, and read as UTF-8 when valid, else through the look-up.
int SingleToWide(const CZipAutoBuffer& bytes, CZipString& text, unsigned int codePage = 0);
int WideToSingle(const wchar_t* text, CZipAutoBuffer& bytes, unsigned int codePage = 0);

// Code pages.
int GetPlatformOEMCP();
void DefaultOEMCPLookupProc(void* context, const char* bytes, int count, int* codePage);
// Exchanges the process-wide look-up and its context with the given pair; a
// null look-up installs the default. Calling it again with what it handed
// back restores the earlier state.
void SetOEMCPLookupProc(OEMCPLookupProc& proc, void*& context);
int SuggestOEMCP(const char* bytes, int count, const wchar_t* const* expected, int expectedCount,
    int preferredCodePage, int fallbackCodePage);
int ISO639ToOEMCP(const char* language);
int OEMCPToWide(const char* bytes, int count, int codePage, wchar_t* output, int capacity);
int WideToOEMCP(const wchar_t* text, int length, int codePage, char* output, int capacity);

// UTF-32 <-> UTF-16 copies, terminated; null for a null or empty text. The
// caller frees them with delete[].
char16_t* WCharStringToUCharString(const wchar_t* text);
wchar_t* UCharStringToWCharString(const char16_t* text);

} // namespace ZipPlatform
