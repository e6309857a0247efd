/*
 * Holds static tables for XML loading and empties two of them when a file load begins; the other
 * hooks have empty bodies, so calling them changes nothing.
 */
#include "CXMLLogger.h"

std::map<CAtlStringA, CAtlStringA> CXMLLogger::s_annotations;
std::map<CAtlStringA, CAtlStringA> CXMLLogger::s_elements;
std::map<CAtlStringA, CAtlStringA> CXMLLogger::s_containers;
std::vector<CAtlStringA> CXMLLogger::s_parseStack;

void CXMLLogger::BeginFileLoad()
{
    // s_containers and s_parseStack are not reset here and carry over between files.
    s_annotations.clear();
    s_elements.clear();
}

void CXMLLogger::EndFileLoad(const COrvanDirectoryPath&, const char*, const CAtlString&) { }
void CXMLLogger::BeginObjectLoad(const CAtlStringA&, const CAtlStringA&) { }
void CXMLLogger::EndObjectLoad() { }
void CXMLLogger::ElementHasAttribute(
    TiXmlElement*, const CAtlStringA&, AttributeTypes_t, bool, const CAtlString&)
{
}
void CXMLLogger::AnalyzeContainerFolder(const COrvanDirectoryPath&, const std::map<CAtlStringA, CAtlStringA>&)
{
}
