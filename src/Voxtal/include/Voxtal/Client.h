#pragma once

// One HTTP/1.1 connection: an outgoing one towards a URL, or one a server
// accepted. Its daemon thread does the network work under the client's lock;
// the application queues messages and follows the state. Always owned
// through boost::shared_ptr.

#include "Voxtal/BodyBudget.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/CallbackMap.h"
#include "Voxtal/DaemonMarshaller.h"
#include "Voxtal/Enumerations.h"
#include "Voxtal/StringBuffer.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace Voxtal {

class Address;
class AuthorizationPackage;
class Daemon;
class Message;
class NetworkPerformanceMonitor;
class Server;
class TransportLayerSecurity;
class Url;
class WebSocketSupport;

class Client : public boost::enable_shared_from_this<Client> {
public:
    using HandlerSignature = void(boost::shared_ptr<Client>&, boost::shared_ptr<Message>&);
    using HandlerMap = CallbackMap<StringBuffer, const char16_t*, HandlerSignature>;

    // The reader's and writer's state of one connection.
    class ParseData {
    public:
        class States {
        public:
            enum Enumeration : int {
                Waiting = 0,
                ReadingHeaders = 1,
                ReadingContent = 2,
                ReadingChunkSize = 3,
                ReadingChunk = 4,
                ReadingChunkEnd = 5,
                SendingContent = 6,
                SendingHeaders = 7,
                // The reader refused what came: nothing more is read.
                Refused = 8,
            };
            // Names only four states; "##invalid value##" for the others.
            static const char16_t* ToString(int state);
        };

        ParseData();
        ~ParseData();
        ParseData(const ParseData&) = delete;
        ParseData& operator=(const ParseData&) = delete;
        // Leaves outgoing and input as they are; a download not yet complete
        // is dropped.
        void ResetAll();
        // Removes the file a download is being written to, so the file it
        // was to replace stays as it was.
        void DiscardDownload();

        bool lastChunkSeen = false;
        ByteBuffer input;
        ByteBuffer output;
        int readPosition = 0;
        int dataEnd = 0;
        int contentReceived = 0;
        int outputSent = 0;
        int contentCapacity = 0;
        int outputSize = 0;
        int chunkRemaining = 0;
        int inputCapacity = 16384;
        // Bytes of input past dataEnd are zero up from here (below it,
        // bytes received and consumed may remain).
        int inputClean = 0;
        // Fields and bytes of the header section being read, trailers included.
        int headerFields = 0;
        int headerBytes = 0;
        // Host fields of the request section being read.
        int hostFields = 0;
        // The body being read lies in a buffer the reader may not grow (a
        // mapped file or one a HeadersReceived slot gave).
        bool fixedContent = false;
        // A download in progress: the new file beside its target, renamed
        // over it once the body is complete.
        std::string downloadTemp;
        std::string downloadTarget;
        // The new file, open for writing while its body arrives: bytes go in
        // with pwrite, which is much cheaper than faulting in the pages of
        // the mapping; the mapping sees them through the page cache.
        int downloadDescriptor = -1;
        // It takes the place of an older file, so it is synced before the
        // rename; its bytes are written back to disk as they come.
        bool downloadReplaces = false;
        // The share of the server's body budget the body being read holds,
        // grown with its buffer; the body's content keeps it too.
        boost::shared_ptr<BodyBudget::Lease> bodyLease;
        std::list<boost::shared_ptr<Message>> incoming;
        // A request this server connection answered that nothing else held
        // any more, emptied: the next request is read into it.
        boost::shared_ptr<Message> spare;
        std::list<boost::shared_ptr<Message>> outgoing;
        // Web-socket frames waiting to be written, after outgoing; the front
        // one is being sent while sendingFrame is set.
        std::list<ByteBuffer> frames;
        bool sendingFrame = false;
        // The connection speaks web-socket frames: the HTTP reader is done.
        bool upgraded = false;
        // A reader is at work on this connection, perhaps in a slot with the
        // lock released; a second one would find its message half made.
        // Another thread that wanted to read leaves readAgain for it.
        bool reading = false;
        bool readAgain = false;

        // Queues a message or a frame to be written and counts its bytes;
        // the writer takes them off the front once they are out.
        void Queue(const boost::shared_ptr<Message>& message);
        void QueueFrame(const ByteBuffer& frame);
        // The same taking frame's bytes over; frame is left empty.
        void QueueFrame(ByteBuffer&& frame);
        void PopWritten();
        void PopFrameWritten();
        // Bytes not yet sent: what is staged and the queue behind it (the
        // fields and bodies of its messages, roughly, and its frames). The
        // server stops reading a connection while this is large, so a peer
        // that never reads its answers cannot make them pile up.
        long long Unsent() const;
        long long queuedBytes = 0;
        // Every byte sent on the connection: a step can tell progress.
        long long bytesSent = 0;
        // The reader stopped before a request line until answers drain.
        bool readerPaused = false;
        States::Enumeration state = States::Waiting;
        States::Enumeration sendState = States::Waiting;
    };

    class Collection {
    public:
        Collection();
        void Add(const boost::shared_ptr<Client>& client);
        // Outside 0 .. Count - 1 nothing changes.
        void RemoveAt(int index);
        boost::shared_ptr<Client> operator[](int index) const;

    private:
        std::vector<boost::shared_ptr<Client>> m_items;
        int m_count = 0;

    public:
        const int& Count;
    };

    // An outgoing connection, not yet connected. Null texts are empty.
    Client(bool marshal, const char16_t* certificateFile, const char16_t* privateKeyFile);
    // A connection server accepted on socket, served by daemon.
    Client(int socket, boost::shared_ptr<Server> server, boost::shared_ptr<Daemon> daemon);
    virtual ~Client();

    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Connect and Reconnect throw boost::bad_weak_ptr on a client not owned
    // by a shared_ptr.
    void Connect(const char16_t* url);
    void Reconnect();
    // With removeSlots, the slots of every signal but HeadersReceived and
    // ResponseSent go.
    void Disconnect(bool removeSlots);
    void Abort(bool removeSlots);
    // Queues message; false (nothing queued) unless Connected.
    bool Send(boost::shared_ptr<Message> message);
    // Waiting for Connected, a TLS connection counts once its handshake is
    // complete (when StateChanged tells it), not while it runs.
    ClientStates::Enumeration BlockUntil(ClientStates::Enumeration state, double seconds);
    int BlockUntilCheck(ClientStates::Enumeration state) const;
    // Why the last connection failed, in words, where LastException alone
    // cannot say: a server certificate refused as expired, self-signed, not
    // yet valid or another host's. Empty otherwise; a new attempt clears it.
    StringBuffer LastExceptionText() const;
    // The most bytes of frames an accepted web-socket connection may have
    // waiting behind what its socket took.
    static constexpr long long MaxWebSocketBacklog = 4 << 20;
    // Writes text as one text frame on an open web-socket channel of an
    // accepted connection; 0 (nothing written) otherwise. A write that
    // finds more than MaxWebSocketBacklog still waiting gives 0 and drops
    // the connection (its channel is reported closed): that peer reads
    // nothing, and its frames must not pile up until the send deadline.
    int WriteThroughWebSocket(int channel, StringBuffer text);
    // The connection's web-socket side; null unless a plain server accepted it.
    boost::shared_ptr<WebSocketSupport> WebSockets() const;
    void MonitorPerformance(const char16_t* name);

    // Registers a handler for a decoded request path under the client's
    // lock, since the daemon looks handlers up under it.
    boost::signals2::connection AddHandler(
        const char16_t* path, const boost::function<HandlerSignature>& handler);

    // Client side, for a 401 response: true when it is sent again with a
    // Digest answer; false leaves the 401 to the application (no Digest
    // challenge, no credentials given, or this request already answered a
    // new challenge or this nonce).
    bool Authorized(boost::shared_ptr<Message> response);
    // Server side, from a request handler: true when the request carries a
    // valid Digest answer that the server's Authenticate slot accepted;
    // otherwise the request's answer is 401 with a challenge. Every request
    // is checked. The last argument is not used.
    bool Authorized(boost::shared_ptr<Message> request, const char16_t* realm, const char16_t* domain, bool);

    // The most bytes a received body may take in memory (64 MiB unless set);
    // a larger one only goes to a message's DownloadPath or to a content a
    // HeadersReceived slot gives.
    void SetMaxBodySize(int bytes);
    int MaxBodySize() const;

    boost::recursive_mutex& Mutex() const { return m_mutex; }

private:
    friend class Daemon;
    friend class BasicAuthzPkg;

    void SetState(ClientStates::Enumeration state);
    // Called by the writer, under both locks, as a request goes out: adds
    // the Digest answer once the connection holds a nonce.
    void AuthorizeRequest(const boost::shared_ptr<Message>& request);
    void FireStateChanged();
    void RemoveSlots();

    boost::shared_ptr<AuthorizationPackage> m_authorization;
    std::list<boost::shared_ptr<AuthorizationPackage>> offeredPackages;
    boost::shared_ptr<DaemonMarshaller> m_marshaller;
    boost::weak_ptr<Server> server;
    mutable boost::recursive_mutex m_mutex;
    mutable boost::condition_variable_any m_condition;
    int socket = -1;
    int connectCountdown = 0;
    std::int64_t lastActivitySeconds = 0;
    std::int64_t lastActivityNanoseconds = 0;
    bool marshal = false;
    bool m_reconnecting = false;
    bool disconnectRequested = false;
    bool closeRequested = false;
    bool aborting = false;
    bool idleSignalled = false;
    // Deadlines of a connection a server accepted, in seconds of the steady
    // clock; 0 where that phase is not under way. Checked by the daemon's
    // tick against the server's times.
    double acceptedAt = 0; // accepted, or its TLS handshake done
    bool firstByteSeen = false;
    double headerSince = 0; // the first byte of the open header section
    double bodySince = 0;
    double bodyMovedAt = 0;
    int bodyFrom = 0;
    int bodySeen = 0;
    double sendMovedAt = 0; // answers wait: the last time bytes went out
    long long sentSeen = 0;
    // Past this many unsent bytes the connection's requests are not read.
    long long maxUnsent = 1 << 20;
    bool timedOut = false;
    // An idle web socket: when its Ping left and how many frames had come
    // by then; when it was closed for going silent.
    double pingSentAt = 0;
    unsigned long long framesAtPing = 0;
    double goneAwayAt = 0;
    // Counted among its server's open web sockets.
    bool countedWebSocket = false;
    StringBuffer certificateFile;
    StringBuffer privateKeyFile;
    boost::shared_ptr<Voxtal::Daemon> daemon;
    ClientStates::Enumeration m_state = ClientStates::Disconnected;
    SocketExceptions::Enumeration m_lastException = SocketExceptions::None;
    StringBuffer m_lastExceptionText;
    boost::shared_ptr<Voxtal::Url> m_url;
    boost::shared_ptr<Address> m_localAddress;
    boost::shared_ptr<Address> m_remoteAddress;
    ClientSignal m_stateChanged;
    ClientSignal m_idleTimeout;
    ClientSignal m_tick;
    ClientMessagePartIntSignal m_headersReceived;
    ClientMessageSignal m_responseReceived;
    ClientMessageSignal m_requestReceived;
    ClientMessageSignal m_responseSent;
    ClientMessageStringBufferStringBufferSignal m_credentialsRequested;
    boost::shared_ptr<TransportLayerSecurity> tls;
    boost::shared_ptr<WebSocketSupport> webSockets;
    HandlerMap m_handlers;
    ParseData parseData;
    bool destroying = false;
    int maxBodySize = 64 * 1024 * 1024;
    // The server's budget for the bodies of all its connections; none on an
    // outgoing connection.
    boost::shared_ptr<BodyBudget> bodyBudget;
    boost::shared_ptr<NetworkPerformanceMonitor> monitor;

public:
    const ClientStates::Enumeration& State;
    const bool& Reconnecting;
    const boost::shared_ptr<Voxtal::Url>& Url;
    const boost::shared_ptr<Address>& LocalAddress;
    const boost::shared_ptr<Address>& RemoteAddress;
    const boost::shared_ptr<DaemonMarshaller>& Marshaller;
    const SocketExceptions::Enumeration& LastException;
    const HandlerMap& Handlers;
    ClientSignal& StateChanged;
    ClientSignal& IdleTimeout;
    ClientSignal& Tick;
    ClientMessagePartIntSignal& HeadersReceived;
    ClientMessageSignal& ResponseReceived;
    ClientMessageSignal& RequestReceived;
    ClientMessageSignal& ResponseSent;
    ClientMessageStringBufferStringBufferSignal& CredentialsRequested;
    const boost::shared_ptr<AuthorizationPackage>& Authorization;
};

} // namespace Voxtal
