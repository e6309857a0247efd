#pragma once

// Where the libraries reach the current interface language. Bound on first
// use, from whichever thread asks first: pages are drawn and saved on
// threads of their own.

#include "CGenericGUILang.h"

#include <atomic>

class CBasicLayoutManager {
public:
    // Binds the process-wide language settings; the argument is not used.
    static void InitLayoutManager(IGUILang* lang = nullptr);
    // The language in use, bound first when none is.
    static IGUILang* GUILang();
    // The style with MB_RIGHT | MB_RTLREADING added for a right-to-left interface.
    static unsigned int ReturnMessageBoxStyleAccordingtoCurrentGUILang(const unsigned int& style);
    // The style with WS_EX_LAYOUTRTL added for a right-to-left interface.
    static unsigned int ReturnDialogStyleAccordingtoCurrentGUILang(const unsigned int& style);

    static std::atomic<IGUILang*> m_pGUILang;
    static CGenericGUILang m_BuildInGUILang;
};
