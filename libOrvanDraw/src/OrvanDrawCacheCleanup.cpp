/*
 * Keeps one process-wide list of clean-up functions, built on first use, and runs them in the
 * order they were installed; the list is not emptied, so another run calls them again.
 */
#include "OrvanDrawCacheCleanup.h"

#include <cstddef>

std::vector<OrvanDrawCacheCleanupFunction>& EnsureInitCleanupFuncs()
{
    static std::vector<OrvanDrawCacheCleanupFunction> functions;
    return functions;
}

void InstallOrvanDrawCacheCleanupFunction(OrvanDrawCacheCleanupFunction function)
{
    if (function)
        EnsureInitCleanupFuncs().push_back(function);
}

void PerformOrvanDrawCacheCleanup()
{
    // By index: a clean-up function may register another.
    std::vector<OrvanDrawCacheCleanupFunction>& functions = EnsureInitCleanupFuncs();
    for (size_t i = 0; i < functions.size(); ++i)
        functions[i]();
}
