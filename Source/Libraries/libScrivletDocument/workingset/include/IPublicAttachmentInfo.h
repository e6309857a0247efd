/*
 * Read access to one attachment's kind, names, size, file and stream, plus writing it to XML; no
 * method here changes the display name, link or file.
 */
#pragma once

// One attachment as the host shows it.

#include "LessonDeclarations.h"

class IPublicAttachmentInfo {
public:
    virtual ~IPublicAttachmentInfo() = default;
    virtual ATTACHMENT_TYPE GetAttachmentType() = 0;
    virtual CAtlString GetDisplayName() = 0;
    virtual CAtlString GetHREF() = 0;
    virtual unsigned long GetSize() = 0;
    virtual CAtlString GetIcon() = 0;
    virtual COrvanFilePath GetRawFilePath() = 0;
    virtual HRESULT SaveToXML(IORVANXMLWriter* writer, XSAVE flavour) = 0;
    virtual CComPtr<IStream> GetStream() = 0;
};
