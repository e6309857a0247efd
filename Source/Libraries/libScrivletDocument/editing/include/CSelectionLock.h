#pragma once

// The selection locks of a page (the controller's mutex, the selection sets'
// mutex, a selection's list lock), taken through one guard so that a thread
// knows when it holds none of them. SelectionChanged waits for that moment:
// a notification made under a selection lock goes out when its thread lets
// go of the outermost one, so no listener runs while a page lock is held and
// a listener that waits for another pointer's thread cannot deadlock.
//
// The event hub takes no lock of its own, so the notifications of one hub
// are handed to it by one thread at a time; a thread that finds another one
// handing out leaves its notifications to that thread and goes on.

#include "PAGE_ID.h"

#include <mutex>
#include <vector>

class CScrivletNotifier;

class CSelectionLock {
public:
    // A null mutex locks nothing but still counts as a held selection lock.
    explicit CSelectionLock(std::recursive_mutex* mutex);
    // A listener's exception leaves the destructor, as it leaves the hub's
    // batch guard, unless the scope is already being left by one.
    ~CSelectionLock() noexcept(false);

    CSelectionLock(const CSelectionLock&) = delete;
    CSelectionLock& operator=(const CSelectionLock&) = delete;

    // NotifySelectionChanged(page) on the hub, or with direct the hub's
    // SelectionChanged itself; now when the calling thread holds no
    // selection lock, otherwise when it releases the outermost one.
    static void Notify(CScrivletNotifier* notifier, const PAGE_ID& page, bool direct);
    // Whether the calling thread holds a selection lock.
    static bool Held();

    // A notification waiting for the outermost guard's release.
    struct Pending {
        CScrivletNotifier* notifier;
        PAGE_ID page;
        bool direct;
    };

private:
    // The guards a thread holds are a chain through the guards themselves,
    // and the outermost keeps what waits for its release: nothing lives in
    // thread storage that has a destructor, so a document let go while a
    // thread's storage goes (a lesson kept in a static) still finds it.
    bool HoldsMutex(const std::recursive_mutex* mutex) const;

    std::recursive_mutex* m_mutex;
    CSelectionLock* m_outer;
    std::vector<Pending> m_pending;
};
