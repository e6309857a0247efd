/*
 * Checks which locale is chosen, from an override, the stored settings or the system, and how
 * translators for that locale are found and installed. Most tests write small translation files
 * into a temporary installation folder, load them through OVLocale and then ask Qt for a
 * translated text. The locale override, the language list paths, the resource manager and the
 * layout direction belong to the whole process, so the fixture resets them before or after each
 * test. A QApplication must exist before the tests start.
 */
#include "OVLocale.h"

#include "CLanguageTools.h"
#include "CORVANLanguageSettingsCache.h"
#include "CResourceManagerFactory.h"
#include "Preferences.h"
#include "QStringsTranslator.h"
#include "StringsTestFiles.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace stringsfiles;

namespace {

// The instance must be a QApplication. With none, or with a plain QCoreApplication, the cast gives
// null and the dereference is undefined.
QApplication& application()
{
    return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

// An installation folder with a "Languages" folder holding the language list
// and German and Arabic translations of the product "Test".
class OVLocaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_languages = m_dir.path() + QStringLiteral("/Languages");
        ASSERT_TRUE(writeLanguageList(m_languages));
        writeStrings(m_languages, "de_DE", "Test", QStringLiteral("\"Hello\" = \"Hallo\";"));
        writeStrings(
            m_languages, "ar_SA", "Test", QStringLiteral("\"Hello\" = \"\u0645\u0631\u062d\u0628\u0627\";"));
        OVLocale::OverrideLanguagesXMLPath(CAtlString(m_languages));
        // The resource manager and the global language ID outlive a single test, so both are
        // cleared here and again in TearDown.
        CResourceManagerFactory::FreeResourceManager();
        CResourceManagerFactory::m_GlobalLanguageID = 0;
        application().setLayoutDirection(Qt::LeftToRight);
    }
    // Also runs when an ASSERT has ended the test early, so overrides set halfway through a test
    // do not reach the next one. The empty locale takes the override back.
    void TearDown() override
    {
        OVLocale::OverrideLocale(QString());
        OVLocale::ResetOverrideLanguagesXMLPath();
        CLanguageTools::ResetOverrideLanguagesXMLPath();
        CResourceManagerFactory::FreeResourceManager();
        CResourceManagerFactory::m_GlobalLanguageID = 0;
        application().setLayoutDirection(Qt::LeftToRight);
    }

    // Returns void because ASSERT_TRUE needs that. The file goes to folder/locale/product.strings,
    // for example Languages/de_DE/Test.strings.
    static void writeStrings(
        const QString& folder, const char* locale, const char* product, const QString& text)
    {
        ASSERT_TRUE(writeFile(QStringLiteral("%1/%2/%3.strings").arg(folder, locale, product), encode(text)));
    }
    // The locale reaches the loader through the override, which stays in force after the call
    // until it is set again or TearDown clears it.
    bool loadFor(const QString& locale)
    {
        OVLocale::OverrideLocale(locale);
        return OVLocale::LoadExplicitTranslator(
            QStringLiteral("Test"), m_languages + QLatin1Char('/'), application(), true);
    }

    QTemporaryDir m_dir;
    QString m_languages;
};

TEST_F(OVLocaleTest, OverrideWinsOverSettings)
{
    // The product language: German in the shared language setup.
    {
        // The inner block destroys the QSettings object, which writes the value out before it is
        // looked up.
        QSettings setup(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvan Technologies"),
            QStringLiteral("Language Setup"));
        setup.setValue(QStringLiteral("Scrivlet/LanguageID"), QStringLiteral("0407"));
    }
    // CLanguageTools keeps its own path to the language list, apart from the one SetUp gave to
    // OVLocale. It is needed here to turn the ID 0407 into "de_DE".
    CLanguageTools::OverrideLanguagesXMLPath(CAtlString(m_languages));
    EXPECT_EQ(QStringLiteral("de_DE"), OVLocale::GetCurrentLocaleDirName(true));
    QString system;
    GetSystemLocale(system);
    EXPECT_EQ(system, OVLocale::GetCurrentLocaleDirName(false));

    // The override wins for both arguments, so neither the product's setting nor the system locale
    // counts any more.
    OVLocale::OverrideLocale(QStringLiteral("fr_FR"));
    EXPECT_EQ(QStringLiteral("fr_FR"), OVLocale::GetCurrentLocaleDirName(true));
    EXPECT_EQ(QStringLiteral("fr_FR"), OVLocale::GetCurrentLocaleDirName(false));
}

TEST_F(OVLocaleTest, InstalledTranslatorServesTr)
{
    ASSERT_TRUE(loadFor(QStringLiteral("de_DE")));
    EXPECT_EQ(QStringLiteral("Hallo"), QObject::tr("Hello"));
    // Context and comment play no part in the look-up; the source text alone finds the
    // translation.
    EXPECT_EQ(QStringLiteral("Hallo"), QCoreApplication::translate("AnyContext", "Hello", "comment"));
    EXPECT_EQ(QStringLiteral("Untranslated"), QObject::tr("Untranslated"));
    EXPECT_EQ(Qt::LeftToRight, QGuiApplication::layoutDirection());
}

TEST_F(OVLocaleTest, RightToLeftOnlyAfterASuccessfulLoad)
{
    ASSERT_TRUE(loadFor(QStringLiteral("ar_SA")));
    EXPECT_EQ(Qt::RightToLeft, QGuiApplication::layoutDirection());
    EXPECT_EQ(QStringLiteral("\u0645\u0631\u062d\u0628\u0627"), QObject::tr("Hello"));
    // A successful load of a left-to-right language turns the layout back.
    ASSERT_TRUE(loadFor(QStringLiteral("de_DE")));
    EXPECT_EQ(Qt::LeftToRight, QGuiApplication::layoutDirection());

    // A failed load of a left-to-right language keeps the direction too.
    application().setLayoutDirection(Qt::RightToLeft);
    // There is no French translation, so the load fails. The direction was set by hand to the
    // opposite of what French needs, which shows that a failure does not touch it.
    EXPECT_FALSE(loadFor(QStringLiteral("fr_FR")));
    EXPECT_EQ(Qt::RightToLeft, QGuiApplication::layoutDirection());

    // Hebrew is right-to-left too, but has no translations here.
    application().setLayoutDirection(Qt::LeftToRight);
    EXPECT_FALSE(loadFor(QStringLiteral("he_IL")));
    EXPECT_EQ(Qt::LeftToRight, QGuiApplication::layoutDirection());
    // The source text comes back, so the German translator loaded earlier no longer serves after
    // the failed loads.
    EXPECT_EQ(QStringLiteral("Hello"), QObject::tr("Hello"));

    // English needs no files and turns the layout back.
    application().setLayoutDirection(Qt::RightToLeft);
    EXPECT_TRUE(loadFor(QStringLiteral("en_GB")));
    EXPECT_EQ(Qt::LeftToRight, QGuiApplication::layoutDirection());
}

TEST_F(OVLocaleTest, TranslatorFolderResolution)
{
    // A folder elsewhere whose name says nothing of languages, without a
    // "Languages" subfolder: used as it is.
    const QString plain = m_dir.path() + QStringLiteral("/plain");
    ASSERT_TRUE(writeLanguageList(plain));
    writeStrings(plain, "de_DE", "Other", QStringLiteral("Hello = Servus"));
    // A folder named in lower case is taken as the languages folder.
    const QString lower = m_dir.path() + QStringLiteral("/mylanguages");
    ASSERT_TRUE(writeLanguageList(lower));
    writeStrings(lower, "de_DE", "Lower", QStringLiteral("Hello = Moin"));
    // The language list is always read from the folder given.
    ASSERT_TRUE(writeLanguageList(m_dir.path()));

    // Each product has its own word for "Hello", so the result tells which folder was read:
    // "Servus" can only come from the plain folder.
    const struct {
        QString folder;
        const char* product;
        const char* hello;
    } cases[] = {
        { m_dir.path(), "Test", "Hallo" }, // "Languages" appended
        { m_languages, "Test", "Hallo" },
        { plain, "Other", "Servus" },
        { lower, "Lower", "Moin" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        // The manager is shared by the process, so it is freed to keep one case from being
        // answered with another's strings.
        CResourceManagerFactory::FreeResourceManager();
        QStringsTranslator translator;
        EXPECT_TRUE(translator.load(QStringLiteral("de_DE"), QString::fromLatin1(c.product), c.folder));
        EXPECT_FALSE(translator.isEmpty());
        EXPECT_EQ(QString::fromLatin1(c.hello), translator.translate("ctx", "Hello"));
        // A text without a translation comes back unchanged.
        EXPECT_EQ(QStringLiteral("Bye"), translator.translate("ctx", "Bye"));
    }
    QStringsTranslator translator;
    EXPECT_FALSE(translator.load(QStringLiteral("fr_FR"), QStringLiteral("Test"), m_dir.path()));
}

TEST_F(OVLocaleTest, LocaleFromTheApplicationsLanguageSetup)
{
    const QString previous = QDir::currentPath();
    // Outside Windows, QSettings treats the registry paths below as file names relative to the
    // current folder, so the scratch folder has to be current while they are written and read.
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    {
        QSettings app(
            QStringLiteral("HKEY_CURRENT_USER\\Software\\Orvan Technologies\\Language Setup\\MyApp"),
            QSettings::NativeFormat);
        // Stored as a decimal number here: 1031 is 4 * 256 + 7, which is 0407 in hexadecimal and
        // so German.
        app.setValue(QStringLiteral("LanguageID"), 1031);
        QSettings machine(
            QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Orvan\\MyApp"), QSettings::NativeFormat);
        machine.setValue(QStringLiteral("Path"), QStringLiteral("/opt/myapp"));
    }
    QString locale;
    // The key is passed without its root, although the settings above were written with one.
    OVLocale::GetLocaleNameForApp(locale,
        QStringLiteral("Software\\Orvan Technologies\\Language Setup\\MyApp"), QStringLiteral("LanguageID"));
    EXPECT_EQ(QStringLiteral("de_DE"), locale);
    const bool loaded
        = OVLocale::LoadExplicitTranslator(QStringLiteral("MyApp"), m_languages, application(), "Test");
    const QString hello = QObject::tr("Hello");

    QString path;
    EXPECT_TRUE(
        OVLocale::GetPathForApp(path, QStringLiteral("Software\\Orvan\\MyApp"), QStringLiteral("Path")));
    EXPECT_EQ(QStringLiteral("/opt/myapp"), path);
    EXPECT_FALSE(
        OVLocale::GetPathForApp(path, QStringLiteral("Software\\Orvan\\MyApp"), QStringLiteral("None")));
    // The old folder is restored before the fixture deletes the scratch folder. The load result
    // and the text were kept in variables and are checked only after this.
    ASSERT_TRUE(QDir::setCurrent(previous));

    EXPECT_TRUE(loaded);
    EXPECT_EQ(QStringLiteral("Hallo"), hello);
}

TEST_F(OVLocaleTest, TranslatorsOfInstalledProducts)
{
    const CAtlString scrivlet(L"Software\\Orvan Technologies\\Scrivlet Software\\Install Information");
    // Stands in for an installed product: the translations are then looked for in "Languages"
    // below this path.
    ASSERT_EQ(0,
        WritePreferenceString(
            0, scrivlet, CAtlString(L"ScrivletExePath"), CAtlString(m_dir.path()), CAtlString()));
    writeStrings(m_languages, "de_DE", "ScrivletTools", QStringLiteral("Pen = Stift"));
    OVLocale::OverrideLocale(QStringLiteral("de_DE"));

    // LoadTranslator takes no locale, so the override above has to be set first.
    EXPECT_TRUE(OVLocale::LoadTranslator(eOrvanAppGroupScrivletTools, application()));
    EXPECT_EQ(QStringLiteral("Stift"), QObject::tr("Pen"));
    // No drivers installed.
    EXPECT_FALSE(OVLocale::LoadTranslator(eOrvanAppGroupBoardSoftware, application()));
    EXPECT_FALSE(OVLocale::LoadTranslator(static_cast<eOrvanAppGroup>(7), application()));
    // The fixture does not clear preferences, so the entry has to be removed here or later tests
    // would find the product installed.
    DeletePreference(0, scrivlet, CAtlString(L"ScrivletExePath"), CAtlString());

    // Beside the test program there are no translations: only English loads.
    EXPECT_FALSE(OVLocale::LoadDefaultTranslator(QStringLiteral("Test"), application(), true));
    // The call is the same as the failed one above; only the locale changes, and English needs no
    // files.
    OVLocale::OverrideLocale(QStringLiteral("en_US"));
    EXPECT_TRUE(OVLocale::LoadDefaultTranslator(QStringLiteral("Test"), application(), true));
}

// The smallest file Qt accepts: the magic number and a one-byte message block.
QByteArray minimalQm()
{
    const unsigned char bytes[] = { 0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95, 0xcd, 0x21, 0x1c, 0xbf,
        0x60, 0xa1, 0xbd, 0xdd, 0x69, 0x00, 0x00, 0x00, 0x01, 0x01 };
    // The size is passed because the data contains zero bytes, and without it the copy would end
    // at the first of them.
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

TEST_F(OVLocaleTest, QmTranslatorLocaleMustBeACode)
{
    // The file name is the base name, "_" and the locale. It lies in "Languages" although the
    // loader is given the folder above.
    ASSERT_TRUE(writeFile(m_languages + QStringLiteral("/app_de_DE.qm"), minimalQm()));
    QTranslator translator;
    EXPECT_TRUE(
        OVLocale::LoadQmTranslator(translator, QStringLiteral("app"), m_dir.path(), QStringLiteral("de_DE")));

    // A locale that walks out of the folder reaches a file Qt would load.
    ASSERT_TRUE(QDir().mkpath(m_languages + QStringLiteral("/app_x")));
    ASSERT_TRUE(writeFile(m_dir.path() + QStringLiteral("/evil.qm"), minimalQm()));
    QTranslator probe;
    // Proves that the file can be reached and loaded by this route: from app_x one step up to
    // "Languages", a second to the scratch folder, then evil.qm. The refusal below is therefore
    // due to the locale and not to a missing file.
    ASSERT_TRUE(probe.load(QStringLiteral("app_x/../../evil"), m_languages + QLatin1Char('/')));
    EXPECT_FALSE(OVLocale::LoadQmTranslator(
        translator, QStringLiteral("app"), m_dir.path(), QStringLiteral("x/../../evil")));
}

// The left-to-right mark U+200E is appended only when the parenthesis is the last character, so
// "(a) b" stays as it is. The return value tells whether the text was changed, and an empty text
// is left alone.
TEST(AdjustString4RTLTest, MarksAClosingParenthesis)
{
    const struct {
        QString text;
        QString adjusted;
        bool changed;
    } cases[] = {
        { QStringLiteral("Size (cm)"), QStringLiteral("Size (cm)\u200e"), true },
        { QStringLiteral(")"), QStringLiteral(")\u200e"), true },
        { QStringLiteral("(a) b"), QStringLiteral("(a) b"), false },
        { QString(), QString(), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QString text = c.text;
        EXPECT_EQ(c.changed, OVLocale::AdjustString4RTL(text));
        EXPECT_EQ(c.adjusted, text);
    }
}

} // namespace
