#include "Voxtal/Client.h"
#include "Voxtal/Daemon.h"
#include "Voxtal/HttpReader.h"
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

bool Daemon::ProcessIn(boost::shared_ptr<Client>& client, Lock&)
{
    // A slot or the writer calling back in finds the outer call still reading.
    if (inProcessIn)
        return true;
    inProcessIn = true;
    HttpReader reader(client->parseData, static_cast<bool>(client->server.lock()));
    // Handing complete messages on comes with the dispatch; until then they
    // are read and dropped.
    const HttpReader::Result result = reader.Read(false, nullptr);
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
