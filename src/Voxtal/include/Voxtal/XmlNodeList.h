#pragma once

// An ordered list of DOM nodes of any kind. It owns nothing: the items point
// into a document and stay usable only while it lives.

#include "Voxtal/Enumerations.h"

#include <vector>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

namespace Voxtal {

class XmlNodeList {
public:
    XmlNodeList();
    XmlNodeList(const XmlNodeList& other);
    XmlNodeList& operator=(const XmlNodeList&) = delete;

    // Returns the index of the new item.
    int Add(xercesc::DOMNode* node);
    // Outside the list nothing changes.
    void RemoveAt(int index);
    void RemoveAll();

    // Null outside the list.
    xercesc::DOMNode* operator[](int index) const;

    // Keeps the nodes that XmlNodeType::Of reports as the given kind, in
    // order; that never names attributes, so Attribute empties the list.
    void FilterToType(XmlNodeType::Enumeration type);

private:
    std::vector<xercesc::DOMNode*> m_items;
    int m_count = 0;

public:
    const int* const Count;
};

} // namespace Voxtal
