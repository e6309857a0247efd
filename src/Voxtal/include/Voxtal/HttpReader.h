#pragma once
// The HTTP/1.1 reader of one connection: start lines, header sections and
// bodies (known length, until close, chunked) from the receive buffer into
// the connection's messages. Bounded everywhere, since the bytes are the
// peer's.
#include "Voxtal/Client.h"

#include <functional>

namespace Voxtal {

class Body;
class ByteBuffer;
class Message;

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
    };
    static constexpr int MaxFields = 100;
    static constexpr int MaxSection = 64 * 1024;
    static constexpr int MaxChunkDigits = 8;

    // serverSide: the connection reads requests, otherwise responses to the
    // requests in incoming.
    HttpReader(Client::ParseData& data, bool serverSide, int maxBody = 64 * 1024 * 1024);

    // Reads what the buffer holds; complete is called for each message read
    // whole. final: no more bytes will come.
    Result Read(bool final, const std::function<void(const boost::shared_ptr<Message>&)>& complete);

    // A "Connection: close" was read.
    bool CloseRequested() const { return m_closeRequested; }

private:
    Result StartLine(int crlf);
    Result HeaderLine(int crlf);
    Result EndOfSection();
    bool Store(int n);
    Body& CurrentBody() const;
    // full: the buffer has no room left, so even a short move is worth it.
    // Cuts a received multipart body into Parts; the whole stays in Content.
    void CutParts(Body& body, const StringBuffer& type);
    void Compact(bool full = false);

    Client::ParseData& m_data;
    bool m_serverSide;
    int m_maxBody;
    bool m_closeRequested = false;
};

} // namespace Voxtal
