/*
 * Turns the emission of a typed signal into a small tagged record and then runs that record. A
 * Marshal_ method takes a signal and its arguments, returns early when the signal has no slots,
 * and otherwise fills a MarshalData on its own stack with pointers to both. Deliver then either
 * invokes the record at once or passes it to Marshal, depending on the mode given at construction.
 * The kind tag ties the two halves together: it must match the fields that were filled, because
 * Invoke follows exactly those pointers.
 */
#include "Voxtal/DaemonMarshaller.h"

namespace Voxtal {

// A Marshal_ method sets the kind, one signal pointer and the arguments of that kind; the other
// fields stay as constructed, so code that runs a record must not read them.
DaemonMarshaller::MarshalData::MarshalData() = default;

// Uses kind to pick the one signal to emit and dereferences the arguments stored for it. Those
// pointers are followed without a check, so a kind set without its signal or one of its arguments
// fails here, not where the record was packed.
void DaemonMarshaller::MarshalData::Invoke()
{
    switch (kind) {
    case KindMessage:
        (*Message)(*message);
        break;
    case KindClient:
        (*Client)(*client);
        break;
    case KindClientMessage:
        (*ClientMessage)(*client, *message);
        break;
    case KindClientMessageStringBufferStringBuffer:
        (*ClientMessageStringBufferStringBuffer)(*client, *message, *text1, *text2);
        break;
    case KindServerClient:
        (*ServerClient)(*server, *client);
        break;
    case KindServerClientMessage:
        (*ServerClientMessage)(*server, *client, *message);
        break;
    case KindServer:
        (*Server)(*server);
        break;
    case KindServerClientMessageBool:
        (*ServerClientMessageBool)(*server, *client, *message, *flag);
        break;
    case KindVoid:
        (*Void)();
        break;
    case KindServerClientMessagePartInt:
        (*ServerClientMessagePartInt)(*server, *client, *message, *part, *int1);
        break;
    case KindClientMessagePartInt:
        (*ClientMessagePartInt)(*client, *message, *part, *int1);
        break;
    case KindMessageBoolIntInt:
        (*MessageBoolIntInt)(*message, *flag, *int1, *int2);
        break;
    // This kind carries its payload in wsdata; message is not set for it and must not be read.
    case KindServerWebSocketMessage:
        (*ServerWebSocketMessage)(*server, *client, *wsdata);
        break;
    // The pointer is handed on as a plain value and not dereferenced, so null reaches the slots
    // like any other value.
    case KindVoidPointer:
        (*VoidPointer)(pointer);
        break;
    // A kind without a case is dropped silently, so a new signal type needs its case here as well
    // as its Marshal_ method.
    default:
        break;
    }
}

DaemonMarshaller::DaemonMarshaller(bool direct)
    : m_direct(direct)
{
}

DaemonMarshaller::~DaemonMarshaller() = default;

// Every emission is packed the same way; direct mode invokes the record at
// once, so both modes pass exactly the same arguments. A signal without
// slots is not packed at all: most of the stack's signals have none, and
// emitting one still locks and copies its slot list.
void DaemonMarshaller::Deliver(MarshalData& data)
{
    // Direct mode runs the slots on the calling thread before the Marshal_ method returns. An
    // exception from a slot therefore travels back to the emitter, and locks the emitter still
    // holds stay held while slots run.
    if (m_direct)
        data.Invoke();
    else
        Marshal(&data);
}

void DaemonMarshaller::Marshal_Message(MessageSignal& signal, boost::shared_ptr<Voxtal::Message>& message)
{
    if (signal.empty())
        return;
    MarshalData data;
    data.kind = MarshalData::KindMessage;
    data.Message = &signal;
    data.message = &message;
    Deliver(data);
}

void DaemonMarshaller::Marshal_Client(ClientSignal& signal, boost::shared_ptr<Voxtal::Client>& client)
{
    if (signal.empty())
        return;
    MarshalData data;
    data.kind = MarshalData::KindClient;
    data.Client = &signal;
    data.client = &client;
    Deliver(data);
}

void DaemonMarshaller::Marshal_ClientMessage(ClientMessageSignal& signal,
    boost::shared_ptr<Voxtal::Client>& client, boost::shared_ptr<Voxtal::Message>& message)
{
    if (signal.empty())
        return;
    MarshalData data;
    data.kind = MarshalData::KindClientMessage;
    data.ClientMessage = &signal;
    data.client = &client;
    data.message = &message;
    Deliver(data);
}

void DaemonMarshaller::Marshal_ClientMessageStringBufferStringBuffer(
    ClientMessageStringBufferStringBufferSignal& signal, boost::shared_ptr<Voxtal::Client>& client,
    boost::shared_ptr<Voxtal::Message>& message, StringBuffer& text1, StringBuffer& text2)
{
    if (signal.empty())
        return;
    MarshalData data;
    data.kind = MarshalData::KindClientMessageStringBufferStringBuffer;
    data.ClientMessageStringBufferStringBuffer = &signal;
    data.client = &client;
    data.message = &message;
    data.text1 = &text1;
    data.text2 = &text2;
    Deliver(data);
}

void DaemonMarshaller::Marshal_ServerClient(ServerClientSignal& signal,
    boost::shared_ptr<Voxtal::Server>& server, boost::shared_ptr<Voxtal::Client>& client)
{
    if (signal.empty())
        return;
    MarshalData data;
    data.kind = MarshalData::KindServerClient;
    data.ServerClient = &signal;
    data.server = &server;
    data.client = &client;
    Deliver(data);
}

void DaemonMarshaller::Marshal_ServerClientMessage(ServerClientMessageSignal& signal,
    boost::shared_ptr<Voxtal::Server>& server, boost::shared_ptr<Voxtal::Client>& client,
    boost::shared_ptr<Voxtal::Message>& message)
{
    // Handler entries and the request and response signals share this signature, so an empty
    // handler entry is skipped here just like a signal without slots.
    if (signal.empty())
        return;
    MarshalData data;
    data.kind = MarshalData::KindServerClientMessage;
    data.ServerClientMessage = &signal;
    data.server = &server;
    data.client = &client;
    data.message = &message;
    Deliver(data);
}

void DaemonMarshaller::Marshal_Server(ServerSignal& signal, boost::shared_ptr<Voxtal::Server>& server)
{
    if (signal.empty())
        return;
    MarshalData data;
    data.kind = MarshalData::KindServer;
    data.Server = &signal;
    data.server = &server;
    Deliver(data);
}

void DaemonMarshaller::Marshal_ServerClientMessageBool(ServerClientMessageBoolSignal& signal,
    boost::shared_ptr<Voxtal::Server>& server, boost::shared_ptr<Voxtal::Client>& client,
    boost::shared_ptr<Voxtal::Message>& message, bool& flag)
{
    if (signal.empty())
        return;
    MarshalData data;
    data.kind = MarshalData::KindServerClientMessageBool;
    data.ServerClientMessageBool = &signal;
    data.server = &server;
    data.client = &client;
    data.message = &message;
    // Points at the caller's own variable, not a copy, so it has to outlive the emission.
    data.flag = &flag;
    Deliver(data);
}

void DaemonMarshaller::Marshal_Void(VoidSignal& signal)
{
    if (signal.empty())
        return;
    MarshalData data;
    data.kind = MarshalData::KindVoid;
    data.Void = &signal;
    Deliver(data);
}

void DaemonMarshaller::Marshal_ServerClientMessagePartInt(ServerClientMessagePartIntSignal& signal,
    boost::shared_ptr<Voxtal::Server>& server, boost::shared_ptr<Voxtal::Client>& client,
    boost::shared_ptr<Voxtal::Message>& message, boost::shared_ptr<Voxtal::Part>& part, int value)
{
    if (signal.empty())
        return;
    MarshalData data;
    data.kind = MarshalData::KindServerClientMessagePartInt;
    data.ServerClientMessagePartInt = &signal;
    data.server = &server;
    data.client = &client;
    data.message = &message;
    data.part = &part;
    // Points at this method's by-value parameter, which dies on return: the record must have been
    // invoked by then.
    data.int1 = &value;
    Deliver(data);
}

void DaemonMarshaller::Marshal_ClientMessagePartInt(ClientMessagePartIntSignal& signal,
    boost::shared_ptr<Voxtal::Client>& client, boost::shared_ptr<Voxtal::Message>& message,
    boost::shared_ptr<Voxtal::Part>& part, int value)
{
    if (signal.empty())
        return;
    MarshalData data;
    data.kind = MarshalData::KindClientMessagePartInt;
    data.ClientMessagePartInt = &signal;
    data.client = &client;
    data.message = &message;
    data.part = &part;
    data.int1 = &value;
    Deliver(data);
}

void DaemonMarshaller::Marshal_MessageBoolIntInt(MessageBoolIntIntSignal& signal,
    boost::shared_ptr<Voxtal::Message>& message, bool flag, int value1, int value2)
{
    if (signal.empty())
        return;
    MarshalData data;
    data.kind = MarshalData::KindMessageBoolIntInt;
    data.MessageBoolIntInt = &signal;
    data.message = &message;
    // The flag and both numbers are local copies here, and their order matters: int1 becomes the
    // third slot argument and int2 the fourth. A progress report of 512 out of 2048 bytes arrives
    // as message, true, 512, 2048.
    data.flag = &flag;
    data.int1 = &value1;
    data.int2 = &value2;
    Deliver(data);
}

void DaemonMarshaller::Marshal_ServerWebSocketMessage(ServerWebSocketMessageSignal& signal,
    boost::shared_ptr<Voxtal::Server>& server, boost::shared_ptr<Voxtal::Client>& client,
    boost::shared_ptr<Voxtal::WSData>& wsdata)
{
    if (signal.empty())
        return;
    MarshalData data;
    data.kind = MarshalData::KindServerWebSocketMessage;
    data.ServerWebSocketMessage = &signal;
    data.server = &server;
    data.client = &client;
    data.wsdata = &wsdata;
    Deliver(data);
}

void DaemonMarshaller::Marshal_VoidPointer(VoidPointerSignal& signal, void* pointer)
{
    if (signal.empty())
        return;
    MarshalData data;
    data.kind = MarshalData::KindVoidPointer;
    data.VoidPointer = &signal;
    data.pointer = pointer;
    Deliver(data);
}

// Leaves the record alone, so no slot runs through this body. An implementation that hands the
// record to another thread must wait until Invoke has finished before returning, since the record
// and some of its arguments live on the emitter's stack.
void DaemonMarshaller::Marshal(MarshalData*) { }

bool DaemonMarshaller::CurrentThreadHasEventLoop()
{
    return false;
}

void DaemonMarshaller::RunEventLoopOnce() { }

// Returns at once without waiting for the thread or touching the flag, so a return from here does
// not show that the thread has ended.
void DaemonMarshaller::Join(boost::thread&, bool*) { }

} // namespace Voxtal
