/*
 * Exercises the calls of CZipHelper on real files: zipping folders and single files, adding and
 * replacing entries, and unpacking to a folder, a file, a caller's buffer or allocated memory.
 * GoogleTest builds a new fixture, and so a new temporary folder, for each test, which is why
 * archive names such as s.zip and caps.zip can recur. A test writes its sources or crafts an
 * archive there, makes the call, then compares entry names through list() and unpacked files
 * through tree(). The crafted archives carry climbing names, wrong sizes and shared data. Setup is
 * checked with ASSERT because the later checks mean nothing without it.
 */
#include "CZipHelper.h"

#include "CZipArchive.h"
#include "OtherUser.h"
#include "ZipTestSupport.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using ziptest::CraftedEntry;
using ziptest::readFile;
using ziptest::writeFile;

namespace {

// Far more than any archive of these tests holds.
constexpr CZipHelper::UnpackLimits kRoomy { uint64_t(1) << 30, 10000 };

// Every name a test passes is resolved below m_dir, so sources, archives and unpacked files, and
// also the places a climbing entry name would reach, lie in one folder that goes away with the
// fixture.
class CZipHelperTest : public ::testing::Test {
protected:
    // QTemporaryDir::filePath neither creates the file nor checks that it exists, and it turns
    // down absolute names, so callers pass relative ones.
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    COrvanFilePath filePath(const QString& relative) const
    {
        return COrvanFilePath(CAtlString(path(relative)));
    }
    COrvanDirectoryPath folderPath(const QString& relative) const
    {
        return COrvanDirectoryPath(CAtlString(path(relative)));
    }

    // The entry names of an archive, in index order.
    QStringList list(const QString& archive) const
    {
        // The order is kept because several tests depend on it: a replaced entry may keep its
        // index or move to the end. Open throws a CZipException on an archive it refuses, so this
        // is for archives that are expected to open.
        QStringList names;
        CZipArchive zip;
        zip.Open(CZipString(path(archive)), CZipArchive::zipOpenReadOnly);
        for (ZIP_INDEX_TYPE i = 0; i < zip.GetCount(); ++i) {
            CZipFileHeader header;
            zip.GetFileInfo(header, i);
            names << QString(header.GetFileName());
        }
        zip.Close();
        return names;
    }

    // Every file below a folder, relative, sorted, with its content.
    QStringList tree(const QString& folder) const
    {
        // A line looks like "d/e/f.txt=f", so one comparison covers both names and contents.
        // Folders give no line of their own, and an empty folder is therefore invisible here.
        QStringList files;
        const QDir root(path(folder));
        // Hidden files are included so that a leftover dot file would show up. Without
        // FollowSymlinks the iterator does not descend into linked folders, which the test with
        // the swapped folder relies on.
        QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            files << root.relativeFilePath(file) + "=" + QString::fromUtf8(readFile(file));
        }
        // QDirIterator promises no order, so the expected lists are written in sorted order.
        files.sort();
        return files;
    }

    // Unpacks full.zip into "out" in a child whose files may grow to 16 KiB.
    void expectFullFolderEndsTheUnpacking(CZipHelper::UnpackFolder target);

    // Removed with its contents when the fixture is destroyed. A forked child must therefore leave
    // without running destructors.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(CZipHelperTest, ZipsAFolderTreeRelativeToItself)
{
    ASSERT_TRUE(writeFile(path("src/a.txt"), "a"));
    ASSERT_TRUE(writeFile(path("src/sub/b.txt"), "b"));
    ASSERT_TRUE(writeFile(path("src/.hidden"), "h"));
    ASSERT_TRUE(QDir().mkpath(path("src/empty")));
    ASSERT_TRUE(CZipHelper::ZipFolderToFile(folderPath("src"), filePath("out.zip")));
    // The hidden file and the empty folder leave no entry, and the names start below src rather
    // than with it.
    EXPECT_EQ(list("out.zip"), QStringList({ "a.txt", "sub/b.txt" }));

    // An existing archive is replaced, not added to.
    ASSERT_TRUE(writeFile(path("other/c.txt"), "c"));
    ASSERT_TRUE(CZipHelper::ZipFolderToFile(folderPath("other"), filePath("out.zip")));
    EXPECT_EQ(list("out.zip"), QStringList({ "c.txt" }));
    // The source is the one that was just zipped, so the refusal is due to the target: its missing
    // parent folder is not created.
    EXPECT_FALSE(CZipHelper::ZipFolderToFile(folderPath("other"), filePath("no-such-folder/out.zip")));
}

// A name a path cannot hold ("\" would read as a separator, and readers
// split entry names there too) cannot go into the archive: the zip fails,
// names that file, and neither writes an archive nor costs the one there.
TEST_F(CZipHelperTest, AFileThatCannotBeAddedFailsTheZipAndIsNamed)
{
    // The path reported is the first part that cannot be stored, not always the file. In the
    // "folder" case the backslash is in the name of the directory sub\dir, so that directory is
    // named and not c.txt inside it.
    struct Case {
        const char* name;
        const char* file; // below the folder
        const char* failed; // the path named, relative to the folder
    };
    const Case cases[] = {
        { "file", "back\\slash.txt", "back\\slash.txt" },
        { "folder", "sub\\dir/c.txt", "sub\\dir" },
        { "deeper", "sub/deep\\er.txt", "sub/deep\\er.txt" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QString("src-") + c.name;
        ASSERT_TRUE(writeFile(path(folder + "/a.txt"), "a"));
        ASSERT_TRUE(writeFile(path(folder + "/sub/b.txt"), "b"));
        ASSERT_TRUE(writeFile(path(folder + "/" + c.file), "lost"));
        const QString expected = path(folder) + "/" + c.failed;

        CAtlString failed;
        EXPECT_FALSE(CZipHelper::ZipFolderToFile(folderPath(folder), filePath("new.zip"), &failed));
        EXPECT_EQ(QString(failed), expected);
        EXPECT_FALSE(QFileInfo::exists(path("new.zip")));

        // The second target already holds an archive. Comparing its bytes, not only its entries,
        // shows that it was not rewritten at all.
        ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(path("old.zip"), { { "old.txt", "old" } }));
        const QByteArray before = readFile(path("old.zip"));
        EXPECT_FALSE(CZipHelper::ZipFolderToFile(folderPath(folder), filePath("old.zip")));
        EXPECT_EQ(readFile(path("old.zip")), before);

        // The same failure through an archive the caller has opened. The root path is set to the
        // folder, as entry names are taken relative to it.
        CZipArchive zip;
        zip.Open(CZipString(path("open.zip")), CZipArchive::zipCreate);
        zip.SetRootPath(CZipString(path(folder)));
        // The string still holds the same path from the first call. Emptied here, it can only
        // match below if AddFolderToZip sets it.
        failed.Empty();
        EXPECT_FALSE(CZipHelper::AddFolderToZip(&zip, folderPath(folder), &failed));
        EXPECT_EQ(QString(failed), expected);
        // The add has failed, so the archive is closed in the mode meant for that state instead of
        // being finished normally. Nothing reads open.zip afterwards.
        zip.Close(CZipArchive::afterException);
    }
}

TEST_F(CZipHelperTest, RoundTripsNonAsciiNames)
{
    // The names put accented Latin, Japanese and Cyrillic letters into file names, and the first
    // two into folder names as well, once with a space.
    const QStringList names = { "caf\u00E9.txt", "\u65E5\u672C/\u30C6\u30B9\u30C8.txt",
        "\u00DCbung/\u00F8 \u00E5.txt", "\u041F\u0440\u0438\u0432\u0435\u0442.txt" };
    // The content of each file is its own name, so two files with their names exchanged would not
    // compare equal.
    for (const QString& name : names)
        ASSERT_TRUE(writeFile(path("src/" + name), name.toUtf8()));
    ASSERT_TRUE(CZipHelper::ZipFolderToFile(folderPath("src"), filePath("round.zip")));
    ASSERT_TRUE(CZipHelper::UnzipToFolder(filePath("round.zip"), folderPath("back"), kRoomy));
    EXPECT_EQ(tree("back"), tree("src"));
    // Two empty trees would also be equal. The count proves that all four files made the trip.
    EXPECT_EQ(tree("back").size(), names.size());

    // Info-ZIP's unzip reads the names the same way.
    const QString unzip = ziptest::findTool("unzip");
    if (unzip.isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    ASSERT_TRUE(ziptest::runTool(unzip, { "-q", path("round.zip"), "-d", path("infozip") }));
    EXPECT_EQ(tree("infozip"), tree("src"));
}

TEST_F(CZipHelperTest, ReadsArchivesMadeByInfoZip)
{
    const QString zip = ziptest::findTool("zip");
    if (zip.isEmpty())
        GTEST_SKIP() << "zip is not installed";
    ASSERT_TRUE(writeFile(path("src/r\u00E9sum\u00E9.txt"), "cv"));
    ASSERT_TRUE(writeFile(path("src/images/photo.png"), "png"));
    // Run inside src with "." as the source, so the stored names are relative to that folder. With
    // -r, zip also stores an entry for the images folder, which must not disturb the unpacking.
    ASSERT_TRUE(ziptest::runTool(zip, { "-q", "-r", path("info.zip"), "." }, path("src")));
    ASSERT_TRUE(CZipHelper::UnzipToFolder(filePath("info.zip"), folderPath("out"), kRoomy));
    EXPECT_EQ(tree("out"), QStringList({ "images/photo.png=png", "r\u00E9sum\u00E9.txt=cv" }));
}

TEST_F(CZipHelperTest, ReadsOemNamesWrittenByPython)
{
    const QString python = ziptest::findTool("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    // zipfile writes every non-ASCII name as UTF-8; a subclass stores the
    // bytes of an old DOS code page instead, without the UTF-8 flag.
    const char* script = "import sys, zipfile\n"
                         "class Info(zipfile.ZipInfo):\n"
                         "    def _encodeFilenameFlags(self):\n"
                         "        return self.filename.encode(sys.argv[2]), self.flag_bits\n"
                         "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                         "    for name in sys.argv[3:]:\n"
                         "        z.writestr(Info(name), name.encode('utf-8'))\n";
    // The codec serves three times: as the encoding handed to the script, as the name of the
    // archive and as the folder it is unpacked into, which keeps the two rounds apart.
    struct Case {
        const char* codec;
        QString name;
    };
    // Code page 437 has neither of the two non-ASCII letters in the second name, so that name
    // comes back right only if the reader does not take every unflagged name for cp437.
    const Case cases[] = {
        { "cp437", "caf\u00E9/\u00FCbung.txt" },
        { "cp850", "\u00F8re\u00C0.txt" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        const QString archive = path(QString("%1.zip").arg(c.codec));
        ASSERT_TRUE(ziptest::runTool(python, { "-c", script, archive, c.codec, c.name }));
        const auto records = ziptest::readCentralDirectory(archive);
        // Fatal, because the next line indexes the first record.
        ASSERT_EQ(records.size(), 1u);
        // Bit 0x800 of the general purpose flags marks a name as UTF-8. Were it set, the archive
        // would not put the code page handling to the test.
        ASSERT_FALSE(records[0].flags & 0x800);
        EXPECT_EQ(list(QFileInfo(archive).fileName()), QStringList({ c.name }));
        ASSERT_TRUE(
            CZipHelper::UnzipToFolder(filePath(QFileInfo(archive).fileName()), folderPath(c.codec), kRoomy));
        EXPECT_EQ(readFile(path(QString(c.codec) + "/" + c.name)), c.name.toUtf8());
    }
}

TEST_F(CZipHelperTest, ZipsAndAddsSingleFiles)
{
    ASSERT_TRUE(writeFile(path("in/one.txt"), "one"));
    ASSERT_TRUE(writeFile(path("in/two.txt"), "two"));
    // Only the last part of the path is stored: in/one.txt becomes the entry one.txt.
    ASSERT_TRUE(CZipHelper::ZipFileToFile(filePath("in/one.txt"), filePath("s.zip")));
    EXPECT_EQ(list("s.zip"), QStringList({ "one.txt" }));
    ASSERT_TRUE(CZipHelper::AddFiletoZip(filePath("in/two.txt"), filePath("s.zip")));
    EXPECT_EQ(list("s.zip"), QStringList({ "one.txt", "two.txt" }));

    // The same name again replaces the entry (see CZipArchive::AddNewFile).
    ASSERT_TRUE(writeFile(path("in/one.txt"), "newer"));
    ASSERT_TRUE(CZipHelper::AddFiletoZip(filePath("in/one.txt"), filePath("s.zip")));
    // The replaced entry is listed at its old index here, whereas ReplaceFileInArchive moves it to
    // the end.
    EXPECT_EQ(list("s.zip"), QStringList({ "one.txt", "two.txt" }));
    void* block = nullptr;
    unsigned long size = 0;
    // The list of names looks the same before and after the replacement, so the content has to be
    // read back. On success the block belongs to the caller, who releases it with free().
    ASSERT_TRUE(CZipHelper::UnzipToMemory(filePath("s.zip"), L"one.txt", &block, &size));
    EXPECT_EQ(QByteArray(static_cast<const char*>(block), int(size)), "newer");
    free(block);

    // Adding needs an archive that exists. A missing one makes the call fail and is not created on
    // the way.
    EXPECT_FALSE(CZipHelper::AddFiletoZip(filePath("in/one.txt"), filePath("missing.zip")));
    EXPECT_FALSE(QFileInfo::exists(path("missing.zip")));
    // A file that cannot be zipped does not cost the archive already there.
    const QByteArray before = readFile(path("s.zip"));
    EXPECT_FALSE(CZipHelper::ZipFileToFile(filePath("in/missing.txt"), filePath("s.zip")));
    EXPECT_FALSE(CZipHelper::AddFiletoZip(filePath("in/missing.txt"), filePath("s.zip")));
    EXPECT_EQ(readFile(path("s.zip")), before);
}

TEST_F(CZipHelperTest, ReplacesEntriesAllOrNothing)
{
    ASSERT_NO_FATAL_FAILURE(
        ziptest::craftArchive(path("r.zip"), { { "i18n.xml", "old" }, { "keep.txt", "keep" } }));
    ASSERT_TRUE(writeFile(path("new.xml"), "new"));
    // The entry name comes from the second argument and the content from the file, so new.xml is
    // stored as i18n.xml.
    ASSERT_TRUE(CZipHelper::ReplaceFileInArchive(filePath("r.zip"), L"i18n.xml", filePath("new.xml")));
    // The old entry is gone and the new one stands last: i18n.xml moves from index 0 to index 1.
    EXPECT_EQ(list("r.zip"), QStringList({ "keep.txt", "i18n.xml" }));
    ASSERT_TRUE(CZipHelper::GetSingleFileFromZip(filePath("r.zip"), L"i18n.xml", filePath("got.xml"), false));
    EXPECT_EQ(readFile(path("got.xml")), "new");

    // The name is matched case-sensitively: a second entry.
    ASSERT_TRUE(CZipHelper::ReplaceFileInArchive(filePath("r.zip"), L"I18N.xml", filePath("new.xml")));
    EXPECT_EQ(list("r.zip"), QStringList({ "keep.txt", "i18n.xml", "I18N.xml" }));

    // A file that cannot be added leaves the entry it was to replace.
    const QByteArray before = readFile(path("r.zip"));
    EXPECT_FALSE(CZipHelper::ReplaceFileInArchive(filePath("r.zip"), L"keep.txt", filePath("missing.xml")));
    EXPECT_EQ(readFile(path("r.zip")), before);
    EXPECT_FALSE(CZipHelper::ReplaceFileInArchive(filePath("missing.zip"), L"x", filePath("new.xml")));
}

TEST_F(CZipHelperTest, UnzipsToAFolderAndReportsFailedEntries)
{
    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(path("ok.zip"),
        { { "a.txt", "a" }, { "d/", "", 0, true }, { "d/e/f.txt", "f" }, { "win\\g.txt", "g" } }));
    ASSERT_TRUE(CZipHelper::UnzipToFolder(filePath("ok.zip"), folderPath("out"), kRoomy));
    // The backslash in win\g.txt is taken as a separator and yields a folder win. The folder entry
    // d/ gives no line, as tree() shows files only.
    EXPECT_EQ(tree("out"), QStringList({ "a.txt=a", "d/e/f.txt=f", "win/g.txt=g" }));

    ASSERT_TRUE(writeFile(path("text.zip"), "not an archive, only text pretending to be one"));
    EXPECT_FALSE(CZipHelper::UnzipToFolder(filePath("text.zip"), folderPath("out2"), kRoomy));
    EXPECT_FALSE(CZipHelper::UnzipToFolder(filePath("missing.zip"), folderPath("out2"), kRoomy));
}

// Gallery collections come from discs and servers and the installer runs as
// root: a hostile entry is refused, the rest is unpacked, the call fails.
TEST_F(CZipHelperTest, HostileArchivesLeaveTheOutsideUntouched)
{
    // The target lies one level down so that a climbing name would land where the test can look.
    // From work/target, "../x.txt" and "a/../../x.txt" both lead to work/x.txt, and so do the
    // forms with backslashes once these count as separators.
    ASSERT_TRUE(QDir().mkpath(path("work/target")));
    ASSERT_TRUE(QDir().mkpath(path("outside")));
    const std::string absolute = path("work/abs.txt").toStdString();
    struct Case {
        const char* label;
        std::vector<CraftedEntry> entries;
    };
    // In the last case the mode 0120777 marks the entry as a symbolic link whose content is the
    // path it points to. If it were created, link/x.txt would be written into outside.
    const Case cases[] = {
        { "../x", { { "../x.txt", "evil" } } },
        { "/abs", { { absolute, "evil" } } },
        { "a/../../x", { { "a/../../x.txt", "evil" } } },
        { "..\\x", { { "..\\x.txt", "evil" } } },
        { "attachments/..\\..\\x", { { "attachments/..\\..\\x.txt", "evil" } } },
        { "symbolic link, then a file through it",
            { { "link", path("outside").toStdString(), 0120777 }, { "link/x.txt", "evil" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<CraftedEntry> entries = c.entries;
        // Placed behind the hostile entries, so its arrival shows that the unpacking went on after
        // the refusal.
        entries.push_back({ "good.txt", "good" });
        ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(path("evil.zip"), entries));
        EXPECT_FALSE(CZipHelper::UnzipToFolder(filePath("evil.zip"), folderPath("work/target"), kRoomy));
        EXPECT_EQ(readFile(path("work/target/good.txt")), "good");
        EXPECT_FALSE(QFileInfo::exists(path("work/x.txt")));
        EXPECT_FALSE(QFileInfo::exists(path("work/abs.txt")));
        // Only a link is ruled out. An ordinary folder named link would be acceptable, since
        // link/x.txt is a harmless name once the link entry has been refused.
        EXPECT_FALSE(QFileInfo(path("work/target/link")).isSymLink());
        EXPECT_TRUE(QDir(path("outside")).isEmpty());
        // The target is used again by the next case, whose check for good.txt must not be met by
        // the file of this one.
        ASSERT_TRUE(QFile::remove(path("work/target/good.txt")));
    }
}

TEST_F(CZipHelperTest, ExtractsOneEntryAsAFile)
{
    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(path("g.zip"),
        { { "images/", "", 0, true }, { "images/photo.png", "png" }, { "preview.png", "prev" } }));
    // With the last argument true, a bare file name finds an entry in any folder, and case does
    // not count: PHOTO.PNG finds images/photo.png. The target's folder t does not exist yet and is
    // made by the call.
    ASSERT_TRUE(
        CZipHelper::GetSingleFileFromZip(filePath("g.zip"), L"PHOTO.PNG", filePath("t/one.png"), true));
    EXPECT_EQ(readFile(path("t/one.png")), "png");
    // With false the folder is part of the name, so the bare name finds nothing, and no empty
    // target file is left behind.
    EXPECT_FALSE(
        CZipHelper::GetSingleFileFromZip(filePath("g.zip"), L"PHOTO.PNG", filePath("t/two.png"), false));
    EXPECT_FALSE(QFileInfo::exists(path("t/two.png")));
    ASSERT_TRUE(CZipHelper::GetSingleFileFromZip(
        filePath("g.zip"), L"images/photo.png", filePath("t/two.png"), false));
    // A folder entry is not a file to extract, and a target left from before
    // does not count as success.
    EXPECT_FALSE(CZipHelper::GetSingleFileFromZip(filePath("g.zip"), L"images", filePath("t/one.png"), true));
    EXPECT_FALSE(
        CZipHelper::GetSingleFileFromZip(filePath("missing.zip"), L"x", filePath("t/one.png"), true));
}

TEST_F(CZipHelperTest, CopiesTheStartOfAnEntryIntoABuffer)
{
    const std::string hundred(100, 'x');
    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(
        path("b.zip"), { { "page0.svg", hundred }, { "empty.txt", "" }, { "short.txt", "abc" } }));
    unsigned char buffer[16];
    // The filler makes a write past the requested length visible: of the 100 bytes in page0.svg
    // ten are asked for, so six dashes must remain of the 16.
    memset(buffer, '-', sizeof buffer);
    EXPECT_TRUE(CZipHelper::GetSingleFileFromZipToBuffer(filePath("b.zip"), L"PAGE0.svg", buffer, 10));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 16), std::string(10, 'x') + "------");

    // The entry is shorter than the buffer, which is no failure. Just its three bytes are written,
    // with no terminator after them, so the x left at positions 3 and 4 by the first call is still
    // there. The caller cannot learn the length from the result.
    EXPECT_TRUE(CZipHelper::GetSingleFileFromZipToBuffer(filePath("b.zip"), L"short.txt", buffer, 16));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "abcxx");
    // An empty entry counts as a failure here, unlike in UnzipToMemory, which reports success with
    // size 0.
    EXPECT_FALSE(CZipHelper::GetSingleFileFromZipToBuffer(filePath("b.zip"), L"empty.txt", buffer, 16));
    EXPECT_FALSE(CZipHelper::GetSingleFileFromZipToBuffer(filePath("b.zip"), L"missing", buffer, 16));
    EXPECT_FALSE(CZipHelper::GetSingleFileFromZipToBuffer(filePath("missing.zip"), L"x", buffer, 16));
}

TEST_F(CZipHelperTest, UnzipsOneEntryIntoMemory)
{
    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(
        path("m.zip"), { { "metadata.xml", std::string(3000, 'm') }, { "empty.txt", "" } }));
    // Values that no failed call should leave. Both outputs must be reset even when the entry is
    // not found, so that a caller who frees the block regardless frees a null pointer.
    void* block = reinterpret_cast<void*>(1);
    unsigned long size = 99;
    EXPECT_FALSE(CZipHelper::UnzipToMemory(filePath("m.zip"), L"missing.xml", &block, &size));
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(size, 0u);

    ASSERT_TRUE(CZipHelper::UnzipToMemory(filePath("m.zip"), L"METADATA.XML", &block, &size));
    EXPECT_EQ(QByteArray(static_cast<const char*>(block), int(size)), QByteArray(3000, 'm'));
    free(block);

    ASSERT_TRUE(CZipHelper::UnzipToMemory(filePath("m.zip"), L"empty.txt", &block, &size));
    EXPECT_EQ(size, 0u);
    // A null block together with a true result means an empty entry. Callers have to tell failure
    // by the return value and not by the pointer.
    EXPECT_EQ(block, nullptr);
    EXPECT_FALSE(CZipHelper::UnzipToMemory(filePath("missing.zip"), L"x", &block, &size));
}

TEST_F(CZipHelperTest, TakesTheFirstFileOfTheSoundsFolder)
{
    // Three candidates are passed over or left for a reason: the first entry is a folder, "Sounds"
    // with a capital does not match, and c.mp3 comes after a.wav. The target keeps the name the
    // caller gave it, although the entry is a .wav.
    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(path("s.zip"),
        { { "sounds/", "", 0, true }, { "Sounds/b.mp3", "upper" }, { "sounds/a.wav", "first" },
            { "sounds/c.mp3", "second" } }));
    ASSERT_TRUE(CZipHelper::GetFirstSoundFileFromZip(filePath("s.zip"), filePath("t/sound.mp3")));
    EXPECT_EQ(readFile(path("t/sound.mp3")), "first");

    // A backslash after the folder name is accepted as a separator too.
    ASSERT_NO_FATAL_FAILURE(
        ziptest::craftArchive(path("w.zip"), { { "sounds\\x.mp3", "win" }, { "other/y.mp3", "no" } }));
    ASSERT_TRUE(CZipHelper::GetFirstSoundFileFromZip(filePath("w.zip"), filePath("t/win.mp3")));
    EXPECT_EQ(readFile(path("t/win.mp3")), "win");

    // Here the capitalised folder is the only one, which shows that it is not even used as a last
    // resort.
    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(path("n.zip"), { { "Sounds/b.mp3", "upper" } }));
    EXPECT_FALSE(CZipHelper::GetFirstSoundFileFromZip(filePath("n.zip"), filePath("t/none.mp3")));
    EXPECT_FALSE(CZipHelper::GetFirstSoundFileFromZip(filePath("missing.zip"), filePath("t/none.mp3")));
}

TEST_F(CZipHelperTest, AddsAFolderToAnOpenArchive)
{
    ASSERT_TRUE(writeFile(path("work/page.svg"), "svg"));
    ASSERT_TRUE(writeFile(path("work/flash/a/movie.swf"), "swf"));
    CZipArchive zip;
    zip.Open(CZipString(path("lesson.zip")), CZipArchive::zipCreate);
    // The root is work and not the folder being added, so the names keep the flash/ part:
    // work/flash/a/movie.swf is stored as flash/a/movie.swf.
    zip.SetRootPath(CZipString(path("work")));
    EXPECT_TRUE(CZipHelper::AddFolderToZip(&zip, folderPath("work/flash")));
    EXPECT_FALSE(CZipHelper::AddFolderToZip(nullptr, folderPath("work/flash")));
    // The entries are tested while the archive is still open for writing. With no entries the loop
    // would check nothing; the list after Close shows that there is one.
    for (ZIP_INDEX_TYPE i = 0; i < zip.GetCount(); ++i)
        EXPECT_TRUE(zip.TestFile(i));
    zip.Close();
    EXPECT_EQ(list("lesson.zip"), QStringList({ "flash/a/movie.swf" }));
}

// The installer unpacks as root into folders others may write to: a folder
// the archive made, swapped for a link between two entries, must not carry
// the later entries outside.
TEST_F(CZipHelperTest, AFolderSwappedForALinkCannotLeadOutside)
{
    ASSERT_TRUE(QDir().mkpath(path("outside")));
    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(path("race.zip"),
        { { "sub/a.txt", "a" }, { "sub/b.txt", "evil" }, { "sub/deeper/c.txt", "evil" },
            { "good.txt", "good" } }));
    // The hook is a plain function with a context pointer, so the paths travel in this object,
    // which has to outlive the unpacking.
    struct Swap {
        QString folder;
        QString outside;
        static void AfterEntry(void* context, unsigned int index)
        {
            const Swap* swap = static_cast<const Swap*>(context);
            // Index 0 is sub/a.txt. At this point the folder sub has been made and used once, and
            // the two entries still to come for it would go through whatever now bears its name.
            if (index == 0) {
                // The folder has to be moved away first, because a link cannot be made under a
                // name that is taken.
                QDir().rename(swap->folder, swap->folder + ".moved");
                QFile::link(swap->outside, swap->folder);
            }
        }
    } swap { path("target/sub"), path("outside") };
    // The hook is set through a static call and would outlast this test. The destructor clears it
    // on every way out, so that no later unpacking calls it with a pointer to the vanished swap
    // object.
    struct HookScope {
        explicit HookScope(Swap* swap) { CZipHelper::SetUnzipEntryHook(&Swap::AfterEntry, swap); }
        ~HookScope() { CZipHelper::SetUnzipEntryHook(nullptr, nullptr); }
    } scope(&swap);

    EXPECT_FALSE(CZipHelper::UnzipToFolder(filePath("race.zip"), folderPath("target"), kRoomy));
    // Proves that the swap did take place. Otherwise an empty outside folder would mean nothing.
    EXPECT_TRUE(QFileInfo(path("target/sub")).isSymLink());
    EXPECT_EQ(QDir(path("outside")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
    // a.txt was written before the swap and moved along with its folder. Both later entries below
    // sub are refused, while good.txt, which does not pass through the link, is still unpacked.
    EXPECT_EQ(tree("target"), QStringList({ "good.txt=good", "sub.moved/a.txt=a" }));
}

// Entries that declare more than the cap, or inflate to more than they
// declare, are refused by every single-entry call, and by the unpacking of
// a whole archive, which goes on with the rest.
TEST_F(CZipHelperTest, OversizedAndLyingEntriesAreRefused)
{
    const std::string content(100000, 'A');
    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(
        path("caps.zip"), { { "lying.txt", content }, { "huge.txt", content }, { "good.txt", content } }));
    // The second argument is the index of the entry. lying.txt now declares 10 bytes but inflates
    // to 100000; huge.txt declares 4026531840 while holding the same 100000.
    ASSERT_NO_FATAL_FAILURE(ziptest::setDeclaredSize(path("caps.zip"), 0, 10));
    ASSERT_NO_FATAL_FAILURE(ziptest::setDeclaredSize(path("caps.zip"), 1, 0xF0000000u));

    for (const wchar_t* name : { L"lying.txt", L"huge.txt" }) {
        SCOPED_TRACE(QString::fromWCharArray(name).toStdString());
        void* block = reinterpret_cast<void*>(1);
        unsigned long size = 99;
        EXPECT_FALSE(CZipHelper::UnzipToMemory(filePath("caps.zip"), name, &block, &size));
        EXPECT_EQ(block, nullptr);
        EXPECT_EQ(size, 0u);
        unsigned char buffer[16];
        // Refused although the caller wants no more than 16 bytes, so a short read does not get
        // round the check of the sizes.
        EXPECT_FALSE(CZipHelper::GetSingleFileFromZipToBuffer(filePath("caps.zip"), name, buffer, 16));
        EXPECT_FALSE(
            CZipHelper::GetSingleFileFromZip(filePath("caps.zip"), name, filePath("one/x.txt"), false));
        EXPECT_FALSE(QFileInfo::exists(path("one/x.txt")));
    }

    // The caller's own cap, for entries it knows to be small.
    void* block = nullptr;
    unsigned long size = 0;
    // The cap is inclusive: 100000 bytes are refused under a cap of 1000 and accepted below under
    // a cap of exactly 100000.
    EXPECT_FALSE(CZipHelper::UnzipToMemory(filePath("caps.zip"), L"good.txt", &block, &size, 1000));
    EXPECT_EQ(block, nullptr);
    ASSERT_TRUE(CZipHelper::UnzipToMemory(filePath("caps.zip"), L"good.txt", &block, &size, content.size()));
    EXPECT_EQ(size, content.size());
    free(block);

    // huge.txt alone declares more than the 1073741824 bytes kRoomy allows in total, yet the
    // archive is not refused as a whole. The two bad entries are dropped one by one, good.txt
    // arrives, and the result is false.
    EXPECT_FALSE(CZipHelper::UnzipToFolder(filePath("caps.zip"), folderPath("all"), kRoomy));
    EXPECT_EQ(QDir(path("all")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({ "good.txt" }));
}

// Entries whose bytes are shared with another entry or with the central
// directory let a few kilobytes unpack into any amount: such an archive is
// refused whole, by every reader, before anything is written.
TEST_F(CZipHelperTest, OverlappingEntriesRefuseTheArchive)
{
    // Each record pairs a name with the offset of the entry it points to. All fifty point to
    // offset 0, the one real entry, so 256 KiB of content would unpack into 12800 KiB. That is
    // well within kRoomy, so only the overlap can cause the refusal.
    std::vector<ziptest::SharedRecord> fifty;
    for (int i = 0; i < 50; ++i)
        fifty.push_back({ "copy" + std::to_string(i) + ".txt", 0 });
    struct Case {
        const char* label;
        std::vector<ziptest::SharedRecord> records;
    };
    // In the second case offset 40 lies inside the first entry, whose local header alone takes 30
    // bytes and the name a.txt another 5.
    const Case cases[] = {
        { "fifty entries of one stream", fifty },
        { "an entry inside another's data", { { "a.txt", 0 }, { "b.txt", 40 } } },
        { "an entry on the central directory", { { "a.txt", 0 }, { "b.txt", ziptest::kAtDirectory } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_NO_FATAL_FAILURE(
            ziptest::craftArchive(path("shared.zip"), { { "a.txt", std::string(256 << 10, 'A') } }));
        ASSERT_NO_FATAL_FAILURE(ziptest::shareEntries(path("shared.zip"), c.records));

        // Starts as noError, so the cause checked below must have been set by the call.
        int cause = CZipException::noError;
        EXPECT_FALSE(CZipHelper::UnzipToFolder(filePath("shared.zip"), folderPath("out"), kRoomy, &cause));
        EXPECT_EQ(cause, CZipException::overlappingEntries);
        EXPECT_EQ(tree("out").size(), 0);
        void* block = nullptr;
        unsigned long size = 0;
        EXPECT_FALSE(CZipHelper::UnzipToMemory(filePath("shared.zip"), L"a.txt", &block, &size));
        EXPECT_EQ(block, nullptr);
        CZipArchive zip;
        // Caught by hand because both the cause and the wording of the exception are checked. The
        // refusal comes from Open itself, before any entry is asked for.
        try {
            zip.Open(CZipString(path("shared.zip")), CZipArchive::zipOpenReadOnly);
            ADD_FAILURE() << "opened";
        } catch (const CZipException& e) {
            EXPECT_EQ(e.m_iCause, CZipException::overlappingEntries);
            EXPECT_NE(QString(e.GetErrorDescription()).indexOf("overlap"), -1);
        }
    }

    // The same entry listed once is an ordinary archive.
    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(path("one.zip"), { { "a.txt", "alone" } }));
    // The directory record now says b.txt although the archive was crafted with a.txt. The
    // unpacked file bears the name from the record.
    ASSERT_NO_FATAL_FAILURE(ziptest::shareEntries(path("one.zip"), { { "b.txt", 0 } }));
    // Starts as an error to show that success resets it to noError.
    int cause = CZipException::genericError;
    EXPECT_TRUE(CZipHelper::UnzipToFolder(filePath("one.zip"), folderPath("one"), kRoomy, &cause));
    EXPECT_EQ(cause, CZipException::noError);
    EXPECT_EQ(tree("one"), QStringList({ "b.txt=alone" }));
}

// A folder that takes no more (here the file-size limit, with SIGXFSZ
// ignored, as a disc that fills) ends the unpacking with the errno of the
// refused write; the file that did not fit is not left half written.
TEST_F(CZipHelperTest, AWriteTheFolderRefusesEndsTheUnpackingWithItsReason)
{
    // Against the limit of 16384 bytes, a.txt with 5 bytes fits and big.bin with 65536 does not.
    // z.txt would fit again, so its absence shows that the unpacking ended and did not merely pass
    // over one file.
    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(path("full.zip"),
        { { "a.txt", "small" }, { "big.bin", std::string(64 << 10, 'b') }, { "z.txt", "after" } }));
    for (const CZipHelper::UnpackFolder target :
        { CZipHelper::UnpackFolder::shared, CZipHelper::UnpackFolder::ownPrivate }) {
        SCOPED_TRACE(target == CZipHelper::UnpackFolder::shared ? "shared folder" : "private folder");
        // Clears what the round before left, as its last step unpacks everything. For a folder
        // that does not exist yet, removeRecursively also returns true.
        ASSERT_TRUE(QDir(path("out")).removeRecursively());
        expectFullFolderEndsTheUnpacking(target);
    }
}

// The file-size limit and the ignored signal apply to a whole process, and a lowered hard limit
// cannot be raised again without privilege. The attempt therefore runs in a child, which sends its
// result, cause and errno back through a pipe, since its memory is not shared with the parent.
void CZipHelperTest::expectFullFolderEndsTheUnpacking(CZipHelper::UnpackFolder target)
{
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not return into GoogleTest: it would run the remaining tests a second time
    // and remove the temporary folder its parent still uses. It leaves through _exit, which runs
    // no destructors.
    if (child == 0) {
        ::close(report[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        // 16384 bytes as both soft and hard limit. By default, a write beyond it raises SIGXFSZ
        // and ends the process; with the signal ignored, the write fails with EFBIG instead.
        const rlimit limit { 16 << 10, 16 << 10 };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int figures[3] = { -1, -1, -1 };
        figures[0] = CZipHelper::UnzipToFolder(
            filePath("full.zip"), folderPath("out"), kRoomy, &figures[1], &figures[2], target);
        ::_exit(::write(report[1], figures, sizeof figures) == ssize_t(sizeof figures) ? 0 : 1);
    }
    ::close(report[1]);
    int figures[3] = { -1, -1, -1 };
    // The parent has closed its own write end first. If the child dies before reporting, the read
    // then returns 0 rather than waiting forever. Three ints are few enough for the pipe to pass
    // them in one piece.
    const bool received = ::read(report[0], figures, sizeof figures) == ssize_t(sizeof figures);
    ::close(report[0]);
    int status = 0;
    // Waits for the child to end before the folder is looked at, and leaves no zombie behind.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(received && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(figures[0], 0);
    EXPECT_EQ(figures[1], CZipException::writeError);
    EXPECT_EQ(figures[2], EFBIG);
    EXPECT_EQ(tree("out"), QStringList({ "a.txt=small" }));

    // Unpacked with room, the errno is 0.
    int cause = -1;
    int error = -1;
    // The parent is under no limit, so the same archive now unpacks completely, into the folder
    // where a.txt from the child's attempt still stands.
    EXPECT_TRUE(
        CZipHelper::UnzipToFolder(filePath("full.zip"), folderPath("out"), kRoomy, &cause, &error, target));
    EXPECT_EQ(cause, CZipException::noError);
    EXPECT_EQ(error, 0);
}

// A private folder takes its files under their names at once: whatever the
// archive holds, and whatever stood in the folder before, it must end up as
// the usual way leaves it, with the same answer.
TEST_F(CZipHelperTest, APrivateFolderEndsUpAsASharedOne)
{
    // 304 characters, more than the 255 bytes that common Linux file systems allow for one name,
    // so the file cannot be created.
    const std::string longName = std::string(300, 'n') + ".txt";
    struct Case {
        const char* label;
        std::vector<CraftedEntry> entries;
        int lying = -1; // index of an entry declaring fewer bytes than it holds
        int short_ = -1; // index of an entry declaring more bytes than it holds
        bool occupied = false; // a file, a folder and a link stand in the folder already
    };
    // The cases state no expected files. The shared folder is unpacked first and its outcome is
    // the measure for the private one, so a new case needs just its entries.
    const Case cases[] = {
        { "files and folders",
            { { "a.txt", "a" }, { "d/", "", 0, true }, { "d/e/f.txt", "f" }, { "win\\g.txt", "g" },
                { "empty.txt", "" }, { "./dot/h.txt", "h" } } },
        { "one name twice: the later entry wins",
            { { "a.txt", "first" }, { "b.txt", "b" }, { "./a.txt", "second" } } },
        { "a file where a folder is wanted", { { "x", "file" }, { "x/y.txt", "y" }, { "z.txt", "z" } } },
        { "a folder where a file is wanted", { { "d/", "", 0, true }, { "d", "file" }, { "z.txt", "z" } } },
        { "modes, set-id dropped",
            { { "run.sh", "#!", 0100755 }, { "setid", "s", 0104755 }, { "private.txt", "p", 0100600 },
                { "none.txt", "n", 0100000 } } },
        { "unsafe names", { { "../x.txt", "evil" }, { "a/../../x.txt", "evil" }, { "good.txt", "good" } } },
        { "a link entry", { { "link", "/", 0120777 }, { "good.txt", "good" } } },
        { "a name too long", { { longName, "long" }, { "good.txt", "good" } } },
        { "more data than declared", { { "lying.txt", std::string(5000, 'l') }, { "good.txt", "good" } }, 0 },
        { "less data than declared", { { "short.txt", "short" }, { "good.txt", "good" } }, -1, 0 },
        { "names taken already",
            { { "old.txt", "new" }, { "there/", "", 0, true }, { "link.txt", "through" },
                { "there", "file" } },
            -1, -1, true },
    };
    // Stricter than tree(): folders and links are listed too, with the mode in octal, and regular
    // files also with their modification time and content. A difference in permissions or times
    // between the two ways thus shows up.
    const auto listing = [this](const QString& folder) {
        QStringList entries;
        const QDir root(path(folder));
        // QDir::System is needed for links that point to nothing, such as link.txt in the occupied
        // case.
        QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            struct stat st { };
            // lstat describes a link itself. stat would follow it and fail on one that points to
            // nothing.
            EXPECT_EQ(::lstat(QFile::encodeName(file).constData(), &st), 0);
            QString line = root.relativeFilePath(file) + QString(" %1").arg(st.st_mode, 0, 8);
            // A folder's time is when it last changed, not the archive's.
            if (S_ISREG(st.st_mode))
                line += QString(" %1=").arg(st.st_mtime) + QString::fromUtf8(readFile(file));
            if (S_ISLNK(st.st_mode))
                line += "->" + QFileInfo(file).symLinkTarget();
            entries << line;
        }
        entries.sort();
        return entries;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(path("case.zip"), c.entries));
        if (c.lying >= 0) {
            // 10 bytes are declared for an entry that holds 5000.
            ASSERT_NO_FATAL_FAILURE(ziptest::setDeclaredSize(path("case.zip"), c.lying, 10));
        }
        if (c.short_ >= 0) {
            // 50 bytes are declared for an entry that holds 5.
            ASSERT_NO_FATAL_FAILURE(ziptest::setDeclaredSize(path("case.zip"), c.short_, 50));
        }
        int causes[2] = { -1, -1 };
        int errors[2] = { -1, -1 };
        bool results[2] = { false, false };
        const QString folders[2] = { "shared", "private" };
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(QDir(path(folders[i])).removeRecursively());
            ASSERT_TRUE(QDir().mkpath(path(folders[i])));
            // Gives both folders the same mode whatever the umask is, one that lets nobody but the
            // owner in.
            ASSERT_EQ(::chmod(QFile::encodeName(path(folders[i])).constData(), 0700), 0);
            if (c.occupied) {
                ASSERT_TRUE(writeFile(path(folders[i] + "/old.txt"), "old"));
                ASSERT_TRUE(QDir().mkpath(path(folders[i] + "/there")));
                // elsewhere.txt does not exist. An unpacking that wrote through the link instead
                // of replacing it would create that file, which is checked after both runs.
                ASSERT_TRUE(QFile::link(path("elsewhere.txt"), path(folders[i] + "/link.txt")));
            }
            results[i] = CZipHelper::UnzipToFolder(filePath("case.zip"), folderPath(folders[i]), kRoomy,
                &causes[i], &errors[i],
                i == 0 ? CZipHelper::UnpackFolder::shared : CZipHelper::UnpackFolder::ownPrivate);
        }
        EXPECT_EQ(results[1], results[0]);
        EXPECT_EQ(causes[1], causes[0]);
        EXPECT_EQ(errors[1], errors[0]);
        // Without this, two runs that unpacked nothing would compare as equal.
        EXPECT_FALSE(listing(folders[0]).isEmpty());
        EXPECT_EQ(listing(folders[1]), listing(folders[0]));
        EXPECT_FALSE(QFileInfo::exists(path("elsewhere.txt")));
        // Both folders lie directly in the temporary folder, so this is where "../x.txt" and
        // "a/../../x.txt" would end up.
        EXPECT_FALSE(QFileInfo::exists(path("x.txt")));
    }
}

// The caller's caps on the whole archive: the declared sizes of its files
// together and the count of its entries, folders included. An archive over
// either is refused before anything is written.
TEST_F(CZipHelperTest, UnpackingKeepsToTheCallersCaps)
{
    const std::string kilobyte(1000, 'k');
    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(path("caps.zip"),
        { { "a.txt", kilobyte }, { "d/", "", 0, true }, { "d/b.txt", kilobyte }, { "c.txt", kilobyte } }));
    struct Case {
        uint64_t total;
        unsigned int entries;
        int cause;
    };
    // Three files of 1000 bytes and one folder make 3000 bytes and 4 entries. Both caps are
    // inclusive, so exactly these figures pass and one less of either fails. Zero means nothing is
    // allowed, not that there is no limit; with both caps exceeded, the count of entries is the
    // cause reported.
    const Case cases[] = {
        { 3000, 4, CZipException::noError },
        { 2999, 4, CZipException::tooLargeInTotal },
        { 3000, 3, CZipException::tooManyEntries },
        { 0, 0, CZipException::tooManyEntries },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + " bytes, " + std::to_string(c.entries) + " entries");
        // Files left from the case before would spoil the checks below, since a refused archive
        // must not even create the target folder.
        QDir(path("out")).removeRecursively();
        int cause = -1;
        EXPECT_EQ(CZipHelper::UnzipToFolder(filePath("caps.zip"), folderPath("out"),
                      CZipHelper::UnpackLimits { c.total, c.entries }, &cause),
            c.cause == CZipException::noError);
        EXPECT_EQ(cause, c.cause);
        if (c.cause == CZipException::noError)
            EXPECT_EQ(tree("out").size(), 3);
        else
            EXPECT_FALSE(QFileInfo::exists(path("out")));
    }
}

// A folder with a file that cannot be read gives no archive, and an archive
// already there stays as it was.
TEST_F(CZipHelperTest, FailedZipKeepsTheEarlierArchive)
{
    // QTemporaryDir makes its folder accessible to the owner alone, while the branch for root
    // below zips as another user, who has to get at the files inside.
    othertest::ReachableByOthers reachable;
    reachable.open(m_dir.path());
    ASSERT_TRUE(writeFile(path("src/a.txt"), "a"));
    ASSERT_TRUE(writeFile(path("src/b.txt"), "b"));
    // Mode 0 shuts out the owner as well. The readable a.txt beside it shows that one unreadable
    // file is enough to fail the whole zip.
    ASSERT_EQ(chmod(path("src/b.txt").toUtf8().constData(), 0), 0);
    ASSERT_TRUE(QDir().mkpath(path("out")));
    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(path("out/old.zip"), { { "old.txt", "old" } }));
    const QByteArray before = readFile(path("out/old.zip"));
    const COrvanDirectoryPath source = folderPath("src");
    const COrvanFilePath archive = filePath("out/old.zip");
    // The result is an int so that both branches below can use the same function: 1 for an archive
    // made, 0 for a refusal.
    const auto zip
        = [&source, &archive]() -> int { return CZipHelper::ZipFolderToFile(source, archive) ? 1 : 0; };
    int result;
    // The folder out and the old archive are handed over along with the sources. That user could
    // replace the archive, so its survival is not owed to missing rights.
    if (othertest::isRoot()) {
        // Root reads every file: the zip is made by an ordinary user.
        for (const char* owned : { "out", "out/old.zip", "src", "src/a.txt", "src/b.txt" })
            ASSERT_EQ(chown(path(owned).toUtf8().constData(), othertest::kUser, othertest::kUserGroup), 0);
        result = othertest::runAs(othertest::kUser, othertest::kUserGroup, {}, zip);
    } else {
        result = zip();
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readFile(path("out/old.zip")), before);
    // The folder must hold nothing else, so a partly written archive left beside the old one, even
    // a hidden one, would be noticed.
    EXPECT_EQ(QDir(path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({ "old.zip" }));
}
