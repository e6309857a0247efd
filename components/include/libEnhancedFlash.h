#pragma once

// The entry points of the component interface. The host application calls
// Initialize once before any Flash content runs; until then the registry
// holds no hub and no family.

#include "CAtlString.h"

namespace EnhancedFlash {

// Builds the process's controller on the first call (safe against
// concurrent first calls); later calls do nothing. It lives until exit.
void Initialize();
// Does nothing: the controller lives until exit.
void Shutdown();
// 0, 1, 2, ... over the process; not guarded.
int GetUniqueID();
// "1.0.1".
CAtlString GetFlashLibraryVersion();

} // namespace EnhancedFlash
