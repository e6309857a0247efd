#pragma once

// The rule for records written into a page as they stand (a question's or a
// choice's property 76).

#include "CAtlStringA.h"
#include "CTiXmlParseGuard.h"
#include "tinyxml.h"

// Whether the text is one well-formed element and nothing else: the record
// goes into the page file as it stands. Read inside a wrapper so that text,
// CDATA or a second element before or after it shows as a sibling.
inline bool QuestionRecordIsOneElement(const CAtlStringA& text)
{
    CAtlStringA wrapped("<w>");
    wrapped += text;
    wrapped += "</w>";
    TiXmlDocument document;
    CTiXmlParseGuard guard(false);
    if (!guard.Parse(document, wrapped))
        return false;
    const TiXmlNode* wrapper = document.FirstChild();
    if (!wrapper || wrapper->NextSibling() || !wrapper->ToElement())
        return false;
    const TiXmlNode* record = wrapper->FirstChild();
    return record && !record->NextSibling() && record->ToElement();
}
