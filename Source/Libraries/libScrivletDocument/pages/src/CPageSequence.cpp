#include "CPageSequence.h"

#include "CElementTraits.h"

#include <algorithm>

uint32_t CPageSequence::Hash(const PAGE_ID& page)
{
    // The map's own hash: equal texts hash alike, as equality sees them.
    return CElementTraits<CAtlString>::Hash(page.GetText());
}

unsigned CPageSequence::Listed(const PAGE_ID& page) const
{
    const CAtlMap<CAtlString, unsigned>::CPair* listed = m_listed.Lookup(page.GetText());
    return listed ? listed->m_value : 0u;
}

void CPageSequence::Count(const PAGE_ID& page, int change)
{
    CAtlMap<CAtlString, unsigned>::CPair* listed = m_listed.Lookup(page.GetText());
    if (!listed) {
        if (change > 0)
            m_listed.SetAt(page.GetText(), unsigned(change));
        return;
    }
    if (change < 0 && listed->m_value <= unsigned(-change))
        m_listed.RemoveKey(page.GetText());
    else
        listed->m_value = unsigned(int(listed->m_value) + change);
}

size_t CPageSequence::Find(const PAGE_ID& page) const
{
    const unsigned listed = Listed(page);
    if (listed == 0)
        return npos;
    const uint32_t hash = Hash(page);
    const uint32_t* hashes = m_hashes.data();
    const size_t count = m_hashes.size();
    if (listed == 1) {
        for (size_t i = count; i > 0; --i) {
            if (hashes[i - 1] == hash && m_pages[i - 1] == page)
                return i - 1;
        }
        return npos;
    }
    for (size_t i = 0; i < count; ++i) {
        if (hashes[i] == hash && m_pages[i] == page)
            return i;
    }
    return npos;
}

void CPageSequence::Insert(size_t at, const PAGE_ID& page)
{
    const size_t count = m_pages.GetCount();
    const size_t place = at < count ? at : count;
    const uint32_t hash = Hash(page);
    m_pages.InsertAt(place, page);
    m_hashes.insert(m_hashes.begin() + std::ptrdiff_t(place), hash);
    Count(page, 1);
}

void CPageSequence::Append(const CAtlArray<PAGE_ID>& pages)
{
    // Indices, not a copy: pages may be this sequence's own.
    const size_t count = pages.GetCount();
    m_hashes.reserve(m_hashes.size() + count);
    m_pages.Append(pages);
    for (size_t i = m_pages.GetCount() - count; i < m_pages.GetCount(); ++i) {
        m_hashes.push_back(Hash(m_pages[i]));
        Count(m_pages[i], 1);
    }
}

void CPageSequence::Replace(size_t at, size_t count, const std::vector<PAGE_ID>& pages)
{
    if (at > m_pages.GetCount() || count > m_pages.GetCount() - at)
        return;
    RemoveAt(at, count);
    if (pages.empty())
        return;
    m_pages.InsertAt(at, pages[0], pages.size());
    std::vector<uint32_t> hashes;
    hashes.reserve(pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        m_pages[at + i] = pages[i];
        hashes.push_back(Hash(pages[i]));
        Count(pages[i], 1);
    }
    m_hashes.insert(m_hashes.begin() + std::ptrdiff_t(at), hashes.begin(), hashes.end());
}

void CPageSequence::RemoveAt(size_t at, size_t count)
{
    if (at > m_pages.GetCount() || count > m_pages.GetCount() - at)
        return;
    for (size_t i = at; i < at + count; ++i)
        Count(m_pages[i], -1);
    m_pages.RemoveAt(at, count);
    m_hashes.erase(m_hashes.begin() + std::ptrdiff_t(at), m_hashes.begin() + std::ptrdiff_t(at + count));
}

void CPageSequence::Move(size_t from, size_t to)
{
    if (from >= m_pages.GetCount() || to >= m_pages.GetCount() || from == to)
        return;
    const PAGE_ID page = m_pages[from];
    m_pages.RemoveAt(from);
    m_pages.InsertAt(to, page);
    const auto hashes = m_hashes.begin();
    if (from < to)
        std::rotate(hashes + std::ptrdiff_t(from), hashes + std::ptrdiff_t(from + 1),
            hashes + std::ptrdiff_t(to + 1));
    else
        std::rotate(
            hashes + std::ptrdiff_t(to), hashes + std::ptrdiff_t(from), hashes + std::ptrdiff_t(from + 1));
}

void CPageSequence::Reorder(const std::vector<PAGE_ID>& order)
{
    if (order.size() != m_pages.GetCount())
        return;
    for (size_t i = 0; i < order.size(); ++i) {
        if (m_pages[i].GetText().GetString() == order[i].GetText().GetString())
            continue;
        Count(m_pages[i], -1);
        Count(order[i], 1);
        m_pages[i] = order[i];
        m_hashes[i] = Hash(order[i]);
    }
}

void CPageSequence::Clear()
{
    m_pages.RemoveAll();
    m_hashes.clear();
    m_listed.RemoveAll();
}
