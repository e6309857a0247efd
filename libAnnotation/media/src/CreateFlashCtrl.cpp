/*
 * Makes the player for a flash object, real or fake, and hands it to the caller, who owns it.
 */
#include "CreateFlashCtrl.h"

#include "CFakeFlashContainer.h"
#include "CNSPluginHostFlashContainer.h"

#include <memory>

IFlashInterface* CreateFlashCtrl(IFlashAnnotation* owner, bool& isFake)
{
    isFake = true;
    if (!owner)
        return nullptr;
    auto player = std::make_unique<CNSPluginHostFlashContainer>(owner);
    const int version = player->InstalledFlashVersion();
    // Version 9 gets the plug-in; 8 or lower gets the fake, which is told the version found.
    if (version > 8) {
        isFake = false;
        return player.release();
    }
    // A plug-in that did not load counts as none (version 0).
    player.reset();
    return new CFakeFlashContainer(owner, version);
}

bool IsFlashInstalled()
{
    return false;
}
