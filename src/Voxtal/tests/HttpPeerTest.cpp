// Connections of the HTTP stack on real sockets, served by their daemon
// thread, against real peers: curl as the client of an accepted connection,
// python3's http.server as the server of an outgoing one. Everything listens
// on 127.0.0.1 only.

#include "FreshProcess.h"
#include "HttpTestSupport.h"
#include "PythonHttpServer.h"

#include "LoopbackConnect.h"
#include "Voxtal/Body.h"
#include "Voxtal/Client.h"
#include "Voxtal/Content.h"
#include "Voxtal/Daemon.h"
#include "Voxtal/Message.h"
#include "Voxtal/Server.h"
#include "Voxtal/Subscription.h"
#include "Voxtal/Url.h"
#include "Voxtal/XmlDocument.h"

#include <arpa/inet.h>
#include <atomic>
#include <boost/thread/thread.hpp>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xercesc/dom/DOM.hpp>

using namespace Voxtal;
using namespace voxtaltest;

namespace {

// Missing content and content of length zero both read as "". The bytes are taken by length, so a
// null byte inside a body does not end it.
std::string BodyText(const Part& body)
{
    if (!body.Content || body.Content->Length <= 0)
        return std::string();
    return std::string(
        static_cast<const char*>(body.Content->Bytes), static_cast<size_t>(body.Content->Length));
}

// The zeroed address asks for port 0, so the kernel picks a free one and getsockname reads it back
// into the same struct. On failure the result is -1 and port keeps its old value.
int Listen(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 8) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return -1;
    port = ntohs(address.sin_port);
    return fd;
}

// The wait is bounded to 20 seconds, so a peer that never connects fails the test instead of
// hanging it. The flags are given to accept4 because on Linux an accepted socket does not inherit
// them from its listener.
int AcceptOne(int listener)
{
    pollfd item { listener, POLLIN, 0 };
    if (::poll(&item, 1, 20000) != 1)
        return -1;
    return ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
}

int ConnectTo(int port)
{
    // The qualifier is needed: a plain ConnectTo would find this very function first and recurse
    // without end.
    const int fd = voxtaltest::ConnectTo(port);
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
    return fd;
}

// One connection in the table of a daemon of its own, whose thread reads,
// writes and closes it: as accepted by server, or (without one) as an
// outgoing connection already made.
class Served {
public:
    // The client is put in the daemon's table and given its socket before Start, so the thread
    // finds a complete connection from its first pass on. With a server its marshaller is used;
    // without one a new marshaller is made.
    Served(int fd, ServerPtr server)
    {
        boost::shared_ptr<DaemonMarshaller> marshaller
            = server ? server->Marshaller : boost::shared_ptr<DaemonMarshaller>(new DaemonMarshaller(true));
        daemon.reset(new Daemon(marshaller, nullptr));
        client.reset(new Client(fd, server, daemon));
        daemon->Include(client);
        daemon->SetSocket(client, fd);
        daemon->Start();
    }
    // Ends the connection first, then gives the thread five seconds to finish, so that one that is
    // stuck cannot hang the whole run.
    ~Served()
    {
        client->Abort(false);
        if (daemon->Thread())
            daemon->Thread()->try_join_for(boost::chrono::seconds(5));
    }
    bool WaitClosed()
    {
        // BlockUntil returns a state, so anything but Disconnected means the connection did not
        // close in time.
        return client->BlockUntil(ClientStates::Disconnected, 20) == ClientStates::Disconnected;
    }

    boost::shared_ptr<Daemon> daemon;
    ClientPtr client;
};

// The message is only opened here; nothing goes out until a test hands it to Send.
MessagePtr Get(const std::string& url)
{
    MessagePtr message(new Message);
    message->Open(Methods::GET, Text(url));
    return message;
}

// The handler of python3's peer of an outgoing connection: one line per
// request.
const char* kPythonServer = R"PY(
    def do_GET(self):
        print("GET " + self.path, flush=True)
        if self.path == "/fixed":
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", "10")
            self.end_headers()
            self.wfile.write(b"0123456789")
        elif self.path == "/chunked":
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            self.wfile.write(b"4\r\nWiki\r\n5;ext=1\r\npedia\r\n0\r\nX-Trailer: yes\r\n\r\n")
        elif self.path == "/cut":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"only ten!!")
            self.wfile.flush()
            self.close_connection = True
        elif self.path == "/interim":
            self.send_response_only(100)
            self.end_headers()
            self.send_response(200)
            self.send_header("Content-Length", "5")
            self.end_headers()
            self.wfile.write(b"final")
        elif self.path == "/secret":
            self.send_response(401)
            self.send_header("WWW-Authenticate", 'Basic realm="r"')
            self.send_header("Content-Length", "0")
            self.end_headers()
        else:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
)PY";

// One outgoing connection per test to a python3 server of its own. A test that sends several
// messages sends them over this connection, so what one answer leaves unread would upset the next.
class PythonPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = voxtaltest::TempDir() + "/python-peer";
        ::mkdir(dir.c_str(), 0700);
        ASSERT_TRUE(StartPythonPeer(peer, dir + "/server.py", PythonHttpScript("", kPythonServer), port));
        const int fd = ConnectTo(port);
        ASSERT_GE(fd, 0);
        served.reset(new Served(fd, ServerPtr()));
    }
    // Closes the connection while the python process is still there; peer ends later, with the
    // fixture.
    void TearDown() override { served.reset(); }

    std::string Url(const char* path) { return "http://127.0.0.1:" + std::to_string(port) + path; }

    std::string dir;
    voxtaltest::PeerProcess peer;
    int port = 0;
    std::unique_ptr<Served> served;
};

TEST_F(PythonPeer, ResponsesOfKnownLengthAndChunkedArriveInOrder)
{
    // "/nothing" matches no branch of the handler and falls to its last one, a 404 with an empty
    // body.
    std::vector<MessagePtr> messages = { Get(Url("/fixed")), Get(Url("/chunked")), Get(Url("/nothing")) };
    std::vector<std::string> order;
    // The slot runs on the daemon's thread while the test reads order, so both sides take this
    // lock.
    std::mutex guard;
    served->client->ResponseReceived.connect([&](ClientPtr&, MessagePtr& m) {
        std::lock_guard<std::mutex> lock(guard);
        order.push_back(Utf8(*m->Url->Path));
    });
    // Queued at once: answered in the order sent.
    for (MessagePtr& m : messages)
        ASSERT_TRUE(served->client->Send(m));
    for (MessagePtr& m : messages)
        ASSERT_EQ(ReadyStates::Loaded, m->BlockUntil(ReadyStates::Loaded, 20));
    EXPECT_EQ(200, messages[0]->Status);
    EXPECT_EQ("0123456789", BodyText(*messages[0]->Response));
    EXPECT_EQ(200, messages[1]->Status);
    // The chunks "4 Wiki" and "5;ext=1 pedia" join to nine characters. The chunk extension is
    // dropped, and the trailer after the zero chunk ends up among the response headers, as the
    // next check shows.
    EXPECT_EQ("Wikipedia", BodyText(*messages[1]->Response));
    EXPECT_EQ("yes", Utf8(StringBuffer(messages[1]->Response->Headers[u"X-Trailer"])));
    EXPECT_EQ(404, messages[2]->Status);
    // ResponseReceived follows the Loaded announcement.
    for (int i = 0; i < 2000; ++i) {
        std::lock_guard<std::mutex> lock(guard);
        if (order.size() == 3)
            break;
        ::usleep(1000);
    }
    std::lock_guard<std::mutex> lock(guard);
    EXPECT_EQ((std::vector<std::string> { "/fixed", "/chunked", "/nothing" }), order);
}

TEST_F(PythonPeer, AnInterimAnswerIsSkippedForTheFinalOne)
{
    // The peer sends a complete 100 head and then a 200 with five bytes. Only the second may load
    // the message.
    MessagePtr message = Get(Url("/interim"));
    ASSERT_TRUE(served->client->Send(message));
    ASSERT_EQ(ReadyStates::Loaded, message->BlockUntil(ReadyStates::Loaded, 20));
    EXPECT_EQ(200, message->Status);
    EXPECT_EQ("final", BodyText(*message->Response));
    // The connection goes on.
    MessagePtr next = Get(Url("/fixed"));
    // This works only if the 100 head and the five bytes of "final" were consumed exactly; a
    // leftover byte would be read as the start of this answer.
    ASSERT_TRUE(served->client->Send(next));
    ASSERT_EQ(ReadyStates::Loaded, next->BlockUntil(ReadyStates::Loaded, 20));
    EXPECT_EQ("0123456789", BodyText(*next->Response));
}

TEST_F(PythonPeer, ProgressAndHeadersOfAResponse)
{
    MessagePtr message = Get(Url("/fixed"));
    // Pairs of bytes received so far and the total announced.
    std::vector<std::pair<int, int>> progress;
    std::vector<int> announced;
    message->Progress.connect(
        [&](MessagePtr&, bool, int received, int total) { progress.emplace_back(received, total); });
    served->client->HeadersReceived.connect(
        [&](ClientPtr&, MessagePtr&, boost::shared_ptr<Part>&, int length) { announced.push_back(length); });
    ASSERT_TRUE(served->client->Send(message));
    ASSERT_EQ(ReadyStates::Loaded, message->BlockUntil(ReadyStates::Loaded, 20));
    // Comparing the whole vector checks two things: the slot ran once, and it was given the
    // Content-Length of 10.
    EXPECT_EQ(std::vector<int> { 10 }, announced);
    // back() on an empty vector is undefined, so the test must stop here if no progress was
    // reported.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(std::make_pair(10, 10), progress.back());
    // The length is known from the head, so even the first step must carry the full total of 10.
    for (const auto& step : progress)
        EXPECT_EQ(10, step.second);
}

TEST_F(PythonPeer, DownloadReplacesTheOlderFileOnlyWhenComplete)
{
    // An older file stands at the target beforehand, so the test can tell a replaced file from one
    // left alone.
    const std::string target = dir + "/downloads/file.bin";
    ::mkdir((dir + "/downloads").c_str(), 0700);
    ASSERT_TRUE(voxtaltest::WriteText(target, "older"));

    MessagePtr whole = Get(Url("/fixed"));
    whole->DownloadPath = Text(target);
    ASSERT_TRUE(served->client->Send(whole));
    ASSERT_EQ(ReadyStates::Loaded, whole->BlockUntil(ReadyStates::Loaded, 20));
    EXPECT_EQ("0123456789", ReadText(target));
    // The content of a finished download is a mapping, not a buffer in memory.
    EXPECT_TRUE(whole->Response->Content->Bytes.IsMapped());
    // The target is the only name in the directory, so no partial or temporary file was left
    // beside it.
    EXPECT_EQ(std::set<std::string> { "file.bin" }, Names(dir + "/downloads"));

    // A transfer cut short fails and leaves the file it was to replace.
    ASSERT_TRUE(voxtaltest::WriteText(target, "older"));
    // The peer announces 100 bytes, sends ten and closes the connection.
    MessagePtr cut = Get(Url("/cut"));
    cut->DownloadPath = Text(target);
    ASSERT_TRUE(served->client->Send(cut));
    // A failed message goes back to Uninitialized, and that ends the wait for Loaded.
    EXPECT_EQ(ReadyStates::Uninitialized, cut->BlockUntil(ReadyStates::Loaded, 20));
    // The directory is looked at only after the connection has closed, when the failed transfer is
    // over.
    ASSERT_TRUE(served->WaitClosed());
    EXPECT_EQ("older", ReadText(target));
    EXPECT_EQ(std::set<std::string> { "file.bin" }, Names(dir + "/downloads"));
}

// Answers every GET with a multipart body of 250,000 parts of seven bytes.
const char* kManyParts = R"PY(
    def do_GET(self):
        body = b"--b\r\n\r\nxxxxxxx\r\n" * 250000 + b"--b--\r\n"
        self.send_response(200)
        self.send_header("Content-Type", "multipart/mixed; boundary=b")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
)PY";

// Must run in a process of its own: VmHWM is the highest memory use since the process began, so
// the peak of an earlier test would hide or swamp the growth measured here.
void FetchManyParts()
{
    PeerProcess peer;
    int port = 0;
    ASSERT_TRUE(StartPythonPeer(
        peer, voxtaltest::TempDir() + "/many-parts.py", PythonHttpScript("", kManyParts), port));
    // Unlike the fixtures' connections, this client makes its own by Connect, so the test must
    // wait for Connected before it sends.
    ClientPtr client(new Client(true, nullptr, nullptr));
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    client->Connect(Text(base + "/").getTerminatedBuffer());
    ASSERT_EQ(ClientStates::Connected, client->BlockUntil(ClientStates::Connected, 20));
    // Taken once the connection stands, so that only the answer counts as growth. Each part is 16
    // bytes on the wire, so the body is just 4,000,007 bytes; it is cutting it into parts that
    // would cost the memory.
    const long before = StatusKilobytes("VmRSS");
    MessagePtr message = Get(base + "/many");
    ASSERT_TRUE(client->Send(message));
    // Refused as too large: the answer never loads.
    EXPECT_EQ(ReadyStates::Uninitialized, message->BlockUntil(ReadyStates::Loaded, 20));
    const long peak = StatusKilobytes("VmHWM");
    // Cut into parts it took about 418 MB.
    EXPECT_LT(peak - before, 48 * 1024) << "grew from " << before << " kB to a peak of " << peak << " kB";
    client->Abort(false);
}

TEST(HostileServer, AnAnswerOfTooManyPartsIsRefused)
{
    MOSAIQ_EXPECT_IN_FRESH_PROCESS(FetchManyParts());
}

TEST_F(PythonPeer, UnansweredChallengeIsLoadedAndResendAsksAgain)
{
    // No authorization scheme is offered: the 401 goes to the application.
    MessagePtr secret = Get(Url("/secret"));
    ASSERT_TRUE(served->client->Send(secret));
    ASSERT_EQ(ReadyStates::Loaded, secret->BlockUntil(ReadyStates::Loaded, 20));
    EXPECT_EQ(401, secret->Status);

    // A slot asking for the message again gets it sent again once it returns.
    MessagePtr again = Get(Url("/fixed"));
    // Raised on the daemon's thread and polled by the test, hence atomic.
    std::atomic<int> answers { 0 };
    // Only the first answer asks again. Without the count each answer would resend the message and
    // the exchange would never end.
    served->client->ResponseReceived.connect([&](ClientPtr&, MessagePtr& m) {
        if (m == again && ++answers == 1)
            m->Resend();
    });
    ASSERT_TRUE(served->client->Send(again));
    // At most 2,000 waits of 10 ms, about 20 seconds, for the second answer.
    for (int i = 0; i < 2000 && answers < 2; ++i)
        ::usleep(10000);
    EXPECT_EQ(2, answers.load());
    ASSERT_EQ(ReadyStates::Loaded, again->BlockUntil(ReadyStates::Loaded, 20));
    EXPECT_EQ("0123456789", BodyText(*again->Response));
    // The peer prints a line per request, so the second "/fixed" line proves that the message
    // really went over the wire twice and was not just announced twice.
    EXPECT_EQ("GET /secret", peer.ReadLine());
    EXPECT_EQ("GET /fixed", peer.ReadLine());
    EXPECT_EQ("GET /fixed", peer.ReadLine());
}

// curl as the client of a connection the server accepted.
class CurlPeer : public ::testing::Test {
protected:
    // Only listens. The server side of the connection is made in Run, because each test sets up a
    // server of its own first.
    void SetUp() override
    {
        listener = Listen(port);
        ASSERT_GE(listener, 0);
        base = "http://127.0.0.1:" + std::to_string(port);
    }
    void TearDown() override
    {
        // The connection and its thread go before the listener it was accepted from.
        served.reset();
        ::close(listener);
    }
    // Starts curl with arguments and serves the one connection it makes.
    void Run(ServerPtr server, std::vector<std::string> arguments)
    {
        // The options go in front of the test's own: no progress meter, errors still shown, and a
        // limit of 20 seconds for each transfer.
        arguments.insert(arguments.begin(), { "/usr/bin/curl", "-s", "-S", "--max-time", "20" });
        // curl may connect before AcceptOne is reached; the listen backlog holds the connection
        // until then.
        ASSERT_TRUE(curl.Start(arguments));
        const int fd = AcceptOne(listener);
        ASSERT_GE(fd, 0);
        served.reset(new Served(fd, server));
    }

    int listener = -1;
    int port = 0;
    std::string base;
    voxtaltest::PeerProcess curl;
    std::unique_ptr<Served> served;
};

TEST_F(CurlPeer, RequestsAreRoutedByTheBasePathAndAnswered)
{
    ServerPtr server(new Server(true, nullptr, nullptr));
    // The path of this URL is the base for routing: whatever lies under "/app" goes to the handler
    // of "/app", and other paths need a handler for the full path.
    server->SetUrl(Text(base + "/app"));
    // Makes handlers that answer with their own prefix and the path, so the body tells which of
    // them ran. The bare pointer is captured, which is fine for the string literals passed below
    // but would not be for a temporary.
    auto answer = [](const char* text) {
        return [text](ServerPtr&, ClientPtr&, MessagePtr& m) {
            m->Response->Content.reset(new Content(Text(text + Utf8(*m->Url->Path))));
            m->Response->Headers[u"Content-Type"] = u"text/plain";
        };
    };
    server->AddHandler(u"/app", answer("app:"));
    server->AddHandler(u"/other", answer("other:"));
    std::atomic<int> sent { 0 }, received { 0 };
    server->ResponseSent.connect([&](ServerPtr&, ClientPtr&, MessagePtr&) { ++sent; });
    server->RequestReceived.connect([&](ServerPtr&, ClientPtr&, MessagePtr&) { ++received; });

    // One connection: curl keeps it for every URL of the same host.
    Run(server,
        { "-w", "|%{http_code}\n", base + "/app/deep/x?q=1", base + "/other", base + "/missing",
            base + "/app", base + "/appendix" });
    // The body has no line end, so it shares a line with what -w prints after it. The query "?q=1"
    // is not part of Path and does not appear.
    EXPECT_EQ("app:/app/deep/x|200", curl.ReadLine());
    EXPECT_EQ("other:/other|200", curl.ReadLine());
    EXPECT_EQ("|404", curl.ReadLine());
    EXPECT_EQ("app:/app|200", curl.ReadLine());
    EXPECT_EQ("|404", curl.ReadLine()) << "whole path segments only";
    EXPECT_EQ(0, curl.Wait());
    // The slots count on the daemon's thread; once the connection is closed both counts are final.
    EXPECT_TRUE(served->WaitClosed());
    // All five requests count, the two answered with 404 included: both events fire without a
    // matching handler too.
    EXPECT_EQ(5, received.load());
    EXPECT_EQ(5, sent.load());
}

// Requests on one kept-alive connection are read into the last one answered
// once nothing holds it: nothing of one exchange may show in the next, and a
// message a handler kept stays as it was.
TEST_F(CurlPeer, KeptAliveRequestsSeeNothingOfTheOnesBefore)
{
    ServerPtr server(new Server(true, nullptr, nullptr));
    std::vector<MessagePtr> kept;
    // Sets everything on the response that could leak into a later exchange: status, status text,
    // a header, a cookie, content and its type.
    server->AddHandler(u"/decorated", [&kept](ServerPtr&, ClientPtr&, MessagePtr& m) {
        m->Status = 201;
        m->StatusText = u"Made Here";
        m->Response->Headers[u"X-Once"] = u"1";
        (*m->Response->Cookies[u"session"]).Value = u"s1";
        m->Response->Content.reset(new Content(u"<b>decorated</b>"));
        m->Response->Headers[u"Content-Type"] = u"text/html";
        // Only the message of the first request is kept. That of the third is let go, so both
        // cases are met on one connection.
        if (kept.empty())
            kept.push_back(m);
    });
    // Reports what a request shows on arrival. The requests to it carry no X-Req, cookie or body,
    // so anything of that kind in the answer came from the exchange before.
    server->AddHandler(u"/look", [](ServerPtr&, ClientPtr&, MessagePtr& m) {
        const Body& in = *m->Request;
        std::string seen
            = "req:" + (in.Headers.Contains(u"X-Req") ? Utf8(in.Headers[u"X-Req"]) : std::string("none"));
        seen += " content:" + std::string(in.Content ? "yes" : "no");
        seen += " cookies:" + std::to_string(*in.Cookies.Count);
        seen += " type:" + Utf8(in.Type.Value);
        seen += " status:" + std::to_string(m->Status) + "/" + Utf8(m->StatusText);
        m->Response->Content.reset(new Content(Text(seen)));
    });
    const std::string decorated = base + "/decorated";
    const std::string look = base + "/look";
    // -i: the answer's head too; --next starts a request of its own on the
    // same connection.
    Run(server,
        { "-i", "-H", "X-Req: one", "-H", "Cookie: c=1", "--data", "abc", decorated, "--next", "-i", look,
            "--next", "-i", "-H", "X-Req: two", "--data", "xy", decorated, "--next", "-i", look });
    // Reads all that curl prints; the four answers follow each other without a separator.
    const std::string all = curl.ReadAll();
    EXPECT_EQ(0, curl.Wait());
    EXPECT_TRUE(served->WaitClosed());
    std::vector<std::string> answers;
    // Cuts the output at each status line. Searching from at + 1 steps past the current one, and
    // the last piece runs to the end. This relies on no body holding the text "HTTP/1.1 ".
    for (size_t at = all.find("HTTP/1.1 "); at != std::string::npos;) {
        const size_t next = all.find("HTTP/1.1 ", at + 1);
        answers.push_back(all.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    ASSERT_EQ(4u, answers.size()) << all;
    // Answers 0 and 2 are those of "/decorated", 1 and 3 those of "/look".
    for (int i : { 0, 2 }) {
        EXPECT_EQ(0u, answers[i].find("HTTP/1.1 201 Made Here\r\n")) << answers[i];
        EXPECT_NE(std::string::npos, answers[i].find("\r\nX-Once: 1\r\n")) << answers[i];
        EXPECT_NE(std::string::npos, answers[i].find("\r\nSet-Cookie: session=s1")) << answers[i];
        EXPECT_NE(std::string::npos, answers[i].find("<b>decorated</b>")) << answers[i];
    }
    for (int i : { 1, 3 }) {
        // The 201 "Made Here" of the exchange before must not survive: status and text are back to
        // the usual ones.
        EXPECT_EQ(0u, answers[i].find("HTTP/1.1 200 OK\r\n")) << answers[i];
        EXPECT_EQ(std::string::npos, answers[i].find("X-Once")) << answers[i];
        EXPECT_EQ(std::string::npos, answers[i].find("Set-Cookie")) << answers[i];
        EXPECT_EQ(std::string::npos, answers[i].find("text/html")) << answers[i];
        const size_t body = answers[i].find("\r\n\r\n");
        ASSERT_NE(std::string::npos, body) << answers[i];
        // The type is what a request without a Content-Type reads as; the form type curl sends
        // with --data must be gone. The status is already 200 when the handler runs, but its text
        // is still empty and is filled in afterwards.
        EXPECT_EQ("req:none content:no cookies:0 type:application/octet-stream status:200/",
            answers[i].substr(body + 4));
    }
    // The message the handler kept was never read into again.
    ASSERT_EQ(1u, kept.size());
    // The third request asked for the same path with "X-Req: two", so "one" shows that it was not
    // read into the kept message.
    EXPECT_EQ("/decorated", Utf8(*kept[0]->Url->Path));
    EXPECT_EQ("one", Utf8(kept[0]->Request->Headers[u"X-Req"]));
    EXPECT_EQ("1", Utf8(kept[0]->Response->Headers[u"X-Once"]));
    EXPECT_EQ(201, kept[0]->Status);
}

TEST_F(CurlPeer, PostBodyIsReadWithProgressAndEchoed)
{
    ServerPtr server(new Server(true, nullptr, nullptr));
    std::string payload;
    // Counting numbers make the text differ from place to place, so a block lost, repeated or
    // swapped shows in the comparison.
    for (int i = 0; payload.size() < 300000; ++i)
        payload += std::to_string(i) + ",";
    const std::string file = voxtaltest::TempDir() + "/payload.txt";
    ASSERT_TRUE(voxtaltest::WriteText(file, payload));
    std::vector<int> received;
    int announced = 0;
    // Runs once the head is read and before the body is, so a Progress slot connected here sees
    // the body from its start.
    server->HeadersReceived.connect(
        [&](ServerPtr&, ClientPtr&, MessagePtr& m, boost::shared_ptr<Part>&, int length) {
            announced = length;
            m->Progress.connect([&](MessagePtr&, bool, int bytes, int) { received.push_back(bytes); });
        });
    server->AddHandler(u"/echo", [](ServerPtr&, ClientPtr&, MessagePtr& m) {
        const Content& in = *m->Request->Content;
        m->Response->Content.reset(new Content(static_cast<const unsigned char*>(in.Bytes), in.Length));
        m->Response->Headers[u"Content-Type"] = u"application/octet-stream";
    });
    // --data-binary sends the file unchanged, where --data would strip line ends. The empty
    // "Expect:" stops curl from asking for a 100 answer before it sends a body of this size.
    Run(server,
        { "--data-binary", "@" + file, "-H", "Content-Type: application/octet-stream", "-H",
            "Expect:", base + "/echo" });
    EXPECT_EQ(payload, curl.ReadAll());
    EXPECT_EQ(0, curl.Wait());
    // Closed by the daemon thread: what its slots wrote is seen from here.
    ASSERT_TRUE(served->WaitClosed());
    EXPECT_EQ(static_cast<int>(payload.size()), announced);
    // More than two steps show that the body came in several reads and was not announced only at
    // its end.
    ASSERT_GT(received.size(), 2u);
    EXPECT_EQ(static_cast<int>(payload.size()), received.back());
    // The counts are running totals, not the sizes of single reads, so they may never fall.
    for (size_t i = 1; i < received.size(); ++i)
        EXPECT_LE(received[i - 1], received[i]);
}

TEST_F(CurlPeer, HttpsConnectionSpeaksTls)
{
    const std::string dir = voxtaltest::TempDir() + "/https";
    // Writes a small openssl configuration of its own, so the result does not depend on the
    // machine's. -subj replaces the CN given there. The IP entry in subjectAltName is what curl
    // compares with the address it connects to.
    const std::string script = "set -e; mkdir -p '" + dir + "'; cd '" + dir
        + "'; printf '[req]\\ndistinguished_name = dn\\nprompt = no\\n[dn]\\nCN = unused\\n' > openssl.cnf; "
          "OPENSSL_CONF=openssl.cnf openssl req -config openssl.cnf -x509 -newkey ec "
          "-pkeyopt ec_paramgen_curve:prime256v1 -noenc -days 2 -keyout key.pem -out cert.pem "
          "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1; cat cert.pem key.pem > "
          "server.pem";
    ASSERT_EQ(0, std::system(script.c_str()));
    // The ".pem" file holds the certificate and its key.
    ServerPtr server(new Server(true, Text(dir + "/server.pem").getTerminatedBuffer(), nullptr));
    // The URL is given as https to match what curl asks for below.
    server->SetUrl(Text("https://127.0.0.1:" + std::to_string(port) + "/"));
    server->AddHandler(u"/hello",
        [](ServerPtr&, ClientPtr&, MessagePtr& m) { m->Response->Content.reset(new Content(u"over TLS")); });
    std::atomic<int> connected { 0 };
    server->ClientConnected.connect([&](ServerPtr&, ClientPtr&) { ++connected; });
    // --cacert has curl check the server against this one self-signed certificate, so an answer
    // means that the handshake presented it.
    Run(server, { "--cacert", dir + "/cert.pem", "https://127.0.0.1:" + std::to_string(port) + "/hello" });
    EXPECT_EQ("over TLS", curl.ReadAll());
    EXPECT_EQ(0, curl.Wait());
    EXPECT_TRUE(served->WaitClosed());
    EXPECT_EQ(1, connected.load());
}

// A server connection on one end of a socket pair, the test on the other.
class Breaks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // End 0 goes to the daemon and is made non-blocking; end 1 stays blocking, for the test to
        // write plain bytes to.
        int pair[2];
        ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair));
        ::fcntl(pair[0], F_SETFL, O_NONBLOCK);
        peer = pair[1];
        server.reset(new Server(true, nullptr, nullptr));
        // Small enough that a request can exceed it by a single byte: the tests use 1001, and 3E9
        // in a chunk size, which is 1001 too.
        server->SetMaxBodySize(1000);
        server->AddHandler(u"/ok", [](ServerPtr&, ClientPtr&, MessagePtr&) {});
        server->AddHandler(
            u"/throw", [](ServerPtr&, ClientPtr&, MessagePtr&) { throw std::runtime_error("boom"); });
        served.reset(new Served(pair[0], server));
    }
    // Also called by a test between cases, together with SetUp, to get a new connection.
    void TearDown() override
    {
        served.reset();
        ::close(peer);
    }
    // Everything the connection answers until it closes or goes quiet.
    std::string Exchange(const std::string& bytes, bool untilClosed)
    {
        // With MSG_NOSIGNAL a connection already closed makes send fail with an error; otherwise
        // SIGPIPE would end the test process.
        EXPECT_EQ(static_cast<ssize_t>(bytes.size()), ::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL));
        // A kept-alive connection does not close after its answer, so there 500 ms are allowed
        // instead of the 20 seconds given to a close.
        return ReadUntilClosed(peer, untilClosed ? 20000 : 500);
    }

    int peer = -1;
    ServerPtr server;
    std::unique_ptr<Served> served;
};

TEST_F(Breaks, ProtocolBreaksAreAnsweredThenClosed)
{
    // X-0 to X-100; with Host the request has 102 fields.
    std::string fields;
    for (int i = 0; i < 101; ++i)
        fields += "X-" + std::to_string(i) + ": v\r\n";
    // The rows on size send little or no body: the announced length, or the chunk's size line, is
    // enough for the refusal. FFFFFFFFF is nine hex digits, 36 bits, and does not fit a 32-bit
    // int.
    const struct {
        const char* name;
        std::string bytes;
        const char* status;
    } rows[] = {
        { "other version", "GET /ok HTTP/1.0\r\n\r\n", "400 Bad Request" },
        { "negative length", "POST /ok HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n",
            "400 Bad Request" },
        { "two lengths", "POST /ok HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\ncontent-length: 2\r\n\r\nab",
            "400 Bad Request" },
        { "chunk size past int",
            "POST /ok HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFF\r\n",
            "400 Bad Request" },
        { "past the cap", "POST /ok HTTP/1.1\r\nHost: x\r\nContent-Length: 1001\r\n\r\n",
            "413 Payload Too Large" },
        { "chunks past the cap", "POST /ok HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3E9\r\n",
            "413 Payload Too Large" },
        { "too many fields", "GET /ok HTTP/1.1\r\nHost: x\r\n" + fields + "\r\n",
            "431 Request Header Fields Too Large" },
        { "line of 16,385 bytes", "GET /ok HTTP/1.1\r\nHost: x\r\nX: " + std::string(16385, 'a') + "\r\n\r\n",
            "431 Request Header Fields Too Large" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each break ends its connection, so every row needs a new one. The first round discards
        // the one the fixture had just made.
        TearDown();
        SetUp();
        const std::string answer = Exchange(row.bytes, true);
        EXPECT_EQ(0u, answer.find(std::string("HTTP/1.1 ") + row.status + "\r\n")) << answer;
        EXPECT_NE(std::string::npos, answer.find("\r\nConnection: close\r\n")) << answer;
        // ReadUntilClosed marks a close with "<closed>". The min keeps the start of the substring
        // from wrapping below zero when the answer is shorter than eight characters.
        EXPECT_EQ("<closed>", answer.substr(answer.size() - std::min<size_t>(8, answer.size())));
    }
}

TEST_F(Breaks, ThrowingHandlerAnswers500AndTheConnectionGoesOn)
{
    // The log is switched on so that the exception's text gets written, and captured from stderr
    // to be checked below.
    Server::Log::Start(u"test", Server::Log::Error);
    voxtaltest::CapturedStderr log;
    const std::string failed = Exchange("GET /throw HTTP/1.1\r\nHost: h\r\n\r\n", false);
    const std::string fine = Exchange("GET /ok HTTP/1.1\r\nHost: h\r\n\r\n", false);
    const std::string text = log.Text();
    // The log is shared by the whole process, so it is turned off again before other tests run.
    Server::Log::Start(nullptr, Server::Log::None);
    EXPECT_EQ(0u, failed.find("HTTP/1.1 500 Internal Server Error\r\n")) << failed;
    EXPECT_NE(std::string::npos, failed.find("Content-Length: 0\r\n"));
    EXPECT_EQ(0u, fine.find("HTTP/1.1 200 OK\r\n")) << fine;
    EXPECT_NE(std::string::npos, text.find("boom")) << text;
}

TEST_F(Breaks, PipelinedRequestsAreAnsweredInOrder)
{
    // All three requests go out in one send, so the reader finds the next request already waiting
    // behind the one it handles.
    const std::string answers
        = Exchange("GET /ok HTTP/1.1\r\nHost: x\r\n\r\nGET /missing HTTP/1.1\r\nHost: x\r\n\r\nPOST /ok "
                   "HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nhi",
            false);
    const size_t first = answers.find("HTTP/1.1 200 OK");
    const size_t second = answers.find("HTTP/1.1 404 Not Found");
    // Searching from first + 1 finds the second 200, that of the POST.
    const size_t third = answers.find("HTTP/1.1 200 OK", first + 1);
    ASSERT_NE(std::string::npos, third) << answers;
    // If the 404 is missing, second is npos, the largest value, and the comparison with third
    // fails.
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
}

// Answers read off fd until count of them are whole (each "HTTP/1.1 " head
// with its Content-Length body); their status codes in order, empty when
// the connection closed or went quiet first.
std::vector<int> ReadAnswers(int fd, size_t count)
{
    std::string in;
    std::vector<int> statuses;
    // Start of the first answer not yet counted; everything before it in the buffer is done with.
    size_t at = 0;
    while (statuses.size() < count) {
        const size_t end = in.find("\r\n\r\n", at);
        if (end != std::string::npos) {
            const std::string head = in.substr(at, end + 4 - at);
            const size_t field = head.find("\r\nContent-Length: ");
            // 18 is the length of the text searched for, CR LF included, so the number starts
            // right behind it. A head without the field counts as having no body.
            const size_t length = field == std::string::npos ? 0 : std::stoul(head.substr(field + 18));
            // A complete head is not enough: until its body has arrived too, the loop reads on and
            // parses the same head again.
            if (in.size() >= end + 4 + length) {
                // The status code is the three characters after the nine of "HTTP/1.1 ". Anything
                // else in that place gives -1, which no expected list holds.
                statuses.push_back(head.compare(0, 9, "HTTP/1.1 ") == 0 ? std::stoi(head.substr(9, 3)) : -1);
                at = end + 4 + length;
                // Goes on without reading, since the next answer may be in the buffer already;
                // waiting for more bytes could then time out.
                continue;
            }
        }
        pollfd item { fd, POLLIN, 0 };
        char block[4096];
        // Ten seconds of silence count as a failure, just as a close or an error does.
        const ssize_t n = ::poll(&item, 1, 10000) == 1 ? ::recv(fd, block, sizeof block, 0) : -1;
        if (n <= 0)
            return {};
        in.append(block, static_cast<size_t>(n));
    }
    return statuses;
}

// Until the reader of the accepted socket has taken every byte sent to it.
bool ReadWhole(int accepted)
{
    // 10,000 waits of 200 microseconds, so at least two seconds before giving up.
    for (int wait = 0; wait < 10000; ++wait) {
        // SIOCINQ gives the number of bytes the kernel has received but the daemon has not read
        // yet.
        int unread = 0;
        if (::ioctl(accepted, SIOCINQ, &unread) != 0)
            return false;
        if (unread == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// A vote POST and a subscription poll, as 40 benchmark clients send them
// over kept-alive connections, pipelined and cut at every byte: the reader
// sees each cut on its own, and answers both, the vote read and counted
// once, every time.
TEST(SplitRequests, AVoteAndAPollCutAnywhereAreBothAnswered)
{
    // Handlers and counters are set up once, and one connection serves every cut, so an error at
    // one cut would also disturb those after it.
    ServerPtr server(new Server(true, nullptr, nullptr));
    std::atomic<int> votes { 0 };
    std::atomic<int> wrong { 0 };
    server->AddHandler(u"/vote", [&](ServerPtr&, ClientPtr&, MessagePtr& m) {
        const auto& content = m->Request->Content;
        // Each link may be null when the body did not parse as XML; such a vote has to end in
        // wrong, not in a crash.
        xercesc::DOMElement* vote = content && content->Document && content->Document->Document()
            ? content->Document->Document()->getDocumentElement()
            : nullptr;
        const XMLCh* student = vote ? vote->getAttribute(u"studentid") : nullptr;
        // Both the attribute and the text must be intact, so a body damaged by a cut counts as
        // wrong even if it still parses.
        if (student && std::u16string(student) == u"s17" && std::u16string(vote->getTextContent()) == u"B")
            ++votes;
        else
            ++wrong;
        m->Response->Content.reset(new Content(reinterpret_cast<const unsigned char*>("<ok/>"), 5));
        m->Response->Headers[u"Content-Type"] = u"text/xml";
    });
    server->AddHandler(u"/notifications", [](ServerPtr& s, ClientPtr&, MessagePtr& m) {
        // The subscriptions belong to the server and are used here under its mutex.
        boost::unique_lock<boost::recursive_mutex> lock(s->Mutex());
        s->Subscriptions.RespondWithXml(u"teacher", u"voxtal:notifications", m);
    });
    // Added before the first poll, under the same two names the handler asks for.
    server->Subscriptions.Add(Subscription(u"teacher", u"voxtal:notifications", u""));
    int port = 0;
    const int listener = Listen(port);
    ASSERT_GE(listener, 0);
    // Connecting before accepting works on one thread because the listen backlog completes the
    // connection.
    const int peer = ConnectTo(port);
    const int accepted = AcceptOne(listener);
    ASSERT_GE(peer, 0);
    ASSERT_GE(accepted, 0);
    // Every send leaves at once, as from the daemon's own sockets.
    int on = 1;
    ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    Served served(accepted, server);

    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    const std::string vote = "<vote xmlns=\"http://orvan.example/2008/voxtal/\" studentid=\"s17\" "
                             "questionid=\"page.3\">B</vote>";
    // The vote and the poll are joined into one string, so the cuts also fall on the border
    // between them and inside the second request. The poll has no body and ends with its empty
    // line.
    const std::string bytes = "POST /vote HTTP/1.1\r\n" + host
        + "Content-Type: text/xml\r\nContent-Length: " + std::to_string(vote.size()) + "\r\n\r\n" + vote
        + "GET /notifications HTTP/1.1\r\n" + host + "Content-Type: text/xml\r\n\r\n";
    // Cut 0 sends everything at once, the plain pipelined case; the last cut leaves one byte for
    // the second send.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
        if (cut > 0) {
            ASSERT_EQ(static_cast<ssize_t>(cut), ::send(peer, bytes.data(), cut, MSG_NOSIGNAL));
            // Without this wait the kernel could hand both sends to the reader as one piece, and
            // the cut would go untested.
            ASSERT_TRUE(ReadWhole(accepted));
        }
        ASSERT_EQ(static_cast<ssize_t>(bytes.size() - cut),
            ::send(peer, bytes.data() + cut, bytes.size() - cut, MSG_NOSIGNAL));
        // Both answers are taken off before the next cut, so every round starts with nothing
        // pending on the connection.
        ASSERT_EQ(ReadAnswers(peer, 2), (std::vector<int> { 200, 200 }));
        // One vote for each round: 1 after cut 0, 2 after cut 1. A vote lost or counted twice
        // shows at the very cut that caused it.
        ASSERT_EQ(votes.load(), static_cast<int>(cut) + 1);
    }
    EXPECT_EQ(wrong.load(), 0);
    ::close(peer);
    ::close(listener);
}

} // namespace
