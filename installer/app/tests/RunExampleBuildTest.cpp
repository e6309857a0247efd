// scripts/run-example run whole, as a new user runs it: the package check,
// the configuration of a fresh build folder, the build of mosaiq with the
// jobs MOSAIQ_JOBS gives, the language list beside it and the installation
// of the example set under a German desktop. Started as root, it runs as
// uid 1000, so that the script's own places stay below the test's home.

#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QByteArray runExampleBytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(RunExampleBuild, BuildsAFreshFolderAndInstallsTheSetInGerman)
{
    const QString sandbox = mosaiq::test::tempDir() + "/run-example-build";
    QDir(sandbox).removeRecursively();
    for (const char* folder : { "home", "tmp" })
        ASSERT_TRUE(QDir().mkpath(sandbox + "/" + folder));
    const QString build = sandbox + "/build";

    QString program = QStringLiteral("/bin/bash");
    QStringList arguments { QStringLiteral(MOSAIQ_SOURCE_DIR "/scripts/run-example"), "my gallery" };
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            GTEST_SKIP() << "setpriv missing";
        QProcess::execute("chown", { "-R", "1000:1000", sandbox });
        // The test's own folders, up to its root, let the other user through.
        const QString top = QDir(mosaiq::test::rootDir()).absolutePath();
        for (QString folder = sandbox; folder.startsWith(top); folder = QFileInfo(folder).path())
            QProcess::execute("chmod", { "a+x", folder });
        arguments
            = QStringList { "--reuid=1000", "--regid=1000", "--clear-groups", "--inh-caps=-all", program }
            + arguments;
        program = setpriv;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", sandbox + "/home");
    environment.insert("TMPDIR", sandbox + "/tmp");
    environment.insert("LC_ALL", "de_DE.UTF-8");
    environment.insert("LANG", "de_DE.UTF-8");
    environment.insert("MOSAIQ_BUILD_DIR", build);
    environment.insert("MOSAIQ_JOBS", "2");
    // Another user's compiler cache is out of reach; an empty one in the
    // sandbox would only fill the disc.
    environment.insert("CCACHE_DISABLE", "1");
    for (const char* name : { "MOSAIQ_SYSTEM_ROOT", "MOSAIQ_EXAMPLE_PROGRAM", "XDG_CONFIG_HOME",
             "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "DISPLAY",
             "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "CMAKE_BUILD_PARALLEL_LEVEL" })
        environment.remove(name);

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(sandbox + "/home");
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForFinished(40 * 60 * 1000));
    const QString out = QString::fromUtf8(process.readAll());
    ASSERT_EQ(process.exitCode(), 0) << out.toStdString();

    // The build went into the fresh folder, with the jobs asked for.
    EXPECT_TRUE(QFileInfo(build + "/installer/app/mosaiq").isExecutable());
    EXPECT_EQ(runExampleBytesOf(build + "/installer/Languages/languages.xml"),
        runExampleBytesOf(MOSAIQ_SOURCE_DIR "/installer/app/Languages/languages.xml"));
    EXPECT_TRUE(runExampleBytesOf(build + "/CMakeCache.txt").contains("CMAKE_PROJECT_NAME"));
    EXPECT_FALSE(QFile::exists(build + "/installer/app/mosaiq_MosaiqExecutableTest"));
    const QByteArray log = runExampleBytesOf(build + "/.ninja_log");
    EXPECT_FALSE(log.isEmpty());

    const QString destination = sandbox + "/home/my gallery";
    EXPECT_TRUE(out.contains("The example gallery is in: " + destination)) << out.toStdString();
    int items = 0;
    for (QDirIterator it(destination, { "*.galleryitem" }, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext(); it.next())
        ++items;
    EXPECT_EQ(items, 6);
    // The desktop's language came with it.
    const QByteArray manifest = runExampleBytesOf(destination + "/imsmanifest.xml");
    EXPECT_TRUE(manifest.contains("Windrose")) << manifest.left(2000).toStdString();
    EXPECT_TRUE(manifest.contains("Vielecke"));
    // The system places went below the home.
    EXPECT_TRUE(QFileInfo(sandbox + "/home/.local/share/mosaiq-example-root/opt").isDir());
    QDir(sandbox).removeRecursively();
}
