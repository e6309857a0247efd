#pragma once

// One "PersistenceListener" registration of content in the persistence
// family. The content hands the host its state with the resources it
// refers to:
//
//     <OnSetState>state<resource id="1" type="image" xlink:href="a.png"/></OnSetState>
//
// and the host gives a stored pair back as
//
//     <OnSetState><![CDATA[state]]><resource xmlns:xlink="..." id="1" type="image"
//     xlink:href="a.png"/></OnSetState>
//
// A state holding "]]>" comes back as escaped element text instead, which
// reads back as the same state. The host's other two events reach the
// content as <OnWriteState/> and <OnRestoreInitial/>. Resource references
// are carried as text only; nothing here opens them. The host's list goes
// back as the elements it holds, attributes escaped; a list that is not
// well-formed XML goes back as none.

#include "IFlashEvent.h"

class CPersistenceEvent : public IFlashEvent {
public:
    CPersistenceEvent(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);
    // The two-step form: nothing is hooked until init.
    CPersistenceEvent();
    void init(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);

    using IFlashEvent::onEvent;
    void addListeners();
    // The hub's command listener.
    void onEvent(const int& flashId, const CAtlString& command, const CAtlString& text);

    // The host's events; each answers the content of its flash id.
    void OnSetState(const int& flashId, const CAtlString& state, const CAtlString& resources);
    void OnWriteState(const int& flashId);
    void RestoreInitial(const int& flashId);

    // The "resource" children (any letter case) of the text's first
    // element, each as an empty lower-case "resource" element with the
    // XLink namespace, "id", "type" and "xlink:href" (empty when missing),
    // escaped; empty when there are none or the text does not parse.
    static CAtlString GetResourceXML(const CAtlString& text);

    // The listener ids on the family's three host events; 0 until hooked.
    int GetSetStateListenerID() const { return m_setStateId; }
    int GetRestoreInitialListenerID() const { return m_restoreInitialId; }
    int GetWriteStateListenerID() const { return m_writeStateId; }

private:
    // Sets the variable to an empty element named word.
    void sendEmptyElement(const CAtlStringA& word);

    int m_setStateId = 0;
    int m_restoreInitialId = 0;
    int m_writeStateId = 0;
};
