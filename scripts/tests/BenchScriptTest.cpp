// scripts/bench over a build folder of stub programs: a built benchmark that
// has no row in the script's list fails the run by name, rather than being
// left out of the table unseen; a figure that misses its goal is marked, a
// run that reports an error fails its row, and the table can be written to a
// file outside the checkout.

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A stub benchmark program in <build>/bench that writes the given Google
// Benchmark JSON where it is told to.
void writeStub(const QString& build, const char* program, const std::string& json)
{
    QFile stub(build + "/bench/" + program);
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    stub.write("#!/bin/sh\nfor a in \"$@\"; do case \"$a\" in --benchmark_out=*) "
               "out=\"${a#--benchmark_out=}\";; esac; done\n"
               "cat > \"$out\" <<'EOF'\n");
    stub.write(json.c_str());
    stub.write("\nEOF\n");
    stub.close();
    ASSERT_TRUE(stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner));
}

std::string runScript(const QStringList& arguments, int* exitCode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(MOSAIQ_SOURCE_DIR "/scripts/bench"), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    *exitCode = process.exitCode();
    return process.readAll().toStdString();
}

std::string run(const char* name, double realTime, const char* extra = "")
{
    return std::string("{\"name\": \"") + name + "\", \"run_name\": \"" + name
        + "\", \"run_type\": \"iteration\", \"iterations\": 1, \"real_time\": " + std::to_string(realTime)
        + ", \"cpu_time\": 1, \"time_unit\": \"ns\"" + extra + "}";
}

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

// The name ratio's goal is "<= 1.2": 2.0 misses it, 1.0 meets it; of three
// repetitions the middle one counts.
TEST(BenchScript, FiguresCarryTheirGoalsAndErrorsFailTheRow)
{
    struct Case {
        const char* name;
        std::string runs;
        const char* reported;
        const char* absent;
    };
    const Case cases[] = {
        { "a figure that misses its goal",
            run("BM_ConstructBareName_CAtlString", 2) + "," + run("BM_ConstructBareName_QString", 1),
            "name 2.00 (goal <= 1.2, **missed**)", nullptr },
        { "a figure that meets it, from the median repetition",
            run("BM_ConstructBareName_CAtlString", 1) + "," + run("BM_ConstructBareName_CAtlString", 0.1)
                + "," + run("BM_ConstructBareName_CAtlString", 9) + ","
                + run("BM_ConstructBareName_QString", 1),
            "name 1.00 (goal <= 1.2);", "name 1.00 (goal <= 1.2, **missed**)" },
        { "a run that reported an error",
            run("BM_ConstructBareName_CAtlString", 1) + "," + run("BM_ConstructBareName_QString", 1) + ","
                + run("BM_Format_CAtlString", 1,
                    ", \"error_occurred\": true, \"error_message\": \"the answers differ\""),
            "**failed**: BM_Format_CAtlString: the answers differ", "name 1.00" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString build = mosaiq::test::tempDir() + "/bench-script-goals";
        QDir(build).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(build + "/bench"));
        writeStub(build, "StringsBench", "{\"benchmarks\": [" + c.runs + "]}");
        // Written to a file of the test's own, made from the checkout's table.
        const QString table = build + "/RESULTS.md";
        int exitCode = -1;
        const std::string out = runScript({ QStringLiteral("--build"), build, QStringLiteral("--out"), table,
                                              QStringLiteral("StringsBench") },
            &exitCode);
        EXPECT_EQ(exitCode, 0) << out;
        QFile written(table);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << out;
        const std::string text = written.readAll().toStdString();
        for (const std::string& where : { out, text }) {
            EXPECT_NE(where.find(c.reported), std::string::npos) << where;
            if (c.absent) {
                EXPECT_EQ(where.find(c.absent), std::string::npos) << where;
            }
        }
        // The rows of the benchmarks not run stay as they were.
        EXPECT_NE(text.find("| `XmlBench` |"), std::string::npos);
        EXPECT_NE(text.find("<!-- bench table end -->"), std::string::npos);
        QDir(build).removeRecursively();
    }
}

} // namespace
