/*
 * Connects one piece of Flash content to the localization library component. Commands from the
 * content are either passed on as subscriptions or ask for the current language. A subscription
 * comes back through the library as onSubscribe, which then starts listening for language changes;
 * each change for this content is written as XML and sent to it. The content therefore gets no
 * language changes from here before it has subscribed.
 */
#include "LocalizationEvent.h"

#include "CComPtr.h"
#include "CFlashFamilyCommand.h"
#include "ContentAnswer.h"
#include "FlashEventNames.h"
#include "ILocalizationLibComponent.h"
#include "IORVANXMLWriter.h"
#include "PathNameFunctions.h"

#include <tinyxml.h>

CLocalizationEvent::CLocalizationEvent(const int& flashId, const CAtlString& objectName,
    const CAtlString& variableName, const CAtlString& version)
    : IFlashEvent(flashId, objectName, variableName, version)
{
    // The base has stored the registration by now, and both hooks made here depend on its id.
    addListeners();
}

CLocalizationEvent::CLocalizationEvent() = default;

void CLocalizationEvent::init(const int& flashId, const CAtlString& objectName,
    const CAtlString& variableName, const CAtlString& version)
{
    // Has to precede addListeners, since the listeners are registered with these values. Until
    // init runs, a default-constructed object reacts to nothing.
    setRegistration(flashId, objectName, variableName, version);
    addListeners();
}

void CLocalizationEvent::addListeners()
{
    hookFSCommand(
        [this](int flashId, CAtlString command, CAtlString text) { onEvent(flashId, command, text); });
    const CGenPtr<ILocalizationLibComponent> library(UUID_ILocalizationLibComponent);
    // Hooked up front, because the subscription that a command triggers returns by way of this
    // listener.
    addListenerFor(library, &ILocalizationLibComponent::addOnSubscribeListenerFor,
        &ILocalizationLibComponent::removeOnSubscribeListener,
        [this](int flashId, CAtlString eventName) { onSubscribe(flashId, eventName); });
}

void CLocalizationEvent::onEvent(const int& flashId, const CAtlString& command, const CAtlString& text)
{
    if (!isAddressedTo(flashId, command))
        return;
    // No unsubscribing: "OnUnsubscribe" is no command here.
    const CFlashFamilyCommand<ILocalizationLibComponent> request(UUID_ILocalizationLibComponent, text);
    // The order matters: when passSubscribe returns true the command is finished, and only
    // otherwise is it compared with the language request. Any other command is ignored.
    if (request.passSubscribe(m_flashId) || !request.is("GetCurrentLanguage"))
        return;
    // The request carries no answer of its own; a locale goes to the content only through
    // onLanguageChanged.
    if (ILocalizationLibComponent* component = request.component())
        component->OnGetCurrentLanguage(m_flashId);
}

void CLocalizationEvent::onSubscribe(const int& flashId, const CAtlString& eventName)
{
    if (flashId != m_flashId)
        return;
    const CGenPtr<ILocalizationLibComponent> library(UUID_ILocalizationLibComponent);
    if (!library.IsBound())
        return;
    // Names are matched without regard to case, and any other event name adds no listener.
    if (eventName.CompareNoCase(CAtlString(LOCALIZATION_LANGUAGE_CHANGED)) != 0)
        return;
    // Every accepted subscription adds a listener of its own.
    addSubscription(
        library, &ILocalizationLibComponent::addOnLanguageChangedListener,
        &ILocalizationLibComponent::removeOnLanguageChangedListener,
        [this](int flashId, CAtlString locale) { onLanguageChanged(flashId, locale); }, m_languageChangedId);
}

void CLocalizationEvent::onLanguageChanged(const int& flashId, const CAtlString& locale)
{
    // The language listener is added without a content id, so changes for other contents arrive
    // here too and must be dropped.
    if (flashId != m_flashId)
        return;
    const CComPtr<IORVANXMLWriter> writer = ContentAnswer::start(LOCALIZATION_LANGUAGE_CHANGED, "35");
    if (!writer)
        return;
    writer->startElement("locale");
    // An empty locale still gets both tags.
    writer->WriteElementContents(MakeUTF8StringFromUnicodeString(locale));
    writer->endElement("locale");
    // Closes the outer element, which is still open after ContentAnswer::start, so this must come
    // after locale is closed and before the output is taken.
    writer->endElement(LOCALIZATION_LANGUAGE_CHANGED);
    sendToContent(writer->get_output());
}
