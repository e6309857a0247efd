#include "SingleInstance.h"

#include "TestEnvironment.h"

#include <QFile>
#include <QString>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/sem.h>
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
        // Leave no set behind, whatever the test did.
        const key_t key = ::ftok(m_path.GetString(), 'q');
        const int id = key == -1 ? -1 : ::semget(key, 1, 0);
        if (id != -1)
            ::semctl(id, 0, IPC_RMID);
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

    // The kernel undid the dead holder's increment; the set is still there.
    SingleInstance next(m_path, 'q');
    EXPECT_TRUE(next.IsHeld());
}

TEST_F(SingleInstanceTest, NormalEndRemovesTheSetAndANewStartTakesItAgain)
{
    {
        SingleInstance first(m_path, 'q');
        ASSERT_TRUE(first.IsHeld());
        SingleInstance again(m_path, 'q');
        EXPECT_FALSE(again.IsHeld());
    }
    EXPECT_EQ(::semget(::ftok(m_path.GetString(), 'q'), 1, 0), -1);

    SingleInstance restarted(m_path, 'q');
    EXPECT_TRUE(restarted.IsHeld());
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
