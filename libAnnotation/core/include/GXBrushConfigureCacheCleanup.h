#pragma once

// The brush registry's part of the drawing library's cache clean-up,
// registered at start-up.

class GXBrushConfigureCacheCleanup {
public:
    // Empties the registry's definitions and its list of saved identifiers.
    static void StaticCacheCleanupFunction();
};
