/*
 * Keeps an ordered list of node pointers, with m_count held equal to the vector's size; removing a
 * node does not release it.
 */
#include "Voxtal/XmlNodeList.h"

#include <algorithm>

namespace Voxtal {

XmlNodeList::XmlNodeList()
    : Count(&m_count)
{
}

XmlNodeList::XmlNodeList(const XmlNodeList& other)
    : m_items(other.m_items)
    , m_count(other.m_count)
    , Count(&m_count)
{
}

int XmlNodeList::Add(xercesc::DOMNode* node)
{
    m_items.push_back(node);
    return m_count++;
}

void XmlNodeList::RemoveAt(int index)
{
    // An index out of range removes nothing.
    if (index < 0 || index >= m_count)
        return;
    m_items.erase(m_items.begin() + index);
    --m_count;
}

void XmlNodeList::RemoveAll()
{
    m_items.clear();
    m_count = 0;
}

xercesc::DOMNode* XmlNodeList::operator[](int index) const
{
    return index < 0 || index >= m_count ? nullptr : m_items[index];
}

void XmlNodeList::FilterToType(XmlNodeType::Enumeration type)
{
    // remove_if moves the kept nodes forward in their old order, then erase drops the tail.
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                      [type](xercesc::DOMNode* node) { return XmlNodeType::Of(node) != type; }),
        m_items.end());
    m_count = static_cast<int>(m_items.size());
}

} // namespace Voxtal
