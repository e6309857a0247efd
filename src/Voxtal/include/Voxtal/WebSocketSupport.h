#pragma once

// The web-socket side of one connection a plain server accepted: answers
// the opening handshake the connection's HTTP reader read, numbers the
// channel, reads the client's frames into WSData events and makes the
// frames that go back. It never touches the socket: what it makes waits in
// its output until the daemon's writer takes it, so a frame always leaves
// whole and in order. One TCP connection carries one web socket, so the
// channel numbers of a connection run 1, 2, ... and are never reused.
// Every public operation takes the object's own lock.

#include "Voxtal/ByteBuffer.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/WebSocketFrameReader.h"

#include <boost/shared_ptr.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace Voxtal {

class Message;
class WSData;

class WebSocketSupport {
public:
    // The one sub-protocol offered.
    static constexpr const char16_t* Protocol = u"http-only";

    // port and socket only say whose connection this is.
    WebSocketSupport(int port, int socket);
    ~WebSocketSupport();

    WebSocketSupport(const WebSocketSupport&) = delete;
    WebSocketSupport& operator=(const WebSocketSupport&) = delete;

    // A request that asks for a web socket (Upgrade: websocket): the
    // daemon hands it here instead of to the handlers.
    static bool IsUpgradeRequest(const Message& request);
    // Answers the handshake in request's response: 101 with the accept key
    // (and "http-only" when offered) opens a channel, given in opened;
    // anything else gets 400 (426 for another version) and no channel. A
    // handshake that carries an Origin is accepted only from the server's
    // own origin ("http://" and the request's Host) or one of
    // allowedOrigins, else 403: browsers let any page open a web socket to
    // a local port. One without Origin comes from a program and is
    // accepted. Without room (the server's web sockets are all taken) a
    // valid handshake gets 503.
    bool Upgrade(Message& request, boost::shared_ptr<WSData>& opened);
    bool Upgrade(Message& request, boost::shared_ptr<WSData>& opened,
        const std::vector<StringBuffer>& allowedOrigins, bool room);
    // An origin as compared: scheme and host in lower case, the scheme's
    // default port left out; empty for one that is not "scheme://host[:port]".
    static std::string NormalizedOrigin(const StringBuffer& origin);
    // Sec-WebSocket-Accept for a key: Base64 of the SHA-1 of key and the
    // protocol's GUID.
    static StringBuffer AcceptKey(const StringBuffer& key);

    // The open channels with their paths.
    std::map<int, StringBuffer> getChannels();
    // Queues text as one text frame on an open channel; false for a channel
    // that is not open or text that is not valid UTF-16.
    bool writeWebSocket(int channel, StringBuffer& text);
    // Reads bytes the client sent after the handshake; true when they gave
    // an event, which is then in event. Pings are answered and a close is
    // answered and reported; a broken frame closes the channel with its
    // code. Further events of the same bytes come from NextEvent, each
    // acted on only when asked for, so answers keep the frames' order.
    bool readWebSocket(boost::shared_ptr<WSData>& event, int socket, char* bytes, int length);
    bool NextEvent(boost::shared_ptr<WSData>& event);
    // The next frame to send, in order; false when none waits.
    bool TakeOutput(ByteBuffer& frame);
    // A close frame was queued: the connection ends once it is sent.
    bool CloseSent();
    // Queues a Ping on the open channel; false when none is open or it is
    // closing.
    bool Ping();
    // Frames read whole so far, fragments and control frames included.
    unsigned long long FramesRead();
    // The channel is open and nothing is under way on it: no frame or
    // message half read, no event waiting, no frame to send, no close.
    bool Quiet();
    // Closes the open channel with 1001 (going away); its event, or null
    // when none was open.
    boost::shared_ptr<WSData> GoAway();
    // The connection went: every open channel is closed, with its event.
    void CloseAll(std::vector<boost::shared_ptr<WSData>>& closed);

    // The most bytes one received message may have (1 MiB unless set).
    void SetMaxMessageSize(int bytes);
    // The budget the messages of channels opened later gather in.
    void SetBudget(const boost::shared_ptr<BodyBudget>& budget);

private:
    void QueueFrame(int opcode, const unsigned char* payload, size_t length);
    // Queues a frame with room for length payload bytes and returns where
    // they go.
    unsigned char* AddFrame(int opcode, size_t length);
    void QueueClose(int code);
    boost::shared_ptr<WSData> CloseChannel();

    boost::recursive_mutex m_mutex;
    int m_port;
    int m_socket;
    std::map<int, StringBuffer> channels;
    int lastChannel = 0;
    // The channel of this connection while open, else 0.
    int m_open = 0;
    bool m_closeSent = false;
    int m_maxMessage = WebSocketFrameReader::DefaultMaxMessage;
    boost::shared_ptr<BodyBudget> m_budget;
    boost::shared_ptr<WebSocketFrameReader> m_reader;
    // Frames read but not yet acted on, and the failure that follows them.
    std::deque<WebSocketFrameReader::Item> m_items;
    int m_failure = 0;
    std::deque<ByteBuffer> m_output;
};

} // namespace Voxtal
