#pragma once

// A multicast signal whose listeners are known by number. Every listener
// added gets the next index, counted from 0; the index names that listener
// for its whole life, for removing, blocking and unblocking it. Indexes never
// shift and are never reused: a removed listener keeps its entry, now
// disconnected, so the list grows by one entry per listener ever added.
//
// Listeners run in ascending group order, and within a group in the order of
// adding, so listeners that all join one group run in the order of adding.
// A listener may add, remove, block or unblock listeners of the signal that
// is calling it; one added during a firing is first called by the next
// firing. An exception thrown by a listener ends the firing and reaches the
// firer.
//
// An index outside 0 to lastIndex() is ignored. The signal's own lock makes
// firing safe beside the thread that changes the listeners; the listener
// list itself belongs to one thread.

#include "CNumberedSignalCore.h"

#include <boost/function.hpp>
#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>

template <class Signature> class CNumberedSignal;

template <class... Args> class CNumberedSignal<void(Args...)> {
public:
    using Listener = boost::function<void(Args...)>;

    CNumberedSignal() = default;
    CNumberedSignal(const CNumberedSignal&) = delete;
    CNumberedSignal& operator=(const CNumberedSignal&) = delete;

    // Connects listener at the back of group; returns its index.
    int add(Listener listener, int group)
    {
        return m_core.add(std::make_shared<Typed>(std::move(listener), group));
    }

    // The same for a listener that hears only the firings for route (see
    // CNumberedSignalCore); route 0 hears every firing.
    int addRouted(Listener listener, int group, std::uint64_t route)
    {
        return m_core.addRouted(std::make_shared<Typed>(std::move(listener), group), route);
    }

    void remove(int index) { m_core.remove(index); }
    // Blocking is a flag, not a count: one unblock undoes any number of blocks.
    void block(int index) { m_core.block(index); }
    void unblock(int index) { m_core.unblock(index); }
    // Only the listeners present now: one added later starts unblocked.
    void blockAll() { m_core.blockAll(); }
    void unblockAll() { m_core.unblockAll(); }

    // The index given out last, removed listeners counted; -1 before the first.
    int lastIndex() const { return m_core.lastIndex(); }
    bool isValid(int index) const { return m_core.isValid(index); }
    bool isConnected(int index) const { return m_core.isConnected(index); }
    bool isBlocked(int index) const { return m_core.isBlocked(index); }

    // Calls every connected, unblocked listener. By-value arguments reach each
    // listener as a copy; reference and pointer arguments are the caller's.
    template <class... Given> void operator()(Given&&... args)
    {
        // Nobody to call: the arguments are not even copied.
        if (m_core.everJoined())
            fire(std::forward<Given>(args)...);
    }

    // Calls the listeners of every firing and those of route, in their one
    // order.
    template <class... Given> void fireRoute(std::uint64_t route, Given&&... args)
    {
        if (m_core.everJoined())
            fireOn(route, std::forward<Given>(args)...);
    }

private:
    // The firing's arguments, each an lvalue every listener copies from or
    // refers to.
    using Arguments = std::tuple<Args&...>;

    // The listener and its place in the core's list, made in one piece.
    class Typed : public CNumberedSignalCore::Listener {
    public:
        Typed(typename CNumberedSignal::Listener listener, int group)
            : CNumberedSignalCore::Listener(group)
            , m_listener(std::move(listener))
        {
        }
        void call(void* arguments) override { std::apply(m_listener, *static_cast<Arguments*>(arguments)); }
        void release() override { m_listener.clear(); }

    private:
        typename CNumberedSignal::Listener m_listener;
    };

    void fire(Args... args)
    {
        Arguments arguments(args...);
        m_core.fire(&arguments);
    }
    void fireOn(std::uint64_t route, Args... args)
    {
        Arguments arguments(args...);
        m_core.fireRoute(&arguments, route);
    }

    CNumberedSignalCore m_core;
};
