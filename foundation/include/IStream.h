#pragma once

// The COM-shaped byte stream of the system: sequential reads and writes plus
// seeking, statistics and the rest of the Win32 IStream slots. Implementations
// answer E_NOTIMPL for what they do not support.

#include "IUnknown.h"
#include "Win32Time.h"
#include "WinTypes.h"

typedef union _LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
} LARGE_INTEGER;

typedef union _ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    };
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
} ULARGE_INTEGER;

inline _LARGE_INTEGER MakeLargeInteger(LONGLONG value)
{
    _LARGE_INTEGER result;
    result.QuadPart = value;
    return result;
}

inline _ULARGE_INTEGER MakeULargeInteger(ULONGLONG value)
{
    _ULARGE_INTEGER result;
    result.QuadPart = value;
    return result;
}

typedef struct tagSTATSTG {
    wchar_t* pwcsName;
    DWORD type;
    _ULARGE_INTEGER cbSize;
    _FILETIME mtime;
    _FILETIME ctime;
    _FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    _GUID clsid;
    DWORD grfStateBits;
    DWORD reserved;
} STATSTG;

// Seek origins.
enum { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };
// Stat types and flags.
enum { STGTY_STORAGE = 1, STGTY_STREAM = 2 };
enum { STATFLAG_DEFAULT = 0, STATFLAG_NONAME = 1 };
// Commit flags: a file stream left in the system's cache, not synced.
enum { STREAM_COMMIT_DEFAULT = 0, STREAM_COMMIT_UNSYNCED = 4 };

class ISequentialStream : public IUnknown {
public:
    virtual HRESULT Read(void* buffer, unsigned int count, unsigned int* read) = 0;
    virtual HRESULT Write(const void* data, unsigned int count, unsigned int* written) = 0;
};

class IStream : public ISequentialStream {
public:
    virtual HRESULT Seek(_LARGE_INTEGER offset, unsigned int origin, _ULARGE_INTEGER* newPosition) = 0;
    virtual HRESULT SetSize(_ULARGE_INTEGER size) = 0;
    virtual HRESULT CopyTo(
        IStream* target, _ULARGE_INTEGER count, _ULARGE_INTEGER* read, _ULARGE_INTEGER* written)
        = 0;
    // File streams complete the file here and report whether every byte of it
    // reached the disk (only its cache with STREAM_COMMIT_UNSYNCED).
    virtual HRESULT Commit(unsigned int flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(_ULARGE_INTEGER offset, _ULARGE_INTEGER count, unsigned int type) = 0;
    virtual HRESULT UnlockRegion(_ULARGE_INTEGER offset, _ULARGE_INTEGER count, unsigned int type) = 0;
    virtual HRESULT Stat(tagSTATSTG* statstg, unsigned int flags) = 0;
    virtual HRESULT Clone(IStream** out) = 0;
};
