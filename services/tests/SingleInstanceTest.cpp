#include "SingleInstance.h"

#include "TestEnvironment.h"

#include <QFile>
#include <QString>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = makeFile(QString::fromUtf8(info->name()));
    }

    void TearDown() override
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }

    static CAtlStringA makeFile(const QString& name)
    {
        const QString path = mosaiq::test::tempDir() + QLatin1Char('/') + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return CAtlStringA(path);
    }

    // A second process that takes the guard and keeps it until it dies.
    // Returns whether the child reported that it holds the guard.
    bool startHolder()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        const CAtlStringA path = m_path;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(fds[0]);
            SingleInstance guard(path, 'q');
            const char held = guard.IsHeld() ? '1' : '0';
            (void)!::write(fds[1], &held, 1);
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        char held = '0';
        const bool got = m_child > 0 && ::read(fds[0], &held, 1) == 1;
        ::close(fds[0]);
        return got && held == '1';
    }

    CAtlStringA m_path;
    pid_t m_child = -1;
};

TEST_F(SingleInstanceTest, SecondProcessCannotTakeItUntilTheHolderIsKilled)
{
    ASSERT_TRUE(startHolder());
    {
        SingleInstance second(m_path, 'q');
        EXPECT_FALSE(second.IsHeld());
    }

    ASSERT_EQ(::kill(m_child, SIGKILL), 0);
    ASSERT_EQ(::waitpid(m_child, nullptr, 0), m_child);
    m_child = -1;

    // The kernel dropped the dead holder's lock.
    SingleInstance next(m_path, 'q');
    EXPECT_TRUE(next.IsHeld());
}

TEST_F(SingleInstanceTest, NormalEndReleasesItAndANewStartTakesItAgain)
{
    const std::string file = SingleInstance::LockFilePath(m_path, 'q');
    {
        SingleInstance first(m_path, 'q');
        ASSERT_TRUE(first.IsHeld());
        SingleInstance again(m_path, 'q');
        EXPECT_FALSE(again.IsHeld());
        // The lock file is the user's alone.
        struct stat info { };
        ASSERT_EQ(::lstat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_uid, ::geteuid());
    }
    struct stat gone { };
    EXPECT_NE(::lstat(file.c_str(), &gone), 0);

    SingleInstance restarted(m_path, 'q');
    EXPECT_TRUE(restarted.IsHeld());
}

// Another user neither holds this user's guard nor is turned away by it: a
// program run by root and by "nobody" at once both start.
TEST_F(SingleInstanceTest, OtherUsersNeitherHoldNorAreBlocked)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a second user";
    const uid_t nobody = 65534;
    char pattern[] = "/dev/shm/mosaiq-instance-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string shared = pattern;
    ::chmod(shared.c_str(), 0755);
    const std::string runtime = shared + "/nobody";
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    ASSERT_EQ(::chown(runtime.c_str(), nobody, nobody), 0);
    // A program path every user can see.
    const CAtlStringA program("/bin/sh");

    SingleInstance root(program, 'q');
    ASSERT_TRUE(root.IsHeld());
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    m_child = ::fork();
    if (m_child == 0) {
        ::close(fds[0]);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        char held = 'x';
        if (::setgid(nobody) == 0 && ::setuid(nobody) == 0) {
            SingleInstance guard(program, 'q');
            held = guard.IsHeld() ? '1' : '0';
            (void)!::write(fds[1], &held, 1);
            for (;;)
                ::pause();
        }
        (void)!::write(fds[1], &held, 1);
        ::_exit(1);
    }
    ::close(fds[1]);
    char held = '0';
    EXPECT_EQ(::read(fds[0], &held, 1), 1);
    ::close(fds[0]);
    EXPECT_EQ(held, '1') << "the other user was turned away";
    // While the other user holds theirs, root's next start is turned away by
    // root's own guard only.
    SingleInstance second(program, 'q');
    EXPECT_FALSE(second.IsHeld());

    ::kill(m_child, SIGKILL);
    ::waitpid(m_child, nullptr, 0);
    m_child = -1;
    // The killed holder's file stays: the same name, in its own folder.
    const std::string ours = SingleInstance::LockFilePath(program, 'q');
    ::unlink((runtime + ours.substr(ours.rfind('/'))).c_str());
    EXPECT_EQ(::rmdir(runtime.c_str()), 0);
    ::rmdir(shared.c_str());
}

TEST_F(SingleInstanceTest, DifferentPathsDoNotExcludeEachOther)
{
    const CAtlStringA otherPath = makeFile(QStringLiteral("other-installation"));
    SingleInstance first(m_path, 'q');
    SingleInstance other(otherPath, 'q');
    EXPECT_TRUE(first.IsHeld());
    EXPECT_TRUE(other.IsHeld());
}

TEST_F(SingleInstanceTest, MissingPathIsNotHeld)
{
    SingleInstance guard(CAtlStringA("/nonexistent/mosaiq/installer"), 'q');
    EXPECT_FALSE(guard.IsHeld());
}

} // namespace
