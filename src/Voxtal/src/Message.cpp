#include "Voxtal/Message.h"

#include "Voxtal/Body.h"
#include "Voxtal/Content.h"
#include "Voxtal/Daemon.h"
#include "Voxtal/MediaType.h"
#include "Voxtal/Url.h"

#include <boost/bind/bind.hpp>
#include <typeinfo>

namespace Voxtal {

using Lock = boost::unique_lock<boost::recursive_mutex>;

namespace {

// A body of the stack's own making that nothing else holds is emptied in
// place; any other is replaced by a new one.
void MessageRenewBody(boost::shared_ptr<Body>& body)
{
    if (!body || body.use_count() != 1 || typeid(*body) != typeid(Body)) {
        body.reset(new Body);
        return;
    }
    body->Content.reset();
    body->Headers.Clear();
    body->Parts.Clear();
    body->Cookies.Clear();
    static const MediaType fresh;
    const MediaType& type = body->Type;
    if (type.Value != fresh.Value || type.Essence != fresh.Essence || type.Type != fresh.Type
        || type.Subtype != fresh.Subtype || type.Xml != fresh.Xml || *type.Parameters.Count != 0)
        body->Type = fresh;
}

} // namespace

Message::Message() = default;
Message::~Message() = default;

bool Message::ClearForReuse()
{
    Lock lock(m_mutex);
    if (!ReadyStateChanged.empty() || !Progress.empty() || !m_pendingStates.empty())
        return false;
    Method = Methods::GET;
    // Out of sight until OpenCleared parses the next target into it.
    if (Url.use_count() != 1)
        Url.reset();
    MessageRenewBody(Request);
    MessageRenewBody(Response);
    Status = 0;
    if (!StatusText.isEmpty() || StatusText.isBogus())
        StatusText = EmptyString;
    if (!DownloadPath.isEmpty() || DownloadPath.isBogus())
        DownloadPath = EmptyString;
    ReadyState = ReadyStates::Uninitialized;
    m_resend = false;
    return true;
}

void Message::OpenCleared(Methods::Enumeration method, const char16_t* url)
{
    Lock lock(m_mutex);
    Method = method;
    if (Url && Url.use_count() == 1)
        Url->ParseAgain(url);
    else
        Url.reset(new Voxtal::Url(url));
    // Only the reader holds a cleared message, which had no slots when it
    // was cleared: nobody can wait for Open or be told of it.
    ReadyState = ReadyStates::Open;
}

void Message::Open(Methods::Enumeration method, const char16_t* url)
{
    Lock lock(m_mutex);
    // Before any change: a message without an owner is left as it was.
    boost::shared_ptr<Message> self = shared_from_this();
    Method = method;
    Url.reset(new Voxtal::Url(url));
    Request.reset(new Body);
    Response.reset(new Body);
    m_resend = false;
    UnlockAndNotifyReadyStateChanged(nullptr, self, ReadyStates::Open, lock);
}

void Message::Resend()
{
    Lock lock(m_mutex);
    m_resend = true;
    Response.reset(new Body);
}

bool Message::ResendRequested() const
{
    Lock lock(m_mutex);
    return m_resend;
}

bool Message::TakeResendRequest()
{
    Lock lock(m_mutex);
    const bool resend = m_resend;
    m_resend = false;
    return resend;
}

void Message::Reopen()
{
    Lock lock(m_mutex);
    boost::shared_ptr<Message> self = shared_from_this();
    if (!Url || ReadyState == ReadyStates::Open)
        return;
    Request.reset(new Body);
    Response.reset(new Body);
    m_resend = false;
    UnlockAndNotifyReadyStateChanged(nullptr, self, ReadyStates::Open, lock);
}

void Message::Drop()
{
    Lock lock(m_mutex);
    boost::shared_ptr<Message> self = shared_from_this();
    if (ReadyState != ReadyStates::Open)
        return;
    m_resend = false;
    UnlockAndNotifyReadyStateChanged(nullptr, self, ReadyStates::Uninitialized, lock);
}

bool Message::Success(const char16_t* type) const
{
    Lock lock(m_mutex);
    if (ReadyState != ReadyStates::Loaded || !StatusCodes::Success(Status))
        return false;
    if (!type)
        return true;
    if (!Response)
        return false;
    // The constant itself, not equal text, asks for a parsed document.
    if (type == static_cast<const char16_t*>(Content::Types::TextXml))
        return Response->IsXml();
    return Response->Headers[Header::ContentType] == type && Response->Content;
}

bool Message::Failure() const
{
    Lock lock(m_mutex);
    return ReadyState == ReadyStates::Uninitialized
        || (ReadyState == ReadyStates::Loaded && !StatusCodes::Success(Status));
}

bool Message::Ready() const
{
    Lock lock(m_mutex);
    return ReadyState == ReadyStates::Uninitialized || ReadyState == ReadyStates::Loaded;
}

int Message::BlockUntilCheck(ReadyStates::Enumeration state) const
{
    Lock lock(m_mutex);
    if (ReadyState == state)
        return 1;
    return ReadyState == ReadyStates::Uninitialized ? -1 : 0;
}

ReadyStates::Enumeration Message::BlockUntil(ReadyStates::Enumeration state, double seconds)
{
    Daemon::BlockUntil(boost::bind(&Message::BlockUntilCheck, this, state), seconds, m_mutex, m_condition);
    Lock lock(m_mutex);
    return ReadyState;
}

void Message::UnlockAndNotifyReadyStateChanged(DaemonMarshaller* marshaller,
    boost::shared_ptr<Message>& message, ReadyStates::Enumeration state, Lock& lock)
{
    if (!message) {
        lock.unlock();
        return;
    }
    const bool deliver = message->QueueReadyState(state);
    lock.unlock();
    // Another thread is delivering: it delivers this change too, in order.
    if (deliver)
        DeliverReadyStates(marshaller, message);
}

bool Message::QueueReadyState(ReadyStates::Enumeration state)
{
    const bool delivering = !m_pendingStates.empty();
    m_pendingStates.push_back(state);
    if (!delivering)
        ReadyState = state;
    return !delivering;
}

void Message::DeliverReadyStates(DaemonMarshaller* marshaller, boost::shared_ptr<Message>& message)
{
    std::vector<ReadyStates::Enumeration>& queue = message->m_pendingStates;
    while (true) {
        // Waiters first, so that they see the state even when a slot blocks.
        message->m_condition.notify_all();
        if (marshaller)
            marshaller->Marshal_Message(message->ReadyStateChanged, message);
        else if (!message->ReadyStateChanged.empty())
            message->ReadyStateChanged(message);
        Lock relock(message->m_mutex);
        queue.erase(queue.begin());
        if (queue.empty())
            return;
        message->ReadyState = queue.front();
    }
}

} // namespace Voxtal
