#pragma once

// The "att" item of one attachment inside the lesson's "files" element.

#include "ATTACHMENT_TYPE.h"
#include "LessonDeclarations.h"

HRESULT SaveAttachmentItemToXML(IORVANXMLWriter* writer, ATTACHMENT_TYPE type, const CAtlString& href,
    const CAtlString& displayName, const COrvanFilePath& rawFile, XSAVE flavour);
