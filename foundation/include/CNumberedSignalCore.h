#pragma once

// The untyped part of CNumberedSignal: the numbered listener list that every
// signature shares. Listeners take the address of the firing's arguments,
// which the typed wrapper packed; the machinery is compiled once here
// instead of once per signature in every file that fires or joins an event.
//
// Indexes, groups, blocking, firing order and the lock are CNumberedSignal's
// (see there). The listeners in calling order are lists that a change
// replaces, or changes in place while no firing holds them: a firing takes
// the lists of the moment under the lock and calls from them outside the
// lock, skipping listeners removed or blocked meanwhile, and keeps what it
// calls alive until it is done. A removed listener leaves its list (its
// index stays taken); in place it leaves a gap that the list closes once
// gaps are half of it, so that adding, finding and removing cost the same
// however many listeners there are. Firing allocates nothing, and neither
// do making, firing and destroying an event nobody joined: a lesson has
// hundreds of events, most of which nobody joins. Joining allocates the
// listener and, for the first one of a list, the list, which holds that
// one.
//
// A listener may be routed: it then hears only the firings for its route
// (a number the caller derives from what the listener waits for, 0 meaning
// none), beside the listeners that hear every firing, in the one order of
// groups and adding. Such a firing costs what its own listeners cost, not
// what the listeners of every other route would. Several things may share a
// route number; a routed listener still checks what it is given.

#include <atomic>
#include <boost/container/small_vector.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

class CNumberedSignalCore {
public:
    // One listener, called with the firing's packed arguments.
    class Listener {
    public:
        explicit Listener(int group)
            : m_group(group)
        {
        }
        virtual ~Listener() = default;
        Listener(const Listener&) = delete;
        Listener& operator=(const Listener&) = delete;
        virtual void call(void* arguments) = 0;
        // Lets go of what the listener holds, once no firing can call it.
        virtual void release() = 0;

    private:
        friend class CNumberedSignalCore;
        const int m_group;
        int m_index = -1;
        std::uint64_t m_route = 0;
        // Read by firings on any thread, written by the list's owner.
        std::atomic<bool> m_connected { true };
        std::atomic<bool> m_blocked { false };
    };

    CNumberedSignalCore() = default;
    // Disconnects every listener before the lists let go of them.
    ~CNumberedSignalCore();

    CNumberedSignalCore(const CNumberedSignalCore&) = delete;
    CNumberedSignalCore& operator=(const CNumberedSignalCore&) = delete;

    int add(std::shared_ptr<Listener> listener);
    // The same for a listener that hears only firings for route; route 0
    // hears every firing, as add.
    int addRouted(std::shared_ptr<Listener> listener, std::uint64_t route);
    void remove(int index);
    void block(int index);
    void unblock(int index);
    void blockAll();
    void unblockAll();

    int lastIndex() const { return m_added - 1; }
    bool isValid(int index) const { return index >= 0 && index <= lastIndex(); }
    bool isConnected(int index) const;
    bool isBlocked(int index) const;

    // Whether any listener was ever added. Most events of a hub have none:
    // firing one then costs neither the signal's lock nor its slot walk.
    bool everJoined() const;
    // The listeners that hear every firing.
    void fire(void* arguments);
    // Those, and the listeners of route, in their one order.
    void fireRoute(void* arguments, std::uint64_t route);

private:
    // One list in calling order (by group, then index), the gaps removals
    // left in it, and the firings walking it now: a list nobody walks is
    // changed in place.
    // Room for one listener inside the list: most events have one, which
    // then costs no allocation of its own.
    using Listeners = boost::container::small_vector<std::shared_ptr<Listener>, 1>;
    struct Order {
        Listeners listeners;
        size_t gaps = 0;
        mutable std::atomic<int> firings { 0 };
    };
    using Dropped = std::vector<std::shared_ptr<Listener>>;

    static bool callsBefore(const Listener& listener, int group, int index);
    static void callIfLive(Listener& listener, void* arguments);
    // The connected listener of that index, or null; the owner's thread only.
    Listener* find(int index) const;
    // The list of route; made when missing. Under the lock.
    std::shared_ptr<Order>& orderOf(std::uint64_t route);
    // The list in place when quiet and no firing holds it; else a copy
    // without its gaps, which the next changes edit in place until a firing
    // takes it in turn. The list replaced goes to retired. Under the lock.
    Order& writable(std::shared_ptr<Order>& order, std::shared_ptr<Order>& retired, bool quiet);
    // Closes the gaps of a list nobody walks, the removed going to dropped.
    static void closeGaps(Order& order, Dropped& dropped);
    template <class Each> void forEachListener(Each each) const;

    int m_added = 0;
    int m_live = 0;
    // Set with the first listener; read by firing threads without the lock.
    std::atomic<bool> m_joined { false };
    mutable std::mutex m_lock;
    std::shared_ptr<Order> m_order; // the listeners that hear every firing
    std::unordered_map<std::uint64_t, std::shared_ptr<Order>> m_routes;
    // The listeners by index, in index order, once there are enough of
    // them to be worth it (a few are found by walking the lists); null for
    // one removed. The owner's thread only.
    std::vector<std::pair<int, Listener*>> m_byIndex;
    size_t m_byIndexGaps = 0;
    // Firings under way, of any route: taken under the lock, given back after.
    std::atomic<int> m_firings { 0 };
};
