#pragma once

// The auto-export settings of a lesson ("settings.xml"). The library only
// keeps them and finds a target name the next export may write; the host
// exports.

#include "LessonDeclarations.h"

class CAutoExportData {
public:
    CAutoExportData();
    ~CAutoExportData();

    CAutoExportData(const CAutoExportData&) = delete;
    CAutoExportData& operator=(const CAutoExportData&) = delete;

    // True when the value changed.
    bool SetAutoExportType(AEXP_TYPE type);
    bool SetAutoExportTime(int minutes);
    void SetAutoExportPath(COrvanFilePath path);
    HRESULT SaveToXML(IORVANXMLWriter* writer);
    // A path read counts only when it is absolute, has no ".." and the
    // extension of the type; otherwise the export reads as off.
    HRESULT LoadFromXML(TiXmlElement* element);
    // Published only whole; a failed write keeps the old file.
    HRESULT SaveToFile(COrvanFilePath file);
    HRESULT LoadFromFile(COrvanFilePath file);
    // The stored name, or "name(i).ext" for the first i up to 49 whose file
    // is missing or not locked elsewhere.
    CAtlString GetWritableAutoExportPath();
    AEXP_TYPE GetAutoExportType() const;
    int GetAutoExportTime() const;
    long GetAutoExportImageWidth() const;
    void SetAutoExportImageWidth(long width);
    COrvanFilePath GetAutoExportPathAsStored() const { return m_path; }

    // Whether path may be the target of an export of type.
    static bool IsAcceptableExportPath(const CAtlString& path, AEXP_TYPE type);
    static bool IsImageType(AEXP_TYPE type) { return (int(type) & ~5) == 2; }

private:
    AEXP_TYPE m_type = AEXP_NONE;
    int m_time = 0;
    long m_imageWidth = 800;
    COrvanFilePath m_path;
};
