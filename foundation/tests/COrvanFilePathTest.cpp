/*
 * Checks file paths and the text conversions around them. A path object first brings its text to
 * one normal form, and its name parts and comparisons work on that. The conversions decide how the
 * text crosses to UTF-8, to file links and to the bytes of the file system; what cannot be carried
 * gives an empty text, except in the variant that replaces it. The disk tests then ask about real
 * files in a scratch folder and choose temporary names, through a process-wide folder setting that
 * is cleared afterwards.
 */
#include "COrvanFilePath.h"

#include "Crc32.h"
#include "PathTestSupport.h"

#include <clocale>
#include <string>
#include <unistd.h>

TEST(COrvanFilePathTest, NormalForm)
{
    // Only separators change: backslashes turn into slashes and one trailing slash goes, so a//
    // keeps one. Dots are not resolved and letter case stays. The three ways in must agree, or a
    // path would differ with the way it was made.
    struct Case {
        const wchar_t* input;
        const wchar_t* stored;
    };
    const Case cases[] = {
        { L"C:\\Temp\\", L"C:/Temp" },
        { L"/", L"" },
        { L"a//", L"a/" },
        { L"\\\\server\\share\\x.txt", L"//server/share/x.txt" },
        { L"./a/../B/c.TXT", L"./a/../B/c.TXT" },
        { L"relative\\dir/", L"relative/dir" },
        { L"", L"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CAtlStringA(c.input).GetString());
        EXPECT_EQ(COrvanFilePath(c.input).GetFilePathString(), CAtlString(c.stored));
        EXPECT_EQ(COrvanDirectoryPath(c.input).GetDirectoryPathString(), CAtlString(c.stored));
        EXPECT_EQ(FixFolderPathForPlatform(c.input), CAtlString(c.stored));
    }
    // The root has no stored form of its own; it becomes the empty path, which the temporary file
    // functions take as no folder at all.
    EXPECT_TRUE(COrvanFilePath(L"/").IsEmptyPath());
}

TEST(COrvanFilePathTest, NameParts)
{
    // The extension runs from the last dot of the name and includes it, so base and extension
    // joined give the name again. .profile is thus all extension with an empty base, and the dot
    // in dir.d does not count.
    struct Case {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* base;
        const wchar_t* extension;
        const wchar_t* directory;
    };
    const Case cases[] = {
        { L"/home/u/.profile", L".profile", L"", L".profile", L"/home/u" },
        { L"dir.d/file", L"file", L"file", L"", L"dir.d" },
        { L"x.tar.gz", L"x.tar.gz", L"x.tar", L".gz", L"" },
        { L"/top.txt", L"top.txt", L"top", L".txt", L"" },
        { L"/a/b/name.", L"name.", L"name", L".", L"/a/b" },
        { L"plain", L"plain", L"plain", L"", L"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CAtlStringA(c.path).GetString());
        const COrvanFilePath path(c.path);
        EXPECT_EQ(path.GetFileName(), CAtlString(c.name));
        EXPECT_EQ(path.GetBaseFileName(), CAtlString(c.base));
        EXPECT_EQ(path.GetFileExtension(), CAtlString(c.extension));
        EXPECT_EQ(path.GetDirectoryPath().GetDirectoryPathString(), CAtlString(c.directory));
    }
}

TEST(COrvanFilePathTest, RenameFileExtension)
{
    // The new extension is put in as given, with no dot added: png turns x.txt into xpng. Where
    // there is no old extension it is appended.
    struct Case {
        const wchar_t* path;
        const wchar_t* extension;
        const wchar_t* result;
    };
    const Case cases[] = {
        { L"x.tar.gz", L".png", L"x.tar.png" },
        { L"x", L".png", L"x.png" },
        { L"x.txt", L"png", L"xpng" },
        { L"dir.d/file", L".txt", L"dir.d/file.txt" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CAtlStringA(c.path).GetString());
        COrvanFilePath path(c.path);
        path.RenameFileExtension(c.extension);
        EXPECT_EQ(path.GetFilePathString(), CAtlString(c.result));
    }
}

TEST(COrvanFilePathTest, ComparisonsAndShortcutKindsIgnoreCase)
{
    EXPECT_TRUE(COrvanFilePath(L"/A/b.TXT").IsEqualPath(COrvanFilePath(L"/a/B.txt")));
    EXPECT_FALSE(COrvanFilePath(L"/a/b.txt").IsEqualPath(COrvanFilePath(L"/a/b.txt2")));
    EXPECT_TRUE(COrvanFilePath(L"/x/Link.LNK").IsShortCut());
    EXPECT_FALSE(COrvanFilePath(L"/x/lnk").IsShortCut());
    EXPECT_TRUE(COrvanFilePath(L"site.Url").IsURLShortCut());
    EXPECT_FALSE(COrvanFilePath(L"site.url.txt").IsURLShortCut());
}

TEST(COrvanFilePathTest, CrossPlatformNameRules)
{
    // A path may hold one colon, that of a drive at the start followed by a separator, so
    // C:\dir\file passes and C:dir does not. The name rule allows no colon but lets separators
    // through, as /a/b c.txt shows.
    struct Case {
        const wchar_t* text;
        bool validPath;
        bool validName;
    };
    const Case cases[] = {
        { L"C:\\dir\\file", true, false },
        { L"C:dir", false, false },
        { L"/a/b:c", false, false },
        { L"C:\\dir:x", false, false },
        { L"/a/b c.txt", true, true },
        { L"a?b", false, false },
        { L"a\"b", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CAtlStringA(c.text).GetString());
        EXPECT_EQ(FilePathIsValidForAllPlatforms(c.text), c.validPath);
        EXPECT_EQ(FileNameIsValidForAllPlatforms(c.text), c.validName);
    }

    CAtlString path(L"C:\\a:b|c<d>\"e?*");
    FixFilePathInvalidCharacters(path);
    EXPECT_EQ(path, CAtlString(L"C:\\abcde"));
    CAtlString noDrive(L"x:y/z:");
    FixFilePathInvalidCharacters(noDrive);
    EXPECT_EQ(noDrive, CAtlString(L"xy/z"));
    CAtlString name(L"C:\\a:b|c");
    FixFileNameInvalidCharacters(name);
    EXPECT_EQ(name, CAtlString(L"C\\abc"));
    // Unlike the two functions above, this one drops separators too, so the result is a single
    // name.
    EXPECT_EQ(COrvanFilePath::MakeNameLegal(L"a/b\\c:d|e<f>g?h*i\"j"), CAtlString(L"abcdefghij"));
}

TEST(COrvanFilePathTest, WindowsFileNames)
{
    // Device names are reserved in either letter case and with an extension, as in aux.txt; the
    // numbered ones run from 1 to 9, so com0 and COM10 pass. A name that is only an extension is
    // refused as well.
    struct Case {
        const wchar_t* path;
        bool valid;
    };
    const Case cases[] = {
        { L"/d/aux.txt", false },
        { L"/d/Aux", false },
        { L"COM10", true },
        { L"com0", true },
        { L"lpt9.log", false },
        { L".hidden", false },
        { L"a.b.c", true },
        { L"/d/a:b", false },
        { L"/d/readme", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CAtlStringA(c.path).GetString());
        EXPECT_EQ(COrvanFilePath(c.path).IsValidWindowsFileName(), c.valid);
    }
}

TEST(COrvanFilePathTest, MakeValidForCrossPlatformRepairsTheName)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* result;
    };
    const Case cases[] = {
        { L"/d/a:b?.txt", L"/d/ab.txt" },
        { L"/d/.txt", L"/d/untitled.txt" },
        { L"/d/??", L"/d/untitled" },
        { L"bare*name", L"barename" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CAtlStringA(c.path).GetString());
        COrvanFilePath path(c.path);
        path.MakeValidForCrossPlatform(L"untitled");
        EXPECT_EQ(path.GetFilePathString(), CAtlString(c.result));
    }
}

TEST(COrvanFilePathTest, CleanupKeepsOnlyTheLastDrive)
{
    // Everything before the last drive goes, here C:\work\. A single drive at the start has
    // nothing before it and stays.
    CAtlString doubled(L"C:\\work\\D:\\data\\x.txt");
    CleanupPathNameBecauseWindowsHasBugs(doubled);
    EXPECT_EQ(doubled, CAtlString(L"D:\\data\\x.txt"));
    CAtlString single(L"C:\\data\\x.txt");
    CleanupPathNameBecauseWindowsHasBugs(single);
    EXPECT_EQ(single, CAtlString(L"C:\\data\\x.txt"));
}

TEST(COrvanFilePathTest, CreateFromFileUrl)
{
    COrvanFilePath path(L"/keep");
    EXPECT_FALSE(path.createFromFileURL(L"http://host/x"));
    EXPECT_EQ(path.GetFilePathString(), CAtlString(L"/keep"));
    EXPECT_FALSE(path.createFromFileURL(L"FILE:///x")); // case matters
    // Text before the scheme is passed over, %20 is decoded and the normal form drops the final
    // slash.
    EXPECT_TRUE(path.createFromFileURL(L"see file:///tmp/a%20b/"));
    EXPECT_EQ(path.GetFilePathString(), CAtlString(L"/tmp/a%20b"));
}

TEST(COrvanFilePathTest, TextConversions)
{
    // Holds characters of two, three and four UTF-8 bytes, so that each length is converted both
    // ways. The last one fits in a single wchar_t, which has 32 bits on Linux.
    const CAtlString text(L"/t\u00e9st/\u65e5\u672c/\U0001F600");
    const CAtlStringA utf8 = MakeUTF8StringFromUnicodeString(text);
    EXPECT_STREQ(utf8.GetString(), "/t\xC3\xA9st/\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x98\x80");
    EXPECT_EQ(MakeWideStringFromUTF8String(utf8), text);
    EXPECT_EQ(COrvanFilePath(text).GetFilePathStringA_UTF8(), utf8);
    // A lone surrogate has no UTF-8 form.
    const wchar_t surrogate[] = { L'a', static_cast<wchar_t>(0xD800), 0 };
    EXPECT_TRUE(MakeUTF8StringFromUnicodeString(surrogate).IsEmpty());
    EXPECT_EQ(MakeWideStringFromASCIIString(CAtlStringA("plain")), CAtlString(L"plain"));
    // The default code page is UTF-8 whatever the process locale.
    const std::string savedLocale = std::setlocale(LC_ALL, nullptr);
    // The old locale name was copied into a string because this call may overwrite the buffer that
    // setlocale returned.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(MakeWideStringFromASCIIString(utf8), text);
    std::setlocale(LC_ALL, savedLocale.c_str());
    // Invalid or cut UTF-8 gives an empty text, not the part before the fault.
    EXPECT_TRUE(MakeWideStringFromUTF8String(CAtlStringA("/ok/\xFF/x")).IsEmpty());
    EXPECT_TRUE(MakeWideStringFromUTF8String(CAtlStringA("/ok/\xC3")).IsEmpty());
    EXPECT_TRUE(MakeWideStringFromASCIIString(CAtlStringA("/ok/\xE9t\xE9")).IsEmpty());
    // Narrowing keeps the low byte.
    EXPECT_EQ(COrvanFilePath(L"/a\u00e9").GetFilePathStringA(), CAtlStringA("/a\xE9"));
}

// For writers: what UTF-8 cannot carry becomes U+FFFD, the rest stays.
TEST(COrvanFilePathTest, ReplacementKeepsTheRestOfTheText)
{
    // Some literals are split because a hex escape takes in each hex digit that follows: \xBDb
    // would be read as one number. 0x110000 is one past the last Unicode code point. The pair D83D
    // DE00 gives 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
    const struct {
        std::wstring text;
        const char* utf8;
    } cases[] = {
        { { L'a', wchar_t(0xD800), L'b' },
            "a\xEF\xBF\xBD"
            "b" },
        { { L'x', wchar_t(0xDFFF) }, "x\xEF\xBF\xBD" },
        { { L'n', wchar_t(0xDCFF), L'.' }, "n\xEF\xBF\xBD." },
        { { wchar_t(0x110000), L'z' }, "\xEF\xBF\xBDz" },
        { L"caf\u00e9 \U0001F600", "caf\xC3\xA9 \xF0\x9F\x98\x80" },
        // A UTF-16 pair is its character; the halves alone or reversed are not.
        { { wchar_t(0xD83D), wchar_t(0xDE00) }, "\xF0\x9F\x98\x80" },
        { { wchar_t(0xDE00), wchar_t(0xD83D) }, "\xEF\xBF\xBD\xEF\xBF\xBD" },
        { { wchar_t(0xD83D), L'a' },
            "\xEF\xBF\xBD"
            "a" },
        { L"", "" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ(MakeUTF8StringWithReplacement(CAtlString(c.text.c_str())).GetString(), c.utf8);
}

// A file link keeps every byte of the name, and gives the same path back.
TEST(COrvanFilePathTest, FileLinksKeepEveryByte)
{
    // Valid UTF-8 goes into the link as characters, other bytes as % and two hex digits. The %
    // itself has to become %25: left alone, /srv/%41% would come back as /srv/A%.
    const struct {
        std::string bytes;
        const wchar_t* link;
    } cases[] = {
        { "/srv/a b.txt", L"file:///srv/a b.txt" },
        { "/srv/notes-\xFF.txt", L"file:///srv/notes-%FF.txt" },
        { "/srv/caf\xE9/\xC3\xA9", L"file:///srv/caf%E9/\u00e9" },
        { "/srv/100%.txt", L"file:///srv/100%25.txt" },
        { "/srv/%41%", L"file:///srv/%2541%25" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const CAtlString path = MakePathFromFileSystemString(c.bytes.c_str());
        const CAtlString link = MakeFileLinkFromPath(path);
        EXPECT_EQ(link, CAtlString(c.link));
        // The link is text: nothing in it is lost on the way to UTF-8.
        EXPECT_FALSE(MakeUTF8StringFromUnicodeString(link).IsEmpty());
        EXPECT_EQ(MakePathFromFileLink(link), path);
        // Equal paths are not enough: the bytes handed to the file system must be the ones the
        // name came from.
        EXPECT_EQ(std::string(MakeFileSystemStringFromPath(MakePathFromFileLink(link)).GetString()), c.bytes);
    }
    // Not a file link; a "%" that encodes nothing or a NUL stays.
    EXPECT_TRUE(MakePathFromFileLink(L"http://orvan.example/x").IsEmpty());
    // zz is no hex number, %00 would put a NUL in the path and %4 is cut short, so all three stay.
    // The scheme is matched in either letter case here, unlike in createFromFileURL.
    EXPECT_EQ(MakePathFromFileLink(L"FILE:///a%zz%00%4"), CAtlString(L"/a%zz%00%4"));
}

class COrvanFilePathDiskTest : public ScratchFolderTest { };

TEST_F(COrvanFilePathDiskTest, FileQueries)
{
    writeBytes(native("abc.bin"), "abc");
    writeBytes(native("empty"), "");
    writeBytes(native("tool"), "#!/bin/sh\n", 0755);
    makeFolder(native("sub"));

    const COrvanFilePath file(wide("abc.bin"));
    EXPECT_TRUE(file.FileExists());
    EXPECT_FALSE(file.IsDirectory());
    EXPECT_EQ(file.GetFileSize(), 3u);
    EXPECT_EQ(file.GetFileChecksum(), 0x2C17398Cu);
    EXPECT_FALSE(file.IsExecutable());
    EXPECT_TRUE(COrvanFilePath(wide("tool")).IsExecutable());
    EXPECT_EQ(file.GetNumberOfDaysOld(), 0);
    // The text ends in a line break, so a caller that shows it within a line has to cut that off.
    EXPECT_EQ(std::string(file.GetLastModificationTime()).back(), '\n');
    EXPECT_STREQ(file.GetCreationTime(), "");

    const COrvanFilePath folder(wide("sub"));
    EXPECT_TRUE(folder.FileExists());
    EXPECT_TRUE(folder.IsDirectory());
    EXPECT_FALSE(folder.IsExecutable());
    // 0xFFFFFFFF stands for no size, for a folder as for a missing file.
    EXPECT_EQ(folder.GetFileSize(), 0xFFFFFFFFu);

    const COrvanFilePath missing(wide("missing"));
    EXPECT_FALSE(missing.FileExists());
    EXPECT_EQ(missing.GetFileSize(), 0xFFFFFFFFu);
    EXPECT_EQ(missing.GetFileChecksum(), 0u);
    EXPECT_EQ(missing.GetNumberOfDaysOld(), 0);
    EXPECT_STREQ(missing.GetLastModificationTime(), "");
    // An empty file and a missing one both give 0, so the checksum alone does not tell whether
    // there was a file to read.
    EXPECT_EQ(COrvanFilePath(wide("empty")).GetFileChecksum(), 0u);
    EXPECT_FALSE(COrvanFilePath().FileExists());
}

TEST_F(COrvanFilePathDiskTest, ReadOnlyState)
{
    writeBytes(native("f"), "x", 0644);
    const COrvanFilePath file(wide("f"));
    EXPECT_TRUE(file.CanFileBeWrittenTo());
    EXPECT_TRUE(file.SetFileReadOnly());
    struct stat st;
    ASSERT_EQ(::stat(native("f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    // Expected for root too, whom the kernel would let write, so the mode bits must count by
    // themselves.
    EXPECT_FALSE(file.CanFileBeWrittenTo());
    EXPECT_TRUE(file.ClearFileReadOnly());
    ASSERT_EQ(::stat(native("f").c_str(), &st), 0);
    // Clearing gives write permission to owner and group and does not bring back the old mode:
    // 0644 went to 0444 and returns as 0664.
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_TRUE(file.CanFileBeWrittenTo());

    // A folder cannot be written as a file.
    makeFolder(native("folder"));
    EXPECT_FALSE(COrvanFilePath(wide("folder")).CanFileBeWrittenTo());

    const COrvanFilePath missing(wide("missing"));
    // A missing file counts as writable, and changing its state succeeds without creating it.
    EXPECT_TRUE(missing.CanFileBeWrittenTo());
    EXPECT_TRUE(missing.SetFileReadOnly());
    EXPECT_TRUE(missing.ClearFileReadOnly());
    EXPECT_FALSE(exists(native("missing")));
}

TEST_F(COrvanFilePathDiskTest, TempFileNamesAreFreeAndCreateNothing)
{
    COrvanDirectoryPath scratch(wide());
    COrvanDirectoryPath::SetTempFileDirectoryPath(scratch);

    const COrvanFilePath generated = COrvanFilePath::CreateTempFileName(L".rawstream", L"");
    const std::string name = CAtlStringA(generated.GetFileName()).GetString();
    // The process id in the name keeps two running processes from choosing the same one, as no
    // file is created to hold it.
    const std::string prefix = "SVK-" + std::to_string(::getpid()) + "-";
    EXPECT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
    EXPECT_EQ(name.substr(name.size() - 10), ".rawstream");
    EXPECT_TRUE(generated.GetDirectoryPath().IsEqualPath(scratch));
    EXPECT_FALSE(generated.FileExists());

    // A taken name, even by a dangling link, moves on to a numbered one.
    makeLink(native("nowhere"), native("base.tmp"));
    const COrvanFilePath next = COrvanFilePath::CreateTempFileName(L".tmp", L"base");
    const std::string nextName = CAtlStringA(next.GetFileName()).GetString();
    EXPECT_EQ(nextName.compare(0, 5, "base("), 0) << nextName;
    EXPECT_EQ(nextName.substr(nextName.size() - 5), ").tmp");
    EXPECT_FALSE(exists(CAtlStringA(next.GetFilePathString()).GetString()));

    // A base name taken from a document never leads out of the folder.
    for (const wchar_t* name : { L"../../x", L"a/b", L"a\\b", L".", L".." }) {
        SCOPED_TRACE(CAtlStringA(name).GetString());
        EXPECT_TRUE(COrvanFilePath::CreateTempFileName(L"", name).IsEmptyPath());
        EXPECT_TRUE(scratch.CreateTempFileNameInDirectory(name, L"").IsEmptyPath());
    }
    EXPECT_TRUE(COrvanFilePath::CreateTempFileName(L"/../../x", L"base").IsEmptyPath());
    EXPECT_TRUE(scratch.CreateTempFileNameInDirectory(L"", L"").IsEmptyPath()); // the folder itself
    EXPECT_EQ(scratch.CreateTempFileNameInDirectory(L"", L".expand").GetFileName(), CAtlString(L".expand"));
    // The empty path stands for no folder, never for the root.
    EXPECT_TRUE(COrvanDirectoryPath().CreateTempFileNameInDirectory(L"x", L".tmp").IsEmptyPath());

    // An empty path clears the process-wide setting; left in place, it would send later tests to
    // this test's scratch folder.
    COrvanDirectoryPath none;
    COrvanDirectoryPath::SetTempFileDirectoryPath(none);
}

TEST(COrvanFilePathTest, PlainFileNames)
{
    // Only . and .. have a special meaning; three dots are an ordinary name. Either slash is
    // refused, because path objects turn a backslash into a separator.
    struct Case {
        const wchar_t* name;
        bool plain;
    } cases[] = {
        { L"a.txt", true },
        { L".hidden", true },
        { L"...", true },
        { L"caf\u00e9", true },
        { L"", false },
        { L".", false },
        { L"..", false },
        { L"a/b", false },
        { L"a\\b", false },
        { L"../x", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlainFileName(c.name), c.plain) << CAtlStringA(c.name).GetString();
    // The length is given so that the NUL is kept in the text. A system call would stop at it and
    // use the name a instead.
    EXPECT_FALSE(IsPlainFileName(CAtlString(L"a\0b", 3)));
}

TEST_F(COrvanFilePathDiskTest, NamesThatAreNotUtf8ReachTheirFiles)
{
    // Neither byte is valid UTF-8 here: \xE9 would open a three-byte character but a space
    // follows, and \xFF occurs nowhere in UTF-8.
    const std::string bytes = native("caf\xE9 \xFF.txt");
    writeBytes(bytes, "latin");
    const COrvanFilePath file(MakePathFromFileSystemString(bytes.c_str()));
    EXPECT_EQ(std::string(file.GetFilePathStringA_UTF8().GetString()), bytes);
    EXPECT_TRUE(file.FileExists());
    EXPECT_EQ(file.GetFileSize(), 5u);
    // Another name that merely shares the UTF-8 part is not this file.
    EXPECT_FALSE(COrvanFilePath(wide("caf")).FileExists());
    // A text no name on disk can match reaches nothing, not the folder.
    const wchar_t unpaired[] = { L'x', 0xD800, 0 };
    EXPECT_TRUE(MakeFileSystemStringFromPath(unpaired).IsEmpty());
    ::unlink(bytes.c_str()); // Qt cannot remove names that are not UTF-8
}

TEST_F(COrvanFilePathDiskTest, FifosAreNotReadAsFiles)
{
    ASSERT_EQ(::mkfifo(native("pipe").c_str(), 0644), 0);
    const COrvanFilePath pipe(wide("pipe"));
    // Opening a FIFO for reading would wait for a writer for ever.
    EXPECT_EQ(pipe.GetFileSize(), 0xFFFFFFFFu);
    // A FIFO gets the answers of a missing file: no size and a checksum of 0.
    EXPECT_EQ(pipe.GetFileChecksum(), 0u);
}
