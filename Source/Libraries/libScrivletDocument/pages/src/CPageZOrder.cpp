#include "CPageZOrder.h"

#include <algorithm>

size_t CPageZOrder::IndexOf(ANNOTATION_ID id) const
{
    auto counted = m_counts.find(id);
    if (counted == m_counts.end())
        return size_t(-1);
    // Objects mostly come and go at the top and the bottom: an id shown
    // once is looked for from both ends. One shown twice is looked for from
    // the bottom, as its first place is asked for.
    if (counted->second == 1) {
        for (size_t front = 0, back = m_ids.size(); front < back; ++front) {
            if (m_ids[front] == id)
                return front;
            if (m_ids[--back] == id)
                return back;
        }
        return size_t(-1);
    }
    for (size_t i = 0; i < m_ids.size(); ++i) {
        if (m_ids[i] == id)
            return i;
    }
    return size_t(-1);
}

void CPageZOrder::CopyTo(CAtlArray<ANNOTATION_ID>& ids) const
{
    ids.RemoveAll();
    for (ANNOTATION_ID id : m_ids)
        ids.Add(id);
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
        m_ids.push_back(id);
    } catch (...) {
        Uncount(id);
        throw;
    }
}

void CPageZOrder::InsertAt(size_t index, ANNOTATION_ID id)
{
    Count(id);
    try {
        m_ids.insert(m_ids.begin() + std::ptrdiff_t(std::min(index, m_ids.size())), id);
    } catch (...) {
        Uncount(id);
        throw;
    }
}

void CPageZOrder::RemoveAt(size_t index)
{
    const ANNOTATION_ID id = m_ids[index];
    m_ids.erase(m_ids.begin() + std::ptrdiff_t(index));
    Uncount(id);
}

void CPageZOrder::RemoveAll()
{
    m_ids.clear();
    m_counts.clear();
}

void CPageZOrder::Copy(const CAtlArray<ANNOTATION_ID>& ids)
{
    std::unordered_map<ANNOTATION_ID, unsigned> counts;
    for (size_t i = 0; i < ids.GetCount(); ++i)
        ++counts[ids[i]];
    m_ids.assign(ids.GetData(), ids.GetData() + ids.GetCount());
    m_counts.swap(counts);
}
