#pragma once

// The container side that a plug-in instance calls back into. Operations in
// the order of the container's table; the player container implements it.

#include "CAtlString.h"
#include "CAtlStringA.h"
#include "WinGeometry.h"
#include "WinTypes.h"

class IFlashParent {
public:
    virtual ~IFlashParent() = default;
    // The player drew into this rectangle.
    virtual void InvalidateFlash(tagRECT& rect) = 0;
    // A command from the content (UTF-8 texts).
    virtual void FSCommandHandler(const CAtlStringA& command, const CAtlStringA& arguments) = 0;
    // The id of the owning object, -1 without one.
    virtual int GetEnhancedFlashID() = 0;
    // The content reported that it is ready.
    virtual void InitializeEnhancedFlash() = 0;
    virtual void blockFlashListeners() = 0;
    virtual void unblockFlashListeners() = 0;
    virtual bool isTransparent() = 0;
    virtual HRESULT SetVariable(int flashId, CAtlString variable, CAtlString value) = 0;
};
