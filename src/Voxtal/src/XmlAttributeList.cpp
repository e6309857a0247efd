/*
 * Keeps an ordered list of attribute pointers without ever deleting the attributes, and changes
 * m_count together with m_items.
 */
#include "Voxtal/XmlAttributeList.h"

namespace Voxtal {

XmlAttributeList::XmlAttributeList()
    : Count(&m_count)
{
}

// Count must point at this object's own counter, not at the one in other.
XmlAttributeList::XmlAttributeList(const XmlAttributeList& other)
    : m_items(other.m_items)
    , m_count(other.m_count)
    , Count(&m_count)
{
}

int XmlAttributeList::Add(xercesc::DOMAttr* attribute)
{
    m_items.push_back(attribute);
    return m_count++;
}

void XmlAttributeList::RemoveAt(int index)
{
    if (index < 0 || index >= m_count)
        return;
    m_items.erase(m_items.begin() + index);
    --m_count;
}

void XmlAttributeList::RemoveAll()
{
    m_items.clear();
    m_count = 0;
}

xercesc::DOMAttr* XmlAttributeList::operator[](int index) const
{
    return index < 0 || index >= m_count ? nullptr : m_items[index];
}

} // namespace Voxtal
