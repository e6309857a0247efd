#pragma once

// The cache form shared by the node lists (organizations, folders, items):
// the list record (array reference at 0, count at 8, for items the capacity
// at 16, written equal to the count), then the pointer array, then each
// node's subtree, each array slot linked just before its node is written.

#include "GalleryCacheFixup.h"
#include "GalleryCacheWrite.h"

#include <cstdint>
#include <cstring>

namespace GalleryNodeList {

// nodeAt(i) gives element i; writeNode(node) writes its subtree.
template <class NodeAt, class WriteNode>
HRESULT Serialize(CGallerySerializationStream* stream, unsigned long recordSize, uint64_t count, NodeAt nodeAt,
    WriteNode writeNode)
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
