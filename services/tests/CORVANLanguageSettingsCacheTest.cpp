#include "CORVANLanguageSettingsCache.h"

#include "FreshProcess.h"
#include "LanguageTestSupport.h"

#include <QSettings>

namespace {

class CORVANLanguageSettingsCacheTest : public langtest::ScratchFolderTest {
protected:
    void SetUp() override
    {
        langtest::ScratchFolderTest::SetUp();
        langtest::writeFile(path(QStringLiteral("languages.xml")),
            "<LanguagePacks>"
            "<Language Code='de' ID='0407'/>"
            "<Language Code='en_CA' ID='0C09'/>"
            "<Language Code='fr_FR' ID='040C'/>"
            "</LanguagePacks>");
    }

    void TearDown() override
    {
        settings().clear();
        settings().sync();
        langtest::ScratchFolderTest::TearDown();
    }

    static QSettings& settings()
    {
        static QSettings store(QSettings::NativeFormat, QSettings::UserScope,
            QStringLiteral("Orvan Technologies"), QStringLiteral("Language Setup"));
        return store;
    }
};

TEST_F(CORVANLanguageSettingsCacheTest, ReadsTheProductsGroup)
{
    settings().setValue(QStringLiteral("Orvan Board/LanguageID"), QStringLiteral("0407"));
    settings().setValue(QStringLiteral("Orvan Board/HandwritingId"), QStringLiteral("040c"));
    settings().setValue(QStringLiteral("Scrivlet/LanguageID"), QStringLiteral("040C"));
    settings().sync();

    CORVANLanguageSettingsCache cache(L"Orvan Board");
    EXPECT_EQ(QString(cache.GetProductName()), QStringLiteral("Orvan Board"));
    EXPECT_EQ(cache.GetCurrentUserLanguageID(), 0x0407);
    EXPECT_EQ(cache.GetCurrentRecoLanguageID(), 0x040Cu);
    EXPECT_EQ(QString(cache.GetCurrentUserLanguageLocaleCode()), QStringLiteral("de"));
    EXPECT_EQ(QString(cache.GetCurrentUserLanguageLocaleID4ICU()), QStringLiteral("de_DE"));
    EXPECT_FALSE(cache.IsUIRightToLeft());
    EXPECT_FALSE(cache.IsCJKLanguage());

    // Read once; a refresh reads again.
    settings().setValue(QStringLiteral("Orvan Board/LanguageID"), QStringLiteral("040C"));
    settings().sync();
    EXPECT_EQ(cache.GetCurrentUserLanguageID(), 0x0407);
    cache.RefreshCurrentUILanguageCache();
    EXPECT_EQ(cache.GetCurrentUserLanguageID(), 0x040C);

    CORVANLanguageSettingsCache unnamed(L"");
    EXPECT_EQ(QString(unnamed.GetProductName()), QStringLiteral("Scrivlet"));
    EXPECT_EQ(unnamed.GetCurrentUserLanguageID(), 0x040C);
}

TEST_F(CORVANLanguageSettingsCacheTest, UnsetOrNonHexFallsBackToSystemLanguage)
{
    // The handwriting language has no fall-back.
    const struct {
        const char* name;
        const char* languageId; // null: absent
    } cases[] = {
        { "absent", nullptr },
        { "not hexadecimal", "de_DE" },
        { "zero", "0000" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings().clear();
        if (c.languageId)
            settings().setValue(QStringLiteral("Orvan Board/LanguageID"), QString::fromLatin1(c.languageId));
        settings().setValue(QStringLiteral("Orvan Board/HandwritingId"), QStringLiteral("xyz"));
        settings().sync();
        CORVANLanguageSettingsCache cache(L"Orvan Board");
        EXPECT_EQ(cache.GetCurrentUserLanguageID(), 0x0C09); // system locale C gives en_CA
        EXPECT_EQ(cache.GetCurrentRecoLanguageID(), 0u);
    }
}

// The one instance is process-wide: its life is followed from the start of
// a run of its own.
TEST_F(CORVANLanguageSettingsCacheTest, GetInstanceReplacesForAnotherProduct)
{
    MOSAIQ_EXPECT_IN_FRESH_PROCESS({
        settings().setValue(QStringLiteral("Scrivlet/LanguageID"), QStringLiteral("040C"));
        settings().setValue(QStringLiteral("Orvan Scrivlet SE/LanguageID"), QStringLiteral("0407"));
        settings().sync();

        CORVANLanguageSettingsCache* first = CORVANLanguageSettingsCache::GetInstance(L"");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(QString(first->GetProductName()), QStringLiteral("Scrivlet"));
        EXPECT_EQ(first->GetCurrentUserLanguageID(), 0x040C);
        EXPECT_EQ(CORVANLanguageSettingsCache::GetInstance(L"Scrivlet"), first);

        CORVANLanguageSettingsCache* second = CORVANLanguageSettingsCache::GetInstance(L"Orvan Scrivlet SE");
        EXPECT_NE(second, first);
        EXPECT_EQ(second->GetCurrentUserLanguageID(), 0x0407);
        EXPECT_EQ(CORVANLanguageSettingsCache::GetInstance(L""), second);
        // The earlier cache stays usable for whoever holds it.
        EXPECT_EQ(first->GetCurrentUserLanguageID(), 0x040C);
    });
}

} // namespace
