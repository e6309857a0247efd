// Web sockets on a plain server's connections, against real peers: Debian's
// python3-websocket (websocket-client) for whole sessions, raw sockets for
// handshakes and frames the library would never send. 127.0.0.1 only,
// ports chosen by the system.

#include "PeerProcess.h"

#include "LoopbackConnect.h"
#include "Voxtal/Client.h"
#include "Voxtal/Server.h"
#include "Voxtal/WSData.h"
#include "Voxtal/WebSocketSupport.h"

#include <algorithm>
#include <arpa/inet.h>
#include <boost/thread/thread.hpp>
#include <clocale>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Voxtal;

namespace {

using ClientPtr = boost::shared_ptr<Client>;
using ServerPtr = boost::shared_ptr<Server>;
using EventPtr = boost::shared_ptr<WSData>;

// The server's strings come in as UTF-16 code units; the tests compare UTF-8 bytes, so the event
// notes pass paths, channel names and text through here.
std::string Utf8(const StringBuffer& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Opens /results, sends text, pings, closes; prints what it saw.
const char* const kSession = R"PY(
import sys, websocket
port = int(sys.argv[1])
ws = websocket.create_connection("ws://127.0.0.1:%d/results" % port, subprotocols=["http-only"], timeout=20)
print("protocol", ws.getsubprotocol(), flush=True)
print("greeting", ws.recv().encode("utf-8").hex(), flush=True)
ws.send("\u00e9\u20ac\U0001F600")
print("echo", ws.recv().encode("utf-8").hex(), flush=True)
ws.ping(b"hi")
op, frame = ws.recv_data_frame(True)
print("pong", op, frame.data.decode(), flush=True)
ws.send_close(1000, b"done")
frame = ws.recv_frame()
print("close", frame.opcode, frame.data[:2].hex(), flush=True)
print("end", len(ws.sock.recv(16)), flush=True)
)PY";

// Text with NUL characters both ways.
const char* const kNul = R"PY(
import sys, websocket
ws = websocket.create_connection("ws://127.0.0.1:%d/nul" % int(sys.argv[1]), timeout=20)
ws.recv()
ws.send("a\0b\0")
print("echo", ws.recv().encode("utf-8").hex(), flush=True)
ws.close()
)PY";

// Two connections at once, then a third dropped without a close.
const char* const kTwoAndDrop = R"PY(
import sys, websocket
port = int(sys.argv[1])
url = "ws://127.0.0.1:%d/two" % port
a = websocket.create_connection(url, timeout=20)
b = websocket.create_connection(url, timeout=20)
a.recv()
b.recv()
a.send("a")
b.send("b")
print(a.recv(), b.recv(), flush=True)
a.close()
b.close()
c = websocket.create_connection("ws://127.0.0.1:%d/dropped" % port, timeout=20)
c.recv()
c.send("c")
print(c.recv(), flush=True)
c.sock.close()
print("dropped", flush=True)
)PY";

// Raw frames after a handshake; prints each server frame and the end.
const char* const kRaw = R"PY(
import socket, struct, sys, time
port, case = int(sys.argv[1]), sys.argv[2]
def frame(op, payload, fin=True, rsv=0, masked=True, length=None):
    n = len(payload) if length is None else length
    b0 = (0x80 if fin else 0) | rsv | op
    m = 0x80 if masked else 0
    if n < 126: head = bytes([b0, m | n])
    elif n <= 0xffff: head = bytes([b0, m | 126]) + struct.pack(">H", n)
    else: head = bytes([b0, m | 127]) + struct.pack(">Q", n)
    if not masked: return head + payload
    key = b"\x11\x22\x33\x44"
    return head + key + bytes(c ^ key[i % 4] for i, c in enumerate(payload))
cases = {
    "unmasked": frame(1, b"x", masked=False),
    "big": frame(1, b"a" * (2 * 1024 * 1024)),
    "limit": frame(1, b"a" * (1024 * 1024)) + frame(8, struct.pack(">H", 1000)),
    "rsv1": frame(1, b"x", rsv=0x40),
    "opcode3": frame(3, b"x"),
    "longping": frame(9, b"p" * 126),
    "fragmentedping": frame(9, b"p", fin=False),
    "topbit": bytes([0x81, 0xff, 0x80, 0, 0, 0, 0, 0, 0, 1]) + b"\x11\x22\x33\x44",
    "badutf8": frame(1, b"ok\xc3\x28"),
    "badutf8fragments": frame(1, b"\xe2\x82", fin=False) + frame(0, b"(", fin=True),
    "split": frame(1, b"hello", fin=False) + frame(9, b"mid") + frame(0, " w\u00f6rld".encode()) + frame(8, struct.pack(">H", 1000)),
    "closecode": frame(8, struct.pack(">H", 1005)),
    "pipelined": b"",
}
early = frame(1, b"early") + frame(8, struct.pack(">H", 1000)) if case == "pipelined" else b""
s = socket.create_connection(("127.0.0.1", port), timeout=20)
s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
s.sendall(b"GET /raw HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          b"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n" + early)
data = b""
while b"\r\n\r\n" not in data:
    data += s.recv(4096)
head, data = data.split(b"\r\n\r\n", 1)
print(head.split(b"\r\n")[0].decode(), flush=True)
out = cases[case]
try:
    if case == "split":
        for i in range(len(out)):
            s.send(out[i:i + 1])
            time.sleep(0.002)
    else:
        s.sendall(out)
except OSError as e:
    print("send failed", flush=True)
while True:
    try:
        chunk = s.recv(65536)
    except OSError:
        break
    if not chunk:
        break
    data += chunk
while len(data) >= 2:
    op, n = data[0] & 0x0f, data[1] & 0x7f
    at = 2
    if n == 126: n, at = struct.unpack(">H", data[2:4])[0], 4
    elif n == 127: n, at = struct.unpack(">Q", data[2:10])[0], 10
    payload, data = data[at:at + n], data[at + n:]
    if op == 8: print("close", struct.unpack(">H", payload[:2])[0] if len(payload) >= 2 else "none", flush=True)
    elif op == 1 and len(payload) > 100: print("text", len(payload), payload == b"a" * len(payload), flush=True)
    elif op == 1: print("text", payload.decode(), flush=True)
    elif op == 10: print("pong", payload.decode(), flush=True)
    else: print("frame", op, flush=True)
print("end", flush=True)
)PY";

// Shared by the tests that speak to the socket themselves. With TCP_NODELAY set, small sends are
// not held back to be joined, which the byte-by-byte handshake needs. A negative descriptor is
// handed back as it is, and callers check for it before use.
int ConnectTo(int port)
{
    const int fd = voxtaltest::ConnectTo(port);
    int on = 1;
    if (fd >= 0)
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// The response head fd receives, up to the empty line (or what came before
// it closed or went quiet).
std::string ReadHead(int fd)
{
    // Reading one byte at a time takes nothing past the empty line. A frame the server sends right
    // behind the head stays in the socket for ReadTextFrame.
    std::string out;
    while (out.find("\r\n\r\n") == std::string::npos) {
        pollfd item { fd, POLLIN, 0 };
        // The 20 seconds count anew for each byte. A timeout (0) and an error (-1) both end the
        // loop, so the caller gets a partial head and its own check fails with that text.
        if (::poll(&item, 1, 20000) != 1)
            break;
        char c;
        if (::recv(fd, &c, 1, 0) != 1)
            break;
        out += c;
    }
    return out;
}

// A started plain server whose slot notes every web-socket event and
// answers text: "greeting" on open, the text itself otherwise.
class WebSockets : public ::testing::Test {
protected:
    // The order matters: the slot is connected before Start, so no event can come before there is
    // somebody to note it, and the port is read only after the server has started. A failed
    // assertion here makes gtest skip the test body but still run TearDown.
    void SetUp() override
    {
        dir = voxtaltest::TempDir() + "/websockets";
        ::mkdir(dir.c_str(), 0700);
        server.reset(new Server(true, nullptr, nullptr));
        // The lambda calls the virtual OnEvent, so a derived fixture changes the reaction by
        // overriding it and needs no connection of its own.
        slot = server->WebSocketMessage.connect(
            [this](ServerPtr& s, ClientPtr& c, EventPtr& e) { OnEvent(s, c, e); });
        // Port 0 lets the system choose a free port; the real number comes from LocalAddress
        // below.
        server->Start(u"http://127.0.0.1:0/", false);
        ASSERT_EQ(ServerStates::Started, server->BlockUntil(ServerStates::Started, 20));
        port = server->LocalAddress->Port;
    }
    // The server is stopped while the members the slot uses, such as the mutex and the event list,
    // still exist; they go only with the fixture itself.
    void TearDown() override
    {
        // A connection the stop ends late must not reach a fixture that is gone.
        slot.disconnect();
        server->Stop(5);
        server.reset();
    }

    // Turns an event into one comparable line: number, channel, path, then details. Opening
    // /results gives "5 1 /results channels 1=/results", text adds the text after the path, and a
    // close is just "6 1 /results". The answer is written before the line is stored, so a client
    // can hold the greeting while the list is still empty; tests therefore call WaitForEvents
    // before they look.
    virtual void OnEvent(ServerPtr& s, ClientPtr& c, EventPtr& e)
    {
        std::string note = std::to_string(e->Event) + " " + std::to_string(e->Channel) + " " + Utf8(e->Path);
        if (e->Event == WSData::TextReceived)
            note += " " + Utf8(e->Text);
        if (e->Event == WSData::Opened) {
            const std::map<int, StringBuffer> channels = c->WebSockets()->getChannels();
            note += " channels";
            for (const auto& channel : channels)
                note += " " + std::to_string(channel.first) + "=" + Utf8(channel.second);
            StringBuffer greeting(u"greeting");
            s->WriteThroughWebSocket(c, e->Channel, greeting);
        } else if (e->Event == WSData::TextReceived) {
            StringBuffer echo = e->Text;
            s->WriteThroughWebSocket(c, e->Channel, echo);
        }
        // The lock is taken only after the writes, so the mutex is never held while the base slot
        // calls into the server.
        std::lock_guard<std::mutex> guard(mutex);
        events.push_back(note);
    }

    // Returns a copy made under the lock, because the slot may be adding to the list from another
    // thread meanwhile.
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return events;
    }
    // Polls for up to 2000 times 10 ms, about 20 seconds. It is true for count or more events, so
    // a test that must rule out extra ones compares the whole list afterwards.
    bool WaitForEvents(size_t count)
    {
        for (int i = 0; i < 2000 && Events().size() < count; ++i)
            boost::this_thread::sleep_for(boost::chrono::milliseconds(10));
        return Events().size() >= count;
    }
    // Writes the script into the test's directory, runs it to its end and returns the lines it
    // printed. Trouble shows up as marker lines instead of an exception, so a plain comparison
    // with the expected lines fails and displays them.
    std::vector<std::string> RunPython(
        const char* script, const std::string& name, std::vector<std::string> arguments)
    {
        const std::string file = dir + "/" + name + ".py";
        EXPECT_TRUE(voxtaltest::WriteText(file, script));
        // The port goes in before the caller's arguments: a script finds it in sys.argv[1], and a
        // case name such as "limit" in sys.argv[2].
        arguments.insert(arguments.begin(), { "/usr/bin/python3", file, std::to_string(port) });
        voxtaltest::PeerProcess python;
        std::vector<std::string> lines;
        if (!python.Start(arguments))
            return { "<no python3>" };
        // An empty string ends the reading, so a script must not print an empty line in the
        // middle: whatever followed it would be missing from the result.
        for (std::string line = python.ReadLine(); !line.empty(); line = python.ReadLine())
            lines.push_back(line);
        // A script that raised an exception exits with a non-zero code; the marker makes the
        // comparison fail even if its output up to then was right.
        if (python.Wait() != 0)
            lines.push_back("<failed>");
        return lines;
    }

    std::string dir;
    ServerPtr server;
    boost::signals2::connection slot;
    int port = 0;
    // Guards events here, and also the opened clients in the fixtures that keep them. Whoever
    // touches these members must hold it.
    std::mutex mutex;
    std::vector<std::string> events;
};

TEST_F(WebSockets, SessionWithTheWebsocketClientTextBothWaysPingAndClose)
{
    const std::vector<std::string> seen = RunPython(kSession, "session", {});
    // The hex keeps the comparison to bytes: 67 72 65 ... is "greeting", and the echo is c3a9,
    // e282ac and f09f9880 for its three characters, the last of which needs a surrogate pair in
    // UTF-16. Opcode 10 is a pong, 03e8 is 1000 coming back, and "end 0" means the server closed
    // the socket after its close frame.
    const std::vector<std::string> expected = { "protocol http-only", "greeting 6772656574696e67",
        "echo c3a9e282acf09f9880", "pong 10 hi", "close 8 03e8", "end 0" };
    EXPECT_EQ(expected, seen);
    // Three events and no more: the ping is answered without an event reaching the slot.
    ASSERT_TRUE(WaitForEvents(3));
    const std::vector<std::string> want
        = { "5 1 /results channels 1=/results", "7 1 /results \u00e9\u20ac\U0001F600", "6 1 /results" };
    EXPECT_EQ(want, Events());
}

TEST_F(WebSockets, TextKeepsEveryCharacterNulIncluded)
{
    // Four characters come back as four bytes, 61 00 62 00. A conversion that stopped at a NUL
    // would give only 61.
    EXPECT_EQ(std::vector<std::string> { "echo 61006200" }, RunPython(kNul, "nul", {}));
    ASSERT_TRUE(WaitForEvents(2));
    // The explicit length keeps the NULs in the expected string: 9 bytes for "7 1 /nul " and 4 for
    // the text make 13. Without it the string would end after the "a".
    EXPECT_EQ(std::string("7 1 /nul a\0b\0", 13), Events()[1]);
}

// Channel numbers belong to a connection, not to the server: both clients of /two get number 1.
// The third client closes its socket without a close frame, and the slot must hear event 6 for it
// all the same.
TEST_F(WebSockets, EachConnectionHasChannelOneAndADroppedOneIsReportedClosed)
{
    const std::vector<std::string> seen = RunPython(kTwoAndDrop, "two", {});
    const std::vector<std::string> expected = { "a b", "c", "dropped" };
    EXPECT_EQ(expected, seen);
    // Three connections with an opening, a text and a closing each make nine events.
    ASSERT_TRUE(WaitForEvents(9));
    std::vector<std::string> got = Events();
    // The two /two connections are served side by side, so their events may interleave in any
    // order. Sorting both sides leaves only the question of which events came and how often.
    std::sort(got.begin(), got.end());
    const std::vector<std::string> want
        = { "5 1 /dropped channels 1=/dropped", "5 1 /two channels 1=/two", "5 1 /two channels 1=/two",
              "6 1 /dropped", "6 1 /two", "6 1 /two", "7 1 /dropped c", "7 1 /two a", "7 1 /two b" };
    EXPECT_EQ(want, got);
}

// Each broken frame ends the channel with its code; the server goes on.
TEST_F(WebSockets, RawFramesEndWithTheirCloseCodes)
{
    // Each name selects an entry in the script's own table, so the two must be changed together.
    // Code 1002 is a protocol error, 1007 text that is not UTF-8, 1009 a message too big: 1048576
    // bytes are still echoed, 2097152 are not. In "badutf8", c3 must be followed by a byte from 80
    // to bf and 28 is not one; "badutf8fragments" breaks a character across two frames. Code 1005
    // may not be sent in a frame, so it is itself answered with 1002.
    const struct {
        const char* name;
        std::vector<std::string> lines;
    } cases[] = {
        { "unmasked", { "close 1002" } },
        { "big", { "close 1009" } },
        // The echo of a message at the limit fills the socket: it still
        // leaves whole, before the close.
        { "limit", { "text 1048576 True", "close 1000" } },
        { "rsv1", { "close 1002" } },
        { "opcode3", { "close 1002" } },
        { "longping", { "close 1002" } },
        { "fragmentedping", { "close 1002" } },
        { "topbit", { "close 1002" } },
        { "badutf8", { "close 1007" } },
        { "badutf8fragments", { "close 1007" } },
        { "closecode", { "close 1002" } },
        // A frame split at every byte, a ping between two fragments.
        { "split", { "pong mid", "text hello w\u00f6rld", "close 1000" } },
        // Frames in the same packet as the handshake go to the frame reader.
        { "pipelined", { "text early", "close 1000" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The handshake succeeds in every case, so the 101 and the greeting come before whatever
        // the raw frames cause.
        std::vector<std::string> expected = { "HTTP/1.1 101 Switching Protocols", "text greeting" };
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        // The script prints "end" only after its receive loop has stopped, so this line also
        // requires that the server closes the connection and does not merely send a close frame.
        expected.push_back("end");
        std::vector<std::string> seen = RunPython(kRaw, "raw", { c.name });
        // The client may still be sending when the server closes.
        seen.erase(std::remove(seen.begin(), seen.end(), "send failed"), seen.end());
        EXPECT_EQ(expected, seen);
    }
    ASSERT_TRUE(WaitForEvents(2 * (sizeof cases / sizeof cases[0]) + 1));
    const std::vector<std::string> all = Events();
    // One closed event per case, 13 in all: a channel ended by a bad frame is reported just like
    // one closed properly, and not twice.
    EXPECT_EQ(
        static_cast<long>(sizeof cases / sizeof cases[0]), std::count(all.begin(), all.end(), "6 1 /raw"));
}

TEST_F(WebSockets, HandshakeTable)
{
    // The accept value below is computed from this key alone, so one constant serves every case
    // that sends the key.
    const std::string key = "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    const std::string version = "Sec-WebSocket-Version: 13\r\n";
    const std::string upgrade = "Upgrade: websocket\r\nConnection: keep-alive, Upgrade\r\n";
    const std::string accept = "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n";
    // These 101 fields come on top of the five the handshake itself carries, 106 in all, and the
    // server must answer 431 although each field is well formed.
    std::string fields101;
    for (int i = 0; i < 101; ++i)
        fields101 += "X-Field-" + std::to_string(i) + ": v\r\n";
    // Each row is one whole request, the three digits of the status, fields the answer must
    // contain and text it must not. A refusal must not carry an accept field, and a wrong version
    // is answered with the one the server speaks. In "15-byte key" the 20 base64 characters decode
    // to 15 bytes, where a key needs 16.
    const struct {
        const char* name;
        std::string request;
        std::string status;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        { "no offer", "GET /a HTTP/1.1\r\nHost: localhost\r\n" + upgrade + key + version + "\r\n", "101",
            { accept }, { "Sec-WebSocket-Protocol" } },
        { "offer among others",
            "GET /a HTTP/1.1\r\nHost: localhost\r\n" + upgrade + key + version
                + "Sec-WebSocket-Protocol: chat, http-only\r\n\r\n",
            "101", { accept, "Sec-WebSocket-Protocol: http-only\r\n" }, {} },
        { "other offer",
            "GET /a HTTP/1.1\r\nHost: localhost\r\n" + upgrade + key + version
                + "Sec-WebSocket-Protocol: chat\r\n\r\n",
            "400", {}, { "Sec-WebSocket-Accept" } },
        { "missing key", "GET /a HTTP/1.1\r\nHost: localhost\r\n" + upgrade + version + "\r\n", "400", {},
            { "Sec-WebSocket-Accept" } },
        { "15-byte key",
            "GET /a HTTP/1.1\r\nHost: localhost\r\n" + upgrade + "Sec-WebSocket-Key: AAAAAAAAAAAAAAAAAAAA\r\n"
                + version + "\r\n",
            "400", {}, {} },
        { "version 8",
            "GET /a HTTP/1.1\r\nHost: localhost\r\n" + upgrade + key + "Sec-WebSocket-Version: 8\r\n\r\n",
            "426", { "Sec-WebSocket-Version: 13\r\n" }, { "Sec-WebSocket-Accept" } },
        { "connection without upgrade",
            "GET /a HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: keep-alive\r\n" + key
                + version + "\r\n",
            "400", {}, {} },
        { "post",
            "POST /a HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\n" + upgrade + key + version + "\r\n",
            "400", {}, {} },
        { "101 fields",
            "GET /a HTTP/1.1\r\nHost: localhost\r\n" + upgrade + key + version + fields101 + "\r\n", "431",
            {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = ConnectTo(port);
        ASSERT_GE(fd, 0);
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the whole test program. The requests are small, so one send is
        // expected to take them whole.
        ASSERT_EQ(static_cast<ssize_t>(c.request.size()),
            ::send(fd, c.request.data(), c.request.size(), MSG_NOSIGNAL));
        const std::string head = ReadHead(fd);
        ::close(fd);
        // "HTTP/1.1 " has 9 characters and the status 3, hence 12; the reason phrase is left open.
        // An empty head gives an empty string here and simply fails.
        EXPECT_EQ("HTTP/1.1 " + c.status, head.substr(0, 12)) << head;
        for (const std::string& field : c.present)
            EXPECT_NE(std::string::npos, head.find(field)) << head;
        for (const std::string& field : c.absent)
            EXPECT_EQ(std::string::npos, head.find(field)) << head;
    }
    // Only the two good handshakes opened a channel.
    boost::this_thread::sleep_for(boost::chrono::milliseconds(200));
    // The pause before this is a fixed one because the check is also that no further opening
    // comes, and WaitForEvents can only wait for events that do.
    std::vector<std::string> all = Events();
    EXPECT_EQ(2, std::count(all.begin(), all.end(), "5 1 /a channels 1=/a"));
}

TEST_F(WebSockets, HandshakeSentOneByteAtATimeIsReadWhole)
{
    const std::string request
        = "GET /slow?q=1 HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    const int fd = ConnectTo(port);
    ASSERT_GE(fd, 0);
    // With TCP_NODELAY and a pause after each byte, the request tends to arrive in many small
    // pieces, so the server has to keep an unfinished head between reads.
    for (char c : request) {
        ASSERT_EQ(1, ::send(fd, &c, 1, MSG_NOSIGNAL));
        boost::this_thread::sleep_for(boost::chrono::milliseconds(1));
    }
    const std::string head = ReadHead(fd);
    ::close(fd);
    EXPECT_EQ(0u, head.find("HTTP/1.1 101 Switching Protocols\r\n")) << head;
    EXPECT_NE(std::string::npos, head.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n")) << head;
    // The second event is the closing that follows from closing the descriptor above; only the
    // first one is compared.
    ASSERT_TRUE(WaitForEvents(2));
    // The query stays part of both the event's path and the channel's name.
    EXPECT_EQ("5 1 /slow?q=1 channels 1=/slow?q=1", Events()[0]);
}

// Writes from the slot: a channel that is not open gives false, and text
// leaves as UTF-8 whatever the C locale.
class WebSocketWrites : public WebSockets {
protected:
    // Replaces the base reaction entirely: no greeting and no echo. The results of the writes
    // become the events, so the test sees what the server told its caller as well as what the
    // client received.
    void OnEvent(ServerPtr& s, ClientPtr& c, EventPtr& e) override
    {
        if (e->Event == WSData::Opened) {
            StringBuffer text(u"\u00e9");
            // A connection here has only channel 1, so 9 stands for a number that was never opened
            // on it.
            const bool other = s->WriteThroughWebSocket(c, 9, text);
            // An empty client pointer must give false too; only a wrong true would add " null
            // written" to the note.
            const bool nobody = s->WriteThroughWebSocket(ClientPtr(), e->Channel, text);
            const bool own = s->WriteThroughWebSocket(c, e->Channel, text);
            std::lock_guard<std::mutex> guard(mutex);
            events.push_back(std::string(other ? "9 written" : "9 refused") + (nobody ? " null written" : "")
                + (own ? " own written" : " own refused"));
        } else if (e->Event == WSData::Closed) {
            StringBuffer text(u"late");
            // When the closing is reported the channel no longer takes text, so a slot that writes
            // at this point gets false.
            const bool late = s->WriteThroughWebSocket(c, e->Channel, text);
            std::lock_guard<std::mutex> guard(mutex);
            events.push_back(late ? "late written" : "late refused");
        }
    }
};

TEST_F(WebSocketWrites, OnlyOpenChannelsAreWrittenAndTextIsUtf8UnderTheCLocale)
{
    // The string returned by setlocale may be overwritten by the next call, so it is copied before
    // the locale changes.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    const char* script = R"PY(
import sys, websocket
ws = websocket.create_connection("ws://127.0.0.1:%s/w" % sys.argv[1], timeout=20)
print(ws.recv().encode("utf-8").hex(), flush=True)
ws.close()
)PY";
    const std::vector<std::string> seen = RunPython(script, "writes", {});
    // The locale belongs to the whole process, so it is put back before any check that could leave
    // the test early.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(std::vector<std::string>({ "c3a9" }), seen);
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_EQ(std::vector<std::string>({ "9 refused own written", "late refused" }), Events());
}

// The application's own thread writes while the daemon serves the
// connection: every frame arrives whole and in order.
class WebSocketFromApplication : public WebSockets {
protected:
    // Only takes notes and writes nothing, so every frame the client gets comes from the test's
    // own thread. The client pointer is kept from the opening for that thread to use.
    void OnEvent(ServerPtr&, ClientPtr& c, EventPtr& e) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (e->Event == WSData::Opened)
            opened = c;
        events.push_back(std::to_string(e->Event));
    }
    // A copy under the lock; it is empty until the opening has been noted, which the test polls
    // for.
    ClientPtr Opened()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return opened;
    }
    ClientPtr opened;
};

TEST_F(WebSocketFromApplication, ManyWritesFromAnotherThreadArriveWholeAndInOrder)
{
    const std::string file = dir + "/many.py";
    ASSERT_TRUE(voxtaltest::WriteText(file, R"PY(
import sys, websocket
ws = websocket.create_connection("ws://127.0.0.1:%s/many" % sys.argv[1], timeout=20)
print("open", flush=True)
got = [ws.recv() for i in range(200)]
ok = all(g == ("%d " % i) + "x" * (i * 50) for i, g in enumerate(got))
print("in order" if ok else "wrong", flush=True)
ws.close()
)PY"));
    voxtaltest::PeerProcess python;
    ASSERT_TRUE(python.Start({ "/usr/bin/python3", file, std::to_string(port) }));
    ASSERT_EQ("open", python.ReadLine());
    // The script says "open" when it has the handshake's answer, which may be before the slot has
    // stored the client, hence up to 2 seconds of polling.
    for (int i = 0; i < 200 && !Opened(); ++i)
        boost::this_thread::sleep_for(boost::chrono::milliseconds(10));
    const ClientPtr client = Opened();
    ASSERT_TRUE(client);
    for (int i = 0; i < 200; ++i) {
        // Message i is its number, a space and 50 times i letters, from 2 bytes for the first to
        // 9954 for the last. The frames so use both the short length and, from message 3 with 152
        // bytes, the two-byte form. The script builds the same texts, so both sides must change
        // together.
        StringBuffer text((std::to_string(i) + " " + std::string(static_cast<size_t>(i) * 50, 'x')).c_str());
        ASSERT_TRUE(server->WriteThroughWebSocket(client, 1, text)) << i;
    }
    EXPECT_EQ("in order", python.ReadLine());
    EXPECT_EQ(0, python.Wait());
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_EQ(std::vector<std::string>({ "5", "6" }), Events());
}

// Stopping the server at once aborts the connection: its open channel is
// still reported closed.
TEST_F(WebSockets, AnAbortingStopReportsTheOpenChannelClosed)
{
    const std::string file = dir + "/stop.py";
    ASSERT_TRUE(voxtaltest::WriteText(file, R"PY(
import sys, websocket
ws = websocket.create_connection("ws://127.0.0.1:%s/stop" % sys.argv[1], timeout=20)
print(ws.recv(), flush=True)
try:
    ws.recv()
    print("more", flush=True)
except Exception:
    print("ended", flush=True)
)PY"));
    voxtaltest::PeerProcess python;
    ASSERT_TRUE(python.Start({ "/usr/bin/python3", file, std::to_string(port) }));
    // The greeting proves the channel is open, but its event is stored after the write; the wait
    // that follows makes sure it is in the list before the server stops.
    ASSERT_EQ("greeting", python.ReadLine());
    ASSERT_TRUE(WaitForEvents(1));
    server->Stop(4);
    // The script prints "ended" only when its second receive raises, so another message would be
    // caught as "more".
    EXPECT_EQ("ended", python.ReadLine());
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_EQ(std::vector<std::string>({ "5 1 /stop channels 1=/stop", "6 1 /stop" }), Events());
}

} // namespace

namespace {

// One text frame of the server's from fd (unmasked, length in any form);
// "<none>" when it did not come whole.
std::string ReadTextFrame(int fd)
{
    // Reads exactly n bytes, over as many receives as it takes. It returns fewer when the peer
    // closed or sent nothing for 20 seconds, so the caller compares sizes.
    auto take = [fd](size_t n) {
        std::string out;
        while (out.size() < n) {
            pollfd item { fd, POLLIN, 0 };
            if (::poll(&item, 1, 20000) != 1)
                break;
            char buffer[65536];
            // Never asks for more than is still missing, so the start of the next frame stays in
            // the socket for the next call.
            const ssize_t got = ::recv(fd, buffer, std::min(sizeof buffer, n - out.size()), 0);
            if (got <= 0)
                break;
            out.append(buffer, static_cast<size_t>(got));
        }
        return out;
    };
    const std::string head = take(2);
    if (head.size() != 2 || static_cast<unsigned char>(head[0]) != 0x81)
        return "<none>";
    // Below 126 this is the length itself; 126 announces two more bytes and 127 eight, highest
    // byte first.
    size_t length = static_cast<unsigned char>(head[1]) & 0x7f;
    if (length >= 126) {
        const std::string more = take(length == 126 ? 2 : 8);
        length = 0;
        // For the first broadcast message, 16013 bytes, the two bytes are 3e and 8d: 62 times 256
        // plus 141. Without the cast 8d could be taken as a negative number and set all the higher
        // bits.
        for (char c : more)
            length = (length << 8) | static_cast<unsigned char>(c);
    }
    const std::string payload = take(length);
    return payload.size() == length ? payload : "<none>";
}

} // namespace

// The application's thread writes one message to each of many open web
// sockets, round after round, more than their sockets hold, while none
// reads; one client goes away halfway. Every other client then reads every
// round's message whole and in order.
class WebSocketBroadcast : public WebSockets {
protected:
    // Keeps clients in the order of their openings and does not answer, so nothing but the
    // broadcast follows the handshake on each socket.
    void OnEvent(ServerPtr&, ClientPtr& c, EventPtr& e) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (e->Event == WSData::Opened)
            opened.push_back(c);
        events.push_back(std::to_string(e->Event));
    }
    std::vector<ClientPtr> Opened()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return opened;
    }
    // An index here is the same as the index of the test's descriptor, which holds only because
    // the test opens its connections one after the other. Guarded by mutex.
    std::vector<ClientPtr> opened;
};

TEST_F(WebSocketBroadcast, EveryClientReadsEveryRoundInOrderPastOneThatWent)
{
    // Every client is sent 20 messages of about 16000 bytes, some 320 KB, before anything is read.
    const int count = 40, rounds = 20, gone = 7;
    // Closes the sockets however the test body is left, since a failed ASSERT returns from the
    // middle of it. Entries of -1 are passed over.
    struct Descriptors {
        std::vector<int> fds;
        ~Descriptors()
        {
            for (int fd : fds)
                if (fd >= 0)
                    ::close(fd);
        }
    } open;
    const std::string handshake = "GET /class HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\n"
                                  "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                  "Sec-WebSocket-Version: 13\r\n\r\n";
    // One at a time, so the i-th client opened is the i-th socket.
    for (int i = 0; i < count; ++i) {
        const int fd = ConnectTo(port);
        ASSERT_GE(fd, 0);
        open.fds.push_back(fd);
        ASSERT_EQ(static_cast<ssize_t>(handshake.size()),
            ::send(fd, handshake.data(), handshake.size(), MSG_NOSIGNAL));
        ASSERT_EQ(0u, ReadHead(fd).find("HTTP/1.1 101 "));
        // The answer to the handshake may arrive before the slot has run. Starting the next client
        // without this wait could swap two entries and send messages to the wrong socket.
        for (int wait = 0; wait < 2000 && Opened().size() <= static_cast<size_t>(i); ++wait)
            boost::this_thread::sleep_for(boost::chrono::milliseconds(1));
        ASSERT_EQ(static_cast<size_t>(i + 1), Opened().size());
    }
    const std::vector<ClientPtr> clients = Opened();
    // Round, client and the filling letter all differ, so a message that is lost, swapped or sent
    // to another client is noticed. Round 3 for client 25 is filled with "c", as 28 modulo 26 is
    // 2.
    auto message = [](int round, int client) {
        return "round " + std::to_string(round) + " to " + std::to_string(client) + " "
            + std::string(16000, static_cast<char>('a' + (round + client) % 26));
    };
    for (int round = 0; round < rounds; ++round) {
        if (round == rounds / 2) {
            ::close(open.fds[gone]);
            // Keeps the destructor from closing the number a second time, when it might already
            // belong to another descriptor.
            open.fds[gone] = -1;
        }
        for (int i = 0; i < count; ++i) {
            StringBuffer text(message(round, i).c_str());
            // Nobody reads during this loop, yet every write to a living client must return true.
            // What the sockets cannot take has to be kept by the server, and one full socket must
            // not hold up the others for good.
            const bool written = server->WriteThroughWebSocket(clients[static_cast<size_t>(i)], 1, text);
            // For the client that left either answer is right: the server may not have noticed
            // yet.
            EXPECT_TRUE(written || i == gone) << round << " " << i;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (i == gone)
            continue;
        for (int round = 0; round < rounds; ++round) {
            // Comparing inside ASSERT_TRUE means a failure prints only the client and the round,
            // not two texts of 16000 characters.
            ASSERT_TRUE(ReadTextFrame(open.fds[static_cast<size_t>(i)]) == message(round, i))
                << "client " << i << " round " << round;
        }
    }
    // The one that went is reported closed.
    for (int wait = 0; wait < 2000; ++wait) {
        const std::vector<std::string> all = Events();
        if (std::count(all.begin(), all.end(), "6") >= 1)
            break;
        boost::this_thread::sleep_for(boost::chrono::milliseconds(10));
    }
    const std::vector<std::string> all = Events();
    // Exactly one: the other 39 sockets are still open here, so a second closing would mean the
    // server had dropped a client that was merely slow to read.
    EXPECT_EQ(1, std::count(all.begin(), all.end(), "6"));
}
