#pragma once

// Where the libraries reach the current interface language. Bound on first
// use; meant to be set up from the main thread before other threads ask.

#include "CGenericGUILang.h"

class CBasicLayoutManager {
public:
    // Binds the process-wide language settings; the argument is not used.
    static void InitLayoutManager(IGUILang* lang = nullptr);
    // The style with MB_RIGHT | MB_RTLREADING added for a right-to-left interface.
    static unsigned int ReturnMessageBoxStyleAccordingtoCurrentGUILang(const unsigned int& style);
    // The style with WS_EX_LAYOUTRTL added for a right-to-left interface.
    static unsigned int ReturnDialogStyleAccordingtoCurrentGUILang(const unsigned int& style);

    static IGUILang* m_pGUILang;
    static CGenericGUILang m_BuildInGUILang;
};
