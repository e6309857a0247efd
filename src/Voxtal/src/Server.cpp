/*
 * Runs a server from start to stop, with a Daemon whose thread does the serving. Start clears away
 * the previous run, checks the certificate of an https URL and hands the server to a fresh daemon;
 * Stop takes the state to Stopping and Stopped, and BlockUntil waits for such changes. State,
 * client list, daemon pointer and settings are shared between threads under the recursive m_mutex,
 * which is released before clients are closed, slots are told or the thread is joined.
 */
#include "Voxtal/Server.h"

#include "Voxtal/Address.h"
#include "Voxtal/Daemon.h"
#include "Voxtal/NetworkPerformanceMonitor.h"
#include "Voxtal/Url.h"

#include <boost/bind/bind.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/thread.hpp>
#include <cerrno>
#include <vector>

namespace Voxtal {

namespace {

bool ServerEmpty(const char16_t* text)
{
    return !text || !*text;
}

// The settings are read and written under the server's lock: the daemon
// reads them while it serves.
template <class T> T ServerReadLocked(boost::recursive_mutex& mutex, const T& field)
{
    boost::unique_lock<boost::recursive_mutex> lock(mutex);
    return field;
}

template <class T> void ServerWriteLocked(boost::recursive_mutex& mutex, T& field, T value)
{
    boost::unique_lock<boost::recursive_mutex> lock(mutex);
    field = value;
}

} // namespace

// A null path counts as empty, so without a certificate file both stored paths are empty. The body
// budget starts at 256 << 20 = 268435456 bytes.
Server::Server(bool direct_, const char16_t* certificateFile, const char16_t* privateKeyFile)
    : direct(direct_)
    // A key without its certificate is of no use to anyone.
    , m_certificateFile(ServerEmpty(certificateFile) ? u"" : certificateFile)
    , m_privateKeyFile(ServerEmpty(certificateFile) || ServerEmpty(privateKeyFile) ? u"" : privateKeyFile)
    , m_marshaller(new DaemonMarshaller(direct_))
    // A classroom machine's share for bodies: a few dozen students posting
    // at once, or a handful of large uploads.
    , m_bodyBudget(new BodyBudget(256LL << 20))
    , Handlers(m_handlers)
    , Clients(m_clients)
    , LocalAddress(m_localAddress)
    , Cookies(m_cookies)
    , Url(m_url)
    , State(m_state)
    , LastException(m_lastException)
    , Marshaller(m_marshaller)
    , CertificateFile(m_certificateFile)
    , PrivateKeyFile(m_privateKeyFile)
    , ClientConnected(m_clientConnected)
    , ClientDisconnected(m_clientDisconnected)
    , ClientIdle(m_clientIdle)
    , HeadersReceived(m_headersReceived)
    , RequestReceived(m_requestReceived)
    , ResponseSent(m_responseSent)
    , ResponseReceived(m_responseReceived)
    , WebSocketMessage(m_webSocketMessage)
    , StateChanged(m_stateChanged)
    , Tick(m_tick)
    , Authenticate(m_authenticate)
    , Subscriptions(m_subscriptions)
{
}

Server::~Server()
{
    // No shared owner is left to hand to a slot: everything is closed
    // without a word.
    boost::shared_ptr<Voxtal::Daemon> held;
    std::vector<boost::shared_ptr<Client>> clients;
    {
        boost::unique_lock<boost::recursive_mutex> lock(m_mutex);
        DetachDaemon();
        for (int i = 0; i < m_clients.Count; ++i)
            clients.push_back(m_clients[i]);
        while (m_clients.Count > 0)
            m_clients.RemoveAt(0);
        held.swap(daemon);
        m_state = ServerStates::Stopped;
    }
    for (boost::shared_ptr<Client>& client : clients)
        client->Abort(false);
    if (held)
        held->Abort();
}

// Callers hold m_mutex. The daemon pointer stays set, as JoinDaemon needs it afterwards to find
// the thread.
void Server::DetachDaemon()
{
    socket = -1;
    if (daemon)
        daemon->Exclude(this);
}

// Waits for the daemon's thread to end. The caller must not hold m_mutex: the daemon's thread
// takes it to read settings, and the two would wait for each other forever. Called on that very
// thread, it throws instead of waiting for itself.
void Server::JoinDaemon()
{
    boost::shared_ptr<Voxtal::Daemon> held;
    {
        boost::unique_lock<boost::recursive_mutex> lock(m_mutex);
        held = daemon;
    }
    if (!held)
        return;
    boost::shared_ptr<boost::thread> thread = held->Thread();
    if (thread) {
        if (thread->get_id() == boost::this_thread::get_id())
            throw boost::thread_resource_error(EDEADLK, "boost thread: trying joining itself");
        thread->join();
    }
    boost::unique_lock<boost::recursive_mutex> lock(m_mutex);
    // Another thread may have stored a new daemon during the join; only the one that was joined is
    // released.
    if (daemon == held)
        daemon.reset();
}

// Makes the TLS context on first need. tlsContextTried also remembers a failure, so a bad
// certificate gives null again without another attempt until Start or SetUrl clears the flag.
// Takes no lock itself; Start calls it with m_mutex held.
boost::shared_ptr<TransportLayerSecurity::ServerContext> Server::TlsContext()
{
    if (!tlsContextTried && m_url && *m_url->Scheme == Voxtal::Url::HttpsScheme) {
        tlsContextTried = true;
        tlsContext = TransportLayerSecurity::CreateServerContext(m_certificateFile, m_privateKeyFile);
    }
    return tlsContext;
}

// Slots see an unusable certificate as Starting followed by Stopped, with LastException at
// Default. The server must already be owned by a shared_ptr, since shared_from_this supplies the
// reference for slots and daemon.
void Server::Start(const char16_t* url, bool exclusive_)
{
    // 5 is 4 + 1: leave the old daemon, then abort the connections and that daemon. A server
    // already stopped returns at once.
    Stop(5);
    bool secure, usable;
    {
        boost::unique_lock<boost::recursive_mutex> lock(m_mutex);
        m_url.reset(new Voxtal::Url(url));
        exclusive = exclusive_;
        m_state = ServerStates::Starting;
        m_lastException = SocketExceptions::None;
        tlsContext.reset();
        tlsContextTried = false;
        secure = *m_url->Scheme == Voxtal::Url::HttpsScheme;
        usable = !secure || TlsContext();
    }
    m_condition.notify_all();
    boost::shared_ptr<Server> self = shared_from_this();
    m_marshaller->Marshal_Server(m_stateChanged, self);
    if (!usable) {
        // An https server without a usable certificate would accept
        // connections it can only fail: it does not start (the reason is
        // in the log).
        {
            boost::unique_lock<boost::recursive_mutex> lock(m_mutex);
            m_state = ServerStates::Stopped;
            m_lastException = SocketExceptions::Default;
        }
        m_condition.notify_all();
        m_marshaller->Marshal_Server(m_stateChanged, self);
        return;
    }
    boost::shared_ptr<Voxtal::Daemon> fresh(new Voxtal::Daemon(m_marshaller, nullptr));
    boost::shared_ptr<NetworkPerformanceMonitor> monitor;
    {
        // The pointer is stored before the daemon runs, so a Stop from another thread finds
        // something to detach from. Include precedes fresh->Start, so the thread has its server
        // from the outset.
        boost::unique_lock<boost::recursive_mutex> lock(m_mutex);
        daemon = fresh;
        monitor = perfmon;
    }
    fresh->Include(self);
    if (monitor)
        fresh->MonitorPerformance(monitor);
    fresh->Start();
}

// The bits of options: 1 leaves the daemon first, 2 disconnects the clients, 4 aborts clients and
// daemon and returns. 4 wins over 2, so Stop(6) never reaches Disconnect. Without 4, Stopped is
// set here only when the client list is empty: Stop(0) with three clients still listed ends at
// Stopping.
void Server::Stop(int options)
{
    boost::unique_lock<boost::recursive_mutex> lock(m_mutex);
    if (m_state == ServerStates::Stopped)
        return;
    boost::shared_ptr<Server> self = shared_from_this();
    if (options & 1)
        DetachDaemon();
    // Tells waiters and slots of the state just set. It must be called with the lock held and
    // returns with it held, but in between other threads can change the state and the client list.
    auto changed = [&]() {
        lock.unlock();
        m_condition.notify_all();
        m_marshaller->Marshal_Server(m_stateChanged, self);
        lock.lock();
    };
    std::vector<boost::shared_ptr<Client>> clients;
    auto copyClients = [&]() {
        clients.clear();
        for (int i = 0; i < m_clients.Count; ++i)
            clients.push_back(m_clients[i]);
    };
    if (options & 4) {
        m_state = ServerStates::Stopping;
        changed();
        copyClients();
        // Aborted connections never reach the daemon's close: they leave
        // the list here, or they would count against the next start.
        while (m_clients.Count > 0)
            m_clients.RemoveAt(0);
        boost::shared_ptr<Voxtal::Daemon> held = daemon;
        lock.unlock();
        for (boost::shared_ptr<Client>& client : clients)
            client->Abort(false);
        // The last references may go here, and a connection's destructor
        // takes its own lock: never under the server's.
        clients.clear();
        if (held)
            held->Abort();
        lock.lock();
        if (daemon == held)
            daemon.reset();
        m_state = ServerStates::Stopped;
        changed();
        return;
    }
    if (options & 2) {
        copyClients();
        lock.unlock();
        for (boost::shared_ptr<Client>& client : clients)
            client->Disconnect(false);
        clients.clear();
        lock.lock();
    }
    // The lock was off during the disconnects, and another thread may have completed the stop;
    // going on would turn Stopped back into Stopping.
    if (m_state == ServerStates::Stopped)
        return;
    m_state = ServerStates::Stopping;
    m_cookies.Clear();
    m_subscriptions.Clear();
    changed();
    if (m_state == ServerStates::Stopping && m_clients.Count == 0) {
        m_state = ServerStates::Stopped;
        // The thread ends once it serves nothing.
        DetachDaemon();
        changed();
    }
    // Clients that remain still need the thread, so there is no join; a later BlockUntil for
    // Stopped can do it once they are gone.
    if (m_state != ServerStates::Stopped)
        return;
    lock.unlock();
    JoinDaemon();
}

// 1 means reached, -1 that the server stopped while another state was awaited, 0 neither. The
// wanted state is compared first, so awaiting Stopped on a stopped server gives 1.
int Server::BlockUntilCheck(ServerStates::Enumeration state) const
{
    boost::unique_lock<boost::recursive_mutex> lock(m_mutex);
    if (m_state == state)
        return 1;
    return m_state == ServerStates::Stopped ? -1 : 0;
}

ServerStates::Enumeration Server::BlockUntil(ServerStates::Enumeration state, double seconds)
{
    Voxtal::Daemon::BlockUntil(
        boost::bind(&Server::BlockUntilCheck, this, state), seconds, m_mutex, m_condition);
    ServerStates::Enumeration now;
    bool join = false;
    {
        boost::unique_lock<boost::recursive_mutex> lock(m_mutex);
        now = m_state;
        // Only a wait for Stopped that succeeded cleans up: a daemon still running is left and its
        // thread joined before the caller goes on.
        join = state == ServerStates::Stopped && now == ServerStates::Stopped && daemon && daemon->Thread()
            && daemon->Running();
        if (join)
            DetachDaemon();
    }
    if (join)
        JoinDaemon();
    return now;
}

bool Server::WriteThroughWebSocket(
    const boost::shared_ptr<Client>& client, const int& channel, StringBuffer& text)
{
    if (!client)
        return false;
    boost::unique_lock<boost::recursive_mutex> lock(client->Mutex());
    return client->WriteThroughWebSocket(channel, text) != 0;
}

void Server::MonitorPerformance(const char16_t* name)
{
    boost::unique_lock<boost::recursive_mutex> lock(m_mutex);
    if (!perfmon)
        perfmon.reset(new NetworkPerformanceMonitor(name));
}

// A negative count is stored as 0, so SetMaxConnections(-5) reads back as 0. The timeout setters
// below keep whatever number they are given.
void Server::SetMaxConnections(int count)
{
    ServerWriteLocked(m_mutex, maxConnections, count > 0 ? count : 0);
}

int Server::MaxConnections() const
{
    return ServerReadLocked(m_mutex, maxConnections);
}

void Server::SetHandshakeTimeout(double seconds)
{
    ServerWriteLocked(m_mutex, handshakeTimeout, seconds);
}

double Server::HandshakeTimeout() const
{
    return ServerReadLocked(m_mutex, handshakeTimeout);
}

void Server::SetFirstByteTimeout(double seconds)
{
    ServerWriteLocked(m_mutex, firstByteTimeout, seconds);
}

double Server::FirstByteTimeout() const
{
    return ServerReadLocked(m_mutex, firstByteTimeout);
}

// Both values change under one lock, but BodyTimeout and MinimumBodyRate lock separately, so a
// change can fall between those two calls.
void Server::SetBodyTimeout(double seconds, int bytesPerSecond)
{
    boost::unique_lock<boost::recursive_mutex> lock(m_mutex);
    bodyTimeout = seconds;
    minimumBodyRate = bytesPerSecond > 0 ? bytesPerSecond : 0;
}

double Server::BodyTimeout() const
{
    return ServerReadLocked(m_mutex, bodyTimeout);
}

int Server::MinimumBodyRate() const
{
    return ServerReadLocked(m_mutex, minimumBodyRate);
}

void Server::SetSendTimeout(double seconds)
{
    ServerWriteLocked(m_mutex, sendTimeout, seconds);
}

double Server::SendTimeout() const
{
    return ServerReadLocked(m_mutex, sendTimeout);
}

void Server::SetMaxUnsentBytes(int bytes)
{
    ServerWriteLocked(m_mutex, maxUnsent, bytes > 0 ? bytes : 0);
}

int Server::MaxUnsentBytes() const
{
    return ServerReadLocked(m_mutex, maxUnsent);
}

void Server::SetHeaderTimeout(double seconds)
{
    ServerWriteLocked(m_mutex, headerTimeout, seconds);
}

double Server::HeaderTimeout() const
{
    return ServerReadLocked(m_mutex, headerTimeout);
}

void Server::SetIdleTimeout(double seconds)
{
    ServerWriteLocked(m_mutex, idleTimeout, seconds);
}

double Server::IdleTimeout() const
{
    return ServerReadLocked(m_mutex, idleTimeout);
}

// The old context goes with the old URL, and the next TlsContext call decides afresh. A later
// Start replaces this URL with its own argument.
void Server::SetUrl(const char16_t* url)
{
    boost::unique_lock<boost::recursive_mutex> lock(m_mutex);
    m_url.reset(new Voxtal::Url(url));
    tlsContext.reset();
    tlsContextTried = false;
}

// The Parts mark belongs to the path, not to one handler: adding a second handler there with
// another reads value leaves it set. Mark and handler go in under one lock, so they appear
// together.
boost::signals2::connection Server::AddHandler(
    const char16_t* path, const boost::function<HandlerSignature>& handler, Reads reads)
{
    boost::unique_lock<boost::recursive_mutex> lock(m_mutex);
    if (reads == Reads::Parts)
        m_partsReaders.insert(StringBuffer(path));
    return m_handlers[path].connect(handler);
}

void Server::SetMaxBodyMemory(long long bytes)
{
    m_bodyBudget->SetLimit(bytes);
}

long long Server::MaxBodyMemory() const
{
    return m_bodyBudget->Limit();
}

long long Server::BodyMemoryHeld() const
{
    return m_bodyBudget->Held();
}

void Server::SetMaxBodySize(int bytes)
{
    ServerWriteLocked(m_mutex, maxBodySize, bytes > 0 ? bytes : 0);
}

int Server::MaxBodySize() const
{
    return ServerReadLocked(m_mutex, maxBodySize);
}

void Server::SetMaxWebSocketMessageSize(int bytes)
{
    ServerWriteLocked(m_mutex, maxWebSocketMessage, bytes > 0 ? bytes : 0);
}

int Server::MaxWebSocketMessageSize() const
{
    return ServerReadLocked(m_mutex, maxWebSocketMessage);
}

void Server::SetMaxWebSockets(int count)
{
    ServerWriteLocked(m_mutex, maxWebSockets, count > 0 ? count : 0);
}

int Server::MaxWebSockets() const
{
    return ServerReadLocked(m_mutex, maxWebSockets);
}

// The list is copied before the lock is taken and assigned under it. AllowedOrigins returns a
// copy, which callers can walk without a lock.
void Server::SetAllowedOrigins(const std::vector<StringBuffer>& origins)
{
    ServerWriteLocked(m_mutex, allowedOrigins, origins);
}

std::vector<StringBuffer> Server::AllowedOrigins() const
{
    return ServerReadLocked(m_mutex, allowedOrigins);
}

} // namespace Voxtal
