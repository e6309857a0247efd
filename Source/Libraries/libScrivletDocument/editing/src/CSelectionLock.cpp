#include "CSelectionLock.h"

#include "CScrivletNotifier.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <iterator>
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
// The selection mutexes the thread holds: taken again, a mutex is not
// locked twice, so a nested step adds no edge to the lock order.
thread_local std::vector<std::recursive_mutex*> tSelectionLockHeld;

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

// Queues the thread's notifications of one hub and, unless another thread
// is handing that hub's out already, hands out until its queue is empty.
void SelectionLockHandOut(CScrivletNotifier* notifier, std::vector<SelectionLockPending>& pending)
{
    {
        std::lock_guard<std::mutex> guard(SelectionLockHubMutex());
        SelectionLockHub& hub = SelectionLockHubs()[notifier];
        for (SelectionLockPending& one : pending)
            hub.queue.push_back(std::move(one));
        if (hub.handingOut)
            return;
        hub.handingOut = true;
    }
    try {
        for (;;) {
            std::deque<SelectionLockPending> next;
            {
                std::lock_guard<std::mutex> guard(SelectionLockHubMutex());
                auto hub = SelectionLockHubs().find(notifier);
                if (hub->second.queue.empty()) {
                    SelectionLockHubs().erase(hub);
                    return;
                }
                next.swap(hub->second.queue);
            }
            for (const SelectionLockPending& one : next) {
                if (one.direct)
                    notifier->SelectionChanged(one.page);
                else
                    notifier->NotifySelectionChanged(one.page);
            }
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
        // In order, a run of one hub's at a time.
        size_t start = 0;
        while (start < pending.size()) {
            size_t end = start + 1;
            while (end < pending.size() && pending[end].notifier == pending[start].notifier)
                ++end;
            std::vector<SelectionLockPending> run(
                std::make_move_iterator(pending.begin() + std::ptrdiff_t(start)),
                std::make_move_iterator(pending.begin() + std::ptrdiff_t(end)));
            SelectionLockHandOut(pending[start].notifier, run);
            start = end;
        }
    }
}

} // namespace

CSelectionLock::CSelectionLock(std::recursive_mutex* mutex)
    : m_mutex(mutex)
{
    if (m_mutex
        && std::find(tSelectionLockHeld.begin(), tSelectionLockHeld.end(), m_mutex)
            != tSelectionLockHeld.end())
        m_mutex = nullptr;
    if (m_mutex) {
        m_mutex->lock();
        tSelectionLockHeld.push_back(m_mutex);
    }
    ++tSelectionLockDepth;
}

CSelectionLock::~CSelectionLock() noexcept(false)
{
    if (m_mutex) {
        tSelectionLockHeld.erase(std::find(tSelectionLockHeld.begin(), tSelectionLockHeld.end(), m_mutex));
        m_mutex->unlock();
    }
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
    std::vector<SelectionLockPending> one { { notifier, page, direct } };
    SelectionLockHandOut(notifier, one);
}

bool CSelectionLock::Held()
{
    return tSelectionLockDepth > 0;
}
