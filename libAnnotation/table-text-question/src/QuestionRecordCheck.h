#pragma once

// The rule for records written into a page as they stand (a question's or a
// choice's property 76).

#include "CAtlStringA.h"
#include "CTiXmlParseGuard.h"
#include "IORVANXMLWriter.h"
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

// "votemetadata" holding the record as a reader takes it back (the element
// copied through the writer, as the readers copy it), so that a page read
// and written again holds the same text. Nothing for an empty record.
inline void WriteQuestionRecord(IORVANXMLWriter* writer, const CAtlStringA& record)
{
    if (record.IsEmpty())
        return;
    TiXmlDocument document;
    bool parsed = false;
    {
        CTiXmlParseGuard guard(false);
        parsed = guard.Parse(document, record) && document.RootElement();
    }
    writer->startElement("votemetadata");
    if (parsed)
        writer->CopyElementToXMLWriter(document.RootElement());
    else
        writer->WriteElementContents(record);
    writer->endElement("votemetadata");
}
