#include "CNumberedSignalCore.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// Below this many listeners, one is found by walking the lists: a signal
// with a few costs no index to join.
constexpr int NumberedSignalIndexedFrom = 16;

// Done with a list however the listeners end, a throw too.
struct NumberedSignalFiringDone {
    std::atomic<int>* firings;
    ~NumberedSignalFiringDone()
    {
        if (firings)
            firings->fetch_sub(1, std::memory_order_release);
    }
};

} // namespace

bool CNumberedSignalCore::callsBefore(const Listener& listener, int group, int index)
{
    return listener.m_group < group || (listener.m_group == group && listener.m_index < index);
}

void CNumberedSignalCore::callIfLive(Listener& listener, void* arguments)
{
    if (listener.m_connected && !listener.m_blocked)
        listener.call(arguments);
}

CNumberedSignalCore::~CNumberedSignalCore()
{
    forEachListener([](Listener& listener) { listener.m_connected = false; });
}

template <class Each> void CNumberedSignalCore::forEachListener(Each each) const
{
    if (m_order)
        for (const std::shared_ptr<Listener>& listener : m_order->listeners)
            each(*listener);
    for (const auto& route : m_routes)
        for (const std::shared_ptr<Listener>& listener : route.second->listeners)
            each(*listener);
}

CNumberedSignalCore::Listener* CNumberedSignalCore::find(int index) const
{
    // Only the owner changes the lists, so it may read them without the lock.
    if (index < 0 || index >= m_added)
        return nullptr;
    if (!m_byIndex.empty()) {
        const auto at = std::lower_bound(m_byIndex.begin(), m_byIndex.end(), index,
            [](const std::pair<int, Listener*>& entry, int wanted) { return entry.first < wanted; });
        return at != m_byIndex.end() && at->first == index ? at->second : nullptr;
    }
    Listener* found = nullptr;
    forEachListener([&](Listener& listener) {
        if (listener.m_index == index && listener.m_connected)
            found = &listener;
    });
    return found;
}

std::shared_ptr<CNumberedSignalCore::Order>& CNumberedSignalCore::orderOf(std::uint64_t route)
{
    return route == 0 ? m_order : m_routes[route];
}

CNumberedSignalCore::Order& CNumberedSignalCore::writable(
    std::shared_ptr<Order>& order, std::shared_ptr<Order>& retired, bool quiet)
{
    if (!order) {
        order = std::make_shared<Order>();
    } else if (!quiet || order->firings.load(std::memory_order_acquire) != 0) {
        // A firing holds it. The count, not the pointer's use count: a
        // firing's release of the count orders its reads of the list before
        // an edit in place, which a use count read without ordering would
        // not. No firing can take the list while the lock is held.
        auto copy = std::make_shared<Order>();
        copy->listeners.reserve(order->listeners.size() - order->gaps + 1);
        for (const std::shared_ptr<Listener>& listener : order->listeners)
            if (listener->m_connected)
                copy->listeners.push_back(listener);
        retired = std::move(order);
        order = std::move(copy);
    }
    // The list a firing still holds goes with the last firing.
    return *order;
}

void CNumberedSignalCore::closeGaps(Order& order, Dropped& dropped)
{
    dropped.reserve(order.gaps);
    auto kept = order.listeners.begin();
    for (std::shared_ptr<Listener>& listener : order.listeners) {
        if (listener->m_connected)
            *kept++ = std::move(listener);
        else if (dropped.size() < dropped.capacity())
            dropped.push_back(std::move(listener));
    }
    order.listeners.erase(kept, order.listeners.end());
    order.gaps = 0;
}

int CNumberedSignalCore::add(std::shared_ptr<Listener> listener)
{
    return addRouted(std::move(listener), 0);
}

int CNumberedSignalCore::addRouted(std::shared_ptr<Listener> listener, std::uint64_t route)
{
    Listener* const added = listener.get();
    const int index = m_added;
    added->m_index = index;
    added->m_route = route;
    const int group = added->m_group;
    // Indexes only grow: the index stays in order at its back.
    if (!m_byIndex.empty())
        m_byIndex.emplace_back(index, added);
    std::shared_ptr<Order> retired;
    try {
        std::lock_guard<std::mutex> guard(m_lock);
        Listeners& order = writable(orderOf(route), retired, true).listeners;
        // At the back of its group: after every listener of a lower or equal group.
        const auto at = std::upper_bound(order.begin(), order.end(), group,
            [](int wanted, const std::shared_ptr<Listener>& other) { return wanted < other->m_group; });
        order.insert(at, std::move(listener));
    } catch (...) {
        if (!m_byIndex.empty() && m_byIndex.back().first == index)
            m_byIndex.pop_back();
        if (route != 0) {
            std::lock_guard<std::mutex> guard(m_lock);
            const auto empty = m_routes.find(route);
            if (empty != m_routes.end() && (!empty->second || empty->second->listeners.empty()))
                m_routes.erase(empty);
        }
        throw;
    }
    ++m_live;
    m_joined.store(true, std::memory_order_release);
    ++m_added;
    if (m_byIndex.empty() && m_live >= NumberedSignalIndexedFrom) {
        // Without memory for it, listeners are still found by walking.
        try {
            std::vector<std::pair<int, Listener*>> byIndex;
            byIndex.reserve(size_t(m_live) * 2);
            forEachListener([&](Listener& listener) {
                if (listener.m_connected)
                    byIndex.emplace_back(listener.m_index, &listener);
            });
            std::sort(byIndex.begin(), byIndex.end());
            m_byIndex = std::move(byIndex);
            m_byIndexGaps = 0;
        } catch (const std::bad_alloc&) {
        }
    }
    return index;
}

void CNumberedSignalCore::remove(int index)
{
    Listener* const listener = find(index);
    if (!listener)
        return;
    if (!m_byIndex.empty()) {
        const auto at = std::lower_bound(m_byIndex.begin(), m_byIndex.end(), index,
            [](const std::pair<int, Listener*>& entry, int wanted) { return entry.first < wanted; });
        at->second = nullptr;
        if (++m_byIndexGaps * 2 > m_byIndex.size()) {
            m_byIndex.erase(std::remove_if(m_byIndex.begin(), m_byIndex.end(),
                                [](const std::pair<int, Listener*>& entry) { return !entry.second; }),
                m_byIndex.end());
            m_byIndexGaps = 0;
        }
    }
    listener->m_connected = false;
    listener->m_blocked = false;
    --m_live;
    // Let go of outside the lock, in this order: the listener's function
    // object, then the lists and listeners that went.
    Dropped dropped;
    std::shared_ptr<Order> retired;
    bool inPlace = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const std::uint64_t route = listener->m_route;
        std::shared_ptr<Order>& held = orderOf(route);
        // In place only while nothing fires: a firing may hold an older list
        // that has the listener too, and call it.
        Order& order = writable(held, retired, m_firings.load(std::memory_order_acquire) == 0);
        if (!retired) {
            // Its gap stays until gaps are half the list.
            inPlace = true;
            if (++order.gaps * 2 > order.listeners.size()) {
                try {
                    closeGaps(order, dropped);
                } catch (const std::bad_alloc&) {
                    // Gaps cost a little time at each firing until the next try.
                }
            }
        }
        // A route nobody waits for any more leaves the table.
        if (route != 0 && order.listeners.size() == order.gaps) {
            if (!retired)
                retired = std::move(held);
            m_routes.erase(route);
        }
    }
    // Its function object goes now, no firing being under way; else it goes
    // with the last firing that holds it.
    if (inPlace)
        listener->release();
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
    forEachListener([](Listener& listener) {
        if (listener.m_connected)
            listener.m_blocked = true;
    });
}

void CNumberedSignalCore::unblockAll()
{
    forEachListener([](Listener& listener) { listener.m_blocked = false; });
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
    fireRoute(arguments, 0);
}

void CNumberedSignalCore::fireRoute(void* arguments, std::uint64_t route)
{
    if (!everJoined())
        return;
    std::shared_ptr<const Order> every;
    std::shared_ptr<const Order> routed;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        every = m_order;
        if (route != 0 && !m_routes.empty()) {
            const auto found = m_routes.find(route);
            if (found != m_routes.end())
                routed = found->second;
        }
        if (!every && !routed)
            return;
        m_firings.fetch_add(1, std::memory_order_relaxed);
        if (every)
            every->firings.fetch_add(1, std::memory_order_relaxed);
        if (routed)
            routed->firings.fetch_add(1, std::memory_order_relaxed);
    }
    const NumberedSignalFiringDone done { &m_firings };
    const NumberedSignalFiringDone everyDone { every ? &every->firings : nullptr };
    const NumberedSignalFiringDone routedDone { routed ? &routed->firings : nullptr };
    using Entry = const std::shared_ptr<Listener>;
    Entry* a = every ? every->listeners.data() : nullptr;
    Entry* const aEnd = a ? a + every->listeners.size() : nullptr;
    Entry* b = routed ? routed->listeners.data() : nullptr;
    Entry* const bEnd = b ? b + routed->listeners.size() : nullptr;
    // The two lists merged into their one calling order.
    while (a != aEnd || b != bEnd) {
        if (b == bEnd || (a != aEnd && callsBefore(**a, (*b)->m_group, (*b)->m_index)))
            callIfLive(**a++, arguments);
        else
            callIfLive(**b++, arguments);
    }
}
