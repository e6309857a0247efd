/*
 * Writes one "att" element for an attachment: shortcuts and addresses are stored as a prefixed
 * href in the name, while a file either refers to its cached path or carries its bytes as base64,
 * depending on the flavour.
 */
#include "saveattachmenttoxml.h"

#include "CFileManipulator.h"
#include "COrvanFilePath.h"
#include "IORVANXMLWriter.h"
#include "Win32Time.h"

#include <QString>

HRESULT SaveAttachmentItemToXML(IORVANXMLWriter* writer, ATTACHMENT_TYPE type, const CAtlString& href,
    const CAtlString& displayName, const COrvanFilePath& rawFile, XSAVE flavour)
{
    if (!writer)
        return 0;
    writer->startElement("att");
    CAtlString name;
    if (type == ATTACHMENT_SHORTCUT)
        name = CAtlString(L"SHORTCUT:") + href;
    else if (type == ATTACHMENT_URL)
        name = CAtlString(L"URL:") + href;
    else
        name = displayName;
    writer->WriteTextAttributeW("Name", name.GetString());
    if (!displayName.IsEmpty())
        writer->WriteTextAttributeW("Description", displayName.GetString());
    // The date parts are not padded with zeros: 5 March 2024, 09:07:02 is written as
    // "2024-3-5T9:7:2".
    if (flavour == XSAVE_LEGACY2) {
        _SYSTEMTIME now {};
        GetLocalTime(&now);
        const QString date = QString::asprintf("%d-%d-%dT%d:%d:%d", int(now.wYear), int(now.wMonth),
            int(now.wDay), int(now.wHour), int(now.wMinute), int(now.wSecond));
        writer->WriteTextAttribute("date", date.toLatin1().constData());
    }
    if (type == ATTACHMENT_FILE) {
        if (flavour == XSAVE_CACHEDFILES) {
            writer->WriteTextAttributeW("cachedfile", rawFile.GetFilePathString().GetString());
        } else {
            // The buffer belongs to this function, so it is freed after the attribute is written;
            // delete[] on a null pointer does nothing.
            unsigned char* bytes = nullptr;
            const uint32_t count = CFileManipulator::ReadFileIntoBuffer(rawFile, &bytes);
            writer->WriteBase64Attribute("data", bytes, long(count));
            delete[] bytes;
        }
    }
    writer->endElement("att");
    return 0;
}
