/*
 * Runs one end of an HTTP connection, either dialled out by a caller or accepted by a server. Send
 * prepares a message and queues it; the daemon attached to the connection moves the queued bytes,
 * and the parse data keeps both queues and a running estimate of what is still unsent. State
 * changes are made under the connection's mutex and signalled after it is released, through the
 * marshaller when there is one. Connect and Reconnect begin by aborting what was there before, and
 * Abort hands unfinished messages back as Uninitialized. The lock order is connection first, then
 * message, so a thread holding a message's lock must let go of it before taking the connection's.
 */
#include "Voxtal/Client.h"

#include "Voxtal/Body.h"
#include "Voxtal/Content.h"
#include "Voxtal/Daemon.h"
#include "Voxtal/Message.h"
#include "Voxtal/NetworkPerformanceMonitor.h"
#include "Voxtal/Server.h"
#include "Voxtal/TransportLayerSecurity.h"
#include "Voxtal/Url.h"
#include "Voxtal/WSData.h"
#include "Voxtal/WebSocketSupport.h"

#include <algorithm>
#include <boost/bind/bind.hpp>
#include <boost/thread/thread.hpp>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace Voxtal {

namespace {

using Lock = boost::unique_lock<boost::recursive_mutex>;

// The number comes from the caller and is printed as given, so it is a fixed label: a step "x"
// with 323 logs "x, __LINE__ = 323".
void LogLine(const char* step, int line)
{
    const std::string text = std::string(step) + ", __LINE__ = " + std::to_string(line);
    Server::Log::Write(Server::Log::Information, StringBuffer(text.c_str()));
}

} // namespace

const char16_t* Client::ParseData::States::ToString(int state)
{
    switch (state) {
    case Waiting:
        return u"Waiting";
    case ReadingHeaders:
        return u"ReadingHeaders";
    case ReadingContent:
        return u"ReadingContent";
    case SendingContent:
        return u"SendingContent";
    default:
        return u"##invalid value##";
    }
}

// ResetAll begins by discarding a download, so the descriptor and the temporary name must already
// hold their empty values when this body runs.
Client::ParseData::ParseData()
    : input(16384)
{
    ResetAll();
}

Client::ParseData::~ParseData()
{
    DiscardDownload();
}

// Drops a half-finished download: the temporary file is unlinked by name, then its descriptor is
// closed. An empty name leaves the disk alone, so code that wants to keep the file must clear
// downloadTemp before any reset. Descriptor 0 is valid, hence -1 for none. A second call finds
// nothing to do.
void Client::ParseData::DiscardDownload()
{
    if (!downloadTemp.empty())
        ::unlink(downloadTemp.c_str());
    if (downloadDescriptor >= 0)
        ::close(downloadDescriptor);
    downloadDescriptor = -1;
    downloadReplaces = false;
    downloadTemp.clear();
    downloadTarget.clear();
}

// Returns the parser to its waiting state but leaves the outgoing queue and its byte count alone.
// Abort clears that queue itself, and the count restarts at the next queueing into empty queues.
void Client::ParseData::ResetAll()
{
    DiscardDownload();
    bodyLease.reset();
    fixedContent = false;
    incoming.clear();
    spare.reset();
    lastChunkSeen = false;
    readPosition = dataEnd = contentReceived = outputSent = contentCapacity = outputSize = chunkRemaining = 0;
    headerFields = headerBytes = hostFields = 0;
    output.Resize(0);
    frames.clear();
    sendingFrame = upgraded = readerPaused = false;
    state = States::Waiting;
    sendState = States::Waiting;
}

namespace {

// What a queued message will cost to send, near enough: its start line,
// fields and body. The same message gives the same figure when it is queued
// and when it leaves, unless the writer adds a field meanwhile; the count
// starts over whenever the queue is empty, so such a difference never lasts.
long long Footprint(const Message& message)
{
    // A Loaded message is an answer on its way out, so its response is measured; in other states
    // it is the request. Call with the message's lock held. A body with the single field Host of
    // value a:80 and 100 bytes of content costs 64 + 4 + 4 + 4 + 100 = 176.
    const boost::shared_ptr<Body>& body
        = message.ReadyState == ReadyStates::Loaded ? message.Response : message.Request;
    long long bytes = 64;
    if (!body)
        return bytes;
    for (int i = 0; i < *body->Headers.Count; ++i)
        bytes += body->Headers(i).Name.length() + body->Headers(i).Value.length() + 4;
    // Text or document content has length -1 until it is sealed, and must not lower the sum.
    if (body->Content && body->Content->Length > 0)
        bytes += body->Content->Length;
    return bytes;
}

} // namespace

// Takes the message's lock itself, inside the connection's lock that Send holds, which is why Send
// releases the message first.
void Client::ParseData::Queue(const boost::shared_ptr<Message>& message)
{
    // Tested before the push: afterwards the queue is never empty and old drift would stay in the
    // count.
    if (outgoing.empty() && frames.empty())
        queuedBytes = 0;
    outgoing.push_back(message);
    boost::unique_lock<boost::recursive_mutex> lock(message->Mutex());
    queuedBytes += Footprint(*message);
}

void Client::ParseData::QueueFrame(const ByteBuffer& frame)
{
    if (outgoing.empty() && frames.empty())
        queuedBytes = 0;
    frames.push_back(frame);
    queuedBytes += *frame.Length;
}

// Takes the bytes over by swapping them into a new empty element, which saves a copy and leaves
// the caller with the empty buffer. The length is therefore read from the queued element, not from
// the argument.
void Client::ParseData::QueueFrame(ByteBuffer&& frame)
{
    if (outgoing.empty() && frames.empty())
        queuedBytes = 0;
    frames.emplace_back();
    frames.back().Swap(frame);
    queuedBytes += *frames.back().Length;
}

// The queue must not be empty. The cost is taken off before the pop because it is measured on the
// front message. If that message was queued at 100 and has since grown to 120, the count stops at
// 0 instead of falling to -20.
void Client::ParseData::PopWritten()
{
    // The writer holds the message's lock.
    queuedBytes = std::max(0LL, queuedBytes - Footprint(*outgoing.front()));
    outgoing.pop_front();
}

// Needs a queued frame, and reads its length before the pop destroys it.
void Client::ParseData::PopFrameWritten()
{
    queuedBytes = std::max(0LL, queuedBytes - *frames.front().Length);
    frames.pop_front();
}

// Adds the rest of the staged output to the queued estimate. With outputSize 1000, outputSent 400
// and queuedBytes 250 the result is 850; with both queues empty it is 600, whatever drift
// queuedBytes still holds.
long long Client::ParseData::Unsent() const
{
    const long long staged = std::max(0, outputSize - outputSent);
    return staged + (outgoing.empty() && frames.empty() ? 0 : queuedBytes);
}

Client::Collection::Collection()
    : Count(m_count)
{
}

// Count is a view of m_count, so each change to the items must refresh m_count as well.
void Client::Collection::Add(const boost::shared_ptr<Client>& client)
{
    m_items.push_back(client);
    m_count = static_cast<int>(m_items.size());
}

// An index outside the list is ignored. Later clients move down by one, so a loop that removes
// while it walks should go from the end.
void Client::Collection::RemoveAt(int index)
{
    if (index < 0 || index >= m_count)
        return;
    m_items.erase(m_items.begin() + index);
    m_count = static_cast<int>(m_items.size());
}

// The caller keeps the index between 0 and Count - 1.
boost::shared_ptr<Client> Client::Collection::operator[](int index) const
{
    return m_items[index];
}

// The public members are views bound to private ones. Both constructors must bind the same set, so
// a new view is added here and not in either constructor.
#define VOXTAL_CLIENT_VIEWS                                                                                  \
    State(m_state), Reconnecting(m_reconnecting), Url(m_url), LocalAddress(m_localAddress),                  \
        RemoteAddress(m_remoteAddress), Marshaller(m_marshaller), LastException(m_lastException),            \
        Handlers(m_handlers), StateChanged(m_stateChanged), IdleTimeout(m_idleTimeout), Tick(m_tick),        \
        HeadersReceived(m_headersReceived), ResponseReceived(m_responseReceived),                            \
        RequestReceived(m_requestReceived), ResponseSent(m_responseSent),                                    \
        CredentialsRequested(m_credentialsRequested), Authorization(m_authorization)

// Opens nothing yet: the socket and the daemon come with Connect. Null file names are stored as
// empty strings.
Client::Client(bool marshal_, const char16_t* certificateFile_, const char16_t* privateKeyFile_)
    : m_marshaller(new DaemonMarshaller(marshal_))
    , marshal(marshal_)
    , certificateFile(certificateFile_ ? certificateFile_ : u"")
    , privateKeyFile(privateKeyFile_ ? privateKeyFile_ : u"")
    , VOXTAL_CLIENT_VIEWS
{
}

// Wraps a socket the server has already accepted, so the state starts as Connected and no
// StateChanged is fired for it. Limits, budget and marshaller are copied from the server under its
// lock; with a null server they keep their defaults.
Client::Client(int socket_, boost::shared_ptr<Server> server_, boost::shared_ptr<Voxtal::Daemon> daemon_)
    : server(server_)
    , socket(socket_)
    , marshal(true)
    , disconnectRequested(true)
    , daemon(daemon_)
    , m_state(ClientStates::Connected)
    , VOXTAL_CLIENT_VIEWS
{
    if (!server_)
        return;
    boost::unique_lock<boost::recursive_mutex> lock(server_->Mutex());
    // The connection's signals go through its server's marshaller.
    m_marshaller = server_->Marshaller;
    maxBodySize = server_->MaxBodySize();
    bodyBudget = server_->m_bodyBudget;
    maxUnsent = server_->MaxUnsentBytes();
    acceptedAt = Voxtal::Daemon::SteadySeconds();
    if (server_->Url)
        m_url.reset(new Voxtal::Url(*server_->Url));
    // An https server speaks TLS on every connection it accepts; without a
    // usable certificate the engine is missing and the first bytes fail.
    if (m_url && *m_url->Scheme == Voxtal::Url::HttpsScheme) {
        tls = TransportLayerSecurity::CreateServer(server_->TlsContext());
        if (!tls)
            Server::Log::Write(Server::Log::Error, u"Client: no TLS engine for the accepted connection");
    } else {
        // Only connections without TLS get web-socket support, so other methods must test the
        // pointer before using it.
        webSockets.reset(
            new WebSocketSupport(server_->LocalAddress ? server_->LocalAddress->Port : 0, socket_));
        webSockets->SetMaxMessageSize(server_->MaxWebSocketMessageSize());
        webSockets->SetBudget(server_->m_bodyBudget);
    }
}

#undef VOXTAL_CLIENT_VIEWS

// The flag is set before Abort so that the teardown signals nobody: no shared pointer to this
// object can be made any more.
Client::~Client()
{
    destroying = true;
    Abort(false);
}

// Callers here release their lock on the connection first, so handlers do not run inside it. The
// signal carries a shared pointer, so a client that no shared pointer owns fires nothing.
void Client::FireStateChanged()
{
    if (destroying)
        return;
    boost::shared_ptr<Client> self = weak_from_this().lock();
    if (!self)
        return;
    if (m_marshaller)
        m_marshaller->Marshal_Client(m_stateChanged, self);
    else
        m_stateChanged(self);
}

// Disconnect and Abort call this before they change the state, so the removed handlers do not hear
// of that change.
void Client::RemoveSlots()
{
    m_stateChanged.disconnect_all_slots();
    m_idleTimeout.disconnect_all_slots();
    m_tick.disconnect_all_slots();
    m_requestReceived.disconnect_all_slots();
    m_responseReceived.disconnect_all_slots();
    m_credentialsRequested.disconnect_all_slots();
}

// The client must be owned by a shared pointer, or shared_from_this throws. The earlier connection
// is aborted first, which also gives up its daemon so that a new one is made below.
void Client::Connect(const char16_t* url)
{
    boost::shared_ptr<Client> self = shared_from_this();
    Abort(false);
    {
        Lock lock(m_mutex);
        connectCountdown = 0;
        const boost::xtime now = Voxtal::Daemon().GetCurrentTime();
        lastActivitySeconds = now.sec;
        lastActivityNanoseconds = now.nsec;
        m_url.reset(new Voxtal::Url(url));
        m_state = ClientStates::Connecting;
        disconnectRequested = false;
        idleSignalled = false;
    }
    // Announced before the daemon exists, so handlers see Connecting ahead of anything the daemon
    // reports.
    FireStateChanged();
    m_condition.notify_all();

    Lock lock(m_mutex);
    // Checked again because a StateChanged handler may have disconnected meanwhile, or started a
    // connection of its own that already has a daemon.
    if (m_state == ClientStates::Connecting && !daemon) {
        daemon.reset(new Voxtal::Daemon(m_marshaller, nullptr));
        daemon->Include(self);
        if (monitor)
            daemon->MonitorPerformance(monitor);
        daemon->Start();
    }
}

// Dials the stored address again. Unlike Connect, it starts the daemon before it signals the new
// state.
void Client::Reconnect()
{
    boost::shared_ptr<Client> self = shared_from_this();
    Abort(false);
    {
        Lock lock(m_mutex);
        // Abort returns at once while another Abort is still running, for instance when a handler
        // it signalled calls here. The old connection is then not yet torn down, so no new one is
        // started over it.
        if (aborting)
            return;
        connectCountdown = 0;
        lastActivitySeconds = lastActivityNanoseconds = 0;
        m_state = ClientStates::Connecting;
        disconnectRequested = false;
        daemon.reset(new Voxtal::Daemon(m_marshaller, nullptr));
        daemon->Include(self);
        if (monitor)
            daemon->MonitorPerformance(monitor);
        daemon->Start();
    }
    FireStateChanged();
    m_condition.notify_all();
}

// Asks for an orderly end. A connected client only closes its sending side and stays Connected
// here; one still connecting has no peer to wait for and becomes Disconnected at once.
void Client::Disconnect(bool removeSlots)
{
    Lock lock(m_mutex);
    disconnectRequested = true;
    if (removeSlots)
        RemoveSlots();
    if (m_state == ClientStates::Connected) {
        if (tls) {
            // With TLS the closing bytes go out first and the socket stays open for the peer's
            // reply. Only when there is nothing to send does the plain shutdown below take over.
            ByteBuffer closing;
            tls->InitiateShutdown(closing);
            if (*closing.Length > 0 && socket != -1) {
                // The peer's close ends the connection through the daemon.
                (void)::send(
                    socket, static_cast<const unsigned char*>(closing), *closing.Length, MSG_NOSIGNAL);
                return;
            }
        }
        LogLine("shutdown: Client::Disconnect", 323);
        if (socket != -1) {
            // Lingering is switched on with 7 seconds, the time a later close may wait for unsent
            // data. The shutdown that follows ends writing only, so the peer's last bytes can
            // still be read.
            linger option { 1, 7 };
            ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &option, sizeof option);
            ::shutdown(socket, SHUT_WR);
        }
    } else if (m_state == ClientStates::Connecting) {
        m_state = ClientStates::Disconnected;
        LogLine("closesock: Client::Disconnect", 351);
        if (socket != -1) {
            boost::shared_ptr<Client> self = weak_from_this().lock();
            // The daemon must forget the descriptor before it is closed, since the system may give
            // the same number to the next file or socket opened.
            if (daemon && self)
                daemon->SetSocket(self, -1);
            ::close(socket);
            socket = -1;
        }
        lock.unlock();
        FireStateChanged();
        m_condition.notify_all();
    }
}

// Tears the connection down in steps: empty the queues under the lock, tell the messages without
// it, close the socket, report open channels, then signal the state. The aborting flag covers the
// stretches where the lock is released, so a nested or parallel call returns at once.
void Client::Abort(bool removeSlots)
{
    std::list<boost::shared_ptr<Message>> outgoing, incoming;
    {
        Lock lock(m_mutex);
        if (aborting)
            return;
        if (removeSlots)
            RemoveSlots();
        disconnectRequested = true;
        aborting = true;
        idleSignalled = false;
        tls.reset();
        // Copied out before the reset: ResetAll clears the incoming list, and the outgoing one is
        // cleared separately.
        outgoing = parseData.outgoing;
        incoming = parseData.incoming;
        parseData.ResetAll();
        parseData.outgoing.clear();
    }
    const int dropped = static_cast<int>(outgoing.size() + incoming.size());
    if (monitor && dropped > 0)
        monitor->Increment(NetworkPerformanceMonitor::Counters::MessagesDropped, dropped);
    // No message lock is taken under the client lock (Send takes them the
    // other way round).
    for (auto* list : { &incoming, &outgoing })
        for (boost::shared_ptr<Message>& message : *list) {
            boost::unique_lock<boost::recursive_mutex> messageLock(message->Mutex());
            Message::UnlockAndNotifyReadyStateChanged(
                m_marshaller.get(), message, ReadyStates::Uninitialized, messageLock);
        }

    Lock lock(m_mutex);
    // The daemon closes the socket it holds; one it never got is ours.
    bool closed = false;
    if (daemon) {
        // True means the daemon has closed the socket. Closing it again here could hit a
        // descriptor that now belongs to someone else.
        closed = daemon->Exclude(this);
        daemon.reset();
    }
    if (!closed && socket != -1)
        ::close(socket);
    socket = -1;
    // Channels still open are told closed, as when the peer goes.
    std::vector<boost::shared_ptr<WSData>> channelsClosed;
    if (webSockets)
        webSockets->CloseAll(channelsClosed);
    boost::shared_ptr<Server> owner = server.lock();
    // Gives back this connection's place in the server's web-socket count. The flag is cleared
    // afterwards so that a later Abort does not subtract twice.
    if (countedWebSocket && owner) {
        boost::unique_lock<boost::recursive_mutex> serverLock(owner->Mutex());
        --owner->openWebSockets;
    }
    countedWebSocket = false;
    boost::shared_ptr<Client> self = weak_from_this().lock();
    if (!channelsClosed.empty() && owner && self && m_marshaller && !destroying) {
        // The events were collected under the lock but are delivered without it, because handlers
        // may call back into this client.
        lock.unlock();
        for (boost::shared_ptr<WSData>& event : channelsClosed)
            m_marshaller->Marshal_ServerWebSocketMessage(owner->WebSocketMessage, owner, self, event);
        lock.lock();
    }
    // An already disconnected client is not signalled again, so repeated aborts stay silent.
    if (m_state != ClientStates::Disconnected) {
        m_state = ClientStates::Disconnected;
        lock.unlock();
        FireStateChanged();
        m_condition.notify_all();
        lock.lock();
    }
    aborting = false;
}

// True means the message was queued, or asked to go again, not that it was written. A message must
// be Open or Loaded to be queued; one already Sent or Receiving is resent through its own method,
// and any other state resets it and gives false.
bool Client::Send(boost::shared_ptr<Message> message)
{
    if (!message)
        return false;
    {
        // Not under the message's lock: the connection's lock is never taken
        // inside it.
        Lock lock(m_mutex);
        if (m_state != ClientStates::Connected)
            return false;
    }
    boost::unique_lock<boost::recursive_mutex> messageLock(message->Mutex());
    switch (message->ReadyState) {
    case ReadyStates::Open:
    case ReadyStates::Loaded:
        break;
    case ReadyStates::Sent:
    case ReadyStates::Receiving:
        message->Resend();
        return true;
    default:
        message->Status = 0;
        Message::UnlockAndNotifyReadyStateChanged(
            m_marshaller.get(), message, ReadyStates::Uninitialized, messageLock);
        return false;
    }

    message->ReadyState = ReadyStates::Open;
    if (!message->Response)
        message->Response.reset(new Body);
    message->Response->Content.reset();
    message->Response->Parts.Clear();
    message->Response->Cookies.Clear();
    message->Response->Headers.Clear();
    if (!message->Request)
        message->Request.reset(new Body);
    Body& request = *message->Request;

    // A Host field set by the caller stands. Otherwise the message's address is combined with the
    // connection's, and the port is written even when it is the scheme's default: port 8080 on
    // host a gives a:8080.
    if (!request.Headers.Contains(u"Host")) {
        Voxtal::Url target = message->Url ? (m_url ? *m_url + *message->Url : *message->Url)
                                          : (m_url ? *m_url : Voxtal::Url());
        int port = *target.Port;
        if (port == 0)
            port = Schemes::DefaultPort(static_cast<Schemes::Enumeration>(*target.Scheme));
        request.Headers[u"Host"] = StringBuffer(*target.HostName) + StringBuffer(u":")
            + StringBuffer(std::to_string(port).c_str());
    }

    // These two methods carry a Content-Length even without content, where it is 0.
    if (message->Method == Methods::POST || message->Method == Methods::PUT) {
        int length = 0;
        if (request.Content) {
            // The type is guessed before sealing because sealing fills in the text: plain bytes
            // count as application/octet-stream now, but as text/plain once their text is decoded.
            if (!request.Headers.Contains(u"Content-Type"))
                request.Headers[u"Content-Type"] = StringBuffer(request.Content->GuessType());
            const StringBuffer type = request.Headers[u"Content-Type"];
            // Sealing turns text or a document into bytes and sets the length, so it must come
            // before the length is read: the text abc goes from -1 to 3.
            request.Content->Sealed(type);
            request.Type = MediaType(type);
            length = request.Content->Length;
            if (length < 0 || *request.Content->Bytes.Length == 0)
                length = 0;
        }
        request.Headers[u"Content-Length"] = StringBuffer(std::to_string(length).c_str());
    }

    // The fields must be complete before the message is queued, since its cost is counted there.
    request.Cookies.Write(u"Cookie", request.Headers);

    // The writer takes the message's lock inside the connection's: never the
    // other way round.
    messageLock.unlock();
    Lock lock(m_mutex);
    // Read before queueing. Only the first message prompts the daemon here; later ones wait behind
    // it, and during a TLS handshake the message just stays queued.
    const bool wasEmpty = parseData.outgoing.empty();
    parseData.Queue(message);
    if (wasEmpty && (!tls || tls->HandshakeComplete()) && daemon) {
        boost::shared_ptr<Client> self = weak_from_this().lock();
        if (self)
            daemon->ProcessOut(self, lock);
    }
    return true;
}

// Gives 1 when the state is reached, 0 when it is not yet, and -1 when the connection has ended
// while another state was awaited. Waiting for Connected on a Disconnected client gives -1;
// waiting for Disconnected gives 1.
int Client::BlockUntilCheck(ClientStates::Enumeration state) const
{
    Lock lock(m_mutex);
    // A TLS connection is Connected while its handshake runs, but connected
    // for its waiters, as for StateChanged, only once the certificate has
    // passed: a new connection's daemon gets there before its caller waits.
    if (m_state == state)
        return state == ClientStates::Connected && tls && !tls->HandshakeComplete() ? 0 : 1;
    return m_state == ClientStates::Disconnected ? -1 : 0;
}

// After a wait for Disconnected has succeeded, it also retires the daemon. One made by Connect is
// left and, when marshalling, its thread joined; with a living server the pointer is merely
// dropped.
ClientStates::Enumeration Client::BlockUntil(ClientStates::Enumeration state, double seconds)
{
    Voxtal::Daemon::BlockUntil(
        boost::bind(&Client::BlockUntilCheck, this, state), seconds, m_mutex, m_condition);
    Lock lock(m_mutex);
    if (!(state == ClientStates::Disconnected && m_state == ClientStates::Disconnected))
        return m_state;
    if (!server.lock() && daemon && daemon->Thread()) {
        // The local pointer keeps the daemon alive while the lock is released for the join.
        boost::shared_ptr<Voxtal::Daemon> held = daemon;
        held->Exclude(this);
        if (marshal) {
            boost::shared_ptr<boost::thread> thread = held->Thread();
            // A handler running on the daemon's own thread would wait for itself forever, so this
            // throws instead.
            if (thread->get_id() == boost::this_thread::get_id())
                throw boost::thread_resource_error(EDEADLK, "boost thread: trying joining itself");
            // The thread may need this lock to finish, so joining while holding it could deadlock.
            lock.unlock();
            thread->join();
            lock.lock();
        }
    }
    daemon.reset();
    return m_state;
}

// Returns 1 once the frame is handed to the daemon's queue, which does not mean the peer has it. A
// backlog already above the limit ends the connection; the new message's own size is not counted.
int Client::WriteThroughWebSocket(int channel, StringBuffer text)
{
    Lock lock(m_mutex);
    // Web-socket support comes with the accepted connections of a plain
    // server; without it nothing is written.
    if (!webSockets || socket == -1 || timedOut)
        return 0;
    // Judged before the frame is made, so one message of any size goes to a
    // peer that reads.
    if (parseData.Unsent() > MaxWebSocketBacklog) {
        // Ended as a missed send deadline ends it: shut both ways, the
        // daemon's next wait closes it and reports the channel closed.
        Server::Log::Write(Server::Log::Warning,
            u"WriteThroughWebSocket: the peer reads nothing and its backlog is full; the connection is "
            u"dropped");
        // Further writes return 0 from here on, even before the daemon has closed the socket.
        timedOut = true;
        ::shutdown(socket, SHUT_RDWR);
        return 0;
    }
    if (!webSockets->writeWebSocket(channel, text))
        return 0;
    // The frame leaves through the daemon's writer, whole and in order.
    boost::shared_ptr<Client> self = weak_from_this().lock();
    if (daemon && self)
        daemon->QueueWebSocketOutput(self, lock);
    return 1;
}

StringBuffer Client::LastExceptionText() const
{
    Lock lock(m_mutex);
    return m_lastExceptionText;
}

// The shared pointer keeps the object alive for the caller even if the client lets go of it.
boost::shared_ptr<WebSocketSupport> Client::WebSockets() const
{
    Lock lock(m_mutex);
    return webSockets;
}

// The first name wins; later calls change nothing. Connect and Reconnect pass the monitor to the
// daemon as they create it, so call this before them.
void Client::MonitorPerformance(const char16_t* name)
{
    Lock lock(m_mutex);
    if (!monitor)
        monitor.reset(new NetworkPerformanceMonitor(name));
}

void Client::SetMaxBodySize(int bytes)
{
    Lock lock(m_mutex);
    maxBodySize = bytes > 0 ? bytes : 0;
}

int Client::MaxBodySize() const
{
    Lock lock(m_mutex);
    return maxBodySize;
}

// Several handlers may share a path. Keep the returned connection to remove one; letting it go out
// of scope does not disconnect the handler.
boost::signals2::connection Client::AddHandler(
    const char16_t* path, const boost::function<HandlerSignature>& handler)
{
    Lock lock(m_mutex);
    return m_handlers[path].connect(handler);
}

} // namespace Voxtal
