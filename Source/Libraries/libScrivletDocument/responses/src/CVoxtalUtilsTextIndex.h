#pragma once

// Positions of a list by their texts, for the vote lists and bins.

#include "CAtlString.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

// The positions 0..count-1 of a list by text, each text's positions in the
// order they were added. The texts stay where the list holds them (they
// must outlive the index unchanged); the table is one flat array of hashes
// and first positions, so that lists of tens of thousands of students from
// the network stay linear and within the caches.
class CVoxtalUtilsTextIndex {
public:
    static constexpr size_t npos = size_t(-1);

    explicit CVoxtalUtilsTextIndex(size_t count)
        : m_texts(count)
        , m_next(count, npos)
        , m_last(count, npos)
    {
        size_t capacity = 16;
        while (capacity < count + count / 2)
            capacity *= 2;
        m_slots.assign(capacity, Slot { npos, 0 });
        m_mask = capacity - 1;
    }

    // The whole text, as CAtlString compares it with its length.
    static std::wstring_view View(const CAtlString& text)
    {
        return std::wstring_view(text.GetString(), size_t(text.GetLength()));
    }

    // Adds the position (below count, each at most once) under its text.
    void Add(size_t position, std::wstring_view text)
    {
        m_texts[position] = text;
        const size_t hash = std::hash<std::wstring_view>()(text);
        Slot& slot = m_slots[Probe(text, hash)];
        if (slot.first == npos) {
            slot = Slot { position, hash };
        } else {
            m_next[m_last[slot.first]] = position;
        }
        m_last[slot.first] = position;
    }

    // The first position added with the text, or npos.
    size_t Find(std::wstring_view text) const
    {
        return m_slots[Probe(text, std::hash<std::wstring_view>()(text))].first;
    }

    // The position added after this one with the same text, or npos.
    size_t Next(size_t position) const { return m_next[position]; }

private:
    struct Slot {
        size_t first;
        size_t hash;
    };

    // The slot holding the text, or the empty one where it would go.
    size_t Probe(std::wstring_view text, size_t hash) const
    {
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.first == npos || (slot.hash == hash && m_texts[slot.first] == text))
                return i;
        }
    }

    std::vector<Slot> m_slots;
    std::vector<std::wstring_view> m_texts;
    std::vector<size_t> m_next;
    std::vector<size_t> m_last;
    size_t m_mask = 0;
};
