/*
 * Keeps an ordered list of element pointers with bounds-checked access. Removing an element does
 * not release it, and m_count is updated by hand whenever the size of m_items changes.
 */
#include "Voxtal/XmlElementList.h"

namespace Voxtal {

XmlElementList::XmlElementList()
    : Count(&m_count)
{
}

// Count points at this object's own m_count, so a copy binds it anew.
XmlElementList::XmlElementList(const XmlElementList& other)
    : m_items(other.m_items)
    , m_count(other.m_count)
    , Count(&m_count)
{
}

XmlElementList& XmlElementList::operator=(const XmlElementList& other)
{
    // Without this check, self-assignment would empty the list.
    if (this != &other) {
        RemoveAll();
        for (xercesc::DOMElement* element : other.m_items)
            Add(element);
    }
    return *this;
}

int XmlElementList::Add(xercesc::DOMElement* element)
{
    m_items.push_back(element);
    return m_count++;
}

void XmlElementList::InsertAt(int index, xercesc::DOMElement* element)
{
    if (index >= m_count) {
        Add(element);
        return;
    }
    // A negative index inserts at the front.
    m_items.insert(m_items.begin() + (index < 0 ? 0 : index), element);
    ++m_count;
}

void XmlElementList::RemoveAt(int index)
{
    if (index < 0 || index >= m_count)
        return;
    m_items.erase(m_items.begin() + index);
    --m_count;
}

void XmlElementList::RemoveAll()
{
    m_items.clear();
    m_count = 0;
}

xercesc::DOMElement* XmlElementList::operator[](int index) const
{
    return index < 0 || index >= m_count ? nullptr : m_items[index];
}

xercesc::DOMElement*& XmlElementList::operator[](int index)
{
    if (index < 0 || index >= m_count) {
        // Cleared on each bad index, so a value written there earlier is not read back.
        m_scratch = nullptr;
        return m_scratch;
    }
    return m_items[index];
}

void XmlElementList::CopyTo(XmlElementList& target) const
{
    target = *this;
}

} // namespace Voxtal
