/*
 * Checks the temporary files that stand in for a target while it is being written, against a real
 * scratch folder. Create gets the descriptor of that folder and returns an open, locked file plus
 * its name. Stem and IsTemporaryName then tie that name back to its target, and
 * RemoveStaleTemporaryFilesIn shows that the lock decides what is swept.
 */
#include "CAtomicTemporary.h"
#include "CAtomicFile.h"

#include "PathTestSupport.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

class CAtomicTemporaryTest : public ScratchFolderTest {
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        folderFd = ::open(native().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folderFd, 0);
    }
    void TearDown() override { ::close(folderFd); }

    int folderFd = -1;
};

} // namespace

// The file is new, hidden beside its target, named as the clean-up knows
// it, and locked while its writer holds it: the clean-up takes it only once
// the writer is gone.
TEST_F(CAtomicTemporaryTest, NewLockedAndKnownToTheCleanUp)
{
    const std::string target = std::string(250, 'n') + ".png";
    std::string held;
    const int fd = CAtomicTemporary::Create(folderFd, target, O_WRONLY | O_NOFOLLOW, held);
    ASSERT_GE(fd, 0);
    // The 254-character target would outgrow a 255-character file name once a dot, an eight-digit
    // ending and .tmp were added, so the stem is cut; this comparison holds only for a stem of
    // exactly 201 characters.
    EXPECT_EQ(held.compare(0, 201, CAtomicTemporary::Stem(target)), 0);
    EXPECT_TRUE(CAtomicTemporary::IsTemporaryName(held, CAtomicTemporary::Stem(target)));
    EXPECT_TRUE(CAtomicTemporary::IsTemporaryName(held, std::string()));
    EXPECT_FALSE(CAtomicTemporary::IsTemporaryName(held, CAtomicTemporary::Stem("other.png")));
    EXPECT_LE(held.size(), 255u);
    // flock belongs to an open file description, so a second open conflicts with the first even
    // inside one process.
    const int other = ::open(native(held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);

    std::string left;
    const int dead = CAtomicTemporary::Create(folderFd, "item.png", O_RDWR, left);
    ASSERT_GE(dead, 0);
    ::close(dead);
    // Age zero rules out youth as the reason for sparing a file: of the two, one is removed and
    // the locked one stays.
    EXPECT_EQ(CAtomicFile::RemoveStaleTemporaryFilesIn(native(), std::chrono::seconds(0)), 1);
    EXPECT_TRUE(::access(native(held).c_str(), F_OK) == 0);
    EXPECT_FALSE(::access(native(left).c_str(), F_OK) == 0);
    ::close(fd);
}

TEST_F(CAtomicTemporaryTest, NamesCloseToThePatternAreNotIts)
{
    const std::string stem = CAtomicTemporary::Stem("a.xml");
    for (const char* name : { ".a.xml.0123abcd.tmp", ".a.xml.0123ABCD.tmp", ".a.xml.0123abc.tmp",
             ".a.xml.0123abcd.tmp.txt", "a.xml.0123abcd.tmp", ".a.xml0123abcd.tmp", ".b.xml.0123abcd.tmp" }) {
        const std::string entry(name);
        EXPECT_EQ(CAtomicTemporary::IsTemporaryName(entry, stem), entry == ".a.xml.0123abcd.tmp") << entry;
    }
    // A folder that cannot be written: nothing made, the reason kept.
    std::string created;
    EXPECT_LT(CAtomicTemporary::Create(-1, "a.xml", O_RDWR, created), 0);
    EXPECT_EQ(errno, EBADF);
    EXPECT_TRUE(created.empty());
}
