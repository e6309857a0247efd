// scripts/bench over a build folder of stub programs: a built benchmark that
// has no row in the script's list fails the run by name, rather than being
// left out of the table unseen.

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct BenchScriptCase {
    const char* name;
    std::vector<const char*> built; // stub programs in <build>/bench
    int exitCode;
    const char* reported;
};

TEST(BenchScript, BuiltProgramsNeedARow)
{
    const BenchScriptCase cases[] = {
        { "every program has a row", {}, 0, "| `StringsBench` |" },
        { "a program without a row", { "StrayOneBench", "StrayTwoBench" }, 1,
            "no row in scripts/bench's table for StrayOneBench, StrayTwoBench" },
    };
    for (const BenchScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString build = mosaiq::test::tempDir() + "/bench-script-build";
        QDir(build).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(build + "/bench"));
        for (const char* program : c.built) {
            QFile stub(build + "/bench/" + program);
            ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
            stub.write("#!/bin/sh\nexit 0\n");
            stub.close();
            ASSERT_TRUE(stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner));
        }
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        // A benchmark that is not built here: the run lists it and stops.
        process.start(QStringLiteral(MOSAIQ_SOURCE_DIR "/scripts/bench"),
            { QStringLiteral("--build"), build, QStringLiteral("StringsBench") });
        ASSERT_TRUE(process.waitForFinished(60000));
        const std::string out = process.readAll().toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode) << out;
        EXPECT_NE(out.find(c.reported), std::string::npos) << out;
        QDir(build).removeRecursively();
    }
}

} // namespace
