#include "ServiceManager.h"

namespace {

// Plain pointers and flags, constant-initialised: valid at any time of
// start-up and exit, also after the registry's destruction.
CServiceManager* g_instance = nullptr;
bool g_ended = false;

// What ServiceBroker::GetInstance answers once the registry is gone at exit:
// nothing is found and nothing is kept. Never destroyed.
class CEndedBroker final : public IServiceBroker {
public:
    HRESULT registerComponent(IGeneric*) override { return S_OK; }
    void unregisterComponent(IGeneric*) override { }
};

IServiceBroker* endedBroker()
{
    alignas(CEndedBroker) static unsigned char storage[sizeof(CEndedBroker)];
    static IServiceBroker* broker = new (storage) CEndedBroker;
    return broker;
}

} // namespace

CServiceManager::CServiceManager()
{
    g_instance = this;
}

CServiceManager::~CServiceManager()
{
    g_instance = nullptr;
    g_ended = true;
}

CServiceManager* CServiceManager::getInstance()
{
    static CServiceManager instance;
    return &instance;
}

CServiceManager* CServiceManager::getExistingInstance()
{
    return g_instance;
}

IServiceBroker* ServiceBroker::GetInstance()
{
    if (g_ended)
        return endedBroker();
    return CServiceManager::getInstance();
}
