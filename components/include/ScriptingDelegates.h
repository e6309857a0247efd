#pragma once

// The scripting family's delegates: script texts to evaluate and to load.
// Unlike the other families they carry no flash id. The scripting event
// manager is the holder.

#include "CAtlString.h"
#include "CFlashDelegate.h"

namespace Scripting_namespace {

// script text
class CEvaluateDelegate : public CFlashDelegate<void(CAtlString)> { };
class CLoadScriptDelegate : public CFlashDelegate<void(CAtlString)> { };

} // namespace Scripting_namespace

class CScriptingDelegates {
public:
    CScriptingDelegates() = default;
    CScriptingDelegates(const CScriptingDelegates&) = delete;
    CScriptingDelegates& operator=(const CScriptingDelegates&) = delete;

    Scripting_namespace::CEvaluateDelegate Evaluate;
    Scripting_namespace::CLoadScriptDelegate LoadScript;
};
