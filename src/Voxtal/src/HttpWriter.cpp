#include "Voxtal/HttpWriter.h"
#include "ServerLogError.h"

#include "Voxtal/Body.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Content.h"
#include "Voxtal/Enumerations.h"
#include "Voxtal/Message.h"
#include "Voxtal/Server.h"
#include "Voxtal/TransportLayerSecurity.h"
#include "Voxtal/Url.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>
#include <sys/socket.h>

namespace Voxtal {

namespace {

bool Clean(const ByteBuffer& text)
{
    const unsigned char* p = text;
    for (int i = 0; i < *text.Length; ++i)
        if (p[i] == '\r' || p[i] == '\n' || p[i] == 0)
            return false;
    return true;
}

void Append(std::string& out, const ByteBuffer& text)
{
    if (*text.Length > 0)
        out.append(static_cast<const char*>(text), static_cast<size_t>(*text.Length));
}

// Appends text as UTF-8; false, with out partly appended, when it holds CR,
// LF, NUL or a lone surrogate, which has no UTF-8 form: the field must not
// go out empty. ASCII, what header blocks nearly always are, is copied unit
// by unit; anything else goes through the library's converter.
bool HttpWriterAppendField(std::string& out, const icu::UnicodeString& text)
{
    const char16_t* p = text.getBuffer();
    const int n = text.length();
    if (!p || n == 0)
        return true;
    const size_t start = out.size();
    // Through a small block: growing out first would fill it with zeros.
    char block[128];
    int used = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c == u'\r' || c == u'\n' || c == 0)
            return false;
        if (c >= 0x80) {
            for (int j = i + 1; j < n; ++j)
                if (p[j] == u'\r' || p[j] == u'\n' || p[j] == 0)
                    return false;
            const ByteBuffer bytes = UTF16to8(StringBuffer(text));
            if (*bytes.Length < 1)
                return false;
            out.resize(start);
            Append(out, bytes);
            return true;
        }
        block[used++] = static_cast<char>(c);
        if (used == static_cast<int>(sizeof block)) {
            out.append(block, sizeof block);
            used = 0;
        }
    }
    out.append(block, static_cast<size_t>(used));
    return true;
}

// Narrows text into out and moves out past it; false when a unit is not
// ASCII or is CR, LF or NUL. One pass without a branch per unit.
bool HttpWriterNarrowAscii(char*& out, const icu::UnicodeString& text)
{
    const char16_t* p = text.getBuffer();
    const int n = p ? text.length() : 0;
    // Locals only: a store through a char pointer could change anything the
    // loop reads through a reference.
    char* const target = out;
    unsigned bad = 0;
    int i = 0;
#if defined(__SSE2__)
    // Eight units at a time: packed to bytes with saturation, so a unit
    // above 0xff still shows as a byte above 0x7f.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i bytes = _mm_packus_epi16(units, units);
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, zero), bytes));
        bad |= static_cast<unsigned>(_mm_movemask_epi8(stops) & 0xff);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(target + i), bytes);
    }
#endif
    for (; i < n; ++i) {
        const unsigned c = p[i];
        bad |= static_cast<unsigned>(c >= 0x80) | static_cast<unsigned>(c == '\r')
            | static_cast<unsigned>(c == '\n') | static_cast<unsigned>(c == 0);
        target[i] = static_cast<char>(c);
    }
    out = target + n;
    return bad == 0;
}

// The reason phrase up to a NUL, which ends it, as UTF-8; false when it
// holds CR, LF or a lone surrogate, refused as in a field: it would go out
// empty.
bool HttpWriterAppendReason(std::string& out, const StringBuffer& text)
{
    const char16_t* p = text.getBuffer();
    const int n = p ? text.length() : 0;
    const size_t start = out.size();
    for (int i = 0; i < n && p[i] != 0; ++i) {
        const char16_t c = p[i];
        if (c >= 0x80) {
            out.resize(start);
            const ByteBuffer reason = UTF16to8(text);
            if (*reason.Length < 1 || !Clean(reason))
                return false;
            Append(out, reason);
            return true;
        }
        if (c == u'\r' || c == u'\n')
            return false;
        out += static_cast<char>(c);
    }
    return true;
}

using serverlog::LogError;

} // namespace

HttpWriter::HttpWriter(Client::ParseData& data, int socket, TransportLayerSecurity* tls, int threadPos)
    : m_data(data)
    , m_socket(socket)
    , m_tls(tls)
    , m_threadPos(threadPos)
{
}

bool HttpWriter::Stage(const unsigned char* bytes, int length)
{
    if (m_tls) {
        ByteBuffer records;
        if (length > 0 && m_tls->Encrypt(bytes, 0, length, records) != TransportLayerSecurity::Done)
            return false;
        m_data.output = records;
        m_data.outputSize = *records.Length;
        return true;
    }
    // Into the buffer the last message left (see ReleaseStage): answers of
    // like size need no new block each.
    if (m_data.output.IsMapped())
        m_data.output.Resize(0);
    if (length > 0) {
        m_data.output.Resize(length);
        std::memcpy(static_cast<unsigned char*>(m_data.output), bytes, static_cast<size_t>(length));
    }
    m_data.outputSize = std::max(length, 0);
    return true;
}

void HttpWriter::ReleaseStage()
{
    // A small block stays for the next message; a large one or a mapping
    // would hold memory or a file for as long as the connection idles.
    if (m_data.output.IsMapped() || *m_data.output.Length > KeptStage)
        m_data.output.Resize(0);
    m_data.outputSize = m_data.outputSent = 0;
}

bool HttpWriter::Stage(const ByteBuffer& bytes, int length)
{
    if (!m_tls) {
        m_data.output = bytes;
        m_data.outputSize = length;
        return true;
    }
    ByteBuffer records;
    if (length > 0 && m_tls->Encrypt(bytes, 0, length, records) != TransportLayerSecurity::Done)
        return false;
    m_data.output = records;
    m_data.outputSize = *records.Length;
    return true;
}

ByteBuffer HttpWriter::Head(Message& message)
{
    std::string head;
    if (!HeadText(message, head))
        return ByteBuffer();
    return ByteBuffer(reinterpret_cast<const unsigned char*>(head.data()), 0, static_cast<int>(head.size()));
}

bool HttpWriter::HeadText(Message& message, std::string& head)
{
    const bool response = message.ReadyState == ReadyStates::Loaded;
    Body& body = response ? *message.Response : *message.Request;
    if (!body.Content && *body.Parts.Count > 0) {
        if (!body.FormatMultipartMessage())
            return false;
        body.Headers[u"Content-Length"] = StringBuffer(std::to_string(body.Content->Length).c_str());
    } else if (body.Content && !body.Headers.Contains(u"Content-Type")) {
        body.Headers[u"Content-Type"] = body.Content->GuessType();
    }
    head.clear();
    head.reserve(256);
    if (response) {
        // Appended, not assigned: a new string would drop the room reserved.
        head += "HTTP/1.1 ";
        head += std::to_string(message.Status);
        head += ' ';
        if (!HttpWriterAppendReason(head, message.StatusText))
            return false;
    } else {
        const ByteBuffer target = message.Url ? UTF16to8(*message.Url->Resource) : ByteBuffer();
        if (*target.Length < 1 || !Clean(target))
            return false;
        Append(head, UTF16to8(Methods::ToString(message.Method)));
        head += " ";
        Append(head, target);
        head += " HTTP/1.1";
    }
    head += "\r\n";
    // Straight into UTF-8: the block is not built as UTF-16 first. Fields of
    // ASCII without CR, LF or NUL, what header blocks nearly always hold, are
    // narrowed in one pass into room made for all of them; otherwise the
    // block is made again field by field through the converter.
    const size_t start = head.size();
    size_t room = 2;
    for (int i = 0; i < *body.Headers.Count; ++i) {
        const Header& header = body.Headers(i);
        room += static_cast<size_t>(header.Name.length()) + static_cast<size_t>(header.Value.length()) + 4;
    }
    head.resize(start + room);
    char* out = &head[start];
    bool plain = true;
    for (int i = 0; i < *body.Headers.Count && plain; ++i) {
        const Header& header = body.Headers(i);
        plain = HttpWriterNarrowAscii(out, header.Name);
        *out++ = ':';
        *out++ = ' ';
        plain = plain && HttpWriterNarrowAscii(out, header.Value);
        *out++ = '\r';
        *out++ = '\n';
    }
    if (plain) {
        *out++ = '\r';
        *out++ = '\n';
        head.resize(static_cast<size_t>(out - head.data()));
        return true;
    }
    head.resize(start);
    for (int i = 0; i < *body.Headers.Count; ++i) {
        const Header& header = body.Headers(i);
        if (!HttpWriterAppendField(head, header.Name))
            return false;
        head += ": ";
        if (!HttpWriterAppendField(head, header.Value))
            return false;
        head += "\r\n";
    }
    head += "\r\n";
    return true;
}

bool HttpWriter::ExtractHeaders(const Body& body, StringBuffer& text)
{
    StringBuffer block;
    for (int i = 0; i < *body.Headers.Count; ++i) {
        const Header& header = body.Headers(i);
        for (const StringBuffer* part : { &header.Name, &header.Value }) {
            const char16_t* p = *part;
            for (int j = 0; j < part->length(); ++j)
                if (p[j] == u'\r' || p[j] == u'\n' || p[j] == 0)
                    return false; // would end the line or the block early
        }
        block += header.Name;
        block += StringBuffer(u": ");
        block += header.Value;
        block += StringBuffer(u"\r\n");
    }
    block += StringBuffer(u"\r\n");
    text += block;
    return true;
}

bool HttpWriter::Write(const Events& events)
{
    using States = Client::ParseData::States;
    if (m_tls && !m_tls->HandshakeComplete() && m_tls->InitiatesHandshake()) {
        ByteBuffer flight;
        if (m_tls->Handshake(nullptr, 0, 0, flight) < 0) {
            LogError("closesock: threadPos = " + std::to_string(m_threadPos));
            return false;
        }
        const int produced = *flight.Length;
        if (produced == 0) {
            if (!m_tls->HandshakeComplete())
                return true;
        } else {
            const ssize_t sent = ::send(m_socket, static_cast<const unsigned char*>(flight),
                static_cast<size_t>(produced), MSG_NOSIGNAL);
            if (sent != produced) {
                LogError("closesock: threadPos = " + std::to_string(m_threadPos)
                    + ", n = " + std::to_string(sent) + ", N = " + std::to_string(produced));
                return false;
            }
            // The rest of the handshake comes with the peer's answer.
            return true;
        }
    }
    // A frame half sent is finished before anything else goes.
    if (m_data.sendingFrame && !WriteFrames())
        return false;
    if (m_data.sendingFrame)
        return true;
    while (!m_data.outgoing.empty()) {
        boost::shared_ptr<Message> message = m_data.outgoing.front();
        boost::unique_lock<boost::recursive_mutex> lock(message->Mutex());
        const bool response = message->ReadyState == ReadyStates::Loaded;
        if (m_data.sendState == States::Waiting) {
            if (!response && events.prepare)
                events.prepare(message);
            // The thread's head block is kept between answers, unless a
            // large one made it grow: nothing runs between its filling and
            // the staging that copies it.
            thread_local std::string head;
            if (head.capacity() > 64 * 1024)
                std::string().swap(head);
            if (!HeadText(*message, head)) {
                if (!response) {
                    m_data.PopWritten();
                    lock.unlock();
                    if (events.refused)
                        events.refused(message);
                    continue;
                }
                // A response that cannot be written as given becomes a bare 500.
                message->Status = StatusCodes::InternalServerError;
                message->StatusText = StatusCodes::DefaultReasonPhrase(StatusCodes::InternalServerError);
                message->Response.reset(new Body);
                message->Response->Headers[u"Content-Length"] = u"0";
                HeadText(*message, head);
            }
            // A body that fits in the same send goes with its head: one send
            // and one segment where the head and the body took two sends.
            bool whole = false;
            const Body* body = response ? message->Response.get() : message->Request.get();
            if (body && body->Content && *body->Content->Bytes.Length > 0 && body->Content->Length >= 1) {
                const int length = std::min(body->Content->Length, *body->Content->Bytes.Length);
                if (static_cast<int>(head.size()) + length <= MaxSend) {
                    head.append(static_cast<const char*>(body->Content->Bytes), static_cast<size_t>(length));
                    whole = true;
                }
            }
            if (!Stage(reinterpret_cast<const unsigned char*>(head.data()), static_cast<int>(head.size())))
                return false;
            m_data.outputSent = 0;
            m_data.sendState = whole ? States::SendingContent : States::SendingHeaders;
        }
        const int n = std::min(m_data.outputSize - m_data.outputSent, MaxSend);
        if (n > 0) {
            // More of this message follows at once: the kernel may hold the
            // slice for it, so a small head and its body leave in one segment
            // and a large body in full ones. The last slice sends them all.
            bool more = m_data.outputSent + n < m_data.outputSize;
            if (!more && m_data.sendState == States::SendingHeaders) {
                const Body* body = response ? message->Response.get() : message->Request.get();
                more
                    = body && body->Content && *body->Content->Bytes.Length > 0 && body->Content->Length >= 1;
            }
            const ssize_t sent
                = ::send(m_socket, static_cast<const unsigned char*>(m_data.output) + m_data.outputSent,
                    static_cast<size_t>(n), MSG_NOSIGNAL | (more ? MSG_MORE : 0));
            if (sent < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    return true;
                LogError("send: threadPos = 3305, n = " + std::to_string(sent) + ", out_octetStreamSize = "
                    + std::to_string(m_data.outputSize) + ", lastError = " + std::to_string(errno));
                return false;
            }
            if (sent == 0)
                return true;
            m_data.outputSent += static_cast<int>(sent);
            m_data.bytesSent += sent;
        }
        if (m_data.outputSent < m_data.outputSize)
            continue;
        if (m_data.sendState == States::SendingHeaders) {
            const Body& body = response ? *message->Response : *message->Request;
            if (body.Content && *body.Content->Bytes.Length > 0 && body.Content->Length >= 1) {
                if (!Stage(body.Content->Bytes, std::min(body.Content->Length, *body.Content->Bytes.Length)))
                    return false;
            } else {
                m_data.outputSize = 0;
            }
            m_data.outputSent = 0;
            m_data.sendState = States::SendingContent;
            continue;
        }
        m_data.PopWritten();
        m_data.sendState = States::Waiting;
        ReleaseStage();
        if (!response) {
            message->ReadyState = ReadyStates::Sent;
            m_data.incoming.push_back(message);
        }
        lock.unlock();
        if (events.written)
            events.written(message, !response);
    }
    return WriteFrames();
}

bool HttpWriter::WriteFrames()
{
    while (!m_data.frames.empty()) {
        const ByteBuffer& frame = m_data.frames.front();
        if (!m_data.sendingFrame) {
            // A plain frame leaves from its place at the front of the queue,
            // which stays until it is out; only records need a stage.
            if (m_tls) {
                if (!Stage(frame, *frame.Length))
                    return false;
            } else {
                m_data.outputSize = *frame.Length;
            }
            m_data.outputSent = 0;
            m_data.sendingFrame = true;
        }
        const unsigned char* bytes = m_tls ? static_cast<const unsigned char*>(m_data.output)
                                           : static_cast<const unsigned char*>(frame);
        while (m_data.outputSent < m_data.outputSize) {
            const int n = std::min(m_data.outputSize - m_data.outputSent, MaxSend);
            const ssize_t sent
                = ::send(m_socket, bytes + m_data.outputSent, static_cast<size_t>(n), MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    return true;
                LogError("send: threadPos = " + std::to_string(m_threadPos)
                    + ", frame, lastError = " + std::to_string(errno));
                return false;
            }
            if (sent == 0)
                return true;
            m_data.outputSent += static_cast<int>(sent);
            m_data.bytesSent += sent;
        }
        m_data.PopFrameWritten();
        m_data.sendingFrame = false;
        ReleaseStage();
    }
    return true;
}

} // namespace Voxtal
