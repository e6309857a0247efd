#pragma once

// The multicast event of one operation between embedded content and its
// host. Listeners run in the order they were added; each gets an id, its
// place in the delegate's list, by which it is removed, blocked and
// unblocked. Ids are never reused: a removed listener keeps its place,
// disconnected. Each family names one class per operation after it:
//
//     namespace FlashCommunication_namespace {
//     class CFSCommandDelegate : public CFlashDelegate<void(int, CAtlString, CAtlString)> { };
//     }
//
// Not guarded: fired and changed on the thread that hosts the content.

#include "CNumberedSignal.h"

#include <cstdint>
#include <new>

template <class Signature> class CFlashDelegate;

template <class... Args> class CFlashDelegate<void(Args...)> {
public:
    using Listener = typename CNumberedSignal<void(Args...)>::Listener;

    CFlashDelegate() = default;
    CFlashDelegate(const CFlashDelegate&) = delete;
    CFlashDelegate& operator=(const CFlashDelegate&) = delete;

    // Calls every connected, unblocked listener with its own copy of the
    // arguments; all have returned when this returns.
    void operator()(Args... args) { m_signal(args...); }

    // The new listener's id, after every listener added before it. -1 when
    // no memory can be had for it: it is then not connected.
    int addEventListener(const Listener& listener)
    {
        try {
            // One group for all keeps the order of adding.
            return m_signal.add(listener, 0);
        } catch (const std::bad_alloc&) {
            return -1;
        }
    }
    void operator+=(const Listener& listener) { addEventListener(listener); }
    // The same for a listener that waits for one kind of firing only: it
    // hears the firings fireRoute makes for its route, and no other.
    int addRoutedEventListener(const Listener& listener, std::uint64_t route)
    {
        try {
            return m_signal.addRouted(listener, 0, route);
        } catch (const std::bad_alloc&) {
            return -1;
        }
    }
    // Calls every listener added with addEventListener and those of route,
    // in the order they were added.
    void fireRoute(std::uint64_t route, Args... args) { m_signal.fireRoute(route, args...); }

    // Each does nothing for an id outside the list or a removed listener.
    void removeEventListener(int id) { m_signal.remove(id); }
    void operator-=(int id) { removeEventListener(id); }
    void block(int id) { m_signal.block(id); }
    void unblock(int id) { m_signal.unblock(id); }
    // The listeners present now; one added later starts unblocked.
    void blockAll() { m_signal.blockAll(); }
    void unblockAll() { m_signal.unblockAll(); }

    // The id given out last, removed listeners counted; -1 before the first.
    int getLastConnection() const { return m_signal.lastIndex(); }
    bool validateID(int id) const { return m_signal.isValid(id); }

private:
    CNumberedSignal<void(Args...)> m_signal;
};
