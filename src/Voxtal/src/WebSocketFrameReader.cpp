/*
 * Decodes the client side of a WebSocket byte stream, fed in pieces of any size, into whole
 * messages and control frames. Read steps through head, extended length, mask and payload, keeping
 * its place in members, so a frame may be cut anywhere between two calls. Fragments gather in one
 * buffer and control payloads in another, so a ping between two fragments leaves the message
 * intact. Size, budget and UTF-8 are checked while bytes arrive. The first failure is kept and,
 * like a close frame, ends all further reading.
 */
#include "Voxtal/WebSocketFrameReader.h"

#include <algorithm>

namespace Voxtal {

namespace {

bool IsControl(int opcode)
{
    // Opcodes 11 to 15 count as control here too, but Read refuses them at the head, so only
    // close, ping and pong get further.
    return opcode >= 8;
}

// Codes a peer may put in a close frame: 1004 to 1006 and 1015 are
// reserved for reports that never travel, below 1000 and 1016 to 2999 are
// not assigned (1012 to 1014 are registered like 1011).
bool IsSendableCloseCode(int code)
{
    if (code >= 3000 && code <= 4999)
        return true;
    return code >= 1000 && code <= 1014 && code != 1004 && code != 1005 && code != 1006;
}

} // namespace

// A limit of zero or less becomes 0, which lets only empty messages through. Without a budget only
// this limit applies.
WebSocketFrameReader::WebSocketFrameReader(int maxMessage, const boost::shared_ptr<BodyBudget>& budget)
    : m_maxMessage(maxMessage > 0 ? static_cast<size_t>(maxMessage) : 0)
    , m_budget(budget)
{
}

bool WebSocketFrameReader::IsUtf8(const unsigned char* bytes, size_t length)
{
    size_t whole = 0;
    // The prefix test alone would accept a character cut at the end, so all bytes must also belong
    // to whole characters. Empty input passes, as in a close frame with a code and no reason.
    return Utf8Prefix(bytes, length, whole) && whole == length;
}

// Returns false only when no further bytes could make the input valid. On true, whole is the
// length of the complete characters: 41 E2 82 gives true with whole = 1, since E2 82 may still
// become a three-byte character.
bool WebSocketFrameReader::Utf8Prefix(const unsigned char* s, size_t length, size_t& whole)
{
    size_t i = 0;
    whole = 0;
    while (i < length) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            whole = ++i;
            continue;
        }
        size_t n;
        // Only the first continuation byte has a range that depends on the lead byte; later ones
        // are always 80 to BF.
        unsigned char low = 0x80, high = 0xbf;
        if (c >= 0xc2 && c <= 0xdf) {
            n = 1;
        } else if (c >= 0xe0 && c <= 0xef) {
            n = 2;
            if (c == 0xe0)
                low = 0xa0; // overlong
            else if (c == 0xed)
                high = 0x9f; // surrogates
        } else if (c >= 0xf0 && c <= 0xf4) {
            n = 3;
            if (c == 0xf0)
                low = 0x90; // overlong
            else if (c == 0xf4)
                high = 0x8f; // above U+10FFFF
        } else {
            // Stray continuation bytes, C0 and C1 (overlong by nature) and F5 upwards can never
            // start a character.
            return false;
        }
        // A sequence cut by the end is checked as far as it goes: its
        // bytes may follow in the next read or fragment.
        const size_t have = std::min(n, length - i - 1);
        if (have >= 1 && (s[i + 1] < low || s[i + 1] > high))
            return false;
        for (size_t k = 2; k <= have; ++k)
            if ((s[i + k] & 0xc0) != 0x80)
                return false;
        // whole still ends before the cut character, so the caller can look at it again when more
        // bytes are there.
        if (have < n)
            return true;
        i += n + 1;
        whole = i;
    }
    return true;
}

// Scans only what follows the last complete character, so a long message is not read again from
// its start for each piece. At most three bytes of a cut character are seen twice.
bool WebSocketFrameReader::CheckText()
{
    size_t whole = 0;
    if (!Utf8Prefix(reinterpret_cast<const unsigned char*>(m_message.data()) + m_checked,
            m_message.size() - m_checked, whole))
        return false;
    m_checked += whole;
    return true;
}

// The stored code stops Read's loop on this and every later call. Buffer and lease are given up at
// once, so a failed connection holds no message memory or budget while it is being closed.
int WebSocketFrameReader::Fail(int code)
{
    m_failure = code;
    m_message.clear();
    m_message.shrink_to_fit();
    m_lease.reset();
    m_checked = 0;
    m_control.clear();
    return code;
}

int WebSocketFrameReader::BeginPayload()
{
    // The length bytes come most significant first: 01 00 gives 256. With no extended length, the
    // value from the head stands.
    if (m_lengthSize > 0) {
        m_payloadLength = 0;
        for (size_t i = 0; i < m_lengthSize; ++i)
            m_payloadLength = (m_payloadLength << 8) | m_lengthBytes[i];
    }
    if (IsControl(m_opcode)) {
        m_control.clear();
    } else {
        // The limit holds for the message as a whole, checked before any
        // of its bytes are kept.
        if (m_payloadLength > m_maxMessage || m_message.size() + m_payloadLength > m_maxMessage)
            return Fail(MessageTooBig);
        const long long gathered = static_cast<long long>(m_message.size() + m_payloadLength);
        // The lease covers the gathered message, not the single frame: taken once, then resized. A
        // size above the whole budget can never fit and is too big; otherwise the budget is only
        // used up for now.
        if (m_budget
            && !(m_lease ? m_lease->Resize(gathered) : (m_lease = m_budget->Take(gathered)) != nullptr))
            return Fail(gathered > m_budget->Limit() ? MessageTooBig : TryAgainLater);
        m_message.reserve(m_message.size() + static_cast<size_t>(m_payloadLength));
    }
    m_payloadRead = 0;
    m_step = Step::Payload;
    return 0;
}

int WebSocketFrameReader::EndFrame(std::vector<Item>& items)
{
    // The reader is put back to the start of a frame first, since the paths below return from
    // several places.
    m_step = Step::Head;
    m_have = 0;
    ++m_frames;
    if (IsControl(m_opcode)) {
        if (m_opcode == Close) {
            // A close body is empty or starts with a two-byte code, so a single byte is malformed.
            if (m_control.size() == 1)
                return Fail(ProtocolError);
            if (m_control.size() >= 2) {
                // Most significant byte first: 03 E8 is 1000. The casts keep a byte above 7F from
                // being sign-extended.
                const int code = (static_cast<unsigned char>(m_control[0]) << 8)
                    | static_cast<unsigned char>(m_control[1]);
                if (!IsSendableCloseCode(code))
                    return Fail(ProtocolError);
                if (!IsUtf8(
                        reinterpret_cast<const unsigned char*>(m_control.data()) + 2, m_control.size() - 2))
                    return Fail(InvalidPayload);
            }
            // Read takes nothing after a close frame, even if more bytes are in the same buffer.
            m_closed = true;
        }
        items.push_back(Item { m_opcode, m_control });
        m_control.clear();
        return 0;
    }
    // Text, opcode and check position stay for the next fragment.
    if (!m_fin)
        return 0;
    // Checked as it came: only a character cut at the end is left.
    if (m_messageOpcode == Text && m_checked != m_message.size())
        return Fail(InvalidPayload);
    items.push_back(Item { m_messageOpcode, std::string() });
    items.back().payload.swap(m_message);
    // Handed on at once: held no longer here. The lease stays for the next
    // message, so a message costs no allocation.
    if (m_lease)
        m_lease->Resize(0);
    // Continuation doubles as the mark for "no message open", which the head checks in Read rely
    // on.
    m_messageOpcode = Continuation;
    m_checked = 0;
    return 0;
}

// Appends each finished message or control frame to items and returns 0 or the failure code. Items
// completed before a failure stay in the list, so the caller must handle them even when the result
// is not 0.
int WebSocketFrameReader::Read(const unsigned char* bytes, size_t length, std::vector<Item>& items)
{
    size_t at = 0;
    while (!m_failure && !m_closed) {
        // Handled before the test for the end of input: a frame with an empty payload has to end
        // without waiting for another byte.
        if (m_step == Step::Payload) {
            const unsigned long long left = m_payloadLength - m_payloadRead;
            const size_t n = static_cast<size_t>(std::min<unsigned long long>(left, length - at));
            std::string& target = IsControl(m_opcode) ? m_control : m_message;
            const size_t base = target.size();
            target.resize(base + n);
            // The mask position counts from the start of the payload, not of this piece: after 5
            // bytes read, the next one uses mask byte 1.
            for (size_t i = 0; i < n; ++i)
                target[base + i] = static_cast<char>(bytes[at + i] ^ m_mask[(m_payloadRead + i) & 3]);
            at += n;
            m_payloadRead += n;
            // Text that can no longer become UTF-8 fails now, not once up
            // to a whole message of it has been kept.
            if (!IsControl(m_opcode) && m_messageOpcode == Text && n > 0 && !CheckText())
                return Fail(InvalidPayload);
            if (m_payloadRead < m_payloadLength)
                return 0;
            if (EndFrame(items))
                return m_failure;
            continue;
        }
        if (at == length)
            return 0;
        const unsigned char c = bytes[at++];
        switch (m_step) {
        case Step::Head:
            m_head[m_have++] = c;
            if (m_have < 2)
                break;
            m_have = 0;
            m_fin = (m_head[0] & 0x80) != 0;
            m_opcode = static_cast<Opcode>(m_head[0] & 0x0f);
            if (m_head[0] & 0x70)
                return Fail(ProtocolError);
            if (!(m_head[1] & 0x80))
                return Fail(ProtocolError); // client frames are always masked
            switch (m_opcode) {
            case Continuation:
                // A continuation needs an open message, and a new text or binary frame needs the
                // previous message to be finished.
                if (m_messageOpcode == Continuation)
                    return Fail(ProtocolError);
                break;
            case Text:
            case Binary:
                if (m_messageOpcode != Continuation)
                    return Fail(ProtocolError);
                m_messageOpcode = m_opcode;
                break;
            case Close:
            case Ping:
            case Pong:
                // Control frames are never fragmented and never use an extended length, so 126 and
                // 127 are refused here.
                if (!m_fin || (m_head[1] & 0x7f) > 125)
                    return Fail(ProtocolError);
                break;
            default:
                return Fail(ProtocolError);
            }
            m_payloadLength = m_head[1] & 0x7f;
            // 126 announces a two-byte length and 127 an eight-byte one; up to 125 the value is
            // the length itself and the mask follows directly.
            m_lengthSize = m_payloadLength == 126 ? 2 : m_payloadLength == 127 ? 8 : 0;
            m_step = m_lengthSize ? Step::Length : Step::Mask;
            break;
        case Step::Length:
            m_lengthBytes[m_have++] = c;
            // A 64-bit length has its top bit clear.
            if (m_have == 1 && m_lengthSize == 8 && (c & 0x80))
                return Fail(ProtocolError);
            if (m_have == m_lengthSize) {
                m_have = 0;
                m_step = Step::Mask;
            }
            break;
        case Step::Mask:
            m_mask[m_have++] = c;
            if (m_have == 4) {
                m_have = 0;
                if (BeginPayload())
                    return m_failure;
            }
            break;
        case Step::Payload:
            break;
        }
    }
    return m_failure;
}

} // namespace Voxtal
