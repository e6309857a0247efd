/*
 * Keeps XML notifications for subscribers and delivers them in one of two ways. A polled
 * subscription gathers elements in its Queue document until RespondWithXml hands that document
 * out; the other kind posts to CallbackUrl over a weakly held connection. Notify returns false
 * once a subscription is of no more use, and the Collection then drops it. The Collection keeps
 * its entries in an array with a hash index beside it, marks dropped ones dead and closes the gaps
 * later, so positions hold while a loop runs. Its mutex guards the entries; a Subscription takes
 * no lock for its own queue.
 */
#include "Voxtal/Subscription.h"

#include "Voxtal/Body.h"
#include "Voxtal/Client.h"
#include "Voxtal/Content.h"
#include "Voxtal/Message.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/Server.h"
#include "Voxtal/XmlDocument.h"
#include "Voxtal/XmlSchema.h"

#include <algorithm>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/util/XMLChar.hpp>

namespace Voxtal {

namespace {

constexpr size_t SubscriptionNone = static_cast<size_t>(-1);

std::mutex clockMutex;
std::function<std::int64_t()> clockFunction;

bool SubscriptionSame(const StringBuffer& a, const char16_t* b)
{
    return CompareStringLiterals(a, b, false);
}

// The attribute of a queue's document element that counts the notifications
// dropped from it.
const char16_t DroppedAttribute[] = u"dropped";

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
    // Copies the function under the lock and calls it outside, so a slow clock, or one that calls
    // SetClock itself, does not hold up clockMutex. With no function set, the system time is used.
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

// Subscriber and Tag must point at this object's own texts, not at those of other. The queue is
// shared, not cloned: both copies hold the same document until one of them replaces or gives away
// its pointer.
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
    , MaxQueued(other.MaxQueued)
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
    MaxQueued = other.MaxQueued;
    return *this;
}

Subscription::Subscription(Subscription&& other) noexcept
    : m_subscriber(std::move(other.m_subscriber))
    , m_tag(std::move(other.m_tag))
    , Subscriber(&m_subscriber)
    , Tag(&m_tag)
    , Data(std::move(other.Data))
    , CallbackUrl(std::move(other.CallbackUrl))
    , Queue(std::move(other.Queue))
    , Connection(std::move(other.Connection))
    , Polled(other.Polled)
    , Created(other.Created)
    , MaxQueued(other.MaxQueued)
{
}

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    if (this == &other)
        return *this;
    m_subscriber = std::move(other.m_subscriber);
    m_tag = std::move(other.m_tag);
    Data = std::move(other.Data);
    CallbackUrl = std::move(other.CallbackUrl);
    Queue = std::move(other.Queue);
    Connection = std::move(other.Connection);
    Polled = other.Polled;
    Created = other.Created;
    MaxQueued = other.MaxQueued;
    m_countedQueue = nullptr;
    m_countedLast = nullptr;
    return *this;
}

Subscription::~Subscription() = default;

bool Subscription::Lapsed() const
{
    // At exactly Created + LapseSeconds the subscription still holds. Polling does not touch
    // Created, so a subscriber stays on by being added again with a new Subscription.
    return Now() > Created + LapseSeconds;
}

boost::shared_ptr<XmlDocument> Subscription::NewNotification() const
{
    // A tag that is no qualified name, or whose prefix the default
    // bindings lack, names no element: such a subscription makes no
    // document. Checked first, as the DOM would throw (or worse, look the
    // prefix up on a document without a root).
    const int colon = m_tag.indexOf(u':');
    if (m_tag.length() == 0
        || !xercesc::XMLChar1_0::isValidQName(m_tag, static_cast<XMLSize_t>(m_tag.length()))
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

// False means that no document can be made for the tag, and the collection then drops the
// subscription. A failed import is logged but still returns true, so one bad element does not end
// the subscription. A null element just makes sure that a queue exists.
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
        Trim();
    } catch (...) {
        Server::Log::Write(Server::Log::Warning, u"Subscription: a notification could not be queued");
    }
    return true;
}

// Keeps at most MaxQueued elements, and at least one, by removing from the front; the number
// removed is recorded in an attribute of the root, so it travels with the document.
void Subscription::Trim()
{
    xercesc::DOMElement* root = XmlSchema::DocumentElement(Queue);
    if (!root)
        return;
    const XMLSize_t limit = static_cast<XMLSize_t>(std::max(1, MaxQueued));
    xercesc::DOMElement* last = root->getLastElementChild();
    // Enqueue appends one element at a time. If the element before the last is the one seen last
    // time in the same document, the count grows by one; otherwise the children are counted anew,
    // which walks the whole queue.
    if (Queue.get() == m_countedQueue && last && last->getPreviousElementSibling() == m_countedLast)
        ++m_counted;
    else
        m_counted = root->getChildElementCount();
    m_countedQueue = Queue.get();
    m_countedLast = last;
    XMLSize_t count = m_counted;
    if (count <= limit)
        return;
    const std::u16string before = XmlSchema::GetAttribute(root, DroppedAttribute, nullptr, u"0");
    long long dropped = 0;
    // Reads decimal digits and skips other characters. No digit is taken once the value reaches
    // 2^50, so the result stays near 1.1e16 at most and cannot overflow.
    for (const char16_t c : before)
        dropped = c >= u'0' && c <= u'9' && dropped < (1LL << 50) ? dropped * 10 + (c - u'0') : dropped;
    if (dropped == 0)
        Server::Log::Write(Server::Log::Warning,
            u"Subscription: a queue is full; its oldest notifications are dropped until the next poll");
    // Tells below whether this trim passes a multiple of limit. With a limit of 3 and 2 dropped so
    // far, rounds is 0; a third drop makes 3 / 3 = 1 and the queue is rebuilt. Copying limit
    // elements once in limit drops keeps the cost per drop small.
    const long long rounds = dropped / static_cast<long long>(limit);
    for (; count > limit; --count, ++dropped) {
        xercesc::DOMNode* oldest = root->getFirstElementChild();
        root->removeChild(oldest)->release();
    }
    // Xerces keeps the text of released nodes until its document goes: once
    // a queue's worth was dropped, the rest moves to a new document.
    if (dropped / static_cast<long long>(limit) != rounds) {
        XmlSchema::Doc fresh = NewNotification();
        xercesc::DOMElement* target = XmlSchema::DocumentElement(fresh);
        if (target) {
            for (xercesc::DOMElement* kept = root->getFirstElementChild(); kept;
                 kept = kept->getNextElementSibling())
                XmlSchema::Import(target, kept);
            // Replacing Queue may free the old document, so root has to move to the new one before
            // the attribute is set. If no new root came, the old document stays in use.
            Queue = fresh;
            root = target;
        }
    }
    XmlSchema::SetAttribute(root, DroppedAttribute, nullptr, StringBuffer(std::to_string(dropped).c_str()));
    // After a drop without a rebuild the cache would still match but hold the number from before
    // the drop, and the next call would remove too many.
    m_counted = count;
    m_countedQueue = Queue.get();
    m_countedLast = root->getLastElementChild();
}

bool Subscription::Send(
    const boost::shared_ptr<XmlDocument>& document, const boost::shared_ptr<Client>& connection) const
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

// For a polled subscription an empty list changes nothing. For the other kind it is the signal to
// send: a list with elements adds its first one to the queue, and the next empty list posts what
// has gathered.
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

// Unlike the list form, a subscription that is not polled posts at once here, in a document of its
// own, and leaves Queue as it is. A null element, or one that cannot be imported, still sends the
// bare root.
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

// A poll takes the whole queue away, dropped count included, and the next Enqueue starts a new
// one. A subscription that is not polled answers with an empty document and keeps its queue.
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
    // Taken in one step: the answer is this queue or a new empty one, never
    // the empty slot another poll just left.
    boost::shared_ptr<XmlDocument> queue;
    queue.swap(Queue);
    if (!queue)
        queue = NewNotification();
    if (!queue)
        return BadRequest(message, u"The notification tag is not a qualified name.");
    XmlSchema::RespondWithXml(message, queue);
}

size_t Subscription::Collection::HashOf(const char16_t* subscriber, const char16_t* tag)
{
    const std::hash<std::u16string_view> hash;
    const size_t a = hash(subscriber ? subscriber : u"");
    return a ^ (hash(tag ? tag : u"") + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}

// Walks from the home slot, hash & mask, to the first free one. This relies on a size that is a
// power of two and on free slots being there, both kept by IndexAdd; in a full table the loop
// might not end. The stored hash is compared first to spare text comparisons.
size_t Subscription::Collection::Find(const char16_t* subscriber, const char16_t* tag, size_t hash) const
{
    if (m_index.empty())
        return SubscriptionNone;
    const size_t mask = m_index.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const IndexSlot& slot = m_index[i];
        if (slot.item == SubscriptionNone)
            return SubscriptionNone;
        if (slot.hash != hash)
            continue;
        const Subscription& entry = m_items[slot.item];
        if (SubscriptionSame(entry.m_subscriber, subscriber) && SubscriptionSame(entry.m_tag, tag))
            return slot.item;
    }
}

void Subscription::Collection::IndexAdd(size_t hash, size_t item)
{
    // At most half the slots are used: 16 slots hold 8 entries, and the ninth, with 9 * 2 = 18 >
    // 16, doubles the table. The first entry finds size 0 and gets 16.
    if ((m_indexed + 1) * 2 > m_index.size()) {
        std::vector<IndexSlot> old(
            std::max<size_t>(16, m_index.size() * 2), IndexSlot { 0, SubscriptionNone });
        old.swap(m_index);
        m_indexed = 0;
        for (const IndexSlot& slot : old)
            if (slot.item != SubscriptionNone)
                IndexAdd(slot.hash, slot.item);
    }
    const size_t mask = m_index.size() - 1;
    size_t i = hash & mask;
    while (m_index[i].item != SubscriptionNone)
        i = (i + 1) & mask;
    m_index[i] = IndexSlot { hash, item };
    ++m_indexed;
}

// Finds the slot by item number, not by text, and leaves no deleted marker behind. Find stops at
// the first free slot, so a plain hole would hide entries further along the run.
void Subscription::Collection::IndexRemove(size_t hash, size_t item)
{
    if (m_index.empty())
        return;
    const size_t mask = m_index.size() - 1;
    size_t hole = hash & mask;
    for (;; hole = (hole + 1) & mask) {
        if (m_index[hole].item == SubscriptionNone)
            return;
        if (m_index[hole].item == item)
            break;
    }
    // Later slots of the run move back into the hole unless their own home
    // lies after it: every entry stays reachable from its home without gaps.
    for (size_t next = (hole + 1) & mask; m_index[next].item != SubscriptionNone; next = (next + 1) & mask) {
        const size_t home = m_index[next].hash & mask;
        // The second form is for a run that wraps round the end. With 16 slots, hole 14 and next
        // 1, an entry with home 15 or 0 stays, while one with home 14 moves back. Without a wrap,
        // for hole 3 and next 5, home 4 stays and home 3 moves.
        const bool stays = hole <= next ? hole < home && home <= next : hole < home || home <= next;
        if (stays)
            continue;
        m_index[hole] = m_index[next];
        hole = next;
    }
    m_index[hole].item = SubscriptionNone;
    --m_indexed;
}

Subscription::Collection::Collection()
    : Count(m_count)
{
}

Subscription::Collection::Collection(const Collection& other)
    : Count(m_count)
{
    Adopt(other);
}

Subscription::Collection& Subscription::Collection::operator=(const Collection& other)
{
    if (this != &other)
        Adopt(other);
    return *this;
}

// Locks both mutexes together, so two collections assigned to each other from two threads do not
// deadlock. The other one is compacted first: then none of the copied entries is dead and the
// index can be taken over as it is.
void Subscription::Collection::Adopt(const Collection& other)
{
    const std::scoped_lock guard(m_mutex, other.m_mutex);
    other.Compact();
    m_items = other.m_items;
    m_dead.assign(m_items.size(), false);
    m_index = other.m_index;
    m_indexed = other.m_indexed;
    m_gaps = 0;
    m_count = other.m_count;
    m_maxCount = other.m_maxCount;
    m_maxQueued = other.m_maxQueued;
    m_sweptAt = -1;
}

void Subscription::Collection::SetMaxCount(int count)
{
    const std::lock_guard<std::recursive_mutex> guard(m_mutex);
    // A smaller limit removes nothing by itself; Add refuses new pairs until the count has fallen
    // below it.
    m_maxCount = std::max(1, count);
}

int Subscription::Collection::MaxCount() const
{
    const std::lock_guard<std::recursive_mutex> guard(m_mutex);
    return m_maxCount;
}

int Subscription::Collection::MaxQueued() const
{
    const std::lock_guard<std::recursive_mutex> guard(m_mutex);
    return m_maxQueued;
}

void Subscription::Collection::SetMaxQueued(int count)
{
    const std::lock_guard<std::recursive_mutex> guard(m_mutex);
    m_maxQueued = std::max(1, count);
    for (size_t i = 0; i < m_items.size(); ++i)
        if (!m_dead[i])
            m_items[i].MaxQueued = m_maxQueued;
}

void Subscription::Collection::Drop(size_t index)
{
    const Subscription& entry = m_items[index];
    Drop(index, HashOf(entry.m_subscriber, entry.m_tag));
}

// Leaves the entry's place empty instead of shifting the later ones, so item numbers in the index
// stay right and callers can drop while they loop by position.
void Subscription::Collection::Drop(size_t index, size_t hash)
{
    IndexRemove(hash, index);
    m_dead[index] = true;
    // The queue goes now, not when the gap is closed.
    m_items[index] = Subscription();
    ++m_gaps;
    --m_count;
}

void Subscription::Collection::Compact() const
{
    if (m_gaps == 0)
        return;
    // Each live entry's new place; the slots keep their hashes and places.
    std::vector<size_t> moved(m_items.size(), SubscriptionNone);
    size_t kept = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_dead[i])
            continue;
        if (kept != i)
            m_items[kept] = std::move(m_items[i]);
        moved[i] = kept++;
    }
    // Dead entries have already left the index, so moved has a real place for each slot in use. If
    // entry 1 of 0, 1, 2 is dead, moved is 0, none, 1, and the slot for item 2 now says 1.
    for (IndexSlot& slot : m_index)
        if (slot.item != SubscriptionNone)
            slot.item = moved[slot.item];
    m_items.resize(kept);
    m_dead.assign(kept, false);
    m_gaps = 0;
}

// Puts a copy at the end; false means that the collection is full and no lapsed entry made room. A
// pair that is already there is replaced, even at the limit, and its old queue goes with it.
bool Subscription::Collection::Add(const Subscription& subscription)
{
    const std::lock_guard<std::recursive_mutex> guard(m_mutex);
    // Copied first: the argument may be one of the entries removed.
    Subscription copy(subscription);
    copy.MaxQueued = m_maxQueued;
    const size_t hash = HashOf(copy.m_subscriber, copy.m_tag);
    const size_t found = Find(copy.m_subscriber, copy.m_tag, hash);
    if (found != SubscriptionNone) {
        Drop(found, hash);
    } else if (m_count >= m_maxCount) {
        // Lapsed ones are looked for at most once a second: a refusal costs
        // no walk over the whole collection.
        const std::int64_t second = Now();
        if (second != m_sweptAt) {
            m_sweptAt = second;
            for (size_t i = 0; i < m_items.size(); ++i)
                if (!m_dead[i] && m_items[i].Polled && m_items[i].Lapsed())
                    Drop(i);
        }
        if (m_count >= m_maxCount)
            return false;
    }
    // Full of gaps, the entries close up in place rather than move to a
    // block twice the size: renewals alone would double it.
    if (m_items.size() == m_items.capacity() && m_gaps * 4 >= m_items.size() && m_gaps > 0)
        Compact();
    m_items.push_back(std::move(copy));
    m_dead.push_back(false);
    IndexAdd(hash, m_items.size() - 1);
    ++m_count;
    // Bounds the dead space that renewals leave: with 3 live entries and 4 gaps the array closes
    // up.
    if (m_gaps > static_cast<size_t>(m_count))
        Compact();
    return true;
}

void Subscription::Collection::Remove(const char16_t* subscriber, const char16_t* tag)
{
    const std::lock_guard<std::recursive_mutex> guard(m_mutex);
    const size_t hash = HashOf(subscriber, tag);
    const size_t found = Find(subscriber, tag, hash);
    if (found != SubscriptionNone)
        Drop(found, hash);
}

void Subscription::Collection::Remove(const char16_t* subscriber)
{
    const std::lock_guard<std::recursive_mutex> guard(m_mutex);
    for (size_t i = 0; i < m_items.size(); ++i)
        if (!m_dead[i] && SubscriptionSame(m_items[i].m_subscriber, subscriber))
            Drop(i);
}

void Subscription::Collection::Clear()
{
    const std::lock_guard<std::recursive_mutex> guard(m_mutex);
    m_items.clear();
    m_dead.clear();
    m_index.clear();
    m_indexed = 0;
    m_gaps = 0;
    m_count = 0;
}

// The mutex stays locked while entries send, so adding, removing and polling from other threads
// wait until the round is over. Entries that report false are dropped in place, and the gaps are
// closed after the loop.
void Subscription::Collection::Notify(XmlElementList& elements)
{
    const std::lock_guard<std::recursive_mutex> guard(m_mutex);
    for (size_t i = 0; i < m_items.size(); ++i)
        if (!m_dead[i] && !m_items[i].Notify(elements))
            Drop(i);
    Compact();
}

void Subscription::Collection::Notify(xercesc::DOMElement* element)
{
    const std::lock_guard<std::recursive_mutex> guard(m_mutex);
    for (size_t i = 0; i < m_items.size(); ++i)
        if (!m_dead[i] && !m_items[i].Notify(element))
            Drop(i);
    Compact();
}

void Subscription::Collection::RespondWithXml(
    const char16_t* subscriber, const char16_t* tag, boost::shared_ptr<Message>& message)
{
    const std::lock_guard<std::recursive_mutex> guard(m_mutex);
    const size_t found = Find(subscriber, tag, HashOf(subscriber, tag));
    if (found == SubscriptionNone)
        return BadRequest(message, u"No notification subscription with a matching tag found.");
    m_items[found].RespondWithXml(message);
}

// Compact comes first, so the index counts live entries only. The pointer leads into the array and
// is used after the lock is gone: a later Add, Remove or Notify can move or clear the entry behind
// it.
const Subscription* Subscription::Collection::operator[](int index) const
{
    const std::lock_guard<std::recursive_mutex> guard(m_mutex);
    if (index < 0 || index >= m_count)
        return nullptr;
    Compact();
    return &m_items[static_cast<size_t>(index)];
}

} // namespace Voxtal
