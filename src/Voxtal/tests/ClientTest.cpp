/*
 * Tests the client's connection states, its message queue and its signals without a real web
 * server. Some tests use a client that is Connected from the start on one end of a socket pair, so
 * that the results of Send, Abort and Disconnect can be checked in place and the other end read
 * directly. Others let a client connect to bare listening sockets that never answer, which holds
 * it in a chosen state while waits and timeouts are checked. The last ones cover handler
 * registration from several threads, the client collection and the parser's data.
 */
#include "Voxtal/Client.h"

#include "Voxtal/Body.h"
#include "Voxtal/Content.h"
#include "Voxtal/Daemon.h"
#include "Voxtal/Message.h"
#include "Voxtal/Url.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Voxtal;

namespace {

using ClientPtr = boost::shared_ptr<Client>;
using MessagePtr = boost::shared_ptr<Message>;

std::string Utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

MessagePtr OpenMessage(Methods::Enumeration method, const char16_t* url)
{
    MessagePtr message(new Message);
    message->Open(method, url);
    return message;
}

// A connection as a server would have accepted it: Connected at once, on
// one end of a socket pair, with a daemon that is never started.
class ConnectedClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        peer = pair[1];
        auto marshaller = boost::shared_ptr<DaemonMarshaller>(new DaemonMarshaller(true));
        daemon.reset(new Daemon(marshaller, nullptr));
        // The client takes over the first end of the pair; the test keeps the second and closes it
        // in TearDown.
        client.reset(new Client(pair[0], boost::shared_ptr<Server>(), daemon));
        ASSERT_EQ(client->State, ClientStates::Connected);
    }
    void TearDown() override
    {
        // The client is released first, while its peer and the daemon it was given still exist.
        client.reset();
        ::close(peer);
        daemon->Unlink();
    }

    int peer = -1;
    boost::shared_ptr<Daemon> daemon;
    ClientPtr client;
};

} // namespace

TEST(Client, SendBeforeConnectedLeavesTheMessageAlone)
{
    ClientPtr client(new Client(true, nullptr, nullptr));
    MessagePtr message = OpenMessage(Methods::POST, u"http://127.0.0.1:9/x");
    // A refused message must come back unprepared: Send may add headers only once it accepts the
    // message, or a later attempt would start from a changed request.
    EXPECT_FALSE(client->Send(message));
    EXPECT_EQ(message->ReadyState, ReadyStates::Open);
    EXPECT_FALSE(message->Request->Headers.Contains(u"Host"));
    EXPECT_FALSE(message->Request->Headers.Contains(u"Content-Length"));
    EXPECT_FALSE(client->Send(MessagePtr()));
}

TEST_F(ConnectedClient, SendByReadyState)
{
    int notifications = 0;
    // This message was never opened. Send refuses it, but also clears its status and notifies its
    // listeners once, so whoever waits on it learns that it will not go out.
    MessagePtr dropped(new Message);
    dropped->ReadyStateChanged.connect([&](MessagePtr&) { ++notifications; });
    dropped->Status = 500;
    EXPECT_FALSE(client->Send(dropped));
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(dropped->ReadyState, ReadyStates::Uninitialized);
    EXPECT_EQ(dropped->Status, 0);

    MessagePtr sent = OpenMessage(Methods::GET, u"http://h/x");
    // The state is set by hand to stand for a message already on its way. Sending it again
    // succeeds, but only marks it for another round.
    sent->ReadyState = ReadyStates::Sent;
    EXPECT_TRUE(client->Send(sent));
    EXPECT_TRUE(sent->ResendRequested());
    EXPECT_FALSE(sent->Request->Headers.Contains(u"Host")); // not prepared again

    // A loaded message goes out again, with its old answer cleared.
    MessagePtr loaded = OpenMessage(Methods::GET, u"http://h/x");
    // Also set by hand, as if an answer had arrived; the Server header below stands for that old
    // answer.
    loaded->ReadyState = ReadyStates::Loaded;
    loaded->Response->Headers[u"Server"] = u"old";
    EXPECT_TRUE(client->Send(loaded));
    // Reopened, then written at once: the socket takes it whole.
    EXPECT_EQ(loaded->ReadyState, ReadyStates::Sent);
    EXPECT_FALSE(loaded->Response->Headers.Contains(u"Server"));
}

TEST_F(ConnectedClient, SendWritesHostAndLengthHeaders)
{
    struct Case {
        Methods::Enumeration method;
        const char16_t* url;
        const char* content; // null: none
        const char* host;
        const char* length; // null: no header
        bool type;
    };
    const Case cases[] = {
        { Methods::GET, u"http://h/x", nullptr, "h:80", nullptr, false },
        { Methods::GET, u"https://h/x", nullptr, "h:443", nullptr, false },
        { Methods::GET, u"http://h:8080/x?q=1", nullptr, "h:8080", nullptr, false },
        { Methods::POST, u"http://h/x", nullptr, "h:80", "0", false },
        { Methods::PUT, u"http://h/x", "", "h:80", "0", true },
        { Methods::POST, u"http://h/x", "hello", "h:80", "5", true },
        { Methods::DELETE, u"http://h/x", "hello", "h:80", nullptr, true }, // typed by the writer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(StringBuffer(c.url)) + " " + std::to_string(c.method));
        MessagePtr message = OpenMessage(c.method, c.url);
        // Null leaves the request without content, whereas "" attaches content of zero bytes. The
        // PUT row depends on the difference: its length is "0" as well, but it gets a type.
        if (c.content)
            message->Request->Content.reset(new Content(
                reinterpret_cast<const unsigned char*>(c.content), static_cast<int>(strlen(c.content))));
        ASSERT_TRUE(client->Send(message));
        // The const reference makes the lookups use the const operator[]. The other one can add a
        // header, as assigning to a new name does, and would falsify the Contains checks.
        const Header::Collection& headers = message->Request->Headers;
        EXPECT_EQ(Utf8(headers[u"Host"]), c.host);
        EXPECT_EQ(headers.Contains(u"Content-Length"), c.length != nullptr);
        if (c.length) {
            EXPECT_EQ(Utf8(headers[u"Content-Length"]), c.length);
        }
        EXPECT_EQ(headers.Contains(u"Content-Type"), c.type);
    }

    // A Host the application set stays.
    MessagePtr own = OpenMessage(Methods::GET, u"http://h/x");
    own->Request->Headers[u"Host"] = u"other:1";
    ASSERT_TRUE(client->Send(own));
    EXPECT_EQ(Utf8(own->Request->Headers[u"Host"]), "other:1");
}

TEST_F(ConnectedClient, SendWritesRequestCookies)
{
    MessagePtr message = OpenMessage(Methods::GET, u"http://h/x");
    message->Request->Cookies[u"session"]->Value = u"abc";
    ASSERT_TRUE(client->Send(message));
    // Searches for the pair only, so the test does not fix the rest of the header's format.
    EXPECT_NE(Utf8(message->Request->Headers[u"Cookie"]).find("session=abc"), std::string::npos);
}

TEST_F(ConnectedClient, AbortNotifiesQueuedMessagesOnceInOrder)
{
    std::vector<int> seen;
    std::vector<MessagePtr> messages;
    for (int i = 0; i < 3; ++i) {
        messages.push_back(OpenMessage(Methods::GET, u"http://h/x"));
        messages[i]->ReadyStateChanged.connect([&seen, i](MessagePtr& m) {
            // Sending changes the ready state and notifies too; only the fall back to
            // Uninitialized belongs to Abort.
            if (m->ReadyState == ReadyStates::Uninitialized)
                seen.push_back(i);
        });
        ASSERT_TRUE(client->Send(messages[i]));
    }
    int changes = 0;
    // Connected after the sends, so it counts only what Abort reports.
    client->StateChanged.connect([&](ClientPtr&) { ++changes; });
    client->Abort(false);
    EXPECT_EQ(seen, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(client->State, ClientStates::Disconnected);
    EXPECT_EQ(changes, 1);
    // Nothing is left to notify a second time.
    client->Abort(false);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(changes, 1);
}

// The slot calls Abort again from inside the first one. The inner call must find the client
// already Disconnected and return without another report, or the two would call each other without
// end.
TEST_F(ConnectedClient, AbortFromAStateChangedSlotReturnsAtOnce)
{
    int changes = 0;
    client->StateChanged.connect([&](ClientPtr& c) {
        ++changes;
        c->Abort(false);
    });
    client->Abort(false);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(client->State, ClientStates::Disconnected);
    // The client's socket is closed: the peer reads its end.
    char byte;
    // A read of 0 bytes means the other side has closed. If the client's end were still open, this
    // call would block, as nothing was ever sent.
    EXPECT_EQ(::read(peer, &byte, 1), 0);
}

TEST_F(ConnectedClient, DisconnectWithSlotRemovalKeepsHeadersAndResponseSent)
{
    client->StateChanged.connect([](ClientPtr&) {});
    client->Tick.connect([](ClientPtr&) {});
    client->IdleTimeout.connect([](ClientPtr&) {});
    client->RequestReceived.connect([](ClientPtr&, MessagePtr&) {});
    client->ResponseReceived.connect([](ClientPtr&, MessagePtr&) {});
    client->CredentialsRequested.connect([](ClientPtr&, MessagePtr&, StringBuffer&, StringBuffer&) {});
    client->HeadersReceived.connect([](ClientPtr&, MessagePtr&, boost::shared_ptr<Part>&, int) {});
    client->ResponseSent.connect([](ClientPtr&, MessagePtr&) {});
    // The argument asks for the slots to be removed. Six of the eight signals are emptied;
    // HeadersReceived and ResponseSent keep theirs, so a caller that must not be called any more
    // has to disconnect those two itself.
    client->Disconnect(true);
    EXPECT_EQ(client->StateChanged.num_slots(), 0u);
    EXPECT_EQ(client->Tick.num_slots(), 0u);
    EXPECT_EQ(client->IdleTimeout.num_slots(), 0u);
    EXPECT_EQ(client->RequestReceived.num_slots(), 0u);
    EXPECT_EQ(client->ResponseReceived.num_slots(), 0u);
    EXPECT_EQ(client->CredentialsRequested.num_slots(), 0u);
    EXPECT_EQ(client->HeadersReceived.num_slots(), 1u);
    EXPECT_EQ(client->ResponseSent.num_slots(), 1u);
    // Connected: only the write side is shut; the state waits for the close.
    EXPECT_EQ(client->State, ClientStates::Connected);
    char byte;
    // Nothing was queued, so shutting the write side shows up at the peer at once as the end of
    // the stream.
    EXPECT_EQ(::read(peer, &byte, 1), 0);
}

TEST(Client, ConnectWithBadUrlsDoesNotCrash)
{
    // The cast gives the list a single element type; a bare nullptr beside the literals would not
    // compile.
    for (const char16_t* url : { static_cast<const char16_t*>(nullptr), u"", u"http://h:99999", u"::::" }) {
        ClientPtr client(new Client(true, nullptr, nullptr));
        // Atomic because the slot may run on the daemon thread while the test reads the count.
        std::atomic<int> changes { 0 };
        client->StateChanged.connect([&](ClientPtr&) { ++changes; });
        client->Connect(url);
        // The daemon tries at once, and may have found no host already.
        const ClientStates::Enumeration state = client->State;
        EXPECT_TRUE(state == ClientStates::Connecting || state == ClientStates::Disconnected) << state;
        EXPECT_TRUE(client->Url);
        EXPECT_GE(changes.load(), 1);
        client->Abort(false);
        EXPECT_EQ(client->State, ClientStates::Disconnected);
        // Connecting, then Disconnected once, whoever got there first.
        EXPECT_EQ(changes.load(), 2);
    }
    Client loose(true, nullptr, nullptr);
    // Connect needs a client owned by a shared pointer. This one lives on the stack, so asking for
    // a shared pointer to itself throws.
    EXPECT_THROW(loose.Connect(u"http://h/"), boost::bad_weak_ptr);
}

TEST(Client, BlockUntilDisconnectedJoinsTheDaemon)
{
    // A listener whose queue is full: the kernel drops the client's SYN, so
    // its connect stays in progress however soon it is tried.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // On Linux a backlog of 0 still leaves room for one finished connection. The socket opened
    // below takes that place and is never accepted, which keeps the queue full.
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const int port = ntohs(address.sin_port);
    const int queued = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(queued, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    ClientPtr client(new Client(true, nullptr, nullptr));
    client->Connect(
        StringBuffer(("http://127.0.0.1:" + std::to_string(port) + "/").c_str()).getTerminatedBuffer());
    // Connecting and nothing to make it connect: the wait times out.
    for (double seconds : { std::nan(""), -5.0, 0.0 })
        EXPECT_EQ(client->BlockUntil(ClientStates::Connected, seconds), ClientStates::Connecting);
    client->Disconnect(false);
    // After Disconnect the awaited state can no longer be reached, and -1 says so, letting a
    // waiter give up before its timeout.
    EXPECT_EQ(client->BlockUntilCheck(ClientStates::Connected), -1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client->BlockUntil(ClientStates::Disconnected, 5), ClientStates::Disconnected);
    // The bound is far below the 5 seconds allowed to the wait, so the wait must have ended
    // because the state was reached, not because time ran out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    ::close(queued);
    ::close(listener);
}

// A TLS connection whose peer never answers the handshake: Connected on
// its socket, and so for Send, which queues for after the handshake; but
// not yet for a waiter, who would otherwise be told Connected for a
// connection whose certificate is still to be checked.
TEST(Client, ATlsConnectionIsNotConnectedForItsWaitersBeforeItsHandshake)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The backlog leaves room here, unlike in the test above: the TCP connection must succeed, and
    // only the handshake stays unanswered.
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    ClientPtr client(new Client(true, nullptr, nullptr));
    client->Connect(
        StringBuffer(("https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/").c_str())
            .getTerminatedBuffer());
    // The socket connects (the kernel accepts for the silent listener).
    for (int wait = 0; wait < 2000 && client->State != ClientStates::Connected; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop gives up after 2000 x 5 ms = 10 seconds; this tells a slow or failed connect from a
    // wrong answer to the waiter.
    ASSERT_EQ(client->State, ClientStates::Connected);
    // 0 means keep waiting and -1 that waiting is pointless. The same question gives the second
    // answer once the connection is aborted, although the handshake never finished.
    EXPECT_EQ(client->BlockUntilCheck(ClientStates::Connected), 0);
    client->Abort(false);
    EXPECT_EQ(client->BlockUntilCheck(ClientStates::Connected), -1);
    ::close(listener);
}

TEST(Client, DestructorSendsNoStateChanged)
{
    // Declared outside the block so that it outlives the client, whose destructor could otherwise
    // reach a dead counter through the slot.
    int changes = 0;
    {
        ClientPtr client(new Client(true, nullptr, nullptr));
        client->Connect(u"http://127.0.0.1:9/");
        // Connected after Connect, so the change to Connecting, made inside that call, is not
        // counted.
        client->StateChanged.connect([&](ClientPtr&) { ++changes; });
    }
    // Abort ran while dying; the slot saw nothing.
    EXPECT_EQ(changes, 0);
}

TEST(Client, HandlersRegisteredFromManyThreads)
{
    ClientPtr client(new Client(true, nullptr, nullptr));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&client, t]() {
            for (int i = 0; i < 50; ++i) {
                // The 400 calls spread over 40 paths, ten for each, so threads often register the
                // same path. Registering one again must not add an entry, hence the final count of
                // 40.
                const std::string path = "/p" + std::to_string((t * 50 + i) % 40);
                client->AddHandler(StringBuffer(path.c_str()), [](ClientPtr&, MessagePtr&) {});
                // Handlers is read under the client's mutex because the other threads may be
                // changing it. AddHandler is called before the lock is taken.
                boost::lock_guard<boost::recursive_mutex> guard(client->Mutex());
                EXPECT_TRUE(client->Handlers.Contains(StringBuffer(path.c_str())));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(client->Handlers.Count(), 40);
}

TEST(ClientCollection, RemoveAtOutsideChangesNothing)
{
    Client::Collection collection;
    ClientPtr a(new Client(true, nullptr, nullptr)), b(new Client(true, nullptr, nullptr));
    collection.Add(a);
    collection.Add(b);
    collection.RemoveAt(-1);
    // The index equal to Count, 2 here, is the first one past the end; it is ignored just like -1.
    collection.RemoveAt(collection.Count);
    ASSERT_EQ(collection.Count, 2);
    collection.RemoveAt(0);
    ASSERT_EQ(collection.Count, 1);
    // The later entry moves down to fill the gap, so code that removes while it walks forward must
    // look at the same index again.
    EXPECT_EQ(collection[0], b);
}

TEST(ClientParseData, StatesAndReset)
{
    // The position in the list is the numeric state. The numbers 3 to 5 and 7 give the same
    // placeholder as -1, so the text alone does not identify a state.
    const char* names[] = { "Waiting", "ReadingHeaders", "ReadingContent", "##invalid value##",
        "##invalid value##", "##invalid value##", "SendingContent", "##invalid value##" };
    for (int state = 0; state < 8; ++state)
        EXPECT_EQ(Utf8(StringBuffer(Client::ParseData::States::ToString(state))), names[state]) << state;
    EXPECT_EQ(Utf8(StringBuffer(Client::ParseData::States::ToString(-1))), "##invalid value##");

    Client::ParseData data;
    EXPECT_EQ(*data.input.Length, 16384);
    data.outgoing.push_back(MessagePtr(new Message));
    data.incoming.push_back(MessagePtr(new Message));
    data.readPosition = 7;
    data.state = Client::ParseData::States::ReadingChunk;
    // Resetting drops the half-read side, that is the incoming messages, the read position and the
    // state, but keeps the outgoing queue, so messages still to be sent survive the reset.
    data.ResetAll();
    EXPECT_TRUE(data.incoming.empty());
    EXPECT_EQ(data.outgoing.size(), 1u);
    EXPECT_EQ(data.readPosition, 0);
    EXPECT_EQ(data.state, Client::ParseData::States::Waiting);
    // The capacity still matches the buffer's initial length of 16384 after the reset.
    EXPECT_EQ(data.inputCapacity, 16384);
}
