#pragma once

// Links to a lesson's attachments: "file://attachments/<name>", the scheme
// and the folder in any letter case, "/" or "\" after the folder. A link
// whose first component only starts with "attachments" ("attachments_x",
// "attachments..") names something else.

#include "CAtlString.h"

// Whether link's first component after "file://" is the attachments
// folder; name (when given) takes what follows its separator, empty for
// the folder itself.
bool SplitAttachmentLink(const CAtlString& link, CAtlString* name = nullptr);
