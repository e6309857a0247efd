#pragma once

// The HTTP stack's server endpoint: the listening URL, the TLS files of its
// https connections, its per-path handlers and the signals its connections
// report through; and the process-wide log every layer of the stack writes
// its error and trace lines through. Always owned through boost::shared_ptr.
// A daemon thread made by Start listens, accepts and serves the connections.

#include "Voxtal/BodyBudget.h"
#include "Voxtal/CallbackMap.h"
#include "Voxtal/Client.h"
#include "Voxtal/CookieJar.h"
#include "Voxtal/DaemonMarshaller.h"
#include "Voxtal/Enumerations.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/Subscription.h"
#include "Voxtal/TransportLayerSecurity.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <set>
#include <vector>

namespace Voxtal {

class Address;
class Daemon;
class NetworkPerformanceMonitor;
class Url;

class Server : public boost::enable_shared_from_this<Server> {
public:
    using HandlerSignature
        = void(boost::shared_ptr<Server>&, boost::shared_ptr<Client>&, boost::shared_ptr<Message>&);
    using HandlerMap = CallbackMap<StringBuffer, const char16_t*, HandlerSignature>;

    // A null or empty certificate leaves both files empty.
    Server(bool direct, const char16_t* certificateFile, const char16_t* privateKeyFile);
    virtual ~Server();

    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Starts listening on url (the daemon binds it; a port in use is
    // retried once on a port the system chooses). Stops a running server
    // first with options 5. An https URL loads the certificate and key here,
    // once for every connection; when they cannot be loaded the server goes
    // back to Stopped with LastException Default (the reason is logged).
    void Start(const char16_t* url, bool exclusive);
    // options: 1 closes the listening socket, 2 disconnects the accepted
    // connections gracefully, 4 aborts them at once.
    void Stop(int options);
    ServerStates::Enumeration BlockUntil(ServerStates::Enumeration state, double seconds);
    int BlockUntilCheck(ServerStates::Enumeration state) const;
    bool WriteThroughWebSocket(
        const boost::shared_ptr<Client>& client, const int& channel, StringBuffer& text);
    void MonitorPerformance(const char16_t* name);

    // The most connections accepted at once (512 unless set); one more is
    // accepted and closed at once.
    void SetMaxConnections(int count);
    int MaxConnections() const;
    // Deadlines of the accepted connections, in seconds. No connection holds
    // a slot for ever: each deadline that passes closes its connection.
    // The TLS handshake of an https connection (10 unless set).
    void SetHandshakeTimeout(double seconds);
    double HandshakeTimeout() const;
    // From accepting (or the end of the handshake) to the first byte of the
    // first request (20 unless set).
    void SetFirstByteTimeout(double seconds);
    double FirstByteTimeout() const;
    // A request's header section, from its first byte (30 unless set); the
    // peer gets 408.
    void SetHeaderTimeout(double seconds);
    double HeaderTimeout() const;
    // A request body: no byte for seconds, or fewer than bytesPerSecond on
    // average after the first seconds (30 and 500 unless set; 0 asks no
    // rate); 408.
    void SetBodyTimeout(double seconds, int bytesPerSecond);
    double BodyTimeout() const;
    int MinimumBodyRate() const;
    // Answers waiting while the peer reads none of them (60 unless set).
    void SetSendTimeout(double seconds);
    double SendTimeout() const;
    // Seconds without activity after which ClientIdle is delivered, once per
    // connection, and the connection is closed (60 unless set). A web
    // socket is sent a Ping instead, and closed with 1001 when no frame
    // comes back within as many seconds again; one that answers stays.
    void SetIdleTimeout(double seconds);
    double IdleTimeout() const;

    // The most bytes of answers a connection accepted later may have waiting
    // to go out (1 MiB unless set). Past it the connection's requests are not
    // read until the peer has read its answers, so one that sends and never
    // reads cannot make them pile up.
    void SetMaxUnsentBytes(int bytes);
    int MaxUnsentBytes() const;

    // The URL connections are served under: scheme (https gives accepted
    // connections TLS), host, port and the base path requests are routed by.
    void SetUrl(const char16_t* url);

    // What the handlers of a path read of a multipart request: the body
    // whole, in its Content, or its parts too. Cutting a body into parts
    // costs memory for every part, so only requests to a path registered
    // for Parts (or with a DownloadPath) are cut; the others reach every
    // handler and slot with their Parts empty.
    enum class Reads { Whole, Parts };

    // Registers a handler for a decoded path under the server's lock, since
    // the daemon looks handlers up under it. Handlers run on the daemon
    // threads, with no lock held; past 30 connections on several at once. One handler of a path reading
    // Parts has the path's requests cut for all of them.
    boost::signals2::connection AddHandler(
        const char16_t* path, const boost::function<HandlerSignature>& handler, Reads reads = Reads::Whole);

    // The most bytes a received body may take in memory on the accepted
    // connections (64 MiB unless set); see Client::SetMaxBodySize. A
    // multipart body counts its parts against it too: each part's header
    // section and HttpReader::PartOverhead; there are at most
    // HttpReader::MaxParts parts. Past either the answer is 413.
    void SetMaxBodySize(int bytes);
    int MaxBodySize() const;

    // The most memory the request bodies of all accepted connections may
    // hold at once (256 MiB unless set): a body's bytes and, for one sealed
    // as text, its text, three bytes for each byte; a multipart body's
    // bytes and the copies of its parts. A body holds its share from its
    // header section until the last holder of its content lets go. A
    // request whose body does not fit beside those held is answered 503
    // before its body is read; one that could never fit, 413. Web-socket
    // messages being gathered hold their bytes of it too; one that does not
    // fit closes its channel with 1013 (1009 when it never could).
    void SetMaxBodyMemory(long long bytes);
    long long MaxBodyMemory() const;
    // What the bodies hold of it now.
    long long BodyMemoryHeld() const;

    // The most bytes one web-socket message received on a connection
    // accepted later may have (1 MiB unless set); a larger one closes its
    // channel with 1009.
    void SetMaxWebSocketMessageSize(int bytes);
    int MaxWebSocketMessageSize() const;

    // The most web sockets open at once (256 unless set, and always fewer
    // than MaxConnections, so plain requests find a slot); a handshake
    // beyond them is answered 503.
    void SetMaxWebSockets(int count);
    int MaxWebSockets() const;
    // Origins ("http://host:port") whose pages may open web sockets besides
    // the server's own; none unless set. A handshake from any other page
    // gets 403; one without Origin (a program, not a browser) is accepted.
    void SetAllowedOrigins(const std::vector<StringBuffer>& origins);
    std::vector<StringBuffer> AllowedOrigins() const;

    boost::recursive_mutex& Mutex() const { return m_mutex; }

    // Lines "source: Level: text" in UTF-8 on the standard error stream, each
    // one write(2), so lines of several threads never mix. The level and
    // source are shared by the whole process; None at start, so nothing but
    // lines of level None is written until Start raises it.
    class Log {
    public:
        enum Enumeration { None = 0, Error = 1, Warning = 2, Information = 3 };

        // "error(s)", "warning(s)", "information" in any case; else None.
        static Enumeration Parse(const char16_t* word);
        // "##invalid value##" for a value without a name.
        static StringBuffer ToString(Enumeration level);
        // Null source is the empty text.
        static void Start(const char16_t* source, Enumeration level);
        static void Stop();
        // Written when level is not above the current level.
        static void Write(Enumeration level, const char16_t* text);
    };

private:
    friend class Client;
    friend class Daemon;

    // Takes the listening socket and the server from its daemon, so the
    // daemon's thread can end; the server's lock is held.
    void DetachDaemon();
    // Joins the daemon's thread and drops it; the server's lock is not held.
    void JoinDaemon();
    // The shared TLS context of an https URL, made on first use; the
    // server's lock is held.
    boost::shared_ptr<TransportLayerSecurity::ServerContext> TlsContext();

    bool direct;
    bool exclusive = false;
    int socket = -1;
    boost::shared_ptr<Voxtal::Daemon> daemon;
    boost::shared_ptr<NetworkPerformanceMonitor> perfmon;
    Client::Collection m_clients;
    boost::shared_ptr<Address> m_localAddress;
    CookieJar m_cookies;
    // The certificate and TLS settings every accepted connection shares,
    // made once (by Start for an https URL); empty when they cannot be.
    boost::shared_ptr<TransportLayerSecurity::ServerContext> tlsContext;
    bool tlsContextTried = false;

    int maxConnections = 512;
    double handshakeTimeout = 10.0;
    double firstByteTimeout = 20.0;
    double headerTimeout = 30.0;
    double bodyTimeout = 30.0;
    int minimumBodyRate = 500;
    double sendTimeout = 60.0;
    double idleTimeout = 60.0;
    int maxUnsent = 1 << 20;
    StringBuffer m_certificateFile;
    StringBuffer m_privateKeyFile;
    SocketExceptions::Enumeration m_lastException = SocketExceptions::None;
    ServerStates::Enumeration m_state = ServerStates::Stopped;
    boost::shared_ptr<DaemonMarshaller> m_marshaller;
    boost::shared_ptr<Voxtal::Url> m_url;
    ServerClientSignal m_clientConnected;
    ServerClientSignal m_clientDisconnected;
    ServerClientSignal m_clientIdle;
    ServerClientMessagePartIntSignal m_headersReceived;
    ServerClientMessageSignal m_requestReceived;
    ServerClientMessageSignal m_responseSent;
    ServerClientMessageSignal m_responseReceived;
    ServerWebSocketMessageSignal m_webSocketMessage;
    ServerSignal m_stateChanged;
    ServerSignal m_tick;
    ServerClientMessageBoolSignal m_authenticate;
    Subscription::Collection m_subscriptions;
    HandlerMap m_handlers;
    // The paths whose requests are cut into parts.
    std::set<StringBuffer> m_partsReaders;
    int maxBodySize = 64 * 1024 * 1024;
    const boost::shared_ptr<BodyBudget> m_bodyBudget;
    int maxWebSocketMessage = 1024 * 1024;
    int maxWebSockets = 256;
    // Web sockets open now, counted by the daemons under the server's lock.
    int openWebSockets = 0;
    std::vector<StringBuffer> allowedOrigins;
    // Listening on a loopback address: only requests naming a loopback host
    // are answered, so a page that rebinds its own name to 127.0.0.1 reads
    // nothing.
    bool loopbackOnly = false;
    mutable boost::recursive_mutex m_mutex;
    mutable boost::condition_variable_any m_condition;

public:
    const HandlerMap& Handlers;
    const Client::Collection& Clients;
    const boost::shared_ptr<Address>& LocalAddress;
    CookieJar& Cookies;
    const boost::shared_ptr<Voxtal::Url>& Url;
    const ServerStates::Enumeration& State;
    const SocketExceptions::Enumeration& LastException;
    const boost::shared_ptr<DaemonMarshaller>& Marshaller;
    const StringBuffer& CertificateFile;
    const StringBuffer& PrivateKeyFile;
    ServerClientSignal& ClientConnected;
    ServerClientSignal& ClientDisconnected;
    ServerClientSignal& ClientIdle;
    ServerClientMessagePartIntSignal& HeadersReceived;
    ServerClientMessageSignal& RequestReceived;
    ServerClientMessageSignal& ResponseSent;
    ServerClientMessageSignal& ResponseReceived;
    ServerWebSocketMessageSignal& WebSocketMessage;
    ServerSignal& StateChanged;
    ServerSignal& Tick;
    ServerClientMessageBoolSignal& Authenticate;
    // Driven by the application; Stop without aborting empties it. Handlers
    // of connections on different daemons (30 connections each) run at the
    // same time: the collection locks itself for each call.
    Subscription::Collection& Subscriptions;
};

} // namespace Voxtal
