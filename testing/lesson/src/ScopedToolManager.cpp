/*
 * Ties the global tool manager to a scope; a manager set before is not restored, so scopes should
 * not be nested.
 */
#include "ScopedToolManager.h"

namespace mosaiq::test {

ScopedToolManager::ScopedToolManager(const boost::shared_ptr<CToolManager>& manager)
{
    pGlobalToolManager_G = manager;
}

ScopedToolManager::~ScopedToolManager()
{
    pGlobalToolManager_G.reset();
}

} // namespace mosaiq::test
