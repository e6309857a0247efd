#pragma once

// The one object that brings the component interface to life: it owns the
// event manager of every family, the hub and the hub's delegates, and
// listens to every command of every content for "register", by which
// content asks for one family's events:
//
//     <any version="1.0"><object>scribble</object><type>XYListener</type>
//       <variable>feedback</variable></any>
//
// (children in any order and letter case, the last of a name winning).
// Built, its listener is the hub's first and the debug-message event the
// second; family event objects follow in the order of registration.
// Registrations accumulate until the controller is destroyed: each costs one
// small event object, and the command texts are bounded by
// CFlashCommandText.
//
// EnhancedFlash::Initialize keeps one for the process; tests and hosts
// may build their own, one at a time (the registry holds one component per
// GUID).

#include "CAtlString.h"
#include "DebugMessageEventManager.h"
#include "DragAndDropEventManager.h"
#include "FlashCommunicationComponent.h"
#include "FlashCommunicationDelegates.h"
#include "InjectionEventManager.h"
#include "LocalizationEventManager.h"
#include "MessageEventManager.h"
#include "PenEventManager.h"
#include "PenTrayEventManager.h"
#include "PersistenceEventManager.h"
#include "ScriptingEventManager.h"
#include "TextRecognitionEventManager.h"
#include "WindowControlEventManager.h"

#include <boost/shared_ptr.hpp>

class ClibEnhancedFlashController {
public:
    ClibEnhancedFlashController();
    // In reverse order: the debug-message manager, the hub's delegates
    // (which disconnects every command listener), the hub, then the family
    // managers from localisation back to persistence.
    ~ClibEnhancedFlashController();
    ClibEnhancedFlashController(const ClibEnhancedFlashController&) = delete;
    ClibEnhancedFlashController& operator=(const ClibEnhancedFlashController&) = delete;

    // The hub's first command listener: acts on "register" in any letter
    // case, ignores everything else.
    void FSCommand(int flashId, const CAtlString& command, const CAtlString& text);

    CPersistenceEventManager& GetPersistenceManager() { return m_persistence; }
    CPenEventManager& GetPenManager() { return m_pen; }
    CPenTrayEventManager& GetPenTrayManager() { return m_penTray; }
    CTextRecognitionEventManager& GetTextRecognitionManager() { return m_textRecognition; }
    CInjectionEventManager& GetInjectionManager() { return m_injection; }
    CScriptingEventManager& GetScriptingManager() { return m_scripting; }
    CWindowControlEventManager& GetWindowControlManager() { return m_windowControl; }
    CDragAndDropEventManager& GetDragAndDropManager() { return m_dragAndDrop; }
    CMessageEventManager& GetMessageManager() { return m_message; }
    CLocalizationEventManager& GetLocalizationManager() { return m_localization; }
    CFlashCommunicationComponent* GetHub() const { return m_hub.get(); }
    CFlashCommunicationDelegates& GetHubDelegates() { return m_hubDelegates; }
    CDebugMessageEventManager& GetDebugMessageManager() { return m_debugMessage; }

private:
    CPersistenceEventManager m_persistence;
    CPenEventManager m_pen;
    CPenTrayEventManager m_penTray;
    CTextRecognitionEventManager m_textRecognition;
    CInjectionEventManager m_injection;
    CScriptingEventManager m_scripting;
    CWindowControlEventManager m_windowControl;
    CDragAndDropEventManager m_dragAndDrop;
    CMessageEventManager m_message;
    CLocalizationEventManager m_localization;
    boost::shared_ptr<CFlashCommunicationComponent> m_hub;
    CFlashCommunicationDelegates m_hubDelegates;
    CDebugMessageEventManager m_debugMessage;
};
