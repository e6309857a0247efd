#pragma once

// What the node lists (manifests, organizations, folders, items) share:
// their arrays of node slots, looked through, grown, filled from another
// list and disposed alike, and the cache form of the three that are cached:
// the list record (array reference at 0, count at 8, for items the capacity
// at 16, written equal to the count), then the pointer array, then each
// node's subtree, each array slot linked just before its node is written.

#include "CGallery.h"
#include "CGalleryNodeEnumerator.h"
#include "CGalleryOrganizationEnumerator.h"
#include "GalleryCacheFixup.h"
#include "GalleryCacheWrite.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace GalleryNodeList {

// The capacity after the given one is used up: small steps first, then by 4096.
inline uint64_t NextCapacity(uint64_t capacity)
{
    switch (capacity) {
    case 0:
        return 16;
    case 16:
        return 64;
    case 64:
        return 256;
    case 256:
        return 4096;
    case 4096:
        return 16384;
    default:
        return capacity + 4096;
    }
}

template <class T> T* NodeOf(const CGalleryNodeSlot<T>& slot)
{
    return slot.m_pNode;
}
inline CGalleryOrganization* NodeOf(const CGalleryOrganizationSlot& slot)
{
    return slot.m_pOrganization;
}

// The first slot holding node; count when none does.
template <class Slot, class Node> uint64_t Find(const Slot* slots, uint64_t count, const Node* node)
{
    for (uint64_t i = 0; i < count; ++i) {
        if (NodeOf(slots[i]) == node)
            return i;
    }
    return count;
}

// The first node whose identifier is equal by CGallery::CompareStrings;
// count when none is.
template <class Slot> uint64_t FindIdentifier(const Slot* slots, uint64_t count, const wchar_t* identifier)
{
    for (uint64_t i = 0; i < count; ++i) {
        const auto* node = NodeOf(slots[i]);
        if (node && CGallery::CompareStrings(node->GetIdentifier(), identifier) == 0)
            return i;
    }
    return count;
}

// Keeps the slots not marked (marked[i] for slot i; slots past its end
// stay), in their order, in one pass; the freed tail is zeroed. The new
// count.
template <class Slot> uint64_t KeepUnmarked(Slot* slots, uint64_t count, const std::vector<bool>& marked)
{
    uint64_t kept = 0;
    for (uint64_t i = 0; i < count; ++i) {
        if (i < marked.size() && marked[i])
            continue;
        if (kept != i)
            std::memcpy(static_cast<void*>(slots + kept), static_cast<const void*>(slots + i), sizeof(Slot));
        ++kept;
    }
    if (kept < count)
        std::memset(static_cast<void*>(slots + kept), 0, (count - kept) * sizeof(Slot));
    return kept;
}

// No array exactly when empty; with deep, every node there and sound.
template <class Slot> bool SanityChecks(const Slot* slots, uint64_t count, bool deep)
{
    if (!slots)
        return count == 0;
    if (!deep)
        return true;
    for (uint64_t i = 0; i < count; ++i) {
        const auto* node = NodeOf(slots[i]);
        if (!node || !node->PerformSanityChecks(true))
            return false;
    }
    return true;
}

// Disposes and deletes every node the slots hold; the array stays.
template <class Slot> void DisposeNodes(const Slot* slots, uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i) {
        auto* node = NodeOf(slots[i]);
        if (!node)
            continue;
        node->Dispose();
        std::remove_pointer_t<decltype(node)>::DeleteInstance(&node);
    }
}

// Puts node before element index (index <= count), the array one longer.
// The caller passes copies of its fields: a list in a cache block may lie
// at a 4-byte offset, too loose for pointers to its 8-byte fields.
template <class Slot, class Node> HRESULT Insert(Slot** slots, uint64_t* count, uint64_t index, Node* node)
{
    HRESULT hr = CGallery::ReallocateMemory(*count, *count + 1, sizeof(Slot), slots);
    if (FAILED(hr))
        return hr;
    std::memmove(*slots + index + 1, *slots + index, (*count - index) * sizeof(Slot));
    Node* stored = node;
    std::memcpy(*slots + index, &stored, sizeof stored);
    ++*count;
    return S_OK;
}

// Adds nodeAt(0) .. nodeAt(count - 1) in order by add(node), up to the first
// failure; S_FALSE when count is 0. Counted first and read afresh each time:
// a list added to itself grows, and its array moves, while it is read.
template <class NodeAt, class Add> HRESULT AddRange(uint64_t count, NodeAt nodeAt, Add add)
{
    if (count == 0)
        return S_FALSE;
    for (uint64_t i = 0; i < count; ++i) {
        const HRESULT hr = add(nodeAt(i));
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// nodeAt(i) gives element i; writeNode(node) writes its subtree.
template <class NodeAt, class WriteNode>
HRESULT Serialize(CGallerySerializationStream* stream, unsigned long recordSize, uint64_t count,
    NodeAt nodeAt, WriteNode writeNode)
{
    if (!stream)
        return E_INVALIDARG;
    GalleryCacheWrite::Record record(recordSize);
    record.Put64(8, count);
    if (recordSize >= 24)
        record.Put64(16, count);
    unsigned long position = 0;
    HRESULT hr = record.Write(stream, &position);
    if (FAILED(hr) || count == 0)
        return hr;
    const unsigned long array = stream->GetPosition();
    if (FAILED(hr = GalleryCacheWrite::Link(stream, position, 0)))
        return hr;
    static const unsigned char zeros[8] = {};
    for (uint64_t i = 0; i < count; ++i) {
        if (FAILED(hr = stream->Write(zeros, sizeof zeros)))
            return hr;
    }
    for (uint64_t i = 0; i < count; ++i) {
        if (FAILED(hr = GalleryCacheWrite::Link(stream, array, static_cast<unsigned long>(i * 8))))
            return hr;
        if (FAILED(hr = writeNode(nodeAt(i))))
            return hr;
    }
    return S_OK;
}

// The list's own record is claimed already. slots and count are the stored
// fields; on success *out is the resolved array. Every element is claimed
// as a Node record and fixed up by fixNode(node).
template <class Node, class Slot, class FixNode>
HRESULT Fixup(GalleryCacheFixup& fixup, Slot* slots, uint64_t count, Slot** out, FixNode fixNode)
{
    static_assert(sizeof(Slot) == sizeof(Node*), "a slot is one node pointer");
    *out = nullptr;
    if (count == 0)
        return slots ? E_POINTER : S_OK;
    if (count > UINT32_MAX / sizeof(Slot) || !fixup.Forward(slots, out, false, count * sizeof(Slot)))
        return E_POINTER;
    for (uint64_t i = 0; i < count; ++i) {
        // Copied out and back: a slot may lie at a 4-byte offset.
        Node* stored = nullptr;
        std::memcpy(&stored, &(*out)[i], sizeof stored);
        Node* node = nullptr;
        if (!fixup.Forward(stored, &node, false))
            return E_POINTER;
        std::memcpy(&(*out)[i], &node, sizeof node);
        const HRESULT hr = fixNode(node);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

} // namespace GalleryNodeList
