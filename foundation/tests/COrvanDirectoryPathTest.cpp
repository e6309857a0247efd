#include "COrvanDirectoryPath.h"

#include "CScrivletEditionHelper.h"
#include "PathTestSupport.h"
#include "PrivateDirectory.h"

#include <pwd.h>
#include <set>

TEST(COrvanDirectoryPathTest, IsSubdirectoryOfRespectsComponentBoundary)
{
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
    COrvanDirectoryPath bare(L"a");
    EXPECT_FALSE(bare.RemoveLastSubdirectoryFromPath());
    EXPECT_EQ(bare.GetDirectoryPathString(), CAtlString(L"a"));

    EXPECT_EQ(
        COrvanDirectoryPath(L"/a").CreateFilePath(L"f.txt").GetFilePathString(), CAtlString(L"/a/f.txt"));
    EXPECT_EQ(COrvanDirectoryPath().CreateFilePath(L"f.txt").GetFilePathString(), CAtlString(L"/f.txt"));
    EXPECT_TRUE(COrvanDirectoryPath(L"/ok/dir name").IsValidForCrossPlatform());
    EXPECT_FALSE(COrvanDirectoryPath(L"/a:b").IsValidForCrossPlatform());
}

TEST(COrvanDirectoryPathTest, WellKnownDirectories)
{
    const COrvanDirectoryPath temp = COrvanDirectoryPath::GetTempDirectoryPath();
    const std::string native = CAtlStringA(temp.GetDirectoryPathString()).GetString();
    const std::string wanted = "/tmp/" + std::string(::getpwuid(::getuid())->pw_name);
    // The well-known folder, or the private stand-in when it was not safe.
    EXPECT_EQ(native.compare(0, wanted.size(), wanted), 0) << native;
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

    CScrivletEditionHelper::SetScrivletStudentMode(true);
    EXPECT_EQ(COrvanDirectoryPath::GetScrivletTempDirectoryPath().GetDirectoryPathString(),
        base + L"/Orvan Technologies/Orvan Scrivlet SE");
    EXPECT_EQ(
        COrvanDirectoryPath::GetApplicationTempFileDirectoryPath(L"orvan scrivlet").GetDirectoryPathString(),
        base + L"/Orvan Technologies/Orvan Scrivlet SE/TempFiles");
    EXPECT_EQ(COrvanDirectoryPath::GetApplicationTempFileDirectoryPath(L"Gallery").GetDirectoryPathString(),
        base + L"/Orvan Technologies/Gallery/TempFiles");
    CScrivletEditionHelper::SetScrivletStudentMode(false);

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
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_NE(EnsurePrivateDirectory(foreign), foreign);
}

class COrvanDirectoryPathDiskTest : public ScratchFolderTest { };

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
    EXPECT_EQ(
        COrvanDirectoryPath::CreateUniqueFilePath(COrvanDirectoryPath(wide("missing")), L"Notes", L"txt")
            .GetFilePathString(),
        CAtlString(L"Notes"));
}

TEST_F(COrvanDirectoryPathDiskTest, CreateUniqueSubDirectoryPathCountsFromOne)
{
    const COrvanDirectoryPath folder(wide());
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

    CAtlArray<COrvanFilePath> files;
    files.Add(COrvanFilePath(L"/kept"));
    COrvanDirectoryPath(wide()).FindFilesInDirectory(L"*.PNG", files);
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
    makeLink(native("."), native("x/imgcycle"));

    CAtlArray<COrvanDirectoryPath> found;
    COrvanDirectoryPath(wide()).ListSubDirectories(L"img*", found, true);
    ASSERT_EQ(found.GetCount(), 2u);
    EXPECT_EQ(found[0].GetDirectoryPathString(), wide("img1"));
    EXPECT_EQ(found[1].GetDirectoryPathString(), wide("x/img2"));

    CAtlArray<COrvanDirectoryPath> all;
    COrvanDirectoryPath(wide()).ListSubDirectories(L"*", all, true);
    ASSERT_EQ(all.GetCount(), 4u);
    const wchar_t* expected[] = { L"img1", L"x/img2", L"x", L"img1/zeta" };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(all[i].GetDirectoryPathString(), wide(CAtlStringA(expected[i]).GetString()));

    CAtlArray<COrvanDirectoryPath> top;
    COrvanDirectoryPath(wide()).ListSubDirectories(L"*", top, false);
    EXPECT_EQ(top.GetCount(), 2u);
}
