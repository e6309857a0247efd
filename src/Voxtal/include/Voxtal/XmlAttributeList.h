#pragma once

// An ordered list of DOM attribute nodes. It owns nothing: the items point
// into a document and stay usable only while it lives.

#include <vector>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMAttr;
XERCES_CPP_NAMESPACE_END

namespace Voxtal {

class XmlAttributeList {
public:
    XmlAttributeList();
    XmlAttributeList(const XmlAttributeList& other);
    XmlAttributeList& operator=(const XmlAttributeList&) = delete;

    // Returns the index of the new item.
    int Add(xercesc::DOMAttr* attribute);
    // Outside the list nothing changes.
    void RemoveAt(int index);
    void RemoveAll();

    // Null outside the list.
    xercesc::DOMAttr* operator[](int index) const;

private:
    std::vector<xercesc::DOMAttr*> m_items;
    int m_count = 0;

public:
    const int* const Count;
};

} // namespace Voxtal
