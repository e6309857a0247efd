#include "CORVANLanguageSettingsCache.h"

#include "CLanguageTools.h"

#include <QSettings>

CORVANLanguageSettingsCache* CORVANLanguageSettingsCache::GetInstance(CAtlString product)
{
    static CORVANLanguageSettingsCache* m_pTheOneandOnlyInstance = new CORVANLanguageSettingsCache(product);
    if (product.IsEmpty())
        return m_pTheOneandOnlyInstance;
    // Callers may still hold the earlier cache, so it is never destroyed.
    if (m_pTheOneandOnlyInstance->m_productName != product)
        m_pTheOneandOnlyInstance = new CORVANLanguageSettingsCache(product);
    return m_pTheOneandOnlyInstance;
}

CORVANLanguageSettingsCache::CORVANLanguageSettingsCache(CAtlString product)
{
    InitApplicationSettings(product.IsEmpty() ? CAtlString(L"Scrivlet") : product);
    RefreshCurrentUILanguageCache();
}

void CORVANLanguageSettingsCache::InitApplicationSettings(CAtlString product)
{
    m_productName = product;
}

void CORVANLanguageSettingsCache::RefreshCurrentUILanguageCache()
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvan Technologies"),
        QStringLiteral("Language Setup"));
    settings.beginGroup(QString(m_productName));
    const CAtlString uiLanguage(settings.value(QStringLiteral("LanguageID")).toString());
    const CAtlString recoLanguage(settings.value(QStringLiteral("HandwritingId")).toString());
    settings.endGroup();

    m_uiLanguageId = CLanguageTools::AsciiHexToLangID(uiLanguage);
    if (m_uiLanguageId == 0)
        m_uiLanguageId = CLanguageTools::GetSystemLanguageID();
    m_recoLanguageId = CLanguageTools::AsciiHexToLangID(recoLanguage);
}

CAtlString CORVANLanguageSettingsCache::GetCurrentUserLanguageLocaleCode()
{
    return CLanguageTools::GetLocaleName(m_uiLanguageId);
}

CAtlString CORVANLanguageSettingsCache::GetCurrentUserLanguageLocaleID4ICU() const
{
    return CLanguageTools::GetLocaleID4ICU(m_uiLanguageId);
}
