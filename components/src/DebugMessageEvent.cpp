/*
 * Turns the commands warn, trace and alert into calls on the debug-message component, whose
 * listeners then receive the text unparsed. No flash id is compared, so one object serves the
 * commands of all contents.
 */
#include "DebugMessageEvent.h"

#include "CFlashCommandText.h"
#include "IDebugMessageLibComponent.h"

CDebugMessageEvent::CDebugMessageEvent()
{
    addListeners();
}

void CDebugMessageEvent::addListeners()
{
    hookEveryFSCommand(
        [this](int flashId, CAtlString command, CAtlString text) { onEvent(flashId, command, text); });
}

void CDebugMessageEvent::onEvent(const int& flashId, const CAtlString& command, const CAtlString& text)
{
    const CGenPtr<IDebugMessageLibComponent> library(UUID_IDebugMessageLibComponent);
    if (!library.IsBound())
        return;
    // At most one of the three flags is true, and letter case does not matter.
    const bool warn = command.CompareNoCase(L"warn") == 0;
    const bool trace = !warn && command.CompareNoCase(L"trace") == 0;
    const bool alert = !warn && !trace && command.CompareNoCase(L"alert") == 0;
    if (!warn && !trace && !alert)
        return;
    // Measured after the name is known, so long texts of other commands cost nothing; an oversized
    // message is dropped whole, not shortened.
    if (!CFlashCommandText::FitsLimit(text))
        return;
    IDebugMessageLibComponent* component = library.get();
    if (!component)
        return;
    if (warn)
        component->OnWarnMessage(flashId, text);
    else if (trace)
        component->OnTraceMessage(flashId, text);
    else
        component->OnAlertMessage(flashId, text);
}
