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
#include <execinfo.h>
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

// Whether Qt's code is on the stack. Qt is not written to survive an
// exception thrown inside it (a failure in its image writer leaves a mutex
// locked), so allocations made there are left to succeed.
bool publishFaultInsideQt()
{
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    for (int i = 0; i < count; ++i) {
        Dl_info info;
        if (::dladdr(frames[i], &info) && info.dli_fname && std::strstr(info.dli_fname, "/libQt5"))
            return true;
    }
    return false;
}

// Fails the allocation numbered allocationToFail, or the first one after
// it that Qt does not make.
bool publishFaultAllocation()
{
    const long index = allocationsSeen++;
    if (index != allocationToFail)
        return true;
    if (publishFaultInsideQt()) {
        ++allocationToFail;
        return true;
    }
    return false;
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

// The names in folder, hidden ones too, as one text.
std::string PublishFaultEntries(const QString& folder)
{
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
        .join(' ')
        .toStdString();
}

bool PublishFaultIsContainer(const QString& path)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), { QStringLiteral("-tq"), path });
    return unzip.waitForFinished(60000) && unzip.exitStatus() == QProcess::NormalExit
        && unzip.exitCode() == 0;
}

int PublishFaultOpenDescriptors()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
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
        return exported
            ? document->SaveToScrivletFileExportFormat(PublishFaultPath(target), nullptr)
            : document->SaveToScrivletFile(PublishFaultPath(target), nullptr, false, false, false);
    }
};

} // namespace

// Sane libraries name fwrite through the PLT, and the foundation's writer is
// linked into this program: both meet this one first.
extern "C" size_t fwrite(const void* data, size_t size, size_t count, FILE* stream)
{
    using Fwrite = size_t (*)(const void*, size_t, size_t, FILE*);
    static const Fwrite real
        = reinterpret_cast<Fwrite>(reinterpret_cast<uintptr_t>(::dlsym(RTLD_NEXT, "fwrite")));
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
        EXPECT_EQ(PublishFaultEntries(lesson.folder.path()), "lesson.scrivlet");
        EXPECT_TRUE(QDir(lesson.WorkingFolder()).entryList({ QStringLiteral("*.~svksav") }).isEmpty());
        EXPECT_FALSE(lesson.document->HasFileBeenSaved());

        // Room again: the same lesson saves.
        EXPECT_EQ(lesson.Save(exported), S_OK);
        EXPECT_TRUE(PublishFaultIsContainer(lesson.target));
    }
}

// Each allocation of a save fails in turn, up to the first save that runs
// through without reaching the failing one: the save answers a failure
// (E_OUTOFMEMORY where nothing caught it on the way) or, where the failure
// cost nothing the lesson needs, succeeds; never throws. A failed save
// leaves the old lesson, a finished one a whole container, neither a
// temporary beside it or in the working folder nor a descriptor open. Both
// with the lock staying and with the lock moving to the new file.
TEST(LessonPublishFaultTest, AllocationFailureAnywhereInASave)
{
    constexpr long kMostAllocations = 100000;
    for (const bool ownFile : { false, true }) {
        SCOPED_TRACE(ownFile ? "the lesson's own file, whose lock moves" : "a file elsewhere");
        PublishFaultLesson lesson;
        if (ownFile) {
            lesson.document->SetNewFileName(PublishFaultPath(lesson.target));
            ASSERT_TRUE(lesson.document->CreateWriteLockOnFile(PublishFaultPath(lesson.target)));
        }
        ASSERT_EQ(lesson.Save(false), S_OK);
        // The lesson saved is the old one from here on.
        lesson.old = PublishFaultRead(lesson.target);

        const int descriptors = PublishFaultOpenDescriptors();
        const std::string working = PublishFaultEntries(lesson.WorkingFolder());
        long failures = 0;
        bool ranThrough = false;
        for (long k = 0; k < kMostAllocations && !ranThrough; ++k) {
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
            SCOPED_TRACE("allocation " + std::to_string(k));
            ASSERT_FALSE(threw);
            ranThrough = allocationsSeen <= allocationToFail;
            if (FAILED(result)) {
                ASSERT_FALSE(ranThrough);
                ++failures;
                ASSERT_EQ(PublishFaultRead(lesson.target), lesson.old);
            } else {
                ASSERT_TRUE(PublishFaultIsContainer(lesson.target));
                lesson.old = PublishFaultRead(lesson.target);
            }
            ASSERT_EQ(PublishFaultEntries(lesson.folder.path()), "lesson.scrivlet");
            ASSERT_EQ(PublishFaultEntries(lesson.WorkingFolder()), working);
        }
        EXPECT_TRUE(ranThrough);
        EXPECT_GT(failures, 0);
        // No failure leaves a file or folder open behind it.
        EXPECT_EQ(descriptors, PublishFaultOpenDescriptors());
    }
}
