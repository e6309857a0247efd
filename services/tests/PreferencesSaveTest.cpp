// Saving preferences when saving goes wrong: a full disc (a file-size limit,
// SIGXFSZ ignored) keeps the old file and is reported; writers in several
// processes at once, one of them killed, lose nothing that was reported
// saved.

#include "Preferences.h"

#include "ProxyHandlerBase.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const CAtlString kSaveDomain(L"com.orvan.Registry");
const CAtlString kRegistrations(L"Software\\Orvan Technologies\\Gallery\\teamcontent");

class PreferencesSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_organisation = QCoreApplication::organizationName();
        m_application = QCoreApplication::applicationName();
        QCoreApplication::setOrganizationName(QStringLiteral("Orvan Technologies"));
        QCoreApplication::setApplicationName(QStringLiteral("PrefSaveTest"));
        QDir(folder()).removeRecursively();
    }
    void TearDown() override
    {
        QDir(folder()).removeRecursively();
        QCoreApplication::setOrganizationName(m_organisation);
        QCoreApplication::setApplicationName(m_application);
    }

    static QString folder()
    {
        return mosaiq::test::systemConfigDir() + QStringLiteral("/Orvan Technologies");
    }
    static QString file() { return folder() + QStringLiteral("/PrefSaveTest.conf"); }
    static QByteArray bytes(const QString& path)
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }
    static void put(const QString& path, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(content), content.size());
    }
    static QStringList entriesBeside(const QString& path)
    {
        return QDir(QFileInfo(path).path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // Entries of the per-user temporary folder a save may have used.
    static QStringList stagingLeft()
    {
        QStringList left;
        QDirIterator it(mosaiq::test::tempDir(), QStringList { "settings-*" },
            QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            left << it.next();
        return left;
    }

    // Runs body in a child process under the file-size limit (0: none);
    // its exit code, -1 when it did not exit.
    static int inChild(rlim_t limit, const std::function<int()>& body)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            if (limit) {
                const rlimit fileSize { limit, RLIM_INFINITY };
                ::setrlimit(RLIMIT_FSIZE, &fileSize);
            }
            ::_exit(body());
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    QString m_organisation;
    QString m_application;
};

// The system settings file holds every gallery's registration: no write
// that cannot be completed may cost one of them. The same for the shared
// proxy settings.
TEST_F(PreferencesSaveTest, AFailedSaveKeepsTheOldFileAndIsReported)
{
    for (int i = 0; i < 40; ++i) {
        const CAtlString key = kRegistrations + CAtlString(L"\\") + CAtlString(QString("set-%1").arg(i));
        ASSERT_EQ(WritePreferenceString(0, key, L"ImsManifestXml",
                      CAtlString(QString("/srv/galleries/%1/imsmanifest.xml").arg(i)), kSaveDomain),
            0);
        ASSERT_EQ(WritePreferenceInt(0, key, L"Enabled", 1, kSaveDomain), 0);
    }
    const QByteArray baseline = bytes(file());

    struct Row {
        const char* name;
        QString target;
        std::function<LONG()> save;
    };
    const Row rows[] = {
        { "WritePreferenceString", file(),
            [] {
                return WritePreferenceString(0, kRegistrations + L"\\set-7", L"Args",
                    CAtlString(QString(300, QLatin1Char('a'))), kSaveDomain);
            } },
        { "WritePreferenceInt", file(),
            [] { return WritePreferenceInt(0, kRegistrations + L"\\new-set", L"Enabled", 1, kSaveDomain); } },
        { "DeletePreference", file(),
            [] { return DeletePreference(0, kRegistrations + L"\\set-3", L"Enabled", kSaveDomain); } },
        { "RecursivePreferenceDelete", file(),
            [] { return RecursivePreferenceDelete(0, kRegistrations + L"\\set-5", kSaveDomain); } },
        { "ProxyHandlerBase::SavePreferences",
            mosaiq::test::systemConfigDir() + QStringLiteral("/Orvan Technologies.conf"),
            [] {
                ProxyHandlerBase proxy;
                proxy.m_host = CAtlString(L"proxy.school.example");
                proxy.m_port = 3128;
                return proxy.SavePreferences() ? LONG(0) : LONG(2);
            } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(put(row.target, baseline));
        const QStringList entries = entriesBeside(row.target);
        ASSERT_EQ(inChild(0, [&row] { return int(row.save()); }), 0);
        const rlim_t needed = rlim_t(bytes(row.target).size());
        ASSERT_NE(bytes(row.target), baseline);
        // From a few bytes to one short of what the new file needs.
        for (const rlim_t limit : { rlim_t(3), rlim_t(100), needed / 2, needed - 1 }) {
            SCOPED_TRACE("limit " + std::to_string(limit));
            ASSERT_NO_FATAL_FAILURE(put(row.target, baseline));
            // 2, and a preference's failure names the file and the reason
            // (3: it does not).
            const bool named = row.target == file();
            EXPECT_EQ(inChild(limit,
                          [&row, named] {
                              const LONG saved = row.save();
                              const QString why = LastPreferenceSaveFailure();
                              if (saved == 2 && named
                                  && !(why.startsWith(row.target) && why.endsWith(": File too large")))
                                  return std::fprintf(stderr, "%s\n", qPrintable(why)), 3;
                              return int(saved);
                          }),
                2);
            const QByteArray now = bytes(row.target);
            EXPECT_TRUE(now == baseline) << now.size() << " bytes, not " << baseline.size();
            EXPECT_EQ(entriesBeside(row.target), entries);
            EXPECT_EQ(stagingLeft(), QStringList());
        }
    }
    QFile::remove(mosaiq::test::systemConfigDir() + QStringLiteral("/Orvan Technologies.conf"));
}

// Deleting what was never saved makes no file: an uninstall that removes
// a set's preferences leaves a user who had none without a settings file.
TEST_F(PreferencesSaveTest, DeletingFromNoFileMakesNone)
{
    QFile::remove(file());
    EXPECT_EQ(DeletePreference(0, kRegistrations + L"\\set-3", L"Enabled", kSaveDomain), 0);
    RecursivePreferenceDelete(0, kRegistrations, kSaveDomain);
    EXPECT_FALSE(QFileInfo::exists(file()));
    EXPECT_EQ(entriesBeside(file()).filter(QStringLiteral("PrefSaveTest")), QStringList());
}

// Three processes writing at once and a fourth killed (kill -9) in the
// middle of its saves: every value a call reported saved is in the file.
TEST_F(PreferencesSaveTest, ThreeWritersAndAKilledOneLoseNothingReportedSaved)
{
    constexpr int kValues = 25;
    std::vector<pid_t> writers;
    for (int w = 0; w < 3; ++w) {
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            int failed = 0;
            for (int i = 0; i < kValues; ++i)
                failed += WritePreferenceInt(0, CAtlString(QString("Writer%1").arg(w)),
                              CAtlString(QString("k%1").arg(i)), i, kSaveDomain)
                    != 0;
            ::_exit(failed);
        }
        writers.push_back(writer);
    }
    int reported[2];
    ASSERT_EQ(::pipe(reported), 0);
    const pid_t victim = ::fork();
    ASSERT_GE(victim, 0);
    if (victim == 0) {
        ::close(reported[0]);
        for (unsigned char i = 0;; ++i) {
            if (WritePreferenceInt(0, L"Victim", CAtlString(QString("v%1").arg(i)), i, kSaveDomain) == 0
                && ::write(reported[1], &i, 1) != 1)
                ::_exit(3);
        }
    }
    ::close(reported[1]);
    // Killed once it has saved a few values, while the others still write;
    // reaped at once, so that its lock reads as left by a dead process.
    std::vector<int> saved;
    unsigned char value = 0;
    while (saved.size() < 8 && ::read(reported[0], &value, 1) == 1)
        saved.push_back(value);
    ::kill(victim, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(victim, &status, 0), victim);
    while (::read(reported[0], &value, 1) == 1)
        saved.push_back(value);
    ::close(reported[0]);
    for (const pid_t writer : writers) {
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    const QSettings written(file(), QSettings::NativeFormat);
    ASSERT_EQ(written.status(), QSettings::NoError);
    for (int w = 0; w < 3; ++w) {
        for (int i = 0; i < kValues; ++i)
            EXPECT_EQ(written.value(QString("Writer%1/k%2").arg(w).arg(i)), QVariant(QString::number(i)))
                << w << " " << i;
    }
    for (const int v : saved)
        EXPECT_EQ(written.value(QString("Victim/v%1").arg(v)), QVariant(QString::number(v))) << v;
}

} // namespace
