/*
 * Carries a connection from socket creation to closing, for both a listening server and clients
 * that connect outwards. A starting server is bound and published, its backlog is accepted in
 * small batches, and each accepted connection is adopted by a daemon with room. Readable bytes
 * pass through the TLS handshake or decryption into the connection's input buffer and on to the
 * parser, while deadline and idle checks shut down connections that stall. Failures and normal
 * ends meet in CloseClient, which updates the tables, returns unfinished messages and signals the
 * new state. Locks are taken connection before server and server before daemon, and are released
 * around signals and name look-ups, so state is tested again afterwards.
 */
#include "ServerLogError.h"
#include "Voxtal/Daemon.h"

#include "Voxtal/Address.h"
#include "Voxtal/Client.h"
#include "Voxtal/Formatting.h"
#include "Voxtal/Message.h"
#include "Voxtal/NetworkPerformanceMonitor.h"
#include "Voxtal/Server.h"
#include "Voxtal/TransportLayerSecurity.h"
#include "Voxtal/Url.h"
#include "Voxtal/WebSocketSupport.h"

#include <algorithm>
#include <arpa/inet.h>
#include <boost/thread/lock_types.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <netinet/tcp.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unicode/fmtable.h>
#include <unistd.h>
#include <vector>

// The connection steps of a daemon thread: listening, accepting, connecting,
// receiving and closing.

namespace Voxtal {

namespace {

using MessagePtr = boost::shared_ptr<Message>;

// Releases a lock for the length of a scope and takes it again. A lock error
// either way is reported and the step goes on: a half-closed connection is
// worse than a line on the error stream.
class Unlocked {
public:
    // Remembers whether this object did the releasing. When two of these nest on one lock, as in
    // ProcessServer and FinalizeNewConnection, the inner one finds it not owned, does nothing, and
    // so cannot take it back before the outer scope ends.
    Unlocked(Daemon::Lock& lock, int line)
        : m_lock(lock)
        , m_line(line)
    {
        try {
            if (m_lock.owns_lock()) {
                m_lock.unlock();
                m_released = true;
            }
        } catch (const boost::lock_error&) {
            Report();
        }
    }
    // Skips the lock when code inside the scope has already taken it again, since locking an owned
    // unique_lock throws. Code after the scope can count on holding the lock, but must expect the
    // guarded state to have changed meanwhile.
    ~Unlocked()
    {
        try {
            if (m_released && !m_lock.owns_lock())
                m_lock.lock();
        } catch (const boost::lock_error&) {
            Report();
        }
    }
    // A copy would carry the same m_released and try to take the lock a second time.
    Unlocked(const Unlocked&) = delete;
    Unlocked& operator=(const Unlocked&) = delete;

private:
    void Report() const { std::fprintf(stderr, "boost::lock_error thrown at %s:%d\n", __FILE__, m_line); }

    // A reference, so the lock must outlive this object. Declaring it after the lock gives that,
    // because locals are destroyed in reverse order.
    Daemon::Lock& m_lock;
    int m_line;
    bool m_released = false;
};

// Written only when the pattern could be formatted; the step goes on anyway.
void ConnectionsLogLine(
    Server::Log::Enumeration level, const char16_t* pattern, std::vector<icu::Formattable> arguments)
{
    // Tested before formatting, so a level that is switched off costs no message text. The
    // arguments are built by the caller before this test, so a busy path does better to ask
    // serverlog::Writes itself.
    if (!serverlog::Writes(level))
        return;
    const StringBuffer text = MessageFormat(pattern, arguments.data(), static_cast<int>(arguments.size()));
    if (!text.isBogus())
        Server::Log::Write(level, text);
}

// The cast selects the int64_t constructor. Where int64_t is long, a plain long long would match
// several numeric constructors equally well and not compile.
icu::Formattable Number(long long value)
{
    return icu::Formattable(static_cast<int64_t>(value));
}

// Builds the address from its dotted text and its port in host order. The buffer starts zeroed, so
// it is an empty string rather than noise if the conversion writes nothing.
boost::shared_ptr<Address> AddressOf(const SocketAddress& address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    StringBuffer host(text);
    return boost::shared_ptr<Address>(
        new Address(host.getTerminatedBuffer(), ntohs(address.sin_port), Address::NslookupOnlyIfNeeded));
}

// The address of the other end of a socket whose one end is known: the
// same host is the same address at another port, built once (a loopback
// connection's two ends both list the machine's interfaces).
boost::shared_ptr<Address> AddressOf(
    const SocketAddress& address, const SocketAddress& known, const boost::shared_ptr<Address>& knownAddress)
{
    if (knownAddress && address.sin_addr.s_addr == known.sin_addr.s_addr)
        return boost::shared_ptr<Address>(new Address(*knownAddress, ntohs(address.sin_port)));
    return AddressOf(address);
}

// The nanosecond part may be negative and then corrects the whole seconds: from 8 s 900000000 ns
// to 10 s 100000000 ns is 2 + (-0.8) = 1.2 seconds.
double SecondsSince(const boost::xtime& now, std::int64_t seconds, std::int64_t nanoseconds)
{
    return static_cast<double>(now.sec - seconds) + static_cast<double>(now.nsec - nanoseconds) / 1e9;
}

// Counting is optional: without a monitor the call does nothing, so callers need no test of their
// own.
void Count(NetworkPerformanceMonitor::Counters::Enumeration counter, int amount)
{
    if (Daemon::perfmon)
        Daemon::perfmon->Increment(counter, amount);
}

// The counterpart of the OpenConnections increments in AcceptOne and PrepareConnectingClient. Call
// it once for a connection that was counted there, and not for a socket closed before it was
// counted.
void CountClose()
{
    if (Daemon::perfmon)
        Daemon::perfmon->Decrement(NetworkPerformanceMonitor::Counters::OpenConnections);
}

} // namespace

// Sets non-blocking mode and turns off Nagle's delay, so small answers leave at once. Results are
// ignored: on a listening or fresh socket a refused option does not stop the connection steps.
void SetNonBlockingIO(int socket)
{
    int on = 1;
    ::ioctl(socket, FIONBIO, &on);
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Accepts -1 as "no socket", so a failed AllocateNewSocket result can be handed over without a
// test.
void closesock(int socket)
{
    if (socket != -1)
        ::close(socket);
}

// Folds errno values into the few reasons the application sees. Codes without a case of their own,
// such as ENOTCONN, come out as Default. Pass a saved errno, as any call in between may overwrite
// it.
SocketExceptions::Enumeration excepfromerrno(int error)
{
    switch (error) {
    case 0:
        return SocketExceptions::None;
    case EADDRINUSE:
        return SocketExceptions::PortOccupied;
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ECONNABORTED:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
        return SocketExceptions::HostNotFound;
    case ECONNRESET:
    case ESHUTDOWN:
        return SocketExceptions::DataRefused;
    case ECONNREFUSED:
        return SocketExceptions::ConnectionRefused;
    default:
        return SocketExceptions::Default;
    }
}

// Runs one turn for the server: expires cookies, signals the tick and, while the state is
// Starting, opens the listening socket. If the requested address cannot be bound, the URL is
// rewritten to port 0 and tried once more, and a second failure stops the server. The caller's
// reference is empty afterwards, dropped before the daemon's lock is taken back.
void Daemon::ProcessServer(boost::shared_ptr<Server>& server_, Lock& lock)
{
    if (!server_)
        return;
    // The server's lock comes before the daemon's: this step runs without
    // the daemon's and the calls below take it where they need it.
    Unlocked unlocked(lock, __LINE__);
    {
        boost::unique_lock<boost::recursive_mutex> serverLock(server_->m_mutex);
        server_->m_cookies.CheckExpiry();
    }
    if (marshaller)
        marshaller->Marshal_Server(server_->m_tick, server_);
    ServerStates::Enumeration state;
    {
        // The state is copied and the lock let go, because the steps below take the server's lock
        // themselves. FinalizeNewConnection and AbortConnection test the state again for a stop
        // that came in between.
        boost::unique_lock<boost::recursive_mutex> serverLock(server_->m_mutex);
        state = server_->m_state;
    }
    if (state == ServerStates::Starting) {
        SocketAddress address {};
        // Reads the URL anew on each call, which is how the second try picks up the port that
        // PrepareForRetryWithRandomPort put there.
        int socket = AllocateNewSocket(server_, address);
        if (socket != -1 && UseSocket(socket, address)) {
            FinalizeNewConnection(socket, address, server_, lock);
        } else {
            closesock(socket);
            PrepareForRetryWithRandomPort(server_);
            socket = AllocateNewSocket(server_, address);
            if (socket != -1 && UseSocket(socket, address))
                FinalizeNewConnection(socket, address, server_, lock);
            else
                AbortConnection(socket, server_, lock);
        }
    }
    server_.reset();
}

// Makes a non-blocking stream socket and fills in the address to bind, without binding it. Returns
// -1 when there is no socket or no URL; otherwise the caller owns the descriptor and must close or
// publish it.
int Daemon::AllocateNewSocket(const boost::shared_ptr<Server>& server_, SocketAddress& address) const
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return -1;
    boost::shared_ptr<Url> url;
    bool exclusive;
    {
        // Only the two settings are copied under the lock. The name look-up below can take long
        // and runs without it.
        boost::unique_lock<boost::recursive_mutex> serverLock(server_->m_mutex);
        url = server_->m_url;
        exclusive = server_->exclusive;
    }
    if (!url) {
        closesock(socket);
        return -1;
    }
    SetNonBlockingIO(socket);
    address = SocketAddress {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    const StringBuffer host = *url->HostName;
    // An empty host or "*" keeps INADDR_ANY, which listens on every interface. A local name
    // narrows that to loopback, another name to its first resolved address.
    if (!host.isEmpty() && host != StringBuffer(u"*")) {
        Address resolved(StringBuffer(host).getTerminatedBuffer(), 0, Address::NslookupOnlyIfNeeded);
        if (resolved.Local) {
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        } else if (resolved.Addresses.Count > 0) {
            std::string dotted;
            resolved.Addresses[0].toUTF8String(dotted);
            address.sin_addr.s_addr = ::inet_addr(dotted.c_str());
        }
    }
    address.sin_port = htons(static_cast<uint16_t>(*url->Port));
    // SO_REUSEADDR must be set before bind to have an effect. It lets a restarted server take its
    // port while old connections on it still linger in TIME_WAIT; an exclusive server goes without
    // it.
    if (!exclusive) {
        int on = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    return socket;
}

// The order matters: listen on an unbound socket would get a port of the kernel's choosing. The
// backlog of 4096 is a request that the kernel may cut down.
bool Daemon::UseSocket(int socket, const SocketAddress& address) const
{
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
        && ::listen(socket, 4096) == 0;
}

void Daemon::PrepareForRetryWithRandomPort(boost::shared_ptr<Server>& server_) const
{
    boost::unique_lock<boost::recursive_mutex> serverLock(server_->m_mutex);
    if (!server_->m_url)
        return;
    const Url& url = *server_->m_url;
    std::string text = url.GetScheme();
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // a plain char may hold.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A colon at the end of the scheme is dropped because "://" is appended below, and two colons
    // would spoil the URL.
    if (!text.empty() && text.back() == ':')
        text.pop_back();
    std::string host, resource;
    url.HostName->toUTF8String(host);
    url.Resource->toUTF8String(resource);
    if (resource.empty() || resource[0] != '/')
        resource = "/" + resource;
    text += "://" + host + ":0" + resource;
    server_->m_url.reset(new Url(StringBuffer(text.c_str()).getTerminatedBuffer()));
}

// Publishes a listening socket as the server's own and moves it from Starting to Started. Takes
// over the descriptor: it is either stored in the server or closed here.
void Daemon::FinalizeNewConnection(
    int socket, SocketAddress& address, boost::shared_ptr<Server>& server_, Lock& lock)
{
    // Asks the kernel for the address really bound. After a bind to port 0 this is where the
    // chosen port becomes known, and m_localAddress keeps it.
    socklen_t size = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    {
        boost::unique_lock<boost::recursive_mutex> serverLock(server_->m_mutex);
        // Stopped meanwhile: the socket is nobody's.
        if (server_->m_state != ServerStates::Starting) {
            closesock(socket);
            return;
        }
        server_->m_localAddress = AddressOf(address);
        server_->loopbackOnly = (ntohl(address.sin_addr.s_addr) >> 24) == 127;
        server_->socket = socket;
        SetSocket(server_, socket);
        server_->m_state = ServerStates::Started;
    }
    // Waiters and the signal come after the server's lock is released, so whoever wakes can take
    // it at once and finds Started already set.
    Unlocked unlocked(lock, __LINE__);
    server_->m_condition.notify_all();
    if (marshaller)
        marshaller->Marshal_Server(server_->m_stateChanged, server_);
}

// Ends a start for which both tries failed. The reference is emptied on both ways out, which
// ProcessServer allows for.
void Daemon::AbortConnection(int socket, boost::shared_ptr<Server>& server_, Lock& lock)
{
    closesock(socket);
    {
        boost::unique_lock<boost::recursive_mutex> serverLock(server_->m_mutex);
        // The state was moved on by someone else, whose result must not be overwritten with
        // Stopped.
        if (server_->m_state != ServerStates::Starting) {
            server_.reset();
            return;
        }
        server_->m_state = ServerStates::Stopped;
        // Recorded for whatever made the second try fail, not just for a port in use.
        server_->m_lastException = SocketExceptions::PortOccupied;
    }
    // Nothing is left to serve: the thread may end, so a waiter can join it.
    Exclude(server_.get());
    {
        Unlocked unlocked(lock, __LINE__);
        server_->m_condition.notify_all();
        if (marshaller)
            marshaller->Marshal_Server(server_->m_stateChanged, server_);
    }
    server_.reset();
}

// Sends the opening TLS message of a connection on which this side starts the handshake. Returns
// true when it was sent or there was nothing to send, and false when the connection was closed
// here. Expects the connection's lock held and an open socket.
bool Daemon::SendFirstFlight(boost::shared_ptr<Client>& client, Lock& clientLock)
{
    TransportLayerSecurity* tls = client->tls.get();
    if (!tls || !tls->InitiatesHandshake() || tls->HandshakeComplete())
        return true;
    ByteBuffer flight;
    // No input yet: the empty call makes the TLS object produce its first message in flight.
    if (tls->Handshake(nullptr, 0, 0, flight) < 0) {
        client->m_lastExceptionText = tls->FailureReason();
        ConnectionsLogLine(Server::Log::Error, u"closesock: threadPos = {0}", { Number(threadPos) });
        CloseAlone(client, clientLock, SocketExceptions::ProtocolViolation);
        return false;
    }
    const int length = *flight.Length;
    const ssize_t sent = length > 0 ? ::send(client->socket, static_cast<const unsigned char*>(flight),
                             static_cast<size_t>(length), MSG_NOSIGNAL)
                                    : 0;
    if (sent > 0)
        Count(NetworkPerformanceMonitor::Counters::BytesSent, static_cast<int>(sent));
    // A short send counts as failure, because the rest of the flight is not kept for later and the
    // peer could not go on with half a message. With a length of 0 both sides are 0 and the call
    // succeeds.
    if (sent != length) {
        ConnectionsLogLine(Server::Log::Error, u"closesock: threadPos = {0}, n = {1}, N = {2}",
            { Number(threadPos), Number(sent), Number(length) });
        CloseAlone(client, clientLock, SocketExceptions::ProtocolViolation);
        return false;
    }
    return true;
}

// CloseClient finds its connection by index in a cycle's table. A table of one slot lets steps
// outside a cycle use the same path.
void Daemon::CloseAlone(boost::shared_ptr<Client>& client, Lock& clientLock, SocketExceptions::Enumeration ex)
{
    CycleClients one(new boost::shared_ptr<Client>[1]);
    one[0] = client;
    CloseClient(one, 0, clientLock, ex);
}

// The listening descriptor is copied under the daemon's lock and passed on. AcceptOne compares it
// with the server's socket, so a server stopped or restarted meanwhile is not accepted for. The
// loop ends early once AcceptOne returns false, for instance on an empty backlog.
void Daemon::ProcessFirstSocket(boost::shared_ptr<Server>& server_, DescriptorSet& read)
{
    int listening;
    {
        Lock lock(mutex);
        listening = listenSocket;
    }
    if (listening == -1 || !server_ || !read.Contains(listening))
        return;
    Count(NetworkPerformanceMonitor::Counters::SocketEvents, 1);
    // Those waiting in the backlog together, a few at a time: one a turn
    // left each new connection to wait for the requests of all the others.
    for (int accepted = 0; accepted < AcceptsPerTurn && AcceptOne(server_, listening); ++accepted) { }
}

// Takes one connection from the backlog, builds its Client and hands it to a daemon. True means
// the caller may try the next one, even if this one was turned away; false ends the turn. The
// server's lock is dropped midway, so socket and state are compared again before anything is
// published.
bool Daemon::AcceptOne(boost::shared_ptr<Server>& server_, int listening)
{
    boost::unique_lock<boost::recursive_mutex> serverLock(server_->m_mutex);
    if (server_->socket != listening)
        return false;
    SocketAddress peer {};
    socklen_t size = sizeof peer;
    // Non-blocking and close-on-exec from the start: no program the process
    // starts inherits a connection.
    const int socket
        = ::accept4(listening, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (socket < 0)
        return false;
    if (server_->m_clients.Count >= server_->maxConnections) {
        // Accepted and closed at once, so the backlog does not fill with
        // connections nobody serves.
        ConnectionsLogLine(Server::Log::Warning, u"closesock: threadPos = {0}, connections = {1}",
            { Number(threadPos), Number(server_->m_clients.Count) });
        // Closed before it was counted as open, so CountClose is not called. Returning true lets
        // the turn go on and clear more of the backlog.
        closesock(socket);
        return true;
    }
    // The addresses outside the server's lock: a loopback one lists the
    // machine's interfaces, and a serving thread closing or answering a
    // connection waits on that lock meanwhile. Only this thread adds
    // connections, so the count checked above can only fall.
    const ServerStates::Enumeration state = server_->m_state;
    serverLock.unlock();
    SocketAddress local {};
    size = sizeof local;
    boost::shared_ptr<Address> localAddress;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size) == 0)
        localAddress = AddressOf(local);
    const boost::shared_ptr<Address> remoteAddress = AddressOf(peer, local, localAddress);
    bool full;
    {
        // The daemon's lock covers just the count and is released before a connection is shed, as
        // ShedQuietConnection takes it again for itself.
        Lock lock(mutex);
        full = clientCount >= MaxClientsPerDaemon;
    }
    // Without the server's lock: the candidates' locks come before it.
    if (full)
        ShedQuietConnection(stirred);
    // Retaken for the rest of the set-up, so that choosing a daemon, adoption and entry in
    // m_clients form one step for a thread stopping the server.
    serverLock.lock();
    // Stopped or detached meanwhile: the connection is nobody's.
    if (server_->socket != listening || server_->m_state != state) {
        closesock(socket);
        return false;
    }
    // Tells whether the chosen daemon is new. A new one has no thread yet and is started at the
    // end, when it already has this connection.
    bool created = false;
    boost::shared_ptr<Daemon> target = ChooseNextAvailableDaemon(created);
    boost::shared_ptr<Client> client(new Client(socket, server_, target));
    if (perfmon) {
        client->monitor = perfmon;
        perfmon->Increment(NetworkPerformanceMonitor::Counters::OpenConnections, 1);
        perfmon->Increment(NetworkPerformanceMonitor::Counters::AcceptedConnections, 1);
    }
    {
        // Nobody else sees the connection yet: it is published by Adopt
        // below, under the serving daemon's lock. Its own lock is not taken
        // here, as the order is client before server.
        client->m_localAddress = localAddress;
        client->m_remoteAddress = remoteAddress;
        client->m_marshaller = server_->m_marshaller;
    }
    SetNonBlockingIO(socket);
    // A sibling without connections may end between being chosen and
    // taking this one: then another is chosen, or made.
    for (int tries = 0; !target->Adopt(client, socket); ++tries) {
        // Limits the search to nine offers: the first daemon and eight chosen after it. The open
        // count was raised above and is taken back here.
        if (tries == 8) {
            // The client closes its socket as it goes.
            if (perfmon)
                CountClose();
            return false;
        }
        // client->daemon must follow each new choice, since later steps such as CloseClient find
        // the tables to update through it.
        target = ChooseNextAvailableDaemon(created);
        client->daemon = target;
    }
    // Entered only after a daemon took it, so a connection nobody serves is not in the server's
    // list. The list is what the maxConnections check counts.
    server_->m_clients.Add(client);
    if (marshaller)
        marshaller->Marshal_ServerClient(server_->m_clientConnected, server_, client);
    // The connection's lock only once the server's is released: a serving
    // daemon that reads a request holds the connection's lock and then
    // takes the server's. Woken only now, it reads without waiting on us.
    serverLock.unlock();
    target->Wake();
    {
        Lock clientLock(client->m_mutex);
        if (client->tls && client->tls->InitiatesHandshake())
            target->SendFirstFlight(client, clientLock);
    }
    if (created) {
        target->spare = true;
        target->Start();
    }
    return true;
}

// Tells whether a connection rests between exchanges, so that it can move to another daemon with
// nothing half done. The caller holds the connection's lock. Anything in doubt counts as not
// quiet: a closed or closing connection, one whose first bytes have not come, or an unfinished TLS
// handshake.
bool Daemon::Quiet(const Client& client)
{
    using States = Client::ParseData::States;
    const Client::ParseData& data = client.parseData;
    if (client.socket == -1 || client.m_state != ClientStates::Connected || client.server.expired()
        || !client.firstByteSeen || client.timedOut || client.closeRequested || client.aborting
        || client.destroying || client.goneAwayAt != 0 || (client.tls && !client.tls->HandshakeComplete()))
        return false;
    // Bytes already buffered, queued messages and unsent output each rule out a move. Buffered
    // input in particular raises no socket event, so a new daemon waiting on the descriptor would
    // not learn of it.
    if (data.reading || data.readAgain || data.readerPaused || data.dataEnd != data.readPosition
        || !data.incoming.empty() || !data.outgoing.empty() || !data.frames.empty() || data.sendingFrame
        || data.Unsent() != 0 || data.sendState != States::Waiting || data.downloadDescriptor != -1)
        return false;
    // An upgraded connection is judged by its web socket state instead, and without such an object
    // it counts as busy. The others must be waiting for a request with no header or body clock
    // running.
    if (data.upgraded)
        return client.webSockets && client.webSockets->Quiet();
    return data.state == States::Waiting && client.headerSince == 0 && client.bodySince == 0;
}

// Makes room by moving one quiet connection to another daemon, a new one if needed. Returns true
// only if the connection now belongs to another daemon. Sockets in busy are passed over.
bool Daemon::ShedQuietConnection(const DescriptorSet& busy)
{
    // Strong references are collected under the daemon's lock and examined after it is released,
    // because a connection's lock must not be waited for while holding the daemon's.
    std::vector<boost::shared_ptr<Client>> held;
    {
        Lock lock(mutex);
        // Entries with a socket come first, the oldest at the front.
        for (int i = 0; i < socketCount; ++i)
            if (!busy.Contains(sockets[i]))
                if (boost::shared_ptr<Client> client = clients[i].lock())
                    held.push_back(client);
    }
    // A web socket first: it stays long, while a keep-alive connection
    // likely asks again soon and would then wait for the other thread.
    boost::shared_ptr<Client> chosen;
    Lock chosenLock;
    for (int pass = 0; pass < 2 && !chosen; ++pass)
        for (const boost::shared_ptr<Client>& client : held) {
            // One that is busy elsewhere is not quiet.
            Lock clientLock(client->m_mutex, boost::try_to_lock);
            // Pass 0 accepts only upgraded connections and pass 1 only the others, since upgraded
            // must equal (pass == 0). The daemon is compared too, as the connection may have moved
            // after the list was copied.
            if (!clientLock.owns_lock() || client->parseData.upgraded != (pass == 0) || !Quiet(*client)
                || client->daemon.get() != this)
                continue;
            chosen = client;
            // Swapping moves the held lock out of the loop's scope; otherwise the break would
            // release it and the connection might not stay quiet.
            chosenLock.swap(clientLock);
            break;
        }
    if (!chosen)
        return false;
    // Its lock stays held until its new daemon is its own: Abort, a write
    // through the web socket and every close go to client->daemon.
    const int socket = chosen->socket;
    if (!Detach(chosen.get(), socket))
        return false;
    // Set by each SiblingWithRoom call. A new daemon is kept in fresh so that it can be started
    // after the move.
    bool created = false;
    boost::shared_ptr<Daemon> fresh;
    boost::shared_ptr<Daemon> target = SiblingWithRoom(created);
    if (created)
        fresh = target;
    // A sibling may end between being chosen and taking the connection;
    // a new daemon always takes it.
    for (int tries = 0; !target->Adopt(chosen, socket); ++tries) {
        // After nine refused offers the connection returns to this daemon, and is closed only if
        // that fails as well. The result is then false, because no room was made.
        if (tries == 8) {
            target = shared_from_this();
            if (!Adopt(chosen, socket))
                CloseAlone(chosen, chosenLock, SocketExceptions::Default);
            break;
        }
        target = SiblingWithRoom(created);
        if (created)
            fresh = target;
    }
    chosen->daemon = target;
    // Released before the new daemon is woken, so that its thread does not run straight into this
    // lock.
    chosenLock.unlock();
    if (target.get() != this)
        target->Wake();
    if (fresh) {
        fresh->spare = true;
        fresh->Start();
    }
    return target.get() != this;
}

// Makes one attempt to connect a client that has no socket. True comes back when the host has no
// address or no socket could be made, false in the other cases, including a pause, a connect under
// way and a refused connect. The outcome is therefore read from the client's state, not from the
// result.
bool Daemon::PrepareConnectingClient(boost::shared_ptr<Client>& client)
{
    Lock clientLock(client->m_mutex);
    if (client->socket != -1)
        return false;
    // Spaces out the attempts by counting calls. From 7, six calls merely count down to 1 and the
    // seventh tries; a value of 0 or 1 tries at once.
    if (client->connectCountdown >= 2) {
        --client->connectCountdown;
        return false;
    }
    // Set before the attempt, so that every way of failing below is followed by the same pause.
    client->connectCountdown = 7;
    client->m_lastExceptionText.remove();
    // Copied while the lock is held: the application may change these fields during the look-up,
    // and this attempt should use one consistent set.
    const boost::shared_ptr<Url> url = client->m_url;
    const StringBuffer certificate = client->certificateFile;
    const StringBuffer key = client->privateKeyFile;
    DaemonMarshaller* signals = marshaller ? marshaller.get() : client->m_marshaller.get();
    StringBuffer host;
    int port = 0;
    bool https = false;
    if (url) {
        host = *url->HostName;
        port = *url->Port;
        // A URL without a port, or with port 0, gets the default port of its scheme.
        if (!*url->HasPort || port == 0)
            port = Schemes::DefaultPort(static_cast<Schemes::Enumeration>(*url->Scheme));
        https = *url->Scheme == Url::HttpsScheme;
    }
    boost::shared_ptr<Address> resolved;
    {
        // A name look-up may take seconds: the application keeps the lock.
        Unlocked unlocked(clientLock, __LINE__);
        resolved.reset(
            new Address(StringBuffer(host).getTerminatedBuffer(), port, Address::NslookupOnlyIfNeeded));
    }
    // The lock was free during the look-up, so the client may have been disconnected or given a
    // socket by now. In that case this attempt is dropped without touching its state.
    if (client->m_state != ClientStates::Connecting || client->socket != -1)
        return false;
    // Past this test there is either a local host or at least one address, which the modulo by
    // Addresses.Count below relies on.
    if (host.isEmpty() || (!resolved->Local && resolved->Addresses.Count == 0)) {
        client->m_state = ClientStates::Disconnected;
        client->m_lastException = SocketExceptions::HostNotFound;
        Unlocked unlocked(clientLock, __LINE__);
        client->m_condition.notify_all();
        if (signals && !client->destroying)
            signals->Marshal_Client(client->m_stateChanged, client);
        return true;
    }
    if (https) {
        client->tls = TransportLayerSecurity::CreateClient(StringBuffer(host).getTerminatedBuffer(),
            StringBuffer(certificate).getTerminatedBuffer(), StringBuffer(key).getTerminatedBuffer());
        // Never in the clear on an https URL.
        if (!client->tls)
            return false;
    } else {
        client->tls.reset();
    }
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return true;
    SetNonBlockingIO(socket);
    SocketAddress destination {};
    destination.sin_family = AF_INET;
    if (resolved->Local) {
        destination.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    } else {
        std::string dotted;
        // One address picked at random spreads connections over the host's addresses, and a later
        // attempt may reach another one if this one is down.
        resolved->Addresses[std::rand() % resolved->Addresses.Count].toUTF8String(dotted);
        destination.sin_addr.s_addr = ::inet_addr(dotted.c_str());
    }
    destination.sin_port = htons(static_cast<uint16_t>(port));
    const int result = ::connect(socket, reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
    // Saved at once, since the calls that follow may change errno.
    const int error = errno;
    // Counted before the result is examined, so the refused branch has to take it back with
    // CountClose.
    Count(NetworkPerformanceMonitor::Counters::OpenConnections, 1);
    const bool inProgress = result != 0 && (error == EAGAIN || error == EINPROGRESS);
    // The client stays Connecting without a socket, and the countdown set above decides when a
    // later call tries again.
    if (result != 0 && !inProgress) {
        ConnectionsLogLine(Server::Log::Error, u"closesock: threadPos = {0}", { Number(threadPos) });
        closesock(socket);
        CountClose();
        return false;
    }
    // Stored only once connect has succeeded or is under way, so a socket that failed at once does
    // not enter the tables.
    client->socket = socket;
    SetSocket(client, socket);
    client->m_remoteAddress = resolved;
    // The usual case for a remote host. HandleConnectingClient completes the connection later.
    if (inProgress)
        return false;
    // Connected at once, but TLS still has to run. The state stays Connecting until
    // ProcessSocketReadable sees the handshake complete.
    if (client->tls && !client->tls->HandshakeComplete()) {
        SendFirstFlight(client, clientLock);
        return false;
    }
    client->m_state = ClientStates::Connected;
    Unlocked unlocked(clientLock, __LINE__);
    client->m_condition.notify_all();
    if (signals && !client->destroying)
        signals->Marshal_Client(client->m_stateChanged, client);
    return false;
}

// Finishes a connect that was in progress. Whether it succeeded is learned from getpeername, which
// fails with ENOTCONN on a socket without a peer. That code maps to Default, and CloseClient turns
// it into ConnectionRefused for a client still Connecting.
void Daemon::HandleConnectingClient(
    boost::shared_ptr<Client>& client, int index, int, Lock& clientLock, CycleClients& cycleClients)
{
    SocketAddress local {}, peer {};
    socklen_t size = sizeof local;
    const bool haveLocal = ::getsockname(client->socket, reinterpret_cast<sockaddr*>(&local), &size) == 0;
    if (haveLocal)
        client->m_localAddress = AddressOf(local);
    size = sizeof peer;
    const bool havePeer = ::getpeername(client->socket, reinterpret_cast<sockaddr*>(&peer), &size) == 0;
    const int error = errno;
    if (havePeer)
        client->m_remoteAddress
            = haveLocal ? AddressOf(peer, local, client->m_localAddress) : AddressOf(peer);
    if (!haveLocal || !havePeer) {
        CloseClient(cycleClients, index, clientLock, excepfromerrno(error));
        return;
    }
    client->m_state = ClientStates::Connected;
    // With TLS the waiters and the signal are left to ProcessSocketReadable, which informs them
    // once the handshake is through; data cannot be exchanged before that.
    if (!client->tls) {
        DaemonMarshaller* signals = marshaller ? marshaller.get() : client->m_marshaller.get();
        Unlocked unlocked(clientLock, __LINE__);
        client->m_condition.notify_all();
        if (signals && !client->destroying)
            signals->Marshal_Client(client->m_stateChanged, client);
    }
    // Sends what was queued while the connection was being made.
    if (!ProcessOut(client, clientLock))
        CloseClient(cycleClients, index, clientLock, SocketExceptions::ProtocolViolation);
}

// The regular check of an open connection: deadlines first, then idleness. A plain server
// connection is signalled and shut down, a web socket goes to CheckIdleWebSocket, and an outgoing
// connection is only signalled. Takes the connection's lock itself, in short stretches.
void Daemon::PrepareConnectedClient(boost::shared_ptr<Client>& client)
{
    const boost::xtime now = GetCurrentTime();
    boost::shared_ptr<Server> server_ = client->server.lock();
    if (server_)
        CheckDeadlines(client, server_, SteadySeconds());
    const double idleAfter = server_ ? server_->IdleTimeout() : 60.0;
    bool idle = false, report = false, upgraded = false;
    {
        Lock clientLock(client->m_mutex);
        upgraded = client->parseData.upgraded;
        // A last activity of 0 means none was noted yet, and such a connection does not count as
        // idle.
        idle = client->lastActivitySeconds != 0 && client->socket != -1
            && SecondsSince(now, client->lastActivitySeconds, client->lastActivityNanoseconds) > idleAfter;
        // The flag keeps the signal from being repeated on later checks, while idle itself stays
        // true for the web socket check below.
        report = idle && !client->idleSignalled;
        if (report)
            client->idleSignalled = true;
    }
    if (server_ && upgraded) {
        if (report && marshaller)
            marshaller->Marshal_ServerClient(server_->m_clientIdle, server_, client);
        // A silent web socket must not hold its slot for ever either: it
        // is asked with a Ping, and closed when nothing comes back.
        CheckIdleWebSocket(client, server_, SteadySeconds(), idleAfter, idle);
        return;
    }
    if (!report)
        return;
    if (server_) {
        if (marshaller)
            marshaller->Marshal_ServerClient(server_->m_clientIdle, server_, client);
        // Reported, then closed: an idle connection must not hold its slot.
        Lock clientLock(client->m_mutex);
        // Tested again because the lock was free while the signal went out: the connection may
        // have closed, become a web socket or been timed out.
        if (client->socket != -1 && !client->parseData.upgraded && !client->timedOut) {
            // The socket is shut down, not closed, so the descriptor stays valid for other steps.
            // The next wait finds it readable, recv returns 0 and CloseClient does the rest.
            client->timedOut = true;
            ::shutdown(client->socket, SHUT_RDWR);
        }
    } else {
        DaemonMarshaller* signals = marshaller ? marshaller.get() : client->m_marshaller.get();
        if (signals)
            signals->Marshal_Client(client->m_idleTimeout, client);
    }
}

// Tells whether reading is suspended because the reader is paused or too much output is unsent.
// Applies to server connections only. Leaving the bytes in the socket lets TCP slow the peer down.
bool Daemon::Holding(const Client& client)
{
    return !client.server.expired()
        && (client.parseData.readerPaused || client.parseData.Unsent() > client.maxUnsent);
}

// Starts and stops the clocks CheckDeadlines reads; 0 stands for a clock that is off. Call it
// under the connection's lock, after the parser has run, so the state reflects the newest bytes.
void Daemon::NoteReading(Client& client, double now)
{
    using States = Client::ParseData::States;
    const Client::ParseData& data = client.parseData;
    // Held back by its own answers, the peer is not the slow one.
    if (Holding(client) || data.upgraded) {
        client.headerSince = client.bodySince = 0;
        return;
    }
    // A request counts as begun when unread bytes lie in the buffer, even if the parser is still
    // Waiting, so a first line sent in pieces is timed too.
    const bool header = data.state == States::ReadingHeaders
        || (data.state == States::Waiting && data.dataEnd > data.readPosition);
    const bool body = data.state == States::ReadingContent || data.state == States::ReadingChunkSize
        || data.state == States::ReadingChunk || data.state == States::ReadingChunkEnd;
    // A running clock keeps its start. Sending a header byte by byte therefore does not extend the
    // time allowed.
    if (!header)
        client.headerSince = 0;
    else if (client.headerSince == 0)
        client.headerSince = now;
    if (!body) {
        client.bodySince = 0;
    } else if (client.bodySince == 0) {
        // bodyFrom fixes the count at the start of the clock and bodySeen follows the newest
        // count. Their difference is the amount CheckDeadlines weighs against the minimum rate.
        client.bodySince = client.bodyMovedAt = now;
        client.bodyFrom = client.bodySeen = data.contentReceived;
    } else if (data.contentReceived != client.bodySeen) {
        // Only real progress moves this time, so a stalled body is noticed even if its overall
        // rate was good.
        client.bodyMovedAt = now;
        client.bodySeen = data.contentReceived;
    }
}

// Marks a server connection as timed out and shuts it down once the limit of its current phase has
// passed. One phase is tested per call, in the order handshake, unsent output, first byte, header,
// body.
void Daemon::CheckDeadlines(boost::shared_ptr<Client>& client, boost::shared_ptr<Server>& server_, double now)
{
    double handshake, firstByte, header, body, send;
    int rate;
    {
        // The limits are copied and the server's lock released before the connection's is taken,
        // since the agreed order is connection before server.
        boost::unique_lock<boost::recursive_mutex> serverLock(server_->m_mutex);
        handshake = server_->handshakeTimeout;
        firstByte = server_->firstByteTimeout;
        header = server_->headerTimeout;
        body = server_->bodyTimeout;
        rate = server_->minimumBodyRate;
        send = server_->sendTimeout;
    }
    Lock clientLock(client->m_mutex);
    if (client->socket == -1 || client->timedOut)
        return;
    const Client::ParseData& data = client->parseData;
    const bool handshaking = client->tls && !client->tls->HandshakeComplete();
    const bool waiting = data.Unsent() > 0;
    // Runs only while output is unsent, starting at the first check that sees some.
    if (!waiting)
        client->sendMovedAt = 0;
    else if (client->sendMovedAt == 0)
        client->sendMovedAt = now;
    bool answer = false, late = false;
    if (handshaking) {
        late = now - client->acceptedAt > handshake;
    } else if (waiting) {
        // Answers the peer does not take: nothing more is owed to it.
        late = now - client->sendMovedAt > send;
    } else if (!client->firstByteSeen) {
        late = now - client->acceptedAt > firstByte;
    } else if (client->headerSince != 0) {
        // answer marks the cases in which the peer has begun a request and can be told of the
        // timeout with a 408.
        late = answer = now - client->headerSince > header;
    } else if (client->bodySince != 0) {
        // Two limits apply: no progress for body seconds, or a total time beyond body plus what
        // the received amount earns. With body 30, rate 100 and 2000 bytes received, 30 + 2000 /
        // 100 = 50 seconds are allowed since the start. A rate of 0 turns the second limit off.
        const double received = client->bodySeen - client->bodyFrom;
        late = answer = now - client->bodyMovedAt > body
            || (rate > 0 && now - client->bodySince > body + received / rate);
    }
    if (!late)
        return;
    // The connection ends through the usual steps: shut both ways, the next
    // wait sees the end and closes it.
    client->timedOut = true;
    if (answer && !waiting) {
        const std::string text
            = "HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        ByteBuffer bytes(
            reinterpret_cast<const unsigned char*>(text.data()), 0, static_cast<int>(text.size()));
        // On TLS the answer has to go out as records. If encryption fails the buffer is emptied,
        // so no plain text reaches an encrypted connection.
        if (client->tls) {
            ByteBuffer records;
            if (client->tls->Encrypt(bytes, 0, *bytes.Length, records) == TransportLayerSecurity::Done)
                bytes = records;
            else
                bytes = ByteBuffer();
        }
        // One attempt without blocking, its result ignored: the connection ends whether or not the
        // peer reads the answer.
        if (*bytes.Length > 0)
            (void)::send(client->socket, static_cast<const unsigned char*>(bytes),
                static_cast<size_t>(*bytes.Length), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    ::shutdown(client->socket, SHUT_RDWR);
}

// Sends records the TLS object has ready without any application data, obtained by encrypting
// nothing. Returns false if they could not be sent whole, upon which the caller closes the
// connection.
bool Daemon::FlushTlsAnswer(Client& client)
{
    Client::ParseData& data = client.parseData;
    // While earlier output is partly sent, nothing may be put in between: the peer would find
    // foreign bytes in the middle of a record.
    if (!client.tls || data.outputSent < data.outputSize)
        return true;
    ByteBuffer wire;
    if (client.tls->Encrypt(nullptr, 0, 0, wire) != TransportLayerSecurity::Done || *wire.Length == 0)
        return true;
    const ssize_t sent = ::send(client.socket, static_cast<const unsigned char*>(wire),
        static_cast<size_t>(*wire.Length), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0)
        data.bytesSent += sent;
    return sent == *wire.Length;
}

void Daemon::HandleConnectedClient(
    boost::shared_ptr<Client>& client, int index, Lock& clientLock, CycleClients& cycleClients)
{
    if (!ProcessOut(client, clientLock))
        CloseClient(cycleClients, index, clientLock, SocketExceptions::ProtocolViolation);
}

// Handles a socket reported as exceptional. An empty slot means there is no connection left to
// close. For a client still Connecting, CloseClient reports ConnectionRefused in place of Default.
void Daemon::ProcessSocketException(int index, CycleSockets&, DescriptorSet&, CycleClients& cycleClients)
{
    boost::shared_ptr<Client> client = cycleClients[index];
    if (!client)
        return;
    Lock clientLock(client->m_mutex);
    CloseClient(cycleClients, index, clientLock, SocketExceptions::Default);
}

// Reads once from a readable socket and carries the bytes through TLS to the parser. False means
// the connection was closed on the way, true that it stays or had nothing to do. The lock is
// released during signals, so the socket is examined again after them.
bool Daemon::ProcessSocketReadable(int index, CycleSockets&, DescriptorSet&, CycleClients& cycleClients)
{
    Count(NetworkPerformanceMonitor::Counters::SocketEvents, 1);
    boost::shared_ptr<Client> client = cycleClients[index];
    if (!client)
        return true;
    Lock clientLock(client->m_mutex);
    // Closed by another thread between the wait and this lock.
    if (client->socket == -1)
        return true;
    // Held from reading (seen as readable before the hold was known): the
    // bytes stay with the peer.
    if (Holding(*client))
        return true;
    const boost::xtime at = GetCurrentTime();
    client->lastActivitySeconds = at.sec;
    client->lastActivityNanoseconds = at.nsec;
    Client::ParseData& data = client->parseData;
    // For errors of the socket or the buffer: the parser gets a last call marked as the end of
    // input, then the connection is closed. Returns false so callers can return its result
    // directly.
    auto fail = [&](SocketExceptions::Enumeration ex, long n, int error) {
        // Lets the reader finish a body that ends with the connection.
        ProcessIn(client, clientLock, true);
        ConnectionsLogLine(Server::Log::Error,
            u"7 CloseClient: threadPos = {0}, sockex = {1}, n = {2}, en = {3}",
            { Number(threadPos), icu::Formattable(SocketExceptions::ToString(ex)), Number(n),
                Number(error) });
        CloseClient(cycleClients, index, clientLock, ex);
        return false;
    };
    // For input that breaks the protocol. Unlike fail it gives the parser no last call, as the
    // data is not to be processed further.
    auto violation = [&](long n) {
        ConnectionsLogLine(Server::Log::Error,
            u"3 CloseClient: threadPos = {0}, ex = ProtocolViolation, n = {1}",
            { Number(threadPos), Number(n) });
        CloseClient(cycleClients, index, clientLock, SocketExceptions::ProtocolViolation);
        return false;
    };
    // There must be room for at least one byte: recv with length 0 returns 0, which would pass for
    // the peer closing the connection.
    if (data.dataEnd >= data.inputCapacity)
        return fail(SocketExceptions::DataRefused, -1, ENOMEM);
    unsigned char* input = data.input;
    // Written behind the bytes not yet consumed, so a request arriving in pieces builds up in one
    // buffer. dataEnd is left alone for now, because on TLS these are still raw records.
    const ssize_t n = ::recv(
        client->socket, input + data.dataEnd, static_cast<size_t>(data.inputCapacity - data.dataEnd), 0);
    if (n > 0)
        data.inputClean = std::max(data.inputClean, data.dataEnd + static_cast<int>(n));
    // The peer has finished sending. The parser hears of it first, as a body without a stated
    // length is complete only now.
    if (n == 0) {
        ProcessIn(client, clientLock, true);
        // Every connection ends here: its line's arguments only when written.
        if (serverlog::Writes(Server::Log::Information))
            ConnectionsLogLine(Server::Log::Information, u"2 CloseCLient: threadPos = {0}, n = {1}, en = {2}",
                { Number(threadPos), Number(0), Number(0) });
        CloseClient(cycleClients, index, clientLock, SocketExceptions::NoMoreData);
        return false;
    }
    if (n < 0) {
        const int error = errno;
        // Nothing to read after all, or a signal interrupted the call. Neither is an error, and
        // the next wait reports the socket again.
        if (error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS || error == EINTR)
            return true;
        return fail(excepfromerrno(error), static_cast<long>(n), error);
    }
    // Counts bytes as they came over the wire, so TLS overhead is included.
    Count(NetworkPerformanceMonitor::Counters::BytesReceived, static_cast<int>(n));
    if (client->tls) {
        TransportLayerSecurity& tls = *client->tls;
        ByteBuffer out;
        if (!tls.HandshakeComplete()) {
            if (tls.Handshake(input, data.dataEnd, static_cast<int>(n), out) < 0) {
                client->m_lastExceptionText = tls.FailureReason();
                return violation(-1);
            }
            // Sent even when this step completed the handshake, as the peer may need this last
            // message to complete its own side.
            if (*out.Length > 0) {
                const ssize_t sent = ::send(client->socket, static_cast<const unsigned char*>(out),
                    static_cast<size_t>(*out.Length), MSG_NOSIGNAL);
                if (sent > 0)
                    Count(NetworkPerformanceMonitor::Counters::BytesSent, static_cast<int>(sent));
                if (sent != *out.Length)
                    return fail(excepfromerrno(errno), static_cast<long>(sent), errno);
            }
            if (!tls.HandshakeComplete())
                return true;
            // Application data may arrive together with the last handshake message. It is moved to
            // the start of the buffer and parsed below like any other input, since no further
            // socket event would announce it.
            ByteBuffer extra;
            if (tls.GetExtraDataAfterHandshakeComplete(extra) == TransportLayerSecurity::Failed)
                return violation(-1);
            const int count = *extra.Length;
            if (count > 0)
                data.input.Write(0, extra, 0, count, true);
            data.readPosition = 0;
            data.dataEnd = count;
            boost::shared_ptr<Server> server_ = client->server.lock();
            client->m_state = ClientStates::Connected;
            // The first request is due from now.
            client->acceptedAt = SteadySeconds();
            // The daemon's marshaller goes before the client's own, the same choice CloseClient
            // makes.
            DaemonMarshaller* signals = marshaller ? marshaller.get() : client->m_marshaller.get();
            {
                Unlocked unlocked(clientLock, __LINE__);
                client->m_condition.notify_all();
                if (signals) {
                    signals->Marshal_Client(client->m_stateChanged, client);
                    if (server_)
                        signals->Marshal_ServerClient(server_->m_clientConnected, server_, client);
                }
            }
            // Another thread may have closed the connection while the signals ran without its
            // lock.
            if (client->socket == -1)
                return false;
            // Requests queued while the handshake ran go out now.
            if (!data.outgoing.empty() && !ProcessOut(client, clientLock)) {
                CloseClient(cycleClients, index, clientLock, SocketExceptions::ProtocolViolation);
                return false;
            }
            if (count == 0)
                return true;
        } else {
            // The raw bytes sit at dataEnd and the plain text is written back to the same place,
            // so after this step the buffer holds plain text only.
            const int result = tls.Decrypt(input, data.dataEnd, static_cast<int>(n), out);
            if (result == TransportLayerSecurity::Failed)
                return violation(-1);
            if (!FlushTlsAnswer(*client))
                return fail(excepfromerrno(errno), -1, errno);
            const int count = *out.Length;
            if (count > 0) {
                // One read can complete a record begun in earlier ones and so yield more bytes
                // than it brought; the buffer grows to fit. The input pointer taken above is not
                // used from here on.
                if (*data.input.Length < data.dataEnd + count)
                    data.input.Resize(data.dataEnd + count);
                data.input.Write(data.dataEnd, out, 0, count, false);
                data.dataEnd += count;
                data.inputClean = std::max(data.inputClean, data.dataEnd);
            }
            // Handled after the plain text was stored, so data sent just before the peer's closing
            // message still reaches the parser.
            if (result == TransportLayerSecurity::PeerClosed) {
                ProcessIn(client, clientLock, true);
                CloseClient(cycleClients, index, clientLock, SocketExceptions::NoMoreData);
                return false;
            }
            // Part of a record, or one without application data. There is nothing to parse, and
            // firstByteSeen stays as it is.
            if (count == 0)
                return true;
        }
    } else {
        data.dataEnd += static_cast<int>(n);
    }
    // Ends the first byte deadline. On TLS this needs decrypted data; handshake messages do not
    // count.
    client->firstByteSeen = true;
    if (!ProcessIn(client, clientLock, false))
        return violation(static_cast<long>(n));
    // Comes after the parser, whose new state decides which clock should run.
    NoteReading(*client, SteadySeconds());
    return true;
}

// Closes the connection in the given slot and reports it. The caller holds the connection's lock,
// which is released around each report, so a field read after one may have been changed by other
// code. Three endings follow: a failed connect, an outgoing connection that may reconnect, and a
// server connection that is removed from its server.
void Daemon::CloseClient(
    CycleClients& cycleClients, int index, Lock& clientLock, SocketExceptions::Enumeration ex)
{
    boost::shared_ptr<Client> client = cycleClients[index];
    if (!client)
        return;
    DaemonMarshaller* signals = marshaller ? marshaller.get() : client->m_marshaller.get();
    // The descriptor goes first: a connection is never reported closed while
    // its socket is still open.
    if (client->socket != -1) {
        closesock(client->socket);
        CountClose();
    }
    // -1 marks the connection as closed for all steps that test the socket after taking the lock,
    // and keeps a second close from touching a reused descriptor.
    client->socket = -1;
    // The tables of the daemon that serves it now: the connection may have
    // moved to another since this thread's cycle began.
    const boost::shared_ptr<Daemon> owner = client->daemon;
    Daemon& tables = owner ? *owner : *this;
    tables.SetSocket(client, -1);
    client->headerSince = client->bodySince = client->sendMovedAt = 0;
    client->timedOut = false;
    auto report = [&]() {
        Unlocked unlocked(clientLock, __LINE__);
        client->m_condition.notify_all();
        if (signals && !client->destroying)
            signals->Marshal_Client(client->m_stateChanged, client);
    };
    // Messages queued or waiting for their answer are told, in order, that
    // they were not completed; none is sent again by itself.
    auto giveBack = [&](std::list<MessagePtr> messages) {
        Unlocked unlocked(clientLock, __LINE__);
        for (MessagePtr& message : messages) {
            boost::unique_lock<boost::recursive_mutex> lock(message->Mutex());
            Message::UnlockAndNotifyReadyStateChanged(signals, message, ReadyStates::Uninitialized, lock);
        }
    };

    if (client->m_state == ClientStates::Connecting) {
        // Cleared before the report, so a true value found afterwards was set by other code while
        // the lock was free. That is how the application asks for another attempt.
        client->m_reconnecting = false;
        client->m_state = ClientStates::Disconnected;
        // A handshake that failed on a connection made at once is no
        // refused connect: the peer answered, and failed the TLS check.
        client->m_lastException
            = ex == SocketExceptions::ProtocolViolation ? ex : SocketExceptions::ConnectionRefused;
        client->tls.reset();
        report();
        if (client->m_reconnecting && !client->disconnectRequested) {
            // Makes PrepareConnectingClient let six calls pass before it tries again.
            client->connectCountdown = 7;
            client->m_state = ClientStates::Connecting;
            client->m_lastException = SocketExceptions::None;
            report();
        }
        return;
    }

    client->m_lastException = ex;
    // Disconnecting is reported once; if the state was already set, only the final report follows.
    if (client->m_state != ClientStates::Disconnecting) {
        client->m_state = ClientStates::Disconnecting;
        report();
    }
    client->m_state = ClientStates::Disconnected;
    client->tls.reset();
    std::list<MessagePtr> cutOff;
    // Taken out before the reset, so the messages are still at hand to be given back afterwards.
    cutOff.swap(client->parseData.incoming);
    client->parseData.ResetAll();

    boost::shared_ptr<Server> server_ = client->server.lock();
    if (!server_) {
        const bool peerAskedToClose = client->closeRequested;
        // Reconnecting is proposed when closeRequested was set. The report that follows gives the
        // application the chance to change the proposal before it is read again.
        client->m_reconnecting = peerAskedToClose;
        client->closeRequested = false;
        report();
        giveBack(cutOff);
        if (client->m_reconnecting && !client->disconnectRequested) {
            client->m_state = ClientStates::Connecting;
            client->m_lastException = SocketExceptions::None;
            // If the close was asked for, the next call of PrepareConnectingClient tries at once;
            // otherwise it pauses first. Queued requests stay in outgoing for the new connection.
            client->connectCountdown = peerAskedToClose ? 0 : 7;
            report();
            return;
        }
        // No new connection will carry these, so they are given back too, after the ones that were
        // cut off.
        std::list<MessagePtr> queued;
        queued.swap(client->parseData.outgoing);
        giveBack(queued);
        tables.Exclude(client.get());
        return;
    }

    // Messages in progress come before queued ones, which keeps the order giveBack promises.
    // Splicing leaves outgoing empty.
    cutOff.splice(cutOff.end(), client->parseData.outgoing);
    giveBack(cutOff);
    CloseWebSockets(client, clientLock);
    tables.Exclude(client.get());
    boost::unique_lock<boost::recursive_mutex> serverLock(server_->m_mutex);
    // The flag is cleared with the decrement, so a web socket leaves the server's count once.
    if (client->countedWebSocket) {
        client->countedWebSocket = false;
        --server_->openWebSockets;
    }
    bool empty = false;
    {
        // From the newest: a short exchange leaves soon after it came, while
        // the long-lived connections (idle web sockets) stay at the front.
        Client::Collection& clients = server_->m_clients;
        for (int i = clients.Count - 1; i >= 0; --i)
            if (clients[i] == client) {
                clients.RemoveAt(i);
                break;
            }
        empty = clients.Count == 0;
    }
    // Released before the signals, so a handler may use the server. The result in empty can be
    // outdated by then and is checked again below.
    serverLock.unlock();
    {
        Unlocked unlocked(clientLock, __LINE__);
        if (signals)
            signals->Marshal_ServerClient(server_->m_clientDisconnected, server_, client);
        client->m_condition.notify_all();
        if (signals && !client->destroying)
            signals->Marshal_Client(client->m_stateChanged, client);
        serverLock.lock();
        // The last connection to leave completes the stop. The count is read anew because other
        // connections may have come or gone while no lock was held.
        if (empty && server_->m_clients.Count == 0 && server_->m_state == ServerStates::Stopping) {
            server_->m_state = ServerStates::Stopped;
            server_->DetachDaemon();
            // Stopped is set and the daemon detached before the lock goes, so a woken waiter finds
            // the stop complete.
            serverLock.unlock();
            server_->m_condition.notify_all();
            if (server_->m_marshaller)
                server_->m_marshaller->Marshal_Server(server_->m_stateChanged, server_);
        }
        // The connection's lock is retaken without the server's.
        if (serverLock.owns_lock())
            serverLock.unlock();
    }
}

} // namespace Voxtal
