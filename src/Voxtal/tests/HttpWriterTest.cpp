/*
 * Runs HttpWriter on one end of a local socket pair and compares the bytes that reach the other
 * end with the expected text. A test fills a Client::ParseData by hand, with messages in outgoing
 * or frames through QueueFrame, calls Write on fds[0] and reads fds[1] with Drain. Both ends are
 * non-blocking, so a single thread can take turns at writing and reading. Progress that must
 * survive from one Write to the next has to live outside the writer, because the loops build a new
 * HttpWriter for each round.
 */
#include "Voxtal/HttpWriter.h"
#include "Voxtal/Body.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Content.h"
#include "Voxtal/Message.h"
#include "Voxtal/TransportLayerSecurity.h"
#include "Voxtal/Url.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Voxtal;

namespace {

class HttpWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
        // Small buffers make a few kilobytes overfill the socket, so the tests for partial writes
        // really meet a full one. The kernel may adjust the size asked for, so no test counts on
        // an exact capacity.
        int size = 4096;
        ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        ::setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    }
    void TearDown() override
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    // Takes what has arrived so far. Once the socket is empty, read returns -1 because the
    // descriptor is non-blocking, and that ends the loop; a blocking descriptor would hang here.
    // With nothing sent the result is an empty string, which the refusal tests rely on.
    std::string Drain()
    {
        std::string out;
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(fds[1], buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<size_t>(n));
        return out;
    }
    int fds[2];
};

// Message has to be owned by a shared pointer before Open, which throws boost::bad_weak_ptr
// otherwise.
boost::shared_ptr<Message> Request(const char16_t* url)
{
    boost::shared_ptr<Message> m(new Message);
    m->Open(Methods::GET, url);
    return m;
}

} // namespace

TEST_F(HttpWriterTest, GetRequestIsWrittenAndMovedToIncoming)
{
    Client::ParseData data;
    boost::shared_ptr<Message> m = Request(u"http://127.0.0.1:8080/a/b?c=1");
    m->Request->Headers[u"Host"] = u"127.0.0.1:8080";
    data.outgoing.push_back(m);
    int written = 0;
    HttpWriter::Events events;
    // The flag adds 1 for a request and 0 for a response, so the count also proves which kind was
    // reported.
    events.written = [&](const boost::shared_ptr<Message>&, bool request) { written += request; };
    EXPECT_TRUE(HttpWriter(data, fds[0]).Write(events));
    EXPECT_EQ("GET /a/b?c=1 HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n", Drain());
    EXPECT_EQ(1, written);
    EXPECT_TRUE(data.outgoing.empty());
    // A sent request moves to incoming, where it waits for its answer.
    ASSERT_EQ(1u, data.incoming.size());
    EXPECT_EQ(ReadyStates::Sent, m->ReadyState);
}

TEST_F(HttpWriterTest, ResponseBodyGoesOutAcrossFullSocket)
{
    Client::ParseData data;
    boost::shared_ptr<Message> m = Request(u"/x");
    // Set by hand to stand for a finished answer: the message is expected out as a status line
    // with the fields and content of Response.
    m->ReadyState = ReadyStates::Loaded;
    m->Status = 404;
    m->StatusText = u"Not Found";
    std::string body(5000, 'b');
    // A repeating alphabet instead of one letter, so that a piece lost, doubled or swapped between
    // two writes changes the text.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>('a' + i % 26);
    m->Response->Content.reset(new Content(reinterpret_cast<const unsigned char*>(body.data()), 5000));
    m->Response->Headers[u"Content-Type"] = u"text/plain";
    m->Response->Headers[u"Content-Length"] = u"5000";
    data.outgoing.push_back(m);
    std::string received;
    // Write sends what fits and Drain makes room for the next round. The limit of 100 turns a
    // writer that makes no progress into a failed check instead of an endless loop.
    for (int round = 0; round < 100 && !data.outgoing.empty(); ++round) {
        ASSERT_TRUE(HttpWriter(data, fds[0]).Write({}));
        received += Drain();
    }
    EXPECT_TRUE(data.outgoing.empty());
    EXPECT_TRUE(data.incoming.empty()); // a response is not awaited
    const std::string head
        = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 5000\r\n\r\n";
    EXPECT_EQ(head + body, received);
}

TEST_F(HttpWriterTest, LengthZeroWritesNoBodyAndMultipartGetsItsLength)
{
    Client::ParseData data;
    boost::shared_ptr<Message> m = Request(u"/x");
    m->ReadyState = ReadyStates::Loaded;
    m->Status = 200;
    m->StatusText = u"OK";
    m->Response->Content.reset(new Content(reinterpret_cast<const unsigned char*>("abc"), 3));
    // The three bytes stay in place while Length says 0: the writer must go by Length. The
    // expected text also shows that no Content-Length is added for such an answer.
    m->Response->Content->Length = 0;
    m->Response->Headers[u"Content-Type"] = u"text/plain";
    data.outgoing.push_back(m);
    ASSERT_TRUE(HttpWriter(data, fds[0]).Write({}));
    EXPECT_EQ("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n", Drain());

    boost::shared_ptr<Message> post(new Message);
    post->Open(Methods::POST, u"http://127.0.0.1/up");
    // Two parts of three bytes each, with no length set anywhere; the writer has to join them and
    // work out the length itself.
    for (const char* text : { "one", "two" }) {
        boost::shared_ptr<Part> part(new Part);
        part->Content.reset(new Content(reinterpret_cast<const unsigned char*>(text), 3));
        post->Request->Parts.Add(part);
    }
    data.outgoing.push_back(post);
    ASSERT_TRUE(HttpWriter(data, fds[0]).Write({}));
    const std::string wire = Drain();
    const size_t end = wire.find("\r\n\r\n");
    ASSERT_NE(std::string::npos, end);
    // Writing leaves the joined parts in Request->Content, so its Length can be compared with what
    // went over the wire.
    ASSERT_TRUE(post->Request->Content);
    EXPECT_NE(
        std::string::npos, wire.find("Content-Length: " + std::to_string(post->Request->Content->Length)));
    // The body begins 4 bytes after end, past the blank line's "\r\n\r\n". With end at 100 and 250
    // bytes in total, the body would be 146 bytes long.
    EXPECT_EQ(static_cast<size_t>(post->Request->Content->Length), wire.size() - end - 4);
}

TEST_F(HttpWriterTest, InjectionIsRefused)
{
    Client::ParseData data;
    // A request target or field with a line break fails the request.
    boost::shared_ptr<Message> bad = Request(u"http://127.0.0.1/a");
    // Written as it stands, the line break would end field X and make "Evil: 2" a field of its
    // own.
    bad->Request->Headers[u"X"] = u"1\r\nEvil: 2";
    data.outgoing.push_back(bad);
    int refused = 0;
    HttpWriter::Events events;
    events.refused = [&](const boost::shared_ptr<Message>&) { ++refused; };
    // Write still returns true: a refused message is reported through the event and does not count
    // as a failure of the connection.
    ASSERT_TRUE(HttpWriter(data, fds[0]).Write(events));
    EXPECT_EQ(1, refused);
    // Not even the request line may have left, so the fields must be checked before the first byte
    // is sent.
    EXPECT_EQ("", Drain());

    // NUL in a field name or value too.
    for (const std::u16string& text : { std::u16string(u"a\0b", 3) }) {
        boost::shared_ptr<Message> nul = Request(u"http://127.0.0.1/a");
        // The length is passed explicitly, which keeps the NUL and the unit after it in the value.
        nul->Request->Headers[u"X"] = StringBuffer(text.data(), static_cast<int32_t>(text.size()));
        data.outgoing.push_back(nul);
        ASSERT_TRUE(HttpWriter(data, fds[0]).Write(events));
        // The counter runs on from the request above, hence 2. A further entry in the list would
        // need a count that grows with it.
        EXPECT_EQ(2, refused);
        EXPECT_EQ("", Drain());
    }
    // ExtractHeaders appends: the text already in the block stays, and the fields follow it,
    // closed by an empty line.
    StringBuffer block(u"before\n");
    Body body;
    body.Headers[u"A"] = u"1";
    body.Headers[u"B"] = u"two words";
    ASSERT_TRUE(HttpWriter::ExtractHeaders(body, block));
    EXPECT_EQ(StringBuffer(u"before\nA: 1\r\nB: two words\r\n\r\n"), block);

    // A response with a line break in its reason phrase becomes a bare 500.
    boost::shared_ptr<Message> r = Request(u"/x");
    r->ReadyState = ReadyStates::Loaded;
    r->Status = 200;
    r->StatusText = u"OK\r\nSet-Cookie: a=b";
    // This content must not follow the replacement answer, which announces a length of 0.
    r->Response->Content.reset(new Content(reinterpret_cast<const unsigned char*>("abc"), 3));
    data.outgoing.push_back(r);
    ASSERT_TRUE(HttpWriter(data, fds[0]).Write(events));
    EXPECT_EQ("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n", Drain());
}

TEST_F(HttpWriterTest, FieldsOfEveryLengthAreCheckedAndWrittenAsUtf8)
{
    // ASCII fields are narrowed eight units at a time, then one by one: a
    // stop or a character beyond ASCII is found in either part, and a field
    // with one beyond ASCII is written as UTF-8, or refused when it has no
    // UTF-8 form. A reason phrase is held to the same: refused, its answer
    // becomes a bare 500.
    struct Case {
        // Index of the changed unit in a value of 12. 0 and 7 are the ends of the block of eight,
        // 8 and 11 the ends of the four units left over.
        int at;
        char16_t unit;
        const char* utf8; // null: the request is refused
        // True puts the value in a response's reason phrase, false in a request's X-Field.
        bool reason = false;
    };
    const Case cases[] = {
        { 0, u'\r', nullptr },
        { 7, u'\n', nullptr },
        { 8, 0, nullptr },
        { 11, u'\r', nullptr },
        { 0, u'\u00e9', "\xc3\xa9" },
        { 7, u'\u00ff', "\xc3\xbf" },
        { 8, u'\u4e2d', "\xe4\xb8\xad" },
        { 3, u'\uac00', "\xea\xb0\x80" },
        { 11, u'\ufffd', "\xef\xbf\xbd" },
        // A lone surrogate has no UTF-8 form: the field would go out empty.
        { 3, u'\xd800', nullptr },
        { 8, u'\xdc00', nullptr },
        { 11, u'\xdbff', nullptr },
        { 0, u'\u00e9', "\xc3\xa9", true },
        { 11, u'\u4e2d', "\xe4\xb8\xad", true },
        { 7, u'\n', nullptr, true },
        { 0, u'\xd800', nullptr, true },
        { 11, u'\xdc00', nullptr, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        std::u16string value(12, u'v');
        value[static_cast<size_t>(c.at)] = c.unit;
        // The expected bytes: one 'v' gives way to the UTF-8 form. For U+4E2D at index 8 that
        // makes 11 + 3 = 14 bytes.
        std::string expected(12, 'v');
        if (c.utf8)
            expected.replace(static_cast<size_t>(c.at), 1, c.utf8);
        Client::ParseData data;
        if (c.reason) {
            boost::shared_ptr<Message> r = Request(u"/x");
            r->ReadyState = ReadyStates::Loaded;
            r->Status = 200;
            r->StatusText = StringBuffer(value.data(), static_cast<int32_t>(value.size()));
            data.outgoing.push_back(r);
            ASSERT_TRUE(HttpWriter(data, fds[0]).Write({}));
            // This answer has neither fields nor content, so the empty line comes straight after
            // the status line.
            EXPECT_EQ(c.utf8 ? "HTTP/1.1 200 " + expected + "\r\n\r\n"
                             : std::string("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n"),
                Drain());
            continue;
        }
        boost::shared_ptr<Message> m = Request(u"http://127.0.0.1/a");
        // The explicit length matters for the case with a NUL at index 8, which has to reach the
        // writer with the units behind it.
        m->Request->Headers[u"X-Field"] = StringBuffer(value.data(), static_cast<int32_t>(value.size()));
        data.outgoing.push_back(m);
        int refused = 0;
        HttpWriter::Events events;
        events.refused = [&](const boost::shared_ptr<Message>&) { ++refused; };
        ASSERT_TRUE(HttpWriter(data, fds[0]).Write(events));
        if (!c.utf8) {
            EXPECT_EQ(1, refused);
            EXPECT_EQ("", Drain());
            continue;
        }
        EXPECT_EQ(0, refused);
        EXPECT_EQ("GET /a HTTP/1.1\r\nX-Field: " + expected + "\r\n\r\n", Drain());
    }
}

TEST_F(HttpWriterTest, TlsClientSendsItsFirstFlightBeforeAnyRequest)
{
    boost::shared_ptr<TransportLayerSecurity> tls
        = TransportLayerSecurity::CreateClient(u"127.0.0.1", nullptr, nullptr);
    ASSERT_TRUE(tls);
    Client::ParseData data;
    data.outgoing.push_back(Request(u"https://127.0.0.1/x"));
    // One writer serves both calls here, with the TLS object carrying the handshake between them.
    HttpWriter writer(data, fds[0], tls.get());
    ASSERT_TRUE(writer.Write(HttpWriter::Events()));
    const std::string hello = Drain();
    // One handshake record, and the request waits for the handshake.
    ASSERT_GT(hello.size(), 5u);
    // 0x16 is the TLS record type for a handshake; the record header before its payload takes 5
    // bytes.
    EXPECT_EQ(0x16, static_cast<unsigned char>(hello[0]));
    EXPECT_EQ(1u, data.outgoing.size());
    EXPECT_EQ(Client::ParseData::States::Waiting, data.sendState);
    // The server has not answered the first flight, so a second Write has nothing to add and must
    // not repeat it.
    ASSERT_TRUE(writer.Write(HttpWriter::Events()));
    EXPECT_EQ("", Drain());
}

// Frames larger than the socket takes leave in parts across writes, whole
// and in order, a frame queued while another is half sent waits behind it,
// and nothing is counted unsent once all are out.
TEST_F(HttpWriterTest, FramesGoOutWholeAndInOrderAcrossFullSocket)
{
    Client::ParseData data;
    // Builds n bytes that cycle through 23 characters starting at first. The different starts make
    // frames in the wrong order visible.
    auto bytes = [](size_t n, char first) {
        std::string s(n, ' ');
        for (size_t i = 0; i < n; ++i)
            s[i] = static_cast<char>(first + i % 23);
        return s;
    };
    auto frame = [](const std::string& s) {
        return ByteBuffer(reinterpret_cast<const unsigned char*>(s.data()), 0, static_cast<int>(s.size()));
    };
    const std::vector<std::string> frames
        = { bytes(1, 'a'), bytes(9000, 'b'), bytes(3, 'c'), bytes(30000, 'd'), bytes(2, 'e') };
    data.QueueFrame(frame(frames[0]));
    ByteBuffer handed = frame(frames[1]);
    data.QueueFrame(std::move(handed));
    // Queuing a moved buffer takes its bytes and leaves the caller's buffer empty.
    EXPECT_EQ(*handed.Length, 0);
    // 1 + 9000 bytes, since nothing has been written yet.
    EXPECT_EQ(9001, data.Unsent());

    ASSERT_TRUE(HttpWriter(data, fds[0]).Write({}));
    // The second frame did not fit: it is being sent when the rest arrive.
    ASSERT_TRUE(data.sendingFrame);
    const ByteBuffer third = frame(frames[2]);
    data.QueueFrame(third);
    data.QueueFrame(frame(frames[3]));
    data.QueueFrame(frame(frames[4]));
    std::string received = Drain();
    // Goes on until the queue is empty; the limit only stops a writer that no longer advances.
    for (int round = 0; round < 1000 && !data.frames.empty(); ++round) {
        ASSERT_TRUE(HttpWriter(data, fds[0]).Write({}));
        received += Drain();
    }
    std::string expected;
    for (const std::string& f : frames)
        expected += f;
    EXPECT_TRUE(data.frames.empty());
    EXPECT_FALSE(data.sendingFrame);
    EXPECT_EQ(0, data.Unsent());
    // 1 + 9000 + 3 + 30000 + 2 = 39006 bytes, counted over all the rounds.
    EXPECT_EQ(static_cast<long long>(expected.size()), data.bytesSent);
    EXPECT_EQ(expected.size(), received.size());
    // Compared as a plain truth value, so a mismatch does not print two strings of 39006 bytes.
    EXPECT_TRUE(expected == received);
}
