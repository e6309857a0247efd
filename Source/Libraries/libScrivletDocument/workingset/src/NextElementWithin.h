#pragma once

#include <tinyxml.h>

// The element after node in document order, staying inside root; null once
// root's elements are all walked. Lets deep documents be walked without
// recursion, whose depth would be the document's.
inline TiXmlElement* NextElementWithin(TiXmlElement* node, const TiXmlElement* root)
{
    if (TiXmlElement* child = node->FirstChildElement())
        return child;
    while (node != root && !node->NextSiblingElement())
        node = node->Parent()->ToElement();
    return node == root ? nullptr : node->NextSiblingElement();
}
