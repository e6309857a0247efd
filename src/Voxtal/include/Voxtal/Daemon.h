#pragma once

// The I/O engine of the HTTP stack: one thread that waits on the sockets of
// up to 30 clients and one listening socket, runs a one-second housekeeping
// tick and hands every event to the connection steps. Daemons serving one
// server's accepted connections form a ring: the full accepting daemon
// moves one of its quiet connections to a sibling and keeps the new one, or
// hands the new one on when none is quiet. Always owned through
// boost::shared_ptr while its thread runs.

#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Enumerations.h"
#include "Voxtal/StringBuffer.h"

#include <atomic>
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/scoped_array.hpp>
#include <boost/shared_array.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/xtime.hpp>
#include <boost/weak_ptr.hpp>
#include <map>
#include <netinet/in.h>
#include <vector>

namespace boost {
class thread;
}

namespace Voxtal {

class Body;
class Client;
class DaemonMarshaller;
class Message;
class NetworkPerformanceMonitor;
class Server;

// An IPv4 socket address.
using SocketAddress = sockaddr_in;

// Non-blocking, and every small write goes out at once: the head and the
// body of a message leave in separate sends, and Nagle's wait for the
// peer's delayed ACK would stall each exchange.
void SetNonBlockingIO(int socket);
void closesock(int socket);
SocketExceptions::Enumeration excepfromerrno(int error);

class Daemon : public boost::enable_shared_from_this<Daemon> {
public:
    // The descriptors one wait watches for reading, writing or exceptions.
    // Any descriptor number fits (the wait is poll, not a fixed-size set).
    class DescriptorSet {
    public:
        void Clear() { m_fds.clear(); }
        void Add(int fd);
        void Remove(int fd);
        bool Contains(int fd) const;
        const std::vector<int>& Descriptors() const { return m_fds; }

    private:
        std::vector<int> m_fds;
    };

    using CycleClients = boost::scoped_array<boost::shared_ptr<Client>>;
    using CycleSockets = boost::scoped_array<int>;
    using Lock = boost::unique_lock<boost::recursive_mutex>;

    static const int MaxClientsPerDaemon = 30;

    // Linked right after parent, or a ring of its own without one.
    Daemon(boost::shared_ptr<DaemonMarshaller>& marshaller, Daemon* parent);
    // Lock and condition only: no ring, no tables.
    Daemon();
    virtual ~Daemon();

    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    // Null when construction fails; the caller owns the result.
    static Daemon* GetInstance(boost::shared_ptr<DaemonMarshaller>& marshaller, Daemon* parent);
    static void Release(Daemon*& daemon);
    static void LoadSocketLibraries() { }
    // Process-wide: the last caller wins.
    void MonitorPerformance(boost::shared_ptr<NetworkPerformanceMonitor>& monitor);

    // False when the daemon is full or its thread has ended.
    bool Include(boost::shared_ptr<Client>& client);
    bool Include(boost::shared_ptr<Server>& server);
    // Closes the listening socket when server is this daemon's.
    void Exclude(Server* server);
    // Removes the client's entry and closes its socket; true when the
    // entry had one.
    bool Exclude(Client* client);
    void SetSocket(boost::shared_ptr<Server>& server, int socket);
    // The caller closes the old descriptor.
    void SetSocket(boost::shared_ptr<Client>& client, int socket);
    // Empties the tables without closing any socket; the thread then ends.
    void Abort();

    void LinkToParent(Daemon* parent);
    void Unlink();
    // This daemon, a sibling of the ring with room, or a new daemon linked
    // right after this one (created true; the caller starts it).
    boost::shared_ptr<Daemon> ChooseNextAvailableDaemon(bool& created);

    // Returns once the thread runs; boost::thread_resource_error when it
    // cannot be created.
    void Start();
    void ThreadProc();

    int GenerateDescriptorSets(DescriptorSet& read, DescriptorSet& write, DescriptorSet& except,
        CycleClients& cycleClients, CycleSockets& cycleSockets, int& count);
    int LockClients(CycleClients& cycleClients);
    void ReleaseAllClients(CycleClients& cycleClients) const;
    void ProcessAllClients(int unused, CycleClients& cycleClients, Lock& lock);
    // The steady clock: a step of the wall clock moves neither the tick nor
    // the idle times.
    boost::xtime GetCurrentTime() const;
    // The same clock in seconds.
    static double SteadySeconds();
    bool IsTimeToProcess(const boost::xtime& now, const boost::xtime& due) const;

    // Waits until test gives non-zero or seconds (limited to 0.001 .. 1e9;
    // NaN counts as the least) have passed on the steady clock, so stepping
    // the wall clock neither stretches nor cuts the wait. test runs with
    // mutex held, before the first wait and after every wake-up, so a change
    // made under mutex before the condition is broadcast is never missed.
    // True when test gave 1; false for any other value or the time-out.
    static bool BlockUntil(const boost::function0<int>& test, double seconds, boost::recursive_mutex& mutex,
        boost::condition_variable_any& condition);

    // Steps of the connections, the reader and the writer.
    void ProcessServer(boost::shared_ptr<Server>& server, Lock& lock);
    int AllocateNewSocket(const boost::shared_ptr<Server>& server, SocketAddress& address) const;
    bool UseSocket(int socket, const SocketAddress& address) const;
    void PrepareForRetryWithRandomPort(boost::shared_ptr<Server>& server) const;
    void FinalizeNewConnection(
        int socket, SocketAddress& address, boost::shared_ptr<Server>& server, Lock& lock);
    void AbortConnection(int socket, boost::shared_ptr<Server>& server, Lock& lock);
    void ProcessFirstSocket(boost::shared_ptr<Server>& server, DescriptorSet& read);
    bool PrepareConnectingClient(boost::shared_ptr<Client>& client);
    void PrepareConnectedClient(boost::shared_ptr<Client>& client);
    void HandleConnectingClient(boost::shared_ptr<Client>& client, int index, int selectResult,
        Lock& clientLock, CycleClients& cycleClients);
    void HandleConnectedClient(
        boost::shared_ptr<Client>& client, int index, Lock& clientLock, CycleClients& cycleClients);
    void ProcessSocketException(
        int index, CycleSockets& cycleSockets, DescriptorSet& except, CycleClients& cycleClients);
    bool ProcessSocketReadable(
        int index, CycleSockets& cycleSockets, DescriptorSet& read, CycleClients& cycleClients);
    // Closes the connection of cycle entry index; its lock is held.
    void CloseClient(
        CycleClients& cycleClients, int index, Lock& clientLock, SocketExceptions::Enumeration ex);
    // final: no more bytes will come on the connection.
    bool ProcessIn(boost::shared_ptr<Client>& client, Lock& clientLock, bool final = false);
    bool ProcessOut(boost::shared_ptr<Client>& client, Lock& clientLock);
    // Web sockets: a request asking for one is answered by the connection's
    // support instead of a handler; once upgraded, received bytes go to its
    // frame reader and the frames it makes to the writer.
    void AcceptWebSocket(boost::shared_ptr<Client>& client, boost::shared_ptr<Server>& server,
        boost::shared_ptr<Message>& message, Lock& clientLock);
    bool ProcessWebSocket(boost::shared_ptr<Client>& client, Lock& clientLock);
    bool QueueWebSocketOutput(boost::shared_ptr<Client>& client, Lock& clientLock);
    // A web socket idle for idleAfter seconds is sent a Ping; one that
    // sends no frame within as long again is closed with 1001.
    void CheckIdleWebSocket(boost::shared_ptr<Client>& client, boost::shared_ptr<Server>& server, double now,
        double idleAfter, bool idle);
    // Closes the open channels of a connection that goes, with their events.
    void CloseWebSockets(boost::shared_ptr<Client>& client, Lock& clientLock);
    // The header block of body appended to text; false (nothing appended)
    // when a field holds CR, LF or NUL.
    bool ExtractHeaders(boost::shared_ptr<Body>& body, StringBuffer& text) const;

    // The named byte-buffer registry. Nothing here locks: callers sharing it
    // between threads hold ByteBufferMutex.
    static void AddByteBuffer(StringBuffer name, ByteBuffer buffer);
    static ByteBuffer FindOrInsertByteBuffer(StringBuffer name);
    static void RemoveByteBuffer(StringBuffer name);
    static void ClearByteBuffer();
    static int ByteBufferMapCount();
    static boost::recursive_mutex ByteBufferMutex;

    // Never destroyed: a daemon thread still ending when the process exits
    // takes it on its way out.
    static boost::recursive_mutex& LinkListMutex;
    static boost::shared_ptr<NetworkPerformanceMonitor> perfmon;

    // For tests and diagnostics; read under the daemon lock.
    int Id() const { return id; }
    Daemon* Next() const { return next; }
    int ClientCount() const { return clientCount; }
    int SocketCount() const { return socketCount; }
    int SocketAt(int index) const { return sockets ? sockets[index] : -1; }
    Client* ClientAt(int index) const { return clientPointers ? clientPointers[index] : nullptr; }
    int ListenSocket() const { return listenSocket; }
    bool Running() const;
    static int DaemonCount();
    boost::recursive_mutex& Mutex() { return mutex; }
    boost::shared_ptr<boost::thread> Thread() const { return thread; }

private:
    void ClearEntry(int index);
    // Tells the thread its tables changed: the wake descriptor its every
    // wait watches (the condition where there is none, and for waiters of
    // the daemon's state). The thread itself is not sent the descriptor: it
    // builds its next poll from the tables anyway.
    void Wake();
    // Include and SetSocket in one step, without a wake: the accepting
    // thread wakes the daemon once it holds no lock the connection's first
    // read needs, so the woken thread does not run only to block on it.
    bool Adopt(boost::shared_ptr<Client>& client, int socket);
    // Removes the entry of client on socket without closing it: the
    // connection moves to another daemon. The caller holds the client's lock.
    bool Detach(Client* client, int socket);
    // A daemon of the ring other than this one with room, or a new one
    // linked right after this one (created true; the caller starts it).
    boost::shared_ptr<Daemon> SiblingWithRoom(bool& created);
    // The accepting daemon, full, keeps a new connection itself (read at
    // once, with no other thread to wake) and moves its oldest quiet
    // connection, a web socket before a keep-alive one, to a sibling
    // instead. None whose socket is in busy: this thread still acts on
    // those in its current cycle. False when none was quiet.
    bool ShedQuietConnection(const DescriptorSet& busy);
    // A connection with nothing under way that another thread may take
    // over as it is: no bytes buffered either way, no reader or writer at
    // work, no request open, no frame half read. Its lock is held.
    static bool Quiet(const Client& client);
    // Accepts one connection waiting on the listening socket and gives it
    // to a daemon; false when none waited or the server went meanwhile.
    bool AcceptOne(boost::shared_ptr<Server>& server, int listening);
    // The most connections one readable listening socket accepts in a turn.
    static constexpr int AcceptsPerTurn = 8;
    // Sends the first TLS flight of a connection whose engine begins the
    // handshake; false when it could not be made or sent whole (the
    // connection is then closed).
    bool SendFirstFlight(boost::shared_ptr<Client>& client, Lock& clientLock);
    // Closes a connection that has no entry in the current cycle.
    void CloseAlone(boost::shared_ptr<Client>& client, Lock& clientLock, SocketExceptions::Enumeration ex);
    // A request read whole: routed to its handler and answered; with a
    // refusal status, answered with it and shown to no handler or slot.
    void DispatchRequest(boost::shared_ptr<Client>& client, boost::shared_ptr<Server>& server,
        boost::shared_ptr<Message>& message, Lock& clientLock, int refusal = 0);
    // A request to a server listening on a loopback address whose Host is
    // no loopback name or address with the server's port.
    bool Misdirected(
        const Client& client, const boost::shared_ptr<Server>& server, const Message& message) const;
    // A multipart request is cut into parts: its path's handlers read them,
    // or it has a DownloadPath.
    bool ReadsParts(const boost::shared_ptr<Server>& server, const Message& message) const;
    // A response read whole: the 401 step, Loaded, and a resend when asked.
    void DispatchResponse(
        boost::shared_ptr<Client>& client, boost::shared_ptr<Message>& message, Lock& clientLock);
    static void Fail(Message& message);
    // A connection a server accepted whose answers wait beyond its bound:
    // its requests are not read until they have gone out.
    static bool Holding(const Client& client);
    // Starts and stops the deadlines of the header section and the body
    // from what the reader left; the client's lock is held.
    static void NoteReading(Client& client, double now);
    // The deadline that has passed for an accepted connection, if any: it
    // is closed (after 408 where the peer is owed an answer).
    void CheckDeadlines(boost::shared_ptr<Client>& client, boost::shared_ptr<Server>& server, double now);
    // Sends what the TLS engine made while reading, when nothing else is
    // half sent; false when it could not go out whole.
    bool FlushTlsAnswer(Client& client);
    void ExcludeServerLocked();
    // A template, not a boost::function: the step runs for every event, and
    // wrapping it would allocate each time. The caller holds client.
    template <typename Step>
    void RunStep(const char* what, const boost::shared_ptr<Client>& client, Step&& step);

    boost::shared_ptr<DaemonMarshaller> marshaller;
    boost::shared_array<boost::weak_ptr<Client>> clients;
    boost::shared_array<Client*> clientPointers;
    boost::shared_array<int> sockets;
    // Changed on this daemon's thread under its own lock; read by siblings
    // looking for room under the list lock.
    std::atomic<int> clientCount { 0 };
    int socketCount = 0;
    int id = 0;
    boost::weak_ptr<Server> server;
    Server* serverPointer = nullptr;
    int listenSocket = -1;
    Daemon* next = nullptr;
    // Per thread, not per daemon: an application thread's Send writes
    // through the daemon while its own thread may be busy with another
    // connection. Each guards against a slot calling back in on one thread.
    static thread_local bool inProcessIn;
    static thread_local bool inProcessOut;
    // The daemon whose thread this is, if any.
    static thread_local const Daemon* servingDaemon;
    boost::recursive_mutex mutex;
    boost::condition_variable_any condition;
    // An eventfd in every poll of the thread; -1 where none could be made
    // (the thread then sees changes at its next tick).
    int wakeDescriptor = -1;
    // The descriptors the thread's last wait reported an event on.
    DescriptorSet stirred;
    boost::shared_ptr<boost::thread> thread;
    int threadPos = 0;
    bool started = false;
    bool running = false;
    // The thread left for want of work; set with the daemon's lock, before
    // it leaves the ring.
    bool ended = false;
    // Made for a server's overflow: it ends only after a second without
    // connections (since emptySince), not as soon as the last one goes.
    bool spare = false;
    double emptySince = 0;

    static int daemonGlobalId_;
    static int daemonCount_;
    static std::map<StringBuffer, ByteBuffer> m_SharedBufferMap;
};

} // namespace Voxtal
