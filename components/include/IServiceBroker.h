#pragma once

// The registry's interface: components by GUID string.

#include "IGeneric.h"
#include "WinTypes.h"

class IServiceBroker {
public:
    virtual ~IServiceBroker() = default;
    // The component registered under exactly guid (letter case counts).
    virtual IGeneric* getComponent(const CAtlString& guid) { return nullptr; }
    // Enters the component under each GUID of its list but the null one;
    // a later registration under the same GUID takes the key over.
    virtual HRESULT registerComponent(IGeneric* component) = 0;
    // Removes the keys that still name the component; called when it is
    // destroyed. Keys another component has taken over stay.
    virtual void unregisterComponent(IGeneric* component) = 0;
};
