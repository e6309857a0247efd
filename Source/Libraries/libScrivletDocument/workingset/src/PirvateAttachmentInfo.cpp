/*
 * Describes one attachment of a document, backed by a raw file on disk. The constructor derives
 * the href from that file according to the type, and the saving, stream and ID methods then work
 * from the stored values without resolving it again.
 */
#include "PirvateAttachmentInfo.h"

#include "CFileManipulator.h"
#include "COrvanFilePath.h"
#include "CStreamFactory.h"
#include "saveattachmenttoxml.h"

CPrivateAttachmentInfo::CPrivateAttachmentInfo(
    ATTACHMENT_TYPE type, const CAtlString& displayName, const COrvanFilePath& rawFile)
    : m_type(type)
    , m_displayName(displayName)
    , m_rawFile(rawFile)
{
    // The href is the file's own path for a file, the resolved target for a shortcut, and the
    // resolved link for a URL.
    switch (type) {
    case ATTACHMENT_FILE: {
        m_href = rawFile.GetFilePathString();
        const uint32_t size = rawFile.GetFileSize();
        // A size of 0xFFFFFFFF is recorded as 0 rather than being turned into -1 by the signed
        // cast.
        m_size = size == 0xFFFFFFFFu ? 0 : int32_t(size);
        break;
    }
    case ATTACHMENT_SHORTCUT:
        m_href = CFileManipulator::ResolveShortcut(rawFile).GetFilePathString();
        break;
    case ATTACHMENT_URL:
        m_href = CFileManipulator::ResolveURLShortcut(rawFile);
        break;
    }
    SetupIcon();
}

ATTACHMENT_TYPE CPrivateAttachmentInfo::GetAttachmentType()
{
    return m_type;
}

CAtlString CPrivateAttachmentInfo::GetDisplayName()
{
    return m_displayName;
}

CAtlString CPrivateAttachmentInfo::GetHREF()
{
    return m_href;
}

unsigned long CPrivateAttachmentInfo::GetSize()
{
    return static_cast<unsigned long>(m_size);
}

CAtlString CPrivateAttachmentInfo::GetIcon()
{
    return {};
}

COrvanFilePath CPrivateAttachmentInfo::GetRawFilePath()
{
    return m_rawFile;
}

HRESULT CPrivateAttachmentInfo::SaveToXML(IORVANXMLWriter* writer, XSAVE flavour)
{
    return SaveAttachmentItemToXML(writer, m_type, m_href, m_displayName, m_rawFile, flavour);
}

CComPtr<IStream> CPrivateAttachmentInfo::GetStream()
{
    // The stream is on the raw file for all types, so for a shortcut it does not read the target
    // named by the href.
    return CStreamFactory::CreateReadableStreamOnFile(m_rawFile);
}

tagATTACHMENT_ID CPrivateAttachmentInfo::GetAttachmentID() const
{
    // The ID depends on the raw file's name alone: a raw file called a.txt gives
    // attachments/a.txt.
    return CAtlString(L"attachments/") + m_rawFile.GetFileName();
}
