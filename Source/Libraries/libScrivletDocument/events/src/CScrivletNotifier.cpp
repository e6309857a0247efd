#include "CScrivletNotifier.h"

// The delegates' firing code is compiled here for every member; events that
// pass these by value need them whole.
#include "CComPtr.h"
#include "CRect.h"
#include "IAnnotation4Base.h"
#include "PointF.h"
#include "RectF.h"

#include <exception>

CScrivletNotifier::CScrivletNotifier() = default;
CScrivletNotifier::~CScrivletNotifier() = default;

void CScrivletNotifier::NotifySelectionChanged(PAGE_ID page)
{
    m_pendingSelectionChanges.insert(std::move(page));
    DispatchBatchedSelectionChanges();
}

void CScrivletNotifier::DispatchBatchedSelectionChanges()
{
    if (m_batchCount != 0)
        return;
    // Emptied before any listener runs: a page a listener reports lands in
    // the empty set and fires in a nested dispatch.
    std::set<PAGE_ID> pages;
    pages.swap(m_pendingSelectionChanges);
    for (const PAGE_ID& page : pages)
        SelectionChanged(page);
}

CScrivletNotifier::CAutoBatchSelectionChangedEvents::CAutoBatchSelectionChangedEvents(
    CScrivletNotifier* notifier)
    : m_notifier(notifier)
{
    if (m_notifier)
        ++m_notifier->m_batchCount;
}

CScrivletNotifier::CAutoBatchSelectionChangedEvents::~CAutoBatchSelectionChangedEvents() noexcept(false)
{
    if (std::uncaught_exceptions() == 0) {
        dispatch();
        return;
    }
    // A second exception while one is on its way would end the program; the
    // first one goes on to the caller.
    try {
        dispatch();
    } catch (...) {
    }
}

void CScrivletNotifier::CAutoBatchSelectionChangedEvents::dispatch()
{
    CScrivletNotifier* notifier = m_notifier;
    m_notifier = nullptr;
    if (!notifier)
        return;
    --notifier->m_batchCount;
    notifier->DispatchBatchedSelectionChanges();
}
