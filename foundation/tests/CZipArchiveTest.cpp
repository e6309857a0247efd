/*
 * Checks CZipArchive from outside: what it writes is compared with the raw central directory or
 * read back through a second open, and what it reads comes mostly from archives that
 * ziptest::craftArchive builds with chosen names, modes and contents. Adding or removing an entry
 * only changes the open archive; the file on disk changes at Close, so the tests close before they
 * look at it. Failures arrive in two ways: a source that cannot be read makes AddNewFile return
 * false, while a bad archive, index, mode or entry throws a CZipException, whose cause causeOf
 * turns into a number to compare. Paths go through file() or wide(), which keep them inside the
 * test's own temporary folder.
 */
#include "CZipArchive.h"

#include "PathNameFunctions.h"
#include "ZipPlatform.h"
#include "ZipTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

using ziptest::CraftedEntry;
using ziptest::readFile;
using ziptest::writeFile;

namespace {

// GoogleTest builds a new fixture for each test, so names such as "out.zip" or "src" can be reused
// between tests without one seeing the files of another.
class CZipArchiveTest : public ::testing::Test {
protected:
    QString file(const QString& relative) const { return m_dir.filePath(relative); }
    CZipString wide(const QString& relative) const { return CZipString(file(relative)); }

    // Lists the names in index order, as CZipArchive decodes them, so the result depends on the
    // code page look-up installed at the time of the call.
    QStringList entryNames(const QString& archivePath)
    {
        QStringList names;
        CZipArchive zip;
        // The return value is not asserted because the ASSERT macros need a function returning
        // void; an open that throws leaves this helper and fails the test.
        zip.Open(CZipString(archivePath), CZipArchive::zipOpenReadOnly);
        for (ZIP_INDEX_TYPE i = 0; i < zip.GetCount(); ++i) {
            CZipFileHeader header;
            zip.GetFileInfo(header, i);
            names << QString(header.GetFileName());
        }
        zip.Close();
        return names;
    }

    // Runs the call and returns the cause of the CZipException it threw, or
    // -1 when it threw none.
    template <typename Call> int causeOf(Call call)
    {
        // Only CZipException is turned into a number. An exception of another type passes through
        // and fails the test instead of being taken for a cause.
        try {
            call();
        } catch (const CZipException& e) {
            return e.m_iCause;
        }
        return -1;
    }

    // Removes the folder and its contents when the fixture is destroyed.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(CZipArchiveTest, WritesUtf8NamesDeflatedWithUnixAttributes)
{
    // A run of 1000 equal bytes shrinks well, so deflate is worth using and the method check below
    // has a clear answer.
    ASSERT_TRUE(writeFile(file("src/caf\u00E9.txt"), QByteArray(1000, 'a')));
    ASSERT_TRUE(writeFile(file("src/plain.txt"), "p"));
    // 0750 is not a mode a new file would normally get, so finding it in the archive shows that it
    // was taken from this file.
    ASSERT_EQ(chmod(file("src/plain.txt").toUtf8().constData(), 0750), 0);
    {
        CZipArchive zip;
        ASSERT_TRUE(zip.Open(wide("out.zip"), CZipArchive::zipCreate));
        zip.SetRootPath(wide("src"));
        // The name as "e" plus a combining accent: stored in form C.
        CZipAddNewFileInfo accented(wide("src/caf\u00E9.txt"), L"dir/cafe\u0301.txt");
        accented.m_iComprLevel = 6;
        ASSERT_TRUE(zip.AddNewFile(accented));
        // No name is given here, so the stored name is the path with the root path cut off:
        // "src/plain.txt" becomes "plain.txt".
        CZipAddNewFileInfo plain(wide("src/plain.txt"), false);
        plain.m_iComprLevel = 6;
        ASSERT_TRUE(zip.AddNewFile(plain));
        zip.Close();
    }
    // Reads the records as raw bytes and fields rather than through CZipArchive, so a mistake made
    // alike in writing and reading would still show.
    const auto records = ziptest::readCentralDirectory(file("out.zip"));
    ASSERT_EQ(records.size(), 2u);
    // "e" followed by U+0301 composes to U+00E9, which is C3 A9 in UTF-8; uncomposed it would be
    // 65 CC 81.
    EXPECT_EQ(records[0].name, QByteArray("dir/caf\xC3\xA9.txt"));
    EXPECT_TRUE(records[0].flags & 0x800) << "UTF-8 flag";
    EXPECT_EQ(records[0].method, 8);
    // System 3 is Unix. It tells readers that the upper 16 bits of the external attributes hold a
    // Unix mode, which the last check here relies on.
    EXPECT_EQ(records[0].madeBySystem, 3);
    EXPECT_EQ(records[1].name, QByteArray("plain.txt"));
    // 0100750 is the regular file type, 0100000, together with the permissions 0750.
    EXPECT_EQ(records[1].externalAttributes >> 16, 0100750u);
}

// Portable modes: whatever the files' modes, entries added after the switch
// are stored 0644 and folders 0755; those added before keep their own.
TEST_F(CZipArchiveTest, PortableModesStoreEntriesReadableByAll)
{
    ASSERT_TRUE(writeFile(file("src/before.txt"), "b"));
    ASSERT_TRUE(writeFile(file("src/private.txt"), "p"));
    ASSERT_TRUE(writeFile(file("src/tool.sh"), "t"));
    ASSERT_TRUE(QDir().mkpath(file("src/inner")));
    ASSERT_EQ(chmod(file("src/before.txt").toUtf8().constData(), 0600), 0);
    ASSERT_EQ(chmod(file("src/private.txt").toUtf8().constData(), 0600), 0);
    // Carries both the set-user-id bit and execute bits; neither may survive the portable mode,
    // which stores 0644 for this file too.
    ASSERT_EQ(chmod(file("src/tool.sh").toUtf8().constData(), 04750), 0);
    ASSERT_EQ(chmod(file("src/inner").toUtf8().constData(), 0700), 0);
    {
        CZipArchive zip;
        ASSERT_TRUE(zip.Open(wide("out.zip"), CZipArchive::zipCreate));
        zip.SetRootPath(wide("src"));
        CZipAddNewFileInfo before(wide("src/before.txt"), false);
        ASSERT_TRUE(zip.AddNewFile(before));
        // The switch acts on each entry as it is added, not on the whole archive at Close:
        // before.txt is still unwritten here, yet it keeps 0600.
        zip.SetPortableModes(true);
        for (const char* name : { "src/private.txt", "src/tool.sh", "src/inner" }) {
            CZipAddNewFileInfo info(wide(name), false);
            ASSERT_TRUE(zip.AddNewFile(info)) << name;
        }
        zip.Close();
    }
    const auto records = ziptest::readCentralDirectory(file("out.zip"));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].externalAttributes >> 16, 0100600u);
    EXPECT_EQ(records[1].externalAttributes >> 16, 0100644u);
    EXPECT_EQ(records[2].externalAttributes >> 16, 0100644u);
    // A folder is stored with a trailing slash, which is how a zip name marks one, although it was
    // added as "src/inner".
    EXPECT_EQ(records[3].name, QByteArray("inner/"));
    // 040755 is the folder type, 040000, with 0755 in place of the 0700 on disk.
    EXPECT_EQ(records[3].externalAttributes >> 16, 040755u);
}

// A file whose name is not UTF-8 is stored under the bytes of its name,
// without the UTF-8 flag, and the archive reads back whole.
TEST_F(CZipArchiveTest, WritesNamesThatAreNotUtf8AsTheirBytes)
{
    // E9 opens a three-byte sequence in UTF-8 but a space follows it, and FF occurs nowhere in
    // UTF-8, so the name cannot be decoded as such.
    const QByteArray bytes("caf\xE9 \xFF.txt");
    const QByteArray folder = QFile::encodeName(file("src"));
    ASSERT_TRUE(QDir().mkpath(file("src")));
    // Made with the system call and a byte path, because a QString cannot be relied on to carry
    // these bytes to the file system unchanged.
    const int fd = ::open((folder + '/' + bytes).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "latin", 5), ssize_t(5));
    ::close(fd);
    {
        CZipArchive zip;
        ASSERT_TRUE(zip.Open(wide("out.zip"), CZipArchive::zipCreate));
        zip.SetRootPath(wide("src"));
        // The path has to survive the conversion to a wide string and back: the file must be found
        // on disk under it, and the same bytes must end up as the entry's name.
        CZipAddNewFileInfo named(MakePathFromFileSystemString((folder + '/' + bytes).constData()), false);
        ASSERT_TRUE(zip.AddNewFile(named));
        zip.Close();
    }
    const auto records = ziptest::readCentralDirectory(file("out.zip"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, bytes);
    EXPECT_FALSE(records[0].flags & 0x800) << "UTF-8 flag";
    CZipArchive zip;
    ASSERT_TRUE(zip.Open(wide("out.zip"), CZipArchive::zipOpenReadOnly));
    ASSERT_EQ(zip.GetCount(), ZIP_INDEX_TYPE(1));
    // Reading the data through to its check shows that the odd name did not upset the entry
    // itself.
    EXPECT_TRUE(zip.TestFile(0));
    zip.Close();
    // Qt's clean-up could not name it.
    ::unlink((folder + '/' + bytes).constData());
}

TEST_F(CZipArchiveTest, ReadsNamesThroughTheCodePageLookup)
{
    // The second name is the Shift-JIS form of three katakana. Read as code page 850, its bytes 83
    // 65 83 58 83 67 give "âeâXâg", which is the expected result until a look-up says otherwise.
    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(file("oem.zip"),
        { { "caf\x82.txt", "1" }, { "\x83\x65\x83\x58\x83\x67.txt", "2" }, { "utf8-\xC3\xA9.txt", "3" } }));
    EXPECT_EQ(entryNames(file("oem.zip")),
        QStringList({ "caf\u00E9.txt", "\u00E2e\u00E2X\u00E2g.txt", "utf8-\u00E9.txt" }));

    // A helper that knows the names to expect installs a suggesting look-up.
    struct Expected {
        // Gives its answer through codePage. The context goes unused, so a null one will do.
        static void Lookup(void* context, const char* bytes, int count, int* codePage)
        {
            const wchar_t* names[] = { L"\u30C6\u30B9\u30C8.txt" };
            *codePage = ZipPlatform::SuggestOEMCP(bytes, count, names, 1, 850, 850);
        }
    };
    ZipPlatform::OEMCPLookupProc proc = &Expected::Lookup;
    void* context = nullptr;
    // The look-up belongs to ZipPlatform and not to one archive, which is why it reaches the
    // CZipArchive that entryNames creates for itself.
    ZipPlatform::SetOEMCPLookupProc(proc, context);
    const QStringList names = entryNames(file("oem.zip"));
    ZipPlatform::SetOEMCPLookupProc(proc, context);
    // value() yields an empty string when the list is too short, so a missing entry fails the
    // comparison instead of stopping the program.
    EXPECT_EQ(names.value(1), QString("\u30C6\u30B9\u30C8.txt"));
}

TEST_F(CZipArchiveTest, OpenFailuresThrow)
{
    ASSERT_TRUE(writeFile(file("text.zip"), "this is not an archive at all, just some words"));
    // One object goes through all the failed opens: a failure must leave it closed and ready for
    // the next Open.
    CZipArchive zip;
    EXPECT_EQ(causeOf([&] { zip.Open(wide("missing.zip"), CZipArchive::zipOpenReadOnly); }),
        CZipException::cannotOpen);
    // Opening for change does not create a missing archive; that takes zipCreate.
    EXPECT_EQ(
        causeOf([&] { zip.Open(wide("missing.zip"), CZipArchive::zipOpen); }), CZipException::cannotOpen);
    EXPECT_EQ(causeOf([&] { zip.Open(wide("text.zip"), CZipArchive::zipOpenReadOnly); }),
        CZipException::badZipFile);
    EXPECT_TRUE(zip.IsClosed());
    // With nothing open the cause is notOpen, not badIndex, although index 0 does not exist
    // either.
    EXPECT_EQ(causeOf([&] { zip.RemoveFile(0); }), CZipException::notOpen);
}

TEST_F(CZipArchiveTest, EmptyArchiveIsWrittenAndReadable)
{
    CZipArchive zip;
    zip.Open(wide("empty.zip"), CZipArchive::zipCreate);
    zip.Close();
    // 22 bytes is the end of central directory record without a comment, all that a zip without
    // entries needs.
    EXPECT_EQ(QFileInfo(file("empty.zip")).size(), 22);
    zip.Open(wide("empty.zip"), CZipArchive::zipOpenReadOnly);
    EXPECT_EQ(zip.GetCount(), 0u);
    zip.Close();
}

// libzip cannot hold two entries of one name, and a second one would never
// be found by name: the newer content replaces the older entry.
TEST_F(CZipArchiveTest, AddingAnExactDuplicateNameReplacesTheEntry)
{
    ASSERT_TRUE(writeFile(file("one.txt"), "one"));
    ASSERT_TRUE(writeFile(file("two.txt"), "two"));
    CZipArchive zip;
    zip.Open(wide("dup.zip"), CZipArchive::zipCreate);
    CZipAddNewFileInfo first(wide("one.txt"), L"same.txt");
    CZipAddNewFileInfo second(wide("two.txt"), L"same.txt");
    // Differs from the others only in case, so it counts as a name of its own. Of the three adds,
    // the second replaces the first and the third stays beside it, which leaves two entries.
    CZipAddNewFileInfo other(wide("one.txt"), L"Same.txt");
    ASSERT_TRUE(zip.AddNewFile(first));
    ASSERT_TRUE(zip.AddNewFile(second));
    ASSERT_TRUE(zip.AddNewFile(other));
    EXPECT_EQ(zip.GetCount(), 2u);
    zip.Close();

    zip.Open(wide("dup.zip"), CZipArchive::zipOpenReadOnly);
    ASSERT_EQ(zip.GetCount(), 2u);
    CZipMemFile memory;
    zip.ExtractFile(zip.FindFile(L"same.txt"), memory);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(memory.GetData()), int(memory.GetLength())), "two");
    zip.Close();
}

TEST_F(CZipArchiveTest, FindsByRuleAndRemovesShiftingIndexes)
{
    // The order matters below, as the checks compare indexes: the photo is 0, a.txt is 1 and the
    // name with a backslash is 2.
    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(
        file("f.zip"), { { "Images/Photo.PNG", "p" }, { "a.txt", "a" }, { "docs\\b.txt", "b" } }));
    CZipArchive zip;
    zip.Open(wide("f.zip"), CZipArchive::zipOpen);
    EXPECT_EQ(zip.FindFile(L"Images/Photo.PNG"), 0u);
    EXPECT_EQ(zip.FindFile(L"images/photo.png"), ZIP_FILE_INDEX_NOT_FOUND);
    EXPECT_EQ(zip.FindFile(L"images/photo.png", CZipArchive::ffNoCaseSens), 0u);
    // With true as the last argument only the part after the last separator is compared. The next
    // check shows that a backslash counts as a separator too: "b.txt" finds "docs\b.txt".
    EXPECT_EQ(zip.FindFile(L"Photo.PNG", CZipArchive::ffCaseSens, true), 0u);
    EXPECT_EQ(zip.FindFile(L"b.txt", CZipArchive::ffDefault, true), 2u);
    EXPECT_TRUE(zip.RemoveFile(0));
    // Indexes close up at once, before Close: a.txt moves from 1 to 0. Code that removes several
    // entries by index must allow for this, for example by going from the highest down.
    EXPECT_EQ(zip.FindFile(L"a.txt"), 0u);
    EXPECT_EQ(causeOf([&] { zip.RemoveFile(5); }), CZipException::badIndex);
    zip.Close();
    // The change reached the disk, and the kept entry still has its backslash: separators are
    // treated alike when searching but not rewritten in the archive.
    EXPECT_EQ(entryNames(file("f.zip")), QStringList({ "a.txt", "docs\\b.txt" }));
}

TEST_F(CZipArchiveTest, CloseAfterExceptionLeavesTheArchiveAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(file("keep.zip"), { { "a.txt", "a" }, { "b.txt", "b" } }));
    const QByteArray before = readFile(file("keep.zip"));
    ASSERT_TRUE(writeFile(file("new.txt"), "new"));
    {
        CZipArchive zip;
        zip.Open(wide("keep.zip"), CZipArchive::zipOpen);
        zip.RemoveFile(0);
        CZipAddNewFileInfo info(wide("new.txt"), L"c.txt");
        zip.AddNewFile(info);
        // Drops both pending changes, the removal and the added file, so the archive must match
        // its earlier bytes exactly and not merely hold the same entries.
        zip.Close(CZipArchive::afterException);
    }
    EXPECT_EQ(readFile(file("keep.zip")), before);
    {
        // Destroyed without a close: the same.
        CZipArchive zip;
        zip.Open(wide("keep.zip"), CZipArchive::zipOpen);
        zip.RemoveFile(0);
    }
    EXPECT_EQ(readFile(file("keep.zip")), before);
}

TEST_F(CZipArchiveTest, FailedWriteThrowsAndKeepsTheArchive)
{
    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(file("keep.zip"), { { "a.txt", "a" } }));
    const QByteArray before = readFile(file("keep.zip"));
    ASSERT_TRUE(writeFile(file("gone.txt"), "soon gone"));
    CZipArchive zip;
    zip.Open(wide("keep.zip"), CZipArchive::zipOpen);
    zip.RemoveFile(0);
    CZipAddNewFileInfo info(wide("gone.txt"), L"a.txt");
    // Adding records where the content is, without copying it. The source file must therefore stay
    // in place until Close, as the following steps show by deleting it.
    ASSERT_TRUE(zip.AddNewFile(info));
    // The removal left the archive empty, so the added entry has index 0, and testing it reads the
    // source file.
    EXPECT_TRUE(zip.TestFile(0));
    ASSERT_TRUE(QFile::remove(file("gone.txt")));
    EXPECT_FALSE(zip.TestFile(0));
    // Only now is the content needed for writing, and it is gone. Close reports this by throwing,
    // yet it still leaves the object closed and the old archive untouched.
    EXPECT_EQ(causeOf([&] { zip.Close(); }), CZipException::writeError);
    EXPECT_TRUE(zip.IsClosed());
    EXPECT_EQ(readFile(file("keep.zip")), before);
}

TEST_F(CZipArchiveTest, AddRefusesWhatCannotBeRead)
{
    CZipArchive zip;
    zip.Open(wide("a.zip"), CZipArchive::zipCreate);
    CZipAddNewFileInfo missing(wide("missing.txt"), false);
    EXPECT_FALSE(zip.AddNewFile(missing));
    // Opening a named pipe for reading waits until something writes to it, so an add or a Close
    // that tried to read this one could hang.
    ASSERT_EQ(mkfifo(file("fifo").toUtf8().constData(), 0600), 0);
    CZipAddNewFileInfo fifo(wide("fifo"), false);
    EXPECT_FALSE(zip.AddNewFile(fifo));
    EXPECT_EQ(zip.GetCount(), 0u);
    zip.Close();

    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(file("r.zip"), { { "a.txt", "a" } }));
    ASSERT_TRUE(writeFile(file("x.txt"), "x"));
    zip.Open(wide("r.zip"), CZipArchive::zipOpenReadOnly);
    CZipAddNewFileInfo info(wide("x.txt"), false);
    // A read-only archive is a mistake of the caller and throws, unlike an unreadable source,
    // which gives false.
    EXPECT_EQ(causeOf([&] { zip.AddNewFile(info); }), CZipException::readOnly);
    zip.Close();
}

TEST_F(CZipArchiveTest, TestFileFindsDamagedData)
{
    const std::string content(5000, 'z');
    ASSERT_NO_FATAL_FAILURE(
        ziptest::craftArchive(file("t.zip"), { { "a.txt", content }, { "d/", "", 0, true } }));
    CZipArchive zip;
    zip.Open(wide("t.zip"), CZipArchive::zipOpenReadOnly);
    EXPECT_TRUE(zip.TestFile(0));
    // A folder entry has no data to check and passes.
    EXPECT_TRUE(zip.TestFile(1));
    zip.Close();

    // Damage the stored data, which follows the local header, name and extra field.
    QByteArray bytes = readFile(file("t.zip"));
    // A local header has 30 fixed bytes, with the name length at offset 26 and the extra field
    // length at 28. Only the low byte of each is read, which is enough while both are below 256.
    // For "a.txt" without an extra field this gives 30 + 5 + 0 + 2 = 37, the third byte of the
    // data.
    const int at = 30 + int(uchar(bytes[26])) + int(uchar(bytes[28])) + 2;
    // XOR with a value other than zero is certain to change the byte, whatever it was.
    bytes[at] = char(bytes[at] ^ 0x55);
    ASSERT_TRUE(writeFile(file("t.zip"), bytes));
    // The open still succeeds, because the directory at the end of the file is intact; the damage
    // shows only when the data is read.
    zip.Open(wide("t.zip"), CZipArchive::zipOpenReadOnly);
    EXPECT_FALSE(zip.TestFile(0));
    // A damaged entry is never left behind as a file, and an earlier file of
    // that name is kept.
    ASSERT_TRUE(writeFile(file("out/a.txt"), "earlier"));
    // Any cause will do: a changed byte can break the compressed stream or merely give content
    // with the wrong checksum.
    EXPECT_NE(causeOf([&] { zip.ExtractFile(0, wide("out")); }), -1);
    EXPECT_EQ(readFile(file("out/a.txt")), "earlier");
    // Hidden files are listed as well, so a temporary file left by the failed extraction would be
    // noticed.
    EXPECT_EQ(QDir(file("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({ "a.txt" }));
    zip.Close();
}

TEST_F(CZipArchiveTest, ExtractsWithPathsAttributesAndTimes)
{
    // 0104755 is a regular file with the set-user-id bit and 0755.
    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(file("x.zip"),
        { { "dir/sub/run.sh", "#!/bin/sh\n", 0104755 }, { "empty/", "", 0, true },
            { "plain.txt", "plain" } }));
    CZipArchive zip;
    zip.Open(wide("x.zip"), CZipArchive::zipOpenReadOnly);
    for (ZIP_INDEX_TYPE i = 0; i < zip.GetCount(); ++i)
        EXPECT_TRUE(zip.ExtractFile(i, wide("out")));
    // With false the entry's own folders are dropped, and the last argument replaces its name.
    EXPECT_TRUE(zip.ExtractFile(2, wide("flat"), false, L"renamed.txt"));
    EXPECT_EQ(readFile(file("flat/renamed.txt")), "plain");
    // A folder removed between two entries is made again, not written into while gone.
    ASSERT_TRUE(QDir(file("flat")).removeRecursively());
    EXPECT_TRUE(zip.ExtractFile(2, wide("flat"), false, L"renamed.txt"));
    CZipFileHeader header;
    // Filled before Close, because the time is compared further down, when the archive is no
    // longer open.
    zip.GetFileInfo(header, 0);
    zip.Close();

    EXPECT_EQ(readFile(file("out/dir/sub/run.sh")), "#!/bin/sh\n");
    EXPECT_TRUE(QFileInfo(file("out/empty")).isDir());
    EXPECT_EQ(readFile(file("flat/renamed.txt")), "plain");
    struct stat st;
    ASSERT_EQ(stat(file("out/dir/sub/run.sh").toUtf8().constData(), &st), 0);
    // The set-user-id bit never comes out of an archive.
    EXPECT_EQ(st.st_mode & 07000, 0u);
    // Clearing the special bits must not cost the script its execute bit.
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_EQ(st.st_mtime, header.GetTime());
    // Works on a closed archive, since the result comes from the arguments alone. The backslash
    // becomes a slash, and the folder's trailing slash is not doubled.
    EXPECT_EQ(zip.PredictExtractedFileName(L"a\\b.txt", L"/x/", true), CZipString(L"/x/a/b.txt"));
    // The new name stands in for "a/b.txt", and without paths only its last part is kept:
    // "c/d.txt" gives "/x/d.txt".
    EXPECT_EQ(zip.PredictExtractedFileName(L"a/b.txt", L"/x", false, L"c/d.txt"), CZipString(L"/x/d.txt"));
}

// Collections come from discs and servers and the installer runs as root:
// nothing an archive holds may write outside the target folder.
TEST_F(CZipArchiveTest, RefusesEntriesThatLeaveTheFolder)
{
    // The target lies one level down, so that an entry climbing out by one step would land in
    // "work", still inside the temporary folder and where the checks can see it.
    ASSERT_TRUE(QDir().mkpath(file("work/target")));
    ASSERT_TRUE(QDir().mkpath(file("outside")));
    ASSERT_TRUE(QFile::link(file("outside"), file("work/target/escape")));
    const std::string absolute = file("work/abs.txt").toStdString();
    struct Case {
        const char* label;
        CraftedEntry entry;
    };
    // The parent cases all lead to work/x.txt: "a/../../x.txt" enters one folder and leaves two,
    // and the backslash forms do the same once backslashes count as separators. For the symbolic
    // link, mode 0120777 marks the type and the content is the link's target.
    const Case cases[] = {
        { "parent", { "../x.txt", "evil" } },
        { "absolute", { absolute, "evil" } },
        { "parent inside", { "a/../../x.txt", "evil" } },
        { "backslash parent", { "..\\x.txt", "evil" } },
        { "backslashes after a folder", { "attachments/..\\..\\x.txt", "evil" } },
        { "symbolic link", { "link", file("outside").toStdString(), 0120777 } },
        { "through a link already there", { "escape/x.txt", "evil" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(file("evil.zip"), { c.entry, { "good.txt", "good" } }));
        CZipArchive zip;
        zip.Open(wide("evil.zip"), CZipArchive::zipOpenReadOnly);
        EXPECT_EQ(causeOf([&] { zip.ExtractFile(0, wide("work/target")); }), CZipException::unsafeEntry);
        // A refused entry does not spoil the archive for the ones after it. From the second case
        // on, good.txt is already there and is replaced.
        EXPECT_TRUE(zip.ExtractFile(1, wide("work/target")));
        zip.Close();
        EXPECT_FALSE(QFileInfo::exists(file("work/x.txt")));
        EXPECT_FALSE(QFileInfo::exists(file("work/abs.txt")));
        EXPECT_FALSE(QFileInfo(file("work/target/link")).isSymLink());
        // Catches a write through the "escape" link, which the checks on "work" would miss.
        EXPECT_TRUE(QDir(file("outside")).isEmpty());
    }
}

TEST_F(CZipArchiveTest, ReportsEntryDetails)
{
    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(
        file("i.zip"), { { "a.txt", "hello" }, { "d/", "", 0, true }, { "l", "target", 0120777 } }));
    CZipArchive zip;
    zip.Open(wide("i.zip"), CZipArchive::zipOpenReadOnly);
    CZipFileHeader header;
    zip.GetFileInfo(header, 0);
    EXPECT_EQ(header.GetSize(), 5u);
    EXPECT_EQ(header.GetCrc(), 0x3610A686u);
    EXPECT_FALSE(header.IsDirectory());
    zip.GetFileInfo(header, 1);
    EXPECT_TRUE(header.IsDirectory());
    zip.GetFileInfo(header, 2);
    EXPECT_TRUE(header.IsSymbolicLink());
    // Three entries have indexes 0 to 2, so 3 is the first one out of range.
    EXPECT_EQ(causeOf([&] { zip.GetFileInfo(header, 3); }), CZipException::badIndex);
    zip.Close();
}

// Entries are read into memory and onto disk from archives anyone can make:
// what an entry declares is checked against the caller's cap before anything
// is read, and what it inflates to against what it declares.
TEST_F(CZipArchiveTest, CapsWhatAnEntryMayDeclareAndInflateTo)
{
    const std::string content(100000, 'A');
    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(file("caps.zip"),
        { { "honest.txt", content }, { "lying.txt", content }, { "huge.txt", content },
            { "short.txt", content } }));
    // Three of the entries now declare a size other than the 100000 bytes they hold: 10 is too
    // small, 0xF0000000 is huge but still fits the 32-bit field, and 100005 is five bytes too
    // many.
    ASSERT_NO_FATAL_FAILURE(ziptest::setDeclaredSize(file("caps.zip"), 1, 10));
    ASSERT_NO_FATAL_FAILURE(ziptest::setDeclaredSize(file("caps.zip"), 2, 0xF0000000u));
    ASSERT_NO_FATAL_FAILURE(ziptest::setDeclaredSize(file("caps.zip"), 3, content.size() + 5));
    CZipArchive zip;
    zip.Open(wide("caps.zip"), CZipArchive::zipOpenReadOnly);

    CZipMemFile memory;
    // The cap is one byte below the declared size, and the next extraction sets it equal: the
    // limit itself is still allowed.
    EXPECT_EQ(causeOf([&] { zip.ExtractFile(0, memory, true, 65536, content.size() - 1); }),
        CZipException::tooLarge);
    EXPECT_EQ(memory.GetLength(), 0u);
    EXPECT_TRUE(zip.ExtractFile(0, memory, true, 65536, content.size()));
    EXPECT_EQ(memory.GetLength(), content.size());
    // Empties the memory file, so that the next length check counts only what the next extraction
    // wrote.
    memory.Close();
    EXPECT_EQ(causeOf([&] { zip.ExtractFile(1, memory); }), CZipException::badZipFile);
    // Some bytes may have been written before the excess was noticed, but no more than the 10
    // declared.
    EXPECT_LE(memory.GetLength(), 10u);
    memory.Close();
    // No cap is passed here, so the default one has to refuse the size, and before a byte is
    // written.
    EXPECT_EQ(causeOf([&] { zip.ExtractFile(2, memory); }), CZipException::tooLarge);
    EXPECT_EQ(memory.GetLength(), 0u);
    // Data that ends before what the entry declares is damaged, not complete.
    EXPECT_EQ(causeOf([&] { zip.ExtractFile(3, memory); }), CZipException::badZipFile);
    memory.Close();

    EXPECT_EQ(causeOf([&] { zip.ExtractFile(0, wide("out"), true, nullptr, 65536, 1000); }),
        CZipException::tooLarge);
    EXPECT_EQ(causeOf([&] { zip.ExtractFile(1, wide("out")); }), CZipException::badZipFile);
    EXPECT_EQ(causeOf([&] { zip.ExtractFile(2, wide("out")); }), CZipException::tooLarge);
    EXPECT_EQ(causeOf([&] { zip.ExtractFile(3, wide("out")); }), CZipException::badZipFile);
    // None of the four failed extractions may leave a file, whole, partial or temporary. The list
    // is also empty if the folder was not made.
    EXPECT_EQ(
        QDir(file("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // The entry refused under a cap of 1000 is extracted under the default, so the earlier refusal
    // came from the cap and not from the data.
    EXPECT_TRUE(zip.ExtractFile(0, wide("out")));
    EXPECT_EQ(QFileInfo(file("out/honest.txt")).size(), qint64(content.size()));
    zip.Close();
}
