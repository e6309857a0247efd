#pragma once

// Positions of a list by their texts, for the vote lists and bins.

#include "CAtlString.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

// Positions of a list by text, as entries numbered in the order they were
// added; the entries of one text chain in that order. Each text is copied
// once into one array and hashed once, and the table of 32-bit entry
// numbers and hashes grows with the entries, so that a look-up among tens
// of thousands of students from the network reads a few compact arrays
// instead of jumping over the list's strings.
class CVoxtalUtilsTextIndex {
public:
    static constexpr size_t npos = size_t(-1);

    // Room for that many entries.
    explicit CVoxtalUtilsTextIndex(size_t expected = 0)
        : m_slots(16, Slot { kNone, 0 })
        , m_mask(15)
    {
        m_entries.reserve(expected);
        m_last.reserve(expected);
    }

    // The whole text, as CAtlString compares it with its length.
    static std::wstring_view View(const CAtlString& text)
    {
        return std::wstring_view(text.GetString(), size_t(text.GetLength()));
    }

    // Adds the position under its text; its entry number.
    size_t Add(size_t position, std::wstring_view text)
    {
        if (m_entries.size() >= size_t(kNone) - 1 || position >= size_t(kNone)
            || text.size() >= size_t(kNone) - m_chars.size())
            throw std::bad_alloc();
        if ((m_entries.size() + 1) * 3 / 2 > m_slots.size())
            Grow();
        const uint32_t entry = uint32_t(m_entries.size());
        const uint32_t hash = Hash(text);
        Slot& slot = m_slots[Probe(text, hash)];
        m_entries.push_back(
            Entry { uint32_t(position), uint32_t(m_chars.size()), uint32_t(text.size()), kNone });
        m_chars.insert(m_chars.end(), text.begin(), text.end());
        m_last.push_back(entry);
        if (slot.entry == kNone) {
            slot = Slot { entry, hash };
        } else {
            m_entries[m_last[slot.entry]].next = entry;
            m_last[slot.entry] = entry;
        }
        return entry;
    }

    // The first entry added with the text, or npos.
    size_t Find(std::wstring_view text) const
    {
        const uint32_t entry = m_slots[Probe(text, Hash(text))].entry;
        return entry == kNone ? npos : entry;
    }

    // The same as Find(text) for the text's Hash(); with the Ask calls a
    // caller looking up many texts has each look-up's lines asked for a few
    // look-ups ahead, since at tens of thousands of entries they come from
    // the shared cache or memory.
    size_t Find(std::wstring_view text, uint32_t hash) const
    {
        const uint32_t entry = m_slots[Probe(text, hash)].entry;
        return entry == kNone ? npos : entry;
    }

    static uint32_t Hash(std::wstring_view text)
    {
        uint64_t hash = 0xcbf29ce484222325ull ^ text.size();
        for (const wchar_t c : text)
            hash = (hash ^ uint32_t(c)) * 0x100000001b3ull;
        hash ^= hash >> 33;
        hash *= 0xff51afd7ed558ccdull;
        hash ^= hash >> 33;
        return uint32_t(hash);
    }

    // First the slot a text with the hash starts from, then, once that has
    // come, the entry found there, then its text.
    void AskSlot(uint32_t hash) const { __builtin_prefetch(&m_slots[hash & m_mask]); }
    void AskEntry(uint32_t hash) const
    {
        const uint32_t entry = m_slots[hash & m_mask].entry;
        if (entry != kNone)
            __builtin_prefetch(&m_entries[entry]);
    }
    void AskText(uint32_t hash) const
    {
        const uint32_t entry = m_slots[hash & m_mask].entry;
        if (entry != kNone)
            __builtin_prefetch(m_chars.data() + m_entries[entry].start);
    }

    // The entry added after this one with the same text, or npos.
    size_t Next(size_t entry) const
    {
        const uint32_t next = m_entries[entry].next;
        return next == kNone ? npos : next;
    }

    size_t Position(size_t entry) const { return m_entries[entry].position; }
    size_t Count() const { return m_entries.size(); }

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    struct Slot {
        uint32_t entry;
        uint32_t hash;
    };
    struct Entry {
        uint32_t position;
        uint32_t start;
        uint32_t length;
        uint32_t next;
    };

    std::wstring_view Text(uint32_t entry) const
    {
        const Entry& e = m_entries[entry];
        return std::wstring_view(m_chars.data() + e.start, e.length);
    }

    // The slot holding the text, or the empty one where it would go.
    size_t Probe(std::wstring_view text, uint32_t hash) const
    {
        for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.entry == kNone || (slot.hash == hash && Text(slot.entry) == text))
                return i;
        }
    }

    // Twice the slots, the texts' slots found again by their kept hashes.
    void Grow()
    {
        std::vector<Slot> slots(m_slots.size() * 2, Slot { kNone, 0 });
        const size_t mask = slots.size() - 1;
        for (const Slot& slot : m_slots) {
            if (slot.entry == kNone)
                continue;
            size_t i = slot.hash & mask;
            while (slots[i].entry != kNone)
                i = (i + 1) & mask;
            slots[i] = slot;
        }
        m_slots.swap(slots);
        m_mask = mask;
    }

    std::vector<Slot> m_slots;
    std::vector<Entry> m_entries;
    // The last entry of each text, kept in its first entry's place.
    std::vector<uint32_t> m_last;
    std::vector<wchar_t> m_chars;
    size_t m_mask = 0;
};
