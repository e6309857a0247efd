/*
 * Reads a category's two identifiers from the attributes of an XML element and writes them back as
 * a new "Category" child of a given parent.
 */
#include "CCategory.h"

#include "ConfigurationXml.h"

#include <tinyxml.h>

bool CCategory::ReadXmlElement(TiXmlElement* element)
{
    if (!element)
        return false;
    // An attribute that is present but empty fails the read just as an unreadable one does, so
    // success means both identifiers have text.
    return ConfigurationXml::ReadAttribute(element, "ShortID", m_shortId)
        && ConfigurationXml::ReadAttribute(element, "GUID", m_guid) && !m_shortId.IsEmpty()
        && !m_guid.IsEmpty();
}

bool CCategory::AddXmlChildElement(TiXmlElement* parent) const
{
    if (!parent)
        return false;
    TiXmlElement category("Category");
    ConfigurationXml::SetAttribute(&category, "ShortID", m_shortId);
    ConfigurationXml::SetAttribute(&category, "GUID", m_guid);
    return parent->InsertEndChild(category) != nullptr;
}
