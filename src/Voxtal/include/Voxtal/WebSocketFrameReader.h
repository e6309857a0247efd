#pragma once

// The frame reader of a web-socket connection's server side: client frames
// in, whole messages and control frames out. Bounded, since the bytes are
// the peer's: a message above the size limit fails with 1009; unmasked
// frames, reserved bits (no extension is ever agreed), unknown opcodes,
// control frames that are fragmented or above 125 bytes, a 64-bit length
// with its top bit set and stray continuations fail with 1002; text that is
// not UTF-8 fails with 1007 as soon as the bytes that make it so arrive. After a failure or a close frame
// every further byte is ignored. With a budget, a message being gathered leases its bytes from it (a server's
// bodies and messages share one); one that gets no lease fails with 1013.

#include "Voxtal/BodyBudget.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Voxtal {

class WebSocketFrameReader {
public:
    enum Opcode : int { Continuation = 0, Text = 1, Binary = 2, Close = 8, Ping = 9, Pong = 10 };
    enum CloseCode : int {
        NormalClosure = 1000,
        GoingAway = 1001,
        ProtocolError = 1002,
        InvalidPayload = 1007,
        MessageTooBig = 1009,
        TryAgainLater = 1013,
    };

    // A whole message (Text, Binary) or one control frame (Close, Ping,
    // Pong) with its unmasked payload. Close frames are checked: a code the
    // peer may not send fails with 1002, a reason that is not UTF-8 with 1007.
    struct Item {
        Opcode opcode;
        std::string payload;
    };

    static constexpr int DefaultMaxMessage = 1024 * 1024;

    explicit WebSocketFrameReader(int maxMessage = DefaultMaxMessage,
        const boost::shared_ptr<BodyBudget>& budget = boost::shared_ptr<BodyBudget>());

    // Reads length bytes; what they complete is appended to items. The close
    // code the connection must fail with, or 0 while all is well.
    int Read(const unsigned char* bytes, size_t length, std::vector<Item>& items);

    int Failure() const { return m_failure; }
    // A close frame was read: nothing more is read.
    bool CloseReceived() const { return m_closed; }
    // Frames read whole, fragments and control frames included.
    unsigned long long FramesRead() const { return m_frames; }
    // Between frames with no message open: nothing read waits for more
    // bytes.
    bool AtRest() const
    {
        return m_step == Step::Head && m_have == 0 && m_messageOpcode == Continuation && !m_failure
            && !m_closed;
    }

    // Well-formed UTF-8: no overlong forms, surrogates or code points above
    // U+10FFFF.
    static bool IsUtf8(const unsigned char* bytes, size_t length);
    // True while bytes may still begin valid UTF-8: whole tells how many of
    // them form complete characters; the rest (at most three bytes) is a
    // character cut short that more bytes may finish.
    static bool Utf8Prefix(const unsigned char* bytes, size_t length, size_t& whole);

private:
    enum class Step { Head, Length, Mask, Payload };

    int Fail(int code);
    // The header is whole: checks it and prepares for its payload.
    int BeginPayload();
    // The payload is whole: hands on what it completes.
    int EndFrame(std::vector<Item>& items);
    // Checks the text message's bytes that came since the last check.
    bool CheckText();

    size_t m_maxMessage;
    boost::shared_ptr<BodyBudget> m_budget;
    // What the message being gathered holds of the budget.
    boost::shared_ptr<BodyBudget::Lease> m_lease;
    Step m_step = Step::Head;
    unsigned char m_head[2] = {};
    unsigned char m_lengthBytes[8] = {};
    size_t m_lengthSize = 0;
    unsigned char m_mask[4] = {};
    size_t m_have = 0;
    unsigned long long m_payloadLength = 0;
    unsigned long long m_payloadRead = 0;
    bool m_fin = false;
    Opcode m_opcode = Continuation;
    // The fragments of the data message being read; its opcode while one is open.
    std::string m_message;
    Opcode m_messageOpcode = Continuation;
    // The bytes of m_message known to be complete UTF-8 characters.
    size_t m_checked = 0;
    std::string m_control;
    int m_failure = 0;
    bool m_closed = false;
    unsigned long long m_frames = 0;
};

} // namespace Voxtal
