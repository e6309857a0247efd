#pragma once

// The host application's scripting service, as the scripting family calls
// it. The host implements it and enters it into the registry under
// UUID_IScriptService; nothing in this library implements or registers it.

#include "CAtlString.h"
#include "IGenericBase.h"
#include "WinTypes.h"

inline constexpr wchar_t UUID_IScriptService[] = L"{58147EE2-25F3-447c-9435-5CF820F97A37}";

class IScriptService : public virtual IGenericBase {
public:
    // Runs script.
    virtual HRESULT ExecuteScript(CAtlString script) = 0;
    // Loads script, UTF-8 source text (never a path or an address). The
    // scripting family passes 0 for the other three.
    virtual HRESULT LoadScriptText(const char* script, int, int, int) = 0;

    ~IScriptService() override = default;
};
