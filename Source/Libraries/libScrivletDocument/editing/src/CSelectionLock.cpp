#include "CSelectionLock.h"

#include "CScrivletNotifier.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace {

using SelectionLockPending = CSelectionLock::Pending;

// The innermost guard the calling thread holds, or null.
thread_local CSelectionLock* tSelectionLockTop = nullptr;

// Per hub: the notifications waiting for the thread that is handing out.
// Vectors, which allocate nothing until something waits: most hand-outs
// are of one notification that nobody else queues behind.
struct SelectionLockHub {
    bool handingOut = false;
    std::vector<SelectionLockPending> queue;
};

std::mutex& SelectionLockHubMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Never destroyed: a lesson kept in a static may still notify while the
// statics made after it go.
std::map<CScrivletNotifier*, SelectionLockHub>& SelectionLockHubs()
{
    static auto* hubs = new std::map<CScrivletNotifier*, SelectionLockHub>;
    return *hubs;
}

// Queues the thread's notifications of one hub and, unless another thread
// is handing that hub's out already, hands out until its queue is empty.
void SelectionLockHandOut(CScrivletNotifier* notifier, std::vector<SelectionLockPending>& pending)
{
    {
        std::lock_guard<std::mutex> guard(SelectionLockHubMutex());
        SelectionLockHub& hub = SelectionLockHubs()[notifier];
        if (hub.handingOut) {
            for (SelectionLockPending& one : pending)
                hub.queue.push_back(std::move(one));
            return;
        }
        hub.handingOut = true;
    }
    // This thread's own are handed out first, as the queue had them first.
    std::vector<SelectionLockPending> next;
    next.swap(pending);
    try {
        for (;;) {
            for (const SelectionLockPending& one : next) {
                if (one.direct)
                    notifier->SelectionChanged(one.page);
                else
                    notifier->NotifySelectionChanged(one.page);
            }
            next.clear();
            std::lock_guard<std::mutex> guard(SelectionLockHubMutex());
            auto hub = SelectionLockHubs().find(notifier);
            if (hub->second.queue.empty()) {
                SelectionLockHubs().erase(hub);
                return;
            }
            next.swap(hub->second.queue);
        }
    } catch (...) {
        // As the hub drops the pages it had not fired when a listener throws.
        std::lock_guard<std::mutex> guard(SelectionLockHubMutex());
        SelectionLockHubs().erase(notifier);
        throw;
    }
}

// In order, a run of one hub's at a time.
void SelectionLockFlush(std::vector<SelectionLockPending>& pending)
{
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

} // namespace

CSelectionLock::CSelectionLock(std::recursive_mutex* mutex)
    : m_mutex(mutex)
    , m_outer(tSelectionLockTop)
{
    // Taken again, a mutex is not locked twice, so a nested step adds no
    // edge to the lock order.
    if (m_mutex && m_outer && m_outer->HoldsMutex(m_mutex))
        m_mutex = nullptr;
    if (m_mutex)
        m_mutex->lock();
    tSelectionLockTop = this;
}

CSelectionLock::~CSelectionLock() noexcept(false)
{
    if (m_mutex)
        m_mutex->unlock();
    tSelectionLockTop = m_outer;
    if (m_outer || m_pending.empty())
        return;
    std::vector<SelectionLockPending> pending;
    pending.swap(m_pending);
    if (std::uncaught_exceptions() == 0) {
        SelectionLockFlush(pending);
        return;
    }
    try {
        SelectionLockFlush(pending);
    } catch (...) {
    }
}

bool CSelectionLock::HoldsMutex(const std::recursive_mutex* mutex) const
{
    for (const CSelectionLock* guard = this; guard; guard = guard->m_outer) {
        if (guard->m_mutex == mutex)
            return true;
    }
    return false;
}

void CSelectionLock::Notify(CScrivletNotifier* notifier, const PAGE_ID& page, bool direct)
{
    if (!notifier)
        return;
    if (CSelectionLock* guard = tSelectionLockTop) {
        while (guard->m_outer)
            guard = guard->m_outer;
        guard->m_pending.push_back({ notifier, page, direct });
        return;
    }
    std::vector<SelectionLockPending> one { { notifier, page, direct } };
    SelectionLockHandOut(notifier, one);
}

bool CSelectionLock::Held()
{
    return tSelectionLockTop != nullptr;
}
