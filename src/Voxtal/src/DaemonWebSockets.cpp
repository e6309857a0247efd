#include "Voxtal/Client.h"
#include "Voxtal/Daemon.h"
#include "Voxtal/Message.h"
#include "Voxtal/Server.h"
#include "Voxtal/WSData.h"
#include "Voxtal/WebSocketSupport.h"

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
    {
        boost::unique_lock<boost::recursive_mutex> messageLock(message->Mutex());
        open = client->webSockets->Upgrade(*message, opened);
    }
    // The reader stops here: what follows the handshake is frames.
    if (open)
        client->parseData.upgraded = true;
    const bool wasEmpty = client->parseData.outgoing.empty();
    client->parseData.outgoing.push_back(message);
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
    Events events;
    const int length = data.dataEnd - data.readPosition;
    if (length > 0) {
        inProcessIn = true;
        unsigned char* input = data.input;
        boost::shared_ptr<WSData> event;
        if (support->readWebSocket(event, client->socket, reinterpret_cast<char*>(input + data.readPosition), length)) {
            events.push_back(event);
            while (support->NextEvent(event))
                events.push_back(event);
        }
        inProcessIn = false;
    }
    data.readPosition = data.dataEnd = 0;
    const bool ok = QueueWebSocketOutput(client, clientLock);
    DaemonMarshaller* signals = marshaller ? marshaller.get() : client->m_marshaller.get();
    Deliver(signals, client->server.lock(), client, events, clientLock);
    return ok;
}

bool Daemon::QueueWebSocketOutput(boost::shared_ptr<Client>& client, Lock& clientLock)
{
    if (!client->webSockets)
        return true;
    ByteBuffer frame;
    bool queued = false;
    while (client->webSockets->TakeOutput(frame)) {
        client->parseData.frames.push_back(frame);
        queued = true;
    }
    if (!queued || client->socket == -1)
        return true;
    return ProcessOut(client, clientLock);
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
