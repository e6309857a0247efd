#include "CLanguageTools.h"

#include "COrvanFilePath.h"
#include "LanguageList.h"
#include "LanguageTestSupport.h"
#include "Preferences.h"

#include <QCoreApplication>
#include <QSettings>

namespace {

const char kLanguages[]
    = "<?xml version='1.0' encoding='UTF-8'?>\n"
      "<LanguagePacks>\n"
      " <Language Code='en_US' ID='0409' EnglishName='English' NativeName='English (US)'/>\n"
      " <Language Code='de' ID='0407' EnglishName='German' NativeName='Deutsch'/>\n"
      " <Language Code='fr_FR' ID='040c' EnglishName='French' NativeName='Fran\xc3\xa7"
      "ais'/>\n"
      " <Language Code='en_CA' ID='0C09' EnglishName='English (Canada)'/>\n"
      "</LanguagePacks>\n";

class CLanguageToolsTest : public langtest::ScratchFolderTest {
protected:
    void TearDown() override
    {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvan Technologies"),
            QStringLiteral("Language Setup"))
            .clear();
        for (const auto* key : { L"Software\\Orvan Technologies\\Language Setup",
                 L"Software\\Orvan Technologies\\Scrivlet Software\\Install Information" })
            RecursivePreferenceDelete(0, key, CAtlString());
        qunsetenv("KDE_FULL_SESSION");
        langtest::ScratchFolderTest::TearDown();
    }

    static void setLanguageSetup(const QString& key, const QString& value)
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
            QStringLiteral("Orvan Technologies"), QStringLiteral("Language Setup"));
        settings.setValue(key, value);
    }
};

TEST(CLanguageToolsHexTest, AsciiHexToLangID)
{
    const struct {
        const wchar_t* text;
        unsigned int expected;
    } cases[] = {
        { L"0409", 1033 },
        { L"040c", 1036 },
        { L"040C", 1036 },
        { L"1009", 0x1009 },
        { L"ffffffff", 0xFFFFFFFF },
        { L"04G9", 0 },
        { L"0x409", 0 },
        { L" 409", 0 },
        { L"", 0 },
        { nullptr, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? QString::fromWCharArray(c.text).toStdString() : "null");
        EXPECT_EQ(CLanguageTools::AsciiHexToLangID(c.text), c.expected);
    }
}

TEST_F(CLanguageToolsTest, IcuLocales)
{
    // No language file at all: the table still answers; others get the key.
    const struct {
        unsigned int langId;
        const char* expected;
    } cases[] = {
        { 0x0409, "en_US" }, { 0x1009, "en_US" }, { 0x0009, "en_US" }, { 0x0804, "zh_Hans_CN" },
        { 0x0404, "zh_Hant_TW" }, { 0x0414, "nb_NO" }, { 0x003E, "ms" }, { 0x403A, "ca_ES" },
        { 0x001A, "hr_HR" }, { 0x0C0C, "0C0C" }, // not in the table, no file: the key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.langId);
        EXPECT_EQ(QString(CLanguageTools::GetLocaleID4ICU(c.langId)), QString::fromLatin1(c.expected));
    }

    langtest::writeFile(path(QStringLiteral("languages.xml")), "<L><Language Code='fr_CA' ID='0c0c'/></L>");
    EXPECT_EQ(QString(CLanguageTools::GetLocaleID4ICU(0x0C0C)), QStringLiteral("fr_CA"));
    EXPECT_EQ(QString(CLanguageTools::GetLocaleID4ICU(0x0407)), QStringLiteral("de_DE"));
}

TEST_F(CLanguageToolsTest, LookupsWithoutAnyFileAnswerWithTheKey)
{
    EXPECT_EQ(QString(CLanguageTools::GetLocaleName(1033)), QStringLiteral("0409"));
    EXPECT_EQ(QString(CLanguageTools::GetLangCode(L"de_DE")), QStringLiteral("de_DE"));
    EXPECT_EQ(CLanguageTools::GetLangId(L"de_DE"), 0u);
    EXPECT_TRUE(CLanguageTools::GetMasterLanguagesXMLFile().IsEmpty());
}

TEST_F(CLanguageToolsTest, Lookups)
{
    langtest::writeFile(path(QStringLiteral("languages.xml")), kLanguages);
    EXPECT_EQ(QString(CLanguageTools::GetLocaleName(0x0407)), QStringLiteral("de"));
    EXPECT_EQ(QString(CLanguageTools::GetLocaleName(1036)), QStringLiteral("fr_FR")); // "040c" matches 040C
    EXPECT_EQ(QString(CLanguageTools::GetLangDescription(1036, true)),
        QString::fromUtf8("Fran\xc3\xa7"
                          "ais"));
    EXPECT_EQ(QString(CLanguageTools::GetLangDescription(1036, false)), QStringLiteral("French"));
    EXPECT_EQ(QString(CLanguageTools::GetLangDescription(0x0C09, true)), QString()); // absent attribute
    EXPECT_EQ(QString(CLanguageTools::GetLangCode(L"FR_fr")), QStringLiteral("040c"));
    EXPECT_EQ(CLanguageTools::GetLangId(L"en_US"), 0x0409u);
    EXPECT_EQ(QString(CLanguageTools::GetLocaleName(0x0816)), QStringLiteral("0816")); // no match: the key
}

TEST_F(CLanguageToolsTest, FirstAndLastMatchDifferBetweenTheTwoLookups)
{
    langtest::writeFile(path(QStringLiteral("languages.xml")),
        "<L><Language Code='pt_BR' ID='0416'/><Language Code='PT_br' ID='0816'/></L>");
    // The language tools take the last match, the locale module the first.
    EXPECT_EQ(QString(CLanguageTools::GetAttributeFromLanguagesXML(L"pt_br", "Code", "ID")),
        QStringLiteral("0816"));
    EXPECT_EQ(
        QString(GetAttributeFromLanguagesXML(CAtlString(L"pt_br"), "Code", "ID")), QStringLiteral("0416"));
    // With no match the tools answer with the key, the locale module with nothing.
    EXPECT_EQ(QString(CLanguageTools::GetAttributeFromLanguagesXML(L"it_IT", "Code", "ID")),
        QStringLiteral("it_IT"));
    EXPECT_EQ(QString(GetAttributeFromLanguagesXML(CAtlString(L"it_IT"), "Code", "ID")), QString());
}

TEST_F(CLanguageToolsTest, CurrentFolderComesBeforeMasterFile)
{
    langtest::writeFile(
        path(QStringLiteral("override/languages.xml")), "<L><Language Code='de_AT' ID='0C07'/></L>");
    CLanguageTools::OverrideLanguagesXMLPath(CAtlString(path(QStringLiteral("override"))));
    EXPECT_EQ(
        QString(CLanguageTools::GetMasterLanguagesXMLFile()), path(QStringLiteral("override/languages.xml")));
    EXPECT_EQ(QString(CLanguageTools::GetLocaleName(0x0C07)), QStringLiteral("de_AT"));

    langtest::writeFile(path(QStringLiteral("languages.xml")), "<L><Language Code='de_CH' ID='0C07'/></L>");
    EXPECT_EQ(QString(CLanguageTools::GetLocaleName(0x0C07)), QStringLiteral("de_CH"));

    // The override names the file whether or not it exists.
    CLanguageTools::OverrideLanguagesXMLPath(CAtlString(path(QStringLiteral("nothing"))));
    EXPECT_EQ(
        QString(CLanguageTools::GetMasterLanguagesXMLFile()), path(QStringLiteral("nothing/languages.xml")));
}

TEST_F(CLanguageToolsTest, MasterFileFromPreferences)
{
    const CAtlString scrivletKey = L"Software\\Orvan Technologies\\Scrivlet Software\\Install Information";
    const CAtlString setupKey = L"Software\\Orvan Technologies\\Language Setup";
    langtest::writeFile(path(QStringLiteral("scrivlet/Languages/languages.xml")), kLanguages);
    langtest::writeFile(path(QStringLiteral("setup/Languages/languages.xml")), kLanguages);

    WritePreferenceString(
        0, scrivletKey, L"ScrivletExePath", CAtlString(path(QStringLiteral("scrivlet"))), L"");
    WritePreferenceString(0, setupKey, L"Path", CAtlString(path(QStringLiteral("empty"))), L"");
    EXPECT_EQ(QString(CLanguageTools::GetMasterLanguagesXMLFile()),
        path(QStringLiteral("scrivlet/Languages/languages.xml")));
    WritePreferenceString(0, setupKey, L"Path", CAtlString(path(QStringLiteral("setup"))), L"");
    EXPECT_EQ(QString(CLanguageTools::GetMasterLanguagesXMLFile()),
        path(QStringLiteral("setup/Languages/languages.xml")));
}

TEST_F(CLanguageToolsTest, InstalledLanguages)
{
    const QString folder = path(QStringLiteral("install"));
    langtest::writeFile(folder + QStringLiteral("/Languages/languages.xml"),
        "<LanguagePacks>"
        "<Language Code='en_US' ID='0409' NativeName='English'/>"
        "<Language Code='de_DE' ID='0407' NativeName='Deutsch'/>"
        "<Language Code='fr_FR' ID='0' NativeName='Zero'/>"
        "<Language Code='it_IT' NativeName='None'/>"
        "<Language Code='../evil' ID='0410' NativeName='Evil'/>"
        "<Language Code='es_ES' ID='0C0A' NativeName='Espa\xc3\xb1ol'/>"
        "</LanguagePacks>");
    for (const char* pack : { "en_US", "fr_FR", "it_IT", "es_ES" })
        langtest::writeFile(
            folder + QStringLiteral("/Languages/") + QLatin1String(pack) + QStringLiteral(".xml"), "x");
    langtest::writeFile(folder + QStringLiteral("/evil.xml"), "x");
    // Descriptions come from the tools' own look-up, here the master file.
    CLanguageTools::OverrideLanguagesXMLPath(CAtlString(folder + QStringLiteral("/Languages")));

    CAtlArray<LANG_INFO> all;
    CLanguageTools::GetORVANLanguageList(CAtlString(folder), &all);
    ASSERT_EQ(all.GetCount(), 3u); // zero, absent and unsafe entries are skipped
    EXPECT_EQ(all[1].langId, 0x0407u);
    EXPECT_FALSE(all[1].installed);
    EXPECT_EQ(QString(all[1].description), QStringLiteral("Deutsch"));
    EXPECT_EQ(QString(all[2].code), QStringLiteral("es_ES"));

    CAtlArray<LANG_INFO> installed;
    installed.Add(LANG_INFO());
    ASSERT_EQ(CLanguageTools::GetInstalledLanguages(CAtlString(folder), &installed), 3u);
    const struct {
        unsigned int langId;
        const char* description;
        const char* code;
    } expected[] = {
        { 0x1009, "English(US)", "en_US" },
        { 0x0409, "English", "en_US" },
        { 0x0C0A, "Espa\xc3\xb1ol", "es_ES" },
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(installed[i].langId, expected[i].langId);
        EXPECT_TRUE(installed[i].installed);
        EXPECT_EQ(QString(installed[i].description), QString::fromUtf8(expected[i].description));
        EXPECT_EQ(QString(installed[i].code), QString::fromLatin1(expected[i].code));
    }

    EXPECT_EQ(CLanguageTools::GetInstalledLanguages(CAtlString(folder), nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(
        CLanguageTools::GetInstalledLanguages(CAtlString(path(QStringLiteral("none"))), &installed), 1u);
}

// A language file is read in the encoding it declares: Latin-1 bytes
// decoded, UTF-8 bytes under the Latin-1 name read as UTF-8, every name
// whole, through every reader of the file.
TEST_F(CLanguageToolsTest, LanguageFilesReadInTheirDeclaredEncoding)
{
    const QByteArray body = "<LanguagePacks>"
                            "<Language Code='fr_FR' ID='040c' EnglishName='French' NativeName='Fran@ais'/>"
                            "<Language Code='es_ES' ID='0C0A' EnglishName='Spanish' NativeName='Espa#ol'/>"
                            "</LanguagePacks>";
    QByteArray latin1 = body;
    latin1.replace('@', "\xE7").replace('#', "\xF1");
    QByteArray utf8 = body;
    utf8.replace('@', "\xC3\xA7").replace('#', "\xC3\xB1");
    const QByteArray declaration = "<?xml version='1.0' encoding='ISO-8859-1'?>\n";
    const QString french = QString::fromUtf8("Fran\xC3\xA7"
                                             "ais");
    const QString spanish = QString::fromUtf8("Espa\xC3\xB1ol");
    for (const QByteArray& bytes : { declaration + latin1, declaration + utf8 }) {
        SCOPED_TRACE(bytes.constData());
        const QString folder = path(QStringLiteral("install"));
        langtest::writeFile(folder + QStringLiteral("/Languages/languages.xml"), bytes);
        CLanguageTools::OverrideLanguagesXMLPath(CAtlString(folder + QStringLiteral("/Languages")));
        EXPECT_EQ(QString(CLanguageTools::GetLangDescription(1036, true)), french);
        EXPECT_EQ(QString(CLanguageTools::GetLangDescription(0x0C0A, true)), spanish);

        CAtlArray<LANG_INFO> all;
        CLanguageTools::GetORVANLanguageList(CAtlString(folder), &all);
        ASSERT_EQ(all.GetCount(), 2u);
        EXPECT_EQ(QString(all[0].description), french);
        EXPECT_EQ(QString(all[1].code), QStringLiteral("es_ES"));

        LanguageXml::LanguageList list;
        ASSERT_TRUE(
            list.Read(COrvanFilePath(CAtlString(folder + QStringLiteral("/Languages/languages.xml")))));
        EXPECT_EQ(list.GetLanguage(QStringLiteral("es_ES"), false).NativeName, spanish);
    }
}

TEST_F(CLanguageToolsTest, PreferenceFromLanguageSetupRestoresNames)
{
    const QString application = QCoreApplication::applicationName();
    const QString organisation = QCoreApplication::organizationName();
    setLanguageSetup(QStringLiteral("Orvan Board/LanguageId"), QStringLiteral("0407"));

    unsigned int status = 99;
    EXPECT_EQ(QString(GetPreferenceStringFromLanguageSetup(1, L"Orvan Board", L"LanguageId", L"", &status)),
        QStringLiteral("0407"));
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(
        QString(GetPreferenceStringFromLanguageSetup(1, L"Orvan Board", L"LanguageID", L"dflt", &status)),
        QStringLiteral("dflt")); // value names tell case apart
    EXPECT_EQ(status, 2u);
    EXPECT_EQ(QCoreApplication::applicationName(), application);
    EXPECT_EQ(QCoreApplication::organizationName(), organisation);
}

TEST_F(CLanguageToolsTest, SystemLanguageID)
{
    langtest::writeFile(path(QStringLiteral("languages.xml")), kLanguages);

    // Nothing set: the system locale (C, so en_CA) through the language file.
    EXPECT_EQ(CLanguageTools::GetSystemLanguageID(), 0x0C09u);

    // The board's setting, unless the project is the lesson product.
    setLanguageSetup(QStringLiteral("Orvan Board/LanguageId"), QStringLiteral("0407"));
    setLanguageSetup(QStringLiteral("Scrivlet/LanguageId"), QStringLiteral("040C"));
    EXPECT_EQ(CLanguageTools::GetSystemLanguageID(), 0x0407u);
    OVLocale::SetProjectName(QStringLiteral("Scrivlet"));
    EXPECT_EQ(CLanguageTools::GetSystemLanguageID(), 0x040Cu);
    OVLocale::SetProjectName(QString());

    setLanguageSetup(QStringLiteral("Orvan Board/LanguageId"), QStringLiteral("nothex"));
    EXPECT_EQ(CLanguageTools::GetSystemLanguageID(), 0x1009u);
}

TEST_F(CLanguageToolsTest, SystemLanguageIDFromKdeLanguageList)
{
    langtest::writeFile(path(QStringLiteral("languages.xml")), kLanguages);
    langtest::writeFile(qEnvironmentVariable("HOME") + QStringLiteral("/.kde/share/config/kdeglobals"),
        "[Locale]\nLanguage=fr_FR:de:en_US\n");
    qputenv("KDE_FULL_SESSION", "true");
    EXPECT_EQ(CLanguageTools::GetSystemLanguageID(), 0x040Cu);

    // An empty KDE value falls back to the system locale.
    langtest::writeFile(
        qEnvironmentVariable("HOME") + QStringLiteral("/.kde/share/config/kdeglobals"), "[Locale]\n");
    EXPECT_EQ(CLanguageTools::GetSystemLanguageID(), 0x0C09u);

    // A named language without an identifier gives the default, not the
    // system locale's language.
    langtest::writeFile(path(QStringLiteral("languages.xml")),
        "<LanguagePacks><Language Code='xx_XX'/><Language Code='en_CA' ID='0C09'/></LanguagePacks>");
    langtest::writeFile(qEnvironmentVariable("HOME") + QStringLiteral("/.kde/share/config/kdeglobals"),
        "[Locale]\nLanguage=xx_XX:en_CA\n");
    EXPECT_EQ(CLanguageTools::GetSystemLanguageID(), 0x1009u);
    QFile::remove(qEnvironmentVariable("HOME") + QStringLiteral("/.kde/share/config/kdeglobals"));
}

// A code the language file lacks is never read as a hexadecimal identifier,
// not even one made of the letters a to f.
TEST_F(CLanguageToolsTest, CodesTheFileLacksGiveTheDefault)
{
    langtest::writeFile(path(QStringLiteral("languages.xml")),
        "<LanguagePacks><Language Code='en_CA' ID='0C09'/><Language Code='fr' ID='040C'/></LanguagePacks>");
    const QString kdeglobals = qEnvironmentVariable("HOME") + QStringLiteral("/.kde/share/config/kdeglobals");
    // Each version of the file has a size of its own: the settings library
    // takes a file of the same size and time for unchanged.
    int writes = 0;
    const auto setKdeLanguages = [&](const QByteArray& languages) {
        langtest::writeFile(
            kdeglobals, "[Locale]\nLanguage=" + languages + "\nPad=" + QByteArray(++writes, 'x') + "\n");
    };
    qputenv("KDE_FULL_SESSION", "true");
    for (const char* code : { "de", "ca", "fa", "be", "ab", "de_DE", "0407", "xx" }) {
        SCOPED_TRACE(code);
        EXPECT_EQ(CLanguageTools::GetLangId(CAtlString(code)), 0u);
        setKdeLanguages(QByteArray(code) + ":fr");
        EXPECT_EQ(CLanguageTools::GetSystemLanguageID(), 0x1009u);
    }
    // A code the file knows still gives its identifier.
    EXPECT_EQ(CLanguageTools::GetLangId(CAtlString(L"FR")), 0x040Cu);
    setKdeLanguages("fr:de");
    EXPECT_EQ(CLanguageTools::GetSystemLanguageID(), 0x040Cu);
    QFile::remove(kdeglobals);
}

} // namespace
