#pragma once

// The interface language of this process, taken from the system locale.
// One instance per process, created on first use and never destroyed.

#include "IGUILang.h"

class QLocale;

class CLinuxGUILangSettings : public IGUILang {
public:
    static CLinuxGUILangSettings* GetInstance();

    bool IsUIRightToLeft() const override { return m_bRightToLeft; }
    void RefreshCurrentUILanguageCache() override;
    bool IsCJKLanguage() const override { return m_bCJK; }
    int GetCurrentUserLanguageID() override { return m_languageID; }
    CAtlString GetCurrentUserLanguageLocaleCode() override { return m_localeCode; }
    CAtlString GetCurrentUserLanguageLocaleID4ICU() const override { return m_localeCode; }

protected:
    CLinuxGUILangSettings();
    CLinuxGUILangSettings(const CLinuxGUILangSettings&) = delete;
    CLinuxGUILangSettings& operator=(const CLinuxGUILangSettings&) = delete;
    // The fields for a locale; the refresh passes the system locale.
    void SetFromLocale(const QLocale& locale);

private:
    bool m_bRightToLeft = false;
    int m_languageID = 0x0409;
    bool m_bCJK = false;
    CAtlString m_localeCode;
};
