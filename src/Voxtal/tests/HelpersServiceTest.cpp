// Starting the local software service: the port and program come from the
// preferences of the test's own folders; python3 plays the service.

#include "PeerProcess.h"

#include "Voxtal/Helpers.h"
#include "Voxtal/PreferenceStore.h"
#include "Voxtal/Preferences.h"
#include "Voxtal/Server.h"

#include <arpa/inet.h>
#include <boost/thread/thread.hpp>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Voxtal;
namespace P = Voxtal::Preferences;

namespace {

// The key path of the program entry, joined from its two parts with a backslash; SetProgram writes
// the entry under it.
const StringBuffer kProgramKey = StringBuffer(P::Path) + StringBuffer(u"\\") + StringBuffer(P::Install::Key);

// A port nothing listens on right now, below the ephemeral range, so no
// outgoing connection of a test running beside this one takes it meanwhile.
int FreePort()
{
    // Process id and time together give test programs that run side by side different sequences of
    // ports to try.
    std::srand(static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(std::time(nullptr)));
    for (int attempt = 0; attempt < 200; ++attempt) {
        // Gives 20000 to 31999; Linux by default hands out ephemeral ports from 32768 up.
        const int port = 20000 + std::rand() % 12000;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        // A bind that succeeds shows the port is unused. The socket is closed before the port is
        // returned, so that the service can bind it.
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (free)
            return port;
    }
    // No free port in 200 tries; SetUp takes 0 as a failure.
    return 0;
}

// A missing file reads as empty text, so a caller that needs the file to exist must check for
// text.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Uses lstat, so a symbolic link counts as existing even when its target is gone.
bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Polls every 20 ms, 50 times a second, so the default of 20 seconds allows 1000 rounds. The test
// is called once more for the result, so its condition has to stay true once reached.
bool WaitFor(const std::function<bool()>& test, int seconds = 20)
{
    for (int i = 0; i < seconds * 50 && !test(); ++i)
        boost::this_thread::sleep_for(boost::chrono::milliseconds(20));
    return test();
}

class SoftwareService : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder per test: no file of an earlier service is taken for this one's.
        dir = voxtaltest::TempDir() + "/service-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ::mkdir(dir.c_str(), 0700);
        // Chosen afresh for each test and stored before the test body runs, because both the
        // launcher and the script from WriteService must use the same port.
        port = FreePort();
        ASSERT_GT(port, 0);
        ASSERT_TRUE(P::WriteIntegerValue(
            true, P::File, P::SoftwareServicePath, P::SoftwareService::CurrentBasePort, port));
    }

    void SetProgram(const std::string& path)
    {
        ASSERT_TRUE(P::WriteStringValue(
            false, P::File, kProgramKey, P::Install::SoftwareService, StringBuffer(path.c_str())));
    }

    // A python3 service at path: notes its pid and the sockets it was given,
    // waits a second, listens on the port, answers one connection and ends.
    void WriteService(const std::string& path)
    {
        // Listing /proc/self/fd opens a descriptor of its own that is gone afterwards; the exists
        // check leaves it out before readlink would fail on it. The sockets are noted before the
        // pid, so a filled pid file shows that the socket list was written. The accept timeout of
        // 30 seconds ends a service to which nobody connects.
        const std::string script = "#!/usr/bin/python3\n"
                                   "import os, socket, time\n"
                                   "d = "
            + std::string("'") + dir
            + "'\n"
              "fds = [os.readlink('/proc/self/fd/' + f) for f in os.listdir('/proc/self/fd')\n"
              "       if os.path.exists('/proc/self/fd/' + f)]\n"
              "open(d + '/sockets', 'w').write(' '.join(x for x in fds if x.startswith('socket:')))\n"
              "open(d + '/pid', 'w').write(str(os.getpid()))\n"
              "time.sleep(1)\n"
              "s = socket.socket()\n"
              "s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
              "s.bind(('127.0.0.1', "
            + std::to_string(port)
            + "))\n"
              "s.listen(4)\n"
              "s.settimeout(30)\n"
              "c, _ = s.accept()\n"
              "time.sleep(0.5)\n";
        ASSERT_TRUE(voxtaltest::WriteText(path, script));
        // The file is started directly through its first line, so it needs the execute permission.
        ASSERT_EQ(0, ::chmod(path.c_str(), 0700));
    }

    std::string dir;
    int port = 0;
};

TEST_F(SoftwareService, AListeningServiceIsLeftAloneAndNothingIsLaunched)
{
    voxtaltest::PeerProcess listener;
    ASSERT_TRUE(listener.Start({ "/usr/bin/python3", "-c",
        "import socket, sys\n"
        "s = socket.socket()\n"
        "s.bind(('127.0.0.1', "
            + std::to_string(port)
            + "))\n"
              "s.listen(4)\n"
              "print('listening', flush=True)\n"
              "held = []\n"
              "while True: held.append(s.accept()[0])\n" }));
    // The line is printed after listen, so from here on a connection to the port succeeds. Calling
    // the helper earlier could find the port closed and start the program.
    ASSERT_EQ("listening", listener.ReadLine());
    // A program that leaves a marker file if it is ever run, which makes an unwanted launch
    // visible.
    const std::string program = dir + "/marker-writer";
    ASSERT_TRUE(voxtaltest::WriteText(program, "#!/bin/sh\ntouch " + dir + "/marker\n"));
    ASSERT_EQ(0, ::chmod(program.c_str(), 0700));
    SetProgram(program);
    EXPECT_TRUE(Helpers::EnsureSoftwareServiceIsRunning());
    // A launched program would run beside the test; the pause gives it time to write its marker
    // before its absence is checked.
    boost::this_thread::sleep_for(boost::chrono::milliseconds(300));
    EXPECT_FALSE(Exists(dir + "/marker"));
}

// The service takes a second to listen: the tries after the launch wait
// for it. It inherits no socket and is reaped once it ends.
TEST_F(SoftwareService, AServiceThatIsNotRunningIsStartedAndReaped)
{
    const std::string program = dir + "/service.py";
    WriteService(program);
    SetProgram(program);
    EXPECT_TRUE(Helpers::EnsureSoftwareServiceIsRunning());
    // Empty text alone could also mean that the script did not run; the pid check below rules that
    // out.
    EXPECT_EQ("", ReadFile(dir + "/sockets"));
    const std::string pid = ReadFile(dir + "/pid");
    ASSERT_FALSE(pid.empty());
    // A child nobody waits for would stay behind as a zombie.
    EXPECT_TRUE(WaitFor([&] { return !Exists("/proc/" + pid); })) << pid;
}

TEST_F(SoftwareService, APathWithBlanksAndShellTextRunsThatVeryFile)
{
    // Split at the blanks, this path would name another program; passed through a shell, it would
    // run touch and create a file m.
    const std::string program = dir + "/my service $(touch m)";
    WriteService(program);
    SetProgram(program);
    // A shell started by the helper would work in the current folder, so that is where m would
    // appear; the service folder is checked as well.
    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    EXPECT_TRUE(Helpers::EnsureSoftwareServiceIsRunning());
    EXPECT_FALSE(ReadFile(dir + "/pid").empty());
    EXPECT_FALSE(Exists(std::string(cwd) + "/m"));
    EXPECT_FALSE(Exists(dir + "/m"));
}

TEST_F(SoftwareService, AProgramThatCannotBeRunIsAFailedLaunchWithItsLogLine)
{
    // The script has a valid first line and lacks just the execute permission, so a launch through
    // a shell would still leave the marker.
    const std::string notExecutable = dir + "/plain.txt";
    ASSERT_TRUE(voxtaltest::WriteText(notExecutable, "#!/bin/sh\ntouch " + dir + "/marker\n"));
    ASSERT_EQ(0, ::chmod(notExecutable.c_str(), 0600));
    // A relative name is refused even where it names a runnable file.
    const std::string relative = "service.py";
    ASSERT_TRUE(voxtaltest::WriteText(dir + "/" + relative, "#!/bin/sh\ntouch " + dir + "/marker\n"));
    ASSERT_EQ(0, ::chmod((dir + "/" + relative).c_str(), 0700));
    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    // From inside this folder the relative name does lead to a runnable file, so its failure comes
    // from the refusal and not from a missing file.
    ASSERT_EQ(0, ::chdir(dir.c_str()));
    // Four ways to fail: no such file, no execute permission, a folder, and a relative path.
    for (const std::string& path : { dir + "/missing", notExecutable, dir, relative }) {
        SCOPED_TRACE(path);
        SetProgram(path);
        // The name given here becomes the prefix of the log line looked for below. Logging is
        // turned off again once the text has been captured.
        Server::Log::Start(u"service", Server::Log::Error);
        voxtaltest::CapturedStderr captured;
        EXPECT_FALSE(Helpers::EnsureSoftwareServiceIsRunning());
        const std::string text = captured.Text();
        Server::Log::Start(u"", Server::Log::None);
        EXPECT_NE(std::string::npos,
            text.find("service: Error: ResponseSoftwareService launch failed from " + path + ".\n"))
            << text;
    }
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    ASSERT_EQ(0, ::chdir(cwd));
    EXPECT_FALSE(Exists(dir + "/marker"));
}

// Ports 1 and 65535 are the ends of the valid range and are used as they stand; 0, -5 and 70000
// fall outside and give 23456.
TEST(SoftwareServiceUrl, PortsOutsideTheRangeGiveTheDefault)
{
    const struct {
        int port;
        const char16_t* url;
    } cases[] = { { 0, u"http://localhost:23456" }, { 70000, u"http://localhost:23456" },
        { -5, u"http://localhost:23456" }, { 1, u"http://localhost:1" }, { 65535, u"http://localhost:65535" },
        { 4321, u"http://localhost:4321" } };
    for (const auto& c : cases) {
        // The URL is asked for after each write, so the helper must read the preference anew
        // instead of keeping the first port.
        ASSERT_TRUE(P::WriteIntegerValue(
            true, P::File, P::SoftwareServicePath, P::SoftwareService::CurrentBasePort, c.port));
        EXPECT_EQ(StringBuffer(c.url), Helpers::SoftwareServiceUrl()) << c.port;
    }
}

} // namespace
