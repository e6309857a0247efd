#pragma once

// The face of the Flash panel object that shows a question's results. The
// media library implements it; the lesson library passes panels along.

#include "CAtlString.h"
#include "IUnknown.h"

class IFlashPanelCallback;

// {AA231FAA-7EFA-03BA-1AE7-10439388EFAA}
inline constexpr _GUID UUID_IFlashPanel
    = { 0xAA231FAA, 0x7EFA, 0x03BA, { 0x1A, 0xE7, 0x10, 0x43, 0x93, 0x88, 0xEF, 0xAA } };

class IFlashPanel : public IUnknown {
public:
    ~IFlashPanel() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;
    // A callback (or null to forget it); a new one gets the initial feed.
    virtual void RegisterFlashPanelCallback(IFlashPanelCallback* callback) = 0;
    virtual void SetPanelVariable(const CAtlString& name, const CAtlString& value) = 0;
    // Empty for an unknown name.
    virtual CAtlString GetPanelVariable(const CAtlString& name) = 0;
    virtual CAtlString GetPanelType() = 0;
    virtual CAtlString GetPanelState() = 0;
};
