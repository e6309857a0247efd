#include "libEnhancedFlashController.h"

#include "AfxSupport.h"
#include "CFlashCommandText.h"
#include "CXMLElementReader.h"
#include "ServiceBroker.h"

#include <tinyxml.h>

ClibEnhancedFlashController::ClibEnhancedFlashController()
{
    // The family managers, the hub's holder and the debug-message manager
    // are members, built in that order; each manager has registered its
    // component by now.
    m_hub = boost::make_shared<CFlashCommunicationComponent>();
    m_hub->setDelegates(&m_hubDelegates);
    // First of all listeners: registrations are made before any event
    // object sees the command.
    m_hub->addFSCommandListener(
        [this](int flashId, CAtlString command, CAtlString text) { FSCommand(flashId, command, text); });
    ServiceBroker::GetInstance()->registerComponent(static_cast<IGeneric*>(m_hub.get()));
    m_debugMessage.registerEvent();
}

// The members go in reverse order. The hub is destroyed after its holder;
// nothing fires it in between, and the family event objects destroyed last
// find it gone and leave its listeners alone.
ClibEnhancedFlashController::~ClibEnhancedFlashController() = default;

void ClibEnhancedFlashController::FSCommand(int flashId, const CAtlString& command, const CAtlString& text)
{
    if (command.CompareNoCase(L"register") != 0)
        return;
    TiXmlDocument document;
    TiXmlElement* root = CFlashCommandText::Parse(text, document);
    if (!root)
        return;
    CAtlString version;
    CXMLElementReader::GetTextAttributeFromNodeW(root, "version", version, CAtlString());
    CAtlArray<TiXmlElement*> children;
    CXMLElementReader::GetChildNodes(root, children);
    CAtlString objectName;
    CAtlString type;
    CAtlString variableName;
    for (size_t i = 0; i < children.GetCount(); ++i) {
        CAtlStringA name;
        CXMLElementReader::GetNodeName(children[i], name);
        // An element without text leaves the value as it was.
        if (name.CompareNoCase("object") == 0)
            CXMLElementReader::GetElementValueW(children[i], objectName);
        else if (name.CompareNoCase("type") == 0)
            CXMLElementReader::GetElementValueW(children[i], type);
        else if (name.CompareNoCase("variable") == 0)
            CXMLElementReader::GetElementValueW(children[i], variableName);
    }
    ATLTRACE(
        L"Actionscript Library - Event Type : %s \tversion : %s\n", type.GetString(), version.GetString());

    if (type.CompareNoCase(L"XYListener") == 0)
        m_pen.registerEvent(flashId, objectName, variableName, version);
    else if (type.CompareNoCase(L"PenTrayListener") == 0)
        m_penTray.registerEvent(flashId, objectName, variableName, version);
    else if (type.CompareNoCase(L"RecognitionListener") == 0)
        m_textRecognition.registerEvent(flashId, objectName, variableName, version);
    else if (type.CompareNoCase(L"InjectorEventListener") == 0)
        m_injection.registerEvent(flashId, objectName, variableName, version);
    else if (type.CompareNoCase(L"PersistenceListener") == 0)
        m_persistence.registerEvent(flashId, objectName, variableName, version);
    else if (type.CompareNoCase(L"ScriptingListener") == 0)
        m_scripting.registerEvent(flashId, objectName, variableName, version);
    else if (type.CompareNoCase(L"WindowListener") == 0)
        m_windowControl.registerEvent(flashId, objectName, variableName, version);
    else if (type.CompareNoCase(L"DragDropListener") == 0)
        m_dragAndDrop.registerEvent(flashId, objectName, variableName, version);
    else if (type.CompareNoCase(L"MessageListener") == 0)
        m_message.registerEvent(flashId, objectName, variableName, version);
    else if (type.CompareNoCase(L"LocalizationListener") == 0)
        m_localization.registerEvent(flashId, objectName, variableName, version);
}
