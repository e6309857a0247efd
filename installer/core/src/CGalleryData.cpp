/*
 * Reads a "Gallery" XML element into a GUID, a default source, a name and a map of categories, and
 * writes the same data back. Values are read into locals and checked first, so a rejected element
 * leaves the earlier members in place and puts the reason in m_readError.
 */
#include "CGalleryData.h"

#include "ConfigurationXml.h"

#include <tinyxml.h>

using namespace ConfigurationXml;

CGalleryData::CGalleryData(const boost::shared_ptr<FileList>& files)
    : m_files(files)
{
}

bool CGalleryData::ReadXmlElement(TiXmlElement* element)
{
    m_readError.Empty();
    if (!element) {
        m_readError = L"\"Gallery\" is missing";
        return false;
    }
    CAtlString guid, source, name;
    if (!ReadAttribute(element, "GUID", guid) || !ReadAttribute(element, "DefaultSource", source)
        || !ReadAttribute(element, "Name", name)) {
        m_readError = L"\"Gallery\" holds text that is not UTF-8";
        return false;
    }
    // The GUID becomes a preference key and a folder name, the name a folder name.
    for (const CAtlString* value : { &guid, &name }) {
        if (!IsSafeName(*value)) {
            m_readError.Format(L"\"Gallery\": \"%ls\" is not a folder name", value->GetString());
            return false;
        }
    }
    m_guid = guid;
    m_defaultSource = source;
    m_name = name;

    for (TiXmlElement* item = element->FirstChildElement("Category"); item;
         item = item->NextSiblingElement("Category")) {
        // A category that does not read is left out without failing the gallery, and a repeated
        // short id replaces the earlier entry.
        CCategory category;
        if (category.ReadXmlElement(item))
            m_categories[category.m_shortId] = category;
    }
    return true;
}

bool CGalleryData::WriteXmlElement(TiXmlElement* element) const
{
    if (!element)
        return false;
    SetAttribute(element, "GUID", m_guid);
    SetAttribute(element, "DefaultSource", m_defaultSource);
    SetAttribute(element, "Name", m_name);
    for (const auto& entry : m_categories) {
        // The first category that cannot be added ends the write and leaves the element partly
        // filled.
        if (!entry.second.AddXmlChildElement(element))
            return false;
    }
    return true;
}
