// Basic and Digest authorization over real connections on 127.0.0.1: our
// server against curl and python3's urllib, our client against our server
// and against small python3 servers.

#include "HttpTestSupport.h"
#include "PythonHttpServer.h"

#include "Voxtal/Address.h"
#include "Voxtal/BasicAuthzPkg.h"
#include "Voxtal/Body.h"
#include "Voxtal/Client.h"
#include "Voxtal/Content.h"
#include "Voxtal/DigestAuthzPkg.h"
#include "Voxtal/Header.h"
#include "Voxtal/Message.h"
#include "Voxtal/Server.h"
#include "Voxtal/Url.h"

#include <atomic>
#include <boost/thread/thread.hpp>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

using namespace Voxtal;
using namespace voxtaltest;

namespace {

// Two fixtures each hold one end of a Digest or Basic exchange fixed and let the other end vary.
// AuthorizingServer starts a Server whose handlers challenge or answer and bump counters, and
// whose Authenticate slot decides on the user; a test drives curl, urllib or a Client against it
// and then reads from the counters how many round trips that took. PythonDigestServer turns this
// round: a Client talks to a scripted server whose printed lines tell what it received. The
// counters are atomic because slots run on other threads while the test waits.
std::string BodyText(const Body& body)
{
    if (!body.Content || *body.Content->Bytes.Length == 0)
        return std::string();
    return std::string(static_cast<const char*>(body.Content->Bytes), *body.Content->Bytes.Length);
}

MessagePtr Get(const std::string& url)
{
    MessagePtr message(new Message);
    message->Open(Methods::GET, Text(url));
    return message;
}

// A server with "/app" behind Digest and "/basic" behind Basic, both for
// "user" with the password "sec:ret".
class AuthorizingServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.reset(new Server(true, nullptr, nullptr));
        // Counts the request before the check, so a challenged request and its answer make two.
        // When Authorized returns false it has already filled in the 401 and its challenge, and
        // the handler must leave the response alone.
        server->AddHandler(u"/app", [this](ServerPtr&, ClientPtr& client, MessagePtr& m) {
            ++requests;
            if (!client->Authorized(m, u"R", u"/app", false)) {
                ++challenges;
                // A stale challenge is counted among the challenges as well as here; it tells a
                // client that its nonce ran out, not that its password was wrong.
                if (Utf8(m->Response->Headers[u"WWW-Authenticate"]).find("stale=true") != std::string::npos)
                    ++stale;
                return;
            }
            // Path comes without the query, so a GET of /app/two?q=1 is answered with hello
            // /app/two.
            m->Response->Content.reset(new Content(StringBuffer(u"hello ") + *m->Url->Path));
        });
        server->AddHandler(u"/basic", [this](ServerPtr& s, ClientPtr& client, MessagePtr& m) {
            ++requests;
            // Through a package of the request's own: the slot reads it.
            boost::shared_ptr<BasicAuthzPkg> package(new BasicAuthzPkg(false, u"R"));
            if (package->WWWAuthenticate(m, client, s, nullptr))
                m->Response->Content.reset(new Content(StringBuffer(u"basic ") + package->UserName()));
        });
        server->Authenticate.connect([this](ServerPtr&, ClientPtr& client, MessagePtr& m, bool& accepted) {
            // Digest or Basic alike: the user and the check come from the
            // connection's package.
            boost::shared_ptr<AuthorizationPackage> package = client->Authorization;
            const std::string user = Utf8(package->UserName());
            // Two names share one password that contains a colon. An unknown name is refused by
            // the short circuit, without Validate being called.
            accepted = (user == "user" || user == "us") && package->Validate(m, u"sec:ret");
        });
        server->ClientConnected.connect([this](ServerPtr&, ClientPtr&) { ++connections; });
        // Port 0 lets the system pick a free port, so runs side by side do not collide. The real
        // number is known only after the start, hence the wait before LocalAddress is read.
        server->Start(u"http://127.0.0.1:0/app", false);
        ASSERT_EQ(ServerStates::Started, server->BlockUntil(ServerStates::Started, 20));
        base = "http://127.0.0.1:" + std::to_string(server->LocalAddress->Port);
    }
    void TearDown() override
    {
        server->Stop(5);
        server.reset();
        // The lifetime is shared by the whole process, not held per server; a test that shortens
        // it would otherwise leave later tests with nonces that run out early.
        DigestAuthzPkg::SetNonceLifetime(300);
    }

    // Takes the arguments by value so that the program and common options can go in front. A 401
    // does not make curl fail without --fail, so exit code 0 is expected for refusals too.
    std::string Curl(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), { "/usr/bin/curl", "-s", "-S", "--max-time", "20" });
        voxtaltest::PeerProcess curl;
        EXPECT_TRUE(curl.Start(arguments));
        const std::string out = curl.ReadAll();
        EXPECT_EQ(0, curl.Wait());
        return out;
    }

    ServerPtr server;
    std::string base;
    std::atomic<int> requests { 0 };
    std::atomic<int> challenges { 0 };
    std::atomic<int> stale { 0 };
    std::atomic<int> connections { 0 };
};

TEST_F(AuthorizingServer, CurlDigestPassesTwoUrlsOnOneConnection)
{
    // The -w text follows the body of each URL, and curl does not print the body of a 401 that it
    // goes on to answer, so one line per URL is left.
    EXPECT_EQ("hello /app/a|200\nhello /app/b|200\n",
        Curl(
            { "--digest", "-u", "user:sec:ret", "-w", "|%{http_code}\n", base + "/app/a", base + "/app/b" }));
    EXPECT_EQ(1, connections.load());
    // Each URL had a challenge of its own.
    EXPECT_EQ(4, requests.load());
    EXPECT_EQ(2, challenges.load());
}

TEST_F(AuthorizingServer, CurlWithAWrongPasswordGetsOne401WithAChallenge)
{
    const std::string out
        = Curl({ "--digest", "-u", "user:wrong", "-D", "-", "-o", "/dev/null", base + "/app/x" });
    EXPECT_EQ(0u, out.find("HTTP/1.1 401")) << out;
    EXPECT_NE(std::string::npos, out.find("WWW-Authenticate: Digest realm=\"R\"")) << out;
    // One bare request and one answer; curl does not try the same password again on a new
    // challenge that is not stale.
    EXPECT_EQ(2, requests.load());
}

TEST_F(AuthorizingServer, PythonUrllibDigestHandlerIsAnswered)
{
    const std::string script = voxtaltest::TempDir() + "/digest-client.py";
    // The urllib opener sends Connection: close with its requests, so the answer to a challenge
    // arrives on a new connection and the server has to accept its nonce there.
    ASSERT_TRUE(voxtaltest::WriteText(script, R"PY(
import sys, urllib.request
url = sys.argv[1]
passwords = urllib.request.HTTPPasswordMgrWithDefaultRealm()
passwords.add_password(None, url, "user", "sec:ret")
opener = urllib.request.build_opener(urllib.request.HTTPDigestAuthHandler(passwords))
for path in ("/one", "/two?q=1"):
    with opener.open(url + path) as answer:
        print(answer.status, answer.read().decode(), flush=True)
)PY"));
    voxtaltest::PeerProcess python;
    ASSERT_TRUE(python.Start({ "/usr/bin/python3", script, base + "/app" }));
    EXPECT_EQ("200 hello /app/one", python.ReadLine());
    EXPECT_EQ("200 hello /app/two", python.ReadLine());
    EXPECT_EQ(0, python.Wait());
}

TEST_F(AuthorizingServer, OurClientIsAskedOnceAndRenewsAStaleNonceUnasked)
{
    DigestAuthzPkg::SetNonceLifetime(1);
    ClientPtr client(new Client(true, nullptr, nullptr));
    std::atomic<int> asked { 0 };
    client->CredentialsRequested.connect(
        [&](ClientPtr&, MessagePtr&, StringBuffer& user, StringBuffer& password) {
            ++asked;
            user = u"user";
            password = u"sec:ret";
        });
    client->Connect(Text(base + "/").getTerminatedBuffer());
    ASSERT_EQ(ClientStates::Connected, client->BlockUntil(ClientStates::Connected, 20));
    // All ten go through whether or not the nonce runs out on the way: a slow run just gains a
    // stale challenge, which the client answers from the credentials it kept.
    for (int i = 0; i < 10; ++i) {
        MessagePtr m = Get(base + "/app/n" + std::to_string(i));
        ASSERT_TRUE(client->Send(m));
        ASSERT_EQ(ReadyStates::Loaded, m->BlockUntil(ReadyStates::Loaded, 20));
        EXPECT_EQ(200, m->Status) << i;
        EXPECT_EQ("hello /app/n" + std::to_string(i), BodyText(*m->Response));
    }
    EXPECT_EQ(1, asked.load());
    EXPECT_EQ(1, connections.load());

    boost::this_thread::sleep_for(boost::chrono::milliseconds(1200));
    // Read after the loop rather than taken as 0, because the ten requests may themselves have
    // outlived a nonce.
    const int staleBefore = stale.load();
    MessagePtr late = Get(base + "/app/late");
    ASSERT_TRUE(client->Send(late));
    ASSERT_EQ(ReadyStates::Loaded, late->BlockUntil(ReadyStates::Loaded, 20));
    EXPECT_EQ(200, late->Status);
    // The late request goes out with the old nonce, gets one stale challenge and is sent again;
    // the application sees just the 200.
    EXPECT_EQ(staleBefore + 1, stale.load());
    EXPECT_EQ(1, asked.load());
    client->Abort(false);
}

TEST_F(AuthorizingServer, OurClientWithAWrongPasswordStopsAfterOneAnswer)
{
    ClientPtr client(new Client(true, nullptr, nullptr));
    std::atomic<int> asked { 0 };
    client->CredentialsRequested.connect(
        [&](ClientPtr&, MessagePtr&, StringBuffer& user, StringBuffer& password) {
            ++asked;
            user = u"user";
            password = u"wrong";
        });
    client->Connect(Text(base + "/").getTerminatedBuffer());
    ASSERT_EQ(ClientStates::Connected, client->BlockUntil(ClientStates::Connected, 20));
    MessagePtr m = Get(base + "/app/x");
    ASSERT_TRUE(client->Send(m));
    ASSERT_EQ(ReadyStates::Loaded, m->BlockUntil(ReadyStates::Loaded, 20));
    // The second 401 is not stale and refuses the nonce just answered, so the client hands it to
    // the application instead of asking again: one bare request and one answer.
    EXPECT_EQ(401, m->Status);
    EXPECT_EQ(1, asked.load());
    EXPECT_EQ(2, requests.load());
    client->Abort(false);
}

TEST_F(AuthorizingServer, CurlBasicIsCheckedOnEveryRequest)
{
    struct Case {
        const char* credentials;
        std::string expected;
    };
    const std::vector<Case> cases = {
        { "user:sec:ret", "basic user|200" },
        { "user:wrong", "|401" },
        { "other:sec:ret", "|401" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Curl({ "-u", c.credentials, "-w", "|%{http_code}", base + "/basic" }))
            << c.credentials;

    // "us:sec:ret" is sent as a token ending in "==", which is read whole.
    EXPECT_EQ("basic us|200", Curl({ "-u", "us:sec:ret", "-w", "|%{http_code}", base + "/basic" }));
    // The same token as curl makes for the line before, written by hand, so the cut one below
    // differs from a working one by its padding alone.
    EXPECT_EQ("basic us|200",
        Curl({ "-H", "Authorization: Basic dXM6c2VjOnJldA==", "-w", "|%{http_code}", base + "/basic" }));
    // Cut at its padding, or padded where none belongs, it is no token.
    EXPECT_EQ("|401",
        Curl({ "-H", "Authorization: Basic dXM6c2VjOnJldA", "-w", "|%{http_code}", base + "/basic" }));
    // This token has 16 characters without the sign, already a multiple of 4, so the added = makes
    // it 17 and it is refused.
    EXPECT_EQ("|401",
        Curl({ "-H", "Authorization: Basic dXNlcjpzZWM6cmV0=", "-w", "|%{http_code}", base + "/basic" }));
    const std::string challenge = Curl({ "-D", "-", "-o", "/dev/null", base + "/basic" });
    EXPECT_NE(std::string::npos, challenge.find("WWW-Authenticate: Basic realm=\"R\"")) << challenge;
}

// A small python3 server that checks Digest answers with hashlib and
// prints each nc it accepts; "/bare" answers 401 without a challenge and
// "/basic" with a Basic one.
const char* kDigestPrelude = R"PY(import hashlib, re

NONCE = "py-nonce-1"
def H(text):
    return hashlib.md5(text.encode()).hexdigest()
)PY";
// A GET without the expected nonce is challenged and prints nothing, so a printed line stands for
// an answer or for one of the two special paths. A wrong answer gets 403 rather than a new 401, so
// it shows at once instead of starting another round. The line is flushed before the reply, so it
// is there when the client has its response.
const char* kDigestHandler = R"PY(
    def reply(self, status, header=None, body=b""):
        self.send_response(status)
        if header:
            self.send_header("WWW-Authenticate", header)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        if self.path == "/bare":
            print("bare", flush=True)
            return self.reply(401)
        if self.path == "/basic":
            print("basic", flush=True)
            return self.reply(401, 'Basic realm="py"')
        answer = self.headers.get("Authorization", "")
        fields = dict(re.findall(r'(\w+)="?([^",]*)"?', answer))
        if not answer.startswith("Digest ") or fields.get("nonce") != NONCE:
            return self.reply(401, 'Digest realm="py", qop="auth", nonce="%s", opaque="op"' % NONCE)
        a1 = H("%s:py:%s" % (fields["username"], "pw"))
        a2 = H("GET:" + fields["uri"])
        expected = H(":".join([a1, NONCE, fields["nc"], fields["cnonce"], "auth", a2]))
        ok = expected == fields["response"] and fields["uri"] == self.path and fields.get("opaque") == "op"
        print(("ok " if ok else "bad ") + fields["nc"], flush=True)
        self.reply(200 if ok else 403, None, b"fine")
)PY";

class PythonDigestServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        int port = 0;
        ASSERT_TRUE(StartPythonPeer(
            peer, TempDir() + "/digest-server.py", PythonHttpScript(kDigestPrelude, kDigestHandler), port));
        base = "http://127.0.0.1:" + std::to_string(port);
        client.reset(new Client(true, nullptr, nullptr));
        client->CredentialsRequested.connect(
            [this](ClientPtr&, MessagePtr&, StringBuffer& user, StringBuffer& password) {
                ++asked;
                user = u"me";
                password = u"pw";
            });
        client->Connect(Text(base + "/").getTerminatedBuffer());
        ASSERT_EQ(ClientStates::Connected, client->BlockUntil(ClientStates::Connected, 20));
    }
    void TearDown() override { client->Abort(false); }

    // Checks with EXPECT because ASSERT cannot be used in a function that returns a value; after a
    // failure the message still comes back.
    MessagePtr Fetch(const std::string& path)
    {
        MessagePtr m = Get(base + path);
        EXPECT_TRUE(client->Send(m));
        EXPECT_EQ(ReadyStates::Loaded, m->BlockUntil(ReadyStates::Loaded, 20));
        return m;
    }

    voxtaltest::PeerProcess peer;
    std::string base;
    ClientPtr client;
    std::atomic<int> asked { 0 };
};

TEST_F(PythonDigestServer, AnswersAreNumberedInWritingOrder)
{
    for (const char* path : { "/a", "/b?x=1", "/c" }) {
        MessagePtr m = Fetch(path);
        EXPECT_EQ(200, m->Status) << path;
        EXPECT_EQ("fine", BodyText(*m->Response));
    }
    EXPECT_EQ("ok 00000001", peer.ReadLine());
    EXPECT_EQ("ok 00000002", peer.ReadLine());
    EXPECT_EQ("ok 00000003", peer.ReadLine());
    EXPECT_EQ(1, asked.load());
}

TEST_F(PythonDigestServer, A401WithoutADigestChallengeReachesTheApplication)
{
    std::atomic<int> received { 0 };
    // Scoped, so the slot is disconnected before received, which it refers to, goes out of scope.
    boost::signals2::scoped_connection seen
        = client->ResponseReceived.connect([&](ClientPtr&, MessagePtr&) { ++received; });
    int expected = 0;
    for (const char* path : { "/bare", "/basic" }) {
        MessagePtr m = Fetch(path);
        EXPECT_EQ(401, m->Status) << path;
        // Told after Loaded, on the daemon's thread.
        ++expected;
        for (int i = 0; i < 500 && received.load() < expected; ++i)
            boost::this_thread::sleep_for(boost::chrono::milliseconds(10));
        EXPECT_EQ(expected, received.load()) << path;
        EXPECT_EQ(path + 1, peer.ReadLine());
    }
    EXPECT_EQ(0, asked.load());
    // Nothing was sent twice.
    MessagePtr m = Fetch("/a");
    EXPECT_EQ(200, m->Status);
    // The next line printed is already the answer for /a. A repeated /bare or /basic would have
    // put its own line first, and an earlier answer would have used up count 1.
    EXPECT_EQ("ok 00000001", peer.ReadLine());
}

} // namespace
