#pragma once

// An ordered list of DOM elements. It owns nothing: the items point into a
// document and stay usable only while it lives.

#include <vector>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace Voxtal {

class XmlElementList {
public:
    XmlElementList();
    XmlElementList(const XmlElementList& other);
    // Empties this list, then appends the other's items in order.
    XmlElementList& operator=(const XmlElementList& other);

    // Returns the index of the new item.
    int Add(xercesc::DOMElement* element);
    // A negative index inserts at the front, one at or past the end appends.
    void InsertAt(int index, xercesc::DOMElement* element);
    // Outside the list nothing changes.
    void RemoveAt(int index);
    void RemoveAll();

    // Null outside the list.
    xercesc::DOMElement* operator[](int index) const;
    // Outside the list, the list's own scratch slot, set to null by each such
    // access, so a stray write lands nowhere that matters.
    xercesc::DOMElement*& operator[](int index);

    // Replaces the target's items with this list's.
    void CopyTo(XmlElementList& target) const;

private:
    std::vector<xercesc::DOMElement*> m_items;
    int m_count = 0;
    xercesc::DOMElement* m_scratch = nullptr;

public:
    const int* const Count;
};

} // namespace Voxtal
