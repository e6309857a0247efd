#pragma once

// The injection family's library side: event objects pass the content's
// requests on. Reached only through the registry.

#include "IGenericBase.h"
#include "InjectionDelegates.h"

// The lower-case "b" of "4b21" is part of the GUID as stored.
inline constexpr wchar_t UUID_IInjectionLibComponent[] = L"{9B2B25CB-4AFE-4b21-850D-1F480CC6AE10}";

class IInjectionLibComponent : public virtual IGenericBase {
public:
    virtual void InjectText(int flashId, int x, int y, CAtlString text) = 0;
    virtual void InjectXML(int flashId, int x, int y, CAtlString type, CAtlString xmlText) = 0;
    virtual void InjectScreenCapture(int flashId, int x, int y, tagRECT area) = 0;

    ~IInjectionLibComponent() override = default;
};
