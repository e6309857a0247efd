// A save that runs out of memory or whose new file cannot be written:
// the host gets a failure and a save error, never an exception; the old
// lesson stays byte for byte and no temporary is left, beside it or in the
// working folder. A program of its own: it fails allocations through the
// test operator new (AllocationHook.h) and writes into the target's folder
// through its own fwrite.

#include "AllocationHook.h"
#include "CGlobalFileSaveErrorInfo.h"
#include "MakeTestLesson.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

// The folder whose files fwrite refuses (ENOSPC, as a full disk); empty for
// none. Set by the test's thread, read by whoever writes.
char publishFaultFolder[PATH_MAX];
std::atomic<bool> publishFaultArmed { false };

bool publishFaultRefuses(FILE* stream)
{
    if (!publishFaultArmed.load())
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", ::fileno(stream));
    char path[PATH_MAX];
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    const size_t folder = std::strlen(publishFaultFolder);
    return std::strncmp(path, publishFaultFolder, folder) == 0 && path[folder] == '/';
}

thread_local long allocationsSeen = 0;
thread_local long allocationToFail = -1;

bool publishFaultAllocation()
{
    return allocationsSeen++ != allocationToFail;
}

COrvanFilePath PublishFaultPath(const QString& path)
{
    return COrvanFilePath(CAtlString(path.toUtf8().constData()));
}

QByteArray PublishFaultRead(const QString& path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<unreadable>");
}

QStringList PublishFaultEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

bool PublishFaultIsContainer(const QString& path)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), { QStringLiteral("-tq"), path });
    return unzip.waitForFinished(60000) && unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0;
}

struct PublishFaultLesson {
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson();
    QTemporaryDir folder;
    QString target = folder.filePath(QStringLiteral("lesson.scrivlet"));
    QByteArray old = QByteArray("old lesson ").repeated(40);

    PublishFaultLesson()
    {
        QFile out(target);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(old);
    }
    QString WorkingFolder() const
    {
        return QString::fromWCharArray(document->GetWorkingDirectory().GetDirectoryPathString().GetString());
    }
    HRESULT Save(bool exported)
    {
        return exported ? document->SaveToScrivletFileExportFormat(PublishFaultPath(target), nullptr)
                        : document->SaveToScrivletFile(PublishFaultPath(target), nullptr, false, false, false);
    }
};

} // namespace

// Sane libraries name fwrite through the PLT, and the foundation's writer is
// linked into this program: both meet this one first.
extern "C" size_t fwrite(const void* data, size_t size, size_t count, FILE* stream)
{
    using Fwrite = size_t (*)(const void*, size_t, size_t, FILE*);
    static const Fwrite real = reinterpret_cast<Fwrite>(reinterpret_cast<uintptr_t>(::dlsym(RTLD_NEXT, "fwrite")));
    if (size != 0 && count != 0 && publishFaultRefuses(stream)) {
        errno = ENOSPC;
        return 0;
    }
    return real(data, size, count, stream);
}

// The disk of the target's folder is full: every write of the new file
// fails, for the save and the export alike.
TEST(LessonPublishFaultTest, WriteFailureBesideTheTargetKeepsTheOldLesson)
{
    for (const bool exported : { false, true }) {
        SCOPED_TRACE(exported ? "export" : "save");
        PublishFaultLesson lesson;
        const QByteArray folder = QFile::encodeName(QDir(lesson.folder.path()).canonicalPath());
        ASSERT_LT(size_t(folder.size()), sizeof publishFaultFolder);
        std::strcpy(publishFaultFolder, folder.constData());
        CGlobalFileSaveErrorInfo::beginFileSave();
        publishFaultArmed = true;
        const HRESULT result = lesson.Save(exported);
        publishFaultArmed = false;
        std::list<CGlobalFileSaveErrorInfo::Entry> notes;
        EXPECT_TRUE(CGlobalFileSaveErrorInfo::endFileSave(notes));
        EXPECT_TRUE(FAILED(result));
        EXPECT_EQ(PublishFaultRead(lesson.target), lesson.old);
        EXPECT_EQ(PublishFaultEntries(lesson.folder.path()), QStringList { QStringLiteral("lesson.scrivlet") });
        EXPECT_TRUE(QDir(lesson.WorkingFolder()).entryList({ QStringLiteral("*.~svksav") }).isEmpty());
        EXPECT_FALSE(lesson.document->HasFileBeenSaved());

        // Room again: the same lesson saves.
        EXPECT_EQ(lesson.Save(exported), S_OK);
        EXPECT_TRUE(PublishFaultIsContainer(lesson.target));
    }
}

// Each allocation of a save fails in turn: the save answers a failure
// (E_OUTOFMEMORY where nothing caught it on the way) or, where the failure
// cost nothing the lesson needs, succeeds; never throws. A failed save
// leaves the old lesson, a finished one a whole container, and neither a
// temporary anywhere.
TEST(LessonPublishFaultTest, AllocationFailureAnywhereInASave)
{
    PublishFaultLesson lesson;
    allocationsSeen = 0;
    allocationToFail = -1;
    mosaiq::test::setAllocationHook(&publishFaultAllocation);
    const HRESULT counted = lesson.Save(false);
    mosaiq::test::setAllocationHook(nullptr);
    ASSERT_EQ(counted, S_OK);
    const long total = allocationsSeen;
    ASSERT_GT(total, 0);
    // The lesson saved is the old one from here on.
    lesson.old = PublishFaultRead(lesson.target);

    int failures = 0;
    for (long k = 0; k < total; ++k) {
        allocationsSeen = 0;
        allocationToFail = k;
        HRESULT result = E_UNEXPECTED;
        bool threw = false;
        mosaiq::test::setAllocationHook(&publishFaultAllocation);
        try {
            result = lesson.Save(false);
        } catch (...) {
            threw = true;
        }
        mosaiq::test::setAllocationHook(nullptr);
        SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(total));
        ASSERT_FALSE(threw);
        if (FAILED(result)) {
            ++failures;
            ASSERT_EQ(PublishFaultRead(lesson.target), lesson.old);
        } else {
            ASSERT_TRUE(PublishFaultIsContainer(lesson.target));
            lesson.old = PublishFaultRead(lesson.target);
        }
        ASSERT_EQ(PublishFaultEntries(lesson.folder.path()), QStringList { QStringLiteral("lesson.scrivlet") });
        ASSERT_TRUE(QDir(lesson.WorkingFolder()).entryList({ QStringLiteral("*.~svksav") }).isEmpty());
    }
    EXPECT_GT(failures, 0);
    // Nothing the failures left in the lesson stops the next save.
    EXPECT_EQ(lesson.Save(false), S_OK);
    EXPECT_TRUE(PublishFaultIsContainer(lesson.target));
}
