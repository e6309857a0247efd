#pragma once

// What the pen and pen-tray event objects share: the parts of their
// messages and the test of an event name. Numbers go out in the fixed C
// locale, whatever the process locale.

#include "CAtlString.h"
#include "CAtlStringA.h"
#include "CBoardIDData.h"
#include "CRGBColour.h"

class IORVANXMLWriter;

namespace PenMessages {

// An event name of a subscription names event when equal in any letter
// case; nothing is trimmed.
bool namesEvent(const CAtlString& eventName, const CAtlStringA& event);

// "%d" for colours, thickness and opacity; 64-bit for identifiers.
CAtlStringA decimal(int value);
CAtlStringA decimal(int64_t value);
// "id", "pid", "bid" and "tid", each holding its identifier in decimal.
void writeBoardIDs(IORVANXMLWriter& writer, const CBoardIDData& ids);
// "color" holding "r", "g" and "b" in decimal.
void writeColour(IORVANXMLWriter& writer, const CRGBColour& colour);

} // namespace PenMessages
