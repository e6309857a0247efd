// Every writer of this library that replaces an existing file, under a
// file-size limit standing in for a full disc: whatever the limit, the old
// file stays whole, the writer reports the failure and leaves no temporary
// file. Without a limit each writer does replace the file, so the table
// asks what it claims to.

#include "Base64.h"
#include "CAtomicFile.h"
#include "CAtomicTemporary.h"
#include "CComPtr.h"
#include "CFileManipulator.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "CStreamFactory.h"
#include "CZipHelper.h"
#include "PathNameFunctions.h"
#include "Win32File.h"
#include "ZipTestSupport.h"
#include "ZlibFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

// The old file's size, and the new content's: always larger, so that every
// limit up to the old file's size stops the new one.
constexpr size_t kOldSize = 4096;
constexpr size_t kNewSize = 3 * kOldSize;

std::string noise(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(random());
    return bytes;
}

std::string readAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<missing>");
}

void writeAll(const std::string& path, const std::string& bytes)
{
    ASSERT_TRUE(ziptest::writeFile(QString::fromStdString(path), QByteArray::fromStdString(bytes))) << path;
}

// Compares whole contents, naming only their sizes when they differ.
::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << actual.size() << " bytes, not the " << expected.size() << " expected";
}

CAtlString wide(const std::string& path)
{
    return MakePathFromFileSystemString(path.c_str());
}

std::vector<std::string> entriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    for (const QString& name :
        QDir(QString::fromStdString(folder))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        names.push_back(name.toStdString());
    return names;
}

// Where one writer works: the folder of the file it replaces (nothing else
// is in it), the file, and a folder for what it reads from.
struct Place {
    std::string folder;
    std::string target;
    std::string in;
};

struct Overwriter {
    const char* name;
    // Lays out the old target and the writer's input; returns the new
    // content the writer is to put in place (empty for an archive, checked
    // by its entries instead).
    std::function<std::string(const Place&)> prepare;
    std::function<bool(const Place&)> run;
    // The source of a move, which a failed move keeps.
    std::function<std::string(const Place&)> kept = nullptr;
};

std::string plainOld(const Place& place)
{
    writeAll(place.target, std::string(kOldSize, 'o'));
    return noise(kNewSize, 1);
}

// The new content as a file "new.bin" of the input folder.
std::string plainFromFile(const Place& place)
{
    const std::string bytes = plainOld(place);
    writeAll(place.in + "/new.bin", bytes);
    return bytes;
}

// An archive as the old target, holding "old.txt" of about the old size.
std::string archiveOld(const Place& place)
{
    ziptest::craftArchive(QString::fromStdString(place.target), { { "old.txt", noise(kOldSize, 2) } });
    writeAll(place.in + "/new.txt", noise(kNewSize, 3));
    return std::string();
}

std::string zlibOf(const std::string& bytes)
{
    uLongf length = compressBound(uLong(bytes.size()));
    std::string packed(length, '\0');
    compress2(reinterpret_cast<Bytef*>(&packed[0]), &length, reinterpret_cast<const Bytef*>(bytes.data()),
        uLong(bytes.size()), 6);
    packed.resize(length);
    return packed;
}

bool streamOnto(CComPtr<IStream> stream, const std::string& bytes)
{
    unsigned int written = 0;
    return stream && stream->Write(bytes.data(), unsigned(bytes.size()), &written) == S_OK
        && written == bytes.size() && stream->Commit(0) == S_OK;
}

class OverwriteOnAFullDiscTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A folder on another file system, for a move that must copy.
        struct stat here;
        struct stat shm;
        char pattern[] = "/dev/shm/mosaiq-overwrite-XXXXXX";
        if (::stat(m_dir.path().toUtf8().constData(), &here) == 0 && ::stat("/dev/shm", &shm) == 0
            && here.st_dev != shm.st_dev && ::mkdtemp(pattern))
            m_elsewhere = pattern;
    }
    void TearDown() override
    {
        if (!m_elsewhere.empty())
            QDir(QString::fromStdString(m_elsewhere)).removeRecursively();
    }

    Place placeFor(const std::string& name, int round)
    {
        const std::string base = m_dir.path().toStdString() + "/" + name + "-" + std::to_string(round);
        Place place { base + "/target", base + "/target/old.file", base + "/in" };
        QDir().mkpath(QString::fromStdString(place.folder));
        QDir().mkpath(QString::fromStdString(place.in));
        return place;
    }

    std::vector<Overwriter> overwriters() const
    {
        const std::string elsewhere = m_elsewhere;
        std::vector<Overwriter> table = {
            { "CopyFile", plainFromFile,
                [](const Place& p) {
                    return ::CopyFile(wide(p.in + "/new.bin"), wide(p.target), FALSE) != FALSE;
                } },
            { "CopyFileTo a file", plainFromFile,
                [](const Place& p) {
                    return CFileManipulator::CopyFileTo(
                        COrvanFilePath(wide(p.in + "/new.bin")), COrvanFilePath(wide(p.target)), false);
                } },
            { "CopyFileTo a folder",
                [](const Place& p) {
                    const std::string bytes = plainOld(p);
                    writeAll(p.in + "/old.file", bytes);
                    return bytes;
                },
                [](const Place& p) {
                    return CFileManipulator::CopyFileTo(
                        COrvanFilePath(wide(p.in + "/old.file")), COrvanDirectoryPath(wide(p.folder)), false);
                } },
            { "CFileManipulator::CopyFile", plainFromFile,
                [](const Place& p) {
                    return CFileManipulator::CopyFile(
                        COrvanFilePath(wide(p.in + "/new.bin")), COrvanFilePath(wide(p.target)), false);
                } },
            { "CAtomicFile", plainOld,
                [](const Place& p) {
                    const std::string bytes = noise(kNewSize, 1);
                    CAtomicFile file;
                    return file.Open(p.target) && file.Write(bytes.data(), bytes.size()) && file.Commit();
                } },
            { "WriteAsciiStringToFile", plainOld,
                [](const Place& p) {
                    const std::string bytes = noise(kNewSize, 1);
                    return CFileManipulator::WriteAsciiStringToFile(
                               COrvanFilePath(wide(p.target)), bytes.data(), unsigned(bytes.size()))
                        == S_OK;
                } },
            { "decode64ToFile", plainOld,
                [](const Place& p) {
                    const std::string bytes = noise(kNewSize, 1);
                    const CAtlStringA text = ConvertRawBytesIntoBase64String(
                        reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())), long(bytes.size()),
                        "");
                    return decode64ToFile(
                               COrvanFilePath(wide(p.target)), text.GetString(), unsigned(text.GetLength()))
                        == S_OK;
                } },
            { "compressFile",
                [](const Place& p) {
                    const std::string bytes = plainFromFile(p);
                    return zlibOf(bytes);
                },
                [](const Place& p) {
                    return compressFile(
                               COrvanFilePath(wide(p.in + "/new.bin")), COrvanFilePath(wide(p.target)), 6)
                        == 0;
                } },
            { "decompressFile",
                [](const Place& p) {
                    const std::string bytes = plainOld(p);
                    writeAll(p.in + "/new.z", zlibOf(bytes));
                    return bytes;
                },
                [](const Place& p) {
                    unsigned int size = 0;
                    return decompressFile(
                        COrvanFilePath(wide(p.in + "/new.z")), COrvanFilePath(wide(p.target)), size);
                } },
            { "writable file stream", plainOld,
                [](const Place& p) {
                    return streamOnto(
                        CStreamFactory::CreateWritableFileStream(COrvanFilePath(wide(p.target))),
                        noise(kNewSize, 1));
                } },
            { "writable compressed stream",
                [](const Place& p) {
                    plainOld(p);
                    return zlibOf(noise(kNewSize, 1));
                },
                [](const Place& p) {
                    return streamOnto(
                        CStreamFactory::CreateWritableCompressedFileStream(COrvanFilePath(wide(p.target))),
                        noise(kNewSize, 1));
                } },
            { "ZipFolderToFile", archiveOld,
                [](const Place& p) {
                    return CZipHelper::ZipFolderToFile(
                        COrvanDirectoryPath(wide(p.in)), COrvanFilePath(wide(p.target)));
                } },
            { "ZipFileToFile", archiveOld,
                [](const Place& p) {
                    return CZipHelper::ZipFileToFile(
                        COrvanFilePath(wide(p.in + "/new.txt")), COrvanFilePath(wide(p.target)));
                } },
            { "AddFiletoZip", archiveOld,
                [](const Place& p) {
                    return CZipHelper::AddFiletoZip(
                        COrvanFilePath(wide(p.in + "/new.txt")), COrvanFilePath(wide(p.target)));
                } },
            { "ReplaceFileInArchive", archiveOld,
                [](const Place& p) {
                    return CZipHelper::ReplaceFileInArchive(
                        COrvanFilePath(wide(p.target)), L"old.txt", COrvanFilePath(wide(p.in + "/new.txt")));
                } },
        };
        if (!elsewhere.empty()) {
            // The source lies on another file system, so the move copies.
            const auto source = [elsewhere](const Place& p) {
                return elsewhere + "/" + std::to_string(std::hash<std::string>()(p.folder)) + ".bin";
            };
            table.push_back({ "MoveFile across file systems",
                [source](const Place& p) {
                    const std::string bytes = plainOld(p);
                    writeAll(source(p), bytes);
                    return bytes;
                },
                [source](const Place& p) { return ::MoveFile(wide(source(p)), wide(p.target)) != FALSE; },
                source });
            table.push_back({ "MoveFileTo across file systems",
                [source](const Place& p) {
                    const std::string bytes = plainOld(p);
                    writeAll(source(p), bytes);
                    return bytes;
                },
                [source](const Place& p) {
                    return CFileManipulator::MoveFileTo(
                        COrvanFilePath(wide(source(p))), COrvanFilePath(wide(p.target)));
                },
                source });
        }
        return table;
    }

    // Runs the writer in a child under the limit (0: none), SIGXFSZ
    // ignored, so a write past the limit fails with EFBIG as on a full
    // disc (or, killed, the child is killed there). 1 when it reported
    // success, 0 when failure, 9 when it was killed, -1 otherwise.
    static int runLimited(const Overwriter& writer, const Place& place, rlim_t limit, bool killed = false)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            if (killed) {
                // kill -9 at the moment the write passes the limit.
                struct sigaction kill { };
                kill.sa_handler = [](int) { ::raise(SIGKILL); };
                ::sigaction(SIGXFSZ, &kill, nullptr);
            } else {
                ::signal(SIGXFSZ, SIG_IGN);
            }
            if (limit) {
                const rlimit fileSize { limit, RLIM_INFINITY };
                ::setrlimit(RLIMIT_FSIZE, &fileSize);
            }
            ::_exit(writer.run(place) ? 1 : 0);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child)
            return -1;
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            return 9;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    QTemporaryDir m_dir;
    std::string m_elsewhere;
};

TEST_F(OverwriteOnAFullDiscTest, TheOldFileStaysWholeAndTheFailureIsReported)
{
    const std::vector<Overwriter> table = overwriters();
    if (m_elsewhere.empty())
        std::printf("[          ] no second file system: the moves that copy are not tried\n");
    for (const Overwriter& writer : table) {
        SCOPED_TRACE(writer.name);
        int round = 0;
        // Without a limit the writer replaces the file.
        {
            const Place place = placeFor(writer.name, round++);
            const std::string expected = writer.prepare(place);
            const std::string old = readAll(place.target);
            ASSERT_EQ(runLimited(writer, place, 0), 1);
            EXPECT_FALSE(sameBytes(readAll(place.target), old));
            if (!expected.empty()) {
                EXPECT_TRUE(sameBytes(readAll(place.target), expected));
            }
            EXPECT_EQ(entriesOf(place.folder), std::vector<std::string>({ "old.file" }));
        }
        // From a few bytes to the old file's size: none leaves room.
        const Place sizing = placeFor(writer.name, round++);
        writer.prepare(sizing);
        const rlim_t size = rlim_t(readAll(sizing.target).size());
        for (const rlim_t limit : { rlim_t(3), rlim_t(100), size / 2, size - 1, size }) {
            SCOPED_TRACE("limit " + std::to_string(limit));
            const Place place = placeFor(writer.name, round++);
            writer.prepare(place);
            const std::string old = readAll(place.target);
            const std::string source = writer.kept ? writer.kept(place) : std::string();
            const std::string sourceBytes = source.empty() ? std::string() : readAll(source);
            EXPECT_EQ(runLimited(writer, place, limit), 0);
            EXPECT_TRUE(sameBytes(readAll(place.target), old));
            EXPECT_EQ(entriesOf(place.folder), std::vector<std::string>({ "old.file" }));
            if (!source.empty()) {
                EXPECT_TRUE(sameBytes(readAll(source), sourceBytes));
            }
        }
    }
}

// Killed half way through writing (kill -9): the old file is whole, and
// what the writer left is only temporary files of the atomic writer's
// pattern, which the clean-up of the target removes.
TEST_F(OverwriteOnAFullDiscTest, AWriterKilledHalfWayLeavesWhatTheCleanUpRemoves)
{
    for (const Overwriter& writer : overwriters()) {
        SCOPED_TRACE(writer.name);
        const Place place = placeFor(writer.name, 100);
        writer.prepare(place);
        const std::string old = readAll(place.target);
        const std::string source = writer.kept ? writer.kept(place) : std::string();
        const std::string sourceBytes = source.empty() ? std::string() : readAll(source);
        EXPECT_EQ(runLimited(writer, place, rlim_t(old.size() / 2), true), 9);
        EXPECT_TRUE(sameBytes(readAll(place.target), old));
        if (!source.empty()) {
            EXPECT_TRUE(sameBytes(readAll(source), sourceBytes));
        }
        for (const std::string& name : entriesOf(place.folder)) {
            EXPECT_TRUE(name == "old.file"
                || CAtomicTemporary::IsTemporaryName(name, CAtomicTemporary::Stem("old.file")))
                << name;
        }
        CAtomicFile::RemoveStaleTemporaryFiles(place.target, std::chrono::seconds(0));
        EXPECT_EQ(entriesOf(place.folder), std::vector<std::string>({ "old.file" }));
    }
}

} // namespace
