#pragma once

// The host's clipboard, the only way the library reads a paste or a drop.

#include "CAnnotationArray.h"
#include "LessonDeclarations.h"
#include "POINTER_ID.h"

class CExternalDataConverter;

class ICrossPlatformClipboard {
public:
    virtual ~ICrossPlatformClipboard() = default;
    virtual bool HasFiles() = 0;
    virtual int GetFiles(const COrvanDirectoryPath& folder, CAtlArray<COrvanFilePath>& files) = 0;
    virtual bool HasPrivateFormat() = 0;
    virtual HRESULT GetPrivateFormat(CAtlStringA& text) = 0;
    virtual bool HasSourceFilePath() = 0;
    virtual void GetSourceFilePath(CAtlString& path) = 0;
    virtual bool HasSourcePageID() = 0;
    virtual void GetSourcePageID(CAtlString& pageID) = 0;
    virtual bool HasTagIDs() = 0;
    virtual void GetTagIDs(std::map<CAtlString, CAtlString>& tags) = 0;
    virtual bool HasPositionedFiles() = 0;
    virtual HRESULT GetPositionedFiles(CAtlStringA& text) = 0;
    virtual bool HasDownloadLink() = 0;
    virtual CAtlString GetDownloadLink() = 0;
    virtual void EndRead() = 0;
    // Called with the converter before it reads; every BeginRead is matched
    // by one EndRead.
    virtual void BeginRead(CExternalDataConverter* converter) = 0;
    // The host's own object formats: each appends the objects it made and
    // answers true only when it appended something.
    virtual bool HasHostObjectsC() = 0;
    virtual bool GetHostObjectsC(CAnnotationArray& objects) = 0;
    virtual bool GetHostObjectsA(CAnnotationArray& objects) = 0;
    virtual bool GetHostObjectsB(CAnnotationArray& objects) = 0;
    virtual bool GetHostObjectsD(CAnnotationArray& objects) = 0;
    virtual bool HasPointerID() = 0;
    virtual POINTER_ID GetPointerID() = 0;
};
