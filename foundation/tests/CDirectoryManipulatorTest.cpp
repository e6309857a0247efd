/*
 * Exercises creating, emptying, removing, copying and moving folder trees on a real file system,
 * with results read back through plain path helpers. Tests build their input below a scratch
 * folder, mostly with makeTree, and name it in two ways: native gives the byte path for setting up
 * and checking, dir gives the path object handed to CDirectoryManipulator. Copies and moves share
 * RecursivelyCopyDirectory, whose last argument chooses a move. Two rules run through the cases: a
 * symbolic link inside a tree is handled as a link and not followed, and one failing entry is
 * reported without stopping work on its siblings.
 */
#include "CDirectoryManipulator.h"

#include "PathTestSupport.h"

class CDirectoryManipulatorTest : public ScratchFolderTest {
protected:
    // An empty relative name gives the scratch folder itself, unlike a default-constructed
    // COrvanDirectoryPath, which the copy refuses as an invalid argument.
    COrvanDirectoryPath dir(const std::string& relative) const { return COrvanDirectoryPath(wide(relative)); }

    // tree/a.txt, tree/sub/b.txt, tree/sub/deeper/c.txt
    void makeTree()
    {
        makeFolder(native("tree"));
        makeFolder(native("tree/sub"));
        makeFolder(native("tree/sub/deeper"));
        writeBytes(native("tree/a.txt"), "a");
        writeBytes(native("tree/sub/b.txt"), "b");
        writeBytes(native("tree/sub/deeper/c.txt"), "c");
    }
};

TEST_F(CDirectoryManipulatorTest, CreateAndRemoveDirectory)
{
    // The missing parents a and a/b are made on the way, and asking again for the existing folder
    // still succeeds.
    EXPECT_TRUE(CDirectoryManipulator::CreateDirectory(dir("a/b/c")));
    EXPECT_TRUE(exists(native("a/b/c")));
    EXPECT_TRUE(CDirectoryManipulator::CreateDirectory(dir("a/b/c")));

    EXPECT_FALSE(CDirectoryManipulator::RemoveDirectory(dir("a/b"))); // not empty
    EXPECT_TRUE(CDirectoryManipulator::RemoveDirectory(dir("a/b/c")));
    EXPECT_FALSE(exists(native("a/b/c")));
    EXPECT_TRUE(CDirectoryManipulator::RemoveDirectory(dir("a/b/c"))); // absent counts as removed

    writeBytes(native("file"), "");
    // A regular file in the path cannot hold a folder, so creation must fail here.
    EXPECT_FALSE(CDirectoryManipulator::CreateDirectory(dir("file/below")));
}

TEST_F(CDirectoryManipulatorTest, RemoveFilesFromDirectoryByPattern)
{
    writeBytes(native("a.tmp"), "");
    // Mode 0444 does not protect the file: deleting a name needs write permission on the folder,
    // not on the file.
    writeBytes(native("b.tmp"), "", 0444);
    writeBytes(native("keep.txt"), "");
    EXPECT_TRUE(CDirectoryManipulator::RemoveFilesFromDirectory(dir(""), L"*.tmp"));
    EXPECT_FALSE(exists(native("a.tmp")));
    EXPECT_FALSE(exists(native("b.tmp")));
    EXPECT_TRUE(exists(native("keep.txt")));
}

TEST_F(CDirectoryManipulatorTest, RemoveDirectoryAndContents)
{
    makeTree();
    ::chmod(native("tree/sub/b.txt").c_str(), 0444);
    EXPECT_TRUE(CDirectoryManipulator::RemoveDirectoryAndContents(dir("tree")));
    EXPECT_FALSE(exists(native("tree")));
    EXPECT_TRUE(CDirectoryManipulator::RemoveDirectoryAndContents(dir("tree")));
}

TEST_F(CDirectoryManipulatorTest, HiddenEntriesStayAndRemovalReportsFailure)
{
    makeTree();
    writeBytes(native("tree/sub/.hidden"), "h");
    // The hidden file keeps sub from being removed, hence false, yet a.txt and deeper are gone:
    // the deletion carries on past what it leaves behind.
    EXPECT_FALSE(CDirectoryManipulator::RemoveAllFilesAndSubDirectories(dir("tree")));
    EXPECT_EQ(readBytes(native("tree/sub/.hidden")), "h");
    EXPECT_FALSE(exists(native("tree/a.txt")));
    EXPECT_FALSE(exists(native("tree/sub/deeper")));

    // Removing the folder itself takes hidden names too.
    makeFolder(native("tree/.git"));
    writeBytes(native("tree/.git/config"), "c", 0444);
    EXPECT_TRUE(CDirectoryManipulator::RemoveDirectoryAndContents(dir("tree")));
    EXPECT_FALSE(exists(native("tree")));
}

TEST_F(CDirectoryManipulatorTest, PatternsMatchNamesThatAreNotUtf8)
{
    // "caf\xE9.tmp" used to read as "caf": the wrong file went.
    writeBytes(native("caf"), "unrelated");
    writeBytes(native("caf\xE9.tmp"), "");
    makeFolder(native("\xE9t\xE9"));
    writeBytes(native("\xE9t\xE9/\xFF.tmp"), "");
    EXPECT_TRUE(CDirectoryManipulator::RemoveFilesFromDirectory(dir(""), L"*.tmp"));
    // Here the folder's own name is not UTF-8 either, so the path has to survive the trip through
    // wide characters and come back as the same bytes.
    EXPECT_TRUE(CDirectoryManipulator::RemoveFilesFromDirectory(dir("\xE9t\xE9"), L"*.tmp"));
    EXPECT_EQ(readBytes(native("caf")), "unrelated");
    EXPECT_FALSE(exists(native("caf\xE9.tmp")));
    EXPECT_FALSE(exists(native("\xE9t\xE9/\xFF.tmp")));
    EXPECT_TRUE(exists(native("\xE9t\xE9")));
    // Qt cannot remove names that are not UTF-8.
    EXPECT_TRUE(CDirectoryManipulator::RemoveDirectoryAndContents(dir("")));
}

TEST_F(CDirectoryManipulatorTest, CopyTree)
{
    makeTree();
    writeBytes(native("tree/.hidden"), "h");
    ASSERT_EQ(CDirectoryManipulator::RecursivelyCopyDirectory(dir("tree"), dir("copy"), false), S_OK);
    EXPECT_EQ(readBytes(native("copy/a.txt")), "a");
    EXPECT_EQ(readBytes(native("copy/sub/b.txt")), "b");
    EXPECT_EQ(readBytes(native("copy/sub/deeper/c.txt")), "c");
    EXPECT_FALSE(exists(native("copy/.hidden")));
    EXPECT_EQ(readBytes(native("tree/sub/deeper/c.txt")), "c");

    // Copying again overwrites.
    writeBytes(native("tree/a.txt"), "A");
    EXPECT_EQ(CDirectoryManipulator::RecursivelyCopyDirectory(dir("tree"), dir("copy"), false), S_OK);
    EXPECT_EQ(readBytes(native("copy/a.txt")), "A");
}

TEST_F(CDirectoryManipulatorTest, MoveTreeLeavesEmptySourceFolders)
{
    makeTree();
    ASSERT_EQ(CDirectoryManipulator::RecursivelyCopyDirectory(dir("tree"), dir("moved"), true), S_OK);
    EXPECT_EQ(readBytes(native("moved/sub/deeper/c.txt")), "c");
    EXPECT_FALSE(exists(native("tree/a.txt")));
    EXPECT_FALSE(exists(native("tree/sub/deeper/c.txt")));
    EXPECT_TRUE(exists(native("tree/sub/deeper")));
}

TEST_F(CDirectoryManipulatorTest, CopyRejectsBadArguments)
{
    // A missing source must fail without creating the target, so that no empty folder is left
    // behind.
    EXPECT_EQ(CDirectoryManipulator::RecursivelyCopyDirectory(dir("missing"), dir("target"), false), E_FAIL);
    EXPECT_FALSE(exists(native("target")));
    EXPECT_EQ(CDirectoryManipulator::RecursivelyCopyDirectory(COrvanDirectoryPath(), dir("target"), false),
        E_INVALIDARG);
    makeTree();
    EXPECT_EQ(CDirectoryManipulator::RecursivelyCopyDirectory(dir("tree"), COrvanDirectoryPath(), false),
        E_INVALIDARG);
    // Into itself would never end.
    EXPECT_EQ(CDirectoryManipulator::RecursivelyCopyDirectory(dir("tree"), dir("tree/sub/copy"), false),
        E_INVALIDARG);
    EXPECT_FALSE(exists(native("tree/sub/copy")));
    // A sibling whose name only begins like the source is not inside it.
    EXPECT_EQ(CDirectoryManipulator::RecursivelyCopyDirectory(dir("tree"), dir("tree2"), false), S_OK);
    EXPECT_EQ(readBytes(native("tree2/sub/b.txt")), "b");
}

TEST_F(CDirectoryManipulatorTest, CopyIntoAnAliasOfItselfIsRefused)
{
    makeTree();
    makeLink(native("tree"), native("alias"));
    // "alias/copy" is "tree/copy": it would nest without end.
    EXPECT_EQ(
        CDirectoryManipulator::RecursivelyCopyDirectory(dir("tree"), dir("alias/copy"), false), E_INVALIDARG);
    // Now the link is the source: both sides must be resolved before comparing, as the text of
    // alias is no prefix of tree/sub/copy.
    EXPECT_EQ(CDirectoryManipulator::RecursivelyCopyDirectory(dir("alias"), dir("tree/sub/copy"), true),
        E_INVALIDARG);
    // Resolving the dots turns this target into tree/copy, directly inside the source.
    EXPECT_EQ(CDirectoryManipulator::RecursivelyCopyDirectory(dir("tree"), dir("tree/sub/../copy"), false),
        E_INVALIDARG);
    EXPECT_FALSE(exists(native("tree/copy")));
    EXPECT_FALSE(exists(native("tree/sub/copy")));
    // The two entries are a.txt and sub, so no refused call left anything behind.
    EXPECT_EQ(entryCount(native("tree")), 2);
    // Onto itself is no nesting: the files stay as they were.
    EXPECT_EQ(CDirectoryManipulator::RecursivelyCopyDirectory(dir("tree"), dir("alias"), true), S_OK);
    // A move onto itself could delete each file right after copying it, so the content is read
    // back to show that it survived.
    EXPECT_EQ(readBytes(native("tree/sub/deeper/c.txt")), "c");
}

TEST_F(CDirectoryManipulatorTest, FailureInASubfolderDoesNotStopItsSiblings)
{
    makeTree();
    makeFolder(native("tree/sub/zz"));
    writeBytes(native("tree/sub/zz/z.txt"), "z");
    makeFolder(native("tree/zz"));
    writeBytes(native("tree/zz/z.txt"), "z");
    makeFolder(native("copy"));
    makeFolder(native("copy/sub"));
    makeFolder(native("copy/sub/b.txt")); // a folder where a file must go: even root cannot write it

    // b.txt cannot be written, so the result is E_FAIL, but its sibling folders deeper and zz, and
    // tree/zz one level up, are still copied.
    EXPECT_EQ(CDirectoryManipulator::RecursivelyCopyDirectory(dir("tree"), dir("copy"), false), E_FAIL);
    EXPECT_EQ(readBytes(native("copy/sub/deeper/c.txt")), "c");
    EXPECT_EQ(readBytes(native("copy/sub/zz/z.txt")), "z");
    EXPECT_EQ(readBytes(native("copy/zz/z.txt")), "z");
}

TEST_F(CDirectoryManipulatorTest, PartialCopyFailureIsReported)
{
    makeTree();
    makeFolder(native("copy"));
    makeFolder(native("copy/a.txt")); // a folder where a file must go: even root cannot write it
    EXPECT_EQ(CDirectoryManipulator::RecursivelyCopyDirectory(dir("tree"), dir("copy"), false), E_FAIL);
    // The other entries were still copied.
    EXPECT_EQ(readBytes(native("copy/sub/deeper/c.txt")), "c");

    writeBytes(native("blocked"), ""); // a regular file where the target folder must go
    // The target's parent is a file, so the target folder cannot be made and the copy fails.
    EXPECT_EQ(
        CDirectoryManipulator::RecursivelyCopyDirectory(dir("tree"), dir("blocked/copy"), false), E_FAIL);
}

TEST_F(CDirectoryManipulatorTest, LinkToOutsideFolderIsCopiedAndDeletedAsALink)
{
    makeTree();
    makeFolder(native("outside"));
    // Mode 0444 serves as a marker: a copy or removal that changed permissions through the link
    // would show in the stat check at the end.
    writeBytes(native("outside/precious.txt"), "precious", 0444);
    makeLink(native("outside"), native("tree/sub/out"));
    makeLink(native("outside/precious.txt"), native("tree/filelink"));

    ASSERT_EQ(CDirectoryManipulator::RecursivelyCopyDirectory(dir("tree"), dir("copy"), false), S_OK);
    EXPECT_TRUE(isLink(native("copy/sub/out")));
    EXPECT_TRUE(isLink(native("copy/filelink")));
    EXPECT_EQ(readBytes(native("copy/sub/deeper/c.txt")), "c");

    // Both trees hold links to the same outside folder; deleting them must unlink the names
    // without entering it.
    EXPECT_TRUE(CDirectoryManipulator::RemoveDirectoryAndContents(dir("copy")));
    EXPECT_TRUE(CDirectoryManipulator::RemoveDirectoryAndContents(dir("tree")));
    EXPECT_FALSE(exists(native("copy")));
    EXPECT_FALSE(exists(native("tree")));
    EXPECT_EQ(readBytes(native("outside/precious.txt")), "precious");
    EXPECT_EQ(entryCount(native("outside")), 1);
    struct stat st;
    ASSERT_EQ(::stat(native("outside/precious.txt").c_str(), &st), 0);
    // The mask 07777 drops the file-type bits that st_mode also holds, leaving the permissions to
    // compare.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST_F(CDirectoryManipulatorTest, LinkCycleEndsAndMovesAsALink)
{
    makeTree();
    // A relative target is resolved from the folder holding the link, so up leads to tree/sub, an
    // ancestor; following it would loop.
    makeLink("..", native("tree/sub/deeper/up"));
    makeLink(native("tree"), native("tree/self"));

    ASSERT_EQ(CDirectoryManipulator::RecursivelyCopyDirectory(dir("tree"), dir("copy"), false), S_OK);
    EXPECT_TRUE(isLink(native("copy/sub/deeper/up")));
    EXPECT_TRUE(isLink(native("copy/self")));

    // The source is now the first copy, so its links are moved on as links while tree stays for
    // its own removal below.
    ASSERT_EQ(CDirectoryManipulator::RecursivelyCopyDirectory(dir("copy"), dir("moved"), true), S_OK);
    EXPECT_TRUE(isLink(native("moved/self")));
    EXPECT_FALSE(exists(native("copy/self")));

    EXPECT_TRUE(CDirectoryManipulator::RemoveDirectoryAndContents(dir("tree")));
    EXPECT_TRUE(CDirectoryManipulator::RemoveDirectoryAndContents(dir("moved")));
    EXPECT_FALSE(exists(native("tree")));
    EXPECT_FALSE(exists(native("moved")));
}

TEST_F(CDirectoryManipulatorTest, NeverCopiesThroughALinkInTheTarget)
{
    makeTree();
    makeFolder(native("outside"));
    makeFolder(native("copy"));
    makeLink(native("outside"), native("copy/sub"));
    writeBytes(native("outside/victim"), "safe");
    makeLink(native("outside/victim"), native("copy/a.txt"));

    // sub is a link where a folder is needed, so that branch fails and nothing lands in outside.
    // a.txt is a link where a file is needed: it is replaced by a regular file, leaving victim
    // unchanged.
    EXPECT_EQ(CDirectoryManipulator::RecursivelyCopyDirectory(dir("tree"), dir("copy"), false), E_FAIL);
    EXPECT_EQ(readBytes(native("outside/victim")), "safe");
    EXPECT_EQ(entryCount(native("outside")), 1);
    EXPECT_EQ(readBytes(native("copy/a.txt")), "a");
    EXPECT_FALSE(isLink(native("copy/a.txt")));
}

TEST_F(CDirectoryManipulatorTest, RemovingALinkedFolderRemovesOnlyTheLink)
{
    makeTree();
    makeLink(native("tree"), native("alias"));
    // A link named as the folder to remove is itself unlinked, in contrast to the copy, which
    // looks through a link given as its source or target folder.
    EXPECT_TRUE(CDirectoryManipulator::RemoveDirectoryAndContents(dir("alias")));
    EXPECT_FALSE(exists(native("alias")));
    EXPECT_EQ(readBytes(native("tree/sub/deeper/c.txt")), "c");
}
