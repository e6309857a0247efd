#pragma once
// Visits every element of a TinyXML tree in document order without recursion
// (parsed trees may be a thousand levels deep).

#include <tinyxml.h>

template <typename Visit> void ForEachElement(TiXmlNode* root, Visit visit)
{
    if (!root)
        return;
    TiXmlNode* node = root->FirstChild();
    while (node) {
        if (TiXmlElement* element = node->ToElement())
            visit(element);
        if (node->FirstChild()) {
            node = node->FirstChild();
            continue;
        }
        while (node && node != root && !node->NextSibling())
            node = node->Parent();
        if (!node || node == root)
            break;
        node = node->NextSibling();
    }
}
