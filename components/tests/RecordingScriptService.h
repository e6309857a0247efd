#pragma once

// A scripting service standing in for the host's: it records each call as
// "execute <script>" or "load <script> <a> <b> <c>" (the script in UTF-8)
// and is in the registry while it lives.

#include "IScriptService.h"
#include "PathNameFunctions.h"
#include "ServiceBroker.h"

#include <string>
#include <vector>

class CRecordingScriptService : public IScriptService {
public:
    CRecordingScriptService()
    {
        addInterface(UUID_IGeneric, L"IGeneric");
        addInterface(UUID_IScriptService, L"iscriptservice");
        ServiceBroker::GetInstance()->registerComponent(this);
    }

    HRESULT ExecuteScript(CAtlString script) override
    {
        calls.push_back("execute " + std::string(MakeUTF8StringFromUnicodeString(script).GetString()));
        return S_OK;
    }
    HRESULT LoadScriptText(const char* script, int a, int b, int c) override
    {
        calls.push_back("load " + std::string(script) + " " + std::to_string(a) + " " + std::to_string(b)
            + " " + std::to_string(c));
        return S_OK;
    }

    std::vector<std::string> calls;
};
