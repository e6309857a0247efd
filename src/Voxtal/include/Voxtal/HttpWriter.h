#pragma once
// The HTTP/1.1 writer of one connection: the front message of outgoing as a
// start line, its header block and its body, in sends of at most 1,416
// bytes that resume where a full socket stopped them.
#include "Voxtal/Client.h"

#include <functional>

namespace Voxtal {

class Message;

class HttpWriter {
public:
    static constexpr int MaxSend = 1416;

    // written: the message was sent whole (a request, moved to incoming, or a
    // response); refused: a request whose start line or headers would break
    // the framing.
    struct Events {
        std::function<void(const boost::shared_ptr<Message>&, bool request)> written;
        std::function<void(const boost::shared_ptr<Message>&)> refused;
    };

    HttpWriter(Client::ParseData& data, int socket);

    // False when the connection must be closed.
    bool Write(const Events& events);

    // The start line and header block of the message as it goes out; empty
    // when a target, reason phrase or field holds CR, LF or NUL.
    static ByteBuffer Head(Message& message);

private:
    Client::ParseData& m_data;
    int m_socket;
};

} // namespace Voxtal
