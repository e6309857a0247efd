#pragma once

// One "DragDropListener" registration of content in the drag-and-drop
// family. Its commands (root name in any letter case, children and
// attributes by exact name):
//
//     <OnSubscribe>dragDropEnter</OnSubscribe>      (also dragDropOver,
//     <OnUnsubscribe>dragDropEnter</OnUnsubscribe>   dragDropLeave, dragDropDrop)
//     <doDragScreenCapture><capturearea left="0" top="0" right="100" bottom="50"/></doDragScreenCapture>
//     <SupportedType>text</SupportedType>
//     <doDragDrop><data>...</data><dataType>text</dataType></doDragDrop>
//
// The subscriptions travel through the family's delegates, so every event
// object of the flash id acts on them; a subscription adds a listener
// unless one stands (one per event), and an unsubscription removes it. A
// subscribed event
// of the flash id reaches the content as one message in its variable:
//
//     <dragDropEnter><id>25</id><data>a &amp; b</data><dataType>text</dataType></dragDropEnter>
//     <dragDropLeave><id>26</id></dragDropLeave>
//     <dragDropDrop><id>27</id><data><b>markup</b></data><dataType>xml</dataType></dragDropDrop>
//     <dragDropOver><id>28</id><x>-5</x><y>0</y></dragDropOver>
//
// Dropped data stays markup only when it is well-formed XML content by
// itself; any other data, and all entered data, goes out escaped.
// Content registered with the version "@currentversion@" reads the enter and
// drop messages as Windows-1252: for it the data type keeps only the low
// byte of each character, and the message is widened from Windows-1252.

#include "IFlashEvent.h"

class CDragAndDropEvent : public IFlashEvent {
public:
    // What a listener id holds while its event is not subscribed.
    static constexpr int NotSubscribed = -99;
    // The version of content that reads messages as Windows-1252.
    static const wchar_t QuickFixVersion[];

    CDragAndDropEvent(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);
    // The two-step form: nothing is hooked until init.
    CDragAndDropEvent();
    // Subscriptions that stand are kept.
    void init(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);

    using IFlashEvent::onEvent;
    void addListeners();
    // The hub's command listener.
    void onEvent(const int& flashId, const CAtlString& command, const CAtlString& text);
    // The subscription delegates' listeners.
    void onSubscribe(const int& flashId, const CAtlString& eventName);
    void onUnsubscribe(const int& flashId, const CAtlString& eventName);

    // Listeners added by a subscription; each answers the content.
    void onDNDEnter(const int& flashId, const CAtlString& data, const CAtlString& dataType);
    void onDNDOver(const int& flashId, const int& x, const int& y);
    void onDNDLeave(const int& flashId);
    void onDNDDrop(const int& flashId, const CAtlString& data, const CAtlString& dataType);

    // NotSubscribed, or the id of this event object's listener.
    int GetDragDropOverListenerID() const { return m_nDragDropOverListener; }
    int GetDragDropEnterListenerID() const { return m_nDragDropEnterListener; }
    int GetDragDropLeaveListenerID() const { return m_nDragDropLeaveListener; }
    int GetDragDropDropListenerID() const { return m_nDragDropDropListener; }
    bool IsQuickFixForMessage() const { return m_bQuickFixForMessage; }

    // True when data is well-formed XML content on its own (text, elements,
    // comments, CDATA, the predefined and character references) and fits
    // CFlashCommandText's limit: the drop message may carry it as markup.
    static bool IsWellFormedContent(const CAtlString& data);

private:
    void takeRegistration(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
        const CAtlString& version);
    // The enter and drop messages; markup keeps well-formed data unescaped.
    void sendDataMessage(const CAtlStringA& root, const char* id, const CAtlString& data,
        const CAtlString& dataType, bool markup);

    int m_nDragDropOverListener = NotSubscribed;
    int m_nDragDropEnterListener = NotSubscribed;
    int m_nDragDropLeaveListener = NotSubscribed;
    int m_nDragDropDropListener = NotSubscribed;
    bool m_bQuickFixForMessage = false;
};
