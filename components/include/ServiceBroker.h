#pragma once

// The registry: a map from GUID string to component. It holds plain
// pointers; components take themselves out when destroyed (IGenericBase).
// Not guarded: every call comes from the thread that hosts the content.

#include "CAtlMap.h"
#include "IServiceBroker.h"

class CServiceBroker : public IServiceBroker {
public:
    CServiceBroker() = default;
    ~CServiceBroker() override = default;
    CServiceBroker(const CServiceBroker&) = delete;
    CServiceBroker& operator=(const CServiceBroker&) = delete;

    IGeneric* getComponent(const CAtlString& guid) override;
    // S_OK; E_INVALIDARG for null, E_OUTOFMEMORY when an entry could not be
    // made (the keys entered so far stay until the component is destroyed).
    HRESULT registerComponent(IGeneric* component) override;
    void unregisterComponent(IGeneric* component) override;

private:
    CAtlMap<CAtlString, IGeneric*> m_components;
};

namespace ServiceBroker {
// The process's registry, created by the first call.
IServiceBroker* GetInstance();
} // namespace ServiceBroker
