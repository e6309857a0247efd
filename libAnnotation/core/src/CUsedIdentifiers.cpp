/*
 * Stores used identifiers as a map from the first to the last number of each run. Insert joins
 * runs that touch, so a lookup needs one search: the last run starting at or before id.
 */
#include "CUsedIdentifiers.h"

#include <iterator>

bool CUsedIdentifiers::Contains(int id) const
{
    auto after = m_runs.upper_bound(id);
    if (after == m_runs.begin())
        return false;
    return id <= std::prev(after)->second;
}

void CUsedIdentifiers::Insert(int id)
{
    if (Contains(id))
        return;
    // Compared as wider numbers: the neighbours of INT_MIN and INT_MAX.
    const long long value = id;
    auto next = m_runs.upper_bound(id);
    const bool joinsNext = next != m_runs.end() && (long long)next->first == value + 1;
    auto previous = next == m_runs.begin() ? m_runs.end() : std::prev(next);
    const bool joinsPrevious = previous != m_runs.end() && (long long)previous->second == value - 1;
    // With runs 1-3 and 5-7, inserting 4 closes the gap and leaves 1-7.
    if (joinsPrevious && joinsNext) {
        previous->second = next->second;
        m_runs.erase(next);
    } else if (joinsPrevious) {
        previous->second = id;
    } else if (joinsNext) {
        // The run's start is its map key and cannot be changed in place, so the run is replaced.
        const int last = next->second;
        m_runs.erase(next);
        m_runs.emplace(id, last);
    } else {
        m_runs.emplace(id, id);
    }
}
