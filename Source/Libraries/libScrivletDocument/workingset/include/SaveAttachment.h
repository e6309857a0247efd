#pragma once

// One attachment entry as the lesson manifest lists it.

#include "CAtlString.h"

struct SaveAttachment {
    // "attachments/<file>", "file://<path>" or a link.
    CAtlString reference;
    // The name shown to the user.
    CAtlString name;
};
