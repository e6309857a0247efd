// What keeps web sockets from taking the server over, against raw sockets on
// 127.0.0.1: idle ones are asked with a Ping and closed when silent, they
// have a cap of their own, a fresh request is read at once however many are
// open, a peer that stops reading is dropped at its backlog, and pages of
// other sites and names rebound to 127.0.0.1 are refused.

#include "GermanProcessLocale.h"
#include "HeapInUse.h"
#include "HttpTestSupport.h"
#include "LoopbackConnect.h"

#include "Voxtal/Client.h"
#include "Voxtal/Daemon.h"
#include "Voxtal/Server.h"
#include "Voxtal/WSData.h"

#include <algorithm>
#include <boost/chrono.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/thread.hpp>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace Voxtal;
using voxtaltest::ClientPtr;
using voxtaltest::MessagePtr;
using voxtaltest::ServerPtr;

namespace {

using EventPtr = boost::shared_ptr<WSData>;

const char* const kUpgradeFields
    = "Upgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";

// A connection the test holds open; closed when it goes.
class RawPeer {
public:
    explicit RawPeer(int port)
        : m_fd(voxtaltest::ConnectTo(port))
    {
        int on = 1;
        if (m_fd >= 0)
            ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~RawPeer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool Send(const std::string& bytes) const
    {
        return m_fd >= 0
            && ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // The response head, up to the empty line; what came before a close or
    // a quiet of timeoutMs otherwise.
    std::string Head(int timeoutMs = 20000)
    {
        while (m_in.find("\r\n\r\n") == std::string::npos && Fill(timeoutMs)) { }
        const size_t end = m_in.find("\r\n\r\n");
        const std::string head = m_in.substr(0, end == std::string::npos ? m_in.size() : end + 4);
        m_in.erase(0, head.size());
        return head;
    }
    // The status code of the head, 0 without one.
    int Status(int timeoutMs = 20000)
    {
        const std::string head = Head(timeoutMs);
        return head.compare(0, 9, "HTTP/1.1 ") == 0 ? std::atoi(head.c_str() + 9) : 0;
    }
    // The next server frame: its opcode and payload; opcode -1 when the
    // connection ended or nothing came within timeoutMs.
    std::pair<int, std::string> Frame(int timeoutMs)
    {
        for (;;) {
            // The length: 7 bits, or 16 or 64 after them.
            const size_t field = m_in.size() >= 2 ? m_in[1] & 0x7f : 0;
            const size_t head = field == 126 ? 4 : field == 127 ? 10 : 2;
            if (m_in.size() >= head) {
                size_t length = field;
                if (head > 2) {
                    length = 0;
                    for (size_t i = 2; i < head; ++i)
                        length = length << 8 | static_cast<unsigned char>(m_in[i]);
                }
                if (m_in.size() >= head + length) {
                    std::pair<int, std::string> frame(m_in[0] & 0x0f, m_in.substr(head, length));
                    m_in.erase(0, head + length);
                    return frame;
                }
            }
            if (!Fill(timeoutMs))
                return { -1, std::string() };
        }
    }
    // A masked client frame, FIN set; payloads below 126 bytes.
    bool SendFrame(int opcode, const std::string& payload) const
    {
        std::string frame(1, static_cast<char>(0x80 | opcode));
        frame += static_cast<char>(0x80 | payload.size());
        const char key[4] = { 0x11, 0x22, 0x33, 0x44 };
        frame.append(key, 4);
        for (size_t i = 0; i < payload.size(); ++i)
            frame += static_cast<char>(payload[i] ^ key[i % 4]);
        return Send(frame);
    }
    bool Valid() const { return m_fd >= 0; }

private:
    bool Fill(int timeoutMs)
    {
        pollfd item { m_fd, POLLIN, 0 };
        if (m_fd < 0 || ::poll(&item, 1, timeoutMs) != 1)
            return false;
        char block[4096];
        const ssize_t n = ::recv(m_fd, block, sizeof block, 0);
        if (n <= 0)
            return false;
        m_in.append(block, static_cast<size_t>(n));
        return true;
    }

    int m_fd;
    std::string m_in;
};

std::string Handshake(
    const std::string& path, const std::string& host, const std::string& extra = std::string())
{
    return "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n" + kUpgradeFields + extra + "\r\n";
}

double Seconds()
{
    return boost::chrono::duration<double>(boost::chrono::steady_clock::now().time_since_epoch()).count();
}

// A started plain server noting its web-socket events as "event path
// origin" and its idle reports, in a process under a decimal-comma locale.
class WebSocketLimits : public ::testing::Test {
protected:
    void Start(const char16_t* url = u"http://127.0.0.1:0/")
    {
        ASSERT_TRUE(german.available()) << "de_DE.UTF-8 is not installed";
        server.reset(new Server(true, nullptr, nullptr));
        slots.push_back(server->WebSocketMessage.connect([this](ServerPtr&, ClientPtr&, EventPtr& e) {
            std::lock_guard<std::mutex> guard(mutex);
            events.push_back(std::to_string(e->Event) + " " + voxtaltest::Utf8(e->Path) + " "
                + voxtaltest::Utf8(e->Origin));
        }));
        slots.push_back(server->ClientIdle.connect([this](ServerPtr&, ClientPtr&) {
            std::lock_guard<std::mutex> guard(mutex);
            events.push_back("idle");
        }));
        server->Start(url, false);
        ASSERT_EQ(ServerStates::Started, server->BlockUntil(ServerStates::Started, 20));
        port = server->LocalAddress->Port;
        own = "127.0.0.1:" + std::to_string(port);
    }
    void TearDown() override
    {
        for (boost::signals2::connection& slot : slots)
            slot.disconnect();
        if (server)
            server->Stop(5);
        server.reset();
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return events;
    }
    long Count(const std::string& event)
    {
        const std::vector<std::string> all = Events();
        return std::count(all.begin(), all.end(), event);
    }
    // Read as the daemons write it: under the server's lock.
    int ClientCount()
    {
        boost::unique_lock<boost::recursive_mutex> lock(server->Mutex());
        return server->Clients.Count;
    }

    GermanProcessLocale german { GermanProcessLocale::CppGlobal };
    ServerPtr server;
    std::vector<boost::signals2::connection> slots;
    int port = 0;
    std::string own;
    std::mutex mutex;
    std::vector<std::string> events;
};

TEST_F(WebSocketLimits, AnIdleWebSocketIsPingedAndClosedWhenSilentKeptWhenItAnswers)
{
    Start();
    server->SetIdleTimeout(1);
    RawPeer silent(port), answering(port);
    ASSERT_TRUE(silent.Send(Handshake("/silent", own)));
    ASSERT_TRUE(answering.Send(Handshake("/answering", own)));
    ASSERT_EQ(101, silent.Status());
    ASSERT_EQ(101, answering.Status());

    // The answering peer is served through several idle periods.
    const double until = Seconds() + 6;
    int pings = 0;
    while (Seconds() < until) {
        const std::pair<int, std::string> frame = answering.Frame(200);
        if (frame.first == 9) {
            ++pings;
            ASSERT_TRUE(answering.SendFrame(10, frame.second));
        } else {
            ASSERT_EQ(-1, frame.first) << "a frame other than Ping: " << frame.first;
        }
    }
    EXPECT_GE(pings, 2);

    // The silent one got a Ping after its idle second, then 1001 and the end.
    const std::pair<int, std::string> ping = silent.Frame(10000);
    EXPECT_EQ(9, ping.first);
    const std::pair<int, std::string> close = silent.Frame(10000);
    EXPECT_EQ(8, close.first);
    EXPECT_EQ(std::string("\x03\xe9", 2), close.second);
    EXPECT_EQ(-1, silent.Frame(10000).first);
    ASSERT_TRUE(answering.SendFrame(1, "still here"));
    // The silent socket is closed before it is reported closed.
    ASSERT_TRUE(
        voxtaltest::WaitFor([this] { return Count("7 /answering ") == 1 && Count("6 /silent ") >= 1; }));
    EXPECT_EQ(1, Count("6 /silent "));
    EXPECT_EQ(0, Count("6 /answering "));
    EXPECT_EQ(2, Count("idle"));
}

TEST_F(WebSocketLimits, WebSocketsHaveACapOfTheirOwn)
{
    Start();
    server->SetMaxConnections(4);
    server->SetMaxWebSockets(2);
    RawPeer a(port), b(port);
    ASSERT_TRUE(a.Send(Handshake("/a", own)));
    ASSERT_EQ(101, a.Status());
    ASSERT_TRUE(b.Send(Handshake("/b", own)));
    ASSERT_EQ(101, b.Status());
    {
        RawPeer c(port);
        ASSERT_TRUE(c.Send(Handshake("/c", own)));
        EXPECT_EQ(503, c.Status());
        // Plain requests still find a slot.
        RawPeer plain(port);
        ASSERT_TRUE(plain.Send("GET /hello HTTP/1.1\r\nHost: " + own + "\r\n\r\n"));
        EXPECT_EQ(404, plain.Status());
    }
    // A web socket that goes frees its place.
    ASSERT_TRUE(a.SendFrame(8, std::string("\x03\xe8", 2)));
    EXPECT_EQ(8, a.Frame(10000).first);
    ASSERT_TRUE(voxtaltest::WaitFor([this] { return Count("6 /a ") == 1 && ClientCount() == 1; }));
    RawPeer d(port);
    ASSERT_TRUE(d.Send(Handshake("/d", own)));
    EXPECT_EQ(101, d.Status());

    // Never all the connections: with a cap above them one slot stays free.
    server->SetMaxWebSockets(100);
    RawPeer e(port), f(port);
    ASSERT_TRUE(e.Send(Handshake("/e", own)));
    EXPECT_EQ(101, e.Status());
    ASSERT_TRUE(f.Send(Handshake("/f", own)));
    EXPECT_EQ(503, f.Status());
    // Each opened report follows its 101.
    EXPECT_TRUE(
        voxtaltest::WaitFor([this] { return Count("5 /b ") + Count("5 /d ") + Count("5 /e ") >= 3; }));
    EXPECT_EQ(3, Count("5 /b ") + Count("5 /d ") + Count("5 /e "));
}

// A masked client frame of a payload below 64 KiB, FIN as given.
std::string MaskedFrame(int opcode, const std::string& payload, bool fin)
{
    std::string frame(1, static_cast<char>((fin ? 0x80 : 0) | opcode));
    frame += static_cast<char>(0x80 | 126);
    frame += static_cast<char>(payload.size() >> 8);
    frame += static_cast<char>(payload.size() & 0xff);
    const char key[4] = { 0x11, 0x22, 0x33, 0x44 };
    frame.append(key, 4);
    for (size_t i = 0; i < payload.size(); ++i)
        frame += static_cast<char>(payload[i] ^ key[i % 4]);
    return frame;
}

TEST_F(WebSocketLimits, MessagesBeingGatheredShareTheServersBodyBudget)
{
    Start();
    server->SetMaxBodyMemory(100000);
    RawPeer a(port), b(port);
    ASSERT_TRUE(a.Send(Handshake("/a", own)));
    ASSERT_EQ(101, a.Status());
    ASSERT_TRUE(b.Send(Handshake("/b", own)));
    ASSERT_EQ(101, b.Status());
    // An unfinished message holds its bytes of the budget.
    ASSERT_TRUE(a.Send(MaskedFrame(1, std::string(60000, 'a'), false)));
    ASSERT_TRUE(voxtaltest::WaitFor([this] { return server->BodyMemoryHeld() == 60000; }));
    // Another does not fit beside it: its channel is closed with 1013.
    ASSERT_TRUE(b.Send(MaskedFrame(1, std::string(60000, 'b'), false)));
    const std::pair<int, std::string> closed = b.Frame(10000);
    EXPECT_EQ(8, closed.first);
    EXPECT_EQ(std::string("\x03\xf5", 2), closed.second.substr(0, 2));
    // The first one ends, is handed on and gives its bytes back.
    ASSERT_TRUE(a.Send(MaskedFrame(0, "!", true)));
    EXPECT_TRUE(voxtaltest::WaitFor([this] { return Count("7 /a ") == 1; }));
    EXPECT_TRUE(voxtaltest::WaitFor([this] { return server->BodyMemoryHeld() == 0; }));
}

TEST_F(WebSocketLimits, AFreshRequestIsAnsweredAtOnceWhileWebSocketsAreOpen)
{
    Start();
    // 31 web sockets: the fresh request goes to a second serving thread,
    // which has one of them to watch.
    const int before = Daemon::DaemonCount();
    std::vector<std::unique_ptr<RawPeer>> open;
    for (int i = 0; i < 31; ++i) {
        open.emplace_back(new RawPeer(port));
        ASSERT_TRUE(open.back()->Send(Handshake("/open", own)));
        ASSERT_EQ(101, open.back()->Status());
    }
    // Read only at that thread's next tick, each would wait half a second
    // on average.
    double start = Seconds();
    for (int i = 0; i < 20; ++i) {
        RawPeer fresh(port);
        ASSERT_TRUE(fresh.Send("GET /hello HTTP/1.1\r\nHost: " + own + "\r\n\r\n"));
        ASSERT_EQ(404, fresh.Status(5000)) << i;
    }
    EXPECT_LT(Seconds() - start, 3.0);

    // With every thread full, fresh connections one after another get a
    // thread of their own, which may be ending as the next one comes: none
    // may be lost to it.
    while (open.size() < 2u * Daemon::MaxClientsPerDaemon) {
        open.emplace_back(new RawPeer(port));
        ASSERT_TRUE(open.back()->Send(Handshake("/open", own)));
        ASSERT_EQ(101, open.back()->Status());
    }
    start = Seconds();
    for (int i = 0; i < 200; ++i) {
        RawPeer fresh(port);
        ASSERT_TRUE(fresh.Send("GET /hello HTTP/1.1\r\nHost: " + own + "\r\nConnection: close\r\n\r\n"));
        ASSERT_EQ(404, fresh.Status(5000)) << i;
        if (i % 50 == 49)
            boost::this_thread::sleep_for(boost::chrono::milliseconds(1500));
    }
    EXPECT_LT(Seconds() - start, 30.0);
    // Without connections the extra threads end.
    open.clear();
    EXPECT_TRUE(voxtaltest::WaitFor([&] { return Daemon::DaemonCount() == before; }, 10));
}

TEST_F(WebSocketLimits, AFullAcceptingThreadServesTheFreshConnectionAndMovesAQuietWebSocket)
{
    Start();
    // Which thread serves each step: the slots run on the serving thread,
    // and may still run there after the test ends (a disconnect does not
    // wait for a running slot), so what they write to is theirs.
    struct Seen {
        std::mutex mutex;
        std::vector<std::pair<std::string, boost::thread::id>> threads;
        boost::weak_ptr<Client> oldest;
    };
    const auto seen = std::make_shared<Seen>();
    auto noteThread = [seen](const std::string& what) {
        std::lock_guard<std::mutex> guard(seen->mutex);
        seen->threads.emplace_back(what, boost::this_thread::get_id());
    };
    auto threadOf = [seen](const std::string& what) {
        std::lock_guard<std::mutex> guard(seen->mutex);
        for (const auto& entry : seen->threads)
            if (entry.first == what)
                return entry.second;
        return boost::thread::id();
    };
    slots.push_back(
        server->WebSocketMessage.connect([seen, noteThread](ServerPtr&, ClientPtr& client, EventPtr& e) {
            const std::string path = voxtaltest::Utf8(e->Path);
            noteThread(std::to_string(e->Event) + " " + path + " " + voxtaltest::Utf8(e->Text));
            std::lock_guard<std::mutex> guard(seen->mutex);
            if (e->Event == WSData::Opened && path == "/0")
                seen->oldest = client;
        }));
    slots.push_back(server->AddHandler(
        u"/hello", [noteThread](ServerPtr&, ClientPtr&, MessagePtr&) { noteThread("hello"); }));

    // Thirty web sockets fill the accepting thread.
    std::vector<std::unique_ptr<RawPeer>> open;
    for (int i = 0; i < Daemon::MaxClientsPerDaemon; ++i) {
        open.emplace_back(new RawPeer(port));
        ASSERT_TRUE(open.back()->Send(Handshake("/" + std::to_string(i), own)));
        ASSERT_EQ(101, open.back()->Status());
    }
    // The opened event comes after the handshake's answer.
    ASSERT_TRUE(voxtaltest::WaitFor([&] { return threadOf("5 /29 ") != boost::thread::id(); }));
    const boost::thread::id accepting = threadOf("5 /0 ");
    EXPECT_EQ(accepting, threadOf("5 /29 "));

    // A fresh keep-alive request is served by the accepting thread itself,
    // twice on one connection.
    RawPeer fresh(port);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(fresh.Send("GET /hello HTTP/1.1\r\nHost: " + own + "\r\n\r\n"));
        ASSERT_EQ(200, fresh.Status(5000)) << i;
    }
    EXPECT_EQ(accepting, threadOf("hello"));

    // The oldest web socket went to another thread and is served there
    // both ways: its text arrives, and text written to it leaves.
    RawPeer& moved = *open.front();
    ASSERT_TRUE(moved.SendFrame(1, "moved"));
    ASSERT_TRUE(voxtaltest::WaitFor([&] { return threadOf("7 /0 moved") != boost::thread::id(); }));
    EXPECT_NE(accepting, threadOf("7 /0 moved"));
    ASSERT_TRUE(open[1]->SendFrame(1, "stayed"));
    ASSERT_TRUE(voxtaltest::WaitFor([&] { return threadOf("7 /1 stayed") != boost::thread::id(); }));
    EXPECT_EQ(accepting, threadOf("7 /1 stayed"));
    ClientPtr client;
    {
        std::lock_guard<std::mutex> guard(seen->mutex);
        client = seen->oldest.lock();
    }
    ASSERT_TRUE(client);
    StringBuffer text(u"to the moved one");
    ASSERT_TRUE(server->WriteThroughWebSocket(client, 1, text));
    EXPECT_EQ(std::make_pair(1, std::string("to the moved one")), moved.Frame(10000));

    // Full again, the accepting thread moves the next oldest one.
    RawPeer second(port);
    ASSERT_TRUE(second.Send("GET /hello HTTP/1.1\r\nHost: " + own + "\r\n\r\n"));
    ASSERT_EQ(200, second.Status(5000));
    ASSERT_TRUE(open[1]->SendFrame(1, "moved too"));
    ASSERT_TRUE(voxtaltest::WaitFor([&] { return threadOf("7 /1 moved too") != boost::thread::id(); }));
    EXPECT_NE(accepting, threadOf("7 /1 moved too"));

    // Their idle steps moved with them: each is pinged; the one that
    // answers stays and is still heard, the silent one is closed with 1001.
    server->SetIdleTimeout(1);
    const std::pair<int, std::string> ping = moved.Frame(10000);
    ASSERT_EQ(9, ping.first);
    ASSERT_TRUE(moved.SendFrame(10, ping.second));
    ASSERT_TRUE(moved.SendFrame(1, "after the ping"));
    ASSERT_TRUE(voxtaltest::WaitFor([&] { return threadOf("7 /0 after the ping") != boost::thread::id(); }));
    // The moved one answers every Ping until the silent one is gone, or it
    // would go the same way an idle period later.
    std::vector<std::pair<int, std::string>> silent;
    const double until = Seconds() + 20;
    while (Seconds() < until && (silent.size() < 2 || Count("6 /1 ") == 0)) {
        const std::pair<int, std::string> frame = moved.Frame(50);
        if (frame.first == 9)
            ASSERT_TRUE(moved.SendFrame(10, frame.second));
        else
            ASSERT_EQ(-1, frame.first) << "a frame other than Ping: " << frame.first;
        if (silent.size() < 2) {
            const std::pair<int, std::string> next = open[1]->Frame(50);
            if (next.first != -1)
                silent.push_back(next);
        }
    }
    ASSERT_EQ(2u, silent.size());
    EXPECT_EQ(9, silent[0].first);
    EXPECT_EQ(std::make_pair(8, std::string("\x03\xe9", 2)), silent[1]);
    EXPECT_EQ(1, Count("6 /1 "));
    EXPECT_EQ(0, Count("6 /0 "));
}

TEST_F(WebSocketLimits, WebSocketsTalkingWhileFreshConnectionsComeLoseNothing)
{
    Start();
    // Every message is echoed from the slot: writes race the moves too.
    // The slot may outlive the test body: what it writes to is its own.
    struct Received {
        std::mutex mutex;
        std::map<std::string, std::string> texts;
    };
    const auto heard = std::make_shared<Received>();
    std::mutex& receivedMutex = heard->mutex;
    std::map<std::string, std::string>& received = heard->texts;
    slots.push_back(server->WebSocketMessage.connect([heard](ServerPtr& s, ClientPtr& client, EventPtr& e) {
        if (e->Event != WSData::TextReceived)
            return;
        {
            std::lock_guard<std::mutex> guard(heard->mutex);
            heard->texts[voxtaltest::Utf8(e->Path)] += voxtaltest::Utf8(e->Text) + " ";
        }
        StringBuffer echo(e->Text);
        s->WriteThroughWebSocket(client, e->Channel, echo);
    }));
    const int sockets = Daemon::MaxClientsPerDaemon, rounds = 40;
    std::vector<std::unique_ptr<RawPeer>> open;
    for (int i = 0; i < sockets; ++i) {
        open.emplace_back(new RawPeer(port));
        ASSERT_TRUE(open.back()->Send(Handshake("/" + std::to_string(i), own)));
        ASSERT_EQ(101, open.back()->Status());
    }
    std::string expected;
    for (int r = 0; r < rounds; ++r)
        expected += std::to_string(r) + " ";

    // The web sockets talk while fresh connections fill the accepting
    // thread over and over, each moving a quiet one away.
    std::vector<std::string> echoes(sockets);
    boost::thread talker([&] {
        for (int r = 0; r < rounds; ++r) {
            for (int i = 0; i < sockets; ++i)
                open[i]->SendFrame(1, std::to_string(r));
            boost::this_thread::sleep_for(boost::chrono::milliseconds(2));
        }
        for (int i = 0; i < sockets; ++i)
            for (int r = 0; r < rounds; ++r) {
                const std::pair<int, std::string> frame = open[i]->Frame(10000);
                if (frame.first != 1)
                    break;
                echoes[i] += frame.second + " ";
            }
    });
    std::vector<std::unique_ptr<RawPeer>> fresh;
    for (int k = 0; k < 60; ++k) {
        fresh.emplace_back(new RawPeer(port));
        EXPECT_TRUE(fresh.back()->Send("GET /hello HTTP/1.1\r\nHost: " + own + "\r\n\r\n"));
        EXPECT_EQ(404, fresh.back()->Status(5000)) << k;
        if (k % 10 == 9)
            fresh.clear();
    }
    talker.join();
    ASSERT_TRUE(voxtaltest::WaitFor([&] {
        std::lock_guard<std::mutex> guard(receivedMutex);
        size_t whole = 0;
        for (const auto& entry : received)
            whole += entry.second == expected;
        return whole == static_cast<size_t>(sockets);
    })) << "a message was lost, doubled or reordered";
    for (int i = 0; i < sockets; ++i)
        EXPECT_EQ(expected, echoes[i]) << i;
    EXPECT_EQ(0, Count("6 /0 ") + Count("6 /29 "));
}

TEST_F(WebSocketLimits, OriginsTable)
{
    Start();
    server->SetAllowedOrigins({ StringBuffer(u"https://Lessons.Orvan.Example:443"), StringBuffer(u"null") });
    const std::string portText = std::to_string(port);
    const struct {
        const char* name;
        std::string host;
        std::string origin; // the whole field, or none
        int status;
    } cases[] = {
        { "absent", own, "", 101 },
        { "own", own, "Origin: http://" + own + "\r\n", 101 },
        { "own under another loopback name", "LocalHost:" + portText,
            "Origin: http://localhost:" + portText + "\r\n", 101 },
        { "listed", own, "Origin: https://lessons.orvan.example\r\n", 101 },
        { "listed null", own, "Origin: null\r\n", 101 },
        { "foreign", own, "Origin: http://attacker.example\r\n", 403 },
        { "foreign on the same port", own, "Origin: http://attacker.example:" + portText + "\r\n", 403 },
        { "own host, other port", own, "Origin: http://127.0.0.1:1\r\n", 403 },
        { "own host over https", own, "Origin: https://" + own + "\r\n", 403 },
        { "listed host over http", own, "Origin: http://lessons.orvan.example\r\n", 403 },
        { "two origins", own, "Origin: http://" + own + "\r\nOrigin: http://attacker.example\r\n", 400 },
        { "one origin twice", own, "Origin: http://" + own + "\r\nOrigin: http://" + own + "\r\n", 101 },
    };
    int opened = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawPeer peer(port);
        ASSERT_TRUE(peer.Send(Handshake("/o", c.host, c.origin)));
        EXPECT_EQ(c.status, peer.Status());
        opened += c.status == 101;
    }
    ASSERT_TRUE(voxtaltest::WaitFor([&] { return Count("6 /o ") == opened; }));
    // The Origin travels in the opened event.
    EXPECT_EQ(1, Count("5 /o "));
    EXPECT_EQ(2, Count("5 /o http://" + own));
    EXPECT_EQ(1, Count("5 /o https://lessons.orvan.example"));
    EXPECT_EQ(opened,
        Count("5 /o ") + Count("5 /o http://" + own) + Count("5 /o http://localhost:" + portText)
            + Count("5 /o https://lessons.orvan.example") + Count("5 /o null"));
}

TEST_F(WebSocketLimits, ALoopbackServerAnswersOnlyLoopbackHosts)
{
    Start();
    const std::string portText = std::to_string(port);
    const struct {
        std::string host;
        int status;
    } cases[] = {
        { own, 404 },
        { "localhost:" + portText, 404 },
        { "LOCALHOST:" + portText, 404 },
        { "127.0.0.1", 404 },
        { "127.1.2.3:" + portText, 404 },
        { "[::1]:" + portText, 404 },
        { "attacker.example:" + portText, 421 },
        { "attacker.example", 421 },
        { "localhost.attacker.example:" + portText, 421 },
        { "127.0.0.1.attacker.example:" + portText, 421 },
        { "localhost:1", 421 },
        { "localhost:" + portText + "0", 421 },
        { "localhost:", 421 },
        { "", 421 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        RawPeer peer(port);
        ASSERT_TRUE(peer.Send("GET /hello HTTP/1.1\r\nHost: " + c.host + "\r\n\r\n"));
        EXPECT_EQ(c.status, peer.Status());
        // The connection serves on after a refusal.
        ASSERT_TRUE(peer.Send("GET /hello HTTP/1.1\r\nHost: " + own + "\r\n\r\n"));
        EXPECT_EQ(404, peer.Status());
    }
    // A web socket asked under a rebound name is refused the same way.
    RawPeer peer(port);
    ASSERT_TRUE(peer.Send(Handshake(
        "/ws", "attacker.example:" + portText, "Origin: http://attacker.example:" + portText + "\r\n")));
    EXPECT_EQ(421, peer.Status());
    boost::this_thread::sleep_for(boost::chrono::milliseconds(100));
    EXPECT_EQ(0, Count("5 /ws http://attacker.example:" + portText));
}

TEST_F(WebSocketLimits, AServerOnEveryAddressAnswersAnyHost)
{
    Start(u"http://*:0/");
    RawPeer peer(port);
    ASSERT_TRUE(peer.Send("GET /hello HTTP/1.1\r\nHost: lessons.orvan.example\r\n\r\n"));
    EXPECT_EQ(404, peer.Status());
}

} // namespace

TEST_F(WebSocketLimits, APeerThatStopsReadingIsDroppedAtItsBacklogOthersKeepReceiving)
{
    Start();
    // The server's sides of the two web sockets, by path.
    struct Seen {
        std::mutex mutex;
        std::map<std::string, boost::weak_ptr<Client>> clients;
    };
    const auto seen = std::make_shared<Seen>();
    slots.push_back(server->WebSocketMessage.connect([seen](ServerPtr&, ClientPtr& client, EventPtr& e) {
        std::lock_guard<std::mutex> guard(seen->mutex);
        if (e->Event == WSData::Opened)
            seen->clients[voxtaltest::Utf8(e->Path)] = client;
    }));
    auto clientOf = [seen](const std::string& path) {
        std::lock_guard<std::mutex> guard(seen->mutex);
        const auto it = seen->clients.find(path);
        return it == seen->clients.end() ? ClientPtr() : it->second.lock();
    };
    RawPeer stalled(port), reading(port);
    ASSERT_TRUE(stalled.Send(Handshake("/stalled", own)));
    ASSERT_EQ(101, stalled.Status());
    ASSERT_TRUE(reading.Send(Handshake("/reading", own)));
    ASSERT_EQ(101, reading.Status());
    ASSERT_TRUE(voxtaltest::WaitFor([&] { return clientOf("/stalled") && clientOf("/reading"); }));
    const ClientPtr toStalled = clientOf("/stalled"), toReading = clientOf("/reading");

    // 64 KiB messages to a peer that reads none: past what the sockets'
    // buffers and the connection's backlog hold, writes fail instead of
    // piling up. Meanwhile the other peer gets a numbered note each time.
    StringBuffer big(std::u16string(64 * 1024, u'x').c_str());
    const size_t heapBefore = mosaiq::test::heapInUse();
    size_t peakGrowth = 0;
    int written = 0, notes = 0;
    for (; written < 1024; ++written) {
        if (!server->WriteThroughWebSocket(toStalled, 1, big))
            break;
        const size_t heap = mosaiq::test::heapInUse();
        peakGrowth = std::max(peakGrowth, heap > heapBefore ? heap - heapBefore : 0);
        if (written % 16 == 0) {
            StringBuffer note(std::to_string(notes++).c_str());
            ASSERT_TRUE(server->WriteThroughWebSocket(toReading, 1, note));
        }
    }
    EXPECT_LT(written, 1024) << "64 MiB were queued for a peer that reads nothing";
    EXPECT_LT(peakGrowth, static_cast<size_t>(16) << 20);
    // Once refused, it stays refused, and the connection goes.
    EXPECT_FALSE(server->WriteThroughWebSocket(toStalled, 1, big));
    EXPECT_TRUE(voxtaltest::WaitFor([this] { return Count("6 /stalled ") == 1; }));

    // The reading peer got every note in order and is still served.
    StringBuffer last(u"after");
    ASSERT_TRUE(server->WriteThroughWebSocket(toReading, 1, last));
    for (int i = 0; i < notes; ++i)
        ASSERT_EQ(std::make_pair(1, std::to_string(i)), reading.Frame(10000)) << i;
    EXPECT_EQ(std::make_pair(1, std::string("after")), reading.Frame(10000));
    // One message larger than the backlog still goes to a peer that reads.
    StringBuffer large(std::u16string(6 << 20, u'y').c_str());
    ASSERT_TRUE(server->WriteThroughWebSocket(toReading, 1, large));
    const std::pair<int, std::string> got = reading.Frame(20000);
    EXPECT_EQ(1, got.first);
    EXPECT_EQ(std::string(6 << 20, 'y'), got.second);
    StringBuffer next(u"next");
    ASSERT_TRUE(server->WriteThroughWebSocket(toReading, 1, next));
    EXPECT_EQ(std::make_pair(1, std::string("next")), reading.Frame(10000));
    EXPECT_EQ(0, Count("6 /reading "));
}
