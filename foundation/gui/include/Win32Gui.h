#pragma once

// The Win32 functions that need Qt Gui: system colours from the application
// palette, and device contexts (stubs: drawing goes through Qt here).

#include "WinTypes.h"

class QPaintDevice;

// The colour of the palette role mapped to the Windows colour index, as
// 0x00BBGGRR; 0 for an index without mapping.
DWORD GetSysColor(int index);

HDC GetDC(HWND window);
int ReleaseDC(HWND window, QPaintDevice* deviceContext);
