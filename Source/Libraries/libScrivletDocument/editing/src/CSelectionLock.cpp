#include "CSelectionLock.h"

#include "CScrivletNotifier.h"

#include <deque>
#include <exception>
#include <map>
#include <utility>
#include <vector>

namespace {

struct SelectionLockPending {
    CScrivletNotifier* notifier;
    PAGE_ID page;
    bool direct;
};

// What the calling thread must send once it holds no selection lock.
thread_local int tSelectionLockDepth = 0;
thread_local std::vector<SelectionLockPending> tSelectionLockPending;

// Per hub: the notifications waiting for the thread that is handing out.
struct SelectionLockHub {
    bool handingOut = false;
    std::deque<SelectionLockPending> queue;
};

std::mutex& SelectionLockHubMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<CScrivletNotifier*, SelectionLockHub>& SelectionLockHubs()
{
    static std::map<CScrivletNotifier*, SelectionLockHub> hubs;
    return hubs;
}

void SelectionLockHandOut(SelectionLockPending pending)
{
    CScrivletNotifier* notifier = pending.notifier;
    {
        std::lock_guard<std::mutex> guard(SelectionLockHubMutex());
        SelectionLockHub& hub = SelectionLockHubs()[notifier];
        hub.queue.push_back(std::move(pending));
        if (hub.handingOut)
            return;
        hub.handingOut = true;
    }
    try {
        for (;;) {
            SelectionLockPending next;
            {
                std::lock_guard<std::mutex> guard(SelectionLockHubMutex());
                auto hub = SelectionLockHubs().find(notifier);
                if (hub->second.queue.empty()) {
                    SelectionLockHubs().erase(hub);
                    return;
                }
                next = std::move(hub->second.queue.front());
                hub->second.queue.pop_front();
            }
            if (next.direct)
                notifier->SelectionChanged(next.page);
            else
                notifier->NotifySelectionChanged(next.page);
        }
    } catch (...) {
        // As the hub drops the pages it had not fired when a listener throws.
        std::lock_guard<std::mutex> guard(SelectionLockHubMutex());
        SelectionLockHubs().erase(notifier);
        throw;
    }
}

void SelectionLockFlush()
{
    while (!tSelectionLockPending.empty()) {
        std::vector<SelectionLockPending> pending;
        pending.swap(tSelectionLockPending);
        for (SelectionLockPending& one : pending)
            SelectionLockHandOut(std::move(one));
    }
}

} // namespace

CSelectionLock::CSelectionLock(std::recursive_mutex* mutex)
    : m_mutex(mutex)
{
    if (m_mutex)
        m_mutex->lock();
    ++tSelectionLockDepth;
}

CSelectionLock::~CSelectionLock() noexcept(false)
{
    if (m_mutex)
        m_mutex->unlock();
    if (--tSelectionLockDepth != 0)
        return;
    if (std::uncaught_exceptions() == 0) {
        SelectionLockFlush();
        return;
    }
    try {
        SelectionLockFlush();
    } catch (...) {
    }
}

void CSelectionLock::Notify(CScrivletNotifier* notifier, const PAGE_ID& page, bool direct)
{
    if (!notifier)
        return;
    if (tSelectionLockDepth > 0) {
        tSelectionLockPending.push_back({ notifier, page, direct });
        return;
    }
    SelectionLockHandOut({ notifier, page, direct });
}

bool CSelectionLock::Held()
{
    return tSelectionLockDepth > 0;
}
