/*
 * Checks how a Qt locale is turned into the interface language settings. Named locales are fed in
 * through a small subclass and compared with a table, while the shared instance is compared with
 * the system locale of the test run.
 */
#include "CLinuxGUILangSettings.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Qt reads the system locale once per process, so other locales are handed
// in directly.
class LocaleSettings : public CLinuxGUILangSettings {
public:
    explicit LocaleSettings(const char* name) { SetFromLocale(QLocale(QString::fromLatin1(name))); }
};

} // namespace

TEST(CLinuxGUILangSettingsTest, TakesTheLanguageFromTheLocale)
{
    struct Case {
        const char* locale;
        int id;
    };
    // The id follows the language and not the country: de_AT gets the same 0x0407 as de_DE.
    // Languages without an id of their own here, such as pt_BR, fall back to 0x0409, yet the
    // locale code keeps the full name.
    const Case cases[] = {
        { "de_DE", 0x0407 },
        { "de_AT", 0x0407 },
        { "es_MX", 0x0C0A },
        { "fr_CA", 0x040C },
        { "pt_BR", 0x0409 },
        { "he_IL", 0x0409 },
        { "ja_JP", 0x0409 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        LocaleSettings settings(c.locale);
        EXPECT_EQ(settings.GetCurrentUserLanguageID(), c.id);
        EXPECT_EQ(settings.GetCurrentUserLanguageLocaleCode(), CAtlString(c.locale));
        EXPECT_EQ(settings.GetCurrentUserLanguageLocaleID4ICU(), CAtlString(c.locale));
        EXPECT_FALSE(settings.IsUIRightToLeft()); // never right to left here, Hebrew included
        EXPECT_FALSE(settings.IsCJKLanguage());
    }
}

TEST(CLinuxGUILangSettingsTest, OneInstanceFollowingTheSystemLocale)
{
    CLinuxGUILangSettings* settings = CLinuxGUILangSettings::GetInstance();
    EXPECT_EQ(settings, CLinuxGUILangSettings::GetInstance());
    EXPECT_EQ(settings->GetCurrentUserLanguageLocaleCode(), CAtlString(QLocale::system().name()));
    EXPECT_EQ(settings->GetCurrentUserLanguageID(), 0x0409); // the test run's C locale
}
