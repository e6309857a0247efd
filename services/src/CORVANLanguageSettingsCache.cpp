/*
 * Reads the interface and handwriting languages of a product from the user's settings and answers
 * locale names for the interface language. GetInstance hands out the cache of the product last
 * asked for. Constructing one stores the product name before it reads the settings, because the
 * name selects the settings group. The ids stay as read until RefreshCurrentUILanguageCache runs
 * again.
 */
#include "CORVANLanguageSettingsCache.h"

#include "CLanguageTools.h"

#include <QSettings>

#include <vector>

CORVANLanguageSettingsCache* CORVANLanguageSettingsCache::GetInstance(CAtlString product)
{
    // Callers may still hold an earlier cache, so none is ever destroyed;
    // every cache made stays listed here, so none is lost either.
    static std::vector<CORVANLanguageSettingsCache*>* const made
        = new std::vector<CORVANLanguageSettingsCache*>;
    static CORVANLanguageSettingsCache* m_pTheOneandOnlyInstance
        = made->emplace_back(new CORVANLanguageSettingsCache(product));
    if (product.IsEmpty())
        return m_pTheOneandOnlyInstance;
    // Only the current cache is compared: asking for A, then B, then A again makes a new cache for
    // A, with freshly read settings.
    if (m_pTheOneandOnlyInstance->m_productName != product)
        m_pTheOneandOnlyInstance = made->emplace_back(new CORVANLanguageSettingsCache(product));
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

    // An id of 0 counts as no usable setting, so the system language steps in. The handwriting id
    // has no such fallback and can stay 0.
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
