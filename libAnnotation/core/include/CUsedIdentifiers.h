#pragma once

// A set of identifiers kept as runs of consecutive values. Identifiers
// handed out one after another take one run however many there are, so a
// registry that lives as long as the process stays small while lessons come
// and go.

#include <cstddef>
#include <map>

class CUsedIdentifiers {
public:
    bool Contains(int id) const;
    void Insert(int id);
    void Clear() { m_runs.clear(); }
    // How many runs the identifiers make.
    size_t RunCount() const { return m_runs.size(); }

private:
    // First identifier of a run to its last.
    std::map<int, int> m_runs;
};
