#include "CFlashResource.h"

#include "CXMLElementReader.h"
#include "PathNameFunctions.h"
#include "XmlEscape.h"

#include <tinyxml.h>

namespace {

// U+FFFD for each character XML cannot carry, as the writer writes it.
CAtlString FlashResourceAsWritten(CAtlString text)
{
    for (int i = 0; i < text.GetLength(); ++i) {
        if (!IsXmlCharacter(uint32_t(text[i])))
            text.SetAt(i, wchar_t(0xFFFD));
    }
    return text;
}

} // namespace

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
        // Identifiers and types travel back to the content as they came, as
        // far as XML carries them: two that only a character XML cannot
        // carry told apart are one entry already, as they are once written.
        const CAtlString wideId = FlashResourceAsWritten(MakeWideStringFromUTF8String(id));
        const CAtlString wideType = FlashResourceAsWritten(MakeWideStringFromUTF8String(type));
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
