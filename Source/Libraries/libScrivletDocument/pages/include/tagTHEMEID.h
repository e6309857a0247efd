#pragma once

// The identifier of a theme of a lesson, "theme" and a number. An empty
// identifier means no theme.

#include "CAtlString.h"

typedef CAtlString tagTHEMEID;
