/*
 * Drives the process-wide server log through its static calls and compares the exact bytes that
 * reach stderr. Most tests set a level and a source name with Start, put a CapturedStderr in
 * place, write, and read the captured text back. Level and source are shared by all threads of the
 * process, so the fixture resets them after each test, and the last test changes them from eight
 * threads while lines are being written.
 */
#include "PeerProcess.h"
#include "Voxtal/Server.h"

#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using Log = Voxtal::Server::Log;

namespace {

class ServerLogTest : public ::testing::Test {
protected:
    // Level and source outlive a test, so without this reset the last Start of one test would
    // decide what the writes of the next one print.
    void TearDown() override { Log::Start(nullptr, Log::None); }
};

TEST_F(ServerLogTest, ParseAndNames)
{
    // Case does not matter and the plural is accepted, but the whole word has to match: "info" and
    // "error " with its trailing blank give None, as null does.
    const struct {
        const char16_t* word;
        Log::Enumeration level;
    } cases[] = { { u"error", Log::Error }, { u"Errors", Log::Error }, { u"WARNINGS", Log::Warning },
        { u"warning", Log::Warning }, { u"Information", Log::Information }, { u"info", Log::None },
        { u"", Log::None }, { nullptr, Log::None }, { u"error ", Log::None } };
    for (const auto& c : cases)
        EXPECT_EQ(Log::Parse(c.word), c.level) << (c.word ? std::string(c.word, c.word + 3) : "null");

    EXPECT_EQ(Log::ToString(Log::None), u"None");
    EXPECT_EQ(Log::ToString(Log::Error), u"Error");
    EXPECT_EQ(Log::ToString(Log::Warning), u"Warning");
    EXPECT_EQ(Log::ToString(Log::Information), u"Information");
    // Numbers on either side of the enumeration give the marker text, so a bad cast still yields
    // something printable.
    EXPECT_EQ(Log::ToString(static_cast<Log::Enumeration>(7)), u"##invalid value##");
    EXPECT_EQ(Log::ToString(static_cast<Log::Enumeration>(-1)), u"##invalid value##");
}

TEST_F(ServerLogTest, WritesLinesUpToTheLevel)
{
    // A message is printed when its level is not above the started one. Warning under Information
    // appears, Information under Error does not, and None under None does. A null source leaves
    // nothing in front of the first colon.
    const struct {
        const char16_t* source;
        Log::Enumeration started;
        Log::Enumeration written;
        const char16_t* text;
        const char* expected;
    } cases[] = {
        { u"daemon", Log::Error, Log::Information, u"hidden", "" },
        { u"daemon", Log::Error, Log::Error, u"Host not found", "daemon: Error: Host not found\n" },
        { u"daemon", Log::Information, Log::Warning, u"slow", "daemon: Warning: slow\n" },
        { nullptr, Log::None, Log::None, u"always", ": None: always\n" },
        { nullptr, Log::None, Log::Error, u"hidden", "" },
        // Text is an argument, never a pattern; non-ASCII leaves as UTF-8.
        { u"s", Log::Error, Log::Error, u"{0} it's \u00fcber",
            "s: Error: {0} it's \xc3\xbc"
            "ber\n" },
    };
    for (const auto& c : cases) {
        Log::Start(c.source, c.started);
        // Made anew in each round, so the text compared holds the output of one case only.
        voxtaltest::CapturedStderr captured;
        Log::Write(c.written, c.text);
        EXPECT_EQ(captured.Text(), c.expected);
    }
}

TEST_F(ServerLogTest, AnErrorReportLeavesTheLevelAtError)
{
    Log::Start(u"client", Log::Information);
    voxtaltest::CapturedStderr captured;
    // The stack's way of reporting an error.
    Log::Start(nullptr, Log::Error);
    Log::Write(Log::Error, u"A secure connection failed");
    Log::Stop();
    // The level is still the Error set by the second Start, so this line is absent from the
    // expected text. That Start also replaced "client" by an empty source, hence the leading
    // colon. Only the next Start brings both back.
    Log::Write(Log::Information, u"trace line");
    Log::Start(u"client", Log::Information);
    Log::Write(Log::Information, u"trace again");
    EXPECT_EQ(captured.Text(), ": Error: A secure connection failed\nclient: Information: trace again\n");
}

TEST_F(ServerLogTest, ThreadsWriteWholeLines)
{
    voxtaltest::CapturedStderr captured;
    std::vector<std::thread> threads;
    const std::string filler(300, 'x');
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &filler] {
            const std::u16string text = u"thread " + std::u16string(1, u'0' + t) + u" "
                + std::u16string(filler.begin(), filler.end());
            for (int i = 0; i < 200; ++i) {
                // Start from other threads changes level and source meanwhile.
                Log::Start(t % 2 ? u"odd" : u"even", Log::Information);
                // Both sources are started at Information, so an Error line passes whichever Start
                // came last.
                Log::Write(Log::Error, text.c_str());
            }
        });
    for (auto& thread : threads)
        thread.join();
    std::istringstream lines(captured.Text());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        const bool even = line.rfind("even: Error: thread ", 0) == 0;
        const bool odd = line.rfind("odd: Error: thread ", 0) == 0;
        ASSERT_TRUE(even || odd) << line.substr(0, 40);
        // "even: Error: thread " has 20 characters and the odd form 19. The thread digit, a blank
        // and 300 fillers follow, so a whole line has 322 or 321; a torn or mixed line would miss
        // both.
        EXPECT_EQ(line.size(), (even ? 20u : 19u) + 2 + filler.size());
    }
    EXPECT_EQ(count, 8 * 200);
}

} // namespace
