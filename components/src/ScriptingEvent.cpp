#include "ScriptingEvent.h"

#include "CFlashCommandText.h"
#include "COrvanFeatureEnabler.h"
#include "CXMLElementReader.h"
#include "FlashEventNames.h"
#include "IScriptService.h"
#include "IScriptingComponent.h"
#include "PathNameFunctions.h"

#include <tinyxml.h>

CScriptingEvent::CScriptingEvent(const int& flashId, const CAtlString& objectName,
    const CAtlString& variableName, const CAtlString& version)
    : IFlashEvent(flashId, objectName, variableName, version)
{
    addListeners();
}

CScriptingEvent::CScriptingEvent() = default;

void CScriptingEvent::init(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
    const CAtlString& version)
{
    m_flashId = flashId;
    m_objectName = objectName;
    m_variableName = variableName;
    m_version = version;
    addListeners();
}

void CScriptingEvent::addListeners()
{
    hookFSCommand(
        [this](int flashId, CAtlString command, CAtlString text) { onEvent(flashId, command, text); });
}

void CScriptingEvent::onEvent(const int& flashId, const CAtlString& command, const CAtlString& text)
{
    if (!isAddressedTo(flashId, command))
        return;
    const CGenPtr<IScriptingComponent> family(UUID_IScriptingComponent);
    if (!family.get())
        return;
    TiXmlDocument document;
    TiXmlElement* request = CFlashCommandText::Parse(text, document);
    if (!request)
        return;
    CAtlStringA word;
    CXMLElementReader::GetNodeName(request, word);
    const bool execute = word.CompareNoCase(SCRIPT_EVALUATE) == 0;
    if (!execute && word.CompareNoCase(SCRIPT_LOADSCRIPT) != 0)
        return;
    CAtlString script;
    CXMLElementReader::GetElementValueW(request, script);

    // Content may not run scripts in the host just by asking.
    if (!COrvanFeatureEnabler::Instance()->IsEnabled(FeatureSwitch))
        return;
    const CGenPtr<IScriptService> accessor(UUID_IScriptService);
    IScriptService* service = accessor.get();
    if (!service)
        return;
    if (execute)
        service->ExecuteScript(script);
    else
        service->LoadScriptText(MakeUTF8StringFromUnicodeString(script), 0, 0, 0);
}
