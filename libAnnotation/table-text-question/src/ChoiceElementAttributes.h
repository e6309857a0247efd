#pragma once

// The attributes of a choice's "g" that the multiple-choice and junior
// choices read alike: what CMultipleChoiceDecorator::SaveChoiceToXML writes
// before the parts.

#include "CAtlStringA.h"
#include "CXMLElementReader.h"
#include "tinyxml.h"

#include <cstdint>

// "labelwidth" when it is a number, "language_direction" (on unless 0) and
// the element inside "votemetadata", each into the choice's own field; a
// field whose attribute is missing or unreadable keeps its value, except
// the direction, which is then on.
inline void ReadChoiceElementAttributes(
    TiXmlElement* element, int64_t& labelWidth, bool& languageDirection, CAtlStringA& voteMetadata)
{
    int width = 0;
    if (element->QueryIntAttribute("labelwidth", &width) == TIXML_SUCCESS)
        labelWidth = width;
    int direction = 1;
    languageDirection
        = element->QueryIntAttribute("language_direction", &direction) != TIXML_SUCCESS || direction != 0;
    if (TiXmlElement* vote = element->FirstChildElement("votemetadata")) {
        if (TiXmlElement* content = vote->FirstChildElement()) {
            CAtlStringA xml;
            if (SUCCEEDED(CXMLElementReader::GetNodeXML(content, xml)))
                voteMetadata = xml;
        }
    }
}
