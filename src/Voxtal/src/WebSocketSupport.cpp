/*
 * Runs the server side of one WebSocket connection: it checks the HTTP handshake, turns received
 * bytes into events and queues the frames to send. It does no socket I/O itself: bytes come in
 * through readWebSocket, and TakeOutput hands out finished frames in order. A successful Upgrade
 * must come first, as it opens the channel and makes the frame reader. Each read yields at most
 * one event, and NextEvent gives the rest. One recursive mutex guards the shared state, so public
 * methods may call each other while holding it.
 */
#include "Voxtal/WebSocketSupport.h"

#include "Voxtal/Body.h"
#include "Voxtal/Message.h"
#include "Voxtal/Url.h"
#include "Voxtal/WSData.h"

#include <boost/thread/locks.hpp>
#include <openssl/evp.h>
#include <string>
#include <unicode/stringpiece.h>
#include <unicode/ustring.h>

namespace Voxtal {

namespace {

using Lock = boost::unique_lock<boost::recursive_mutex>;

// The WebSocket protocol fixes this text; with any other value clients would reject the accept
// key.
const char* const kGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// Yields UTF-8, so text outside ASCII becomes several bytes and simply matches none of the ASCII
// names compared here.
std::string Ascii(const StringBuffer& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Changes A to Z only, independent of locale, and leaves the bytes of UTF-8 sequences alone.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The values of every field named name (ASCII case ignored), joined as one
// comma-separated list, as RFC 9110 allows for list fields.
std::string FieldList(const Header::Collection& headers, const char* name)
{
    std::string joined;
    const std::string wanted = Lower(name);
    for (int i = 0; i < *headers.Count; ++i) {
        if (Lower(Ascii(headers(i).Name)) != wanted)
            continue;
        if (!joined.empty())
            joined += ",";
        joined += Ascii(headers(i).Value);
    }
    return joined;
}

// Needed beside FieldList, whose joined text cannot tell a missing field from an empty one, or two
// fields from one value with a comma.
int FieldCount(const Header::Collection& headers, const char* name)
{
    int count = 0;
    const std::string wanted = Lower(name);
    for (int i = 0; i < *headers.Count; ++i)
        if (Lower(Ascii(headers(i).Name)) == wanted)
            ++count;
    return count;
}

// Blanks around an element are cut and empty elements dropped: " a, ,b" gives "a" and "b".
std::vector<std::string> Tokens(const std::string& list)
{
    std::vector<std::string> tokens;
    size_t at = 0;
    // at may equal the size for one last pass, which handles an empty end; end + 1 then goes past
    // the size and stops the loop.
    while (at <= list.size()) {
        size_t end = list.find(',', at);
        if (end == std::string::npos)
            end = list.size();
        size_t from = at, to = end;
        while (from < to && (list[from] == ' ' || list[from] == '\t'))
            ++from;
        while (to > from && (list[to - 1] == ' ' || list[to - 1] == '\t'))
            --to;
        if (from < to)
            tokens.push_back(list.substr(from, to - from));
        at = end + 1;
    }
    return tokens;
}

// Compares whole elements, so "keep-alive, Upgrade" has "upgrade" but "upgrades" does not.
bool HasToken(const std::string& list, const char* token)
{
    for (const std::string& t : Tokens(list))
        if (Lower(t) == Lower(token))
            return true;
    return false;
}

// "Upgrade" in any ASCII case, read in place.
bool WebSocketSupportIsUpgradeName(const StringBuffer& name)
{
    static const char lower[] = "upgrade";
    if (name.length() != static_cast<int>(sizeof lower - 1))
        return false;
    // A null buffer skips the loop and gives false at the end.
    const char16_t* p = name.getBuffer();
    for (size_t i = 0; p && i + 1 < sizeof lower; ++i) {
        const char16_t c = p[i] >= u'A' && p[i] <= u'Z' ? static_cast<char16_t>(p[i] - u'A' + u'a') : p[i];
        if (c != static_cast<char16_t>(lower[i]))
            return false;
    }
    return p != nullptr;
}

// A key is the Base64 of 16 bytes: 22 characters of the alphabet and "==".
bool IsKey(const std::string& key)
{
    if (key.size() != 24 || key[22] != '=' || key[23] != '=')
        return false;
    unsigned char decoded[18];
    // EVP_DecodeBlock counts padding as decoded bytes, so 24 characters yield 18 and not 16; the
    // buffer needs room for all 18. Bad characters give another result and fail the comparison.
    return EVP_DecodeBlock(decoded, reinterpret_cast<const unsigned char*>(key.data()), 24) == 18;
}

// "host[:port]" in lower case without the scheme's default port; empty when
// it is no host with an optional decimal port.
std::string WebSocketSupportAuthority(std::string authority, const std::string& defaultPort)
{
    authority = Lower(authority);
    if (authority.empty())
        return std::string();
    // A bracketed IPv6 literal holds colons of its own.
    const size_t hostEnd = authority[0] == '[' ? authority.find(']') : authority.find(':');
    if (authority[0] == '[' && hostEnd == std::string::npos)
        return std::string();
    // The search for the port starts at the closing bracket: "[::1]:8080" splits into "[::1]" and
    // "8080".
    const size_t colon = authority[0] == '[' ? authority.find(':', hostEnd) : hostEnd;
    std::string host = authority.substr(0, colon == std::string::npos ? authority.size() : colon);
    // Refuses anything that carries a path, query, fragment, user part or blank, so "example.com/"
    // gives an empty result.
    if (host.empty() || host.find_first_of("/?#@ \t") != std::string::npos)
        return std::string();
    if (colon == std::string::npos)
        return host;
    const std::string port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return std::string();
    // Leading zeros go, so equal ports compare equal: "0080" becomes "80". For "000" the min keeps
    // the last digit and gives "0".
    const std::string digits = port.substr(std::min(port.find_first_not_of('0'), port.size() - 1));
    return digits == defaultPort ? host : host + ":" + digits;
}

// Replaces the response with a new one, so headers for the answer must be set after this call.
void Answer(Message& request, int status, const char16_t* reason)
{
    request.Status = status;
    request.StatusText = reason;
    request.Response.reset(new Body);
}

} // namespace

WebSocketSupport::WebSocketSupport(int port, int socket)
    : m_port(port)
    , m_socket(socket)
{
}

WebSocketSupport::~WebSocketSupport() = default;

bool WebSocketSupport::IsUpgradeRequest(const Message& request)
{
    if (!request.Request)
        return false;
    // Asked of every request a server reads: most have no Upgrade field, and
    // finding that must not build a string per field.
    const Header::Collection& headers = request.Request->Headers;
    bool named = false;
    for (int i = 0; i < *headers.Count && !named; ++i)
        named = WebSocketSupportIsUpgradeName(headers(i).Name);
    // The fields are joined first, so "websocket" is found even if it stands in a second Upgrade
    // field.
    return named && HasToken(FieldList(headers, "upgrade"), "websocket");
}

// Base64 of the SHA-1 over key and fixed text. The 20 digest bytes become 28 characters and a NUL,
// which fit into 32. An empty result means that hashing failed.
StringBuffer WebSocketSupport::AcceptKey(const StringBuffer& key)
{
    const std::string text = Ascii(key) + kGuid;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha1(), nullptr) != 1 || size != 20)
        return StringBuffer();
    unsigned char encoded[32] = {};
    EVP_EncodeBlock(encoded, digest, 20);
    return StringBuffer(reinterpret_cast<const char*>(encoded));
}

std::string WebSocketSupport::NormalizedOrigin(const StringBuffer& origin)
{
    const std::string text = Ascii(origin);
    const size_t separator = text.find("://");
    if (separator == std::string::npos)
        return std::string();
    const std::string scheme = Lower(text.substr(0, separator));
    if (scheme.empty()
        || scheme.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789+.-") != std::string::npos)
        return std::string();
    const std::string port = scheme == "http" ? "80" : scheme == "https" ? "443" : std::string();
    const std::string authority = WebSocketSupportAuthority(text.substr(separator + 3), port);
    return authority.empty() ? std::string() : scheme + "://" + authority;
}

// With no list of allowed origins, only requests from the same origin or without an Origin field
// can pass.
bool WebSocketSupport::Upgrade(Message& request, boost::shared_ptr<WSData>& opened)
{
    return Upgrade(request, opened, std::vector<StringBuffer>(), true);
}

// Answers the handshake in request.Response in every case. True means 101 with a channel open and
// opened filled; on false, opened is untouched and the status tells the reason. Pass room as false
// to refuse an otherwise acceptable handshake with 503.
bool WebSocketSupport::Upgrade(Message& request, boost::shared_ptr<WSData>& opened,
    const std::vector<StringBuffer>& allowedOrigins, bool room)
{
    Lock lock(m_mutex);
    // An empty body lets the checks below run and refuse the request without a null test in each.
    if (!request.Request)
        request.Request.reset(new Body);
    const Header::Collection& headers = request.Request->Headers;
    const std::string key = FieldList(headers, "sec-websocket-key");
    const std::string version = FieldList(headers, "sec-websocket-version");
    // A client that offers subprotocols must include "http-only"; one that offers none is accepted
    // and gets no protocol field back.
    const bool offered = FieldCount(headers, "sec-websocket-protocol") > 0;
    const bool fits = HasToken(FieldList(headers, "sec-websocket-protocol"), "http-only");
    const int origins = FieldCount(headers, "origin");
    const std::string origin = FieldList(headers, "origin");
    // A request without an Origin field passes; a single one must match below, and several are
    // refused as a bad request.
    bool trusted = origins == 0;
    if (origins == 1) {
        // Same origin: the page was served by this server under the name the
        // browser asks for now.
        const std::string own = WebSocketSupportAuthority(FieldList(headers, "host"), "80");
        const std::string normalized = NormalizedOrigin(StringBuffer(origin.c_str()));
        trusted = !normalized.empty() && !own.empty() && normalized == "http://" + own;
        for (size_t i = 0; i < allowedOrigins.size() && !trusted; ++i)
            trusted = !normalized.empty() && NormalizedOrigin(allowedOrigins[i]) == normalized;
        // "null" (a sandboxed or local page) only when listed as such.
        for (size_t i = 0; i < allowedOrigins.size() && !trusted; ++i)
            trusted = normalized.empty() && origin == "null" && Ascii(allowedOrigins[i]) == "null";
    }
    // One web socket per connection: a second handshake is refused.
    if (version != "13" && request.Method == Methods::GET && lastChannel == 0) {
        Answer(request, 426, u"Upgrade Required");
        request.Response->Headers[u"Sec-WebSocket-Version"] = u"13";
    } else if (request.Method != Methods::GET || lastChannel != 0 || !IsKey(key)
        || FieldCount(headers, "sec-websocket-key") != 1
        || !HasToken(FieldList(headers, "connection"), "upgrade") || (offered && !fits) || origins > 1) {
        Answer(request, 400, u"Bad Request");
    } else if (!trusted) {
        Answer(request, 403, u"Forbidden");
    } else if (!room) {
        Answer(request, 503, u"Service Unavailable");
    } else {
        Answer(request, 101, u"Switching Protocols");
        Header::Collection& out = request.Response->Headers;
        out[u"Upgrade"] = u"websocket";
        out[u"Connection"] = u"Upgrade";
        out[u"Sec-WebSocket-Accept"] = AcceptKey(StringBuffer(key.c_str()));
        if (offered)
            out[u"Sec-WebSocket-Protocol"] = Protocol;
        request.ReadyState = ReadyStates::Loaded;
        // lastChannel stays set after the channel closes, which is what blocks a second handshake.
        // Refused handshakes leave it at 0, so the client may try again.
        m_open = ++lastChannel;
        const StringBuffer path = request.Url ? *request.Url->Resource : StringBuffer(u"/");
        channels[m_open] = path;
        // The reader takes limit and budget as they are now; setting them later does not reach it.
        m_reader.reset(new WebSocketFrameReader(m_maxMessage, m_budget));
        opened.reset(new WSData);
        opened->Channel = m_open;
        opened->Event = WSData::Opened;
        opened->Path = path;
        opened->Origin = icu::UnicodeString::fromUTF8(
            icu::StringPiece(origin.data(), static_cast<int32_t>(origin.size())));
        return true;
    }
    // Only refusals get here: they have no body, and the zero length tells the client where the
    // answer ends.
    request.Response->Headers[u"Content-Length"] = u"0";
    request.ReadyState = ReadyStates::Loaded;
    return false;
}

// Returns a copy made under the lock, so the caller can walk it while channels change.
std::map<int, StringBuffer> WebSocketSupport::getChannels()
{
    Lock lock(m_mutex);
    return channels;
}

// Queues a complete, final frame with its payload still unwritten and returns where the payload
// goes. The caller must hold the lock and fill exactly length bytes before anyone can take the
// frame.
unsigned char* WebSocketSupport::AddFrame(int opcode, size_t length)
{
    // Server frames are never masked.
    unsigned char head[10];
    size_t size = 2;
    head[0] = static_cast<unsigned char>(0x80 | opcode);
    // The shortest of three length forms is used: 5 is one byte, 300 becomes 126, 01, 2C, and
    // above 65535 eight bytes follow 127.
    if (length < 126) {
        head[1] = static_cast<unsigned char>(length);
    } else if (length <= 0xffff) {
        head[1] = 126;
        head[2] = static_cast<unsigned char>(length >> 8);
        head[3] = static_cast<unsigned char>(length);
        size = 4;
    } else {
        head[1] = 127;
        for (int i = 0; i < 8; ++i)
            head[2 + i] = static_cast<unsigned char>(static_cast<unsigned long long>(length) >> (56 - 8 * i));
        size = 10;
    }
    // Made in its place in the queue: a broadcast writes one frame to every
    // connection, and each copy would cost a block of its own.
    m_output.emplace_back(static_cast<int>(size + length));
    unsigned char* p = m_output.back();
    std::copy(head, head + size, p);
    return p + size;
}

void WebSocketSupport::QueueFrame(int opcode, const unsigned char* payload, size_t length)
{
    unsigned char* p = AddFrame(opcode, length);
    if (length > 0)
        std::copy(payload, payload + length, p);
}

// Queues at most one close frame per connection. Code 0 stands for a close without a code and
// sends an empty payload; 1001 goes out as 03 E9.
void WebSocketSupport::QueueClose(int code)
{
    if (m_closeSent)
        return;
    m_closeSent = true;
    if (code == 0) {
        QueueFrame(WebSocketFrameReader::Close, nullptr, 0);
        return;
    }
    const unsigned char payload[2]
        = { static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code) };
    QueueFrame(WebSocketFrameReader::Close, payload, 2);
}

// Clears m_open, so a channel reports Closed only once; later calls return null. Queued output
// stays, so a close frame queued before can still be taken.
boost::shared_ptr<WSData> WebSocketSupport::CloseChannel()
{
    boost::shared_ptr<WSData> closed;
    if (!m_open)
        return closed;
    closed.reset(new WSData);
    closed->Channel = m_open;
    closed->Event = WSData::Closed;
    // The path has to be read before the entry is erased.
    closed->Path = channels[m_open];
    channels.erase(m_open);
    m_open = 0;
    return closed;
}

bool WebSocketSupport::writeWebSocket(int channel, StringBuffer& text)
{
    Lock lock(m_mutex);
    // No data may follow a close frame, so writing ends once one is queued.
    if (!m_open || channel != m_open || m_closeSent)
        return false;
    // By length, not up to a NUL: "a\0b" is three characters and goes as
    // three. A lone surrogate has no UTF-8 form and is refused.
    int32_t size = 0;
    UErrorCode status = U_ZERO_ERROR;
    // This first pass only measures. ICU reports a buffer overflow whenever the size is above 0,
    // so that status is the normal case and not a failure.
    u_strToUTF8(nullptr, 0, &size, text.getBuffer(), text.length(), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return false;
    // Straight into the frame's payload.
    unsigned char* payload = AddFrame(WebSocketFrameReader::Text, static_cast<size_t>(size));
    // ICU functions do nothing when the status already holds an error, so the overflow from
    // measuring must be cleared.
    status = U_ZERO_ERROR;
    u_strToUTF8(reinterpret_cast<char*>(payload), size, nullptr, text.getBuffer(), text.length(), &status);
    if (U_FAILURE(status)) {
        // Removes the frame that was just queued; the lock held throughout guarantees it is still
        // the last one.
        m_output.pop_back();
        return false;
    }
    return true;
}

// Gives at most one event per call, although the bytes may complete several messages. After a true
// result, call NextEvent until it returns false to get the others.
bool WebSocketSupport::readWebSocket(boost::shared_ptr<WSData>& event, int, char* bytes, int length)
{
    Lock lock(m_mutex);
    if (!m_reader || !bytes || length <= 0 || !m_open)
        return false;
    std::vector<WebSocketFrameReader::Item> items;
    const int failure
        = m_reader->Read(reinterpret_cast<const unsigned char*>(bytes), static_cast<size_t>(length), items);
    // Items finished before a failure are queued too, so they are delivered before the failure
    // closes the channel.
    for (WebSocketFrameReader::Item& item : items)
        m_items.push_back(std::move(item));
    if (failure)
        m_failure = failure;
    return NextEvent(event);
}

// Pings are answered on the way without an event, so false means nothing is left for the
// application, though a pong may now wait in the output.
bool WebSocketSupport::NextEvent(boost::shared_ptr<WSData>& event)
{
    Lock lock(m_mutex);
    // One frame at a time: what the application answers to a message goes
    // out before the reply to a close that came after it.
    while (m_open && !m_items.empty()) {
        WebSocketFrameReader::Item item = std::move(m_items.front());
        m_items.pop_front();
        switch (item.opcode) {
        case WebSocketFrameReader::Text:
        case WebSocketFrameReader::Binary:
            event.reset(new WSData);
            event->Channel = m_open;
            event->Event = WSData::TextReceived;
            event->Path = channels[m_open];
            // Binary payloads are read as UTF-8 too, with U+FFFD where
            // they are not.
            event->Text = icu::UnicodeString::fromUTF8(
                icu::StringPiece(item.payload.data(), static_cast<int32_t>(item.payload.size())));
            return true;
        case WebSocketFrameReader::Ping:
            QueueFrame(WebSocketFrameReader::Pong,
                reinterpret_cast<const unsigned char*>(item.payload.data()), item.payload.size());
            break;
        case WebSocketFrameReader::Close: {
            // The reader has refused one-byte bodies, so the payload is empty or holds a code. The
            // reply repeats the peer's code without its reason.
            const int code = item.payload.size() >= 2 ? (static_cast<unsigned char>(item.payload[0]) << 8)
                    | static_cast<unsigned char>(item.payload[1])
                                                      : 0;
            QueueClose(code);
            // This ends the loop for good: with m_open at 0, items behind the close are not
            // delivered.
            event = CloseChannel();
            return true;
        }
        default:
            break;
        }
    }
    // Reached only when the queue is empty, so good messages come first. The reader's failure code
    // is sent as the close code.
    if (m_open && m_failure) {
        QueueClose(m_failure);
        event = CloseChannel();
        return true;
    }
    return false;
}

// Does not ask whether the channel is open: the close frame is still to be fetched after the
// Closed event.
bool WebSocketSupport::TakeOutput(ByteBuffer& frame)
{
    Lock lock(m_mutex);
    if (m_output.empty())
        return false;
    // frame's old bytes go with the queue's front.
    frame.Swap(m_output.front());
    m_output.pop_front();
    return true;
}

// True as soon as the close frame is queued; it may still be waiting in the output.
bool WebSocketSupport::CloseSent()
{
    Lock lock(m_mutex);
    return m_closeSent;
}

bool WebSocketSupport::Ping()
{
    Lock lock(m_mutex);
    if (!m_open || m_closeSent)
        return false;
    // The payload only tells this ping from a peer's own.
    static const unsigned char payload[] = { 'i', 'd', 'l', 'e' };
    QueueFrame(WebSocketFrameReader::Ping, payload, sizeof payload);
    return true;
}

// Counts control frames and single fragments as well, so a pong raises it. Before a handshake
// there is no reader and the count is 0.
unsigned long long WebSocketSupport::FramesRead()
{
    Lock lock(m_mutex);
    return m_reader ? m_reader->FramesRead() : 0;
}

// True only for an open channel with no frame or message partly read, no event waiting and no
// output left to take.
bool WebSocketSupport::Quiet()
{
    Lock lock(m_mutex);
    return m_open && !m_closeSent && m_reader && m_reader->AtRest() && m_items.empty() && !m_failure
        && m_output.empty();
}

// Drops messages not yet delivered, but keeps queued output and puts the close frame behind it.
// Returns null if no channel is open.
boost::shared_ptr<WSData> WebSocketSupport::GoAway()
{
    Lock lock(m_mutex);
    if (!m_open)
        return boost::shared_ptr<WSData>();
    m_items.clear();
    QueueClose(WebSocketFrameReader::GoingAway);
    return CloseChannel();
}

// Ends without a close frame: waiting output is thrown away. The test for an open channel keeps
// null events out of the list.
void WebSocketSupport::CloseAll(std::vector<boost::shared_ptr<WSData>>& closed)
{
    Lock lock(m_mutex);
    m_items.clear();
    if (m_open)
        closed.push_back(CloseChannel());
    m_output.clear();
}

// Takes effect for a reader made by a later Upgrade. Negative values count as 0, which permits
// only empty messages.
void WebSocketSupport::SetMaxMessageSize(int bytes)
{
    Lock lock(m_mutex);
    m_maxMessage = bytes > 0 ? bytes : 0;
}

void WebSocketSupport::SetBudget(const boost::shared_ptr<BodyBudget>& budget)
{
    Lock lock(m_mutex);
    m_budget = budget;
}

} // namespace Voxtal
