/*
 * Checks the program-wide OVAppInfo object against real files, child processes, environment
 * variables and settings. applicationInfo() hands out one shared object, so what a test changes in
 * it or through OVAppInfoTestHooks can reach the next test. AppFolder and Browser therefore point
 * the hooks at private temporary folders in SetUp and hand them back in TearDown. Small shell
 * scripts play the converters and browsers, so exit codes, signals and execute bits are real ones.
 * Some answers are remembered for the life of the process, which makes a few tests depend on being
 * the first to ask.
 */
#include "OVAppInfo.h"
#include "BuildInfo.h"
#include "OVAppInfoTestHooks.h"
#include "SavedEnvironmentVariable.h"
#include "ScrivletSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using SavedVariable = mosaiq::test::SavedEnvironmentVariable;

// Creates missing parent folders first. The ASSERT returns from this helper only: a failed open
// marks the test as failed, but the test's body runs on.
void writeFile(const QString& path, const QByteArray& content, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
    file.close();
    // Adds the owner's execute bit to the permissions the file already has; without it the file
    // cannot be started as a program.
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// The script's exit code is that of its last command, so a body such as "exit 1" decides what the
// caller of the program sees.
void writeScript(const QString& path, const QString& body)
{
    writeFile(path, ("#!/bin/sh\n" + body + "\n").toUtf8(), true);
}

// True once the process has ended (gone, or a zombie nobody reaps yet).
bool processEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The program's name stands in parentheses and may itself hold blanks or a ")", so the state
    // letter is looked for behind the last one. In "12 (sh) Z 1" that is index 6, and index 8
    // holds the Z.
    const int end = line.lastIndexOf(')');
    // Without a ")" nothing useful was read, as when the process goes away between open and read;
    // that counts as ended.
    return end < 0 || line.mid(end + 2, 1) == "Z";
}

// A killed process does not vanish at once, so its state is polled every 10 ms; false means it was
// still running after 10 seconds.
bool processEndsSoon(qint64 pid)
{
    QElapsedTimer timer;
    timer.start();
    while (!processEnded(pid)) {
        if (timer.elapsed() > 10000)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// The program's folder replaced by a private one.
class AppFolder : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        info = OVAppInfo::applicationInfo();
        OVAppInfoTestHooks::setApplicationPath(m_root.path());
    }
    // Runs before m_root is destroyed and also after an ASSERT has left the test early, so no test
    // has to reset the folder or the converter wait itself.
    void TearDown() override
    {
        OVAppInfoTestHooks::setApplicationPath(QString());
        OVAppInfoTestHooks::setConverterWait(0);
    }

    QString path(const QString& relative) const { return m_root.path() + "/" + relative; }

    OVAppInfo* info = nullptr;

private:
    // googletest builds a new fixture for each test, so every test starts with an empty folder,
    // which is deleted with its contents afterwards.
    QTemporaryDir m_root;
};

TEST(OVAppInfo, NamesTheApplicationToQt)
{
    OVAppInfo* info = OVAppInfo::applicationInfo();
    EXPECT_EQ(info, OVAppInfo::applicationInfo());
    EXPECT_EQ(QCoreApplication::organizationName(), "Orvan Technologies");
    EXPECT_EQ(QCoreApplication::organizationDomain(), "orvan.example");
    EXPECT_EQ(QCoreApplication::applicationName(), "Orvan Scrivlet");
    EXPECT_EQ(info->applicationName(), "Orvan Scrivlet");
    // A QSettings without arguments derives its file from the organization and application names
    // held by Qt, so this shows that the names are in force there too.
    EXPECT_TRUE(QSettings().fileName().endsWith("/Orvan Technologies/Orvan Scrivlet.conf"));
}

// The free functions keep the "[:" and ":]" markers around their text, while the methods of the
// object return it without them.
TEST(OVAppInfo, BuildStrings)
{
    OVAppInfo* info = OVAppInfo::applicationInfo();
    EXPECT_STREQ(buildVersion(), "[:Orvan Technologies 1.4.25.0:]");
    EXPECT_STREQ(buildVersionNumber(), "1.4.25.0");
    EXPECT_STREQ(applicationVersion(), "1.4");
    EXPECT_EQ(info->buildVersion(), "Orvan Technologies 1.4.25.0");
    EXPECT_EQ(info->applicationVersion(), "1.4");
    EXPECT_EQ(OVAppInfo::removeBuildMarkers("Orvan 1.4"), "Orvan 1.4");
    // Markers are taken out one by one, not as pairs: the opening one before "c" goes although it
    // is never closed.
    EXPECT_EQ(OVAppInfo::removeBuildMarkers("[:a:] [:b:] [:c"), "a b c");
    EXPECT_EQ(std::string(buildString()), std::string("[:built ") + buildDate() + ":]");
    // The day may be padded with a blank, so "[ \d]\d" accepts " 7" as well as "17".
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d [A-Z][a-z][a-z] [ \\d]\\d \\d{4}$")
                    .match(info->buildDate())
                    .hasMatch())
        << info->buildDate().toStdString();
}

// Needs a process in which no home folder has been found yet. An empty answer is not remembered
// but a found one is, so after an earlier hit the first two checks would fail.
TEST(OVAppInfo, HomeIsAskedAgainWhileUnset)
{
    SavedVariable home("HOME");
    OVAppInfo* info = OVAppInfo::applicationInfo();
    qunsetenv("HOME");
    EXPECT_TRUE(info->homePath().isEmpty());
    EXPECT_TRUE(info->desktopPath().isEmpty());
    // The two escaped bytes form one UTF-8 character; a path decoded byte by byte would not equal
    // the expected string.
    qputenv("HOME", "/home/r\xc3\xa9mi");
    EXPECT_EQ(info->homePath(), QString::fromUtf8("/home/r\xc3\xa9mi"));
    EXPECT_EQ(info->desktopPath(), QString::fromUtf8("/home/r\xc3\xa9mi/Desktop"));
    // A later change of HOME no longer matters: the first folder found stays the answer.
    qputenv("HOME", "/elsewhere");
    EXPECT_EQ(info->homePath(), QString::fromUtf8("/home/r\xc3\xa9mi"));
}

TEST(OVAppInfo, PathsFollowTheExecutable)
{
    OVAppInfo* info = OVAppInfo::applicationInfo();
    // canonicalPath() resolves symbolic links, so the comparison also holds when the test program
    // is reached through a link.
    const QString folder = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    EXPECT_EQ(info->applicationPath(), folder);
    EXPECT_EQ(info->applicationToolsPath(), folder + "/tools");
    EXPECT_EQ(info->applicationResourcesPath(), folder + "/resources");
    EXPECT_EQ(info->applicationDocumentationPath(), folder + "/documentation");
    EXPECT_EQ(info->applicationPluginsPath(), folder + "/plugins");
    EXPECT_EQ(info->applicationLibraryPath(), folder + "/supportlibs");
    EXPECT_TRUE(info->libraryPath().isNull());
    // No converter beside the test program: nothing was probed.
    EXPECT_EQ(info->GetVideoCapabilities(), 0u);
    EXPECT_EQ(info->GetSoundCapabilities(), 0u);
}

struct ResourceCase {
    const char* name;
    const char* folder;
    const char* expected; // null: no resource
};

class Resources : public testing::TestWithParam<ResourceCase> { };

TEST_P(Resources, AreFoundByKindAndFolder)
{
    const ResourceCase& c = GetParam();
    const QString found = OVAppInfo::applicationInfo()->pathForResource(c.name, c.folder);
    // A miss has to be a null string; comparing the text alone would let an empty string pass as
    // well.
    if (c.expected)
        EXPECT_EQ(found, c.expected);
    else
        EXPECT_TRUE(found.isNull()) << found.toStdString();
}

// The hits show two roots: sounds and images lie below :/resources, help below :/documentation.
// Among the misses, "ding.WAV" shows that upper and lower case differ, and "ding.wav" in images
// that a file of another folder is not offered instead.
INSTANTIATE_TEST_SUITE_P(OVAppInfo, Resources,
    testing::Values(ResourceCase { "ding.wav", "sounds", ":/resources/sounds/ding.wav" },
        ResourceCase { "dot.png", "images", ":/resources/images/dot.png" },
        ResourceCase { "index.html", "help", ":/documentation/help/index.html" },
        ResourceCase { "missing.wav", "sounds", nullptr }, ResourceCase { "ding.WAV", "sounds", nullptr },
        ResourceCase { "ding.wav", "images", nullptr }, ResourceCase { "data.xyz", "sounds", nullptr },
        ResourceCase { "", "", nullptr }));

TEST_F(AppFolder, ConverterProbeSetsTheCapabilityMasks)
{
    // The script writes its arguments one per line and starts the file afresh on each run, so
    // "args" shows what the last probe passed.
    writeScript(path("tools/videofileconverter"), "printf '%s\\n' \"$@\" > '" + path("args") + "'\nexit 0");
    writeScript(path("tools/soundfileconverter"), "exit 1");
    info->UpdateVideoCapabilities();
    info->UpdateSoundCapabilities();
    // The whole mask, bits 22 to 27, is set when the converter exits with 0; the sound converter's
    // exit code 1 leaves its mask at 0.
    EXPECT_EQ(info->GetVideoCapabilities(), 0xFC00000u);
    EXPECT_EQ(info->GetSoundCapabilities(), 0u);
    QFile args(path("args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), "-c\n0\n");

    // Now the roles are swapped. An update replaces the old mask instead of adding to it: the
    // video mask falls from 0xFC00000 back to 0 once its converter is gone.
    QFile::remove(path("tools/videofileconverter"));
    writeScript(path("tools/soundfileconverter"), "exit 0");
    info->UpdateVideoCapabilities();
    info->UpdateSoundCapabilities();
    EXPECT_EQ(info->GetVideoCapabilities(), 0u);
    EXPECT_EQ(info->GetSoundCapabilities(), 0x70000u);
}

TEST_F(AppFolder, ConverterProbeNeedsANormalExitWithCodeZero)
{
    OVAppInfoTestHooks::setConverterWait(5000);
    // The second script succeeds only when it is called with "-c" and "42", so it also checks how
    // the codec number is passed. "kill -9 $$" makes the script end by a signal, which is no
    // normal exit.
    struct {
        const char* body;
        bool executable;
        bool supported;
    } const cases[] = {
        { "exit 0", true, true }, { "[ \"$1\" = -c ] && [ \"$2\" = 42 ]", true, true },
        { "exit 1", true, false }, { "kill -9 $$", true, false }, { "exit 0", false, false }, // never starts
    };
    for (const auto& c : cases) {
        const QString program = path("converter");
        // Opening an existing file for writing keeps its permissions. Without the removal the last
        // row would inherit the execute bit of the row before and start after all.
        QFile::remove(program);
        writeFile(program, QByteArray("#!/bin/sh\n") + c.body + "\n", c.executable);
        EXPECT_EQ(info->DoesConverterSupportCodec(program, 42), c.supported) << c.body;
    }
    EXPECT_FALSE(info->DoesConverterSupportCodec(path("missing"), 0));
}

TEST_F(AppFolder, AHungConverterIsKilledWithWhatItStarted)
{
    OVAppInfoTestHooks::setConverterWait(1500);
    const QString pids = path("pids");
    // The script notes its own process number and that of the sleep it started, then waits for it.
    // The sleep lasts far longer than the 10 seconds of processEndsSoon, so a survivor cannot pass
    // by ending on its own.
    writeScript(path("converter"), "echo $$ > '" + pids + "'\nsleep 600 &\necho $! >> '" + pids + "'\nwait");
    EXPECT_FALSE(info->DoesConverterSupportCodec(path("converter"), 0));

    QFile file(pids);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    // Both numbers must have been written before the kill; with one missing, the loop would check
    // less than it claims.
    ASSERT_EQ(lines.size(), 2);
    for (const QByteArray& pid : lines)
        EXPECT_TRUE(processEndsSoon(pid.toLongLong())) << "left running: " << pid.constData();
}

// The second true comes from memory, as the folder has been removed by then. The memory belongs to
// the shared object and so outlasts this test.
TEST_F(AppFolder, ScreenCaptureIsLookedForOnce)
{
    QDir().mkpath(path("tools/Screen Capture"));
    EXPECT_TRUE(info->canLaunchScreenCapture());
    EXPECT_EQ(info->getScreenCapturePath(), path("tools/Screen Capture"));
    QDir(path("tools/Screen Capture")).removeRecursively();
    EXPECT_TRUE(info->canLaunchScreenCapture());
}

TEST_F(AppFolder, LocalizationsAreSortedAndNamedOnce)
{
    // "en" is in both trees but may be named only once. The hidden folder, the one without the
    // suffix and the one nested inside es.lproj must not show up.
    for (const char* folder : { "documentation/en.lproj", "documentation/de.lproj",
             "documentation/.old.lproj", "documentation/notes", "resources/en.lproj", "resources/ja.lproj",
             "resources/EN.LPROJ", "resources/es.lproj/nested.lproj" })
        QDir().mkpath(path(folder));
    // The suffix alone is not enough: a plain file with a matching name is no localization.
    writeFile(path("documentation/fr.lproj"), "not a folder");
    EXPECT_EQ(info->localizations(), QStringList({ "de", "en", "es", "ja" }));

    OVAppInfoTestHooks::setApplicationPath(path("nothing-here"));
    EXPECT_TRUE(info->localizations().isEmpty());
}

// With the last argument true, the folder's own subfolders and links to folders are listed too,
// here "b" and "y", but not the deeper "b/e". The middle argument then chooses between full paths
// and bare names for that top level; deeper files have full paths either way.
TEST_F(AppFolder, FilesBelowAFolderSkipHiddenNamesAndLinkLoops)
{
    const QString root = path("tree");
    writeFile(root + "/a.txt", "");
    writeFile(root + "/.hidden.txt", "");
    writeFile(root + "/b/c.txt", "");
    writeFile(root + "/b/.h/d.txt", "");
    writeFile(root + "/b/e/f.txt", "");
    writeFile(root + "/b/e/.g.txt", "");
    writeFile(root + "/z.txt", "");
    // A name that is not UTF-8 cannot be held in a QString: left out, not listed wrongly.
    const int fd = ::open((QFile::encodeName(root) + "/b/caf\xe9.txt").constData(), O_CREAT | O_WRONLY, 0600);
    // The file has to exist, or its absence from the lists below would prove nothing.
    ASSERT_GE(fd, 0);
    ::close(fd);
    // "loop" leads back to the root, so following it would not come to an end; following "y" would
    // list f.txt a second time.
    ASSERT_TRUE(QFile::link(root, root + "/b/loop"));
    ASSERT_TRUE(QFile::link(root + "/b/e", root + "/y"));

    QDir dir(root);
    // The filter asks for hidden and system entries, so leaving the hidden names out is the
    // function's own doing.
    dir.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System);
    EXPECT_EQ(findFilesInSubDirectories(dir, false, false),
        QStringList({ root + "/a.txt", root + "/b/c.txt", root + "/b/e/f.txt", root + "/z.txt" }));
    EXPECT_EQ(findFilesInSubDirectories(dir, true, true),
        QStringList({ root + "/a.txt", root + "/b", root + "/b/c.txt", root + "/b/e/f.txt", root + "/y",
            root + "/z.txt" }));
    EXPECT_EQ(findFilesInSubDirectories(dir, false, true),
        QStringList({ "a.txt", "b", root + "/b/c.txt", root + "/b/e/f.txt", "y", "z.txt" }));
    EXPECT_TRUE(findFilesInSubDirectories(QDir(path("missing")), false, false).isEmpty());
}

// The browser search with its places replaced: no sensible-browser, no KDE,
// and a PATH of private folders.
class Browser : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        info = OVAppInfo::applicationInfo();
        // A stored browser is answered before the environment or any search, so a value left by an
        // earlier test would hide what these tests look at.
        QSettings().remove(ScrivletSettings::BrowserPathKey);
        qunsetenv("BROWSER");
        qunsetenv("KDE_FULL_SESSION");
        OVAppInfoTestHooks::setSensibleBrowserPath(path("sensible-browser"));
        // The leading colon and the double one make empty PATH entries, which the search has to
        // get past to reach the later folders.
        qputenv("PATH", QFile::encodeName(":" + path("first") + "::" + path("second") + ":" + path("third")));
        // Not programs: a plain file, and a folder of that name.
        writeFile(path("first/firefox"), "");
        // Folders usually carry execute bits too, so a check of the permissions alone would take
        // this one for a program.
        QDir().mkpath(path("second/firefox"));
    }
    void TearDown() override { OVAppInfoTestHooks::setSensibleBrowserPath(QString()); }

    QString path(const QString& relative) const { return m_root.path() + "/" + relative; }
    // An invalid QVariant means that nothing was stored, which differs from a stored empty text;
    // the tests rely on the difference.
    static QVariant stored() { return QSettings().value(ScrivletSettings::BrowserPathKey); }

    OVAppInfo* info = nullptr;

private:
    // Members are constructed before SetUp and destroyed after TearDown, so these three enclose
    // every change the fixture and its tests make to the variables.
    SavedVariable m_browser { "BROWSER" };
    SavedVariable m_path { "PATH" };
    SavedVariable m_kde { "KDE_FULL_SESSION" };
    QTemporaryDir m_root;
};

TEST_F(Browser, EnvironmentVariableLeavesTheSettingUntouched)
{
    qputenv("BROWSER", "/opt/browser");
    EXPECT_EQ(info->browserPath(), "/opt/browser");
    EXPECT_FALSE(stored().isValid());

    // BROWSER is still set at this point: a stored path wins over the variable.
    info->setBrowserPath("/usr/local/bin/stored");
    EXPECT_EQ(info->browserPath(), "/usr/local/bin/stored");
}

TEST_F(Browser, SearchFindsFirefoxOnPathAndStoresIt)
{
    writeScript(path("third/firefox"), "exit 0");
    EXPECT_EQ(info->browserPath(), path("third/firefox"));
    EXPECT_EQ(stored().toString(), path("third/firefox"));
}

TEST_F(Browser, SearchOrderAndAnEmptyResult)
{
    EXPECT_EQ(info->browserPath(), "");
    // A search without a result stores its empty answer as well.
    EXPECT_TRUE(stored().isValid());

    // The empty answer stored above does not stop a new search, and a KDE session comes before the
    // firefox on PATH.
    writeScript(path("third/firefox"), "exit 0");
    qputenv("KDE_FULL_SESSION", "true");
    EXPECT_EQ(info->browserPath(), "kfmclient exec");

    writeScript(path("sensible-browser"), "exit 0");
    // A browser already stored would be answered without a search, so the setting must go before
    // sensible-browser can show its precedence over KDE.
    QSettings().remove(ScrivletSettings::BrowserPathKey);
    EXPECT_EQ(info->browserPath(), path("sensible-browser"));
    EXPECT_EQ(stored().toString(), path("sensible-browser"));
}

class Preferences : public testing::Test {
protected:
    void SetUp() override
    {
        info = OVAppInfo::applicationInfo();
        QSettings().remove("MainWindow");
        // Given only an organization, QSettings opens the file shared by its applications, not
        // this program's own; the board preferences are read from there.
        QSettings("Orvan Technologies").remove("Software");
    }

    OVAppInfo* info = nullptr;
};

TEST_F(Preferences, RecentFoldersKeepTheFiveNewestOnce)
{
    // The home folder only fills in for an empty history. It is not an entry of its own and is
    // gone from the list after the first update.
    EXPECT_EQ(info->getLastBrowsedDirectory(), QDir::homePath());
    EXPECT_EQ(info->getRecentDirectoryList(), QStringList { QDir::homePath() });

    // A folder used again moves to the front instead of appearing twice: /a, then /b /a, then /a
    // /b.
    for (const char* dir : { "/a", "/b", "/a" })
        info->updateLastBrowsedDirectory(dir);
    EXPECT_EQ(info->getRecentDirectoryList(), QStringList({ "/a", "/b" }));

    // Four more would make six entries, /f /e /d /c /a /b, so the oldest, /b, drops out.
    for (const char* dir : { "/c", "/d", "/e", "/f" })
        info->updateLastBrowsedDirectory(dir);
    EXPECT_EQ(info->getLastBrowsedDirectory(), "/f");
    EXPECT_EQ(info->getRecentDirectoryList(), QStringList({ "/f", "/e", "/d", "/c", "/a" }));

    // A list grown elsewhere is cut back too.
    QSettings().setValue(
        ScrivletSettings::RecentDirectoryListKey, QStringList({ "1", "2", "3", "4", "5", "6", "7" }));
    info->updateLastBrowsedDirectory("/g");
    EXPECT_EQ(info->getRecentDirectoryList(), QStringList({ "/g", "1", "2", "3", "4" }));
}

// The user's settings on a full disc (a file-size limit, SIGXFSZ ignored):
// a save that cannot be made whole keeps the old file and says so.
TEST_F(Preferences, AFailedSaveKeepsTheOldFileAndIsReported)
{
    QSettings seed;
    // Twenty values of 40 characters make the file well over 200 bytes, so half of its size is a
    // limit that cuts a save off in the middle.
    for (int i = 0; i < 20; ++i)
        seed.setValue(QStringLiteral("Kept/value%1").arg(i), QString(40, QLatin1Char('k')));
    seed.sync();
    const QString file = seed.fileName();
    // Reads the file itself, as a QSettings object could answer from memory and hide a damaged
    // file.
    const auto bytes = [&file] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    };

    struct Row {
        const char* name;
        std::function<bool()> save;
    };
    // 605 characters, more than the 100 bytes of room the widest limit leaves beyond the old
    // content.
    const QString longPath = QStringLiteral("/srv/") + QString(600, QLatin1Char('b'));
    const Row rows[] = {
        { "setBrowserPath", [&] { return info->setBrowserPath(longPath); } },
        { "updateLastBrowsedDirectory", [&] { return info->updateLastBrowsedDirectory(longPath); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray baseline = bytes();
        ASSERT_GT(baseline.size(), 200);
        // The limits stop the save almost at once, halfway through, and after the old content but
        // before the long value fits.
        for (const rlim_t limit : { rlim_t(3), rlim_t(baseline.size() / 2), rlim_t(baseline.size() + 100) }) {
            SCOPED_TRACE(limit);
            // The limit holds for a whole process, so it is set in a child; the test program
            // itself can go on writing files of any size.
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending
            // the child. _exit skips destructors and exit handlers, so nothing inherited from the
            // parent is run twice. Code 2 means the save reported its failure, 0 that it claimed
            // success.
            if (child == 0) {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit size { limit, RLIM_INFINITY };
                ::setrlimit(RLIMIT_FSIZE, &size);
                ::_exit(row.save() ? 0 : 2);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 2);
            EXPECT_TRUE(bytes() == baseline);
        }
        // With room the value is saved, and nothing else is lost.
        EXPECT_TRUE(row.save());
        EXPECT_EQ(
            QSettings().value(QStringLiteral("Kept/value19")).toString(), QString(40, QLatin1Char('k')));
        // Otherwise the long path saved by this row would be part of the next row's baseline.
        QSettings().remove(QStringLiteral("BrowserPath"));
        QSettings().remove(QStringLiteral("MainWindow"));
    }
    QSettings().remove(QStringLiteral("Kept"));
}

TEST_F(Preferences, BoardPreferences)
{
    // Without a setting the answer is to launch; only the stored 0 below turns it off.
    EXPECT_TRUE(info->shouldLaunchStarthub());
    EXPECT_TRUE(info->orvanboardInstallLocation().isEmpty());
    // The backslashed path has separators at both ends and stands for the settings key
    // Software/Nothing/Value, which is written below. Until then the given default, 7, comes back.
    EXPECT_EQ(info->getBoardPreference("\\Software\\Nothing\\", "Value", 7).toInt(), 7);

    // QSettings objects on the same file within one process see each other's changes at once, so
    // no sync is needed before the checks.
    QSettings board("Orvan Technologies");
    board.setValue("Software/Orvan Technologies/Scrivlet Software/StartStarthubOnStart", 0);
    board.setValue(
        "Software/Orvan Technologies/Orvan Board Drivers/Install Information/Drivers Directory", "/d");
    board.setValue("Software/Nothing/Value", "x");
    EXPECT_FALSE(info->shouldLaunchStarthub());
    EXPECT_EQ(info->orvanboardInstallLocation(), "/d");
    EXPECT_EQ(info->getBoardPreference("\\Software\\Nothing\\", "Value", 7).toString(), "x");
}

TEST(OVAppInfo, LanguageFolderFromTheLanguageSetup)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString present = root.path() + "/present";
    const QString present2 = root.path() + "/present2";
    const QString missing = root.path() + "/missing";
    QDir().mkpath(present);
    QDir().mkpath(present2);

    QSettings setup(QSettings::SystemScope, "Orvan Technologies", "Language Setup");
    setup.setValue("First/LanguagesFolder", present);
    setup.setValue("First/LanguagesFolder1", present2);
    setup.setValue("Second/LanguagesFolder", missing);
    setup.setValue("Second/LanguagesFolder1", missing);
    setup.setValue("Second/LanguagesFolder2", present2);
    setup.setValue("Third/LanguagesFolder1", missing);
    setup.sync();

    // The first listed folder that exists wins: "First" stops at its first entry, "Second" passes
    // two missing ones and takes LanguagesFolder2. "Third" has no existing folder, yet its
    // configured path is returned rather than nothing; "Fourth" has no entry and gives an empty
    // string.
    EXPECT_EQ(OVAppInfo::applicationLanguagePath("First"), present);
    EXPECT_EQ(OVAppInfo::applicationLanguagePath("Second"), present2);
    EXPECT_EQ(OVAppInfo::applicationLanguagePath("Third"), missing);
    EXPECT_EQ(OVAppInfo::applicationLanguagePath("Fourth"), "");

    // A found folder is kept; an empty answer is looked up again.
    setup.setValue("First/LanguagesFolder", present2);
    setup.setValue("Fourth/LanguagesFolder2", present);
    setup.sync();
    // The setting now names present2, so the old answer can only come from memory.
    EXPECT_EQ(OVAppInfo::applicationLanguagePath("First"), present);
    EXPECT_EQ(OVAppInfo::applicationLanguagePath("Fourth"), present);
}

} // namespace
