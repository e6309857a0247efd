#pragma once

// Parts of the system that keep drawing caches register a function that
// empties them; PerformOrvanDrawCacheCleanup calls them all. Registration
// takes no lock: register from static initialisation or the GUI thread.

#include <vector>

typedef void (*OrvanDrawCacheCleanupFunction)();

// The registry, made on first use (safe under concurrent first use).
std::vector<OrvanDrawCacheCleanupFunction>& EnsureInitCleanupFuncs();
// Appends; the same function may be registered more than once.
void InstallOrvanDrawCacheCleanupFunction(OrvanDrawCacheCleanupFunction function);
// Calls every registered function once, in registration order; the
// registry stays filled.
void PerformOrvanDrawCacheCleanup();
