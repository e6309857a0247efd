#pragma once

// Plays the host for one scope: sets pGlobalToolManager_G to the given tool
// manager and empties it again when the scope ends.

#include "CToolManager.h"

namespace mosaiq::test {

class ScopedToolManager {
public:
    explicit ScopedToolManager(const boost::shared_ptr<CToolManager>& manager);
    ~ScopedToolManager();

    ScopedToolManager(const ScopedToolManager&) = delete;
    ScopedToolManager& operator=(const ScopedToolManager&) = delete;
};

} // namespace mosaiq::test
