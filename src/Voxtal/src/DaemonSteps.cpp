#include "Voxtal/Client.h"
#include "Voxtal/Daemon.h"
#include "Voxtal/Body.h"
#include "Voxtal/Enumerations.h"
#include "Voxtal/HttpDispatch.h"
#include "Voxtal/HttpReader.h"
#include "Voxtal/Url.h"

#include <string>
#include <sys/socket.h>
#include "Voxtal/HttpWriter.h"
#include "Voxtal/Message.h"
#include "Voxtal/Server.h"

// The connection steps, the reader and the writer. Until they are written
// the daemon only keeps its tables, its tick and its waits: no connection is
// made, read or written.

namespace Voxtal {

void Daemon::ProcessServer(boost::shared_ptr<Server>& server_, Lock&)
{
    server_.reset();
}

void Daemon::ProcessFirstSocket(boost::shared_ptr<Server>&, DescriptorSet&) {}

bool Daemon::PrepareConnectingClient(boost::shared_ptr<Client>&)
{
    return false;
}

void Daemon::PrepareConnectedClient(boost::shared_ptr<Client>&) {}

void Daemon::HandleConnectingClient(boost::shared_ptr<Client>&, int, int, Lock&, CycleClients&) {}

void Daemon::HandleConnectedClient(boost::shared_ptr<Client>&, int, Lock&, CycleClients&) {}

void Daemon::ProcessSocketException(int, CycleSockets&, DescriptorSet&, CycleClients&) {}

bool Daemon::ProcessSocketReadable(int, CycleSockets&, DescriptorSet&, CycleClients&)
{
    return true;
}

bool Daemon::ProcessIn(boost::shared_ptr<Client>& client, Lock& clientLock)
{
    // A slot or the writer calling back in finds the outer call still reading.
    if (inProcessIn)
        return true;
    inProcessIn = true;
    const bool serverSide = static_cast<bool>(client->server.lock());
    HttpReader reader(client->parseData, serverSide);
    auto complete = [&](const boost::shared_ptr<Message>& received) {
        boost::shared_ptr<Message> message = received;
        if (!serverSide) {
            clientLock.unlock();
            boost::unique_lock<boost::recursive_mutex> lock(message->Mutex());
            Message::UnlockAndNotifyReadyStateChanged(marshaller.get(), message, ReadyStates::Loaded, lock);
            client->m_responseReceived(client, message);
            clientLock.lock();
            return;
        }
        const StringBuffer key = message->Url ? *message->Url->Path : StringBuffer(u"/");
        clientLock.unlock();
        try {
            if (client->m_handlers.Contains(key)) {
                message->Status = 200;
                client->m_handlers[key](client, message);
            }
            client->m_requestReceived(client, message);
        } catch (const std::exception& e) {
            // A failing handler costs its request, not the daemon thread.
            Server::Log::Write(Server::Log::Error, StringBuffer((std::string("handler: ") + e.what()).c_str()));
            message->Response.reset(new Body);
            message->Status = StatusCodes::InternalServerError;
            message->StatusText = u"";
        } catch (...) {
            Server::Log::Write(Server::Log::Error, u"handler: unknown exception");
            message->Response.reset(new Body);
            message->Status = StatusCodes::InternalServerError;
            message->StatusText = u"";
        }
        clientLock.lock();
        HttpDispatch::FinishResponse(*message);
        client->parseData.outgoing.push_back(message);
        if (client->parseData.outgoing.size() == 1)
            ProcessOut(client, clientLock);
    };
    HttpReader::Result result = reader.Read(false, complete);
    if (serverSide && result != HttpReader::Wait) {
        // The peer learns why before the connection goes.
        const std::string answer = "HTTP/1.1 " + std::to_string(static_cast<int>(result)) + " "
            + (result == HttpReader::TooLarge ? "Payload Too Large"
                : result == HttpReader::HeadersTooLarge ? "Request Header Fields Too Large" : "Bad Request")
            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        if (client->parseData.outgoing.empty())
            (void)::send(client->socket, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    client->closeRequested = client->closeRequested || reader.CloseRequested();
    inProcessIn = false;
    return result == HttpReader::Wait;
}

bool Daemon::ProcessOut(boost::shared_ptr<Client>& client, Lock& clientLock)
{
    // A nested call would fight the outer one over output and the front of
    // outgoing.
    if (inProcessOut)
        return true;
    inProcessOut = true;
    HttpWriter::Events events;
    // Announcements go out with the connection's lock released, so a slot
    // may send again.
    auto announce = [&](const boost::shared_ptr<Message>& sent, ReadyStates::Enumeration state) {
        boost::shared_ptr<Message> message = sent;
        clientLock.unlock();
        boost::unique_lock<boost::recursive_mutex> lock(message->Mutex());
        Message::UnlockAndNotifyReadyStateChanged(marshaller.get(), message, state, lock);
        clientLock.lock();
    };
    events.written = [&](const boost::shared_ptr<Message>& message, bool request) {
        if (!request)
            return;
        const bool first = client->parseData.incoming.size() == 1;
        announce(message, ReadyStates::Sent);
        if (first)
            ProcessIn(client, clientLock);
    };
    events.refused = [&](const boost::shared_ptr<Message>& message) {
        announce(message, ReadyStates::Uninitialized);
    };
    const bool ok = HttpWriter(client->parseData, client->socket).Write(events);
    inProcessOut = false;
    return ok;
}

} // namespace Voxtal
