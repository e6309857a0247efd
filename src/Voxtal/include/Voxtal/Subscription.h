#pragma once

// Notification subscriptions of a server's clients. A polled subscription
// keeps notifications in its queue until the subscriber polls, and lapses
// 480 seconds after it was made; a pushed one posts them to its callback
// URL over a connection the server holds. Notifications are XML documents
// whose document element is named by the subscription's tag. A tag that is
// not a qualified name with a bound prefix makes no document: Notify gives
// false and a poll gets 400. Both the queues and the collection are
// bounded, since a subscriber may never poll and anyone may subscribe.

#include "Voxtal/StringBuffer.h"
#include "Voxtal/XmlElementList.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <functional>
#include <mutex>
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
    // A queue holds this many notifications unless MaxQueued says otherwise.
    static constexpr int DefaultMaxQueued = 100;

    Subscription();
    // Polled. Null texts are empty.
    Subscription(const char16_t* subscriber, const char16_t* tag, const char16_t* data);
    // Pushed over connection, which is not kept alive by the subscription.
    Subscription(const char16_t* subscriber, const char16_t* tag, const char16_t* data,
        const char16_t* callbackUrl, boost::shared_ptr<Client>& connection);
    // Copies share the queue, until a full one moves to a new document.
    Subscription(const Subscription& other);
    Subscription& operator=(const Subscription& other);
    // Takes the queue over; other is left empty.
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    ~Subscription();

    // Answers a poll with the queued notifications (polled; the queue is
    // then dropped) or an empty notification document (pushed).
    void RespondWithXml(boost::shared_ptr<Message>& message);
    // Queues the first element (pushed: an empty list sends the queue).
    // False: the subscription is finished and is to be removed. A full
    // queue drops its oldest notification for the new one; the document
    // element then counts those dropped in its "dropped" attribute.
    bool Notify(XmlElementList& elements);
    // Queues the element (pushed: sends it alone at once).
    bool Notify(xercesc::DOMElement* element);

    // The clock of lapses, in whole seconds; null restores time(2).
    static void SetClock(std::function<std::int64_t()> clock);
    static std::int64_t Now();

    // Subscriptions by subscriber and tag, in the order added. Each call
    // takes time linear in what it touches: adding, replacing and removing
    // one subscription are constant on average. The calls may come from
    // several threads at once (handlers on different daemons): each holds
    // the collection's lock, pushed notifications' sends included. Count
    // and what operator[] points to are for one thread, or while nothing
    // changes the collection.
    class Collection {
    public:
        // The most subscriptions held unless SetMaxCount says otherwise.
        static constexpr int DefaultMaxCount = 256;

        Collection();
        // Copies the subscriptions and the bounds.
        Collection(const Collection& other);
        Collection& operator=(const Collection& other);

        // Replaces a subscription of the same subscriber and tag; the new
        // one goes at the end, its queue bounded as the collection's. A
        // new one past MaxCount makes room from lapsed polled
        // subscriptions only; without room it is refused: false, nothing
        // changed.
        bool Add(const Subscription& subscription);
        // At least 1. Subscriptions already past it stay until removed.
        void SetMaxCount(int count);
        int MaxCount() const;
        // The queue bound of every subscription held and added; at least 1.
        void SetMaxQueued(int count);
        int MaxQueued() const;
        void Remove(const char16_t* subscriber, const char16_t* tag);
        void Remove(const char16_t* subscriber);
        void Clear();
        // To every subscription in order; finished ones are removed.
        void Notify(XmlElementList& elements);
        void Notify(xercesc::DOMElement* element);
        // The first subscription of subscriber and tag answers; without one
        // the message gets 400.
        void RespondWithXml(
            const char16_t* subscriber, const char16_t* tag, boost::shared_ptr<Message>& message);

        // Outside 0 .. Count - 1: null.
        const Subscription* operator[](int index) const;

    private:
        // A slot of the look-up table: an entry's hash and its place in
        // m_items; item npos marks a free slot.
        struct IndexSlot {
            size_t hash;
            size_t item;
        };

        static size_t HashOf(const char16_t* subscriber, const char16_t* tag);
        // The index of the live entry of subscriber and tag (of that hash);
        // npos for none.
        size_t Find(const char16_t* subscriber, const char16_t* tag, size_t hash) const;
        void IndexAdd(size_t hash, size_t item);
        void IndexRemove(size_t hash, size_t item);
        // Marks the entry at index, of that hash, removed.
        void Drop(size_t index, size_t hash);
        void Drop(size_t index);
        // Closes the gaps of removed entries, keeping the order.
        void Compact() const;
        void Adopt(const Collection& other);

        // Recursive: a pushed subscription's send may call back in.
        mutable std::recursive_mutex m_mutex;

        // Removed entries stay as gaps (dead) until there are as many as
        // live ones, or an index is asked for.
        mutable std::vector<Subscription> m_items;
        mutable std::vector<bool> m_dead;
        // The live entries by the hash of their subscriber and tag, open
        // addressed (a power of two of slots, at most half used, probed in
        // turn): one block, where a node per entry would scatter a large
        // collection's look-ups over memory. The texts are compared in the
        // entries, so the index holds no copies.
        mutable std::vector<IndexSlot> m_index;
        size_t m_indexed = 0;
        mutable size_t m_gaps = 0;
        int m_count = 0;
        int m_maxCount = DefaultMaxCount;
        int m_maxQueued = DefaultMaxQueued;
        // The second lapsed subscriptions were last looked for.
        std::int64_t m_sweptAt = -1;

    public:
        const int& Count;
    };

private:
    // A new document whose element is named by the tag; null when the tag
    // is not a qualified name with a bound prefix.
    boost::shared_ptr<XmlDocument> NewNotification() const;
    bool Enqueue(xercesc::DOMElement* element);
    // Drops the oldest notifications past MaxQueued and counts them.
    void Trim();
    bool Send(
        const boost::shared_ptr<XmlDocument>& document, const boost::shared_ptr<Client>& connection) const;
    bool Lapsed() const;

    StringBuffer m_subscriber;
    StringBuffer m_tag;
    // The notifications of Queue as last counted, and its last one then: a
    // queue that changed elsewhere is counted again.
    const XmlDocument* m_countedQueue = nullptr;
    const xercesc::DOMElement* m_countedLast = nullptr;
    size_t m_counted = 0;

public:
    const StringBuffer* const Subscriber;
    const StringBuffer* const Tag;
    StringBuffer Data;
    StringBuffer CallbackUrl;
    boost::shared_ptr<XmlDocument> Queue;
    boost::weak_ptr<Client> Connection;
    bool Polled = false;
    std::int64_t Created = 0;
    // The most notifications Queue holds; at least 1.
    int MaxQueued = DefaultMaxQueued;
};

} // namespace Voxtal
