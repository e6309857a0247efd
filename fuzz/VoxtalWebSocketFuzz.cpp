// The frames a web-socket client sends after the handshake. The first byte
// chooses the slice size (so every split of a header, length or mask is
// tried) and the message limit. The bytes go through the frame reader
// alone and through a connection's web-socket support, whose output must be
// well-formed server frames. With the top bit of the first byte, messages
// are gathered in a budget of half the limit, which they never pass and
// give back whole.

#include "FuzzSupport.h"
#include "Voxtal/Body.h"
#include "Voxtal/Message.h"
#include "Voxtal/WSData.h"
#include "Voxtal/WebSocketFrameReader.h"
#include "Voxtal/WebSocketSupport.h"

#include <algorithm>
#include <vector>

using namespace Voxtal;

namespace {

// One unmasked server frame, FIN set, with the length in its shortest form.
void CheckServerFrame(const ByteBuffer& frame)
{
    const unsigned char* p = frame;
    const size_t size = static_cast<size_t>(*frame.Length);
    FUZZ_CHECK(size >= 2);
    FUZZ_CHECK((p[0] & 0xf0) == 0x80);
    FUZZ_CHECK((p[1] & 0x80) == 0);
    size_t length = p[1] & 0x7f, head = 2;
    if (length == 126) {
        FUZZ_CHECK(size >= 4);
        length = (static_cast<size_t>(p[2]) << 8) | p[3];
        head = 4;
        FUZZ_CHECK(length >= 126);
    } else if (length == 127) {
        FUZZ_CHECK(size >= 10);
        length = 0;
        for (int i = 0; i < 8; ++i)
            length = (length << 8) | p[2 + i];
        head = 10;
        FUZZ_CHECK(length > 0xffff);
    }
    FUZZ_CHECK(head + length == size);
    if ((p[0] & 0x0f) >= 8)
        FUZZ_CHECK(length <= 125);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 20))
        return 0;
    const size_t step = 1 + (data[0] & 0x3f);
    const int limit = (data[0] & 0x40) ? 64 : 4096;

    const auto budget = [&] {
        return (data[0] & 0x80) ? boost::shared_ptr<BodyBudget>(new BodyBudget(limit / 2))
                                : boost::shared_ptr<BodyBudget>();
    };
    const boost::shared_ptr<BodyBudget> leased = budget();
    boost::shared_ptr<WebSocketFrameReader> reading(new WebSocketFrameReader(limit, leased));
    WebSocketFrameReader& reader = *reading;
    std::vector<WebSocketFrameReader::Item> items;
    for (size_t at = 1; at < size;) {
        const size_t n = std::min(step, size - at);
        const size_t before = items.size();
        const bool stopped = reader.Failure() || reader.CloseReceived();
        const int failure = reader.Read(data + at, n, items);
        // Nothing is read after a failure or a close.
        if (stopped)
            FUZZ_CHECK(items.size() == before);
        FUZZ_CHECK(failure == reader.Failure());
        FUZZ_CHECK(failure == 0 || failure == 1002 || failure == 1007 || failure == 1009
            || (leased && failure == 1013));
        FUZZ_CHECK(!leased || leased->Held() <= leased->Limit());
        FUZZ_CHECK(!leased || !reader.AtRest() || leased->Held() == 0);
        at += n;
    }
    for (const WebSocketFrameReader::Item& item : items) {
        if (item.opcode >= WebSocketFrameReader::Close)
            FUZZ_CHECK(item.payload.size() <= 125);
        else
            FUZZ_CHECK(item.payload.size() <= static_cast<size_t>(limit));
        if (item.opcode == WebSocketFrameReader::Text)
            FUZZ_CHECK(WebSocketFrameReader::IsUtf8(
                reinterpret_cast<const unsigned char*>(item.payload.data()), item.payload.size()));
    }
    // Every item took at least one whole frame.
    FUZZ_CHECK(reader.FramesRead() >= items.size());

    // Read in one piece, the bytes give the same items and failure: text is
    // checked as it comes, and no split may change the verdict.
    WebSocketFrameReader whole(limit, budget());
    std::vector<WebSocketFrameReader::Item> wholeItems;
    if (size > 1)
        whole.Read(data + 1, size - 1, wholeItems);
    FUZZ_CHECK(whole.Failure() == reader.Failure());
    FUZZ_CHECK(whole.AtRest() == reader.AtRest());
    FUZZ_CHECK(wholeItems.size() == items.size());
    for (size_t i = 0; i < items.size() && i < wholeItems.size(); ++i)
        FUZZ_CHECK(wholeItems[i].opcode == items[i].opcode && wholeItems[i].payload == items[i].payload);
    const bool rested = reader.AtRest();
    reading.reset();
    FUZZ_CHECK(!leased || leased->Held() == 0);

    // A prefix of valid UTF-8 is a possible start, its complete characters
    // counted up to where a cut one begins.
    size_t complete = 0;
    if (WebSocketFrameReader::Utf8Prefix(data + 1, size - 1, complete)) {
        FUZZ_CHECK(complete <= size - 1 && size - 1 - complete <= 3);
        FUZZ_CHECK(WebSocketFrameReader::IsUtf8(data + 1, complete));
    } else {
        FUZZ_CHECK(!WebSocketFrameReader::IsUtf8(data + 1, size - 1));
    }

    // The same bytes through a connection's support.
    WebSocketSupport support(80, -1);
    support.SetMaxMessageSize(limit);
    support.SetBudget(budget());
    boost::shared_ptr<Message> request(new Message);
    request->Open(Methods::GET, u"/results");
    request->Request.reset(new Body);
    Header::Collection& headers = request->Request->Headers;
    headers[u"Upgrade"] = u"websocket";
    headers[u"Connection"] = u"Upgrade";
    headers[u"Sec-WebSocket-Version"] = u"13";
    headers[u"Sec-WebSocket-Key"] = u"dGhlIHNhbXBsZSBub25jZQ==";
    boost::shared_ptr<WSData> opened;
    FUZZ_CHECK(support.Upgrade(*request, opened));
    int closedEvents = 0;
    std::vector<char> bytes(data, data + size);
    for (size_t at = 1; at < size;) {
        const size_t n = std::min(step, size - at);
        boost::shared_ptr<WSData> event;
        for (bool more = support.readWebSocket(event, -1, bytes.data() + at, static_cast<int>(n)); more;
             more = support.NextEvent(event)) {
            FUZZ_CHECK(event->Channel == 1);
            FUZZ_CHECK(event->Event == WSData::TextReceived || event->Event == WSData::Closed);
            closedEvents += event->Event == WSData::Closed;
        }
        at += n;
    }
    FUZZ_CHECK(closedEvents <= 1);
    FUZZ_CHECK(support.getChannels().size() == (closedEvents ? 0u : 1u));
    ByteBuffer frame;
    while (support.TakeOutput(frame))
        CheckServerFrame(frame);
    // Only a connection whose reader rests between messages may be handed
    // to another thread.
    FUZZ_CHECK(support.Quiet() == rested);
    StringBuffer text(u"x");
    FUZZ_CHECK(support.writeWebSocket(1, text) == (closedEvents == 0));
    return 0;
}
