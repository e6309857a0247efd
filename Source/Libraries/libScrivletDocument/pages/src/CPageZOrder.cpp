#include "CPageZOrder.h"

size_t CPageZOrder::IndexOf(ANNOTATION_ID id) const
{
    auto counted = m_counts.find(id);
    if (counted == m_counts.end())
        return size_t(-1);
    // Objects mostly come and go at the top and the bottom: an id shown
    // once is looked for from both ends. One shown twice is looked for from
    // the bottom, as its first place is asked for.
    if (counted->second == 1) {
        for (size_t front = 0, back = m_ids.GetCount(); front < back; ++front) {
            if (m_ids[front] == id)
                return front;
            if (m_ids[--back] == id)
                return back;
        }
        return size_t(-1);
    }
    for (size_t i = 0; i < m_ids.GetCount(); ++i) {
        if (m_ids[i] == id)
            return i;
    }
    return size_t(-1);
}

void CPageZOrder::Count(ANNOTATION_ID id)
{
    ++m_counts[id];
}

void CPageZOrder::Uncount(ANNOTATION_ID id)
{
    auto found = m_counts.find(id);
    if (found != m_counts.end() && --found->second == 0)
        m_counts.erase(found);
}

// Counted first: an array that cannot grow throws, and the count is taken
// back, so that both always agree.
void CPageZOrder::Add(ANNOTATION_ID id)
{
    Count(id);
    try {
        m_ids.Add(id);
    } catch (...) {
        Uncount(id);
        throw;
    }
}

void CPageZOrder::InsertAt(size_t index, ANNOTATION_ID id)
{
    Count(id);
    try {
        m_ids.InsertAt(index, id);
    } catch (...) {
        Uncount(id);
        throw;
    }
}

void CPageZOrder::RemoveAt(size_t index)
{
    const ANNOTATION_ID id = m_ids[index];
    m_ids.RemoveAt(index);
    Uncount(id);
}

void CPageZOrder::RemoveAll()
{
    m_ids.RemoveAll();
    m_counts.clear();
}

void CPageZOrder::Copy(const CAtlArray<ANNOTATION_ID>& ids)
{
    // A copy of itself changes nothing.
    if (&ids == &m_ids)
        return;
    std::unordered_map<ANNOTATION_ID, unsigned> counts;
    for (size_t i = 0; i < ids.GetCount(); ++i)
        ++counts[ids[i]];
    m_ids.Copy(ids);
    m_counts.swap(counts);
}
