// The write lock on an open lesson file, against a second process, a
// python peer using lockf, a second document of the same process, and the
// process reading the file meanwhile.

#include "CLinuxFileLock.h"
#include "MakeTestLesson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

COrvanFilePath LessonFileLockPath(const QString& path)
{
    return COrvanFilePath(CAtlString(path.toUtf8().constData()));
}

QString LessonFileLockMake(const QTemporaryDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PK lesson bytes");
    return path;
}

// Whether another process could take the lock on path now.
bool LessonFileLockFreeElsewhere(const QString& path)
{
    const pid_t child = fork();
    if (child == 0) {
        CLinuxFileLock probe;
        ::_exit(probe.Open(LessonFileLockPath(path), 32) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether python's lockf (a classic record lock) could lock path now.
bool LessonFileLockFreeForPython(const QString& path)
{
    const int code = QProcess::execute(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral(
                "import fcntl,sys\nf=open(sys.argv[1],'r+')\nfcntl.lockf(f,fcntl.LOCK_EX|fcntl.LOCK_NB)"),
            path });
    return code == 0;
}

} // namespace

TEST(LessonFileLockTest, HeldLockKeepsOthersOut)
{
    QTemporaryDir folder;
    const QString path = LessonFileLockMake(folder, QStringLiteral("a.scrivlet"));
    EXPECT_TRUE(LessonFileLockFreeElsewhere(path));
    EXPECT_TRUE(LessonFileLockFreeForPython(path));

    CLinuxFileLock held;
    ASSERT_TRUE(held.Open(LessonFileLockPath(path), 32));
    EXPECT_EQ(held.GetLength(), 15);
    EXPECT_FALSE(LessonFileLockFreeElsewhere(path));
    EXPECT_FALSE(LessonFileLockFreeForPython(path));

    // A second lock in this process (a second document) conflicts too.
    CLinuxFileLock second;
    EXPECT_FALSE(second.Open(LessonFileLockPath(path), 32));

    // Reading the file through another descriptor and closing it keeps the
    // lock, as opening and unpacking a lesson does.
    {
        QFile reader(path);
        ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
        EXPECT_EQ(reader.readAll(), QByteArray("PK lesson bytes"));
    }
    EXPECT_FALSE(LessonFileLockFreeElsewhere(path));

    held.Close();
    EXPECT_TRUE(LessonFileLockFreeElsewhere(path));
    EXPECT_TRUE(second.Open(LessonFileLockPath(path), 32));
}

TEST(LessonFileLockTest, PythonHolderKeepsLockOut)
{
    QTemporaryDir folder;
    const QString path = LessonFileLockMake(folder, QStringLiteral("a.scrivlet"));
    QProcess peer;
    peer.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral(
                "import fcntl,sys\nf=open(sys.argv[1],'r+')\nfcntl.lockf(f,fcntl.LOCK_EX|fcntl.LOCK_NB)\n"
                "print('held',flush=True)\nsys.stdin.read()"),
            path });
    ASSERT_TRUE(peer.waitForReadyRead(10000));
    ASSERT_EQ(peer.readAll().trimmed(), QByteArray("held"));
    CLinuxFileLock lock;
    EXPECT_FALSE(lock.Open(LessonFileLockPath(path), 32));
    peer.closeWriteChannel();
    ASSERT_TRUE(peer.waitForFinished(10000));
    EXPECT_TRUE(lock.Open(LessonFileLockPath(path), 32));
}

TEST(LessonFileLockTest, NeverCreatesFiles)
{
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("missing.scrivlet"));
    const boost::shared_ptr<IFileLock> lock = CreateFileLock();
    EXPECT_EQ(lock->GetLength(), 0);
    EXPECT_FALSE(lock->Open(LessonFileLockPath(missing), 32));
    EXPECT_EQ(IsFileWriteable(CAtlString(missing.toUtf8().constData())), S_OK);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(
        IsFileWriteable(CAtlString(folder.filePath(QStringLiteral("gone/x.scrivlet")).toUtf8().constData())),
        E_FAIL);
    // Not a regular file.
    EXPECT_FALSE(lock->Open(LessonFileLockPath(folder.path()), 32));
    EXPECT_FALSE(lock->Open(LessonFileLockPath(QStringLiteral("/dev/null")), 32));
}

TEST(LessonFileLockTest, IsFileWriteableSeesOtherHolders)
{
    QTemporaryDir folder;
    const QString path = LessonFileLockMake(folder, QStringLiteral("a.scrivlet"));
    const CAtlString name(path.toUtf8().constData());
    EXPECT_EQ(IsFileWriteable(name), S_OK);
    CLinuxFileLock held;
    ASSERT_TRUE(held.Open(LessonFileLockPath(path), 32));
    EXPECT_EQ(IsFileWriteable(name), E_FAIL);
    // The probe's own close must not drop the lock held here.
    EXPECT_FALSE(LessonFileLockFreeElsewhere(path));
}

TEST(LessonFileLockTest, DocumentLockSlots)
{
    QTemporaryDir folder;
    const QString path = LessonFileLockMake(folder, QStringLiteral("a.scrivlet"));
    const QString other = LessonFileLockMake(folder, QStringLiteral("b.scrivlet"));
    const boost::shared_ptr<CScrivletDocument> first = mosaiq::test::MakeTestLesson();
    const boost::shared_ptr<CScrivletDocument> second = mosaiq::test::MakeTestLesson();

    EXPECT_EQ(
        first->TestFileLock(LessonFileLockPath(folder.filePath(QStringLiteral("none.scrivlet")))), S_OK);
    ASSERT_TRUE(first->CreateWriteLockOnFile(LessonFileLockPath(path)));
    EXPECT_TRUE(first->FileInUse());
    // Its own lock is no holder to the document itself, and testing keeps it.
    EXPECT_EQ(first->TestFileLock(LessonFileLockPath(path)), S_OK);
    EXPECT_FALSE(LessonFileLockFreeElsewhere(path));

    // A second document of this process sees the first one's lock.
    EXPECT_EQ(second->TestFileLock(LessonFileLockPath(path)), E_ACCESSDENIED);
    EXPECT_FALSE(second->CreateWriteLockOnFile(LessonFileLockPath(path)));
    EXPECT_TRUE(second->FileInUse());

    // A file held by another holder is refused to the document too.
    ASSERT_TRUE(second->CreateWriteLockOnFile(LessonFileLockPath(other)));
    EXPECT_EQ(first->TestFileLock(LessonFileLockPath(other)), E_ACCESSDENIED);

    first->ReleaseWriteLockOnFile();
    EXPECT_FALSE(first->FileInUse());
    EXPECT_TRUE(LessonFileLockFreeElsewhere(path));

    first->SetRecovered(true);
    EXPECT_TRUE(first->CreateWriteLockOnFile(LessonFileLockPath(path)));
    EXPECT_FALSE(first->FileInUse());
}
