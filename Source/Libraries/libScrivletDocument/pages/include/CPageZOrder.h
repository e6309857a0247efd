#pragma once

// A page's foreground: the ids of the objects shown, bottom first, with a
// count of each id kept beside them, so that asking whether an object is on
// the page never walks it (a deletion asked that of every object it took
// away, each time across the whole page).

#include "CAtlArray.h"
#include "LessonDeclarations.h"

#include <unordered_map>

class CPageZOrder {
public:
    size_t GetCount() const { return m_ids.GetCount(); }
    bool IsEmpty() const { return m_ids.IsEmpty(); }
    ANNOTATION_ID operator[](size_t index) const { return m_ids[index]; }
    // The ids as an array, for readers that copy or search it.
    operator const CAtlArray<ANNOTATION_ID>&() const { return m_ids; }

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

    CAtlArray<ANNOTATION_ID> m_ids;
    std::unordered_map<ANNOTATION_ID, unsigned> m_counts;
};
