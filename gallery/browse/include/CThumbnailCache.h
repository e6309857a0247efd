#pragma once

// The thumbnail cache's entries in the order of their use, least recently
// used first, found by their key (identifier hash and identifier) without a
// walk: painting thousands of tiles asks for each tile's thumbnail on every
// paint. An identifier may have more than one entry (a stale one stays
// until it ages out); its entries are kept newest first.

#include "CAtlString.h"

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

class CThumbnailCacheItem;

class CThumbnailCache {
public:
    using EntryPtr = boost::shared_ptr<CThumbnailCacheItem>;

    CThumbnailCache() = default;
    CThumbnailCache(const CThumbnailCache&) = delete;
    CThumbnailCache& operator=(const CThumbnailCache&) = delete;

    size_t GetCount() const { return m_order.size(); }
    // Index 0 is the least recently used entry. Walks the list.
    EntryPtr operator[](size_t index) const;
    // Appends as the most recently used.
    void Add(const EntryPtr& entry);
    void RemoveAll();

    // The key's entry of that rank, 0 the newest; empty past its last.
    EntryPtr Find(uint32_t hash, const CAtlString& identifier, size_t rank = 0) const;
    // Makes a listed entry the most recently used.
    void MoveToEnd(const EntryPtr& entry);
    // Takes a listed entry out; nothing for one not listed.
    void Remove(const EntryPtr& entry);
    // Takes the least recently used entry out and returns it; empty when
    // there is none.
    EntryPtr RemoveOldest();

private:
    using Order = std::list<EntryPtr>;
    struct Key {
        uint32_t hash;
        CAtlString identifier;
        bool operator==(const Key& other) const
        {
            return hash == other.hash && identifier == other.identifier;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& key) const { return key.hash; }
    };
    static Key KeyOf(const EntryPtr& entry);

    Order m_order;
    // Per key the positions of its entries, oldest first.
    std::unordered_map<Key, std::vector<Order::iterator>, KeyHash> m_index;
};
