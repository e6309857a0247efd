/*
 * Tests how signals reach their slots through a marshaller in its two modes: built with true it
 * calls the slots before the Marshal call returns, built with false in a thread without an event
 * loop it calls none. EmitAll sends each kind once and builds a string from what the slots
 * received, so both modes are judged by comparing one text. The other tests cover a single record
 * invoked by hand, the order of slots, waiting on a message without slots, and a map that keeps
 * one signal per path.
 */
#include "Voxtal/DaemonMarshaller.h"

#include "Voxtal/CallbackMap.h"
#include "Voxtal/Message.h"
#include "Voxtal/Part.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

using namespace Voxtal;
using boost::shared_ptr;

namespace {

std::string Utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The marshaller only passes pointers on: stand-ins for the endpoints, which
// are built elsewhere, that nothing frees. Aliasing an empty owner, so no
// control block looks into a stand-in for its enable_shared_from_this part.
char stand[3];
// The index picks one byte of stand, 0 to 2, so client, server and WebSocket data each have an
// address of their own. Such a pointer may be passed on and compared, but never followed.
template <class T> shared_ptr<T> StandIn(int i)
{
    return shared_ptr<T>(shared_ptr<void>(), static_cast<T*>(static_cast<void*>(&stand[i])));
}

// One set of arguments serves for one direct run: the credentials slot overwrites text1, and a
// second run would then see "alice" where it expects "user".
struct Arguments {
    shared_ptr<Message> message { new Message };
    shared_ptr<Client> client = StandIn<Client>(0);
    shared_ptr<Server> server = StandIn<Server>(1);
    shared_ptr<WSData> wsdata = StandIn<WSData>(2);
    shared_ptr<Part> part { new Part };
    StringBuffer text1 { u"user" };
    StringBuffer text2 { u"password" };
    int value = 0;
};

// Emits every kind through the marshaller and returns what the slots saw,
// one letter per kind delivered with its own arguments.
std::string EmitAll(DaemonMarshaller& marshaller, Arguments& a)
{
    // The slots hold references to this string and to the arguments. That works because a slot
    // runs inside its Marshal call or not at all, so none can run after EmitAll has returned.
    std::string seen;
    const auto same = [&](const void* x, const void* y) { return x == y; };
    MessageSignal message;
    // A wrong argument leaves "!", a signal that never arrived leaves nothing, so the string tells
    // the two failures apart.
    message.connect([&](shared_ptr<Message>& m) { seen += same(m.get(), a.message.get()) ? "1" : "!"; });
    marshaller.Marshal_Message(message, a.message);
    ClientSignal client;
    client.connect([&](shared_ptr<Client>& c) { seen += same(c.get(), a.client.get()) ? "2" : "!"; });
    marshaller.Marshal_Client(client, a.client);
    ClientMessageSignal clientMessage;
    clientMessage.connect([&](shared_ptr<Client>& c, shared_ptr<Message>& m) {
        seen += same(c.get(), a.client.get()) && same(m.get(), a.message.get()) ? "3" : "!";
    });
    marshaller.Marshal_ClientMessage(clientMessage, a.client, a.message);
    ClientMessageStringBufferStringBufferSignal credentials;
    credentials.connect(
        [&](shared_ptr<Client>&, shared_ptr<Message>&, StringBuffer& user, StringBuffer& password) {
            seen += user == u"user" && password == u"password" ? "4" : "!";
            user = StringBuffer(u"alice"); // the emitter reads it back
        });
    marshaller.Marshal_ClientMessageStringBufferStringBuffer(
        credentials, a.client, a.message, a.text1, a.text2);
    ServerClientSignal serverClient;
    serverClient.connect([&](shared_ptr<Server>& s, shared_ptr<Client>& c) {
        seen += same(s.get(), a.server.get()) && same(c.get(), a.client.get()) ? "5" : "!";
    });
    marshaller.Marshal_ServerClient(serverClient, a.server, a.client);
    ServerClientMessageSignal serverClientMessage;
    serverClientMessage.connect([&](shared_ptr<Server>& s, shared_ptr<Client>&, shared_ptr<Message>& m) {
        seen += same(s.get(), a.server.get()) && same(m.get(), a.message.get()) ? "6" : "!";
    });
    marshaller.Marshal_ServerClientMessage(serverClientMessage, a.server, a.client, a.message);
    ServerSignal server;
    server.connect([&](shared_ptr<Server>& s) { seen += same(s.get(), a.server.get()) ? "7" : "!"; });
    marshaller.Marshal_Server(server, a.server);
    ServerClientMessageBoolSignal check;
    // Starts as false and is passed by reference. The "+" after the "8" appears only if the slot's
    // answer came back to the caller.
    bool allowed = false;
    check.connect([&](shared_ptr<Server>&, shared_ptr<Client>&, shared_ptr<Message>&, bool& ok) {
        seen += "8";
        ok = true;
    });
    marshaller.Marshal_ServerClientMessageBool(check, a.server, a.client, a.message, allowed);
    if (allowed)
        seen += "+";
    VoidSignal nothing;
    nothing.connect([&] { seen += "9"; });
    marshaller.Marshal_Void(nothing);
    ServerClientMessagePartIntSignal serverHeaders;
    serverHeaders.connect(
        [&](shared_ptr<Server>&, shared_ptr<Client>&, shared_ptr<Message>&, shared_ptr<Part>& p, int n) {
            seen += same(p.get(), a.part.get()) && n == 10 ? "a" : "!";
        });
    // The numbers 10, 11 and 12 differ from kind to kind, so a value that ends up in the wrong
    // signal is noticed.
    marshaller.Marshal_ServerClientMessagePartInt(serverHeaders, a.server, a.client, a.message, a.part, 10);
    ClientMessagePartIntSignal clientHeaders;
    clientHeaders.connect([&](shared_ptr<Client>&, shared_ptr<Message>&, shared_ptr<Part>& p, int n) {
        seen += same(p.get(), a.part.get()) && n == 11 ? "b" : "!";
    });
    marshaller.Marshal_ClientMessagePartInt(clientHeaders, a.client, a.message, a.part, 11);
    MessageBoolIntIntSignal progress;
    progress.connect([&](shared_ptr<Message>&, bool receiving, int done, int total) {
        seen += receiving && done == 12 && total == -1 ? "c" : "!";
    });
    // The total of -1 must arrive as it is, with its sign.
    marshaller.Marshal_MessageBoolIntInt(progress, a.message, true, 12, -1);
    ServerWebSocketMessageSignal frame;
    frame.connect([&](shared_ptr<Server>&, shared_ptr<Client>&, shared_ptr<WSData>& d) {
        seen += same(d.get(), a.wsdata.get()) ? "d" : "!";
    });
    marshaller.Marshal_ServerWebSocketMessage(frame, a.server, a.client, a.wsdata);
    VoidPointerSignal pointer;
    pointer.connect([&](void* p) { seen += p == &a ? "e" : "!"; });
    // The address of the arguments serves merely as a known value to compare.
    marshaller.Marshal_VoidPointer(pointer, &a);
    return seen;
}

TEST(DaemonMarshallerTest, DirectModeDeliversEveryKind)
{
    DaemonMarshaller marshaller(true);
    Arguments arguments;
    // Fourteen kinds in the order they were sent, with the "+" for the returned answer in between.
    EXPECT_EQ("12345678+9abcde", EmitAll(marshaller, arguments));
    // The slot's new user name went through the reference into the caller's own text.
    EXPECT_EQ("alice", Utf8(arguments.text1));
}

TEST(DaemonMarshallerTest, QueuedModeDeliversNothing)
{
    DaemonMarshaller marshaller(false);
    // The test thread has no event loop, which is the condition for the empty result below.
    EXPECT_FALSE(DaemonMarshaller::CurrentThreadHasEventLoop());
    Arguments arguments;
    EXPECT_EQ("", EmitAll(marshaller, arguments));
    // No slot ran, so the text is still the one it started with.
    EXPECT_EQ("user", Utf8(arguments.text1));

    // Waiting still works: it stands on the condition, not on the loop.
    shared_ptr<Message> message(new Message);
    message->Open(Methods::GET, u"http://localhost/");
    int slotCalls = 0;
    message->ReadyStateChanged.connect([&](shared_ptr<Message>&) { ++slotCalls; });
    // The pause gives the main thread time to be waiting already. The message's mutex is locked
    // before the state changes, and the lock is handed over with the call.
    std::thread loader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        boost::unique_lock<boost::recursive_mutex> lock(message->Mutex());
        Message::UnlockAndNotifyReadyStateChanged(&marshaller, message, ReadyStates::Loaded, lock);
    });
    EXPECT_EQ(ReadyStates::Loaded, message->BlockUntil(ReadyStates::Loaded, 10));
    // The join comes before the read of slotCalls, a plain int, so no other thread can still be
    // changing it.
    loader.join();
    // The wait ended although the slot was never called.
    EXPECT_EQ(0, slotCalls);
}

TEST(DaemonMarshallerTest, InvokeOfARecord)
{
    DaemonMarshaller::MarshalData empty;
    EXPECT_EQ(0, empty.kind);
    empty.Invoke(); // kind 0: nothing, and no null pointer is touched
    DaemonMarshaller::MarshalData unknown;
    unknown.kind = 15;
    // A kind that has no signal behind it is ignored in the same way as 0.
    unknown.Invoke();

    Arguments a;
    MessageSignal signal;
    int calls = 0;
    // Adds 100 for a wrong message, so a final 1 means exactly one call with the right one.
    signal.connect([&](shared_ptr<Message>& m) { calls += m == a.message ? 1 : 100; });
    DaemonMarshaller::MarshalData record;
    record.kind = DaemonMarshaller::MarshalData::KindMessage;
    // Two fields that differ only in the case of the first letter: Message points to the signal,
    // message to its argument. The record only borrows both, so they have to live until Invoke is
    // done.
    record.Message = &signal;
    record.message = &a.message;
    record.Invoke();
    EXPECT_EQ(1, calls);
}

TEST(DaemonMarshallerTest, SlotsRunInConnectionOrder)
{
    DaemonMarshaller marshaller(true);
    ServerSignal signal;
    std::string order;
    signal.connect([&](shared_ptr<Server>&) { order += "a"; });
    signal.connect([&](shared_ptr<Server>&) { order += "b"; });
    // With three slots, a reversed or rotated order cannot pass for the right one.
    signal.connect([&](shared_ptr<Server>&) { order += "c"; });
    shared_ptr<Server> server = StandIn<Server>(1);
    marshaller.Marshal_Server(signal, server);
    EXPECT_EQ("abc", order);
}

TEST(CallbackMapTest, EntriesByPath)
{
    CallbackMap<StringBuffer, const char16_t*, void(shared_ptr<Client>&, shared_ptr<Message>&)> handlers;
    // Contains only looks, whereas the index on the next line adds an empty entry, which is why
    // the count then is 1.
    EXPECT_FALSE(handlers.Contains(u"/votes"));
    auto& entry = handlers[u"/votes"];
    EXPECT_EQ(1, handlers.Count());
    EXPECT_TRUE(entry.empty());
    // The same path gives the same entry again, so slots connected through a later lookup join the
    // earlier ones.
    EXPECT_EQ(&entry, &handlers[u"/votes"]);
    EXPECT_EQ(1, handlers.Count());
    // Case matters.
    EXPECT_FALSE(handlers.Contains(u"/Votes"));

    int calls = 0;
    handlers[u"/votes"].connect([&](shared_ptr<Client>&, shared_ptr<Message>&) { ++calls; });
    shared_ptr<Client> client = StandIn<Client>(0);
    shared_ptr<Message> message(new Message);
    DaemonMarshaller marshaller(true);
    // An entry is an ordinary signal of client and message, so the marshaller takes it like any
    // other.
    marshaller.Marshal_ClientMessage(handlers[u"/votes"], client, message);
    EXPECT_EQ(1, calls);
    handlers[nullptr]; // null is the empty path
    EXPECT_TRUE(handlers.Contains(u""));
}

} // namespace
