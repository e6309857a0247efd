/*
 * Checks the preference functions against real settings files: scope 1 is the user's store, scope
 * 0 the system-wide one with the user's as a fallback for writes. Which files these are depends on
 * process-wide state, the organisation and application names and the QSettings paths, so the
 * fixture sets the names, empties both stores and puts everything back. Tests may therefore
 * redirect a path or rename the application, but must remove extra files themselves. Saving calls
 * return 0 on success and 2 when nothing could be saved; many results are checked in the raw file
 * as well as by reading back.
 */
#include "Preferences.h"

#include "OtherUser.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Passed to the calls, yet it shows up neither in the file paths below nor in the stored keys.
const CAtlString kDomain(L"com.orvan.Registry");
const CAtlString kGallery(L"Software\\Orvan Technologies\\Gallery");

// The names and paths are shared by the whole process, so these tests cannot run side by side in
// threads of one process.
class PreferencesTest : public ::testing::Test {
protected:
    // The previous names are kept before they are replaced. Clearing here as well as in TearDown()
    // means values left by an interrupted run do no harm.
    void SetUp() override
    {
        m_organisation = QCoreApplication::organizationName();
        m_application = QCoreApplication::applicationName();
        QCoreApplication::setOrganizationName(QStringLiteral("Orvan Technologies"));
        QCoreApplication::setApplicationName(QStringLiteral("PrefTest"));
        clearStores();
    }

    void TearDown() override
    {
        // The paths go back first: otherwise clearStores() would look below a path a test
        // redirected and leave the usual files filled.
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, mosaiq::test::systemConfigDir());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, mosaiq::test::configDir());
        clearStores();
        QCoreApplication::setOrganizationName(m_organisation);
        QCoreApplication::setApplicationName(m_application);
    }

    // Names the application explicitly, so it reaches the fixture's files even after a test has
    // changed the application name.
    static void clearStores()
    {
        for (QSettings::Scope scope : { QSettings::SystemScope, QSettings::UserScope }) {
            QSettings settings(QSettings::NativeFormat, scope, QStringLiteral("Orvan Technologies"),
                QStringLiteral("PrefTest"));
            settings.clear();
            // Writes the cleared store out now and does not leave it to the destructor.
            settings.sync();
        }
    }

    static QString userFile()
    {
        return mosaiq::test::configDir() + QStringLiteral("/Orvan Technologies/PrefTest.conf");
    }
    static QString systemFile()
    {
        return mosaiq::test::systemConfigDir() + QStringLiteral("/Orvan Technologies/PrefTest.conf");
    }
    // A file that cannot be opened gives an empty array, so a check that some text is not in the
    // file also passes when there is no file.
    static QByteArray fileText(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return file.readAll();
    }

    QString m_organisation;
    QString m_application;
};

TEST_F(PreferencesTest, ConvertSeparatorsNormalisesKeyPaths)
{
    struct Case {
        const wchar_t* path;
        const char* expected;
    };
    // Both kinds of separator become '/', and those at either end are dropped, however many and
    // however mixed: "//\A\//" leaves "A", and a path of separators alone leaves nothing.
    const Case cases[] = {
        { L"Software\\Orvan Technologies\\Gallery", "Software/Orvan Technologies/Gallery" },
        { L"Software/Orvan Technologies/Gallery/", "Software/Orvan Technologies/Gallery" },
        { L"\\Software\\Orvan Technologies\\Gallery\\", "Software/Orvan Technologies/Gallery" },
        { L"//\\A\\//", "A" },
        { L"\\/\\", "" },
        { L"", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.path).toStdString());
        EXPECT_EQ(ConvertSeparators(CAtlString(c.path)), QString::fromUtf8(c.expected));
    }
}

TEST_F(PreferencesTest, TheThreeKeyPathSpellingsAddressOneKey)
{
    const wchar_t* spellings[] = {
        L"Software\\Orvan Technologies\\Gallery",
        L"Software/Orvan Technologies/Gallery/",
        L"\\Software\\Orvan Technologies\\Gallery\\",
    };
    for (const wchar_t* writeSpelling : spellings) {
        // The value contains the spelling that wrote it, so a read cannot pass on what an earlier
        // round left behind. Three spellings written and three read make nine combinations.
        const QString written = QStringLiteral("manifest-") + QString::fromWCharArray(writeSpelling);
        ASSERT_EQ(WritePreferenceString(1, CAtlString(writeSpelling), CAtlString(L"DefaultManifest"),
                      CAtlString(written), kDomain),
            0);
        for (const wchar_t* readSpelling : spellings) {
            SCOPED_TRACE(QString::fromWCharArray(readSpelling).toStdString());
            // Preset so that a read which never sets the status is noticed.
            DWORD status = 99;
            const CAtlString value = GetPreferenceString(1, CAtlString(readSpelling),
                CAtlString(L"DefaultManifest"), CAtlString(L"none"), &status, kDomain);
            EXPECT_EQ(QString(value), written);
            EXPECT_EQ(status, DWORD(PREFERENCE_PRESENT));
        }
    }
    // Three writes must leave one key. A spelling stored under a key of its own would still be
    // found by its own reads, but would add a second entry here.
    QSettings check(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvan Technologies"),
        QStringLiteral("PrefTest"));
    EXPECT_EQ(check.allKeys(),
        QStringList { QStringLiteral("Software/Orvan Technologies/Gallery/DefaultManifest") });
}

TEST_F(PreferencesTest, ReadsReportPresenceAndConvertValues)
{
    WritePreferenceString(1, kGallery, CAtlString(L"Empty"), CAtlString(), kDomain);
    WritePreferenceString(1, kGallery, CAtlString(L"Twelve"), CAtlString(L"12"), kDomain);
    WritePreferenceString(1, kGallery, CAtlString(L"Word"), CAtlString(L"abc"), kDomain);
    WritePreferenceInt(1, kGallery, CAtlString(L"Number"), -7, kDomain);

    struct StringCase {
        const wchar_t* name;
        const char* expected;
        DWORD status;
    };
    // The fallback is for missing values only: one saved as an empty string is present and reads
    // as empty. A number can be read as text.
    const StringCase strings[] = {
        { L"Missing", "fallback", PREFERENCE_ABSENT },
        { L"Empty", "", PREFERENCE_PRESENT },
        { L"Number", "-7", PREFERENCE_PRESENT },
    };
    for (const StringCase& c : strings) {
        SCOPED_TRACE(QString::fromWCharArray(c.name).toStdString());
        DWORD status = 99;
        const CAtlString value
            = GetPreferenceString(1, kGallery, CAtlString(c.name), CAtlString(L"fallback"), &status, kDomain);
        EXPECT_EQ(QString(value), QString::fromUtf8(c.expected));
        EXPECT_EQ(status, c.status);
    }

    struct IntCase {
        const wchar_t* name;
        int expected;
        DWORD status;
    };
    // Text that is no number gives 0, not the default 8080, and still counts as present. A caller
    // that gets 0 cannot tell "abc" from a saved zero by the status.
    const IntCase ints[] = {
        { L"Missing", 8080, PREFERENCE_ABSENT },
        { L"Twelve", 12, PREFERENCE_PRESENT },
        { L"Word", 0, PREFERENCE_PRESENT },
        { L"Number", -7, PREFERENCE_PRESENT },
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(QString::fromWCharArray(c.name).toStdString());
        DWORD status = 99;
        EXPECT_EQ(GetPreferenceInt(1, kGallery, CAtlString(c.name), 8080, &status, kDomain), c.expected);
        EXPECT_EQ(status, c.status);
    }
}

TEST_F(PreferencesTest, SlashInValueNameAddressesADeeperKey)
{
    // The slash in the name joins the path, giving A/Sub/Leaf, which is the same key as the name
    // Leaf below A\Sub.
    WritePreferenceInt(1, CAtlString(L"A"), CAtlString(L"Sub/Leaf"), 5, kDomain);
    DWORD status = 99;
    EXPECT_EQ(GetPreferenceInt(1, CAtlString(L"A\\Sub"), CAtlString(L"Leaf"), 0, &status, kDomain), 5);
    EXPECT_EQ(status, DWORD(PREFERENCE_PRESENT));

    // An empty key path addresses a value at the top of the store.
    WritePreferenceInt(1, CAtlString(), CAtlString(L"Top"), 3, kDomain);
    // Written with an empty path and read with a lone separator: both convert to the empty path,
    // so they meet at the same value.
    EXPECT_EQ(GetPreferenceInt(1, CAtlString(L"\\"), CAtlString(L"Top"), 0, &status, kDomain), 3);
}

// Saved before the call returns: a value written just before the process
// ends is not lost, and no event loop is needed.
TEST_F(PreferencesTest, WritesAndDeletesReachTheFileBeforeTheyReturn)
{
    EXPECT_EQ(
        WritePreferenceString(1, kGallery, CAtlString(L"DefaultManifest"), CAtlString(L"/x/y.xml"), kDomain),
        0);
    // Looks at the file itself, because QSettings objects in one process share their unsaved
    // changes and would show the value either way. Only the end of the line is matched, as the key
    // path is written in front of the name.
    EXPECT_TRUE(fileText(userFile()).contains("DefaultManifest=/x/y.xml"));
    DWORD status = 99;
    EXPECT_EQ(QString(GetPreferenceString(
                  1, kGallery, CAtlString(L"DefaultManifest"), CAtlString(), &status, kDomain)),
        QStringLiteral("/x/y.xml"));
    EXPECT_EQ(status, DWORD(PREFERENCE_PRESENT));

    EXPECT_EQ(DeletePreference(1, kGallery, CAtlString(L"DefaultManifest"), kDomain), 0);
    EXPECT_FALSE(fileText(userFile()).contains("DefaultManifest"));

    // On a thread without an event loop, while the thread still runs.
    bool inFile = false;
    // The file is read inside the thread's own function, so a save delayed until the thread ends
    // would come too late to count. QThread::create() runs the function without starting an event
    // loop.
    std::unique_ptr<QThread> plain(QThread::create([&inFile] {
        WritePreferenceInt(1, kGallery, CAtlString(L"FromPlain"), 11, kDomain);
        inFile = fileText(userFile()).contains("FromPlain=11");
    }));
    plain->start();
    // Waiting also makes it correct to read inFile here without a lock, since the thread has
    // finished with it.
    ASSERT_TRUE(plain->wait(30000));
    EXPECT_TRUE(inFile);
}

TEST_F(PreferencesTest, WritesAndDeletesReportAStoreThatCannotBeSaved)
{
    // Folders below a regular file cannot be made, even by root.
    const QString blocker = mosaiq::test::rootDir() + QStringLiteral("/settings-blocker");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Both stores now lie below a regular file, so neither the first choice nor the fallback of
    // scope 0 can be created.
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, blocker + QStringLiteral("/xdg"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker + QStringLiteral("/config"));

    EXPECT_EQ(WritePreferenceString(1, kGallery, CAtlString(L"Text"), CAtlString(L"t"), kDomain), 2);
    EXPECT_EQ(WritePreferenceInt(1, kGallery, CAtlString(L"Number"), 1, kDomain), 2);
    // Scope 0 falls back to the user's store, which cannot be saved either.
    EXPECT_EQ(WritePreferenceInt(0, kGallery, CAtlString(L"System"), 1, kDomain), 2);
    QFile::remove(blocker);
    // Only the user's path is needed again, as the rest of the test works at scope 1; TearDown()
    // restores the other.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, mosaiq::test::configDir());

    // A settings file that can be read but not replaced: its name leaves no
    // room for the temporary file of a safe save, which stops root as well.
    const QString longName(255 - int(std::strlen(".conf")), QLatin1Char('n'));
    // 250 letters and ".conf" make 255 bytes, the usual limit for a file name on Linux. The file
    // itself just fits, while a temporary name made by adding to it does not.
    QCoreApplication::setApplicationName(longName);
    const QString folder = mosaiq::test::configDir() + QStringLiteral("/Orvan Technologies");
    const QString path = folder + QLatin1Char('/') + longName + QStringLiteral(".conf");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Written directly, since a save through the store is what cannot work here. QSettings
        // keeps keys without a path in the [General] section, so the empty key path finds One and
        // Two.
        file.write("[General]\nOne=1\nTwo=2\n");
    }
    DWORD status = 99;
    // Shows that the value is there to be deleted. Deleting something absent could succeed without
    // any save, and the failures expected below would then mean nothing.
    ASSERT_EQ(GetPreferenceInt(1, CAtlString(), CAtlString(L"One"), 0, &status, kDomain), 1);
    EXPECT_EQ(DeletePreference(1, CAtlString(), CAtlString(L"One"), kDomain), 2);
    EXPECT_EQ(RecursivePreferenceDelete(1, CAtlString(), kDomain), 2);
    // Both failed deletes must leave the old content byte for byte.
    EXPECT_EQ(fileText(path), QByteArray("[General]\nOne=1\nTwo=2\n"));
    // clearStores() only knows the fixture's application name and would leave this file behind.
    QFile::remove(path);
}

TEST_F(PreferencesTest, SystemScopeIsUsedWhenWritableAndUserReadsFallBackToIt)
{
    WritePreferenceInt(0, kGallery, CAtlString(L"BrowseChunking"), 40, kDomain);
    EXPECT_TRUE(fileText(systemFile()).contains("BrowseChunking=40"));
    // Reads at scope 1 must find the value in the system file, so it may not be in the user's file
    // too.
    EXPECT_FALSE(fileText(userFile()).contains("BrowseChunking"));

    DWORD status = 99;
    // Present means found in either store: the status does not tell the caller that the value is
    // not the user's own.
    EXPECT_EQ(GetPreferenceInt(1, kGallery, CAtlString(L"BrowseChunking"), 0, &status, kDomain), 40);
    EXPECT_EQ(status, DWORD(PREFERENCE_PRESENT));
}

TEST_F(PreferencesTest, ScopeZeroFallsBackToTheUserStoreWhenTheSystemFileCannotBeWritten)
{
    // A folder below a regular file cannot be made, even by root.
    const QString blocker = mosaiq::test::rootDir() + QStringLiteral("/not-a-folder");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Only the system path is blocked, so the user's store stays writable and can take the value.
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, blocker + QStringLiteral("/xdg"));

    // The result is 0 although the value went to the other store, so the return value alone does
    // not reveal the fallback.
    EXPECT_EQ(WritePreferenceInt(0, kGallery, CAtlString(L"EnableContentCreatorTools"), 1, kDomain), 0);
    EXPECT_TRUE(fileText(userFile()).contains("EnableContentCreatorTools=1"));

    // Reads at scope 0 still go to the system-wide store, which has nothing.
    DWORD status = 99;
    // A value that fell back is therefore not found at the scope it was written with; it takes a
    // read at scope 1.
    EXPECT_EQ(
        GetPreferenceInt(0, kGallery, CAtlString(L"EnableContentCreatorTools"), 0, &status, kDomain), 0);
    EXPECT_EQ(status, DWORD(PREFERENCE_ABSENT));
    EXPECT_EQ(
        GetPreferenceInt(1, kGallery, CAtlString(L"EnableContentCreatorTools"), 0, &status, kDomain), 1);
    EXPECT_EQ(status, DWORD(PREFERENCE_PRESENT));
    // Without a settings object the two names decide which system-wide file is asked about, here
    // one below the blocker.
    EXPECT_FALSE(CanWriteToDefaultSettingsPath(
        nullptr, QStringLiteral("Orvan Technologies"), QStringLiteral("PrefTest")));
    QFile::remove(blocker);
}

TEST_F(PreferencesTest, ScopeZeroReadsTheSystemFileThisUserCannotWrite)
{
    // The administrator's value, and a different one in the user's store.
    ASSERT_EQ(WritePreferenceInt(0, kGallery, CAtlString(L"Edition"), 5, kDomain), 0);
    // Different numbers in the two stores, so that each read shows which one answered: 5 is the
    // system's, 7 the user's.
    ASSERT_EQ(WritePreferenceInt(1, kGallery, CAtlString(L"Edition"), 7, kDomain), 0);
    ASSERT_EQ(WritePreferenceString(0, kGallery, CAtlString(L"Path"), CAtlString(L"/srv"), kDomain), 0);
    const QByteArray file = QFile::encodeName(systemFile());
    const QByteArray folder = QFile::encodeName(QFileInfo(systemFile()).path());
    // The file's mode alone would not stop a save that replaces it, because creating and renaming
    // files depends on the folder's permissions. Both modes are restored at the end, before
    // TearDown() clears the stores.
    ASSERT_EQ(::chmod(file.constData(), 0444), 0);
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);

    // 0: as expected; other values name the read that went wrong.
    const auto readsAsAdministratorWrote = [] {
        // Reports by number so that one body serves both ways of running it below, directly and as
        // another user.
        DWORD status = 99;
        if (GetPreferenceInt(0, kGallery, CAtlString(L"Edition"), 0, &status, kDomain) != 5
            || status != PREFERENCE_PRESENT)
            return 1;
        if (GetPreferenceString(0, kGallery, CAtlString(L"Path"), CAtlString(), &status, kDomain)
            != CAtlString(L"/srv"))
            return 2;
        CAtlArray<CAtlString> names;
        ListPreferences(0, kGallery, names, kDomain);
        // Edition and Path, the two values in the system store.
        if (names.GetCount() != 2)
            return 3;
        // The user's own value is still read at the user's scope.
        if (GetPreferenceInt(1, kGallery, CAtlString(L"Edition"), 0, &status, kDomain) != 7)
            return 4;
        return 0;
    };
    if (othertest::isRoot()) {
        // Root can write any file: ask as an ordinary user.
        othertest::ReachableByOthers reachable;
        EXPECT_EQ(
            othertest::runAs(othertest::kUser, othertest::kUserGroup, {}, readsAsAdministratorWrote), 0);
    } else {
        EXPECT_EQ(readsAsAdministratorWrote(), 0);
        // Writes still fall back to the user's store.
        EXPECT_EQ(WritePreferenceInt(0, kGallery, CAtlString(L"Edition"), 9, kDomain), 0);
        // The write replaces the user's own 7 with 9, while the system file keeps its 5.
        EXPECT_TRUE(fileText(userFile()).contains("Edition=9"));
        EXPECT_TRUE(fileText(systemFile()).contains("Edition=5"));
    }
    ::chmod(folder.constData(), 0755);
    ::chmod(file.constData(), 0644);
}

TEST_F(PreferencesTest, CanWriteToDefaultSettingsPathProbesTheFolder)
{
    // The file does not exist: a probe file in its folder decides, and is
    // gone afterwards.
    const QString folder = mosaiq::test::systemConfigDir() + QStringLiteral("/Probe");
    QDir().mkpath(folder);
    EXPECT_TRUE(CanWriteToDefaultSettingsPath(nullptr, QStringLiteral("Probe"), QStringLiteral("NoFileYet")));
    // Hidden files are listed too, so a probe left under a dotted name would be noticed.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/NoFileYet.conf")));

    // Given a settings object, the answer is about that object's file, and the names can be empty.
    // Its folder does not exist, so the file could not be written.
    QSettings missing(
        mosaiq::test::rootDir() + QStringLiteral("/no/such/folder/x.conf"), QSettings::NativeFormat);
    EXPECT_FALSE(CanWriteToDefaultSettingsPath(&missing, QString(), QString()));
}

TEST_F(PreferencesTest, DeletesRemoveValuesAndWholeSubKeys)
{
    const CAtlString parent(L"Software\\Orvan Technologies");
    // Gallery is now a value below the parent and at the same time a key with a value of its own,
    // Inner. Deleting the name removes both, while its neighbour Other stays.
    WritePreferenceInt(1, parent, CAtlString(L"Gallery"), 1, kDomain);
    WritePreferenceInt(1, kGallery, CAtlString(L"Inner"), 2, kDomain);
    WritePreferenceInt(1, parent, CAtlString(L"Other"), 3, kDomain);
    EXPECT_EQ(DeletePreference(1, parent, CAtlString(L"Gallery"), kDomain), 0);

    DWORD status = 99;
    GetPreferenceInt(1, parent, CAtlString(L"Gallery"), 0, &status, kDomain);
    EXPECT_EQ(status, DWORD(PREFERENCE_ABSENT));
    GetPreferenceInt(1, kGallery, CAtlString(L"Inner"), 0, &status, kDomain);
    EXPECT_EQ(status, DWORD(PREFERENCE_ABSENT));
    GetPreferenceInt(1, parent, CAtlString(L"Other"), 0, &status, kDomain);
    EXPECT_EQ(status, DWORD(PREFERENCE_PRESENT));

    // Lies outside Software, to show that the recursive delete stops at the key it was given. The
    // trailing separator in that path makes no difference.
    WritePreferenceInt(1, CAtlString(L"Elsewhere"), CAtlString(L"Value"), 4, kDomain);
    EXPECT_EQ(RecursivePreferenceDelete(1, CAtlString(L"Software\\"), kDomain), 0);
    GetPreferenceInt(1, parent, CAtlString(L"Other"), 0, &status, kDomain);
    EXPECT_EQ(status, DWORD(PREFERENCE_ABSENT));
    GetPreferenceInt(1, CAtlString(L"Elsewhere"), CAtlString(L"Value"), 0, &status, kDomain);
    EXPECT_EQ(status, DWORD(PREFERENCE_PRESENT));

    // A path made only of separators empties the store.
    EXPECT_EQ(RecursivePreferenceDelete(1, CAtlString(L"\\/"), kDomain), 0);
    GetPreferenceInt(1, CAtlString(L"Elsewhere"), CAtlString(L"Value"), 0, &status, kDomain);
    EXPECT_EQ(status, DWORD(PREFERENCE_ABSENT));
}

TEST_F(PreferencesTest, ListAppendsSubKeysThenValues)
{
    // Values and sub-keys are written in reverse order, so the sorted result cannot simply be the
    // order of writing.
    WritePreferenceInt(1, kGallery, CAtlString(L"y"), 1, kDomain);
    WritePreferenceInt(1, kGallery, CAtlString(L"x"), 1, kDomain);
    WritePreferenceInt(1, kGallery + CAtlString(L"\\B"), CAtlString(L"v"), 1, kDomain);
    WritePreferenceInt(1, kGallery + CAtlString(L"\\A"), CAtlString(L"v"), 1, kDomain);

    CAtlArray<CAtlString> names;
    names.Add(CAtlString(L"kept"));
    // Appends to the array and leaves what it held, so "kept" stays in front. Sub-keys come by
    // name only: the value v inside A and B is not listed.
    ListPreferences(1, kGallery, names, kDomain);
    QStringList listed;
    for (size_t i = 0; i < names.GetCount(); ++i)
        listed << QString(names[i]);
    EXPECT_EQ(listed, (QStringList { "kept", "A", "B", "x", "y" }));

    ListPreferences(1, CAtlString(L"Software\\Absent"), names, kDomain);
    // A key that does not exist adds nothing, and the five names from before remain.
    EXPECT_EQ(names.GetCount(), size_t(5));
}

TEST_F(PreferencesTest, OrganisationNameFallsBackOnlyForEmptyOrExactOrvanco)
{
    struct Case {
        const char* set;
        const char* used;
    };
    // The comparison is exact: "orvanco" is replaced like an empty name, but "Orvanco" with a
    // capital is used as it stands.
    const Case cases[] = {
        { "", "Orvan Technologies" },
        { "orvanco", "Orvan Technologies" },
        { "Orvanco", "Orvanco" },
        { "Somebody Else", "Somebody Else" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        QCoreApplication::setOrganizationName(QString::fromUtf8(c.set));
        // The caller owns the returned object. Argument 1 asks for the user's store, which is why
        // the expected path starts with the user's configuration folder.
        std::unique_ptr<QSettings> settings(CreateQSettingsObject(1));
        EXPECT_EQ(settings->fileName(),
            mosaiq::test::configDir() + QLatin1Char('/') + QString::fromUtf8(c.used)
                + QStringLiteral("/PrefTest.conf"));
        EXPECT_EQ(settings->format(), QSettings::NativeFormat);
    }
}

} // namespace
