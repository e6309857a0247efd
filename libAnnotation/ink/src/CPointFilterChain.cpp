/*
 * Runs points through a linked list of filters: input goes to the first filter, and the result is
 * read from the last one's buffer. Passing points along is left to the filters themselves. An
 * empty chain ignores input and gives an empty result. The editing methods keep both end pointers
 * right and mostly set one side of a link, so they depend on the IPointFilter setters to keep the
 * other side in step.
 */
#include "CPointFilterChain.h"

// Gives GetOutputBuffer something lasting to refer to when the chain is empty.
const std::vector<PointF> CPointFilterChain::m_pEmptyBuffer;

CPointFilterChain::~CPointFilterChain()
{
    // One filter at a time, holding it while its links go, so that freeing
    // a long chain never recurses through it.
    boost::shared_ptr<IPointFilter> filter = m_pStartFilter;
    m_pStartFilter.reset();
    m_pEndFilter.reset();
    while (filter) {
        // Fetched before the links are cleared, since the rest of the chain could not be reached
        // afterwards.
        boost::shared_ptr<IPointFilter> next = filter->GetNextFilter();
        filter->SetNextFilter(boost::shared_ptr<IPointFilter>());
        filter->SetPreviousFilter(boost::shared_ptr<IPointFilter>());
        filter = next;
    }
}

void CPointFilterChain::StartFilter(float x, float y)
{
    if (m_pStartFilter)
        m_pStartFilter->StartFilter(x, y);
}

void CPointFilterChain::MoveFilter(float x, float y)
{
    if (m_pStartFilter)
        m_pStartFilter->MoveFilter(x, y);
}

void CPointFilterChain::EndFilter(float x, float y)
{
    if (m_pStartFilter)
        m_pStartFilter->EndFilter(x, y);
}

const std::vector<PointF>& CPointFilterChain::GetOutputBuffer() const
{
    return m_pEndFilter ? m_pEndFilter->GetOutputBuffer() : m_pEmptyBuffer;
}

void CPointFilterChain::ClearOutputBuffer()
{
    if (m_pEndFilter)
        m_pEndFilter->ClearOutputBuffer();
}

// Compares by identity along the next links. The editing methods use it to refuse a filter already
// present, which could close the list into a ring and make this loop endless.
bool CPointFilterChain::Contains(const boost::shared_ptr<IPointFilter>& filter) const
{
    for (boost::shared_ptr<IPointFilter> f = m_pStartFilter; f; f = f->GetNextFilter()) {
        if (f == filter)
            return true;
    }
    return false;
}

void CPointFilterChain::AppendFilter(boost::shared_ptr<IPointFilter> filter)
{
    if (!filter || Contains(filter))
        return;
    if (!m_pStartFilter) {
        m_pStartFilter = m_pEndFilter = filter;
        return;
    }
    boost::shared_ptr<IPointFilter> last = m_pStartFilter;
    while (boost::shared_ptr<IPointFilter> next = last->GetNextFilter())
        last = next;
    last->SetNextFilter(filter);
    m_pEndFilter = filter;
}

void CPointFilterChain::InsertFilterBefore(
    boost::shared_ptr<IPointFilter> existing, boost::shared_ptr<IPointFilter> filter)
{
    if (!existing || !filter || !Contains(existing) || Contains(filter))
        return;
    // Read before existing is linked to the new filter, which replaces this neighbour. Without a
    // neighbour the new filter becomes the start.
    const boost::shared_ptr<IPointFilter> previous = existing->GetPreviousFilter();
    existing->SetPreviousFilter(filter);
    if (previous)
        filter->SetPreviousFilter(previous);
    else
        m_pStartFilter = filter;
}

void CPointFilterChain::InsertFilterAfter(
    boost::shared_ptr<IPointFilter> existing, boost::shared_ptr<IPointFilter> filter)
{
    if (!existing || !filter || !Contains(existing) || Contains(filter))
        return;
    // Likewise read first; if existing was last, the new filter becomes the end and its buffer the
    // chain's output.
    const boost::shared_ptr<IPointFilter> next = existing->GetNextFilter();
    existing->SetNextFilter(filter);
    if (next)
        filter->SetNextFilter(next);
    else
        m_pEndFilter = filter;
}

void CPointFilterChain::RemoveFilter(boost::shared_ptr<IPointFilter> filter)
{
    if (!filter || !Contains(filter))
        return;
    // Both neighbours are read before any link changes. Removing the only filter leaves both ends
    // null.
    const boost::shared_ptr<IPointFilter> previous = filter->GetPreviousFilter();
    const boost::shared_ptr<IPointFilter> next = filter->GetNextFilter();
    if (previous) {
        previous->SetNextFilter(next);
    } else {
        m_pStartFilter = next;
        if (next)
            next->SetPreviousFilter(boost::shared_ptr<IPointFilter>());
    }
    if (!next)
        m_pEndFilter = previous;
    // Cut loose last, so the removed filter no longer holds or feeds its former neighbours. The
    // by-value parameter keeps it alive until then.
    filter->SetNextFilter(boost::shared_ptr<IPointFilter>());
    filter->SetPreviousFilter(boost::shared_ptr<IPointFilter>());
}
