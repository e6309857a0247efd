/*
 * Keeps elements in order, with insertion and removal at a known position that need no search.
 * Insertions go through NewNode, which takes a slot, builds the element and counts it; the calling
 * method then joins the neighbours. Removals unlink the node first and hand it to FreeNode. A node
 * stays at its address while it lives, so a POSITION holds until its own element is removed.
 * Positions are cast back to nodes unchecked: except where null is given a meaning, they must name
 * a live node of this list.
 */
#pragma once

// A doubly linked list whose nodes come from blocks of ten and are recycled
// through a free list; a POSITION is the address of a node.

#include "CAtlPlex.h"
#include "CElementTraits.h"

#include <stdexcept>

template <typename E, class ETraits = CElementTraits<E>> class CAtlList {
public:
    typedef typename ETraits::INARGTYPE INARGTYPE;

private:
    // Deriving from __POSITION lets a node's address serve as the opaque POSITION and be cast back
    // without a lookup.
    class CNode : public __POSITION {
    public:
        explicit CNode(INARGTYPE element)
            : m_element(element)
        {
        }
        CNode* m_pNext = nullptr;
        CNode* m_pPrev = nullptr;
        E m_element;
    };

public:
    explicit CAtlList(unsigned int blockSize = 10)
        : m_nBlockSize(blockSize ? blockSize : 10)
    {
    }
    CAtlList(const CAtlList&) = delete;
    CAtlList& operator=(const CAtlList&) = delete;
    ~CAtlList() { RemoveAll(); }

    size_t GetCount() const { return m_nElements; }
    bool IsEmpty() const { return m_nElements == 0; }

    POSITION GetHeadPosition() const { return m_pHead; }
    POSITION GetTailPosition() const { return m_pTail; }
    // The four end accessors throw std::out_of_range on an empty list, as RemoveHead and
    // RemoveTail do.
    E& GetHead() { return NodeOrThrow(m_pHead)->m_element; }
    const E& GetHead() const { return NodeOrThrow(m_pHead)->m_element; }
    E& GetTail() { return NodeOrThrow(m_pTail)->m_element; }
    const E& GetTail() const { return NodeOrThrow(m_pTail)->m_element; }

    // Hand out the element at pos and move pos to its neighbour (null at the end).
    E& GetNext(POSITION& pos)
    {
        CNode* node = static_cast<CNode*>(pos);
        // pos moves on before the element is handed out, so a caller that kept the old position
        // may remove that node and go on with pos.
        pos = node->m_pNext;
        return node->m_element;
    }
    const E& GetNext(POSITION& pos) const
    {
        const CNode* node = static_cast<const CNode*>(pos);
        pos = node->m_pNext;
        return node->m_element;
    }
    E& GetPrev(POSITION& pos)
    {
        CNode* node = static_cast<CNode*>(pos);
        pos = node->m_pPrev;
        return node->m_element;
    }
    const E& GetPrev(POSITION& pos) const
    {
        const CNode* node = static_cast<const CNode*>(pos);
        pos = node->m_pPrev;
        return node->m_element;
    }
    E& GetAt(POSITION pos) { return static_cast<CNode*>(pos)->m_element; }
    const E& GetAt(POSITION pos) const { return static_cast<const CNode*>(pos)->m_element; }
    void SetAt(POSITION pos, INARGTYPE element) { static_cast<CNode*>(pos)->m_element = element; }

    POSITION AddHead(INARGTYPE element)
    {
        // The node is built before any link changes, so a failed allocation or a throwing copy
        // leaves the list as it was. In an empty list the node becomes both head and tail.
        CNode* node = NewNode(element, nullptr, m_pHead);
        if (m_pHead)
            m_pHead->m_pPrev = node;
        else
            m_pTail = node;
        m_pHead = node;
        return node;
    }
    POSITION AddTail(INARGTYPE element)
    {
        CNode* node = NewNode(element, m_pTail, nullptr);
        if (m_pTail)
            m_pTail->m_pNext = node;
        else
            m_pHead = node;
        m_pTail = node;
        return node;
    }
    // A null position inserts at the head.
    POSITION InsertBefore(POSITION pos, INARGTYPE element)
    {
        if (!pos)
            return AddHead(element);
        CNode* old = static_cast<CNode*>(pos);
        // old->m_pPrev is read here for the new node and again below for the left neighbour, so it
        // is overwritten last.
        CNode* node = NewNode(element, old->m_pPrev, old);
        if (old->m_pPrev)
            old->m_pPrev->m_pNext = node;
        else
            m_pHead = node;
        old->m_pPrev = node;
        return node;
    }
    // A null position inserts at the tail.
    POSITION InsertAfter(POSITION pos, INARGTYPE element)
    {
        if (!pos)
            return AddTail(element);
        CNode* old = static_cast<CNode*>(pos);
        CNode* node = NewNode(element, old, old->m_pNext);
        if (old->m_pNext)
            old->m_pNext->m_pPrev = node;
        else
            m_pTail = node;
        old->m_pNext = node;
        return node;
    }

    E RemoveHead()
    {
        CNode* node = NodeOrThrow(m_pHead);
        // Copied out first, because RemoveAt destroys the element; if the copy throws, the list
        // still holds it.
        E element(node->m_element);
        RemoveAt(node);
        return element;
    }
    E RemoveTail()
    {
        CNode* node = NodeOrThrow(m_pTail);
        E element(node->m_element);
        RemoveAt(node);
        return element;
    }
    void RemoveAt(POSITION pos)
    {
        CNode* node = static_cast<CNode*>(pos);
        // A missing neighbour means the node was an end of the list, so the head or tail moves
        // instead; for a sole element both become null.
        if (node->m_pPrev)
            node->m_pPrev->m_pNext = node->m_pNext;
        else
            m_pHead = node->m_pNext;
        if (node->m_pNext)
            node->m_pNext->m_pPrev = node->m_pPrev;
        else
            m_pTail = node->m_pPrev;
        FreeNode(node);
    }
    void RemoveAll()
    {
        while (m_nElements > 0) {
            CNode* node = m_pHead;
            // The next node is read before FreeNode overwrites this one. Back links of the
            // remaining nodes go stale meanwhile, which does not matter since all of them are
            // going.
            m_pHead = node->m_pNext;
            FreeNode(node);
        }
        m_pHead = m_pTail = nullptr;
    }

    // The first node after startAfter (from the head when null) whose element equals element.
    POSITION Find(INARGTYPE element, POSITION startAfter = nullptr) const
    {
        // Passing the last match back finds the next duplicate: in 5, 7, 5 a search for 5 gives
        // the first node, then the third, then null.
        CNode* node = startAfter ? static_cast<CNode*>(startAfter)->m_pNext : m_pHead;
        for (; node; node = node->m_pNext) {
            if (ETraits::CompareElements(node->m_element, element))
                return node;
        }
        return nullptr;
    }
    // Null when index is at or beyond the count.
    POSITION FindIndex(size_t index) const
    {
        if (index >= m_nElements)
            return nullptr;
        CNode* node = m_pHead;
        while (index-- > 0)
            node = node->m_pNext;
        return node;
    }

protected:
    // A slot from the free list, with a new block when the list is empty.
    void* GetFreeNode()
    {
        // With the default block size the eleventh live element is the first to need a second
        // block.
        if (!m_pFree)
            CAtlPlex::Create<CNode>(m_pBlocks, m_pFree, m_nBlockSize);
        CAtlPlex::FreeSlot* slot = m_pFree;
        m_pFree = slot->next;
        return slot;
    }

private:
    // Sets only the new node's own links; the caller must still point the neighbours, head and
    // tail at it.
    CNode* NewNode(INARGTYPE element, CNode* prev, CNode* next)
    {
        void* slot = GetFreeNode();
        CNode* node;
        try {
            node = ::new (slot) CNode(element);
        } catch (...) {
            // The slot has already left the free list, so it is pushed back before the exception
            // goes on; otherwise it would stay unused until the blocks are freed.
            m_pFree = ::new (slot) CAtlPlex::FreeSlot { m_pFree };
            throw;
        }
        node->m_pPrev = prev;
        node->m_pNext = next;
        ++m_nElements;
        return node;
    }
    // Destroys the element and recycles its slot; the last one frees every block.
    void FreeNode(CNode* node)
    {
        node->~CNode();
        // The old m_pFree is read into the slot before the assignment replaces it. The next
        // insertion takes this slot first, so the address of a removed node may soon name another
        // element.
        m_pFree = ::new (static_cast<void*>(node)) CAtlPlex::FreeSlot { m_pFree };
        if (--m_nElements == 0) {
            m_pHead = m_pTail = nullptr;
            // The free list runs through the blocks themselves, so it must be dropped together
            // with them.
            m_pFree = nullptr;
            CAtlPlex::FreeDataChain(m_pBlocks);
            m_pBlocks = nullptr;
        }
    }
    static CNode* NodeOrThrow(CNode* node)
    {
        if (!node)
            throw std::out_of_range("CAtlList is empty");
        return node;
    }

    CNode* m_pHead = nullptr;
    CNode* m_pTail = nullptr;
    size_t m_nElements = 0;
    CAtlPlex* m_pBlocks = nullptr;
    CAtlPlex::FreeSlot* m_pFree = nullptr;
    unsigned int m_nBlockSize;
};
