#include "TestEnvironment.h"

#include <QDir>
#include <QSettings>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace mosaiq::test {

namespace {
QString g_root;

QString makeSub(const char* name)
{
    const QString path = g_root + QLatin1Char('/') + QLatin1String(name);
    QDir().mkpath(path);
    return path;
}
} // namespace

QString rootDir()
{
    return g_root;
}
QString homeDir()
{
    return g_root + QStringLiteral("/home");
}
QString configDir()
{
    return g_root + QStringLiteral("/config");
}
QString systemRootDir()
{
    return g_root + QStringLiteral("/system");
}
QString systemConfigDir()
{
    return g_root + QStringLiteral("/system/etc/xdg");
}
QString tempDir()
{
    return g_root + QStringLiteral("/tmp");
}

bool removeTree(const QString& path)
{
    if (path.isEmpty() || QDir::isRelativePath(path) || g_root.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(path);
    if (!clean.startsWith(QDir::cleanPath(g_root) + QLatin1Char('/')))
        return false;
    return QDir(clean).removeRecursively();
}

void setUpHermeticEnvironment()
{
    // Start from the system temp folder, never from an inherited TMPDIR that
    // a previous run may have left pointing at a removed folder.
    std::string pattern = "/tmp/mosaiq-test-XXXXXX";
    // A death test's child is a new run of this program that may die before
    // it can remove its folder: it makes it inside the parent's, which the
    // parent removes.
    if (const char* parent = std::getenv("MOSAIQ_TEST_ROOT")) {
        struct stat info { };
        if (*parent == '/' && ::stat(parent, &info) == 0 && S_ISDIR(info.st_mode)
            && ::access(parent, W_OK | X_OK) == 0)
            pattern = std::string(parent) + "/child-XXXXXX";
    }
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    g_root = QString::fromLocal8Bit(pattern.c_str());

    const auto set
        = [](const char* name, const QString& value) { setenv(name, value.toLocal8Bit().constData(), 1); };
    set("MOSAIQ_TEST_ROOT", g_root);
    set("HOME", makeSub("home"));
    set("XDG_CONFIG_HOME", makeSub("config"));
    set("XDG_STATE_HOME", makeSub("state"));
    set("TMPDIR", makeSub("tmp"));
    // The installer's places under /opt and /etc move below this folder.
    makeSub("system/etc/xdg");
    set("MOSAIQ_SYSTEM_ROOT", systemRootDir());
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TZ", "UTC", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("LANGUAGE");
    tzset();

    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, systemConfigDir());
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, systemConfigDir());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configDir());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configDir());
}

void tearDownHermeticEnvironment()
{
    // By the bytes of the names: tests make files whose names are not
    // UTF-8, which QDir cannot name and would leave behind.
    if (!g_root.isEmpty() && !std::getenv("MOSAIQ_KEEP_TEST_DIR")) {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(g_root.toLocal8Bit().toStdString()), ignored);
    }
}

void exitFreshProcess()
{
    const int code = ::testing::Test::HasFailure() ? 1 : 0;
    // The child's own test output is switched off; its failures are not.
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        const ::testing::TestResult& result = *test->result();
        for (int i = 0; i < result.total_part_count(); ++i) {
            const ::testing::TestPartResult& part = result.GetTestPartResult(i);
            if (part.failed())
                std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?",
                    part.line_number(), part.message());
        }
    }
    tearDownHermeticEnvironment();
    std::fflush(stdout);
    std::fflush(stderr);
    // No destructors of statics: the test main's objects are still alive.
    _exit(code);
}

} // namespace mosaiq::test
