#pragma once

// Win32 time and date texts made with Qt's formatting. The results count
// characters without a terminator, and none is ever written: a caller asks
// for the length with a null destination, then sets its string's length.

#include "Win32Time.h"
#include "WinTypes.h"

typedef DWORD LCID;

// Without a picture the text is "h:mm AP" (9:05 PM); a Windows picture
// ("HH:mm", "hh:mm tt") is turned into a Qt one. A null time means now.
int GetTimeFormat(
    LCID locale, DWORD flags, const _SYSTEMTIME* time, LPCWSTR picture, LPWSTR destination, int size);
// The picture means the same to Qt ("MMM d"); without one the system
// locale's short date and time form is used. A null time means now.
int GetDateFormat(
    LCID locale, DWORD flags, const _SYSTEMTIME* time, LPCWSTR picture, LPWSTR destination, int size);
