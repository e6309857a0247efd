#pragma once

// What a Flash object holds of its container: the player side and the
// host's events for the content. The enhanced part is a virtual base, so a
// container whose enhanced part comes from CEnhancedFlashContainer shares it.

#include "IFlashInterfaceBase.h"
#include "IFlashInterfaceEnhanced.h"

class IFlashInterface : public IFlashInterfaceBase, public virtual IFlashInterfaceEnhanced {
public:
    ~IFlashInterface() override = default;
};
