#pragma once

// One "InjectorEventListener" registration of content in the injection
// family. Its requests (root name in any letter case, children and
// attributes exact):
//
//     <OnInjectText><x>10</x><y>20</y><text>Hello</text></OnInjectText>
//     <OnInjectXML><x>10</x><y>20</y><xmltext type="mathml">&lt;math/&gt;</xmltext></OnInjectXML>
//     <OnInjectScreenCapture><x>0</x><y>0</y>
//       <capturearea left="0" top="0" right="100" bottom="50"/></OnInjectScreenCapture>
//
// reach the host's listeners. Numbers are strtol in base 10 (missing or no
// digits: 0; beyond 64 bits saturated, then the low 32 bits). Without a
// "text" or "xmltext" element no request is made; the screen capture is
// always requested.

#include "IFlashEvent.h"

class CInjectionEvent : public IFlashEvent {
public:
    CInjectionEvent(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);
    // The two-step form: nothing is hooked until init.
    CInjectionEvent();
    void init(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);

    using IFlashEvent::onEvent;
    // The hub only: the family has no host events.
    void addListeners();
    // The hub's command listener.
    void onEvent(const int& flashId, const CAtlString& command, const CAtlString& text);
};
