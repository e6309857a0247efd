#pragma once

// One command of content on its way through the hub, for the subscription
// delegates (CFlashSubscriptionDelegate): every registration the command is
// addressed to passes its subscription on, and the first pass already
// reaches every event object of the movie. Scopes nest with commands sent
// from inside a command; each thread has its own.

#include "CAtlString.h"

#include <vector>

class CFlashCommandScope {
public:
    CFlashCommandScope();
    ~CFlashCommandScope();
    CFlashCommandScope(const CFlashCommandScope&) = delete;
    CFlashCommandScope& operator=(const CFlashCommandScope&) = delete;

    // Whether delegate fires this subscription of flashId to eventName for
    // the first time in the innermost command; true outside any command.
    static bool FirstPass(const void* delegate, int flashId, const CAtlString& eventName);

private:
    struct Pass {
        const void* delegate;
        int flashId;
        CAtlString eventName;
    };
    std::vector<Pass> m_passes;
    CFlashCommandScope* m_outer;
};
