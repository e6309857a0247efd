#pragma once

// The start every answer to content shares: a message is written only while
// a hub is registered to carry it, into a string writer, its root element
// first and, for numbered answers, "<id>n</id>" as its first child. The
// caller writes the rest, ends the root and sends the writer's output.

#include "CAtlStringA.h"
#include "CComPtr.h"

class IORVANXMLWriter;

namespace ContentAnswer {

// Null when no hub is registered or no writer could be had: nothing is sent.
// id, when given, is written escaped.
CComPtr<IORVANXMLWriter> start(const CAtlStringA& root, const char* id = nullptr);

} // namespace ContentAnswer
