#pragma once

// Pages in an order, as the page list and each group hold them, with how
// often each is listed and a hash of each beside it: whether a page is
// listed is one look-up, and finding its place compares hashes, not texts,
// so that thousands of pages cost a short scan per page asked about.

#include "CAtlArray.h"
#include "CAtlMap.h"
#include "PAGE_ID.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CPageSequence {
public:
    static constexpr size_t npos = size_t(-1);

    const CAtlArray<PAGE_ID>& Pages() const { return m_pages; }
    size_t GetCount() const { return m_pages.GetCount(); }
    bool IsEmpty() const { return m_pages.IsEmpty(); }
    const PAGE_ID& operator[](size_t at) const { return m_pages[at]; }

    bool Contains(const PAGE_ID& page) const { return Listed(page) > 0; }
    // How many places the page is listed at.
    unsigned Listed(const PAGE_ID& page) const;
    // The page's place, npos when it is not listed. A page listed once is
    // looked for from the end, where pages are added; of several places the
    // first counts.
    size_t Find(const PAGE_ID& page) const;

    // A position past the end appends.
    void Insert(size_t at, const PAGE_ID& page);
    void Append(const CAtlArray<PAGE_ID>& pages);
    // Replaces the count pages from position at by the given ones; a run
    // beyond the end changes nothing.
    void Replace(size_t at, size_t count, const std::vector<PAGE_ID>& pages);
    // Nothing happens when the run reaches beyond the end.
    void RemoveAt(size_t at, size_t count = 1);
    // Moves the page at one position to another, the pages between closing up.
    void Move(size_t from, size_t to);
    // The pages given in place of those listed, as many as listed now; a
    // list of another length changes nothing.
    void Reorder(const std::vector<PAGE_ID>& order);
    void Clear();

private:
    static uint32_t Hash(const PAGE_ID& page);
    void Count(const PAGE_ID& page, int change);

    CAtlArray<PAGE_ID> m_pages;
    // The hash of each page of m_pages, at the same place.
    std::vector<uint32_t> m_hashes;
    CAtlMap<CAtlString, unsigned> m_listed;
};
