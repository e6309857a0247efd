#pragma once

// The pointer that selected each object of a selection, in one flat table.
// Selecting or grouping a whole page puts in or takes out every object of
// several selections at once; a node per object (std::unordered_map) made
// that a heap allocation and a free per object and selection, and the
// freed nodes then cost the allocator a walk over all of them once the
// emptied tables went.

#include "AnnotationTypes.h"
#include "POINTER_ID.h"

#include <cstddef>
#include <vector>

class CAnnotationSelectorMap {
public:
    // Puts the id in with its selector, or gives it this selector.
    void set(ANNOTATION_ID id, POINTER_ID selector);
    // False when the id was not there.
    bool erase(ANNOTATION_ID id);
    // The id's selector, or null; valid until the next change.
    const POINTER_ID* find(ANNOTATION_ID id) const;
    bool contains(ANNOTATION_ID id) const { return find(id) != nullptr; }
    // Room for `expected` ids without growing.
    void reserve(size_t expected);
    // Empties the table and keeps its room.
    void clear();
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }

private:
    struct Slot {
        ANNOTATION_ID id;
        POINTER_ID selector;
    };
    size_t homeOf(ANNOTATION_ID id) const;
    // The slot holding the id, or the free slot where it would go.
    size_t slotOf(ANNOTATION_ID id) const;

    // A power of two of slots, at most half of them used; the id that marks
    // a free slot is kept aside, with its selector.
    std::vector<Slot> m_slots;
    size_t m_count = 0;
    unsigned m_shift = 0;
    bool m_holdsFree = false;
    POINTER_ID m_freeSelector;
};
