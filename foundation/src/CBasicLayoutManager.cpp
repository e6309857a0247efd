/*
 * Adds right-to-left bits to message box and dialog styles when the current UI language runs right
 * to left. The language object is bound on first use and kept in a shared atomic pointer, so
 * callers need no set-up call.
 */
#include "CBasicLayoutManager.h"

#include "CLinuxGUILangSettings.h"

std::atomic<IGUILang*> CBasicLayoutManager::m_pGUILang { nullptr };
CGenericGUILang CBasicLayoutManager::m_BuildInGUILang;

namespace {

constexpr unsigned int MessageBoxRightToLeft = 0x180000; // MB_RIGHT | MB_RTLREADING
constexpr unsigned int DialogLayoutRightToLeft = 0x400000; // WS_EX_LAYOUTRTL

} // namespace

// The argument is ignored; the settings singleton is what gets bound.
void CBasicLayoutManager::InitLayoutManager(IGUILang*)
{
    m_pGUILang = CLinuxGUILangSettings::GetInstance();
}

IGUILang* CBasicLayoutManager::GUILang()
{
    // Threads binding at once all store the one instance.
    if (IGUILang* const bound = m_pGUILang)
        return bound;
    InitLayoutManager(nullptr);
    return m_pGUILang;
}

unsigned int CBasicLayoutManager::ReturnMessageBoxStyleAccordingtoCurrentGUILang(const unsigned int& style)
{
    // In a right-to-left language 0x10 becomes 0x180010; bits already set are kept.
    return GUILang()->IsUIRightToLeft() ? style | MessageBoxRightToLeft : style;
}

unsigned int CBasicLayoutManager::ReturnDialogStyleAccordingtoCurrentGUILang(const unsigned int& style)
{
    return GUILang()->IsUIRightToLeft() ? style | DialogLayoutRightToLeft : style;
}
