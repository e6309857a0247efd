/*
 * Keeps an ordered collection of object pointers as a tree: an entry is either one object with its
 * width or a part, which is another list's node shared by pointer. A node carries the count and
 * largest width of what lies below it, so these are read without walking the tree. Nodes may be
 * shared between lists, so the changes here are made through Own or on a private copy.
 */
#include "CDescendantList.h"

#include <algorithm>

void CDescendantList::Node::Add(const Entry& entry)
{
    const size_t added = entry.part ? entry.part->count : 1;
    const bool hasWidth = entry.part ? entry.part->hasWidth : true;
    const int64_t width = entry.part ? entry.part->largestWidth : entry.width;
    entries.push_back(entry);
    count += added;
    if (hasWidth) {
        largestWidth = this->hasWidth ? std::max(largestWidth, width) : width;
        this->hasWidth = true;
    }
}

void CDescendantList::Node::Recount()
{
    // The entries are moved aside so that Add can refill the node while the loop reads the old
    // ones. After a removal the largest width can only be found from what remains.
    std::vector<Entry> kept;
    kept.swap(entries);
    count = 0;
    hasWidth = false;
    largestWidth = 0;
    for (const Entry& entry : kept)
        Add(entry);
}

bool CDescendantList::Contains(const IAnnotation4Base* object) const
{
    return m_node && Contains(*m_node, object);
}

bool CDescendantList::Contains(const Node& node, const IAnnotation4Base* object)
{
    for (const Entry& entry : node.entries) {
        if (entry.part ? Contains(*entry.part, object) : entry.object == object)
            return true;
    }
    return false;
}

bool CDescendantList::LargestWidth(int64_t& width) const
{
    if (!m_node || !m_node->hasWidth)
        return false;
    width = m_node->largestWidth;
    return true;
}

CDescendantList::Node& CDescendantList::Own()
{
    if (!m_node)
        m_node = std::make_shared<Node>();
    else if (m_node.use_count() > 1)
        m_node = std::make_shared<Node>(*m_node);
    return *m_node;
}

void CDescendantList::Append(const IAnnotation4Base* object, int64_t width)
{
    Entry entry;
    entry.object = object;
    entry.width = width;
    Own().Add(entry);
}

void CDescendantList::AppendAll(const CDescendantList& other)
{
    if (other.IsEmpty())
        return;
    Entry entry;
    entry.part = other.m_node;
    // entry already holds a reference to other's node, so appending a list to itself makes Own
    // copy that node first, and no node becomes its own part.
    Own().Add(entry);
}

bool CDescendantList::RemoveFirst(const IAnnotation4Base* object)
{
    // Looking first keeps Own from copying a shared node when there is nothing to remove.
    if (!Contains(object))
        return false;
    return RemoveFirst(Own(), object);
}

bool CDescendantList::RemoveFirst(Node& node, const IAnnotation4Base* object)
{
    for (auto entry = node.entries.begin(); entry != node.entries.end(); ++entry) {
        if (entry->part) {
            if (!Contains(*entry->part, object))
                continue;
            // Shared parts are never changed: the entry gets its own copy.
            auto copy = std::make_shared<Node>(*entry->part);
            RemoveFirst(*copy, object);
            // The nested call has recounted the copy, so a part that lost its last object is
            // dropped instead of staying as an empty entry.
            if (copy->count == 0)
                node.entries.erase(entry);
            else
                entry->part = std::move(copy);
        } else if (entry->object == object) {
            node.entries.erase(entry);
        } else {
            continue;
        }
        node.Recount();
        return true;
    }
    return false;
}
