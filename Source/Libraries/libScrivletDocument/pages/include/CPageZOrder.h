#pragma once

// A page's foreground: the ids of the objects shown, bottom first, with a
// count of each id kept beside them, so that asking whether an object is on
// the page never walks it (a deletion asked that of every object it took
// away, each time across the whole page).

#include "CAtlArray.h"
#include "LessonDeclarations.h"

#include <deque>
#include <unordered_map>

class CPageZOrder {
public:
    size_t GetCount() const { return m_ids.size(); }
    bool IsEmpty() const { return m_ids.empty(); }
    ANNOTATION_ID operator[](size_t index) const { return m_ids[index]; }
    // The ids, bottom first, into an array that is emptied first.
    void CopyTo(CAtlArray<ANNOTATION_ID>& ids) const;

    bool Has(ANNOTATION_ID id) const { return m_counts.count(id) != 0; }
    // The first place of the id, -1 when it is not shown.
    size_t IndexOf(ANNOTATION_ID id) const;

    void Add(ANNOTATION_ID id);
    void InsertAt(size_t index, ANNOTATION_ID id);
    void RemoveAt(size_t index);
    void RemoveAll();
    void Copy(const CAtlArray<ANNOTATION_ID>& ids);

private:
    void Count(ANNOTATION_ID id);
    void Uncount(ANNOTATION_ID id);

    // A deque: objects leave from the bottom or the top one by one (a page
    // cleared, a group made of the objects above it) without moving the rest.
    std::deque<ANNOTATION_ID> m_ids;
    std::unordered_map<ANNOTATION_ID, unsigned> m_counts;
};
