/*
 * Checks a list of files and folders that are kept by relative key, some with an absolute place of
 * their own, against a root folder. Entries are added first; then CopyToLocation or MoveToLocation
 * carries them to a target, and Uninstall deletes them. A successful move makes the target the new
 * root and clears the absolute places, while a failed one leaves the list as it was. Several tests
 * guard the border of the root, which neither a key nor a link may cross.
 */
#include "FileList.h"
#include "ConfigurationTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace configtest;

namespace {

// Keeps the order of the map, so comparing the result checks the sorting as well as the content.
std::vector<std::string> fileKeys(const FileList& list)
{
    std::vector<std::string> keys;
    for (const auto& entry : list.GetFiles())
        keys.push_back(text(entry.first.GetFilePathString()));
    return keys;
}

TEST(FileListTest, KeysAreOrderedByCharacterCodeAndTheFirstEntryStays)
{
    const std::string base = scratch("keys");
    write(base + "/a.png", "a");
    write(base + "/other/a.png", "other");

    FileList list;
    EXPECT_TRUE(list.AddRelativeFilePath(file("a.png")));
    // Relative entries are taken without a look at the disk, where Z.png does not exist. Adding a
    // key a second time still returns true.
    EXPECT_TRUE(list.AddRelativeFilePath(file("Z.png")));
    EXPECT_TRUE(list.AddRelativeFilePath(file("a.png")));
    EXPECT_TRUE(list.AddAbsoluteFilePath(file(base + "/a.png"), dir(".")));
    // Same key "./a.png": the first entry and its place stay.
    EXPECT_TRUE(list.AddAbsoluteFilePath(file(base + "/other/a.png"), dir(".")));
    EXPECT_TRUE(list.AddRelativeFilePath(file("sub/b.png")));

    // By character code "." (46) comes before "Z" (90), "a" (97) and "s" (115). The keys "./a.png"
    // and "a.png" count as two entries.
    const std::vector<std::string> expected = { "./a.png", "Z.png", "a.png", "sub/b.png" };
    EXPECT_EQ(fileKeys(list), expected);
    EXPECT_EQ(text(list.GetFiles().begin()->second.GetFilePathString()), base + "/a.png");
}

TEST(FileListTest, AddingWhatIsNotThereIsRefused)
{
    const std::string base = scratch("refused");
    FileList list;
    EXPECT_FALSE(list.AddAbsoluteFilePath(file(base + "/missing.png"), dir(".")));
    EXPECT_FALSE(list.AddRelativeFilePath(COrvanFilePath()));
    EXPECT_FALSE(list.AddAbsoluteDirectoryPath(dir(base + "/missing"), dir(".")));
    EXPECT_FALSE(list.AddRelativeDirectoryPath(COrvanDirectoryPath()));
    // A refused call must not leave an entry behind, neither for a missing absolute place nor for
    // an empty path.
    EXPECT_TRUE(list.GetFiles().empty());
    EXPECT_TRUE(list.GetDirectories().empty());
}

TEST(FileListTest, AbsolutePlacesComeFromTheRoot)
{
    FileList list;
    list.SetRoot(dir("/a/b"));
    EXPECT_EQ(text(list.GetAbsoluteFilePath(L"x.txt").GetFilePathString()), "/a/b/x.txt");
    EXPECT_EQ(text(list.GetAbsoluteDirectoryPath(L"d").GetDirectoryPathString()), "/a/b/d");
    list.AddRelativeFilePath(file("sub/x.txt"));
    // This entry has no absolute place of its own, so one is built from the root and the key.
    EXPECT_EQ(text(list.MakeAbsolutePath(*list.GetFiles().begin()).GetFilePathString()), "/a/b/sub/x.txt");

    // Without a root a relative entry lies nowhere, never below "/".
    FileList rootless;
    rootless.AddRelativeFilePath(file("etc/passwd"));
    EXPECT_TRUE(rootless.MakeAbsolutePath(*rootless.GetFiles().begin()).IsEmptyPath());
    EXPECT_FALSE(rootless.Verify());
}

// Sets up a source folder and a list with one entry of each kind: a file with an absolute place,
// two relative files, one of them in a subfolder, and a folder that stands for everything below
// it.
class FileListCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The running test's name gives each test a scratch folder of its own.
        base = scratch(::testing::UnitTest::GetInstance()->current_test_info()->name());
        source = base + "/source";
        write(source + "/configuration.xml", "<c/>");
        write(source + "/logo.png", "logo");
        write(source + "/texts/about.txt", "about");
        write(source + "/extra/one.txt", "one");
        write(source + "/extra/deeper/two.txt", "two");
        list.SetRoot(dir(source));
        list.AddAbsoluteFilePath(file(source + "/configuration.xml"), dir("."));
        list.AddRelativeFilePath(file("logo.png"));
        list.AddRelativeFilePath(file("texts/about.txt"));
        list.AddRelativeDirectoryPath(dir("extra"));
    }

    std::string base;
    std::string source;
    FileList list;
};

TEST_F(FileListCopyTest, MoveCopiesEverythingAndSwitchesToTheTarget)
{
    const auto before = snapshot(source);
    ASSERT_TRUE(list.Verify());
    ASSERT_TRUE(list.MoveToLocation(dir(base + "/copy"), false));

    EXPECT_EQ(text(list.GetRoot().GetDirectoryPathString()), base + "/copy");
    EXPECT_EQ(read(base + "/copy/configuration.xml"), "<c/>");
    EXPECT_EQ(read(base + "/copy/texts/about.txt"), "about");
    EXPECT_EQ(read(base + "/copy/extra/deeper/two.txt"), "two");
    // With the absolute places cleared, the Verify below can only find the files through the new
    // root and their keys.
    for (const auto& entry : list.GetFiles())
        EXPECT_TRUE(entry.second.IsEmptyPath());
    EXPECT_TRUE(list.Verify());
    EXPECT_EQ(snapshot(source), before);
}

TEST_F(FileListCopyTest, MoveWithRemovalDeletesTheFormerPlacesOnlyAfterVerifying)
{
    // With true the former places are deleted after the copy, listed folders with all their
    // content.
    ASSERT_TRUE(list.MoveToLocation(dir(base + "/copy"), true));
    EXPECT_FALSE(fs::exists(source + "/logo.png"));
    EXPECT_FALSE(fs::exists(source + "/extra"));
    EXPECT_TRUE(fs::exists(base + "/copy/logo.png"));
}

TEST_F(FileListCopyTest, MoveWithAMissingFileKeepsTheListAndDeletesNothing)
{
    // The list accepts this key although no such file exists, so the copy cannot become complete.
    // Although removal is asked for, the source must then stay untouched.
    list.AddRelativeFilePath(file("missing.png"));
    const auto before = snapshot(source);
    const FileList::FileMap files = list.GetFiles();

    EXPECT_FALSE(list.MoveToLocation(dir(base + "/copy"), true));
    EXPECT_EQ(text(list.GetRoot().GetDirectoryPathString()), source);
    EXPECT_EQ(list.GetFiles().size(), files.size());
    // The first key is "./configuration.xml", as "." sorts before letters. Its absolute place
    // still points into the source, so the list has not switched.
    EXPECT_EQ(text(list.GetFiles().begin()->second.GetFilePathString()), source + "/configuration.xml");
    EXPECT_EQ(snapshot(source), before);
}

TEST_F(FileListCopyTest, UninstallDeletesTheEntriesButKeepsThem)
{
    // Uninstall goes by the entries and not by the folder, so a file that no entry names survives.
    write(source + "/unlisted.txt", "stays");
    ASSERT_TRUE(list.Uninstall());
    EXPECT_FALSE(fs::exists(source + "/logo.png"));
    EXPECT_FALSE(fs::exists(source + "/texts/about.txt"));
    EXPECT_FALSE(fs::exists(source + "/extra"));
    EXPECT_TRUE(fs::exists(source + "/unlisted.txt"));
    EXPECT_EQ(list.GetFiles().size(), 3u);
    // Already gone counts as deleted.
    EXPECT_TRUE(list.Uninstall());
}

// Keys that climb out of the root, and links that lead out of it, neither
// bring outside files into a copy nor let a deletion reach them.
TEST_F(FileListCopyTest, NothingOutsideTheRootIsCopiedOrDeleted)
{
    write(base + "/secret.txt", "secret");
    write(base + "/secretdir/s.txt", "secret");
    fs::create_symlink(base + "/secret.txt", source + "/link.txt");
    fs::create_directory_symlink(base + "/secretdir", source + "/linkdir");
    const auto outside = snapshot(base + "/secretdir");

    // Three ways out of the root: climbing with "..", a link as the last part, and a linked folder
    // in the middle of the path. Each key gets its own list, so one refusal cannot hide another.
    for (const char* key : { "../secret.txt", "link.txt", "linkdir/s.txt" }) {
        SCOPED_TRACE(key);
        FileList hostile;
        hostile.SetRoot(dir(source));
        hostile.AddRelativeFilePath(file(key));
        EXPECT_FALSE(hostile.CopyToLocation(dir(base + "/copy")));
        // At most a link inside the root goes, never what it leads to.
        hostile.Uninstall();
    }
    // The same for folder entries, where following the link would take in or delete a whole tree.
    for (const char* key : { "../secretdir", "linkdir" }) {
        SCOPED_TRACE(key);
        FileList hostile;
        hostile.SetRoot(dir(source));
        hostile.AddRelativeDirectoryPath(dir(key));
        EXPECT_FALSE(hostile.CopyToLocation(dir(base + "/copy")));
        hostile.Uninstall();
    }
    EXPECT_EQ(read(base + "/secret.txt"), "secret");
    EXPECT_EQ(snapshot(base + "/secretdir"), outside);
    EXPECT_FALSE(fs::exists(base + "/copy/secret.txt"));
    EXPECT_FALSE(fs::exists(base + "/copy/link.txt"));
    EXPECT_FALSE(fs::exists(base + "/copy/linkdir/s.txt"));
    EXPECT_FALSE(fs::exists(base + "/copy/secretdir"));
}

TEST_F(FileListCopyTest, ACopyNeverWritesThroughALinkAtTheTarget)
{
    write(base + "/victim.txt", "victim");
    fs::create_directories(base + "/copy");
    // Opening copy/logo.png for writing would follow the link and overwrite victim.txt. The entry
    // has to fail instead, which makes the whole result false.
    fs::create_symlink(base + "/victim.txt", base + "/copy/logo.png");
    EXPECT_FALSE(list.CopyToLocation(dir(base + "/copy")));
    EXPECT_EQ(read(base + "/victim.txt"), "victim");
    // The other entries are still copied.
    EXPECT_EQ(read(base + "/copy/texts/about.txt"), "about");
}

TEST(FileListTest, RecursivelyAddsAFolderOutsideTheRoot)
{
    const std::string base = scratch("recursive");
    write(base + "/root/x", "");
    write(base + "/content/a.png", "a");
    write(base + "/content/b.txt", "b");
    write(base + "/content/.hidden.png", "h");
    write(base + "/content/sub/c.png", "c");

    FileList list;
    list.SetRoot(dir(base + "/root"));
    EXPECT_TRUE(list.RecursivelyAddDirectoryContent(dir(base + "/content"), dir("pics"), L"*.png"));
    // The pattern leaves out b.txt. The file .hidden.png would match by its ending but is skipped
    // as hidden, and sub/c.png keeps its subfolder below the new prefix pics.
    const std::vector<std::string> expected = { "pics/a.png", "pics/sub/c.png" };
    EXPECT_EQ(fileKeys(list), expected);

    FileList inside;
    inside.SetRoot(dir(base));
    // The content folder lies below this root, so the call is refused although the pattern fits
    // every name.
    EXPECT_FALSE(inside.RecursivelyAddDirectoryContent(dir(base + "/content"), dir("pics"), L"*"));
    EXPECT_TRUE(inside.GetFiles().empty());

    FileList rootless;
    // Without a root the call is refused as well.
    EXPECT_FALSE(rootless.RecursivelyAddDirectoryContent(dir(base + "/content"), dir("pics"), L"*"));
}

} // namespace
