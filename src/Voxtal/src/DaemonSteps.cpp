#include "ServerLogError.h"
#include "Voxtal/AuthorizationPackage.h"
#include "Voxtal/Body.h"
#include "Voxtal/Client.h"
#include "Voxtal/Daemon.h"
#include "Voxtal/Enumerations.h"
#include "Voxtal/HttpDispatch.h"
#include "Voxtal/HttpReader.h"
#include "Voxtal/HttpWriter.h"
#include "Voxtal/Message.h"
#include "Voxtal/NetworkPerformanceMonitor.h"
#include "Voxtal/Server.h"
#include "Voxtal/TransportLayerSecurity.h"
#include "Voxtal/Url.h"
#include "Voxtal/WebSocketSupport.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <list>
#include <netinet/in.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

// The reader and writer steps of a connection: a complete message is
// dispatched, a queued one written.

namespace Voxtal {

namespace {

using MessagePtr = boost::shared_ptr<Message>;

// Releases a lock for the length of a scope and takes it again, also when a
// slot throws.
class ScopedUnlock {
public:
    explicit ScopedUnlock(Daemon::Lock& lock)
        : m_lock(lock)
    {
        m_lock.unlock();
    }
    ~ScopedUnlock() { m_lock.lock(); }
    ScopedUnlock(const ScopedUnlock&) = delete;
    ScopedUnlock& operator=(const ScopedUnlock&) = delete;

private:
    Daemon::Lock& m_lock;
};

using serverlog::LogError;

const char* ReasonOf(HttpReader::Result result)
{
    switch (result) {
    case HttpReader::TooLarge:
        return "Payload Too Large";
    case HttpReader::HeadersTooLarge:
        return "Request Header Fields Too Large";
    case HttpReader::NotImplemented:
        return "Not Implemented";
    case HttpReader::Unavailable:
        return "Service Unavailable";
    default:
        return "Bad Request";
    }
}

// A Host field naming this machine's loopback interface: "localhost",
// 127.x.x.x or [::1], without a port or with the one the request came to.
// Read in place: every request of a loopback server asks.
bool DaemonStepsLoopbackHost(const StringBuffer& field, int port)
{
    // Only ASCII can name a loopback host and port; the longest is far
    // shorter than the buffer.
    char text[64];
    const int length = field.length();
    if (length >= static_cast<int>(sizeof text))
        return false;
    const char16_t* units = field.getBuffer();
    for (int i = 0; i < length; ++i) {
        const char16_t c = units[i];
        if (c == 0 || c > 0x7e)
            return false;
        text[i] = static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
    }
    text[length] = 0;
    const std::string_view view(text, static_cast<size_t>(length));
    const bool bracket = length > 0 && text[0] == '[';
    const size_t hostEnd = bracket ? view.find(']') : view.find(':');
    if (bracket && hostEnd == std::string_view::npos)
        return false;
    const size_t colon = std::min(bracket ? hostEnd + 1 : hostEnd, view.size());
    const std::string_view host = view.substr(0, colon);
    if (colon < view.size()) {
        if (view[colon] != ':')
            return false;
        const std::string_view digits = view.substr(colon + 1);
        if (digits.empty() || digits.size() > 5
            || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        int value = 0;
        for (char d : digits)
            value = value * 10 + (d - '0');
        if (value != port)
            return false;
    }
    if (host == "localhost" || host == "[::1]")
        return true;
    char dotted[INET_ADDRSTRLEN + 1];
    if (host.size() >= sizeof dotted)
        return false;
    host.copy(dotted, host.size());
    dotted[host.size()] = 0;
    in_addr address {};
    return ::inet_pton(AF_INET, dotted, &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// Field names are tokens, plain ASCII: compared without ICU's folding.
bool DaemonStepsIsHost(const StringBuffer& name)
{
    if (name.length() != 4)
        return false;
    const char16_t* units = name.getBuffer();
    static const char16_t lower[] = u"host";
    for (int i = 0; i < 4; ++i) {
        const char16_t c = units[i] >= u'A' && units[i] <= u'Z' ? units[i] - u'A' + u'a' : units[i];
        if (c != lower[i])
            return false;
    }
    return true;
}

} // namespace

thread_local bool Daemon::inProcessIn = false;
thread_local bool Daemon::inProcessOut = false;

bool Daemon::ProcessIn(boost::shared_ptr<Client>& client, Lock& clientLock, bool final)
{
    // A slot or the writer calling back in finds the outer call still reading.
    if (inProcessIn)
        return true;
    if (client->parseData.reading) {
        // Another thread's reader is in a slot: it reads these bytes too.
        client->parseData.readAgain = true;
        return true;
    }
    if (client->parseData.upgraded)
        return ProcessWebSocket(client, clientLock);
    inProcessIn = true;
    client->parseData.reading = true;
    DaemonMarshaller* signals = marshaller ? marshaller.get() : client->m_marshaller.get();
    boost::shared_ptr<Server> server = client->server.lock();
    const bool serverSide = static_cast<bool>(server);
    HttpReader reader(client->parseData, serverSide, client->maxBodySize, client->bodyBudget);
    // The slots reach the step's state through one pointer, which the
    // functions hold without allocating (read for every request).
    struct {
        Daemon* self;
        boost::shared_ptr<Client>& client;
        Lock& clientLock;
        DaemonMarshaller* signals;
        boost::shared_ptr<Server>& server;
        bool serverSide;
        HttpReader& reader;
    } step { this, client, clientLock, signals, server, serverSide, reader };
    HttpReader::Events events;
    events.headers = [s = &step](const MessagePtr& read, const boost::shared_ptr<Part>& part, int length) {
        auto& client = s->client;
        auto& clientLock = s->clientLock;
        auto& server = s->server;
        DaemonMarshaller* signals = s->signals;
        // Most connections have no slot here: the lock is kept then.
        if (!signals || ((!server || server->m_headersReceived.empty()) && client->m_headersReceived.empty()))
            return;
        MessagePtr message = read;
        boost::shared_ptr<Part> announced = part;
        ScopedUnlock unlocked(clientLock);
        if (server)
            signals->Marshal_ServerClientMessagePartInt(
                server->m_headersReceived, server, client, message, announced, length);
        signals->Marshal_ClientMessagePartInt(client->m_headersReceived, client, message, announced, length);
    };
    events.progress = [&](const MessagePtr& read, int received, int length) {
        MessagePtr message = read;
        if (!signals || message->Progress.empty())
            return;
        ScopedUnlock unlocked(clientLock);
        signals->Marshal_MessageBoolIntInt(message->Progress, message, true, received, length);
    };
    if (serverSide) {
        events.parts = [s = &step](const MessagePtr& read) { return s->self->ReadsParts(s->server, *read); };
        const long long bound = client->maxUnsent;
        events.full = [&client, bound]() { return client->parseData.Unsent() > bound; };
        events.proceed = [s = &step](const MessagePtr&) {
            auto& client = s->client;
            // The interim answer waits behind the answers already queued;
            // the final one, queued later, replaces it if it has not gone.
            static const char text[] = "HTTP/1.1 100 Continue\r\n\r\n";
            client->parseData.QueueFrame(ByteBuffer(
                reinterpret_cast<const unsigned char*>(text), 0, static_cast<int>(sizeof text - 1)));
            if (client->parseData.outgoing.empty() && client->parseData.frames.size() == 1)
                s->self->ProcessOut(client, s->clientLock);
        };
    }
    events.complete = [s = &step](const MessagePtr& read) {
        auto& client = s->client;
        MessagePtr message = read;
        // Known before the answer goes out, so the server can close after it.
        client->closeRequested = client->closeRequested || s->reader.CloseRequested();
        if (s->serverSide && s->self->Misdirected(*client, s->server, *message))
            s->self->DispatchRequest(
                client, s->server, message, s->clientLock, StatusCodes::MisdirectedRequest);
        else if (s->serverSide && client->webSockets && WebSocketSupport::IsUpgradeRequest(*message))
            s->self->AcceptWebSocket(client, s->server, message, s->clientLock);
        else if (s->serverSide)
            s->self->DispatchRequest(client, s->server, message, s->clientLock);
        else
            s->self->DispatchResponse(client, message, s->clientLock);
    };
    HttpReader::Result result;
    try {
        do {
            client->parseData.readAgain = false;
            result = reader.Read(final, events);
        } while (result == HttpReader::Wait && client->parseData.readAgain && client->socket != -1
            && !client->parseData.upgraded);
    } catch (...) {
        client->parseData.reading = false;
        inProcessIn = false;
        throw;
    }
    client->parseData.reading = false;
    client->parseData.readerPaused = reader.Paused();
    client->closeRequested = client->closeRequested || reader.CloseRequested();
    if (serverSide && result != HttpReader::Wait && !client->timedOut && client->parseData.Unsent() == 0
        && client->parseData.sendState == Client::ParseData::States::Waiting) {
        // The peer learns why before the connection goes; a full budget
        // frees up as other bodies are answered, so it may try again.
        const std::string answer = "HTTP/1.1 " + std::to_string(static_cast<int>(result)) + " "
            + ReasonOf(result) + (result == HttpReader::Unavailable ? "\r\nRetry-After: 1" : "")
            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        ByteBuffer bytes(
            reinterpret_cast<const unsigned char*>(answer.data()), 0, static_cast<int>(answer.size()));
        if (client->tls) {
            ByteBuffer records;
            if (client->tls->HandshakeComplete()
                && client->tls->Encrypt(bytes, 0, *bytes.Length, records) == TransportLayerSecurity::Done)
                bytes = records;
            else
                bytes = ByteBuffer();
        }
        if (*bytes.Length > 0)
            (void)::send(client->socket, static_cast<const unsigned char*>(bytes),
                static_cast<size_t>(*bytes.Length), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    inProcessIn = false;
    // Bytes after the handshake are the first frames.
    if (result == HttpReader::Wait && client->parseData.upgraded)
        return ProcessWebSocket(client, clientLock);
    return result == HttpReader::Wait;
}

bool Daemon::Misdirected(
    const Client& client, const boost::shared_ptr<Server>& server, const Message& message) const
{
    if (!server || !message.Request)
        return false;
    int port = client.m_localAddress ? client.m_localAddress->Port : -1;
    {
        boost::unique_lock<boost::recursive_mutex> serverLock(server->m_mutex);
        if (!server->loopbackOnly)
            return false;
        if (port < 0 && server->m_localAddress)
            port = server->m_localAddress->Port;
    }
    const Header::Collection& headers = message.Request->Headers;
    for (int i = 0; i < *headers.Count; ++i)
        if (DaemonStepsIsHost(headers(i).Name))
            return !DaemonStepsLoopbackHost(headers(i).Value, port);
    return true;
}

bool Daemon::ReadsParts(const boost::shared_ptr<Server>& server, const Message& message) const
{
    if (!server)
        return true;
    {
        boost::unique_lock<boost::recursive_mutex> lock(message.Mutex());
        // Parts going to files are what the one who set the path asked for.
        if (!message.DownloadPath.isEmpty())
            return true;
    }
    static const StringBuffer root(u"/");
    const StringBuffer& path = message.Url ? *message.Url->Path : root;
    boost::unique_lock<boost::recursive_mutex> serverLock(server->m_mutex);
    const StringBuffer& base = server->m_url ? *server->m_url->Path : root;
    return server->m_partsReaders.count(HttpDispatch::RoutingKey(base, path)) != 0;
}

void Daemon::DispatchRequest(boost::shared_ptr<Client>& client, boost::shared_ptr<Server>& server,
    MessagePtr& message, Lock& clientLock, int refusal)
{
    DaemonMarshaller* signals = marshaller ? marshaller.get() : client->m_marshaller.get();
    static const StringBuffer root(u"/");
    const StringBuffer& path = message->Url ? *message->Url->Path : root;
    Server::HandlerMap::Entry* serverHandler = nullptr;
    Client::HandlerMap::Entry* clientHandler = nullptr;
    if (refusal) {
        // Answered here: no handler or slot sees the request.
        boost::unique_lock<boost::recursive_mutex> lock(message->Mutex());
        message->Response.reset(new Body);
        message->Status = refusal;
        message->StatusText = u"";
        signals = nullptr;
    } else if (server) {
        boost::unique_lock<boost::recursive_mutex> serverLock(server->m_mutex);
        const StringBuffer& base = server->m_url ? *server->m_url->Path : root;
        serverHandler = server->m_handlers.Find(HttpDispatch::RoutingKey(base, path));
    } else {
        clientHandler = client->m_handlers.Find(path);
    }
    try {
        ScopedUnlock unlocked(clientLock);
        if (serverHandler || clientHandler) {
            {
                boost::unique_lock<boost::recursive_mutex> lock(message->Mutex());
                message->Status = StatusCodes::OK;
            }
            // A handler's entry nearly always has its slot: in direct mode
            // it is emitted at once, without asking the signal first.
            if (serverHandler && signals && signals->IsDirect())
                (*serverHandler)(server, client, message);
            else if (serverHandler && signals)
                signals->Marshal_ServerClientMessage(*serverHandler, server, client, message);
            if (clientHandler && signals && signals->IsDirect())
                (*clientHandler)(client, message);
            else if (clientHandler && signals)
                signals->Marshal_ClientMessage(*clientHandler, client, message);
        }
        if (server && signals)
            signals->Marshal_ServerClientMessage(server->m_requestReceived, server, client, message);
        if (signals)
            signals->Marshal_ClientMessage(client->m_requestReceived, client, message);
    } catch (const std::exception& e) {
        // A failing handler costs its request, not the daemon thread.
        LogError(std::string("handler: threadPos = ") + std::to_string(threadPos) + ": " + e.what());
        Fail(*message);
    } catch (...) {
        LogError("handler: threadPos = " + std::to_string(threadPos) + ": unknown exception");
        Fail(*message);
    }
    {
        boost::unique_lock<boost::recursive_mutex> lock(message->Mutex());
        HttpDispatch::FinishResponse(*message);
        // The peer asked to close: the answer says that it is the last one.
        if (client->closeRequested)
            message->Response->Headers[u"Connection"] = u"close";
    }
    Client::ParseData& data = client->parseData;
    // An interim answer not yet begun is moot once the final one is ready.
    while (!data.upgraded && data.frames.size() > (data.sendingFrame ? 1u : 0u)) {
        data.queuedBytes = std::max(0LL, data.queuedBytes - *data.frames.back().Length);
        data.frames.pop_back();
    }
    const bool wasEmpty = data.outgoing.empty();
    data.Queue(message);
    if (wasEmpty && !ProcessOut(client, clientLock))
        LogError("DispatchRequest: threadPos = " + std::to_string(threadPos)
            + ", the answer could not be written");
}

void Daemon::Fail(Message& message)
{
    boost::unique_lock<boost::recursive_mutex> lock(message.Mutex());
    message.Response.reset(new Body);
    message.Status = StatusCodes::InternalServerError;
    message.StatusText = u"";
}

void Daemon::DispatchResponse(boost::shared_ptr<Client>& client, MessagePtr& message, Lock& clientLock)
{
    DaemonMarshaller* signals = marshaller ? marshaller.get() : client->m_marshaller.get();
    boost::shared_ptr<Server> server = client->server.lock();
    {
        ScopedUnlock unlocked(clientLock);
        boost::unique_lock<boost::recursive_mutex> messageLock(message->Mutex());
        const int status = message->Status;
        bool answered = false;
        if (status == StatusCodes::Unauthorized) {
            messageLock.unlock();
            answered = client->Authorized(message);
            messageLock.lock();
            // Answered with credentials: sent again without a word.
            answered = answered && message->ResendRequested();
        } else if (status == StatusCodes::OK) {
            boost::shared_ptr<AuthorizationPackage> package;
            {
                messageLock.unlock();
                Lock lock(client->m_mutex);
                package = client->m_authorization;
            }
            if (package)
                package->OK();
            messageLock.lock();
        }
        if (!answered) {
            Message::UnlockAndNotifyReadyStateChanged(signals, message, ReadyStates::Loaded, messageLock);
            if (signals) {
                if (server)
                    signals->Marshal_ServerClientMessage(server->m_responseReceived, server, client, message);
                signals->Marshal_ClientMessage(client->m_responseReceived, client, message);
            }
        }
    }
    bool resend = false;
    {
        // Taken alone: the message's lock is never held while the
        // connection's is taken.
        boost::unique_lock<boost::recursive_mutex> messageLock(message->Mutex());
        resend = message->TakeResendRequest();
        if (!resend)
            return;
        message->ReadyState = ReadyStates::Open;
    }
    const bool wasEmpty = client->parseData.outgoing.empty();
    client->parseData.Queue(message);
    if (wasEmpty && !client->closeRequested)
        ProcessOut(client, clientLock);
}

bool Daemon::ExtractHeaders(boost::shared_ptr<Body>& body, StringBuffer& text) const
{
    return body && HttpWriter::ExtractHeaders(*body, text);
}

bool Daemon::ProcessOut(boost::shared_ptr<Client>& client, Lock& clientLock)
{
    // A nested call would fight the outer one over output and the front of
    // outgoing.
    if (inProcessOut)
        return true;
    boost::shared_ptr<Server> server = client->server.lock();
    // The peer said it closes after its answer: what is queued now waits
    // for the reconnection instead of being cut off with the connection.
    if (!server && client->closeRequested)
        return true;
    inProcessOut = true;
    DaemonMarshaller* signals = marshaller ? marshaller.get() : client->m_marshaller.get();
    HttpWriter::Events events;
    // Announcements go out with the connection's lock released, so a slot
    // may send again.
    auto announce = [&](const MessagePtr& sent, ReadyStates::Enumeration state) {
        MessagePtr message = sent;
        ScopedUnlock unlocked(clientLock);
        boost::unique_lock<boost::recursive_mutex> lock(message->Mutex());
        Message::UnlockAndNotifyReadyStateChanged(signals, message, state, lock);
    };
    // One pointer for the writer's slot, held without allocating.
    struct {
        Daemon* self;
        boost::shared_ptr<Client>& client;
        Lock& clientLock;
        DaemonMarshaller* signals;
        boost::shared_ptr<Server>& server;
    } step { this, client, clientLock, signals, server };
    events.written = [s = &step](const MessagePtr& written, bool request) {
        auto& client = s->client;
        auto& clientLock = s->clientLock;
        auto& server = s->server;
        DaemonMarshaller* signals = s->signals;
        if (!request && server && client->closeRequested && client->parseData.outgoing.empty()) {
            // The last answer the peer asked for is out: both directions are
            // shut, so the next wait sees the end and closes the connection
            // through the usual step. Bytes already queued still go out.
            ::shutdown(client->socket, SHUT_RDWR);
        }
        // Copied only for a slot or an announcement, which may replace it.
        if (!request) {
            if (!signals || ((!server || server->m_responseSent.empty()) && client->m_responseSent.empty()))
                return;
            MessagePtr message = written;
            ScopedUnlock unlocked(clientLock);
            if (server)
                signals->Marshal_ServerClientMessage(server->m_responseSent, server, client, message);
            signals->Marshal_ClientMessage(client->m_responseSent, client, message);
            return;
        }
        MessagePtr message = written;
        const bool first = client->parseData.incoming.size() == 1;
        // Queued before the connection's lock goes: the answer, read by
        // another thread meanwhile, is then told after Sent, never before.
        bool deliver;
        {
            boost::unique_lock<boost::recursive_mutex> lock(message->Mutex());
            deliver = message->QueueReadyState(ReadyStates::Sent);
        }
        if (deliver) {
            ScopedUnlock unlocked(clientLock);
            Message::DeliverReadyStates(signals, message);
        }
        if (first)
            s->self->ProcessIn(client, clientLock);
    };
    events.refused = [&](const MessagePtr& message) { announce(message, ReadyStates::Uninitialized); };
    // Digest answers are numbered in the order requests are written.
    events.prepare = [&](const MessagePtr& message) { client->AuthorizeRequest(message); };
    bool ok = false;
    try {
        // Held here: an Abort while a slot runs drops the client's.
        const boost::shared_ptr<TransportLayerSecurity> tls = client->tls;
        ok = HttpWriter(client->parseData, client->socket, tls.get(), threadPos).Write(events);
    } catch (...) {
        inProcessOut = false;
        throw;
    }
    inProcessOut = false;
    Client::ParseData& data = client->parseData;
    if (data.bytesSent != client->sentSeen || data.Unsent() == 0) {
        // The send deadline counts from the last bytes that went out.
        client->sentSeen = data.bytesSent;
        client->sendMovedAt = data.Unsent() > 0 ? SteadySeconds() : 0;
    }
    // A web socket whose close frame has left ends: the peer reads the
    // frame, then the end, and the daemon closes once it reads the end.
    if (ok && client->webSockets && data.upgraded && data.frames.empty() && client->socket != -1
        && client->webSockets->CloseSent())
        ::shutdown(client->socket, SHUT_RDWR);
    // Requests held back while the answers piled up are read now that they
    // have gone out.
    if (ok && server && data.readerPaused && data.Unsent() <= client->maxUnsent && !inProcessIn
        && client->socket != -1) {
        data.readerPaused = false;
        ok = ProcessIn(client, clientLock, false);
        NoteReading(*client, SteadySeconds());
    }
    return ok;
}

} // namespace Voxtal
