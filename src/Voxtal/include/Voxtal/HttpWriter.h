#pragma once
// The HTTP/1.1 writer of one connection: the front message of outgoing as a
// start line, its header block and its body, in sends of at most 1,416
// bytes that resume where a full socket stopped them.
#include "Voxtal/Client.h"

#include <functional>
#include <string>

namespace Voxtal {

class Body;
class Message;
class TransportLayerSecurity;

class HttpWriter {
public:
    static constexpr int MaxSend = 1416;

    // written: the message was sent whole (a request, moved to incoming, or a
    // response); refused: a request whose start line or headers would break
    // the framing.
    struct Events {
        std::function<void(const boost::shared_ptr<Message>&, bool request)> written;
        std::function<void(const boost::shared_ptr<Message>&)> refused;
        // A request about to be written, under its lock: last headers.
        std::function<void(const boost::shared_ptr<Message>&)> prepare;
    };

    // With tls, a connection that starts the handshake sends its first
    // flight before anything else, and every byte goes out encrypted.
    // threadPos only numbers the log lines.
    HttpWriter(Client::ParseData& data, int socket, TransportLayerSecurity* tls = nullptr, int threadPos = 0);

    // False when the connection must be closed.
    bool Write(const Events& events);

    // The start line and header block of the message as it goes out; empty
    // when a target, reason phrase or field holds CR, LF or NUL, or a field
    // a lone surrogate.
    static ByteBuffer Head(Message& message);
    // Appends "name: value" CR LF for each header of body, in order, and the
    // empty line. False, text unchanged, when a name or value holds CR, LF
    // or NUL.
    static bool ExtractHeaders(const Body& body, StringBuffer& text);

private:
    // The largest staging block kept between messages.
    static constexpr int KeptStage = 16384;

    // Head into text; false when it would be empty.
    static bool HeadText(Message& message, std::string& text);
    // The bytes to send in output: plaintext, or its records under TLS.
    bool Stage(const ByteBuffer& bytes, int length);
    bool Stage(const unsigned char* bytes, int length);
    // Output is empty again; its block stays when it is small.
    void ReleaseStage();
    // The web-socket frames queued after the messages, each whole.
    bool WriteFrames();

    Client::ParseData& m_data;
    int m_socket;
    TransportLayerSecurity* m_tls;
    int m_threadPos;
};

} // namespace Voxtal
