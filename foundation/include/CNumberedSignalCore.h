#pragma once

// The untyped part of CNumberedSignal: the numbered listener list that every
// signature shares. Listeners take the address of the firing's arguments,
// which the typed wrapper packed; the machinery is compiled once here
// instead of once per signature in every file that fires or joins an event.
//
// Indexes, groups, blocking, firing order and the lock are CNumberedSignal's
// (see there). The listeners in calling order are an immutable list that a
// change replaces: a firing takes the list of the moment under the lock and
// calls from it outside the lock, skipping listeners removed or blocked
// meanwhile, and keeps what it calls alive until it is done. Firing
// allocates nothing; adding allocates the listener and a new list. The list
// is made with the first listener: a lesson has hundreds of events, most of
// which nobody joins, and making, firing and destroying one without
// listeners allocates nothing.

#include <boost/function.hpp>
#include <atomic>

class CNumberedSignalCore {
public:
    using Slot = boost::function<void(void* arguments)>;

    CNumberedSignalCore();
    // Disconnects in index order before the signal lets go of its slots.
    ~CNumberedSignalCore();

    CNumberedSignalCore(const CNumberedSignalCore&) = delete;
    CNumberedSignalCore& operator=(const CNumberedSignalCore&) = delete;

    int add(Slot slot, int group);
    void remove(int index);
    void block(int index);
    void unblock(int index);
    void blockAll();
    void unblockAll();

    int lastIndex() const;
    bool isValid(int index) const { return index >= 0 && index <= lastIndex(); }
    bool isConnected(int index) const;
    bool isBlocked(int index) const;

    void fire(void* arguments);

private:
    class Private;
    // Set once, by the thread that owns the listener list; a firing on
    // another thread sees either no signal or the whole of it.
    std::atomic<Private*> d { nullptr };
    Private* made();
};
