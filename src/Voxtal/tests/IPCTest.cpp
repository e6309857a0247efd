/*
 * Checks IPC's System V semaphore sets, including one that another process waits on, and its
 * atomic integer helpers. A set is found through a key file, with an optional tag after "#" in the
 * name, and the third constructor argument says whether it may be created or must exist. KeyFile
 * supplies the file and has to outlive the lookups made through it.
 */
#include "Voxtal/IPC.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <sys/sem.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Voxtal::IPC;
using Voxtal::StringBuffer;

namespace {

// A key file in this test's folder.
class KeyFile {
public:
    explicit KeyFile(const char* name)
        : m_path(QDir(mosaiq::test::tempDir()).filePath(QString::fromUtf8(name)))
    {
        // Opening for writing creates the empty file, which is all a key needs.
        QFile file(m_path);
        file.open(QIODevice::WriteOnly);
    }
    // The creating IPC may have removed the file already; removing a missing file merely returns
    // false.
    ~KeyFile() { QFile::remove(m_path); }
    StringBuffer Name(const char* suffix = "") const
    {
        const QString name = m_path + QString::fromUtf8(suffix);
        return StringBuffer(reinterpret_cast<const char16_t*>(name.utf16()));
    }
    bool Exists() const { return QFile::exists(m_path); }

private:
    QString m_path;
};

} // namespace

TEST(IPCTest, MissingKeyFileGivesNoSet)
{
    const KeyFile folder("unused");
    // Cleared first, so that the ENOENT below comes from the constructor.
    errno = 0;
    IPC ipc(folder.Name(".missing"), IPC::Semaphore, true, false);
    EXPECT_EQ(ipc.OSHandle(), -1);
    EXPECT_FALSE(ipc.Created());
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(ipc.Signal());
    EXPECT_FALSE(ipc.TryWait());
}

TEST(IPCTest, TagsChooseTheSet)
{
    const KeyFile key("tags.key");
    IPC a(key.Name("#a"), IPC::Semaphore, true, false);
    IPC b(key.Name("#b"), IPC::Semaphore, true, false);
    ASSERT_NE(a.OSHandle(), -1);
    ASSERT_NE(b.OSHandle(), -1);
    EXPECT_TRUE(a.Created());
    EXPECT_TRUE(b.Created());
    EXPECT_NE(a.OSHandle(), b.OSHandle());

    IPC bare(key.Name(), IPC::Semaphore, true, false);
    ASSERT_TRUE(bare.Created());
    IPC emptyTag(key.Name("#"), IPC::Semaphore, true, false);
    // Creation was allowed, yet the set of the bare name exists: an empty tag means the same as no
    // tag, and the set is opened instead.
    EXPECT_FALSE(emptyTag.Created());
    EXPECT_EQ(emptyTag.OSHandle(), bare.OSHandle());
    IPC opened(key.Name(), IPC::Semaphore, false, false);
    EXPECT_EQ(opened.OSHandle(), bare.OSHandle());
}

TEST(IPCTest, CreatedSetAndItsFileGoWithTheObject)
{
    const KeyFile key("owned.key");
    {
        IPC owner(key.Name(), IPC::Semaphore, true, false);
        ASSERT_TRUE(owner.Created());
        {
            IPC user(key.Name(), IPC::Semaphore, false, false);
            EXPECT_EQ(user.OSHandle(), owner.OSHandle());
        }
        // Only the creator removes the set.
        EXPECT_TRUE(key.Exists());
        // A new set starts at 0, so there is nothing to take until Signal raises it to 1.
        EXPECT_FALSE(owner.TryWait());
        EXPECT_TRUE(owner.Signal());
        EXPECT_TRUE(owner.TryWait());
        EXPECT_TRUE(owner.Signal());
        EXPECT_TRUE(owner.Wait());
    }
    EXPECT_FALSE(key.Exists());
    // The key file is made again, so the failed open below shows that the set is gone and not just
    // its file.
    const KeyFile again("owned.key");
    IPC after(again.Name(), IPC::Semaphore, false, false);
    EXPECT_EQ(after.OSHandle(), -1);
}

TEST(IPCTest, SetWithAWaitingProcessIsRefused)
{
    const KeyFile key("busy.key");
    IPC owner(key.Name(), IPC::Semaphore, true, false);
    ASSERT_TRUE(owner.Created());
    const int set = owner.OSHandle();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Takes 1 from semaphore 0 without flags, which blocks while the value is 0. The child
        // leaves through _exit, so it runs none of the parent's cleanup or remaining tests.
        struct sembuf take = { 0, -1, 0 };
        ::_exit(::semop(set, &take, 1) == 0 ? 0 : 1);
    }
    // Until the child waits on the set; not a timing check.
    for (int i = 0; i < 100000 && ::semctl(set, 0, GETNCNT) == 0; ++i)
        std::this_thread::yield();
    ASSERT_EQ(::semctl(set, 0, GETNCNT), 1);

    errno = 0;
    // Unlike an idle set, one with a waiter is not opened a second time by a creating call.
    IPC second(key.Name(), IPC::Semaphore, true, false);
    EXPECT_EQ(second.OSHandle(), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(second.Created());

    // Has to come before waitpid: the child ends only once it gets its unit.
    EXPECT_TRUE(owner.Signal());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(IPCTest, AtomicCounters)
{
    int value = 5;
    // Increment and decrement return the new value, the two exchanges the old one.
    EXPECT_EQ(IPC::AtomicIncrement(&value), 6);
    EXPECT_EQ(IPC::AtomicDecrement(&value), 5);
    EXPECT_EQ(IPC::AtomicExchange(&value, 9), 5);
    EXPECT_EQ(value, 9);
    // The second argument is the value expected: 4 is not 9, so nothing is stored.
    EXPECT_EQ(IPC::AtomicCompareExchange(&value, 4, 1), 9);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(IPC::AtomicCompareExchange(&value, 9, 1), 9);
    EXPECT_EQ(value, 1);

    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Each round adds 1 in the end, so 8 threads of 10000 rounds give 80000 if no update is
        // lost.
        threads.emplace_back([&counter] {
            for (int i = 0; i < 10000; ++i) {
                IPC::AtomicIncrement(&counter);
                IPC::AtomicDecrement(&counter);
                IPC::AtomicIncrement(&counter);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 80000);
}
