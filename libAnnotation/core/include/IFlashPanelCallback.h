#pragma once

// The host's side of a Flash panel: the panel reports the content's
// commands and variable changes here. The panel keeps it without a
// reference.

#include "CAtlString.h"

#include <cstdint>

class IFlashPanelCallback {
public:
    virtual ~IFlashPanelCallback() = default;
    virtual void OnFlashPanelCommand(int32_t id, const CAtlString& command) = 0;
    virtual void OnFlashPanelVariableChanged(
        int32_t id, const CAtlString& name, const CAtlString& oldValue, const CAtlString& newValue)
        = 0;
};
