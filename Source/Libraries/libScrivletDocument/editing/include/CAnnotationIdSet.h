#pragma once

// A set of object ids in one flat table. Edits of a whole page ask "was this
// id there?" of every object on both sides of the change; a node per id
// (std::unordered_set) made each such listing cost a heap allocation per
// object and a cache miss per look-up once the page outgrew the cache.

#include "AnnotationTypes.h"

#include <cstddef>
#include <vector>

class CAnnotationIdSet {
public:
    CAnnotationIdSet() = default;
    // Room for `expected` ids without growing.
    explicit CAnnotationIdSet(size_t expected);
    CAnnotationIdSet(const ANNOTATION_ID* first, const ANNOTATION_ID* last);

    // False when the id was there already.
    bool insert(ANNOTATION_ID id);
    bool contains(ANNOTATION_ID id) const;
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }

private:
    void reserve(size_t expected);
    size_t slotOf(ANNOTATION_ID id) const;

    // A power of two of slots, at most half of them used; the id that marks
    // a free slot is kept aside in m_holdsFree.
    std::vector<ANNOTATION_ID> m_slots;
    size_t m_count = 0;
    unsigned m_shift = 0;
    bool m_holdsFree = false;
};
