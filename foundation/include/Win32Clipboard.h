#pragma once

// The Win32 clipboard has no counterpart here (Qt's clipboard is used where
// one is needed): these are stubs with fixed results.

#include "WinTypes.h"

BOOL OpenClipboard(HWND window);
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
BOOL CloseClipboard();
// 0; the buffer is not written.
int GetClipboardFormatName(UINT format, LPWSTR buffer, int size);
UINT RegisterClipboardFormat(LPCWSTR name);
BOOL IsClipboardFormatAvailable(UINT format);
