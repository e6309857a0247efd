/*
 * Passes copying, saving and loading of a table's look on to its cell part and its outline part.
 */
#include "CBasicTableProperty.h"

void CBasicTableProperty::Set(const CBasicTableProperty& other)
{
    // Set, not assignment, so that its rules for the brush id apply.
    m_CellProperty.Set(other.m_CellProperty);
    m_OutLineProperty = other.m_OutLineProperty;
}

void CBasicTableProperty::SavePropertyToXML(IORVANXMLWriter* writer) const
{
    m_OutLineProperty.SavePropertyToXML(writer);
    m_CellProperty.SavePropertyToXML(writer);
}

void CBasicTableProperty::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return;
    m_OutLineProperty.LoadFromXML(element);
    m_CellProperty.LoadFromXML(element);
}
