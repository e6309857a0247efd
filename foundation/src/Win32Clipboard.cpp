/*
 * Stands in for the system clipboard with fixed answers: every call reports failure, zero or null
 * and ignores its arguments.
 */
#include "Win32Clipboard.h"

BOOL OpenClipboard(HWND)
{
    return FALSE;
}

BOOL EmptyClipboard()
{
    return FALSE;
}

HANDLE SetClipboardData(UINT, HANDLE)
{
    return nullptr;
}

BOOL CloseClipboard()
{
    return FALSE;
}

int GetClipboardFormatName(UINT, LPWSTR, int)
{
    return 0;
}

UINT RegisterClipboardFormat(LPCWSTR)
{
    return 0;
}

BOOL IsClipboardFormatAvailable(UINT)
{
    return FALSE;
}
