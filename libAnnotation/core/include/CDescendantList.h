#pragma once

// The objects a group has taken in, its own members and what lay below them
// at the time, each recorded once with the line width it answered then. The
// list only records: it keeps nothing alive, and an entry may outlive its
// object.
//
// A group that has just been read hands its whole list to the group around
// it in one step (AppendAll): the part is shared, not copied, and is never
// changed once shared (a list that changes a shared part copies it first),
// so reading nested groups costs time linear in their objects.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class IAnnotation4Base;

class CDescendantList {
public:
    bool IsEmpty() const { return Count() == 0; }
    size_t Count() const { return m_node ? m_node->count : 0; }
    bool Contains(const IAnnotation4Base* object) const;
    // The largest line width recorded; false while the list is empty.
    bool LargestWidth(int64_t& width) const;

    void Append(const IAnnotation4Base* object, int64_t width);
    // Every entry of other, in its order, after the entries already here.
    void AppendAll(const CDescendantList& other);
    // Takes out the first entry that is object; false when there is none.
    bool RemoveFirst(const IAnnotation4Base* object);
    void Clear() { m_node.reset(); }

private:
    struct Node;
    // One object, or a shared part standing for all of its entries.
    struct Entry {
        const IAnnotation4Base* object = nullptr;
        int64_t width = 0;
        std::shared_ptr<const Node> part;
    };
    struct Node {
        std::vector<Entry> entries;
        size_t count = 0;
        bool hasWidth = false;
        int64_t largestWidth = 0;

        void Add(const Entry& entry);
        void Recount();
    };

    static bool Contains(const Node& node, const IAnnotation4Base* object);
    static bool RemoveFirst(Node& node, const IAnnotation4Base* object);
    // The node, copied first when another list shares it.
    Node& Own();

    std::shared_ptr<Node> m_node;
};
