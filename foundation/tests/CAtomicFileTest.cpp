#include "CAtomicFile.h"

#include "OtherUser.h"
#include "PathTestSupport.h"

#include <QString>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class CAtomicFileTest : public ScratchFolderTest {
protected:
    // Sets a file's (not a link's target's) modification time to hours ago.
    static void age(const std::string& path, int hours)
    {
        const timespec past { std::time(nullptr) - hours * 3600, 0 };
        const timespec times[2] = { past, past };
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    }
    static bool save(const std::string& target, const std::string& bytes)
    {
        CAtomicFile file;
        return file.Open(target) && file.Write(bytes.data(), bytes.size()) && file.Commit();
    }
};

// Everything an interrupted save did not leave is kept, however close its
// name or however old it is.
TEST_F(CAtomicFileTest, NextSaveRemovesOnlyItsOwnStaleTemporaryFiles)
{
    const std::string target = native("notes.xml");
    writeBytes(target, "old");
    struct Entry {
        const char* name;
        int hours;
        bool removed;
    };
    const Entry entries[] = {
        { ".notes.xml.0123abcd.tmp", 2, true },
        { ".notes.xml.ffffffff.tmp", 400, true },
        { ".notes.xml.00000000.tmp", 0, false }, // written just now
        { ".notes.xml.0123ABCD.tmp", 2, false }, // not a number this writer gives
        { ".notes.xml.0123abc.tmp", 2, false },
        { ".notes.xml.0123abcde.tmp", 2, false },
        { ".notes.xml.0123abcd.tmp.bak", 2, false },
        { ".notes.xml.0123abcd.TMP", 2, false },
        { "notes.xml.0123abcd.tmp", 2, false },
        { ".other.xml.0123abcd.tmp", 2, false }, // another target's
        { ".notes.xml.bak.0123abcd.tmp", 2, false },
        { ".notes.0123abcd.tmp", 2, false },
    };
    for (const Entry& entry : entries) {
        writeBytes(native(entry.name), entry.name);
        age(native(entry.name), entry.hours);
    }
    // A link and a folder of the pattern are not files a save left.
    writeBytes(native("kept"), "kept");
    makeLink(native("kept"), native(".notes.xml.aaaaaaaa.tmp"));
    age(native(".notes.xml.aaaaaaaa.tmp"), 2);
    makeFolder(native(".notes.xml.bbbbbbbb.tmp"));
    age(native(".notes.xml.bbbbbbbb.tmp"), 2);

    ASSERT_TRUE(save(target, "new"));
    EXPECT_EQ(readBytes(target), "new");
    for (const Entry& entry : entries)
        EXPECT_EQ(exists(native(entry.name)), !entry.removed) << entry.name;
    EXPECT_EQ(readBytes(native(".notes.xml.aaaaaaaa.tmp")), "kept");
    EXPECT_TRUE(exists(native(".notes.xml.bbbbbbbb.tmp")));
}

// A writer that leaves the clean-up to a later save keeps the left file and
// still publishes whole; the next ordinary save of the target removes it.
TEST_F(CAtomicFileTest, AWriteWithoutCleanUpLeavesTheStaleFileToTheNextSave)
{
    const std::string target = native("page7.svg");
    const std::string left = native(".page7.svg.0123abcd.tmp");
    writeBytes(left, "left");
    age(left, 2);
    CAtomicFile file;
    file.SetRemovesStaleTemporaries(false);
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(readBytes(target), "new");
    EXPECT_EQ(readBytes(left), "left");
    ASSERT_TRUE(save(target, "newer"));
    EXPECT_FALSE(exists(left));
}

TEST_F(CAtomicFileTest, AWriterStillAtWorkKeepsItsTemporaryFile)
{
    const std::string target = native("notes.xml");
    CAtomicFile first;
    ASSERT_TRUE(first.Open(target));
    ASSERT_TRUE(first.Write("first", 5));
    // Its temporary file looks old, but its writer holds the lock.
    DIR* folder = ::opendir(native().c_str());
    ASSERT_NE(folder, nullptr);
    std::string temporary;
    while (const dirent* entry = ::readdir(folder)) {
        if (std::string(entry->d_name).rfind(".notes.xml.", 0) == 0)
            temporary = entry->d_name;
    }
    ::closedir(folder);
    ASSERT_FALSE(temporary.empty());
    age(native(temporary), 5);

    EXPECT_EQ(CAtomicFile::RemoveStaleTemporaryFiles(target, std::chrono::seconds(0)), 0);
    ASSERT_TRUE(save(target, "second"));
    EXPECT_TRUE(exists(native(temporary)));
    EXPECT_TRUE(first.Commit());
    EXPECT_EQ(readBytes(target), "first");
    EXPECT_FALSE(exists(native(temporary)));
}

// kill -9 between Open and Commit: the lock dies with the writer, the file
// stays until the next save once it is old enough.
TEST_F(CAtomicFileTest, AKilledWritersFileGoesWithTheNextSaveOnceOld)
{
    const std::string target = native("gradebook.xml");
    writeBytes(target, "before");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CAtomicFile file;
        const bool opened = file.Open(target) && file.Write("half", 4) && std::fflush(file.File()) == 0;
        const char byte = opened ? 'y' : 'n';
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(2);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    const ssize_t got = ::read(ready[0], &byte, 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(got, 1);
    ASSERT_EQ(byte, 'y');

    auto leftovers = [this] {
        std::vector<std::string> names;
        DIR* folder = ::opendir(native().c_str());
        while (const dirent* entry = folder ? ::readdir(folder) : nullptr) {
            if (std::string(entry->d_name).rfind(".gradebook.xml.", 0) == 0)
                names.push_back(entry->d_name);
        }
        if (folder)
            ::closedir(folder);
        return names;
    };
    const std::vector<std::string> left = leftovers();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(readBytes(target), "before");
    EXPECT_EQ(readBytes(native(left[0])), "half");

    // Younger than the limit: kept, the save still succeeds.
    ASSERT_TRUE(save(target, "after"));
    EXPECT_EQ(leftovers(), left);
    age(native(left[0]), 2);
    ASSERT_TRUE(save(target, "again"));
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(readBytes(target), "again");
}

// The clean-up works where the file is, with the same name Open() uses:
// through a link, and with a name cut to its first 200 bytes.
TEST_F(CAtomicFileTest, StaleFilesAreFoundThroughLinksAndLongNames)
{
    makeFolder(native("real"));
    const std::string longName = std::string(230, 'n') + ".xml";
    writeBytes(native("real/" + longName), "old");
    makeLink("real/" + longName, native("link.xml"));
    const std::string left = "." + longName.substr(0, 200) + ".12345678.tmp";
    writeBytes(native("real/" + left), "left");
    age(native("real/" + left), 3);
    writeBytes(native(".link.xml.12345678.tmp"), "the link's own name is not the target's");
    age(native(".link.xml.12345678.tmp"), 3);

    EXPECT_EQ(CAtomicFile::RemoveStaleTemporaryFiles(native("link.xml")), 1);
    EXPECT_FALSE(exists(native("real/" + left)));
    EXPECT_TRUE(exists(native(".link.xml.12345678.tmp")));
    EXPECT_EQ(CAtomicFile::RemoveStaleTemporaryFiles(native("missing/x.xml")), 0);
    EXPECT_EQ(CAtomicFile::RemoveStaleTemporaryFiles(std::string()), 0);
}

// A whole folder's left files, whatever their targets: only names of the
// exact pattern, never a live writer's, never a link or a folder.
TEST_F(CAtomicFileTest, AFoldersLeftFilesOfEveryTargetGo)
{
    writeBytes(native(".a.xml.0123abcd.tmp"), "left");
    writeBytes(native(".item 7.png.89abcdef.tmp"), "left");
    writeBytes(native(".hidden.tmp"), "a user's");
    writeBytes(native(".notes.0123ABCD.tmp"), "a user's");
    writeBytes(native("a.xml.0123abcd.tmp"), "a user's");
    makeFolder(native(".dir.xml.00000000.tmp"));
    makeLink("a.xml", native(".b.xml.00000000.tmp"));
    CAtomicFile live;
    ASSERT_TRUE(live.Open(native("c.xml")));

    EXPECT_EQ(CAtomicFile::RemoveStaleTemporaryFilesIn(native(), std::chrono::seconds(0)), 2);
    EXPECT_FALSE(exists(native(".a.xml.0123abcd.tmp")));
    EXPECT_FALSE(exists(native(".item 7.png.89abcdef.tmp")));
    for (const char* kept :
        { ".hidden.tmp", ".notes.0123ABCD.tmp", "a.xml.0123abcd.tmp", ".dir.xml.00000000.tmp" })
        EXPECT_TRUE(exists(native(kept))) << kept;
    EXPECT_TRUE(isLink(native(".b.xml.00000000.tmp")));
    EXPECT_TRUE(live.Write("x", 1) && live.Commit());
    EXPECT_EQ(CAtomicFile::RemoveStaleTemporaryFilesIn(native("missing")), 0);
}

// Root saving in a shared folder leaves a colleague's files alone.
TEST_F(CAtomicFileTest, AnotherUsersLeftFileIsKept)
{
    if (!othertest::isRoot())
        GTEST_SKIP() << "only root can give a file to another user";
    const std::string target = native("shared.xml");
    const std::string theirs = native(".shared.xml.0000abcd.tmp");
    writeBytes(theirs, "theirs");
    ASSERT_EQ(::chown(theirs.c_str(), othertest::kUser, othertest::kUserGroup), 0);
    age(theirs, 2);
    ASSERT_TRUE(save(target, "mine"));
    EXPECT_EQ(readBytes(theirs), "theirs");
}

// A link another user planted in a folder root writes (or a dangling one,
// that would make root create a file of the planter's choosing) is replaced
// by the new file; root's own link is still followed and stays a link.
TEST_F(CAtomicFileTest, OnlyTheWritersOwnLinksAreFollowed)
{
    if (!othertest::isRoot())
        GTEST_SKIP() << "only root can give a link to another user";
    struct Case {
        const char* name;
        bool dangling;
        uid_t owner;
        bool followed;
    };
    const Case cases[] = {
        { "planted", false, othertest::kUser, false },
        { "planted dangling", true, othertest::kUser, false },
        { "own", false, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string victim = native(std::string("victim-") + c.name);
        const std::string link = native(std::string("link-") + c.name + ".xml");
        if (!c.dangling) {
            writeBytes(victim, "root's own");
            ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
        }
        ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
        ASSERT_EQ(::lchown(link.c_str(), c.owner, c.owner), 0);

        ASSERT_TRUE(save(link, "new"));
        struct stat st;
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), c.followed);
        EXPECT_EQ(readBytes(link), "new");
        if (c.followed) {
            EXPECT_EQ(readBytes(victim), "new");
        } else if (c.dangling) {
            EXPECT_NE(::access(victim.c_str(), F_OK), 0);
        } else {
            EXPECT_EQ(readBytes(victim), "root's own");
        }
    }
}

// A gradebook-like document of about size bytes; version marks each one.
std::string gradebook(char version, size_t size)
{
    std::string text = "<?xml version=\"1.0\"?>\n<gradebook version=\"";
    text += version;
    text += "\">\n";
    for (int i = 0; text.size() < size; ++i)
        text += "  <submission student=\"" + std::to_string(i) + "\" marks=\"" + std::to_string(i % 17) + "."
            + version + "\"/>\n";
    return text + "</gradebook>\n";
}

std::vector<std::string> backupsIn(const std::string& folder)
{
    std::vector<std::string> found;
    if (DIR* list = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(list)) {
            const std::string name = entry->d_name;
            if (name.size() > 7 && name.compare(name.size() - 7, 7, ".backup") == 0)
                found.push_back(folder + "/" + name);
        }
        ::closedir(list);
    }
    return found;
}

// The file lives in a folder the saving user may not write (root's, or
// their own made read-only), so every save writes it in place.
class InPlaceSaveTest : public CAtomicFileTest {
protected:
    void SetUp() override
    {
        CAtomicFileTest::SetUp();
        reachable.open(QString::fromStdString(native("")));
        makeFolder(native("lesson"));
        file = native("lesson/assessment.xml");
        stateHome = native("state");
        makeFolder(stateHome);
        if (othertest::isRoot()) {
            ASSERT_EQ(::chown(stateHome.c_str(), othertest::kUser, othertest::kUserGroup), 0);
        }
        ::chmod(stateHome.c_str(), 0700);
    }
    void TearDown() override { ::chmod(native("lesson").c_str(), 0755); }

    void lock(const std::string& content)
    {
        writeBytes(file, content, 0644);
        if (othertest::isRoot())
            ASSERT_EQ(::chown(file.c_str(), othertest::kUser, othertest::kUserGroup), 0);
        else
            ASSERT_EQ(::chmod(native("lesson").c_str(), 0555), 0);
    }

    // Forks a process that, as the ordinary user, runs body with its own
    // state folder.
    pid_t start(const std::function<int()>& body) const
    {
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
            if (othertest::isRoot()
                && (::setgroups(0, nullptr) != 0
                    || ::setresgid(othertest::kUserGroup, othertest::kUserGroup, othertest::kUserGroup) != 0
                    || ::setresuid(othertest::kUser, othertest::kUser, othertest::kUser) != 0))
                ::_exit(100);
            ::_exit(body());
        }
        return child;
    }
    int run(const std::function<int()>& body) const
    {
        const pid_t child = start(body);
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }
    std::string backupFolder() const { return stateHome + "/orvan/save-backups"; }

    othertest::ReachableByOthers reachable;
    std::string file;
    std::string stateHome;
};

TEST_F(InPlaceSaveTest, BackupIsPrivateAndGoesOnceTheNewBytesAreIn)
{
    lock("old content");
    struct stat before;
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const std::string path = file;
    const std::string folder = backupFolder();
    EXPECT_EQ(run([&path, &folder] {
        CAtomicFile out;
        if (!out.Open(path) || !out.Write("new", 3))
            return 1;
        // Staged, not yet written: nothing is backed up before Commit.
        if (!backupsIn(folder).empty())
            return 2;
        return out.Commit() ? 0 : 3;
    }),
        0);
    EXPECT_EQ(readBytes(file), "new");
    struct stat after;
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_TRUE(backupsIn(backupFolder()).empty());
    struct stat folder_;
    ASSERT_EQ(::stat(backupFolder().c_str(), &folder_), 0);
    EXPECT_EQ(folder_.st_mode & 0777, 0700u);
}

TEST_F(InPlaceSaveTest, BackupLeftByACrashStaysAndTheNextSaveNamesIt)
{
    lock("the old text");
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    const std::string path = file;
    const std::string folder = backupFolder();
    // A save killed after its backup was made: its name pattern is the
    // file's name, device and inode.
    const std::string left = folder + "/assessment.xml." + std::to_string(st.st_dev) + "-"
        + std::to_string(st.st_ino) + ".1700000000-0badf00d.backup";
    const std::string other = folder + "/assessment.xml.1-2.1700000000-0badf00d.backup";
    EXPECT_EQ(run([&] {
        // Made by the user, as their crashed save would have.
        if (::mkdir((stateHome + "/orvan").c_str(), 0700) != 0 || ::mkdir(folder.c_str(), 0700) != 0)
            return 1;
        for (const std::string& name : { left, other }) {
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd < 0 || ::write(fd, "the old text", 12) != 12)
                return 2;
            ::close(fd);
        }
        // Its log line goes to a pipe the parent reads.
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return 3;
        const int saved = ::dup(2);
        ::dup2(pipeFds[1], 2);
        CAtomicFile out;
        const bool ok = out.Open(path) && out.Write("the new text", 12) && out.Commit();
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(pipeFds[1]);
        char buffer[4096];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        const std::string log(buffer, n > 0 ? static_cast<size_t>(n) : 0);
        if (!ok)
            return 4;
        if (log.find(left) == std::string::npos || log.find(other) != std::string::npos)
            return 5;
        return 0;
    }),
        0);
    EXPECT_EQ(readBytes(file), "the new text");
    EXPECT_EQ(readBytes(left), "the old text");
    EXPECT_EQ(backupsIn(folder).size(), 2u);
}

TEST_F(InPlaceSaveTest, NoBackupNoInPlaceWrite)
{
    lock("kept");
    const std::string path = file;
    // The backup folder cannot be made: the save fails and the file stays.
    const std::string wanted = native("state");
    ASSERT_EQ(::chmod(wanted.c_str(), 0500), 0);
    EXPECT_EQ(run([&path] {
        CAtomicFile out;
        return out.Open(path) && out.Write("lost?", 5) && !out.Commit() ? 0 : 1;
    }),
        0);
    ::chmod(wanted.c_str(), 0700);
    EXPECT_EQ(readBytes(file), "kept");
}

// kill -9 at random moments of in-place saves of a 10 MB gradebook: the
// file always holds one whole version, or a backup holds the old one whole.
TEST_F(InPlaceSaveTest, KilledSavesLoseNothing)
{
    const std::string versions[2] = { gradebook('A', 10u << 20), gradebook('B', (10u << 20) + 54321) };
    lock(versions[0]);
    const std::string path = file;
    std::mt19937 random(12345);
    int mixed = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = start([&path, &versions] {
            for (int i = 1;; ++i) {
                CAtomicFile out;
                const std::string& text = versions[i % 2];
                if (!out.Open(path) || !out.Write(text.data(), text.size()) || !out.Commit())
                    return 1;
            }
        });
        ASSERT_GT(child, 0);
        if (round % 2 == 0) {
            ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 400000)(random)));
        } else {
            // Most of a save is staging and the backup: every other kill
            // waits for the file itself to start changing, then strikes
            // within the few milliseconds its bytes are written.
            struct stat before;
            ASSERT_EQ(::stat(path.c_str(), &before), 0);
            for (int wait = 0; wait < 50000; ++wait) {
                struct stat now;
                if (::stat(path.c_str(), &now) == 0
                    && (now.st_mtim.tv_sec != before.st_mtim.tv_sec
                        || now.st_mtim.tv_nsec != before.st_mtim.tv_nsec || now.st_size != before.st_size))
                    break;
                ::usleep(100);
            }
            ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 4000)(random)));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself: " << WEXITSTATUS(status);
        const std::string now = readBytes(file);
        const std::vector<std::string> backups = backupsIn(backupFolder());
        if (now != versions[0] && now != versions[1]) {
            ++mixed;
            bool whole = false;
            for (const std::string& backup : backups) {
                const std::string old = readBytes(backup);
                if (old == versions[0] || old == versions[1]) {
                    whole = true;
                    // What the user would do: put the old bytes back.
                    writeBytes(file, old, 0644);
                }
            }
            ASSERT_TRUE(whole) << "neither the file nor a backup holds a whole version";
        }
        // A backup is only ever named once whole.
        for (const std::string& backup : backups) {
            const std::string old = readBytes(backup);
            EXPECT_TRUE(old == versions[0] || old == versions[1]);
            ::unlink(backup.c_str());
        }
        if (othertest::isRoot()) {
            ASSERT_EQ(::chown(file.c_str(), othertest::kUser, othertest::kUserGroup), 0);
        }
    }
    std::printf("[          ] %d of 40 kills hit the file mid-write\n", mixed);
}

} // namespace
