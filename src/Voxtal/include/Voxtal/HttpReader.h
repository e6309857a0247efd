#pragma once
// The HTTP/1.1 reader of one connection: start lines, header sections and
// bodies (known length, until close, chunked) from the receive buffer into
// the connection's messages. Bounded everywhere, since the bytes are the
// peer's.
#include "Voxtal/BodyBudget.h"
#include "Voxtal/Client.h"

#include <functional>
#include <vector>

namespace Voxtal {

class Body;
class ByteBuffer;
class Content;
class Message;
class Part;

// The CR of the first CR LF lying wholly in from .. end - 1; -1 when none.
int seekcrlf(const ByteBuffer& buffer, int from, int end);
// The first i >= from where pattern starts with at least one byte after it;
// the buffer's length when none.
int seekboundary(const ByteBuffer& buffer, int from, const ByteBuffer& pattern);

class HttpReader {
public:
    enum Result {
        Wait = 0, // everything complete was read; the rest waits for bytes
        Violation = 400,
        TooLarge = 413,
        HeadersTooLarge = 431,
        NotImplemented = 501, // a transfer coding other than chunked
        Unavailable = 503, // the body does not fit the budget now
    };
    static constexpr int MaxFields = 100;
    static constexpr int MaxSection = 64 * 1024;
    static constexpr int MaxChunkDigits = 8;
    // A multipart body is cut into at most this many parts, each with a
    // header section within MaxFields and MaxSection; each part counts
    // PartOverhead bytes and its header section against the body limit,
    // beside the body's bytes held in memory. Past any of these: TooLarge.
    static constexpr int MaxParts = 1000;
    static constexpr int PartOverhead = 2048;

    using MessagePtr = boost::shared_ptr<Message>;

    // What the reader reports while it reads; any may be empty. headers: the
    // header section of a body, or of one part of a multipart body, was read
    // (length announced, -1 until the connection ends); a slot may give the
    // part a Content to read into. progress: before each batch of body bytes
    // is stored and once more at the end. complete: a message was read
    // whole.
    struct Events {
        std::function<void(const MessagePtr&, const boost::shared_ptr<Part>&, int length)> headers;
        std::function<void(const MessagePtr&, int received, int length)> progress;
        std::function<void(const MessagePtr&)> complete;
        // Asked before each request line: true holds the reader back, the
        // bytes kept, until the answers already queued have gone out.
        std::function<bool()> full;
        // A request asked "Expect: 100-continue" and none of its body has
        // come yet: the interim answer is due now.
        std::function<void(const MessagePtr&)> proceed;
        // Asked once a multipart body is whole: false keeps it whole, its
        // Parts empty and none announced. Unset: every one is cut.
        std::function<bool(const MessagePtr&)> parts;
    };

    // serverSide: the connection reads requests, otherwise responses to the
    // requests in incoming. maxBody: the most a body may take in memory.
    // budget: when given, every body held in memory takes a lease of it
    // (three bytes a byte for one to be sealed as text, one for a multipart
    // body, and its parts' copies when it is cut); a body that does not get
    // one is Unavailable, or TooLarge when it could never fit.
    HttpReader(Client::ParseData& data, bool serverSide, int maxBody = 64 * 1024 * 1024,
        const boost::shared_ptr<BodyBudget>& budget = boost::shared_ptr<BodyBudget>());

    // Reads what the buffer holds. final: no more bytes will come.
    Result Read(bool final, const Events& events);
    Result Read(bool final, const std::function<void(const MessagePtr&)>& complete);

    // A "Connection: close" was read.
    bool CloseRequested() const { return m_closeRequested; }
    // The last Read stopped before a request line because full said so.
    bool Paused() const { return m_paused; }

private:
    Result StartLine(int crlf);
    Result HeaderLine(int crlf);
    Result ReadItems(bool final);
    Result EndOfSection();
    // The framing of a body with Transfer-Encoding: Wait when its last and
    // only chunked coding is chunked.
    Result CheckCodings(const std::vector<StringBuffer>& values) const;
    // The interim answer of a request that waits for it before its body.
    void Proceed(const MessagePtr& message, const Body& body);
    // Reports progress; false when the connection was reset meanwhile.
    bool ReportProgress(const MessagePtr& message, int length);
    // Reports a header section; false when the connection was reset while
    // the lock was released.
    bool Announce(const MessagePtr& message, const boost::shared_ptr<Part>& part, int length);
    // Stores the next n waiting bytes of the body: Wait, TooLarge when they
    // do not fit, Violation when its file cannot take them.
    Result Store(int n);
    // Writes count bytes at position of the download's file.
    bool WriteDownload(int position, const unsigned char* bytes, int count);
    Body& CurrentBody() const;
    boost::shared_ptr<Body> CurrentBodyPointer() const;
    // Maps a new file beside the target (or "_.download" in the folder of a
    // multipart body) for length bytes of body; false when it cannot.
    bool StartDownload(Message& message, Body& body, int length);
    // Puts a complete download in place of its target.
    bool FinishDownload();
    // Cuts a received multipart body into Parts; the whole stays in Content.
    Result CutParts(const MessagePtr& message, Body& body, const StringBuffer& type);
    // Leases bytes of the budget for content: Wait, or why not.
    Result Lease(Content& content, long long bytes);
    // Grows the current body's lease for a buffer of capacity bytes.
    Result GrowLease(long long capacity);
    Result Refusal(long long bytes) const;
    // full: the buffer has no room left, so even a short move is worth it.
    void Compact(bool full = false);

    Client::ParseData& m_data;
    bool m_serverSide;
    int m_maxBody;
    boost::shared_ptr<BodyBudget> m_budget;
    bool m_closeRequested = false;
    const Events* m_events = nullptr;
    bool m_stopped = false;
    bool m_paused = false;
};

} // namespace Voxtal
