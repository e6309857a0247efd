#include "CZipHelper.h"

#include "CAtomicFile.h"
#include "CAtomicTemporary.h"
#include "CZipArchive.h"
#include "OtherUser.h"
#include "ZipTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using ziptest::readFile;
using ziptest::writeFile;

namespace {

using Names = std::vector<std::string>;

// The two calls that change an archive already there; each adds the file
// "new.txt" to it.
struct ArchiveRewrite {
    const char* name;
    std::function<bool(const COrvanFilePath& archive, const COrvanFilePath& file)> run;
};

const ArchiveRewrite kArchiveRewrites[] = {
    { "ReplaceFileInArchive",
        [](const COrvanFilePath& archive, const COrvanFilePath& file) {
            return CZipHelper::ReplaceFileInArchive(archive, L"new.txt", file);
        } },
    { "AddFiletoZip",
        [](const COrvanFilePath& archive, const COrvanFilePath& file) {
            return CZipHelper::AddFiletoZip(file, archive);
        } },
};

class CZipHelperRewriteTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    COrvanFilePath filePath(const QString& relative) const
    {
        return COrvanFilePath(CAtlString(path(relative)));
    }
    QByteArray native(const QString& relative) const { return QFile::encodeName(path(relative)); }

    Names list(const QString& archive) const
    {
        Names names;
        CZipArchive zip;
        zip.Open(CZipString(path(archive)), CZipArchive::zipOpenReadOnly);
        for (ZIP_INDEX_TYPE i = 0; i < zip.GetCount(); ++i) {
            CZipFileHeader header;
            zip.GetFileInfo(header, i);
            names.push_back(QString(header.GetFileName()).toStdString());
        }
        zip.Close();
        return names;
    }
    Names entriesOf(const QString& folder) const
    {
        Names names;
        for (const QString& name :
            QDir(path(folder))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            names.push_back(name.toStdString());
        return names;
    }

    // A fresh folder with the archive "archive.zip" holding "old.txt", and
    // the file to add in a folder of its own.
    void layOut(const QString& folder, const QByteArray& added = "new")
    {
        ASSERT_TRUE(QDir().mkpath(path(folder)));
        ASSERT_NO_FATAL_FAILURE(
            ziptest::craftArchive(path(folder + "/archive.zip"), { { "old.txt", "old" } }));
        ASSERT_TRUE(writeFile(path(folder + "-in/new.txt"), added));
    }

    QTemporaryDir m_dir;
};

// The user's own link is followed, as a plain save follows it: the linked
// archive gets the entry and the link stays a link.
TEST_F(CZipHelperRewriteTest, TheUsersOwnLinkIsFollowed)
{
    for (const ArchiveRewrite& rewrite : kArchiveRewrites) {
        SCOPED_TRACE(rewrite.name);
        const QString folder = rewrite.name;
        ASSERT_NO_FATAL_FAILURE(layOut(folder));
        ASSERT_EQ(::symlink("archive.zip", native(folder + "/link.zip").constData()), 0);
        ASSERT_TRUE(rewrite.run(filePath(folder + "/link.zip"), filePath(folder + "-in/new.txt")));
        struct stat st;
        ASSERT_EQ(::lstat(native(folder + "/link.zip").constData(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(list(folder + "/archive.zip"), Names({ "old.txt", "new.txt" }));
        EXPECT_EQ(entriesOf(folder), Names({ "archive.zip", "link.zip" }));
    }
}

// A rewrite keeps the archive's mode, and its owner and group where the
// process may set them (root changing a user's archive).
TEST_F(CZipHelperRewriteTest, OwnerGroupAndModeAreKept)
{
    const bool root = othertest::isRoot();
    const uid_t owner = root ? 65534 : ::geteuid();
    const gid_t group = root ? 65534 : ::getegid();
    for (const ArchiveRewrite& rewrite : kArchiveRewrites) {
        SCOPED_TRACE(rewrite.name);
        const QString folder = rewrite.name;
        ASSERT_NO_FATAL_FAILURE(layOut(folder));
        const QByteArray archive = native(folder + "/archive.zip");
        ASSERT_EQ(::chown(archive.constData(), owner, group), 0);
        ASSERT_EQ(::chmod(archive.constData(), 0664), 0);
        ASSERT_TRUE(rewrite.run(filePath(folder + "/archive.zip"), filePath(folder + "-in/new.txt")));
        struct stat st;
        ASSERT_EQ(::stat(archive.constData(), &st), 0);
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_gid, group);
        EXPECT_EQ(st.st_mode & 07777, 0664u);
        EXPECT_EQ(list(folder + "/archive.zip"), Names({ "old.txt", "new.txt" }));
    }
}

// A rewrite killed half way (kill -9 at the moment its new file passes a
// few kilobytes) leaves the old archive and a temporary file of the atomic
// writer's pattern, which the next save of the archive removes once old.
TEST_F(CZipHelperRewriteTest, AKilledRewriteLeavesWhatTheNextSaveRemoves)
{
    std::mt19937 random(7);
    QByteArray noise(256 * 1024, '\0');
    for (char& byte : noise)
        byte = char(random());
    for (const ArchiveRewrite& rewrite : kArchiveRewrites) {
        SCOPED_TRACE(rewrite.name);
        const QString folder = rewrite.name;
        ASSERT_NO_FATAL_FAILURE(layOut(folder, noise));
        const QByteArray before = readFile(path(folder + "/archive.zip"));
        const COrvanFilePath archive = filePath(folder + "/archive.zip");
        const COrvanFilePath added = filePath(folder + "-in/new.txt");

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            struct sigaction kill { };
            kill.sa_handler = [](int) { ::raise(SIGKILL); };
            ::sigaction(SIGXFSZ, &kill, nullptr);
            const rlimit limit { 16 * 1024, RLIM_INFINITY };
            ::setrlimit(RLIMIT_FSIZE, &limit);
            rewrite.run(archive, added);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        EXPECT_EQ(readFile(path(folder + "/archive.zip")), before);
        Names left = entriesOf(folder);
        left.erase(std::remove(left.begin(), left.end(), "archive.zip"), left.end());
        ASSERT_EQ(left.size(), 1u);
        EXPECT_TRUE(CAtomicTemporary::IsTemporaryName(left[0], CAtomicTemporary::Stem("archive.zip")))
            << left[0];

        const timespec past { std::time(nullptr) - 7200, 0 };
        const timespec times[2] = { past, past };
        ASSERT_EQ(::utimensat(AT_FDCWD, native(folder + "/" + QString::fromStdString(left[0])).constData(),
                      times, AT_SYMLINK_NOFOLLOW),
            0);
        ASSERT_TRUE(rewrite.run(archive, added));
        EXPECT_EQ(entriesOf(folder), Names({ "archive.zip" }));
        EXPECT_EQ(list(folder + "/archive.zip"), Names({ "old.txt", "new.txt" }));
    }
}

// An extraction killed half way replaces nothing, and what it leaves is a
// temporary file of the atomic writer's pattern, which the clean-up of a
// folder's left files (an installation's after a killed run) knows.
TEST_F(CZipHelperRewriteTest, AKilledExtractionLeavesWhatTheCleanUpFinds)
{
    std::mt19937 random(11);
    std::string noise(256 * 1024, '\0');
    for (char& byte : noise)
        byte = char(random());
    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(path("big.zip"), { { "data.bin", noise } }));
    ASSERT_TRUE(writeFile(path("out/data.bin"), "earlier"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct sigaction kill { };
        kill.sa_handler = [](int) { ::raise(SIGKILL); };
        ::sigaction(SIGXFSZ, &kill, nullptr);
        const rlimit limit { 16 * 1024, RLIM_INFINITY };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CZipHelper::UnzipToFolder(filePath("big.zip"), COrvanDirectoryPath(CAtlString(path("out"))),
            CZipHelper::UnpackLimits { 1u << 20, 10 });
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(readFile(path("out/data.bin")), "earlier");
    Names left = entriesOf("out");
    left.erase(std::remove(left.begin(), left.end(), "data.bin"), left.end());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(CAtomicTemporary::IsTemporaryName(left[0], CAtomicTemporary::Stem("data.bin"))) << left[0];
    struct stat st;
    ASSERT_EQ(::stat(native("out/" + QString::fromStdString(left[0])).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(
        CAtomicFile::RemoveStaleTemporaryFilesIn(path("out").toStdString(), std::chrono::seconds(0)), 1);
    EXPECT_EQ(entriesOf("out"), Names({ "data.bin" }));
}

// A rewrite copies the entries it keeps as they are: names in cp437 and in
// UTF-8 keep their bytes and flags, an entry written with a data descriptor
// (Info-ZIP writing to a pipe) or with zip64 fields still reads, and the
// rewritten archive passes Info-ZIP's own test.
TEST_F(CZipHelperRewriteTest, KeptEntriesKeepTheirBytesNamesAndFields)
{
    const QString zip = ziptest::findTool("zip");
    const QString unzip = ziptest::findTool("unzip");
    if (zip.isEmpty() || unzip.isEmpty())
        GTEST_SKIP() << "zip or unzip is not installed";
    ASSERT_TRUE(QDir().mkpath(path("made")));
    ASSERT_TRUE(writeFile(path("made-in/new.txt"), "new"));
    // Written to a pipe, so the entry's sizes follow its data.
    {
        QProcess piped;
        piped.start(zip, { "-q", "-", "-" });
        ASSERT_TRUE(piped.waitForStarted());
        piped.write("from a pipe\n");
        piped.closeWriteChannel();
        ASSERT_TRUE(piped.waitForFinished(60000));
        ASSERT_TRUE(writeFile(path("made/descriptor.zip"), piped.readAllStandardOutput()));
    }
    ASSERT_TRUE(writeFile(path("made-in/big.txt"), "zip64 fields"));
    ASSERT_TRUE(ziptest::runTool(zip, { "-q", "-fz", path("made/zip64.zip"), "big.txt" }, path("made-in")));
    ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(path("made/names.zip"),
        { { "\x84"
            "rger.txt",
              "cp437" },
            { "\xC3\xBC"
              "ber.txt",
                "utf-8" },
            { "plain.txt", "plain" } }));
    ASSERT_EQ(ziptest::readCentralDirectory(path("made/descriptor.zip")).at(0).flags & 0x8, 0x8);

    for (const char* name : { "descriptor.zip", "zip64.zip", "names.zip" }) {
        SCOPED_TRACE(name);
        const QString archive = path(QString("made/") + name);
        Names names = list(QString("made/") + name);
        ASSERT_FALSE(names.empty());
        // The directory as written (Info-ZIP's zip64 one aside, which this
        // reader of raw records does not take).
        const bool raw = std::string(name) != "zip64.zip";
        const std::vector<ziptest::CentralRecord> before = ziptest::readCentralDirectory(archive);
        ASSERT_TRUE(CZipHelper::AddFiletoZip(filePath("made-in/new.txt"), filePath(QString("made/") + name)));
        names.push_back("new.txt");
        EXPECT_EQ(list(QString("made/") + name), names);
        const std::vector<ziptest::CentralRecord> after = ziptest::readCentralDirectory(archive);
        for (size_t i = 0; raw && i < before.size(); ++i) {
            ASSERT_LT(i, after.size());
            EXPECT_EQ(after[i].name, before[i].name);
            EXPECT_EQ(after[i].flags & 0x800, before[i].flags & 0x800);
        }
        EXPECT_TRUE(ziptest::runTool(unzip, { "-tq", archive }));
        EXPECT_TRUE(CZipHelper::UnzipToFolder(filePath(QString("made/") + name),
            COrvanDirectoryPath(CAtlString(path(QString("out-") + name))),
            CZipHelper::UnpackLimits { 1u << 20, 10 }));
        EXPECT_EQ(readFile(path(QString("out-") + name + "/new.txt")), "new");
    }
    EXPECT_EQ(readFile(path("out-descriptor.zip/-")), "from a pipe\n");
    EXPECT_EQ(readFile(path("out-zip64.zip/big.txt")), "zip64 fields");
    EXPECT_EQ(readFile(path("out-names.zip/plain.txt")), "plain");
}

} // namespace
