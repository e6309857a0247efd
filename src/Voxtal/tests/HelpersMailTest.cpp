/*
 * Sends mail through Helpers::EmailFileAsAttachment to an SMTP server run as a child process, and
 * compares the bytes the server recorded. SetUp starts the server, learns its port through a pipe
 * and points the mail code at it; the tests then call Send and look at Received. TearDown ends the
 * server through its standard input and puts the usual port and deadline back, as that setting
 * outlives a test. The last test needs no such server: it listens on a socket and stays silent.
 */
#include "Voxtal/Helpers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Helpers = Voxtal::Helpers;

namespace {

// Debian's python3-aiosmtpd, so the system interpreter.
// Records each message's bytes; RCPT to "refused@" gets 550, to "drop@"
// loses the link.
const char* const kServer = R"(
import asyncio, sys
from aiosmtpd.smtp import SMTP
out = sys.argv[1]
class Handler:
    async def handle_RCPT(self, server, session, envelope, address, options):
        if address.startswith('refused@'):
            return '550 no such user'
        if address.startswith('drop@'):
            server.transport.close()
            return '250 OK'
        envelope.rcpt_tos.append(address)
        return '250 OK'
    async def handle_DATA(self, server, session, envelope):
        with open(out, 'ab') as f:
            f.write(envelope.original_content)
        return '250 accepted'
async def main():
    loop = asyncio.get_running_loop()
    # Port 0: the system picks a free port, so parallel tests never collide.
    server = await loop.create_server(lambda: SMTP(Handler()), '127.0.0.1', 0)
    print('%05d' % server.sockets[0].getsockname()[1], flush=True)
    await loop.run_in_executor(None, sys.stdin.read)
asyncio.run(main())
)";

class MailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        char pattern[4096];
        // The pattern must be a writable array, as mkdtemp puts the final name in place of the X
        // characters. A folder for each test means that no message of an earlier one is found.
        std::snprintf(pattern, sizeof pattern, "%s/mailXXXXXX", tmp && *tmp ? tmp : "/tmp");
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::ofstream(dir + "/server.py") << kServer;
        int in[2], out[2];
        ASSERT_EQ(pipe(in), 0);
        ASSERT_EQ(pipe(out), 0);
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            // Holding the write end of its own input open, the server would not see the end of
            // input when the test closes its side, and would not stop.
            close(in[1]);
            close(out[0]);
            const std::string file = dir + "/received", script = dir + "/server.py";
            execl("/usr/bin/python3", "python3", script.c_str(), file.c_str(), static_cast<char*>(nullptr));
            // Reached when python3 could not be started. It ends the child at once, which would
            // otherwise go on as a second copy of the test program.
            _exit(127);
        }
        close(in[0]);
        // With the test's own write end closed, the read below gets an end of file if the server
        // dies, instead of waiting for good.
        close(out[1]);
        stdinFd = in[1];
        // Read the whole line, newline included: closing the pipe before the
        // server has written all of it kills the server with a broken pipe.
        char ready[7] = {};
        size_t got = 0;
        // The server sends five digits and a newline, such as "40213\n", and a read may return
        // just part of them. The seventh byte of ready stays zero and ends the text for atoi.
        while (got < 6) {
            const ssize_t n = read(out[0], ready + got, 6 - got);
            if (n <= 0)
                break;
            got += size_t(n);
        }
        ASSERT_EQ(got, 6u) << "mail server did not start";
        close(out[0]);
        port = std::atoi(ready);
        Helpers::SetMailServerForTesting(port, 3000);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp failed, and pid is still -1 if no server was started. The
        // pipe must be closed before waitpid: end of input is what makes the server finish.
        if (pid > 0) {
            close(stdinFd);
            int status = 0;
            waitpid(pid, &status, 0);
        }
        Helpers::SetMailServerForTesting(25, 60000);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    // Returns all messages of this test so far, as the server appends them, or an empty string if
    // none arrived. The date and the random 25-character boundary differ between runs, so fixed
    // marks replace them.
    std::string Received() const
    {
        std::ifstream in(dir + "/received", std::ios::binary);
        std::string s((std::istreambuf_iterator<char>(in)), {});
        s = std::regex_replace(s, std::regex("Date: [^\r]*"), "Date: <date>");
        return std::regex_replace(s, std::regex("[0-9A-V]{25}"), "<b>");
    }
    // An empty path, the default, sends a plain message without an attachment.
    bool Send(const char16_t* to, const char16_t* subject, const char16_t* body, const char16_t* path = u"",
        const char16_t* type = u"")
    {
        return Helpers::EmailFileAsAttachment(
            u"127.0.0.1", u"t@orvan.example", u"Teacher", to, u"Pupil", subject, body, path, type);
    }

    std::string dir;
    int port = 0;
    pid_t pid = -1;
    int stdinFd = -1;
};

TEST_F(MailTest, PlainMessageWithDotStuffing)
{
    // A line starting with a dot travels with a second dot, which the server takes off again.
    // Without it, the lone dot would end the message after "line one". The line break after "end"
    // is added in sending.
    ASSERT_TRUE(Send(u"p@orvan.example", u"Marks", u"line one\r\n.\r\n.hidden\r\nend"));
    EXPECT_EQ(Received(),
        "MIME-Version: 1.0\r\nContent-Type: text/plain\r\nSubject: Marks\r\nFrom: Teacher "
        "<t@orvan.example>\r\n"
        "To: Pupil <p@orvan.example>\r\nDate: <date>\r\n\r\nline one\r\n.\r\n.hidden\r\nend\r\n");
}

TEST_F(MailTest, AttachmentNamedAfterTheLastPathPart)
{
    // These 8 bytes become the 12 base64 characters YTtiCjE7Mgo= expected below.
    std::ofstream(dir + "/report.csv") << "a;b\n1;2\n";
    const std::string path = dir + "/report.csv";
    const std::u16string path16(path.begin(), path.end());
    ASSERT_TRUE(Send(u"p@orvan.example", u"Report", u"see file", path16.c_str(), u"text/csv"));
    EXPECT_EQ(Received(),
        "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=<b>\r\nSubject: Report\r\n"
        "From: Teacher <t@orvan.example>\r\nTo: Pupil <p@orvan.example>\r\nDate: <date>\r\n\r\n"
        "--<b>\r\nContent-Type: text/plain\r\n\r\nsee file\r\n--<b>\r\nContent-Type: text/csv\r\n"
        "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; "
        "filename=\"report.csv\"\r\n\r\n"
        "\r\nYTtiCjE7Mgo=\r\n--<b>--\r\n");
    // A missing file still sends, with an empty attachment named as given.
    ASSERT_TRUE(Send(u"p@orvan.example", u"x", u"b", u"C:\\data\\x.txt", u"text/plain"));
    // The name is cut at the backslash too. The first message is still in the file, so this
    // searches instead of comparing the whole text.
    EXPECT_NE(Received().find("filename=\"x.txt\""), std::string::npos);
}

TEST_F(MailTest, RefusalsAndBrokenLinksAreFailures)
{
    // One recipient is answered with 550, the other loses the connection during the dialogue.
    // Neither gets as far as the message data, so nothing is recorded.
    EXPECT_FALSE(Send(u"refused@orvan.example", u"s", u"b"));
    EXPECT_FALSE(Send(u"drop@orvan.example", u"s", u"b"));
    // Header injection is refused before any connection.
    EXPECT_FALSE(Send(u"p@orvan.example", u"s\r\nBcc: x@orvan.example", u"b"));
    // Sent as it is, this address would carry a second RCPT command of its own.
    EXPECT_FALSE(Send(u"p@orvan.example\r\nRCPT TO:<x@orvan.example>", u"s", u"b"));
    EXPECT_EQ(Received(), "");
    EXPECT_FALSE(Helpers::EmailFileAsAttachment(
        u"no-such-host.invalid", u"a@b", u"A", u"c@d", u"C", u"s", u"b", u"", u""));
}

TEST(MailDeadlineTest, SilentServerEndsAtTheDeadline)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The system completes connections to a listening socket by itself, so the client connects
    // although accept is not called, and then waits for a greeting that does not come.
    ASSERT_EQ(listen(fd, 4), 0);
    socklen_t l = sizeof a;
    // The socket was bound to port 0, so the port the system chose has to be read back.
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &l);
    Helpers::SetMailServerForTesting(ntohs(a.sin_port), 300);
    EXPECT_FALSE(
        Helpers::EmailFileAsAttachment(u"127.0.0.1", u"a@b", u"A", u"c@d", u"C", u"s", u"b", u"", u""));
    Helpers::SetMailServerForTesting(25, 60000);
    close(fd);
}

} // namespace
