#pragma once

// Win32 event objects over a pipe: a waiting byte means signalled, so any
// number of threads can wait for it with poll(). Closed with CloseHandle.

#include "Win32Handle.h"

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// Null when the pipe cannot be made; attributes and name are ignored
// (events have no names here).
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED; a file handle is always ready.
// An automatic-reset event is cleared by the waiter it releases.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
