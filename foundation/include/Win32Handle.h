#pragma once

// The record behind a Win32 HANDLE of the emulation layer. A handle is the
// address of one of these on the heap, or null, or INVALID_HANDLE_VALUE; the
// latter two are never dereferenced. Files and events share the record so
// that CloseHandle can release either.

#include "WinTypes.h"

#include <cstdint>
#include <mutex>

// Accepted by the functions that create handles and ignored: there are no
// access control lists or inheritable handles here.
typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

namespace win32 {

enum HandleKind : int32_t {
    EventHandleKind = 0,
    FileHandleKind = 3,
};

struct HandleRecord {
    explicit HandleRecord(int32_t k)
        : kind(k)
    {
    }
    HandleRecord(const HandleRecord&) = delete;
    HandleRecord& operator=(const HandleRecord&) = delete;

    int32_t kind;
    // Events: a byte in the pipe means signalled, so waiters can poll().
    int pipeRead = -1;
    int pipeWrite = -1;
    bool manualReset = false;
    bool signalled = false;
    // Files: the POSIX descriptor.
    int fd = -1;
    // Held by every operation on the handle; not recursive, so no operation
    // may call another one on the same handle while holding it.
    std::mutex mutex;
};

// False for null and for INVALID_HANDLE_VALUE.
inline bool IsValidHandle(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// The record of a valid handle, null for null and INVALID_HANDLE_VALUE.
inline HandleRecord* HandleFromWin32(HANDLE handle)
{
    return IsValidHandle(handle) ? static_cast<HandleRecord*>(handle) : nullptr;
}

// The record of a valid handle of the given kind, else null.
inline HandleRecord* HandleFromWin32(HANDLE handle, int32_t kind)
{
    HandleRecord* record = HandleFromWin32(handle);
    return record && record->kind == kind ? record : nullptr;
}

// Hands a record created with new over to the caller as a HANDLE; from then on
// only CloseHandle frees it.
inline HANDLE HandleToWin32(HandleRecord* record)
{
    return static_cast<HANDLE>(record);
}

// A new file handle owning the open descriptor fd.
HANDLE NewFileHandle(int fd);

} // namespace win32

// Releases the record: an event closes both pipe ends and gives TRUE; a file
// closes its descriptor and gives whether that close succeeded. Null and
// INVALID_HANDLE_VALUE give FALSE.
BOOL CloseHandle(HANDLE handle);
