/*
 * Exercises the HTTP/1.1 reader without a socket: tests write raw bytes into a ParseData's receive
 * buffer, advance dataEnd, call Read, and check the result, the completed messages and what stays
 * buffered. ParseData is the state shared between reads; on the client side its incoming queue
 * must already hold the sent requests that the responses answer. Feed collects completed messages
 * and FeedEvents passes callbacks through, and both finish with a final Read that plays the
 * closing connection. The Downloads fixture does the same for bodies that go to disk, then
 * inspects the folder.
 */
#include "Voxtal/HttpReader.h"
#include "Voxtal/Body.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Content.h"
#include "Voxtal/Message.h"
#include "Voxtal/Url.h"

#include "PeerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Voxtal;
using voxtaltest::Names;
using voxtaltest::ReadText;

namespace {

// Narrows UTF-16 to char by dropping the high byte, so it is exact only for the ASCII these tests
// use. It stops at the first NUL, so text after an embedded NUL would not show up in a comparison.
std::string Text(const StringBuffer& s)
{
    std::string out;
    for (const char16_t* p = s; *p; ++p)
        out += static_cast<char>(*p);
    return out;
}

// What one Feed produced: the result of the last Read, and the messages completed up to then in
// order. Messages completed before a refusal stay in the list, and holding them here keeps their
// bodies alive after the reader is gone.
struct Outcome {
    HttpReader::Result result = HttpReader::Wait;
    std::vector<boost::shared_ptr<Message>> messages;
};

// Feeds bytes in slices of step (0: whole), then once more as final.
Outcome Feed(Client::ParseData& data, bool server, const std::string& bytes, size_t step,
    int maxBody = 1 << 20, const boost::shared_ptr<BodyBudget>& budget = boost::shared_ptr<BodyBudget>())
{
    // The reader lives only as long as this call, while data belongs to the caller, who can still
    // look at the state, the queue and the buffer afterwards.
    Outcome out;
    HttpReader reader(data, server, maxBody, budget);
    auto complete = [&](const boost::shared_ptr<Message>& m) { out.messages.push_back(m); };
    size_t at = 0;
    while (at < bytes.size()) {
        // With step 1 each byte gets its own Read, so every token, CRLF and chunk size is split at
        // each possible place. With step 0 all remaining bytes are offered, then cut down to the
        // free room after dataEnd.
        size_t n = step ? std::min(step, bytes.size() - at) : bytes.size() - at;
        n = std::min(n, static_cast<size_t>(data.inputCapacity - data.dataEnd));
        // A full buffer that the reader did not shrink can take nothing more. Leaving the loop
        // avoids spinning forever and lets the final Read give the verdict.
        if (n == 0)
            break;
        // The arguments are the offset in the receive buffer, the source, the offset in the source
        // and the count. The bytes must be in place and dataEnd moved before Read, which sees only
        // what lies below dataEnd.
        data.input.Write(data.dataEnd, reinterpret_cast<const unsigned char*>(bytes.data()),
            static_cast<int>(at), static_cast<int>(n), false);
        data.dataEnd += static_cast<int>(n);
        at += n;
        out.result = reader.Read(false, complete);
        // Anything but Wait ends the conversation, so the rest of the bytes is not fed and no
        // final Read follows.
        if (out.result != HttpReader::Wait)
            return out;
    }
    // The final Read is what completes a body framed by the end of the connection: "POST /p" with
    // no length and then "abc" is reported as a message only here.
    out.result = reader.Read(true, complete);
    return out;
}

// Feeds bytes whole, then once more as final, reporting through events.
HttpReader::Result FeedEvents(Client::ParseData& data, bool server, const std::string& bytes,
    const HttpReader::Events& events, int maxBody = 1 << 20,
    const boost::shared_ptr<BodyBudget>& budget = boost::shared_ptr<BodyBudget>())
{
    // Same loop as Feed without the slicing, for tests that need more callbacks than complete.
    // Bytes longer than the free room still arrive over several reads.
    HttpReader reader(data, server, maxBody, budget);
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t n = std::min(bytes.size() - at, static_cast<size_t>(data.inputCapacity - data.dataEnd));
        data.input.Write(data.dataEnd, reinterpret_cast<const unsigned char*>(bytes.data()),
            static_cast<int>(at), static_cast<int>(n), false);
        data.dataEnd += static_cast<int>(n);
        at += n;
        const HttpReader::Result result = reader.Read(false, events);
        if (result != HttpReader::Wait)
            return result;
    }
    return reader.Read(true, events);
}

std::string BodyText(const Part& body)
{
    if (!body.Content)
        return "<none>";
    const ByteBuffer& b = body.Content->Bytes;
    return std::string(static_cast<const char*>(b), static_cast<size_t>(body.Content->Length));
}

// A request as the client side has it once its bytes have gone out. Pushed onto
// ParseData::incoming, it is the message that the next final response fills in.
boost::shared_ptr<Message> Sent(Methods::Enumeration method = Methods::GET)
{
    boost::shared_ptr<Message> m(new Message);
    m->Open(method, u"http://127.0.0.1/x");
    m->ReadyState = ReadyStates::Sent;
    return m;
}

// One conversation and its expected end. When result is not Wait, bodies is not looked at, so the
// refused rows leave it empty.
struct Row {
    const char* name;
    bool server;
    std::string bytes;
    HttpReader::Result result;
    std::vector<std::string> bodies; // of the messages completed, in order
    int outstanding; // client side: requests sent
};

// The shared table of framing cases. Sizes are chosen to tell refusals apart under Feed's default
// cap of 1048576: chunk size FFFFFFFFF has nine hex digits and is a Violation, while 7FFFFFFF is a
// well-formed 2147483647 and therefore TooLarge. Likewise "Content-Length: 0x10" is malformed, but
// twenty nines are a valid number that is merely too big.
const std::vector<Row>& Rows()
{
    // The "target with NUL" row passes its length, 30, because a std::string built from the bare
    // literal would end at the NUL and test a truncated line instead. A chunked row reads as size,
    // data, CRLF: "4;ext=1" gives "Wiki" with the extension skipped, "5" gives "pedia", and "0"
    // ends the body as "Wikipedia".
    static const std::vector<Row> rows = {
        { "get", true, "GET /a?b=1 HTTP/1.1\r\nHost: x\r\n\r\n", HttpReader::Wait, { "<none>" }, 0 },
        { "post length", true, "POST /p HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello",
            HttpReader::Wait, { "hello" }, 0 },
        { "post until close", true, "POST /p HTTP/1.1\r\nHost: x\r\n\r\nabc", HttpReader::Wait, { "abc" },
            0 },
        { "chunked twice", true,
            "POST /c HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: "
            "chunked\r\n\r\n4;ext=1\r\nWiki\r\n5\r\npedia\r\n0\r\nX-T: "
            "1\r\n\r\nPOST /c HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: "
            "chunked\r\n\r\n4\r\nWiki\r\n5\r\npedia\r\n0\r\n\r\n",
            HttpReader::Wait, { "Wikipedia", "Wikipedia" }, 0 },
        { "lower-case length", true,
            "POST /p HTTP/1.1\r\nHost: x\r\ncontent-length: 2\r\n\r\nokGET / HTTP/1.1\r\nHost: x\r\n\r\n",
            HttpReader::Wait, { "ok", "<none>" }, 0 },
        { "lower-case chunked", true,
            "PUT /p HTTP/1.1\r\nHost: x\r\ntransfer-encoding: Chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n",
            HttpReader::Wait, { "ok" }, 0 },
        { "pipelined", true,
            "GET /1 HTTP/1.1\r\nHost: x\r\n\r\nGET /2 HTTP/1.1\r\nHost: x\r\n\r\nDELETE /3 HTTP/1.1\r\nHost: "
            "x\r\n\r\n",
            HttpReader::Wait, { "<none>", "<none>", "<none>" }, 0 },
        { "three responses", false,
            "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\naHTTP/1.1 404 Not Found\r\nContent-Length: "
            "0\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nbc",
            HttpReader::Wait, { "a", "<none>", "bc" }, 3 },
        { "response until close", false, "HTTP/1.1 200 OK\r\n\r\nrest", HttpReader::Wait, { "rest" }, 1 },
        { "lower-case method", true, "get / HTTP/1.1\r\nHost: x\r\n\r\n", HttpReader::Violation, {}, 0 },
        { "other version", true, "GET / HTTP/1.0\r\n\r\n", HttpReader::Violation, {}, 0 },
        { "empty start line", true, "\r\n", HttpReader::Violation, {}, 0 },
        { "stray bytes", true, "\x01\x02garbage\r\n", HttpReader::Violation, {}, 0 },
        { "header without colon", true, "GET / HTTP/1.1\r\nHost: x\r\nNoColon\r\n\r\n", HttpReader::Violation,
            {}, 0 },
        { "length hex", true, "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 0x10\r\n\r\n",
            HttpReader::Violation, {}, 0 },
        { "length hash", true, "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: #10\r\n\r\n",
            HttpReader::Violation, {}, 0 },
        { "length max", true, "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: max\r\n\r\n",
            HttpReader::Violation, {}, 0 },
        { "length negative", true, "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n",
            HttpReader::Violation, {}, 0 },
        { "two lengths", true,
            "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\ncontent-length: 2\r\n\r\nab",
            HttpReader::Violation, {}, 0 },
        { "length past cap", true, "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 2000000000\r\n\r\n",
            HttpReader::TooLarge, {}, 0 },
        { "chunk nine digits", true,
            "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFF\r\n",
            HttpReader::Violation, {}, 0 },
        { "chunk past cap", true,
            "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n7FFFFFFF\r\n",
            HttpReader::TooLarge, {}, 0 },
        { "chunk without crlf", true,
            "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nokX\r\n",
            HttpReader::Violation, {}, 0 },
        { "status without request", false, "HTTP/1.1 200 OK\r\n\r\n", HttpReader::Violation, {}, 0 },
        { "status code 600", false, "HTTP/1.1 600 No\r\n\r\n", HttpReader::Violation, {}, 1 },
        { "target with NUL", true, std::string("GET /a\0b HTTP/1.1\r\nHost: x\r\n\r\n", 30),
            HttpReader::Violation, {}, 0 },
        // Framing as RFC 9112 has it: anything two peers could read two ways
        // is refused. Here the chunked body would hide a second request.
        { "length and chunked", true,
            "POST /p HTTP/1.1\r\nHost: x\r\nContent-Length: 30\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"
            "GET /hidden HTTP/1.1\r\nHost: x\r\n\r\n",
            HttpReader::Violation, {}, 0 },
        { "coding not chunked", true, "POST /p HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\nabc",
            HttpReader::Violation, {}, 0 },
        { "chunked not last", true,
            "POST /p HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: "
            "identity\r\n\r\n",
            HttpReader::Violation, {}, 0 },
        { "chunked twice", true, "POST /p HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked, chunked\r\n\r\n",
            HttpReader::Violation, {}, 0 },
        { "coding before chunked", true,
            "POST /p HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
            HttpReader::NotImplemented, {}, 0 },
        { "blank before colon", true, "GET / HTTP/1.1\r\nHost: x\r\nContent-Length : 5\r\n\r\n",
            HttpReader::Violation, {}, 0 },
        { "folded line", true, "GET / HTTP/1.1\r\nHost: x\r\nX-A: 1\r\n  2\r\n\r\n", HttpReader::Violation,
            {}, 0 },
        { "folded with colon", true, "GET / HTTP/1.1\r\nHost: x\r\nX-A: 1\r\n Content-Length: 2\r\n\r\n",
            HttpReader::Violation, {}, 0 },
        { "empty name", true, "GET / HTTP/1.1\r\nHost: x\r\n: v\r\n\r\n", HttpReader::Violation, {}, 0 },
        { "invalid name", true, "GET / HTTP/1.1\r\nHost: x\r\nX(a): v\r\n\r\n", HttpReader::Violation, {},
            0 },
        { "bare LF", true, "GET / HTTP/1.1\r\nHost: x\nContent-Length: 5\r\n\r\n", HttpReader::Violation, {},
            0 },
        { "bare CR", true, "GET / HTTP/1.1\r\nHost: x\rContent-Length: 5\r\n\r\n", HttpReader::Violation, {},
            0 },
        { "no Host", true, "GET / HTTP/1.1\r\nAccept: */*\r\n\r\n", HttpReader::Violation, {}, 0 },
        { "two Hosts", true, "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", HttpReader::Violation, {}, 0 },
        { "the same Host twice", true, "GET / HTTP/1.1\r\nHost: a\r\nhost: a\r\n\r\n", HttpReader::Violation,
            {}, 0 },
        { "empty Host", true, "GET / HTTP/1.1\r\nHost:\r\n\r\n", HttpReader::Wait, { "<none>" }, 0 },
        { "length 2^31", true, "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 2147483648\r\n\r\n",
            HttpReader::TooLarge, {}, 0 },
        { "length of 20 digits", true,
            "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999\r\n\r\n",
            HttpReader::TooLarge, {}, 0 },
        { "NUL in the decoded path", true, "GET /a%00b HTTP/1.1\r\nHost: x\r\n\r\n", HttpReader::Violation,
            {}, 0 },
        { "interim answers", false,
            "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
            "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
            HttpReader::Wait, { "ok" }, 1 },
        { "response with both framings", false,
            "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
            HttpReader::Violation, {}, 1 },
        { "response coding not chunked", false, "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
            HttpReader::Violation, {}, 1 },
        { "bare LF in a status line", false, "HTTP/1.1 200 O\nK\r\nContent-Length: 0\r\n\r\n",
            HttpReader::Violation, {}, 1 },
    };
    return rows;
}

} // namespace

// Runs each row twice, whole and one byte at a time, and expects the same outcome. This catches
// code that works only when a line or chunk arrives in a single read.
TEST(HttpReader, TableWholeAndByteByByte)
{
    for (const Row& row : Rows())
        for (size_t step : { size_t(0), size_t(1) }) {
            SCOPED_TRACE(std::string(row.name) + (step ? " byte by byte" : " whole"));
            Client::ParseData data;
            // Responses are matched to requests already sent. With none queued, even a well-formed
            // "200 OK" is a Violation, which the row "status without request" relies on.
            for (int i = 0; i < row.outstanding; ++i)
                data.incoming.push_back(Sent());
            const Outcome out = Feed(data, row.server, row.bytes, step);
            EXPECT_EQ(row.result, out.result);
            // After a refusal only the result is defined by the table; the messages and the parse
            // state are not compared.
            if (row.result != HttpReader::Wait)
                continue;
            // Must be an ASSERT: the loop below indexes row.bodies by the number of messages, and
            // would run past its end if more completed than expected.
            ASSERT_EQ(row.bodies.size(), out.messages.size());
            for (size_t i = 0; i < out.messages.size(); ++i) {
                const Message& m = *out.messages[i];
                EXPECT_EQ(row.bodies[i], BodyText(row.server ? *m.Request : *m.Response));
            }
            // Back in Waiting means nothing is half read, so the next start line could follow on
            // the same connection.
            EXPECT_EQ(Client::ParseData::States::Waiting, data.state);
        }
}

// A 1xx answer must not use up the queued request. One request is outstanding and two status lines
// arrive; the 100 is passed over and the 201 completes the message, with none of the interim
// header fields left in it.
TEST(HttpReader, InterimAnswersLeaveTheFinalOneWhole)
{
    Client::ParseData data;
    data.incoming.push_back(Sent());
    const Outcome out = Feed(data, false,
        "HTTP/1.1 100 Continue\r\nX-Interim: 1\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 4\r\n\r\ndone",
        0);
    ASSERT_EQ(1u, out.messages.size());
    const Message& m = *out.messages[0];
    EXPECT_EQ(201, m.Status);
    EXPECT_EQ("Created", Text(m.StatusText));
    EXPECT_FALSE(m.Response->Headers.Contains(u"X-Interim"));
    EXPECT_EQ("done", BodyText(*m.Response));
}

// Fields after the last chunk are merged into the request's headers, except those that would alter
// how it is framed or routed. Content-Length stays absent, Host keeps the "x" of the header
// section, and the harmless X-Checksum is added.
TEST(HttpReader, TrailerCannotAddFramingOrRoutingFields)
{
    Client::ParseData data;
    const Outcome out = Feed(data, true,
        "POST /c HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n"
        "Content-Length: 5\r\nHost: elsewhere\r\nX-Checksum: 1\r\n\r\n",
        0);
    ASSERT_EQ(1u, out.messages.size());
    const Header::Collection& headers = out.messages[0]->Request->Headers;
    EXPECT_FALSE(headers.Contains(u"Content-Length"));
    EXPECT_TRUE(headers[u"Host"] == u"x");
    EXPECT_TRUE(headers[u"X-Checksum"] == u"1");
}

// The proceed callback is the point where a server would send "100 Continue". It must fire once
// when a body is expected and none of it has arrived, and not at all when the body is already
// there, there is no body, or the request is refused.
TEST(HttpReader, ExpectContinueIsAskedForOnlyBeforeABody)
{
    const struct {
        const char* name;
        std::string bytes;
        int asked;
    } rows[] = {
        { "length, nothing sent yet",
            "POST / HTTP/1.1\r\nHost: x\r\nExpect: 100-Continue\r\nContent-Length: 3\r\n\r\n", 1 },
        { "chunked",
            "POST / HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nTransfer-Encoding: chunked\r\n\r\n", 1 },
        { "body already sent",
            "POST / HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\nabc", 0 },
        { "no body", "GET / HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n\r\n", 0 },
        { "not asked", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\n", 0 },
        { "too large: the final answer instead",
            "POST / HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 5000\r\n\r\n", 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Client::ParseData data;
        int asked = 0;
        HttpReader::Events events;
        events.proceed = [&](const boost::shared_ptr<Message>&) { ++asked; };
        // The cap of 1000 is what makes the last row fail: its announced 5000 bytes are too large,
        // so the client must not be invited to send them.
        HttpReader reader(data, true, 1000);
        data.input.Write(0, reinterpret_cast<const unsigned char*>(row.bytes.data()), 0,
            static_cast<int>(row.bytes.size()), false);
        data.dataEnd = static_cast<int>(row.bytes.size());
        // A single non-final Read, because the expectation has to be answered while the connection
        // is still open and the client is waiting.
        reader.Read(false, events);
        EXPECT_EQ(row.asked, asked);
    }
}

// Shows back-pressure: while events.full answers true the reader leaves the next request line in
// the buffer and reports Paused instead of consuming it.
TEST(HttpReader, AFullConnectionHoldsItsNextRequestLine)
{
    Client::ParseData data;
    bool full = true;
    int completed = 0;
    HttpReader::Events events;
    events.full = [&]() { return full; };
    events.complete = [&](const boost::shared_ptr<Message>&) { ++completed; };
    HttpReader reader(data, true);
    const std::string bytes = "GET /1 HTTP/1.1\r\nHost: x\r\n\r\nGET /2 HTTP/1.1\r\nHost: x\r\n\r\n";
    data.input.Write(
        0, reinterpret_cast<const unsigned char*>(bytes.data()), 0, static_cast<int>(bytes.size()), false);
    data.dataEnd = static_cast<int>(bytes.size());
    // Being paused is not an error, so the result is still Wait; Paused is what tells it apart
    // from simply needing more bytes.
    EXPECT_EQ(HttpReader::Wait, reader.Read(false, events));
    EXPECT_TRUE(reader.Paused());
    EXPECT_EQ(0, completed);
    EXPECT_EQ(static_cast<int>(bytes.size()), data.dataEnd - data.readPosition); // kept, not dropped
    full = false;
    // No new bytes were written. The caller has to call Read again once there is room, since the
    // two requests are already buffered and no further input may ever arrive to trigger it.
    EXPECT_EQ(HttpReader::Wait, reader.Read(false, events));
    EXPECT_FALSE(reader.Paused());
    EXPECT_EQ(2, completed);
}

// Checks the fields filled from the start line and the headers, first as a server reading a
// request and then as a client reading a response byte by byte.
TEST(HttpReader, RequestLineStatusLineAndHeaders)
{
    Client::ParseData data;
    Outcome out = Feed(data, true, "OPTIONS /p/q?x=%20 HTTP/1.1\r\nHost:  h  \r\nA: 1\r\nA: 1\r\n\r\n", 0);
    ASSERT_EQ(1u, out.messages.size());
    const Message& request = *out.messages[0];
    EXPECT_EQ(Methods::OPTIONS, request.Method);
    EXPECT_EQ(ReadyStates::Open, request.ReadyState);
    // Blanks around a value are not part of it: "Host:  h  " is stored as "h".
    EXPECT_EQ("h", Text(request.Request->Headers[u"Host"]));
    // The two fields are Host and A. The second "A: 1" has the same name and the same value as the
    // first and adds nothing.
    EXPECT_EQ(2, *request.Request->Headers.Count); // an equal field is not repeated

    Client::ParseData client;
    client.incoming.push_back(Sent());
    out = Feed(client, false, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", 1);
    ASSERT_EQ(1u, out.messages.size());
    EXPECT_EQ(404, out.messages[0]->Status);
    EXPECT_EQ("Not Found", Text(out.messages[0]->StatusText));
    // The finished response takes its request off the queue, so the next response would be matched
    // to the next request.
    EXPECT_TRUE(client.incoming.empty());
}

// Both the field name and its value are compared without regard to case, as "connection: Close"
// shows. CloseRequested only reports the wish; the reader still returns Wait.
TEST(HttpReader, ConnectionCloseMatchesIgnoringCase)
{
    Client::ParseData data;
    HttpReader reader(data, true);
    const std::string bytes = "GET / HTTP/1.1\r\nHost: x\r\nconnection: Close\r\n\r\n";
    data.input.Write(
        0, reinterpret_cast<const unsigned char*>(bytes.data()), 0, static_cast<int>(bytes.size()), false);
    data.dataEnd = static_cast<int>(bytes.size());
    // Passing nullptr means nobody listens for completion; the request is read and consumed all
    // the same.
    EXPECT_EQ(HttpReader::Wait, reader.Read(false, nullptr));
    EXPECT_TRUE(reader.CloseRequested());
    // Once all bytes are consumed the buffer starts again at offset 0, which gives the next read
    // its full capacity.
    EXPECT_EQ(0, data.dataEnd); // compacted
}

// Covers the limits on header sections: the number of fields, the length of one line, and the
// total size including trailers.
TEST(HttpReader, HeaderLimits)
{
    std::string many = "GET / HTTP/1.1\r\nHost: x\r\n";
    // The loop is inclusive and adds MaxFields + 1 fields on top of Host, so the count is over the
    // limit by two.
    for (int i = 0; i <= HttpReader::MaxFields; ++i)
        many += "F" + std::to_string(i) + ": v\r\n";
    Client::ParseData a;
    EXPECT_EQ(HttpReader::HeadersTooLarge, Feed(a, true, many + "\r\n", 0).result);

    // A line longer than the receive buffer can never complete.
    Client::ParseData b;
    // Fed in slices of 4096, so the line grows over several reads until the buffer has no room
    // left and no CRLF has been seen.
    EXPECT_EQ(HttpReader::HeadersTooLarge,
        Feed(b, true, "GET / HTTP/1.1\r\nHost: x\r\nX: " + std::string(16385, 'a') + "\r\n\r\n", 4096)
            .result);
    Client::ParseData c;
    // An endless start line gets a different result from an endless header line: before a request
    // line is recognised, the bytes are not a request at all.
    EXPECT_EQ(HttpReader::Violation, Feed(c, true, std::string(16385, 'a'), 0).result);

    // Trailers count against the same section.
    std::string trailer = "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n";
    // Each trailer line is short enough to be read on its own; about 70 KB of them together exceed
    // what a section may hold. Without this limit a sender could go on adding trailers after a
    // finished body.
    for (int i = 0; i < 70; ++i)
        trailer += "T" + std::to_string(i) + ": " + std::string(1000, 'v') + "\r\n";
    Client::ParseData d;
    EXPECT_EQ(HttpReader::HeadersTooLarge, Feed(d, true, trailer + "\r\n", 0).result);
}

// These bodies do not announce their full length, so the cap cannot be checked up front and has to
// be enforced while the buffer grows.
TEST(HttpReader, BodiesGrowUpToTheCap)
{
    const std::string body(300000, 'z');
    Client::ParseData a;
    // No Content-Length: the 300000 bytes arrive 1000 at a time and the body ends with Feed's
    // final Read. It fits the cap of 1048576 here and exceeds the 100000 used next.
    Outcome out = Feed(a, true, "POST / HTTP/1.1\r\nHost: x\r\n\r\n" + body, 1000, 1 << 20);
    ASSERT_EQ(1u, out.messages.size());
    EXPECT_EQ(body, BodyText(*out.messages[0]->Request));

    Client::ParseData b;
    EXPECT_EQ(HttpReader::TooLarge,
        Feed(b, true, "POST / HTTP/1.1\r\nHost: x\r\n\r\n" + body, 1000, 100000).result);

    std::string chunked = "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Hex 1000 is 4096, so thirty chunks make 122880 bytes. Each chunk alone is far below the cap
    // of 100000; the refusal must come from the running total.
    for (int i = 0; i < 30; ++i)
        chunked += "1000\r\n" + std::string(4096, 'c') + "\r\n";
    Client::ParseData c;
    EXPECT_EQ(HttpReader::TooLarge, Feed(c, true, chunked + "0\r\n\r\n", 0, 100000).result);
}

// The boundary contains a blank and therefore has to be quoted; the second variant adds a
// parameter after it, which must not become part of the boundary. The preamble before the first
// delimiter belongs to no part.
TEST(HttpReader, MultipartIsCutIntoParts)
{
    const std::string body
        = "preamble\r\n--a b\r\nContent-Type: text/plain\r\n\r\none\r\n--a b\r\n\r\ntwo\r\n--a b--\r\n";
    for (const char* type :
        { "multipart/mixed; boundary=\"a b\"", "multipart/mixed; boundary=\"a b\"; x=y" }) {
        SCOPED_TRACE(type);
        Client::ParseData data;
        const Outcome out = Feed(data, true,
            std::string("POST / HTTP/1.1\r\nHost: x\r\nContent-Type: ") + type
                + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
            7);
        // The slices of 7 bytes cut through delimiters and part headers, so the parts cannot
        // depend on how the body arrived.
        ASSERT_EQ(1u, out.messages.size());
        const Body& request = *out.messages[0]->Request;
        ASSERT_EQ(2, *request.Parts.Count);
        EXPECT_EQ("one", BodyText(*request.Parts[0]));
        EXPECT_EQ("text/plain", Text(request.Parts[0]->Headers[u"Content-Type"]));
        EXPECT_EQ("two", BodyText(*request.Parts[1]));
        EXPECT_EQ(body, BodyText(request)); // the whole stays
    }
    // A part section without its end is no part.
    Client::ParseData data;
    // The part is never closed by another "--b" line. The message itself is complete, since its
    // Content-Length of 10 is met, so it is delivered with no parts instead of being refused.
    const std::string cut = "--b\r\n\r\none";
    const Outcome out = Feed(data, true,
        "POST / HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/mixed; boundary=b\r\nContent-Length: "
            + std::to_string(cut.size()) + "\r\n\r\n" + cut,
        0);
    ASSERT_EQ(1u, out.messages.size());
    EXPECT_EQ(0, *out.messages[0]->Request->Parts.Count);
}

// A POST of a multipart body with parts, each of the given bytes.
std::string MultipartPost(int parts, const std::string& part, const std::string& head = "")
{
    // Each part is the delimiter, the header lines, an empty line, the bytes and a CRLF. head must
    // be empty or end every field with its own CRLF, because the "\r\n" added after it is the
    // empty line that closes the section.
    std::string body;
    for (int i = 0; i < parts; ++i)
        body += "--b\r\n" + head + "\r\n" + part + "\r\n";
    body += "--b--\r\n";
    return "POST / HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/mixed; boundary=b\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Many tiny parts cost far more than their bytes, so their number, header fields and total cost
// are limited separately from the body size. The body caps of 4 MiB in the first two cases keep
// the byte limit out of the way, leaving the part count to decide.
TEST(HttpReader, MultipartPartsAreBoundedInNumberAndCost)
{
    // Holds MaxFields + 1 fields, X-0 onwards, one more than a part may have. Cutting the string
    // at "X-1:" drops X-0 and leaves exactly MaxFields, the largest section accepted.
    std::string manyFields;
    for (int i = 0; i <= HttpReader::MaxFields; ++i)
        manyFields += "X-" + std::to_string(i) + ": v\r\n";
    const struct {
        const char* name;
        std::string bytes;
        int maxBody;
        HttpReader::Result result;
        int parts;
    } cases[] = {
        { "as many as allowed", MultipartPost(HttpReader::MaxParts, "x"), 4 << 20, HttpReader::Wait,
            HttpReader::MaxParts },
        { "one more", MultipartPost(HttpReader::MaxParts + 1, "x"), 4 << 20, HttpReader::TooLarge, 0 },
        { "a part's header section too long", MultipartPost(1, "x", manyFields), 1 << 20,
            HttpReader::TooLarge, 0 },
        { "as many fields as a message", MultipartPost(1, "x", manyFields.substr(manyFields.find("X-1:"))),
            1 << 20, HttpReader::Wait, 1 },
        // 40 parts of 1000 bytes: 40 KB of bytes and 80 KB of parts.
        { "parts past the body limit", MultipartPost(40, std::string(1000, 'p')), 100000,
            HttpReader::TooLarge, 0 },
        { "fewer parts within it", MultipartPost(20, std::string(1000, 'p')), 100000, HttpReader::Wait, 20 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Client::ParseData data;
        const Outcome out = Feed(data, true, c.bytes, 0, c.maxBody);
        EXPECT_EQ(c.result, out.result);
        // A refused body delivers no message, so parts is compared only for the accepted cases;
        // the 0 in the other rows is a filler.
        if (c.result == HttpReader::Wait) {
            ASSERT_EQ(1u, out.messages.size());
            EXPECT_EQ(c.parts, *out.messages[0]->Request->Parts.Count);
        }
    }
    // The client reads a server's answer by the same bounds.
    std::string answer = MultipartPost(HttpReader::MaxParts + 1, "x");
    // "POST / HTTP/1.1" is 15 characters long, so this swaps the request line for a status line
    // and keeps the headers and body as they are.
    answer.replace(0, 15, "HTTP/1.1 200 OK");
    Client::ParseData data;
    data.incoming.push_back(Sent());
    EXPECT_EQ(HttpReader::TooLarge, Feed(data, false, answer, 0, 4 << 20).result);
}

// The parts callback decides whether a multipart body is cut at all. This body has one part more
// than allowed, which is TooLarge when cut, yet it is accepted here because the callback declines
// and the part limits then do not apply.
TEST(HttpReader, AMultipartBodyNobodyReadsIsLeftWhole)
{
    const std::string post = MultipartPost(HttpReader::MaxParts + 1, "x");
    HttpReader::Events events;
    std::vector<boost::shared_ptr<Message>> read;
    int asked = 0;
    // The comma expression counts the call and then returns false, which means "do not cut".
    events.parts = [&](const boost::shared_ptr<Message>&) { return ++asked, false; };
    events.complete = [&](const boost::shared_ptr<Message>& m) { read.push_back(m); };
    int announced = 0;
    events.headers
        = [&](const boost::shared_ptr<Message>&, const boost::shared_ptr<Part>&, int) { ++announced; };
    Client::ParseData data;
    ASSERT_EQ(HttpReader::Wait, FeedEvents(data, true, post, events));
    ASSERT_EQ(1u, read.size());
    EXPECT_EQ(1, asked);
    EXPECT_EQ(1, announced) << "the body's own header section only";
    const Body& request = *read[0]->Request;
    EXPECT_EQ(0, *request.Parts.Count);
    // The first empty line ends the message's header section, and the 4 skips its "\r\n\r\n". What
    // follows must equal the body byte for byte, delimiters included.
    EXPECT_EQ(post.substr(post.find("\r\n\r\n") + 4), BodyText(request));
}

// BodyBudget is shared between connections and limits the memory of all bodies together, whereas
// maxBody limits a single one. A lease lasts as long as something holds the body, so Held has to
// return to 0 after each scenario before the next one's numbers make sense.
TEST(HttpReader, BodiesHeldInMemoryLeaseTheBudget)
{
    const std::string post
        = "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n" + std::string(1000, 'b');
    // 10000 leaves room for the 3000 that a body of 1000 bytes costs: 1000 for the bytes and 2000
    // for the same text in 16-bit characters.
    boost::shared_ptr<BodyBudget> budget(new BodyBudget(10000));
    {
        Client::ParseData data;
        const Outcome out = Feed(data, true, post, 100, 1 << 20, budget);
        ASSERT_EQ(1u, out.messages.size());
        // Its bytes and their text.
        EXPECT_EQ(3000, budget->Held());
    }
    EXPECT_EQ(0, budget->Held()) << "given back with the last holder of the body";

    // Refused before a byte of the body is read: 503 while others hold the
    // budget, 413 when it could never fit.
    boost::shared_ptr<BodyBudget::Lease> other = budget->Take(8000);
    ASSERT_TRUE(other);
    Client::ParseData busy;
    // Only the header section is sent. The refusal can therefore come only from the announced
    // length.
    const std::string head = post.substr(0, post.size() - 1000);
    EXPECT_EQ(HttpReader::Unavailable, Feed(busy, true, head, 0, 1 << 20, budget).result);
    other.reset();
    budget->SetLimit(2000);
    Client::ParseData never;
    EXPECT_EQ(HttpReader::TooLarge, Feed(never, true, head, 0, 1 << 20, budget).result);
    EXPECT_EQ(0, budget->Held());

    // A body of unknown length leases its buffer as it grows.
    budget->SetLimit(40000);
    std::string chunked = "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Hex 800 is 2048, so four chunks make 8192 bytes. Counted three times for bytes and text that
    // is 24576, inside the limit of 40000.
    for (int i = 0; i < 4; ++i)
        chunked += "800\r\n" + std::string(2048, 'c') + "\r\n";
    Client::ParseData small;
    Outcome grown = Feed(small, true, chunked + "0\r\n\r\n", 0, 1 << 20, budget);
    ASSERT_EQ(1u, grown.messages.size());
    EXPECT_EQ(3 * 8192, budget->Held());
    // The message is the last holder of the body's lease. It has to go first, or its 24576 would
    // still be counted while the next body is read.
    grown.messages.clear();
    // Four more chunks are appended to the same text, which had no terminating chunk yet. The
    // 16384 bytes would cost 49152, more than the whole budget of 40000, so the answer is TooLarge
    // and not Unavailable.
    for (int i = 0; i < 4; ++i)
        chunked += "800\r\n" + std::string(2048, 'c') + "\r\n";
    {
        Client::ParseData large;
        EXPECT_EQ(HttpReader::TooLarge, Feed(large, true, chunked + "0\r\n\r\n", 0, 1 << 20, budget).result);
    }
    EXPECT_EQ(0, budget->Held()) << "a refused body gives back what it held";

    // A multipart body: its bytes, then its parts' copies when it is cut.
    budget->SetLimit(1 << 20);
    const std::string parts = MultipartPost(3, std::string(100, 'p'));
    Client::ParseData cut;
    Outcome three = Feed(cut, true, parts, 0, 1 << 20, budget);
    ASSERT_EQ(1u, three.messages.size());
    ASSERT_EQ(3, *three.messages[0]->Request->Parts.Count);
    // With three parts of 109 bytes each (5 for the delimiter line, 2 for the empty line, 100 of
    // content, 2 for the CRLF) and a closing line of 7, this is 334.
    const long long length = three.messages[0]->Request->Content->Length;
    // Each part's section: its empty header line and its hundred bytes.
    const long long partsCost = 3 * (HttpReader::PartOverhead + 3 * 102);
    EXPECT_EQ(length + partsCost, budget->Held());
    // The body and its parts hold separate leases. Dropping the whole body gives back its share
    // while the parts stay usable and accounted for.
    three.messages[0]->Request->Content.reset();
    EXPECT_EQ(partsCost, budget->Held()) << "the parts hold theirs";
}

// Three pipelined requests show when the headers callback runs and which length it gets: the
// announced 5, 0 for a request without a body, and the decoded size 3 for the chunked one.
TEST(HttpReader, HeadersReceivedAndProgress)
{
    Client::ParseData data;
    std::vector<int> announced;
    std::vector<std::pair<int, int>> progress;
    int completed = 0;
    HttpReader::Events events;
    events.headers = [&](const boost::shared_ptr<Message>&, const boost::shared_ptr<Part>&, int length) {
        announced.push_back(length);
    };
    events.progress = [&](const boost::shared_ptr<Message>&, int received, int length) {
        progress.emplace_back(received, length);
    };
    events.complete = [&](const boost::shared_ptr<Message>&) { ++completed; };
    ASSERT_EQ(HttpReader::Wait,
        FeedEvents(data, true,
            "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhelloGET /b HTTP/1.1\r\nHost: x\r\n\r\n"
            "POST /c HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
            events));
    EXPECT_EQ(3, completed);
    // The chunked body is announced once, whole, after its trailer.
    EXPECT_EQ((std::vector<int> { 5, 0, 3 }), announced);
    ASSERT_FALSE(progress.empty());
    // Progress starts with a report of 0 received before any body byte is taken. The whole "hello"
    // is in the same read, so the second report is already 5 of 5.
    EXPECT_EQ(std::make_pair(0, 5), progress.front());
    EXPECT_EQ(std::make_pair(5, 5), progress[1]);
}

// A headers listener may supply the Content that the body is read into. The reader's own cap then
// no longer applies, but the size of the supplied buffer does: 5000 bytes fit in 8000 and not in
// 4000.
TEST(HttpReader, ContentGivenByAListenerAndTheCap)
{
    const std::string big(5000, 'q');
    const std::string request = "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n" + big;
    for (int room : { 8000, 4000 }) {
        SCOPED_TRACE(room);
        Client::ParseData data;
        boost::shared_ptr<Message> read;
        HttpReader::Events events;
        // Runs before any body byte is stored, which is why a buffer installed here can still
        // receive the whole body.
        events.headers = [&](const boost::shared_ptr<Message>&, const boost::shared_ptr<Part>& part, int) {
            part->Content.reset(new Content);
            part->Content->Bytes.Resize(room);
        };
        events.complete = [&](const boost::shared_ptr<Message>& m) { read = m; };
        // Past the cap of 1,000 bytes, but into the listener's own buffer.
        const HttpReader::Result result = FeedEvents(data, true, request, events, 1000);
        if (room >= 5000) {
            // ASSERT guards the dereference of read, which stays null unless the message
            // completed.
            ASSERT_EQ(HttpReader::Wait, result);
            ASSERT_TRUE(read);
            EXPECT_EQ(big, BodyText(*read->Request));
        } else {
            EXPECT_EQ(HttpReader::TooLarge, result);
        }
    }
}

// Gives each test an empty folder and a client that saves answers through DownloadPath. Tests
// compare the folder's full listing, so a leftover temporary file counts as a failure just as
// wrong content does.
class Downloads : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name is the same for every test, so whatever an earlier one left is removed
        // first. Listings are compared exactly and would otherwise include it.
        folder = voxtaltest::TempDir() + "/downloads";
        std::system(("rm -rf '" + folder + "'").c_str());
        ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
    }
    // A client reading answers to one GET with DownloadPath set, the bytes
    // arriving as the socket would hand them over: as much as the receive
    // buffer has room for, one read at a time.
    HttpReader::Result Receive(const std::string& bytes, const std::string& path, bool cut = false)
    {
        // Both are made anew so that one test can call Receive several times. They are members
        // because tests look at them after the call, when the finished message is no longer in the
        // queue.
        data.reset(new Client::ParseData);
        message.reset(new Message);
        message->Open(Methods::GET, u"http://127.0.0.1/x");
        message->ReadyState = ReadyStates::Sent;
        message->DownloadPath = StringBuffer(path.c_str());
        data->incoming.push_back(message);
        // The cap of 16 MiB lies above the 9 MiB body of the largest test, so the size limit plays
        // no part here.
        HttpReader reader(*data, false, 1 << 24);
        HttpReader::Events events;
        HttpReader::Result result = HttpReader::Wait;
        // Only non-final reads are made, so an answer must carry a length or be chunked to
        // complete. Wait at the end does not prove completion by itself: a body that was cut short
        // returns it too, and the tests look at the files to tell them apart.
        for (size_t at = 0; at < bytes.size() && result == HttpReader::Wait;) {
            const int n = std::min(data->inputCapacity - data->dataEnd, static_cast<int>(bytes.size() - at));
            data->input.Write(data->dataEnd, reinterpret_cast<const unsigned char*>(bytes.data()),
                static_cast<int>(at), n, false);
            data->dataEnd += n;
            at += static_cast<size_t>(n);
            result = reader.Read(false, events);
        }
        if (cut)
            data->ResetAll(); // the connection closed before the body was whole
        return result;
    }

    // The folder the answers are saved under; the last argument of a test's Receive is either a
    // file in it or a folder of its own.
    std::string folder;
    std::unique_ptr<Client::ParseData> data;
    boost::shared_ptr<Message> message;
};

TEST_F(Downloads, BodyOverManyReadsIsWholeInTheFileAndItsMapping)
{
    // 9437184 bytes, too many for one read, so the file is put together from many pieces.
    std::string body(9 << 20, '\0');
    // The i / 4096 term shifts the pattern at each 4096-byte block: offset 0 is 'a' and offset
    // 4096 is 'v'. A block that is lost, repeated or written at a neighbour's place therefore
    // changes the content.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    const std::string target = folder + "/large.bin";
    for (const bool older : { false, true }) {
        SCOPED_TRACE(older ? "replacing a file" : "a new file");
        if (older)
            ASSERT_TRUE(voxtaltest::WriteText(target, "older file"));
        else
            ::unlink(target.c_str());
        ASSERT_EQ(HttpReader::Wait,
            Receive("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
                target));
        EXPECT_TRUE(data->incoming.empty());
        // Compared as a bool so that a failure does not print both nine-megabyte strings.
        EXPECT_TRUE(ReadText(target) == body);
        const Content& content = *message->Response->Content;
        // The message's body is a mapping of the saved file, so a large download is not also held
        // on the heap.
        ASSERT_TRUE(content.Bytes.IsMapped());
        ASSERT_EQ(static_cast<int>(body.size()), *content.Bytes.Length);
        EXPECT_EQ(0, std::memcmp(static_cast<const unsigned char*>(content.Bytes), body.data(), body.size()));
        // The finished file is the only entry, so whatever name the bytes were gathered under is
        // gone.
        EXPECT_EQ(std::set<std::string> { "large.bin" }, Names(folder));
    }
}

// A download must leave either the complete new file or the untouched old one under the target
// name.
TEST_F(Downloads, FileIsReplacedOnlyWhenTheBodyIsWhole)
{
    const std::string target = folder + "/file.bin";
    ASSERT_TRUE(voxtaltest::WriteText(target, "older file"));
    ASSERT_EQ(HttpReader::Wait, Receive("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789", target));
    EXPECT_EQ("0123456789", ReadText(target));
    EXPECT_TRUE(message->Response->Content->Bytes.IsMapped());
    EXPECT_EQ(std::set<std::string> { "file.bin" }, Names(folder));

    ASSERT_TRUE(voxtaltest::WriteText(target, "older file"));
    // 100 bytes are promised and 10 arrive before the connection ends. The older file keeps its
    // content, and the partial data is removed with the reset.
    ASSERT_EQ(
        HttpReader::Wait, Receive("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789", target, true));
    EXPECT_EQ("older file", ReadText(target));
    EXPECT_EQ(std::set<std::string> { "file.bin" }, Names(folder));

    // A chunked body, gathered in memory, is written whole too.
    ASSERT_EQ(HttpReader::Wait,
        Receive("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n5\r\npedia\r\n0\r\n\r\n",
            target));
    EXPECT_EQ("Wikipedia", ReadText(target));
    EXPECT_EQ(std::set<std::string> { "file.bin" }, Names(folder));

    // A folder in the way is refused before anything is written.
    ASSERT_EQ(0, ::mkdir((folder + "/dir").c_str(), 0700));
    EXPECT_EQ(
        HttpReader::Violation, Receive("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", folder + "/dir"));
    EXPECT_EQ((std::set<std::string> { "dir", "file.bin" }), Names(folder));
}

// The saved file takes over the name itself. If the bytes were written through the link, they
// would land in a file outside the folder that the link's creator chose.
TEST_F(Downloads, ALinkInTheTargetsPlaceIsReplacedNotWrittenThrough)
{
    const std::string outside = voxtaltest::TempDir() + "/outside-of-downloads.txt";
    ASSERT_TRUE(voxtaltest::WriteText(outside, "not yours"));
    const std::string target = folder + "/file.bin";
    ASSERT_EQ(0, ::symlink(outside.c_str(), target.c_str()));
    ASSERT_EQ(HttpReader::Wait, Receive("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789", target));
    struct stat st { };
    // lstat looks at the entry itself. stat would follow a link and report a regular file even if
    // the link were still there.
    ASSERT_EQ(0, ::lstat(target.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ("0123456789", ReadText(target));
    EXPECT_EQ("not yours", ReadText(outside));
    ::unlink(outside.c_str());
}

// When no new file can be created in the folder, the answer is refused and the existing file stays
// as it was.
TEST_F(Downloads, AFolderThatCannotBeWrittenRefusesTheBodyAndKeepsItsFile)
{
    // Permission bits do not stop root, so the refusal could not be provoked.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into every folder";
    const std::string target = folder + "/file.bin";
    ASSERT_TRUE(voxtaltest::WriteText(target, "older file"));
    // Mode 0500 allows listing and reading but no new entries. The mode is put back right after
    // Receive, before the checks, so that the folder can be read and cleaned up whatever they
    // find.
    ASSERT_EQ(0, ::chmod(folder.c_str(), 0500));
    const HttpReader::Result result
        = Receive("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789", target);
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(HttpReader::Violation, result);
    EXPECT_EQ("older file", ReadText(target));
    EXPECT_EQ(std::set<std::string> { "file.bin" }, Names(folder));
}

// When a multipart answer is saved, DownloadPath names a folder and each part suggests its own
// file name. The suggestions come from the sender, so they must neither lead out of the folder nor
// replace or follow anything already in it.
TEST_F(Downloads, PartsStayInTheirFolderAndOverwriteNothing)
{
    const std::string parts = folder + "/parts";
    const std::string outside = folder + "/outside.txt";
    ASSERT_TRUE(voxtaltest::WriteText(outside, "outside"));
    ASSERT_EQ(0, ::mkdir(parts.c_str(), 0700));
    ASSERT_TRUE(voxtaltest::WriteText(parts + "/taken.txt", "taken"));
    ASSERT_EQ(0, ::symlink(outside.c_str(), (parts + "/planted.txt").c_str()));
    // One name climbs out of the folder, one is the folder itself, one belongs to an existing file
    // and one to a link pointing outside.
    const char* names[] = { "../x", ".", "taken.txt", "planted.txt" };
    std::string body;
    for (const char* name : names)
        body += std::string("--b\r\nContent-Disposition: attachment; filename=\"") + name
            + "\"\r\n\r\npart of " + name + "\r\n";
    body += "--b--\r\n";
    ASSERT_EQ(HttpReader::Wait,
        Receive("HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed; boundary=b\r\nContent-Length: "
                + std::to_string(body.size()) + "\r\n\r\n" + body,
            parts));
    ASSERT_EQ(4, *message->Response->Parts.Count);
    for (int i = 0; i < 4; ++i) {
        // Left in its file, as a whole body is: not decoded into memory.
        const Part& part = *(*message->Response).Parts[i];
        EXPECT_TRUE(part.Content->Bytes.IsMapped());
        EXPECT_TRUE(part.Content->Text.isEmpty());
        // The parts carry no Content-Type, and this is the type they then get.
        EXPECT_EQ("application/octet-stream", Text(part.Type.Essence));
    }
    EXPECT_EQ("outside", ReadText(outside));
    EXPECT_EQ("taken", ReadText(parts + "/taken.txt"));
    // A part saved literally as "../x" would appear here as "x".
    EXPECT_EQ((std::set<std::string> { "outside.txt", "parts" }), Names(folder));
    // Every part is a new plain file of the folder holding its own bytes.
    std::set<std::string> contents;
    for (const std::string& name : Names(parts)) {
        struct stat st;
        ASSERT_EQ(0, ::lstat((parts + "/" + name).c_str(), &st));
        // The planted link has to remain a link. It is skipped because reading it would return the
        // content of the file outside.
        if (name == "planted.txt") {
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            continue;
        }
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
        // Files are compared by content, not by name, so the test does not fix which substitute
        // names are chosen. The expected six contents are the whole body, the four parts and the
        // older "taken".
        contents.insert(ReadText(parts + "/" + name));
    }
    EXPECT_EQ((std::set<std::string> {
                  body, "part of ../x", "part of .", "part of taken.txt", "part of planted.txt", "taken" }),
        contents);
    // The undivided body is kept in the same folder under this name, next to the files cut from
    // it.
    EXPECT_EQ(body, ReadText(parts + "/_.download"));
}

// Checks the edges of the two search functions. In "ab\r\ncd\r" the pair starts at 2, and the CR
// at 6 is the last byte.
TEST(HttpReader, SeekHelpers)
{
    ByteBuffer b(reinterpret_cast<const unsigned char*>("ab\r\ncd\r"), 0, 7);
    EXPECT_EQ(2, seekcrlf(b, 0, 7));
    EXPECT_EQ(-1, seekcrlf(b, 3, 7)); // a CR at the end has no LF yet
    // The end is exclusive: the range 2 to 3 holds the CR but not its LF at 3, so there is no
    // match even though the buffer goes on.
    EXPECT_EQ(-1, seekcrlf(b, 2, 3));
    ByteBuffer d(reinterpret_cast<const unsigned char*>("--x"), 0, 3);
    ByteBuffer m(reinterpret_cast<const unsigned char*>("a--xb--x"), 0, 8);
    EXPECT_EQ(1, seekboundary(m, 0, d));
    // The second "--x" starts at 5 and ends with the buffer. The result is then 8, the buffer's
    // length, and not -1 as seekcrlf would return.
    EXPECT_EQ(8, seekboundary(m, 2, d)); // one byte must follow the match
}
