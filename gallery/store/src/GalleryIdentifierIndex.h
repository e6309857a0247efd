#pragma once

// The nodes of one list (organizations, folders or items) by identifier,
// made in one pass, so that matching every node of another list against it
// costs the two lists' lengths, not their product. A match is what the
// list's IndexOf(identifier) finds: the first node whose identifier
// CGallery::CompareStrings finds equal. That is exactly the same text, or
// for an empty one (null, "", a lone byte-order mark) any other empty one;
// a null identifier asked for matches nothing. Taking a match lets the next
// node of that identifier be found, as removing it from the list would.
//
// The index refers to the nodes' own identifier texts: it serves while the
// nodes live and keep their identifiers.

#include "CGallery.h"

#include <string_view>
#include <unordered_map>
#include <vector>

class GalleryIdentifierIndex {
public:
    static constexpr unsigned long None = static_cast<unsigned long>(CGallery::MaxIndex);

    template <class List> explicit GalleryIdentifierIndex(const List* list)
    {
        const unsigned long count = list ? list->GetCount() : 0;
        m_byKey.reserve(count);
        for (unsigned long i = 0; i < count; ++i) {
            if (const auto* node = list->GetAt(i))
                Append(node->GetIdentifier(), i);
        }
    }

    // Equal for two identifiers exactly when CGallery::CompareStrings finds
    // them equal.
    static std::wstring_view Key(const wchar_t* identifier)
    {
        if (!identifier || !identifier[0] || (identifier[0] == 0xFEFF && !identifier[1]))
            return std::wstring_view();
        return std::wstring_view(identifier);
    }

    // The first position of that identifier not taken; None when there is none.
    unsigned long Find(const wchar_t* identifier) const
    {
        if (!identifier)
            return None;
        const auto found = m_byKey.find(Key(identifier));
        return found == m_byKey.end() ? None : found->second.Next();
    }

    // Find, and that position is passed over from then on.
    unsigned long Take(const wchar_t* identifier)
    {
        if (!identifier)
            return None;
        const auto found = m_byKey.find(Key(identifier));
        if (found == m_byKey.end())
            return None;
        const unsigned long at = found->second.Next();
        if (at != None)
            ++found->second.taken;
        return at;
    }

    // A node of that identifier at position, after every position given so
    // far (a node appended to the list).
    void Append(const wchar_t* identifier, unsigned long position)
    {
        Positions& positions = m_byKey[Key(identifier)];
        if (positions.count++ == 0)
            positions.first = position;
        else
            positions.more.push_back(position);
    }

private:
    // Most identifiers are unique: their one position is kept inline.
    struct Positions {
        unsigned long first = None;
        std::vector<unsigned long> more;
        size_t count = 0;
        size_t taken = 0;

        unsigned long Next() const
        {
            if (taken >= count)
                return None;
            return taken == 0 ? first : more[taken - 1];
        }
    };

    std::unordered_map<std::wstring_view, Positions> m_byKey;
};
