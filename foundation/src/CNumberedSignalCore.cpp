#include "CNumberedSignalCore.h"

#include <algorithm>
#include <utility>

CNumberedSignalCore::~CNumberedSignalCore()
{
    if (m_order)
        for (const std::shared_ptr<Listener>& listener : *m_order)
            listener->m_connected = false;
}

CNumberedSignalCore::Listener* CNumberedSignalCore::find(int index) const
{
    // Only the owner changes the list, so it may read it without the lock.
    if (!m_order || index < 0)
        return nullptr;
    for (const std::shared_ptr<Listener>& listener : *m_order)
        if (listener->m_index == index)
            return listener.get();
    return nullptr;
}

template <class Edit> void CNumberedSignalCore::change(Edit edit)
{
    std::shared_ptr<Order> old;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_order) {
        m_order = std::make_shared<Order>();
        edit(*m_order);
    } else if (m_firings.load(std::memory_order_acquire) == 0) {
        // No firing holds the list, and none can take it under the lock.
        // The count, not the pointer's use count: a firing's release of the
        // count orders its reads of the list before this edit, which a use
        // count read without ordering would not.
        edit(*m_order);
    } else {
        auto copy = std::make_shared<Order>(*m_order);
        edit(*copy);
        old = std::move(m_order);
        m_order = std::move(copy);
    }
    // The list a firing still holds goes with the last firing.
}

int CNumberedSignalCore::add(std::shared_ptr<Listener> listener)
{
    listener->m_index = m_added;
    const int group = listener->m_group;
    change([&](Order& order) {
        // At the back of its group: after every listener of a lower or equal group.
        const auto at = std::upper_bound(order.begin(), order.end(), group,
            [](int wanted, const std::shared_ptr<Listener>& other) { return wanted < other->m_group; });
        order.insert(at, std::move(listener));
    });
    m_joined.store(true, std::memory_order_release);
    return m_added++;
}

void CNumberedSignalCore::remove(int index)
{
    Listener* const listener = find(index);
    if (!listener)
        return;
    listener->m_connected = false;
    listener->m_blocked = false;
    std::shared_ptr<Listener> kept;
    change([&](Order& order) {
        const auto at = std::find_if(order.begin(), order.end(),
            [listener](const std::shared_ptr<Listener>& other) { return other.get() == listener; });
        kept = std::move(*at);
        order.erase(at);
    });
    // Its function object goes here, outside the lock, unless a firing
    // still holds it.
}

// Blocking is a flag, not a count: one unblock undoes any number of blocks.
void CNumberedSignalCore::block(int index)
{
    if (Listener* listener = find(index))
        listener->m_blocked = true;
}

void CNumberedSignalCore::unblock(int index)
{
    if (Listener* listener = find(index))
        listener->m_blocked = false;
}

void CNumberedSignalCore::blockAll()
{
    if (m_order)
        for (const std::shared_ptr<Listener>& listener : *m_order)
            listener->m_blocked = true;
}

void CNumberedSignalCore::unblockAll()
{
    if (m_order)
        for (const std::shared_ptr<Listener>& listener : *m_order)
            listener->m_blocked = false;
}

bool CNumberedSignalCore::isConnected(int index) const
{
    return find(index) != nullptr;
}

bool CNumberedSignalCore::isBlocked(int index) const
{
    const Listener* listener = find(index);
    return listener && listener->m_blocked;
}

bool CNumberedSignalCore::everJoined() const
{
    return m_joined.load(std::memory_order_acquire);
}

void CNumberedSignalCore::fire(void* arguments)
{
    if (!everJoined())
        return;
    std::shared_ptr<const Order> order;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        order = m_order;
        if (!order)
            return;
        m_firings.fetch_add(1, std::memory_order_relaxed);
    }
    // Done with the list however the listeners end, a throw too.
    struct NumberedSignalFiringDone {
        std::atomic<int>& firings;
        ~NumberedSignalFiringDone() { firings.fetch_sub(1, std::memory_order_release); }
    } done { m_firings };
    for (const std::shared_ptr<Listener>& listener : *order) {
        if (listener->m_connected && !listener->m_blocked)
            listener->call(arguments);
    }
}
