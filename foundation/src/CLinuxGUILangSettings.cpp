/*
 * Keeps the user interface language in one process-wide object, filled from the system locale when
 * first asked for and again at each refresh.
 */
#include "CLinuxGUILangSettings.h"

#include <QLocale>

CLinuxGUILangSettings::CLinuxGUILangSettings()
{
    RefreshCurrentUILanguageCache();
}

CLinuxGUILangSettings* CLinuxGUILangSettings::GetInstance()
{
    // Made once whichever thread asks first; never destroyed.
    static CLinuxGUILangSettings* const instance = new CLinuxGUILangSettings;
    return instance;
}

void CLinuxGUILangSettings::RefreshCurrentUILanguageCache()
{
    SetFromLocale(QLocale::system());
}

void CLinuxGUILangSettings::SetFromLocale(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::German:
        m_languageID = 0x0407;
        break;
    case QLocale::Spanish:
        m_languageID = 0x0C0A;
        break;
    case QLocale::French:
        m_languageID = 0x040C;
        break;
    default:
        m_languageID = 0x0409;
        break;
    }
    m_bRightToLeft = false;
    m_bCJK = false;
    // Taken from the locale itself, so it can name a language that got the default ID above.
    m_localeCode = CAtlString(locale.name());
}
