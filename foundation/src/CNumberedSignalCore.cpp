#include "CNumberedSignalCore.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct NumberedSignalListener {
    NumberedSignalListener(CNumberedSignalCore::Slot s, int g)
        : slot(std::move(s))
        , group(g)
    {
    }
    const CNumberedSignalCore::Slot slot;
    const int group;
    // Read by firings on any thread, written by the list's owner.
    std::atomic<bool> connected { true };
    std::atomic<bool> blocked { false };
};

using NumberedSignalOrder = std::vector<std::shared_ptr<NumberedSignalListener>>;

} // namespace

class CNumberedSignalCore::Private {
public:
    NumberedSignalListener* entry(int index) const
    {
        return index >= 0 && size_t(index) < entries.size() ? entries[size_t(index)].get() : nullptr;
    }

    // The connected listeners in calling order, as a firing takes them.
    std::shared_ptr<const NumberedSignalOrder> current() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return order;
    }

    void publish(std::shared_ptr<const NumberedSignalOrder> next)
    {
        std::lock_guard<std::mutex> guard(lock);
        order.swap(next);
        // The old list goes outside the lock (here, with next).
    }

    // By index; an entry is emptied when its listener is removed, so that
    // the listener's function object goes once no firing holds it.
    std::vector<std::shared_ptr<NumberedSignalListener>> entries;
    mutable std::mutex lock;
    std::shared_ptr<const NumberedSignalOrder> order;
};

CNumberedSignalCore::CNumberedSignalCore() = default;

CNumberedSignalCore::~CNumberedSignalCore()
{
    Private* const own = d.load(std::memory_order_acquire);
    if (!own)
        return;
    for (const std::shared_ptr<NumberedSignalListener>& entry : own->entries)
        if (entry)
            entry->connected = false;
    delete own;
}

CNumberedSignalCore::Private* CNumberedSignalCore::made()
{
    Private* own = d.load(std::memory_order_acquire);
    if (!own) {
        own = new Private;
        d.store(own, std::memory_order_release);
    }
    return own;
}

int CNumberedSignalCore::add(Slot slot, int group)
{
    Private* const own = made();
    auto listener = std::make_shared<NumberedSignalListener>(std::move(slot), group);
    const std::shared_ptr<const NumberedSignalOrder> before = own->current();
    auto next = before ? std::make_shared<NumberedSignalOrder>(*before) : std::make_shared<NumberedSignalOrder>();
    // At the back of its group: after every listener of a lower or equal group.
    const auto at = std::upper_bound(next->begin(), next->end(), group,
        [](int wanted, const std::shared_ptr<NumberedSignalListener>& other) { return wanted < other->group; });
    next->insert(at, listener);
    own->entries.push_back(listener);
    own->publish(std::move(next));
    return lastIndex();
}

void CNumberedSignalCore::remove(int index)
{
    Private* const own = d.load(std::memory_order_acquire);
    NumberedSignalListener* const listener = own ? own->entry(index) : nullptr;
    if (!listener)
        return;
    listener->connected = false;
    listener->blocked = false;
    const std::shared_ptr<const NumberedSignalOrder> before = own->current();
    auto next = std::make_shared<NumberedSignalOrder>();
    next->reserve(before->size());
    for (const std::shared_ptr<NumberedSignalListener>& other : *before)
        if (other.get() != listener)
            next->push_back(other);
    own->entries[size_t(index)].reset();
    own->publish(std::move(next));
}

// Blocking is a flag, not a count: one unblock undoes any number of blocks.
void CNumberedSignalCore::block(int index)
{
    Private* const own = d.load(std::memory_order_acquire);
    if (NumberedSignalListener* listener = own ? own->entry(index) : nullptr)
        listener->blocked = true;
}

void CNumberedSignalCore::unblock(int index)
{
    Private* const own = d.load(std::memory_order_acquire);
    if (NumberedSignalListener* listener = own ? own->entry(index) : nullptr)
        listener->blocked = false;
}

void CNumberedSignalCore::blockAll()
{
    if (Private* const own = d.load(std::memory_order_acquire))
        for (const std::shared_ptr<NumberedSignalListener>& listener : own->entries)
            if (listener)
                listener->blocked = true;
}

void CNumberedSignalCore::unblockAll()
{
    if (Private* const own = d.load(std::memory_order_acquire))
        for (const std::shared_ptr<NumberedSignalListener>& listener : own->entries)
            if (listener)
                listener->blocked = false;
}

int CNumberedSignalCore::lastIndex() const
{
    const Private* const own = d.load(std::memory_order_acquire);
    return own ? int(own->entries.size()) - 1 : -1;
}

bool CNumberedSignalCore::isConnected(int index) const
{
    const Private* const own = d.load(std::memory_order_acquire);
    const NumberedSignalListener* listener = own ? own->entry(index) : nullptr;
    return listener && listener->connected;
}

bool CNumberedSignalCore::isBlocked(int index) const
{
    const Private* const own = d.load(std::memory_order_acquire);
    const NumberedSignalListener* listener = own ? own->entry(index) : nullptr;
    return listener && listener->blocked;
}

void CNumberedSignalCore::fire(void* arguments)
{
    Private* const own = d.load(std::memory_order_acquire);
    if (!own)
        return;
    const std::shared_ptr<const NumberedSignalOrder> order = own->current();
    if (!order)
        return;
    for (const std::shared_ptr<NumberedSignalListener>& listener : *order) {
        if (listener->connected && !listener->blocked)
            listener->slot(arguments);
    }
}
