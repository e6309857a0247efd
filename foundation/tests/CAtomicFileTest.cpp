#include "CAtomicFile.h"

#include "OtherUser.h"
#include "PathTestSupport.h"

#include <csignal>
#include <ctime>
#include <sys/file.h>
#include <sys/wait.h>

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
    for (const char* kept : { ".hidden.tmp", ".notes.0123ABCD.tmp", "a.xml.0123abcd.tmp", ".dir.xml.00000000.tmp" })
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

} // namespace
