/*
 * Drives a gallery configuration through its life: the fixed answers before a load, reading from a
 * folder, a packed file or stored preferences, installing, reading back and uninstalling. The
 * tests share state outside the wrapper, namely the records below the TeamContent keys, the local
 * copy below the configuration path and the target language list of CGalleryInstallationItem.
 * Tests that install therefore uninstall again, and the migration test clears both key trees
 * before and after its run. A record has to exist before Install can save into it, so
 * InitializeDefaultGalleryPreferences comes first. The remaining tests cover the migration of old
 * records, the translation of tagged HTML and the shared language list.
 */
#include "ConfigurationWrapper.h"

#include "CConfiguration.h"
#include "CGallery.h"
#include "CGalleryExtensionInfo.h"
#include "CGalleryInstallationItem.h"
#include "CTiXmlParseGuard.h"
#include "CZipHelper.h"
#include "ConfigurationTestSupport.h"
#include "Defaults.h"
#include "HtmlTranslator.h"
#include "Preferences.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QTranslator>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <tinyxml.h>

using namespace configtest;

namespace {

// The GUID in the example's configuration. It also names the last folder of the local copy and is
// what ReadFromPreferences looks a set up by.
const char kGuid[] = "7d3c5a1e-2b9f-4c60-8e41-5a0f9b2d6c13";
// Each set has a subkey of its own below this key; the value deinclified directly at the key marks
// the migration from kOldKey as done.
const wchar_t* const kNewKey = L"Software\\Orvan Technologies\\Gallery\\TeamContent";
const wchar_t* const kOldKey = L"Software\\Orvan Technologies Inc.\\Gallery\\TeamContent";

// The path is spelled out here instead of being asked from a wrapper, so the tests also pin the
// folder layout that Install creates.
std::string localCopyOfExample()
{
    return text(Defaults::GetConfigurationPath()) + "/Orvan Technologies/Mosaiq Example Gallery/" + kGuid;
}

// Each call makes a new pixmap with its own cacheKey, while copies of one pixmap share it. Equal
// keys therefore prove that the same picture came back, not just one that looks alike.
QPixmap redPicture()
{
    QPixmap picture(4, 4);
    picture.fill(Qt::red);
    return picture;
}

} // namespace

// Callers may ask a wrapper anything before a load: the getters answer with empty, zero or false
// values, GetLogo hands back the caller's picture, and the calls that would store something return
// false.
TEST(ConfigurationWrapperTest, UnloadedAnswersAreFixed)
{
    ConfigurationWrapper wrapper;
    EXPECT_FALSE(wrapper.IsLoaded());
    const std::vector<std::pair<const char*, CAtlString>> texts = {
        { "title", wrapper.GetTitle() },
        { "gallery name", wrapper.GetGalleryName() },
        { "guid", wrapper.GetGuid() },
        { "default source", wrapper.GetDefaultSource() },
        { "source", wrapper.GetSource() },
        { "default destination", wrapper.GetDefaultDestination().GetDirectoryPathString() },
        { "destination", wrapper.GetDestination().GetDirectoryPathString() },
        { "directory", wrapper.GetDirectory().GetDirectoryPathString() },
    };
    for (const auto& entry : texts)
        EXPECT_TRUE(entry.second.IsEmpty()) << entry.first;
    const QPixmap picture = redPicture();
    EXPECT_EQ(wrapper.GetLogo(picture).cacheKey(), picture.cacheKey());
    EXPECT_TRUE(wrapper.GetStyleSheet().IsEmpty());
    EXPECT_FALSE(wrapper.GetShowDescriptionText());
    EXPECT_FALSE(wrapper.GetShowAboutText());
    EXPECT_EQ(wrapper.GetSplashScreenTextOffset(), QPoint(0, 0));
    EXPECT_EQ(wrapper.GetAboutTextOffset(), QPoint(0, 0));
    EXPECT_TRUE(wrapper.GetCategories().empty());
    EXPECT_TRUE(wrapper.GetAboutText().isEmpty());
    EXPECT_TRUE(wrapper.GetDescription().isEmpty());
    EXPECT_TRUE(wrapper.GetLicense().isEmpty());
    EXPECT_FALSE(wrapper.IsRemote());
    EXPECT_FALSE(wrapper.IsForcedUser());
    EXPECT_EQ(wrapper.GetLocaleList().GetCount(), 0u);

    EXPECT_FALSE(wrapper.Install(true, true));
    EXPECT_FALSE(wrapper.SaveGalleryPreferences(true, true));
    EXPECT_FALSE(wrapper.InitializeDefaultGalleryPreferences());
    // Uninstall without a loaded set must not delete anything, which only a comparison of the
    // whole tree can show. A folder that does not exist gives an empty snapshot, so the check also
    // works before the first install.
    const auto before = snapshot(text(Defaults::GetOrvanPath()));
    wrapper.Uninstall();
    EXPECT_EQ(snapshot(text(Defaults::GetOrvanPath())), before);
}

// One wrapper takes three inputs in turn: a folder given to the file reader, an archive with the
// wrong extension and a folder without a configuration. None of them may leave a half-loaded state
// behind.
TEST(ConfigurationWrapperTest, BadInputLeavesTheUnloadedAnswers)
{
    ConfigurationWrapper wrapper;
    EXPECT_FALSE(wrapper.ReadFromFile(wide(exampleConfig())));
    const std::string other = scratch("wrong-extension") + "/Example.zip";
    // The archive is packed just like the one that loads in the next test, so the extension .zip
    // is the only reason left for the refusal. The ASSERT keeps a failed packing from passing as
    // that refusal.
    ASSERT_TRUE(CZipHelper::ZipFolderToFile(dir(exampleConfig()), file(other)));
    EXPECT_FALSE(wrapper.ReadFromFile(wide(other)));
    EXPECT_FALSE(wrapper.ReadFromDir(dir(scratch("empty-set"))));
    EXPECT_FALSE(wrapper.IsLoaded());
    EXPECT_TRUE(wrapper.GetTitle().IsEmpty());
    EXPECT_TRUE(wrapper.GetCategories().empty());
}

TEST(ConfigurationWrapperTest, TheExampleLoadsFromItsFolderAndPacked)
{
    const std::string package = scratch("wrapper-packed") + "/Example.gallerycollection";
    ASSERT_TRUE(CZipHelper::ZipFolderToFile(dir(exampleConfig()), file(package)));

    // Both ways of reading must give the same answers; only the source differs.
    for (const bool packed : { false, true }) {
        ConfigurationWrapper wrapper;
        int calls = 0;
        // The callback has to be set before the read, since it fires during it: one successful
        // read makes exactly one call, with the wrapper itself as argument.
        wrapper.SetLoadedCallback([&](const ConfigurationWrapper* loaded) {
            EXPECT_EQ(loaded, &wrapper);
            ++calls;
        });
        ASSERT_TRUE(packed ? wrapper.ReadFromFile(wide(package)) : wrapper.ReadFromDir(dir(exampleConfig())));
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(wrapper.IsLoaded());
        EXPECT_EQ(text(wrapper.GetTitle()), "Mosaiq Example Gallery");
        EXPECT_EQ(text(wrapper.GetGuid()), kGuid);
        EXPECT_EQ(text(wrapper.GetDefaultSource()), "http://orvan.example/galleries/mosaiq-example");
        EXPECT_FALSE(wrapper.GetDirectory().IsEmptyPath());
        EXPECT_EQ(wrapper.GetCategories().size(), 2u);
        // Only a set read from a package reports a source. For the folder read packed is false, so
        // the source must be empty.
        EXPECT_EQ(text(wrapper.GetSource()).empty(), !packed);
        EXPECT_TRUE(wrapper.GetShowAboutText());
        EXPECT_FALSE(wrapper.GetAboutText().isEmpty());
        EXPECT_EQ(wrapper.GetLicense().toStdString(), read(exampleConfig() + "/license.txt"));
        // No logo is set: the default picture.
        const QPixmap picture = redPicture();
        EXPECT_EQ(wrapper.GetLogo(picture).cacheKey(), picture.cacheKey());
        EXPECT_TRUE(wrapper.GetStyleSheet().IsEmpty());
    }
}

// The two texts go missing in different ways: the license by deleting its file while the
// configuration still names it, the about text by taking its element out of the configuration.
// Neither makes the load fail.
TEST(ConfigurationWrapperTest, LicenseAndAboutFollowTheirFiles)
{
    const std::string source = scratch("no-license");
    fs::copy(exampleConfig(), source, fs::copy_options::recursive);
    fs::remove(source + "/license.txt");
    ConfigurationWrapper wrapper;
    ASSERT_TRUE(wrapper.ReadFromDir(dir(source)));
    EXPECT_TRUE(wrapper.GetLicense().isEmpty());

    std::string xml = read(source + "/configuration.xml");
    const std::string about = "<About Value=\"about.txt\" />";
    // The element must match the example's text character for character. If it is not found, erase
    // gets npos and throws std::out_of_range, which fails the test.
    xml.erase(xml.find(about), about.size());
    write(source + "/configuration.xml", xml);
    ConfigurationWrapper noAbout;
    ASSERT_TRUE(noAbout.ReadFromDir(dir(source)));
    EXPECT_FALSE(noAbout.GetShowAboutText());
    EXPECT_TRUE(noAbout.GetAboutText().isEmpty());
}

TEST(ConfigurationWrapperTest, InstallReadBackSaveAndUninstall)
{
    // A sibling set's folders must survive the uninstall.
    const std::string sibling = text(Defaults::GetConfigurationPath()) + "/Orvan Technologies/Other Set/guid";
    write(sibling + "/configuration.xml", "x");

    ConfigurationWrapper wrapper;
    ASSERT_TRUE(wrapper.ReadFromDir(dir(exampleConfig())));
    wrapper.SetInstalledPath(L"/usr/bin/mosaiq");
    wrapper.SetDestination(CAtlString(L"\\srv\\galleries\\"));
    EXPECT_EQ(text(wrapper.GetDestination().GetDirectoryPathString()), "/srv/galleries");
    wrapper.SetDestination(wrapper.GetDefaultDestination());
    CAtlArray<CAtlString> locales;
    locales.Add(L"de");
    wrapper.SetLocaleList(locales);
    // This has to come before Install, which needs a record to save into; the end of this test
    // shows Install returning false without one. The migration marker must be set by then, too.
    ASSERT_TRUE(wrapper.InitializeDefaultGalleryPreferences());
    EXPECT_EQ(GetPreferenceInt(0, kNewKey, L"deinclified", 0, nullptr, L""), 1);
    // The first argument switches on the remote flag, the second the forced-user flag: (true,
    // false) is read back below as IsRemote true and IsForcedUser false.
    ASSERT_TRUE(wrapper.Install(true, false));
    EXPECT_TRUE(fs::exists(localCopyOfExample() + "/configuration.xml"));

    ConfigurationWrapper installed;
    int calls = 0;
    installed.SetLoadedCallback([&](const ConfigurationWrapper*) { ++calls; });
    // The GUID alone leads a fresh wrapper to the record and to the local copy. This counts as a
    // load like the other reads, so the callback fires once.
    ASSERT_TRUE(installed.ReadFromPreferences(CAtlString(kGuid)));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(text(installed.GetTitle()), text(wrapper.GetTitle()));
    EXPECT_EQ(installed.GetCategories().size(), wrapper.GetCategories().size());
    EXPECT_TRUE(installed.IsRemote());
    EXPECT_FALSE(installed.IsForcedUser());
    ASSERT_EQ(installed.GetLocaleList().GetCount(), 1u);
    EXPECT_EQ(text(installed.GetLocaleList()[0]), "de");

    // The arguments only switch flags on: the stored remote flag stays.
    ASSERT_TRUE(installed.SaveGalleryPreferences(false, false));
    ConfigurationWrapper again;
    ASSERT_TRUE(again.ReadFromPreferences(CAtlString(kGuid)));
    EXPECT_TRUE(again.IsRemote());

    // Uninstall takes the local copy, the folder above it once that is empty, and the record. It
    // stops at the level where the sibling set still has its folder, and the wrapper counts as
    // unloaded afterwards.
    again.Uninstall();
    EXPECT_FALSE(again.IsLoaded());
    EXPECT_FALSE(fs::exists(localCopyOfExample()));
    EXPECT_FALSE(
        fs::exists(text(Defaults::GetConfigurationPath()) + "/Orvan Technologies/Mosaiq Example Gallery"));
    EXPECT_TRUE(fs::exists(sibling + "/configuration.xml"));
    EXPECT_TRUE(fs::exists(text(Defaults::GetOrvanPath())));
    // The record must be gone as well as the files, so the same GUID can no longer be read.
    EXPECT_FALSE(ConfigurationWrapper().ReadFromPreferences(CAtlString(kGuid)));

    // With the sibling gone the emptied folders go, but never the top folder.
    fs::remove_all(text(Defaults::GetConfigurationPath()) + "/Orvan Technologies/Other Set");
    ConfigurationWrapper last;
    ASSERT_TRUE(last.ReadFromDir(dir(exampleConfig())));
    // Without a record there is nothing to save: the copy stands, the result is false.
    EXPECT_FALSE(last.Install(false, false));
    EXPECT_TRUE(fs::exists(localCopyOfExample() + "/configuration.xml"));
    last.Uninstall();
    // Nothing is left below the configuration path now, so that folder goes too. The Orvan path
    // two levels above it stays even though its content was removed.
    EXPECT_FALSE(fs::exists(text(Defaults::GetConfigurationPath())));
    EXPECT_TRUE(fs::is_directory(text(Defaults::GetOrvanPath())));
}

// ToIncOrNotToInc runs three times here: with nothing to copy, with old records waiting, and with
// the marker already set.
TEST(ConfigurationWrapperTest, OldTeamContentRecordsMoveOnce)
{
    // A record or marker left by an earlier test would decide the outcome, so both trees are
    // emptied first.
    RecursivePreferenceDelete(0, kNewKey, L"");
    RecursivePreferenceDelete(0, kOldKey, L"");

    // No old key: the marker alone.
    ConfigurationWrapper::ToIncOrNotToInc();
    EXPECT_EQ(GetPreferenceInt(0, kNewKey, L"deinclified", 0, nullptr, L""), 1);

    // Old records with and without a manifest path.
    WritePreferenceInt(0, kNewKey, L"deinclified", 0, L"");
    const CAtlString withManifest = CAtlString(kOldKey) + L"\\set-a";
    WritePreferenceString(0, withManifest, L"ImsManifestXml", L"/g/a/imsmanifest.xml", L"");
    WritePreferenceString(0, withManifest, L"AppPath", L"/usr/bin/mosaiq", L"");
    WritePreferenceInt(0, withManifest, L"Enabled", 5, L"");
    // A locale is stored as the name of a subkey and not as a value; ListPreferences below reads
    // it back from the key's name.
    WritePreferenceString(0, withManifest + L"\\Locale\\fr", L"", L"", L"");
    WritePreferenceString(0, CAtlString(kOldKey) + L"\\set-b", L"MetadataXml", L"/g/b/metadata.xml", L"");
    ConfigurationWrapper::ToIncOrNotToInc();
    const CAtlString copied = CAtlString(kNewKey) + L"\\set-a";
    EXPECT_EQ(
        text(GetPreferenceString(0, copied, L"ImsManifestXml", L"", nullptr, L"")), "/g/a/imsmanifest.xml");
    EXPECT_EQ(text(GetPreferenceString(0, copied, L"AppPath", L"", nullptr, L"")), "/usr/bin/mosaiq");
    // The texts are taken over as they are, but Enabled is not: the old record holds 5 and the new
    // one holds 1.
    EXPECT_EQ(GetPreferenceInt(0, copied, L"Enabled", 0, nullptr, L""), 1);
    CAtlArray<CAtlString> locales;
    ListPreferences(0, copied + L"\\Locale", locales, L"");
    ASSERT_EQ(locales.GetCount(), 1u);
    EXPECT_EQ(text(locales[0]), "fr");
    // The status starts as present, so the check only passes if the call itself reports the value
    // as absent. The set-b record has no ImsManifestXml and is therefore not taken over.
    DWORD status = PREFERENCE_PRESENT;
    GetPreferenceString(0, CAtlString(kNewKey) + L"\\set-b", L"MetadataXml", L"", &status, L"");
    EXPECT_EQ(status, DWORD(PREFERENCE_ABSENT));
    EXPECT_EQ(GetPreferenceInt(0, kNewKey, L"deinclified", 0, nullptr, L""), 1);

    // Marker set: a new old record is left where it is.
    WritePreferenceString(
        0, CAtlString(kOldKey) + L"\\set-c", L"ImsManifestXml", L"/g/c/imsmanifest.xml", L"");
    ConfigurationWrapper::ToIncOrNotToInc();
    GetPreferenceString(0, CAtlString(kNewKey) + L"\\set-c", L"ImsManifestXml", L"", &status, L"");
    EXPECT_EQ(status, DWORD(PREFERENCE_ABSENT));
    // The marker and the records would otherwise reach later tests through the shared preferences.
    RecursivePreferenceDelete(0, kNewKey, L"");
    RecursivePreferenceDelete(0, kOldKey, L"");
}

namespace {

// Knows the single text "Next" in the context QObject. A null QString tells Qt that this
// translator has no answer, so other texts stay as they are.
class NextTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QByteArray(context) == "QObject" && QByteArray(source) == "Next")
            return QStringLiteral("Weiter");
        return QString();
    }
};

} // namespace

TEST(ConfigurationWrapperTest, HtmlTranslatorTable)
{
    NextTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // Only a translate element inside another element is looked up, as in the html case, which
    // gives Weiter. Loose text before the tag, or translate as the outermost element, merely loses
    // the tags and keeps Next. An element nested inside translate is dropped with its text, which
    // leaves an empty p.
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        { "plain words", "plain words" },
        { "", "" },
        { "words then <translate>Next</translate> more", "words then Next more" },
        { "<html><body><translate>Next</translate></body></html>", "<html><body>Weiter</body></html>" },
        { "<translate>Next</translate>", "Next" },
        { "<p><translate><b>Next</b></translate></p>", "<p></p>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlTranslator::Translate(QString::fromUtf8(c.input)).toStdString(), c.expected) << c.input;
    // An installed translator counts for the whole application, and LogoStyleSheetAndDescription
    // expects Next to stay untranslated.
    QCoreApplication::removeTranslator(&translator);

    // Both spellings of the tag are stripped and their content is kept, so a and b join to "ab".
    QString tags = QStringLiteral("<translated>a</translated><translate>b</translate>");
    EXPECT_EQ(HtmlTranslator::StripTranslateTags(tags).toStdString(), "ab");
}

// Another thread holds the parse lock with the opposite white-space switch:
// the translator waits for it and then parses with its own setting.
TEST(ConfigurationWrapperTest, HtmlTranslatorHoldsTheParseLock)
{
    for (int round = 0; round < 3; ++round) {
        std::atomic<bool> holding(false);
        std::thread other([&] {
            // TinyXML keeps the white-space switch in a static member shared by all documents.
            // Whoever changes it must hold this mutex until the parsing is done, or another thread
            // parses with the wrong setting.
            std::lock_guard<std::recursive_mutex> lock(CTiXmlParseGuard::Mutex());
            TiXmlBase::SetCondenseWhiteSpace(true);
            // Raised only after the lock is taken and the switch is set. The main thread waits for
            // it, so Translate cannot start before the other thread owns the lock.
            holding = true;
            TiXmlDocument document;
            // Fifty parses with a pause of at least 1 ms each keep the lock for 50 ms or more,
            // time enough for Translate to run into it.
            for (int i = 0; i < 50; ++i) {
                document.Parse("<a>  x  </a>");
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        while (!holding)
            std::this_thread::yield();
        // With condensing on, the three spaces would shrink to one and give "a b". The unchanged
        // text shows that Translate parsed with its own setting.
        EXPECT_EQ(HtmlTranslator::Translate(QStringLiteral("<p>a   b</p>")).toStdString(), "<p>a   b</p>");
        other.join();
    }
}

// The pointers are compared and not the contents: callers must share one list object, from
// whichever thread they ask.
TEST(ConfigurationWrapperTest, LanguageListIsReadOnce)
{
    const auto first = ConfigurationWrapper::GetLanguageList();
    ASSERT_TRUE(first);
    std::thread other([&] { EXPECT_EQ(ConfigurationWrapper::GetLanguageList().get(), first.get()); });
    // The join comes before the next check, so the other thread's EXPECT still belongs to this
    // test and the captured first is still alive.
    other.join();
    EXPECT_EQ(ConfigurationWrapper::GetLanguageList().get(), first.get());
}

// A set with a logo, a style sheet and a splash-screen text beside the
// example's files; each can then be spoiled.
TEST(ConfigurationWrapperTest, LogoStyleSheetAndDescription)
{
    const std::string source = scratch("dressed-set");
    fs::copy(exampleConfig(), source, fs::copy_options::recursive);
    std::string xml = read(source + "/configuration.xml");
    // A failed ASSERT_NE leaves only this lambda: the test is marked as failed but goes on with
    // the text unchanged.
    const auto replace = [&](const std::string& from, const std::string& to) {
        ASSERT_NE(xml.find(from), std::string::npos) << from;
        xml.replace(xml.find(from), from.size(), to);
    };
    replace("<SplashScreen Text=\"\" TextOffset_X=\"0\" TextOffset_Y=\"0\" />",
        "<SplashScreen Text=\"splash.html\" TextOffset_X=\"12\" TextOffset_Y=\"34\" ShowText=\"true\" />"
        "<StyleSheet Value=\"style.qss\" />");
    replace(
        "<License Value=\"license.txt\" />", "<Logo Value=\"logo.png\" /><License Value=\"license.txt\" />");
    write(source + "/configuration.xml", xml);
    write(source + "/splash.html", "<p>Hello <translate>Next</translate></p>");
    write(source + "/style.qss", "QLabel { color: red; }");
    ASSERT_TRUE(redPicture().save(QString::fromStdString(source + "/logo.png"), "PNG"));

    ConfigurationWrapper wrapper;
    ASSERT_TRUE(wrapper.ReadFromDir(dir(source)));
    const QPixmap fallback = redPicture();
    const QPixmap logo = wrapper.GetLogo(fallback);
    EXPECT_FALSE(logo.isNull());
    // The saved logo and the fallback are both red and 4 by 4, so only the cacheKey shows that the
    // picture came from the file.
    EXPECT_NE(logo.cacheKey(), fallback.cacheKey());
    EXPECT_EQ(logo.size(), QSize(4, 4));
    EXPECT_EQ(std::string(wrapper.GetStyleSheet().GetString()), "QLabel { color: red; }");
    // The text goes through the HTML translation; nothing translates Next here, so only the tags
    // disappear.
    EXPECT_EQ(wrapper.GetDescription().toStdString(), "<p>Hello Next</p>");
    EXPECT_TRUE(wrapper.GetShowDescriptionText());
    EXPECT_EQ(wrapper.GetSplashScreenTextOffset(), QPoint(12, 34));
    // The About element has no offset of its own: the about text takes the 12 and 34 of the splash
    // screen.
    EXPECT_EQ(wrapper.GetAboutTextOffset(), QPoint(12, 34));

    // Spoiled files: a null picture and empty texts, never an error.
    write(source + "/logo.png", "not a picture");
    fs::remove(source + "/style.qss");
    fs::remove(source + "/splash.html");
    // The set is not loaded again, yet the answers change, so these getters read their files when
    // called. A logo that is named but unreadable gives a null picture; the fallback is only for a
    // set that names none.
    EXPECT_TRUE(wrapper.GetLogo(fallback).isNull());
    EXPECT_TRUE(wrapper.GetStyleSheet().IsEmpty());
    EXPECT_TRUE(wrapper.GetDescription().isEmpty());
}

TEST(ConfigurationWrapperTest, GalleryPreferencesHandTheLocalesToTheEngine)
{
    ConfigurationWrapper wrapper;
    ASSERT_TRUE(wrapper.ReadFromDir(dir(exampleConfig())));
    CAtlArray<CAtlString> locales;
    locales.Add(L"fr");
    locales.Add(L"de");
    wrapper.SetLocaleList(locales);
    ASSERT_TRUE(wrapper.InitializeDefaultGalleryPreferences());
    ASSERT_TRUE(wrapper.Install(false, true));

    ConfigurationWrapper reader;
    ASSERT_TRUE(reader.ReadFromDir(dir(exampleConfig())));
    // The target language list is static and outlives the wrappers. Emptying it first proves that
    // the two entries found below come from ReadGalleryPreferences.
    CGalleryInstallationItem::SetTargetLanguageList(CAtlArray<CAtlString>());
    // ReadFromDir brings the set's content only; the stored flags and locales arrive with this
    // call.
    EXPECT_TRUE(reader.ReadGalleryPreferences());
    EXPECT_TRUE(reader.IsForcedUser());
    EXPECT_FALSE(reader.IsRemote());
    ASSERT_EQ(CGalleryInstallationItem::GetTargetLanguageList().GetCount(), 2u);
    EXPECT_EQ(reader.GetLocaleList().GetCount(), 2u);
    // A wrapper other than the one that installed can remove the copy, since both stand for the
    // same set.
    reader.Uninstall();
    EXPECT_FALSE(fs::exists(localCopyOfExample()));
}
