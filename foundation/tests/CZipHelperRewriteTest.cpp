#include "CZipHelper.h"

#include "CAtomicFile.h"
#include "CAtomicTemporary.h"
#include "CZipArchive.h"
#include "OtherUser.h"
#include "ZipTestSupport.h"

#include <QDir>
#include <algorithm>
#include <QTemporaryDir>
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
    COrvanFilePath filePath(const QString& relative) const { return COrvanFilePath(CAtlString(path(relative))); }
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
            QDir(path(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            names.push_back(name.toStdString());
        return names;
    }

    // A fresh folder with the archive "archive.zip" holding "old.txt", and
    // the file to add in a folder of its own.
    void layOut(const QString& folder, const QByteArray& added = "new")
    {
        ASSERT_TRUE(QDir().mkpath(path(folder)));
        ASSERT_NO_FATAL_FAILURE(ziptest::craftArchive(path(folder + "/archive.zip"), { { "old.txt", "old" } }));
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
            struct sigaction kill {};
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
        EXPECT_TRUE(CAtomicTemporary::IsTemporaryName(left[0], CAtomicTemporary::Stem("archive.zip"))) << left[0];

        const timespec past { std::time(nullptr) - 7200, 0 };
        const timespec times[2] = { past, past };
        ASSERT_EQ(::utimensat(AT_FDCWD, native(folder + "/" + QString::fromStdString(left[0])).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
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
        struct sigaction kill {};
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
    EXPECT_EQ(CAtomicFile::RemoveStaleTemporaryFilesIn(path("out").toStdString(), std::chrono::seconds(0)), 1);
    EXPECT_EQ(entriesOf("out"), Names({ "data.bin" }));
}

} // namespace
