#pragma once

// Broken-down and file times of the Win32 layer, and its clocks.

#include "WinTypes.h"

typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth; // 1 to 12
    WORD wDayOfWeek; // 0 is Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

// Here a file time holds Unix seconds in its low part and 0 in its high
// part, not 100-nanosecond intervals since 1601.
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;

// Milliseconds of the wall clock in 32 bits: wraps about every 49.7 days and
// jumps when the system clock is set.
DWORD GetTickCount();
// The product is taken in 32 bits, as callers have always had it.
void Sleep(DWORD milliseconds);
// Local time with milliseconds; the record is untouched when conversion fails.
void GetLocalTime(_SYSTEMTIME* time);
// UTC in whole seconds.
void GetSystemTime(_SYSTEMTIME* time);
// Reads the record as local time; false before 1970 or when not representable.
BOOL SystemTimeToFileTime(const _SYSTEMTIME* systemTime, _FILETIME* fileTime);
