#pragma once

// One attachment of a lesson: its kind, names and file in the attachments
// folder.

#include "IPublicAttachmentInfo.h"
#include "LessonDeclarations.h"

class CPrivateAttachmentInfo : public IPublicAttachmentInfo {
public:
    // Reads the link or target back from the file for URLs and shortcuts,
    // and the size for copies.
    CPrivateAttachmentInfo(
        ATTACHMENT_TYPE type, const CAtlString& displayName, const COrvanFilePath& rawFile);

    ATTACHMENT_TYPE GetAttachmentType() override;
    CAtlString GetDisplayName() override;
    CAtlString GetHREF() override;
    unsigned long GetSize() override;
    CAtlString GetIcon() override;
    COrvanFilePath GetRawFilePath() override;
    HRESULT SaveToXML(IORVANXMLWriter* writer, XSAVE flavour) override;
    CComPtr<IStream> GetStream() override;

    tagATTACHMENT_ID GetAttachmentID() const;
    // Icons are the host's on this platform.
    void SetupIcon() { }

private:
    ATTACHMENT_TYPE m_type;
    CAtlString m_displayName;
    CAtlString m_href;
    int32_t m_size = 0;
    COrvanFilePath m_rawFile;
};
