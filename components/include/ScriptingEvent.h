#pragma once

// One "ScriptingListener" registration of content in the scripting family.
// Its commands hand a script text to the host's scripting service:
//
//     <execute>script</execute>        ExecuteScript(script)
//     <loadscript>script</loadscript>  LoadScriptText(script as UTF-8, 0, 0, 0)
//
// The script is the element's first text (plain or CDATA). Content scripts
// run only while the host application has turned on the feature switch
// FeatureSwitch (COrvanFeatureEnabler); unset or off, the commands are
// dropped, as they are without a service. Nothing is answered.

#include "IFlashEvent.h"

class CScriptingEvent : public IFlashEvent {
public:
    // Set by host code only: a lesson, a gallery item or a preference never
    // turns it on.
    static constexpr wchar_t FeatureSwitch[] = L"FlashContentScripting";

    CScriptingEvent(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);
    // The two-step form: nothing is hooked until init.
    CScriptingEvent();
    void init(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);

    using IFlashEvent::onEvent;
    // The hub only; the family component is not listened to.
    void addListeners();
    // The hub's command listener.
    void onEvent(const int& flashId, const CAtlString& command, const CAtlString& text);
};
