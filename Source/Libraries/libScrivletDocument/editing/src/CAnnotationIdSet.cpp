#include "CAnnotationIdSet.h"

namespace {

// No object is ever given this id; it marks a free slot.
const ANNOTATION_ID kAnnotationIdSetFree = 0xFFFFFFFFu;

} // namespace

CAnnotationIdSet::CAnnotationIdSet(size_t expected)
{
    reserve(expected);
}

CAnnotationIdSet::CAnnotationIdSet(const ANNOTATION_ID* first, const ANNOTATION_ID* last)
{
    reserve(size_t(last - first));
    for (; first != last; ++first)
        insert(*first);
}

void CAnnotationIdSet::reserve(size_t expected)
{
    unsigned bits = 4;
    while ((size_t(1) << bits) < 2 * expected)
        ++bits;
    if (!m_slots.empty() && (size_t(1) << bits) <= m_slots.size())
        return;
    std::vector<ANNOTATION_ID> old(size_t(1) << bits, kAnnotationIdSetFree);
    old.swap(m_slots);
    m_shift = 32 - bits;
    for (ANNOTATION_ID id : old) {
        if (id != kAnnotationIdSetFree)
            m_slots[slotOf(id)] = id;
    }
}

size_t CAnnotationIdSet::slotOf(ANNOTATION_ID id) const
{
    // Fibonacci hashing spreads ids handed out one after another; the walk
    // goes on to the next free slot or to the id itself.
    const size_t mask = m_slots.size() - 1;
    size_t slot = size_t(uint32_t(id * 2654435769u) >> m_shift);
    while (m_slots[slot] != kAnnotationIdSetFree && m_slots[slot] != id)
        slot = (slot + 1) & mask;
    return slot;
}

bool CAnnotationIdSet::insert(ANNOTATION_ID id)
{
    if (id == kAnnotationIdSetFree) {
        if (m_holdsFree)
            return false;
        m_holdsFree = true;
        ++m_count;
        return true;
    }
    if (m_slots.empty() || 2 * (m_count + 1) > m_slots.size())
        reserve(m_count + 1);
    const size_t slot = slotOf(id);
    if (m_slots[slot] == id)
        return false;
    m_slots[slot] = id;
    ++m_count;
    return true;
}

bool CAnnotationIdSet::contains(ANNOTATION_ID id) const
{
    if (id == kAnnotationIdSetFree)
        return m_holdsFree;
    return !m_slots.empty() && m_slots[slotOf(id)] == id;
}
