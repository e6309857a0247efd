#pragma once

// The interface and handwriting languages that the user chose for one
// product in the products' shared language setup. One current instance per
// process; use it from the thread that owns the Qt application.

#include "IGUILang.h"

class CORVANLanguageSettingsCache : public IGUILang {
public:
    // The current cache; a non-empty product other than the current one
    // makes a new cache that replaces it (the old one stays alive).
    static CORVANLanguageSettingsCache* GetInstance(CAtlString product);

    explicit CORVANLanguageSettingsCache(CAtlString product);
    ~CORVANLanguageSettingsCache() override = default;

    bool IsUIRightToLeft() const override { return m_bRightToLeft; }
    void RefreshCurrentUILanguageCache() override;
    bool IsCJKLanguage() const override { return m_bCJK; }
    int GetCurrentUserLanguageID() override { return static_cast<int>(m_uiLanguageId); }
    CAtlString GetCurrentUserLanguageLocaleCode() override;
    CAtlString GetCurrentUserLanguageLocaleID4ICU() const override;

    unsigned int GetCurrentRecoLanguageID() const { return m_recoLanguageId; }
    CAtlString GetProductName() const { return m_productName; }

protected:
    void InitApplicationSettings(CAtlString product);

private:
    CAtlString m_productName;
    unsigned int m_uiLanguageId = 0;
    unsigned int m_recoLanguageId = 0;
    bool m_bRightToLeft = false;
    bool m_bCJK = false;
};
