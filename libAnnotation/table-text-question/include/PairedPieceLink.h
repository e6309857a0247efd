#pragma once

// The link from a matching or ordering piece to its partner, held without a
// reference: two partners holding references to each other would keep both
// pieces, their contents and their cards alive after the page let go of
// them. Each link knows the links that point at it, so whichever piece goes
// first empties every link to it, also when the pairing was one-sided.
// Unguarded, as page objects are: on the thread that owns the page.

#include <algorithm>
#include <vector>

template <class Face> class PairedPieceLink {
public:
    PairedPieceLink() = default;
    PairedPieceLink(const PairedPieceLink&) = delete;
    PairedPieceLink& operator=(const PairedPieceLink&) = delete;
    ~PairedPieceLink() { Detach(); }

    // Points at the partner's link and face; null for either clears.
    void Set(PairedPieceLink* target, Face* face)
    {
        if (m_target)
            m_target->Forget(this);
        m_target = target && face ? target : nullptr;
        m_face = m_target ? face : nullptr;
        if (m_target)
            m_target->m_referrers.push_back(this);
    }

    // The partner's face, or null; the caller takes its own reference.
    Face* Get() const { return m_face; }

    // Empties this link and every link to it; called first thing when the
    // piece goes, so that no partner hands out the dying piece.
    void Detach()
    {
        Set(nullptr, nullptr);
        for (PairedPieceLink* from : m_referrers) {
            from->m_target = nullptr;
            from->m_face = nullptr;
        }
        m_referrers.clear();
    }

private:
    void Forget(PairedPieceLink* from)
    {
        m_referrers.erase(std::remove(m_referrers.begin(), m_referrers.end(), from), m_referrers.end());
    }

    PairedPieceLink* m_target = nullptr;
    Face* m_face = nullptr;
    std::vector<PairedPieceLink*> m_referrers;
};
