/*
 * Keeps thumbnails in order of age and finds them by hash and identifier. m_order lists the
 * entries oldest first; m_index maps each key to the list positions of its entries, also oldest
 * first. Each change has to update both. List iterators survive a splice and the removal of other
 * entries, which is why the index can store them.
 */
#include "CThumbnailCache.h"

#include "CThumbnailCacheItem.h"

#include <algorithm>
#include <iterator>

// An entry's hash and identifier must not change while it is cached, or MoveToEnd and Remove look
// under the wrong key.
CThumbnailCache::Key CThumbnailCache::KeyOf(const EntryPtr& entry)
{
    return Key { static_cast<uint32_t>(entry->m_hash), entry->m_identifier };
}

CThumbnailCache::EntryPtr CThumbnailCache::operator[](size_t index) const
{
    if (index >= m_order.size())
        return EntryPtr();
    return *std::next(m_order.begin(), static_cast<std::ptrdiff_t>(index));
}

void CThumbnailCache::Add(const EntryPtr& entry)
{
    if (!entry)
        return;
    m_order.push_back(entry);
    m_index[KeyOf(entry)].push_back(std::prev(m_order.end()));
}

void CThumbnailCache::RemoveAll()
{
    m_index.clear();
    // Entries go oldest first, as they would age out.
    while (!m_order.empty())
        m_order.pop_front();
}

CThumbnailCache::EntryPtr CThumbnailCache::Find(
    uint32_t hash, const CAtlString& identifier, size_t rank) const
{
    const auto it = m_index.find(Key { hash, identifier });
    if (it == m_index.end() || rank >= it->second.size())
        return EntryPtr();
    // Rank 0 is the newest: with three entries under one key, rank 0 reads position 2 and rank 2
    // reads position 0.
    return *it->second[it->second.size() - 1 - rank];
}

void CThumbnailCache::MoveToEnd(const EntryPtr& entry)
{
    if (!entry)
        return;
    const auto it = m_index.find(KeyOf(entry));
    if (it == m_index.end())
        return;
    std::vector<Order::iterator>& positions = it->second;
    for (size_t i = 0; i < positions.size(); ++i) {
        if (*positions[i] != entry)
            continue;
        m_order.splice(m_order.end(), m_order, positions[i]);
        const Order::iterator moved = positions[i];
        positions.erase(positions.begin() + static_cast<std::ptrdiff_t>(i));
        // Moved to the back here as well, so that Find still sees it as the newest.
        positions.push_back(moved);
        return;
    }
}

void CThumbnailCache::Remove(const EntryPtr& entry)
{
    if (!entry)
        return;
    const auto it = m_index.find(KeyOf(entry));
    if (it == m_index.end())
        return;
    std::vector<Order::iterator>& positions = it->second;
    for (size_t i = 0; i < positions.size(); ++i) {
        if (*positions[i] != entry)
            continue;
        // Copied first, because the erasures below destroy the vector element and perhaps the
        // vector itself.
        const Order::iterator position = positions[i];
        positions.erase(positions.begin() + static_cast<std::ptrdiff_t>(i));
        if (positions.empty())
            m_index.erase(it);
        m_order.erase(position);
        return;
    }
}

CThumbnailCache::EntryPtr CThumbnailCache::RemoveOldest()
{
    if (m_order.empty())
        return EntryPtr();
    // A copy, not a reference: Remove destroys the list's own pointer.
    const EntryPtr oldest = m_order.front();
    Remove(oldest);
    return oldest;
}
