/*
 * Checks the paths CGallery answers with, the identifiers it makes, its question whether a file
 * can be written, and the box shown by GalleryErrorMessage. Many of the answers depend on
 * process-wide state: environment variables, stored preferences, CGalleryHooks, SafeMode and
 * DisplayResources. A test sets that state, asks CGallery and compares the answer as wide text or
 * raw bytes, and the fixtures and ScopedEnv put the state back for the next test. The write tests
 * work on real files and, when run as root, put some questions from a forked child that has an
 * ordinary user's rights.
 */
#include "AfxMessageBox.h"
#include "CGallery.h"
#include "CGalleryHooks.h"
#include "COrvanFilePath.h"
#include "GalleryErrorMessage.h"
#include "GalleryStandIns.h"
#include "Preferences.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <boost/make_shared.hpp>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Copies the characters into a std::wstring, so that comparisons go by content and a failed check
// prints the text.
std::wstring text(const CAtlString& s)
{
    return std::wstring(s.GetString());
}

std::wstring homeText()
{
    return mosaiq::test::homeDir().toStdWString();
}

// Upper-case hexadecimal only, in groups of 8-4-4-4-12; a lower-case GUID fails the match.
const std::wregex kGuid(L"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");

// Sets an environment variable for one test.
class ScopedEnv {
public:
    // A null value removes the variable. Only the pointer to the name is kept, so the name must
    // outlive the object; the tests pass string literals.
    ScopedEnv(const char* name, const char* value)
        : m_name(name)
    {
        // The old value is copied before the change, because setenv may invalidate the pointer
        // that getenv returned. m_had tells a variable that was empty from one that was not set at
        // all.
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // Nested objects for the same name unwind in reverse order: the inner one gives back the value
    // set by the outer one, and the outer one gives back the original.
    ~ScopedEnv() { m_had ? ::setenv(m_name, m_old.c_str(), 1) : ::unsetenv(m_name); }

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

// Preferences, hooks and SafeMode outlive a single test. The preferences are cleared on both
// sides, so values left by an aborted run do not reach the first test and none stay behind after
// the last.
class GalleryLocations : public testing::Test {
protected:
    void SetUp() override { clearPreferences(); }
    void TearDown() override
    {
        clearPreferences();
        CGalleryHooks::Clear();
        CGallery::SafeMode = false;
    }

    static void clearPreferences()
    {
        // The tests write the user's value in scope 1 and the machine's value in scope 0. Only
        // these two names are cleared, so a test that writes another preference must add its name
        // here.
        for (int scope : { 0, 1 })
            for (const wchar_t* name : { L"DefaultManifest", L"GalleryTasterManifest" })
                DeletePreference(
                    scope, CGallery::PreferencesPath, CAtlString(name), CGallery::PreferenceFile);
    }
    // A failed ASSERT in this helper marks the test as failed but returns only from the helper, so
    // the calling test runs on.
    static void setPreference(int scope, const wchar_t* name, const std::wstring& value)
    {
        ASSERT_EQ(WritePreferenceString(scope, CGallery::PreferencesPath, CAtlString(name),
                      CAtlString(value.c_str()), CGallery::PreferenceFile),
            0);
    }
};

TEST_F(GalleryLocations, CacheFolderAndDefaultMyContentLieUnderHomeAndAreNotCreated)
{
    const std::wstring folder = homeText() + L"/.Orvan Technologies Inc/Orvan Board Software/Gallery";
    EXPECT_EQ(text(CGallery::GetCacheFolderPath().GetDirectoryPathString()), folder);
    EXPECT_EQ(text(CGallery::GetDefaultMyContentManifestXmlPath().GetFilePathString()),
        folder + L"/My Content/imsmanifest.xml");
    // Asking for the paths must not make the folder. This holds only while nothing else has
    // created it under this home.
    EXPECT_FALSE(CGallery::GetCacheFolderPath().DirectoryExists());
}

TEST_F(GalleryLocations, AHomeWhoseNameIsNotUtf8IsKeptByteForByte)
{
    // The bytes FF and FE occur in no valid UTF-8 text, so any conversion that replaces bad bytes
    // would change the name.
    const QByteArray home = QFile::encodeName(mosaiq::test::rootDir()) + "/h\xff\xfe";
    ScopedEnv env("HOME", home.constData());
    // The comparison is made on narrow bytes, because that is where a lost or replaced byte would
    // show.
    EXPECT_EQ(std::string(CGallery::GetCacheFolderPath().GetDirectoryPathStringA_UTF8().GetString()),
        home.toStdString() + "/.Orvan Technologies Inc/Orvan Board Software/Gallery");
    // With the root folder as home the result must begin with one slash, not two. This object
    // saved the value set by env above and gives it back first.
    ScopedEnv root("HOME", "/");
    EXPECT_EQ(text(CGallery::GetCacheFolderPath().GetDirectoryPathString()),
        L"/.Orvan Technologies Inc/Orvan Board Software/Gallery");
}

TEST_F(GalleryLocations, CacheNamesFollowTheWholePathInLowerCase)
{
    // Each name asked for here is also checked to lie directly in the cache folder; the tests
    // below then compare the bare file name.
    const auto cacheName = [](const wchar_t* manifest) {
        const COrvanFilePath cache = CGallery::GetCachePath(COrvanFilePath(CAtlString(manifest)));
        EXPECT_TRUE(cache.GetDirectoryPath().IsEqualPath(CGallery::GetCacheFolderPath()));
        return text(cache.GetFileName());
    };
    // Stored caches are found again by this name: 128 bits of the SHA-256
    // of the path's bytes.
    EXPECT_EQ(cacheName(L"/home/u/Gallery/Animals/imsmanifest.xml"),
        L"animals_0353815c091a9a03c15360c2ccba18ae.cache");
    // Backslashes count as slashes before the path is hashed, so both spellings lead to the same
    // stored cache.
    EXPECT_EQ(cacheName(L"\\home\\u\\Gallery\\Animals\\imsmanifest.xml"),
        L"animals_0353815c091a9a03c15360c2ccba18ae.cache");

    // The readable part comes from the last folder alone and is "shared" for both paths; only the
    // digest, taken over the whole path, keeps the two caches apart.
    const std::wstring first = cacheName(L"/a/Shared/imsmanifest.xml");
    const std::wstring second = cacheName(L"/b/Shared/imsmanifest.xml");
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::regex_match(first, std::wregex(L"shared_[0-9a-f]{32}\\.cache")));
    EXPECT_TRUE(std::regex_match(second, std::wregex(L"shared_[0-9a-f]{32}\\.cache")));
    EXPECT_EQ(cacheName(L"/a/Shared/imsmanifest.xml"), first);
    // Folders the 32-bit string hash could not tell apart.
    EXPECT_NE(cacheName(L"/x/CA/Pics/imsmanifest.xml"), cacheName(L"/x/Bb/Pics/imsmanifest.xml"));
    // Names that differ only in bytes that are not UTF-8.
    EXPECT_NE(cacheName(MakePathFromFileSystemString("/x/\xe9/Pics/imsmanifest.xml")),
        cacheName(MakePathFromFileSystemString("/x/\xe8/Pics/imsmanifest.xml")));

    const std::wstring upper = cacheName(L"/x/\u00C9COLE DATA/imsmanifest.xml");
    EXPECT_TRUE(std::regex_match(upper, std::wregex(L"\u00E9cole data_[0-9a-f]{32}\\.cache"))) << upper;
    // A long folder name is cut, so that the name fits a file system's 255 bytes.
    const std::wstring longFolder(300, L'\U0001F600');
    // wchar_t has 32 bits on this platform, so each of the 300 characters is one unit and none can
    // be cut in half.
    const std::wstring cut = cacheName((L"/x/" + longFolder + L"/imsmanifest.xml").c_str());
    // 48 characters of the folder name, the underscore, 32 hexadecimal digits and the 6 characters
    // of ".cache" make 87.
    EXPECT_EQ(cut.size(), 48u + 1 + 32 + 6);
    const std::string onDisk = CGallery::GetCachePath(
        COrvanFilePath(CAtlString((L"/x/" + longFolder + L"/imsmanifest.xml").c_str())))
                                   .GetFilePathStringA_UTF8()
                                   .GetString();
    // The limit counts bytes, not characters. Each kept character takes 4 bytes in UTF-8, so the
    // name has 48 * 4 + 39 = 231 bytes, where the uncut folder name alone would take 1200.
    EXPECT_LE(onDisk.size() - onDisk.rfind('/') - 1, 255u);
}

TEST_F(GalleryLocations, MyContentManifestComesFromThePreferences)
{
    const std::wstring defaultPath = text(CGallery::GetDefaultMyContentManifestXmlPath().GetFilePathString());
    // Makes sure that the name really is unset, whatever environment the tests were started in.
    ScopedEnv unset("MOSAIQ_UNSET_NAME", nullptr);
    ScopedEnv spaced("MOSAIQ_SPACED", "a b/c");
    // The user's value wins over the machine's, and safe mode passes over both. A ${NAME} is
    // replaced by the variable's value; an unset name, an empty name or a missing closing brace
    // stays as written, while complete references before it are still replaced. Backslashes become
    // slashes.
    const struct {
        const wchar_t* user;
        const wchar_t* machine;
        bool safeMode;
        std::wstring expected;
    } cases[] = {
        { L"", L"", false, defaultPath },
        { L"", L"/srv/content/imsmanifest.xml", false, L"/srv/content/imsmanifest.xml" },
        { L"/u/imsmanifest.xml", L"/m/imsmanifest.xml", false, L"/u/imsmanifest.xml" },
        { L"/u/imsmanifest.xml", L"/m/imsmanifest.xml", true, defaultPath },
        { L"${HOME}/x", L"", false, homeText() + L"/x" },
        { L"${HOME}/${HOME}", L"", false, homeText() + L"/" + homeText() },
        { L"/p/${MOSAIQ_SPACED}/m.xml", L"", false, L"/p/a b/c/m.xml" },
        { L"${MOSAIQ_UNSET_NAME}/x", L"", false, L"${MOSAIQ_UNSET_NAME}/x" },
        { L"${A/x", L"", false, L"${A/x" },
        { L"${HOME}/y/${HOME", L"", false, homeText() + L"/y/${HOME" },
        { L"${}/x", L"", false, L"${}/x" },
        { L"D:\\Content\\imsmanifest.xml", L"", false, L"D:/Content/imsmanifest.xml" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.user) + L" | " + c.machine);
        clearPreferences();
        // An empty text in the table means that the preference is not written at all, so these
        // rows test a missing value, not an empty one.
        if (*c.user)
            setPreference(1, L"DefaultManifest", c.user);
        if (*c.machine)
            setPreference(0, L"DefaultManifest", c.machine);
        // Set anew for each row, so that the one row in safe mode does not affect the rows after
        // it.
        CGallery::SafeMode = c.safeMode;
        EXPECT_EQ(text(CGallery::GetMyContentManifestXmlPath()), c.expected);
    }
}

TEST_F(GalleryLocations, StockManifestPrefersThePreferenceThenTheApplicationFolder)
{
    const QString appFolder = mosaiq::test::rootDir() + QStringLiteral("/app");
    // The hook is kept in static state until TearDown clears it, so the lambda holds its own copy
    // of the folder.
    CGalleryHooks::SetApplicationFolder([appFolder] { return CAtlString(appFolder); });
    const std::wstring installed = L"/opt/Orvan Technologies/Scrivlet Software/Gallery/imsmanifest.xml";
    // The application folder has no manifest yet, so the answer is the fixed installed path. This
    // check must come before the file is made below.
    EXPECT_EQ(text(CGallery::GetStockManifestXmlPath()), installed);

    ASSERT_TRUE(QDir().mkpath(appFolder + QStringLiteral("/Gallery")));
    QFile manifest(appFolder + QStringLiteral("/Gallery/imsmanifest.xml"));
    // An empty file is enough: the choice depends on the file being there, not on what it holds.
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.close();
    EXPECT_EQ(
        text(CGallery::GetStockManifestXmlPath()), (appFolder + "/Gallery/imsmanifest.xml").toStdWString());

    // The configured file wins even when it is missing.
    setPreference(1, L"GalleryTasterManifest", L"/missing/taster/imsmanifest.xml");
    EXPECT_EQ(text(CGallery::GetStockManifestXmlPath()), L"/missing/taster/imsmanifest.xml");
}

TEST_F(GalleryLocations, ApplicationFolderComesFromTheHookElseTheRunningProgram)
{
    // No hook is set at this point, which relies on the Clear in TearDown. The expected folder is
    // canonical, that is, with symbolic links resolved.
    EXPECT_EQ(text(CGallery::GetApplicationDirectoryPath().GetDirectoryPathString()),
        QDir(QCoreApplication::applicationDirPath()).canonicalPath().toStdWString());
    // The hook's trailing slash is dropped from the answer.
    CGalleryHooks::SetApplicationFolder([] { return CAtlString(L"/opt/scrivlet/bin/"); });
    EXPECT_EQ(text(CGallery::GetApplicationDirectoryPath().GetDirectoryPathString()), L"/opt/scrivlet/bin");
}

TEST_F(GalleryLocations, FixedAnswersOfThisPlatform)
{
    // These answers are constants that depend on neither the home folder nor the preferences. The
    // old My Content places answer with /dev/null, which is a device and can hold no folder below
    // it.
    const struct {
        COrvanDirectoryPath path;
        const wchar_t* expected;
    } folders[] = {
        { CGallery::GetDefaultApplicationDirectoryPath(), L"/usr/local/Orvan Board Software" },
        { CGallery::GetOldPhysicalContentPath(),
            L"/usr/local/Orvan Board Software/Content/Physical Content" },
        { CGallery::GetOldScrivletContentPath(),
            L"/usr/local/Orvan Board Software/Content/Scrivlet Content" },
        { CGallery::GetOldMyContentFolderPath(), L"/dev/null" },
        { CGallery::GetOldMyContentCachePath(), L"/dev/null" },
    };
    for (const auto& f : folders)
        EXPECT_EQ(text(f.path.GetDirectoryPathString()), f.expected);

    EXPECT_TRUE(CGallery::GetExecutingProgramVersion().IsEmpty());
    // Standardizing turns backslashes into slashes but keeps the letter case, and a relative path
    // stays relative.
    EXPECT_EQ(text(CGallery::StandardizePath(COrvanFilePath(CAtlString(L"a\\B/c.xml")), true)), L"a/B/c.xml");
    EXPECT_EQ(text(CGallery::StandardizePath(COrvanDirectoryPath(CAtlString(L"/x/Y/")))), L"/x/Y");

    const QString target = mosaiq::test::tempDir() + QStringLiteral("/converted.gallery");
    // The conversion answers S_OK even though the source does not exist, and makes no target. A
    // caller therefore cannot take S_OK as a sign that a converted file is there.
    EXPECT_EQ(CGallery::ConvertFile(
                  COrvanFilePath(CAtlString(L"/no/such.zwc")), COrvanFilePath(CAtlString(target))),
        S_OK);
    EXPECT_FALSE(QFile::exists(target));
}

TEST(GalleryIdentifiers, GuidsAreNewUpperCaseTexts)
{
    const std::wstring first = text(CGallery::NewGuid());
    EXPECT_TRUE(std::regex_match(first, kGuid)) << first;
    EXPECT_NE(first, text(CGallery::NewGuid()));
}

TEST(GalleryIdentifiers, IdentifiersOnThePlaceholderHost)
{
    // The dots and the question mark are escaped, since this text becomes part of a regular
    // expression.
    const std::wstring unique = L"http://local\\.orvan\\.example/uniqueid\\?type=";
    // The pattern of kGuid again, as text, because a compiled wregex cannot be joined into a
    // longer pattern.
    const std::wstring guid = L"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}";
    const std::wstring activity = unique + L"activity&id=" + guid;
    // With one argument the text is the type, and an empty or null type becomes "unknown". With
    // two, the second is appended to the first after a slash; a missing second part becomes a new
    // GUID, and a missing first part becomes a new identifier of type "activity".
    const struct {
        std::wstring made;
        std::wstring pattern;
    } cases[] = {
        { text(CGallery::NewIdentifier(L"manifest")), unique + L"manifest&id=" + guid },
        { text(CGallery::NewIdentifier(L"")), unique + L"unknown&id=" + guid },
        { text(CGallery::NewIdentifier(nullptr)), unique + L"unknown&id=" + guid },
        { text(CGallery::NewIdentifier(L"http://h/m", L"organization")), L"http://h/m/organization" },
        { text(CGallery::NewIdentifier(L"http://h/m", L"")), L"http://h/m/" + guid },
        { text(CGallery::NewIdentifier(L"", L"x")), activity + L"/x" },
        { text(CGallery::NewIdentifier(nullptr, nullptr)), activity + L"/" + guid },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.made);
        // regex_match must cover the whole text, so anything extra before or after the identifier
        // fails.
        EXPECT_TRUE(std::regex_match(c.made, std::wregex(c.pattern)));
    }
}

// The answers of CurrentUserCanWriteFile in a fresh folder of each test.
class WritableFile : public testing::Test {
protected:
    void SetUp() override
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // The folder carries the name of the test, so tests do not meet each other's files;
        // leftovers of an aborted run are removed before it is made again.
        m_dir = mosaiq::test::tempDir() + QStringLiteral("/writable-") + QString::fromLatin1(info->name());
        QDir(m_dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_dir));
    }
    // The owner's rights on the folder are restored first, because its entries can be removed only
    // while it is writable.
    void TearDown() override
    {
        ::chmod(QFile::encodeName(m_dir).constData(), 0700);
        QDir(m_dir).removeRecursively();
    }

    QString path(const char* name) const { return m_dir + QLatin1Char('/') + QLatin1String(name); }
    // Static, so that the lambdas given to asNormalUser need to capture only the path.
    static bool canWrite(const QString& p)
    {
        return CGallery::CurrentUserCanWriteFile(COrvanFilePath(CAtlString(p)));
    }
    // An existing file is truncated. The bytes reach the disk when the QFile is destroyed at the
    // end, so the file is complete once the helper returns.
    static void write(const QString& p, const QByteArray& bytes)
    {
        QFile file(p);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray read(const QString& p)
    {
        QFile file(p);
        // The marker keeps a file that cannot be opened apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Runs body as the machine's first ordinary user when this is root (the
    // test's folders opened for it meanwhile), else directly; its answer.
    int asNormalUser(const std::function<bool()>& body)
    {
        // The answer is 1 for true and 0 for false. As root there are two more: 100 when the child
        // could not give up its rights, and -1 when it did not exit normally. Callers compare with
        // 0 exactly, so neither of these passes for a refusal.
        if (::geteuid() != 0)
            return body() ? 1 : 0;
        // Mode 0711 lets the other user pass through these folders without listing them. The
        // test's own folder is handed to user 1000, so that a refusal comes from the file or
        // subfolder under test and not from the way to it.
        std::vector<QByteArray> opened;
        for (const QString& folder : { mosaiq::test::rootDir(), mosaiq::test::tempDir() })
            opened.push_back(QFile::encodeName(folder));
        for (const QByteArray& folder : opened)
            ::chmod(folder.constData(), 0711);
        ::chown(QFile::encodeName(m_dir).constData(), 1000, 1000);
        // The rights are dropped in a child because a process that has given up all its root ids
        // cannot take them back. The child leaves through _exit, so the test program's exit
        // handlers and buffered output do not run twice.
        const pid_t child = ::fork();
        if (child == 0) {
            int result = 100;
            // Groups first, user last: once the user id is no longer root, the process may not
            // change its groups any more.
            if (::setgroups(0, nullptr) == 0 && ::setresgid(1000, 1000, 1000) == 0
                && ::setresuid(1000, 1000, 1000) == 0)
                result = body() ? 1 : 0;
            ::_exit(result);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        for (const QByteArray& folder : opened)
            ::chmod(folder.constData(), 0700);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    QString m_dir;
};

TEST_F(WritableFile, AMissingFileInAMissingFolderIsWritableAndLeavesOnlyTheFolder)
{
    // Two levels are missing, so the question has to create nested folders and not just one.
    const QString folder = path("new/deeper");
    EXPECT_TRUE(canWrite(folder + QStringLiteral("/imsmanifest.xml")));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Hidden and system entries are listed too, so a leftover trial file would show whatever its
    // name is.
    EXPECT_TRUE(QDir(folder)
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                    .isEmpty());
}

TEST_F(WritableFile, AnExistingFileIsOpenedButNotChanged)
{
    write(path("kept.xml"), "content");
    EXPECT_TRUE(canWrite(path("kept.xml")));
    EXPECT_EQ(read(path("kept.xml")), QByteArray("content"));
    // A folder or a FIFO without a reader is no file to write, and the
    // question never blocks.
    ASSERT_TRUE(QDir().mkpath(path("folder")));
    EXPECT_FALSE(canWrite(path("folder")));
    // A plain open for writing waits until a FIFO has a reader; a question that did so would hang
    // this test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    EXPECT_FALSE(canWrite(path("fifo")));
}

TEST_F(WritableFile, NothingBelowARegularFile)
{
    write(path("plain"), "x");
    // Also as root, whom mode bits and access() would let through.
    EXPECT_FALSE(canWrite(path("plain/imsmanifest.xml")));
    // Here a folder would have to be made below the regular file first, which must fail just as
    // well.
    EXPECT_FALSE(canWrite(path("plain/sub/imsmanifest.xml")));
    EXPECT_EQ(read(path("plain")), QByteArray("x"));
}

// The first half uses a link whose target is missing, the second one whose target exists. Both are
// refused, even though the target itself could be written.
TEST_F(WritableFile, APlantedLinkIsNotFollowed)
{
    const QString victim = path("victim.xml");
    ASSERT_TRUE(QFile::link(victim, path("dangling.xml")));
    EXPECT_FALSE(canWrite(path("dangling.xml")));
    // Opening the dangling link with permission to create would have made this file.
    EXPECT_FALSE(QFile::exists(victim));

    write(victim, "precious");
    ASSERT_TRUE(QFile::link(victim, path("pointing.xml")));
    EXPECT_FALSE(canWrite(path("pointing.xml")));
    EXPECT_EQ(read(victim), QByteArray("precious"));
}

TEST_F(WritableFile, ReadOnlyPlacesRefuseANormalUser)
{
    write(path("readonly.xml"), "r");
    ::chmod(QFile::encodeName(path("readonly.xml")).constData(), 0444);
    ASSERT_TRUE(QDir().mkpath(path("locked")));
    // Run as root, the files would belong to root. Handing them to user 1000 makes the owner's
    // bits decide, and these have no write permission.
    if (::geteuid() == 0)
        ::chown(QFile::encodeName(path("locked")).constData(), 1000, 1000);
    ::chmod(QFile::encodeName(path("locked")).constData(), 0555);
    if (::geteuid() == 0)
        ::chown(QFile::encodeName(path("readonly.xml")).constData(), 1000, 1000);

    const QString file = path("readonly.xml");
    const QString inLocked = path("locked/new.xml");
    // The expected 0 means that the question ran and answered false.
    EXPECT_EQ(asNormalUser([file] { return canWrite(file); }), 0);
    EXPECT_EQ(asNormalUser([inLocked] { return canWrite(inLocked); }), 0);
    EXPECT_FALSE(QFile::exists(inLocked));
    // Root may write anyway, and is told so.
    if (::geteuid() == 0) {
        EXPECT_TRUE(canWrite(file));
    }
}

class ErrorBox : public testing::Test {
protected:
    void SetUp() override
    {
        // The presenter replaces the real box and records each request, so no test waits for a
        // click. It holds a pointer to this fixture and must be taken out again before the fixture
        // is destroyed.
        m_previous = SetAfxMessageBoxPresenter([this](const AfxMessageBoxRequest& request) {
            m_shown.append(request);
            return 0;
        });
    }
    void TearDown() override
    {
        SetAfxMessageBoxPresenter(m_previous);
        // DisplayResources is static, and the next test must start without it to see the
        // untranslated title.
        CGallery::DisplayResources.reset();
    }

    QList<AfxMessageBoxRequest> m_shown;
    AfxMessageBoxPresenter m_previous;
};

TEST_F(ErrorBox, ACriticalBoxWithOneOkAndNoDefault)
{
    GalleryErrorMessage(CAtlString(L"Could not save \u00AB\u00E9\u00BB"));
    CGallery::DisplayResources = boost::make_shared<StandInDisplayResources>();
    GalleryErrorMessage(CAtlString(L"second"));
    // Fatal on purpose: the checks below index both entries.
    ASSERT_EQ(m_shown.size(), 2);
    for (const AfxMessageBoxRequest& request : m_shown) {
        EXPECT_EQ(request.icon, AfxMessageBoxRequest::Critical);
        EXPECT_EQ(request.buttons, QStringList { "OK" });
        // A negative index means that no button is the default.
        EXPECT_LT(request.defaultButton, 0);
    }
    EXPECT_EQ(m_shown[0].title, QStringLiteral("Error"));
    EXPECT_EQ(m_shown[0].text, QString::fromWCharArray(L"Could not save \u00AB\u00E9\u00BB"));
    // The browse view's translated display string, when it is there.
    EXPECT_EQ(m_shown[1].title, QStringLiteral("en/Error"));
    EXPECT_EQ(m_shown[1].text, QStringLiteral("second"));
}

} // namespace
