#include "CAnnotationSelectorMap.h"

namespace {

// No object is ever given this id; it marks a free slot.
const ANNOTATION_ID kSelectorMapFree = 0xFFFFFFFFu;

} // namespace

void CAnnotationSelectorMap::reserve(size_t expected)
{
    unsigned bits = 4;
    while ((size_t(1) << bits) < 2 * expected)
        ++bits;
    if (!m_slots.empty() && (size_t(1) << bits) <= m_slots.size())
        return;
    std::vector<Slot> old(size_t(1) << bits, Slot { kSelectorMapFree, POINTER_ID() });
    old.swap(m_slots);
    m_shift = 32 - bits;
    for (const Slot& slot : old) {
        if (slot.id != kSelectorMapFree)
            m_slots[slotOf(slot.id)] = slot;
    }
}

void CAnnotationSelectorMap::clear()
{
    for (Slot& slot : m_slots)
        slot.id = kSelectorMapFree;
    m_count = 0;
    m_holdsFree = false;
}

size_t CAnnotationSelectorMap::homeOf(ANNOTATION_ID id) const
{
    // Ids are mostly handed out one after another and taken out in page
    // order: eight neighbours share a cache line's worth of slots, and the
    // lines are spread by Fibonacci hashing so that runs stay short.
    const size_t line = size_t(uint32_t((id >> 3) * 2654435769u) >> m_shift) & ~size_t(7);
    return (line | (id & 7u)) & (m_slots.size() - 1);
}

size_t CAnnotationSelectorMap::slotOf(ANNOTATION_ID id) const
{
    const size_t mask = m_slots.size() - 1;
    size_t slot = homeOf(id);
    while (m_slots[slot].id != kSelectorMapFree && m_slots[slot].id != id)
        slot = (slot + 1) & mask;
    return slot;
}

void CAnnotationSelectorMap::set(ANNOTATION_ID id, POINTER_ID selector)
{
    if (id == kSelectorMapFree) {
        m_count += m_holdsFree ? 0 : 1;
        m_holdsFree = true;
        m_freeSelector = selector;
        return;
    }
    if (m_slots.empty() || 2 * (m_count + 1) > m_slots.size())
        reserve(m_count + 1);
    Slot& slot = m_slots[slotOf(id)];
    if (slot.id != id) {
        slot.id = id;
        ++m_count;
    }
    slot.selector = selector;
}

bool CAnnotationSelectorMap::erase(ANNOTATION_ID id)
{
    if (id == kSelectorMapFree) {
        if (!m_holdsFree)
            return false;
        m_holdsFree = false;
        --m_count;
        return true;
    }
    if (m_slots.empty())
        return false;
    size_t hole = slotOf(id);
    if (m_slots[hole].id != id)
        return false;
    // The ids after it in its run move up into the hole unless their own
    // home lies between the hole and where they stand, so that every id
    // stays reachable from its home without tombstones.
    const size_t mask = m_slots.size() - 1;
    for (size_t next = (hole + 1) & mask; m_slots[next].id != kSelectorMapFree; next = (next + 1) & mask) {
        const size_t home = homeOf(m_slots[next].id);
        const bool staysPut = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (staysPut)
            continue;
        m_slots[hole] = m_slots[next];
        hole = next;
    }
    m_slots[hole].id = kSelectorMapFree;
    --m_count;
    return true;
}

const POINTER_ID* CAnnotationSelectorMap::find(ANNOTATION_ID id) const
{
    if (id == kSelectorMapFree)
        return m_holdsFree ? &m_freeSelector : nullptr;
    if (m_slots.empty())
        return nullptr;
    const Slot& slot = m_slots[slotOf(id)];
    return slot.id == id ? &slot.selector : nullptr;
}
