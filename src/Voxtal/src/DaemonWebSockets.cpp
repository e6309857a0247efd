#include "Voxtal/Client.h"
#include "Voxtal/Daemon.h"
#include "Voxtal/Message.h"
#include "Voxtal/Server.h"
#include "Voxtal/WSData.h"
#include "Voxtal/WebSocketSupport.h"

#include <algorithm>
#include <sys/socket.h>
#include <utility>
#include <vector>

// The web-socket steps of a daemon thread: the handshake a connection's HTTP
// reader read, the frames that follow it and the channels of a connection
// that goes.

namespace Voxtal {

namespace {

using Events = std::vector<boost::shared_ptr<WSData>>;

// The events go out with the connection's lock released, so a slot may
// write back at once.
void Deliver(DaemonMarshaller* signals, boost::shared_ptr<Server> server, boost::shared_ptr<Client>& client,
    Events& events, Daemon::Lock& lock)
{
    if (events.empty() || !signals || !server)
        return;
    lock.unlock();
    try {
        for (boost::shared_ptr<WSData>& event : events)
            signals->Marshal_ServerWebSocketMessage(server->WebSocketMessage, server, client, event);
    } catch (...) {
        lock.lock();
        throw;
    }
    lock.lock();
}

} // namespace

void Daemon::AcceptWebSocket(boost::shared_ptr<Client>& client, boost::shared_ptr<Server>& server,
    boost::shared_ptr<Message>& message, Lock& clientLock)
{
    boost::shared_ptr<WSData> opened;
    bool open;
    // A slot is taken before the handshake is answered, so two daemons
    // cannot both fill the last one.
    bool room = false;
    std::vector<StringBuffer> origins;
    if (server) {
        boost::unique_lock<boost::recursive_mutex> serverLock(server->m_mutex);
        const int cap = std::min(server->maxWebSockets, server->maxConnections - 1);
        room = !client->countedWebSocket && server->openWebSockets < cap;
        if (room)
            ++server->openWebSockets;
        origins = server->allowedOrigins;
    }
    {
        boost::unique_lock<boost::recursive_mutex> messageLock(message->Mutex());
        open = client->webSockets->Upgrade(*message, opened, origins, room);
    }
    if (room && !open) {
        boost::unique_lock<boost::recursive_mutex> serverLock(server->m_mutex);
        --server->openWebSockets;
    }
    client->countedWebSocket = client->countedWebSocket || (room && open);
    // The reader stops here: what follows the handshake is frames.
    if (open)
        client->parseData.upgraded = true;
    const bool wasEmpty = client->parseData.outgoing.empty();
    client->parseData.Queue(message);
    if (wasEmpty && !ProcessOut(client, clientLock))
        return;
    Events events;
    if (open && server)
        events.push_back(opened);
    DaemonMarshaller* signals = marshaller ? marshaller.get() : client->m_marshaller.get();
    Deliver(signals, client->server.lock(), client, events, clientLock);
}

bool Daemon::ProcessWebSocket(boost::shared_ptr<Client>& client, Lock& clientLock)
{
    if (inProcessIn)
        return true;
    boost::shared_ptr<WebSocketSupport> support = client->webSockets;
    if (!support)
        return false;
    Client::ParseData& data = client->parseData;
    const int length = data.dataEnd - data.readPosition;
    boost::shared_ptr<WSData> event;
    bool more = false;
    if (length > 0) {
        unsigned char* input = data.input;
        more = support->readWebSocket(
            event, client->socket, reinterpret_cast<char*>(input + data.readPosition), length);
    }
    data.readPosition = data.dataEnd = 0;
    DaemonMarshaller* signals = marshaller ? marshaller.get() : client->m_marshaller.get();
    bool ok = true;
    // Event by event: a slot's answer is queued before the frames that the
    // next event brings (a pong, the reply to a close).
    for (;;) {
        ok = QueueWebSocketOutput(client, clientLock) && ok;
        if (!more)
            break;
        Events one(1, event);
        inProcessIn = true;
        try {
            Deliver(signals, client->server.lock(), client, one, clientLock);
        } catch (...) {
            inProcessIn = false;
            throw;
        }
        inProcessIn = false;
        if (client->webSockets != support)
            break;
        more = support->NextEvent(event);
    }
    return ok;
}

bool Daemon::QueueWebSocketOutput(boost::shared_ptr<Client>& client, Lock& clientLock)
{
    if (!client->webSockets)
        return true;
    ByteBuffer frame;
    bool queued = false;
    while (client->webSockets->TakeOutput(frame)) {
        client->parseData.QueueFrame(std::move(frame));
        queued = true;
    }
    if (!queued || client->socket == -1)
        return true;
    return ProcessOut(client, clientLock);
}

void Daemon::CheckIdleWebSocket(boost::shared_ptr<Client>& client, boost::shared_ptr<Server>& server,
    double now, double idleAfter, bool idle)
{
    Lock clientLock(client->m_mutex);
    boost::shared_ptr<WebSocketSupport> support = client->webSockets;
    if (!support || client->socket == -1 || !client->parseData.upgraded || client->timedOut)
        return;
    if (client->goneAwayAt != 0) {
        // Its close frame could not leave: the peer reads nothing.
        if (now - client->goneAwayAt > idleAfter) {
            client->timedOut = true;
            ::shutdown(client->socket, SHUT_RDWR);
        }
        return;
    }
    if (client->pingSentAt != 0) {
        if (support->FramesRead() != client->framesAtPing) {
            // Answered: the peer is there, and idle time counts anew.
            client->pingSentAt = 0;
        } else if (now - client->pingSentAt > idleAfter) {
            client->goneAwayAt = now;
            Events events;
            boost::shared_ptr<WSData> closed = support->GoAway();
            if (closed)
                events.push_back(closed);
            QueueWebSocketOutput(client, clientLock);
            DaemonMarshaller* signals = marshaller ? marshaller.get() : client->m_marshaller.get();
            Deliver(signals, server, client, events, clientLock);
        }
        return;
    }
    if (!idle || !support->Ping())
        return;
    client->pingSentAt = now;
    client->framesAtPing = support->FramesRead();
    QueueWebSocketOutput(client, clientLock);
}

void Daemon::CloseWebSockets(boost::shared_ptr<Client>& client, Lock& clientLock)
{
    if (!client->webSockets)
        return;
    Events events;
    client->webSockets->CloseAll(events);
    DaemonMarshaller* signals = marshaller ? marshaller.get() : client->m_marshaller.get();
    if (!client->destroying)
        Deliver(signals, client->server.lock(), client, events, clientLock);
}

} // namespace Voxtal
