/*
 * Exercises the file helpers of CFileManipulator against real files in a scratch folder: deleting,
 * copying, moving, whole-file reads and writes, and shortcut files. Most tests prepare the disk
 * through native() names, call the class with wide() names for the same entries, and then read the
 * disk back through native(), so a result code alone is not taken as proof. Steps inside a test
 * often build on earlier ones, such as a move that uses up the file made by the copy before it, so
 * their order matters. The last two tests check extension matching and a folder lookup and need no
 * scratch folder.
 */
#include "CFileManipulator.h"

#include "Crc32.h"
#include "PathTestSupport.h"

#include <sys/stat.h>

class CFileManipulatorTest : public ScratchFolderTest { };

TEST_F(CFileManipulatorTest, DeleteFile)
{
    // A file that is already absent counts as deleted, whatever flags are passed.
    EXPECT_TRUE(CFileManipulator::DeleteFile(COrvanFilePath(wide("missing"))));
    EXPECT_TRUE(CFileManipulator::DeleteFile(COrvanFilePath(wide("missing")), true, true));

    // The third argument decides about read-only files: true refuses and leaves the file, false
    // deletes it despite mode 0444. The refusal has to come first, while the file still exists.
    writeBytes(native("readonly"), "x", 0444);
    EXPECT_FALSE(CFileManipulator::DeleteFile(COrvanFilePath(wide("readonly")), false, true));
    EXPECT_TRUE(exists(native("readonly")));
    EXPECT_TRUE(CFileManipulator::DeleteFile(COrvanFilePath(wide("readonly")), false, false));
    EXPECT_FALSE(exists(native("readonly")));

    // A link goes by itself; its read-only target keeps its content and mode.
    writeBytes(native("target"), "keep", 0444);
    makeLink(native("target"), native("link"));
    EXPECT_TRUE(CFileManipulator::DeleteFile(COrvanFilePath(wide("link"))));
    EXPECT_FALSE(exists(native("link")));
    EXPECT_EQ(readBytes(native("target")), "keep");
    struct stat st;
    ASSERT_EQ(::stat(native("target").c_str(), &st), 0);
    // The mask drops the file-type bits of st_mode, leaving just the permission bits to compare
    // with 0444.
    EXPECT_EQ(st.st_mode & 07777, 0444u);

    makeLink(native("nowhere"), native("dangling"));
    EXPECT_TRUE(CFileManipulator::DeleteFile(COrvanFilePath(wide("dangling"))));
    EXPECT_FALSE(exists(native("dangling")));

    makeFolder(native("folder"));
    // Only files are handled here; a folder gives false even when it is empty.
    EXPECT_FALSE(CFileManipulator::DeleteFile(COrvanFilePath(wide("folder"))));
}

TEST_F(CFileManipulatorTest, CopyAndMove)
{
    writeBytes(native("src"), "data", 0640);
    writeBytes(native("old"), "old");
    // With true as the third argument an existing target is refused and keeps its content; the
    // same call with false replaces it.
    EXPECT_FALSE(
        CFileManipulator::CopyFileTo(COrvanFilePath(wide("src")), COrvanFilePath(wide("old")), true));
    EXPECT_EQ(readBytes(native("old")), "old");
    EXPECT_TRUE(
        CFileManipulator::CopyFileTo(COrvanFilePath(wide("src")), COrvanFilePath(wide("old")), false));
    EXPECT_EQ(readBytes(native("old")), "data");

    makeFolder(native("dir"));
    // Given a directory path as target, the copy keeps the source name, so "src" arrives as
    // "dir/src".
    EXPECT_TRUE(
        CFileManipulator::CopyFileTo(COrvanFilePath(wide("src")), COrvanDirectoryPath(wide("dir")), false));
    EXPECT_EQ(readBytes(native("dir/src")), "data");

    // The flag only refuses, even when the target is free.
    EXPECT_FALSE(CFileManipulator::CopyFile(COrvanFilePath(wide("src")), COrvanFilePath(wide("new")), true));
    EXPECT_FALSE(exists(native("new")));
    EXPECT_FALSE(
        CFileManipulator::CopyFile(COrvanFilePath(wide("missing")), COrvanFilePath(wide("new")), false));
    // The two refused copies above must not have created "new", so this one writes to a free name.
    EXPECT_TRUE(CFileManipulator::CopyFile(COrvanFilePath(wide("src")), COrvanFilePath(wide("new")), false));
    EXPECT_EQ(readBytes(native("new")), "data");

    // Consumes the "new" made just above and also renames it: the target path names a file, not
    // the folder to put it in.
    EXPECT_TRUE(CFileManipulator::MoveFileTo(COrvanFilePath(wide("new")), COrvanFilePath(wide("dir/moved"))));
    EXPECT_FALSE(exists(native("new")));
    EXPECT_EQ(readBytes(native("dir/moved")), "data");
}

TEST_F(CFileManipulatorTest, ReadFileIntoBuffer)
{
    writeBytes(native("empty"), "");
    // The length is given because a string built from the bare literal would end at the NUL and
    // hold one byte instead of three.
    writeBytes(native("bytes"), std::string("a\0b", 3));
    makeFolder(native("dir"));

    // Starts as a non-null pointer that is not dereferenced, so the first null check passes only
    // if the call itself clears the pointer.
    unsigned char* buffer = reinterpret_cast<unsigned char*>(this);
    EXPECT_EQ(CFileManipulator::ReadFileIntoBuffer(COrvanFilePath(wide("empty")), &buffer), 0u);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(CFileManipulator::ReadFileIntoBuffer(COrvanFilePath(wide("missing")), &buffer), 0u);
    EXPECT_EQ(buffer, nullptr);
    // An empty file, a missing file and a folder all give size 0 and a null buffer, so a caller
    // cannot tell them apart by the result.
    EXPECT_EQ(CFileManipulator::ReadFileIntoBuffer(COrvanFilePath(wide("dir")), &buffer), 0u);
    EXPECT_EQ(buffer, nullptr);

    ASSERT_EQ(CFileManipulator::ReadFileIntoBuffer(COrvanFilePath(wide("bytes")), &buffer), 3u);
    // These two checks stop the test on failure, because the next line reads three bytes from the
    // buffer.
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), std::string("a\0b", 3));
    // The caller owns the returned buffer and must release it with the array form of delete.
    delete[] buffer;
}

TEST_F(CFileManipulatorTest, ReadAsciiFileIntoAsciiString)
{
    writeBytes(native("abc"), "abc");
    writeBytes(native("nul"), std::string("ab\0cd", 5));
    writeBytes(native("empty"), "");
    CAtlStringA text;
    // The last argument is put in front of the content, so "p" and "abc" give "pabc". The same
    // string is reused for the later reads, which shows that each successful call replaces the old
    // text.
    EXPECT_EQ(CFileManipulator::ReadAsciiFileIntoAsciiString(COrvanFilePath(wide("abc")), text, "p"), S_OK);
    EXPECT_EQ(text, CAtlStringA("pabc"));
    // The content is taken as a C string: of the five bytes only the "ab" before the NUL remains,
    // and a null prefix adds nothing.
    EXPECT_EQ(
        CFileManipulator::ReadAsciiFileIntoAsciiString(COrvanFilePath(wide("nul")), text, nullptr), S_OK);
    EXPECT_EQ(text, CAtlStringA("ab"));
    // An empty file is a success that yields just the prefix, while a missing file or an empty
    // path is E_INVALIDARG.
    EXPECT_EQ(CFileManipulator::ReadAsciiFileIntoAsciiString(COrvanFilePath(wide("empty")), text, "p"), S_OK);
    EXPECT_EQ(text, CAtlStringA("p"));
    EXPECT_EQ(CFileManipulator::ReadAsciiFileIntoAsciiString(COrvanFilePath(wide("missing")), text, nullptr),
        E_INVALIDARG);
    EXPECT_EQ(CFileManipulator::ReadAsciiFileIntoAsciiString(COrvanFilePath(), text, nullptr), E_INVALIDARG);
}

TEST_F(CFileManipulatorTest, WholeFileReadsNeverWaitOnAFifo)
{
    // Opening a FIFO for reading would wait for a writer for ever.
    ASSERT_EQ(::mkfifo(native("pipe").c_str(), 0644), 0);
    unsigned char* buffer = nullptr;
    EXPECT_EQ(CFileManipulator::ReadFileIntoBuffer(COrvanFilePath(wide("pipe")), &buffer), 0u);
    EXPECT_EQ(buffer, nullptr);
    CAtlStringA text;
    EXPECT_EQ(CFileManipulator::ReadAsciiFileIntoAsciiString(COrvanFilePath(wide("pipe")), text, nullptr),
        E_INVALIDARG);
    // A shortcut that cannot be read is reported as an empty path, as there is no error code to
    // return.
    EXPECT_TRUE(CFileManipulator::ResolveShortcut(COrvanFilePath(wide("pipe"))).IsEmptyPath());
    EXPECT_FALSE(
        CFileManipulator::CopyFile(COrvanFilePath(wide("pipe")), COrvanFilePath(wide("copy")), false));
    EXPECT_FALSE(exists(native("copy")));
}

TEST_F(CFileManipulatorTest, WriteAsciiStringToFile)
{
    writeBytes(native("f"), "old content", 0640);
    const COrvanFilePath file(wide("f"));
    // Zero length, null text and an empty path are each refused, and the old content must survive
    // all three.
    EXPECT_EQ(CFileManipulator::WriteAsciiStringToFile(file, "abc", 0), E_INVALIDARG);
    EXPECT_EQ(CFileManipulator::WriteAsciiStringToFile(file, nullptr, 3), E_INVALIDARG);
    EXPECT_EQ(CFileManipulator::WriteAsciiStringToFile(COrvanFilePath(), "abc", 3), E_INVALIDARG);
    EXPECT_EQ(readBytes(native("f")), "old content");

    EXPECT_EQ(CFileManipulator::WriteAsciiStringToFile(file, "new", 3), S_OK);
    // Three bytes replace eleven, so no tail of the old content may remain.
    EXPECT_EQ(readBytes(native("f")), "new");
    struct stat st;
    ASSERT_EQ(::stat(native("f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u); // the replaced file's mode is kept

    // Root cannot create a file below a regular file either.
    EXPECT_EQ(
        CFileManipulator::WriteAsciiStringToFile(COrvanFilePath(wide("f/child")), "x", 1), E_INVALIDARG);
    makeFolder(native("dir"));
    EXPECT_EQ(CFileManipulator::WriteAsciiStringToFile(COrvanFilePath(wide("dir")), "x", 1), E_INVALIDARG);

    // No temporary file is left beside the target.
    EXPECT_EQ(entryCount(native()), 2); // "f" and "dir"
    EXPECT_EQ(entryCount(native("dir")), 0);
}

TEST_F(CFileManipulatorTest, NonAsciiPathRoundTripOnDisk)
{
    makeFolder(native("d\xC3\xA9j\xC3\xA0"));
    // The name mixes three-byte and four-byte UTF-8 characters with a space. U+1F600 lies above
    // U+FFFF and becomes the four bytes F0 9F 98 80 in the name on disk.
    const CAtlString name(L"\u65e5\u672c\u8a9e \U0001F600.txt");
    const COrvanFilePath file(wide("d\xC3\xA9j\xC3\xA0") + L"/" + name);
    ASSERT_EQ(CFileManipulator::WriteAsciiStringToFile(file, "abc", 3), S_OK);
    // The bytes on disk are the UTF-8 name.
    EXPECT_EQ(
        readBytes(native("d\xC3\xA9j\xC3\xA0/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x98\x80.txt")),
        "abc");
    EXPECT_TRUE(file.FileExists());
    EXPECT_EQ(file.GetFileSize(), 3u);
    EXPECT_EQ(file.GetFileChecksum(), CalculateCRC32("abc", 3));

    CAtlArray<COrvanFilePath> files;
    // Listing the folder takes the opposite way, from the bytes on disk back to a wide name, which
    // must equal the one the file was created with.
    file.GetDirectoryPath().FindFilesInDirectory(L"*", files);
    ASSERT_EQ(files.GetCount(), 1u);
    EXPECT_EQ(files[0].GetFileName(), name);
    EXPECT_TRUE(files[0].IsEqualPath(file));
    // Deleting through the listed path has to remove the very file that the original path names.
    EXPECT_TRUE(CFileManipulator::DeleteFile(files[0]));
    EXPECT_FALSE(file.FileExists());
}

TEST_F(CFileManipulatorTest, FileShortcutRoundTrip)
{
    const COrvanFilePath shortcut(wide("Le\xC3\xA7on.lnk"));
    // This target is not created here: making and resolving a shortcut works on the path text
    // alone.
    const COrvanFilePath target(L"/m\u00e9dia/\u65e5\u672c/lesson.scrivlet");
    ASSERT_EQ(CFileManipulator::CreateShortcut(shortcut, target), S_OK);
    // The file holds just the target path in UTF-8, without a line end. The literal is split after
    // \xA9 because the "d" of "dia" is a hex digit and would be read as part of the escape.
    EXPECT_EQ(readBytes(native("Le\xC3\xA7on.lnk")),
        "/m\xC3\xA9"
        "dia/\xE6\x97\xA5\xE6\x9C\xAC/lesson.scrivlet");
    EXPECT_TRUE(CFileManipulator::ResolveShortcut(shortcut).IsEqualPath(target));
    EXPECT_EQ(CFileManipulator::ResolveShortcut(shortcut).GetFilePathString(), target.GetFilePathString());

    EXPECT_EQ(CFileManipulator::CreateShortcut(shortcut, COrvanFilePath()), E_INVALIDARG);
    EXPECT_EQ(CFileManipulator::CreateShortcut(COrvanFilePath(), target), E_INVALIDARG);
    EXPECT_TRUE(CFileManipulator::ResolveShortcut(COrvanFilePath(wide("missing.lnk"))).IsEmptyPath());

    // A target whose name on disk is not UTF-8 comes back as the same bytes.
    const std::string latin = native("caf\xE9");
    const COrvanFilePath latinTarget(MakePathFromFileSystemString(latin.c_str()));
    // An existing file shortcut is overwritten, unlike the internet shortcuts in the next test.
    ASSERT_EQ(CFileManipulator::CreateShortcut(shortcut, latinTarget), S_OK);
    EXPECT_EQ(readBytes(native("Le\xC3\xA7on.lnk")), latin);
    EXPECT_EQ(std::string(CFileManipulator::ResolveShortcut(shortcut).GetFilePathStringA_UTF8()), latin);
}

TEST_F(CFileManipulatorTest, InternetShortcuts)
{
    const COrvanFilePath shortcut(wide("site.url"));
    ASSERT_EQ(CFileManipulator::CreateURLShortcut(L"  www.example.com\\a ", shortcut), S_OK);
    EXPECT_EQ(readBytes(native("site.url")), "[InternetShortcut]\nURL=http://www.example.com/a\n");
    EXPECT_EQ(CFileManipulator::ResolveURLShortcut(shortcut), CAtlString(L"http://www.example.com/a"));

    // An existing file is never replaced.
    EXPECT_EQ(CFileManipulator::CreateURLShortcut(L"http://other", shortcut), S_OK);
    EXPECT_EQ(readBytes(native("site.url")), "[InternetShortcut]\nURL=http://www.example.com/a\n");

    // A folder holding the shortcut's name is an invalid argument, not an existing shortcut to be
    // left alone. A parent that is a regular file is reported as E_FAIL instead.
    makeFolder(native("dir.url"));
    EXPECT_EQ(
        CFileManipulator::CreateURLShortcut(L"http://x", COrvanFilePath(wide("dir.url"))), E_INVALIDARG);
    EXPECT_EQ(CFileManipulator::CreateURLShortcut(L"http://x", COrvanFilePath()), E_INVALIDARG);
    writeBytes(native("file"), "");
    EXPECT_EQ(
        CFileManipulator::CreateURLShortcut(L"http://x", COrvanFilePath(wide("file/child.url"))), E_FAIL);

    struct Case {
        const char* name;
        std::string content;
        const wchar_t* address;
    };
    // The rows cover a foreign section before the marker, carriage returns that must not end up in
    // the address, a last line without a line end, and UTF-8 decoding. The marker is matched with
    // its case, so the lower-case one yields an empty address.
    const Case cases[] = {
        { "crlf.url", "[Other]\r\nA=1\r\n[InternetShortcut]\r\nURL=http://a/b\r\nIconIndex=0\r\n",
            L"http://a/b" },
        { "noeol.url", "[InternetShortcut]\nURL=ftp://h/\xC3\xA9", L"ftp://h/\u00e9" },
        { "nomarker.url", "[internetshortcut]\nURL=http://a\n", L"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(native(c.name), c.content);
        EXPECT_EQ(CFileManipulator::ResolveURLShortcut(COrvanFilePath(wide(c.name))), CAtlString(c.address));
    }
    EXPECT_TRUE(CFileManipulator::ResolveURLShortcut(COrvanFilePath(wide("missing.url"))).IsEmpty());
}

TEST(CFileManipulatorNamesTest, ThreeDimensionalExtensions)
{
    struct Case {
        const wchar_t* text;
        bool extension;
        bool withDot;
        bool withoutDot;
    };
    // The three results differ in strictness. The first wants the whole text to be an extension,
    // with or without its dot and in any case. The second looks for dot and extension anywhere, so
    // "model.DAE.zip" matches. The third drops the dot, so even "mydae_notes.txt" matches through
    // "dae".
    const Case cases[] = {
        { L"OBJ", true, false, true },
        { L".Fbx", true, true, true },
        { L"obj2", false, false, true },
        { L"mydae_notes.txt", false, false, true },
        { L"model.DAE.zip", false, true, true },
        { L"picture.png", false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CAtlStringA(c.text).GetString());
        EXPECT_EQ(CFileManipulator::Is3DFileExtension(c.text), c.extension);
        EXPECT_EQ(CFileManipulator::Has3DFileExtString(c.text, true), c.withDot);
        EXPECT_EQ(CFileManipulator::Has3DFileExtString(c.text, false), c.withoutDot);
    }
}

TEST(CFileManipulatorNamesTest, SpecialDirectoryIsTheApplicationTempFolder)
{
    EXPECT_TRUE(CFileManipulator::GetSpecialDirectory(5, L"Gallery")
                    .IsEqualPath(COrvanDirectoryPath::GetApplicationTempFileDirectoryPath(L"Gallery")));
}
