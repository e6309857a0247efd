/*
 * Checks directory paths, from pure text handling to questions put to the real disk. The first
 * tests edit and compare path strings. The next follow the temporary folder from $TMPDIR or the
 * system's folder, through EnsurePrivateDirectory, to the application folders below it, and expect
 * an empty path when no folder can be had. The disk tests work in a scratch folder, where native()
 * gives the byte path for system calls and wide() the same place for path objects. Process-wide
 * settings such as the student mode are switched back for later tests.
 */
#include "COrvanDirectoryPath.h"

#include "CFileManipulator.h"
#include "CScrivletEditionHelper.h"
#include "PathTestSupport.h"
#include "PrivateDirectory.h"
#include "Win32File.h"

#include <cstdlib>
#include <linux/capability.h>
#include <pwd.h>
#include <set>
#include <sys/syscall.h>

namespace {

// The name the temporary folders use for this user.
std::string loginName()
{
    // getpwuid gives null for a user id with no account entry, as can happen in a container; the
    // number then serves as the name.
    const struct passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_name ? entry->pw_name : std::to_string(::getuid());
}

// Restores $TMPDIR and the system's temporary folder when a test ends.
class TemporaryFolderScope {
public:
    TemporaryFolderScope()
        : m_tmpdir(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "")
    {
    }
    ~TemporaryFolderScope()
    {
        ::setenv("TMPDIR", m_tmpdir.c_str(), 1);
        SetSystemTemporaryDirectory(std::string());
    }

private:
    // A copy, since setenv may change the text that getenv's pointer leads to.
    std::string m_tmpdir;
};

} // namespace

TEST(COrvanDirectoryPathTest, IsSubdirectoryOfRespectsComponentBoundary)
{
    // A plain prefix test would put Gallery2 inside Gallery; the match has to end at a separator
    // or at the end of the path. Letter case is ignored, a folder counts as inside itself, and an
    // empty path on either side gives false.
    struct Case {
        const wchar_t* path;
        const wchar_t* parent;
        bool inside;
    };
    const Case cases[] = {
        { L"/data/Gallery2", L"/data/Gallery", false }, { L"/data/Gallery/x", L"/data/Gallery", true },
        { L"/DATA/gallery/x", L"/data/Gallery", true }, { L"/data/Gallery", L"/data/Gallery", true },
        { L"/data", L"/data/Gallery", false }, { L"/data/Gallery/x", L"", false }, { L"", L"/data", false },
        { L"a//b", L"a/", true }, // "a//" keeps one "/" in normal form
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CAtlStringA(c.path).GetString());
        EXPECT_EQ(COrvanDirectoryPath(c.path).IsSubdirectoryOf(COrvanDirectoryPath(c.parent)), c.inside);
    }
}

TEST(COrvanDirectoryPathTest, ComponentEditing)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* last;
    };
    const Case lastNames[] = { { L"/a/b/c", L"c" }, { L"name", L"name" }, { L"a//", L"a/" }, { L"", L"" } };
    for (const Case& c : lastNames) {
        SCOPED_TRACE(CAtlStringA(c.path).GetString());
        EXPECT_EQ(COrvanDirectoryPath(c.path).GetLastDirectoryName(), CAtlString(c.last));
    }

    COrvanDirectoryPath path(L"/a");
    path.AddDirectoryToPath(L"");
    EXPECT_EQ(path.GetDirectoryPathString(), CAtlString(L"/a"));
    path.AddDirectoryToPath(L"b\\c\\");
    EXPECT_EQ(path.GetDirectoryPathString(), CAtlString(L"/a/b/c"));
    EXPECT_TRUE(path.RemoveLastSubdirectoryFromPath());
    EXPECT_EQ(path.GetDirectoryPathString(), CAtlString(L"/a/b"));
    COrvanDirectoryPath top(L"/a");
    EXPECT_TRUE(top.RemoveLastSubdirectoryFromPath());
    EXPECT_TRUE(top.IsEmptyPath());
    // With no separator there is no parent to go back to: the call answers false and leaves the
    // path as it was, whereas /a shrinks to the empty path and answers true.
    COrvanDirectoryPath bare(L"a");
    EXPECT_FALSE(bare.RemoveLastSubdirectoryFromPath());
    EXPECT_EQ(bare.GetDirectoryPathString(), CAtlString(L"a"));

    EXPECT_EQ(
        COrvanDirectoryPath(L"/a").CreateFilePath(L"f.txt").GetFilePathString(), CAtlString(L"/a/f.txt"));
    // The separator is put in even after an empty folder, so the result lies in the root. That is
    // why the temporary folder functions must hand on an empty path instead of building on it.
    EXPECT_EQ(COrvanDirectoryPath().CreateFilePath(L"f.txt").GetFilePathString(), CAtlString(L"/f.txt"));
    EXPECT_TRUE(COrvanDirectoryPath(L"/ok/dir name").IsValidForCrossPlatform());
    EXPECT_FALSE(COrvanDirectoryPath(L"/a:b").IsValidForCrossPlatform());
}

TEST(COrvanDirectoryPathTest, WellKnownDirectories)
{
    const COrvanDirectoryPath temp = COrvanDirectoryPath::GetTempDirectoryPath();
    const std::string native = temp.GetDirectoryPathStringA_UTF8().GetString();
    // $TMPDIR is honoured: the test's own folder, never the shared /tmp.
    EXPECT_EQ(native, std::string(std::getenv("TMPDIR")) + "/" + loginName());
    struct stat st;
    ASSERT_EQ(::lstat(native.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());

    const CAtlString base = temp.GetDirectoryPathString();
    EXPECT_EQ(
        COrvanDirectoryPath::GetORVANDirectoryPath().GetDirectoryPathString(), base + L"/Orvan Technologies");
    EXPECT_EQ(COrvanDirectoryPath::GetScrivletTempDirectoryPath().GetDirectoryPathString(),
        base + L"/Orvan Technologies/Orvan Scrivlet");
    EXPECT_EQ(COrvanDirectoryPath::GetApplicationTempFileDirectoryPath(L"").GetDirectoryPathString(),
        base + L"/Orvan Technologies/TempFiles");
    EXPECT_EQ(
        COrvanDirectoryPath::GetApplicationTempFileDirectoryPath(L"orvan scrivlet").GetDirectoryPathString(),
        base + L"/Orvan Technologies/orvan scrivlet/TempFiles");

    // The mode is process-wide. It turns the Scrivlet folder into its SE form, also when that
    // folder is asked for by name in lower case, and leaves other names such as Gallery alone. It
    // has to be switched off again below, or later tests would get the SE folders.
    CScrivletEditionHelper::SetScrivletStudentMode(true);
    EXPECT_EQ(COrvanDirectoryPath::GetScrivletTempDirectoryPath().GetDirectoryPathString(),
        base + L"/Orvan Technologies/Orvan Scrivlet SE");
    EXPECT_EQ(
        COrvanDirectoryPath::GetApplicationTempFileDirectoryPath(L"orvan scrivlet").GetDirectoryPathString(),
        base + L"/Orvan Technologies/Orvan Scrivlet SE/TempFiles");
    EXPECT_EQ(COrvanDirectoryPath::GetApplicationTempFileDirectoryPath(L"Gallery").GetDirectoryPathString(),
        base + L"/Orvan Technologies/Gallery/TempFiles");
    CScrivletEditionHelper::SetScrivletStudentMode(false);

    // Holds only while no other folder for temporary files is set, so a test that calls
    // SetTempFileDirectoryPath has to clear it again.
    EXPECT_TRUE(COrvanDirectoryPath::GetTempFileDirectoryPath().IsEqualPath(temp));
}

class PrivateDirectoryTest : public ScratchFolderTest { };

TEST_F(PrivateDirectoryTest, UsesOnlyARealPrivateFolderOfThisUser)
{
    // Missing: created 0700.
    const std::string fresh = native("fresh");
    EXPECT_EQ(EnsurePrivateDirectory(fresh), fresh);
    struct stat st;
    ASSERT_EQ(::lstat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // Our own folder left open to others is closed again.
    const std::string open = native("open");
    // The mode is then set with chmod because, unlike the mode given to mkdir, it is not cut by
    // the umask: the folder really starts open to others.
    makeFolder(open);
    ::chmod(open.c_str(), 0777);
    EXPECT_EQ(EnsurePrivateDirectory(open), open);
    ASSERT_EQ(::lstat(open.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // A planted link (or a plain file) in its place is never used or changed.
    const std::string elsewhere = native("elsewhere");
    makeFolder(elsewhere);
    const std::string planted = native("planted");
    makeLink(elsewhere, planted);
    const std::string standIn = EnsurePrivateDirectory(planted);
    EXPECT_NE(standIn, planted);
    EXPECT_EQ(standIn.compare(0, planted.size() + 1, planted + "-"), 0) << standIn;
    ASSERT_EQ(::lstat(standIn.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // This looks at the link's target. chmod follows links, so a call made through the planted one
    // would have turned 0755 into 0700 here.
    ASSERT_EQ(::stat(elsewhere.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    // The stand-in is kept for the rest of the process.
    EXPECT_EQ(EnsurePrivateDirectory(planted), standIn);

    writeBytes(native("file"), "x");
    EXPECT_NE(EnsurePrivateDirectory(native("file")), native("file"));
}

TEST_F(PrivateDirectoryTest, RefusesAFolderOwnedBySomeoneElse)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder away";
    const std::string foreign = native("foreign");
    makeFolder(foreign);
    // Root could open and change this folder whoever owns it, so only a check of the owner can
    // refuse it.
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_NE(EnsurePrivateDirectory(foreign), foreign);
}

TEST_F(PrivateDirectoryTest, TemporaryFolderHonoursTmpdirThenFailsDistinctly)
{
    // Declared first so that its destructor puts the settings back even if a failed ASSERT leaves
    // the test early.
    const TemporaryFolderScope restore;
    makeFolder(native("system"));
    SetSystemTemporaryDirectory(native("system"));
    // Asks anew on each call: the test changes the settings in between and relies on no answer
    // being remembered.
    const auto temporaryFolder = [] {
        return std::string(COrvanDirectoryPath::GetTempDirectoryPath().GetDirectoryPathStringA_UTF8());
    };

    makeFolder(native("mine"));
    ::setenv("TMPDIR", (native("mine") + "/").c_str(), 1);
    EXPECT_EQ(temporaryFolder(), native("mine/" + loginName()));
    struct stat st;
    ASSERT_EQ(::lstat(native("mine/" + loginName()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // Not an absolute folder, the root, or missing: the system's folder.
    for (const std::string& value :
        { std::string("relative"), std::string(), std::string("/"), native("missing") }) {
        ::setenv("TMPDIR", value.c_str(), 1);
        EXPECT_EQ(temporaryFolder(), native("system/" + loginName())) << value;
    }

    // Neither can be had: every temporary folder is empty, none is the root
    // or a folder in it.
    SetSystemTemporaryDirectory(native("missing-too"));
    // $TMPDIR still holds the loop's last value, the missing folder, so both sources now fail.
    // Each function below has to pass the empty path on: adding a name to it would give a path in
    // the root, like /f.txt in ComponentEditing.
    EXPECT_TRUE(COrvanDirectoryPath::GetTempDirectoryPath().IsEmptyPath());
    EXPECT_TRUE(COrvanDirectoryPath::GetTempFileDirectoryPath().IsEmptyPath());
    EXPECT_TRUE(COrvanDirectoryPath::GetORVANDirectoryPath().IsEmptyPath());
    EXPECT_TRUE(COrvanDirectoryPath::GetScrivletTempDirectoryPath().IsEmptyPath());
    EXPECT_TRUE(COrvanDirectoryPath::GetApplicationTempFileDirectoryPath(L"Gallery").IsEmptyPath());
    EXPECT_TRUE(CFileManipulator::GetSpecialDirectory(0, L"Gallery").IsEmptyPath());
    EXPECT_TRUE(COrvanFilePath::CreateTempFileName(L".tmp", L"").IsEmptyPath());
    // The # shows whether a failing call writes: it has to return 0 and leave the buffer alone.
    wchar_t buffer[MAX_PATH + 1] = L"#";
    EXPECT_EQ(GetTempPath(MAX_PATH, buffer), 0u);
    EXPECT_EQ(buffer[0], L'#');
    EXPECT_FALSE(exists(native("missing-too")));
}

class COrvanDirectoryPathDiskTest : public ScratchFolderTest { };

TEST_F(COrvanDirectoryPathDiskTest, ContainsRealPathResolvesLinksAndDots)
{
    makeFolder(native("rv"));
    makeFolder(native("rv/sub"));
    makeFolder(native("rv2"));
    makeFolder(native("other"));
    // A relative target is read from the folder that holds the link, so ../other seen from rv is
    // the sibling folder other.
    makeLink("../other", native("rv/out"));
    makeLink(native("rv"), native("alias"));
    makeLink("loop", native("rv/loop"));
    makeLink(native("other/missing"), native("rv/dangling"));
    writeBytes(native("rv/sub/f.txt"), "");

    // Both paths are taken below the scratch folder and resolved before they are compared. In
    // rv/new/../sub the absent name is undone by the dots and the path ends at rv/sub;
    // rv/new/../../other ends at other, outside.
    struct Case {
        const char* directory;
        const char* path;
        bool inside;
    } cases[] = {
        { "rv", "rv", true },
        { "rv", "rv/sub", true },
        { "rv", "rv/sub/f.txt", true },
        { "rv", "rv/new/deeper", true }, // not there yet
        { "rv", "rv/new/../sub", true },
        { "rv", "rv/../../etc", false },
        { "rv", "rv/sub/../../rv2", false },
        { "rv", "rv2", false }, // only whole names
        { "rv", "RV/x", false }, // case matters
        { "rv", "rv/out/x", false }, // a link that leads out
        { "rv", "rv/sub\\..\\..\\other", false }, // "\\" is a separator of the path object
        { "rv", "alias/sub", true }, // a link that leads in
        { "alias", "rv/sub", true },
        { "rv", "rv/loop/x", false }, // cannot be resolved
        { "rv/sub", "rv", false },
        { "rv", "rv/sub/f.txt/x", false }, // below a file
        { "rv", "rv/new/../../other", false }, // leaves past a name not there yet
        { "rv", "rv/dangling", false }, // a dangling link that leads out
        { "rv", "rv/dangling/x", false },
        { "rv", "rv/./sub", true },
        { "rv/", "rv/sub", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.directory) + " holds " + c.path);
        EXPECT_EQ(COrvanDirectoryPath(wide(c.directory)).ContainsRealPath(COrvanDirectoryPath(wide(c.path))),
            c.inside);
        EXPECT_EQ(
            COrvanDirectoryPath(wide(c.directory)).ContainsRealPath(COrvanFilePath(wide(c.path))), c.inside);
    }
    EXPECT_FALSE(COrvanDirectoryPath(wide("rv")).ContainsRealPath(COrvanDirectoryPath(L"/etc")));
    EXPECT_FALSE(COrvanDirectoryPath().ContainsRealPath(COrvanDirectoryPath(wide("rv"))));
    EXPECT_FALSE(COrvanDirectoryPath(wide("rv")).ContainsRealPath(COrvanDirectoryPath()));
}

namespace {

// Clears from the effective set the capabilities that let root pass
// permission checks, keeping them permitted: access() then still answers
// as if they were there, the file system does not.
void dropOverrideCapabilities()
{
    // Version 3 of the capability call describes its sets in two blocks of 32 bits, hence the
    // array of two. Process id 0 means the calling thread.
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    // The block is cap / 32 and the bit cap % 32: CAP_DAC_OVERRIDE is 1, so bit 1 of data[0] is
    // cleared.
    for (const int cap : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER })
        data[cap / 32].effective &= ~(1u << (cap % 32));
    ::syscall(SYS_capset, &header, data);
}

} // namespace

// Compares the answers with what the kernel would really allow. The forked child gives each wrong
// answer its own bit, 1 for open, 2 for locked and 4 for foreign, so an exit status of 6 would
// mean that both locked and foreign were called writable.
TEST_F(COrvanDirectoryPathDiskTest, WriteProbeAsksTheFileSystem)
{
    makeFolder(native("open"));
    makeFolder(native("locked"));
    ::chmod(native("locked").c_str(), 0555);
    writeBytes(native("foreign"), "x", 0644);
    // Root passes the permission check on a 0555 folder, so the answer expected for locked depends
    // on who runs the test. Without root, foreign stays the runner's own writable file, and the
    // child does not ask about it.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(native("foreign").c_str(), 65534, 65534), 0);
    }

    EXPECT_TRUE(COrvanDirectoryPath(wide("open")).CanDirectoryBeWrittenTo());
    EXPECT_EQ(COrvanDirectoryPath(wide("locked")).CanDirectoryBeWrittenTo(), root);
    EXPECT_FALSE(COrvanDirectoryPath(wide("missing")).CanDirectoryBeWrittenTo());
    EXPECT_FALSE(COrvanDirectoryPath().CanDirectoryBeWrittenTo());

    // Root without the override capabilities: the mode bits and access()
    // still say yes, the file system says no.
    // In a forked child, left with _exit so that it cleans up nothing of ours.
    EXPECT_EXIT(
        {
            dropOverrideCapabilities();
            int wrong = 0;
            if (!COrvanDirectoryPath(wide("open")).CanDirectoryBeWrittenTo())
                wrong |= 1;
            if (COrvanDirectoryPath(wide("locked")).CanDirectoryBeWrittenTo())
                wrong |= 2;
            if (root && COrvanFilePath(wide("foreign")).CanFileBeWrittenTo())
                wrong |= 4;
            ::_exit(wrong);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(entryCount(native("open")), 0) << "the probe leaves nothing behind";
    ::chmod(native("locked").c_str(), 0755);
}

TEST_F(COrvanDirectoryPathDiskTest, UniqueNamesCountLinksAndRefuseNamesThatLeave)
{
    const COrvanDirectoryPath folder(wide());
    // A dangling link takes its name as much as a file does.
    makeLink(native("nowhere"), native("Notes.txt"));
    // A check that follows links would call Notes.txt free, as its target does not exist; creating
    // the file would then write through the link.
    EXPECT_EQ(COrvanDirectoryPath::CreateUniqueFilePath(folder, L"Notes", L"txt").GetFilePathString(),
        wide("Notes 2.txt"));
    makeLink(native("nowhere"), native("New"));
    EXPECT_EQ(COrvanDirectoryPath::CreateUniqueSubDirectoryPath(folder, L"New").GetDirectoryPathString(),
        wide("New1"));

    for (const wchar_t* name : { L"../x", L"a/b", L"a\\b", L".", L"..", L"" }) {
        SCOPED_TRACE(CAtlStringA(name).GetString());
        EXPECT_TRUE(COrvanDirectoryPath::CreateUniqueFilePath(folder, name, L"txt").IsEmptyPath());
        EXPECT_TRUE(COrvanDirectoryPath::CreateUniqueSubDirectoryPath(folder, name).IsEmptyPath());
        // For a missing folder a plain name comes back bare, so the name has to be judged before
        // the folder; otherwise ../x could be returned as it is.
        EXPECT_TRUE(COrvanDirectoryPath::CreateUniqueFilePath(COrvanDirectoryPath(wide("missing")), name, L"")
                        .IsEmptyPath());
    }
    // The extension becomes part of the name, so it is held to the same rule.
    EXPECT_TRUE(COrvanDirectoryPath::CreateUniqueFilePath(folder, L"x", L"/../../y").IsEmptyPath());
}

TEST_F(COrvanDirectoryPathDiskTest, CreateUniqueFilePathCountsFromTwo)
{
    const COrvanDirectoryPath folder(wide());
    EXPECT_EQ(COrvanDirectoryPath::CreateUniqueFilePath(folder, L"Notes", L"txt").GetFilePathString(),
        wide("Notes.txt"));
    writeBytes(native("Notes.txt"), "");
    EXPECT_EQ(COrvanDirectoryPath::CreateUniqueFilePath(folder, L"Notes", L"txt").GetFilePathString(),
        wide("Notes 2.txt"));
    writeBytes(native("Notes 2.txt"), "");
    EXPECT_EQ(COrvanDirectoryPath::CreateUniqueFilePath(folder, L"Notes", L".txt").GetFilePathString(),
        wide("Notes 3.txt"));
    EXPECT_EQ(
        COrvanDirectoryPath::CreateUniqueFilePath(folder, L"Other", L"").GetFilePathString(), wide("Other"));
    // With no folder to look in, the result is the bare base name, without folder or extension.
    EXPECT_EQ(
        COrvanDirectoryPath::CreateUniqueFilePath(COrvanDirectoryPath(wide("missing")), L"Notes", L"txt")
            .GetFilePathString(),
        CAtlString(L"Notes"));
}

TEST_F(COrvanDirectoryPathDiskTest, CreateUniqueSubDirectoryPathCountsFromOne)
{
    const COrvanDirectoryPath folder(wide());
    // Folders are numbered otherwise than files: New, New1, New2, from one and without a space.
    EXPECT_EQ(COrvanDirectoryPath::CreateUniqueSubDirectoryPath(folder, L"New").GetDirectoryPathString(),
        wide("New"));
    makeFolder(native("New"));
    writeBytes(native("New1"), ""); // a file takes the name too
    EXPECT_EQ(COrvanDirectoryPath::CreateUniqueSubDirectoryPath(folder, L"New").GetDirectoryPathString(),
        wide("New2"));
}

TEST_F(COrvanDirectoryPathDiskTest, FindFilesInDirectory)
{
    writeBytes(native("a.png"), "");
    writeBytes(native("b.PNG"), "");
    writeBytes(native(".hidden.PNG"), "");
    makeFolder(native("dir.PNG"));
    makeLink(native("b.PNG"), native("link.PNG"));

    // The pattern respects letter case, so *.PNG passes over a.png. Hidden files and folders are
    // left out, while a link to a file is listed.
    CAtlArray<COrvanFilePath> files;
    files.Add(COrvanFilePath(L"/kept"));
    COrvanDirectoryPath(wide()).FindFilesInDirectory(L"*.PNG", files);
    // A set, so that the test does not depend on the order of the files found; the loop starts at
    // 1 to pass over the entry put in beforehand.
    std::set<std::string> names;
    for (size_t i = 1; i < files.GetCount(); ++i)
        names.insert(CAtlStringA(files[i].GetFileName()).GetString());
    EXPECT_EQ(files[0].GetFilePathString(), CAtlString(L"/kept")); // appended, never cleared
    EXPECT_EQ(names, (std::set<std::string> { "b.PNG", "link.PNG" }));
    EXPECT_TRUE(files[1].GetDirectoryPath().IsEqualPath(COrvanDirectoryPath(wide())));

    CAtlArray<COrvanFilePath> none;
    COrvanDirectoryPath(wide("missing")).FindFilesInDirectory(L"*", none);
    EXPECT_EQ(none.GetCount(), 0u);
}

TEST_F(COrvanDirectoryPathDiskTest, ListSubDirectoriesRecursesAndSortsByLastName)
{
    makeFolder(native("x"));
    makeFolder(native("x/img2"));
    makeFolder(native("img1"));
    makeFolder(native("img1/zeta"));
    makeFolder(native(".imghidden"));
    writeBytes(native("imgfile"), "");
    makeLink(native("x"), native("imglink")); // a link is never listed or entered
    // This link leads back to the scratch folder; a search that entered links would go round in
    // it.
    makeLink(native("."), native("x/imgcycle"));

    CAtlArray<COrvanDirectoryPath> found;
    // x does not match img* and is searched all the same, which is how x/img2 is found: the
    // pattern decides what is listed, not what is entered.
    COrvanDirectoryPath(wide()).ListSubDirectories(L"img*", found, true);
    ASSERT_EQ(found.GetCount(), 2u);
    EXPECT_EQ(found[0].GetDirectoryPathString(), wide("img1"));
    EXPECT_EQ(found[1].GetDirectoryPathString(), wide("x/img2"));

    CAtlArray<COrvanDirectoryPath> all;
    COrvanDirectoryPath(wide()).ListSubDirectories(L"*", all, true);
    ASSERT_EQ(all.GetCount(), 4u);
    // The sort key is the last name, not the whole path: img1, img2, x, zeta.
    const wchar_t* expected[] = { L"img1", L"x/img2", L"x", L"img1/zeta" };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(all[i].GetDirectoryPathString(), wide(CAtlStringA(expected[i]).GetString()));

    CAtlArray<COrvanDirectoryPath> top;
    COrvanDirectoryPath(wide()).ListSubDirectories(L"*", top, false);
    EXPECT_EQ(top.GetCount(), 2u);
}
