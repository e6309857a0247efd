/*
 * Builds the fragments that the pen and pen-tray events write into their messages, and compares
 * event names; the caller opens and closes the enclosing element.
 */
#include "PenMessages.h"

#include "IORVANXMLWriter.h"

namespace PenMessages {

bool namesEvent(const CAtlString& eventName, const CAtlStringA& event)
{
    // The narrow name is widened first, so both sides compare as wide text.
    return eventName.CompareNoCase(CAtlString(event)) == 0;
}

CAtlStringA decimal(int value)
{
    CAtlStringA text;
    text.Format("%d", value);
    return text;
}

CAtlStringA decimal(int64_t value)
{
    CAtlStringA text;
    // The cast keeps the argument matched to %lld where int64_t is plain long.
    text.Format("%lld", static_cast<long long>(value));
    return text;
}

void writeBoardIDs(IORVANXMLWriter& writer, const CBoardIDData& ids)
{
    writer.WriteSimpleTextElement("id", decimal(ids.id));
    writer.WriteSimpleTextElement("pid", decimal(ids.pid));
    writer.WriteSimpleTextElement("bid", decimal(ids.bid));
    writer.WriteSimpleTextElement("tid", decimal(ids.tid));
}

void writeColour(IORVANXMLWriter& writer, const CRGBColour& colour)
{
    writer.startElement("color");
    writer.WriteEscapedSimpleTextElement("r", decimal(colour.r));
    writer.WriteEscapedSimpleTextElement("g", decimal(colour.g));
    writer.WriteEscapedSimpleTextElement("b", decimal(colour.b));
    writer.endElement("color");
}

} // namespace PenMessages
