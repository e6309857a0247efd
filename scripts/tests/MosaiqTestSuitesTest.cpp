// cmake/MosaiqTestSuites.cmake turns a program's case listing into one CTest
// test per suite, and the test main tells CTest when a run only skipped.

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A listing that a stub program prints, and the lines CMake must make of it. The name must be
// unique and fit for a folder and a test name.
struct SuiteListingCase {
    const char* name;
    // Copied through a file, so quotes, semicolons and # reach CMake as they stand here.
    const char* listing; // what the program prints for --gtest_list_tests
    // Anything but 0 means the program could not list its cases.
    int listingExit;
    // Paths are replaced before the comparison: EXE stands for the stub program and DIR for its
    // folder.
    std::vector<std::string> written; // each must appear in the CTest lines
    std::vector<std::string> absent; // none may
};

void PrintTo(const SuiteListingCase& c, std::ostream* out)
{
    *out << c.name;
}

// The driver passes a base time of 120 seconds. Two cases give 2 x 120 = 240, and six are held to
// 4 x 120 = 480. Disabled cases don't count: Mixed has two cases, one of them off, and gets 120.
// AllOff has none left and still gets 120. The expected text for Mixed ends in "]=])", which
// leaves no room for DISABLED TRUE. In the first listing, the text after # must be dropped,
// including the semicolon that would split a CMake list.
std::vector<SuiteListingCase> SuiteListingCases()
{
    return {
        { "PlainParameterisedAndTypedSuites",
            "Plain.\n  One\n  Two\n"
            "Codes/Param.\n  Get/0  # GetParam() = \"a;b\"\n  Get/1  # GetParam() = 2\n"
            "Typed/0.  # TypeParam = int\n  Works\n",
            0,
            { "add_test([==[prog.Plain]==] [==[EXE]==] [==[--gtest_filter=Plain.*]==])",
                "add_test([==[prog.Codes/Param]==] [==[EXE]==] [==[--gtest_filter=Codes/Param.*]==])",
                "add_test([==[prog.Typed/0]==] [==[EXE]==] [==[--gtest_filter=Typed/0.*]==])",
                "set_tests_properties([==[prog.Plain]==] PROPERTIES WORKING_DIRECTORY [==[DIR]==] TIMEOUT "
                "240 "
                "ENVIRONMENT [=[A=1;B=2]=])" },
            { "GetParam", "TypeParam", "a;b", "Get/0", "DISABLED" } },
        // A suite gets its cases' time, up to four cases' worth.
        { "TimeoutGrowsWithTheCasesUpToFour", "Long.\n  A\n  B\n  C\n  D\n  E\n  F\nShort.\n  A\n", 0,
            { "[==[prog.Long]==] PROPERTIES WORKING_DIRECTORY [==[DIR]==] TIMEOUT 480 ",
                "[==[prog.Short]==] PROPERTIES WORKING_DIRECTORY [==[DIR]==] TIMEOUT 120 " },
            {} },
        // GoogleTest leaves DISABLED_ cases out of a filter; a suite with
        // nothing else is disabled in CTest too.
        { "DisabledCasesAndSuites",
            "DISABLED_Later.\n  Works\nMixed.\n  DISABLED_Off\n  On\nAllOff.\n  DISABLED_A\n", 0,
            { "[==[prog.DISABLED_Later]==] PROPERTIES WORKING_DIRECTORY [==[DIR]==] TIMEOUT 120 "
              "ENVIRONMENT [=[A=1;B=2]=] DISABLED TRUE)",
                "[==[prog.AllOff]==] PROPERTIES WORKING_DIRECTORY [==[DIR]==] TIMEOUT 120 "
                "ENVIRONMENT [=[A=1;B=2]=] DISABLED TRUE)",
                "[==[prog.Mixed]==] PROPERTIES WORKING_DIRECTORY [==[DIR]==] TIMEOUT 120 "
                "ENVIRONMENT [=[A=1;B=2]=])" },
            {} },
        // Lines that are no listing (a warning on stdout) add nothing.
        { "NoiseAroundTheListing", "warning: no settings yet\nOnly.\n  Case\n", 0,
            { "add_test([==[prog.Only]==] [==[EXE]==] [==[--gtest_filter=Only.*]==])" },
            { "warning", "settings" } },
        // A program that cannot list its cases fails in the run.
        { "ListingFails", "", 3, { "ADDED prog_list;EXE;--gtest_list_tests" }, { "gtest_filter" } },
    };
}

// A failed ASSERT returns from this helper only, not from the calling test. The file is closed on
// return, so a script written here is complete before it is run.
void writeSuiteFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class SuiteListing : public ::testing::TestWithParam<SuiteListingCase> { };

// A stub program prints the listing, a driver script has CMake turn it into out.cmake, and the
// lines there are compared after the paths are replaced.
TEST_P(SuiteListing, WritesOneTestPerSuite)
{
    const SuiteListingCase& c = GetParam();
    const QString dir = mosaiq::test::tempDir() + "/suites-" + c.name;
    ASSERT_TRUE(QDir().mkpath(dir));
    writeSuiteFile(dir + "/listing.txt", c.listing);
    const QString exe = dir + "/program";
    // The stub ignores its arguments, so it prints the same listing whatever options CMake passes.
    writeSuiteFile(exe,
        QStringLiteral("#!/bin/sh\ncat '%1/listing.txt'\nexit %2\n").arg(dir).arg(c.listingExit).toUtf8());
    // The file was created without the right to execute. This call sets the whole set of
    // permissions, so read and write are named too.
    ASSERT_TRUE(QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // add_test() cannot run in script mode: the stand-in notes its arguments.
    writeSuiteFile(dir + "/driver.cmake",
        QStringLiteral("include([==[" MOSAIQ_SOURCE_DIR "/cmake/MosaiqTestSuites.cmake]==])\n"
                       "function(add_test)\n"
                       "  file(APPEND [==[%1/out.cmake]==] \"ADDED ${ARGN}\\n\")\n"
                       "endfunction()\n"
                       "_mosaiq_write_suite_tests(prog [==[%2]==] [==[%1/out.cmake]==] [==[%1]==] 120 "
                       "[==[ENVIRONMENT [=[A=1;B=2]=]]==])\n")
            .arg(dir, exe)
            .toUtf8());

    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(MOSAIQ_CMAKE_COMMAND), { "-P", dir + "/driver.cmake" });
    ASSERT_TRUE(cmake.waitForFinished(60000));
    ASSERT_EQ(cmake.exitCode(), 0) << cmake.readAll().toStdString();

    QFile result(dir + "/out.cmake");
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    std::string out = result.readAll().toStdString();
    // The program's path holds the folder's: named first.
    const std::pair<QString, std::string> names[] = { { exe, "EXE" }, { dir, "DIR" } };
    // With the folder first, "<dir>/program" would turn into "DIR/program" and EXE would never
    // appear.
    for (const auto& [from, to] : names) {
        const std::string f = from.toStdString();
        // The search goes on from the replaced spot; it ends because neither EXE nor DIR holds the
        // path searched for.
        for (size_t at = out.find(f); at != std::string::npos; at = out.find(f, at))
            out.replace(at, f.size(), to);
    }
    for (const std::string& text : c.written)
        EXPECT_NE(out.find(text), std::string::npos) << text << " missing from:\n" << out;
    for (const std::string& text : c.absent)
        EXPECT_EQ(out.find(text), std::string::npos) << text << " written in:\n" << out;
    QDir(dir).removeRecursively();
}

// The case's name replaces the index, as in
// Listings/SuiteListing.WritesOneTestPerSuite/ListingFails.
INSTANTIATE_TEST_SUITE_P(Listings, SuiteListing, ::testing::ValuesIn(SuiteListingCases()),
    [](const ::testing::TestParamInfo<SuiteListingCase>& info) { return std::string(info.param.name); });

// Run only by the test below, in a new run of this program.
TEST(SkippedExitCode, DISABLED_Skips)
{
    GTEST_SKIP() << "nothing to do";
}
// Gives the run of both disabled cases one that did not skip.
TEST(SkippedExitCode, DISABLED_Passes)
{
    SUCCEED();
}

// Starts this same program again with a filter and checks its exit code. The code 77 comes back
// only when the variable asks for it and no case in the run passed; one pass beside a skip already
// gives 0.
TEST(SkippedExitCode, OnlyARunWhoseCasesAllSkippedGivesTheCode)
{
    const struct {
        const char* filter;
        // Whether the child finds MOSAIQ_SKIPPED_EXIT_CODE in its environment.
        bool asked;
        int exitCode;
    } cases[] = {
        { "SkippedExitCode.DISABLED_Skips", true, 77 },
        { "SkippedExitCode.DISABLED_Skips", false, 0 },
        { "SkippedExitCode.DISABLED_*", true, 0 },
        { "SkippedExitCode.DISABLED_Passes", true, 0 },
    };
    for (const auto& c : cases) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This run may itself have been given the variable; a child that inherited it would spoil
        // the row that does not ask.
        env.remove("MOSAIQ_SKIPPED_EXIT_CODE");
        if (c.asked)
            env.insert("MOSAIQ_SKIPPED_EXIT_CODE", "77");
        QProcess run;
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        // The child needs the first option, as the DISABLED_ cases would not run without it. Each
        // filter names only those cases, so this test does not start itself again.
        run.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=") + c.filter });
        ASSERT_TRUE(run.waitForFinished(60000));
        EXPECT_EQ(run.exitCode(), c.exitCode)
            << c.filter << (c.asked ? " asked\n" : "\n") << run.readAll().toStdString();
    }
}

} // namespace
