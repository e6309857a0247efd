#pragma once

// The identifier of a lesson's attachment: "attachments/" and the name of the
// attachment's file, a path relative to the document's working folder. It is
// the attachment's key everywhere, so it stays a plain string.

#include "CAtlString.h"

typedef CAtlString tagATTACHMENT_ID;
