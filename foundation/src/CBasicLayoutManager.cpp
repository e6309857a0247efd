#include "CBasicLayoutManager.h"

#include "CLinuxGUILangSettings.h"

IGUILang* CBasicLayoutManager::m_pGUILang = nullptr;
CGenericGUILang CBasicLayoutManager::m_BuildInGUILang;

namespace {

constexpr unsigned int MessageBoxRightToLeft = 0x180000; // MB_RIGHT | MB_RTLREADING
constexpr unsigned int DialogLayoutRightToLeft = 0x400000; // WS_EX_LAYOUTRTL

IGUILang* boundLanguage()
{
    if (!CBasicLayoutManager::m_pGUILang)
        CBasicLayoutManager::InitLayoutManager(nullptr);
    return CBasicLayoutManager::m_pGUILang;
}

} // namespace

void CBasicLayoutManager::InitLayoutManager(IGUILang*)
{
    m_pGUILang = CLinuxGUILangSettings::GetInstance();
}

unsigned int CBasicLayoutManager::ReturnMessageBoxStyleAccordingtoCurrentGUILang(const unsigned int& style)
{
    return boundLanguage()->IsUIRightToLeft() ? style | MessageBoxRightToLeft : style;
}

unsigned int CBasicLayoutManager::ReturnDialogStyleAccordingtoCurrentGUILang(const unsigned int& style)
{
    return boundLanguage()->IsUIRightToLeft() ? style | DialogLayoutRightToLeft : style;
}
