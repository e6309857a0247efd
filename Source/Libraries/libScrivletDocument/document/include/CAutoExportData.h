#pragma once

// The auto-export settings of a lesson ("settings.xml").

#include "LessonDeclarations.h"

class CAutoExportData {
public:
    CAutoExportData();
    ~CAutoExportData();

    CAutoExportData(const CAutoExportData&) = delete;
    CAutoExportData& operator=(const CAutoExportData&) = delete;

    bool SetAutoExportType(AEXP_TYPE type);
    bool SetAutoExportTime(int minutes);
    void SetAutoExportPath(COrvanFilePath path);
    HRESULT SaveToXML(IORVANXMLWriter* writer);
    HRESULT LoadFromXML(TiXmlElement* element);
    HRESULT SaveToFile(COrvanFilePath file);
    HRESULT LoadFromFile(COrvanFilePath file);
    CAtlString GetWritableAutoExportPath();
    AEXP_TYPE GetAutoExportType() const;
    int GetAutoExportTime() const;
    long GetAutoExportImageWidth() const;
    void SetAutoExportImageWidth(long width);
};
