#pragma once

// Notification subscriptions of a server's clients. A polled subscription
// keeps notifications in its queue until the subscriber polls, and lapses
// 480 seconds after it was made; a pushed one posts them to its callback
// URL over a connection the server holds. Notifications are XML documents
// whose document element is named by the subscription's tag. A tag that is
// not a qualified name with a bound prefix makes no document: Notify gives
// false and a poll gets 400.

#include "Voxtal/StringBuffer.h"
#include "Voxtal/XmlElementList.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <functional>
#include <vector>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace Voxtal {

class Client;
class Message;
class XmlDocument;

class Subscription {
public:
    static constexpr int LapseSeconds = 480;

    Subscription();
    // Polled. Null texts are empty.
    Subscription(const char16_t* subscriber, const char16_t* tag, const char16_t* data);
    // Pushed over connection, which is not kept alive by the subscription.
    Subscription(const char16_t* subscriber, const char16_t* tag, const char16_t* data,
        const char16_t* callbackUrl, boost::shared_ptr<Client>& connection);
    // Copies share the queue.
    Subscription(const Subscription& other);
    Subscription& operator=(const Subscription& other);
    ~Subscription();

    // Answers a poll with the queued notifications (polled; the queue is
    // then dropped) or an empty notification document (pushed).
    void RespondWithXml(boost::shared_ptr<Message>& message);
    // Queues the first element (pushed: an empty list sends the queue).
    // False: the subscription is finished and is to be removed.
    bool Notify(XmlElementList& elements);
    // Queues the element (pushed: sends it alone at once).
    bool Notify(xercesc::DOMElement* element);

    // The clock of lapses, in whole seconds; null restores time(2).
    static void SetClock(std::function<std::int64_t()> clock);
    static std::int64_t Now();

    class Collection {
    public:
        Collection();
        Collection(const Collection& other);
        Collection& operator=(const Collection& other);

        // Replaces a subscription of the same subscriber and tag; the new
        // one goes at the end.
        void Add(const Subscription& subscription);
        void Remove(const char16_t* subscriber, const char16_t* tag);
        void Remove(const char16_t* subscriber);
        void Clear();
        // To every subscription in order; finished ones are removed.
        void Notify(XmlElementList& elements);
        void Notify(xercesc::DOMElement* element);
        // The first subscription of subscriber and tag answers; without one
        // the message gets 400.
        void RespondWithXml(const char16_t* subscriber, const char16_t* tag, boost::shared_ptr<Message>& message);

        // Outside 0 .. Count - 1: null.
        const Subscription* operator[](int index) const;

    private:
        std::vector<Subscription> m_items;
        int m_count = 0;

    public:
        const int& Count;
    };

private:
    // A new document whose element is named by the tag; null when the tag
    // is not a qualified name with a bound prefix.
    boost::shared_ptr<XmlDocument> NewNotification() const;
    bool Enqueue(xercesc::DOMElement* element);
    bool Send(const boost::shared_ptr<XmlDocument>& document, const boost::shared_ptr<Client>& connection) const;
    bool Lapsed() const;

    StringBuffer m_subscriber;
    StringBuffer m_tag;

public:
    const StringBuffer* const Subscriber;
    const StringBuffer* const Tag;
    StringBuffer Data;
    StringBuffer CallbackUrl;
    boost::shared_ptr<XmlDocument> Queue;
    boost::weak_ptr<Client> Connection;
    bool Polled = false;
    std::int64_t Created = 0;
};

} // namespace Voxtal
