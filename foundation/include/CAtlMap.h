/*
 * Finds values by key through an array of singly linked chains, with each node placed by its hash
 * modulo the bucket count. Lookups, insertions and removals by key start in GetNode, which yields
 * the node, its bucket and its predecessor; CreateNode and Unlink with FreeNode then change the
 * chain. Crossing a threshold rebuilds the bucket array by relinking the same nodes, so a POSITION
 * survives a rehash and ends only with its element. KTraits must give equal keys equal hashes, or
 * a stored key would not be found.
 */
#pragma once

// A chained hash map. Every map of the system starts with 17 buckets, an
// optimal load of 0.75 and thresholds of 0.25 and 2.25; the bucket array is
// allocated on the first insertion. Iteration runs in bucket order and, in a
// bucket, newest first: callers' output follows that order, so the sizes,
// thresholds and hashes here must not change.

#include "CAtlPlex.h"
#include "CElementTraits.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

template <typename K, typename V, class KTraits = CElementTraits<K>, class VTraits = CElementTraits<V>>
class CAtlMap {
public:
    typedef typename KTraits::INARGTYPE KINARGTYPE;
    typedef typename KTraits::OUTARGTYPE KOUTARGTYPE;
    typedef typename VTraits::INARGTYPE VINARGTYPE;
    typedef typename VTraits::OUTARGTYPE VOUTARGTYPE;

    class CPair : public __POSITION {
    protected:
        explicit CPair(KINARGTYPE key)
            : m_key(key)
            , m_value()
        {
        }

    public:
        // Const because the node sits in the bucket of this key's hash; a changed key could no
        // longer be found.
        const K m_key;
        V m_value;
    };

private:
    class CNode : public CPair {
    public:
        CNode(KINARGTYPE key, uint32_t hash)
            : CPair(key)
            , m_nHash(hash)
        {
        }
        CNode* m_pNext = nullptr;
        // The full hash, not the bucket number, so that rehashing and iteration can work out the
        // bucket for the current size without hashing the key again.
        uint32_t m_nHash;
    };

public:
    explicit CAtlMap(unsigned int bucketCount = 17, float optimalLoad = 0.75f, float lowThreshold = 0.25f,
        float highThreshold = 2.25f, unsigned int blockSize = 10)
        : m_nBins(bucketCount ? bucketCount : 17)
        , m_fOptimalLoad(optimalLoad)
        , m_fLoThreshold(lowThreshold)
        , m_fHiThreshold(highThreshold)
        , m_nBlockSize(blockSize ? blockSize : 10)
    {
        UpdateRehashThresholds();
    }
    CAtlMap(const CAtlMap&) = delete;
    CAtlMap& operator=(const CAtlMap&) = delete;
    ~CAtlMap() { RemoveAll(); }

    size_t GetCount() const { return m_nElements; }
    bool IsEmpty() const { return m_nElements == 0; }
    unsigned int GetHashTableSize() const { return m_nBins; }

    bool Lookup(KINARGTYPE key, VOUTARGTYPE value) const
    {
        uint32_t bin, hash;
        CNode* prev;
        const CNode* node = GetNode(key, bin, hash, prev);
        // When the key is absent, value is not assigned.
        if (!node)
            return false;
        value = node->m_value;
        return true;
    }
    const CPair* Lookup(KINARGTYPE key) const
    {
        uint32_t bin, hash;
        CNode* prev;
        return GetNode(key, bin, hash, prev);
    }
    CPair* Lookup(KINARGTYPE key)
    {
        uint32_t bin, hash;
        CNode* prev;
        return GetNode(key, bin, hash, prev);
    }

    // The value of key, default-constructed first when the key is absent.
    V& operator[](KINARGTYPE key)
    {
        uint32_t bin, hash;
        CNode* prev;
        CNode* node = GetNode(key, bin, hash, prev);
        if (!node)
            node = CreateNode(key, bin, hash);
        return node->m_value;
    }
    POSITION SetAt(KINARGTYPE key, VINARGTYPE value)
    {
        uint32_t bin, hash;
        CNode* prev;
        CNode* node = GetNode(key, bin, hash, prev);
        if (!node) {
            node = CreateNode(key, bin, hash);
            try {
                node->m_value = value;
            } catch (...) {
                // Removes the half-made entry, so a failed assignment leaves no key with a default
                // value. It goes by position because CreateNode may have rehashed, which makes the
                // bin found above out of date.
                RemoveAtPos(node);
                throw;
            }
        } else {
            node->m_value = value;
        }
        return node;
    }
    void SetValueAt(POSITION pos, VINARGTYPE value) { static_cast<CNode*>(pos)->m_value = value; }

    // False when the key is absent.
    bool RemoveKey(KINARGTYPE key)
    {
        uint32_t bin, hash;
        CNode* prev;
        CNode* node = GetNode(key, bin, hash, prev);
        if (!node)
            return false;
        // Unlinking comes first: FreeNode destroys the node and may rehash, which walks every
        // chain.
        Unlink(node, bin, prev);
        FreeNode(node);
        return true;
    }
    void RemoveAtPos(POSITION pos)
    {
        CNode* node = static_cast<CNode*>(pos);
        const uint32_t bin = node->m_nHash % m_nBins;
        CNode* prev = nullptr;
        // Chains have no back links, so the predecessor is found by walking from the bucket's
        // first node. The node must belong to this map, or the walk runs off the end of the chain.
        for (CNode* n = m_ppBins[bin]; n != node; n = n->m_pNext)
            prev = n;
        Unlink(node, bin, prev);
        FreeNode(node);
    }
    // Keeps the bucket count: the next insertion allocates that many buckets.
    void RemoveAll()
    {
        DisableAutoRehash();
        if (m_ppBins) {
            for (unsigned int i = 0; i < m_nBins; ++i) {
                CNode* node = m_ppBins[i];
                while (node) {
                    // The link is read before the node is destroyed. Slots are not recycled one by
                    // one, as FreePlexes drops all the blocks below.
                    CNode* next = node->m_pNext;
                    node->~CNode();
                    node = next;
                }
            }
        }
        delete[] m_ppBins;
        m_ppBins = nullptr;
        m_nElements = 0;
        FreePlexes();
        EnableAutoRehash();
    }

    POSITION GetStartPosition() const
    {
        if (!m_ppBins || m_nElements == 0)
            return nullptr;
        for (unsigned int i = 0; i < m_nBins; ++i) {
            if (m_ppBins[i])
                return m_ppBins[i];
        }
        return nullptr;
    }
    // Each hands out the node at pos and moves pos on (null after the last).
    CPair* GetNext(POSITION& pos)
    {
        CNode* node = static_cast<CNode*>(pos);
        pos = FindNextNode(node);
        return node;
    }
    const CPair* GetNext(POSITION& pos) const
    {
        CNode* node = static_cast<CNode*>(pos);
        pos = FindNextNode(node);
        return node;
    }
    V& GetNextValue(POSITION& pos) { return GetNext(pos)->m_value; }
    const V& GetNextValue(POSITION& pos) const { return GetNext(pos)->m_value; }
    const K& GetNextKey(POSITION& pos) const { return GetNext(pos)->m_key; }
    void GetNextAssoc(POSITION& pos, KOUTARGTYPE key, VOUTARGTYPE value) const
    {
        const CPair* pair = GetNext(pos);
        key = pair->m_key;
        value = pair->m_value;
    }
    const K& GetKeyAt(POSITION pos) const { return static_cast<const CNode*>(pos)->m_key; }
    V& GetValueAt(POSITION pos) { return static_cast<CNode*>(pos)->m_value; }
    const V& GetValueAt(POSITION pos) const { return static_cast<const CNode*>(pos)->m_value; }

    // Returns false for 0 buckets. A map that holds elements keeps them and
    // is rehashed instead, since dropping the array would lose every node.
    bool InitHashTable(unsigned int bucketCount, bool allocateNow = true)
    {
        if (bucketCount == 0)
            return false;
        // allocateNow plays no part here, since a map with elements already has its array.
        if (m_nElements > 0) {
            Rehash(bucketCount);
            return true;
        }
        delete[] m_ppBins;
        m_ppBins = nullptr;
        if (allocateNow)
            m_ppBins = new CNode*[bucketCount]();
        m_nBins = bucketCount;
        UpdateRehashThresholds();
        return true;
    }
    // 0 chooses the size for the current count.
    void Rehash(unsigned int bucketCount = 0)
    {
        if (bucketCount == 0)
            bucketCount = PickSize(m_nElements);
        if (bucketCount == m_nBins)
            return;
        if (m_ppBins) {
            // The new array is obtained before any node is touched, so a failed allocation leaves
            // the map as it was.
            CNode** bins = new CNode*[bucketCount]();
            for (unsigned int i = 0; i < m_nBins; ++i) {
                CNode* node = m_ppBins[i];
                while (node) {
                    CNode* next = node->m_pNext;
                    const uint32_t bin = node->m_nHash % bucketCount;
                    // Each node goes to the front of its new chain, so two nodes that share both
                    // the old and the new bucket swap their order. Iteration order depends on
                    // this. A hash of 40 moves from bucket 6 of 17 to bucket 40 of 53.
                    node->m_pNext = bins[bin];
                    bins[bin] = node;
                    node = next;
                }
            }
            delete[] m_ppBins;
            m_ppBins = bins;
        }
        // Before the first insertion there is no array, and only the count and thresholds change.
        m_nBins = bucketCount;
        UpdateRehashThresholds();
    }
    // While disabled (counted), insertions and removals never rehash.
    void DisableAutoRehash() { ++m_nLockCount; }
    // Does not rehash by itself; a crossed threshold is acted on by the next insertion or removal.
    // Surplus calls are ignored, so the unsigned count cannot wrap.
    void EnableAutoRehash()
    {
        if (m_nLockCount > 0)
            --m_nLockCount;
    }

protected:
    // Fills bin and hash even when nothing is found, because CreateNode needs them. prev is the
    // node before the match, or null when the match is first in its chain.
    CNode* GetNode(KINARGTYPE key, uint32_t& bin, uint32_t& hash, CNode*& prev) const
    {
        hash = KTraits::Hash(key);
        bin = hash % m_nBins;
        prev = nullptr;
        if (!m_ppBins)
            return nullptr;
        for (CNode* node = m_ppBins[bin]; node; node = node->m_pNext) {
            // The stored hash is compared first, which spares most unequal keys the full
            // comparison.
            if (node->m_nHash == hash && KTraits::CompareElements(node->m_key, key))
                return node;
            prev = node;
        }
        return nullptr;
    }

    // The caller must have made sure that the key is absent; no check for duplicates is made here.
    // bin must fit the current bucket count.
    CNode* CreateNode(KINARGTYPE key, uint32_t bin, uint32_t hash)
    {
        if (!m_ppBins)
            m_ppBins = new CNode*[m_nBins]();
        if (!m_pFree)
            CAtlPlex::Create<CNode>(m_pBlocks, m_pFree, m_nBlockSize);
        CAtlPlex::FreeSlot* slot = m_pFree;
        m_pFree = slot->next;
        CNode* node;
        try {
            node = ::new (static_cast<void*>(slot)) CNode(key, hash);
        } catch (...) {
            // Gives the slot back to the free list, since no node came to live in it.
            m_pFree = ::new (static_cast<void*>(slot)) CAtlPlex::FreeSlot { m_pFree };
            throw;
        }
        node->m_pNext = m_ppBins[bin];
        m_ppBins[bin] = node;
        ++m_nElements;
        // Runs after the node is linked, so the new node is moved with the rest and its address
        // stays good for the return. With 17 buckets the 39th element triggers it: 39 / 0.75 = 52,
        // which gives 53 buckets.
        if (m_nElements > m_nHiRehashThreshold && m_nLockCount == 0)
            Rehash(PickSize(m_nElements));
        return node;
    }

    // The node must already be out of its chain.
    void FreeNode(CNode* node)
    {
        node->~CNode();
        m_pFree = ::new (static_cast<void*>(node)) CAtlPlex::FreeSlot { m_pFree };
        --m_nElements;
        if (m_nElements < m_nLoRehashThreshold && m_nLockCount == 0)
            Rehash(PickSize(m_nElements));
        // The blocks go with the last element, but the bucket array stays for later insertions.
        if (m_nElements == 0)
            FreePlexes();
    }

    // The next node of the chain, else the first node of the next non-empty bucket.
    CNode* FindNextNode(const CNode* node) const
    {
        if (node->m_pNext)
            return node->m_pNext;
        // The stored hash tells which bucket the node is in, so a POSITION needs no bucket index
        // of its own.
        for (unsigned int i = node->m_nHash % m_nBins + 1; i < m_nBins; ++i) {
            if (m_ppBins[i])
                return m_ppBins[i];
        }
        return nullptr;
    }

    // The first prime of the table at or above count / optimal load.
    unsigned int PickSize(size_t count) const
    {
        static const unsigned int primes[] = { 17, 23, 29, 37, 41, 53, 67, 83, 103, 131, 163, 211, 257, 331,
            409, 521, 647, 821, 1031, 1291, 1627, 2053, 2591, 3251, 4099, 5167, 6521, 8209, 10331, 13007,
            16411, 20663, 26017, 32771, 41299, 52021, 65537, 82571, 104033, 131101, 165161, 208067, 262147,
            330287, 416147, 524309, 660563, 832291, 1048583, 1321139, 1664543, 2097169, 2642257, 3329023,
            4194319, 5284493, 6658049, 8388617, 10568993, 13316089, 4294967295u };
        // The quotient is cut to a whole number: a count of 40 gives 53.33, then 53, and so 53
        // buckets. A count of 0 gives the smallest size, 17.
        const float estimate = static_cast<float>(count) / m_fOptimalLoad;
        const unsigned int bins
            = estimate >= 4294967295.0f ? 4294967295u : static_cast<unsigned int>(estimate);
        for (unsigned int prime : primes) {
            if (prime >= bins)
                return prime == 4294967295u ? bins : prime;
        }
        return bins;
    }

private:
    void UpdateRehashThresholds()
    {
        // Must be called whenever m_nBins changes. Fractions are dropped: 17 buckets give 2.25 *
        // 17 = 38.25, so 38 elements still fit without growth.
        m_nHiRehashThreshold = static_cast<size_t>(m_fHiThreshold * static_cast<float>(m_nBins));
        m_nLoRehashThreshold = static_cast<size_t>(m_fLoThreshold * static_cast<float>(m_nBins));
        // A low threshold of 0 means the map never shrinks by itself. With the default factors
        // this holds up to 67 buckets (16.75, cut to 16); 163 buckets give 40, so falling to 39
        // elements shrinks the map to 53.
        if (m_nLoRehashThreshold < 17)
            m_nLoRehashThreshold = 0;
    }
    void Unlink(CNode* node, uint32_t bin, CNode* prev)
    {
        if (prev)
            prev->m_pNext = node->m_pNext;
        else
            m_ppBins[bin] = node->m_pNext;
    }
    void FreePlexes()
    {
        // Only for a map without live nodes: the blocks are released without destroying elements,
        // and the free list points into them.
        m_pFree = nullptr;
        CAtlPlex::FreeDataChain(m_pBlocks);
        m_pBlocks = nullptr;
    }

    CNode** m_ppBins = nullptr;
    size_t m_nElements = 0;
    // The size the array has, or will have once it is allocated.
    unsigned int m_nBins;
    float m_fOptimalLoad;
    float m_fLoThreshold;
    float m_fHiThreshold;
    size_t m_nHiRehashThreshold = 0;
    size_t m_nLoRehashThreshold = 0;
    unsigned int m_nLockCount = 0;
    unsigned int m_nBlockSize;
    CAtlPlex* m_pBlocks = nullptr;
    CAtlPlex::FreeSlot* m_pFree = nullptr;
};
