#pragma once

// Carries the HTTP stack's signals to the thread that should see them. In
// direct mode a Marshal_ call emits its signal at once on the calling thread.
// Otherwise it packs the emission into a MarshalData for Marshal, whose job
// is to carry it to a thread with an event loop; this platform has none, so
// Marshal drops it and only direct delivery delivers anything.

#include "Voxtal/StringBuffer.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

namespace boost {
class thread;
}

namespace Voxtal {

class Message;
class Client;
class Server;
class WSData;
class Part;

// The signals of the stack, by their arguments. Shared pointers, texts and
// the bool of ServerClientMessageBoolSignal are references: what a slot sets
// there the emitter reads afterwards.
using VoidSignal = boost::signals2::signal<void()>;
using MessageSignal = boost::signals2::signal<void(boost::shared_ptr<Message>&)>;
using ClientSignal = boost::signals2::signal<void(boost::shared_ptr<Client>&)>;
using ClientMessageSignal
    = boost::signals2::signal<void(boost::shared_ptr<Client>&, boost::shared_ptr<Message>&)>;
using ClientMessageStringBufferStringBufferSignal = boost::signals2::signal<void(
    boost::shared_ptr<Client>&, boost::shared_ptr<Message>&, StringBuffer&, StringBuffer&)>;
using ServerSignal = boost::signals2::signal<void(boost::shared_ptr<Server>&)>;
using ServerClientSignal
    = boost::signals2::signal<void(boost::shared_ptr<Server>&, boost::shared_ptr<Client>&)>;
using ServerClientMessageSignal = boost::signals2::signal<void(
    boost::shared_ptr<Server>&, boost::shared_ptr<Client>&, boost::shared_ptr<Message>&)>;
using ServerWebSocketMessageSignal = boost::signals2::signal<void(
    boost::shared_ptr<Server>&, boost::shared_ptr<Client>&, boost::shared_ptr<WSData>&)>;
using ServerClientMessageBoolSignal = boost::signals2::signal<void(
    boost::shared_ptr<Server>&, boost::shared_ptr<Client>&, boost::shared_ptr<Message>&, bool&)>;
using ServerClientMessagePartIntSignal = boost::signals2::signal<void(boost::shared_ptr<Server>&,
    boost::shared_ptr<Client>&, boost::shared_ptr<Message>&, boost::shared_ptr<Part>&, int)>;
using ClientMessagePartIntSignal = boost::signals2::signal<void(
    boost::shared_ptr<Client>&, boost::shared_ptr<Message>&, boost::shared_ptr<Part>&, int)>;
using MessageBoolIntIntSignal = boost::signals2::signal<void(boost::shared_ptr<Message>&, bool, int, int)>;
using VoidPointerSignal = boost::signals2::signal<void(void*)>;

class DaemonMarshaller {
public:
    // One emission waiting to be delivered. Every pointer refers to the
    // emitter's own objects; nothing is copied, so the record is valid only
    // during the Marshal_ call that made it.
    class MarshalData {
    public:
        enum Kind {
            None = 0,
            KindMessage = 1,
            KindClient = 2,
            KindClientMessage = 3,
            KindClientMessageStringBufferStringBuffer = 4,
            KindServerClient = 5,
            KindServerClientMessage = 6,
            KindServer = 7,
            KindServerClientMessageBool = 8,
            KindVoid = 9,
            KindServerClientMessagePartInt = 10,
            KindClientMessagePartInt = 11,
            KindMessageBoolIntInt = 12,
            KindServerWebSocketMessage = 13,
            KindVoidPointer = 14,
        };

        // Kind 0: nothing to deliver.
        MarshalData();

        // Emits the signal of its kind with the stored arguments; other kinds
        // do nothing.
        void Invoke();

        int kind = None;

        VoidSignal* Void = nullptr;
        MessageSignal* Message = nullptr;
        ClientSignal* Client = nullptr;
        ClientMessageSignal* ClientMessage = nullptr;
        ClientMessageStringBufferStringBufferSignal* ClientMessageStringBufferStringBuffer = nullptr;
        ServerSignal* Server = nullptr;
        ServerClientSignal* ServerClient = nullptr;
        ServerClientMessageSignal* ServerClientMessage = nullptr;
        ServerWebSocketMessageSignal* ServerWebSocketMessage = nullptr;
        ServerClientMessageBoolSignal* ServerClientMessageBool = nullptr;
        ServerClientMessagePartIntSignal* ServerClientMessagePartInt = nullptr;
        ClientMessagePartIntSignal* ClientMessagePartInt = nullptr;
        MessageBoolIntIntSignal* MessageBoolIntInt = nullptr;
        VoidPointerSignal* VoidPointer = nullptr;

        boost::shared_ptr<Voxtal::Message>* message = nullptr;
        boost::shared_ptr<Voxtal::Server>* server = nullptr;
        boost::shared_ptr<Voxtal::Client>* client = nullptr;
        boost::shared_ptr<Voxtal::WSData>* wsdata = nullptr;
        StringBuffer* text1 = nullptr;
        StringBuffer* text2 = nullptr;
        bool* flag = nullptr;
        int* int1 = nullptr;
        int* int2 = nullptr;
        boost::shared_ptr<Voxtal::Part>* part = nullptr;
        void* pointer = nullptr;
    };

    explicit DaemonMarshaller(bool direct);
    ~DaemonMarshaller();

    bool IsDirect() const { return m_direct; }

    // Each returns after the last slot in direct mode.
    void Marshal_Message(MessageSignal& signal, boost::shared_ptr<Voxtal::Message>& message);
    void Marshal_Client(ClientSignal& signal, boost::shared_ptr<Voxtal::Client>& client);
    void Marshal_ClientMessage(ClientMessageSignal& signal, boost::shared_ptr<Voxtal::Client>& client,
        boost::shared_ptr<Voxtal::Message>& message);
    void Marshal_ClientMessageStringBufferStringBuffer(ClientMessageStringBufferStringBufferSignal& signal,
        boost::shared_ptr<Voxtal::Client>& client, boost::shared_ptr<Voxtal::Message>& message,
        StringBuffer& text1, StringBuffer& text2);
    void Marshal_ServerClient(ServerClientSignal& signal, boost::shared_ptr<Voxtal::Server>& server,
        boost::shared_ptr<Voxtal::Client>& client);
    void Marshal_ServerClientMessage(ServerClientMessageSignal& signal,
        boost::shared_ptr<Voxtal::Server>& server, boost::shared_ptr<Voxtal::Client>& client,
        boost::shared_ptr<Voxtal::Message>& message);
    void Marshal_Server(ServerSignal& signal, boost::shared_ptr<Voxtal::Server>& server);
    void Marshal_ServerClientMessageBool(ServerClientMessageBoolSignal& signal,
        boost::shared_ptr<Voxtal::Server>& server, boost::shared_ptr<Voxtal::Client>& client,
        boost::shared_ptr<Voxtal::Message>& message, bool& flag);
    void Marshal_Void(VoidSignal& signal);
    void Marshal_ServerClientMessagePartInt(ServerClientMessagePartIntSignal& signal,
        boost::shared_ptr<Voxtal::Server>& server, boost::shared_ptr<Voxtal::Client>& client,
        boost::shared_ptr<Voxtal::Message>& message, boost::shared_ptr<Voxtal::Part>& part, int value);
    void Marshal_ClientMessagePartInt(ClientMessagePartIntSignal& signal,
        boost::shared_ptr<Voxtal::Client>& client, boost::shared_ptr<Voxtal::Message>& message,
        boost::shared_ptr<Voxtal::Part>& part, int value);
    void Marshal_MessageBoolIntInt(MessageBoolIntIntSignal& signal,
        boost::shared_ptr<Voxtal::Message>& message, bool flag, int value1, int value2);
    void Marshal_ServerWebSocketMessage(ServerWebSocketMessageSignal& signal,
        boost::shared_ptr<Voxtal::Server>& server, boost::shared_ptr<Voxtal::Client>& client,
        boost::shared_ptr<Voxtal::WSData>& wsdata);
    void Marshal_VoidPointer(VoidPointerSignal& signal, void* pointer);

    // Would carry the record to a thread with an event loop and return once
    // it has been invoked there; this platform has none, so it drops it.
    void Marshal(MarshalData* data);

    // No event loop on this platform: false, and the two do nothing.
    static bool CurrentThreadHasEventLoop();
    static void RunEventLoopOnce();
    static void Join(boost::thread& thread, bool* done);

private:
    void Deliver(MarshalData& data);

    bool m_direct;
};

} // namespace Voxtal
