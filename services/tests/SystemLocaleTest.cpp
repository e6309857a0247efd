/*
 * Checks how a system locale is matched to a supported language and how attributes are read from
 * languages.xml. The tests write small XML files into a scratch folder and steer the lookup to
 * them through state held outside the fixture: the folder override and the system-scope settings.
 * What the lookup reports as an error is read back from m_reports, so a test can tell a silent
 * fallback from a reported one.
 */
#include "SystemLocale.h"

#include "CQStringFallback.h"
#include "LanguageTestSupport.h"

#include <QSettings>

namespace {

// The order matters: en_US stands before en_GB, which decides the en_AU case below. No code
// contains pt or fr, so those requests reach the default.
const char kPacks[] = "<?xml version='1.0' encoding='UTF-8'?>\n"
                      "<LanguagePacks>\n"
                      " <Language Code='en_US' ID='0409' RightToLeft='0'/>\n"
                      " <Language Code='en_GB' ID='0809'/>\n"
                      " <Language Code='de_DE' ID='0407'/>\n"
                      " <Language Code='nb_NO' ID='0414'/>\n"
                      " <Language Code='zh_Hant_TW' ID='0404'/>\n"
                      " <Language Code='ar_SA' ID='0401' RightToLeft='1'/>\n"
                      "</LanguagePacks>\n";

class SystemLocaleTest : public langtest::ScratchFolderTest {
protected:
    // The settings object outlives each test, so a folder stored by one test would steer the
    // master file search of the next. The base TearDown comes last, once the cleared settings are
    // written out.
    void TearDown() override
    {
        languageSetup().clear();
        languageSetup().sync(); // now, not at exit after the run's folder is gone
        langtest::ScratchFolderTest::TearDown();
    }

    static QSettings& languageSetup()
    {
        // Built on first use, not at program start, since QSettings::setPath has no effect on
        // objects that already exist.
        static QSettings settings(QSettings::NativeFormat, QSettings::SystemScope,
            QStringLiteral("Orvan Technologies"), QStringLiteral("Language Setup"));
        return settings;
    }

    // Makes folder/languages.xml the locale module's master file.
    void useMaster(const QString& folder, const QByteArray& xml)
    {
        langtest::writeFile(path(folder + QStringLiteral("/languages.xml")), xml);
        // The override takes the folder, not the file; the lookup adds languages.xml itself.
        OVLocale::OverrideLanguagesXMLPath(CAtlString(path(folder)));
    }
};

TEST_F(SystemLocaleTest, FallbackChain)
{
    useMaster(QStringLiteral("master"), kPacks);
    // A locale without a match is cut at its last underscore and tried again: zh_Hant_HK becomes
    // zh_Hant, which zh_Hant_TW contains. Cutting cannot explain no_NO, because matching is
    // case-sensitive and no code in kPacks contains "no"; that row pins a mapping of its own.
    const struct {
        const char* system;
        const char* expected;
    } cases[] = {
        { "C", "en_CA" }, // without reading any file
        { "de_AT", "de_DE" }, // de_AT matches nothing, de only de_DE
        { "en_AU", "en_US" }, // two equally short matches for en: the first
        { "no_NO", "nb_NO" },
        { "ar_SA", "ar_SA" },
        { "zh_Hant_HK", "zh_Hant_TW" },
        { "pt_BR", "en_US" }, // nothing for pt either
        { "fr", "en_US" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        EXPECT_EQ(GetSupportedLocale(QString::fromLatin1(c.system)), QString::fromLatin1(c.expected));
    }
    // Falling back to the default is an ordinary result, not an error.
    EXPECT_TRUE(m_reports.isEmpty());
}

TEST_F(SystemLocaleTest, SystemLocaleOfTheTestRunIsC)
{
    // The test main runs under LC_ALL=C.UTF-8.
    QString locale;
    EXPECT_TRUE(GetSystemLocale(locale));
    EXPECT_EQ(locale, QStringLiteral("en_CA"));
}

TEST_F(SystemLocaleTest, QStringFallbackPicksShortestThenFirst)
{
    const CQStringFallback fallback({ "en_GB_x", "en_US", "en_GB", "es" }, QLatin1Char('_'), QString());
    // en_GB_x contains en_GB as well and comes first in the list, but the shorter code wins.
    EXPECT_EQ(fallback.QStringFallback(QStringLiteral("en_GB")), QStringLiteral("en_GB"));
    // en_NZ is cut to en; en_US and en_GB are both five characters long, so list order decides.
    EXPECT_EQ(fallback.QStringFallback(QStringLiteral("en_NZ")), QStringLiteral("en_US"));
    EXPECT_EQ(
        fallback.QStringFallback(QStringLiteral("EN")), QStringLiteral("EN")); // case-sensitive; no default
    EXPECT_EQ(fallback.QStringFallback(QStringLiteral("s")), QStringLiteral("es")); // a substring is enough
}

TEST_F(SystemLocaleTest, SupportedListNeedsLanguagePacksRoot)
{
    langtest::writeFile(path(QStringLiteral("other.xml")), "<Languages><Language Code='de_DE'/></Languages>");
    CQStringFallback fallback({}, QLatin1Char('_'), QStringLiteral("en_US"));
    EXPECT_FALSE(fallback.SetSupportedStringList(path(QStringLiteral("other.xml"))));
    EXPECT_TRUE(fallback.SupportedStringList().isEmpty());
    // The de_DE in the rejected file was not taken over, so only the default is left.
    EXPECT_EQ(fallback.QStringFallback(QStringLiteral("de_DE")), QStringLiteral("en_US"));

    // A missing file and an empty path fail without a report, unlike the parse error tested
    // further down.
    EXPECT_FALSE(fallback.SetSupportedStringList(path(QStringLiteral("missing.xml"))));
    EXPECT_FALSE(fallback.SetSupportedStringList(QString()));
    EXPECT_TRUE(m_reports.isEmpty());
}

TEST_F(SystemLocaleTest, SupportedListCountsEveryChildNode)
{
    langtest::writeFile(path(QStringLiteral("packs.xml")),
        "<LanguagePacks>\n"
        "  <Language Code='de_DE'/>\n"
        "  <!-- a comment -->\n"
        "  <Language/>\n"
        "  <Language Code='fr_FR'><Inner Code='xx'/></Language>\n"
        "</LanguagePacks>");
    // Starts with an entry to show that loading appends to the list instead of replacing it.
    CQStringFallback fallback({ "it_IT" }, QLatin1Char('_'), QStringLiteral("en_US"));
    ASSERT_TRUE(fallback.SetSupportedStringList(path(QStringLiteral("packs.xml"))));
    // The comment node and the Language without a Code each leave an empty string. The nested
    // Inner code is not read, and the whitespace between elements adds nothing.
    EXPECT_EQ(fallback.SupportedStringList(), (QStringList { "it_IT", "de_DE", "", "", "fr_FR" }));
}

TEST_F(SystemLocaleTest, UnsafePackCodesAreIgnored)
{
    // de_AT is cut to de, which both codes with a slash contain, so either would be picked here if
    // it were kept.
    useMaster(QStringLiteral("master"),
        "<LanguagePacks><Language Code='../de_DE'/><Language Code='de/AT'/><Language "
        "Code='en_US'/></LanguagePacks>");
    EXPECT_EQ(GetSupportedLocale(QStringLiteral("de_AT")), QStringLiteral("en_US"));
}

TEST_F(SystemLocaleTest, ParseErrorIsReportedAndFallsBackToDefault)
{
    useMaster(QStringLiteral("master"), "<LanguagePacks>\n<Language Code='de_DE'>\n</LanguagePacks>");
    EXPECT_EQ(GetSupportedLocale(QStringLiteral("de_DE")), QStringLiteral("en_US"));
    // Has to be an ASSERT, because first() below needs a non-empty list.
    ASSERT_EQ(m_reports.size(), 1);
    EXPECT_TRUE(m_reports.first().startsWith(QStringLiteral("DOM Parser|Parser error at line 3, column ")))
        << qPrintable(m_reports.first());
}

TEST_F(SystemLocaleTest, MasterFileSearchOrder)
{
    EXPECT_TRUE(GetMasterLanguagesXMLFile().IsEmpty());

    // All four files exist from the start, so only the settings and the override decide which one
    // is found.
    langtest::writeFile(path(QStringLiteral("install/Languages/languages.xml")), kPacks);
    langtest::writeFile(path(QStringLiteral("scrivlet/languages.xml")), kPacks);
    langtest::writeFile(path(QStringLiteral("board/languages.xml")), kPacks);
    langtest::writeFile(path(QStringLiteral("override/languages.xml")), kPacks);

    // Sources are added from the weakest to the strongest while the earlier ones stay set, so each
    // step shows the new one winning over those before it.
    languageSetup().setValue(QStringLiteral("Orvan Board/LanguagesFolder"), path(QStringLiteral("board")));
    EXPECT_EQ(QString(GetMasterLanguagesXMLFile()), path(QStringLiteral("board/languages.xml")));
    languageSetup().setValue(QStringLiteral("Scrivlet/LanguagesFolder"), path(QStringLiteral("scrivlet")));
    EXPECT_EQ(QString(GetMasterLanguagesXMLFile()), path(QStringLiteral("scrivlet/languages.xml")));
    // Unlike the two LanguagesFolder values, Path is searched in its Languages subfolder.
    languageSetup().setValue(QStringLiteral("Path"), path(QStringLiteral("install")));
    EXPECT_EQ(QString(GetMasterLanguagesXMLFile()), path(QStringLiteral("install/Languages/languages.xml")));

    // An override folder without the file is passed over.
    OVLocale::OverrideLanguagesXMLPath(CAtlString(path(QStringLiteral("nothing"))));
    EXPECT_EQ(QString(GetMasterLanguagesXMLFile()), path(QStringLiteral("install/Languages/languages.xml")));
    OVLocale::OverrideLanguagesXMLPath(CAtlString(path(QStringLiteral("override"))));
    EXPECT_EQ(QString(GetMasterLanguagesXMLFile()), path(QStringLiteral("override/languages.xml")));
}

TEST_F(SystemLocaleTest, AttributeLookupTakesFirstMatch)
{
    // The first two codes differ only in case, so a lookup by code stops at the first. The literal
    // is split after \xa7 because the "a" of "ais" would otherwise be read as another hex digit.
    useMaster(QStringLiteral("master"),
        "<LanguagePacks>"
        "<Language Code='fr_FR' ID='040c' RightToLeft='0' NativeName='Fran\xc3\xa7"
        "ais'/>"
        "<Language Code='FR_fr' ID='080C' RightToLeft='1'/>"
        "<Language Code='../he' ID='040D' RightToLeft='1'/>"
        "</LanguagePacks>");
    const struct {
        const char* key;
        const char* keyAttribute;
        const char* valueAttribute;
        const char* expected;
    } cases[] = {
        { "fr_fr", "Code", "ID", "040c" },
        { "fr_FR", "Code", "NativeName",
            "Fran\xc3\xa7"
            "ais" },
        { "fr_FR", "Code", "SupportPage", "" }, // absent value
        { "xx_XX", "Code", "ID", "" }, // no match in a loaded file
        { "040D", "ID", "Code", "" }, // unsafe code: not used
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(QString(GetAttributeFromLanguagesXML(CAtlString(c.key), c.keyAttribute, c.valueAttribute)),
            QString::fromUtf8(c.expected));
    }
    // 1036 is looked up as 040C, matching 040c.
    EXPECT_EQ(QString(GetAttributeFromLanguagesXML(1036u, "Code")), QStringLiteral("fr_FR"));
    // 0x80C becomes 080C and reaches the second entry, which a lookup by code cannot.
    EXPECT_EQ(QString(GetAttributeFromLanguagesXML(0x80Cu, "RightToLeft")), QStringLiteral("1"));
}

TEST_F(SystemLocaleTest, AttributeLookupReadsCurrentFolderWithoutMasterFile)
{
    // With no file to read, the key itself comes back, whereas a loaded file without a match gives
    // an empty text.
    EXPECT_EQ(
        QString(GetAttributeFromLanguagesXML(CAtlString(L"de_DE"), "Code", "ID")), QStringLiteral("de_DE"));

    // The root is L here: the attribute lookup does not insist on LanguagePacks as
    // SetSupportedStringList does.
    langtest::writeFile(path(QStringLiteral("languages.xml")), "<L><Language Code='de_DE' ID='0407'/></L>");
    EXPECT_EQ(
        QString(GetAttributeFromLanguagesXML(CAtlString(L"de_DE"), "Code", "ID")), QStringLiteral("0407"));

    // The master file comes before the current folder.
    useMaster(QStringLiteral("master"), "<L><Language Code='de_DE' ID='0C07'/></L>");
    // The IDs 0407 and 0C07 differ so that the result tells which file answered.
    EXPECT_EQ(
        QString(GetAttributeFromLanguagesXML(CAtlString(L"de_DE"), "Code", "ID")), QStringLiteral("0C07"));
}

TEST(OVLocaleProject, ProjectName)
{
    EXPECT_TRUE(OVLocale::GetProjectName().isEmpty());
    OVLocale::SetProjectName(QStringLiteral("Scrivlet"));
    EXPECT_EQ(OVLocale::GetProjectName(), QStringLiteral("Scrivlet"));
    // The name outlives the test, and the first check needs it empty if the test is repeated in
    // the same process.
    OVLocale::SetProjectName(QString());
}

} // namespace
