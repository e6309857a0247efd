/*
 * Checks the typed preference store and the settings read through it: signal strength, channel
 * rating, log file paths and the local service address. The fixture empties the user and machine
 * stores before and after each test, so a value seen in a test was written there or is a default.
 * Tests write a value under the key that a getter reads and then call the getter. Signal strength
 * is kept after its first read, so its tests run in a fresh process, while the log path and
 * service address follow later writes.
 */
#include "Voxtal/PreferenceStore.h"

#include "Voxtal/Preferences.h"

#include "COrvanFilePath.h"
#include "FreshProcess.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <atomic>
#include <ctime>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace Preferences = Voxtal::Preferences;
using Voxtal::StringBuffer;

namespace {

// The getters look under these subkeys, so a test has to write to the same place to be noticed.
const StringBuffer kSettingsKey = StringBuffer(Preferences::Path) + StringBuffer(u"\\Settings");
const StringBuffer kInstallKey = StringBuffer(Preferences::Path) + StringBuffer(u"\\Install Information");

std::string Utf8(const icu::UnicodeString& text)
{
    std::string out;
    return text.toUTF8String(out);
}

std::string Utf8(const COrvanFilePath& path)
{
    return Utf8(StringBuffer(path.GetFilePathString()));
}

// The date is taken in UTC to match the one in the log file name. It needs ten characters and a
// terminator, which fit the buffer.
std::string TodayUtc()
{
    const std::time_t now = std::time(nullptr);
    std::tm fields {};
    gmtime_r(&now, &fields);
    char text[16] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d", &fields);
    return text;
}

// Both stores emptied around each test; they live in the test's folders.
class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Orvan Technologies"));
        QCoreApplication::setApplicationName(QStringLiteral("VoxtalPreferences"));
        Clear();
    }

    void TearDown() override
    {
        // The paths come first, because a test may have pointed the stores at an unwritable place.
        // Clearing before this would miss the real files and leave their values to the next test.
        // setPath acts on the whole process and only on QSettings objects created afterwards.
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, mosaiq::test::systemConfigDir());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, mosaiq::test::configDir());
        Clear();
    }

    static void Clear()
    {
        for (QSettings::Scope scope : { QSettings::SystemScope, QSettings::UserScope }) {
            QSettings settings(QSettings::NativeFormat, scope, QStringLiteral("Orvan Technologies"),
                QStringLiteral("VoxtalPreferences"));
            settings.clear();
            // Writes the removal to disk now, so that later readers find the store empty.
            settings.sync();
        }
    }

    // Points both stores at a folder below a regular file, which no one,
    // root included, can create.
    static void MakeStoresUnwritable()
    {
        // Opening the file for writing is enough to create it. Since it is not a folder, creating
        // "xdg" or "config" below it fails whatever the permissions are.
        const QString blocker = mosaiq::test::rootDir() + QStringLiteral("/blocker");
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, blocker + QStringLiteral("/xdg"));
        QSettings::setPath(
            QSettings::NativeFormat, QSettings::UserScope, blocker + QStringLiteral("/config"));
    }
};

// The first argument selects the user store when true and the machine store when false. The same
// key and name hold separate values in each, and a null default reads as empty text.
TEST_F(PreferenceStoreTest, TypedValuesByScopeWithDefaults)
{
    const char16_t* key = Preferences::SoftwareServicePath;
    EXPECT_EQ(Preferences::ReadStringValue(false, Preferences::File, key, u"Name", u"none"), u"none");
    EXPECT_EQ(Preferences::ReadStringValue(true, Preferences::File, key, u"Name", nullptr), u"");
    EXPECT_EQ(Preferences::ReadIntegerValue(true, Preferences::File, key, u"Count", 17), 17);

    ASSERT_TRUE(Preferences::WriteStringValue(true, Preferences::File, key, u"Name", u"user é"));
    ASSERT_TRUE(Preferences::WriteStringValue(false, Preferences::File, key, u"Name", u"machine"));
    ASSERT_TRUE(Preferences::WriteIntegerValue(true, Preferences::File, key, u"Count", -4));
    // A null store name reaches the same store as Preferences::File, and a null value is stored as
    // empty text. The read below therefore returns that empty text and not its default.
    ASSERT_TRUE(Preferences::WriteStringValue(true, nullptr, key, u"Empty", nullptr));
    EXPECT_EQ(Preferences::ReadStringValue(true, Preferences::File, key, u"Name", u""), u"user é");
    EXPECT_EQ(Preferences::ReadStringValue(false, Preferences::File, key, u"Name", u""), u"machine");
    EXPECT_EQ(Preferences::ReadIntegerValue(true, Preferences::File, key, u"Count", 0), -4);
    // Count was written for the user only, so the machine store still gives the default, 3.
    EXPECT_EQ(Preferences::ReadIntegerValue(false, Preferences::File, key, u"Count", 3), 3);
    EXPECT_EQ(Preferences::ReadStringValue(true, Preferences::File, key, u"Empty", u"x"), u"");
}

TEST_F(PreferenceStoreTest, WritesReportAStoreThatCannotBeSaved)
{
    MakeStoresUnwritable();
    for (bool userScope : { false, true }) {
        EXPECT_FALSE(
            Preferences::WriteStringValue(userScope, Preferences::File, Preferences::Path, u"A", u"1"));
        EXPECT_FALSE(
            Preferences::WriteIntegerValue(userScope, Preferences::File, Preferences::Path, u"B", 1));
    }
}

TEST_F(PreferenceStoreTest, PoorSignalStrengthIsFiveWhenAbsentAndReadOnce)
{
    // The first read fixes the value for the life of the process, and another test may already
    // have caused it here. In a new process the first call finds nothing and gives 5, and the 9
    // written afterwards is not picked up.
    MOSAIQ_EXPECT_IN_FRESH_PROCESS({
        EXPECT_EQ(Preferences::Settings::GetPoorSignalStrength(), 5);
        Preferences::WriteIntegerValue(
            false, Preferences::File, kSettingsKey, Preferences::Settings::PoorSignalStrength, 9);
        EXPECT_EQ(Preferences::Settings::GetPoorSignalStrength(), 5);
    });
}

TEST_F(PreferenceStoreTest, PoorSignalStrengthRacersShareOneRead)
{
    MOSAIQ_EXPECT_IN_FRESH_PROCESS({
        // The stored value keeps changing while eight threads ask for it:
        // more than one read would hand them different values.
        ASSERT_TRUE(Preferences::WriteIntegerValue(
            false, Preferences::File, kSettingsKey, Preferences::Settings::PoorSignalStrength, 100));
        std::atomic<bool> done { false };
        std::thread writer([&] {
            // Runs until every racer has finished, so the stored number keeps moving during all
            // their reads.
            for (int value = 101; !done; ++value)
                Preferences::WriteIntegerValue(
                    false, Preferences::File, kSettingsKey, Preferences::Settings::PoorSignalStrength, value);
        });
        std::atomic<int> waiting { 8 };
        std::vector<int> seen(8, -1);
        std::vector<std::thread> racers;
        for (int i = 0; i < 8; ++i) {
            // The index is captured by value because the loop goes on changing i. Everything else
            // is captured by reference and outlives the threads, which are joined below.
            racers.emplace_back([&, i] {
                // Acts as a starting gate: each thread counts itself in and waits for zero, so all
                // eight ask for the value at nearly the same moment.
                --waiting;
                while (waiting > 0)
                    std::this_thread::yield();
                // Each thread writes its own element of a vector that no longer grows, so no lock
                // is needed. The check for at least 100 later shows that a stored value was read
                // and not the default 5.
                seen[static_cast<size_t>(i)] = Preferences::Settings::GetPoorSignalStrength();
            });
        }
        for (std::thread& racer : racers)
            racer.join();
        done = true;
        writer.join();
        EXPECT_GE(seen[0], 100);
        for (int value : seen)
            EXPECT_EQ(value, seen[0]);
        EXPECT_EQ(Preferences::Settings::GetPoorSignalStrength(), seen[0]);
    });
}

// The two thresholds split the range. Below the first the rating is 2, from the first up to but
// not including the second it is 1, and from the second on it is 0. With "5 10", 3 gives 2, 5
// gives 1 and 10 gives 0.
TEST_F(PreferenceStoreTest, RfChannelRating)
{
    struct Case {
        const char16_t* value;
        const char16_t* thresholds;
        int rating;
    };
    // A rating of -1 means the input was rejected: an empty or null value, or thresholds that are
    // not exactly two numbers with a single space between them.
    const Case cases[] = {
        { u"7", u"5 10", 1 },
        { u"3", u"5 10", 2 },
        { u"5", u"5 10", 1 },
        { u"10", u"5 10", 0 },
        { u"-20", u"-10 0", 2 },
        { u"x", u"5 10", 2 }, // unreadable text counts as 0
        { u"7", u"5  10", -1 },
        { u"7", u"5", -1 },
        { u"7", u"5 10 15", -1 },
        { u"7", u"", -1 },
        { u"7", nullptr, -1 },
        { u"", u"5 10", -1 },
        { nullptr, u"5 10", -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(StringBuffer(c.value)) + " / " + Utf8(StringBuffer(c.thresholds)));
        EXPECT_EQ(Preferences::HardwareService::GetRfChEdRating(c.value, c.thresholds), c.rating);
    }
}

TEST_F(PreferenceStoreTest, HistoryFileDefaultsBesideTheResponseFolder)
{
    namespace Service = Preferences::SoftwareService;
    // The default is a fixed file name inside the installation folder stored for the machine. The
    // accented letter shows that the path survives the conversions between encodings.
    ASSERT_TRUE(Preferences::WriteStringValue(
        false, Preferences::File, kInstallKey, Preferences::Install::VoxtalPath, u"/srv/Response é"));
    EXPECT_EQ(Utf8(Service::GetLogFilePath()), "/srv/Response é/ResponseSoftwareService.history.xml");

    // A stored history file replaces the default location entirely.
    ASSERT_TRUE(Preferences::WriteStringValue(
        false, Preferences::File, Preferences::Path, Service::HistoryFile, u"/var/log/h.xml"));
    EXPECT_EQ(Utf8(Service::GetLogFilePath()), "/var/log/h.xml");
}

TEST_F(PreferenceStoreTest, DatedLogFileNameBesideThePath)
{
    namespace Service = Preferences::SoftwareService;
    const std::string today = TodayUtc();
    // The date goes in front of the last extension only, so ".history" stays to its left. A name
    // without an extension gets the date at its end.
    EXPECT_EQ(Utf8(Service::GetNewLogFilePath(COrvanFilePath(L"/srv/r/ResponseSoftwareService.history.xml"))),
        "/srv/r/ResponseSoftwareService.history(" + today + ").xml");
    EXPECT_EQ(Utf8(Service::GetNewLogFilePath(COrvanFilePath(L"/srv/r/log"))), "/srv/r/log(" + today + ")");
}

TEST_F(PreferenceStoreTest, LocalServiceAddressFollowsTheUsersBasePort)
{
    namespace Service = Preferences::SoftwareService;
    // Comparing with the constant and with its literal text also pins the default port, 23456.
    EXPECT_EQ(Service::GetUri(), Service::DefaultUri);
    EXPECT_EQ(Service::GetUri(), u"http://localhost:23456");
    ASSERT_TRUE(Preferences::WriteIntegerValue(
        true, Preferences::File, Preferences::SoftwareServicePath, Service::CurrentBasePort, 24000));
    // The port is read again on each call, so the user's 24000 takes effect at once and no fresh
    // process is needed.
    EXPECT_EQ(Service::GetUri(), u"http://localhost:24000");
}

} // namespace
