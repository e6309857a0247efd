#include "CFlashResource.h"

#include "CXMLElementReader.h"
#include "PathNameFunctions.h"

#include <tinyxml.h>

void CFlashResource::FromXML(TiXmlElement* first, COrvanDirectoryPath folder)
{
    m_ids.RemoveAll();
    m_paths.RemoveAll();
    m_types.RemoveAll();
    for (TiXmlElement* element = first; element; element = element->NextSiblingElement()) {
        if (CAtlStringA(element->Value()).CompareNoCase("resource") != 0)
            continue;
        CAtlStringA id;
        CAtlStringA type;
        CAtlString href;
        CXMLElementReader::GetTextAttributeFromNode(element, "id", id, CAtlString());
        CXMLElementReader::GetTextAttributeFromNode(element, "type", type, CAtlString());
        CXMLElementReader::GetTextAttributeFromNodeW(element, "xlink:href", href, CAtlString());
        // Identifiers and types travel back to the content as they came.
        const CAtlString wideId = MakeWideStringFromUTF8String(id);
        const CAtlString wideType = MakeWideStringFromUTF8String(type);
        const COrvanFilePath path = folder.CreateFilePath(href);
        bool found = false;
        for (size_t i = 0; i < m_ids.GetCount(); ++i) {
            if (m_ids[i] == wideId) {
                m_types[i] = wideType;
                m_paths[i] = path;
                found = true;
                break;
            }
        }
        if (!found) {
            m_ids.Add(wideId);
            m_paths.Add(path);
            m_types.Add(wideType);
        }
    }
}
