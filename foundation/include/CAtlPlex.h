#pragma once

// Node blocks of the lists and maps: one malloc block holds a link to the
// previous block followed by a fixed number of node slots, so that inserting
// allocates once per block. Unused slots are chained into a free list.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

struct CAtlPlex {
    CAtlPlex* pNext;

    // A slot on the free list; a node's storage is at least this large.
    struct FreeSlot {
        FreeSlot* next;
    };

    // Allocates a block of count slots of Node in front of head and chains
    // its slots, first slot first, in front of freeList. Throws std::bad_alloc.
    template <class Node> static void Create(CAtlPlex*& head, FreeSlot*& freeList, size_t count)
    {
        static_assert(sizeof(Node) >= sizeof(FreeSlot) && alignof(Node) <= alignof(std::max_align_t),
            "node slots must hold a free-list link and fit malloc's alignment");
        if (count == 0 || count > (SIZE_MAX - headerSize<Node>()) / sizeof(Node))
            throw std::bad_alloc();
        void* memory = std::malloc(headerSize<Node>() + count * sizeof(Node));
        if (!memory)
            throw std::bad_alloc();
        CAtlPlex* block = ::new (memory) CAtlPlex { head };
        head = block;
        char* slotMemory = static_cast<char*>(memory) + headerSize<Node>();
        for (size_t i = count; i-- > 0;)
            freeList = ::new (static_cast<void*>(slotMemory + i * sizeof(Node))) FreeSlot { freeList };
    }

    static void FreeDataChain(CAtlPlex* head) noexcept
    {
        while (head) {
            CAtlPlex* next = head->pNext;
            std::free(head);
            head = next;
        }
    }

private:
    template <class Node> static constexpr size_t headerSize()
    {
        return (sizeof(CAtlPlex) + alignof(Node) - 1) / alignof(Node) * alignof(Node);
    }
};
