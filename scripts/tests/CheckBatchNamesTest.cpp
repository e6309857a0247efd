// scripts/check-batch-names on small source trees: a name two files of one
// library define at file scope is reported, however their parameters
// differ; what cannot meet in a batch is not.

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One source tree to write out and the answer the script must give for it. The name is also part
// of the folder's name and of the test's name, so it must be unique and hold only letters, digits
// and underscores.
struct BatchNamesCase {
    const char* name;
    // Folders in a path are made as needed. The map sorts by path, so files are written in that
    // order and not in the order of the table.
    std::map<std::string, std::string> files; // path below the root: text
    // In the table 0 stands for no repeat, 1 for at least one, and 2 for a folder that is no
    // source tree.
    int exitCode;
    // Matched as plain substrings, so an entry may stop early, as "lesson: kLimit in" does before
    // the paths.
    std::vector<std::string> reported; // each must appear in the output
    // Searched for in the whole output. If the script prints the root's path, the case's name is
    // in it, so a text that is part of that name would be found there.
    std::vector<std::string> absent; // none may
};

// GoogleTest finds this overload through the type's namespace and uses it to show the parameter,
// in place of a generic dump of the struct.
void PrintTo(const BatchNamesCase& c, std::ostream* out)
{
    *out << c.name;
}

const char* const kBatchNamesRoot = "project(Fixture)\n";
// The argument names the library in the reports: files under alpha/ are reported as "alpha: ...".
const char* const kBatchNamesOneLibrary = "mosaiq_add_library(alpha)\n";

// In the lesson tree, Entry, kLimit and Same are at file scope in both files and so are reported,
// Same even though its parameters differ. ModeOn is not: it is an unscoped enumerator in Page.cpp,
// but in Undo.cpp it belongs to the enum class Kind. The struct Entry in a comment and in a string
// stands beside a real one, and kText is defined in one file only.
std::vector<BatchNamesCase> BatchNamesCases()
{
    return {
        { "StaticHelperWithOtherParametersInTwoFiles",
            { { "CMakeLists.txt", kBatchNamesRoot }, { "alpha/CMakeLists.txt", kBatchNamesOneLibrary },
                { "alpha/src/One.cpp",
                    "static int Helper(int n) { return n; }\nint One() { return Helper(1); }\n" },
                { "alpha/src/Two.cpp",
                    "static double Helper(double d) { return d; }\n"
                    "double Two() { return Helper(2.0); }\n" } },
            1, { "alpha: Helper in alpha/src/One.cpp, alpha/src/Two.cpp" }, {} },
        { "SameNameInTwoLibraries",
            { { "CMakeLists.txt", kBatchNamesRoot }, { "alpha/CMakeLists.txt", kBatchNamesOneLibrary },
                { "alpha/src/One.cpp", "static int Helper(int n) { return n; }\n" },
                { "beta/CMakeLists.txt", "mosaiq_add_library(beta)\n" },
                { "beta/src/Two.cpp", "static int Helper(int n) { return n; }\n" } },
            0, {}, { "Helper" } },
        { "UnnamedNamespaceAcrossFoldersOfOneLibrary",
            { { "CMakeLists.txt", kBatchNamesRoot },
                { "lesson/CMakeLists.txt",
                    "set(parts pages undo)\nmosaiq_add_library(lesson FOLDERS ${parts})\n" },
                { "lesson/pages/src/Page.cpp",
                    "namespace {\nconstexpr int kLimit = 4;\nstruct Entry { int n; };\n"
                    "enum Mode { ModeOff, ModeOn };\nbool Same(int a, int b) { return a == b; }\n}\n" },
                { "lesson/undo/src/Undo.cpp",
                    "namespace {\n// struct Entry in a comment\nconst char* kText = \"struct Entry { };\";\n"
                    "struct Entry { double d; };\nenum class Kind { ModeOn };\nconstexpr int kLimit = 8;\n"
                    "bool Same(const char* a, const char* b) { return a == b; }\n}\n" } },
            1,
            { "lesson: Entry in lesson/pages/src/Page.cpp, lesson/undo/src/Undo.cpp", "lesson: kLimit in",
                "lesson: Same in" },
            { "ModeOn", "kText" } },
        { "WhatCannotMeetInABatch",
            { { "CMakeLists.txt", kBatchNamesRoot },
                { "alpha/CMakeLists.txt",
                    "set_source_files_properties(src/Alone.cpp PROPERTIES MOSAIQ_NO_UNITY ON)\n"
                    "mosaiq_add_library(alpha)\n" },
                // Other named namespaces, members, locals, the same alias, a
                // file that is never batched, and test files.
                { "alpha/src/One.cpp",
                    "namespace one { namespace { int Same(int a) { return a; } } }\n"
                    "using Lock = int;\nint Widget::Count() const { return 1; }\n"
                    "void Run() { static int calls = 0; int local = calls; (void)local; }\n" },
                { "alpha/src/Two.cpp",
                    "namespace two { namespace { int Same(long a) { return int(a); } } }\n"
                    "using Lock = int;\nint Gadget::Count() const { return 2; }\n"
                    "void Walk() { static int calls = 0; int local = calls; (void)local; }\n" },
                { "alpha/src/Alone.cpp", "static int Shared() { return 0; }\n" },
                { "alpha/src/Three.cpp", "static int Shared() { return 1; }\n" },
                { "alpha/tests/OneTest.cpp", "static int Walk() { return 3; }\n" },
                { "alpha/tests/TwoTest.cpp", "static int Walk() { return 4; }\n" } },
            0, {}, { "Same", "Lock", "Count", "calls", "local", "Shared", "Walk" } },
        // A folder that is no source tree is an error, not a clean result.
        { "NoSourceTree",
            { { "alpha/src/One.cpp", "static int Helper(int n) { return n; }\n" },
                { "alpha/src/Two.cpp", "static int Helper(int n) { return n; }\n" } },
            2, { "holds no CMakeLists.txt" }, { "Helper" } },
    };
}

class CheckBatchNames : public ::testing::TestWithParam<BatchNamesCase> { };

// Writes the case's files below a fresh root, runs the script on that root and compares its exit
// code and output with the case.
TEST_P(CheckBatchNames, ReportsRepeatsWithinOneLibraryOnly)
{
    const BatchNamesCase& c = GetParam();
    const QString root = mosaiq::test::tempDir() + "/batch-names-" + c.name;
    // A failed ASSERT returns before the removal at the end, so an earlier run may have left files
    // here that would join this tree.
    QDir(root).removeRecursively();
    for (const auto& [path, text] : c.files) {
        const QString file = root + "/" + QString::fromStdString(path);
        // Also succeeds when the folder exists, so several files can share one.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        // Closed at the end of each round, so the text is on disk before the script starts.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.data(), qint64(text.size()));
    }

    QProcess process;
    // Puts errors and reports in one text, so a case need not say which stream its message comes
    // on.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(MOSAIQ_SOURCE_DIR "/scripts/check-batch-names"), { root });
    ASSERT_TRUE(process.waitForFinished(60000));
    // Reading empties the process's buffer, so the text is kept for all the checks below.
    const std::string out = process.readAll().toStdString();
    // The exit code means something only if the script was not ended by a crash or a signal.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), c.exitCode) << out;
    for (const std::string& text : c.reported)
        EXPECT_NE(out.find(text), std::string::npos) << text << " missing from:\n" << out;
    for (const std::string& text : c.absent)
        EXPECT_EQ(out.find(text), std::string::npos) << text << " reported in:\n" << out;
    QDir(root).removeRecursively();
}

// Uses the case's name in place of an index, as in
// Trees/CheckBatchNames.ReportsRepeatsWithinOneLibraryOnly/NoSourceTree.
INSTANTIATE_TEST_SUITE_P(Trees, CheckBatchNames, ::testing::ValuesIn(BatchNamesCases()),
    [](const ::testing::TestParamInfo<BatchNamesCase>& info) { return std::string(info.param.name); });

// Runs the script on the checkout itself, so a repeat added to the real sources fails here. An
// error exit such as 2 fails it as well.
TEST(CheckBatchNamesSources, TheTreeHasNoRepeat)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(MOSAIQ_SOURCE_DIR "/scripts/check-batch-names"), { MOSAIQ_SOURCE_DIR });
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
}

} // namespace
