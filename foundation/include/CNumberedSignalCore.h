#pragma once

// The untyped part of CNumberedSignal: the numbered listener list that every
// signature shares. Listeners take the address of the firing's arguments,
// which the typed wrapper packed; the machinery is compiled once here
// instead of once per signature in every file that fires or joins an event.
//
// Indexes, groups, blocking, firing order and the lock are CNumberedSignal's
// (see there). The listeners in calling order are an immutable list that a
// change replaces, or changes in place while no firing holds it: a firing
// takes the list of the moment under the lock and calls from it outside the
// lock, skipping listeners removed or blocked meanwhile, and keeps what it
// calls alive until it is done. A removed listener leaves the list (its
// index stays taken). Firing allocates nothing, and neither do making,
// firing and destroying an event nobody joined: a lesson has hundreds of
// events, most of which nobody joins. Joining allocates the listener and, for
// the first one, the list.

#include <atomic>
#include <memory>
#include <mutex>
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

    private:
        friend class CNumberedSignalCore;
        const int m_group;
        int m_index = -1;
        // Read by firings on any thread, written by the list's owner.
        std::atomic<bool> m_connected { true };
        std::atomic<bool> m_blocked { false };
    };

    CNumberedSignalCore() = default;
    // Disconnects in index order before the list lets go of its listeners.
    ~CNumberedSignalCore();

    CNumberedSignalCore(const CNumberedSignalCore&) = delete;
    CNumberedSignalCore& operator=(const CNumberedSignalCore&) = delete;

    int add(std::shared_ptr<Listener> listener);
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
    void fire(void* arguments);

private:
    using Order = std::vector<std::shared_ptr<Listener>>;

    // The connected listener of that index, or null; the owner's thread only.
    Listener* find(int index) const;
    // Changes the list in place when no firing holds it, else on a copy.
    template <class Edit> void change(Edit edit);

    int m_added = 0;
    // Set with the first listener; read by firing threads without the lock.
    std::atomic<bool> m_joined { false };
    mutable std::mutex m_lock;
    std::shared_ptr<Order> m_order;
    // Firings walking a list: taken under the lock, given back after.
    std::atomic<int> m_firings { 0 };
};
