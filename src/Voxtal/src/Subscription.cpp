#include "Voxtal/Subscription.h"

#include "Voxtal/Body.h"
#include "Voxtal/Client.h"
#include "Voxtal/Content.h"
#include "Voxtal/Message.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/Server.h"
#include "Voxtal/XmlDocument.h"
#include "Voxtal/XmlSchema.h"

#include <ctime>
#include <mutex>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/util/XMLChar.hpp>

namespace Voxtal {

namespace {

std::mutex clockMutex;
std::function<std::int64_t()> clockFunction;

bool SubscriptionSame(const StringBuffer& a, const char16_t* b)
{
    return CompareStringLiterals(a, b, false);
}

void BadRequest(boost::shared_ptr<Message>& message, const char16_t* reason)
{
    if (!message)
        return;
    boost::unique_lock<boost::recursive_mutex> lock(message->Mutex());
    message->Status = StatusCodes::BadRequest;
    message->StatusText = reason;
}

} // namespace

void Subscription::SetClock(std::function<std::int64_t()> clock)
{
    std::lock_guard<std::mutex> guard(clockMutex);
    clockFunction = std::move(clock);
}

std::int64_t Subscription::Now()
{
    std::function<std::int64_t()> clock;
    {
        std::lock_guard<std::mutex> guard(clockMutex);
        clock = clockFunction;
    }
    return clock ? clock() : static_cast<std::int64_t>(std::time(nullptr));
}

Subscription::Subscription()
    : Subscriber(&m_subscriber)
    , Tag(&m_tag)
{
}

Subscription::Subscription(const char16_t* subscriber, const char16_t* tag, const char16_t* data)
    : m_subscriber(subscriber ? subscriber : u"")
    , m_tag(tag ? tag : u"")
    , Subscriber(&m_subscriber)
    , Tag(&m_tag)
    , Data(data ? data : u"")
    , Polled(true)
    , Created(Now())
{
}

Subscription::Subscription(const char16_t* subscriber, const char16_t* tag, const char16_t* data,
    const char16_t* callbackUrl, boost::shared_ptr<Client>& connection)
    : m_subscriber(subscriber ? subscriber : u"")
    , m_tag(tag ? tag : u"")
    , Subscriber(&m_subscriber)
    , Tag(&m_tag)
    , Data(data ? data : u"")
    , CallbackUrl(callbackUrl ? callbackUrl : u"")
    , Connection(connection)
{
}

Subscription::Subscription(const Subscription& other)
    : m_subscriber(other.m_subscriber)
    , m_tag(other.m_tag)
    , Subscriber(&m_subscriber)
    , Tag(&m_tag)
    , Data(other.Data)
    , CallbackUrl(other.CallbackUrl)
    , Queue(other.Queue)
    , Connection(other.Connection)
    , Polled(other.Polled)
    , Created(other.Created)
{
}

Subscription& Subscription::operator=(const Subscription& other)
{
    if (this == &other)
        return *this;
    m_subscriber = other.m_subscriber;
    m_tag = other.m_tag;
    Data = other.Data;
    CallbackUrl = other.CallbackUrl;
    Queue = other.Queue;
    Connection = other.Connection;
    Polled = other.Polled;
    Created = other.Created;
    return *this;
}

Subscription::~Subscription() = default;

bool Subscription::Lapsed() const
{
    return Now() > Created + LapseSeconds;
}

boost::shared_ptr<XmlDocument> Subscription::NewNotification() const
{
    // A tag that is no qualified name, or whose prefix the default
    // bindings lack, names no element: such a subscription makes no
    // document. Checked first, as the DOM would throw (or worse, look the
    // prefix up on a document without a root).
    const int colon = m_tag.indexOf(u':');
    if (m_tag.length() == 0 || !xercesc::XMLChar1_0::isValidQName(m_tag, static_cast<XMLSize_t>(m_tag.length()))
        || (colon > 0 && !Namespaces::Defaults.Contains(StringBuffer(m_tag.tempSubString(0, colon)))))
        return XmlSchema::Doc();
    try {
        XmlSchema::Doc document = XmlSchema::NewDoc(static_cast<const char16_t*>(nullptr));
        if (!document || !XmlSchema::CreateElement(document, m_tag, Namespaces::Defaults, true))
            return XmlSchema::Doc();
        return document;
    } catch (...) {
        return XmlSchema::Doc();
    }
}

bool Subscription::Enqueue(xercesc::DOMElement* element)
{
    if (!Queue) {
        Queue = NewNotification();
        if (!Queue)
            return false;
    }
    if (!element)
        return true;
    try {
        XmlSchema::Import(XmlSchema::DocumentElement(Queue), element);
    } catch (...) {
        Server::Log::Write(Server::Log::Warning, u"Subscription: a notification could not be queued");
    }
    return true;
}

bool Subscription::Send(const boost::shared_ptr<XmlDocument>& document, const boost::shared_ptr<Client>& connection) const
{
    if (!document || !connection)
        return false;
    boost::shared_ptr<Message> message(new Message);
    message->Open(Methods::POST, CallbackUrl);
    {
        boost::unique_lock<boost::recursive_mutex> lock(message->Mutex());
        if (!message->Request)
            message->Request.reset(new Body);
        message->Request->Content.reset(new Content(document));
    }
    return connection->Send(message);
}

bool Subscription::Notify(XmlElementList& elements)
{
    if (Polled) {
        if (Lapsed())
            return false;
        if (*elements.Count == 0)
            return true;
        return Enqueue(elements[0]);
    }
    if (*elements.Count > 0)
        return Enqueue(elements[0]);
    if (!Queue)
        return true;
    boost::shared_ptr<Client> connection = Connection.lock();
    if (!connection) {
        Queue.reset();
        return false;
    }
    boost::shared_ptr<XmlDocument> document;
    document.swap(Queue);
    return Send(document, connection);
}

bool Subscription::Notify(xercesc::DOMElement* element)
{
    if (Polled) {
        if (Lapsed())
            return false;
        return Enqueue(element);
    }
    boost::shared_ptr<Client> connection = Connection.lock();
    if (!connection)
        return false;
    boost::shared_ptr<XmlDocument> document = NewNotification();
    if (!document)
        return false;
    if (element) {
        try {
            XmlSchema::Import(XmlSchema::DocumentElement(document), element);
        } catch (...) {
            Server::Log::Write(Server::Log::Warning, u"Subscription: a notification could not be copied");
        }
    }
    return Send(document, connection);
}

void Subscription::RespondWithXml(boost::shared_ptr<Message>& message)
{
    if (!message)
        return;
    if (!Polled) {
        boost::shared_ptr<XmlDocument> empty = NewNotification();
        if (!empty)
            return BadRequest(message, u"The notification tag is not a qualified name.");
        XmlSchema::RespondWithXml(message, empty);
        return;
    }
    if (!Queue)
        Queue = NewNotification();
    if (!Queue)
        return BadRequest(message, u"The notification tag is not a qualified name.");
    XmlSchema::RespondWithXml(message, Queue);
    Queue.reset();
}

Subscription::Collection::Collection()
    : Count(m_count)
{
}

Subscription::Collection::Collection(const Collection& other)
    : Count(m_count)
{
    for (const Subscription& subscription : other.m_items)
        Add(subscription);
}

Subscription::Collection& Subscription::Collection::operator=(const Collection& other)
{
    if (this == &other)
        return *this;
    Clear();
    for (const Subscription& subscription : other.m_items)
        Add(subscription);
    return *this;
}

void Subscription::Collection::Add(const Subscription& subscription)
{
    // Copied first: the argument may be one of the entries removed.
    const Subscription copy(subscription);
    Remove(copy.m_subscriber, copy.m_tag);
    m_items.push_back(copy);
    m_count = static_cast<int>(m_items.size());
}

void Subscription::Collection::Remove(const char16_t* subscriber, const char16_t* tag)
{
    for (auto it = m_items.begin(); it != m_items.end();)
        it = SubscriptionSame(it->m_subscriber, subscriber) && SubscriptionSame(it->m_tag, tag) ? m_items.erase(it) : it + 1;
    m_count = static_cast<int>(m_items.size());
}

void Subscription::Collection::Remove(const char16_t* subscriber)
{
    for (auto it = m_items.begin(); it != m_items.end();)
        it = SubscriptionSame(it->m_subscriber, subscriber) ? m_items.erase(it) : it + 1;
    m_count = static_cast<int>(m_items.size());
}

void Subscription::Collection::Clear()
{
    m_items.clear();
    m_count = 0;
}

void Subscription::Collection::Notify(XmlElementList& elements)
{
    for (size_t i = 0; i < m_items.size();) {
        if (m_items[i].Notify(elements))
            ++i;
        else
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    m_count = static_cast<int>(m_items.size());
}

void Subscription::Collection::Notify(xercesc::DOMElement* element)
{
    for (size_t i = 0; i < m_items.size();) {
        if (m_items[i].Notify(element))
            ++i;
        else
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    m_count = static_cast<int>(m_items.size());
}

void Subscription::Collection::RespondWithXml(
    const char16_t* subscriber, const char16_t* tag, boost::shared_ptr<Message>& message)
{
    for (Subscription& subscription : m_items)
        if (SubscriptionSame(subscription.m_subscriber, subscriber) && SubscriptionSame(subscription.m_tag, tag)) {
            subscription.RespondWithXml(message);
            return;
        }
    BadRequest(message, u"No notification subscription with a matching tag found.");
}

const Subscription* Subscription::Collection::operator[](int index) const
{
    if (index < 0 || index >= m_count)
        return nullptr;
    return &m_items[static_cast<size_t>(index)];
}

} // namespace Voxtal
