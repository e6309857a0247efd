/*
 * Turns FSCommand requests from content into script calls on the host. addListeners hooks the
 * command, and onEvent filters by address, command name, component and feature switch before
 * IScriptService runs or loads the text. A request that fails a check is dropped, and nothing is
 * sent back.
 */
#include "ScriptingEvent.h"

#include "CFlashFamilyCommand.h"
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

// Hooks nothing: an object made this way hears no command until init runs.
CScriptingEvent::CScriptingEvent() = default;

void CScriptingEvent::init(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
    const CAtlString& version)
{
    setRegistration(flashId, objectName, variableName, version);
    addListeners();
}

void CScriptingEvent::addListeners()
{
    // The lambda holds a bare this, so the hook must end before the object does.
    hookFSCommand(
        [this](int flashId, CAtlString command, CAtlString text) { onEvent(flashId, command, text); });
}

void CScriptingEvent::onEvent(const int& flashId, const CAtlString& command, const CAtlString& text)
{
    if (!isAddressedTo(flashId, command))
        return;
    const CFlashFamilyCommand<IScriptingComponent> request(UUID_IScriptingComponent, text);
    // One flag covers both commands: past the next test, false can only mean SCRIPT_LOADSCRIPT.
    const bool execute = request.is(SCRIPT_EVALUATE);
    if (!execute && !request.is(SCRIPT_LOADSCRIPT))
        return;
    // The family's component must stand, though the service does the work.
    if (!request.component())
        return;
    const CAtlString script = request.text();

    // Content may not run scripts in the host just by asking.
    if (!COrvanFeatureEnabler::Instance()->IsEnabled(FeatureSwitch))
        return;
    const CGenPtr<IScriptService> accessor(UUID_IScriptService);
    IScriptService* service = accessor.get();
    if (!service)
        return;
    // ExecuteScript gets the wide text, LoadScriptText the same text as UTF-8.
    if (execute)
        service->ExecuteScript(script);
    else
        service->LoadScriptText(MakeUTF8StringFromUnicodeString(script), 0, 0, 0);
}
