#pragma once

// The process's one registry, a function-local static: it is destroyed at
// exit, after everything built after its first use.

#include "ServiceBroker.h"

class CServiceManager : public CServiceBroker {
public:
    static CServiceManager* getInstance();
    // The registry when it exists: null before the first getInstance() and
    // once it has been destroyed at exit. Never creates it.
    static CServiceManager* getExistingInstance();

    ~CServiceManager() override;

private:
    CServiceManager();
};
