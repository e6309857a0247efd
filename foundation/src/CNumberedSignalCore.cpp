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

    // Changes the list: in place when no firing holds it (none can take it
    // while the lock is held), else on a copy that replaces it.
    template <class Edit> void change(Edit edit)
    {
        std::shared_ptr<const NumberedSignalOrder> old;
        std::lock_guard<std::mutex> guard(lock);
        if (!order) {
            auto made = std::make_shared<NumberedSignalOrder>();
            edit(*made);
            order = std::move(made);
        } else if (order.use_count() == 1) {
            // Made as a plain list (above); only the firings see it as const.
            edit(const_cast<NumberedSignalOrder&>(*order));
        } else {
            auto copy = std::make_shared<NumberedSignalOrder>(*order);
            edit(*copy);
            old = std::move(order);
            order = std::move(copy);
        }
        // The list a firing still holds goes with the last firing.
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
    own->entries.push_back(listener);
    own->change([&](NumberedSignalOrder& order) {
        // At the back of its group: after every listener of a lower or equal group.
        const auto at = std::upper_bound(order.begin(), order.end(), group,
            [](int wanted, const std::shared_ptr<NumberedSignalListener>& other) { return wanted < other->group; });
        order.insert(at, listener);
    });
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
    // Its entry goes first: the list may hold the last reference.
    const std::shared_ptr<NumberedSignalListener> kept = std::move(own->entries[size_t(index)]);
    own->change([&](NumberedSignalOrder& order) {
        order.erase(std::remove(order.begin(), order.end(), kept), order.end());
    });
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
