#pragma once

// Win32 file-system functions, file handles, the last-error value, the user
// name and the memory and storage functions, over UTF-32 wide paths with "/"
// as separator. Paths reach the system as UTF-8. No function here sets the
// last-error value; only SetLastError does.

#include "Win32Handle.h"
#include "Win32Time.h"
#include "WinTypes.h"

#include <cstdint>
#include <cstdio>

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// Access values of CreateFile as this layer numbers them: read is 19 (or 8),
// write 20, anything else (read | write included) opens for both.
constexpr DWORD GENERIC_READ = 19;
constexpr DWORD GENERIC_WRITE = 20;

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

// Creation dispositions as this layer numbers them. None but
// TRUNCATE_EXISTING empties an existing file, CREATE_ALWAYS included.
constexpr DWORD CREATE_ALWAYS = 0; // open or create
constexpr DWORD CREATE_NEW = 1; // create; fails when the file exists
constexpr DWORD OPEN_ALWAYS = 2; // open or create
constexpr DWORD OPEN_EXISTING = 3; // open; fails when the file is absent
constexpr DWORD TRUNCATE_EXISTING = 4; // open and empty; fails when absent

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
// In the flags of CreateFile this bit opens for reading and writing whatever
// the access value.
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD NO_ERROR = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;

typedef struct _OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

typedef struct _WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    _FILETIME ftCreationTime;
    _FILETIME ftLastAccessTime;
    _FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, WIN32_FIND_DATA, *LPWIN32_FIND_DATAW, *LPWIN32_FIND_DATA;

// File system.
FILE* _tfopen(const wchar_t* path, const wchar_t* mode);
BOOL CreateDirectory(LPCWSTR path, LPSECURITY_ATTRIBUTES securityAttributes);
BOOL RemoveDirectory(LPCWSTR path);
BOOL DeleteFile(LPCWSTR path);
// Renames; across file systems copies as CopyFile does, then removes the
// source (which a failed copy keeps).
BOOL MoveFile(LPCWSTR from, LPCWSTR to);
// Copies the content of a regular file onto a regular file (or a new one)
// through the atomic writer (CAtomicFile): a failed copy, on a full disc
// too, leaves the old file whole and no partial one. A FIFO, device or
// folder on either side fails at once.
BOOL CopyFile(LPCWSTR from, LPCWSTR to, BOOL failIfExists);
DWORD GetFileAttributes(LPCWSTR path);
BOOL SetFileAttributes(LPCWSTR path, DWORD attributes);
// "$TMPDIR/<login>/" or "/tmp/<login>/", private to this user, created on
// demand; the buffer holds size + 1 characters. 0 when no private folder can
// be had.
DWORD GetTempPath(DWORD size, LPWSTR buffer);
// Names the first free "<folder>/<prefix 3 chars><number>"; creates nothing.
// 0 and an empty buffer when the name would not fit in MAX_PATH characters.
UINT GetTempFileName(LPCWSTR folder, LPCWSTR prefix, UINT number, LPWSTR buffer);
// Directory searches are not provided.
HANDLE FindFirstFile(LPCWSTR pattern, LPWIN32_FIND_DATAW findData);
BOOL FindNextFile(HANDLE handle, LPWIN32_FIND_DATAW findData);
BOOL FindClose(HANDLE handle);

// File handles.
HANDLE CreateFile(LPCWSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES securityAttributes,
    DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD countRead, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE handle, LPCVOID data, DWORD count, LPDWORD countWritten, LPOVERLAPPED overlapped);
DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh);
DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method);
int64_t filelength(int fd);

// Errors.
DWORD GetLastError();
void SetLastError(DWORD code);
HRESULT HRESULT_FROM_WIN32(LONG code);
HRESULT GetLastErrorAsHRESULT();

// The user.
BOOL GetUserName(LPWSTR buffer, LPDWORD size);

// Memory and storage.
LPVOID CoTaskMemAlloc(SIZE_T size);
LPVOID CoTaskMemRealloc(LPVOID pointer, SIZE_T size);
void CoTaskMemFree(LPVOID pointer);

constexpr UINT GMEM_FIXED = 0x0;
constexpr UINT GMEM_MOVEABLE = 0x2;
constexpr UINT GMEM_ZEROINIT = 0x40;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// No global memory here: these fail.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);
UINT GlobalFlags(HGLOBAL memory);

// No structured storage here: these give E_NOTIMPL and write nothing.
struct IStorage;
typedef WCHAR** SNB;
HRESULT StgCreateDocfile(const WCHAR* name, DWORD mode, DWORD reserved, IStorage** storage);
HRESULT StgOpenStorage(
    const WCHAR* name, IStorage* priority, DWORD mode, SNB exclude, DWORD reserved, IStorage** storage);
HRESULT StgIsStorageFile(const WCHAR* name);
