// The web-socket frame reader and the support around it, without sockets:
// every frame is also fed one byte at a time, so no split of a header,
// length, mask or payload changes the result.

#include "Voxtal/WebSocketFrameReader.h"
#include "Voxtal/Body.h"
#include "Voxtal/Message.h"
#include "Voxtal/WSData.h"
#include "Voxtal/WebSocketSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Voxtal;
using Reader = WebSocketFrameReader;

namespace {

// Builds the raw bytes of one web-socket frame: first byte, length, mask key, payload. By default
// it is a masked, final client frame. The caller passes rsv as bits already in place, such as
// 0x40. A given length changes only the number announced in the head, so a test can promise more
// payload than it sends.
std::string Frame(int opcode, const std::string& payload, bool fin = true, int rsv = 0, bool masked = true,
    unsigned long long length = ~0ull)
{
    // The default ~0 stands for "use the payload's own size", since 0 has to remain a length a
    // caller can announce.
    const unsigned long long n = length == ~0ull ? payload.size() : length;
    // Frame(1, ...) starts with 0x81. Without fin it is 0x01, and with rsv 0x40 it is 0xc1.
    std::string out(1, static_cast<char>((fin ? 0x80 : 0) | rsv | opcode));
    const char mask = masked ? static_cast<char>(0x80) : 0;
    // Lengths up to 125 fit the seven bits beside the mask bit; 126 and 127 there mark the two
    // longer forms.
    if (n < 126) {
        out += static_cast<char>(mask | static_cast<char>(n));
    } else if (n <= 0xffff) {
        // The 16-bit form is big-endian: 300 is 0x012c, so a masked frame carries 0xfe 0x01 0x2c.
        out += static_cast<char>(mask | 126);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n);
    } else {
        // The 64-bit form has eight big-endian bytes after the marker: 70000 is 0x011170, so five
        // zero bytes come before 0x01 0x11 0x70.
        out += static_cast<char>(mask | 127);
        for (int i = 7; i >= 0; --i)
            out += static_cast<char>(n >> (8 * i));
    }
    // An unmasked frame has no key at all. This is the form the server sends, so TextFramesTable
    // uses it to build what it expects.
    if (!masked)
        return out + payload;
    // The cast is needed where char is signed: 0xfa does not fit there, and braces refuse a
    // narrowing constant.
    const char key[4] = { 0x37, static_cast<char>(0xfa), 0x21, 0x3d };
    out.append(key, 4);
    // The key index starts again at 0 with each frame, so a continuation is masked independently
    // of the fragment before it.
    for (size_t i = 0; i < payload.size(); ++i)
        out += static_cast<char>(payload[i] ^ key[i % 4]);
    return out;
}

// "op:payload" per item, then "fail N" when the reader failed.
std::string Describe(const std::vector<Reader::Item>& items, int failure)
{
    // Items handed out before a failure stay in front of the "fail" part, so one string comparison
    // checks both the messages and the way reading ended.
    std::string out;
    for (const Reader::Item& item : items)
        out += std::to_string(item.opcode) + ":" + item.payload + " ";
    if (failure)
        out += "fail " + std::to_string(failure);
    return out;
}

// Feeds the bytes to a fresh reader in pieces of step bytes and stops at the first non-zero
// result. With bytes to read, step must be above 0 or the loop would not advance.
std::string ReadAll(const std::string& bytes, size_t step, int limit)
{
    Reader reader(limit);
    std::vector<Reader::Item> items;
    int failure = 0;
    // The last piece is cut to what remains: 10 bytes in steps of 4 are read as 4, 4 and 2.
    for (size_t at = 0; at < bytes.size() && !failure; at += step)
        failure = reader.Read(reinterpret_cast<const unsigned char*>(bytes.data()) + at,
            std::min(step, bytes.size() - at), items);
    return Describe(items, failure);
}

TEST(WebSocketFrameReader, FramesAndTheirOutcomesWholeAndByteByByte)
{
    // A close payload begins with its status code in two big-endian bytes: 0x03e8 is 1000, 0x03ed
    // is 1005 and 0x03e7 is 999.
    const std::string code1000("\x03\xe8", 2), code1005("\x03\xed", 2), code999("\x03\xe7", 2);
    // Literals holding a zero byte give their length explicitly, or the string would end there.
    // The row with the top bit set stops before the mask key, and "message above the limit" sends
    // a head without payload: both must fail on the length alone. A ping between fragments is
    // listed before the message because a message becomes an item only with its last fragment.
    const struct {
        const char* name;
        std::string bytes;
        // In the form Describe gives, including the space after each item.
        std::string expected;
    } cases[] = {
        { "text", Frame(1, "h\xc3\xa9llo"), "1:h\xc3\xa9llo " },
        { "empty text", Frame(1, ""), "1: " },
        { "binary not UTF-8", Frame(2, std::string("\xff\x00\xfe", 3)), std::string("2:\xff\x00\xfe ", 6) },
        { "16-bit length", Frame(1, std::string(300, 'a')), "1:" + std::string(300, 'a') + " " },
        { "64-bit length", Frame(2, std::string(70000, 'b')), "2:" + std::string(70000, 'b') + " " },
        { "fragments with a ping between", Frame(1, "ab", false) + Frame(9, "p") + Frame(0, "cd"),
            "9:p 1:abcd " },
        { "two messages", Frame(1, "x") + Frame(10, "q") + Frame(1, "y"), "1:x 10:q 1:y " },
        { "close with code and reason", Frame(8, code1000 + "bye"), "8:" + code1000 + "bye " },
        { "empty close, then nothing", Frame(8, "") + Frame(1, "late"), "8: " },
        { "unmasked", Frame(1, "x", true, 0, false), "fail 1002" },
        { "rsv1", Frame(1, "x", true, 0x40), "fail 1002" },
        { "rsv3", Frame(1, "x", true, 0x10), "fail 1002" },
        { "opcode 3", Frame(3, "x"), "fail 1002" },
        { "opcode 11", Frame(11, ""), "fail 1002" },
        { "ping of 126 bytes", Frame(9, std::string(126, 'p')), "fail 1002" },
        { "ping of 125 bytes", Frame(9, std::string(125, 'p')), "9:" + std::string(125, 'p') + " " },
        { "fragmented ping", Frame(9, "p", false), "fail 1002" },
        { "continuation first", Frame(0, "x"), "fail 1002" },
        { "text inside a message", Frame(1, "a", false) + Frame(1, "b"), "fail 1002" },
        { "top bit of 64-bit length", std::string("\x81\xff\x80\0\0\0\0\0\0\x01", 10), "fail 1002" },
        { "close of one byte", Frame(8, "x"), "fail 1002" },
        { "close code 1005", Frame(8, code1005), "fail 1002" },
        { "close code 999", Frame(8, code999), "fail 1002" },
        { "close code 1012", Frame(8, std::string("\x03\xf4", 2)), "8:" + std::string("\x03\xf4 ", 3) },
        { "close code 1014", Frame(8, std::string("\x03\xf6", 2)), "8:" + std::string("\x03\xf6 ", 3) },
        { "close code 1015", Frame(8, std::string("\x03\xf7", 2)), "fail 1002" },
        { "close code 1016", Frame(8, std::string("\x03\xf8", 2)), "fail 1002" },
        { "close reason not UTF-8", Frame(8, code1000 + "\xc3\x28"), "fail 1007" },
        { "overlong", Frame(1, "\xc0\xaf"), "fail 1007" },
        { "surrogate", Frame(1, "\xed\xa0\x80"), "fail 1007" },
        { "above U+10FFFF", Frame(1, "\xf4\x90\x80\x80"), "fail 1007" },
        { "cut sequence across fragments", Frame(1, "\xe2\x82", false) + Frame(0, "\xac"),
            "1:\xe2\x82\xac " },
        { "cut sequence at the end", Frame(1, "\xe2\x82", false) + Frame(0, "x"), "fail 1007" },
        { "message above the limit", Frame(2, "", true, 0, true, 2 * 1024 * 1024), "fail 1009" },
        { "fragments above the limit",
            Frame(2, std::string(600 * 1024, 'a'), false) + Frame(0, std::string(600 * 1024, 'b')),
            "fail 1009" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The step is the whole input, so this is a single Read. No row is empty, which keeps the
        // step above 0.
        EXPECT_EQ(c.expected, ReadAll(c.bytes, c.bytes.size(), Reader::DefaultMaxMessage));
        EXPECT_EQ(c.expected, ReadAll(c.bytes, 1, Reader::DefaultMaxMessage));
    }
}

TEST(WebSocketFrameReader, TextThatCannotBecomeUtf8FailsAsItArrives)
{
    // The first fragment of a long message: what it begins with decides.
    const struct {
        const char* name;
        std::string start;
        // 0 means the bytes could still grow into valid text, so the reader has to wait for more.
        int failure;
    } cases[] = {
        { "U+D800", "ok \xed\xa0\x80", 1007 },
        { "overlong slash", "\xc0\xaf", 1007 },
        { "overlong three bytes", "\xe0\x80", 1007 },
        { "0xFF", "\xff", 1007 },
        { "above U+10FFFF", "\xf4\x90", 1007 },
        { "lone continuation", "a\x80", 1007 },
        { "euro cut after two bytes", "\xe2\x82", 0 },
        { "four-byte character cut after one", "x\xf0", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A step of 4096 exceeds what is sent, a head of 14 bytes and a few of payload, so the
        // second round is one Read.
        for (const size_t step : { size_t(1), size_t(4096) }) {
            Reader reader;
            std::vector<Reader::Item> items;
            // The frame announces 512 KiB more than is sent.
            const std::string bytes = Frame(1, c.start, false, 0, true, c.start.size() + 512 * 1024);
            int failure = 0;
            for (size_t at = 0; at < bytes.size() && !failure; at += step)
                failure = reader.Read(reinterpret_cast<const unsigned char*>(bytes.data()) + at,
                    std::min(step, bytes.size() - at), items);
            EXPECT_EQ(c.failure, failure);
            // The announced payload is never completed, so no item may appear whether or not the
            // start was refused.
            EXPECT_TRUE(items.empty());
        }
    }
    // A character split across a frame's reads and across fragments is kept.
    Reader reader;
    std::vector<Reader::Item> items;
    // U+1F600 is f0 9f 98 80 in UTF-8; its four bytes are spread over three fragments as two, one
    // and one.
    const std::string bytes = Frame(1, "a\xf0\x9f", false) + Frame(0, "\x98", false) + Frame(0, "\x80z");
    for (const char byte : bytes)
        ASSERT_EQ(0, reader.Read(reinterpret_cast<const unsigned char*>(&byte), 1, items));
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ("a\xf0\x9f\x98\x80z", items[0].payload);
}

// Utf8Prefix answers two things: whether the bytes can still begin valid UTF-8, and through whole
// how many of them form complete characters. For "a\xc3" that is true and 1, as the second byte
// waits for its continuation.
TEST(WebSocketFrameReader, Utf8PrefixTellsCompleteCharactersFromACutOne)
{
    const struct {
        std::string bytes;
        bool possible;
        // Compared only where possible is true; the 0 in the other rows is a filler.
        size_t whole;
    } cases[] = {
        { "", true, 0 },
        { "abc", true, 3 },
        { "a\xc3", true, 1 },
        { "a\xc3\xa9", true, 3 },
        { "\xf0\x9f\x98", true, 0 },
        { "\xed\xa0", false, 0 },
        { "\xf5", false, 0 },
        { "\xc3\x28", false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // No row expects 99, so a call that leaves whole unset is noticed.
        size_t whole = 99;
        EXPECT_EQ(c.possible,
            Reader::Utf8Prefix(
                reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), whole));
        if (c.possible) {
            EXPECT_EQ(c.whole, whole);
        }
    }
}

TEST(WebSocketFrameReader, NothingIsReadAfterAFailure)
{
    Reader reader;
    std::vector<Reader::Item> items;
    // Both frames arrive in one Read, so the valid one behind the bad opcode must be dropped too.
    // The second Read below shows that the failure lasts across calls.
    const std::string bytes = Frame(3, "x") + Frame(1, "after");
    EXPECT_EQ(1002, reader.Read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), items));
    const std::string more = Frame(1, "more");
    EXPECT_EQ(1002, reader.Read(reinterpret_cast<const unsigned char*>(more.data()), more.size(), items));
    EXPECT_TRUE(items.empty());
}

// A valid upgrade request whose header names and values vary in case, with "upgrade" as the second
// entry of a list, so that accepting it takes case-insensitive matching and splitting at commas.
boost::shared_ptr<Message> Handshake()
{
    boost::shared_ptr<Message> request(new Message);
    request->Open(Methods::GET, u"/results?x=1");
    // The headers belong to the Body, so it is set before they are filled; a Body put in later
    // would arrive without them.
    request->Request.reset(new Body);
    Header::Collection& headers = request->Request->Headers;
    headers[u"upgrade"] = u"WebSocket";
    headers[u"CONNECTION"] = u"keep-alive, upgrade";
    headers[u"Sec-WebSocket-Version"] = u"13";
    headers[u"Sec-WebSocket-Key"] = u"dGhlIHNhbXBsZSBub25jZQ==";
    return request;
}

TEST(WebSocketFrameReader, AMessageBeingGatheredLeasesTheBudget)
{
    boost::shared_ptr<BodyBudget> budget(new BodyBudget(1000));
    const auto read = [](Reader& reader, const std::string& bytes, std::vector<Reader::Item>& items) {
        return reader.Read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), items);
    };
    // The readers' own limit of 1 MiB is far above the sizes used here, so the refusals come from
    // the shared budget of 1000: 600 + 500 is too much only while 600 are held, whereas 1200
    // exceeds it even when empty.
    Reader first(1 << 20, budget), second(1 << 20, budget), third(1 << 20, budget);
    std::vector<Reader::Item> items;
    EXPECT_EQ(0, read(first, Frame(Reader::Text, std::string(600, 'a'), false), items));
    EXPECT_EQ(600, budget->Held());
    // Beside it another does not fit for now; one that never could is too big.
    EXPECT_EQ(Reader::TryAgainLater, read(second, Frame(Reader::Text, std::string(500, 'b')), items));
    EXPECT_EQ(Reader::MessageTooBig, read(third, Frame(Reader::Binary, std::string(1200, 'c')), items));
    // Neither refused reader may leave a lease behind; only the first one's 600 bytes still count.
    EXPECT_EQ(600, budget->Held());
    // Whole, the message is handed on and holds nothing more.
    EXPECT_EQ(0, read(first, Frame(Reader::Continuation, std::string(100, 'a')), items));
    ASSERT_EQ(1u, items.size());
    // The 600 bytes of the first fragment and the 100 of the continuation come out as one payload.
    EXPECT_EQ(700u, items[0].payload.size());
    EXPECT_EQ(0, budget->Held());
    // Control frames take none.
    Reader fourth(1 << 20, budget);
    EXPECT_EQ(0, read(fourth, Frame(Reader::Ping, "ping"), items));
    EXPECT_EQ(0, budget->Held());
}

TEST(WebSocketFrameReader, AtRestOnlyBetweenWholeMessages)
{
    // A connection is handed to another thread only at rest: every prefix
    // of these bytes that stops inside a frame or a message is not.
    const std::string text = Frame(1, "hi");
    const std::string first = Frame(1, "h", false), last = Frame(0, "i");
    // The masked "hi" frame is 8 bytes: two of head, four of key, two of payload. A ping between
    // fragments is whole itself, but the message around it is still open. A close or a failure
    // does not count as rest either, although no frame is left half read.
    const struct {
        const char* name;
        std::string bytes;
        bool atRest;
    } cases[] = {
        { "nothing read", "", true },
        { "one byte of a head", text.substr(0, 1), false },
        { "a head without its mask", text.substr(0, 2), false },
        { "a payload cut short", text.substr(0, text.size() - 1), false },
        { "a whole message", text, true },
        { "a first fragment", first, false },
        { "a ping between fragments", first + Frame(9, "p"), false },
        { "the last fragment", first + last, true },
        { "a ping", Frame(9, "p"), true },
        { "a close", Frame(8, std::string("\x03\xe8", 2)), false },
        { "a failure", Frame(1, "x", true, 0x40), false },
    };
    for (const auto& c : cases) {
        Reader reader;
        std::vector<Reader::Item> items;
        // The result is ignored because the failure row is meant to return an error; only the
        // state left behind is compared.
        reader.Read(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), items);
        EXPECT_EQ(c.atRest, reader.AtRest()) << c.name;
    }
}

TEST(WebSocketSupport, OneChannelPerConnectionItsEventsAndWrites)
{
    // This key and its answer are the sample pair of RFC 6455.
    EXPECT_EQ(StringBuffer(u"s3pPLMBiTxaQ9kYGzzhZRbK+xOo="),
        WebSocketSupport::AcceptKey(u"dGhlIHNhbXBsZSBub25jZQ=="));
    WebSocketSupport support(80, -1);
    StringBuffer text(u"\u00e9");
    // Before the upgrade there is no channel 1, so the write is refused.
    EXPECT_FALSE(support.writeWebSocket(1, text));
    boost::shared_ptr<Message> request = Handshake();
    ASSERT_TRUE(WebSocketSupport::IsUpgradeRequest(*request));
    boost::shared_ptr<WSData> opened;
    ASSERT_TRUE(support.Upgrade(*request, opened));
    EXPECT_EQ(101, request->Status);
    EXPECT_EQ(1, opened->Channel);
    EXPECT_EQ(WSData::Opened, opened->Event);
    EXPECT_EQ(StringBuffer(u"/results?x=1"), opened->Path);
    EXPECT_EQ(1u, support.getChannels().size());
    // A second handshake on the same connection opens nothing.
    boost::shared_ptr<Message> again = Handshake();
    boost::shared_ptr<WSData> none;
    // The refusal is reported in the second request alone; the writes to channel 1 below show that
    // the first channel stays open.
    EXPECT_FALSE(support.Upgrade(*again, none));
    EXPECT_EQ(400, again->Status);

    EXPECT_FALSE(support.writeWebSocket(9, text));
    ASSERT_TRUE(support.writeWebSocket(1, text));
    ByteBuffer frame;
    ASSERT_TRUE(support.TakeOutput(frame));
    // The length counts UTF-8 bytes, not characters: the single U+00E9 becomes c3 a9, so the
    // second byte is 2.
    EXPECT_EQ(std::string("\x81\x02\xc3\xa9"), std::string(static_cast<const char*>(frame), *frame.Length));

    // Two messages in one read give two events; a close ends the channel.
    std::string bytes = Frame(1, "a") + Frame(2, "b\xff") + Frame(8, std::string("\x03\xe8", 2));
    boost::shared_ptr<WSData> event;
    // One call takes in all three frames but returns only the first event; the others wait for
    // NextEvent, which returns false once none is left.
    ASSERT_TRUE(support.readWebSocket(event, -1, &bytes[0], static_cast<int>(bytes.size())));
    EXPECT_EQ(StringBuffer(u"a"), event->Text);
    ASSERT_TRUE(support.NextEvent(event));
    // The event carries text even for a binary message, so the byte 0xff, which is not UTF-8,
    // shows up as U+FFFD.
    EXPECT_EQ(StringBuffer(u"b\ufffd"), event->Text);
    ASSERT_TRUE(support.NextEvent(event));
    EXPECT_EQ(WSData::Closed, event->Event);
    EXPECT_EQ(StringBuffer(u"/results?x=1"), event->Path);
    EXPECT_FALSE(support.NextEvent(event));
    ASSERT_TRUE(support.TakeOutput(frame));
    // The peer's close is answered with an unmasked close frame carrying the same code, 1000.
    EXPECT_EQ(
        std::string("\x88\x02\x03\xe8", 4), std::string(static_cast<const char*>(frame), *frame.Length));
    EXPECT_TRUE(support.CloseSent());
    EXPECT_TRUE(support.getChannels().empty());
    EXPECT_FALSE(support.writeWebSocket(1, text));
    std::vector<boost::shared_ptr<WSData>> closed;
    // The channel was already reported closed when the peer's close was read, so CloseAll must not
    // report it again.
    support.CloseAll(closed);
    EXPECT_TRUE(closed.empty());
}

TEST(WebSocketSupport, AConnectionThatGoesClosesItsOpenChannel)
{
    WebSocketSupport support(80, -1);
    boost::shared_ptr<Message> request = Handshake();
    boost::shared_ptr<WSData> opened;
    ASSERT_TRUE(support.Upgrade(*request, opened));
    std::vector<boost::shared_ptr<WSData>> closed;
    // No close frame was exchanged here, so the closed event has to come from CloseAll, which also
    // empties the channel list.
    support.CloseAll(closed);
    ASSERT_EQ(1u, closed.size());
    EXPECT_EQ(WSData::Closed, closed[0]->Event);
    EXPECT_EQ(1, closed[0]->Channel);
    EXPECT_TRUE(support.getChannels().empty());
}

} // namespace

// Text goes out as one unmasked frame whose length takes the shortest of
// the three forms, its payload the UTF-8 of every character; a write that
// is refused queues nothing, and frames leave in the order they were made.
TEST(WebSocketSupport, TextFramesTable)
{
    struct Case {
        const char* name;
        // A std::u16string with its own length, so that the row with a NUL in the middle keeps
        // what follows it.
        std::u16string text;
        std::string utf8;
    };
    // The sizes sit on both sides of each change of form: 125 and 126, 0xffff and 0x10000. The 63
    // characters of two bytes each make 126 bytes, so counting characters would wrongly pick the
    // short form. The last row is four UTF-16 units, two of them a surrogate pair, and 3 + 1 + 4 =
    // 8 bytes.
    const std::vector<Case> cases = {
        { "empty", u"", "" },
        { "one", u"a", "a" },
        { "125 bytes", std::u16string(125, u'x'), std::string(125, 'x') },
        { "126 bytes", std::u16string(126, u'x'), std::string(126, 'x') },
        { "two-byte length at most", std::u16string(0xffff, u'y'), std::string(0xffff, 'y') },
        { "eight-byte length", std::u16string(0x10000, u'z'), std::string(0x10000, 'z') },
        { "multibyte at the 126 edge", std::u16string(63, u'\u00e9'),
            [] {
                std::string s;
                for (int i = 0; i < 63; ++i)
                    s += "\xc3\xa9";
                return s;
            }() },
        { "pair and NUL", std::u16string(u"\u20ac\0\U0001F600", 4),
            std::string("\xe2\x82\xac\0\xf0\x9f\x98\x80", 8) },
    };
    WebSocketSupport support(80, -1);
    boost::shared_ptr<WSData> opened;
    ASSERT_TRUE(support.Upgrade(*Handshake(), opened));
    ByteBuffer frame;
    for (const Case& c : cases) {
        // The length is passed along because reading up to a terminator would cut the last row
        // after its first character.
        StringBuffer text(c.text.data(), static_cast<int>(c.text.size()));
        ASSERT_TRUE(support.writeWebSocket(1, text)) << c.name;
        ASSERT_TRUE(support.TakeOutput(frame)) << c.name;
        EXPECT_EQ(
            Frame(1, c.utf8, true, 0, false), std::string(static_cast<const char*>(frame), *frame.Length))
            << c.name;
        // Even the longest text leaves as one frame, so nothing may follow it.
        EXPECT_FALSE(support.TakeOutput(frame)) << c.name;
    }

    // A high surrogate without its partner has no UTF-8 form. The whole write is refused, and the
    // valid "a" before it is not sent either.
    StringBuffer lone(u"a\xd800");
    EXPECT_FALSE(support.writeWebSocket(1, lone));
    EXPECT_FALSE(support.TakeOutput(frame));

    StringBuffer first(u"first"), second(u"second");
    ASSERT_TRUE(support.writeWebSocket(1, first));
    // A Ping waits in the same queue as text, with "idle" as its payload, so it has to leave
    // between the two messages.
    ASSERT_TRUE(support.Ping());
    // Refused in the middle of a filled queue, this write must neither add a frame nor disturb
    // those around it.
    EXPECT_FALSE(support.writeWebSocket(1, lone));
    ASSERT_TRUE(support.writeWebSocket(1, second));
    std::string out;
    while (support.TakeOutput(frame))
        out += std::string(static_cast<const char*>(frame), *frame.Length);
    EXPECT_EQ(Frame(1, "first", true, 0, false) + Frame(9, "idle", true, 0, false)
            + Frame(1, "second", true, 0, false),
        out);
}
