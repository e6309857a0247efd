/*
 * Checks a POSIX-backed set of Win32-style file calls by running them on real files and then
 * looking at the result through plain POSIX calls, so a wrong return value and a wrong effect on
 * disk both show. The fixture gives each of its tests a fresh folder and a fixed umask. Tests pass
 * a bare name to path() for the POSIX side and to wide() for the call under test, so both reach
 * the same file. The later tests turn to temporary names, error codes, clocks and the user name,
 * and a last one without the fixture pins calls that return constant results.
 */
#include "Win32File.h"

#include "TestEnvironment.h"

#include <QDir>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Owns one folder per test, made in SetUp and removed with its contents in TearDown. The umask
// belongs to the whole process, so the previous one is put back for whatever runs next.
class Win32FileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Fixed because the expected modes depend on it: a file requested as 0666 ends up 0644
        // only under 022.
        m_oldMask = ::umask(022);
        // The test's own name goes into the folder name, so two tests in this fixture never see
        // each other's files.
        m_dir = mosaiq::test::tempDir().toStdString() + "/win32-"
            + testing::UnitTest::GetInstance()->current_test_info()->name();
        // A run that was killed before TearDown leaves its folder behind, and mkdir below would
        // then fail because it exists.
        QDir(QString::fromStdString(m_dir)).removeRecursively();
        ASSERT_EQ(::mkdir(m_dir.c_str(), 0755), 0);
    }
    void TearDown() override
    {
        QDir(QString::fromStdString(m_dir)).removeRecursively();
        ::umask(m_oldMask);
    }

    std::string path(const std::string& name) const { return m_dir + "/" + name; }
    // Widens byte by byte, which gives the right text for ASCII paths only. The temporary folder
    // must therefore have an ASCII path.
    std::wstring wide(const std::string& name) const
    {
        const std::string full = path(name);
        return std::wstring(full.begin(), full.end());
    }
    // The mode given to open() counts only when the file is created and is cut by the umask, so
    // chmod sets it again: 0664 would otherwise become 0644, and an existing file would keep its
    // old mode. A failed ASSERT here leaves this helper, not the calling test.
    void writeText(const std::string& name, const std::string& text, mode_t mode = 0644)
    {
        const int fd = ::open(path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
        ::close(fd);
        ::chmod(path(name).c_str(), mode);
    }
    // Returns "<missing>" when the file can't be opened, so a test can tell an absent file from an
    // empty one, which gives "".
    std::string readText(const std::string& name)
    {
        std::string text;
        const int fd = ::open(path(name).c_str(), O_RDONLY);
        if (fd < 0)
            return "<missing>";
        char block[256];
        ssize_t n;
        while ((n = ::read(fd, block, sizeof block)) > 0)
            text.append(block, size_t(n));
        ::close(fd);
        return text;
    }
    // Follows links. The mask keeps the set-ID and sticky bits beside the permissions, and
    // mode_t(-1) on failure can't equal a masked value.
    mode_t modeOf(const std::string& name)
    {
        struct stat status;
        return ::stat(path(name).c_str(), &status) == 0 ? status.st_mode & 07777 : mode_t(-1);
    }
    // Uses lstat, so a link whose target is gone still counts as existing.
    bool exists(const std::string& name)
    {
        struct stat status;
        return ::lstat(path(name).c_str(), &status) == 0;
    }

private:
    std::string m_dir;
    mode_t m_oldMask = 022;
};

// Runs each disposition against an absent and an existing file. Unlike on Windows, CREATE_ALWAYS
// leaves an existing file's content alone, and TRUNCATE_EXISTING is the one that empties it. The
// unknown value 9 acts like OPEN_EXISTING.
TEST_F(Win32FileTest, CreateFileDispositions)
{
    struct Case {
        const char* label;
        DWORD disposition;
        bool existing;
        bool opens;
        const char* contentAfter; // of the file after open and close
    } cases[] = {
        { "0 absent", CREATE_ALWAYS, false, true, "" },
        { "0 existing", CREATE_ALWAYS, true, true, "old" },
        { "1 absent", CREATE_NEW, false, true, "" },
        { "1 existing", CREATE_NEW, true, false, "old" },
        { "2 absent", OPEN_ALWAYS, false, true, "" },
        { "2 existing", OPEN_ALWAYS, true, true, "old" },
        { "3 absent", OPEN_EXISTING, false, false, "<missing>" },
        { "3 existing", OPEN_EXISTING, true, true, "old" },
        { "4 absent", TRUNCATE_EXISTING, false, false, "<missing>" },
        { "4 existing", TRUNCATE_EXISTING, true, true, "" },
        { "9 absent", 9, false, false, "<missing>" },
        { "9 existing", 9, true, true, "old" },
    };
    // All cases share the name "f", so it is unlinked first; otherwise the file left by one case
    // would turn the next "absent" case into an existing one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ::unlink(path("f").c_str());
        if (c.existing)
            writeText("f", "old");
        HANDLE handle = CreateFile(
            wide("f").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr);
        EXPECT_EQ(handle != INVALID_HANDLE_VALUE, c.opens);
        if (handle != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(handle));
        }
        EXPECT_EQ(readText("f"), c.contentAfter);
    }
}

TEST_F(Win32FileTest, CreateFileModeAppliesOnlyToNewFiles)
{
    // The failed open also shows that "ro" is absent, so the mode checked below was given at
    // creation.
    HANDLE handle = CreateFile(wide("ro").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
    // A file created for reading alone gets no write bits at all, hence 0444, yet the handle
    // opens.
    handle = CreateFile(wide("ro").c_str(), GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CloseHandle(handle);
    EXPECT_EQ(modeOf("ro"), mode_t(0444));

    handle = CreateFile(
        wide("rw").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CloseHandle(handle);
    EXPECT_EQ(modeOf("rw"), mode_t(0644)) << "0666 less the umask";

    // Opening an existing file for reading used to chmod it to 0444.
    for (DWORD disposition : { CREATE_ALWAYS, OPEN_ALWAYS }) {
        // 0640 differs from both 0444 and 0644, so a mode applied by either creation path would be
        // noticed.
        writeText("mine", "data", 0640);
        handle = CreateFile(wide("mine").c_str(), GENERIC_READ, 0, nullptr, disposition, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        CloseHandle(handle);
        EXPECT_EQ(modeOf("mine"), mode_t(0640)) << "disposition " << disposition;
    }
}

TEST_F(Win32FileTest, ReadWriteSeekAndSize)
{
    // No access flags are given, yet the handle must serve both the writes and the reads below.
    HANDLE handle = CreateFile(wide("data").c_str(), 0, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    const std::string forty(40, 'x');
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(handle, forty.data(), 40, &written, nullptr));
    EXPECT_EQ(written, 40u);
    EXPECT_EQ(GetFileSize(handle, nullptr), 40u);

    // The three origins in turn: 10 from the start, 10 + 5 = 15 from the current position, and 40
    // - 4 = 36 from the end.
    EXPECT_EQ(SetFilePointer(handle, 10, nullptr, FILE_BEGIN), 10u);
    EXPECT_EQ(SetFilePointer(handle, 5, nullptr, FILE_CURRENT), 15u);
    EXPECT_EQ(SetFilePointer(handle, -4, nullptr, FILE_END), 36u);
    // An unknown method returns 0, which looks like a seek to the start. The next line asks for
    // the position by moving 0 from the current one and still gets 36.
    EXPECT_EQ(SetFilePointer(handle, 0, nullptr, 5), 0u);
    EXPECT_EQ(SetFilePointer(handle, 0, nullptr, FILE_CURRENT), 36u) << "method 5 must not move";
    // A target before the start of the file is an error, not clamped to 0.
    EXPECT_EQ(SetFilePointer(handle, -100, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);

    SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
    char buffer[100];
    DWORD read = 0;
    // Asking for 100 bytes when 40 are left succeeds with a short count. At the end of the file
    // the call still returns TRUE, so callers must detect the end by a count of 0.
    EXPECT_TRUE(ReadFile(handle, buffer, 100, &read, nullptr));
    EXPECT_EQ(read, 40u);
    EXPECT_TRUE(ReadFile(handle, buffer, 100, &read, nullptr));
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(CloseHandle(handle));

    // filelength takes a POSIX descriptor rather than a HANDLE, so the file is opened again with
    // open().
    const int fd = ::open(path("data").c_str(), O_RDONLY);
    EXPECT_EQ(filelength(fd), 40);
    ::close(fd);
}

// Four threads share one handle and so one file position. Each writes 50 blocks of 64 bytes of its
// own letter, 12800 bytes in all.
TEST_F(Win32FileTest, ConcurrentWritesThroughOneHandle)
{
    HANDLE handle = CreateFile(wide("shared").c_str(), 0, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([handle, t] {
            const std::string block(64, char('a' + t));
            for (int i = 0; i < 50; ++i) {
                DWORD written = 0;
                WriteFile(handle, block.data(), DWORD(block.size()), &written, nullptr);
                // Asking for the size between writes must not disturb the shared position. If it
                // did, blocks would overwrite each other and the total would fall short of 12800.
                GetFileSize(handle, nullptr);
            }
        });
    for (auto& thread : threads)
        thread.join();
    // The write results aren't checked inside the threads; a lost or short write shows up here as
    // a smaller size.
    EXPECT_EQ(GetFileSize(handle, nullptr), 4u * 50u * 64u);
    CloseHandle(handle);
    const std::string text = readText("shared");
    // Every write landed whole, never interleaved with another.
    ASSERT_EQ(text.size(), 4u * 50u * 64u);
    // The order of the blocks is left open. What matters is that each 64-byte stretch holds a
    // single letter.
    for (size_t i = 0; i < text.size(); i += 64)
        EXPECT_EQ(text.substr(i, 64), std::string(64, text[i])) << "block at " << i;
}

TEST_F(Win32FileTest, NullAndInvalidHandles)
{
    for (HANDLE handle : { HANDLE(nullptr), INVALID_HANDLE_VALUE }) {
        SCOPED_TRACE(handle ? "invalid" : "null");
        char buffer[4];
        // 77 is a marker: a call that fails on its handle must not touch the count.
        DWORD count = 77;
        EXPECT_FALSE(ReadFile(handle, buffer, 4, &count, nullptr));
        EXPECT_FALSE(WriteFile(handle, buffer, 4, &count, nullptr));
        EXPECT_EQ(count, 77u);
        // A bad handle gives size 0, the same as an empty file, so the size alone can't tell a
        // caller that the handle is bad.
        EXPECT_EQ(GetFileSize(handle, nullptr), 0u);
        EXPECT_EQ(SetFilePointer(handle, 0, nullptr, FILE_BEGIN), 0xFFFFFFFFu);
        EXPECT_FALSE(CloseHandle(handle));
    }
    EXPECT_EQ(CreateFile(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
}

// Moving a file to its own name succeeds and changes nothing, while copying it to its own name is
// refused. The content survives both.
TEST_F(Win32FileTest, MoveAndCopyOntoThemselves)
{
    writeText("a", "content");
    EXPECT_TRUE(MoveFile(wide("a").c_str(), wide("a").c_str()));
    EXPECT_FALSE(CopyFile(wide("a").c_str(), wide("a").c_str(), FALSE));
    EXPECT_EQ(readText("a"), "content");
}

// Another spelling of the same file used to be truncated by the copy.
TEST_F(Win32FileTest, CopyOntoSameFileUnderAnotherSpellingKeepsIt)
{
    writeText("a", "content");
    ASSERT_EQ(::symlink(path("a").c_str(), path("link").c_str()), 0);
    // These become "<dir>/./a", the symlink and "<dir>//a". A comparison of the path strings would
    // take all three for different files.
    const std::wstring spellings[] = { wide("./a"), wide("link"), wide("/a") };
    for (const std::wstring& other : spellings) {
        SCOPED_TRACE(std::string(other.begin(), other.end()));
        EXPECT_FALSE(CopyFile(wide("a").c_str(), other.c_str(), FALSE));
        // The other spelling is tried as the source too, since either side may be the link.
        EXPECT_FALSE(CopyFile(other.c_str(), wide("a").c_str(), FALSE));
        EXPECT_EQ(readText("a"), "content");
    }
}

// Root copying into a folder others may write: a link another user
// planted at the target is replaced by the copy, never written through.
TEST_F(Win32FileTest, CopyReplacesAnotherUsersLink)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a link to another user";
    writeText("src", "payload");
    // The file the planted link points to. If the copy followed the link, this content would be
    // replaced.
    writeText("victim", "root's own", 0600);
    ASSERT_EQ(::symlink(path("victim").c_str(), path("planted").c_str()), 0);
    // lchown changes the link itself; chown would follow it and give away the victim instead.
    ASSERT_EQ(::lchown(path("planted").c_str(), 1000, 1000), 0);
    EXPECT_TRUE(CopyFile(wide("src").c_str(), wide("planted").c_str(), FALSE));
    struct stat st;
    // lstat looks at the name itself, so a regular file here means the link is gone. stat would
    // report the victim and pass either way.
    ASSERT_EQ(::lstat(path("planted").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(readText("planted"), "payload");
    EXPECT_EQ(readText("victim"), "root's own");
}

TEST_F(Win32FileTest, CopyAndMove)
{
    writeText("src", "payload", 0640);
    writeText("dst", "keep me");
    // TRUE as the last argument means fail if the target exists. With no target in the way, as for
    // "new" below, the copy goes ahead.
    EXPECT_FALSE(CopyFile(wide("src").c_str(), wide("dst").c_str(), TRUE));
    EXPECT_EQ(readText("dst"), "keep me");
    EXPECT_TRUE(CopyFile(wide("src").c_str(), wide("dst").c_str(), FALSE));
    EXPECT_EQ(readText("dst"), "payload");
    EXPECT_TRUE(CopyFile(wide("src").c_str(), wide("new").c_str(), TRUE));
    // A target that didn't exist takes the source's permission bits.
    EXPECT_EQ(modeOf("new"), mode_t(0640));
    // A copy that can't read its source must not leave an empty target behind.
    EXPECT_FALSE(CopyFile(wide("missing").c_str(), wide("x").c_str(), FALSE));
    EXPECT_FALSE(exists("x"));

    writeText("empty", "");
    // Copying zero bytes counts as success, not as a failed read.
    EXPECT_TRUE(CopyFile(wide("empty").c_str(), wide("empty2").c_str(), FALSE));
    EXPECT_EQ(readText("empty2"), "");

    EXPECT_TRUE(MoveFile(wide("src").c_str(), wide("moved").c_str()));
    EXPECT_FALSE(exists("src"));
    EXPECT_EQ(readText("moved"), "payload");
    // The earlier move already took "src" away, so there is nothing left to move.
    EXPECT_FALSE(MoveFile(wide("src").c_str(), wide("other").c_str()));
}

// A copy over a file replaces it as a save does: the user's own link is
// followed and stays, and the file keeps its mode, and its owner and group
// where the process may set them (root copying over a user's file).
TEST_F(Win32FileTest, CopyOverAFileKeepsItsOwnerGroupModeAndLink)
{
    const bool root = ::geteuid() == 0;
    // Root uses an id other than its own, so a copy that made a new file owned by root would be
    // caught. Other users may only name their own ids, and the chown below then changes nothing.
    const uid_t owner = root ? 65534 : ::geteuid();
    const gid_t group = root ? 65534 : ::getegid();
    writeText("src", "new content", 0755);
    // 0604 matches neither the source's 0755 nor a default 0644, so a mode taken from anywhere
    // else would show.
    writeText("target", "old", 0604);
    ASSERT_EQ(::chown(path("target").c_str(), owner, group), 0);
    // The link text is relative, so it resolves from the link's own folder, not from the working
    // directory.
    ASSERT_EQ(::symlink("target", path("link").c_str()), 0);
    EXPECT_TRUE(CopyFile(wide("src").c_str(), wide("link").c_str(), FALSE));
    struct stat st;
    ASSERT_EQ(::lstat(path("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(path("target").c_str(), &st), 0);
    EXPECT_EQ(readText("target"), "new content");
    EXPECT_EQ(st.st_mode & 07777, mode_t(0604));
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    // Nothing else may remain in the folder, such as a temporary file used for the replacement.
    // Hidden entries are listed so that a dot name would show too, and QDir sorts by name, which
    // fixes the expected order.
    EXPECT_EQ(QDir(QString::fromStdString(path(".")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({ "link", "src", "target" }));
}

TEST_F(Win32FileTest, CopyTakesOnlyPermissionBitsAndNeverAFolder)
{
    // A set-user-ID bit of the source must not reach a copy (the installer copies as root).
    writeText("tool", "#!/bin/sh\n", 04755);
    // Confirms the bit was really set. Had the file system dropped it, the check on the copy would
    // prove nothing.
    ASSERT_EQ(modeOf("tool"), mode_t(04755));
    EXPECT_TRUE(CopyFile(wide("tool").c_str(), wide("copy").c_str(), FALSE));
    // 04755 & 0777 = 0755.
    EXPECT_EQ(modeOf("copy"), mode_t(0755));

    // A folder as source fails without truncating the target.
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0755), 0);
    writeText("target", "keep me");
    EXPECT_FALSE(CopyFile(wide("folder").c_str(), wide("target").c_str(), FALSE));
    EXPECT_EQ(readText("target"), "keep me");
    EXPECT_FALSE(CopyFile(wide("folder").c_str(), wide("fresh").c_str(), FALSE));
    EXPECT_FALSE(exists("fresh"));
}

// Attributes are a sum of flags: 16 for a folder, 1 for read-only, 128 for a file with nothing
// else to report. All bits set means the path doesn't exist.
TEST_F(Win32FileTest, DirectoriesAndAttributes)
{
    EXPECT_TRUE(CreateDirectory(wide("d").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectory(wide("d").c_str(), nullptr));
    // The parent "x" is missing, and missing parents are not created.
    EXPECT_FALSE(CreateDirectory(wide("x/y").c_str(), nullptr));
    EXPECT_EQ(GetFileAttributes(wide("d").c_str()), 16u);
    ::chmod(path("d").c_str(), 0555);
    // Without write bits the folder reports 16 + 1 = 17.
    EXPECT_EQ(GetFileAttributes(wide("d").c_str()), 17u);
    ::chmod(path("d").c_str(), 0755);
    EXPECT_TRUE(RemoveDirectory(wide("d").c_str()));
    EXPECT_FALSE(RemoveDirectory(wide("d").c_str()));
    EXPECT_EQ(GetFileAttributes(wide("d").c_str()), 0xFFFFFFFFu);

    writeText("f", "x", 0644);
    EXPECT_EQ(GetFileAttributes(wide("f").c_str()), 128u);
    EXPECT_TRUE(SetFileAttributes(wide("f").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(modeOf("f"), mode_t(0444));
    EXPECT_EQ(GetFileAttributes(wide("f").c_str()), 1u);
    // Hidden has no counterpart in the mode: the call succeeds and the file stays as it was, still
    // read-only.
    EXPECT_TRUE(SetFileAttributes(wide("f").c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(modeOf("f"), mode_t(0444));
    // NORMAL adds write permission for owner and group, 0444 | 0220 = 0664. That isn't the 0644
    // the file began with, and the umask plays no part.
    EXPECT_TRUE(SetFileAttributes(wide("f").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(modeOf("f"), mode_t(0664));
    EXPECT_FALSE(SetFileAttributes(wide("none").c_str(), FILE_ATTRIBUTE_NORMAL));

    EXPECT_TRUE(DeleteFile(wide("f").c_str()));
    EXPECT_FALSE(DeleteFile(wide("f").c_str()));
}

TEST_F(Win32FileTest, TempFileNameNumbering)
{
    ASSERT_EQ(::mkdir(path("x").c_str(), 0755), 0);
    wchar_t buffer[MAX_PATH];
    // The prefix is cut to three characters, so "abcd" and 7 give "abc7". The return value is the
    // number used.
    EXPECT_EQ(GetTempFileName(wide("x").c_str(), L"abcd", 7, buffer), 7u);
    EXPECT_EQ(std::wstring(buffer), wide("x/abc7"));
    EXPECT_FALSE(exists("x/abc7")) << "nothing is created";

    // Both a file and a folder make a name taken: 7 and 8 are skipped and 9 is returned. The
    // trailing slash on "x/" must not be doubled.
    writeText("x/abc7", "");
    ASSERT_EQ(::mkdir(path("x/abc8").c_str(), 0755), 0);
    EXPECT_EQ(GetTempFileName(wide("x/").c_str(), L"abcd", 7, buffer), 9u);
    EXPECT_EQ(std::wstring(buffer), wide("x/abc9"));

    // The number 0 is used as it stands, so a return of 0 here comes with a valid name. The
    // refusals in the next test also return 0, and there it is the emptied buffer that tells them
    // apart.
    EXPECT_EQ(GetTempFileName(wide("x").c_str(), nullptr, 0, buffer), 0u);
    EXPECT_EQ(std::wstring(buffer), wide("x/0"));
    EXPECT_EQ(GetTempFileName(wide("x").c_str(), L"t", 5, buffer), 5u);
    EXPECT_EQ(std::wstring(buffer), wide("x/t5"));
}

TEST_F(Win32FileTest, TempFileNameRefusesNamesThatDoNotFit)
{
    // An existing folder so long that "/" and the prefix fill the buffer:
    // a cut name would be the folder itself on every turn.
    const size_t room = MAX_PATH - 1;
    // path("x") already counts the "x", so the padding brings the full path to exactly 258
    // characters. The test folder's path must be shorter than that, or the subtraction wraps.
    const std::string longFolder = "x" + std::string(258 - path("x").size(), 'f');
    ASSERT_EQ(::mkdir(path(longFolder).c_str(), 0755), 0);
    ASSERT_EQ(wide(longFolder).size(), 258u);
    // Starts non-empty, so an empty string afterwards proves that the call cleared it.
    wchar_t buffer[MAX_PATH] = L"#";
    // 258 + "/" + "ab" + "7" makes 262 characters, and only 259 fit beside the terminator.
    EXPECT_EQ(GetTempFileName(wide(longFolder).c_str(), L"ab", 7, buffer), 0u);
    EXPECT_EQ(buffer[0], L'\0');
    // Even without a prefix, 258 + 1 + 1 = 260 is one too many.
    EXPECT_EQ(GetTempFileName(wide(longFolder).c_str(), nullptr, 7, buffer), 0u);

    // Longer still: never a name without prefix and number.
    const std::wstring longer = wide(longFolder) + L"/" + std::wstring(20, L'g');
    EXPECT_EQ(GetTempFileName(longer.c_str(), L"ab", 7, buffer), 0u);
    EXPECT_EQ(buffer[0], L'\0');

    // A name of exactly room characters fits.
    const std::wstring fitting = wide(longFolder).substr(0, room - 3);
    // 256 + "/a7" = 259 characters. This shortened folder was never created, so the call doesn't
    // need its folder to exist.
    EXPECT_EQ(GetTempFileName(fitting.c_str(), L"a", 7, buffer), 7u);
    EXPECT_EQ(std::wcslen(buffer), room);
    EXPECT_EQ(std::wstring(buffer), fitting + L"/a7");
}

// A regression here shows as a test that hangs rather than as a failed expectation.
TEST_F(Win32FileTest, CopyNeverWaitsOnAFifo)
{
    // Without O_NONBLOCK, opening a FIFO waits for the other end for ever.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0644), 0);
    writeText("file", "content");
    EXPECT_FALSE(CopyFile(wide("pipe").c_str(), wide("copy").c_str(), FALSE));
    EXPECT_FALSE(exists("copy"));
    // A FIFO as the target is refused too, although it exists and could be written once a reader
    // came.
    EXPECT_FALSE(CopyFile(wide("file").c_str(), wide("pipe").c_str(), FALSE));
    EXPECT_EQ(readText("file"), "content");
}

TEST_F(Win32FileTest, TempPathIsPrivatePerUserFolder)
{
    wchar_t buffer[MAX_PATH + 1];
    // The returned length leaves out the terminator but includes the closing slash.
    const DWORD length = GetTempPath(MAX_PATH, buffer);
    ASSERT_GT(length, 6u);
    EXPECT_EQ(std::wcslen(buffer), size_t(length));
    // Under $TMPDIR, which the test environment sets.
    const std::string tmpdir = std::string(std::getenv("TMPDIR")) + "/";
    EXPECT_EQ(std::string(buffer, buffer + tmpdir.size()), tmpdir);
    EXPECT_EQ(buffer[length - 1], L'/');
    const std::string folder(buffer, buffer + length);
    struct stat status;
    ASSERT_EQ(::lstat(folder.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, mode_t(0700));
    EXPECT_EQ(status.st_uid, ::getuid());

    wchar_t small[MAX_PATH + 1];
    std::wmemset(small, L'#', MAX_PATH + 1);
    // One character too little room: the call returns the length needed and leaves the buffer
    // alone, so a caller must compare the result with its size before using the text.
    EXPECT_EQ(GetTempPath(length - 1, small), length);
    EXPECT_EQ(small[0], L'#');
}

TEST_F(Win32FileTest, LastErrorAndHresults)
{
    // Positive codes keep their low 16 bits under 0x80070000, so 0x12345 becomes 0x80072345. Zero
    // and negative values pass through unchanged, since a negative one already is a failing
    // HRESULT.
    struct Case {
        LONG code;
        HRESULT expected;
    } cases[] = {
        { 2, HRESULT(0x80070002u) },
        { 0, 0 },
        { -5, -5 },
        { 0x12345, HRESULT(0x80072345u) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(HRESULT_FROM_WIN32(c.code), c.expected);
    }

    SetLastError(5);
    EXPECT_EQ(GetLastError(), 5u);
    EXPECT_EQ(GetLastErrorAsHRESULT(), HRESULT(0x80070005u));
    // Failures of this layer leave the value alone.
    EXPECT_EQ(CreateFile(wide("missing").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
        INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFile(wide("missing").c_str()));
    EXPECT_EQ(GetLastError(), 5u);
    // Cleared so that the 5 doesn't outlast this test.
    SetLastError(0);
}

TEST_F(Win32FileTest, ClocksAndUser)
{
    // Midnight on 1 January 1970, read as local time. Two hours east of Greenwich that is 7200
    // seconds before the epoch, so the conversion fails and leaves the result alone.
    _SYSTEMTIME epoch = { 1970, 1, 0, 1, 0, 0, 0, 0 };
    _FILETIME fileTime = { 123, 456 };
    ::setenv("TZ", "UTC-2", 1); // east of Greenwich
    ::tzset();
    EXPECT_FALSE(SystemTimeToFileTime(&epoch, &fileTime));
    EXPECT_EQ(fileTime.dwLowDateTime, 123u);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // 01:46:40 on 9 September 2001 UTC is 1000000000 seconds after 1970. The low word holds Unix
    // seconds, not the 100-nanosecond units since 1601 that Windows uses.
    _SYSTEMTIME later = { 2001, 9, 0, 9, 1, 46, 40, 0 };
    EXPECT_TRUE(SystemTimeToFileTime(&later, &fileTime));
    EXPECT_EQ(fileTime.dwLowDateTime, 1000000000u);
    EXPECT_EQ(fileTime.dwHighDateTime, 0u);

    _SYSTEMTIME now = {};
    GetSystemTime(&now);
    EXPECT_GE(now.wYear, 2020);
    // Time comes in whole seconds, so this field stays 0.
    EXPECT_EQ(now.wMilliseconds, 0);
    GetLocalTime(&now);
    EXPECT_GE(now.wYear, 2020);
    const DWORD before = GetTickCount();
    Sleep(20);
    // The unsigned difference stays right when the tick count wraps. The bound is below 20 to
    // allow for a coarse clock.
    EXPECT_GE(DWORD(GetTickCount() - before), 15u);

    ::setenv("LOGNAME", "teacher", 1);
    wchar_t name[16];
    // "teacher" needs 7 characters and a terminator. With 7 the call fails and doesn't report the
    // size needed; with 8 it succeeds, and the size counts the terminator.
    DWORD size = 7;
    EXPECT_FALSE(GetUserName(name, &size));
    EXPECT_EQ(size, 7u);
    size = 8;
    EXPECT_TRUE(GetUserName(name, &size));
    EXPECT_EQ(size, 8u);
    EXPECT_STREQ(name, L"teacher");
}

// These calls do no work but must fail in a predictable way, without writing to their output
// arguments. The CoTaskMem functions at the end are the exception and do allocate.
TEST(Win32StubTest, FixedResults)
{
    WIN32_FIND_DATA data;
    // 42 is a marker that shows the find calls leave the structure alone.
    data.nFileSizeLow = 42;
    EXPECT_EQ(FindFirstFile(L"*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindNextFile(nullptr, &data), -1);
    EXPECT_TRUE(FindClose(nullptr));
    EXPECT_EQ(data.nFileSizeLow, 42u);

    EXPECT_EQ(GlobalAlloc(GHND, 16), nullptr);
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    EXPECT_EQ(GlobalUnlock(nullptr), 0);
    EXPECT_EQ(GlobalSize(nullptr), 0u);
    EXPECT_EQ(GlobalFlags(nullptr), 0u);

    // A non-null marker that is never dereferenced. It must survive both calls, so callers have to
    // go by the result and not by the pointer.
    IStorage* storage = reinterpret_cast<IStorage*>(0x1);
    EXPECT_EQ(StgCreateDocfile(L"x", 0, 0, &storage), E_NOTIMPL);
    EXPECT_EQ(StgOpenStorage(L"x", nullptr, 0, nullptr, 0, &storage), E_NOTIMPL);
    EXPECT_EQ(StgIsStorageFile(L"x"), E_NOTIMPL);
    EXPECT_EQ(storage, reinterpret_cast<IStorage*>(0x1));

    void* memory = CoTaskMemAlloc(8);
    ASSERT_NE(memory, nullptr);
    // Growing may move the block, so the old pointer must not be used again; the result replaces
    // it.
    memory = CoTaskMemRealloc(memory, 64);
    ASSERT_NE(memory, nullptr);
    CoTaskMemFree(memory);
}

} // namespace
