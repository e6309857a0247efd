/*
 * Declares load-reporting calls that are all static: no object is needed, and the tables and the
 * stack behind them exist once per process, shared by every load.
 */
#pragma once

// The hooks through which loaders report what they read. On this platform
// they record nothing.

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"

#include <map>
#include <vector>

class TiXmlElement;

class CXMLLogger {
public:
    // Values count up from 0, so eAttributeArray is 6; inserting one earlier renumbers those after
    // it.
    enum AttributeTypes_t {
        eAttributeText,
        eAttributeLong,
        eAttributeBool,
        eAttributeFloat,
        eAttributeColor,
        eAttributeBase64,
        eAttributeArray,
    };

    // Empties the annotation and element tables.
    static void BeginFileLoad();
    static void EndFileLoad(
        const COrvanDirectoryPath& folder, const char* fileName, const CAtlString& description);
    static void BeginObjectLoad(const CAtlStringA& name, const CAtlStringA& description);
    // Takes no name, so only the order of calls can tell which object ends.
    static void EndObjectLoad();
    // The separate present flag lets a caller report an absent attribute too.
    static void ElementHasAttribute(TiXmlElement* element, const CAtlStringA& name, AttributeTypes_t type,
        bool present, const CAtlString& description);
    static void AnalyzeContainerFolder(
        const COrvanDirectoryPath& folder, const std::map<CAtlStringA, CAtlStringA>& files);

private:
    // Static members like these need one definition in a source file.
    static std::map<CAtlStringA, CAtlStringA> s_annotations;
    static std::map<CAtlStringA, CAtlStringA> s_elements;
    static std::map<CAtlStringA, CAtlStringA> s_containers;
    static std::vector<CAtlStringA> s_parseStack;
};
